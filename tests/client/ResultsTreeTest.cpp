/*
 * Feeds server replies in comma text to a search results tree and checks what the tree, its
 * dialogs and its follow-up requests make of them. A reply runs as container ID, field list, rows,
 * then seconds, and a reply for container 0 replaces the rows while one for another container
 * fills in below it. The grid tells records from containers by tag: a record's tag is its ID, a
 * container's is its ID plus kContainerTagOffset. Tests that click or paint show the window first
 * and wait for it to be exposed, and answers to dialogs and requests are queued before the step
 * that needs them. Two parameterised suites cover malformed replies and sorting by column kind.
 */
#include "SearchFixture.h"

#include "ComboItems.h"
#include "IcoBytes.h"
#include "ResultsTree.h"
#include "ResultsTreeBehaviour.h"
#include "ResultsTypeIcons.h"

#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVTKWProfiles.h"

#include "RequestsSettled.h"
#include "SVFormats.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

using namespace searchtest;

namespace {

// A field is a format code followed by a caption. The code ends up in udfFormats and the caption
// in udfNames, and the code also decides how the column sorts: a field with code 2 sorts as a
// date.
const QStringList kTermField{QStringLiteral("0"), QStringLiteral("Term")};
const QStringList kDueField{QStringLiteral("2"), QStringLiteral("Due")};

}  // namespace

class ResultsTreeTest : public SearchTest {};

TEST_F(ResultsTreeTest, AResultReplyFillsRecordAndContainerRowsAndSaysHowManyCameInHowLong)
{
    // The reply has one record row and one container row, which is just an ID and a name. The
    // container is looked up as 300 plus the offset, so a record numbered 300 could not be taken
    // for it.
    deliver(TKWMethod::MethodGetRootRecordsFull,
            ResultsReply(QStringLiteral("0"), {kTermField},
                         {RecordRow("12", "Invoice", "March invoice", "march.pdf", {"Fall"}), {"300", "Archive box 3"}}));

    ASSERT_EQ(grid().rowCount(), 2);
    const QModelIndex record = grid().find(12);
    ASSERT_TRUE(record.isValid());
    EXPECT_EQ(grid().cell(record, 0), "0");
    EXPECT_EQ(TypeName(grid().cell(record, 1)), "Invoice");
    EXPECT_EQ(grid().cell(record, 2), "12");
    EXPECT_EQ(grid().cell(record, 3), "March invoice");
    EXPECT_EQ(grid().cell(record, 4), "march.pdf");
    // Columns 0 to 16 are fixed and the reply's own fields follow, so the first field is column 17
    // and one field makes 18 columns.
    EXPECT_EQ(grid().cell(record, 17), "Fall");
    const QModelIndex container = grid().find(300 + kContainerTagOffset);
    ASSERT_TRUE(container.isValid());
    EXPECT_EQ(grid().cell(container, 1), "0");
    EXPECT_EQ(grid().cell(container, 3), "Archive box 3");
    EXPECT_TRUE(grid().hasPlaceholder(container));
    EXPECT_EQ(context->udfNames, QStringList{"Term"});
    EXPECT_EQ(grid().columnCount(), 18);

    // The label is hooked up only for the replies that follow. It uses the singular for exactly
    // one result and prints the seconds with a thousands separator and three decimals, so 1234.5
    // becomes 1,234.500.
    context->SearchComponent.UI.Parent.StatusLabel = context->statusLbl;
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {kTermField}, {RecordRow("7", "Memo", "One")}, "1234.5"));
    EXPECT_EQ(context->statusLbl->text(), "1 Result Returned in 1,234.500s");
    // A reply without rows still replaces the list: the earlier record goes and the count reads 0
    // Results, in the plural.
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {kTermField}, {}));
    EXPECT_EQ(context->statusLbl->text(), "0 Results Returned in 0.532s");
    EXPECT_EQ(grid().rowCount(), 0);
}

// A row that comes twice, once at the root and once inside an expansion, is shown once.
TEST_F(ResultsTreeTest, AContainerArrivingTwiceIsShownOnce)
{
    // Box 300 is already at the root when the reply for shelf 301 brings it again. The second copy
    // is dropped, so the shelf ends up with record 5 as its one child, and its placeholder gives
    // way to that child.
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {}, {{"300", "Box"}, {"301", "Shelf"}}));
    deliver(TKWMethod::MethodGetContainedRecordsFull,
            ResultsReply("301", {}, {{"300", "Box"}, RecordRow("5", "Memo", "Inside")}));

    const QModelIndex shelf = grid().find(301 + kContainerTagOffset);
    EXPECT_EQ(grid().rowCount(), 2);
    ASSERT_EQ(grid().rowCount(shelf), 1);
    EXPECT_EQ(grid().tag(grid().index(0, 0, shelf)), 5);
    EXPECT_FALSE(grid().hasPlaceholder(shelf));
}

