/*
 * Exercises two operations on a TKWAlert: working out when it is next due, and writing a run's
 * outcome back into its file. The schedule half feeds a table of alerts, last runs and current
 * times through ComputeAlertNextRun, which changes the alert in place, and compares the results as
 * text. The file half lays down known bytes, calls UpdateAlertFile and compares the whole file, so
 * a change to an unrelated line fails as well.
 */
#include "SVTKWAlerts.h"

#include "StavlinTest.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace {

TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return EncodeDate(QDate(year, month, day)) + EncodeTime(QTime(hour, minute, second));
}

// Both sides of a comparison go through this text, so fractions below a second cannot fail a test
// and a mismatch prints as a readable date. The never-due marker is caught first because it is not
// a date to format. In the pattern, nn stands for minutes.
QString Shown(TDateTime value)
{
    if (value == kAlertNeverDue)
        return QStringLiteral("never due");
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), value, TFormatSettings{});
}

// Position 1 sets element 0, so {2, 4} with N = 7 sets elements 1 and 3. Positions must lie
// between 1 and N.
template <std::size_t N>
std::array<bool, N> Flags(std::initializer_list<int> set)  // positions counted from 1
{
    std::array<bool, N> flags{};
    for (int position : set)
        flags[position - 1] = true;
    return flags;
}

// Weekday positions for Flags<7>, with Sunday as 1.
constexpr int Sun = 1, Mon = 2, Tue = 3, Wed = 4, Fri = 6;

// Whole hours are stored in hours and other intervals in minutes: 120 becomes every 2 hours, 30
// becomes every 30 minutes. 0 also divides evenly, so it is stored as every 0 hours, which the
// table expects to mean one run per due day.
TKWAlert Schedule(std::uint8_t kind, TDateTime start, int minutes)
{
    TKWAlert alert;
    alert.Kind = kind;
    alert.Start = start;
    alert.RepeatUnit = minutes % 60 == 0 ? AlertRepeatHours : AlertRepeatMinutes;
    alert.RepeatEvery = minutes % 60 == 0 ? minutes / 60 : minutes;
    return alert;
}

TKWAlert OneTime(TDateTime start, TDateTime nextRun = NeverDateTime)
{
    TKWAlert alert = Schedule(AlertKindOneTime, start, 60);
    alert.NextRun = nextRun;
    return alert;
}

TKWAlert Daily(TDateTime start, int everyNDays, int minutes)
{
    TKWAlert alert = Schedule(AlertKindDaily, start, minutes);
    alert.EveryNDays = everyNDays;
    return alert;
}

// Leaving minutes at 0 gives one run on each flagged weekday of an active week.
TKWAlert Weekly(TDateTime start, int everyNWeeks, std::initializer_list<int> weekdays, int minutes = 0)
{
    TKWAlert alert = Schedule(AlertKindWeekly, start, minutes);
    alert.EveryNWeeks = everyNWeeks;
    alert.Weekdays = Flags<7>(weekdays);
    return alert;
}

// The last day is a flag of its own because day 31 skips shorter months: after March 31, day 31
// gives May 31, while the last day of February gives the 28th.
TKWAlert MonthlyByDays(TDateTime start, std::initializer_list<int> months, std::initializer_list<int> days,
                       bool lastDay = false, int minutes = 0)
{
    TKWAlert alert = Schedule(AlertKindMonthly, start, minutes);
    alert.Months = Flags<12>(months);
    alert.MonthlyMode = AlertMonthlyByDays;
    alert.MonthDays = Flags<31>(days);
    alert.LastDayOfMonth = lastDay;
    return alert;
}

// Ordinals stop at 4. The last week is flagged separately because a month's last Friday can be its
// fourth, as on April 24, 2026, or its fifth.
TKWAlert MonthlyByWeekdays(TDateTime start, std::initializer_list<int> ordinals, bool lastWeek,
                           std::initializer_list<int> weekdays)
{
    TKWAlert alert = Schedule(AlertKindMonthly, start, 0);
    alert.Months = Flags<12>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    alert.MonthlyMode = AlertMonthlyByWeekdays;
    alert.WeekOrdinals = Flags<4>(ordinals);
    alert.LastWeek = lastWeek;
    alert.OnWeekdays = Flags<7>(weekdays);
    return alert;
}

