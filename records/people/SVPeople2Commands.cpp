/*
 * Turns menu choices, keys, double clicks and drags in the people tree into record windows or
 * server requests, then patches the tree from the replies. PreparePopup comes first for the menu
 * and the keys: it stores the row's tag and kind, which the later commands read, and sets the
 * visibility and enabling that TreeKeyPress tests. Create, modify and delete go through a record
 * window whose reply lands in RecordChanged, while copy and move are sent by the form and come
 * back through handlers registered in the constructor. Rows are remembered by tag and looked up
 * again when needed, because replies and modal questions can change the tree in between. A row's
 * image index is its kind, and its state index counts the rows below it, whether or not they are
 * loaded.
 */
#include "SVPeople2Commands.h"

#include "CommaText.h"
#include "NewRecordReply.h"
#include "SVDepartment.h"
#include "SVOrganization.h"
#include "SVPeople2UI.h"
#include "SVPerson.h"
#include "SVTKWText.h"
#include "SVTreeDrag.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace {

// A kind outside the three, such as the -1 that PreparePopup uses for no row, also gives "Person".
QString KindWord(int Kind)
{
    switch (Kind) {
    case kPeopleDepartmentKind:
        return QStringLiteral("Department");
    case kPeopleOrganizationKind:
        return QStringLiteral("Organization");
    default:
        return QStringLiteral("Person");
    }
}

// The cast is unchecked, so Record must be the class that NewRecordWindow creates for the same
// Kind. Passing a person window with the department kind would be undefined behaviour.
int GetRecord(TSVRecord& Record, int Kind, const QString& IDText, TSVTP* CallerTP)
{
    switch (Kind) {
    case kPeopleDepartmentKind:
        return static_cast<TSVDepartment&>(Record).GetDepartment(IDText, CallerTP, true, false);
    case kPeopleOrganizationKind:
        return static_cast<TSVOrganization&>(Record).GetOrganization(IDText, CallerTP, true, false);
    default:
        return static_cast<TSVPerson&>(Record).GetPerson(IDText, CallerTP, true, false);
    }
}

// Needs the same match between Record and Kind as GetRecord. ParentIDText is "0" for a record
// created at the top of the tree.
int CreateRecord(TSVRecord& Record, int Kind, const QString& ParentIDText, TSVTP* CallerTP)
{
    switch (Kind) {
    case kPeopleDepartmentKind:
        return static_cast<TSVDepartment&>(Record).CreateDepartment(ParentIDText, CallerTP, true, false);
    case kPeopleOrganizationKind:
        return static_cast<TSVOrganization&>(Record).CreateOrganization(ParentIDText, CallerTP, true, false);
    default:
        return static_cast<TSVPerson&>(Record).CreatePerson(ParentIDText, CallerTP, true, false);
    }
}

// Persons and units share one numbering, so every kind is deleted by the person request.
int DeleteRecordOfKind(TSVRecord& Record, int Kind, const QString& IDText, TSVTP* CallerTP)
{
    // The kind is needed here just to choose the cast: department and organization windows are
    // both reached through TSVPeopleUnit.
    if (Kind == kPeoplePersonKind)
        return static_cast<TSVPerson&>(Record).DeletePerson(IDText, CallerTP, true, true);
    return static_cast<TSVPeopleUnit&>(Record).DeletePerson(IDText, CallerTP, true, true);
}

}  // namespace

