/*
 * Exercises a tree grid's model and view from the outside, mostly by filling the model, acting on
 * it or on the view, and comparing cells, tags, counters, signals or registry values with what is
 * expected. Each fixture test gets a fresh view whose own model already has the four columns and
 * the classifier that sorts checked rows into containers, records and documents. Rows are looked
 * up again by tag after a sort or move, because a plain index only names a position. A separate
 * parameterised test runs the sort orders from a table on a model without a view. Sections that
 * need painting, mouse or keyboard input show the view first.
 */
#include "TreeGrid.h"
#include "TreeGridView.h"

#include "CommaText.h"
#include "SVFormats.h"
#include "SVTKWRegistry.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Columns as the results tree has them where it matters here: 0 check, 1 kind ("0" container),
// 2 name, 3 document file name.
constexpr int kCheck = 0;
constexpr int kKind = 1;
constexpr int kName = 2;
constexpr int kFile = 3;

// Classifies a row purely from its cells, so a changed cell can change its class. Kind "0" is a
// container and never a document; {"0","1","Memo","a.pdf"} gives {false, true}, and the same row
// with an empty file cell gives {false, false}.
TreeGridCheckKind resultKind(const TreeGridRow& row)
{
    const bool container = row.cell(kKind) == QStringLiteral("0");
    return {container, !container && !row.cell(kFile).isEmpty()};
}

// The order of these calls must match kCheck to kFile, since the tests address cells by those
// positions. The check column alone passes true, the flag that
// FixedColumnsAreNeitherStoredNorRestored exercises.
void addColumns(TreeGridModel& grid)
{
    grid.addColumn(QString(), true);
    grid.addColumn(QStringLiteral("Kind"));
    grid.addColumn(QStringLiteral("Name"));
    grid.addColumn(QStringLiteral("Filename"));
}

// Adds an unchecked row of kind "1". The returned index is invalid when the model refuses the tag,
// which TagsStayUnique relies on.
QModelIndex addRecord(TreeGridModel& grid, qint64 tag, const QString& name, const QString& file = {},
                      const QModelIndex& parent = {})
{
    return grid.addRow(parent, tag, {QStringLiteral("0"), QStringLiteral("1"), name, file});
}

// Adds an unchecked top-level row of kind "0" with a placeholder child, the state of a container
// whose contents have not been loaded. Callers that want it loaded follow up with addExpansionRow,
// which takes the placeholder's place.
QModelIndex addContainer(TreeGridModel& grid, qint64 tag, const QString& name)
{
    const QModelIndex row = grid.addRow({}, tag, {QStringLiteral("0"), QStringLiteral("0"), name, QString()});
    grid.addPlaceholder(row);
    return row;
}

// The counters as the cells say them, walking every row.
TreeGridCheckCounts countsFromCells(const TreeGridModel& grid, const QModelIndex& parent = {})
{
    TreeGridCheckCounts counts;
    for (int row = 0; row < grid.rowCount(parent); ++row) {
        const QModelIndex index = grid.index(row, 0, parent);
        if (grid.isChecked(index)) {
            const TreeGridCheckKind kind = resultKind(grid.row(index));
            ++counts.rows;
            ++(kind.container ? counts.containers : counts.records);
            counts.documents += kind.document ? 1 : 0;
        }
        const TreeGridCheckCounts below = countsFromCells(grid, index);
        counts.rows += below.rows;
        counts.containers += below.containers;
        counts.records += below.records;
        counts.documents += below.documents;
    }
    return counts;
}

// Reads one level only, the direct children of parent in their current row order, so an expected
// list also checks the sort order.
QStringList columnOf(const TreeGridModel& grid, int column, const QModelIndex& parent = {})
{
    QStringList cells;
    for (int row = 0; row < grid.rowCount(parent); ++row)
        cells.append(grid.cell(grid.index(row, 0, parent), column));
    return cells;
}

// Top level only; rows inside containers are left out, which is how the move test sees that a
// container has left the top level.
QList<qint64> tagsOf(const TreeGridModel& grid)
{
    QList<qint64> tags;
    for (int row = 0; row < grid.rowCount(); ++row)
        tags.append(grid.tag(grid.index(row, 0)));
    return tags;
}

class TreeGridTest : public StavlinTest {
protected:
    // The base set-up runs first, then the columns and the classifier are put in place while the
    // grid is still empty, so rows added by a test meet a complete model.
    void SetUp() override
    {
        StavlinTest::SetUp();
        addColumns(grid());
        grid().setCheckKind(resultKind);
    }

    // The model belongs to the view, so the tests fill the very model the view displays and no
    // separate model has to be attached.
    TreeGridModel& grid() { return *view.grid(); }

