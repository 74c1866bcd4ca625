/*
 * Checks conversion between TDateTime numbers, Qt dates and times, and text, and the mask-driven
 * formatting and reading of floating-point numbers. Most checks are tables of input and expected
 * text or value, run through small helpers that name the failing case. Expected instants usually
 * come from a helper that itself calls EncodeDateTime, so the literal day numbers in the first
 * test anchor the others. Two settings objects, one month-first with a decimal point and one
 * day-first with a decimal comma, show which output follows the settings. Program-wide settings
 * are shared state, put back after each test.
 */
#include "SVFormats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Starts from the default settings, so the time separator and the AM/PM strings stay at their
// defaults. The decimal and thousand separators are the reverse of the default pair, so code that
// ignores the settings passed to it gives visibly different text.
TFormatSettings dottedSettings()
{
    TFormatSettings settings;
    settings.ShortDateFormat = QStringLiteral("d.m.yyyy");
    settings.LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    settings.ShortTimeFormat = QStringLiteral("hh:nn");
    settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
    settings.DateSeparator = u'.';
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    return settings;
}

TDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return EncodeDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec)));
}

// Tolerates the last bits a sum of days and a fraction of a day may differ in.
void expectSameInstant(std::optional<TDateTime> actual, TDateTime expected)
{
    // A fatal assertion leaves only this helper: it guards the dereference below, while the
    // calling test carries on with its next check.
    ASSERT_TRUE(actual.has_value());
    // The tolerance of 1e-9 day is about 0.09 ms, wide enough for rounding noise but narrow enough
    // that an error of one millisecond (about 1.16e-8 day) still fails.
    EXPECT_NEAR(*actual, expected, 1e-9);
}

// Each test may change the program-wide settings; every test starts from the suite's defaults.
class SVFormats : public ::testing::Test {
protected:
    // Runs after a test body that ended at a fatal assertion too, so settings installed by a
    // failing test don't leak into the next one.
    void TearDown() override { SetFormatSettings(TFormatSettings()); }

    const TFormatSettings us;
    const TFormatSettings dotted = dottedSettings();
    // The century window and missing-year tests measure from the current year, so their
    // expectations move with the clock instead of being fixed.
    const int thisYear = QDate::currentDate().year();
};

// ---------------------------------------------------------------------------------------------
// TDateTime values

TEST_F(SVFormats, DateTimeValuesCountDaysFromTheEpoch)
{
    struct Case {
        QDate date;
        QTime time;
        TDateTime value;
    };
    // The whole part is the day number and the fraction the share of a day: 18:00 is 18/24, hence
    // 45351.75. For negative values the day is cut toward zero and the fraction is taken without
    // its sign, so -1.25 is day -1 at 06:00; rounding down would give day -2.
    const Case cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1899, 12, 30), QTime(12, 0), 0.5},
        {QDate(1900, 1, 1), QTime(0, 0), 2.0},
        {QDate(2000, 1, 1), QTime(0, 0), 36526.0},
        {QDate(2024, 2, 29), QTime(18, 0), 45351.75},
        // Before the epoch the time still counts forward from midnight.
        {QDate(1899, 12, 29), QTime(6, 0), -1.25},
        {QDate(1, 1, 1), QTime(0, 0), -693593.0},
        {QDate(9999, 12, 31), QTime(0, 0), 2958465.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // Encoding is compared with a few bits of slack, but the way back must give exactly the
        // same date and time.
        EXPECT_DOUBLE_EQ(EncodeDateTime(QDateTime(c.date, c.time)), c.value);
        EXPECT_EQ(DateTimeToQDate(c.value), c.date);
        EXPECT_EQ(DateTimeToQTime(c.value), c.time);
    }
}

TEST_F(SVFormats, NeverIsTheNullDateTime)
{
    EXPECT_EQ(EncodeDateTime(QDateTime()), NeverDateTime);
    EXPECT_TRUE(DateTimeToQDateTime(NeverDateTime).isNull());
    const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(DateTimeToQDateTime(EncodeDateTime(noon)), noon);
}

