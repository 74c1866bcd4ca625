// The service's text and file routines, one table per routine.

#include "ServiceUtils.h"

#include "HeapInUse.h"
#include "StavlinTest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace service;

struct SplitCase {
    const char* name;
    const char* text;
    QStringList fields;
};

void PrintTo(const SplitCase& c, std::ostream* out)
{
    *out << c.name;
}

class SplitCSVLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCSVLineTest, Fields)
{
    QStringList fields = {"left over"};
    SplitCSVLine(QString::fromUtf8(GetParam().text), fields);
    EXPECT_EQ(fields, GetParam().fields);
}

const SplitCase kCSV[] = {
    {"QuotedComma", R"(a,"b,c",d)", {"a", "b,c", "d"}},
    {"DoubledQuote", R"("say ""hi""",x)", {R"(say "hi")", "x"}},
    {"TwoFields", "a,b", {"a", "b"}},
    {"TrailingComma", "a,", {"a", ""}},
    {"LeadingComma", ",a", {"", "a"}},
    {"TwoTrailingCommas", "a,,", {"a", "", ""}},
    {"UnclosedQuoteIsLeftOut", R"(a,"bc)", {"a"}},
    {"QuotedLast", R"(a,"b")", {"a", "b"}},
    {"OneCharacter", "x", {"x"}},
    {"EmptyLineGivesNoFields", "", {}},
};
INSTANTIATE_TEST_SUITE_P(Lines, SplitCSVLineTest, ::testing::ValuesIn(kCSV),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

class SplitDelimitedTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDelimitedTest, Fields)
{
    QStringList fields = {"left over"};
    SplitDelimited(QString::fromUtf8(GetParam().text), u'~', fields);
    EXPECT_EQ(fields, GetParam().fields);
}

const SplitCase kDelimited[] = {
    {"EmptyMiddle", "a~b~~c", {"a", "b", "", "c"}},
    {"TrailingDelimiter", "a~", {"a", ""}},
    {"NoDelimiter", "abc", {"abc"}},
    {"NoQuoting", R"("a~b")", {R"("a)", R"(b")"}},
    {"EmptyTextGivesNoFields", "", {}},
};
INSTANTIATE_TEST_SUITE_P(Texts, SplitDelimitedTest, ::testing::ValuesIn(kDelimited),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct K1Case {
    const char* name;
    friend void PrintTo(const K1Case& c, std::ostream* os) { *os << c.name; }
    const char* file;
    bool isK1;
    const char* result;
};

class ParseK1NameTest : public ::testing::TestWithParam<K1Case> {};

TEST_P(ParseK1NameTest, Parts)
{
    bool isK1 = !GetParam().isK1;
    QString result = QStringLiteral("left over");
    ParseK1Name(QString::fromUtf8(GetParam().file), isK1, result);
    EXPECT_EQ(isK1, GetParam().isK1);
    EXPECT_EQ(result, QString::fromUtf8(GetParam().result));
}

const K1Case kK1[] = {
    {"K1Name", "/in/Smith_K1_1234.pdf", true, "Smith__123"},
    {"LowerCaseK1", "Smith_k1_77x.pdf", true, "Smith__77"},
    {"OnlyDigitIsLast", "Smith_5.pdf", false, ""},
    {"NoDigit", "Smith.pdf", false, ""},
    {"PlainNumber", "Jones_2024_A.pdf", false, "Jones_2024"},
};
INSTANTIATE_TEST_SUITE_P(Names, ParseK1NameTest, ::testing::ValuesIn(kK1),
                         [](const ::testing::TestParamInfo<K1Case>& info) { return std::string(info.param.name); });

struct PathCase {
    const char* name;
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
    const char* path;
    const char* commaText;
};

class PathToCommaTextTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathToCommaTextTest, Names)
{
    EXPECT_EQ(PathToCommaText(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().commaText));
}

const PathCase kPaths[] = {
    {"BlankQuoted", "/a/b c/", R"(a,"b c")"},
    {"NoSeparators", "a", "a"},
    {"Empty", "", ""},
    {"OnlyASeparator", "/", ""},
    {"TwoLevels", "Invoices/Accounting/", "Invoices,Accounting"},
};
INSTANTIATE_TEST_SUITE_P(Paths, PathToCommaTextTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(IsDigitTest, OnlyZeroToNine)
{
    EXPECT_TRUE(IsDigit(u'0'));
    EXPECT_TRUE(IsDigit(u'9'));
    EXPECT_FALSE(IsDigit(u'a'));
    EXPECT_FALSE(IsDigit(QChar(0x0663)));  // an Arabic-Indic three
}

class FileModifiedTimeTest : public StavlinTest {};

TEST_F(FileModifiedTimeTest, AFileInTwoSecondStepsAFolderAndAMissingPathAsZero)
{
    const QString path = writeFile(QStringLiteral("a.txt"), "x");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime written = QDateTime::fromSecsSinceEpoch(1'700'000'003, Qt::UTC);
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    // The wall clock in UTC, its odd second dropped.
    const QDateTime even = written.addSecs(-1);
    const QDateTime read = DateTimeToQDateTime(FileModifiedTime(path));
    EXPECT_EQ(read.date(), even.date());
    EXPECT_EQ(read.time(), even.time());
    EXPECT_EQ(FileModifiedTime(files().path()), 0);
    EXPECT_EQ(FileModifiedTime(filePath(QStringLiteral("missing"))), 0);
}

// An index file found in its folder is read only while it is the regular file that was checked:
// swapped for a pipe meanwhile, it is refused at once instead of holding the import for good
// (whether or not anything was checked, a pipe is never read).
class CheckedFileTest : public StavlinTest {};

TEST_F(CheckedFileTest, AnIndexFileSwappedForAPipeAfterItsCheckIsNotRead)
{
    const QString path = writeFile(QStringLiteral("in/index.txt"), "a.pdf,1\n");
    std::optional<TFileStamp> stamp;
    ASSERT_EQ(CheckFileInFolder(path, filePath(QStringLiteral("in")), stamp), TFileCheck::Inside);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    for (const std::optional<TFileStamp>& checked : {stamp, std::optional<TFileStamp>()}) {
        const TIndexLines index = ReadIndexFile(path, checked);
        EXPECT_EQ(index.Count(), 0);
        EXPECT_EQ(index.Failure, QStringLiteral("it is not a regular file"));
        EXPECT_FALSE(CopyCheckedFile(path, checked, filePath(QStringLiteral("copy.txt"))));
        EXPECT_FALSE(QFile::exists(filePath(QStringLiteral("copy.txt"))));
    }
}

// An index file is read from the file found, never through a link or from a pipe, and only within
// its bound; the bound is small here so that no test needs a large file.
struct IndexReadCase {
    const char* name;
    friend void PrintTo(const IndexReadCase& c, std::ostream* os) { *os << c.name; }
    // Puts something at path, the index file's place, using elsewhere as a file outside the folder.
    std::function<void(const QString& path, const QString& elsewhere)> make;
    QStringList lines;
    QString failure;
    bool tooLarge = false;
};

class IndexReadTest : public StavlinTest, public ::testing::WithParamInterface<IndexReadCase> {};

TEST_P(IndexReadTest, ReadsOnlyARegularFileWithinItsBound)
{
    const QString path = filePath(QStringLiteral("in/index.txt"));
    const QString elsewhere = writeFile(QStringLiteral("private.txt"), "secret,1\n");
    ASSERT_TRUE(QDir().mkpath(filePath(QStringLiteral("in"))));
    GetParam().make(path, elsewhere);
    const TIndexLines index = ReadIndexFile(path, std::nullopt, 16);
    QStringList lines;
    for (int i = 0; i < index.Count(); ++i)
        lines.append(index.Line(i));
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(index.Failure, GetParam().failure);
    EXPECT_EQ(index.TooLarge, GetParam().tooLarge);
}

void Write(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(Bytes), Bytes.size());
}

const IndexReadCase kIndexReads[] = {
    {"JustTheBound", [](const QString& path, const QString&) { Write(path, "a.pdf,1\r\nb.pdf,2"); },
     {"a.pdf,1", "b.pdf,2"}, QString()},
    // Only the file's own mark goes; one at a later line's start is that line's text.
    {"ByteOrderMarks", [](const QString& path, const QString&) { Write(path, "\xEF\xBB\xBF" "a,1\n\xEF\xBB\xBF" "b\n"); },
     {"a,1", QStringLiteral("\uFEFFb")}, QString()},
    {"OverTheBound", [](const QString& path, const QString&) { Write(path, "a.pdf,1\r\nb.pdf,2\r\n"); }, {},
     QStringLiteral("it is larger than 16 bytes, the most it may be"), true},
    {"Pipe", [](const QString& path, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
     {}, QStringLiteral("it is not a regular file")},
    {"Link", [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, path)); }, {},
     QStringLiteral("it is a link, and links are not followed")},
};
INSTANTIATE_TEST_SUITE_P(Files, IndexReadTest, ::testing::ValuesIn(kIndexReads),
                         [](const auto& info) { return std::string(info.param.name); });

// A large index file is held as its bytes and where its lines end, each line made text only when
// it is asked for: every line as a text of its own holds several times the file (515 MB for a
// 60 MB file). Short lines are the worst case.
class IndexMemoryTest : public StavlinTest {};

TEST_F(IndexMemoryTest, AFileOfShortLinesIsHeldAsLittleMoreThanItsBytes)
{
    constexpr int kLines = 200000;
    QByteArray bytes;
    for (int i = 0; i < kLines; ++i)
        bytes += "Type " + QByteArray::number(i) + ",2,0,no\n";
    const QString path = writeFile(QStringLiteral("index.csv"), bytes);
    const qint64 before = heapBytesInUse();
    HeapPeak peak;
    const TIndexLines index = ReadIndexFile(path);
    const qint64 held = heapBytesInUse() - before;
    const qint64 most = peak.growth();
    ASSERT_EQ(index.Count(), kLines);
    EXPECT_EQ(index.Line(4711), QStringLiteral("Type 4711,2,0,no"));
    EXPECT_LT(held, 2 * bytes.size());
    EXPECT_LT(most, 3 * bytes.size());
}
