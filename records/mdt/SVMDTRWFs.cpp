/*
 * Fills the record workflow tab with two lists, the workflows and the document types of the
 * workflow clicked last, and turns menu, key and drop-down actions into server requests. The click
 * handlers only send; rows are added, renamed or removed when Reply hands the answer to the
 * matching method. Both halves share clickedID_: SelectWorkflow sets it, the drop-down lists and
 * the adding of document types take it as their target, and Listed and Deleted set it back to 0.
 * Showing the sheet requests the workflows anew.
 */
#include "SVMDTRWFs.h"

#include "CommaText.h"
#include "NewRecordReply.h"
#include "SVCheckList.h"
#include "SVDTs.h"
#include "SVRecordFamily.h"
#include "SVRecordWire.h"
#include "SVTP.h"
#include "SVTKWText.h"
#include "TreeGridView.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

using namespace SVCheckList;

namespace {

// The position in this list is the value exchanged with the server: SettingsChanged sends the
// current index, and SelectWorkflow turns the stored number back into an index, so "2" stands for
// "Delete All (Non-electronic)". Reordering the entries would change the meaning of workflows
// already stored; the texts themselves are never sent.
const QStringList kActions = {
    QStringLiteral("Spawn"),
    QStringLiteral("Delete One (Non-electronic)"),
    QStringLiteral("Delete All (Non-electronic)"),
    QStringLiteral("Delete One (Electronic or Non-electronic)"),
    QStringLiteral("Delete All (Electronic & Non-electronic)"),
};
// Exchanged by position like the actions: "0" is "Always" and "2" is "During Modification".
const QStringList kConditions = {
    QStringLiteral("Always"),
    QStringLiteral("During Creation"),
    QStringLiteral("During Modification"),
};

// The name sits in column 1 because every row added here starts with a "0" cell for column 0.
constexpr int kDTName = 1;

QString Waiting()
{
    return QStringLiteral(" - Waiting on Reply...");
}

QString IDText(qint64 ID)
{
    return QString::number(ID);
}

// Reads a list position from a grid cell and falls back to the first entry when the text is no
// number or lies outside the list. With a Count of 3, "2" gives 2, while "3", "-1" and an empty
// text give 0.
int IndexOrZero(const QString& Text, int Count)
{
    bool ok = false;
    const int index = Text.trimmed().toInt(&ok);
    return ok && index >= 0 && index < Count ? index : 0;
}

}  // namespace

// The controls come first because the popups attach their menus and key handlers to the two views.
TSVMDTRWFs::TSVMDTRWFs(QWidget* Sheet, TSVTP* EditorTP) : TMDTEditorTab(Sheet, EditorTP)
{
    setObjectName(QStringLiteral("RWFs"));
    CreateControls(Sheet);
    CreatePopups();
    DTs = new TSVDTs(Sheet);
    DTs->setObjectName(QStringLiteral("DTs"));
    // The sheet's show event is the tab's only trigger for loading, so the filter goes in once
    // both lists exist.
    Sheet->installEventFilter(this);
}

TSVMDTRWFs::~TSVMDTRWFs() = default;

