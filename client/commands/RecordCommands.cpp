/*
 * Creates, changes and deletes records and containers from the popup menu of the results tree. The
 * constructor ties menu item names to click methods and server methods to reply methods. A request
 * goes out from a click method, which leaves the rows' contents alone; the reply method later
 * finds the rows by the IDs in the reply and changes them, or refreshes the results. The entry
 * form is opened through CheckInOpenings instead, and LoopMode carries its mode from one checked
 * row to the next. A container's tag is its ID plus kContainerTagOffset, so the offset comes off
 * before the ID is sent.
 */
#include "RecordCommands.h"

#include "CheckInOpenings.h"
#include "CommandRequest.h"
#include "CommandRoutes.h"
#include "InputBoxes.h"
#include "MainComponents.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "NewRecordReply.h"
#include "PendingInsert.h"
#include "PreferencesFrm.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"
#include "RHFrm.h"
#include "SelectMDTFrm.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVDTs.h"
#include "SVEntryForm.h"
#include "SVLUS.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVRecordFamily.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QMenu>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordCommands, "stavlin.commands.records")

namespace {

// The order is fixed: an item's tag, 1 to 4, is its position here plus one and also the place of
// its character in the type cell's font flags, so tag 3, underline, belongs to flags[2].
const QString kFontItems[] = {QStringLiteral("PUMCustomizeFontBold"), QStringLiteral("PUMCustomizeFontItalics"),
                              QStringLiteral("PUMCustomizeFontUnderline"),
                              QStringLiteral("PUMCustomizeFontStrikethrough")};

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// The row of the record or container a reply names; none when the ID gives no tag.
QModelIndex RowOf(TreeGridModel& Grid, const QString& ID, TResultsRowKind Kind = TResultsRowKind::Record)
{
    // The kind decides how the ID is read, since container tags are offset and record tags are
    // not. An ID whose row is not in the tree gives an invalid index, which the callers have to
    // test.
    const std::optional<qint64> tag = Kind == TResultsRowKind::Container ? ContainerTag(ID) : ReadRecordID(ID);
    return tag ? Grid.find(*tag) : QModelIndex();
}

// Writes a type cell's items back after one reply changed some of them.
void RewriteTypeCell(TreeGridModel& Grid, const QModelIndex& Row, const std::function<void(QStringList&)>& Change)
{
    // The cell packs several values, among them the type's ID at 0, its name at 1 and the font
    // flags at kTypeCellFontFlags. Splitting and joining the whole list keeps the values that
    // Change does not touch.
    QStringList items = TypeCellItems(Grid.cell(Row, ResultsColumn::DocumentType));
    Change(items);
    Grid.setCell(Row, ResultsColumn::DocumentType, JoinTypeCell(items));
}

}  // namespace

TRecordCommands::TRecordCommands(TMainContext& Context, TMainSearch& Search)
    : Context(Context), Search(Search)
{
    RegisterRoutes();
    RegisterReplies();
}

