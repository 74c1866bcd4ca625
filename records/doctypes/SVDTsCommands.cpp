/*
 * Turns the menu, key, double-click and drag actions on the document-type tree into server
 * requests, and brings the tree up to date from the replies. Create, modify and delete of document
 * types go through a record window that reports to RecordChanged; other changes go through
 * form_.SendCommand, and their replies are handled in Replied. Rows are remembered between events
 * by key and looked up again with FindDTRow, because the tree can change in between. PreparePopup
 * has to run before a menu command or TreeKeyPress: it records the row that creation acts in and
 * sets the item visibility that the keys obey.
 */
#include "SVDTsCommands.h"

#include "ClassificationFrm.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "NewRecordReply.h"
#include "SVDT.h"
#include "SVDTsUI.h"
#include "SVExportCSV.h"
#include "SVSessionRights.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVTreeDrag.h"
#include "TreeGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

QString KindWord(TSVDTRowKind Kind)
{
    return Kind == TSVDTRowKind::Classification ? QStringLiteral("Classification") : QStringLiteral("Document Type");
}

}  // namespace

// The form is the QObject parent, so Qt deletes this object with the form and form_ stays usable
// for as long as the handlers connected here can run.
TSVDTsCommands::TSVDTsCommands(TSVDTsUIFrm& Form) : QObject(&Form), form_(Form)
{
    ConnectItems();
    connect(form_.FTV, &TreeGridView::popupRequested, this, &TSVDTsCommands::Popup);
    connect(form_.FTV, &QTreeView::doubleClicked, this, &TSVDTsCommands::DoubleClick);
    drag_ = new TSVTreeDrag(
        form_.FTV,
        [this](const QModelIndex& Row, Qt::KeyboardModifiers Modifiers) {
            // Shift with the press marks a range of checks.
            if (Modifiers & Qt::ShiftModifier)
                return false;
            // BeginDrag leaves dragRow_ empty for a row that may not move, so the answer is read
            // from there instead of repeating its tests.
            BeginDrag(Row);
            return dragRow_.has_value();
        },
        [this](const QModelIndex& Row) { Drop(Row); });
}

void TSVDTsCommands::ConnectItems()
{
    connect(form_.PUMCreateDocumentType, &QAction::triggered, this, &TSVDTsCommands::CreateDocumentTypeClick);
    connect(form_.PUMModifyDocumentType, &QAction::triggered, this, &TSVDTsCommands::ModifyDocumentTypeClick);
    connect(form_.PUMCopyDocumentType, &QAction::triggered, this, &TSVDTsCommands::CopyDocumentTypeClick);
    connect(form_.PUMDeleteDocumentType, &QAction::triggered, this, &TSVDTsCommands::DeleteDocumentTypeClick);
    // The lambdas drop the bool that QAction::triggered carries. Connected directly, the action's
    // checked state would arrive as the CampusVue or Disabled argument.
    connect(form_.PUMHopperlyCVDocDefaultStatusTV, &QAction::triggered, this, [this] { CVDocDefaultStatusClick(false); });
    connect(form_.PUMHopperlyCVDocDefaultStatusCV, &QAction::triggered, this, [this] { CVDocDefaultStatusClick(true); });
    connect(form_.PUMEF_Exclude_Enabled, &QAction::triggered, this, [this] { ActiveStatusClick(false); });
    connect(form_.PUMEF_Exclude_Disabled, &QAction::triggered, this, [this] { ActiveStatusClick(true); });
    connect(form_.PUMClassificationsCreate, &QAction::triggered, this, &TSVDTsCommands::ClassificationsCreateClick);
    connect(form_.PUMClassificationsModifyName, &QAction::triggered, this,
            &TSVDTsCommands::ClassificationsModifyNameClick);
    connect(form_.PUMClassificationsModifyModuleID, &QAction::triggered, this,
            &TSVDTsCommands::ClassificationsModifyModuleIDClick);
    connect(form_.PUMClassificationsDelete, &QAction::triggered, this, &TSVDTsCommands::ClassificationsDeleteClick);
    connect(form_.PUMExportDTs, &QAction::triggered, this, &TSVDTsCommands::ExportDTsClick);
}

// Looks the prepared row up again by key, since a reply may have moved or removed it since the
// menu was prepared. The result is invalid when no row was pointed at or the row is gone.
QModelIndex TSVDTsCommands::PopupRow() const
{
    return popupRow_ ? FindDTRow(*form_.FTV->grid(), *popupRow_) : QModelIndex();
}

QModelIndex TSVDTsCommands::FocusedDocumentType() const
{
    const QModelIndex focused = form_.FocusedRow();
    return focused.isValid() && DTRowKey(*form_.FTV->grid(), focused).Kind == TSVDTRowKind::DocumentType
               ? focused
               : QModelIndex();
}

