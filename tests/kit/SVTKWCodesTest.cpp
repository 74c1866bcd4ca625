/*
 * Pins the code tables that turn event codes, field IDs and sort positions into texts and IDs,
 * including what they give for codes outside the table.
 */
#include "SVTKWCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeTables, AuditEventTexts)
{
    EXPECT_EQ(AuditEventText(0), u"Document Viewed");
    EXPECT_EQ(AuditEventText(32), u"Doc & Indices Moved Out");
    EXPECT_EQ(AuditEventText(41), u"Document Created (Status Match)");
    EXPECT_EQ(AuditEventText(42), u"");
    EXPECT_EQ(AuditEventText(127), u"");
    // Only the low seven bits of the byte count.
    EXPECT_EQ(AuditEventText(128 + 1), u"Document Created");
}

TEST(CodeTables, BuiltInFieldCaptions)
{
    EXPECT_EQ(BuiltInFieldCaption(-2), u"Title");
    EXPECT_EQ(BuiltInFieldCaption(-17), u"Master Document Type");
    EXPECT_EQ(BuiltInFieldCaption(-33), u"Document Type");
    // -36 and -37 are valid stock sort fields below, yet have no caption.
    for (int noCaption : {-16, 5, 0, -36, -37})
        EXPECT_EQ(BuiltInFieldCaption(noCaption), u"") << noCaption;
}

TEST(CodeTables, StockSortFieldIDs)
{
    const int expected[] = {-36, -33, -11, -37, -2, -7, -8, -9, -10, -14, -19, -20, -21, -22, -13, -18};
    for (int position = 0; position < 16; ++position)
        EXPECT_EQ(StockSortFieldID(position, 0), expected[position]) << position;
    EXPECT_EQ(StockSortFieldID(3, 0), -37);
    // Outside positions 0 to 15 the second argument comes back unchanged.
    EXPECT_EQ(StockSortFieldID(-1, 7), 7);
    EXPECT_EQ(StockSortFieldID(16, 7), 7);
}

}  // namespace