void TRecordCommands::RegisterRoutes()
{
    TCommandRoutes& routes = Context.Commands();
    routes.Route(QStringLiteral("PUMCreateRecord"), [this] { PUMCreateRecordClick(); });
    routes.Route(QStringLiteral("PUMModifyRecord"), [this] {
        // ContinueLoop leaves its mode in LoopMode just before it runs this command. The mode is
        // taken and cleared at once, so that the user's next click opens the form in Record mode
        // and not in that of an earlier loop.
        const TModifyMode mode = LoopMode.value_or(TModifyMode::Record);
        LoopMode.reset();
        PUMModifyRecordClick(mode);
    });
    routes.Route(QStringLiteral("PUMModifyUDF"), [this] { PUMModifyRecordClick(TModifyMode::UDF); });
    routes.Route(QStringLiteral("PUMDeleteRecord"), [this] { DeleteRows(TResultsRowKind::Record); });
    routes.Route(QStringLiteral("PUMCreateContainer"), [this] { PUMCreateContainerClick(); });
    routes.Route(QStringLiteral("PUMModifyContainer"), [this] { PUMModifyContainerClick(); });
    routes.Route(QStringLiteral("PUMDeleteContainer"), [this] { DeleteRows(TResultsRowKind::Container); });
    // These items share the handler that ends in the entry form; the WithoutEntryForm item below
    // has its own, which copies the record directly.
    for (const char* item : {"PUMModifyDocumentAsDescendant", "DragDropPUMCreateDescendantRecordUsingEntryForm",
                             "DragDropPUMCreateDescendantRecord2"})
        routes.Route(QLatin1String(item), [this] { DragDropPUMCreateDescendantRecordClick(); });
    routes.Route(QStringLiteral("DragDropPUMCreateDescendantRecordWithoutEntryForm"),
                 [this] { DragDropPUMCreateDescendantRecordWithoutEntryFormClick(); });
    routes.Route(QStringLiteral("PUMModifyDT"), [this] { PUMModifyDTClick(); });
    routes.Route(QStringLiteral("PUMModifyMDT"), [this] { PUMModifyMDTClick(); });
    routes.Route(QStringLiteral("PUMModifySFApply"), [this] { PUMModifySFClick(true); });
    routes.Route(QStringLiteral("PUMModifySFRemove"), [this] { PUMModifySFClick(false); });
    routes.Route(QStringLiteral("PUMCustomizeFont"), [this] { PUMCustomizeFontClick(); });
    // tag is captured by value, so each lambda keeps its own number; a reference would outlive the
    // loop variable.
    for (int tag = 1; tag <= 4; ++tag)
        routes.Route(kFontItems[tag - 1], [this, tag] { PUMCustomizeFontStyleClick(tag); });
    routes.Route(QStringLiteral("PUMHistory"), [this] { PUMHistoryClick(); });
    // The style items show the selected row's flags whenever their submenu opens.
    if (auto* fonts = Context.ResultsTree().findChild<QMenu*>(QStringLiteral("PUMCustomizeFont")))
        QObject::connect(fonts, &QMenu::aboutToShow, fonts, [this] { PUMCustomizeFontClick(); });
}

void TRecordCommands::RegisterReplies()
{
    using M = TKWMethod;
    // Turns a member function into a reply handler bound to this object. The two deletions are
    // registered with their own lambdas because RemoveRows also needs the kind of row.
    const auto branch = [this](TMainReplyEnd (TRecordCommands::*Handler)(const TMainReply&)) {
        return [this, Handler](const TMainReply& Reply) { return (this->*Handler)(Reply); };
    };
    Context.RegisterReply(M::MethodCreateContainer, branch(&TRecordCommands::CreateContainerReply));
    Context.RegisterReply(M::MethodModifyContainer, branch(&TRecordCommands::ModifyContainerReply));
    Context.RegisterReply(M::MethodDeleteContainer,
                          [this](const TMainReply& Reply) { return RemoveRows(Reply, TResultsRowKind::Container); });
    Context.RegisterReply(M::MethodDeleteRecord,
                          [this](const TMainReply& Reply) { return RemoveRows(Reply, TResultsRowKind::Record); });
    Context.RegisterReply(M::MethodModifyRecordDT, branch(&TRecordCommands::ModifyRecordDTReply));
    Context.RegisterReply(M::MethodModifyRecordFontStyle, branch(&TRecordCommands::ModifyRecordFontStyleReply));
    Context.RegisterReply(M::MethodModifyRecordMDT, branch(&TRecordCommands::ModifyRecordMDTReply));
    // The security flag's reply changes nothing that the tree shows.
    Context.RegisterReply(M::MethodReplaceRecordSCs, [](const TMainReply&) { return TMainReplyEnd::SharedEnd; });
}

TreeGridModel& TRecordCommands::Grid() const
{
    return *Context.ResultsTree().grid();
}

qint64 TRecordCommands::TargetTag() const
{
    // TargetNode is a persistent index: it follows its row while others come and go, and turns
    // invalid when the row itself is removed. The result is then 0, the same as for a popup
    // without a target.
    const QPersistentModelIndex& target = Context.Commands().Popup.TargetNode;
    return target.isValid() ? Grid().tag(target) : 0;
}

void TRecordCommands::Send(const QString& ActiveText, TKWMethod Method, const QStringList& Params,
                           const QStringList& Headers)
{
    // Progress shows on the active status label and bar. PUMModifySFClick calls SendCommand itself
    // because it reports on the main ones.
    SendCommand(Context, Context.ActiveStatusLabel(), Context.ActiveStatusBar(), ActiveText, Method, Params,
                Headers);
}

void TRecordCommands::PUMCreateRecordClick()
{
    if (TCheckInOpenings* openings = Context.CheckInOpenings())
        openings->CreateRecord(TargetTag());
}