QString TSVDTsCommands::NameOf(const QModelIndex& Row) const
{
    return form_.FTV->grid()->cell(Row, kDTNameColumn);
}

// Checked types win over the focused one: with three checked and a fourth focused, IDs holds the
// three. Checked stays 0 when the focused type is used, and callers choose their wording by that.
// The result holds text and numbers but no indexes, so it stays usable after a dialog has been
// open.
std::optional<TSVDTsCommands::TypesAtHand> TSVDTsCommands::TypesToChange() const
{
    const QModelIndexList checked = CheckedDocumentTypes();
    const QModelIndex focused = FocusedDocumentType();
    if (!HasConfigurationRight() || (checked.isEmpty() && !focused.isValid()))
        return std::nullopt;
    TypesAtHand types;
    types.Checked = int(checked.size());
    for (const QModelIndex& row : types.Checked > 0 ? checked : QModelIndexList{focused})
        types.IDs.append(QString::number(DTRowKey(*form_.FTV->grid(), row).ID));
    types.Plural = PluralSuffix(types.Checked);
    // The menu texts in PrepareDocumentTypeItems are built to the same pattern, so the question
    // names the same types as the item that led to it. Change both together.
    types.Named = types.Checked > 0
                      ? QString::number(types.Checked) + QStringLiteral(" Selected Document Type") + types.Plural
                      : QStringLiteral("Document Type ") + SingleQuoted(NameOf(focused));
    return types;
}

// Classification rows can be checked too and are skipped here. A checked row that shownRows leaves
// out is not acted on.
QModelIndexList TSVDTsCommands::CheckedDocumentTypes() const
{
    const TreeGridModel& grid = *form_.FTV->grid();
    QModelIndexList checked;
    for (const QModelIndex& row : form_.FTV->shownRows()) {
        if (grid.isChecked(row) && DTRowKey(grid, row).Kind == TSVDTRowKind::DocumentType)
            checked.append(row);
    }
    return checked;
}

// The row must still exist. If the classification has left the tree since the menu was prepared,
// the answer is "0" and the new item goes to the top level instead of under an ID that is gone.
QString TSVDTsCommands::PopupClassificationID() const
{
    return popupRow_ && popupRow_->Kind == TSVDTRowKind::Classification && PopupRow().isValid()
               ? QString::number(popupRow_->ID)
               : QStringLiteral("0");
}

void TSVDTsCommands::PreparePopup(const QModelIndex& Row)
{
    const TreeGridModel& grid = *form_.FTV->grid();
    // A placeholder counts as no row. Moving to column 0 gives the same row whichever cell the
    // pointer is over.
    const QModelIndex row = Row.isValid() && !grid.isPlaceholder(Row) ? Row.siblingAtColumn(0) : QModelIndex();
    // This stays in force until the next preparation, so a create command or a classification
    // command that follows acts on the row remembered here.
    popupRow_ = row.isValid() ? std::optional(DTRowKey(grid, row)) : std::nullopt;
    const bool right = HasConfigurationRight();
    form_.PUMCreateDocumentType->setVisible(right);
    form_.PUMCreateDocumentType->setText(
        popupRow_ && popupRow_->Kind == TSVDTRowKind::Classification
            ? QStringLiteral("&Create Document Type within Classification ") + SingleQuoted(NameOf(row))
            : QStringLiteral("&Create Document Type (Ctrl+N)"));
    // Document type items follow the focused row, while classification items follow the row
    // pointed at. The two can differ, so one menu may name a type and a classification that are
    // unrelated.
    PrepareDocumentTypeItems(FocusedDocumentType());
    PrepareClassificationItems(row);
    form_.PUMExportDTs->setVisible(right);
}

// Modify and Copy work on the focused type alone, even when others are checked. Delete and the two
// status items take the checked types first, as TypesToChange does.
void TSVDTsCommands::PrepareDocumentTypeItems(const QModelIndex& Focused)
{
    const bool right = HasConfigurationRight();
    const int checked = int(CheckedDocumentTypes().size());
    const QString name = SingleQuoted(NameOf(Focused));
    form_.PUMModifyDocumentType->setText(QStringLiteral("&Modify Document Type ") + name + QStringLiteral(" (Enter)"));
    form_.PUMCopyDocumentType->setText(QStringLiteral("C&opy Document Type ") + name);
    form_.PUMModifyDocumentType->setVisible(right && Focused.isValid());
    form_.PUMCopyDocumentType->setVisible(right && Focused.isValid());

    const QString target = checked > 0 ? QString::number(checked) + QStringLiteral(" Selected Document Type") + PluralSuffix(checked)
                                       : QStringLiteral("Document Type ") + name;
    form_.PUMDeleteDocumentType->setText(QStringLiteral("&Delete ") + target + QStringLiteral(" (Del)"));
    form_.PUMHopperlyCVDocDefaultStatus->setText(QStringLiteral("Set Hopperly CV Doc Default Status of ") + target +
                                                 QStringLiteral(" to..."));
    form_.PUMEF_Exclude->setText(QStringLiteral("Set Active Status of ") + target + QStringLiteral(" to..."));
    // Checked rows are acted on even without a focused row; a focused row of another kind hides them.
    const bool typesAtHand = Focused.isValid() || (checked > 0 && !form_.FocusedRow().isValid());
    // The Delete key obeys this visibility as well: with a classification focused and two types
    // checked, the items are hidden and the key deletes nothing.
    for (QAction* item : {form_.PUMDeleteDocumentType, form_.PUMHopperlyCVDocDefaultStatus, form_.PUMEF_Exclude})
        item->setVisible(right && typesAtHand);
}