TEST_F(ResultsTreeTest, AnEmptyContainerSaysSoCollapsesAndKeepsItsPlaceholderForTheNextTry)
{
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {}, {{"300", "Box 3"}}));
    const QModelIndex box = grid().find(300 + kContainerTagOffset);
    // The server answers the expansion itself: a reply handed in beside it would race the one the
    // request gets.
    server.reply(TKWMethod::MethodGetContainedRecordsSimple, FakeReply::ok(ResultsReply("300", {}, {})));
    // The answer has to be queued before the expansion, because the message about the empty
    // container comes up while the reply is being handled.
    dialogs.answer(platform::Answer::Ok);

    nextRequest(Ord(TKWMethod::MethodGetContainedRecordsSimple), [&] { context->tree->expand(box); });

    EXPECT_EQ(dialogs.messageTexts(), QStringList{"There are no results within the requested container 'Box 3'."});
    EXPECT_FALSE(context->tree->isExpanded(box));
    // With the placeholder still there the box keeps its expand control, so the user can open it
    // again and ask the server anew.
    EXPECT_TRUE(grid().hasPlaceholder(box));
    EXPECT_EQ(grid().rowCount(), 1);
}

// One bad reply and the text its error message must contain. The friend PrintTo makes GoogleTest
// print the case's name instead of the raw bytes of the struct.
struct MalformedReply {
    const char* name;
    friend void PrintTo(const MalformedReply& c, std::ostream* os) { *os << c.name; }
    QString reply;
    const char* named;  // what the message must name
};

class MalformedReplyTest : public ResultsTreeTest, public ::testing::WithParamInterface<MalformedReply> {};

// The tree keeps what it had: nothing of the reply is applied, not even a cleared tree.
TEST_P(MalformedReplyTest, ChangesNothingAndNamesTheItem)
{
    // A good reply comes first so that there is something to lose. It has a Term field and the bad
    // replies have none, so a reply applied halfway would show up as a changed udfColConfig as
    // well as changed rows.
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {kTermField}, {RecordRow("12", "Invoice", "Kept")}));
    const QString config = context->udfColConfig;

    deliver(TKWMethod::MethodGetRootRecordsFull, GetParam().reply);

    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_TRUE(grid().find(12).isValid());
    EXPECT_EQ(context->udfColConfig, config);
    // This must be an ASSERT, since the next line calls front(), which is not allowed on an empty
    // list.
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().front().contains(QLatin1String(GetParam().named))) << dialogs.messageTexts().front().toStdString();
}

// Item numbers count from 0 over the whole reply: 0 is the container, 1 the fields, rows start at
// 2 and the seconds come last. So the second of two rows is item 3, and so are the seconds after a
// single row. With no rows that leaves 3 items, the minimum named in the TooShort case. The number
// 9223372036854775000 still fits a signed 64-bit integer, whose maximum ends in 5807, so it parses
// as a number and is refused only because the tag offset has to be added.
INSTANTIATE_TEST_SUITE_P(
    Replies, MalformedReplyTest,
    ::testing::Values(MalformedReply{"ContainerNotANumber", ResultsReply("x1", {}, {{"5", "Box"}}), "item 0 'x1'"},
                      MalformedReply{"RowIDNotANumber",
                                     ResultsReply("0", {}, {RecordRow("5", "Memo", "Fine"), RecordRow("5b", "Memo", "Bad")}),
                                     "item 3"},
                      MalformedReply{"SecondsNotANumber", ResultsReply("0", {}, {RecordRow("5", "Memo", "A")}, "soon"),
                                     "item 3 'soon'"},
                      MalformedReply{"TooShort", WriteCommaText({"0", ""}), "fewer than the 3"},
                      // Its tag would wrap over to another row's.
                      MalformedReply{"ContainerPastTheTags", ResultsReply("9223372036854775000", {}, {{"5", "Box"}}),
                                     "item 0 '9223372036854775000'"},
                      MalformedReply{"ContainerRowPastTheTags",
                                     ResultsReply("0", {}, {RecordRow("5", "Memo", "Fine"), {"9223372036854775000", "Box"}}),
                                     "item 3"}),
    [](const ::testing::TestParamInfo<MalformedReply>& Info) { return std::string(Info.param.name); });

