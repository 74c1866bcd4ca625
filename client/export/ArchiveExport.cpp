/*
 * Sends the IDs of the chosen documents to the server and ends up with an archive that either the
 * server wrote itself or this code downloads file by file over TP. The reply to the click decides
 * the way by the mode the request was sent in. For downloads it checks the root, reads the log and
 * fills five parallel item lists. From then on each arrival drives the next request: Fetch sends
 * one, ArchiveItemArrived sees to the log, and FetchFrom looks for the next item. While running_
 * is set, the export holds TP's cancel handler and status outputs, and each way out goes through
 * End.
 */
#include "ArchiveExport.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "ExportAllData.h"
#include "MainContext.h"
#include "OtherExports.h"
#include "SearchQuery.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

const QString ArchiveLogFileName = QStringLiteral("Export Documents by MDT (Archive).txt");

namespace {

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// The folder goes in last, so a "%1" inside its name is not taken for a place that a later arg
// would fill.
QString CountsText(int Documents, int Revisions, const QString& Folder)
{
    return QStringLiteral("%1 Document%2 and %3 Revision%4 successfully exported to '%5'")
        .arg(Documents)
        .arg(PluralSuffix(Documents))
        .arg(Revisions)
        .arg(PluralSuffix(Revisions))
        .arg(Folder);
}

// Text that is no whole number, an empty one included, counts as 0. A negative number passes
// through, so callers test for "<= 0" and not for 0.
int HeaderCount(const QStringList& Headers, QStringView Name)
{
    bool isNumber = false;
    const int count = ResponseHeaderValue(Headers, Name).trimmed().toInt(&isNumber);
    return isNumber ? count : 0;
}

// Both separators split and empty parts drop out, so "/srv/arc//A\B" gives srv, arc, A, B. A
// leading separator is lost too; whether a path is absolute has to be tested elsewhere, as
// DownloadIntoRoot does for the root.
QStringList FolderNames(const QString& Path)
{
    return Path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
}

// One name a server gave that may become one file or folder here: no folder parts, not "." or
// "..", and no control characters (a NUL would cut the name short where the system reads it).
bool IsPlainName(const QString& Name)
{
    // A name that would need changing is refused and not repaired, so no document is stored under
    // a name other than the one the server gave.
    if (Name.isEmpty() || PlainFileName(Name) != Name)
        return false;
    return std::none_of(Name.cbegin(), Name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The separator is part of the comparison: without it "/srv/arc2" would pass as inside "/srv/arc".
// The test is on text alone, so both paths have to be canonical already.
bool IsInside(const QString& Path, const QString& Folder)
{
    return Path == Folder || Path.startsWith(Folder.endsWith(u'/') ? Folder : Folder + u'/');
}

// The log as the suite's text files hold it; the lines without their ends, blank lines left out.
bool ReadLogLines(const QString& FileName, QStringList& Lines, QString& Error)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = file.errorString();
        return false;
    }
    // Cleared only once the file is open, so a failed open leaves the caller's lines as they were.
    Lines.clear();
    const QString text = platform::FromAnsi(file.readAll());
    for (QString line : text.split(u'\n')) {
        // The file is read as bytes with no newline translation, so the "\r" of a "\r\n" end is
        // still there and would keep the line from matching an ArchiveLogLine.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            Lines.append(line);
    }
    return true;
}

}  // namespace

// An empty root gives the bare file name. In this code the result only goes into messages; the log
// itself is opened through canonicalRoot_.
QString ArchiveLogPath(const QString& Root)
{
    if (Root.isEmpty() || Root.endsWith(u'/') || Root.endsWith(u'\\'))
        return Root + ArchiveLogFileName;
    return Root + u'/' + ArchiveLogFileName;
}

