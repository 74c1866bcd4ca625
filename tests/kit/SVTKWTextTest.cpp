/*
 * Pins down the small conversions between program values and text: flags, plurals, sizes, dates,
 * durations, server addresses and colours. Most cases are tables of input and expected output,
 * chosen around the edges where a rule changes. Size and date texts depend on program-wide format
 * settings, so the tests that alter them share a fixture that puts the defaults back. Helpers
 * differ in how they treat bad input: some return empty text or a default, others report failure,
 * and the tests keep those apart.
 */
#include "SVTKWText.h"

#include "SVFormats.h"

#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, FlagsAndWords)
{
    // Only empty text takes the default; "-1" and "true" are false even when the default is true.
    EXPECT_TRUE(FlagToBoolDef("", true));
    EXPECT_FALSE(FlagToBoolDef("", false));
    EXPECT_TRUE(FlagToBoolDef("1", false));
    EXPECT_FALSE(FlagToBoolDef("-1", true));
    EXPECT_FALSE(FlagToBoolDef("true", true));
    // A set flag is "1" to the letter: the server's replies are read without trimming.
    EXPECT_TRUE(IsFlag("1"));
    for (const char* notSet : {"", "0", " 1", "1 ", "01", "-1", "true"})
        EXPECT_FALSE(IsFlag(notSet)) << notSet;

    // Unlike the C++ conversion to bool, 2 and 255 do not count as true.
    EXPECT_TRUE(IntToBool(1));
    EXPECT_FALSE(IntToBool(2));
    EXPECT_FALSE(BoolToInt(255));
    EXPECT_EQ(BoolToFlag(true), u"1");
    EXPECT_EQ(BoolToFlag(false), u"0");
    EXPECT_EQ(BoolToYesNo(false), u"No");
    EXPECT_EQ(FlagToYesNo("1"), u"Yes");
    EXPECT_EQ(FlagToYesNo("Yes"), u"No");
    // A set flag becomes "-1" here, which IsFlag does not accept, so the result cannot serve as a
    // flag again.
    EXPECT_EQ(FlagToCheckValue("1"), u"-1");
    EXPECT_EQ(FlagToCheckValue(""), u"0");

    // TextToBool takes "yes" and "true" in any case but not "1"; IsTrueText does not take "yes"
    // either.
    EXPECT_TRUE(TextToBool("yEs"));
    EXPECT_TRUE(TextToBool("True"));
    EXPECT_FALSE(TextToBool("1"));
    EXPECT_TRUE(IsTrueText("TRUE"));
    EXPECT_FALSE(IsTrueText("yes"));
}

struct FlagCase {
    const char* name;
    // GoogleTest prints a parameter through this function; without it, it would dump the struct's
    // raw bytes.
    friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    const char* flag;
};

class YesNoToFlagTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(YesNoToFlagTest, Normalised)
{
    EXPECT_EQ(YesNoToFlag(QString::fromLatin1(GetParam().text)), QString::fromLatin1(GetParam().flag));
}