// The form becomes the QObject parent. The copy and move handlers are registered once per method,
// so CopyPersonClick and DropPerson need no callback of their own when they send.
TSVPeople2Commands::TSVPeople2Commands(TSVPeople2UIFrm& Form) : QObject(&Form), form_(Form)
{
    ConnectItems();
    connect(form_.FTV, &TreeGridView::popupRequested, this, &TSVPeople2Commands::Popup);
    connect(form_.FTV, &QTreeView::doubleClicked, this, &TSVPeople2Commands::DoubleClick);
    // The first callback runs BeginDrag and then reports whether a source was stored, which is
    // true for a person row and false for a unit, a placeholder or empty space. The second one
    // gets the row under the end of the drag.
    drag_ = new TSVTreeDrag(
        form_.FTV,
        [this](const QModelIndex& Row, Qt::KeyboardModifiers) {
            BeginDrag(Row);
            return dragSource_ != 0;
        },
        [this](const QModelIndex& Row) { DropPerson(Row); });
    form_.SetReplyHandler(TKWMethod::MethodCopyPerson,
                          [this](const QString& text, const QStringList& headers, int id) {
                              CopyReplied(text, headers, id);
                          });
    form_.SetReplyHandler(TKWMethod::MethodMovePerson,
                          [this](const QString& text, const QStringList& headers, int id) {
                              MoveReplied(text, headers, id);
                          });
}

// Only the create items need lambdas, since they pass the kind of record. The login profile and
// bulk items are shown and captioned by PreparePopup but are not connected here.
void TSVPeople2Commands::ConnectItems()
{
    connect(form_.PUMCreatePerson, &QAction::triggered, this, [this] { CreateClick(kPeoplePersonKind); });
    connect(form_.PUMCreateDepartment, &QAction::triggered, this, [this] { CreateClick(kPeopleDepartmentKind); });
    connect(form_.PUMCreateOrganization, &QAction::triggered, this, [this] { CreateClick(kPeopleOrganizationKind); });
    connect(form_.PUMModifyPerson, &QAction::triggered, this, &TSVPeople2Commands::ModifyClick);
    connect(form_.PUMDeletePerson, &QAction::triggered, this, &TSVPeople2Commands::DeleteClick);
    connect(form_.PUMCopyPerson, &QAction::triggered, this, &TSVPeople2Commands::CopyPersonClick);
}

// The focused row and the popup row are tracked separately: Modify, Copy and a single Delete act
// on the focused one, while Create takes its parent from the popup row.
QString TSVPeople2Commands::FocusedName() const
{
    return form_.FTV->grid()->cell(form_.FocusedRow(), kPeopleNameColumn);
}

// Looked up by tag at the time of the command, because the row may have been moved or removed
// since PreparePopup ran. The result is invalid when there was no row or it has gone.
QModelIndex TSVPeople2Commands::PopupRow() const
{
    return popupTag_ != 0 ? form_.FTV->grid()->find(popupTag_) : QModelIndex();
}