// Record "1204" with revision "3" and flag "1" gives "1204_3", and with flag "0" it gives "1204".
// AppendToLog stores this text and IsLogged looks it up, so another format would make existing
// logs miss and their items would be fetched again.
QString ArchiveLogLine(const QString& ID, const QString& Revision, const QString& Flag)
{
    return !Revision.isEmpty() && Flag != u"0" ? ID + u'_' + Revision : ID;
}

// Works on text alone. With root "/srv/arc", canonical root "/data/arc", folder "/srv/arc/A/B" and
// file "x.pdf" the result is "/data/arc/A/B/x.pdf". A folder "/srv/arc2/A" fails because whole
// names are compared, not characters.
QString ArchiveTarget(const QString& Root, const QString& CanonicalRoot, const QString& Folder,
                      const QString& FileName)
{
    const QStringList root = FolderNames(Root);
    const QStringList folder = FolderNames(Folder);
    if (CanonicalRoot.isEmpty() || !IsPlainName(FileName) || folder.size() < root.size()
        || folder.mid(0, root.size()) != root)
        return {};
    // Empty when the folder is the root itself; the check below then passes and the file goes
    // right into the root.
    const QStringList below = folder.mid(root.size());
    if (!std::all_of(below.cbegin(), below.cend(), IsPlainName))
        return {};
    QString target = CanonicalRoot;
    for (const QString& name : below)
        target += u'/' + name;
    return target + u'/' + FileName;
}

TArchiveExport::TArchiveExport(TMainContext& Context, TDocumentRetrieval& Retrieval)
    : Context(Context), Retrieval(Retrieval)
{
    Context.Commands().Route(QStringLiteral("PUMExport2Archive"), [this] { PUMExport2ArchiveClick(); });
    Context.RegisterReply(TKWMethod::MethodExport2Archive,
                          [this](const TMainReply& Reply) { return Export2ArchiveReply(Reply); });
    for (const TKWMethod method : {TKWMethod::MethodExport2Archive_GetDocument, TKWMethod::MethodExport2Archive_GetRevision})
        Context.RegisterReply(method, [this](const TMainReply& Reply) { return ArchiveItemArrived(Reply); });
    // TP is the context object of this connection, so Qt drops it when TP dies but not when this
    // object does. The handle is kept for the destructor.
    superseded_ = QObject::connect(&Context.TP(), &TSVTP::Superseded, &Context.TP(),
                                   [this](int SilencedMethod) { Superseded(SilencedMethod); });
    Retrieval.Loop.AddOtherLoop({[this] { return running_; }, [this] { EndForOtherCommand(); }});
}

TArchiveExport::~TArchiveExport()
{
    // The slot holds a bare pointer to this object; a signal from TP after this point would
    // otherwise call into freed memory.
    QObject::disconnect(superseded_);
}

void TArchiveExport::PUMExport2ArchiveClick()
{
    // TP carries one download loop at a time.
    if (Retrieval.Loop.AnyRunning()) {
        qCInfo(lcClientExport) << "The archive export waits until the running download loop ends";
        return;
    }
    const QStringList IDs = DocumentRuleIDs(Context.ResultsTree(), Retrieval.FocusedRow());
    if (IDs.isEmpty())
        return;
    // Kept as sent, because the reply has to be read in the mode the server was asked for, even if
    // the profile changes while the request is on its way.
    hostedSent_ = CurrentProfile.Hosted;
    TSVTP& tp = Context.TP();
    ReportOn(tp, Context.ActiveStatusLabel(), Context.ActiveStatusBar(), QStringLiteral("Exporting Documents by MDT"));
    tp.UI.Hourglass = false;
    tp.Server.Method = TKWMethod::MethodExport2Archive;
    tp.Server.MethodText = QStringLiteral("Export Documents by MDT (Archive)");
    tp.Server.RequestHeaders = {QStringLiteral("Hosted: ") + (hostedSent_ ? u'1' : u'0')};
    tp.PostParams = IDs;
    tp.GetData();
}