TEST_F(ResultsTreeTest, ANewFieldConfigurationRebuildsTheColumnsAndTheSameOneKeepsWhereTheUserPutThem)
{
    // Two fields make 19 columns, with Term at 17 and Due at 18. The test then drags Due to the
    // far left and sets a width for Term, which gives it two user changes to look for later.
    deliver(TKWMethod::MethodGetRecordsList,
            ResultsReply("0", {kTermField, kDueField}, {RecordRow("1", "Memo", "A", {}, {"Fall", "1/2/2025"})}));
    QHeaderView* header = context->tree->header();
    header->moveSection(header->visualIndex(18), 0);
    context->tree->setStoredColumnWidth(17, 99);

    // The values differ but the field list is the same, so the columns are not rebuilt and both
    // the position and the width survive.
    deliver(TKWMethod::MethodGetRecordsList,
            ResultsReply("0", {kTermField, kDueField}, {RecordRow("2", "Memo", "B", {}, {"Spring", "1/3/2025"})}));
    EXPECT_EQ(header->visualIndex(18), 0);
    EXPECT_EQ(context->tree->storedColumnWidth(17), 99);

    // Another field list forces a rebuild: one field brings the count back to 18, and column 17
    // now carries the new caption.
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {{"1", "Credits"}}, {RecordRow("3", "Memo", "C", {}, {"4"})}));
    EXPECT_EQ(grid().columnCount(), 18);
    EXPECT_EQ(grid().columnCaption(17), "Credits");
    EXPECT_EQ(context->udfFormats, QStringList{"1"});
    EXPECT_EQ(context->udfNames, QStringList{"Credits"});
}

// The four counts are all checked rows, containers, records, and records with a file. The rows are
// A with a file, B without, the box, and C with a file, so checking everything gives 4, 1, 3, 2.
TEST_F(ResultsTreeTest, TheFourCountersFollowChecksThroughShiftRangeInvertAndSelectAll)
{
    deliver(TKWMethod::MethodGetRootRecordsFull,
            ResultsReply("0", {}, {RecordRow("1", "Memo", "A", "a.pdf"), RecordRow("2", "Memo", "B"), {"300", "Box"},
                                   RecordRow("3", "Memo", "C", "c.txt")}));
    TreeGridView& view = *context->tree;
    view.resize(600, 400);
    context->window.resize(600, 400);
    context->window.show();
    // Clicks are aimed with visualRect, which needs a laid out view, so the window has to be on
    // screen before the first one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&context->window));
    const auto clickCheck = [&](int Row, Qt::KeyboardModifiers Modifiers) {
        const QRect cell = view.visualRect(grid().index(Row, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Modifiers, cell.center());
    };

    clickCheck(0, Qt::NoModifier);
    clickCheck(3, Qt::ShiftModifier);
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{4, 1, 3, 2}));

    clickCheck(1, Qt::NoModifier);  // unchecks row 1, the anchor moves there
    // After these two clicks B and A are unchecked, which leaves the box and C: 2 rows, 1
    // container, 1 record, 1 file. Had the shift click covered the range from row 0 to row 1, B
    // would have changed too.
    clickCheck(0, Qt::ShiftModifier);  // above the anchor: only the clicked row toggles
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{2, 1, 1, 1}));

    // Inverting swaps the checked set for A and B, two records of which only A has a file: 2, 0,
    // 2, 1.
    view.invertChecks();
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{2, 0, 2, 1}));
    view.selectAllChecks();
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{4, 1, 3, 2}));
    view.deselectAllChecks();
    EXPECT_EQ(grid().checkCounts(), TreeGridCheckCounts{});
}

// One column with its values in reply order and the order expected after the first header click.
// The values have no ties, so the descending order is the exact reverse.
struct SortCase {
    const char* name;
    friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
    int column;
    QStringList values;  // one row each, in the reply's order
    QStringList ascending;
};

