/*
 * Builds local paths for downloaded documents, runs a queued download loop on the shared request
 * component TP, and views single documents through short-lived components of their own. Start
 * takes TP over and keeps its UI settings; replies then drive the loop, since an arrival leads
 * back to FetchNextOrEnd until End gives TP back and, after a completed run, starts the mode's end
 * step. A view bypasses the loop: NewDocTP wires a fresh component, whose completion either hands
 * over to a step registered for its method or lets the component go. An empty target path means
 * the name or folder is unusable, and is tested before sending.
 */
#include "DocumentRetrieval.h"

#include "CommandRoutes.h"
#include "MainContext.h"
#include "PreferencesFrm.h"

#include "Dialogs.h"
#include "SVEntryForm.h"
#include "SVTKWFiles.h"
#include "SVTKWShellOpen.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QDir>
#include <QGuiApplication>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDocuments, "stavlin.client.documents")

namespace {

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// The file name when it can be a file of its own; "" when it has folder parts or is no name.
QString PlainName(const QString& FileName)
{
    const QString plain = PlainFileName(FileName);
    // A name that PlainFileName would change is refused, not shortened, so the user is told about
    // it instead of getting a file under another name.
    return plain == FileName ? plain : QString();
}

// "<Folder>/<ID><ext>"; "" when the name is not plain.
QString NamedByRecord(const QString& Folder, qint64 ID, const QString& FileName)
{
    const QString name = PlainName(FileName);
    if (name.isEmpty() || Folder.isEmpty())
        return {};
    // Nothing is put between folder and ID, so Folder must already end in "/": "Docs/", 12 and
    // "a.b.pdf" give "Docs/12.pdf". The ID keeps documents with the same name apart.
    return Folder + QString::number(ID) + DocumentExtension(name);
}

bool AskOkCancel(QWidget* Owner, const QString& Text)
{
    platform::MessageBoxRequest box;
    box.title = Title();
    box.text = Text;
    box.icon = platform::DialogIcon::Warning;
    box.buttons = platform::DialogButton::Ok | platform::DialogButton::Cancel;
    box.parent = Owner;
    // Any answer other than OK counts as a refusal.
    return platform::Dialogs::messageBox(box) == platform::Answer::Ok;
}

}  // namespace

QString DocumentFileName(const QString& Cell)
{
    return StripAddressSuffix(Cell);
}

QString DocumentExtension(const QString& FileName)
{
    const QString name = PlainFileName(FileName);
    // Cuts off as many characters as the name without its extension has: for "a.b.pdf" that is
    // "a.b", 3 characters, which leaves ".pdf". A name without an extension leaves "".
    return name.mid(ExtractFileNameNoExt(name).size());
}

QString DocsFolder()
{
    const QString working = GetTempDir();
    // "Docs/" is appended directly, so the working folder has to end in "/". Without a working
    // folder the result stays empty, not a relative "Docs/", and the targets built on it become
    // empty too.
    return working.isEmpty() ? QString() : working + QStringLiteral("Docs/");
}

QString ViewTarget(int Convention, qint64 ID, const QString& FileName)
{
    const QString docs = DocsFolder();
    // For record 12 and "a.pdf", convention 1 gives "Docs/12.pdf" and any other value
    // "Docs/12/a.pdf". The second form needs the ID as a folder because the file name alone may
    // occur in several records.
    if (Convention == 1)
        return NamedByRecord(docs, ID, FileName);
    const QString name = PlainName(FileName);
    if (name.isEmpty() || docs.isEmpty())
        return {};
    return docs + QString::number(ID) + u'/' + name;
}

QString MailTarget(qint64 ID, const QString& FileName)
{
    const QString docs = DocsFolder();
    // An empty Docs folder is passed on as empty; with "MailTo/" appended it would no longer be
    // caught by the check in NamedByRecord.
    return NamedByRecord(docs.isEmpty() ? QString() : docs + QStringLiteral("MailTo/"), ID, FileName);
}