TEST_F(SVFormats, TimeRoundsToWholeMillisecondsWithoutCarryingPastMidnight)
{
    // 86400000 is the number of milliseconds in a day. A time of 86399999.4 ms rounds down to
    // 23:59:59.999 and stays on 5 March.
    const TDateTime justBeforeMidnight = at(2026, 3, 5) + 86399999.4 / 86400000.0;
    EXPECT_EQ(DateTimeToQDate(justBeforeMidnight), QDate(2026, 3, 5));
    EXPECT_EQ(DateTimeToQTime(justBeforeMidnight), QTime(23, 59, 59, 999));
    // Here 86399999.6 ms rounds up to a full day, so the date must move to 6 March along with the
    // time becoming 0:00. If the two functions rounded differently, the pair would name an instant
    // a whole day off.
    const TDateTime roundsToMidnight = at(2026, 3, 5) + 86399999.6 / 86400000.0;
    EXPECT_EQ(DateTimeToQDate(roundsToMidnight), QDate(2026, 3, 6));
    EXPECT_EQ(DateTimeToQTime(roundsToMidnight), QTime(0, 0));
    // The sum is a hair above 0.3 in binary; 0.3 of 24 hours is 7.2 hours, and the excess
    // disappears in the rounding to milliseconds.
    EXPECT_EQ(DateTimeToQTime(0.1 + 0.2), QTime(7, 12));
}

TEST_F(SVFormats, ValuesNoCalendarHoldsFormatAsEmptyText)
{
    // NaN has no day number, and a billion days lies far beyond 2958465, the number of the last
    // day of year 9999. Formatting answers with empty text, while the date conversion gives an
    // invalid QDate.
    EXPECT_EQ(FormatDateTime(QStringLiteral("m/d/yyyy"), std::nan(""), us), QString());
    EXPECT_EQ(FormatDateTime(QStringLiteral("m/d/yyyy"), 1e9, us), QString());
    EXPECT_FALSE(DateTimeToQDate(-1e9).isValid());
}

// ---------------------------------------------------------------------------------------------
// Formatting dates and times

struct MaskCase {
    const char16_t* mask;
    const char16_t* text;
};

void expectMasks(const TFormatSettings& settings, TDateTime value, std::initializer_list<MaskCase> cases)
{
    // Non-fatal checks let the remaining masks run after a mismatch, and the trace names the mask
    // that failed.
    for (const MaskCase& c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        SCOPED_TRACE(mask.toStdString());
        EXPECT_EQ(FormatDateTime(mask, value, settings), QString::fromUtf16(c.text));
    }
}

// The instant has one-digit month, day, minute and second, so padded and unpadded letters differ,
// and an afternoon hour, so the two clocks differ. "AMPM" prints the string from the settings,
// whereas "am/pm" and "a/p" keep the letter case of the mask. An empty mask acts like "c".
TEST_F(SVFormats, FormatsEveryMaskLetterUnderSlashSettings)
{
    // A Thursday afternoon.
    expectMasks(us, at(2026, 3, 5, 14, 7, 9, 45), {
        {u"m/d/yyyy", u"3/5/2026"},
        {u"mm/dd/yy", u"03/05/26"},
        {u"m/d/yy h:nn:ss", u"3/5/26 14:07:09"},
        {u"ddd, mmm dd, yyyy h:nn:ss AM/PM", u"Thu, Mar 05, 2026 2:07:09 PM"},
        {u"dddd d mmmm", u"Thursday 5 March"},
        {u"ddddd", u"3/5/2026"},
        {u"dddddd", u"Thursday, March 5, 2026"},
        {u"c", u"3/5/2026 2:07:09 PM"},
        {u"", u"3/5/2026 2:07:09 PM"},
        {u"t", u"2:07 PM"},
        {u"tt", u"2:07:09 PM"},
        {u"h:nn AMPM", u"2:07 PM"},
        // m right after an hour is the minute, in any case.
        {u"hh:mm:ss am/pm", u"02:07:09 pm"},
        {u"H:MM a/p", u"2:07 p"},
        {u"s.z zzz", u"9.45 045"},
        {u"y yyy", u"26 2026"},
        {u"'h' \"nn\" yyyy", u"h nn 2026"},
        {u"yyyy'unclosed", u"2026unclosed"},
        // Only a marker after the hour makes it a twelve-hour clock, and an unknown "a" stays.
        {u"AM/PM h", u"PM 14"},
        {u"h ax", u"14 ax"},
        {u"h 'am/pm'", u"14 am/pm"},
    });
}