class ResultsSortTest : public ResultsTreeTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ResultsSortTest, AHeaderClickSortsAscendingThenDescendingByTheColumnsKind)
{
    const SortCase& sort = GetParam();
    // The date cases depend on this format: 10/1/2025 must be read as October 1 and not as January
    // 10.
    FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    QList<QStringList> rows;
    for (int index = 0; index < sort.values.size(); ++index) {
        QStringList row = RecordRow(QString::number(index + 1), "Memo", "T", {}, {"u"});
        // A reply row is laid out differently from the grid. The ID comes first in the row but is
        // column 2, the type cell is item 1 and also column 1, and from column 3 on the item is
        // one less than the column, so column 17 is item 16.
        if (sort.column == 2)
            row[0] = sort.values.at(index);
        else if (sort.column == 1)
            row[1] = QStringLiteral("1") + QChar(1) + u'"' + sort.values.at(index) + u'"';
        else
            row[sort.column - 1] = sort.values.at(index);
        rows << row;
    }
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {{"2", "Due"}}, rows));
    const auto shown = [&] {
        QStringList cells;
        for (int row = 0; row < grid().rowCount(); ++row) {
            const QString cell = grid().cell(grid().index(row, 0), sort.column);
            // A type cell holds the type's ID and other parts around its name, so the name is
            // taken out to compare with the expected list.
            cells << (sort.column == 1 ? TypeName(cell) : cell);
        }
        return cells;
    };

    // Emitting the header's signal stands in for a mouse click, so this test needs no visible
    // window. The first click on a column sorts ascending and the second turns the order round.
    context->tree->header()->sectionClicked(sort.column);
    EXPECT_EQ(shown(), sort.ascending);
    context->tree->header()->sectionClicked(sort.column);
    QStringList descending = sort.ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(shown(), descending);
}

// The values are picked so that a plain text sort would fail in several cases: IDs would come out
// as 10, 100, 9, the hold column would put C before a, the untrimmed "  b.pdf" would lead its
// list, and 10/1/2025 would come before 9/1/2025.
INSTANTIATE_TEST_SUITE_P(
    Columns, ResultsSortTest,
    ::testing::Values(SortCase{"IDsAsNumbers", 2, {"10", "9", "100"}, {"9", "10", "100"}},
                      SortCase{"TypeByName", 1, {"memo", "Invoice", "Agenda"}, {"Agenda", "Invoice", "memo"}},
                      SortCase{"HoldAsText", 11, {"b", "C", "a"}, {"a", "b", "C"}},
                      SortCase{"FilenameTrimmed", 4, {"  b.pdf", "c.pdf", "a.pdf"}, {"a.pdf", "  b.pdf", "c.pdf"}},
                      SortCase{"RecordCreatedAsDateBlankFirst", 6, {"3/1/2025 9:00 AM", "", "2/1/2025 9:00 AM"},
                               {"", "2/1/2025 9:00 AM", "3/1/2025 9:00 AM"}},
                      SortCase{"DateFieldByItsFormat", 17, {"10/1/2025", "9/1/2025", "1/1/2024"},
                               {"1/1/2024", "9/1/2025", "10/1/2025"}}),
    [](const ::testing::TestParamInfo<SortCase>& Info) { return std::string(Info.param.name); });

TEST_F(ResultsTreeTest, TheTypeCellSplitsAtTheMarkerWithCommaTextQuoting)
{
    const QChar sep(1);
    // Quotes protect the comma and the space inside a name, so "Invoice, paid" stays one part.
    EXPECT_EQ(SplitTypeCell(QStringLiteral("4") + sep + "\"Invoice, paid\"" + sep + "\"ann\"" + sep + "1"),
              (QStringList{"4", "Invoice, paid", "ann", "1"}));
    // An unquoted empty item vanishes; only two quotes keep one.
    EXPECT_EQ(SplitTypeCell(QStringLiteral("4") + sep + "\"Memo\"" + sep + sep + "1"), (QStringList{"4", "Memo", "1"}));
    EXPECT_EQ(SplitTypeCell(QStringLiteral("4") + sep + "\"Memo\"" + sep + "\"\"" + sep + "1"),
              (QStringList{"4", "Memo", "", "1"}));
    // A cell without the marker has no parts to split, and its whole text is taken as the name.
    EXPECT_EQ(TypeName(QStringLiteral("Plain")), "Plain");
}