TMainReplyEnd TArchiveExport::Export2ArchiveReply(const TMainReply& Reply)
{
    // When the server writes the archive these are the final counts. In a hosted export they are
    // the starting values, and Fetch adds one to them for each item it requests.
    ArchiveDocCount = HeaderCount(Reply.Headers, u"DocCount");
    ArchiveRevCount = HeaderCount(Reply.Headers, u"RevCount");
    if (!hostedSent_) {
        ServerWroteArchive(Reply);
        return TMainReplyEnd::SharedEnd;
    }
    DownloadIntoRoot(Reply);
    // running_ is still set only when a download is under way. It is unset when nothing was
    // started, and also when FetchFrom refused each remaining item and has already ended the run.
    return running_ ? TMainReplyEnd::EndNow : TMainReplyEnd::SharedEnd;
}

void TArchiveExport::ServerWroteArchive(const TMainReply& Reply)
{
    if (ArchiveDocCount <= 0 && ArchiveRevCount <= 0) {
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Information,
            QStringLiteral("No Documents were exported as they were all previously exported:  '%1'")
                .arg(ArchiveLogPath(ArchiveRoot)),
            Context.Owner());
        return;
    }
    const QString folder = Reply.Text.trimmed();
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                   CountsText(ArchiveDocCount, ArchiveRevCount, folder), Context.Owner());
    // The server names the folder; only a folder of this computer is shown, never a file or an
    // address, which the desktop would run or fetch.
    const QFileInfo shown(folder);
    if (shown.isAbsolute() && shown.isDir())
        ShellOpenFolder(folder);
    else
        qCInfo(lcClientExport) << "The archive's folder" << folder << "is no folder here and is not shown";
}

void TArchiveExport::DownloadIntoRoot(const TMainReply& Reply)
{
    ArchiveRoot = ResponseHeaderValue(Reply.Headers, u"Root");
    const QFileInfo root(ArchiveRoot);
    if (ArchiveRoot.isEmpty() || !root.isAbsolute() || !root.isDir()) {
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Information,
            QStringLiteral("The local path '%1' does not exist.  Please reassign the path and try again.").arg(ArchiveRoot),
            Context.Owner());
        return;
    }
    // Taken after the root is known to exist, since canonicalFilePath gives "" for a missing path.
    // Targets and the log are built on this path, while ArchiveRoot stays as the server wrote it
    // for comparing folders and for messages.
    canonicalRoot_ = root.canonicalFilePath();
    // ArchiveItemArrived adds no log line for an item equal to the last ID and revision, so values
    // from an earlier run must not be left here.
    ArchiveLastID = QStringLiteral("0");
    ArchiveLastRevision = QStringLiteral("0");
    if (!LoadLog(QDir(canonicalRoot_).filePath(ArchiveLogFileName)))
        return;
    for (QStringList* list : {&ArchiveIDs, &ArchiveFolders, &ArchiveFileNames, &ArchiveRevisions, &ArchiveRevisionFlags})
        list->clear();
    // value() gives "" for a part the line lacks, so a short line still adds one entry to each
    // list and one index fits all five.
    for (const QString& line : Reply.Items) {
        const QStringList item = ReadCommaText(line);
        ArchiveIDs.append(item.value(0));
        ArchiveFolders.append(item.value(1));
        ArchiveFileNames.append(item.value(2));
        ArchiveRevisions.append(item.value(3));
        ArchiveRevisionFlags.append(item.value(4));
    }
    int first = 0;
    // Looks for work before TP is taken over, so an export with nothing to fetch changes neither
    // the cancel handler nor the status outputs.
    while (first < ArchiveIDs.size() && IsLogged(first))
        ++first;
    if (first == ArchiveIDs.size()) {
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Information,
            QStringLiteral("No Documents were exported as they were all previously downloaded:  '%1'")
                .arg(ArchiveLogPath(ArchiveRoot)),
            Context.Owner());
        return;
    }
    // The downloads are the loop's own on TP until it ends: the transfer window, their failures
    // and a cancel.
    TSVTP& tp = Context.TP();
    running_ = true;
    fetched_ = 0;
    refused_ = 0;
    // Saved before PrepareLoopDownloads and the new cancel handler replace them; End puts them
    // back from these copies.
    savedUI_ = tp.UI;
    savedCancelled_ = tp.OnCancelled;
    PrepareLoopDownloads(tp, Context.ActiveStatusLabel(), Context.ActiveStatusBar());
    tp.OnCancelled = [this](int) { End(TEnd::Cancelled); };
    Context.BeginDownloadLoop([this](int ID) { ItemFailed(ID); });
    FetchFrom(first);
}