void TSVMDTRWFs::CreateControls(QWidget* Sheet)
{
    auto* workflows = new QGroupBox(QStringLiteral("Workflow"), Sheet);
    workflows->setObjectName(QStringLiteral("RWFsGB"));
    RWFsFTV = Make(workflows, "RWFsFTV",
                   {{QStringLiteral("Name"), 408}, {QStringLiteral("Delete"), 64}, {QStringLiteral("Permitted"), 64}});
    // Hidden, but not unused: these two columns hold each workflow's action and condition as
    // numbers, which SelectWorkflow reads to set the drop-down lists and Modified keeps up to
    // date.
    RWFsFTV->setColumnVisible(kAction, false);
    RWFsFTV->setColumnVisible(kCondition, false);
    // The hidden columns keep the rows in place when their headers could be clicked.
    RWFsFTV->setSortOrder([](int column, int direction) {
        if (column == 0)
            return TreeGridNumberOrder(column, direction == -1);
        if (column == kName)
            return TreeGridTextOrder(column, direction == -1);
        return TreeGridOrder{[](const TreeGridRow&) { return TreeGridSortKey{}; },
                             [](const TreeGridSortKey&, const TreeGridSortKey&) { return 0; }};
    });
    auto* workflowsLayout = new QVBoxLayout(workflows);
    workflowsLayout->addWidget(RWFsFTV);

    RWFDTsGB = new QGroupBox(QStringLiteral("Document Types assigned to Workflow"), Sheet);
    RWFDTsGB->setObjectName(QStringLiteral("RWFDTsGB"));
    // Stays out of sight until DTsListed shows it, as without a clicked workflow the drop-down
    // lists and the document types have nothing to refer to.
    RWFDTsGB->hide();
    auto* actionLbl = new QLabel(QStringLiteral("Action:"), RWFDTsGB);
    actionLbl->setObjectName(QStringLiteral("RWFDTsActionLbl"));
    RWFDTsActionCB = new QComboBox(RWFDTsGB);
    RWFDTsActionCB->setObjectName(QStringLiteral("RWFDTsActionCB"));
    RWFDTsActionCB->addItems(kActions);
    actionLbl->setBuddy(RWFDTsActionCB);
    auto* permittedLbl = new QLabel(QStringLiteral("Permitted:"), RWFDTsGB);
    permittedLbl->setObjectName(QStringLiteral("RWFDTsPermittedLbl"));
    RWFDTsPermittedCB = new QComboBox(RWFDTsGB);
    RWFDTsPermittedCB->setObjectName(QStringLiteral("RWFDTsPermittedCB"));
    RWFDTsPermittedCB->addItems(kConditions);
    permittedLbl->setBuddy(RWFDTsPermittedCB);
    RWFDTsFTV = Make(RWFDTsGB, "RWFDTsFTV", {{QStringLiteral("Name"), 408}});
    auto* settings = new QHBoxLayout;
    settings->addWidget(actionLbl);
    settings->addWidget(RWFDTsActionCB, 1);
    settings->addWidget(permittedLbl);
    settings->addWidget(RWFDTsPermittedCB, 1);
    auto* dtsLayout = new QVBoxLayout(RWFDTsGB);
    dtsLayout->addLayout(settings);
    dtsLayout->addWidget(RWFDTsFTV);

    auto* layout = new QVBoxLayout(Sheet);
    layout->addWidget(workflows, 1);
    layout->addWidget(RWFDTsGB, 1);

    // The selection follows the user's choice only: filling the lists from a reply sends nothing.
    connect(RWFDTsActionCB, &QComboBox::activated, this, &TSVMDTRWFs::SettingsChanged);
    connect(RWFDTsPermittedCB, &QComboBox::activated, this, &TSVMDTRWFs::SettingsChanged);
    // The row's tag is the workflow ID that AddWorkflowRow stored. Only a mouse click selects a
    // workflow; moving the focus with the keyboard leaves the lower group as it is.
    connect(RWFsFTV, &TreeGridView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            SelectWorkflow(RWFsFTV->grid()->tag(index));
    });
}