// Hours 0 and 12 both print as 12 on this clock, so 0:05 is 12:05 AM. "c" drops the time only at
// exactly midnight; five minutes later it is back.
TEST_F(SVFormats, MidnightAndNoonOnTheTwelveHourClock)
{
    expectMasks(us, at(2026, 3, 5, 0, 5), {{u"h:nn AMPM", u"12:05 AM"}, {u"c", u"3/5/2026 12:05:00 AM"}});
    expectMasks(us, at(2026, 3, 5, 12, 0), {{u"h:nn AMPM", u"12:00 PM"}});
    // At midnight "c" leaves the time out.
    expectMasks(us, at(2026, 3, 5), {{u"c", u"3/5/2026"}});
}

// "/" and ":" in a mask are placeholders for the date and time separators, which is why "d/m/yyyy"
// prints 5.3.2026 here.
TEST_F(SVFormats, SeparatorsInMasksAreTheSettings)
{
    expectMasks(dotted, at(2026, 3, 5, 14, 7, 9), {
        {u"ddddd", u"5.3.2026"},
        {u"d/m/yyyy", u"5.3.2026"},
        {u"c", u"5.3.2026 14:07:09"},
        {u"t", u"14:07"},
        {u"dddddd", u"Thursday, 5. March 2026"},
    });
    // Changes only the time fields, to show that ":" prints the time separator and that "ampm"
    // both inserts the configured string and turns 14 into 2.
    TFormatSettings dottedTime = us;
    dottedTime.TimeSeparator = u'.';
    dottedTime.TimeAMString = QStringLiteral("vorm.");
    dottedTime.TimePMString = QStringLiteral("nachm.");
    expectMasks(dottedTime, at(2026, 3, 5, 14, 7), {{u"h:nn ampm", u"2.07 nachm."}});
}

// The seconds in the results show that TimeToStr uses the long time format, not the short one.
// DateTimeToStr gives the same text as the mask "c".
TEST_F(SVFormats, ShortFormsUseTheirFormats)
{
    const TDateTime value = at(2026, 3, 5, 14, 7, 9);
    EXPECT_EQ(DateToStr(value, us), QStringLiteral("3/5/2026"));
    EXPECT_EQ(TimeToStr(value, us), QStringLiteral("2:07:09 PM"));
    EXPECT_EQ(DateTimeToStr(value, us), QStringLiteral("3/5/2026 2:07:09 PM"));
    EXPECT_EQ(DateTimeToStr(value, dotted), QStringLiteral("5.3.2026 14:07:09"));
}

TEST_F(SVFormats, AFormatThatNamesItselfStops)
{
    TFormatSettings looping = us;
    // "ddddd" stands for the short date format, which here contains "ddddd" again. The outer one
    // expands to "ddddd m", the inner one prints nothing, and " m" leaves " 3". Without that stop
    // the expansion would never end.
    looping.ShortDateFormat = QStringLiteral("ddddd m");
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), at(2026, 3, 5), looping), QStringLiteral(" 3"));
}

// ---------------------------------------------------------------------------------------------
// Reading dates

struct DateCase {
    const char16_t* text;
    QDate date;
};

void expectDates(const TFormatSettings& settings, std::initializer_list<DateCase> cases)
{
    for (const DateCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::optional<TDateTime> value = StrToDate(text, settings);
        // A refused text ends the helper here, so the later cases of that list are not tried,
        // though the calling test continues.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(DateTimeToQDate(*value), c.date);
    }
}

// Refusal means an empty optional. These checks are non-fatal, so one wrongly accepted text does
// not hide the others.
void expectRefused(const TFormatSettings& settings, std::initializer_list<const char16_t*> texts)
{
    for (const char16_t* text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_FALSE(StrToDate(QString::fromUtf16(text), settings).has_value());
    }
}