QString DocsLoopTarget(const QString& Folder, qint64 ID, const QString& FileName)
{
    const QString name = PlainName(FileName);
    if (name.isEmpty() || Folder.isEmpty())
        return {};
    // The loop asks for this target just before each fetch, so a file of the same name saved
    // earlier in the same export is already seen on disk and the later one gets its ID added.
    return UnusedTarget(Folder, name, ID, u'.');
}

QString UnusedTarget(const QString& Folder, const QString& Name, qint64 ID, QChar Separator)
{
    const QString target = Folder + u'/' + Name;
    // The disk is asked about the plain name alone. With "a.pdf" present, ID 12 and "_" as
    // separator the result is "a_12.pdf". Folder comes without a trailing "/", unlike the folder
    // NamedByRecord takes.
    if (!IsExistingFile(target, false))
        return target;
    return Folder + u'/' + ExtractFileNameNoExt(Name) + Separator + QString::number(ID) + DocumentExtension(Name);
}

QString DriveTarget(const QString& Folder, qint64 ID, const QString& FileName)
{
    // The "/" is added here, so Folder has none at its end. An empty Folder must stay empty, or
    // the target would become "/Docs/..." at the root.
    return NamedByRecord(Folder.isEmpty() ? QString() : Folder + QStringLiteral("/Docs/"), ID, FileName);
}

bool OpenAfterDownload(bool UseInternalViewer, const QString& FileName)
{
    const QString extension = DocumentExtension(FileName).toLower();
    // The extension is lower-cased first, so ".TIF" is held back like ".tif". The match is exact:
    // ".tiff" and ".jpeg" still go to their program.
    return !UseInternalViewer || (extension != u".tif" && extension != u".jpg");
}

void RefuseFileName(QWidget* Owner, const QString& FileName)
{
    platform::Dialogs::tellTopMost(
        platform::DialogIcon::Warning,
        QStringLiteral("The document's file name '%1' cannot be used as the name of a file on this computer.")
            .arg(FileName),
        Owner);
}

// --- The download loops on TP --------------------------------------------------------------------

void PrepareLoopDownloads(TSVTP& TP, QLabel* StatusLabel, QProgressBar* StatusBar)
{
    // Headers a command before the loop left would go with every download.
    TP.Server.RequestHeaders.clear();
    // These save-as settings are not part of what GiveTPBack restores; they stay on TP after the
    // loop, and so do the method and the cleared headers.
    TP.SaveAs.ExecuteOnComplete = false;
    TP.SaveAs.EMailOnComplete = false;
    TP.SaveAs.RenameFromResponseHeader.clear();
    TP.SaveAs.DeleteOnCancel = true;
    TP.SaveAs.DeleteOnError = true;
    TP.UI.Display = true;
    TP.UI.Hourglass = false;
    TP.UI.Parent.StatusLabel = StatusLabel;
    TP.UI.Parent.PB = StatusBar;
    TP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
}

TSVUI TakeTPForLoop(TMainContext& Context, TKWMethod Method, const QString& MethodText,
                    std::function<void(int ID)> Failed, std::function<void()> Cancelled)
{
    TSVTP& TP = Context.TP();
    TP.Server.Method = Method;
    TP.Server.MethodText = MethodText;
    // The transfer window and status outputs are the loop's only while it runs.
    const TSVUI saved = TP.UI;
    // The copy of TP.UI has to be taken before this call and the caption below, since both
    // overwrite it; a later copy would restore the loop's own settings at its end.
    PrepareLoopDownloads(TP, Context.ActiveStatusLabel(), Context.ActiveStatusBar());
    TP.UI.Caption = Title() + QStringLiteral(" Document Download");
    Context.BeginDownloadLoop(std::move(Failed));
    TP.OnCancelled = [Cancelled = std::move(Cancelled)](int) { Cancelled(); };
    return saved;
}

void GiveTPBack(TMainContext& Context, const TSVUI& Saved)
{
    // Counterpart of TakeTPForLoop, to be called once per takeover. Saved must be the value that
    // takeover returned.
    Context.TP().UI = Saved;
    // Outside a loop nothing on TP can be cancelled by the user: its commands show no transfer
    // window.
    Context.TP().OnCancelled = nullptr;
    Context.EndDownloadLoop();
}