void TRecordCommands::PUMModifyRecordClick(TModifyMode Mode)
{
    const QModelIndex selected = SelectedResultsRow(Context.ResultsTree());
    TCheckInOpenings* openings = Context.CheckInOpenings();
    if (!selected.isValid() || !openings)
        return;
    // UDF and DT each set one of the two flags, and Record sets neither. The callback keeps Mode
    // so that the loop can go on in it.
    openings->ModifyRecord(Grid().cell(selected, ResultsColumn::ID),
                                           Grid().cell(selected, ResultsColumn::Title), Mode == TModifyMode::UDF,
                                           Mode == TModifyMode::DT, [this, Mode] { ContinueLoop(Mode); });
}

// Loop mode: the next checked row below the selected one that Modify Record is offered for opens
// the form in the same mode; the rows are those shown when the form closed.
void TRecordCommands::ContinueLoop(TModifyMode Mode)
{
    if (!Context.LoopModeChecked())
        return;
    TreeGridView& view = Context.ResultsTree();
    const QModelIndexList shown = view.shownRows();
    const qsizetype at = shown.indexOf(SelectedResultsRow(view));
    // When the selected row is no longer among those shown there is no place to go on from, and
    // the loop ends.
    if (at < 0)
        return;
    // With rows 0 to 5 shown, row 1 selected and rows 0, 3 and 4 checked, row 3 is tried first,
    // then row 4 if the command does not run for row 3. Row 0 is passed over, as the walk only
    // goes down and does not wrap.
    for (qsizetype next = at + 1; next < shown.size(); ++next) {
        if (!Grid().isChecked(shown.at(next)))
            continue;
        // The row is selected first because Modify Record acts on the selected row, and LoopMode
        // is set before the command because its route reads it there.
        view.setCurrentIndex(shown.at(next));
        LoopMode = Mode;
        if (Context.Commands().RunCommand(QStringLiteral("PUMModifyRecord")))
            return;
        // The command did not run, so its route has not taken the mode. Left in place, it would
        // decide how the user's next Modify Record opens.
        LoopMode.reset();
    }
}



// Records and containers are deleted alike; only the single container's running text names it
// without its ID.
void TRecordCommands::DeleteRows(TResultsRowKind Kind)
{
    const bool records = Kind == TResultsRowKind::Record;
    const QString noun = records ? QStringLiteral("Record") : QStringLiteral("Container");
    const TResultsSelection rows(Context.ResultsTree(), Kind);
    const int n = rows.Count();
    if (n == 0)
        return;
    // Checked rows are counted and a single selected row is named: 3 checked records are asked
    // about as a group and then run as "Deleting 3 Records". The rows stay in the tree until
    // RemoveRows gets the reply, so answering No leaves it as it was.
    const QString question = rows.Checked()
        ? QStringLiteral("Delete Selected ") + noun + PluralSuffix(n) + QStringLiteral(" (") + SelectedItems(n) + QStringLiteral(")?")
        : QStringLiteral("Delete ") + noun + u' ' + Named(rows) + u'?';
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    const QString single = records ? QStringLiteral("Deleting Record ") + Named(rows)
                                   : QStringLiteral("Deleting '") + rows.Title() + u'\'';
    const QString running = rows.Checked() ? QStringLiteral("Deleting %1 ").arg(n) + noun + PluralSuffix(n) : single;
    Send(running + QStringLiteral(" - Waiting On Reply..."),
         records ? TKWMethod::MethodDeleteRecord : TKWMethod::MethodDeleteContainer, rows.IDs());
}

// Every reply item names a deleted record or container; its row goes with its children.
TMainReplyEnd TRecordCommands::RemoveRows(const TMainReply& Reply, TResultsRowKind Kind)
{
    TreeGridModel& grid = Grid();
    // The batch has to be closed again by endBatch, so the loop passes over rows it cannot find
    // and does not return early.
    grid.beginBatch();
    for (const QString& id : Reply.Items) {
        // Each row is looked up just before its removal, as earlier removals can shift it. A
        // container already gone with its parent, or an ID named twice, gives no row here and is
        // skipped.
        if (const QModelIndex row = RowOf(grid, id, Kind); row.isValid())
            grid.removeRow(row);
    }
    grid.endBatch();
    return TMainReplyEnd::SharedEnd;
}

