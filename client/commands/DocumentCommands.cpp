/*
 * Carries out the document commands of the results popup and its drop menu, and writes the
 * server's replies into the results tree. The constructor binds item names to click handlers and
 * request methods to reply handlers. A click handler takes its row from the popup state or the
 * tree's selection, asks for a file or a confirmation where needed, and passes the request to
 * Upload, Send or the check-in form. The reply handlers find their rows again by ID, since a row
 * may be gone by then, and change the cells. The popup state has to be prepared before a click
 * handler runs.
 */
#include "DocumentCommands.h"

#include "CommandRoutes.h"
#include "InputBoxes.h"
#include "MainComponents.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "PreferencesFrm.h"

#include "CheckInContext.h"
#include "CheckInOpenings.h"
#include "InsertDirectoryFrm.h"
#include "PendingInsert.h"
#include "PortalPublishing.h"
#include "RevEFFrm.h"
#include "RevisionsFrm.h"

#include "CommaText.h"
#include "SVFormats.h"
#include "SVList.h"
#include "SVPLs.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "Dialogs.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {

const QString kWaiting = QStringLiteral(" - Waiting on Reply...");
// Differs from kWaiting in the capital O alone. The delete and physical location commands end
// their running texts with this one.
const QString kWaitingOn = QStringLiteral(" - Waiting On Reply...");

// Gives texts such as "Record 'Plan' (#17)". Questions and running texts share it, so both name a
// record in the same way.
QString ForRecord(const QString& Title, const QString& ID)
{
    return QStringLiteral("Record ") + SingleQuoted(Title) + QStringLiteral(" (#") + ID + u')';
}

// The revision's local copies live in the client's working folder, which goes when it closes.
}  // namespace

// Binds everything once. An item added to the menus needs a route here or in another unit, or
// Invoke finds no handler and merely logs it.
TDocumentCommands::TDocumentCommands(TMainContext& Context, TMainSearch& Search)
    : Context(Context)
    , Search(Search)
{
    TCommandRoutes& routes = Context.Commands();
    // These items share a handler that has to know which of them was used, so each route captures
    // its own copy of the name. The later loops bind items whose handlers treat them alike.
    for (const char* item : {"PUMCreateDocument", "PUMCreateDocumentAsStatusMatch", "PUMModifyDocumentAsStatusMatch",
                             "DragDropPUMCreateDocument"}) {
        const QString name = QString::fromLatin1(item);
        routes.Route(name, [this, name] { PUMCreateDocumentClick(name); });
    }
    routes.Route(QStringLiteral("PUMModifyDocumentAsNew"), [this] { PUMModifyDocumentAsNewClick(); });
    routes.Route(QStringLiteral("PUMInsertFromFile"), [this] { PUMInsertFromFileClick(QStringLiteral("PUMInsertFromFile")); });
    routes.Route(QStringLiteral("PUMInsertFromDirectory"), [this] { PUMInsertFromDirectoryClick(); });
    routes.Route(QStringLiteral("PUMInsertfromFileInheritMetadataofRecord"),
                 [this] { PUMInsertfromFileInheritMetadataofRecordClick(); });
    routes.Route(QStringLiteral("PUMInsertFileFromCB"), [this] { PUMInsertFileFromCBClick(); });
    for (const char* item : {"PUMModifyDocumentAsReplacement", "DragDropPUMModifyDocument"})
        routes.Route(QString::fromLatin1(item), [this] { PUMModifyDocumentAsReplacementClick(); });
    for (const char* item : {"PUMRevisionsAdd", "PUMModifyDocumentAsRevision", "DragDropPUMAddRevision"})
        routes.Route(QString::fromLatin1(item), [this] { PUMRevisionsAddClick(); });
    routes.Route(QStringLiteral("PUMRevisionsHistory"), [this] { PUMRevisionsHistoryClick(); });
    routes.Route(QStringLiteral("CheckOriginalDraftTBtn"), [this] { CheckOriginalDraftTBtnClick(); });
    for (const char* item : {"PUMDocumentContentsModify", "DragDropPUMModifyDocumentContents"})
        routes.Route(QString::fromLatin1(item), [this] { PUMDocumentContentsModifyClick(); });
    routes.Route(QStringLiteral("PUMDocumentContentsDelete"), [this] { PUMDocumentContentsDeleteClick(); });
    routes.Route(QStringLiteral("PUMDeleteDocument"), [this] { PUMDeleteDocumentClick(); });
    routes.Route(QStringLiteral("PUMModifyPhysicalLocation"), [this] { PUMModifyPhysicalLocationClick(); });
    routes.Route(QStringLiteral("PUMRenameDocumentTo"), [this] { PUMRenameDocumentToClick(); });
    routes.Route(QStringLiteral("PUMRenameDocumentToOriginalFilename"),
                 [this] { PUMRenameDocumentToOriginalFilenameClick(); });

    using M = TKWMethod;
    // Turns a pointer to a member function into the callable that RegisterReply takes, with this
    // object bound to it.
    const auto branch = [this](TMainReplyEnd (TDocumentCommands::*Handler)(const TMainReply&)) {
        return [this, Handler](const TMainReply& Reply) { return (this->*Handler)(Reply); };
    };
    Context.RegisterReply(M::MethodModifyDocument, branch(&TDocumentCommands::ModifyDocumentReply));
    Context.RegisterReply(M::MethodDeleteDocument, branch(&TDocumentCommands::DeleteDocumentReply));
    Context.RegisterReply(M::MethodCreateRevision, branch(&TDocumentCommands::RevisionReply));
    // A move answers with the same items as an uploaded revision. RevisionReply looks at the
    // request's method to tell the two apart.
    Context.RegisterReply(M::MethodMoveDocumentAsRevisionAndDeleteSrc, branch(&TDocumentCommands::RevisionReply));
    Context.RegisterReply(M::MethodModifyRecordPL, branch(&TDocumentCommands::ModifyRecordPLReply));
    Context.RegisterReply(M::MethodRenameDocument2, branch(&TDocumentCommands::RenameDocumentReply));
    Context.RegisterReply(M::MethodMoveDocumentAndMetadata, branch(&TDocumentCommands::MoveDocumentAndMetadataReply));
    // The contents are the server's alone: no row shows them.
    const auto unchanged = [](const TMainReply&) { return TMainReplyEnd::SharedEnd; };
    Context.RegisterReply(M::MethodModifyDocumentContents, unchanged);
    Context.RegisterReply(M::MethodDeleteDocumentContents, unchanged);

    // Mouse presses arrive at the viewport, not at the view around it, so the filter has to sit
    // there. Positions in those events are then already in the coordinates indexAt expects.
    Context.ResultsTree().viewport()->installEventFilter(this);
    // The check-in form is looked up when a file arrives, not here, and without one the file is
    // ignored. Inside the lambda, this->Context names the member, because the constructor's
    // parameter of the same name hides it and is not captured.
    Search.Behaviour.CheckInFile = [this](const QString& File, qint64 TargetTag) {
        if (TCheckInOpenings* openings = this->Context.CheckInOpenings())
            openings->DroppedFileCheckIn(File, TargetTag);
    };
}