void TSVPeople2Commands::PreparePopup(const QModelIndex& PopupRow)
{
    TreeGridModel* grid = form_.FTV->grid();
    // A placeholder stands for rows not yet loaded and is no record, so it counts as no row. Other
    // rows are brought to column 0, from which the tag and the kind are read.
    const QModelIndex popupRow =
        PopupRow.isValid() && !grid->isPlaceholder(PopupRow) ? PopupRow.siblingAtColumn(0) : QModelIndex();
    popupTag_ = popupRow.isValid() ? grid->tag(popupRow) : 0;
    // -1 matches none of the kinds, so on empty space the person captions are skipped and creating
    // an organization stays enabled.
    const int kind = popupRow.isValid() ? grid->row(popupRow).imageIndex : -1;

    form_.PUMCreate->setVisible(IsPeopleAdministrator());
    // The actions keep their state between popups, so each preparation starts from a fixed base.
    // These three are turned on again below for a person row or when rows are checked.
    for (QAction* item : {form_.PUMCopyPerson, form_.PUMSaveLoginProfile, form_.PUMEMailLoginProfile})
        item->setVisible(false);
    for (QAction* item : {form_.PUMAssociations, form_.PUMSecurityFlags, form_.PUMEF_Exclude, form_.PUMLO_DF,
                          form_.PUMExportPeople, form_.PUMCloneSettings, form_.PUMModifyPerson})
        item->setVisible(true);
    form_.PUMCreatePerson->setEnabled(true);
    form_.PUMCreateDepartment->setEnabled(true);
    // CreateClick puts the new record under the popup row's unit, so this keeps an organization
    // from being created inside a department.
    form_.PUMCreateOrganization->setEnabled(kind != kPeopleDepartmentKind);
    kindWord_.clear();
    if (IsPeopleKind(kind)) {
        kindWord_ = KindWord(kind);
        targetKind_ = kind;
    }

    const QModelIndex focused = form_.FocusedRow();
    const int checked = form_.ShownCheckedCount();
    if (kind == kPeoplePersonKind) {
        const QString name = SingleQuoted(FocusedName());
        form_.PUMCopyPerson->setText(QStringLiteral("C&opy Person ") + name);
        form_.PUMSaveLoginProfile->setText(QStringLiteral("Save Login &Profile of ") + name);
        form_.PUMEMailLoginProfile->setText(QStringLiteral("E-Mail Login P&rofile of ") + name);
        form_.PUMCloneSettings->setText(QStringLiteral("Clone Settings of ") + SingleQuoted(form_.TP->Login.UN) +
                                        QStringLiteral(" to ") + name + QStringLiteral("..."));
        for (QAction* item : {form_.PUMCopyPerson, form_.PUMSaveLoginProfile, form_.PUMEMailLoginProfile})
            item->setVisible(true);
    }
    // Has to follow the person captions above: when rows are checked, SetKindCaptions replaces the
    // single name in them with the number of selected items.
    if (focused.isValid())
        SetKindCaptions(focused, checked);
    form_.PUMModifyPerson->setVisible(focused.isValid());
    const QModelIndex protectedRow = grid->find(kProtectedPersonID);
    // DeleteClick unchecks the protected person first, so a selection of that row alone would
    // leave nothing selected to delete. The hidden test matters because the count covers shown
    // rows: if the protected row is checked but hidden, the one counted row is another, and Delete
    // stays visible.
    const bool onlyProtectedChecked = checked == 1 && protectedRow.isValid() && grid->isChecked(protectedRow) &&
                                      !form_.FTV->isRowHidden(protectedRow.row(), protectedRow.parent());
    form_.PUMDeletePerson->setVisible(focused.isValid() && !onlyProtectedChecked);
    form_.PUMDeletePerson->setEnabled(popupRow.isValid() && popupTag_ != kProtectedPersonID);
    // Must come last, since the steps above make items visible without looking at the role.
    if (!IsPeopleAdministrator())
        HideFromOtherRoles();
}

// The kind word comes from the popup row through kindWord_, the name from the focused row. With
// three rows checked, Delete reads "Delete 3 Selected Item" plus the plural suffix and "(Del)",
// while Modify still names the focused row.
void TSVPeople2Commands::SetKindCaptions(const QModelIndex& Focused, int Checked)
{
    const QString name = SingleQuoted(form_.FTV->grid()->cell(Focused, kPeopleNameColumn));
    form_.PUMModifyPerson->setText(QStringLiteral("&Modify ") + kindWord_ + u' ' + name + QStringLiteral(" (Enter)"));
    if (Checked == 0) {
        form_.PUMDeletePerson->setText(QStringLiteral("&Delete ") + kindWord_ + u' ' + name + QStringLiteral(" (Del)"));
        return;
    }
    const QString items = QString::number(Checked) + QStringLiteral(" Selected Item") + PluralSuffix(Checked);
    form_.PUMDeletePerson->setText(QStringLiteral("&Delete ") + items + QStringLiteral(" (Del)"));
    form_.PUMSaveLoginProfile->setText(QStringLiteral("Save Login &Profiles of ") + items);
    form_.PUMEMailLoginProfile->setText(QStringLiteral("E-Mail Login P&rofiles of ") + items);
    form_.PUMCloneSettings->setText(QStringLiteral("Clone Settings of ") + SingleQuoted(form_.TP->Login.UN) +
                                    QStringLiteral(" to ") + items + QStringLiteral("..."));
    // With rows checked, both login profile items are offered even if the popup row is a unit, for
    // which PreparePopup had left them hidden.
    form_.PUMSaveLoginProfile->setVisible(true);
    form_.PUMEMailLoginProfile->setVisible(true);
}