TEST_F(ResultsTreeTest, CellsShowWhatTheRowMeansWithoutChangingWhatTheyHold)
{
    // A hex escape in a C++ literal takes in every hex digit that follows it. Here each \x01 is
    // followed by a quote, which ends it; a letter such as A directly after it would become part
    // of the escape.
    TreeGridRow record{12, {"0", "1\x01\"Memo\"", "12", "Title", "a.pdf", QString(QChar(1))}};
    // Six cells plus ten empty ones plus this one make 17, so the "0" lands in column 16, the last
    // fixed column, where it is shown as blank.
    record.cells << QStringList(10, QString()) << "0";
    TSearchHandoff none;
    EXPECT_EQ(ResultsDisplayText(record, 1, none), "       Memo");
    EXPECT_EQ(ResultsDisplayText(record, 3, none), "Title");
    EXPECT_EQ(ResultsDisplayText(record, 4, none), "      a.pdf");
    EXPECT_EQ(ResultsDisplayText(record, 5, none), QString());
    EXPECT_EQ(ResultsDisplayText(record, 16, none), QString());
    // A folder row has a negative tag and shows its name in the title column. The name is indented
    // there, while the same column of a record is not.
    TreeGridRow folder{-3, {"0", "0", "", "Fall"}};
    EXPECT_EQ(ResultsDisplayText(folder, 3, none), "      Fall");

    TreeGridCellStyle style;
    // A cell holding just the marker character means the value does not apply to this record. It
    // is shown empty on a grey background.
    ResultsCellStyle(record, 5, style);
    EXPECT_EQ(style.background, QColor(235, 235, 235));
    EXPECT_EQ(style.foreground, QColor(Qt::blue));
    TreeGridRow checkedOut = record;
    // The third part of the type cell names who has the record checked out. With "ann" there, the
    // row turns from blue to red, bold and italic.
    checkedOut.cells[1] = QStringLiteral("1\x01\"Memo\"\x01\"ann\"\x01\"0\"\x01\"1\"\x01\"0100\"");
    TreeGridCellStyle red;
    ResultsCellStyle(checkedOut, 3, red);
    EXPECT_EQ(red.foreground, QColor(Qt::red));
    EXPECT_TRUE(red.bold);
    EXPECT_TRUE(red.italic);
}

// Rows with children open and close from any of their cells, by mouse and by keys.
TEST_F(ResultsTreeTest, ADoubleClickOrAnArrowKeyOnAnyCellOpensAndClosesAFolder)
{
    deliver(TKWMethod::MethodGetDynaFolders, WriteCommaText({"0", "", "Invoice", "Memo", "0.1"}));
    context->window.resize(600, 400);
    context->tree->resize(600, 400);
    context->window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&context->window));
    const QModelIndex row = grid().index(0, 0);
    // The double click lands in column 5, away from the expand control in the first column, so it
    // is the row and not the control that has to react. The clicks also make row 0 current, which
    // the arrow keys below rely on.
    const QRect cell = context->tree->visualRect(grid().index(0, 5));

    QTest::mouseClick(context->tree->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(context->tree->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(context->tree->isExpanded(row));
    QTest::keyClick(context->tree, Qt::Key_Left);
    EXPECT_FALSE(context->tree->isExpanded(row));
    QTest::keyClick(context->tree, Qt::Key_Right);
    EXPECT_TRUE(context->tree->isExpanded(row));
}

// The column the user moved to stays current from row to row, whether the row changes by key, by
// a click into another column or by a command, so the tree does not scroll back to the left.
TEST_F(ResultsTreeTest, MovingThroughTheRowsKeepsTheColumnAndTheHorizontalScroll)
{
    deliver(TKWMethod::MethodGetRootRecordsFull,
            ResultsReply("0", {}, {RecordRow("1", "Memo", "One"), RecordRow("2", "Memo", "Two"),
                                   RecordRow("3", "Memo", "Three"), RecordRow("4", "Memo", "Four")}));
    TreeGridView& tree = *context->tree;
    // Without extra fields there are 17 columns, and at 150 pixels each they need 2550 pixels in a
    // window 400 wide, so the view has to scroll sideways.
    for (int column = 0; column < grid().columnCount(); ++column)
        tree.header()->resizeSection(column, 150);
    context->window.resize(400, 300);
    tree.resize(400, 300);
    context->window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&context->window));
    tree.setCurrentIndex(grid().index(0, 12));
    const int scrolled = tree.horizontalScrollBar()->value();
    // Without a real scroll offset the comparison at the end would only be checking 0 against 0.
    ASSERT_GT(scrolled, 0);

    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(tree.currentIndex(), grid().index(1, 12));
    // Column 11 may be partly scrolled out of view. Cutting its rectangle down to the viewport
    // keeps the click on the part that can be seen.
    const QRect otherColumn = tree.visualRect(grid().index(2, 11)).intersected(tree.viewport()->rect());
    ASSERT_FALSE(otherColumn.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, otherColumn.center());
    EXPECT_EQ(tree.currentIndex(), grid().index(2, 12));
    // A command that asks for column 0 of another row also ends up in column 12, and the view does
    // not jump back to the left.
    tree.setCurrentIndex(grid().index(3, 0));
    EXPECT_EQ(tree.currentIndex(), grid().index(3, 12));
    EXPECT_EQ(tree.horizontalScrollBar()->value(), scrolled);
    // Within the row the column still moves.
    tree.setCurrentIndex(grid().index(3, 11));
    QTest::keyClick(&tree, Qt::Key_Up);
    EXPECT_EQ(tree.currentIndex(), grid().index(2, 11));
}