TDocumentCommands::~TDocumentCommands()
{
    // The callback captures this object, so it is emptied before the object goes. The kept
    // revision copy goes too, as nothing else here would remove it from disk.
    Search.Behaviour.CheckInFile = {};
    DropRevisionCopy();
}

// ---- rows and texts -------------------------------------------------------------------------

QModelIndex TDocumentCommands::CommandRow() const
{
    // The node may point at any cell of the row, and column 0 stands for the whole row here. An
    // invalid node stays invalid, so callers need to test the result once.
    return QModelIndex(Context.Commands().Popup.CommandNode).siblingAtColumn(0);
}

// Reads the tree's current row at the time of the call, unlike CommandRow, which keeps to the row
// that the preparation or a drop settled on. A placeholder row counts as no selection.
QModelIndex TDocumentCommands::SelectedRow() const
{
    const QModelIndex row = Context.ResultsTree().currentIndex().siblingAtColumn(0);
    return row.isValid() && !Context.ResultsTree().grid()->isPlaceholder(row) ? row : QModelIndex();
}

// Replies name rows by ID text, which is looked up as the grid's 64-bit tag: " 17 " finds tag 17.
// Empty or non-numeric text gives an invalid index, and the reply handlers then leave the grid
// alone for that entry.
QModelIndex TDocumentCommands::RowOf(const QString& ID) const
{
    bool isNumber = false;
    const qint64 tag = ID.trimmed().toLongLong(&isNumber);
    return isNumber ? Context.ResultsTree().grid()->find(tag) : QModelIndex();
}

// Gives 0 when no container is targeted. TargetNode is a persistent index, so it also turns
// invalid, and the tag 0, once its row has been removed.
qint64 TDocumentCommands::TargetTag() const
{
    const QModelIndex target(Context.Commands().Popup.TargetNode);
    return target.isValid() ? Context.ResultsTree().grid()->tag(target) : 0;
}

// An invalid row reads as empty text. Handlers rely on this when they build the text for a
// selected row although checked rows are what they act on and nothing may be selected.
QString TDocumentCommands::Cell(const QModelIndex& Row, int Column) const
{
    return Row.isValid() ? Context.ResultsTree().grid()->cell(Row, Column) : QString();
}

// Picks the rows for commands that can act on several records. Checked rows win over the
// selection: with three checked and shown and a fourth one selected, the three IDs come back. If
// the count is above zero but none of the checked rows is shown, the list is empty; the selected
// row does not step in, and the callers stop.
QStringList TDocumentCommands::RecordIDs(bool WithDocument) const
{
    const TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    const TreeGridCheckCounts counts = grid.checkCounts();
    QStringList ids;
    if ((WithDocument ? counts.documents : counts.records) > 0) {
        // Goes through the rows the view shows, so the IDs come in the order of shownRows.
        // IsRecordRow keeps checked containers out, and WithDocument also drops records whose
        // Filename cell is empty.
        for (const QModelIndex& row : view.shownRows()) {
            if (grid.isChecked(row) && IsRecordRow(grid.row(row))
                && (!WithDocument || !grid.cell(row, ResultsColumn::Filename).isEmpty()))
                ids.append(QString::number(grid.tag(row)));
        }
    } else if (const QModelIndex selected = SelectedRow(); selected.isValid()) {
        // Taken as it is: the fallback tests neither the row's kind nor its Filename cell, so that
        // is left to the preparation that offered the item.
        ids.append(QString::number(grid.tag(selected)));
    }
    return ids;
}