// Menu items and keys run the same handlers. The keys work without the menu having been opened, so
// a handler can't rely on an item being hidden and checks for itself that there is a row to act
// on. OnKeys takes the delete handler first and the create handler second.
void TSVMDTRWFs::CreatePopups()
{
    RWFsPUM = new QMenu(RWFsFTV);
    RWFsPUM->setObjectName(QStringLiteral("RWFsPUM"));
    PUMCreateRWF = AddItem(RWFsPUM, "PUMCreateRWF", QStringLiteral("&Create Record Workflow (Ctrl+N)"),
                           [this] { CreateClick(); });
    PUMCopyRWF = AddItem(RWFsPUM, "PUMCopyRWF", QStringLiteral("C&opy Record Workflow"), [this] { CopyClick(); });
    PUMModifyRWF = AddItem(RWFsPUM, "PUMModifyRWF", QStringLiteral("&Modify Record Workflow"), [this] { ModifyClick(); });
    PUMDeleteRWF = AddItem(RWFsPUM, "PUMDeleteRWF", QStringLiteral("&Delete Record Workflow (Del)"),
                           [this] { DeleteClick(); });
    AddSelectionItems(RWFsPUM, RWFsFTV);
    OnPopup(RWFsFTV, RWFsPUM, [this] { PrepareRWFsPUM(); });
    OnKeys(RWFsFTV, [this] { DeleteClick(); }, [this] { CreateClick(); });

    RWFDTsPUM = new QMenu(RWFDTsFTV);
    RWFDTsPUM->setObjectName(QStringLiteral("RWFDTsPUM"));
    PUMAddRWFDT = AddItem(RWFDTsPUM, "PUMAddRWFDT", QStringLiteral("&Add Document Type (Ctrl+N)"),
                          [this] { AddDTsClick(); });
    PUMRemoveRWFDT = AddItem(RWFDTsPUM, "PUMRemoveRWFDT", QStringLiteral("&Remove Document Type (Del)"),
                             [this] { RemoveDTsClick(); });
    AddSelectionItems(RWFDTsPUM, RWFDTsFTV);
    OnPopup(RWFDTsFTV, RWFDTsPUM, [this] { PrepareRWFDTsPUM(); });
    OnKeys(RWFDTsFTV, [this] { RemoveDTsClick(); }, [this] { AddDTsClick(); });
}

// Sends a new request each time the sheet is shown. The event is passed on to the base class, not
// consumed, so the sheet still handles its own showing.
bool TSVMDTRWFs::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Sheet() && Event->type() == QEvent::Show)
        ListWorkflows();
    return QObject::eventFilter(Watched, Event);
}

// Names the same eight methods that Reply acts on. A new request needs an entry in both places:
// Reply ignores a method it has no case for.
bool TSVMDTRWFs::Handles(TKWMethod Method)
{
    switch (Method) {
    case TKWMethod::MethodEnumRWFs:
    case TKWMethod::MethodGetRWFDTs:
    case TKWMethod::MethodCreateRWF:
    case TKWMethod::MethodCopyRWF:
    case TKWMethod::MethodModifyRWF:
    case TKWMethod::MethodDeleteRWF:
    case TKWMethod::MethodCreateRWFDT:
    case TKWMethod::MethodDeleteRWFDT:
        return true;
    default:
        return false;
    }
}

// Fills the base class's fourth argument with an empty list, since the workflow requests carry
// their IDs among the parameters and need no extra header lines.
void TSVMDTRWFs::Send(TKWMethod Method, const QString& MethodText, const QStringList& Params, const QString& ActiveText)
{
    TMDTEditorTab::Send(Method, MethodText, Params, {}, ActiveText);
}

void TSVMDTRWFs::Reply(TKWMethod Method, const QString& ResponseText)
{
    // The two lists read their rows themselves; the other replies are one row of items.
    if (Method == TKWMethod::MethodEnumRWFs) {
        Listed(ResponseText);
        return;
    }
    if (Method == TKWMethod::MethodGetRWFDTs) {
        DTsListed(ResponseText);
        return;
    }
    // An empty-list reply becomes a list without items. The methods below read items with value(),
    // which gives an empty text for a missing position, so a short reply does not read past the
    // end.
    const QStringList items = IsEmptyListReply(ResponseText) ? QStringList() : ReadCommaText(ResponseText);
    switch (Method) {
    case TKWMethod::MethodCreateRWF:
    case TKWMethod::MethodCopyRWF:
        Created(items);
        break;
    case TKWMethod::MethodModifyRWF:
        Modified(items);
        break;
    case TKWMethod::MethodDeleteRWF:
        Deleted(items);
        break;
    case TKWMethod::MethodCreateRWFDT:
        DTsAdded(items);
        break;
    case TKWMethod::MethodDeleteRWFDT:
        // The reply lists the IDs that were removed, so the rows go only now and not when the user
        // confirmed the question.
        RemoveRowsByTag(RWFDTsFTV, items);
        break;
    default:
        break;
    }
}