// Layout dynafoldering goes with the other bulk settings: nobody but an administrator sees any.
void TSVPeople2Commands::HideFromOtherRoles()
{
    // The Create submenu is not in this list because PreparePopup already sets its visibility by
    // the same role test.
    for (QAction* item : {form_.PUMModifyPerson, form_.PUMDeletePerson, form_.PUMCopyPerson,
                          form_.PUMEMailLoginProfile, form_.PUMSaveLoginProfile, form_.PUMAssociations,
                          form_.PUMSecurityFlags, form_.PUMEF_Exclude, form_.PUMLO_DF, form_.PUMExportPeople,
                          form_.PUMCloneSettings})
        item->setVisible(false);
}

void TSVPeople2Commands::Popup(const QPoint& Where)
{
    // Where is a global position, so it is mapped to the viewport for the hit test but passed
    // unchanged to the menu. Empty space gives an invalid index, which PreparePopup treats as no
    // row.
    const QModelIndex row = form_.FTV->indexAt(form_.FTV->viewport()->mapFromGlobal(Where));
    PreparePopup(row);
    form_.PUM->popup(Where);
}

// Relies on PreparePopup having run for the current row, as the actions' visible and enabled
// states decide whether a command runs. A recognized key returns true even when its command is
// unavailable: Delete on the protected person does nothing but is still consumed. Shift+Enter is
// not recognized and returns false.
bool TSVPeople2Commands::TreeKeyPress(const QKeyEvent* Event)
{
    // Qt marks the keypad's Enter with KeypadModifier; without this mask it would fail the test
    // for no modifiers.
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier) {
        if (form_.FocusedRow().isValid() && form_.PUMModifyPerson->isVisible())
            ModifyClick();
    } else if (Event->key() == Qt::Key_Delete) {
        if (form_.PUMDeletePerson->isVisible() && form_.PUMDeletePerson->isEnabled())
            DeleteClick();
    } else if (Event->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
        if (form_.PUMCreate->isVisible() && form_.PUMCreatePerson->isVisible())
            CreateClick(kPeoplePersonKind);
    } else {
        return false;
    }
    return true;
}

void TSVPeople2Commands::DoubleClick(const QModelIndex& Row)
{
    TreeGridModel* grid = form_.FTV->grid();
    if (!IsPeopleAdministrator() || !Row.isValid() || grid->isPlaceholder(Row))
        return;
    // Forgets any person stored as the drag source before the record window opens.
    EndDrag();
    const int kind = grid->row(Row.siblingAtColumn(0)).imageIndex;
    // No preparation runs on this path, so the kind that ModifyClick uses to choose the window and
    // the request is set here.
    if (IsPeopleKind(kind)) {
        targetKind_ = kind;
        kindWord_ = KindWord(kind);
    }
    ModifyClick();
}

// Makes a new window on each call, with the form as its parent. The caller sends the request
// afterwards, so the reply callback is already in place when the answer comes. The sub key gives
// each kind its own application key.
TSVRecord* TSVPeople2Commands::NewRecordWindow(int Kind, const QString& Caption)
{
    TSVRecord* record = nullptr;
    QString subKey;
    switch (Kind) {
    case kPeopleDepartmentKind:
        record = new TSVDepartment(&form_);
        subKey = QStringLiteral("Dept");
        break;
    case kPeopleOrganizationKind:
        record = new TSVOrganization(&form_);
        subKey = QStringLiteral("Org");
        break;
    default:
        record = new TSVPerson(&form_);
        subKey = QStringLiteral("Person");
        break;
    }
    record->OpenFromList(Caption, ApplicationKey(form_.objectName(), subKey),
                         [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
                             RecordChanged(text, headers, id, action);
                         });
    return record;
}

// A unit's new rows go under it; a person row or no row creates at the top.
void TSVPeople2Commands::CreateClick(int Kind)
{
    if (!IsPeopleAdministrator())
        return;
    const QModelIndex popupRow = PopupRow();
    // With the popup on department 42 the parent is 42; on a person, even one inside a unit, or on
    // empty space it is 0.
    const qint64 parent =
        popupRow.isValid() && form_.FTV->grid()->row(popupRow).imageIndex != kPeoplePersonKind ? popupTag_ : 0;
    const QString word = KindWord(Kind);
    TSVRecord* record = NewRecordWindow(Kind, QStringLiteral("Create ") + word);
    record->ID = int(parent);
    record->UI.Parent.ActiveMsg = QStringLiteral("Creating ") + word + QStringLiteral(" - Waiting On Reply...");
    CreateRecord(*record, Kind, QString::number(parent), form_.TP);
}