// The menu actions are children of the tree and are found by object name. An unknown name gives
// null.
QAction* TDocumentCommands::Item(const QString& Name) const
{
    return Context.ResultsTree().findChild<QAction*>(Name);
}

// The tag is the number kept in the action's data. A missing action, or data that is no number,
// reads as 0 and so matches none of the tests for 1 or 2.
int TDocumentCommands::ItemTag(const QString& Name) const
{
    const QAction* action = Item(Name);
    return action ? action->data().toInt() : 0;
}

// A dropped file is the answer at once, without a dialog and whatever Textual says. Otherwise the
// user picks one, and value(0) turns an empty choice into an empty string, which the callers take
// as a cancel.
QString TDocumentCommands::CommandFile(bool Textual) const
{
    const QString dropped = Context.Commands().Popup.DroppedFile;
    if (!dropped.isEmpty())
        return dropped;
    platform::FileDialogRequest ask;
    ask.kind = platform::FileDialogKind::OpenFile;
    ask.title = Textual ? QStringLiteral("Please select a Textual Document...") : QStringLiteral("Please select a Document...");
    ask.filter = Textual ? QStringLiteral("All Textual Documents (*.txt)") : QStringLiteral("All Documents (*.*)");
    ask.parent = Context.Owner();
    return platform::Dialogs::fileDialog(ask).value(0);
}

// Tests the row before asking for the file, so no dialog opens when there is no record to upload
// to. Record and File may have been written even when the result is false, so they count only
// after true.
bool TDocumentCommands::UploadTarget(bool Textual, QModelIndex& Record, QString& File) const
{
    Record = CommandRow();
    if (!Record.isValid())
        return false;
    File = CommandFile(Textual);
    return !File.isEmpty();
}

// The create, replace, revision and contents uploads all end here. The request component is shared
// with other commands, so a setting that an upload depends on has to be assigned on each call; one
// that is left out could carry over from the request before.
void TDocumentCommands::Upload(const QModelIndex& Record, const QString& File, const TUpload& How)
{
    PrepareTP(Context, How.ActiveMsg);
    TSVTP& tp = Context.TP();
    tp.UI.Display = true;
    tp.UI.Hourglass = How.Hourglass;
    tp.UI.Caption = QGuiApplication::applicationDisplayName() + QStringLiteral(" Document Upload");
    tp.Server.Method = How.Method;
    tp.Server.MethodText = How.MethodText;
    // The ID line names the record that receives the file and comes first. ExtraHeaders adds to
    // it, as PUMCreateDocumentClick does for a status match.
    tp.Server.RequestHeaders = QStringList{QStringLiteral("ID: ") + Cell(Record, ResultsColumn::ID)} + How.ExtraHeaders;
    // An upload never deletes what the user did not agree to lose: only the preference does.
    tp.DeleteAfterUpload = How.DeleteAsPreferred && Context.Preferences().DeleteLocalCopyOnUpload;
    // Follows the same DeleteAsPreferred switch as the deletion itself, so an upload that must
    // keep its file turns both off together.
    tp.SendToRecycleBin = How.DeleteAsPreferred && Context.Preferences().SendToRecycleBin;
    // Cleared with the parameters below, so that neither a file name nor values from an earlier
    // request go along with this upload.
    tp.DeleteFilename.clear();
    tp.PostParams.clear();
    // Starts the upload with what is set above, so it has to stay the last step.
    tp.PostFile(File);
}

// Sends a request that carries no file. Headers replaces the whole header list, so a method that
// finds its record by an ID line must get that line from the caller, as the contents deletion
// does. Methods that take their IDs as parameters pass no headers.
void TDocumentCommands::Send(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                             const QStringList& Params, const QStringList& Headers)
{
    PrepareTP(Context, ActiveMsg);
    TSVTP& tp = Context.TP();
    tp.UI.Hourglass = true;
    tp.Server.Method = Method;
    tp.Server.MethodText = MethodText;
    tp.Server.RequestHeaders = Headers;
    tp.PostParams = Params;
    tp.GetData();
}

// ---- inserting documents --------------------------------------------------------------------

void TDocumentCommands::PUMCreateDocumentClick(const QString& Sender)
{
    // The items that lead here take one of two ways: the file becomes a new record through the
    // check-in form, or it is uploaded to the record row that is already there. The sender's name
    // and the items' tags decide between them.
    const bool fromDrop = Sender == QLatin1String("DragDropPUMCreateDocument");
    const bool statusMatch = Sender == QLatin1String("PUMCreateDocumentAsStatusMatch");
    // The drop menu's item names the record under the drop: its file goes there, whatever the
    // last right click left in the popup.
    if (!fromDrop
        && (ItemTag(QStringLiteral("PUMCreateDocument")) == 1 || Sender == QLatin1String("PUMModifyDocumentAsStatusMatch")
            || (statusMatch && ItemTag(Sender) == 2))) {
        // Reached with tag 1 on PUMCreateDocument, with tag 2 on PUMCreateDocumentAsStatusMatch,
        // or from PUMModifyDocumentAsStatusMatch whatever the tags are. The sender is passed on
        // because PUMInsertFromFileClick works out its flags from the name.
        PUMInsertFromFileClick(Sender);
        return;
    }
    QModelIndex record;
    QString file;
    if (!UploadTarget(false, record, file))
        return;
    TUpload how{TKWMethod::MethodCreateDocument, QStringLiteral("Create Document"),
                QStringLiteral("Creating Document ") + SingleQuoted(StripAddressSuffix(Cell(record, ResultsColumn::Filename)))
                    + QStringLiteral(" for ") + ForRecord(Cell(record, ResultsColumn::Title), Cell(record, ResultsColumn::ID))
                    + kWaiting};
    // Tag 1 is the upload to an existing record, which carries the login's status value in an
    // extra header line. Tag 2 never gets this far, as it has already gone to the check-in form.
    if (statusMatch && ItemTag(Sender) == 1)
        how.ExtraHeaders.append(QStringLiteral("CV_DocStatus_RestrictTo_Val: ") + CurrentProfile.DocStatusValue);
    Upload(record, file, how);
}