// Unrecognised text such as "Y" or "2" gives an empty result, not "0", so it stays distinct from a
// clear no.
const FlagCase kFlagCases[] = {
    {"One", "1", "1"},     {"YesMixedCase", "yEs", "1"}, {"TrueLower", "true", "1"}, {"Zero", "0", "0"},
    {"NoLower", "no", "0"}, {"FalseUpper", "FALSE", "0"}, {"Y", "Y", ""},             {"Empty", "", ""},
    {"Two", "2", ""},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, YesNoToFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST(TextHelpers, Plurals)
{
    EXPECT_EQ(PluralVerb(1, "is"), u"is");
    EXPECT_EQ(PluralVerb(0, "is"), u"are");
    EXPECT_EQ(PluralVerb(2, "was"), u"were");
    EXPECT_EQ(PluralVerb(1, "was"), u"was");
    // A verb the function has no plural for gives empty text, not the verb itself.
    EXPECT_EQ(PluralVerb(2, "has"), u"");

    struct SuffixCase {
        qint64 count;
        bool yWord, esWord1, esWord2;
        const char16_t* suffix;
    };
    // A y-word is passed without its ending and so needs a suffix for one as well: "entr" gives
    // "entry" or "entries". Other words get nothing for one.
    const SuffixCase kCases[] = {
        {2, true, false, false, u"ies"}, {1, true, false, false, u"y"}, {1, false, true, false, u""},
        {0, false, false, true, u"es"},  {3, false, true, false, u"es"}, {2, false, false, false, u"s"},
        {1, false, false, false, u""},
    };
    for (const SuffixCase& c : kCases)
        EXPECT_EQ(PluralSuffix(c.count, c.yWord, c.esWord1, c.esWord2), c.suffix)
            << c.count << c.yWord << c.esWord1 << c.esWord2;
    // A count alone: "s" for every count but one, none and negative ones included.
    for (const qint64 count : {0, 2, -1})
        EXPECT_EQ(PluralSuffix(count), u"s") << count;
    EXPECT_EQ(PluralSuffix(1), u"");

    EXPECT_EQ(IndefiniteArticle("Entry"), u"an");
    EXPECT_EQ(IndefiniteArticle("user"), u"an");
    EXPECT_EQ(IndefiniteArticle("document"), u"a");
    EXPECT_EQ(IndefiniteArticle(""), u"a");

    // The new item comes first and the list so far second; the comma appears only when neither is
    // empty.
    EXPECT_EQ(AppendListItem("b", "a"), u"a, b");
    EXPECT_EQ(AppendListItem("", "a"), u"a");
    EXPECT_EQ(AppendListItem("b", ""), u"b");
}

TEST(TextHelpers, Quoting)
{
    EXPECT_EQ(DoubleQuoted("a, b"), u"\"a, b\"");
    // An inner quote is doubled, so the field still ends where it should.
    EXPECT_EQ(DoubleQuoted("say \"hi\""), u"\"say \"\"hi\"\"\"");
}

TEST(TextHelpers, ByteSizes)
{
    struct SizeCase {
        qint64 bytes;
        const char16_t* text;
    };
    // The unit is chosen before rounding: 1,048,575 bytes is below 1 MB, so it stays in KB
    // although 1023.999 rounds to 1,024.00. Sizes past 1,024 GB stay in GB. The LL suffix makes
    // the last product 64-bit; as int it would overflow.
    const SizeCase kCases[] = {
        {-5, u"-5 Bytes"},
        {0, u"0 Bytes"},
        {1, u"1 Byte"},
        {1023, u"1023 Bytes"},
        {1024, u"1.00 KB"},
        {1536, u"1.50 KB"},
        {1'048'575, u"1,024.00 KB"},
        {1'048'576, u"1.00 MB"},
        {1'073'741'824, u"1.00 GB"},
        {5'000'000'000, u"4.66 GB"},
        {2'000 * 1'073'741'824LL, u"2,000.00 GB"},
    };
    for (const SizeCase& c : kCases)
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

// The login reply may set other separators for the whole program; sizes and dates follow them.
class SessionFormats : public ::testing::Test {
protected:
    // The settings belong to the whole program, so dotted separators left behind would break later
    // tests such as ByteSizes.
    void TearDown() override { SetFormatSettings(TFormatSettings()); }

    static void useDottedFormats()
    {
        TFormatSettings dotted;
        dotted.ShortDateFormat = "d.m.yyyy";
        dotted.DateSeparator = u'.';
        dotted.DecimalSeparator = u',';
        dotted.ThousandSeparator = u'.';
        SetFormatSettings(dotted);
    }
};

TEST_F(SessionFormats, ByteSizesUseTheSessionSeparators)
{
    useDottedFormats();
    EXPECT_EQ(FormatByteSize(1'048'575), u"1.024,00 KB");
    // Counts below 1 KB are written without a thousands separator, so they look the same in either
    // format.
    EXPECT_EQ(FormatByteSize(1023), u"1023 Bytes");
}

TEST_F(SessionFormats, ValidDates)
{
    // 2024 is a leap year, so February has a 29th but no 30th: the calendar is checked, not just
    // the pattern.
    EXPECT_TRUE(IsValidDate("2/29/2024"));
    EXPECT_FALSE(IsValidDate("2/30/2024"));
    EXPECT_FALSE(IsValidDate("29.2.2024"));
    EXPECT_FALSE(IsValidDate(""));

    useDottedFormats();
    EXPECT_TRUE(IsValidDate("29.2.2024"));
    EXPECT_FALSE(IsValidDate("2/29/2024"));
}

TEST(TextHelpers, SplitSeconds)
{
    // 93,784 = 86,400 + 2 * 3,600 + 3 * 60 + 4, which gives 1 day, 2 hours, 3 minutes and 4
    // seconds.
    const TKWSplitSeconds split = SplitSeconds(93'784);
    EXPECT_EQ(split.Days + "d:" + split.Hours + "h:" + split.Minutes + "m:" + split.Seconds + "s", u"1d:2h:3m:4s");

    const TKWSplitSeconds underAMinute = SplitSeconds(59);
    EXPECT_EQ(underAMinute.Days, u"0");
    EXPECT_EQ(underAMinute.Minutes, u"0");
    EXPECT_EQ(underAMinute.Seconds, u"59");

    const TKWSplitSeconds wholeDays = SplitSeconds(3 * 86'400);
    EXPECT_EQ(wholeDays.Days, u"3");
    EXPECT_EQ(wholeDays.Seconds, u"0");
}

TEST(TextHelpers, ServerAddresses)
{
    struct AddressCase {
        const char* address;
        bool useHTTPPort;
        const char16_t* host;
        const char16_t* path;
        int port;
    };
    // The path is what follows the first slash, or the whole address, port included, when there is
    // none. A written port wins over both defaults, which are 80 with useHTTPPort and 9479
    // without.
    const AddressCase kCases[] = {
        {"srv:8080/x", false, u"srv", u"x", 8080},
        {"srv", false, u"srv", u"srv", 9479},
        {"srv", true, u"srv", u"srv", 80},
        // A port written with a leading zero still leaves the host whole.
        {"srv:08080", false, u"srv", u"srv:08080", 8080},
        {"10.0.0.5:443/a/b", true, u"10.0.0.5", u"a/b", 443},
        {"srv/", false, u"srv", u"", 9479},
    };
    for (const AddressCase& c : kCases) {
        // The outputs start with values no case expects, so one left unwritten shows up.
        QString host = "old";
        QString path = "old";
        int port = -1;
        ASSERT_TRUE(SplitServerAddress(c.address, host, path, port, c.useHTTPPort)) << c.address;
        EXPECT_EQ(host, c.host) << c.address;
        EXPECT_EQ(path, c.path) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
    }

    // On failure the host is cleared while the port keeps the caller's value. 70000 is refused
    // because a port ends at 65535.
    for (const char* malformed : {"srv:http", "srv:", "srv:80:81", "srv:70000"}) {
        QString host = "old";
        QString path = "old";
        int port = 1;
        EXPECT_FALSE(SplitServerAddress(malformed, host, path, port, false)) << malformed;
        EXPECT_EQ(host, u"") << malformed;
        EXPECT_EQ(port, 1) << malformed;
    }
}

TEST(TextHelpers, LocalAddresses)
{
    for (const char* local : {"127.0.0.1", "10.1.2.3", "10.255.0.0", "172.16.0.1", "172.20.0.1", "172.31.255.255",
                              "192.168.5.5"})
        EXPECT_TRUE(IsLocalAddress(local)) << local;
    for (const char* remote : {"172.32.0.1", "172.15.0.1", "192.169.0.1", "localhost", "10.1.2", "10.1.2.3.4",
                               "10.256.0.1", "10.1.2.x", "11.0.0.1", "127.0.0.2", "", "192.168.1.256"})
        EXPECT_FALSE(IsLocalAddress(remote)) << remote;
}

TEST(TextHelpers, AddressSuffix)
{
    // The suffix is cut only when the text ends in ">" and has a "<" before it; the space in front
    // goes too.
    EXPECT_EQ(StripAddressSuffix("Ann Lee <ann@example.org>"), u"Ann Lee");
    EXPECT_EQ(StripAddressSuffix("report.pdf"), u"report.pdf");
    EXPECT_EQ(StripAddressSuffix("<ann@example.org>"), u"");
    EXPECT_EQ(StripAddressSuffix("a > b"), u"a > b");
    EXPECT_EQ(StripAddressSuffix("no opening>"), u"no opening>");
}

TEST(TextHelpers, Colours)
{
    // TColor keeps red in its lowest byte and blue in its highest, so FF, 80, 00 becomes 0x0080FF.
    const std::optional<TColor> orange = HtmlColorToColor("#FF8000");
    ASSERT_TRUE(orange.has_value());
    EXPECT_EQ(*orange, TColor{0x0080FF});
    EXPECT_EQ(HtmlColorToColor("ff8000"), TColor{0x0080FF});
    // Each "#" is dropped wherever it stands. If six characters do not remain, the result is
    // colour 0, not an empty optional.
    EXPECT_EQ(HtmlColorToColor("#FF#8000"), TColor{0x0080FF});
    EXPECT_EQ(HtmlColorToColor("#FFF"), TColor{0});
    EXPECT_EQ(HtmlColorToColor(""), TColor{0});
    // All of these have six characters after any "#", and a lenient number parser would take the
    // last three for their space, prefix or sign.
    for (const char* notHex : {"#GG8000", " FF800", "0xFF80", "+FF800"})
        EXPECT_FALSE(HtmlColorToColor(notHex).has_value()) << notHex;

    EXPECT_EQ(HtmlColorToBGR("#FF8000"), u"0080FF");
    EXPECT_EQ(HtmlColorToBGR("a1b2c3"), u"c3b2a1");
    // Text of the wrong length comes back unchanged, whereas HtmlColorToColor turns it into 0.
    EXPECT_EQ(HtmlColorToBGR("#FFF"), u"#FFF");

    EXPECT_EQ(ColorToHtml(0x0080FF), u"FF8000");
    EXPECT_EQ(ColorToBGRHex(0x0080FF), u"0080FF");
    // Each byte is written as two upper-case digits, so the leading zeros survive.
    EXPECT_EQ(ColorToHtml(0x0A0b0c), u"0C0B0A");
    for (const char* html : {"000000", "FFFFFF", "12AB9F"})
        EXPECT_EQ(ColorToHtml(*HtmlColorToColor(html)), QString(html)) << html;
}

}  // namespace
