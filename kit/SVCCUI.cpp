/*
 * Lists the grid's columns that are not fixed, each with a check box, and applies every change to
 * the grid at once, so closing the window has nothing left to apply or undo. FillList rebuilds the
 * rows from the grid's header when the window shows and after a move; each row stores its column's
 * visual position, by which ApplyCheck and MoveSelected find the column again. Check box clicks,
 * the menu and the shortcut keys all change a row's check state, and the itemChanged signal this
 * raises leads to ApplyCheck. Settings, Position and FTV must be set before the window shows.
 */
#include "SVCCUI.h"

#include "SVSpinButton.h"
#include "SVTKWPlacement.h"
#include "SVTKWRegistry.h"
#include "TreeGridView.h"


#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultWidth = 305;
constexpr int kDefaultHeight = 244;
// The modal results of the window framework.
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;
// The row's data that holds its column's place in the grid's column order.
constexpr int kColumnPositionRole = Qt::UserRole + 1;

}  // namespace

TSVCCUIFrm::TSVCCUIFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SVCCUIFrm"));
    setWindowTitle(QStringLiteral("Customize Columns"));
    CreateControls();
    resize(297, 437);
}

void TSVCCUIFrm::CreateControls()
{
    LV = new QTreeWidget(this);
    LV->setObjectName(QStringLiteral("LV"));
    LV->setColumnCount(2);
    LV->setHeaderLabels({QStringLiteral("Visible"), QStringLiteral("Column")});
    LV->setColumnWidth(1, 210);
    LV->header()->setSectionsClickable(false);
    LV->setRootIsDecorated(false);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Keys reach the list itself but mouse presses reach its viewport, so eventFilter has to watch
    // both.
    LV->installEventFilter(this);
    LV->viewport()->installEventFilter(this);
    connect(LV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { ApplyCheck(item); });

    UD = new QWidget(this);
    UD->setObjectName(QStringLiteral("UD"));
    const TSVUpDownArrows arrows = AddUpDownArrows(UD, QStringLiteral("UpBtn"), QStringLiteral("DownBtn"));
    UpBtn = arrows.UpBtn;
    DownBtn = arrows.DownBtn;
    for (QToolButton* button : {UpBtn, DownBtn})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(UpBtn, &QToolButton::clicked, this, &TSVCCUIFrm::MoveUpClick);
    connect(DownBtn, &QToolButton::clicked, this, &TSVCCUIFrm::MoveDownClick);

    DoneBtn = new QPushButton(QStringLiteral("&Done"), this);
    DoneBtn->setObjectName(QStringLiteral("DoneBtn"));
    DoneBtn->setDefault(true);
    connect(DoneBtn, &QPushButton::clicked, this, [this] { done(kResultOk); });

    PUM = new QMenu(this);
    PUM->setObjectName(QStringLiteral("PUM"));
    const auto addItem = [this](const char* name, const QString& caption, void (TSVCCUIFrm::*click)()) {
        QAction* item = PUM->addAction(caption, this, click);
        item->setObjectName(QString::fromLatin1(name));
    };
    // The shortcuts in these captions are plain text; eventFilter handles the keys, so the two
    // must be changed together.
    addItem("PUMSelectAll", QStringLiteral("&Select All (Ctrl+A)"), &TSVCCUIFrm::SelectAllClick);
    addItem("PUMDeselectAll", QStringLiteral("D&eselect All (Ctrl+E)"), &TSVCCUIFrm::DeselectAllClick);
    addItem("PUMInvertSelection", QStringLiteral("&Invert Selection (Ctrl+I)"), &TSVCCUIFrm::InvertSelectionClick);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(LV, 1);
    listRow->addWidget(UD);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(DoneBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(listRow, 1);
    layout->addLayout(buttons);
}

void TSVCCUIFrm::setVisible(bool visible)
{
    // Changing the flag of a visible window hides it, so it is set before the window shows.
    if (visible && !isVisible())
        setWindowFlag(Qt::WindowStaysOnTopHint, Position.StayOnTop);
    QDialog::setVisible(visible);
}

void TSVCCUIFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed before the list is filled; the focus then goes to the list because its shortcut keys
    // work only while it has it.
    PlaceForm();
    FillList();
    LV->setFocus();
    SelectRow(0);
}

void TSVCCUIFrm::PlaceForm()
{
    // A restored placement wins; the caller's Position counts when nothing is remembered or the
    // restore returns false.
    if (!(Remembers() && RestorePlacement()))
        PositionForm(this, Position.Parent, Position.Style, Position.Left, Position.Top, Position.StayOnTop);
}

bool TSVCCUIFrm::RestorePlacement()
{
    return RestoreFormPlacement(this, RegKeyRootToHKey(Settings.RegKeyRoot), Settings.RegKeyPath,
                                QSize(kDefaultWidth, kDefaultHeight));
}

void TSVCCUIFrm::SavePlacement()
{
    SaveFormPlacement(this, RegKeyRootToHKey(Settings.RegKeyRoot), Settings.RegKeyPath);
}