void TDocumentCommands::PUMModifyDocumentAsNewClick()
{
    // Puts the create item into its insert state, where PUMCreateDocumentClick also takes the
    // check-in way. The tag stays on the action until something sets another one.
    if (QAction* insert = Item(QStringLiteral("PUMCreateDocument")))
        insert->setData(1);
    // Goes under the create item's name, not its own, because that name is what lets the
    // preference for deleting the local copy apply.
    PUMInsertFromFileClick(QStringLiteral("PUMCreateDocument"));
}

void TDocumentCommands::PUMInsertFromFileClick(const QString& Sender)
{
    TCheckInOpenings* openings = Context.CheckInOpenings();
    if (!openings) {
        qCWarning(lcCommands) << "No check-in form in this window";
        return;
    }
    // Uses the same rule as PUMCreateDocumentClick: the status match item restricts here with tag
    // 2, the modify item in every case. The two tests have to be changed together.
    const bool restrict = Sender == QLatin1String("PUMModifyDocumentAsStatusMatch")
        || (Sender == QLatin1String("PUMCreateDocumentAsStatusMatch") && ItemTag(Sender) == 2);
    // PUMCreateDocument is the one sender that brings the preference in. For PUMInsertFromFile and
    // the status match items the flag is false even if the preference is on.
    const bool deleteAfter = Sender == QLatin1String("PUMCreateDocument") && Context.Preferences().DeleteLocalCopyOnUpload;
    // The target is the popup row when that is a container, and otherwise 0.
    openings->InsertDocumentFromFile(TargetTag(), QString(), deleteAfter, restrict);
}

void TDocumentCommands::PUMInsertFromDirectoryClick()
{
    TInsertDirectoryFrm form(Context.Owner());
    // Context and Insert have to be in place before exec, which does not return until the form is
    // closed. The form is a local object and is gone after that.
    form.Context = Context.CheckInContext();
    form.Insert = Context.PendingInsert();
    const QModelIndex selected = SelectedRow();
    // A selected container is treated like no selection: the form gets an empty ID, because there
    // is no record whose metadata could be inherited.
    form.OfferInheritFrom(selected.isValid() && IsRecordRow(Context.ResultsTree().grid()->row(selected))
                              ? Cell(selected, ResultsColumn::ID)
                              : QString());
    form.exec();
}

void TDocumentCommands::PUMInsertfromFileInheritMetadataofRecordClick()
{
    TPendingInsert* insert = Context.PendingInsert();
    const QModelIndex selected = SelectedRow();
    // Tested before the dialog opens, so the user is not asked for a file that nothing could take
    // in.
    if (!insert || !selected.isValid())
        return;
    platform::FileDialogRequest ask;
    ask.title = QStringLiteral("Please select a Document...");
    ask.filter = QStringLiteral("All Documents (*.*)");
    ask.parent = Context.Owner();
    const QString file = platform::Dialogs::fileDialog(ask).value(0);
    if (file.isEmpty())
        return;
    const QModelIndex parent = selected.parent();
    const bool grouped = !Search.Query.State.DynaFolderGrouping.isEmpty();
    // Finds the record the new one goes under. A top-level row has no parent and gives "0". While
    // the results are grouped, a parent with type cell "0" is a folder of the grouping and not a
    // stored container, so it gives "0" as well. With grouping off, the same type cell belongs to
    // a real container, and one with ID 42 gives "42".
    const QString parentID = !parent.isValid() || (grouped && Cell(parent, ResultsColumn::DocumentType) == u"0")
        ? QStringLiteral("0")
        : Cell(parent, ResultsColumn::ID);
    // The selected record is the source, and the picked file's name without its extension goes
    // along as the new title, so report.txt gives "report".
    insert->CopyRecord(Cell(selected, ResultsColumn::ID), Cell(selected, ResultsColumn::Title), ExtractFileNameNoExt(file),
                       parentID, file, false, false);
}