void TSVDTsCommands::PrepareClassificationItems(const QModelIndex& Row)
{
    const bool classification = Row.isValid() && DTRowKey(*form_.FTV->grid(), Row).Kind == TSVDTRowKind::Classification;
    // The whole submenu disappears in the flat list, where there are no classification rows to act
    // on. Within it, Create needs no row, but the three items below need a classification under
    // the pointer.
    form_.PUMClassifications->setVisible(HasConfigurationRight() && form_.GroupByClassificationsChk->isChecked());
    form_.PUMClassificationsCreate->setVisible(true);
    const QString name = SingleQuoted(NameOf(Row));
    form_.PUMClassificationsModifyName->setText(QStringLiteral("&Modify Name of ") + name);
    form_.PUMClassificationsModifyModuleID->setText(QStringLiteral("&Modify Module ID (CampusVue) of ") + name);
    form_.PUMClassificationsDelete->setText(QStringLiteral("&Delete ") + name);
    for (QAction* item : {form_.PUMClassificationsModifyName, form_.PUMClassificationsModifyModuleID,
                          form_.PUMClassificationsDelete})
        item->setVisible(classification);
}

// For callers without a mouse event at hand. A pointer outside the viewport counts as no row, so a
// create that follows goes to the top level.
void TSVDTsCommands::PreparePopupAtPointer()
{
    QWidget* viewport = form_.FTV->viewport();
    const QPoint where = viewport->mapFromGlobal(QCursor::pos());
    PreparePopup(viewport->rect().contains(where) ? form_.FTV->indexAt(where) : QModelIndex());
}

void TSVDTsCommands::Popup(const QPoint& Where)
{
    // The point arrives in global coordinates, which the menu needs, while indexAt expects
    // viewport coordinates. Preparation comes first so that the menu opens with the right texts
    // and items.
    PreparePopup(form_.FTV->indexAt(form_.FTV->viewport()->mapFromGlobal(Where)));
    form_.PUM->popup(Where);
}

// Item visibility decides whether a command runs, so the items must have been prepared for the
// current state. A recognised key returns true even when its item is hidden: it is used up without
// doing anything.
bool TSVDTsCommands::TreeKeyPress(const QKeyEvent* Event)
{
    // The Enter key of the number pad carries KeypadModifier; without removing it, the comparison
    // with NoModifier would fail for that key.
    const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier) {
        if (form_.PUMModifyDocumentType->isVisible())
            ModifyDocumentTypeClick();
    } else if (Event->key() == Qt::Key_Delete) {
        // Delete is accepted with any modifiers, whereas Enter must come without one and N with
        // Ctrl alone.
        if (form_.PUMDeleteDocumentType->isVisible())
            DeleteDocumentTypeClick();
    } else if (Event->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
        if (form_.PUMCreateDocumentType->isVisible())
            CreateDocumentTypeClick();
    } else {
        return false;
    }
    return true;
}

// A classification row expands or collapses as the tree does it on its own.
void TSVDTsCommands::DoubleClick(const QModelIndex& Row)
{
    // The press of a double click can already have set dragRow_, so the drag is ended before a
    // record window opens and cannot turn into a move.
    EndDrag();
    const TreeGridModel& grid = *form_.FTV->grid();
    // Row only decides whether the double click counts; the type that opens is the focused one,
    // which ModifyDocumentTypeClick finds for itself.
    if (Row.isValid() && !grid.isPlaceholder(Row) && DTRowKey(grid, Row).Kind == TSVDTRowKind::DocumentType)
        ModifyDocumentTypeClick();
}

// Shared start of create, modify and delete. The caller then issues its own request on the
// returned window, and the outcome comes back through the callback to RecordChanged.
TSVDT* TSVDTsCommands::NewRecordWindow(const QString& Caption, const QString& ActiveMsg)
{
    auto* record = new TSVDT(&form_);
    // The callback holds this, so the commands object must still exist when the window reports its
    // result.
    record->OpenFromList(Caption, ApplicationKey(form_.objectName(), DTFamily().X),
                         [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
                             RecordChanged(text, headers, id, action);
                         });
    record->UI.Parent.ActiveMsg = ActiveMsg;
    return record;
}

