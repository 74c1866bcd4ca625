#include "CommaText.h"
#include "SVTKWText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace Qt::StringLiterals;

QStringList items(std::initializer_list<const char16_t*> list)
{
    QStringList out;
    for (const char16_t* item : list)
        out.append(QString::fromUtf16(item));
    return out;
}

struct RoundTripCase {
    const char* name;
    // Printed as its name, so the test list reads like the table.
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
    QStringList items;
    QString text;
};

class CommaTextRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CommaTextRoundTrip, WritesExactTextAndReadsItBack)
{
    const RoundTripCase& c = GetParam();
    EXPECT_EQ(WriteCommaText(c.items), c.text);
    EXPECT_EQ(ReadCommaText(c.text), c.items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextRoundTrip,
    ::testing::Values(
        RoundTripCase{"blank_and_trailing_empty", items({u"a", u"b c", u""}), QStringLiteral("a,\"b c\",")},
        RoundTripCase{"one_empty_item", items({u""}), QStringLiteral("\"\"")},
        RoundTripCase{"empty_list", {}, QString()},
        RoundTripCase{"inner_quote_doubled", items({u"5\" disk"}), QStringLiteral("\"5\"\" disk\"")},
        RoundTripCase{"comma_inside", items({u"x,y", u"z"}), QStringLiteral("\"x,y\",z")},
        RoundTripCase{"empty_between", items({u"a", u"", u"b"}), QStringLiteral("a,,b")},
        RoundTripCase{"two_empty_items", items({u"", u""}), QStringLiteral(",")},
        RoundTripCase{"control_characters_quoted", items({u"l1\r\nl2", u"\t"}), QStringLiteral("\"l1\r\nl2\",\"\t\"")},
        RoundTripCase{"only_a_quote", items({u"\""}), QStringLiteral("\"\"\"\"")},
        RoundTripCase{"high_characters_unquoted", items({u"caf\u00e9", u"\u20ac5"}), QString::fromUtf16(u"caf\u00e9,\u20ac5")},
        RoundTripCase{"leading_empty", items({u"", u"a"}), QStringLiteral(",a")}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    // Printed as its name, so the test list reads like the table.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
    QString text;
    QStringList items;
};

class CommaTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CommaTextRead, ReadsAsTheServerWrites)
{
    EXPECT_EQ(ReadCommaText(GetParam().text), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextRead,
    ::testing::Values(
        ReadCase{"unquoted_blank_splits", QStringLiteral("a b,c"), items({u"a", u"b", u"c"})},
        ReadCase{"leading_blanks_skipped", QStringLiteral(" \t\r\na"), items({u"a"})},
        ReadCase{"blanks_around_comma", QStringLiteral("a , b"), items({u"a", u"b"})},
        ReadCase{"comma_then_blank_at_end_adds_nothing", QStringLiteral("a, "), items({u"a"})},
        ReadCase{"unterminated_quote_runs_to_end", QStringLiteral("\"ab,c"), items({u"ab,c"})},
        ReadCase{"unterminated_after_doubled", QStringLiteral("\"a\"\"b"), items({u"a\"b"})},
        ReadCase{"text_after_closing_quote_is_next_item", QStringLiteral("\"a\"b,c"), items({u"a", u"b", u"c"})},
        ReadCase{"quote_inside_unquoted_item_kept", QStringLiteral("a\"b"), items({u"a\"b"})},
        ReadCase{"only_blanks", QStringLiteral("  \r\n"), QStringList()},
        ReadCase{"single_comma", QStringLiteral(","), items({u"", u""})},
        ReadCase{"zero_character_ends_text", QString::fromUtf16(u"a,b\0c,d", 7), items({u"a", u"b"})},
        ReadCase{"zero_character_inside_quotes_ends_text", QString::fromUtf16(u"\"a\0b\",c", 7), items({u"a"})},
        ReadCase{"empty_list_marker", QString(QChar(1)), QStringList()},
        ReadCase{"long_unquoted_items", QStringLiteral("abcdefghijklmnopqrstuvwxyz,0123456789abcdef x"),
                 items({u"abcdefghijklmnopqrstuvwxyz", u"0123456789abcdef", u"x"})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommaTextReader, ViewsOfUnquotedItemsOutliveLaterDoubledQuotes)
{
    const QString text = QStringLiteral("\"a\"\"1\",\"b\"\"2\",\"c\"\"3\"");
    CommaTextReader reader(text);
    QList<QStringView> views;
    QStringView item;
    while (reader.next(item))
        views.append(item);
    ASSERT_EQ(views.size(), 3);
    EXPECT_EQ(views[0], u"a\"1");
    EXPECT_EQ(views[1], u"b\"2");
    EXPECT_EQ(views[2], u"c\"3");
}

TEST(ListReply, SingleByteOneIsAnEmptyListNotOneRow)
{
    EXPECT_TRUE(IsEmptyListReply(QString(kEmptyListReply)));
    EXPECT_TRUE(ReadListReply(QString(kEmptyListReply)).isEmpty());
    EXPECT_EQ(WriteListReply({}), QString(kEmptyListReply));
}

TEST(ListReply, RowsOfColumnsRoundTripWithIdInColumnZero)
{
    const QList<QStringList> rows = {
        items({u"17", u"Invoice \"March\"", u"", u"a,b"}),
        items({u"18", u"plain", u"2", u"x y"}),
    };
    const QString body = WriteListReply(rows);
    const QList<QStringList> back = ReadListReply(body).toLists();
    EXPECT_EQ(back, rows);
    EXPECT_EQ(back[1][0], u"18");
}

TEST(ListReply, NotApplicableCellSurvives)
{
    const QList<QStringList> rows = {{QStringLiteral("5"), QString(QChar(1)), QStringLiteral("t")}};
    EXPECT_EQ(ReadListReply(WriteListReply(rows)).toLists(), rows);
}

// The reply's reader takes the cells from the quoted rows where they stand; whatever the body, it
// must give what reading each row's comma text with its quotes undone gives.
QList<QStringList> rowsReadOneByOne(const QString& body)
{
    QList<QStringList> rows;
    for (const QString& row : ReadCommaText(body))
        rows.append(ReadCommaText(row));
    return rows;
}

// Bodies whose rows hold what the rules read in unusual ways.
const QList<QString>& OddBodies()
{
    static const QList<QString> odd = {
        u"\"a,\"\"b c\"\"\",\"\"\"\"\"\"\"\",x\"\"y,\"\"\"\"\""_s,  // quotes in quoted and plain cells
        u"\"a,b,\",\"c\""_s,        // a trailing comma inside a row, then another row
        u"\"\"\"open"_s,                // a quoted cell that never closes, in a row that never closes
        u"\"a\"\"b\"\"c\",d"_s,      // a cell closed in the middle of a row
        u"plain,\"\",,"_s,             // unquoted and empty rows, and one more at the end
        u" \" \t a , \"\"b\"\" \" , "_s,  // blanks around rows and cells
        QString::fromUtf16(u"\"a,b\0c\",d", 9),  // a zero character ends everything
        u"a\"b,\"x\"y\""_s,            // a quote inside unquoted rows
    };
    return odd;
}

// Every short body of the characters that matter, to each check; bodies that read as the empty
// list are left out.
template <typename Check>
void ForShortBodies(Check check)
{
    std::mt19937 random(18);
    const char16_t alphabet[] = {u'"', u'"', u',', u' ', u'a', u'\0', u'\1'};
    for (int round = 0; round < 50000; ++round) {
        QString body;
        for (int length = int(random() % 14); length > 0; --length)
            body += QChar(alphabet[random() % std::size(alphabet)]);
        if (!IsEmptyListReply(body))
            check(body);
    }
}

TEST(ListReply, ReadsEachRowAsTheCommaTextItUnquotesTo)
{
    for (const QString& body : OddBodies())
        EXPECT_EQ(ReadListReply(body).toLists(), rowsReadOneByOne(body)) << body.toStdString();

    ForShortBodies([](const QString& body) {
        ASSERT_EQ(ReadListReply(body).toLists(), rowsReadOneByOne(body)) << body.toStdString();
    });
}

// A row's text, read as comma text, is the reply's item the row was read from, whatever the body.
TEST(ListReply, GivesEachRowAsItStandsInTheReply)
{
    const auto itemsOfRows = [](const QString& body) {
        const ListReply reply = ReadListReply(body);
        QStringList read;
        for (qsizetype row = 0; row < reply.size(); ++row)
            read.append(ReadCommaText(reply.rowText(row)).value(0));
        return read;
    };
    for (const QString& body : OddBodies())
        EXPECT_EQ(itemsOfRows(body), ReadCommaText(body)) << body.toStdString();
    ForShortBodies([&](const QString& body) { ASSERT_EQ(itemsOfRows(body), ReadCommaText(body)) << body.toStdString(); });
}

// Lines of comma text read whole are the lines LinesOfText splits, each read by ReadCommaText, and
// each row's text is its line; the cells whose quotes were undone hold for the whole text.
TEST(ListReply, ReadsLinesAsEachLineReadOnItsOwn)
{
    const auto linesReadOneByOne = [](const QString& text) {
        QList<QStringList> rows;
        for (const QString& line : LinesOfText(text))
            rows.append(ReadCommaText(line));
        return rows;
    };
    const auto check = [&](const QString& text) {
        const ListReply lines = ReadCommaTextLines(text);
        ASSERT_EQ(lines.toLists(), linesReadOneByOne(text)) << text.toStdString();
        const QStringList split = LinesOfText(text);
        for (qsizetype row = 0; row < lines.size(); ++row)
            ASSERT_EQ(lines.rowText(row), split.at(row)) << text.toStdString();
    };
    for (const QString& text : {u"1,\"a \"\"b\"\"\",c\r\n2,\"\"\"\"\r\n"_s, u"a\nb\rc\r\n\r\nd"_s, u"\r\r\n\n,"_s,
                                QString::fromUtf16(u"a,b\0c\r\nd", 9), QString()})
        check(text);
    std::mt19937 random(46);
    const char16_t alphabet[] = {u'"', u'"', u',', u' ', u'a', u'\0', u'\r', u'\n'};
    for (int round = 0; round < 50000; ++round) {
        QString text;
        for (int length = int(random() % 40); length > 0; --length)
            text += QChar(alphabet[random() % std::size(alphabet)]);
        check(text);
    }
}

// The cells are views: they must hold after the reply is moved and after the caller's text
// changes, the cells whose quotes were undone too, however many of them there are.
TEST(ListReply, CellsHoldAsLongAsTheReply)
{
    QList<QStringList> rows;
    for (int row = 0; row < 2000; ++row)
        rows.append(items({u"7", u"a \"quoted\" cell", u"", u"x,y"}));
    QString body = WriteListReply(rows);
    ListReply reply = ReadListReply(body);
    body.fill(u'?');
    const ListReply moved = std::move(reply);
    EXPECT_EQ(moved.toLists(), rows);
    EXPECT_EQ(moved[1999][1], u"a \"quoted\" cell");
}

TEST(ListReply, RowsGiveCellsAsQStringListDoes)
{
    const ListReply reply = ReadListReply(WriteListReply({items({u"1", u"b", u"c"}), items({u"2"})}));
    ASSERT_EQ(reply.size(), 2);
    EXPECT_TRUE(reply[1].value(1).isEmpty());
    EXPECT_TRUE(reply[1].value(-1).isEmpty());
    EXPECT_EQ(reply[0].toStringList(1), items({u"b", u"c"}));
    EXPECT_EQ(reply[0].toStringList(0, 2), items({u"1", u"b"}));
    EXPECT_EQ(reply[1].toStringList(1), QStringList());
}

// The reader looks for the ends of cells in blocks of 64 characters: bodies of several blocks,
// with quotes, blanks and zeros on either side of a block's edge, must read as the short ones do.
TEST(ListReply, ReadsLongBodiesAcrossItsSearchBlocks)
{
    std::mt19937 random(64);
    const char16_t alphabet[] = {u'"', u'"', u'"', u',', u',', u' ', u'a', u'b', u'c', u'\1'};
    for (int round = 0; round < 4000; ++round) {
        QString body = QStringLiteral("\"");
        for (int length = 60 + int(random() % 200); length > 0; --length)
            body += QChar(alphabet[random() % std::size(alphabet)]);
        // A zero ends everything, so only some bodies hold one.
        if (round % 4 == 0)
            body[random() % body.size()] = QChar(0);
        ASSERT_EQ(ReadListReply(body).toLists(), rowsReadOneByOne(body)) << body.toStdString();
    }
}

// The rows as a view reader gives them, each cell copied before the next is read.
QList<QStringList> rowsOfViewReader(const QString& body)
{
    QList<QStringList> rows;
    ListReplyReader reader(body);
    QString scratch;
    QStringView cell;
    while (reader.nextRow()) {
        QStringList row;
        while (reader.nextCell(cell, scratch))
            row.append(cell.toString());
        rows.append(row);
    }
    return rows;
}

// Cells of every kind a writer quotes or leaves plain.
const QStringList kWrittenCells = {u""_s, u"12"_s, u"Invoice 7"_s, u"a,b"_s, u"12\" binder"_s, u"\""_s,
                                   u"\"\""_s, u","_s, u" lead"_s, u"x\""_s, u"C:\\Dept 4\\File.pdf"_s};

// Rows as a writer makes them are read many characters at a time, any other row a cell at a time:
// long written rows, and the same with one character changed (most of those no writer makes),
// must read as each row's comma text does, through the reply and through the view reader.
void expectWrittenRowsAndChangedOnesReadAlike(unsigned seed, int rounds, int mostCells, const QStringList& cells = kWrittenCells)
{
    std::mt19937 random(seed);
    const char16_t changes[] = {u'"', u',', u' ', u'\0', u'a', u'\1'};
    for (int round = 0; round < rounds; ++round) {
        QList<QStringList> rows;
        for (int rowCount = 1 + int(random() % 4); rowCount > 0; --rowCount) {
            QStringList row;
            for (int cellCount = int(random() % mostCells); cellCount > 0; --cellCount)
                row.append(cells[random() % cells.size()]);
            rows.append(row);
        }
        QString body = WriteListReply(rows);
        const bool changed = round % 2 == 1;
        if (changed)
            body[random() % body.size()] = QChar(changes[random() % std::size(changes)]);
        if (IsEmptyListReply(body))
            continue;
        const QList<QStringList> expected = rowsReadOneByOne(body);
        if (!changed) {
            ASSERT_EQ(expected, rows);
        }
        ASSERT_EQ(ReadListReply(body).toLists(), expected) << body.toStdString();
        ASSERT_EQ(rowsOfViewReader(body), expected) << body.toStdString();
    }
}

TEST(ListReply, ReadsWrittenRowsAndChangedOnesAlike)
{
    expectWrittenRowsAndChangedOnesReadAlike(2026, 3000, 40);
}

// Rows of a few thousand characters span many blocks, with cells and their quotes across the
// blocks' edges.
TEST(ListReply, ReadsRowsOfManyBlocks)
{
    expectWrittenRowsAndChangedOnesReadAlike(1024, 300, 600);
}

// Short cells put dozens in a block, more than one pass over a block's cells takes, with quotes of
// their own in any of them.
TEST(ListReply, ReadsBlocksOfManyCells)
{
    expectWrittenRowsAndChangedOnesReadAlike(4096, 600, 300, {u""_s, u"7"_s, u"\""_s, u"a\"b"_s, u","_s});
}

TEST(ListReply, AReaderSkipsTheCellsLeftUnread)
{
    const QList<QStringList> rows = {items({u"1", u"a \"b\"", u"x"}), items({u"2"}), items({u"3", u",", u""})};
    const QString body = WriteListReply(rows);
    ListReplyReader reader(body);
    QString scratch;
    QStringList ids;
    while (reader.nextRow()) {
        QStringView cell;
        ASSERT_TRUE(reader.nextCell(cell, scratch));
        ids.append(cell.toString());
    }
    EXPECT_EQ(ids, items({u"1", u"2", u"3"}));
}

}  // namespace
