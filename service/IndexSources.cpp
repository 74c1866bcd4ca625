#include "IndexSources.h"

#include "LineMarks.h"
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

// "Types.err, Types.2.err": the error files beside the index file, as the list under the tabs names them.
QString FileNames(const QStringList& Paths)
{
    QStringList names;
    for (const QString& path : Paths)
        names.append(QFileInfo(path).fileName());
    return names.join(QStringLiteral(", "));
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

TLinesFile& TLinesFileCache::Read(const QString& Path, const std::optional<TFileStamp>& Stamp)
{
    if (file_ && Stamp && file_->Path() == Path && file_->Stamp() == Stamp && file_->Lines().Failure.isEmpty())
        return *file_;
    // The bytes of the file before go before these are read: a tab holds one file at a time.
    file_.reset();
    file_ = std::make_unique<TLinesFile>(Path, Stamp, ReadIndexLines(Path, Stamp));
    qCDebug(lcImport).noquote() << "Read" << Path << QStringLiteral("(%1 bytes)").arg(file_->Lines().Bytes.size());
    return *file_;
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

// A server gone away, or whose database is, leaves the line undone rather than failed: the frame
// keeps the file first and the next pass goes on at that line.
QString TIndexSource::SendLine(TSourceTab& Tab, const QStringList& Fields, int Line, int Count) const
{
    const qsizetype needed = kind_ == TIndexKind::DT ? 4 : 2;
    if (Fields.size() < needed)
        return QStringLiteral("the line has %1 of the %2 fields it needs").arg(Fields.size()).arg(needed);
    const QString position =
        QStringLiteral(" (") + QString::number(Line) + u'/' + QString::number(Count) + u')' + kWaitingOnReply;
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
    QString errorPath = IndexErrorPath(path);
    TLinesFile& file = files_.Read(path, Tab.Vars.FileStamp);
    const TIndexLines& index = file.Lines();
    // Too large to be one: neither copied to the error file nor deleted, so nothing of it is lost.
    if (index.TooLarge)
        return QStringLiteral("the index file cannot be read: ") + index.Failure;
    Tab.UseVarsLogin();
    TLineMarks marks(Tab.Context().EntryStore(), Tab.SettingsKey(), file);
    bool kept = true;
    if (index.Count() == 0) {
        kept = CopyReplacing(path, Tab.Vars.FileStamp, errorPath);
        Tab.Vars.Outcome =
            kept ? SetAsideOutcome(QFileInfo(errorPath).fileName(),
                                   index.Failure.isEmpty() ? QStringLiteral("the index file is empty")
                                                           : QStringLiteral("the index file cannot be read: ") + index.Failure)
                 : QStringLiteral("Deleted; it could not be set aside as ") + QFileInfo(errorPath).fileName();
    } else {
        const TLineMark mark = marks.Resume();
        if (!marks.Held().isEmpty())
            return marks.Held();
        QStringList failed = mark.FailedLines;
        // A file whose lines were done but that could not be deleted sends only the lines appended since.
        if (const QString stop = SendLines(Tab, marks, mark.NextLine, failed); !stop.isEmpty())
            return stop;
        QStringList errorFiles = mark.ErrorFiles;
        if (failed.size() > mark.ListedLines) {
            // The failed lines listed before stay as they are: the later ones get an error file of their own.
            if (!errorFiles.isEmpty())
                errorPath = FreeErrorPath(QFileInfo(path).path(), QFileInfo(path).completeBaseName());
            kept = WriteIndexErrorFile(errorPath, failed.mid(mark.ListedLines));
            if (const QString held = marks.ErrorFileWritten(errorPath); !held.isEmpty())
                return held;
            errorFiles.append(errorPath);
        }
        if (!failed.isEmpty())
            Tab.Vars.Outcome = LinesFailedOutcome(int(failed.size()), LinesToDo(index), FileNames(errorFiles), kept);
    }
    // The index file goes even so: read again, its good lines would be sent a second time. The
    // failed lines are in the log.
    if (!kept)
        qCWarning(lcImport).noquote() << Tab.Description().Prefix << "source: the error file" << errorPath
                                      << "could not be written";
    if (!QFile::remove(path))
        return QStringLiteral("the index file could not be deleted");
    marks.Forget();
    files_.Drop();
    return {};
}

// Sends the lines from First on, each kept as done in Marks as it is; the failed ones' error lines
// go to Failed. The reason the file stays where it stopped, or "" when every line is done.
QString TIndexSource::SendLines(TSourceTab& Tab, TLineMarks& Marks, int First, QStringList& Failed) const
{
    const QString path = Tab.Vars.FilePath;
    const TIndexLines& lines = Marks.Lines();
    for (int i = First; i < lines.Count(); ++i) {
        // Neither deleted nor listed as failed: the next start goes on at this line.
        if (Tab.Context().StopRequested())
            return StoppedAtLine(i);
        // A blank line names nothing to send; it is neither a request nor a failure.
        if (lines.IsBlank(i))
            continue;
        QStringList fields;
        SplitCSVLine(lines.Line(i), fields);
        const QString reason = SendLine(Tab, fields, i, lines.Count());
        // The request was broken off: whether the server did the line is not known.
        if (Tab.AbortedForStop())
            return StoppedAtLine(i);
        if (Tab.Vars.ServerUnavailable)
            return ServerUnavailableAtLine(i);
        QString failedLine;
        if (!reason.isEmpty()) {
            failedLine = WriteCommaText(fields);
            Failed.append(failedLine);
            qCWarning(lcImport).noquote() << Tab.Description().Prefix << "source: line" << i << "of" << path
                                          << "failed:" << failedLine << "-" << reason;
        }
        if (const QString held = Marks.LineDone(i + 1, failedLine); !held.isEmpty())
            return held;
    }
    return {};
}

}  // namespace service