// Every command checks the right itself: a key or a double click reaches it without the menu.
void TSVDTsCommands::CreateDocumentTypeClick()
{
    if (!HasConfigurationRight())
        return;
    TSVDT* record = NewRecordWindow(QStringLiteral("Create Document Type"),
                                    QStringLiteral("Creating Document Type - Waiting On Reply..."));
    // The new type goes into the classification last pointed at, or under "0", the top level.
    // RecordChanged adds the row once the reply brings its ID.
    record->CreateDT(PopupClassificationID(), form_.TP, true, false);
}

void TSVDTsCommands::ModifyDocumentTypeClick()
{
    const QModelIndex focused = FocusedDocumentType();
    if (!HasConfigurationRight() || !focused.isValid())
        return;
    TSVDT* record = NewRecordWindow(QStringLiteral("Modify ") + SingleQuoted(NameOf(focused)), QString());
    record->GetDT(QString::number(DTRowKey(*form_.FTV->grid(), focused).ID), form_.TP, true, false);
}

// One request deletes them all; the record window stays hidden.
void TSVDTsCommands::DeleteDocumentTypeClick()
{
    // The types are collected before the question is asked, so the request covers exactly the ones
    // the user was asked about, even if checks or focus change while the dialog is open.
    const std::optional<TypesAtHand> types = TypesToChange();
    if (!types)
        return;
    // With two types checked the question reads "Delete Selected Document Types (2 Selected
    // Items)?". With none checked, the focused type is named instead.
    const QString items = QString::number(types->Checked) + QStringLiteral(" Selected Item") + types->Plural;
    const QString name = SingleQuoted(NameOf(FocusedDocumentType()));
    const QString question = types->Checked > 0 ? QStringLiteral("Delete Selected Document Type") + types->Plural +
                                                      QStringLiteral(" (") + items + QStringLiteral(")?")
                                                : QStringLiteral("Delete Document Type ") + name + u'?';
    if (!platform::Dialogs::askYesNo(question, &form_))
        return;
    const QString activeMsg = types->Checked > 0 ? QStringLiteral("Deleting Selected Document Type") + types->Plural +
                                                       QStringLiteral(" (") + items +
                                                       QStringLiteral(") - Waiting on Reply...")
                                                 : QStringLiteral("Deleting ") + name +
                                                       QStringLiteral(" - Waiting On Reply...");
    TSVDT* record = NewRecordWindow(QStringLiteral("Delete Document Type"), activeMsg);
    // All IDs travel as one comma text. The rows stay in the tree until RecordChanged gets the
    // reply, which it reads as a list of deleted IDs.
    record->DeleteDT(WriteCommaText(types->IDs), form_.TP, false, false);
}

void TSVDTsCommands::CopyDocumentTypeClick()
{
    const QModelIndex focused = FocusedDocumentType();
    if (!HasConfigurationRight() || !focused.isValid())
        return;
    const TreeGridModel& grid = *form_.FTV->grid();
    const QString id = QString::number(DTRowKey(grid, focused).ID);
    const QModelIndex parent = focused.parent();
    TSVDTsRequest copy;
    copy.Method = TKWMethod::MethodCopyDT;
    copy.MethodText = QStringLiteral("Copy DT");
    copy.ActiveMsg = QStringLiteral("Copying Document Type #") + id + QStringLiteral(" - Waiting On Reply...");
    // The copy is requested for the classification the original sits in, or "0" when the original
    // has no parent row. The reply reaches Created, which adds the new row.
    copy.PostParams = {id, parent.isValid() ? QString::number(DTRowKey(grid, parent).ID) : QStringLiteral("0")};
    form_.SendCommand(copy);
}

void TSVDTsCommands::CVDocDefaultStatusClick(bool CampusVue)
{
    SetTypesFlag(QStringLiteral("Hopperly CV Doc Default Status"),
                 CampusVue ? QStringLiteral("Apply CampusVue") : QStringLiteral("Apply Tutorvale"),
                 TKWMethod::MethodModifyDT_CV_DS_HY_CVDoc_Mode, QStringLiteral("Modify DT CV_DS_HY_CVDoc_Mode"),
                 QStringLiteral("CV_DS_HY_CVDoc_Mode"), CampusVue ? QStringLiteral("1") : QStringLiteral("0"));
}

// The value is whether the types are left out of the check-in's list.
void TSVDTsCommands::ActiveStatusClick(bool Disabled)
{
    SetTypesFlag(QStringLiteral("Active Status"), Disabled ? QStringLiteral("Disabled") : QStringLiteral("Enabled"),
                 TKWMethod::MethodModifyDT_EF_Exclude, QStringLiteral("Modify DT EF_Exclude"),
                 QStringLiteral("EF_Exclude"), Disabled ? QStringLiteral("1") : QStringLiteral("0"));
}