// Looks the name up by ID, not by focus, so the messages name the right workflow even when another
// row has the focus, and use the new name after a rename.
QString TSVMDTRWFs::WorkflowName(qint64 ID) const
{
    return RWFsFTV->grid()->cell(RWFsFTV->grid()->find(ID), kName);
}

// Workflows ---------------------------------------------------------------------------------------

void TSVMDTRWFs::ListWorkflows()
{
    Send(TKWMethod::MethodEnumRWFs, QStringLiteral("Enum RWFs"), {},
         QStringLiteral("Requesting Record Workflows - Waiting on Reply..."));
}

void TSVMDTRWFs::Listed(const QString& ResponseText)
{
    const QList<QStringList> rows = ReadListRows(ResponseText);
    if (rows.isEmpty())
        return;
    Empty(RWFsFTV);
    Empty(RWFDTsFTV);
    RWFDTsGB->hide();
    // Goes together with hiding the group: after a refill no workflow counts as clicked, so
    // SettingsChanged and AddDTsClick do nothing until the user clicks a row again.
    clickedID_ = 0;
    RWFsFTV->grid()->beginBatch();
    for (const QStringList& row : rows)
        AddWorkflowRow(row);
    RWFsFTV->grid()->endBatch();
}

// Takes the ID, name, action and condition in the order of the reply, which the list reply and the
// create and copy replies must share. The ID becomes the row's tag and a "0" cell goes in front,
// so {"7", "Intake", "2", "1"} gives tag 7 and the cells "0", "Intake", "2", "1", in line with
// kName, kAction and kCondition. A missing action or condition becomes "0", the first entry of its
// drop-down list.
void TSVMDTRWFs::AddWorkflowRow(const QStringList& Cells)
{
    RWFsFTV->grid()->addRow({}, Cells.value(0).toLongLong(),
                            {QStringLiteral("0"), Cells.value(1), Cells.value(2, QStringLiteral("0")),
                             Cells.value(3, QStringLiteral("0"))});
}

// Brings the menu texts in line with the current focus and check marks just before the menu opens.
void TSVMDTRWFs::PrepareRWFsPUM()
{
    // The third and fourth texts are the plural and singular endings; the singular of "Workflow"
    // has none.
    SetRemoveCaption(PUMDeleteRWF, RWFsFTV, kName,
                     {QStringLiteral("&Delete "), QStringLiteral(" Selected Record Workflow"), QStringLiteral("s"), {},
                      QStringLiteral("&Delete Record Workflow")});
    const bool focused = HasFocusedRow(RWFsFTV);
    const QString name = SingleQuoted(FocusedCell(RWFsFTV, kName));
    PUMCopyRWF->setText(QStringLiteral("C&opy Record Workflow ") + name);
    PUMModifyRWF->setText(QStringLiteral("&Modify Record Workflow ") + name);
    // Copying and modifying work on the focused row alone, so both items vanish without one.
    // Deleting can also work on checked rows and is therefore not tied to the focus here.
    PUMCopyRWF->setVisible(focused);
    PUMModifyRWF->setVisible(focused);
}

