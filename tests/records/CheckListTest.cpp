/*
 * Builds check lists through SVCheckList::Make, clicks their headers by emitting the header's own
 * signal, and reads the new order back as row tags. One table of cases covers both first-click
 * directions over text, number and check columns, and a second test covers a list that opts out of
 * sorting. Each case makes its own list, so no sort state carries over from the case before.
 */
#include "SVCheckList.h"

#include "TreeGridView.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum Column { kCheck, kName, kCount };

QList<qint64> Tags(const TreeGridView& List)
{
    QList<qint64> tags;
    const TreeGridModel* grid = List.grid();
    for (int row = 0; row < grid->rowCount(); ++row)
        tags.append(grid->tag(grid->index(row, 0)));
    return tags;
}

// The record editors' lists sort descending on a header's first click, the MDT editor's ascending:
// one maker serves both, the check column and the numeric columns compared as numbers, the others
// as upper-cased text.
TEST(CheckListHeaderSort, TheFirstClickSortsTheWayTheListAsksAndTheNextTurnsIt)
{
    using SVCheckList::HeaderSort;
    // Upper-cased, the names run A, B, C, so ascending gives 2, 1, 3; by plain character codes "C"
    // would come before "a". Counts run 9, 10, 100, also 2, 1, 3, where a text compare would put
    // "9" last. In the check case rows 2 and 3 tie on "0" and keep the order they were added in,
    // whichever way the sort runs.
    struct SortCase {
        const char* name;
        HeaderSort sort;
        int column;
        QList<qint64> firstClick;
        QList<qint64> secondClick;
    };
    // Rows 1 "b" 10 (checked), 2 "a" 9, 3 "C" 100.
    const SortCase kCases[] = {
        {"ascending first, text", HeaderSort::AscendingFirst, kName, {2, 1, 3}, {3, 1, 2}},
        {"descending first, text", HeaderSort::DescendingFirst, kName, {3, 1, 2}, {2, 1, 3}},
        {"ascending first, number", HeaderSort::AscendingFirst, kCount, {2, 1, 3}, {3, 1, 2}},
        {"descending first, number", HeaderSort::DescendingFirst, kCount, {3, 1, 2}, {2, 1, 3}},
        {"ascending first, check", HeaderSort::AscendingFirst, kCheck, {2, 3, 1}, {1, 2, 3}},
    };
    for (const SortCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The caller names just Name and Count; Make puts the check column in front, which is why
        // Count is column 2.
        const std::unique_ptr<TreeGridView> list(
            SVCheckList::Make(nullptr, "FTV", {{QStringLiteral("Name")}, {QStringLiteral("Count"), 50}}, c.sort, {kCount}));
        TreeGridModel* grid = list->grid();
        grid->addRow({}, 1, {QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("10")});
        grid->addRow({}, 2, {QStringLiteral("0"), QStringLiteral("a"), QStringLiteral("9")});
        grid->addRow({}, 3, {QStringLiteral("0"), QStringLiteral("C"), QStringLiteral("100")});
        EXPECT_TRUE(list->header()->sectionsClickable());
        EXPECT_EQ(list->storedColumnWidth(kCount), 50);

        Q_EMIT list->header()->sectionClicked(c.column);
        EXPECT_EQ(Tags(*list), c.firstClick);
        Q_EMIT list->header()->sectionClicked(c.column);
        EXPECT_EQ(Tags(*list), c.secondClick);
    }
}

TEST(CheckListHeaderSort, AListThatNeverSortsTakesNoHeaderClick)
{
    const std::unique_ptr<TreeGridView> list(
        SVCheckList::Make(nullptr, "FTV", {{QStringLiteral("Name")}}, SVCheckList::HeaderSort::Never));
    EXPECT_FALSE(list->header()->sectionsClickable());
}

}  // namespace
