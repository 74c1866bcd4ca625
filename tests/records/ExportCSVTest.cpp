/*
 * Compares the whole text CSVText builds from rows of cells, so a change to quoting, separators or
 * line ends shows up here.
 */
#include "SVExportCSV.h"

#include "CommaText.h"

#include <gtest/gtest.h>

namespace {

struct CSVCase {
    const char* what;
    QList<QStringList> rows;
    QString csv;
};

TEST(ExportCSVTest, FieldsAreQuotedWithInnerQuotesDoubledAndRowsJoinedByCRLF)
{
    // A cell holding this marker must come out as an empty quoted field.
    const QString empty(kEmptyListReply);
    const CSVCase cases[] = {
        {"comma", {{"Roe, Jane", "jane@x.example"}}, R"("Roe, Jane","jane@x.example")"},
        {"quote", {{R"(Jane "JR" Roe)"}}, R"("Jane ""JR"" Roe")"},
        {"empty marker", {{"Jane", empty, "1"}}, R"("Jane","","1")"},
        {"two rows", {{"a", "b"}, {"c", "d"}}, "\"a\",\"b\"\r\n\"c\",\"d\""},
        {"no rows", {}, ""},
    };
    for (const CSVCase& c : cases)
        EXPECT_EQ(CSVText(c.rows), c.csv) << c.what;
}

}  // namespace