void TRecordCommands::PUMCreateContainerClick()
{
    const std::optional<QString> name =
        AskForText(QStringLiteral("Please enter a name for the new container:"), Context.Owner());
    if (!name)
        return;
    const qint64 target = TargetTag();
    // The popup's target becomes the parent: tag kContainerTagOffset + 7 sends 7, and no target
    // sends 0.
    const QString parent = target != 0 ? QString::number(target - kContainerTagOffset) : QStringLiteral("0");
    Send(QStringLiteral("Creating Container '") + *name + QStringLiteral("' - Waiting on Reply..."),
         TKWMethod::MethodCreateContainer, {*name, parent});
}

// The new container shows where its parent shows its children; a parent not yet opened gets
// only its placeholder, and shows the container when it is opened.
TMainReplyEnd TRecordCommands::CreateContainerReply(const TMainReply& Reply)
{
    // The items are the new container's ID, its name and its parent's ID. value() gives an empty
    // string for an item that is absent, so a short reply is not read out of range.
    const std::optional<qint64> tag = ContainerTag(Reply.Items.value(0));
    if (!tag) {
        qCWarning(lcRecordCommands) << "The new container's reply names no container:" << Reply.Text;
        ShowNoNewRecord(Context.Owner(), Reply.ID);
        return TMainReplyEnd::SharedEnd;
    }
    TreeGridModel& grid = Grid();
    const QModelIndex parent = RowOf(grid, Reply.Items.value(2), TResultsRowKind::Container);
    // Adding the container itself to a parent without child rows would make that parent look
    // filled although its other children were not loaded. An invalid parent index skips this step
    // and goes on to AddRow.
    if (parent.isValid() && grid.rowCount(parent) == 0) {
        grid.addPlaceholder(parent);
        return TMainReplyEnd::SharedEnd;
    }
    // The type "0" marks a row that is no record, and the third value is the container's ID, won
    // back from the tag by taking the offset off.
    Search.Results.AddRow(parent, *tag,
                          {QStringLiteral("0"), QStringLiteral("0"), QString::number(*tag - kContainerTagOffset),
                           Reply.Items.value(1)},
                          true);
    return TMainReplyEnd::SharedEnd;
}

void TRecordCommands::PUMModifyContainerClick()
{
    const QModelIndex selected = SelectedResultsRow(Context.ResultsTree());
    if (!selected.isValid())
        return;
    const QString current = Grid().cell(selected, ResultsColumn::Title);
    const std::optional<QString> name =
        AskForText(QStringLiteral("Please enter a new name for the container:"), Context.Owner(), current);
    // A cancelled prompt and an unchanged name both end here, so no request goes out that would
    // change nothing.
    if (!name || *name == current)
        return;
    Send(QStringLiteral("Modifying Container '") + current + QStringLiteral("' - Waiting on Reply..."),
         TKWMethod::MethodModifyContainer, {QString::number(Grid().tag(selected) - kContainerTagOffset), *name});
}

TMainReplyEnd TRecordCommands::ModifyContainerReply(const TMainReply& Reply)
{
    // The title shown comes from the reply, not from what was typed, and a container that is not
    // in the tree is skipped.
    if (const QModelIndex row = RowOf(Grid(), Reply.Items.value(0), TResultsRowKind::Container); row.isValid())
        Grid().setCell(row, ResultsColumn::Title, Reply.Items.value(1));
    return TMainReplyEnd::SharedEnd;
}



// The file of a descendant record: the one dropped on the record, else one the user picks; ""
// when cancelled.
QString TRecordCommands::DescendantFile()
{
    const QString dropped = Context.Commands().Popup.DroppedFile;
    return dropped.isEmpty() ? AskForDocument(Context.Owner()) : dropped;
}

void TRecordCommands::DragDropPUMCreateDescendantRecordClick()
{
    const QModelIndex selected = SelectedResultsRow(Context.ResultsTree());
    if (!selected.isValid())
        return;
    const QString file = DescendantFile();
    if (file.isEmpty())
        return;
    if (TCheckInOpenings* openings = Context.CheckInOpenings())
        openings->CreateDescendantRecord(TargetTag(), file, Grid().cell(selected, ResultsColumn::ID));
}