void TDocumentCommands::PUMInsertFileFromCBClick()
{
    TPopupState& popup = Context.Commands().Popup;
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    // Starts from the row under the mouse and not from the selection, since that is where the file
    // is meant to go. Over empty space the index is invalid and onRow is false.
    const QModelIndex row = QModelIndex(popup.PopupNode).siblingAtColumn(0);
    const bool onRow = row.isValid() && !grid.isPlaceholder(row);
    // Set again here because TargetTag reads it further down. A row with type cell "0" becomes the
    // target; for another row, or none, the node is cleared and the tag is 0.
    popup.TargetNode = onRow && grid.cell(row, ResultsColumn::DocumentType) == u"0" ? QPersistentModelIndex(row)
                                                                                    : QPersistentModelIndex();
    // On a record the file could become its document, a revision or its contents, so the drop menu
    // asks which. Anywhere else it is checked in as a new record and needs no choice.
    if (onRow && IsRecordRow(grid.row(row))) {
        if (Context.Commands().ShowDropMenu)
            Context.Commands().ShowDropMenu(row, popup.ClipboardFile, popup.PopupPoint);
        else
            qCWarning(lcCommands) << "No drop menu in this window for" << popup.ClipboardFile;
        return;
    }
    if (TCheckInOpenings* openings = Context.CheckInOpenings())
        openings->FileCheckIn(popup.ClipboardFile, TargetTag());
}

// ---- replacing, revising and moving ---------------------------------------------------------

void TDocumentCommands::PUMModifyDocumentAsReplacementClick()
{
    // Takes the steps of UploadTarget one by one, because the question about a dropped file
    // belongs between finding the row and settling the file.
    const QModelIndex record = CommandRow();
    if (!record.isValid())
        return;
    const QString recordFile = StripAddressSuffix(Cell(record, ResultsColumn::Filename));
    const QString dropped = Context.Commands().Popup.DroppedFile;
    // A drop can land on the wrong row by a slip, so it is confirmed with both file names. A file
    // picked in the dialog was chosen on purpose and is not asked about.
    if (!dropped.isEmpty()
        && !platform::Dialogs::askYesNo(QStringLiteral("Replace Document ") + SingleQuoted(recordFile) + QStringLiteral(" with ")
                                            + SingleQuoted(QFileInfo(dropped).fileName()) + u'?',
                                        Context.Owner()))
        return;
    // Returns the dropped file just confirmed, or opens the dialog when there was no drop.
    const QString file = CommandFile(false);
    if (file.isEmpty())
        return;
    Upload(record, file,
           {TKWMethod::MethodModifyDocument, QStringLiteral("Modify Document"),
            QStringLiteral("Replacing Document ") + SingleQuoted(recordFile) + QStringLiteral(" with ")
                + SingleQuoted(QFileInfo(file).fileName()) + kWaiting});
}

void TDocumentCommands::PUMRevisionsAddClick()
{
    QModelIndex record;
    QString file;
    if (!UploadTarget(false, record, file))
        return;
    // Made before the upload, since the local file may be deleted afterwards if the preference
    // says so, and RevisionReply may still need the contents for the portal.
    KeepRevisionCopy(file);
    TUpload how{TKWMethod::MethodCreateRevision, QStringLiteral("Create Revision"),
                QStringLiteral("Adding Revision for Document ") + SingleQuoted(StripAddressSuffix(Cell(record, ResultsColumn::Filename)))
                    + QStringLiteral(" for ") + ForRecord(Cell(record, ResultsColumn::Title), Cell(record, ResultsColumn::ID))
                    + kWaiting};
    how.Hourglass = false;
    Upload(record, file, how);
}

QString TDocumentCommands::KeepRevisionCopy(const QString& File)
{
    // One copy is held at a time, so the one from an earlier revision goes first. An empty result
    // means the file could not be kept; the upload goes ahead even so, and RevisionReply logs it
    // if the portal was to receive the file.
    DropRevisionCopy();
    revisionCopy_ = KeepPortalRevisionCopy(File, QFileInfo(File).fileName());
    return revisionCopy_;
}

void TDocumentCommands::DropRevisionCopy()
{
    // The exchange empties the member in the same step that removes the file. A second call then
    // does nothing, and a path that was handed on before is not deleted here.
    if (!revisionCopy_.isEmpty())
        QFile::remove(std::exchange(revisionCopy_, QString()));
}

TMainReplyEnd TDocumentCommands::RevisionReply(const TMainReply& Reply)
{
    // The items are the record's ID, file name, modification text, revision, portal ID and portal
    // errors, in this order. Reading them with value() makes a missing one an empty string instead
    // of an error.
    const QStringList& items = Reply.Items;
    TreeGridModel& grid = *Context.ResultsTree().grid();
    grid.beginBatch();
    if (const QModelIndex row = RowOf(items.value(0)); row.isValid()) {
        grid.setCell(row, ResultsColumn::Filename, items.value(1));
        grid.setCell(row, ResultsColumn::DocumentModified, items.value(2));
        grid.setCell(row, ResultsColumn::Revision, items.value(3));
    }
    // A move can delete the record the document came from, and this header names it. The row is
    // removed after the cells above are written, and without a usable ID nothing is removed.
    if (const QModelIndex deleted = RowOf(ResponseHeaderValue(Reply.Headers, u"DeletedRecID")); deleted.isValid())
        grid.removeRow(deleted);
    // Closes the batch before the message and the question below, so the tree is not held in the
    // middle of an update while a dialog waits for the user.
    grid.endBatch();

    const QString portalErrors = items.value(5);
    if (!portalErrors.isEmpty())
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                QStringLiteral("The following errors were encountered during Portal Revision notification:  ")
                                    + portalErrors,
                                Context.Owner());
    const QString portalID = items.value(4).trimmed();
    // The method is read from the request component, which must still hold the request that this
    // reply answers.
    const bool moved = Context.TP().Server.Method == TKWMethod::MethodMoveDocumentAsRevisionAndDeleteSrc;
    // An empty portal ID or "0" means that the revision has no portal entry to update, so nothing
    // is forwarded.
    if (!portalID.isEmpty() && portalID != u"0") {
        if (moved)
            qCWarning(lcCommands) << "The moved document of record" << items.value(0)
                                  << "is not sent to the portal: a move leaves no local file to send";
        else if (revisionCopy_.isEmpty())
            qCWarning(lcCommands) << "The revision of record" << items.value(0)
                                  << "is not sent to the portal: its file could not be kept";
        else if (ForwardRevisionToPortal)
            ForwardRevisionToPortal(portalID, std::exchange(revisionCopy_, QString()));
    }
    // Forwarding empties revisionCopy_ and gives the file to the callback, so this removes just a
    // copy that nobody took over. A move makes no copy and leaves the member as it is.
    if (!moved)
        DropRevisionCopy();

    // Comes last, when the rows and the kept copy are settled, because it turns to the user about
    // the new revision.
    AskNewRevisionProperties(ResponseHeaderValue(Reply.Headers, u"RevID"));
    return TMainReplyEnd::SharedEnd;
}