// targetKind_ must already describe the focused row, set by PreparePopup or DoubleClick, because
// it selects both the window class and the cast in GetRecord. The ID itself comes from the focused
// row.
void TSVPeople2Commands::ModifyClick()
{
    const QModelIndex focused = form_.FocusedRow();
    if (!IsPeopleAdministrator() || !focused.isValid())
        return;
    TSVRecord* record = NewRecordWindow(targetKind_, QStringLiteral("Modify ") + SingleQuoted(FocusedName()));
    record->UI.Parent.ActiveMsg.clear();
    GetRecord(*record, targetKind_, QString::number(form_.FTV->grid()->tag(focused)), form_.TP);
}

void TSVPeople2Commands::DeleteClick()
{
    TreeGridModel* grid = form_.FTV->grid();
    if (!IsPeopleAdministrator())
        return;
    // Done before counting, so the protected person appears neither in the number asked about nor
    // among the rows DeleteChecked collects.
    if (const QModelIndex protectedRow = grid->find(kProtectedPersonID); protectedRow.isValid())
        grid->setChecked(protectedRow, false);
    const int checked = form_.ShownCheckedCount();
    const QModelIndex focused = form_.FocusedRow();
    const qint64 focusedTag = focused.isValid() ? grid->tag(focused) : 0;
    // Without checked rows the command falls back to the focused row, and ends quietly if there is
    // none or it is the protected person.
    if (checked == 0 && (focusedTag == 0 || focusedTag == kProtectedPersonID))
        return;
    const QString word = KindWord(targetKind_);
    const QString question =
        checked > 0 ? QStringLiteral("Delete Selected ") + word + PluralSuffix(checked) + QStringLiteral(" (") +
                          QString::number(checked) + QStringLiteral(" Selected Item") + PluralSuffix(checked) + u')'
                    : QStringLiteral("Delete ") + word + u' ' + SingleQuoted(FocusedName()) + u'?';
    if (!platform::Dialogs::askYesNo(question, &form_))
        return;
    if (checked > 0) {
        DeleteChecked(word, checked);
        return;
    }
    // The question waited modally; other record windows may have removed the row meanwhile.
    if (!grid->find(focusedTag).isValid())
        return;
    TSVRecord* record = NewRecordWindow(targetKind_, QStringLiteral("Delete ") + word);
    DeleteRecord(*record, focusedTag);
}

// Walked by tag from the bottom up: while a record window waits modally, its own reply and those
// of other windows remove rows.
void TSVPeople2Commands::DeleteChecked(const QString& KindWord, int Checked)
{
    TreeGridModel* grid = form_.FTV->grid();
    const QString caption = QStringLiteral("Delete ") + KindWord + PluralSuffix(Checked);
    // Indexed by kind below, so the order must stay person 0, department 1, organization 2. One
    // window per kind serves the whole run.
    TSVRecord* records[] = {NewRecordWindow(kPeoplePersonKind, caption),
                            NewRecordWindow(kPeopleDepartmentKind, caption),
                            NewRecordWindow(kPeopleOrganizationKind, caption)};
    // All tags are collected before the first deletion, since removing rows would invalidate the
    // indexes in the list. Going from the bottom up handles the rows inside a unit before the unit
    // itself.
    QList<qint64> tags;
    const QModelIndexList shown = form_.FTV->shownRows();
    for (auto row = shown.crbegin(); row != shown.crend(); ++row) {
        // Column 0 holds the check state as text; anything other than "0" counts as checked.
        if (grid->cell(*row, 0) != u"0")
            tags.append(grid->tag(*row));
    }
    for (qint64 tag : std::as_const(tags)) {
        // Looked up anew each time: a row that has disappeared since the tags were collected is
        // skipped and the run goes on.
        const QModelIndex row = grid->find(tag);
        if (!row.isValid() || tag == kProtectedPersonID)
            continue;
        const int kind = grid->row(row).imageIndex;
        if (!IsPeopleKind(kind))
            continue;
        form_.FTV->setCurrentIndex(row);
        // mrIgnore ends the whole run and leaves the remaining rows alone; after any other result
        // the next row follows.
        if (DeleteRecord(*records[kind], tag) == mrIgnore)
            break;
    }
}