void TRecordCommands::DragDropPUMCreateDescendantRecordWithoutEntryFormClick()
{
    const QModelIndex selected = SelectedResultsRow(Context.ResultsTree());
    TPendingInsert* insert = Context.PendingInsert();
    if (!selected.isValid() || !insert)
        return;
    const QString file = DescendantFile();
    if (file.isEmpty())
        return;
    // The copy goes into the selected record's container; a folder of grouped results is none.
    const QModelIndex parentRow = selected.parent();
    // Grouping puts folder rows above the records, with type "0" like a container but a tag below
    // kContainerTagOffset. They have no container ID to send, so the parent becomes 0. A real
    // container fails the last test through its higher tag, and its ID cell is sent. Without
    // grouping, a parent row's ID is taken as it is.
    const bool grouped = !Search.Query.State.DynaFolderGrouping.isEmpty();
    const bool noParent = !parentRow.isValid() ||
                          (grouped && Grid().cell(parentRow, ResultsColumn::DocumentType) == u"0" &&
                           Grid().tag(parentRow) < kContainerTagOffset);
    const QString parent = noParent ? QStringLiteral("0") : Grid().cell(parentRow, ResultsColumn::ID);
    const TKWClientPreferences& preferences = Context.Preferences();
    // The file's name goes along without its extension, "plan.pdf" as "plan", next to the full
    // path.
    insert->CopyRecord(Grid().cell(selected, ResultsColumn::ID), Grid().cell(selected, ResultsColumn::Title),
                       ExtractFileNameNoExt(file), parent, file, preferences.DeleteLocalCopyOnUpload,
                       preferences.SendToRecycleBin, {QStringLiteral("Ancestry: 1")});
}

// The document type from the types' picker; a classification is no type, so the picker shows
// again. Nothing when the user cancels.
std::optional<qint64> TRecordCommands::PickDocumentType()
{
    if (!Context.Components())
        return std::nullopt;
    TSVDTs& types = *Context.Components()->DTs;
    // The path is built from the object names of the owner and of the picker, so renaming either
    // object changes where the picker's settings are kept. It is set before EnumDTs shows the
    // picker.
    types.UI.Settings.RegKeyPath = ApplicationKey(Context.Owner()->objectName(), types.objectName());
    while (true) {
        // Three ways lead out of the loop: a picker not closed with mrOk or without a list, an
        // accepted one with no real row chosen, and a document type. The first two give no type,
        // and the caller then sends nothing.
        if (types.EnumDTs(&Context.TP(), false, true, true) != mrOk || !types.Items())
            return std::nullopt;
        // The current cell can be in any column, so the row's first cell is taken before its key
        // and tag are read.
        const QModelIndex chosen = types.Items()->currentIndex().siblingAtColumn(0);
        const TreeGridModel& grid = *types.Items()->grid();
        if (!chosen.isValid() || grid.isPlaceholder(chosen))
            return std::nullopt;
        if (DTRowKey(grid, chosen).Kind == TSVDTRowKind::DocumentType)
            return DTRowTag(grid, chosen);
    }
}

void TRecordCommands::PUMModifyDTClick()
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    if (records.Count() == 0)
        return;
    const std::optional<qint64> type = PickDocumentType();
    if (!type)
        return;
    const int n = records.Count();
    const QString running = records.Checked()
        ? QStringLiteral("Modifying Document Type of %1 Record").arg(n) + PluralSuffix(n) + QStringLiteral(" - Waiting On Reply...")
        : QStringLiteral("Modifying Document Type of Record #") + records.ID() + QStringLiteral(" - Waiting On Reply...");
    // The IDs go as one comma text, so the type's ID stays the second parameter however many
    // records there are. The reply brings its IDs back in the same form, followed by the type's ID
    // and name.
    Send(running, TKWMethod::MethodModifyRecordDT, {WriteCommaText(records.IDs()), QString::number(*type)});
}