void TSVMDTRWFs::SelectWorkflow(qint64 ID)
{
    const QModelIndex row = RWFsFTV->grid()->find(ID);
    if (!row.isValid())
        return;
    // Set before the request goes out, so the title, the drop-down lists and any change made in
    // them refer to the same workflow while the document types are still on their way.
    clickedID_ = ID;
    const QString name = RWFsFTV->grid()->cell(row, kName);
    RWFDTsGB->setTitle(QStringLiteral("Document Types assigned to ") + SingleQuoted(name));
    // Setting the index from code does not emit activated, so showing a workflow's settings does
    // not send them back as a change.
    RWFDTsActionCB->setCurrentIndex(IndexOrZero(RWFsFTV->grid()->cell(row, kAction), kActions.size()));
    RWFDTsPermittedCB->setCurrentIndex(IndexOrZero(RWFsFTV->grid()->cell(row, kCondition), kConditions.size()));
    Send(TKWMethod::MethodGetRWFDTs, QStringLiteral("Get RWF DTs"), {IDText(ID)},
         QStringLiteral("Requesting Record Workflow ") + SingleQuoted(name) + QStringLiteral(" Document Types") + Waiting());
}

// Replaces the whole list. The group is shown even when the reply has no rows, since a workflow
// without document types still needs the list and its menu to get its first one.
void TSVMDTRWFs::DTsListed(const QString& ResponseText)
{
    Empty(RWFDTsFTV);
    RWFDTsGB->show();
    TreeGridModel* grid = RWFDTsFTV->grid();
    grid->beginBatch();
    for (const QStringList& row : ReadListRows(ResponseText))
        grid->addRow({}, row.value(0).toLongLong(), {QStringLiteral("0"), row.value(1)});
    grid->endBatch();
}

// Sends the name only. The row appears when Created receives the ID the server gave the workflow.
void TSVMDTRWFs::CreateClick()
{
    const std::optional<QString> name = AskName(QStringLiteral("Please enter a name for the Record Workflow:"),
                                                QStringLiteral(" "));
    if (!name)
        return;
    Send(TKWMethod::MethodCreateRWF, QStringLiteral("Create RWF"), {*name},
         QStringLiteral("Creating Record Workflow ") + SingleQuoted(*name) + Waiting());
}

void TSVMDTRWFs::CopyClick()
{
    if (!HasFocusedRow(RWFsFTV))
        return;
    // Read before the name is asked for, so the copy is made from the row that had the focus at
    // the click.
    const qint64 source = FocusedTag(RWFsFTV);
    const std::optional<QString> name = AskName(QStringLiteral("Please enter a name for the Record Workflow:"),
                                                QStringLiteral(" "));
    if (!name)
        return;
    Send(TKWMethod::MethodCopyRWF, QStringLiteral("Copy RWF"), {IDText(source), *name},
         QStringLiteral("Creating Record Workflow ") + SingleQuoted(*name) + Waiting());
}

// Serves both creating and copying. The first item must be a valid new ID; otherwise the user is
// told that no record was made and the list stays unchanged. A reply with only an ID and a name
// still gives a full row, as AddWorkflowRow adds "0" for the action and condition.
void TSVMDTRWFs::Created(const QStringList& Items)
{
    if (!NewRecordID(Items.value(0))) {
        ShowNoNewRecord(Editor(), TP->ID);
        return;
    }
    RWFsFTV->grid()->beginBatch();
    AddWorkflowRow(Items);
    RWFsFTV->grid()->endBatch();
}

void TSVMDTRWFs::ModifyClick()
{
    if (!HasFocusedRow(RWFsFTV))
        return;
    const qint64 id = FocusedTag(RWFsFTV);
    const QString current = WorkflowName(id);
    const std::optional<QString> name =
        AskName(QStringLiteral("Please enter a new name for the Record Workflow:"), current);
    // A name that differs from the current one only by surrounding blanks counts as unchanged, and
    // no request is made.
    if (!name || name->trimmed() == current)
        return;
    Send(TKWMethod::MethodModifyRWF, QStringLiteral("Modify RWF"), {IDText(id), *name},
         QStringLiteral("Modifying Record Workflow ") + SingleQuoted(current) + Waiting());
}

