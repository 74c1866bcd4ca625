#include "CheckInTestContext.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr qint64 kNotAdded = -1;

qint64 Box(qint64 ID)
{
    return ID + kContainerTagOffset;
}

// The tree before: container 5 not yet opened (its placeholder), container 6 opened and empty,
// container 7 opened with record 70, and container 30, whose number a new record may share.
FakeCheckInContext Tree()
{
    FakeCheckInContext tree;
    const auto add = [&tree](qint64 Parent, const QStringList& Row) {
        tree.AddResultsRow(Parent, *ReadResultsRow(WriteCommaText(Row)));
    };
    add(0, {"5", "Unopened", ""});
    tree.AddPlaceholderRow(Box(5));
    add(0, {"6", "Empty", ""});
    add(0, {"7", "Opened", ""});
    add(Box(7), {"70", "1\x01Memo", "Inside", ""});
    add(0, {"30", "Same number", ""});
    return tree;
}

struct PlacementCase {
    const char* name;
    const char* container;  // the reply's container of the new row
    QStringList row;        // the reply's new row
    qint64 copyParent;      // where a copy puts it: 0 top level, a container row's tag, or not added
    qint64 checkInParent;   // where a check-in puts it
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << CaseName(c.name); }

// Four fields or more make a record row; three a container row.
const QStringList kRecord{"31", "1\x01Memo", "New", ""};

const PlacementCase kCases[] = {
    {"no container", "0", kRecord, 0, 0},
    {"container not shown", "9", kRecord, 0, kNotAdded},
    {"container not shown row already shown", "9", {"70", "1\x01Memo", "Inside", ""}, kNotAdded, kNotAdded},
    {"container opened", "7", kRecord, Box(7), Box(7)},
    {"container opened row already shown", "7", {"70", "1\x01Memo", "Again", ""}, kNotAdded, kNotAdded},
    {"container not yet opened", "5", kRecord, kNotAdded, kNotAdded},
    {"record sharing a shown containers number", "7", {"30", "1\x01Memo", "New", ""}, Box(7), Box(7)},
    {"new container into an opened one", "7", {"40", "Box 40", ""}, Box(7), Box(7)},
    {"container past the tags", "9223372036854775000", kRecord, 0, kNotAdded},
    {"container already shown", "0", {"30", "Same number", ""}, kNotAdded, kNotAdded},
};

class ResultsPlacementTest : public ::testing::TestWithParam<PlacementCase> {
protected:
    // Where the new row went; the tree must hold it once at most.
    static qint64 Place(TUnshownContainer Unshown)
    {
        const PlacementCase& c = GetParam();
        FakeCheckInContext tree = Tree();
        const TResultsRowText row = *ReadResultsRow(WriteCommaText(c.row));
        const bool before = tree.HasResultsRow(row.Tag);
        PlaceNewResultsRow(tree, QString::fromLatin1(c.container), row, Unshown);
        if (before || !tree.HasResultsRow(row.Tag))
            return kNotAdded;
        return tree.ParentTag(row.Tag);
    }
};

TEST_P(ResultsPlacementTest, ACopyGoesToTheTopLevelWhenItsContainerIsNotShown)
{
    EXPECT_EQ(Place(TUnshownContainer::TopLevel), GetParam().copyParent);
}

TEST_P(ResultsPlacementTest, ACheckInGoesToTheTopLevelOnlyWithoutAContainer)
{
    EXPECT_EQ(Place(TUnshownContainer::TopLevelWhenNone), GetParam().checkInParent);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResultsPlacementTest, ::testing::ValuesIn(kCases), PrintedCaseName());

// An opened container without rows gains only the placeholder that loads the new row when the
// container is opened again; the row itself is not added.
TEST(ResultsPlacement, AnEmptyOpenedContainerGainsOnlyAPlaceholder)
{
    for (const TUnshownContainer unshown : {TUnshownContainer::TopLevel, TUnshownContainer::TopLevelWhenNone}) {
        FakeCheckInContext tree = Tree();
        PlaceNewResultsRow(tree, QStringLiteral("6"), *ReadResultsRow(WriteCommaText(kRecord)), unshown);
        EXPECT_FALSE(tree.HasResultsRow(31));
        EXPECT_EQ(tree.ChildTags(Box(6)), QList<qint64>{kPlaceholderTag});
    }
}

}  // namespace