// The order of day, month and year comes from ShortDateFormat, and the character between them from
// DateSeparator.
TEST_F(SVFormats, ReadsDatesInTheShortDateOrder)
{
    expectDates(us, {
        {u"3/15/2024", QDate(2024, 3, 15)},
        {u"03/05/2024", QDate(2024, 3, 5)},
        {u" 3 / 15 / 2024 ", QDate(2024, 3, 15)},
        {u"2/29/2024", QDate(2024, 2, 29)},
        {u"12/31/9999", QDate(9999, 12, 31)},
        // The framework takes one trailing separator; the date field's own checks refuse it.
        {u"3/15/2024/", QDate(2024, 3, 15)},
    });
    expectDates(dotted, {
        {u"15.3.2024", QDate(2024, 3, 15)},
        {u"05.03.2024", QDate(2024, 3, 5)},
        {u"29.2.2024", QDate(2024, 2, 29)},
    });
    TFormatSettings iso = us;
    // Order and separator are separate fields, so both have to change for year-first text with
    // dashes. The first number of "24-3-15" is then the year, and it goes through the two-digit
    // rule.
    iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.DateSeparator = u'-';
    expectDates(iso, {{u"2024-03-15", QDate(2024, 3, 15)}, {u"24-3-15", QDate(2024, 3, 15)}});
}

// A text may leave out the year, but not stop after a separator that announces one: "3/15" is read
// elsewhere, "3/15/" is refused here. Fields outside the calendar are refused rather than carried
// over, so 2/30 does not become 1 March.
TEST_F(SVFormats, RefusesDatesThatAreNotWholeOrReal)
{
    expectRefused(us, {
        u"", u" ", u"3", u"3/", u"3/15/", u"/15/2024",
        u"2/30/2024", u"2/29/2023", u"13/1/2024", u"0/1/2024", u"1/0/2024", u"4/31/2024",
        u"3/15/2024x", u"3/15/2024 10:00", u"3-15-2024", u"15.3.2024", u"3/15/2024//",
        u"1/1/10000", u"3/15/20244",
    });
    expectRefused(dotted, {u"3/15/2024", u"31.4.2024", u"1.13.2024", u"15.3.2024.1", u"15,3,2024"});
}