bool TArchiveExport::LoadLog(const QString& LogFile)
{
    ArchiveLog.clear();
    QString error;
    // A log that does not exist yet is no error: the first export into a root starts with an empty
    // log, and AppendToLog creates the file.
    if (QFileInfo::exists(LogFile) && !ReadLogLines(LogFile, ArchiveLog, error)) {
        // Without the log every item would be fetched again, and the log could not grow either.
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The archive's log '%1' could not be read:  %2").arg(LogFile, error),
                                       Context.Owner());
        return false;
    }
    logged_ = QSet<QString>(ArchiveLog.cbegin(), ArchiveLog.cend());
    return true;
}

bool TArchiveExport::IsLogged(int Index) const
{
    return logged_.contains(ArchiveLogLine(ArchiveIDs.at(Index), ArchiveRevisions.at(Index), ArchiveRevisionFlags.at(Index)));
}

// The item's file under the root, its folders made one by one so that none is made through a
// link that leads out of the root; "" when the item is refused.
QString TArchiveExport::PreparedTarget(int Index)
{
    const QString target = ArchiveTarget(ArchiveRoot, canonicalRoot_, ArchiveFolders.at(Index), ArchiveFileNames.at(Index));
    // A document in place of the log would lose what the log holds.
    if (target.isEmpty() || target == QDir(canonicalRoot_).filePath(ArchiveLogFileName))
        return {};
    QString folder = canonicalRoot_;
    // The "+ 1" steps over the separator after the root: "/data/arc/A/x.pdf" under "/data/arc"
    // gives "A" and "x.pdf". The loop stops before the last part, which is the file and not a
    // folder.
    const QStringList below = target.mid(canonicalRoot_.size() + 1).split(u'/');
    for (qsizetype at = 0; at + 1 < below.size(); ++at) {
        folder += u'/' + below.at(at);
        const QFileInfo info(folder);
        // An existing entry must be a folder whose resolved path is still inside the root, which
        // turns away a link to elsewhere. A missing one is made by mkdir, one level only, after
        // its parent has passed the same test.
        if (info.exists() ? !info.isDir() || !IsInside(info.canonicalFilePath(), canonicalRoot_)
                          : !QDir().mkdir(folder))
            return {};
    }
    return target;
}

// Sends at most one request and returns; the next call comes from the arrival. Refused items are
// passed over without a log line, so a later export tries them again.
void TArchiveExport::FetchFrom(int Index)
{
    for (int at = Index; at < ArchiveIDs.size(); ++at) {
        if (IsLogged(at))
            continue;
        if (const QString target = PreparedTarget(at); !target.isEmpty()) {
            Fetch(at, target);
            return;
        }
        ++refused_;
        qCWarning(lcClientExport) << "Archive item of record" << ArchiveIDs.at(at) << "refused: its folder"
                                  << ArchiveFolders.at(at) << "or name" << ArchiveFileNames.at(at)
                                  << "is no file under" << ArchiveRoot;
    }
    End(TEnd::Completed);
    TellCompleted();
}