TMainReplyEnd TRecordCommands::ModifyRecordDTReply(const TMainReply& Reply)
{
    TreeGridModel& grid = Grid();
    const QStringList ids = ReadCommaText(Reply.Items.value(0));
    const QString typeID = Reply.Items.value(1);
    const QString typeName = Reply.Items.value(2);
    grid.beginBatch();
    for (const QString& id : ids) {
        if (const QModelIndex row = RowOf(grid, id); row.isValid())
            RewriteTypeCell(grid, row, [&](QStringList& Items) {
                Items[0] = typeID;
                Items[1] = typeName;
            });
    }
    grid.endBatch();
    // The entry form follows only a change of one record. The IDs in the reply are counted, not
    // the rows found, so two IDs with one row in the tree do not open it.
    if (ids.size() != 1 || !Context.Preferences().DisplayEFFollowingChangeDT)
        return TMainReplyEnd::SharedEnd;
    const QModelIndex row = RowOf(grid, ids.front());
    if (!row.isValid())
        return TMainReplyEnd::SharedEnd;
    TreeGridView& view = Context.ResultsTree();
    // With the checks cleared, ContinueLoop has no checked row to move to after this form, so loop
    // mode does not carry the DT mode on to other records.
    view.deselectAllChecks();
    view.setCurrentIndex(row);
    PUMModifyRecordClick(TModifyMode::DT);
    return TMainReplyEnd::SharedEnd;
}

void TRecordCommands::PUMModifyMDTClick()
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    if (records.Count() == 0 || !SelectMDTFrm)
        return;
    SelectMDTFrm->setWindowTitle(Title() + QStringLiteral(" - Change ") + CurrentProfile.MDTName);
    // The form is shared between calls, so its connection and the name it works with are set
    // afresh each time before it is shown.
    SelectMDTFrm->MDTLUS->TP = &Context.TP();
    SelectMDTFrm->MDTLUS->MDTName = CurrentProfile.MDTName;
    QString chosen;
    // Accepting the form without a value brings the warning and then the form again; only a value
    // or a rejection ends the loop.
    while (chosen.isEmpty()) {
        if (SelectMDTFrm->exec() == QDialog::Rejected)
            return;
        chosen = SelectMDTFrm->MDTLUS->Value().value(0);
        if (chosen.isEmpty())
            platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                           QStringLiteral("A new ") + CurrentProfile.MDTName +
                                               QStringLiteral(" must be selected"),
                                           Context.Owner());
    }
    QStringList files;
    // Each row adds an entry, even one with an empty filename cell, so the list is as long as
    // Rows().
    for (const QModelIndex& row : records.Rows())
        files.append(StripAddressSuffix(Grid().cell(row, ResultsColumn::Filename)));
    const int n = records.Count();
    const QString running = records.Checked()
        ? QStringLiteral("Changing MDT of %1 Record").arg(n) + PluralSuffix(n) + QStringLiteral(" - Waiting On Reply...")
        : QStringLiteral("Changing MDT of Record #") + records.ID() + QStringLiteral(" - Waiting On Reply...");
    Send(running, TKWMethod::MethodModifyRecordMDT, {WriteCommaText(records.IDs()), WriteCommaText(files), chosen});
}

TMainReplyEnd TRecordCommands::ModifyRecordMDTReply(const TMainReply&)
{
    // Nothing is read from the reply, so single rows are not rewritten as they are after a change
    // of document type; the results are refreshed as a whole.
    Context.Refresh();
    return TMainReplyEnd::SharedEnd;
}

void TRecordCommands::PUMModifySFClick(bool Apply)
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    const int n = records.Count();
    if (n == 0)
        return;
    const QString& flag = CurrentProfile.ChangeSFName;
    QString question;
    QString running;
    // With 2 checked records and Apply, the running text is the flag's name followed by ":
    // Applying to 2 Records"; without checks the one record is named instead.
    if (records.Checked()) {
        const QString direction = Apply ? QStringLiteral(":  Apply to Selected Record") : QStringLiteral(":  Remove from Selected Record");
        question = flag + direction + PluralSuffix(n) + QStringLiteral(" (") + SelectedItems(n) + QStringLiteral(")?");
        running = flag + (Apply ? QStringLiteral(":  Applying to ") : QStringLiteral(":  Removing from ")) +
                  QString::number(n) + QStringLiteral(" Record") + PluralSuffix(n) + QStringLiteral(" - Waiting On Reply...");
    } else {
        question = flag + (Apply ? QStringLiteral(": Apply to Record ") : QStringLiteral(":  Remove from Record ")) +
                   Named(records) + u'?';
        running = flag + (Apply ? QStringLiteral(":  Applying to Record ") : QStringLiteral(":  Removing from Record ")) +
                  Named(records) + QStringLiteral(" - Waiting On Reply...");
    }
    if (!platform::Dialogs::askYesNo(question, Context.Owner()))
        return;
    // Removing is the same request with ID 0, so one server method serves both directions.
    const QString header = QStringLiteral("SFID: ") + (Apply ? CurrentProfile.ChangeSFID : QStringLiteral("0"));
    SendCommand(Context, Context.MainStatusLabel(), Context.MainStatusBar(), running,
                TKWMethod::MethodReplaceRecordSCs, records.IDs(), {header});
}