void TellLoopStopped(QWidget* Owner, int Done, int Total)
{
    // The next request on TP silences the loop's: what it had not fetched is not fetched.
    platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                   QStringLiteral("The download of documents was stopped after %1 of %2, because "
                                                  "another command was started.")
                                       .arg(Done)
                                       .arg(Total),
                                   Owner);
}

TDownloadLoop::TDownloadLoop(TMainContext& Context)
    : Context(Context)
{
}

void TDownloadLoop::AddOtherLoop(TOtherLoop Loop)
{
    others_.append(std::move(Loop));
}

bool TDownloadLoop::AnyRunning() const
{
    // The other loops are asked through their callbacks at the time of the call, so no state of
    // theirs is kept here that could go stale.
    return running_ || std::any_of(others_.cbegin(), others_.cend(), [](const TOtherLoop& Other) {
               return Other.Running();
           });
}

void TDownloadLoop::EndOtherLoops()
{
    for (const TOtherLoop& other : std::as_const(others_)) {
        if (other.Running())
            other.EndForOtherCommand();
    }
}

void TDownloadLoop::Start(const QString& Mode, const QString& Folder, const QList<TDownloadItem>& Queue, int Total,
                          std::function<void(int)> Finished)
{
    // A running loop has to end before the fields below are replaced: its message needs the old
    // counter and total, and End restores TP.UI from the old savedUI_. Taking TP over first would
    // save the running loop's settings as if they were TP's own. The same holds for the other
    // loops on TP.
    if (running_)
        End(TOutcome::Interrupted);
    EndOtherLoops();
    DownloadMode = Mode;
    DownloadFolder = Folder;
    DownloadCounter = 0;
    queue_ = Queue;
    total_ = Total;
    failures_ = 0;
    finished_ = std::move(Finished);
    // Must be set before the first fetch, because FetchNextOrEnd does nothing while it is false.
    running_ = true;
    savedUI_ = TakeTPForLoop(
        Context, TKWMethod::MethodGetDocument, QStringLiteral("Get Document"), [this](int ID) { DocumentFailed(ID); },
        [this] { End(TOutcome::Failed); });
    // An empty queue is allowed: the loop then ends at once as completed, and its end step runs
    // without a download.
    FetchNextOrEnd();
}

void TDownloadLoop::EndForOtherCommand()
{
    // Comes before the check of running_, because another loop may hold TP while this one is idle.
    EndOtherLoops();
    if (!running_)
        return;
    Context.TP().Abort();
    End(TOutcome::Interrupted);
}

TMainReplyEnd TDownloadLoop::DocumentArrived(const TMainReply& Reply)
{
    // A reply counts when its ID is that of the item fetched last. A late reply of an ended or
    // replaced loop would otherwise take an item off the queue too early.
    if (!running_ || Reply.ID != currentID_) {
        qCInfo(lcDocuments) << "A document arrived outside a download loop:" << Reply.ID;
        return TMainReplyEnd::SharedEnd;
    }
    FetchNextOrEnd();
    // running_ tells whether FetchNextOrEnd started another download. With two items, the first
    // reply returns EndNow and the second, which finds the queue empty, SharedEnd. An end step
    // that starts a new loop also leads to EndNow.
    return running_ ? TMainReplyEnd::EndNow : TMainReplyEnd::SharedEnd;
}

void TDownloadLoop::DocumentFailed(int ID)
{
    if (!running_)
        return;
    // An e-mail or a document export stops at its first failure and skips its end step, so no mail
    // goes out with an attachment missing. A "Drive" export counts the failure and goes on.
    if (DownloadMode != u"Drive") {
        End(TOutcome::Failed);
        return;
    }
    qCWarning(lcDocuments) << "Document of record" << ID << "not exported";
    ++failures_;
    FetchNextOrEnd();
}

