/*
 * Runs the list window of user-defined fields on top of the family's list window. The constructor
 * adds a lookup-set command to the inherited popup, then swaps the inherited create, modify,
 * double-click and popup connections for handlers of its own. A command builds a record window,
 * wires its completion to UDFChanged and starts it on this window's TP; the result comes back
 * later through that callback and updates the grid. Cells keep the raw format codes and values, so
 * decisions read the codes while the display functions change only what is painted.
 */
#include "SVUDFsUI.h"

#include "CommaText.h"
#include "SVSessionRights.h"
#include "SVTP.h"
#include "SVUDF.h"
#include "SVUDFLUS.h"
#include "TreeGridView.h"

#include <QKeyEvent>
#include <QMenu>

namespace {

// Column 0 is the check column and column 1 the name, so the format starts at 2. UDFChanged writes
// by these same positions.
constexpr int kFormatColumn = 2;
constexpr int kMinColumn = 3;
constexpr int kMaxColumn = 4;
constexpr int kDefaultColumn = 5;

// The codes are strings because they are compared with the cell text as stored, not with the
// caption shown for it.
const QString kIntegerFormat = QStringLiteral("1");
const QString kBooleanFormat = QStringLiteral("3");
const QString kLookupSetFormat = QStringLiteral("4");

}  // namespace

TSVUDFsUIFrm::TSVUDFsUIFrm() : TSVListUIFrm(UDFFamily())
{
    PUMCreate->setObjectName(QStringLiteral("PUMCreateUserDefinedField"));
    PUMModify->setObjectName(QStringLiteral("PUMModifyUserDefinedField"));
    PUMDelete->setObjectName(QStringLiteral("PUMDeleteUserDefinedField"));
    PUMCreateUserDefinedFieldLUS = new QAction(QStringLiteral("C&reate User-Defined Field Lookup Set"), PUM);
    PUMCreateUserDefinedFieldLUS->setObjectName(QStringLiteral("PUMCreateUserDefinedFieldLUS"));
    // Inserting before Modify keeps the two create commands together instead of putting the new
    // one at the end of the menu.
    PUM->insertAction(PUMModify, PUMCreateUserDefinedFieldLUS);
    connect(PUMCreateUserDefinedFieldLUS, &QAction::triggered, this, &TSVUDFsUIFrm::CreateUDFLUSClick);
    // The base constructor has finished by now, so connections it made exist and can be replaced.
    RewirePopup();
    StyleColumns();
}

// Create and modify open the editor that fits the row and report to this window's own handler;
// the family's delete serves fields and lookup sets alike.
void TSVUDFsUIFrm::RewirePopup()
{
    // A null slot drops every connection from this signal to this window, whichever handler it
    // ran. Without that, one click would run an inherited handler as well as the one connected
    // below. Connections to other receivers stay.
    disconnect(PUMCreate, &QAction::triggered, this, nullptr);
    disconnect(PUMModify, &QAction::triggered, this, nullptr);
    connect(PUMCreate, &QAction::triggered, this, &TSVUDFsUIFrm::CreateUDFClick);
    connect(PUMModify, &QAction::triggered, this, &TSVUDFsUIFrm::ModifyUDFClick);
    disconnect(FTV, &QTreeView::doubleClicked, this, nullptr);
    connect(FTV, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            ModifyUDFClick();
    });
    disconnect(FTV, &TreeGridView::popupRequested, this, nullptr);
    // The items are brought up to date before the menu opens, because their visibility depends on
    // the focused row and the user's rights at that moment.
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        UpdateUDFPopup();
        PUM->popup(where);
    });
}

void StyleUDFColumns(TreeGridModel* grid)
{
    // Only the painted text changes here; the cell keeps its code. A row with format "3" and
    // default "1" shows "Yes", and any other default, an empty one included, shows "No". The check
    // column returns no text at all.
    grid->setDisplayText([](const TreeGridRow& row, int column) {
        if (column == kFormatColumn)
            return UDFFormatCaption(row.cell(kFormatColumn));
        if (column == kDefaultColumn && row.cell(kFormatColumn) == kBooleanFormat)
            return row.cell(kDefaultColumn) == u"1" ? QStringLiteral("Yes") : QStringLiteral("No");
        return column == 0 ? QString() : row.cell(column);
    });
    // Minimum and maximum stay plain only for format "1"; a Boolean row, format "3", gets the grey
    // in columns 3 and 4.
    grid->setCellStyle([](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        if (column == 0)
            style.background = Qt::white;
        else if ((column == kMinColumn || column == kMaxColumn) && row.cell(kFormatColumn) != kIntegerFormat)
            style.background = QColor(250, 250, 250);
    });
}

void TSVUDFsUIFrm::StyleColumns()
{
    StyleUDFColumns(FTV->grid());
}

TSVRecord* TSVUDFsUIFrm::NewRecord()
{
    return new TSVUDF(this);
}

// Lookup-set mode widens modifying only; both create commands ask for the configuration right
// alone.
bool TSVUDFsUIFrm::MayModify() const
{
    return HasConfigurationRight() || LookupSetMode;
}

void TSVUDFsUIFrm::UpdateUDFPopup()
{
    // The family's update runs first so that the visibility set below for Modify has the last
    // word.
    UpdatePopup();
    PUMCreateUserDefinedFieldLUS->setVisible(HasConfigurationRight());
    PUMModify->setVisible(MayModify() && FTV->currentIndex().isValid());
}