QAction* TRecordCommands::FontItem(int Tag) const
{
    // Tag has to be 1 to 4, as it counts kFontItems from 1. The result is nullptr when the menu
    // has no such item, which both callers test.
    return Context.ResultsTree().findChild<QAction*>(kFontItems[Tag - 1]);
}

void TRecordCommands::PUMCustomizeFontClick()
{
    const QModelIndex selected = SelectedResultsRow(Context.ResultsTree());
    if (!selected.isValid())
        return;
    // The flags need at least four characters, one for each item: "1010" checks bold and underline
    // and unchecks the other two.
    const QString flags = TypeCellItems(Grid().cell(selected, ResultsColumn::DocumentType)).at(kTypeCellFontFlags);
    for (int tag = 1; tag <= 4; ++tag) {
        if (QAction* item = FontItem(tag))
            item->setChecked(FlagToBoolDef(flags.at(tag - 1), false));
    }
}

void TRecordCommands::PUMCustomizeFontStyleClick(int Tag)
{
    const TResultsSelection records(Context.ResultsTree(), TResultsRowKind::Record);
    const int n = records.Count();
    // Checked records alone are not enough: the selected row supplies the flags to start from, and
    // the result is then sent for all the records.
    if (n == 0 || !records.Selected().isValid())
        return;
    // The items show the selected row's flags with the clicked one toggled; without the menu the
    // same flags are worked out from the row.
    QString flags = TypeCellItems(Grid().cell(records.Selected(), ResultsColumn::DocumentType)).at(kTypeCellFontFlags).left(4);
    // With flags "1000", a click on italics, tag 2, gives "1100".
    flags[Tag - 1] = flags.at(Tag - 1) == u'1' ? u'0' : u'1';
    for (int tag = 1; tag <= 4; ++tag) {
        // Qt toggles a checkable item before it reports the click, so isChecked already holds the
        // new state and replaces the character instead of toggling it twice. Where an item is
        // absent or not checkable, the character worked out above stays.
        if (QAction* item = FontItem(tag); item && item->isCheckable())
            flags[tag - 1] = item->isChecked() ? u'1' : u'0';
    }
    const QString running = records.Checked()
        ? QStringLiteral("Customizing Font for %1 Record").arg(n) + PluralSuffix(n) + QStringLiteral(" - Waiting On Reply...")
        : QStringLiteral("Customizing Font for Record ") + Named(records) + QStringLiteral(" - Waiting On Reply...");
    // The flags come first and each ID is a parameter of its own. The reply has the same layout,
    // which is why its loop starts at item 1.
    Send(running, TKWMethod::MethodModifyRecordFontStyle, QStringList{flags} + records.IDs());
}

TMainReplyEnd TRecordCommands::ModifyRecordFontStyleReply(const TMainReply& Reply)
{
    TreeGridModel& grid = Grid();
    const QString flags = Reply.Items.value(0);
    grid.beginBatch();
    for (qsizetype item = 1; item < Reply.Items.size(); ++item) {
        const QModelIndex row = RowOf(grid, Reply.Items.at(item));
        if (!row.isValid())
            continue;
        // The check goes together with the change, so of the records sent, those still checked
        // afterwards are the ones the reply did not name.
        grid.setChecked(row, false);
        RewriteTypeCell(grid, row, [&](QStringList& Items) { Items[kTypeCellFontFlags] = flags; });
    }
    grid.endBatch();
    return TMainReplyEnd::SharedEnd;
}

void TRecordCommands::PUMHistoryClick()
{
    const TResultsSelection record(Context.ResultsTree(), TResultsRowKind::Record);
    if (!record.Selected().isValid() || !RHFrm)
        return;
    // RecordID has to be set before GetRecordHistory, which is handed only the connection and so
    // depends on the form for the record.
    RHFrm->RecordID = QString::number(Grid().tag(record.Selected()));
    RHFrm->setWindowTitle(QStringLiteral("Record History - ") + record.Title() + QStringLiteral(" (#") + record.ID() + u')');
    RHFrm->show();
    RHFrm->GetRecordHistory(Context.TP());
}
