/*
 * Drives the column chooser TSVCC against a real TreeGridView and compares its list with the
 * grid's columns. The fixture builds an owner window with a four-column grid, and show() opens the
 * chooser. The tests then press its buttons and keys and read both sides through listed() and
 * gridColumns(). Checks and moves reach the grid at once, while the window's placement goes to the
 * registry under kKey on closing.
 */
#include "SVCC.h"
#include "SVCCUI.h"

#include "SVTKWPlacement.h"
#include "SVTKWRegistry.h"
#include "StavlinTest.h"
#include "TreeGridView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\SVSLsUIFrm\\CC");

// The grid has a fixed column 0, which the chooser never lists, and three movable ones. Column 2
// has no title and is listed as "Selected".
class SVCCTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        owner = std::make_unique<QWidget>();
        owner->setObjectName(QStringLiteral("SVSLsUIFrm"));
        owner->setGeometry(100, 100, 457, 430);
        FTV = new TreeGridView(owner.get());
        FTV->grid()->addColumn(QString(), true);
        FTV->grid()->addColumn(QStringLiteral("Name"));
        FTV->grid()->addColumn(QString());
        FTV->grid()->addColumn(QStringLiteral("Level"));
        CC = new TSVCC(owner.get());
        CC->FTV = FTV;
        CC->UI.Settings.RegKeyPath = kKey;
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    }

    void TearDown() override
    {
        // Deleting the owner deletes the grid inside it, so this comes before the base class
        // clears up, the reverse of SetUp.
        owner.reset();
        StavlinTest::TearDown();
    }

    // Show(false) returns while the form is still open, so the test can go on working with it. The
    // ASSERT leaves only this helper, not the calling test.
    void show()
    {
        EXPECT_EQ(CC->Show(false), 0);
        ASSERT_TRUE(CC->Form()->isVisible());
    }

    QTreeWidget* LV() const { return CC->Form()->findChild<QTreeWidget*>(QStringLiteral("LV")); }

    QStringList listed() const
    {
        QStringList rows;
        for (int row = 0; row < LV()->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = LV()->topLevelItem(row);
            const bool checked = item->checkState(0) == Qt::Checked;
            rows.append((checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + item->text(1));
        }
        return rows;
    }

    // The grid's columns in display order, hidden ones in brackets.
    QStringList gridColumns() const
    {
        // Names columns by their logical number, which stays the same when they move: after
        // swapping columns 1 and 2 the result is 0, 2, 1, 3.
        QStringList columns;
        for (int position = 0; position < FTV->header()->count(); ++position) {
            const int column = FTV->header()->logicalIndex(position);
            const QString name = QString::number(column);
            columns.append(FTV->isColumnVisible(column) ? name : u'(' + name + u')');
        }
        return columns;
    }

    // Gives -1 when no row is current.
    int selectedRow() const { return LV()->indexOfTopLevelItem(LV()->currentItem()); }

    void click(const char* button) { CC->Form()->findChild<QToolButton*>(QString::fromLatin1(button))->click(); }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(LV(), key, modifiers); }

    std::unique_ptr<QWidget> owner;
    TreeGridView* FTV = nullptr;
    TSVCC* CC = nullptr;
};

TEST_F(SVCCTest, ListsTheMovableColumnsInGridOrder)
{
    // Moves Level from the end to just after the fixed column, so the display order becomes 0, 3,
    // 1, 2, and the list must follow that and not the logical numbers.
    FTV->header()->moveSection(FTV->header()->visualIndex(3), 1);
    FTV->setColumnVisible(1, false);
    show();
    EXPECT_EQ(CC->Form()->windowTitle(), QStringLiteral("Customize Columns"));
    EXPECT_EQ(listed(), (QStringList{"[x] Level", "[ ] Name", "[x] Selected"}));
    EXPECT_EQ(selectedRow(), 0);

    // Every showing reads the grid again.
    CC->Form()->close();
    FTV->setColumnVisible(1, true);
    CC->UI.Caption = QStringLiteral("Columns of the list");
    show();
    EXPECT_EQ(listed(), (QStringList{"[x] Level", "[x] Name", "[x] Selected"}));
    EXPECT_EQ(CC->Form()->windowTitle(), QStringLiteral("Columns of the list"));
}

TEST_F(SVCCTest, ChecksHideAndShowColumnsAtOnceLeavingFixedColumnsAlone)
{
    show();
    // Row 1 of the list is column 2, as the fixed column has no row.
    LV()->setCurrentItem(LV()->topLevelItem(1));
    key(Qt::Key_Space);
    EXPECT_EQ(gridColumns(), (QStringList{"0", "1", "(2)", "3"}));
    key(Qt::Key_Space);
    EXPECT_EQ(gridColumns(), (QStringList{"0", "1", "2", "3"}));

    LV()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);  // as a click on the check box
    EXPECT_EQ(gridColumns(), (QStringList{"0", "1", "2", "(3)"}));

    key(Qt::Key_I, Qt::ControlModifier);
    // Before the inversion 1 and 2 were visible and 3 hidden, so now only 3 of the movable columns
    // shows.
    EXPECT_EQ(gridColumns(), (QStringList{"0", "(1)", "(2)", "3"}));
    key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(gridColumns(), (QStringList{"0", "(1)", "(2)", "(3)"}));
    EXPECT_EQ(listed(), (QStringList{"[ ] Name", "[ ] Selected", "[ ] Level"}));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(gridColumns(), (QStringList{"0", "1", "2", "3"}));

    // Column 0 is hidden behind the chooser's back; if Select All touched fixed columns, it would
    // reappear.
    FTV->setColumnVisible(0, false);
    CC->Form()->findChild<QAction*>(QStringLiteral("PUMDeselectAll"))->trigger();
    CC->Form()->findChild<QAction*>(QStringLiteral("PUMSelectAll"))->trigger();
    EXPECT_EQ(gridColumns(), (QStringList{"(0)", "1", "2", "3"})) << "the fixed column keeps its state";
}