// Tag must still be in the tree, and Record must be a window for that row's kind, since the cast
// in DeleteRecordOfKind follows the row's image index.
int TSVPeople2Commands::DeleteRecord(TSVRecord& Record, qint64 Tag)
{
    TreeGridModel* grid = form_.FTV->grid();
    const QModelIndex row = grid->find(Tag);
    Record.UI.Parent.ActiveMsg = QStringLiteral("Deleting ") + SingleQuoted(grid->cell(row, kPeopleNameColumn)) +
                                 QStringLiteral(" - Waiting On Reply...");
    return DeleteRecordOfKind(Record, grid->row(row).imageIndex, QString::number(Tag), form_.TP);
}

// The shared reply callback of the record windows, for all three kinds. ID is the record the
// window worked on, while a created record's own ID is read from the first field.
void TSVPeople2Commands::RecordChanged(const QString& ResponseText, const QStringList&, int ID, TSVAction Action)
{
    const QStringList fields = ReadCommaText(ResponseText);
    const std::optional<qint64> created = NewRecordID(fields.value(0));
    // A create reply without a usable new ID is reported and leaves the tree untouched. The check
    // stands before beginBatch, so this early return cannot leave a batch open.
    if (Action == TSVAction::ActionCreate && !created) {
        ShowNoNewRecord(&form_, ID);
        return;
    }
    TreeGridModel* grid = form_.FTV->grid();
    grid->beginBatch();
    switch (Action) {
    case TSVAction::ActionCreate:
        RecordCreated(*created, fields);
        break;
    case TSVAction::ActionModify:
        // A modify reply has the two name parts in fields 0 and 1. In a create reply they are in 1
        // and 2, because the new ID comes first. A row that is not in the tree is skipped.
        if (const QModelIndex row = grid->find(ID); row.isValid())
            grid->setCell(row, kPeopleNameColumn, PersonName(fields.value(1), fields.value(0)));
        break;
    case TSVAction::ActionDelete:
        RecordRemoved(ID);
        break;
    case TSVAction::ActionView:
    case TSVAction::ActionGetFile:
        break;
    }
    grid->endBatch();
}

// Under a unit whose rows were never loaded the new row arrives with them; a unit that had no rows
// gets a placeholder, so that it can be expanded and loaded.
void TSVPeople2Commands::RecordCreated(qint64 Created, const QStringList& Fields)
{
    TreeGridModel* grid = form_.FTV->grid();
    // A missing or non-numeric field converts to 0, which means the top of the tree.
    const qint64 parentID = Fields.value(3).toLongLong();
    const QModelIndex parent = parentID != 0 ? grid->find(parentID) : QModelIndex();
    const int below = parent.isValid() ? grid->row(parent).stateIndex : 0;
    // The count tells an empty unit from an unloaded one. Creating twice under an empty unit: the
    // first time the count is 0, so a placeholder is added and the count becomes 1; the second
    // time the placeholder is still there, so no row is added and the count becomes 2.
    if (parent.isValid() && below == 0) {
        if (!grid->hasPlaceholder(parent))
            grid->addPlaceholder(parent);
    } else if (!parent.isValid() || !grid->hasPlaceholder(parent)) {
        const QModelIndex row = grid->addRow(parent, Created,
                                             {QStringLiteral("0"), PersonName(Fields.value(2), Fields.value(1))});
        if (row.isValid()) {
            // Field 4 is the kind of the new record, used directly as the image index.
            grid->setImageIndex(row, Fields.value(4).toInt());
            grid->setStateIndex(row, 0);
        }
    }
    // Counted even when no row was added, because the count includes rows that are not loaded. It
    // uses the value read before the change.
    if (parent.isValid())
        grid->setStateIndex(parent, below + 1);
}