// Takes the next item off the queue and starts its download; a name that cannot be a file here
// counts as a failed download.
void TDownloadLoop::FetchNextOrEnd()
{
    // Goes round again just for a refused name in "Drive" mode; a started download leaves at once,
    // and its reply calls this method again. If the second of three names is refused, one call
    // counts the failure and fetches the third.
    while (running_) {
        if (queue_.isEmpty()) {
            End(TOutcome::Completed);
            return;
        }
        const TDownloadItem item = queue_.takeFirst();
        // Counted before Fetch, which shows the number in its progress text. While a download
        // runs, the counter therefore includes the unfinished document.
        ++DownloadCounter;
        if (Fetch(item))
            return;
        RefuseFileName(Context.Owner(), item.FileName);
        if (DownloadMode != u"Drive") {
            End(TOutcome::Failed);
            return;
        }
        ++failures_;
    }
}

bool TDownloadLoop::Fetch(const TDownloadItem& Item)
{
    // The target is checked before TP is touched, so a refused name leaves currentID_ and TP as
    // they were. True means the download was started, not that it has arrived.
    const QString target = TargetOf(Item);
    if (target.isEmpty())
        return false;
    TSVTP& TP = Context.TP();
    currentID_ = Item.ID;
    TP.ID = Item.ID;
    TP.SaveAs.Filename = target;
    // An export of the focused row's document alone counts nothing.
    TP.UI.Parent.ActiveMsg =
        DownloadMode == u"Docs" && total_ == 0
            ? QStringLiteral("Downloading Document '%1' For Record '%2' (#%3)...").arg(Item.FileName, Item.Title).arg(Item.ID)
            : QStringLiteral("Downloading Document '%1' For Record %2 / %3:  '%4' (#%5)...")
                  .arg(Item.FileName)
                  .arg(DownloadCounter)
                  .arg(total_)
                  .arg(Item.Title)
                  .arg(Item.ID);
    TP.PostParams = {QString::number(Item.ID)};
    TP.GetFile();
    return true;
}

QString TDownloadLoop::TargetOf(const TDownloadItem& Item) const
{
    if (DownloadMode == u"Docs")
        return DocsLoopTarget(DownloadFolder, Item.ID, Item.FileName);
    if (DownloadMode == u"Drive")
        return DriveTarget(DownloadFolder, Item.ID, Item.FileName);
    // Any mode other than "Docs" and "Drive" ends up here, and DownloadFolder is ignored.
    return MailTarget(Item.ID, Item.FileName);
}

void TDownloadLoop::End(TOutcome Outcome)
{
    // The loop counts as ended before anything else happens, so a reply or failure coming in
    // during the messages or the end step is not taken for its own. TP is given back next, so that
    // the end step finds it free and may start a new loop.
    running_ = false;
    queue_.clear();
    GiveTPBack(Context, savedUI_);
    switch (Outcome) {
    case TOutcome::Completed:
        RunEndStep();
        break;
    case TOutcome::Interrupted:
        // The document in progress is not counted as done: stopped during the third of five, the
        // counter is 3 and the message says 2 of 5.
        TellLoopStopped(Context.Owner(), qMax(DownloadCounter - 1, 0), total_);
        if (DownloadMode == u"Drive")
            DownloadMode.clear();
        break;
    case TOutcome::Failed:
        // In "Drive" mode only a cancel fails the loop: the mode ends with it, as at any end.
        if (DownloadMode == u"Drive")
            DownloadMode.clear();
        break;
    }
}

void TDownloadLoop::RunEndStep()
{
    // The callback is moved out before it is called, because it may call Start, which assigns
    // finished_ anew. The "Drive" mode is cleared ahead of the callback for the same reason:
    // clearing it afterwards would wipe the mode of the new loop.
    const auto finished = std::exchange(finished_, {});
    if (DownloadMode == u"Drive") {
        DownloadMode.clear();
        if (finished) {
            finished(failures_);
        } else if (failures_ == 0) {
            platform::Dialogs::tell(platform::DialogIcon::Information,
                                    QStringLiteral("Export successfully generated at '%1'.").arg(DownloadFolder),
                                    Context.Owner());
        } else {
            platform::Dialogs::tell(platform::DialogIcon::Warning,
                                    QStringLiteral("Export generated at '%1', but %2 document(s) could not be "
                                                   "downloaded and are missing from it.")
                                        .arg(DownloadFolder)
                                        .arg(failures_),
                                    Context.Owner());
        }
        return;
    }
    // failures_ is 0 here, since outside "Drive" the first failure ends the loop without this
    // step.
    if (finished)
        finished(failures_);
    else if (DownloadMode == u"Docs")
        ShellOpenFolder(DownloadFolder);
}