// Deduced as std::initializer_list<int>, so it can be passed directly as the months argument.
const auto kAllMonths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// March 2026 starts on a Sunday: week 0 of a schedule starting that week is March 1 to 7.
struct ScheduleCase {
    const char* name;
    TKWAlert alert;
    // 0 when the alert has not run yet.
    TDateTime lastRun;
    TDateTime now;
    TDateTime next;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

// Each row reads: name, alert, last run, now, expected next run. A slot that was missed comes back
// as now, not as its old time: a Monday alert last run on March 2 and checked on March 20 at 12:00
// is due at that moment. Repeats stay within their day, so a two-hourly run at 23:00 on Monday is
// followed by 9:00 the next Monday. Every 3 weeks from March 2 skips weeks 1 and 2, so Tuesday of
// week 3 is March 24.
const ScheduleCase kSchedules[] = {
    // One time.
    {"one time, start ahead", OneTime(At(2026, 3, 10, 9)), 0, At(2026, 3, 4, 10), At(2026, 3, 10, 9)},
    {"one time, start passed", OneTime(At(2026, 3, 1, 9)), 0, At(2026, 3, 4, 10), At(2026, 3, 4, 10)},
    {"one time, after its run", OneTime(At(2026, 3, 1, 9), At(2026, 3, 1, 9)), At(2026, 3, 1, 9), At(2026, 3, 4, 10),
     At(2026, 3, 1, 9)},

    // Daily.
    {"daily, first run ahead", Daily(At(2026, 3, 5, 8), 1, 60), 0, At(2026, 3, 4, 10), At(2026, 3, 5, 8)},
    {"daily, first run passed", Daily(At(2026, 3, 1, 8), 1, 60), 0, At(2026, 3, 4, 10), At(2026, 3, 4, 10)},
    {"daily, every 2 hours, before the slot", Daily(At(2026, 3, 1, 8), 1, 120), At(2026, 3, 4, 10),
     At(2026, 3, 4, 11), At(2026, 3, 4, 12)},
    {"daily, every 2 hours, slot passed", Daily(At(2026, 3, 1, 8), 1, 120), At(2026, 3, 4, 10), At(2026, 3, 4, 13),
     At(2026, 3, 4, 13)},
    {"every 3 days, next cycle day", Daily(At(2026, 3, 1, 8), 3, 60), At(2026, 3, 1, 8), At(2026, 3, 2, 10),
     At(2026, 3, 4, 8)},
    {"every 3 days, hourly on a cycle day", Daily(At(2026, 3, 1, 8), 3, 60), At(2026, 3, 4, 9),
     At(2026, 3, 4, 9, 30), At(2026, 3, 4, 10)},
    {"every 3 days, late run moves to the next cycle", Daily(At(2026, 3, 1, 8), 3, 60), At(2026, 3, 4, 23, 30),
     At(2026, 3, 4, 23, 45), At(2026, 3, 7, 8)},
    {"every 3 days, cycle day not yet run is due", Daily(At(2026, 3, 1, 8), 3, 60), At(2026, 3, 1, 8),
     At(2026, 3, 4, 7), At(2026, 3, 4, 7)},
    {"every 2 days across a clock change keeps the hour", Daily(At(2026, 3, 27, 8), 2, 60), At(2026, 3, 27, 8),
     At(2026, 3, 28, 12), At(2026, 3, 29, 8)},
    {"daily, interval 0 runs once a day", Daily(At(2026, 3, 1, 8), 1, 0), At(2026, 3, 4, 8), At(2026, 3, 4, 8, 0, 1),
     At(2026, 3, 5, 8)},
    {"every 3 days, interval 0 runs once a cycle day", Daily(At(2026, 3, 1, 8), 3, 0), At(2026, 3, 4, 8),
     At(2026, 3, 4, 9), At(2026, 3, 7, 8)},

    // Weekly.
    {"weekly, first run at the start", Weekly(At(2026, 3, 2, 9), 1, {Mon}), 0, At(2026, 3, 1, 12), At(2026, 3, 2, 9)},
    {"weekly, after a run not due again at once", Weekly(At(2026, 3, 2, 9), 1, {Mon, Wed}), At(2026, 3, 2, 9),
     At(2026, 3, 2, 9, 0, 1), At(2026, 3, 4, 9)},
    {"every 2 weeks finishes and skips a week", Weekly(At(2026, 3, 2, 9), 2, {Mon}), At(2026, 3, 2, 9),
     At(2026, 3, 2, 10), At(2026, 3, 16, 9)},
    {"every 3 weeks, first flagged day of the next cycle", Weekly(At(2026, 3, 2, 9), 3, {Tue, Fri}),
     At(2026, 3, 6, 9), At(2026, 3, 6, 10), At(2026, 3, 24, 9)},
    {"every 2 weeks, run in an off week", Weekly(At(2026, 3, 2, 9), 2, {Mon}), At(2026, 3, 11, 15),
     At(2026, 3, 11, 16), At(2026, 3, 16, 9)},
    {"every 2 weeks, no run before the start's day", Weekly(At(2026, 3, 4, 9), 2, {Sun}), At(2026, 3, 4, 9),
     At(2026, 3, 4, 10), At(2026, 3, 15, 9)},
    {"weekly, every 2 hours within the day", Weekly(At(2026, 3, 2, 9), 1, {Mon}, 120), At(2026, 3, 2, 11),
     At(2026, 3, 2, 11, 30), At(2026, 3, 2, 13)},
    {"weekly, last slot of the day taken", Weekly(At(2026, 3, 2, 9), 1, {Mon}, 120), At(2026, 3, 2, 23),
     At(2026, 3, 2, 23, 30), At(2026, 3, 9, 9)},
    {"weekly, missed slot is due now", Weekly(At(2026, 3, 2, 9), 1, {Mon}), At(2026, 3, 2, 9), At(2026, 3, 20, 12),
     At(2026, 3, 20, 12)},
    {"weekly, no day flagged is never due", Weekly(At(2026, 3, 2, 9), 1, {}), At(2026, 3, 2, 9), At(2026, 3, 2, 10),
     kAlertNeverDue},

    // Monthly.
    {"monthly, first run at the start", MonthlyByDays(At(2026, 3, 15, 6), kAllMonths, {15}), 0, At(2026, 3, 1, 12),
     At(2026, 3, 15, 6)},
    {"monthly, next flagged day", MonthlyByDays(At(2026, 1, 1, 6), kAllMonths, {1, 15}), At(2026, 3, 1, 6),
     At(2026, 3, 1, 7), At(2026, 3, 15, 6)},
    {"monthly, the 31st skips short months", MonthlyByDays(At(2026, 1, 1, 6), kAllMonths, {31}), At(2026, 3, 31, 6),
     At(2026, 3, 31, 7), At(2026, 5, 31, 6)},
    {"monthly, last day of February next year", MonthlyByDays(At(2026, 1, 1, 6), {2}, {}, true), At(2026, 2, 28, 6),
     At(2026, 2, 28, 7), At(2027, 2, 28, 6)},
    {"monthly, only flagged months", MonthlyByDays(At(2026, 1, 1, 6), {1, 7}, {1}), At(2026, 1, 1, 6),
     At(2026, 1, 1, 7), At(2026, 7, 1, 6)},
    {"monthly, February 29th four years on", MonthlyByDays(At(2024, 1, 1, 6), {2}, {29}), At(2024, 2, 29, 6),
     At(2024, 2, 29, 7), At(2028, 2, 29, 6)},
    {"monthly, every 30 minutes within the day", MonthlyByDays(At(2026, 1, 1, 6), kAllMonths, {15}, false, 30),
     At(2026, 3, 15, 6), At(2026, 3, 15, 6, 10), At(2026, 3, 15, 6, 30)},
    {"monthly, second Tuesday", MonthlyByWeekdays(At(2026, 1, 1, 6), {2}, false, {Tue}), At(2026, 3, 10, 6),
     At(2026, 3, 10, 7), At(2026, 4, 14, 6)},
    {"monthly, last Friday", MonthlyByWeekdays(At(2026, 1, 1, 6), {}, true, {Fri}), At(2026, 3, 27, 6),
     At(2026, 3, 27, 7), At(2026, 4, 24, 6)},
};

class AlertSchedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(AlertSchedule, NextRun)
{
    const ScheduleCase& c = GetParam();
    // Copied because the parameter is const and the call writes NextRun into the alert.
    TKWAlert alert = c.alert;
    ComputeAlertNextRun(alert, c.lastRun, c.now);
    EXPECT_EQ(Shown(alert.NextRun), Shown(c.next));
}

INSTANTIATE_TEST_SUITE_P(Schedules, AlertSchedule, ::testing::ValuesIn(kSchedules),
                         [](const ::testing::TestParamInfo<ScheduleCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, so two cases may not differ in
                             // punctuation alone. "daily, first run ahead" becomes
                             // "daily__first_run_ahead".
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(AlertScheduleState, StoresTheLastRunAndLeavesADisabledAlertsNextRun)
{
    TKWAlert alert = Daily(At(2026, 3, 1, 8), 1, 60);
    alert.Kind = AlertKindDisabled;
    alert.NextRun = At(2026, 3, 1, 9);
    // Being disabled stops the schedule calculation, but the last run is still recorded.
    ComputeAlertNextRun(alert, At(2026, 3, 4, 10), At(2026, 3, 4, 11));
    EXPECT_EQ(Shown(alert.LastRun), Shown(At(2026, 3, 4, 10)));
    EXPECT_EQ(Shown(alert.NextRun), Shown(At(2026, 3, 1, 9)));

    // A last run of 0 is "not given": the stored one counts.
    alert.Kind = AlertKindDaily;
    ComputeAlertNextRun(alert, NeverDateTime, At(2026, 3, 4, 10, 30));
    EXPECT_EQ(Shown(alert.LastRun), Shown(At(2026, 3, 4, 10)));
    // One hour after the stored 10:00 run, which is still ahead of the 10:30 passed as now.
    EXPECT_EQ(Shown(alert.NextRun), Shown(At(2026, 3, 4, 11)));
}

class AlertFile : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        // The expected files spell dates as 3/4/2026 9:05:00 AM, so the format settings are put
        // back to their defaults for each test.
        SetFormatSettings(TFormatSettings{});
        // Ends in a slash because file names are appended to it directly.
        folder_ = makeFolder(QStringLiteral("Saved Searches")) + u'/';
    }

    // The ID "3 4" contains a space on purpose: it must be written in quotes, giving 12,"3 4" on
    // the results line.
    static TKWAlert RunOutcome(int index)
    {
        TKWAlert alert;
        alert.Index = index;
        alert.LastRun = At(2026, 3, 4, 9, 5);
        alert.Seen = false;
        alert.ResultIDs = {QStringLiteral("12"), QStringLiteral("3 4")};
        alert.NewCount = 1;
        alert.ResultCount = 2;
        return alert;
    }

    QString folder_;
};

// Twenty lines as the editor writes them; the description is Windows-1252 ("Résumé").
const QByteArray kAlertFile = "R\xe9sum\xe9\r\n1\r\n2\r\n3/1/2026 8:00:00 AM\r\n1,1\r\n3\r\n1\r\n"
                              "0,1,0,0,0,0,0\r\n1,1,1,1,1,1,1,1,1,1,1,1\r\n0\r\n"
                              "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n0\r\n0,0,0,0\r\n0\r\n"
                              "0,0,0,0,0,0,0\r\n3/3/2026 8:00:00 AM\r\n1\r\n7\r\n0\r\n1\r\n";

TEST_F(AlertFile, SeenAloneChangesOnlyItsLine)
{
    const QString path = writeFile(QStringLiteral("Saved Searches/Invoices.svssa"), kAlertFile);
    // Of the three flags only the last is set, the one that lets the seen line be written. The
    // different last run, IDs and counts in the outcome must therefore stay out of the file.
    EXPECT_EQ(UpdateAlertFile(RunOutcome(3), folder_, QStringLiteral("Invoices"), false, false, true), QString());
    QByteArray expected = kAlertFile;
    // The AM before it ties the match to the line after the last run. The start date is followed
    // by 1,1 and does not match.
    expected.replace("AM\r\n1\r\n7\r\n", "AM\r\n0\r\n7\r\n");
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(AlertFile, RunOutcomeRewritesTheStatusLines)
{
    const QString path = writeFile(QStringLiteral("Saved Searches/Invoices.svssa"), kAlertFile);
    EXPECT_EQ(UpdateAlertFile(RunOutcome(3), folder_, QStringLiteral("Invoices"), true, true, true), QString());
    QByteArray expected = kAlertFile;
    expected.replace("3/3/2026 8:00:00 AM\r\n1\r\n7\r\n0\r\n1\r\n",
                     "3/4/2026 9:05:00 AM\r\n0\r\n12,\"3 4\"\r\n1\r\n2\r\n");
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(AlertFile, ShortFileOfTheBuiltInAlertIsPadded)
{
    const QString path = writeFile(QStringLiteral("Saved Searches/Comments_svssa"), "Mine\n1\n2");
    TKWAlert alert = RunOutcome(kCommentsAlertIndex);
    alert.LastRun = At(2026, 3, 4);
    EXPECT_EQ(UpdateAlertFile(alert, folder_, QString(), true, true, false), QString());
    const QByteArray expected = "Mine\r\n1\r\n2\r\n" + QByteArray("\r\n").repeated(12) +
                                "3/4/2026\r\n\r\n12,\"3 4\"\r\n1\r\n2\r\n";
    EXPECT_EQ(readFile(path), expected);
}

// The returned text has to name the file, and the update must not create it.
TEST_F(AlertFile, MissingFileIsAFailureAndStaysMissing)
{
    const QString error = UpdateAlertFile(RunOutcome(3), folder_, QStringLiteral("Gone"), true, true, true);
    EXPECT_TRUE(error.contains(QStringLiteral("Gone.svssa"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder_ + QStringLiteral("Gone.svssa")));
}

}  // namespace