TEST_F(ResultsTreeTest, AFilterHidesRecordsWhoseValueDiffersIgnoringCaseAndLeavesUnloadedContainersAlone)
{
    // This has to be set before the reply, because the filter controls are made while the reply is
    // applied.
    context->filtersEnabled = true;
    deliver(TKWMethod::MethodGetRootRecordsFull,
            ResultsReply("0", {kTermField},
                         {RecordRow("1", "Memo", "A", {}, {"Fall"}), RecordRow("2", "Memo", "B", {}, {"Spring"}),
                          RecordRow("3", "Memo", "C", {}, {QString(QChar(1))}), {"300", "Box"}}));
    ASSERT_EQ(search->Filters.FilterCombos.size(), 1);
    QComboBox* term = search->Filters.FilterCombos.front();
    EXPECT_EQ(term->objectName(), "Filter1");
    // The list is filled when it opens, so the popup has to be shown once before its items are
    // read. Record 3 holds the marker for a value that does not apply, which is not offered as a
    // choice.
    term->showPopup();
    term->hidePopup();
    EXPECT_EQ(ComboItems(term), (QStringList{"", "Fall", "Spring"}));

    // Item 0 is the blank one, so index 1 selects Fall. Record 3 has no such value and is hidden
    // like record 2, while the box stays visible because its contents are not loaded yet.
    term->setCurrentIndex(1);
    search->Filters.ApplyFilters();
    EXPECT_FALSE(grid().isRowHidden(grid().find(1)));
    EXPECT_TRUE(grid().isRowHidden(grid().find(2)));
    EXPECT_TRUE(grid().isRowHidden(grid().find(3)));
    EXPECT_FALSE(grid().isRowHidden(grid().find(300 + kContainerTagOffset)));

    search->Filters.ClearFiltersBtnClick();
    EXPECT_EQ(grid().hiddenRowTotal(), 0);
}

// A filter's list is its column's values from the replies since the search, gathered when the user
// opens it: a container's records join it, the chosen value stays chosen, and a new search starts
// it afresh.
TEST_F(ResultsTreeTest, AFilterListsTheValuesOfEveryReplySinceTheSearchWhenOpened)
{
    context->filtersEnabled = true;
    // The combo box is fetched again on each call, so no pointer from before a reply is kept.
    const auto listed = [this] {
        QComboBox* term = search->Filters.FilterCombos.front();
        term->showPopup();
        term->hidePopup();
        return ComboItems(term);
    };
    deliver(TKWMethod::MethodGetRootRecordsFull,
            ResultsReply("0", {kTermField}, {RecordRow("1", "Memo", "A", {}, {"Fall"}), {"300", "Box"}}));
    ASSERT_EQ(listed(), (QStringList{"", "Fall"}));
    search->Filters.FilterCombos.front()->setCurrentIndex(1);

    deliver(TKWMethod::MethodGetContainedRecordsFull,
            ResultsReply("300", {kTermField}, {RecordRow("2", "Memo", "B", {}, {"Autumn"}), RecordRow("3", "Memo", "C", {}, {"Fall"})}));
    // Fall came in both replies but is listed once, and Autumn sorts in ahead of it. The chosen
    // value moves from index 1 to index 2, so it is checked by its text.
    EXPECT_EQ(listed(), (QStringList{"", "Autumn", "Fall"}));
    EXPECT_EQ(search->Filters.FilterCombos.front()->currentText(), "Fall");

    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {kTermField}, {RecordRow("4", "Memo", "D", {}, {"Winter"})}));
    EXPECT_EQ(listed(), (QStringList{"", "Winter"}));
}

TEST_F(ResultsTreeTest, WithoutTheFiltersTabNoFilterControlsAreMade)
{
    context->filtersEnabled = false;
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {kTermField}, {RecordRow("1", "Memo", "A", {}, {"Fall"})}));
    EXPECT_TRUE(search->Filters.FilterCombos.isEmpty());
}