// Used for single and bulk deletions alike. The parent's count is lowered first, for example from
// 3 to 2, because the index cannot be used to reach the parent once the row is removed. A row
// already gone changes nothing.
void TSVPeople2Commands::RecordRemoved(qint64 ID)
{
    TreeGridModel* grid = form_.FTV->grid();
    const QModelIndex row = grid->find(ID);
    if (!row.isValid())
        return;
    if (const QModelIndex parent = row.parent(); parent.isValid())
        grid->setStateIndex(parent, grid->row(parent).stateIndex - 1);
    grid->removeRow(row);
}

void TSVPeople2Commands::CopyPersonClick()
{
    const QModelIndex focused = form_.FocusedRow();
    if (!IsPeopleAdministrator() || !focused.isValid())
        return;
    TreeGridModel* grid = form_.FTV->grid();
    const QString id = QString::number(grid->tag(focused));
    const QModelIndex parent = focused.parent();
    TSVPeopleCommand copy;
    copy.Method = TKWMethod::MethodCopyPerson;
    copy.MethodText = QStringLiteral("Copy Person");
    copy.ActiveMsg = QStringLiteral("Copying Person #") + id + QStringLiteral(" - Waiting On Reply...");
    // A person at the top level sends "-1" as its unit, unlike a move, where "0" stands for the
    // root.
    copy.PostParams = {id, parent.isValid() ? QString::number(grid->tag(parent)) : QStringLiteral("-1")};
    form_.SendCommand(copy);
}

// Shared by copy and move. Checked is the text for column 0, so a moved person keeps its check
// mark while a copy starts with "0". The result is invalid if the grid did not add the row.
QModelIndex TSVPeople2Commands::AddPersonRow(const QModelIndex& Parent, qint64 Tag, const QString& Name,
                                             const QString& Checked)
{
    TreeGridModel* grid = form_.FTV->grid();
    const QModelIndex row = grid->addRow(Parent, Tag, {Checked, Name});
    if (row.isValid()) {
        grid->setImageIndex(row, kPeoplePersonKind);
        grid->setStateIndex(row, 0);
    }
    return row;
}

// The copy shows where its unit's rows are shown; a collapsed unit brings it when next loaded.
void TSVPeople2Commands::CopyReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    const QStringList fields = ReadCommaText(ResponseText);
    // The reply holds the new ID, the two name parts and the unit's ID, in that order. If the unit
    // is not found in the tree, the copy is shown at the top.
    if (const std::optional<qint64> copyID = NewRecordID(fields.value(0))) {
        TreeGridModel* grid = form_.FTV->grid();
        const QModelIndex parent = grid->find(fields.value(3).toLongLong());
        const QString name = PersonName(fields.value(2), fields.value(1));
        grid->beginBatch();
        if (!parent.isValid())
            AddPersonRow({}, *copyID, name, QStringLiteral("0"));
        else if (form_.FTV->isExpanded(parent))
            AddPersonRow(parent, *copyID, name, QStringLiteral("0"));
        grid->endBatch();
    } else {
        ShowNoNewRecord(&form_, ID);
    }
    // The owner is told of the reply in both cases, also when no new person came back.
    form_.NotifyOwner(ResponseText, ResponseHeaders);
}

void TSVPeople2Commands::BeginDrag(const QModelIndex& Row)
{
    TreeGridModel* grid = form_.FTV->grid();
    const bool person = Row.isValid() && !grid->isPlaceholder(Row) &&
                        grid->row(Row.siblingAtColumn(0)).imageIndex == kPeoplePersonKind;
    // Any other row stores 0, which also clears a source left from an earlier drag.
    dragSource_ = person ? grid->tag(Row.siblingAtColumn(0)) : 0;
}

void TSVPeople2Commands::EndDrag()
{
    dragSource_ = 0;
    drag_->End();
}

