// The service's text and file routines, one table per routine.

#include "ServiceUtils.h"

#include "StavlinTest.h"

#include <QDateTime>
#include <QFile>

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
        bool read = true;
        EXPECT_TRUE(ReadIndexFile(path, read, checked).isEmpty());
        EXPECT_FALSE(read);
        EXPECT_FALSE(CopyCheckedFile(path, checked, filePath(QStringLiteral("copy.txt"))));
        EXPECT_FALSE(QFile::exists(filePath(QStringLiteral("copy.txt"))));
    }
}