// The new value travels in a request header, such as "EF_Exclude: 1", and the IDs as post
// parameters, so one request covers all the types. For a single type the question reads "Set
// Active Status of Document Type 'Memo' to 'Disabled'?". Once the reply arrives, Replied clears
// the checks of the types it lists.
void TSVDTsCommands::SetTypesFlag(const QString& Setting, const QString& Label, TKWMethod Method,
                                  const QString& MethodText, const QString& Header, const QString& Value)
{
    const std::optional<TypesAtHand> types = TypesToChange();
    if (!types)
        return;
    const QString change = Setting + QStringLiteral(" of ") + types->Named + QStringLiteral(" to ") + SingleQuoted(Label);
    TSVDTsRequest request;
    request.Method = Method;
    request.MethodText = MethodText;
    request.ActiveMsg = QStringLiteral("Modifying ") + change + QStringLiteral(" - Waiting On Reply...");
    request.RequestHeaders = {Header + QStringLiteral(": ") + Value};
    request.PostParams = types->IDs;
    if (platform::Dialogs::askYesNo(QStringLiteral("Set ") + change + u'?', &form_))
        form_.SendCommand(request);
}

std::optional<QString> TSVDTsCommands::AskClassification(const QString& Caption, const QString& Text)
{
    // At most one of these dialogs is left open: a second command closes the first, whose exec
    // then returns and ends its own call.
    if (classificationDialog_)
        classificationDialog_->close();
    // The local pointer is kept beside the member because a later call may set
    // classificationDialog_ to its own dialog while this one is still in exec. Being a QPointer,
    // it turns null if the dialog is destroyed meanwhile.
    QPointer<TClassificationFrm> dialog = new TClassificationFrm(&form_);
    classificationDialog_ = dialog;
    dialog->setWindowTitle(Caption);
    dialog->NameTxt->setText(Text);
    const int result = dialog->exec();
    // Closed from elsewhere while it waited: nothing was entered.
    if (!dialog)
        return std::nullopt;
    const QString entered = dialog->NameTxt->text();
    delete dialog;
    // Text made of spaces counts as empty, but accepted text is returned with its outer spaces;
    // callers that do not want them trim it.
    if (result != mrOk || entered.trimmed().isEmpty())
        return std::nullopt;
    return entered;
}

// A classification under the pointer takes the new one; anywhere else it goes to the top level.
void TSVDTsCommands::ClassificationsCreateClick()
{
    if (!HasConfigurationRight())
        return;
    // Read before the dialog opens, because a preparation while it waits could point popupRow_ at
    // another row.
    const QString parent = PopupClassificationID();
    const std::optional<QString> name = AskClassification(QStringLiteral("Classification - Name"), QString());
    if (!name)
        return;
    form_.SendCommand({.Method = TKWMethod::MethodCreateClassification, .PostParams = {parent, *name}});
}

void TSVDTsCommands::ClassificationsModifyNameClick()
{
    const QModelIndex row = PopupRow();
    if (!HasConfigurationRight() || !popupRow_ || popupRow_->Kind != TSVDTRowKind::Classification || !row.isValid())
        return;
    // Taken from popupRow_ before the dialog, which may stay open while the remembered row
    // changes.
    const QString id = QString::number(popupRow_->ID);
    const std::optional<QString> name = AskClassification(QStringLiteral("Classification - Name"), NameOf(row));
    if (!name)
        return;
    // The parameters are ID, name and module ID, and the one not being changed goes empty.
    // ClassificationModified reads the reply in the same order.
    form_.SendCommand({.Method = TKWMethod::MethodModifyClassification, .PostParams = {id, name->trimmed(), QString()}});
}

// -1 is the server's "none", so it is refused as a number is that does not read.
void TSVDTsCommands::ClassificationsModifyModuleIDClick()
{
    const QModelIndex row = PopupRow();
    if (!HasConfigurationRight() || !popupRow_ || popupRow_->Kind != TSVDTRowKind::Classification || !row.isValid())
        return;
    const QString id = QString::number(popupRow_->ID);
    // The grid keeps a classification's module ID in the row's state index, which
    // ClassificationModified updates.
    const QString stored = QString::number(form_.FTV->grid()->row(row).stateIndex);
    // Asks until the number is accepted or the user cancels, starting again from the stored value
    // and not from the refused text. " 42 " is sent as 42; "4x", -1 and a number too large for an
    // int bring the message and another round.
    for (;;) {
        const std::optional<QString> text = AskClassification(QStringLiteral("Classification - Module ID"), stored);
        if (!text)
            return;
        const QString moduleID = text->trimmed();
        bool number = false;
        const int value = moduleID.toInt(&number);
        if (number && value != -1) {
            form_.SendCommand({.Method = TKWMethod::MethodModifyClassification, .PostParams = {id, QString(), moduleID}});
            return;
        }
        platform::Dialogs::tell(platform::DialogIcon::Information, moduleID + QStringLiteral(" is not a valid integer"),
                                &form_);
    }
}