// The drop-down lists show the workflow clicked last, so that is the one they change, wherever
// the keyboard has moved the focus since.
void TSVMDTRWFs::SettingsChanged()
{
    // The clicked workflow may have left the list since, so its row is looked up again before
    // anything is sent.
    if (clickedID_ == 0 || !RWFsFTV->grid()->find(clickedID_).isValid())
        return;
    // Uses the same method as a rename but leaves the name empty, and sends both positions
    // whichever list was changed: {"7", "", "2", "1"} sets workflow 7 to the third action and the
    // second condition. Modified tells the two kinds of reply apart by that empty name.
    Send(TKWMethod::MethodModifyRWF, QStringLiteral("Modify RWF"),
         {IDText(clickedID_), QString(), QString::number(RWFDTsActionCB->currentIndex()),
          QString::number(RWFDTsPermittedCB->currentIndex())},
         QStringLiteral("Modifying Record Workflow ") + SingleQuoted(WorkflowName(clickedID_)) + Waiting());
}

// A reply with a name is a rename; without one it carries the new action and condition.
void TSVMDTRWFs::Modified(const QStringList& Items)
{
    TreeGridModel* grid = RWFsFTV->grid();
    const qint64 id = Items.value(0).toLongLong();
    const QModelIndex row = grid->find(id);
    // The row can be gone by the time the reply arrives; there is then nothing to update.
    if (!row.isValid())
        return;
    if (!Items.value(1).isEmpty()) {
        grid->setCell(row, kName, Items.value(1));
        // The group title repeats the name, but only of the workflow clicked last; renaming
        // another one must leave it alone.
        if (id == clickedID_)
            RWFDTsGB->setTitle(QStringLiteral("Document Types assigned to ") + SingleQuoted(Items.value(1)));
        return;
    }
    // Stores the confirmed values in the hidden columns. Without this, the next click on the row
    // would set the drop-down lists back to the old settings.
    grid->setCell(row, kAction, Items.value(2));
    grid->setCell(row, kCondition, Items.value(3));
}

void TSVMDTRWFs::DeleteClick()
{
    const QList<qint64> ids = TargetTags(RWFsFTV, Walk::FirstToLast);
    if (ids.isEmpty())
        return;
    // The question and the status text follow the number of checked rows: with 3 checked they give
    // the count and the plural, with none they name the focused workflow.
    const int checked = CheckedCount(RWFsFTV);
    const QString name = SingleQuoted(FocusedCell(RWFsFTV, kName));
    const QString question =
        checked > 0 ? QStringLiteral("Delete Record Workflow") + PluralSuffix(checked) + QStringLiteral(" (") +
                          QString::number(checked) + QStringLiteral(" Selected Item") + PluralSuffix(checked) +
                          QStringLiteral(")?")
                    : QStringLiteral("Delete Record Workflow ") + name + QStringLiteral("?");
    if (!Ask(question))
        return;
    Send(TKWMethod::MethodDeleteRWF, QStringLiteral("Delete RWF"), IDTexts(ids),
         checked > 0 ? QStringLiteral("Deleting ") + QString::number(checked) + QStringLiteral(" Record Workflow") +
                           PluralSuffix(checked) + QStringLiteral(" - Waiting On Reply...")
                     : QStringLiteral("Deleting Record Workflow ") + name + QStringLiteral(" - Waiting On Reply..."));
}

void TSVMDTRWFs::Deleted(const QStringList& Items)
{
    for (const QString& item : Items) {
        // Text that is no number converts to 0, which would match a clickedID_ of 0; the second
        // test keeps "nothing clicked" from counting as a hit.
        if (item.trimmed().toLongLong() == clickedID_ && clickedID_ != 0) {
            RWFDTsGB->hide();
            clickedID_ = 0;
        }
    }
    RemoveRowsByTag(RWFsFTV, Items);
}

// Document types ----------------------------------------------------------------------------------

void TSVMDTRWFs::PrepareRWFDTsPUM()
{
    SetRemoveCaption(PUMRemoveRWFDT, RWFDTsFTV, kDTName,
                     TSVCheckList::AddAndRemove(QStringLiteral("Document Type")).Caption);
}