TEST_F(SVFormats, TwoDigitYearsFallInTheCenturyWindow)
{
    // The window reaches 50 years back from this year and 49 ahead.
    const int oldest = thisYear - 50;
    // The span holds exactly 100 years, so each two-digit year has one meaning. In 2026 it runs
    // from 1976 to 2075: "76" is 1976 and "75" is 2075.
    const int newest = thisYear + 49;
    expectDates(us, {
        {u"1/2/24", QDate(2024, 1, 2)},
        {u"1/2/2", QDate(2002, 1, 2)},
    });
    for (const int year : {oldest, newest}) {
        // Pads to two digits, so a year such as 2005 is written "05". The two ends of the window
        // are neighbours as two-digit numbers, which catches a limit that is off by one.
        const QString text = QStringLiteral("1/2/%1").arg(year % 100, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(text.toStdString());
        // A refused text becomes 0, which is 30 December 1899, so the comparison fails instead of
        // reading an empty optional.
        EXPECT_EQ(DateTimeToQDate(StrToDate(text, us).value_or(0)), QDate(year, 1, 2));
    }
    // Three digits are a year as written.
    expectDates(us, {{u"1/2/024", QDate(24, 1, 2)}});
}

TEST_F(SVFormats, AMissingYearIsThisYear)
{
    expectDates(us, {{u"3/15", QDate(thisYear, 3, 15)}});
    expectDates(dotted, {{u"15.3", QDate(thisYear, 3, 15)}});
}

// ---------------------------------------------------------------------------------------------
// Reading times and date-times

TEST_F(SVFormats, ReadsTimesOnBothClocks)
{
    struct Case {
        const char16_t* text;
        QTime time;
    };
    // With a marker, 12 AM is hour 0 and 12 PM stays 12; other PM hours gain 12. The marker may
    // stand before or after the time, in either case, and a lone number is an hour.
    const Case cases[] = {
        {u"14:07", QTime(14, 7)},
        {u"14:07:09", QTime(14, 7, 9)},
        {u"2:07 PM", QTime(14, 7)},
        {u"2:07:09 pm", QTime(14, 7, 9)},
        {u"PM 2:07", QTime(14, 7)},
        {u"12:00 AM", QTime(0, 0)},
        {u"12:30 PM", QTime(12, 30)},
        {u"9", QTime(9, 0)},
        {u" 9:05 ", QTime(9, 5)},
        // The digits after the decimal separator count milliseconds.
        {u"14:07:09.045", QTime(14, 7, 9, 45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const std::optional<TDateTime> value = StrToTime(QString::fromUtf16(c.text), us);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(DateTimeToQTime(*value), c.time);
        // DateTimeToQTime looks only at the time of day, so a stray whole day in the result would
        // go unnoticed without this check.
        EXPECT_LT(*value, 1.0);
    }
}

TEST_F(SVFormats, RefusesImpossibleTimes)
{
    // A marker limits the hour to 1 through 12, so both "0:30 PM" and "13:00 PM" fail. "10.30"
    // fails because the point is not the time separator, and ".1000" because it means 1000
    // milliseconds, one more than a second holds.
    for (const char16_t* text : {u"", u"24:00", u"10:60", u"10:00:60", u"0:30 PM", u"13:00 PM", u"10:",
                                 u"10:00 xyz", u"10.30", u"AM", u"12:00:00.1000"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_FALSE(StrToTime(QString::fromUtf16(text), us).has_value());
    }
}

// A time alone lands on day zero, so 10:30 is 10.5/24 = 0.4375. For 29 December 1899 at 6:00 the
// quarter day is subtracted from -1; adding it would give -0.75, which reads as 18:00 on the next
// day.
TEST_F(SVFormats, ReadsADateATimeOrBoth)
{
    expectSameInstant(StrToDateTime(QStringLiteral("3/5/2026 2:07:09 PM"), us), at(2026, 3, 5, 14, 7, 9));
    expectSameInstant(StrToDateTime(QStringLiteral("3/5/26 14:07:09"), us), at(2026, 3, 5, 14, 7, 9));
    expectSameInstant(StrToDateTime(QStringLiteral("5.3.2026 14:07"), dotted), at(2026, 3, 5, 14, 7));
    expectSameInstant(StrToDateTime(QStringLiteral("3/5/2026"), us), at(2026, 3, 5));
    expectSameInstant(StrToDateTime(QStringLiteral("10:30"), us), 0.4375);
    // Before the epoch the time moves the value further from zero.
    expectSameInstant(StrToDateTime(QStringLiteral("12/29/1899 6:00 AM"), us), -1.25);
    // A good date does not rescue a bad time, or the reverse: the whole text is refused, with no
    // partial result.
    for (const char16_t* text : {u"3/5/2026 10:30 junk", u"3/5/2026 25:00", u"2/30/2026 10:00", u"3/5/2026 10:"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_FALSE(StrToDateTime(QString::fromUtf16(text), us).has_value());
    }
}

TEST_F(SVFormats, WhatIsWrittenReadsBack)
{
    // The milliseconds are zero because the default formats don't write them and they could not
    // come back. Day 28 cannot be a month, so a mix-up of the field order would show.
    const TDateTime value = at(2026, 11, 28, 23, 59, 58);
    for (const TFormatSettings* settings : {&us, &dotted}) {
        expectSameInstant(StrToDateTime(DateTimeToStr(value, *settings), *settings), value);
        expectSameInstant(StrToDate(DateToStr(value, *settings), *settings), at(2026, 11, 28));
        expectSameInstant(StrToTime(TimeToStr(value, *settings), *settings), value - at(2026, 11, 28));
    }
}

TEST_F(SVFormats, TryFormsLeaveTheValueAloneWhenRefused)
{
    // 42 is a marker value: the Try functions write to their argument only on success, so it must
    // survive three refusals before the accepted date replaces it.
    TDateTime value = 42.0;
    EXPECT_FALSE(TryStrToDate(QStringLiteral("2/30/2024"), value, us));
    EXPECT_FALSE(TryStrToTime(QStringLiteral("25:00"), value, us));
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("junk"), value, us));
    EXPECT_EQ(value, 42.0);
    EXPECT_TRUE(TryStrToDate(QStringLiteral("1/1/2000"), value, us));
    EXPECT_EQ(value, 36526.0);
}

// ---------------------------------------------------------------------------------------------
// Program-wide settings

TEST_F(SVFormats, RoutinesWithoutSettingsFollowTheProgramWideOnes)
{
    const TDateTime value = at(2026, 3, 5, 14, 7, 9);
    EXPECT_EQ(DateTimeToStr(value), QStringLiteral("3/5/2026 2:07:09 PM"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));

    // One call switches dates, times and numbers together for the overloads that take no settings.
    // The expectations above it rely on the defaults still being in force.
    SetFormatSettings(dotted);
    EXPECT_EQ(DateToStr(value), QStringLiteral("5.3.2026"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy h:nn"), value), QStringLiteral("5.3.26 14:07"));
    expectSameInstant(StrToDate(QStringLiteral("15.3.2024")), at(2024, 3, 15));
    EXPECT_FALSE(StrToDate(QStringLiteral("3/15/2024")).has_value());
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(StrToFloat(QStringLiteral("1,5")), 1.5);
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("d.m.yyyy"));
}

// ---------------------------------------------------------------------------------------------
// Numbers

struct FloatCase {
    const char16_t* mask;
    double value;
    const char16_t* text;
};

// "0" forces a digit, "#" shows one only when needed, and integer digits beyond the mask are still
// printed. Sections split by ";" serve positive, negative and zero values. A negative section gets
// the amount without its sign, hence "(5.00)", while an empty one falls back to the first section
// with a minus. A separator inside quotes does not split.
TEST_F(SVFormats, FormatFloatMasks)
{
    // The integer places before the exponent set its size: for 1234.5, one place gives 1E+3, two
    // would give an exponent of 2, and none gives E+4, as 0.12345 times ten to the fourth.
    const FloatCase cases[] = {
        {u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {u"#,##0.00", -1234.5, u"-1,234.50"},
        {u"#,##0.00", 0, u"0.00"},
        {u"#,##0.00", 0.5, u"0.50"},
        {u"#,##0", 999.5, u"1,000"},
        {u"#,##0", 100, u"100"},
        {u"#,##0", -1234567, u"-1,234,567"},
        {u"#,##0", 1e20, u"100,000,000,000,000,000,000"},
        {u"#,##0.000", 0.532, u"0.532"},
        {u"0.00", 3.14159, u"3.14"},
        {u"0", 42, u"42"},
        {u"000", 7, u"007"},
        {u"#.##", 3.14159, u"3.14"},
        {u"#.##", 3, u"3"},
        {u"#.##", 0.5, u".5"},
        {u"#.##", 0, u""},
        {u"0.0#", 2.5, u"2.5"},
        {u"0.0#", 2.125, u"2.13"},
        {u".00", 12.5, u"12.50"},
        {u"000-00-0000", 123456789, u"123-45-6789"},
        {u"$#,##0.00", -5, u"-$5.00"},
        {u"\"Total: \"0 'pcs'", 7, u"Total: 7 pcs"},
        {u"0.00;(0.00);\"zero\"", -5, u"(5.00)"},
        {u"0.00;(0.00);\"zero\"", 0, u"zero"},
        {u"0.00;(0.00);\"zero\"", 5, u"5.00"},
        {u"0.00;;\"zero\"", -5, u"-5.00"},
        {u"\"a;b\"0", 1, u"a;b1"},
        {u"0.00E+00", 1234.5, u"1.23E+03"},
        {u"0.0E-0", 0.00012, u"1.2E-4"},
        {u"00.0e+000", 98765, u"98.8e+003"},
        {u"0.00E+00", 0, u"0.00E+00"},
        // The digit places right after an exponent are the exponent's own: zeros are its least
        // digits, "#" shows a digit only when there is one. No place reads beyond the value's digits.
        {u"E+#", 1234.5, u"E+4"},
        {u"0E+#", 1234.5, u"1E+3"},
        {u"0E+00#", 1234.5, u"1E+03"},
        {u"0E+00#", 0, u"0E+00"},
        {u"0E-#", 0.00012, u"1E-4"},
        {u"0E+#", 1e100, u"1E+100"},
        {u"0E+00000", 5, u"5E+0000"},
        {u"0E+0 x0#", 5, u"5E+0 x"},
        {u"0.0E+0", 1234.5, u"1.2E+3"},
    };
    for (const FloatCase& c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        // The same mask appears with several values, so the trace needs both to identify a case.
        SCOPED_TRACE(mask.toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(FormatFloat(mask, c.value, us), QString::fromUtf16(c.text));
    }
}

TEST_F(SVFormats, FormatFloatRoundsHalfAwayFromZero)
{
    // 2.5 and 0.125 are exact halves in binary, so they show the rule itself: rounding half to
    // even would give 2 and 0.12. The other values go by what is really stored; rounding to
    // fifteen digits first would wrongly turn 1.005 into 1.01. For 99.95 the carry adds an integer
    // digit.
    const FloatCase cases[] = {
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"0", 0.5, u"1"},
        {u"0.00", 0.125, u"0.13"},
        {u"0.00", -0.125, u"-0.13"},
        {u"0.00", 0.005, u"0.01"},
        {u"0.0", 99.95, u"100.0"},
        // Held in binary just below the half, as the framework's digits were.
        {u"0.00", 1.005, u"1.00"},
        {u"0.00", 2.675, u"2.67"},
        // A negative amount that rounds away loses its minus.
        {u"0", -0.4, u"0"},
        {u"0.00", -0.001, u"0.00"},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.mask).toStdString() + " " + std::to_string(c.value));
        EXPECT_EQ(FormatFloat(QString::fromUtf16(c.mask), c.value, us), QString::fromUtf16(c.text));
    }
}

TEST_F(SVFormats, NumberSeparatorsAreTheSettings)
{
    // The comma and point in a mask only mark grouping and the decimal place. The characters
    // printed come from the settings, so the same mask yields them swapped.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891, dotted), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.000"), 0.532, dotted), QStringLiteral("0,532"));
    EXPECT_EQ(FloatToStr(-1.5, dotted), QStringLiteral("-1,5"));
}

TEST_F(SVFormats, NonFiniteNumbersHaveTheirWords)
{
    // Infinities and NaN skip the mask altogether, so no grouping, decimals or padding is applied
    // to the words.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), INFINITY, us), QStringLiteral("INF"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), -INFINITY, us), QStringLiteral("-INF"));
    EXPECT_EQ(FloatToStr(std::nan(""), us), QStringLiteral("NAN"));
}

TEST_F(SVFormats, FloatToStrKeepsFifteenDigits)
{
    struct Case {
        double value;
        const char16_t* text;
    };
    // Fifteen significant digits hide binary noise: 0.30000000000000004 prints as 0.3. A number
    // needing sixteen integer digits, such as 1e15, switches to an exponent, and so does a small
    // one between 0.00001 and 0.000001.
    const Case cases[] = {
        {0, u"0"},
        {1.5, u"1.5"},
        {-0.25, u"-0.25"},
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {123456789012345, u"123456789012345"},
        {1e15, u"1E15"},
        {-1.5e20, u"-1.5E20"},
        {0.00001, u"0.00001"},
        {0.000001, u"1E-6"},
        {1.25e-7, u"1.25E-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(FloatToStr(c.value, us), QString::fromUtf16(c.text));
    }
    // An empty mask gives the same general form as FloatToStr.
    EXPECT_EQ(FormatFloat(QString(), 0.1 + 0.2, us), QStringLiteral("0.3"));
}

TEST_F(SVFormats, StrToFloatTakesOnlyTheDecimalSeparator)
{
    struct Case {
        const char16_t* text;
        double value;
    };
    const Case accepted[] = {
        {u"1.5", 1.5}, {u" -2.25 ", -2.25}, {u"+3", 3}, {u".5", 0.5}, {u"5.", 5},
        {u"1e3", 1000}, {u"1.5E-2", 0.015}, {u"0", 0},
    };
    for (const Case& c : accepted) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // Comparing the optional directly makes a refused text count as a mismatch, without a
        // separate check for a value.
        EXPECT_EQ(StrToFloat(QString::fromUtf16(c.text), us), c.value);
    }
    // There must be a digit on at least one side of the separator and after any "e". Grouped text
    // is refused even when well formed, as in "1,000", and "1e999" is refused as out of range
    // instead of becoming infinity.
    for (const char16_t* text : {u"", u" ", u".", u"-", u"1,5", u"1,000", u"abc", u"1.5x", u"e5", u"1e", u"1e+",
                                 u"1.2.3", u"1e999", u"1 5", u"--1"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_FALSE(StrToFloat(QString::fromUtf16(text), us).has_value());
    }
    EXPECT_EQ(StrToFloat(QStringLiteral("1,5"), dotted), 1.5);
    // The point is the thousand separator in these settings, and it is refused rather than
    // skipped, so "1.5" cannot turn into 15.
    EXPECT_FALSE(StrToFloat(QStringLiteral("1.5"), dotted).has_value());

    double value = 7;
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("x"), value, us));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("2.5"), value, us));
    EXPECT_EQ(value, 2.5);
}

} // namespace