void TSVDTsCommands::ClassificationsDeleteClick()
{
    const QModelIndex row = PopupRow();
    if (!HasConfigurationRight() || !popupRow_ || popupRow_->Kind != TSVDTRowKind::Classification || !row.isValid())
        return;
    const QString id = QString::number(popupRow_->ID);
    if (platform::Dialogs::askYesNo(QStringLiteral("Delete Classification ") + SingleQuoted(NameOf(row)) + u'?', &form_))
        form_.SendCommand({.Method = TKWMethod::MethodDeleteClassification, .PostParams = {id}});
}

void TSVDTsCommands::ExportDTsClick()
{
    if (!HasConfigurationRight())
        return;
    const QString path = ChooseCSVExportFile(&form_, QStringLiteral("Export Document Types to CSV..."),
                                             QStringLiteral("CSV Document (*.csv)"), ExportFilename);
    if (path.isEmpty())
        return;
    // Kept for two uses: WriteExport writes to this path when the reply arrives, and the next
    // export passes it to the file dialog.
    ExportFilename = path;
    form_.SendCommand({.Method = TKWMethod::MethodExportDTsByClassifications,
                       .ActiveMsg = QStringLiteral("Requesting Document Types - Waiting On Reply...")});
}

// A row goes where its classification's rows are loaded; under a classification not loaded yet it
// arrives with the rest of them when that is expanded (the placeholder stands for them), and
// while that expansion is on its way it takes the placeholder's place.
QModelIndex TSVDTsCommands::AddRow(const QString& ParentID, const TSVDTRowKey& Key, const QStringList& Cells)
{
    TreeGridModel* grid = form_.FTV->grid();
    QModelIndex parent;
    // "0" means the top level, and so does a text that is no number, since toLongLong yields 0 for
    // it. An ID whose classification is not in the tree adds nothing and returns an invalid index.
    if (ParentID.toLongLong() != 0) {
        parent = FindDTRow(*grid, {TSVDTRowKind::Classification, ParentID.toLongLong()});
        if (!parent.isValid())
            return {};
    }
    QModelIndex row;
    // A parent with a placeholder that is not expanded matches neither branch, so row stays
    // invalid. Callers must take that as "not shown yet", not as a failure.
    if (!parent.isValid() || !grid->hasPlaceholder(parent))
        row = grid->addRow(parent, DTGridTag(Key), Cells);
    else if (form_.FTV->isExpanded(parent))
        row = grid->addExpansionRow(parent, DTGridTag(Key), Cells);
    // A new classification starts with a placeholder, so it can be expanded and its rows are asked
    // for at that point.
    if (row.isValid() && Key.Kind == TSVDTRowKind::Classification) {
        grid->setImageIndex(row, kClassificationImage);
        grid->addPlaceholder(row);
    }
    return row;
}

void TSVDTsCommands::RecordChanged(const QString& ResponseText, const QStringList&, int ID, TSVAction Action)
{
    // Doubled single quotes are reduced before the fields are split, so O''Brien is shown as
    // O'Brien.
    const QStringList fields = ReadCommaText(QString(ResponseText).replace(QStringLiteral("''"), QStringLiteral("'")));
    // The meaning of the fields depends on the action: parent ID, new ID and name for a create,
    // the name first for a modify, and a list of IDs for a delete. This value therefore counts for
    // a create alone, and the check below guarantees it is set where it is dereferenced.
    const std::optional<qint64> created = NewRecordID(fields.value(1));
    if (Action == TSVAction::ActionCreate && !created) {
        ShowNoNewRecord(&form_, ID);
        return;
    }
    TreeGridModel* grid = form_.FTV->grid();
    std::optional<TSVDTRowKey> changed;
    grid->beginBatch();
    switch (Action) {
    case TSVAction::ActionCreate: {
        const TSVDTRowKey key{TSVDTRowKind::DocumentType, *created};
        // When the parent's rows are not loaded, no row is added, changed stays empty and the
        // focus remains where it was.
        if (AddRow(fields.value(0), key, {QStringLiteral("0"), fields.value(2)}).isValid())
            changed = key;
        break;
    }
    case TSVAction::ActionModify:
        if (const QModelIndex row = FindDTRow(*grid, {TSVDTRowKind::DocumentType, ID}); row.isValid()) {
            grid->setCell(row, kDTNameColumn, fields.value(0));
            changed = DTRowKey(*grid, row);
        }
        break;
    case TSVAction::ActionDelete:
        // Deleted types that are not in the tree at the moment are passed over.
        for (const QString& id : fields) {
            if (const QModelIndex row = FindDTRow(*grid, {TSVDTRowKind::DocumentType, id.toLongLong()}); row.isValid())
                grid->removeRow(row);
        }
        break;
    case TSVAction::ActionView:
    case TSVAction::ActionGetFile:
        break;
    }
    grid->endBatch();
    // The row is found again by key after the batch has ended, instead of relying on an index
    // taken while the grid was being changed.
    if (changed)
        form_.FTV->setCurrentIndex(FindDTRow(*grid, *changed));
}