void TDocumentCommands::FTVMouseDown(const QPoint& Position, Qt::KeyboardModifiers Modifiers)
{
    TResultsTreeBehaviour& behaviour = Search.Behaviour;
    // Without Shift the press is an ordinary click and starts no move.
    if (!(Modifiers & Qt::ShiftModifier))
        return;
    const TreeGridView& view = Context.ResultsTree();
    QModelIndex row = view.indexAt(Position).siblingAtColumn(0);
    // A press beside the rows falls back to the selected row, so the gesture can also start from
    // the empty part of the tree.
    if (!row.isValid())
        row = SelectedRow();
    // What is moved is a document, so containers, placeholders and records with an empty Filename
    // cell start nothing.
    if (!row.isValid() || view.grid()->isPlaceholder(row) || !IsRecordRow(view.grid()->row(row))
        || Cell(row, ResultsColumn::Filename).isEmpty())
        return;
    // Passes the tag and not the index, because an index could go stale if the tree changes before
    // the gesture ends.
    behaviour.StartMoveGesture(view.grid()->tag(row));
}

bool TDocumentCommands::eventFilter(QObject* Watched, QEvent* Event)
{
    // Just looks on: the base class returns false, so the tree still handles the press and selects
    // as usual. The cast below relies on this test of the event type.
    if (Event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton)
            FTVMouseDown(mouse->position().toPoint(), mouse->modifiers());
    }
    return QObject::eventFilter(Watched, Event);
}

TMainReplyEnd TDocumentCommands::MoveDocumentAndMetadataReply(const TMainReply& Reply)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    grid.beginBatch();
    for (const QString& item : Reply.Items) {
        // Each item is comma text in which field 1 is the record's ID, field 2 the column
        // configuration and field 3 the row itself.
        const QStringList fields = ReadCommaText(item);
        const QString config = fields.value(2);
        // The columns are rebuilt before the row is filled, because the new cells are laid out for
        // the configuration they came with. This happens even when the row is no longer in the
        // tree, since the test for that follows.
        if (config != Context.Columns().UDFColConfig)
            Search.Results.RebuildUDFColumns(config);
        const QModelIndex row = RowOf(fields.value(1));
        if (!row.isValid())
            continue;
        // A row text that cannot be read is logged and the old cells stay, while the loop goes on
        // with the remaining items.
        if (const std::optional<TResultsRowText> text = ReadResultsRow(fields.value(3)))
            Search.Results.FillRow(row, text->Cells);
        else
            qCWarning(lcCommands) << "The moved record's row names no container ID:" << fields.value(3);
    }
    grid.endBatch();
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TDocumentCommands::ModifyDocumentReply(const TMainReply& Reply)
{
    // Writes the new file name and modification text. The Revision cell stays as it is, since a
    // replacement is no new revision; RevisionReply is where that cell changes.
    if (const QModelIndex row = RowOf(Reply.Items.value(0)); row.isValid()) {
        TreeGridModel& grid = *Context.ResultsTree().grid();
        grid.setCell(row, ResultsColumn::Filename, Reply.Items.value(1));
        grid.setCell(row, ResultsColumn::DocumentModified, Reply.Items.value(2));
    }
    return TMainReplyEnd::SharedEnd;
}

// ---- revisions and contents -----------------------------------------------------------------

void TDocumentCommands::OpenRevisions(bool AutoView)
{
    const QModelIndex selected = SelectedRow();
    TRevisionsFrm* window = RevisionsFrm;
    if (!selected.isValid() || !window)
        return;
    // The one window serves whichever record is selected, so its record and title are set before
    // GetRevisions asks the server. The ID comes from the row's tag, the number in the title from
    // its ID cell.
    window->RecordID = QString::number(Context.ResultsTree().grid()->tag(selected));
    window->setWindowTitle(QStringLiteral("Document Revisions - ") + Cell(selected, ResultsColumn::Title)
                           + QStringLiteral(" (#") + Cell(selected, ResultsColumn::ID) + u')');
    window->show();
    window->GetRevisions(Context.TP(), AutoView);
}