TEST_F(SVCCTest, PopupOpensAtTheMouseOrAtTheSelectedRow)
{
    show();
    auto* PUM = CC->Form()->findChild<QMenu*>(QStringLiteral("PUM"));
    QStringList captions;
    for (const QAction* item : PUM->actions())
        captions.append(item->text());
    EXPECT_EQ(captions, (QStringList{"&Select All (Ctrl+A)", "D&eselect All (Ctrl+E)", "&Invert Selection (Ctrl+I)"}));

    QTest::mousePress(LV()->viewport(), Qt::RightButton, {}, QPoint(20, 10));
    EXPECT_TRUE(PUM->isVisible());
    PUM->hide();

    // With no current row, the menu key has nothing to open at, so the chooser must pick a row
    // itself.
    LV()->setCurrentItem(nullptr);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, {}, LV()->mapToGlobal(QPoint()));
    QApplication::sendEvent(LV(), &menuKey);
    EXPECT_TRUE(PUM->isVisible());
    EXPECT_EQ(selectedRow(), 0) << "the first row is selected first";
    PUM->hide();
}

TEST_F(SVCCTest, UpDownSwapsTheSelectedColumnWithItsNeighbour)
{
    show();
    click("UpBtn");  // the first row cannot move up
    EXPECT_EQ(gridColumns(), (QStringList{"0", "1", "2", "3"}));

    click("DownBtn");
    // Row 0 held column 1; it trades places with column 2 in the grid as well as in the list.
    EXPECT_EQ(gridColumns(), (QStringList{"0", "2", "1", "3"}));
    EXPECT_EQ(listed(), (QStringList{"[x] Selected", "[x] Name", "[x] Level"}));
    EXPECT_EQ(selectedRow(), 1) << "the selection follows the moved column";

    click("DownBtn");
    click("DownBtn");  // the last row cannot move down
    // The first click takes column 1 to the last place and the second must change nothing.
    EXPECT_EQ(gridColumns(), (QStringList{"0", "2", "3", "1"}));
    EXPECT_EQ(selectedRow(), 2);

    click("UpBtn");
    EXPECT_EQ(gridColumns(), (QStringList{"0", "2", "1", "3"}));
    // A list left with updates switched off would no longer repaint, so they must be on again
    // after the moves.
    EXPECT_TRUE(LV()->updatesEnabled());
}

TEST_F(SVCCTest, ASingleMovableColumnDoesNotMove)
{
    // Drops columns 2 and 3, leaving the fixed column and Name. Name must not swap with the fixed
    // column, even though that is its neighbour in the grid.
    FTV->grid()->removeColumnsFrom(2);
    show();
    ASSERT_EQ(listed(), QStringList{"[x] Name"});
    click("UpBtn");
    click("DownBtn");
    EXPECT_EQ(gridColumns(), (QStringList{"0", "1"}));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(LV()->updatesEnabled());
}

TEST_F(SVCCTest, OpensCentredOnItsOwnerThenWhereItWasClosed)
{
    show();
    TSVCCUIFrm* form = CC->Form();
    // Computes the expected corner from the frames of both windows, title bars included, as the
    // form's real size depends on the platform's decorations.
    const QPoint centred = PositionFormOrigin(owner->frameGeometry(), form->frameGeometry().size(),
                                              TSVUIPositionStyle::UIPSMiddleCenter, 0, 0);
    EXPECT_EQ(form->frameGeometry().topLeft(), centred);
    EXPECT_EQ(form->size(), QSize(297, 437));

    // For a window, move() places the frame's corner, so 40 and 50 are the values expected under L
    // and T. W and H likewise hold the frame's size, not the 297x437 inside it.
    form->move(40, 50);
    QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("DoneBtn")), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 1);
    const auto stored = [](const char* name) {
        return TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kKey, QString::fromLatin1(name));
    };
    EXPECT_EQ(stored("WS"), QStringLiteral("0"));
    EXPECT_EQ(stored("L"), QStringLiteral("40"));
    EXPECT_EQ(stored("T"), QStringLiteral("50"));
    EXPECT_EQ(stored("W"), QString::number(form->frameGeometry().width()));
    EXPECT_EQ(stored("H"), QString::number(form->frameGeometry().height()));

    // With the owner elsewhere, centring would give another spot, so the form can be at (40, 50)
    // only by the stored placement.
    owner->move(300, 200);
    show();
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(40, 50));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(SVCCTest, WithoutImplicitOverrideThePlacementIsNeitherReadNorWritten)
{
    // Plants a placement that would show if it were used: the form must open centred regardless,
    // and L must still be 7 after closing.
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kKey, QStringLiteral("WS"), QStringLiteral("0"));
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kKey, QStringLiteral("L"), QStringLiteral("7"));
    CC->UI.Settings.ImplicitOverrideUI = false;
    show();
    const QPoint centred = PositionFormOrigin(owner->frameGeometry(), CC->Form()->frameGeometry().size(),
                                              TSVUIPositionStyle::UIPSMiddleCenter, 0, 0);
    EXPECT_EQ(CC->Form()->frameGeometry().topLeft(), centred);
    QTest::keyClick(CC->Form(), Qt::Key_Escape);
    EXPECT_FALSE(CC->Form()->isVisible());
    EXPECT_EQ(CC->Form()->result(), 1) << "Escape presses Done";
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kKey, QStringLiteral("L")),
              QStringLiteral("7"));
}

}  // namespace