// The tree changes here, on the reply, and not when a request is sent, so a command that gets no
// reply leaves the rows as they were. False leaves the method to the caller.
bool TSVDTsCommands::Replied(TKWMethod Method, const QString& ResponseText, int ID)
{
    const QStringList fields = ReadCommaText(ResponseText);
    TreeGridModel* grid = form_.FTV->grid();
    switch (Method) {
    case TKWMethod::MethodCreateClassification:
        Created(fields, TSVDTRowKind::Classification, ID);
        return true;
    case TKWMethod::MethodCopyDT:
        Created(fields, TSVDTRowKind::DocumentType, ID);
        return true;
    case TKWMethod::MethodModifyClassification:
        ClassificationModified(fields);
        return true;
    case TKWMethod::MethodDeleteClassification:
        grid->removeRow(FindDTRow(*grid, {TSVDTRowKind::Classification, fields.value(0).toLongLong()}));
        return true;
    case TKWMethod::MethodMoveClassification:
        Moved(fields, TSVDTRowKind::Classification);
        return true;
    case TKWMethod::MethodMoveDT:
        Moved(fields, TSVDTRowKind::DocumentType);
        return true;
    case TKWMethod::MethodModifyDT_CV_DS_HY_CVDoc_Mode:
    case TKWMethod::MethodModifyDT_EF_Exclude:
        // The types changed are unchecked so that the next command does not take them again. Their
        // cells stay as they are.
        grid->beginBatch();
        for (const QString& id : fields)
            grid->setChecked(FindDTRow(*grid, {TSVDTRowKind::DocumentType, id.toLongLong()}), false);
        grid->endBatch();
        return true;
    case TKWMethod::MethodExportDTsByClassifications:
        // The export is a list reply with its own format, so it gets the raw text and not the
        // fields split above.
        WriteExport(ResponseText);
        return true;
    default:
        return false;
    }
}

// Reads the same three fields as a create in RecordChanged, but leaves the focus alone.
void TSVDTsCommands::Created(const QStringList& Fields, TSVDTRowKind Kind, int ID)
{
    const std::optional<qint64> created = NewRecordID(Fields.value(1));
    if (!created) {
        ShowNoNewRecord(&form_, ID);
        return;
    }
    AddRow(Fields.value(0), {Kind, *created}, {QStringLiteral("0"), Fields.value(2)});
}

void TSVDTsCommands::ClassificationModified(const QStringList& Fields)
{
    TreeGridModel* grid = form_.FTV->grid();
    const QModelIndex row = FindDTRow(*grid, {TSVDTRowKind::Classification, Fields.value(0).toLongLong()});
    if (!row.isValid())
        return;
    // An empty field means "not changed". The fields 7, empty, 42 set the module ID and keep the
    // name; 7, Forms, empty rename the row, and the empty text fails toInt, so the module ID
    // stays.
    if (!Fields.value(1).isEmpty())
        grid->setCell(row, kDTNameColumn, Fields.value(1));
    bool number = false;
    const int moduleID = Fields.value(2).toInt(&number);
    if (number && moduleID >= 0)
        grid->setStateIndex(row, moduleID);
}

// A classification left without rows gets a placeholder and folds, so expanding it asks again. A
// destination whose rows were never loaded brings the moved row with them.
void TSVDTsCommands::Moved(const QStringList& Fields, TSVDTRowKind Kind)
{
    TreeGridModel* grid = form_.FTV->grid();
    const QModelIndex moved = FindDTRow(*grid, {Kind, Fields.value(0).toLongLong()});
    if (!moved.isValid())
        return;
    const qint64 destinationID = Fields.value(1).toLongLong();
    const QModelIndex destination =
        destinationID != 0 ? FindDTRow(*grid, {TSVDTRowKind::Classification, destinationID}) : QModelIndex();
    const QModelIndex oldParent = moved.parent();
    // A destination that is not in the tree must not pass for the top level: its index is invalid,
    // just like the parent of a top-level row, and comparing the two alone would call them equal.
    // Hence the separate tests of destinationID and isValid.
    const bool sameParent = destinationID == 0 ? !oldParent.isValid() : destination.isValid() && destination == oldParent;
    // Handled before the emptying step below, which would otherwise fold a classification whose
    // single row is put back into it.
    if (sameParent) {
        grid->moveRow(moved, oldParent);
        return;
    }
    // A count of 1 is the moved row itself, so this has to be tested while that row is still in
    // place.
    if (oldParent.isValid() && grid->rowCount(oldParent) == 1) {
        grid->addPlaceholder(oldParent);
        form_.FTV->collapse(oldParent);
    }
    // With a destination that has not been loaded or is not in the tree, the row is removed, as
    // there is no loaded place to show it.
    if (destinationID == 0)
        grid->moveRow(moved, {});
    else if (destination.isValid() && !grid->hasPlaceholder(destination))
        grid->moveRow(moved, destination);
    else
        grid->removeRow(moved);
}