// A unit takes the person; a person inside a unit stands for its unit; anything else is the root.
void TSVPeople2Commands::DropPerson(const QModelIndex& DropRow)
{
    TreeGridModel* grid = form_.FTV->grid();
    // Found again by tag, since the person may have left the tree after the drag began; then the
    // drop is ignored.
    const QModelIndex source = dragSource_ != 0 ? grid->find(dragSource_) : QModelIndex();
    if (!source.isValid())
        return;
    // A placeholder is a child of the unit whose rows it stands for, so dropping on it means
    // dropping on that unit.
    QModelIndex target = DropRow.isValid() && grid->isPlaceholder(DropRow) ? DropRow.parent() : DropRow;
    target = target.siblingAtColumn(0);
    if (target.isValid() && grid->tag(target) == dragSource_)
        return;
    QModelIndex destination;
    // Dropping on department 42, or on a person inside it, gives 42. A person at the top level has
    // no parent, so the destination stays invalid and the move goes to the root.
    if (target.isValid() && IsPeopleUnitKind(grid->row(target).imageIndex))
        destination = target;
    else if (target.isValid())
        destination = target.parent();
    const QString sourceName = SingleQuoted(grid->cell(source, kPeopleNameColumn));
    const QString destinationName =
        destination.isValid() ? SingleQuoted(grid->cell(destination, kPeopleNameColumn)) : QStringLiteral("Root");
    const QString question = QStringLiteral("Move the Person ") + sourceName + u' ' +
                             (destination.isValid() ? QStringLiteral("into ") + destinationName
                                                    : QStringLiteral("to Root")) +
                             u'?';
    // Both IDs are turned into text before the question, because the tree and dragSource_ can
    // change while it waits and the indexes may no longer be valid afterwards.
    const QString sourceID = QString::number(dragSource_);
    const QString destinationID = destination.isValid() ? QString::number(grid->tag(destination)) : QStringLiteral("0");
    if (!platform::Dialogs::askYesNo(question, &form_))
        return;
    TSVPeopleCommand move;
    move.Method = TKWMethod::MethodMovePerson;
    move.ActiveMsg = QStringLiteral("Moving Person ") + sourceName + QStringLiteral(" to ") + destinationName;
    move.PostParams = {sourceID, destinationID};
    form_.SendCommand(move);
}

// A destination whose rows were never loaded brings the person with them.
void TSVPeople2Commands::MoveReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int)
{
    EndDrag();
    const QStringList fields = ReadCommaText(ResponseText);
    TreeGridModel* grid = form_.FTV->grid();
    const qint64 movedID = fields.value(0).toLongLong();
    const qint64 destinationID = fields.value(1).toLongLong();
    grid->beginBatch();
    // If the moved person is not in the tree, no row or count changes, but the owner is still
    // notified.
    if (const QModelIndex moved = grid->find(movedID); moved.isValid()) {
        if (const QModelIndex oldParent = moved.parent(); oldParent.isValid())
            grid->setStateIndex(oldParent, grid->row(oldParent).stateIndex - 1);
        // A copy of the row, taken before the removal, because its name and check state go into
        // the new row.
        const TreeGridRow row = grid->row(moved);
        grid->removeRow(moved);
        // Searched for after the removal, which could have invalidated an index found earlier. ID
        // 0, or a unit that is not in the tree, puts the person at the top.
        const QModelIndex destination = destinationID > 0 ? grid->find(destinationID) : QModelIndex();
        if (destination.isValid()) {
            // Raised whether or not a row is added. Moving from a unit of 3 to an empty one
            // without a placeholder gives 2 and 1, and the row is added at once; under a
            // placeholder only the count changes.
            grid->setStateIndex(destination, grid->row(destination).stateIndex + 1);
            if (!grid->hasPlaceholder(destination))
                AddPersonRow(destination, movedID, row.cell(kPeopleNameColumn), row.cell(0));
        } else {
            AddPersonRow({}, movedID, row.cell(kPeopleNameColumn), row.cell(0));
        }
    }
    grid->endBatch();
    form_.NotifyOwner(ResponseText, ResponseHeaders);
}