void TDocumentCommands::PUMRevisionsHistoryClick()
{
    OpenRevisions(false);
}

void TDocumentCommands::CheckOriginalDraftTBtnClick()
{
    const QModelIndex selected = SelectedRow();
    // Opens the list just for a record that has revisions: "3" passes, while "0", an empty cell
    // and text that is no number all read as 0 and do nothing. True asks the window to view a
    // document straight away.
    if (selected.isValid() && Cell(selected, ResultsColumn::Revision).trimmed().toInt() != 0)
        OpenRevisions(true);
}

void TDocumentCommands::PUMDocumentContentsModifyClick()
{
    // The text takes the place of the record's stored contents and not of its document, so the
    // file name and date in the row stay right without an update.
    QModelIndex record;
    QString file;
    if (!UploadTarget(true, record, file))
        return;
    // The text file stays, whatever the previous upload on the component chose to delete.
    TUpload how{TKWMethod::MethodModifyDocumentContents, QStringLiteral("Modify Document Contents"),
                QStringLiteral("Replacing Document Contents for ")
                    + ForRecord(Cell(record, ResultsColumn::Title), Cell(record, ResultsColumn::ID)) + kWaiting};
    how.DeleteAsPreferred = false;
    Upload(record, file, how);
}

void TDocumentCommands::PUMDocumentContentsDeleteClick()
{
    // Works on the selected row alone; checked rows play no part here, unlike in the deletion of
    // documents below.
    const QModelIndex selected = SelectedRow();
    if (!selected.isValid())
        return;
    const QString record = ForRecord(Cell(selected, ResultsColumn::Title), Cell(selected, ResultsColumn::ID));
    if (!platform::Dialogs::askYesNo(QStringLiteral("Delete Document Contents for ") + record + u'?', Context.Owner()))
        return;
    // This method gets its record from the ID header line, so the parameter list stays empty.
    Send(TKWMethod::MethodDeleteDocumentContents, QStringLiteral("Delete Document Contents"),
         QStringLiteral("Deleting Document Contents for ") + record + kWaiting, {},
         {QStringLiteral("ID: ") + Cell(selected, ResultsColumn::ID)});
}

// ---- deleting, locating and renaming --------------------------------------------------------

void TDocumentCommands::PUMDeleteDocumentClick()
{
    const QModelIndex selected = SelectedRow();
    const int checked = Context.ResultsTree().grid()->checkCounts().documents;
    // Holds the shown checked documents, or the selected row when no document is checked. It can
    // be empty although checked is above zero, and then nothing is asked or sent.
    const QStringList ids = RecordIDs(true);
    if (ids.isEmpty())
        return;
    const QString file = StripAddressSuffix(Cell(selected, ResultsColumn::Filename));
    const QString record = ForRecord(Cell(selected, ResultsColumn::Title), Cell(selected, ResultsColumn::ID));
    // The question counts what is sent: checked rows inside closed rows are not.
    const qsizetype n = ids.size();
    // The checked count picks the wording and the size of ids supplies the number. With five
    // documents checked and two of them inside closed rows, the question names 3 selected items.
    // With none checked, it names the selected row's file and record.
    const QString question = checked > 0
        ? QStringLiteral("Delete Selected Document") + PluralSuffix(n) + QStringLiteral(" (") + QString::number(n)
            + QStringLiteral(" Selected Item") + PluralSuffix(n) + QStringLiteral(")?")
        : QStringLiteral("Delete Document ") + SingleQuoted(file) + QStringLiteral(" for ") + record + u'?';
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    // Sent after the user's yes, with one parameter for each ID; the rename of several records
    // joins its IDs into a single one.
    Send(TKWMethod::MethodDeleteDocument, QStringLiteral("Delete Document"),
         checked > 0 ? QStringLiteral("Deleting ") + QString::number(n) + QStringLiteral(" Document") + PluralSuffix(n) + kWaitingOn
                     : QStringLiteral("Deleting Document ") + SingleQuoted(file) + QStringLiteral(" for ") + record + kWaitingOn,
         ids);
}

TMainReplyEnd TDocumentCommands::DeleteDocumentReply(const TMainReply& Reply)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    grid.beginBatch();
    // Item 0 is the deletion text that all the rows share, so the IDs start at 1. A reply of a
    // date, 17 and 18 empties the file names of rows 17 and 18 and writes the date into both.
    for (qsizetype n = 1; n < Reply.Items.size(); ++n) {
        const QModelIndex row = RowOf(Reply.Items.at(n));
        if (!row.isValid())
            continue;
        // The record itself stays in the tree, since the document alone was deleted. An empty
        // Filename cell is also what RecordIDs and FTVMouseDown read as a record without a
        // document.
        grid.setCell(row, ResultsColumn::Filename, QString());
        grid.setCell(row, ResultsColumn::DocumentDeleted, Reply.Items.value(0));
        grid.setStateIndex(row, -1);
    }
    grid.endBatch();
    return TMainReplyEnd::SharedEnd;
}