// A template because the two record types are set up through members of the same names. The
// callback holds this window by plain pointer, so a record must not complete after the window is
// gone.
template <typename Record>
void TSVUDFsUIFrm::Wire(Record* record, const QString& Caption, const QString& KeySuffix)
{
    record->OnComplete = [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
        UDFChanged(text, headers, id, action);
    };
    record->UI.Position.StayOnTop = true;
    record->UI.Caption = Caption;
    record->UI.Parent.IdleMsg.clear();
    // The suffix differs between fields and lookup sets, which gives each kind of editor its own
    // settings key.
    record->UI.Settings.RegKeyPath = ApplicationKey(objectName(), KeySuffix);
}

TSVUDF* TSVUDFsUIFrm::NewUDF(const QString& Caption)
{
    auto* record = new TSVUDF(this);
    Wire(record, Caption, QStringLiteral("UDF"));
    return record;
}

TSVUDFLUS* TSVUDFsUIFrm::NewUDFLUS(const QString& Caption)
{
    auto* record = new TSVUDFLUS(this);
    Wire(record, Caption, QStringLiteral("UDFLUS"));
    return record;
}

// Every command checks the right itself: a key or a double click reaches it without the menu.
void TSVUDFsUIFrm::CreateUDFClick()
{
    if (!HasConfigurationRight())
        return;
    TSVUDF* record = NewUDF(QStringLiteral("Create User-Defined Field"));
    record->UI.Parent.ActiveMsg = QStringLiteral("Creating User-Defined Field - Waiting On Reply...");
    record->CreateUDF(TP, true, false);
}

void TSVUDFsUIFrm::CreateUDFLUSClick()
{
    if (!HasConfigurationRight())
        return;
    TSVUDFLUS* record = NewUDFLUS(QStringLiteral("Create User-Defined Field Lookup Set"));
    record->UI.Parent.ActiveMsg = QStringLiteral("Creating User-Defined Field Lookup Set - Waiting On Reply...");
    record->CreateUDFLUS(TP, true, false);
}

// Chooses the editor by the format code of the focused row: "4" goes to the lookup-set editor,
// everything else to the field editor. The row's tag is the record's ID, the same number
// UDFChanged later uses to find the row again.
void TSVUDFsUIFrm::ModifyUDFClick()
{
    const QModelIndex focused = FTV->currentIndex();
    if (!MayModify() || !focused.isValid())
        return;
    const TreeGridModel* grid = FTV->grid();
    const QString tag = QString::number(grid->tag(focused));
    if (grid->cell(focused, kFormatColumn) == kLookupSetFormat) {
        TSVUDFLUS* record = NewUDFLUS(QStringLiteral("Modify User-Defined Field Lookup Set"));
        record->UI.Parent.ActiveMsg =
            QStringLiteral("Modifying User-Defined Field Lookup Set - Waiting On Reply...");
        record->GetUDFLUS(tag, TP, true, false);
        return;
    }
    TSVUDF* record = NewUDF(QStringLiteral("Modify '") + grid->cell(focused, 1) + QStringLiteral("'"));
    record->GetUDF(tag, TP, true, false);
}

// Any action but a modify is passed to the family's handler. A modify changes the existing row in
// place, leaving the format cell as it was.
void TSVUDFsUIFrm::UDFChanged(const QString& ResponseText, const QStringList& ResponseHeaders, int ID,
                              TSVAction Action)
{
    if (Action != TSVAction::ActionModify) {
        RecordChanged(ResponseText, ResponseHeaders, ID, Action);
        return;
    }
    // Doubled single quotes become single before the text is split. A reply of O''Neil,1,9,5 gives
    // O'Neil, 1, 9 and 5, which go to columns 1, 3, 4 and 5.
    const QStringList fields = ReadCommaText(QString(ResponseText).replace(QStringLiteral("''"), QStringLiteral("'")));
    TreeGridModel* grid = FTV->grid();
    const QModelIndex row = grid->find(ID);
    // The record may no longer be listed when its reply arrives; then there is nothing to update.
    if (!row.isValid())
        return;
    grid->beginBatch();
    // value() yields an empty string for a missing field, so a short reply blanks the cell instead
    // of reading past the end of the list.
    grid->setCell(row, 1, fields.value(0));
    grid->setCell(row, kMinColumn, fields.value(1));
    grid->setCell(row, kMaxColumn, fields.value(2));
    grid->setCell(row, kDefaultColumn, fields.value(3));
    grid->endBatch();
    // The row is looked up again because an index taken before the model changed should not be
    // relied on afterwards.
    FTV->setCurrentIndex(grid->find(ID));
}

// Enter and Ctrl+N open this list's editors; every other key is the family's.
bool TSVUDFsUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTV && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad arrives with the keypad modifier set; masking it out lets
        // that key pass the comparison with no modifiers.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && modifiers == Qt::NoModifier) {
            // The visibility of Modify serves as the test for whether a row may be opened, so it
            // has to be refreshed before it is read.
            UpdateUDFPopup();
            if (PUMModify->isVisible())
                ModifyUDFClick();
            // Enter is consumed even when nothing may be opened, so the family's handler does not
            // act on it.
            return true;
        }
        if (key->key() == Qt::Key_N && modifiers == Qt::ControlModifier) {
            CreateUDFClick();
            return true;
        }
    }
    return TSVListUIFrm::eventFilter(watched, event);
}