// --- View Document and the per-document request components ----------------------------------------

TDocumentRetrieval::TDocumentRetrieval(TMainContext& Context)
    : Loop(Context)
    , Context(Context)
{
    // The callbacks registered here hold this, so the object must exist for as long as the context
    // can call them.
    Context.Commands().Route(QStringLiteral("PUMViewDocument"), [this] { PUMViewDocumentClick(); });
    Context.RegisterReply(TKWMethod::MethodGetDocument,
                          [this](const TMainReply& Reply) { return Loop.DocumentArrived(Reply); });
}

QModelIndex TDocumentRetrieval::FocusedRow() const
{
    const QModelIndex command = Context.Commands().Popup.CommandNode;
    // Both ways lead to column 0, the form in which LoopQueue looks a row up among the shown rows.
    // With nothing focused the result is an invalid index, which callers have to test.
    if (command.isValid())
        return command.siblingAtColumn(0);
    return Context.ResultsTree().currentIndex().siblingAtColumn(0);
}

TDownloadItem TDocumentRetrieval::ItemOf(const QModelIndex& Row) const
{
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    // The record ID is the row's tag. The cell's file name loses its size suffix here, so the
    // targets get the bare name.
    return {int(grid.tag(Row)), DocumentFileName(grid.cell(Row, ResultsColumn::Filename)),
            grid.cell(Row, ResultsColumn::Title)};
}

void TDocumentRetrieval::PUMViewDocumentClick()
{
    const QModelIndex row = FocusedRow();
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    if (!row.isValid() || grid.cell(row, ResultsColumn::Filename).isEmpty()) {
        qCInfo(lcDocuments) << "View Document: no record with a document is focused";
        return;
    }
    // The question and the name check come before NewDocTP, so a cancelled or refused view leaves
    // no component behind that would need ending.
    if (!ConfirmView(row))
        return;
    const TDownloadItem item = ItemOf(row);
    const TKWClientPreferences& preferences = Context.Preferences();
    const QString target = ViewTarget(preferences.DocDLNamingConvention, item.ID, item.FileName);
    if (target.isEmpty()) {
        RefuseFileName(Context.Owner(), item.FileName);
        return;
    }
    TSVTP& docTP = NewDocTP(item.ID, Title() + QStringLiteral(" Document Download"));
    docTP.Server.Method = TKWMethod::MethodGetDocument;
    docTP.Server.MethodText = QStringLiteral("Get Document");
    docTP.SaveAs.Filename = target;
    // When the internal viewer is chosen, a ".tif" or ".jpg" is just saved by the component and
    // not opened by it.
    docTP.SaveAs.ExecuteOnComplete = OpenAfterDownload(preferences.UseInternalViewer, item.FileName);
    docTP.PostParams = {QString::number(item.ID)};
    docTP.GetFile();
}

bool TDocumentRetrieval::ConfirmView(const QModelIndex& Row)
{
    // Hold comes first and is asked about whatever the preference says; the user gets one question
    // at most.
    if (!Context.ResultsTree().grid()->cell(Row, ResultsColumn::Hold).isEmpty())
        return AskOkCancel(Context.Owner(),
                           QStringLiteral("This document is on Hold and all modifications to the file need to be saved "
                                          "to a folder in the file manager."));
    if (Context.Preferences().ViewDocNotify)
        return AskOkCancel(Context.Owner(),
                           QStringLiteral("You are about to view a file which is not intended to be modified.  If you "
                                          "wish to modify this file, it must first be checked out by you.  Click OK to "
                                          "view this file."));
    return true;
}