void TDocumentCommands::PUMModifyPhysicalLocationClick()
{
    TMainComponents* components = Context.Components();
    const QModelIndex selected = SelectedRow();
    const QStringList ids = RecordIDs(false);
    // Tested before the list of locations opens, so the user does not choose one for no record.
    if (!components || ids.isEmpty())
        return;
    TSVPLs& locations = *components->PLs;
    // The path is put together from the names of the application, the window and the component, so
    // each combination keeps its settings apart. Renaming one of these objects would make it lose
    // what was stored.
    locations.UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName()
        + u'\\' + Context.Owner()->objectName() + u'\\' + locations.objectName();
    if (locations.EnumPLs(&Context.TP(), true, true) == mrCancel)
        return;
    // A single location can be assigned, so the first chosen row counts. Closing the list without
    // a choice ends the command like a cancel.
    const QList<TSVChosenRow> chosen = ChosenRows(locations.Items(), false);
    if (chosen.isEmpty())
        return;
    const int n = Context.ResultsTree().grid()->checkCounts().records;
    // The parameters are the IDs as one comma text, the location's tag and the location's text, in
    // that order. The reply brings a text back for the cells, so nothing is written to the tree
    // yet.
    Send(TKWMethod::MethodModifyRecordPL, QStringLiteral("Modify Physical Location"),
         n > 0 ? QStringLiteral("Modifying Physical Location for ") + QString::number(n) + QStringLiteral(" Record") + PluralSuffix(n)
                     + kWaitingOn
               : QStringLiteral("Modifying Physical Location for ")
                     + ForRecord(Cell(selected, ResultsColumn::Title), Cell(selected, ResultsColumn::ID)) + kWaitingOn,
         {WriteCommaText(ids), QString::number(chosen.first().Tag), chosen.first().Cells.value(1)});
}

TMainReplyEnd TDocumentCommands::ModifyRecordPLReply(const TMainReply& Reply)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    // Item 0 lists the changed records as comma text and item 1 is the location text they share.
    // IDs that are no longer in the tree are passed over.
    for (const QString& id : ReadCommaText(Reply.Items.value(0))) {
        if (const QModelIndex row = RowOf(id); row.isValid())
            grid.setCell(row, ResultsColumn::PhysicalLocation, Reply.Items.value(1));
    }
    return TMainReplyEnd::SharedEnd;
}

void TDocumentCommands::PUMRenameDocumentToClick()
{
    const QModelIndex selected = SelectedRow();
    if (!selected.isValid())
        return;
    const QString id = Cell(selected, ResultsColumn::ID);
    const std::optional<QString> name =
        AskForText(QStringLiteral("Please enter a new Filename for Record #") + id + u':', Context.Owner());
    // No value means the user cancelled.
    if (!name)
        return;
    // The first parameter is the ID and the second the new name. The command for original
    // filenames sends the same method, with a list of IDs and an empty name.
    Send(TKWMethod::MethodRenameDocument2, QStringLiteral("Rename Document"),
         QStringLiteral("Renaming Document for ") + ForRecord(Cell(selected, ResultsColumn::Title), id) + kWaiting,
         {id, *name});
}

void TDocumentCommands::PUMRenameDocumentToOriginalFilenameClick()
{
    const QModelIndex selected = SelectedRow();
    const int checked = Context.ResultsTree().grid()->checkCounts().documents;
    // Follows the same rule as the deletion: shown checked documents first, the selected row when
    // no document is checked, and no request when the list is empty.
    const QStringList ids = RecordIDs(true);
    if (ids.isEmpty())
        return;
    const qsizetype n = ids.size();
    const QString record = ForRecord(Cell(selected, ResultsColumn::Title), Cell(selected, ResultsColumn::ID));
    const QString question = checked > 0
        ? QStringLiteral("Rename Document") + PluralSuffix(n) + QStringLiteral(" of ") + QString::number(n)
            + QStringLiteral(" Selected Record") + PluralSuffix(n) + u'?'
        : QStringLiteral("Rename Document from ") + SingleQuoted(StripAddressSuffix(Cell(selected, ResultsColumn::Filename)))
            + QStringLiteral(" to Original Filename for ") + record + u'?';
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    // The empty second parameter stands where PUMRenameDocumentToClick puts a name, because each
    // record goes back to its own original one. The new names arrive with the reply.
    Send(TKWMethod::MethodRenameDocument2, QStringLiteral("Rename Document"),
         checked > 0 ? QStringLiteral("Renaming Document for ") + QString::number(n) + QStringLiteral(" Selected Record")
                           + PluralSuffix(n) + kWaiting
                     : QStringLiteral("Renaming Document for ") + record + kWaiting,
         {WriteCommaText(ids), QString()});
}

TMainReplyEnd TDocumentCommands::RenameDocumentReply(const TMainReply& Reply)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    grid.beginBatch();
    for (const QString& item : Reply.Items) {
        // Each item is a pair in comma text, the ID and the name the server settled on, so both
        // rename commands can share this handler.
        const QStringList pair = ReadCommaText(item);
        const QModelIndex row = RowOf(pair.value(0));
        if (!row.isValid())
            continue;
        grid.setCell(row, ResultsColumn::Filename, pair.value(1));
        // A renamed row loses its check, so the next command for several records does not act on
        // it again by accident. Rows the reply does not name keep theirs.
        if (grid.isChecked(row))
            grid.setChecked(row, false);
    }
    grid.endBatch();
    return TMainReplyEnd::SharedEnd;
}