    // Waits until the window is exposed, because visual rectangles, painting and simulated clicks
    // depend on a laid-out window. The assertion returns from this helper only; the calling test
    // carries on after a failure. The fixed size also bounds how many rows get drawn, which the
    // row preparation test counts on.
    void showView()
    {
        view.resize(600, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    TreeGridView view;
};

TEST_F(TreeGridTest, RowsAreFoundByTagThroughSortsAndRemovals)
{
    const QStringList names = {QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("echo"),
                               QStringLiteral("charlie"), QStringLiteral("bravo")};
    // Tags follow the insertion order: delta is 100, alpha 101, echo 102, charlie 103 and bravo
    // 104. Names and tags therefore sort differently, and a lookup that mistook a position for a
    // tag would show up.
    for (int i = 0; i < names.size(); ++i)
        addRecord(grid(), 100 + i, names[i]);
    // Tags that are gone are skipped, so the same check serves before and after removals; the
    // removed tags get assertions of their own. For the others both the name and the row number
    // must agree, since a stale row number could still lead to a valid index.
    const auto expectFoundByName = [&] {
        for (int i = 0; i < names.size(); ++i) {
            const QModelIndex found = grid().find(100 + i);
            if (!found.isValid())
                continue;
            EXPECT_EQ(grid().cell(found, kName), names[i]);
            EXPECT_EQ(grid().index(found.row(), 0), found) << "row index out of step for tag " << 100 + i;
        }
    };

    grid().sort(TreeGridTextOrder(kName, true));
    EXPECT_EQ(columnOf(grid(), kName), (QStringList{"alpha", "bravo", "charlie", "delta", "echo"}));
    expectFoundByName();

    grid().removeRow(grid().find(103));  // charlie, in the middle
    EXPECT_FALSE(grid().find(103).isValid());
    expectFoundByName();

    // The order is now echo, delta, bravo, alpha, so removing two rows from position 0 takes tags
    // 102 and 100.
    grid().sort(TreeGridTextOrder(kName, false));
    grid().removeChildRows({}, 0, 2);  // echo and delta
    EXPECT_EQ(columnOf(grid(), kName), (QStringList{"bravo", "alpha"}));
    EXPECT_FALSE(grid().find(100).isValid());
    expectFoundByName();
    EXPECT_EQ(grid().rowTotal(), 2);
}

TEST_F(TreeGridTest, TagsStayUnique)
{
    EXPECT_TRUE(addRecord(grid(), 7, QStringLiteral("first")).isValid());
    EXPECT_FALSE(addRecord(grid(), 7, QStringLiteral("again")).isValid());
    EXPECT_EQ(grid().find(7), grid().index(0, 0)) << "the refused row leaves the tag with the first";
    const QModelIndex box = addContainer(grid(), 2'000'000'007, QStringLiteral("Box 7"));
    // Uniqueness spans the whole tree: tag 7 sits at the top level, yet it is refused inside the
    // box as well.
    EXPECT_FALSE(grid().addExpansionRow(box, 7, {"0", "1", "expanded again", ""}).isValid());
    EXPECT_TRUE(grid().hasPlaceholder(box)) << "the refused expansion row leaves the placeholder";
    EXPECT_EQ(grid().find(7), grid().index(0, 0));
    EXPECT_FALSE(addRecord(grid(), TreeGridModel::PlaceholderTag, QStringLiteral("placeholder tag")).isValid());
    // A built-in field's ID.
    EXPECT_TRUE(addRecord(grid(), -2, QStringLiteral("Title")).isValid());
    // Occupies a negative tag by hand, so that addRowWithNewTag has to choose one below it. The
    // assertion after it expects less than -3, not merely something different.
    addRecord(grid(), -3, QStringLiteral("taken own tag"));
    const QStringList folder = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("folder")};
    const QModelIndex own1 = grid().addRowWithNewTag({}, folder);
    const QModelIndex own2 = grid().addRowWithNewTag({}, folder);
    EXPECT_LT(grid().tag(own1), -3);
    EXPECT_NE(grid().tag(own1), grid().tag(own2));
    // The six are tag 7, the box, -2, -3 and the two folders. The three refused rows must not have
    // left anything behind at the top level.
    EXPECT_EQ(grid().rowCount(), 6);
}

TEST_F(TreeGridTest, PlaceholderIsReplacedByTheRowsOfAnExpansion)
{
    const QModelIndex container = addContainer(grid(), 2'000'000'005, QStringLiteral("Box 5"));
    ASSERT_TRUE(grid().hasPlaceholder(container));
    // The placeholder is a real child row with a tag that can be read, but find() does not return
    // it. Several containers may hold a placeholder at once, so that tag cannot identify one row.
    EXPECT_EQ(grid().tag(grid().index(0, 0, container)), TreeGridModel::PlaceholderTag);
    EXPECT_FALSE(grid().find(TreeGridModel::PlaceholderTag).isValid());

    // The first expansion row removes the placeholder and the second must join it, not replace it.
    // Afterwards the container has two children, with the first at row 0.
    grid().beginBatch();
    const QModelIndex first = grid().addExpansionRow(container, 11, {"0", "1", "inside one", "a.pdf"});
    grid().addExpansionRow(container, 12, {"0", "1", "inside two", ""});
    grid().endBatch();

    EXPECT_FALSE(grid().hasPlaceholder(container));
    EXPECT_EQ(grid().rowCount(container), 2);
    EXPECT_EQ(first, grid().index(0, 0, container));
    EXPECT_EQ(columnOf(grid(), kName, container), (QStringList{"inside one", "inside two"}));
    EXPECT_EQ(grid().find(11).parent(), container);

    // A second container whose expansion is still pending keeps its placeholder out of checks.
    const QModelIndex other = addContainer(grid(), 2'000'000'006, QStringLiteral("Box 6"));
    // Checking a placeholder has no effect: it stands for contents that are not loaded yet and
    // must not be counted as a row.
    grid().setChecked(grid().index(0, 0, other), true);
    EXPECT_EQ(grid().checkCounts().rows, 0);
}

TEST_F(TreeGridTest, CheckedCountersFollowEveryChange)
{
    // The grid holds a collapsed box with record 21 inside, record 1 with a document, record 2
    // without one and record 3 with a document but hidden. The steps below depend on one another,
    // as the checks carry over.
    const QModelIndex box = addContainer(grid(), 2'000'000'001, QStringLiteral("Box"));
    grid().addExpansionRow(box, 21, {"0", "1", "in box", "in.pdf"});
    addRecord(grid(), 1, QStringLiteral("with document"), QStringLiteral("one.pdf"));
    addRecord(grid(), 2, QStringLiteral("without document"));
    addRecord(grid(), 3, QStringLiteral("hidden"), QStringLiteral("three.pdf"));
    showView();
    grid().setRowHidden(grid().find(3), true);
    const auto expectExact = [&](const char* step) {
        EXPECT_EQ(grid().checkCounts(), countsFromCells(grid())) << step;
    };

    grid().toggleChecked(grid().find(1));
    // The values stand for rows, containers, records and documents. Record 1 has a file name, so
    // it counts once as a row, a record and a document.
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{1, 0, 1, 1}));
    grid().setChecked(grid().find(3), true);  // checked while hidden
    expectExact("toggles");

    view.selectAllChecks();  // the box is collapsed: its record is not shown, nor is the hidden row
    EXPECT_FALSE(grid().isChecked(grid().find(21)));
    EXPECT_TRUE(grid().isChecked(grid().find(2000000001)));
    // Checked are the box and records 1, 2 and 3, the last from the step before. That makes four
    // rows, one container, three records and two documents, from records 1 and 3.
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{4, 1, 3, 2}));
    expectExact("select all");

    view.expand(box);
    // With the box open, record 21 is shown and becomes checked, while the box and records 1 and 2
    // lose their checks. Hidden record 3 is not inverted. The counters go from {4, 1, 3, 2} to {2,
    // 0, 2, 2}.
    view.invertChecks();
    EXPECT_TRUE(grid().isChecked(grid().find(21)));
    EXPECT_TRUE(grid().isChecked(grid().find(3)));
    expectExact("invert");

    // The check stays and only the class changes, so documents drops from 2 to 1 while rows and
    // records stay at 2. A counter updated only on check changes would miss this.
    grid().setCell(grid().find(21), kFile, QString());  // a checked record loses its document
    expectExact("cell change");

    // Removing the box also takes its checked child 21 out of the counters, although the box
    // itself is unchecked. Only hidden record 3 remains counted.
    grid().removeRow(box);
    expectExact("removal");
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{1, 0, 1, 1}));

    view.deselectAllChecks();
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{1, 0, 1, 1})) << "the hidden row keeps its check";
    grid().setRowHidden(grid().find(3), false);
    view.deselectAllChecks();
    EXPECT_EQ(grid().checkCounts(), TreeGridCheckCounts{});

    // Checks some rows again first, so that clear() has counters to bring back to zero.
    view.invertChecks();
    grid().clear();
    EXPECT_EQ(grid().checkCounts(), TreeGridCheckCounts{});
}