void TArchiveExport::Fetch(int Index, const QString& Target)
{
    // ArchiveItemArrived reads the item back through this index, so it has to be set before the
    // request goes out.
    ArchiveIndex = Index;
    const QString& ID = ArchiveIDs.at(Index);
    const QString& revision = ArchiveRevisions.at(Index);
    const QString& fileName = ArchiveFileNames.at(Index);
    TSVTP& tp = Context.TP();
    // Uses the same test as ArchiveLogLine. Items are counted when requested, not when they
    // arrive; the counts are told only after a completed run, in which no requested item failed.
    if (!revision.isEmpty() && ArchiveRevisionFlags.at(Index) != u"0") {
        ++ArchiveRevCount;
        tp.UI.Caption = Title() + QStringLiteral(" Revision Download");
    } else {
        ++ArchiveDocCount;
        tp.UI.Caption = Title() + QStringLiteral(" Document Download");
    }
    tp.UI.Parent.ActiveMsg =
        ArchiveIDs.size() == 1
            ? QStringLiteral("Downloading Document '%1' (#%2)...").arg(fileName, ID)
            : QStringLiteral("Downloading Document '%1' For Record %2 / %3 (#%4)...")
                  .arg(fileName)
                  .arg(Index + 1)
                  .arg(ArchiveIDs.size())
                  .arg(ID);
    // The arrival is matched by this number: ArchiveItemArrived takes a reply only if its ID
    // equals currentID_.
    currentID_ = ID.toInt();
    tp.ID = currentID_;
    // The request goes by the revision alone. An item with revision "3" and flag "0" was counted
    // as a document above, yet it is fetched as a revision.
    if (revision.isEmpty()) {
        tp.Server.Method = TKWMethod::MethodExport2Archive_GetDocument;
        tp.Server.MethodText = QStringLiteral("Export to Archive - Get Document");
        tp.PostParams = {ID};
    } else {
        tp.Server.Method = TKWMethod::MethodExport2Archive_GetRevision;
        tp.Server.MethodText = QStringLiteral("Export to Archive - Get Revision");
        tp.PostParams = {ID, revision};
    }
    tp.SaveAs.Filename = Target;
    tp.GetFile();
}

TMainReplyEnd TArchiveExport::ArchiveItemArrived(const TMainReply& Reply)
{
    // Turns away a reply that comes after the run has ended or that belongs to another record;
    // ArchiveIndex would point at the wrong item for it.
    if (!running_ || Reply.ID != currentID_) {
        qCInfo(lcClientExport) << "An archive item arrived outside an archive export:" << Reply.ID;
        return TMainReplyEnd::SharedEnd;
    }
    ++fetched_;
    const QString& ID = ArchiveIDs.at(ArchiveIndex);
    const QString& revision = ArchiveRevisions.at(ArchiveIndex);
    if (ID != ArchiveLastID || revision != ArchiveLastRevision) {
        // The line is written after the file has arrived, so a failed download is not taken as
        // done next time. On false, AppendToLog has already ended the run and told the user.
        if (!AppendToLog(ArchiveLogLine(ID, revision, ArchiveRevisionFlags.at(ArchiveIndex))))
            return TMainReplyEnd::SharedEnd;
        ArchiveLastID = ID;
        ArchiveLastRevision = revision;
    }
    FetchFrom(ArchiveIndex);
    return running_ ? TMainReplyEnd::EndNow : TMainReplyEnd::SharedEnd;
}

// One line appended and flushed per item, so an export cut short keeps what it had fetched.
bool TArchiveExport::AppendToLog(const QString& Line)
{
    QFile log(QDir(canonicalRoot_).filePath(ArchiveLogFileName));
    // ReadWrite because the last byte is read below; Append because writes must go to the end
    // wherever that read left the position.
    bool written = log.open(QIODevice::ReadWrite | QIODevice::Append);
    if (written) {
        // A log whose last line has no end yet gets one first.
        QByteArray bytes;
        // A log ending in "1204" without a line end gets "\r\n1205\r\n"; without the extra end the
        // two would merge into "12041205" and neither would be found again.
        if (log.size() > 0 && log.seek(log.size() - 1) && log.read(1) != "\n")
            bytes = "\r\n";
        bytes += platform::ToAnsi(Line) + "\r\n";
        // A short write counts as failure, and the flush brings out errors, such as a full disk,
        // that QFile's buffer would hide until the file closes.
        written = log.write(bytes) == bytes.size() && log.flush();
    }
    if (!written) {
        const QString error = log.errorString();
        End(TEnd::Failed);
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                       QStringLiteral("The archive export stopped: its log '%1' could not be "
                                                      "written:  %2")
                                           .arg(log.fileName(), error),
                                       Context.Owner());
        return false;
    }
    // Memory follows the file: the line counts as logged only after it has been written.
    ArchiveLog.append(Line);
    logged_.insert(Line);
    return true;
}

