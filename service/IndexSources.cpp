#include "IndexSources.h"

#include "ServiceUtils.h"
#include "SVTP.h"

#include "CommaText.h"
#include "SVTKWText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

constexpr int kReadRetryMs = 100;

bool CopyReplacing(const QString& From, const std::optional<TFileStamp>& Stamp, const QString& To)
{
    QFile::remove(To);
    return CopyCheckedFile(From, Stamp, To);
}

}  // namespace

TIndexLines ReadIndexLines(const QString& Path, const std::optional<TFileStamp>& Stamp, int TimeoutMs)
{
    QElapsedTimer since;
    since.start();
    TIndexLines index = ReadIndexFile(Path, Stamp);
    while (!index.Failure.isEmpty() && !index.TooLarge && since.elapsed() < TimeoutMs) {
        QThread::msleep(kReadRetryMs);
        index = ReadIndexFile(Path, Stamp);
    }
    return index;
}

bool TIndexSource::Ready(const TSourceTab&) const
{
    return true;
}

void TIndexSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    if (kind_ == TIndexKind::Profile) {
        Tab.Vars.SFID = Reply;
        Tab.Vars.Succeeded = Reply != u"-1";
        if (!Tab.Vars.Succeeded)
            Tab.Vars.ErrorText = QStringLiteral("the server answered -1");
        return;
    }
    const QString text = IsEmptyListReply(Reply) ? QString() : Reply;
    if (Method == TKWMethod::MethodCopyDT)
        Tab.Vars.DTID = ReadCommaText(text).value(1);
}

QString TIndexSource::SendLine(TSourceTab& Tab, const QStringList& Fields, int Line, int Count) const
{
    const qsizetype needed = kind_ == TIndexKind::DT ? 4 : 2;
    if (Fields.size() < needed)
        return QStringLiteral("the line has %1 of the %2 fields it needs").arg(Fields.size()).arg(needed);
    const QString position = QStringLiteral(" (") + QString::number(Line) + u'/' + QString::number(Count)
                             + QStringLiteral(") - Waiting on Reply...");
    bool sent = false;
    if (kind_ == TIndexKind::DT) {
        const QString flag = YesNoToFlag(Fields[3]);
        if (flag.isEmpty())
            return QStringLiteral("the flag '") + Fields[3]
                   + QStringLiteral("' is none of 1, Yes, True, 0, No or False");
        sent = Tab.SyncRequest(TKWMethod::MethodCopyDT, QStringLiteral("CopyDT"),
                               QStringLiteral("Creating Document Type '") + Fields[0] + u'\'' + position,
                               {Fields[0], Fields[1], Fields[2], flag}, {QStringLiteral("HY_Imp_Mode: 3")});
    } else {
        sent = Tab.SyncRequest(TKWMethod::MethodReplaceRecordSCs, QStringLiteral("ReplaceRecordSCs"),
                               QStringLiteral("Replacing Security Flag of Record #") + Fields[0]
                                   + QStringLiteral(" with '") + Fields[1] + u'\'' + position,
                               {Fields[0], Fields[1]});
    }
    return sent ? QString() : Tab.Vars.ErrorText;
}

QString TIndexSource::ProcessFile(TSourceTab& Tab)
{
    const QString path = Tab.Vars.FilePath;
    const QString errorPath = IndexErrorPath(path);
    const TIndexLines index = ReadIndexLines(path, Tab.Vars.FileStamp);
    // Too large to be one: neither copied to the error file nor deleted, so nothing of it is lost.
    if (index.TooLarge)
        return QStringLiteral("the index file cannot be read: ") + index.Failure;
    const QStringList& lines = index.Lines;
    Tab.UseVarsLogin();
    bool kept = true;
    if (lines.isEmpty()) {
        kept = CopyReplacing(path, Tab.Vars.FileStamp, errorPath);
    } else {
        QStringList failed;
        for (int i = 0; i < lines.size(); ++i) {
            // A blank line names nothing to send; it is neither a request nor a failure.
            if (lines[i].isEmpty())
                continue;
            QStringList fields;
            SplitCSVLine(lines[i], fields);
            const QString reason = SendLine(Tab, fields, i, int(lines.size()));
            // Neither deleted nor listed as failed: the whole file is read again at the next start.
            if (Tab.AbortedForStop())
                return QStringLiteral("the service stopped at line %1; the file stays as it is").arg(i);
            if (!reason.isEmpty()) {
                failed.append(WriteCommaText(fields));
                qCWarning(lcImport).noquote() << Tab.Description().Prefix << "source: line" << i << "of" << path
                                              << "failed:" << failed.last() << "-" << reason;
            }
        }
        if (!failed.isEmpty()) {
            kept = WriteIndexErrorFile(errorPath, failed);
            Tab.Vars.Outcome = QStringLiteral("Read; %1 line(s) failed, ").arg(failed.size())
                               + (kept ? QStringLiteral("listed in ") : QStringLiteral("and could not be listed in "))
                               + QFileInfo(errorPath).fileName();
        }
    }
    // The index file goes even so: read again, its good lines would be sent a second time. The
    // failed lines are in the log.
    if (!kept)
        qCWarning(lcImport).noquote() << Tab.Description().Prefix << "source: the error file" << errorPath
                                      << "could not be written";
    if (!QFile::remove(path))
        return QStringLiteral("the index file could not be deleted");
    return {};
}

}  // namespace service
