/*
 * Tests the lookups and updates on four global caches: document types, master records, fields and
 * lookup sets. Tests fill a cache directly or through its append and store functions, then query
 * it by name or field. Index lookups count from one and return 0 for no match, while the ID
 * lookups return the text "0".
 */
#include "SVTKWCaches.h"

#include <gtest/gtest.h>

namespace {

class CachesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The caches are globals, so entries left by one test would change the next one's indexes.
        CachedDTs = {};
        CachedMDTs = {};
        CachedFields = {};
        CachedLUSs = {};
    }
};

TEST_F(CachesTest, DocumentTypesByName)
{
    CachedDTs.Items = {{"12", "Invoice"}, {"13", "invoice"}, {"20", "Transcript"}};
    // Case is ignored and the first match wins, so 12 is returned and not 13.
    EXPECT_EQ(CachedDTIDByName("INVOICE"), u"12");
    EXPECT_EQ(CachedDTIDByName("Transcript"), u"20");
    EXPECT_EQ(CachedDTIDByName("Transcripts"), u"0");
    EXPECT_EQ(CachedDTIDByName(""), u"0");
}

TEST_F(CachesTest, LookupSetEntriesByFieldCountFromOne)
{
    EXPECT_EQ(CachedLUSIndex(31), 0);
    EXPECT_EQ(AppendCachedLUS(31), 1);
    EXPECT_EQ(AppendCachedLUS(40), 2);
    CachedLUSs.Items[1].List = {"Oak"};
    // Appending does not look for an existing entry: field 40 gets a second one, with an empty
    // list of its own.
    EXPECT_EQ(AppendCachedLUS(40), 3);
    EXPECT_EQ(CachedLUSIndex(40), 2) << "the first entry of the field";
    EXPECT_EQ(CachedLUSIndex(31), 1);
    EXPECT_TRUE(CachedLUSs.Items[2].List.isEmpty());
}

TEST_F(CachesTest, MasterRecordsByAnyOfTheirTexts)
{
    CachedMDTs.Items = {{"7", "Lee", "Ann"}, {"8", "Lee", "Bob"}, {"9", "Park", ""}};
    struct LookupCase {
        const char* text;
        const char16_t* id;
    };
    // A record matches by its first text alone, or by that text followed by a space and either the
    // second text or the ID in parentheses. Plain "lee" fits two records and gives the first, 7.
    // "Lee(Bob)" fails for want of the space.
    const LookupCase kCases[] = {
        {"lee", u"7"},      {"Lee (Bob)", u"8"}, {"LEE (ann)", u"7"}, {"Lee (8)", u"8"},
        {"Park ()", u"9"},  {"Park (9)", u"9"},  {"Lee(Bob)", u"0"},  {"Kim", u"0"},
    };
    for (const LookupCase& c : kCases)
        EXPECT_EQ(CachedMDTIDByName(c.text), c.id) << c.text;
}

TEST_F(CachesTest, FieldValuesAreReplacedByExactName)
{
    CacheFieldValue(5, "Amount", 1, "12", "12");
    CacheFieldValue(kCachedDTFieldID, "DT", kCachedDTFieldID, "Invoice", "12");
    // Same name as the first call, so entry 1 is updated and the 99 is dropped. The lowercase name
    // below gets its own entry, making three from four calls.
    CacheFieldValue(99, "Amount", 0, "15", "15");
    CacheFieldValue(6, "amount", 0, "x", "x");

    ASSERT_EQ(CachedFields.Count(), 3);
    EXPECT_EQ(CachedFieldIndex("Amount"), 1);
    EXPECT_EQ(CachedFieldIndex("DT"), 2);
    EXPECT_EQ(CachedFieldIndex("amount"), 3);
    EXPECT_EQ(CachedFieldIndex("Missing"), 0);

    // Only the entered texts change; the field keeps its ID and kind.
    const TKWCachedField& amount = CachedFields.Items[0];
    EXPECT_EQ(amount.FieldID, 5);
    EXPECT_EQ(amount.Kind, 1);
    EXPECT_EQ(amount.Text, u"15");
    EXPECT_EQ(amount.Value, u"15");
}

}  // namespace