void TSVCCUIFrm::FillList()
{
    // Building a row raises itemChanged before the row is complete. Without this flag, setText
    // would reach ApplyCheck with no position and no check state stored, which read as position 0
    // and unchecked, and the grid's first column would be hidden. The guard clears the flag on the
    // early return too.
    filling_ = true;
    const auto doneFilling = qScopeGuard([this] { filling_ = false; });
    LV->clear();
    if (!FTV)
        return;
    const QHeaderView* header = FTV->header();
    TreeGridModel* grid = FTV->grid();
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (grid->isFixedColumn(column))
            continue;
        const QString caption = grid->columnCaption(column);
        auto* item = new QTreeWidgetItem(LV);
        item->setText(1, caption.isEmpty() ? QStringLiteral("Selected") : caption);
        // This is the visual position, not the row number: with a fixed column at position 0, the
        // first row holds 1.
        item->setData(0, kColumnPositionRole, position);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, FTV->isColumnVisible(column) ? Qt::Checked : Qt::Unchecked);
    }
}

void TSVCCUIFrm::SelectRow(int row)
{
    // Null when there is no such row, so an empty list is left alone.
    QTreeWidgetItem* item = LV->topLevelItem(row);
    if (!item)
        return;
    LV->setCurrentItem(item);
    LV->scrollToItem(item);
}

void TSVCCUIFrm::ApplyCheck(QTreeWidgetItem* item)
{
    if (filling_ || !FTV)
        return;
    // The stored position is right only while the header keeps its order, so code that moves
    // columns must refill the list afterwards.
    const int column = FTV->header()->logicalIndex(item->data(0, kColumnPositionRole).toInt());
    FTV->setColumnVisible(column, item->checkState(0) == Qt::Checked);
}

void TSVCCUIFrm::SetAllChecks(const std::function<bool(bool)>& checkedAfter)
{
    for (int row = 0; row < LV->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = LV->topLevelItem(row);
        // A row whose state stays the same raises no signal, so only columns that really change
        // are passed to the grid.
        item->setCheckState(0, checkedAfter(item->checkState(0) == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
    }
}

void TSVCCUIFrm::SelectAllClick()
{
    SetAllChecks([](bool) { return true; });
}

void TSVCCUIFrm::DeselectAllClick()
{
    SetAllChecks([](bool) { return false; });
}

void TSVCCUIFrm::InvertSelectionClick()
{
    SetAllChecks([](bool checked) { return !checked; });
}

void TSVCCUIFrm::MoveUpClick() { MoveSelected(-1); }

void TSVCCUIFrm::MoveDownClick() { MoveSelected(1); }

void TSVCCUIFrm::MoveSelected(int step)
{
    // The list is cleared and refilled below; holding back repaints keeps that from being seen.
    LV->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { LV->setUpdatesEnabled(true); });
    const int row = LV->currentItem() ? LV->indexOfTopLevelItem(LV->currentItem()) : -1;
    const int neighbour = row + step;
    // The test of row is needed besides that of neighbour: with no current row, a step down gives
    // -1 + 1 = 0, which looks like a valid neighbour.
    if (!FTV || row < 0 || neighbour < 0 || neighbour >= LV->topLevelItemCount())
        return;
    QHeaderView* header = FTV->header();
    const int from = LV->topLevelItem(row)->data(0, kColumnPositionRole).toInt();
    const int to = LV->topLevelItem(neighbour)->data(0, kColumnPositionRole).toInt();
    // The logical index stays with the column through the swap, so it can find the column's row
    // again once FillList has replaced every item.
    const int moved = header->logicalIndex(from);
    // A swap leaves the columns between the two in place. With rows at positions 1 and 3 and a
    // fixed column at 2, the fixed one stays at 2, where moving a section would shift it.
    header->swapSections(from, to);
    FillList();
    for (int candidate = 0; candidate < LV->topLevelItemCount(); ++candidate)
        if (LV->topLevelItem(candidate)->data(0, kColumnPositionRole).toInt() == header->visualIndex(moved))
            SelectRow(candidate);
}

void TSVCCUIFrm::OpenPopup(const QPoint& globalPosition) { PUM->popup(globalPosition); }

bool TSVCCUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LV->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            OpenPopup(press->globalPosition().toPoint());
            // Swallowed, so a right click opens the menu without changing the current row.
            return true;
        }
    }
    // A context menu asked of the list itself, as by the menu key, has no useful pointer position,
    // so it opens at the current row, after choosing the first row if there is none.
    if (watched == LV && event->type() == QEvent::ContextMenu) {
        if (!LV->currentItem())
            SelectRow(0);
        const QRect row = LV->visualItemRect(LV->currentItem());
        OpenPopup(LV->viewport()->mapToGlobal(row.topLeft()));
        return true;
    }
    if (watched == LV && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Control must be the only modifier: Ctrl+Shift+A is passed on.
        const bool control = key->modifiers() == Qt::ControlModifier;
        // Toggles the check box whichever column of the row is current.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (QTreeWidgetItem* item = LV->currentItem())
                item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
        if (control && key->key() == Qt::Key_A) {
            SelectAllClick();
            return true;
        }
        if (control && key->key() == Qt::Key_E) {
            DeselectAllClick();
            return true;
        }
        if (control && key->key() == Qt::Key_I) {
            InvertSelectionClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSVCCUIFrm::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the Done button, the window's cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape therefore ends with kResultOk, not through reject.
        DoneBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing by the title bar comes here. The result is 2 instead of QDialog's own 0, and column
// changes already made stay.
void TSVCCUIFrm::reject() { done(kResultCancel); }

void TSVCCUIFrm::done(int result)
{
    // Saved before QDialog::done hides the window; a call while it is not showing saves nothing.
    if (isVisible() && Remembers())
        SavePlacement();
    QDialog::done(result);
}