// The reply handler has told the user; the partial file is gone.
void TArchiveExport::ItemFailed(int ID)
{
    if (!running_)
        return;
    qCWarning(lcClientExport) << "Archive export ended: the item of record" << ID << "failed";
    End(TEnd::Failed);
}

void TArchiveExport::EndForOtherCommand()
{
    if (!running_)
        return;
    Context.TP().Abort();
    // End leaves fetched_ and the item lists alone, so InterruptedText can still count from them.
    End(TEnd::Interrupted);
    platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, InterruptedText(), Context.Owner());
}

// Another request on TP silenced the download on its way: no reply will come. That request has
// set TP up for itself already, so only the failures go back to the reply handler, unless a
// document loop took them over.
void TArchiveExport::Superseded(int SilencedMethod)
{
    const bool ours = SilencedMethod == Ord(TKWMethod::MethodExport2Archive_GetDocument)
        || SilencedMethod == Ord(TKWMethod::MethodExport2Archive_GetRevision);
    if (!running_ || !ours)
        return;
    End(TEnd::Interrupted, false);
    // Told from the event loop: the request that silenced the download is still being started.
    QTimer::singleShot(0, &Context.TP(), [text = InterruptedText(), owner = QPointer<QWidget>(Context.Owner())] {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, text, owner);
    });
}

void TArchiveExport::End(TEnd How, bool RestoreTP)
{
    // Cleared first, so that ItemFailed, Superseded and ArchiveItemArrived ignore whatever still
    // comes in for this run.
    running_ = false;
    TSVTP& tp = Context.TP();
    // The exchange leaves the saved handler empty, so nothing it captured is kept alive here after
    // the run.
    tp.OnCancelled = std::exchange(savedCancelled_, {});
    if (RestoreTP) {
        tp.UI = savedUI_;
        Context.EndDownloadLoop();
    } else if (!Retrieval.Loop.AnyRunning()) {
        Context.EndDownloadLoop();
    }
    if (How == TEnd::Cancelled)
        qCInfo(lcClientExport) << "Archive export cancelled after" << fetched_ << "item(s)";
}

// The total is the whole reply, logged and refused items included: with 12 items, 5 of them logged
// earlier, a stop after 3 arrivals reads "3 of 12".
QString TArchiveExport::InterruptedText() const
{
    return QStringLiteral("The archive export was stopped after %1 of %2 items, because another command was started.")
        .arg(fetched_)
        .arg(ArchiveIDs.size());
}

void TArchiveExport::TellCompleted()
{
    const QString counts = CountsText(ArchiveDocCount, ArchiveRevCount, ArchiveRoot);
    if (refused_ == 0) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Information, counts, Context.Owner());
    } else {
        // The arg calls bind to the second text only and not to the sum, so a "%1" in the folder
        // name inside counts stays as it is.
        platform::Dialogs::tellTopMost(
            platform::DialogIcon::Warning,
            counts + QStringLiteral(", but %1 item%2 could not be exported: the server named a folder outside "
                                    "'%3' or a name that cannot be a file there.")
                         .arg(refused_)
                         .arg(PluralSuffix(refused_))
                         .arg(ArchiveRoot),
            Context.Owner());
    }
    ShellOpenFolder(canonicalRoot_);
}