// Each row's first value is the type's ID, which stays out of the file.
void TSVDTsCommands::WriteExport(const QString& ResponseText)
{
    QList<QStringList> rows;
    const ListReply reply = ReadListReply(ResponseText);
    rows.reserve(reply.size());
    for (const ListReplyRow& row : reply)
        rows.append(row.toStringList(1));
    // Success is reported only once the file has been written.
    if (WriteCSVExport(&form_, ExportFilename, rows))
        ReportCSVExport(&form_, ExportFilename);
}

// Only an administrator drags, and only in the tree of classifications.
void TSVDTsCommands::BeginDrag(const QModelIndex& Row)
{
    const TreeGridModel& grid = *form_.FTV->grid();
    const bool movable = Row.isValid() && !grid.isPlaceholder(Row) && HasConfigurationRight() &&
                         form_.GroupByClassificationsChk->isChecked();
    // A row that cannot be moved also clears what an earlier drag left, so dragRow_ describes the
    // latest press.
    dragRow_ = movable ? std::optional(DTRowKey(grid, Row.siblingAtColumn(0))) : std::nullopt;
}

void TSVDTsCommands::EndDrag()
{
    // Both halves of the state end together: the row remembered here and the drag helper's own.
    dragRow_.reset();
    drag_->End();
}

// A classification takes what is dropped on it; any other row stands for its classification;
// below the last row is the top level.
void TSVDTsCommands::Drop(const QModelIndex& Target)
{
    // Copied first, because EndDrag clears dragRow_. The drag is over before any question appears,
    // whatever the user answers.
    const std::optional<TSVDTRowKey> dragged = dragRow_;
    EndDrag();
    TreeGridModel* grid = form_.FTV->grid();
    const QModelIndex source = dragged ? FindDTRow(*grid, *dragged) : QModelIndex();
    // The right and the grouping are tested again here, since either may differ from what
    // BeginDrag saw; the source may also have left the tree meanwhile.
    if (!source.isValid() || !HasConfigurationRight() || !form_.GroupByClassificationsChk->isChecked())
        return;
    // A placeholder stands for the classification it sits under. Column 0 is needed so that the
    // comparison with source holds whichever cell the drop hit.
    QModelIndex target = Target.isValid() && grid->isPlaceholder(Target) ? Target.parent() : Target;
    target = target.siblingAtColumn(0);
    if (target == source)
        return;
    QModelIndex destination;
    // Dropping on a document type inside classification 7 moves into 7. On a document type at the
    // top level the parent is invalid, which means the root.
    if (target.isValid())
        destination = DTRowKey(*grid, target).Kind == TSVDTRowKind::Classification ? target : target.parent();
    const QString name = SingleQuoted(NameOf(source));
    const QString kind = KindWord(dragged->Kind);
    if (dragged->Kind == TSVDTRowKind::Classification) {
        // Climbs from the target to the root looking for the dragged classification. If A holds B
        // and B holds C, dropping A on C meets B and then A, and is refused. The walk can start at
        // the parent because a drop on the source itself has already returned.
        for (QModelIndex above = target.parent(); above.isValid(); above = above.parent()) {
            if (above == source) {
                platform::Dialogs::tell(platform::DialogIcon::Information,
                                        QStringLiteral("The Classification ") + name +
                                            QStringLiteral(" cannot be moved into one of its constituent Classifications."),
                                        &form_);
                return;
            }
        }
    }
    const QString destinationName = SingleQuoted(NameOf(destination));
    const QString where = destination.isValid() ? QStringLiteral("into Classification ") + destinationName
                                                : QStringLiteral("to Root");
    TSVDTsRequest move;
    move.Method = dragged->Kind == TSVDTRowKind::Classification ? TKWMethod::MethodMoveClassification
                                                                 : TKWMethod::MethodMoveDT;
    move.ActiveMsg = QStringLiteral("Moving ") + kind + u' ' + name + QStringLiteral(" to ") +
                     (destination.isValid() ? destinationName : QStringLiteral("Root"));
    // The IDs are the rows' own, so a type and a classification may share a number; the method
    // tells the server which kind is meant. The request is complete before the question, so no
    // index is used after the dialog, and the row itself moves when the reply reaches Moved.
    move.PostParams = {QString::number(dragged->ID),
                       destination.isValid() ? QString::number(DTRowKey(*grid, destination).ID) : QStringLiteral("0")};
    if (platform::Dialogs::askYesNo(QStringLiteral("Move the ") + kind + u' ' + name + u' ' + where + u'?', &form_))
        form_.SendCommand(move);
}