void TSVMDTRWFs::AddDTsClick()
{
    // Kept in a local variable for the whole method, so the document types go to the workflow that
    // was shown at the click, even if clickedID_ changes while the selection window is open.
    const qint64 workflow = clickedID_;
    if (workflow == 0 || !RWFsFTV->grid()->find(workflow).isValid())
        return;
    // Must be set before the window opens. The key is built from the names of the editor and of
    // DTs, which is why the constructor gives DTs an object name.
    DTs->UI.Settings.RegKeyPath = ApplicationKey(Editor()->objectName(), DTs->objectName());
    if (DTs->EnumDTs(TP, false, true, true) != mrOk)
        return;
    const QList<TSVDTChosenRow> chosen = ChosenDTRows(DTs->Items(), TSVDTRowKind::DocumentType, true);
    if (chosen.isEmpty())
        return;
    // The workflow ID comes first, followed by one parameter per document type that is itself a
    // comma text of ID and name: "7", "12,Letter", "15,Fax" adds two types to workflow 7.
    QStringList params{IDText(workflow)};
    for (const TSVDTChosenRow& row : chosen)
        params.append(WriteCommaText({IDText(row.Tag), row.Cells.value(1)}));
    const QString what = chosen.size() == 1
                             ? QStringLiteral("Document Type ") + SingleQuoted(chosen.first().Cells.value(1))
                             : QString::number(chosen.size()) + QStringLiteral(" Document Types");
    Send(TKWMethod::MethodCreateRWFDT, QStringLiteral("Create RWF DT"), params,
         QStringLiteral("Adding ") + what + QStringLiteral(" to Record Workflow ") + SingleQuoted(WorkflowName(workflow)) +
             Waiting());
}

// A reply for a workflow other than the one shown now is dropped: its rows belong elsewhere.
void TSVMDTRWFs::DTsAdded(const QStringList& Items)
{
    if (Items.isEmpty() || Items.first().trimmed().toLongLong() != clickedID_ || clickedID_ == 0)
        return;
    TreeGridModel* grid = RWFDTsFTV->grid();
    grid->beginBatch();
    // Item 0 is the workflow ID checked above, so the rows start at 1. Reply has split only the
    // outer comma text; each item is split once more into the row's ID and name.
    for (qsizetype item = 1; item < Items.size(); ++item) {
        const QStringList row = ReadCommaText(Items.at(item));
        grid->addRow({}, row.value(0).toLongLong(), {QStringLiteral("0"), row.value(1)});
    }
    grid->endBatch();
}

void TSVMDTRWFs::RemoveDTsClick()
{
    // Only the row tags are sent, without the workflow's ID. They are the IDs the server gave in
    // DTsListed and DTsAdded, not the ones picked in the selection window.
    const QList<qint64> ids = TargetTags(RWFDTsFTV, Walk::FirstToLast);
    if (ids.isEmpty())
        return;
    const int checked = CheckedCount(RWFDTsFTV);
    const QString name = SingleQuoted(FocusedCell(RWFDTsFTV, kDTName));
    // Needed for the status text only; the request itself does not depend on it.
    const QString workflow = SingleQuoted(WorkflowName(clickedID_));
    const QString question =
        checked > 0 ? QStringLiteral("Remove Document Type") + PluralSuffix(checked) + QStringLiteral(" (") +
                          QString::number(checked) + QStringLiteral(" Selected Item") + PluralSuffix(checked) +
                          QStringLiteral(")?")
                    : QStringLiteral("Remove Document Type ") + name + QStringLiteral("?");
    if (!Ask(question))
        return;
    const QString what = checked > 0 ? QString::number(checked) + QStringLiteral(" Document Type") + PluralSuffix(checked)
                                     : QStringLiteral("Document Type ") + name;
    Send(TKWMethod::MethodDeleteRWFDT, QStringLiteral("Delete RWF DT"), IDTexts(ids),
         QStringLiteral("Removing ") + what + QStringLiteral(" from Record Workflow ") + workflow +
             QStringLiteral(" - Waiting On Reply..."));
}