TEST_F(ResultsTreeTest, TheRowHintNamesTheRecordAndEveryShownValue)
{
    // The third part of the type cell, "ann", becomes the Checked Out by line of the hint, while
    // the record's ID and type name go into its heading.
    QStringList row = RecordRow("12", "Memo", "Budget", "b.pdf", {"Fall"});
    row[1] = QStringLiteral("3") + QChar(1) + "\"Memo\"" + QChar(1) + "\"ann\"";
    row[4] = QString(QChar(1));  // physical location does not apply
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {kTermField}, {row}));
    // The hint follows the order on screen, so moving Term to position 3 puts its line ahead of
    // the title's. The hidden filename column is left out although it holds b.pdf.
    context->tree->header()->moveSection(context->tree->header()->visualIndex(17), 3);
    context->tree->setColumnVisible(4, false);

    EXPECT_EQ(ResultsRowHint(*context->tree, grid().find(12)).toStdString(),
              "Record #12 (Memo)\r\nChecked Out by:  ann\r\nTerm:  Fall\r\nC3:  Budget\r\nC16:  0");
}

// A type the server has no icon for asks again once, not at every paint.
TEST_F(ResultsTreeTest, TypeIconsLoadInTheBackgroundAndAMissingOneIsAskedForOnce)
{
    CurrentProfile.Host = QStringLiteral("127.0.0.1");
    CurrentProfile.DB = QStringLiteral("Records");
    const QByteArray ico = IcoBytes(qRgb(0, 0, 255));
    // The list has a single entry, which is comma text inside comma text. Type 9 of the second
    // record is not in it, so that record stays without a picture.
    server.reply(TKWMethod::MethodEnumIcons, FakeReply::ok(WriteCommaText({WriteCommaText({"1", "1", "0", ""})})));
    server.reply(TKWMethod::MethodGetIcon, FakeReply::ok(ico));
    QStringList unknown = RecordRow("2", "Odd", "B");
    unknown[1] = QStringLiteral("9") + QChar(1) + "\"Odd\"";
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("1", "Memo", "A"), unknown}));
    context->window.resize(600, 400);
    context->tree->resize(600, 400);
    context->window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&context->window));

    TResultsTypeIcons& icons = *search->Behaviour.TypeIcons;
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons.PictureOf(grid().row(grid().find(1))) >= 0; }, kWait));
    // Grabbing the widget forces a paint, and processing events lets the requests that the paint
    // started go on. The requests must settle before they are counted, or a late one would be
    // missed.
    const auto paintAFewTimes = [&] {
        for (int paint = 0; paint < 5; ++paint) {
            context->tree->grab();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(RequestsSettled());
    };
    paintAFewTimes();
    const qsizetype asked = server.requestsFor(TKWMethod::MethodEnumIcons).size();
    // At most two list requests are allowed, the first load and one more try for the missing type.
    // Five more paints must then leave that count unchanged.
    EXPECT_LE(asked, 2);
    paintAFewTimes();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumIcons).size(), asked);
    EXPECT_EQ(icons.PictureOf(grid().row(grid().find(2))), -1);
    // The profile is global, so it is put back to its default for the tests that run after this
    // one.
    CurrentProfile = {};
}

TEST_F(ResultsTreeTest, EndingTheMoveGestureOnAnotherRecordMovesTheDocumentOnceTheUserAgrees)
{
    deliver(TKWMethod::MethodGetRecordsList,
            ResultsReply("0", {}, {RecordRow("12", "Memo", "A", "a.pdf"), RecordRow("13", "Memo", "B", "b.pdf"),
                                   RecordRow("14", "Memo", "C")}));
    TResultsTreeBehaviour& behaviour = search->Behaviour;
    // Setting MoveSourceTag plays the start of the gesture on record 12, so each call tests just
    // its end on the target.
    const auto moveTo = [&](qint64 Target, platform::Answer Answer) {
        dialogs.answer(Answer);
        behaviour.MoveSourceTag = 12;
        behaviour.EndMoveGesture(grid().find(Target));
    };

    // Record 13 has a file, so the document goes in as a revision and the source is deleted, by
    // method 282. Record 14 has none and takes both document and metadata, by method 261. The No
    // answer asks but sends nothing, and four calls therefore give three questions and two
    // requests.
    moveTo(13, platform::Answer::Yes);
    ASSERT_TRUE(server.waitForRequests(1));
    moveTo(14, platform::Answer::Yes);
    ASSERT_TRUE(server.waitForRequests(2));
    moveTo(14, platform::Answer::No);
    moveTo(12, platform::Answer::Yes);  // onto itself: nothing to ask

    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"Move document of Record #12 to Record #13 as a Revision and delete source Record #12?",
                           "Move document and metadata of Record #12 to Record #14?",
                           "Move document and metadata of Record #12 to Record #14?"}));
    ASSERT_TRUE(RequestsSettled());
    // The tree may ask for its type icons meanwhile: only the moves count here.
    QList<FakeRequest> sent = server.requestsFor(282);
    sent += server.requestsFor(261);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).method, 282);
    EXPECT_EQ(sent.at(0).postParams(), (QStringList{"12", "13"}));
    EXPECT_EQ(sent.at(1).method, 261);
    // The last call set the tag to 12 and dropped the record onto itself, so even a gesture that
    // does nothing must clear it.
    EXPECT_EQ(behaviour.MoveSourceTag, 0);
}