TEST_F(TreeGridTest, BatchFillsAnnounceOnceInsteadOfPerRow)
{
    // The two spies tell the ways of announcing a batch apart: a fill of an empty grid ends in one
    // reset, and rows added to a filled grid end in one insertion.
    QSignalSpy resets(&grid(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&grid(), &QAbstractItemModel::rowsInserted);
    grid().beginBatch();
    for (int i = 0; i < 50; ++i)
        addRecord(grid(), i, QStringLiteral("row %1").arg(i));
    grid().endBatch();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);

    grid().beginBatch();
    for (int i = 50; i < 80; ++i)
        addRecord(grid(), i, QStringLiteral("row %1").arg(i));
    EXPECT_EQ(grid().rowCount(), 50) << "views learn of the rows at the end";
    // Row 60 is not in rowCount() yet, but it can already be found by tag and written. The value
    // must survive until the rows are announced.
    grid().setCell(grid().find(60), kName, QStringLiteral("changed in the batch"));
    grid().endBatch();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(inserts.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last row, both inclusive, so 30 rows
    // after the existing 50 are 50 to 79.
    EXPECT_EQ(inserts.first().at(1).toInt(), 50);
    EXPECT_EQ(inserts.first().at(2).toInt(), 79);
    EXPECT_EQ(grid().rowCount(), 80);
    EXPECT_EQ(grid().cell(grid().find(60), kName), QStringLiteral("changed in the batch"));
}

TEST_F(TreeGridTest, ColumnsChangedAfterABatchClearedTheRowsReachTheViewWithTheReset)
{
    showView();
    const QModelIndex box = addContainer(grid(), 2'000'000'001, QStringLiteral("A box"));
    // A current and expanded row makes the view hold on to a row that the batch is about to drop,
    // the situation in which a separate column signal would do harm.
    view.setCurrentIndex(box);
    view.expand(box);
    QSignalSpy resets(&grid(), &QAbstractItemModel::modelReset);
    // Announced inside the reset, a column change makes the view walk the rows the clear dropped.
    QSignalSpy inserted(&grid(), &QAbstractItemModel::columnsAboutToBeInserted);
    QSignalSpy removed(&grid(), &QAbstractItemModel::columnsAboutToBeRemoved);

    grid().beginBatch();
    grid().clear();
    grid().removeColumnsFrom(kFile);
    grid().addColumn(QStringLiteral("Term"));
    grid().addColumn(QStringLiteral("Credits"));
    addRecord(grid(), 7, QStringLiteral("after"));
    grid().endBatch();

    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    // Four columns lose Filename and gain Term and Credits, which makes five. The header must have
    // picked that up from the reset alone.
    EXPECT_EQ(view.header()->count(), 5);
    EXPECT_EQ(grid().rowCount(), 1);
}

TEST_F(TreeGridTest, SortingKeepsExpandedRowsAndSortsEveryLevel)
{
    const QModelIndex b = addContainer(grid(), 2'000'000'002, QStringLiteral("B box"));
    grid().addExpansionRow(b, 31, {"0", "1", "zulu", ""});
    grid().addExpansionRow(b, 32, {"0", "1", "yankee", ""});
    addContainer(grid(), 2'000'000'001, QStringLiteral("A box"));
    showView();
    view.expand(b);

    grid().sort(TreeGridTextOrder(kName, true));

    // The index b still says row 0, which is the A box after the sort, so the moved container has
    // to be found by its tag.
    const QModelIndex moved = grid().find(2'000'000'002);
    EXPECT_EQ(moved.row(), 1);
    EXPECT_TRUE(view.isExpanded(moved));
    EXPECT_EQ(columnOf(grid(), kName, moved), (QStringList{"yankee", "zulu"}));
}

// A moved container keeps its loaded rows, their checks and the view's expansion; nothing moves
// into itself.
TEST_F(TreeGridTest, MovingARowTakesItsSubtreeAndChecksAlong)
{
    const QModelIndex a = addContainer(grid(), 2'000'000'001, QStringLiteral("A box"));
    grid().addExpansionRow(a, 11, {"1", "1", "alpha", "a.pdf"});
    const QModelIndex b = addContainer(grid(), 2'000'000'002, QStringLiteral("B box"));
    grid().addExpansionRow(b, 21, {"0", "1", "bravo", ""});
    addRecord(grid(), 3, QStringLiteral("loose"));
    showView();
    view.expand(a);
    // Row 11 was added with "1" in its check cell, so there is a check inside the subtree for the
    // move to carry.
    const TreeGridCheckCounts counts = grid().checkCounts();

    // The moved row is appended after bravo, the existing child of the B box, hence row 1 below.
    const QModelIndex moved = grid().moveRow(grid().find(2'000'000'001), grid().find(2'000'000'002));
    ASSERT_TRUE(moved.isValid());
    EXPECT_EQ(moved.parent(), grid().find(2'000'000'002));
    EXPECT_EQ(moved.row(), 1);
    EXPECT_EQ(grid().find(11).parent(), moved);
    EXPECT_TRUE(view.isExpanded(moved));
    EXPECT_EQ(grid().checkCounts(), counts);
    EXPECT_EQ(tagsOf(grid()), (QList<qint64>{2'000'000'002, 3}));

    // Row 11 now lies inside the A box, which lies inside the B box, so this would put the B box
    // below itself. An invalid index reports the refusal.
    EXPECT_FALSE(grid().moveRow(grid().find(2'000'000'002), grid().find(11)).isValid());
    EXPECT_EQ(grid().moveRow(grid().find(3), {}), grid().find(3));
    // An invalid parent means the top level, and the row goes to the end even when it is there
    // already. The B box moves from row 0 to row 1, behind row 3.
    EXPECT_EQ(grid().moveRow(grid().find(2'000'000'002), {}).row(), 1);
    EXPECT_EQ(tagsOf(grid()), (QList<qint64>{3, 2'000'000'002}));
    EXPECT_EQ(grid().find(21).parent(), grid().find(2'000'000'002));
}

// One line of the sort table: the cells to put in the name column, the order to apply and the tags
// expected from top to bottom afterwards.
struct OrderCase {
    // Also becomes the test's suffix, so it must be unique in the table and use only characters
    // that GoogleTest accepts in a name.
    const char* name;
    // Builds the order when the test runs. Functions with exactly these two parameters fit
    // directly; others need a wrapper.
    TreeGridOrder (*order)(int column, bool ascending);
    bool ascending;
    QStringList cells;  // in row order; tags are the positions
    QList<qint64> sortedTags;

    // Printed as its name, so the test list reads like the table.
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

// TreeGridTextOrder takes a third argument, and default arguments are not part of a function
// pointer's type, so the table needs these two-parameter wrappers.
TreeGridOrder textOrder(int column, bool ascending) { return TreeGridTextOrder(column, ascending); }
TreeGridOrder trimmedTextOrder(int column, bool ascending) { return TreeGridTextOrder(column, ascending, true); }

class TreeGridOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TreeGridOrderTest, SortsAsTheColumnKindSays)
{
    // Puts a default-constructed TFormatSettings in place before anything is read, so all cases
    // run under the same settings.
    SetFormatSettings(TFormatSettings{});
    TreeGridModel grid;
    addColumns(grid);
    const OrderCase& c = GetParam();
    for (int i = 0; i < c.cells.size(); ++i)
        addRecord(grid, i, c.cells[i]);
    grid.sort(c.order(kName, c.ascending));
    EXPECT_EQ(tagsOf(grid), c.sortedTags) << columnOf(grid, kName).join(u'|').toStdString();
}

// Tags are positions in the cell list, so expected results also show whether equal cells kept
// their order. In TextAscending, "a" (1) and "A" (3) tie and come out as 1, 3; the descending case
// keeps 1 before 3 too, so it is not simply the reverse. 2.00001 and 2.00004 tie at four decimal
// places and stay 4, 5. In DateTimeAscending a date without a time comes before 9:00 am of the
// same day.
const OrderCase kOrderCases[] = {
    // Upper-cased ordinal text: "a" and "A" are equal and keep their order; "_" comes after letters.
    {"TextAscending", textOrder, true, {"b", "a", "_x", "A", "C"}, {1, 3, 0, 4, 2}},
    {"TextDescending", textOrder, false, {"b", "a", "_x", "A", "C"}, {2, 4, 0, 1, 3}},
    {"TrimmedText", trimmedTextOrder, true, {"  b.pdf", "a.pdf  ", " c.pdf"}, {1, 0, 2}},
    // Blank counts as 0; four decimal places; 10 after 9.
    {"NumberAscending", TreeGridNumberOrder, true, {"10", " ", "9", "-1", "2.00001", "2.00004"}, {3, 1, 4, 5, 2, 0}},
    {"NumberDescending", TreeGridNumberOrder, false, {"10", "", "9", "-1.5"}, {0, 2, 1, 3}},
    // A non-number is equal to everything: the rows around it stay where the merge leaves them.
    {"NumberWithNonNumber", TreeGridNumberOrder, true, {"x", "2", "1"}, {0, 2, 1}},
    // Dates in m/d/yyyy; a cell with no date counts as 1/1/1800, before every real date.
    {"DateAscending", TreeGridDateOrder, true, {"1/5/2005", "12/1/2004", "no date", "", "1/1/1801"}, {2, 3, 4, 1, 0}},
    {"DateDescending", TreeGridDateOrder, false, {"1/5/2005", "no date", "12/1/2004"}, {0, 2, 1}},
    {"DateEqualKeepOrder", TreeGridDateOrder, true, {"2/2/2002", "x", "2/2/2002", "y"}, {1, 3, 0, 2}},
    {"DateTimeAscending", TreeGridDateTimeOrder, true,
     {"1/5/2005 3:00 PM", "1/5/2005 9:00 am", "bad", "1/5/2005"}, {2, 3, 1, 0}},
};

INSTANTIATE_TEST_SUITE_P(Orders, TreeGridOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two dated rows lie an hour on either side of noon. If the undated cell counted as midnight,
// the result would be 2, 3, 1.
TEST_F(TreeGridTest, DateTimeCellWithoutDateSortsAsNoonOf1800)
{
    addRecord(grid(), 1, QStringLiteral("1/1/1800 1:00 PM"));
    addRecord(grid(), 2, QStringLiteral("not a date"));
    addRecord(grid(), 3, QStringLiteral("1/1/1800 11:00 AM"));
    grid().sort(TreeGridDateTimeOrder(kName, true));
    EXPECT_EQ(tagsOf(grid()), (QList<qint64>{3, 2, 1}));
}

TEST_F(TreeGridTest, ColumnStateComesBackInANewGrid)
{
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\SLs");
    view.setColumnStateKey(key);
    view.header()->moveSection(view.header()->visualIndex(kFile), 1);  // 0 3 1 2
    view.setStoredColumnWidth(kName, 155);
    // The width is set before the column is hidden. A hidden header section reports size 0, so the
    // 77 must be kept apart from the header to be saved and to come back later.
    view.setStoredColumnWidth(kKind, 77);
    view.setColumnVisible(kKind, false);
    ASSERT_TRUE(view.saveColumns());

    // Value names are the columns' own numbers, not their places on screen: column 3 was moved to
    // place 1, so "3" holds "1" under CO. V holds "1" for shown and "0" for hidden, and W holds
    // the width.
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\CO", "3"), QStringLiteral("1"));
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "1"), QStringLiteral("0"));
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "2"), QStringLiteral("1"));
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\W", "1"), QStringLiteral("77"));

    TreeGridView again;
    // The columns must exist before the restore, as the stored values are applied to them by
    // number.
    addColumns(*again.grid());
    again.setColumnStateKey(key);
    again.restoreColumns();
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(again.header()->visualIndex(column), view.header()->visualIndex(column)) << column;
    EXPECT_FALSE(again.isColumnVisible(kKind));
    EXPECT_TRUE(again.isColumnVisible(kName));
    EXPECT_EQ(again.columnWidth(kName), 155);
    // The stored width of the hidden column shows only once the column is visible again.
    again.setColumnVisible(kKind, true);
    EXPECT_EQ(again.columnWidth(kKind), 77);
}

TEST_F(TreeGridTest, FixedColumnsAreNeitherStoredNorRestored)
{
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Icons");
    TreeGridView icons;
    icons.grid()->addColumn(QStringLiteral("Name"));
    // The true flag marks the column as fixed. Its number is 1, which is why the registry checks
    // below use the value name "1".
    const int modified = icons.grid()->addColumn(QStringLiteral("ModifiedDT"), true);
    icons.setColumnHidden(modified, true);
    icons.setColumnStateKey(key);
    ASSERT_TRUE(icons.saveColumns());
    EXPECT_FALSE(platform::Registry::user().valueExists(platform::RegistryRoot::CurrentUser, key + "\\V", u"1"));

    // Plants a value that would show an ordinary column, to prove that the restore ignores it for
    // a fixed one and does not merely find nothing.
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "1", QStringLiteral("1"));
    icons.restoreColumns();
    EXPECT_FALSE(icons.isColumnVisible(modified)) << "the window keeps its own column hidden";
}

TEST_F(TreeGridTest, MissingColumnValuesLeaveTheDesign)
{
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Fresh");
    // Column 2 gets a width that is not a number and must keep its 90. Column 3 gets a visibility
    // other than "1" and is hidden, whereas column 2 has no visibility value at all and stays
    // shown.
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key + "\\W", "2", QStringLiteral("wide"));
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "3", QStringLiteral("yes"));
    view.setColumnWidth(kName, 90);
    view.setColumnStateKey(key);
    view.restoreColumns();
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(view.header()->visualIndex(column), column);
    EXPECT_EQ(view.columnWidth(kName), 90);
    EXPECT_TRUE(view.isColumnVisible(kName));
    EXPECT_FALSE(view.isColumnVisible(kFile)) << "only \"1\" shows a column";
}

TEST_F(TreeGridTest, KeysAndMouseCheckSelectAndSort)
{
    addRecord(grid(), 1, QStringLiteral("b"));
    addRecord(grid(), 2, QStringLiteral("a"));
    addRecord(grid(), 3, QStringLiteral("c"));
    showView();

    view.setCurrentIndex(grid().find(2));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_TRUE(grid().isChecked(grid().find(2)));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid().checkCounts().rows, 3);
    QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(grid().checkCounts().rows, 0);
    QTest::keyClick(&view, Qt::Key_Space);
    QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(grid().checkCounts().rows, 2);
    EXPECT_FALSE(grid().isChecked(grid().find(2)));

    const QRect checkCell = view.visualRect(grid().find(3, kCheck));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, checkCell.center());
    EXPECT_FALSE(grid().isChecked(grid().find(3)));
    const QRect nameCell = view.visualRect(grid().find(1, kName));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, nameCell.center());
    EXPECT_TRUE(grid().isChecked(grid().find(1))) << "a click outside the check column leaves the check";

    QSignalSpy popups(&view, &TreeGridView::popupRequested);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, view.visualRect(grid().find(3, kName)).center());
    EXPECT_EQ(view.currentIndex().row(), grid().find(3).row());
    EXPECT_EQ(popups.count(), 1);
    // The event carries the view's own corner as its position, so the popup can land at the row
    // only if the view works the position out from the current row.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, {}, view.mapToGlobal(QPoint()));
    QApplication::sendEvent(&view, &menuKey);
    ASSERT_EQ(popups.count(), 2);
    const QPoint rowCorner = view.viewport()->mapToGlobal(view.visualRect(grid().find(3)).topLeft());
    EXPECT_EQ(popups.last().first().toPoint(), rowCorner) << "the menu key opens the popup at the row";

    // Reads the section's position anew for each click and presses just inside its left edge, at
    // half the header's height.
    const auto clickHeader = [&](int column) {
        const QPoint at(view.header()->sectionViewportPosition(column) + 5, view.header()->height() / 2);
        QTest::mouseClick(view.header()->viewport(), Qt::LeftButton, {}, at);
    };
    clickHeader(kName);
    // sortDirection() gives -1 for ascending, 1 for descending and 0 for a column that is not
    // sorted by. The second click on the same header reverses the order.
    EXPECT_EQ(grid().sortDirection(kName), -1);
    EXPECT_EQ(columnOf(grid(), kName), (QStringList{"a", "b", "c"}));
    clickHeader(kName);
    EXPECT_EQ(grid().sortDirection(kName), 1);
    EXPECT_EQ(columnOf(grid(), kName), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(grid().sortDirection(kFile), 0);
}

TEST_F(TreeGridTest, ShiftClickChecksTheRowsBelowTheAnchor)
{
    for (int tag = 1; tag <= 6; ++tag)
        addRecord(grid(), tag, QStringLiteral("row %1").arg(tag));
    // Checked beforehand to show that rows inside the range are set, not toggled: toggling would
    // turn row 4 off.
    grid().setChecked(grid().find(4), true);
    view.setShiftClickChecksRange(true);
    showView();
    // find() gives the index in column 0, so the click lands in the check cell.
    const auto clickCheck = [&](qint64 tag, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(grid().find(tag)).center());
    };
    const auto checkedTags = [&] {
        QList<qint64> tags;
        for (int tag = 1; tag <= 6; ++tag)
            if (grid().isChecked(grid().find(tag)))
                tags.append(tag);
        return tags;
    };

    // A plain click checks row 2 and makes it the anchor for the shift clicks that follow.
    clickCheck(2, {});
    clickCheck(5, Qt::ShiftModifier);
    EXPECT_EQ(checkedTags(), (QList<qint64>{2, 3, 4, 5})) << "row 4 was checked already and stays so";
    clickCheck(6, Qt::ShiftModifier);
    EXPECT_EQ(checkedTags(), (QList<qint64>{2, 3, 4, 5, 6})) << "the anchor stays on row 2";
    clickCheck(1, Qt::ShiftModifier);
    EXPECT_EQ(checkedTags(), (QList<qint64>{1, 2, 3, 4, 5, 6})) << "above the anchor only the row toggles";
    // Row 3 was checked, so this click turns it off; the anchor row 2 and the others keep their
    // checks.
    clickCheck(3, Qt::ShiftModifier);
    EXPECT_EQ(checkedTags(), (QList<qint64>{1, 2, 4, 5, 6}));
}

TEST_F(TreeGridTest, HiddenRowsReachTheView)
{
    addRecord(grid(), 1, QStringLiteral("one"));
    addRecord(grid(), 2, QStringLiteral("two"));
    showView();
    grid().setRowHidden(grid().find(2), true);
    EXPECT_TRUE(view.isRowHidden(1, {}));
    EXPECT_EQ(view.shownRows(), QModelIndexList{grid().find(1)});

    grid().clear();
    grid().beginBatch();
    addRecord(grid(), 5, QStringLiteral("five"));
    // The row is hidden while the batch is still open and the view has not heard of it. The hidden
    // state must reach the view with the announcement at endBatch().
    grid().setRowHidden(addRecord(grid(), 6, QStringLiteral("six")), true);
    grid().endBatch();
    EXPECT_TRUE(view.isRowHidden(1, {}));
    EXPECT_FALSE(view.isRowHidden(0, {}));
}

TEST_F(TreeGridTest, RemovingColumnsDropsTheirCells)
{
    grid().addColumn(QStringLiteral("Field A"));
    addRecord(grid(), 1, QStringLiteral("one"), QStringLiteral("a.pdf"));
    grid().setCell(grid().find(1), 4, QStringLiteral("value"));
    grid().setChecked(grid().find(1), true);
    // Removes column 3 and all after it, here Filename and Field A, and cuts the rows' cells to
    // match. The checked record was counted as a document until now, so the counters must be
    // worked out again.
    grid().removeColumnsFrom(kFile);
    EXPECT_EQ(grid().columnCount(), 3);
    EXPECT_EQ(grid().row(grid().find(1)).cells.size(), 3);
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{1, 0, 1, 0})) << "the record lost its file name";
}

// Rows read from a reply keep their cells as views into the reply's text, which the rows keep
// alive once the reader has let it go; a written cell becomes a string of its own and leaves the
// others, and the text, as they were.
TEST_F(TreeGridTest, CellsKeptAsViewsReadAsStringsAndWriteOneAtATime)
{
    {
        auto text = std::make_shared<const QString>(QStringLiteral("0,1,Memo,a.pdf,0,0,Box,"));
        // The views point into the shared string's own buffer, so each row is handed the string
        // along with them. The offsets are counted by hand: "Memo" starts at 4, "a.pdf" at 9 and
        // "Box" at 19, and the last view is empty at the end of the text. When the block closes,
        // only the rows still hold the string.
        const QStringView all(*text);
        grid().addRow({}, 1, TreeGridCells(text, {all.mid(0, 1), all.mid(2, 1), all.mid(4, 4), all.mid(9, 5)}));
        grid().addRow({}, 2, TreeGridCells(text, {all.mid(15, 1), all.mid(17, 1), all.mid(19, 3), all.mid(23, 0)}));
    }
    const QModelIndex record = grid().find(1);
    const QModelIndex container = grid().find(2);
    EXPECT_EQ(grid().row(record).cells, (QStringList{"0", "1", "Memo", "a.pdf"}));
    EXPECT_EQ(grid().row(container).cells, (QStringList{"0", "0", "Box", ""}));
    EXPECT_EQ(grid().data(grid().index(0, kName)).toString(), "Memo");

    grid().setChecked(QModelIndexList{record, container}, true);
    grid().setCell(record, kName, QStringLiteral("Letter"));
    // Writing to column 5 of a four-cell row extends it to six cells, with an empty one at 4.
    grid().setCell(container, 5, QStringLiteral("beyond"));
    EXPECT_EQ(grid().row(record).cells, (QStringList{"1", "1", "Letter", "a.pdf"}));
    EXPECT_EQ(grid().row(container).cells, (QStringList{"1", "0", "Box", "", "", "beyond"}));
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{2, 1, 1, 1}));

    grid().removeColumnsFrom(kFile);
    EXPECT_EQ(grid().row(record).cells, (QStringList{"1", "1", "Letter"}));
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{2, 1, 1, 0})) << "the record lost its file name";
}

// Rows read from a reply through a layout that every row of its kind shares read, compare, sort
// and write as the same cells in a list of their own would, and keep the reply alive until the
// last of them goes; a written cell leaves the row's other cells, and the other rows, as they were.
TEST_F(TreeGridTest, CellsLaidOutFromAReplysRowsActAsAListAndKeepTheReply)
{
    using Cell = TreeGridCellLayout;
    // A layout mixes fixed texts with fields of the reply's row; field 0, the tag, is not among
    // the cells. The trailing 3 appends the fields from number 3 on, so "7,Memo,a.pdf,x," becomes
    // 0, 1, Memo, a.pdf, x and an empty cell.
    static const TreeGridCellLayout record({Cell::text(u"0"), Cell::text(u"1"), Cell::field(1), Cell::field(2)}, 3);
    // Row 9 has only the fields "9" and "Box", so field 4 does not exist and its cell must read as
    // empty.
    static const TreeGridCellLayout container{Cell::text(u"0"), Cell::text(u"0"), Cell::field(1), Cell::field(4)};
    // A weak pointer watches the reply without keeping it alive, so expired() tells whether any
    // row still holds it.
    std::weak_ptr<const ListReply> kept;
    {
        auto reply = std::make_shared<const ListReply>(ReadListReply(QStringLiteral("\"7,Memo,a.pdf,x,\",\"9,Box\",\"8,Note,,y\"")));
        kept = reply;
        grid().addRow({}, 7, TreeGridCells(reply, record, (*reply)[0]));
        grid().addRow({}, 9, TreeGridCells(reply, container, (*reply)[1]));
        grid().addRow({}, 8, TreeGridCells(reply, record, (*reply)[2]));
    }
    ASSERT_FALSE(kept.expired()) << "the rows keep the reply";
    const QModelIndex memo = grid().find(7);
    const QModelIndex box = grid().find(9);
    const QModelIndex note = grid().find(8);
    EXPECT_EQ(grid().row(memo).cells, (QStringList{"0", "1", "Memo", "a.pdf", "x", ""}));
    EXPECT_EQ(grid().row(box).cells, (QStringList{"0", "0", "Box", ""}));
    EXPECT_FALSE(grid().row(box).cells.value(kFile).isNull()) << "a field the row lacks reads as a list's empty cell";
    EXPECT_NE(grid().row(memo).cells, grid().row(note).cells);
    EXPECT_EQ(grid().data(note.siblingAtColumn(kName)).toString(), "Note");
    // The copy has equal cells but no keeper. It is still in scope when the reply is expected to
    // be gone at the end, so it must not hold on to it.
    const TreeGridCells unkept = grid().row(memo).cells.unkept();
    EXPECT_EQ(unkept, grid().row(memo).cells);
    EXPECT_FALSE(unkept.keeper());

    grid().setChecked(QModelIndexList{memo, box}, true);
    grid().setCell(note, kName, QStringLiteral("Letter"));
    EXPECT_EQ(grid().row(memo).cells, (QStringList{"1", "1", "Memo", "a.pdf", "x", ""}));
    EXPECT_EQ(grid().row(box).cells, (QStringList{"1", "0", "Box", ""}));
    EXPECT_EQ(grid().row(note).cells, (QStringList{"0", "1", "Letter", "", "y"}));
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{2, 1, 1, 1}));
    grid().sort(TreeGridTextOrder(kName, true));
    EXPECT_EQ(columnOf(grid(), kName), (QStringList{"Box", "Letter", "Memo"}));

    grid().clear();
    EXPECT_TRUE(kept.expired()) << "the reply goes with its last row";
}

TEST_F(TreeGridTest, HeaderImageIsTheColumnsDecorationUntilTheColumnGoes)
{
    QSignalSpy changed(&grid(), &TreeGridModel::headerDataChanged);
    grid().setHeaderImage(kCheck, QIcon(TreeGridCheckMark()));
    EXPECT_EQ(changed.count(), 1) << "the header repaints";
    const QVariant image = grid().headerData(kCheck, Qt::Horizontal, Qt::DecorationRole);
    ASSERT_TRUE(image.canConvert<QIcon>());
    EXPECT_EQ(image.value<QIcon>().pixmap(16, 16).toImage(), TreeGridCheckMark().toImage());
    EXPECT_EQ(grid().headerData(kCheck, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(grid().headerData(kName, Qt::Horizontal, Qt::DecorationRole).isValid());
    EXPECT_FALSE(grid().headerData(kCheck, Qt::Vertical, Qt::DecorationRole).isValid());

    // Columns run from 0 to 3, so column 4 does not exist and the call must not emit a signal.
    grid().setHeaderImage(kFile + 1, QIcon(TreeGridCheckMark()));
    EXPECT_EQ(changed.count(), 1) << "no such column";
    // The new column takes the same number 3 as the removed one. An image stored by number and not
    // dropped with the column would appear on it.
    grid().setHeaderImage(kFile, QIcon(TreeGridCheckMark()));
    grid().removeColumnsFrom(kFile);
    grid().addColumn(QStringLiteral("Filename"));
    EXPECT_FALSE(grid().headerData(kFile, Qt::Horizontal, Qt::DecorationRole).isValid());
}

TEST_F(TreeGridTest, ARowIsPreparedOnceWhenDrawnSortedOrAskedForAndNeverAtTheFill)
{
    constexpr int kRows = 1000;
    constexpr int kPreparedImage = 1;
    QList<qint64> prepared;
    // Records each call in order, so both the moment of preparation and any repeat can be seen.
    // The image index it sets shows that a prepared row is the one being read.
    grid().setRowPreparation([&prepared](TreeGridRow& row) {
        prepared.append(row.tag);
        row.imageIndex = kPreparedImage;
    });
    view.setCellImage([](const TreeGridRow& row, int column) { return column == kName ? row.imageIndex : -1; });
    // Names count down as tags count up, from "row 999" for tag 1 to "row 0" for tag 1000, so the
    // sort at the end has real work to do.
    grid().beginBatch();
    for (int tag = 1; tag <= kRows; ++tag)
        addRecord(grid(), tag, QStringLiteral("row %1").arg(kRows - tag));
    grid().endBatch();
    EXPECT_TRUE(prepared.isEmpty());

    showView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prepared.contains(1); }, 20'000)) << "the first row is drawn";
    EXPECT_LT(prepared.size(), 100) << "only the rows drawn are prepared";
    EXPECT_FALSE(prepared.contains(kRows));
    // Tag 1000 is last and far below the visible part, so painting has not reached it; the
    // question itself must prepare the row before the answer is given.
    EXPECT_EQ(view.cellImage(grid().find(kRows).siblingAtColumn(kName)), kPreparedImage);
    EXPECT_TRUE(prepared.contains(kRows)) << "asking for a cell's image prepares its row";

    // An index set outlives the preparation that would have set another.
    grid().setImageIndex(grid().find(kRows - 1), 0);
    EXPECT_EQ(grid().row(grid().find(kRows - 1)).imageIndex, 0);

    grid().sort(TreeGridTextOrder(kName, true));
    EXPECT_EQ(prepared.size(), kRows) << "a sort prepares every row, each once";
    // A list of 1000 entries with 1000 different tags has no repeats, so rows prepared earlier by
    // drawing or asking were not prepared again.
    EXPECT_EQ(QSet<qint64>(prepared.begin(), prepared.end()).size(), kRows);
}

TEST_F(TreeGridTest, RowHeightGridLinesAndUnfocusedSelectionShowInTheWindow)
{
    addRecord(grid(), 1, QStringLiteral("one"));
    addRecord(grid(), 2, QStringLiteral("two"));
    view.setUniformRowHeight(17);
    showView();
    EXPECT_EQ(view.sizeHintForRow(0), 17);
    // Two rows of 17 pixels without a gap: the first covers 0 to 16 and the second starts at 17.
    EXPECT_EQ(view.visualRect(grid().find(2)).top(), 17);

    const QRect cell = view.visualRect(grid().find(2).siblingAtColumn(kName));
    // QRect::bottom() is the last pixel row inside the cell, here 17 + 17 - 1 = 33, where the line
    // is expected.
    const QPoint onBottomEdge(cell.center().x(), cell.bottom());
    const QRgb line = view.palette().color(QPalette::Mid).rgb();
    // Without this check first, the later comparison could pass merely because the background has
    // the line's colour.
    EXPECT_NE(view.viewport()->grab().toImage().pixel(onBottomEdge), line);
    view.setGridLines(true);
    EXPECT_EQ(view.viewport()->grab().toImage().pixel(onBottomEdge), line);

    view.showSelectionWithoutFocus();
    const QPalette colours = view.palette();
    // Qt paints a selection in an unfocused window with the Inactive colours, so making them equal
    // to the Active ones keeps it looking the same.
    EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::Highlight), colours.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::HighlightedText),
              colours.color(QPalette::Active, QPalette::HighlightedText));
}

}  // namespace