TSVTP& TDocumentRetrieval::NewDocTP(int ID, const QString& Caption)
{
    // A component apart from TP lets a view run without disturbing a loop or command there. The
    // caller still sets method, target and parameters before GetFile. The window as parent deletes
    // it at the latest.
    auto* component = new TSVTP(Context.Owner());
    component->setObjectName(QStringLiteral("DocTP"));
    const TSVTP& TP = Context.TP();
    CopyConnection(TP, *component);
    component->Server.DocPort = TP.Server.DocPort;
    component->ID = ID;
    component->UI.Display = true;
    component->UI.Caption = Caption;
    component->UI.Hourglass = false;
    component->SaveAs.DeleteOnCancel = true;
    component->SaveAs.DeleteOnError = true;
    component->OnComplete = [this, component](const QString&, const QStringList& Headers, int) {
        DocTPComplete(*component, Headers);
    };
    component->OnFailure = [this, component](const QString& Text, int Code, int ReplyID) {
        DocTPFailure(*component, Text, Code, ReplyID);
    };
    component->OnCancelled = [this, component](int) { EndDocTP(*component); };
    // Points to the newest component alone: an older one keeps running under its own handlers,
    // which capture their component and do not use DocTP. The pointer becomes null when the
    // component is deleted.
    DocTP = component;
    return *component;
}

void TDocumentRetrieval::RegisterDocStep(TKWMethod Method, TDocStep Step)
{
    // One step per method: registering a method again replaces its earlier step.
    steps_.insert(Ord(Method), std::move(Step));
}

void TDocumentRetrieval::DocTPComplete(TSVTP& Component, const QStringList& ResponseHeaders)
{
    const auto step = steps_.constFind(Ord(Component.Server.Method));
    // A step returning true keeps the component alive for the download it has started. Returning
    // true without one would leave the component waiting with nothing to end it.
    if (step != steps_.cend() && (*step)(Component, ResponseHeaders))
        return;
    EndDocTP(Component);
}

void TDocumentRetrieval::DocTPFailure(TSVTP& Component, const QString& StatusText, int StatusCode, int ID)
{
    // A failure ends a chain of downloads too: no step is called, so nothing fetches the next
    // document.
    ShowDownloadFailure(Context.Owner(), StatusText, StatusCode, ID);
    EndDocTP(Component);
}

void TDocumentRetrieval::EndDocTP(TSVTP& Component)
{
    Component.OnComplete = nullptr;
    Component.OnFailure = nullptr;
    Component.OnCancelled = nullptr;
    // Deletion is deferred because this is reached from the component's own handlers, where
    // deleting it at once would destroy an object still in use. With the handlers cleared, it
    // reports nothing more here until then.
    Component.deleteLater();
}

QList<TDownloadItem> TDocumentRetrieval::LoopQueue(const QString& Mode, const QModelIndex& First) const
{
    TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    QList<TDownloadItem> queue;
    if (!First.isValid())
        return queue;
    // First is taken without the tests used for the rows below, so the caller must make sure that
    // it has a document.
    queue.append(ItemOf(First));
    const int checkedRecords = grid.checkCounts().records;
    if (checkedRecords == 0 && Mode != u"Drive")
        return queue;
    const QModelIndexList rows = view.shownRows();
    // When First is not among the shown rows, indexOf gives -1, at starts at 0 and the condition
    // at > 0 ends the loop, leaving First alone. With First at position 2 the search starts at 3.
    for (qsizetype at = rows.indexOf(First.siblingAtColumn(0)) + 1; at > 0 && at < rows.size(); ++at) {
        const QModelIndex row = rows.at(at);
        if (grid.cell(row, ResultsColumn::Filename).isEmpty() || grid.cell(row, ResultsColumn::DocumentType) == u"0")
            continue;
        if (checkedRecords > 0 && !grid.isChecked(row))
            continue;
        queue.append(ItemOf(row));
    }
    return queue;
}

int TDocumentRetrieval::LoopTotal(const QString& Mode) const
{
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    const TreeGridCheckCounts counts = grid.checkCounts();
    // The total is for display and does not limit the loop, which stops on an empty queue. For
    // "Docs" it is 0 when no document is checked, and Fetch then picks the text without numbers.
    if (Mode == u"Docs")
        return counts.documents;
    return counts.records > 0 ? counts.records : grid.rowCount();
}