TEST_F(ResultsTreeTest, AFileDroppedGoesToTheRecordOrIsCheckedInButNeverIntoAFolderOfGroupedResults)
{
    TResultsTreeBehaviour& behaviour = search->Behaviour;
    QStringList onRecord;
    QList<qint64> checkedInto;
    // Both handlers are replaced by recorders, so the test sees where a drop is sent without any
    // upload taking place.
    behaviour.DropOnRecord = [&](const QModelIndex& Record, const QString&) { onRecord << grid().cell(Record, 2); };
    behaviour.CheckInFile = [&](const QString&, qint64 Target) { checkedInto << Target; };
    const QString file = writeFile("scan.pdf", "%PDF");
    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(file)});
    EXPECT_EQ(TResultsTreeBehaviour::DraggedFile(&drag), file);
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(files().absolutePath())});
    // A dragged directory is a local URL as well, but it yields an empty path and so does not
    // count as a file.
    EXPECT_TRUE(TResultsTreeBehaviour::DraggedFile(&folder).isEmpty());

    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {}, {RecordRow("12", "Memo", "A"), {"300", "Box"}}));
    behaviour.DragDrop(grid().find(12), file);
    behaviour.DragDrop(grid().find(300 + kContainerTagOffset), file);
    // An invalid index means a drop outside any row, which checks the file in with target 0. The
    // container drop before it passes the container's tag, offset included.
    behaviour.DragDrop({}, file);
    search->Query.State.DynaFolderGrouping = "0";
    deliver(TKWMethod::MethodGetDynaFolders, WriteCommaText({"0", "", "Memo", "0.1"}));
    // The row is now a folder of grouped results, and this drop must add nothing to either list.
    behaviour.DragDrop(grid().index(0, 0), file);

    EXPECT_EQ(onRecord, QStringList{"12"});
    EXPECT_EQ(checkedInto, (QList<qint64>{300 + kContainerTagOffset, 0}));
}

// A record asked for by its ID opens for modifying; a list-only search that asked for an e-mail
// report sends it with its rows, unless a layout reload is on its way (that reply sends it).
TEST_F(ResultsTreeTest, ARepliedRecordOpensForModifyingAndAReportWaitsForAPendingLayout)
{
    QStringList ran;
    TCommandRoutes& commands = context->commands;
    commands.PrepareFor = [](const QString&) { return true; };
    // Each handler captures its item by value. That is a pointer to a string literal, which
    // outlives the loop.
    for (const char* item : {"PUMModifyRecord", "PUMEmailReport"})
        commands.Route(QString::fromLatin1(item), [&ran, item] { ran << QString::fromLatin1(item); });

    deliver(TKWMethod::MethodGetRecord, ResultsReply("0", {}, {RecordRow("12", "Invoice", "March")}));
    EXPECT_EQ(ran, QStringList{"PUMModifyRecord"});
    EXPECT_EQ(grid().tag(context->tree->currentIndex()), 12);

    TSearchState& state = search->Query.State;
    bool reloadPending = true;
    // The flag is captured by reference, so each pass of the loop changes what the tree is told.
    search->Results.LayoutReloadPending = [&reloadPending] { return reloadPending; };
    for (bool pending : {true, false}) {
        ran.clear();
        reloadPending = pending;
        // The flags are set anew in each pass, because a report that is sent clears them. With a
        // reload pending nothing runs and both the flag and the recipients stay for the later
        // reply; without one the command runs and both are reset.
        state.EmailReport = state.ListOnly = true;
        state.EmailReportRecipients = QStringLiteral("4,5");
        deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("7", "Memo", "One")}));
        EXPECT_EQ(ran, pending ? QStringList{} : QStringList{"PUMEmailReport"}) << "reload pending " << pending;
        EXPECT_EQ(state.EmailReport, pending);
        EXPECT_EQ(state.EmailReportRecipients.isEmpty(), !pending);
    }
}
