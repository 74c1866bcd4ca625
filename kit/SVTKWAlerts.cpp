/*
 * Works out when an alert is due next and keeps its schedule and last outcome in a twenty-line
 * text file. ComputeAlertNextRun turns the alert's date-times into whole milliseconds, hands them
 * to the search for the alert's kind, and turns the slot found back into a TDateTime. Reading and
 * writing share one line order: lineReaders must list the fields as AlertFileLines does, and the
 * status lines sit at the kAlertLine positions. ReadAlertFile ends by computing the next run,
 * since that value is not in the file. Failures come back as text and are logged on the way.
 */
#include "SVTKWAlerts.h"

#include "CommaText.h"
#include "SVTKWText.h"

#include "AnsiCodePage.h"
#include "WholeFile.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <functional>
#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcAlerts, "stavlin.alerts")

TKWAlert CommentsAlert = [] {
    TKWAlert alert;
    alert.Index = kCommentsAlertIndex;
    return alert;
}();

namespace {

// Schedules are worked out in whole milliseconds on a linear wall clock counted from the TDateTime
// epoch: adding repeat intervals to fractions of a day would drift, and a slot that lands a hair
// before midnight would be taken for the same day.
using WallMs = qint64;

constexpr qint64 kMsPerMinute = 60'000;
constexpr qint64 kMsPerHour = 60 * kMsPerMinute;
constexpr qint64 kMsPerDay = 24 * kMsPerHour;

// The epoch, 1899-12-30, was a Saturday.
constexpr int kEpochWeekday = 6;

// A weekly search starts in a flagged week or jumps to the next one, and a whole flagged week
// after the last run's day always holds a slot: two weeks' days and the jump between them suffice.
constexpr int kWeeklySearchSteps = 3 * 7;
// A 29th of February can be eight years away when a century year skips it.
constexpr int kMonthlySearchDays = 8 * 366 + 1;

// C++ division rounds toward zero, which would put the last millisecond before the epoch on day 0.
// Rounding down gives floorDiv(-1, kMsPerDay) = -1, the day it belongs to.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Before the epoch the fraction of a TDateTime still counts forward from midnight.
WallMs toWallMs(TDateTime value)
{
    const double day = std::trunc(value);
    // -1.25 is 06:00 on the day before the epoch: day -1 gives -86,400,000 and the fraction adds
    // 21,600,000, so -64,800,000. Rounding to the nearest millisecond absorbs the error of a
    // fraction held in a double.
    return static_cast<qint64>(day) * kMsPerDay + std::llround(std::abs(value - day) * kMsPerDay);
}

TDateTime fromWallMs(WallMs ms)
{
    const qint64 day = floorDiv(ms, kMsPerDay);
    const double fraction = static_cast<double>(ms - day * kMsPerDay) / kMsPerDay;
    return day >= 0 ? day + fraction : day - fraction;
}

qint64 dayOf(WallMs ms) { return floorDiv(ms, kMsPerDay); }
qint64 timeOfDay(WallMs ms) { return ms - dayOf(ms) * kMsPerDay; }
WallMs midnightOf(qint64 day) { return day * kMsPerDay; }

int weekdayOf(qint64 day)  // Sunday 0
{
    // The inner remainder is negative for days well before the epoch, so 7 is added before the
    // second one: day 1 gives 0, a Sunday, and day -7 gives 6, a Saturday.
    return static_cast<int>(((day + kEpochWeekday) % 7 + 7) % 7);
}

QDate dateOf(qint64 day) { return QDate(1899, 12, 30).addDays(day); }

// 0 means once per run day: stepping by nothing would make the alert due again at once.
qint64 repeatInterval(const TKWAlert& alert)
{
    const qint64 unit = alert.RepeatUnit == AlertRepeatMinutes ? kMsPerMinute : kMsPerHour;
    return std::max<qint64>(0, alert.RepeatEvery) * unit;
}

// The first of the day's slots (the start's time of day, then every interval while the day lasts)
// that lies after `after`.
std::optional<WallMs> firstSlotAfter(qint64 day, qint64 startTime, qint64 interval, WallMs after)
{
    const WallMs first = midnightOf(day) + startTime;
    if (first > after)
        return first;
    if (interval == 0)
        return std::nullopt;
    // Whole intervals passed, plus one, so the slot lies strictly after `after`: with a start at
    // 08:00, every 3 hours and a last run at 11:00, 3 / 3 + 1 = 2 intervals give 14:00, not 11:00
    // again.
    const WallMs slot = first + ((after - first) / interval + 1) * interval;
    // A slot past midnight is dropped, because the next day may not be a run day and begins again
    // at the start's time.
    if (dayOf(slot) != day)
        return std::nullopt;
    return slot;
}

struct ScheduleTimes {
    WallMs start;
    WallMs lastRun;
    WallMs now;
    qint64 interval;
};

std::optional<WallMs> dailyEveryDay(const ScheduleTimes& t)
{
    // With an interval the slots run on from the last run across midnight, and the start's time of
    // day plays no part: 23:30 plus an hour is 00:30 the next day.
    if (t.interval > 0)
        return t.lastRun + t.interval;
    return midnightOf(dayOf(t.lastRun) + 1) + timeOfDay(t.start);
}

// Today's slot of a cycle day: the interval counts from the last run when it was today, else from
// midnight.
std::optional<WallMs> todaysCycleSlot(const ScheduleTimes& t, qint64 today)
{
    // Without an interval this is today's midnight, which is not after now, so the alert is due at
    // once.
    if (dayOf(t.lastRun) != today)
        return midnightOf(today) + t.interval;
    if (t.interval == 0)
        return std::nullopt;
    const WallMs candidate = t.lastRun + t.interval;
    if (dayOf(candidate) != today)
        return std::nullopt;
    return candidate;
}

// Cycle days are the start's date and every n-th day after it.
WallMs dailyEveryNDays(const ScheduleTimes& t, int n)
{
    const qint64 today = dayOf(t.now);
    const qint64 startDay = dayOf(t.start);
    // Rounds up to the next cycle day, today included. With n = 3 and a start on day 100, day 104
    // gives (4 + 2) / 3 * 3 = 6, so day 106, while day 103 gives 3 and stays.
    qint64 cycleDay = today <= startDay ? startDay : startDay + (today - startDay + n - 1) / n * n;
    if (cycleDay == today) {
        if (const auto slot = todaysCycleSlot(t, today))
            return *slot;
        cycleDay += n;
    }
    return midnightOf(cycleDay) + timeOfDay(t.start);
}

std::optional<WallMs> dailyNextRun(const TKWAlert& alert, const ScheduleTimes& t)
{
    if (alert.LastRun == NeverDateTime)
        return t.start;
    // Zero and negative counts from the file go this way too, so dailyEveryNDays never divides by
    // zero.
    if (alert.EveryNDays <= 1)
        return dailyEveryDay(t);
    return dailyEveryNDays(t, alert.EveryNDays);
}

// Weeks run Sunday to Saturday; the start's week is cycle week 0 and every EveryNWeeks-th week
// after it runs. Days before the start never run.
std::optional<WallMs> weeklyAfterLastRun(const TKWAlert& alert, const ScheduleTimes& t)
{
    const qint64 startDay = dayOf(t.start);
    const qint64 firstSunday = startDay - weekdayOf(startDay);
    const qint64 n = std::max(1, alert.EveryNWeeks);
    // Starting no earlier than the start's day keeps day - firstSunday from going negative, so
    // plain division gives the week number. The last run's own day is included, since it may still
    // hold a later slot.
    qint64 day = std::max(dayOf(t.lastRun), startDay);
    for (int step = 0; step < kWeeklySearchSteps; ++step) {
        const qint64 week = (day - firstSunday) / 7;
        if (week % n != 0) {
            // Jumps to the Sunday of the next cycle week: with n = 3, a day in week 1 or 2 moves
            // to 21 days after firstSunday.
            day = firstSunday + (week / n + 1) * n * 7;
            continue;
        }
        if (alert.Weekdays[weekdayOf(day)]) {
            if (const auto slot = firstSlotAfter(day, timeOfDay(t.start), t.interval, t.lastRun))
                return slot;
        }
        ++day;
    }
    return std::nullopt;
}

// With 1 this picks the month's last day, with 7 its last seven days, where each weekday occurs
// once. In a 30-day month, 24 + 7 = 31 passes and 23 + 7 = 30 does not.
bool isLastOfMonth(const QDate& date, int daysAfter) { return date.day() + daysAfter > date.daysInMonth(); }

bool isMonthlyWeekdayRunDay(const TKWAlert& alert, const QDate& date)
{
    // QDate numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, the first flag.
    if (!alert.OnWeekdays[date.dayOfWeek() % 7])
        return false;
    // Days 1 to 7 give 0 and days 29 to 31 give 4, which is past the four flags and so can match
    // through LastWeek alone.
    const int ordinal = (date.day() - 1) / 7;
    const bool flaggedOrdinal = ordinal < int(alert.WeekOrdinals.size()) && alert.WeekOrdinals[ordinal];
    return flaggedOrdinal || (alert.LastWeek && isLastOfMonth(date, 7));
}

bool isMonthlyRunDay(const TKWAlert& alert, const QDate& date)
{
    if (!alert.Months[date.month() - 1])
        return false;
    if (alert.MonthlyMode == AlertMonthlyByWeekdays)
        return isMonthlyWeekdayRunDay(alert, date);
    return alert.MonthDays[date.day() - 1] || (alert.LastDayOfMonth && isLastOfMonth(date, 1));
}

std::optional<WallMs> monthlyAfterLastRun(const TKWAlert& alert, const ScheduleTimes& t)
{
    const qint64 startDay = dayOf(t.start);
    qint64 day = std::max(dayOf(t.lastRun), startDay);
    // No slot is found when the flags name no real day, such as the 30th of February alone; the
    // step limit ends that search.
    for (int step = 0; step < kMonthlySearchDays; ++step, ++day) {
        if (!isMonthlyRunDay(alert, dateOf(day)))
            continue;
        if (const auto slot = firstSlotAfter(day, timeOfDay(t.start), t.interval, t.lastRun))
            return slot;
    }
    return std::nullopt;
}

// The first run of a weekly or monthly alert is its start, as for a one-time alert.
std::optional<WallMs> calendarNextRun(const TKWAlert& alert, const ScheduleTimes& t)
{
    if (alert.LastRun == NeverDateTime)
        return t.start;
    if (alert.Kind == AlertKindWeekly)
        return weeklyAfterLastRun(alert, t);
    return monthlyAfterLastRun(alert, t);
}

bool keepsNextRun(const TKWAlert& alert)
{
    switch (alert.Kind) {
    case AlertKindOneTime:
        return alert.LastRun != NeverDateTime;
    case AlertKindDaily:
    case AlertKindWeekly:
    case AlertKindMonthly:
        return false;
    default:
        return true;
    }
}

std::optional<WallMs> scheduledNextRun(const TKWAlert& alert, const ScheduleTimes& t)
{
    switch (alert.Kind) {
    case AlertKindOneTime:
        return t.start;
    case AlertKindDaily:
        return dailyNextRun(alert, t);
    default:
        return calendarNextRun(alert, t);
    }
}

void rewriteStatusLines(QStringList& lines, const TKWAlert& alert, bool writeLastRun, bool writeResults,
                        bool writeSeen)
{
    while (lines.size() < kAlertFileLineCount)
        lines.append(QString());
    if (writeLastRun)
        lines[kAlertLineLastRun] = DateTimeToStr(alert.LastRun);
    if (writeSeen)
        lines[kAlertLineSeen] = BoolToFlag(alert.Seen);
    if (writeResults) {
        lines[kAlertLineResultIDs] = WriteCommaText(alert.ResultIDs);
        lines[kAlertLineNewCount] = QString::number(alert.NewCount);
        lines[kAlertLineResultCount] = QString::number(alert.ResultCount);
    }
}

std::optional<QString> readFailure(const QString& fileName, QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    bytes = file.readAll();
    // readAll cannot report an error itself. Without this check a part of the file would pass for
    // the whole, and UpdateAlertFile would write it back as such.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return std::nullopt;
}

QString logged(const QString& error)
{
    qCWarning(lcAlerts).noquote() << error;
    return error;
}

// Without the folder of saved searches, an alert's file name would be taken relative to whatever
// folder the program was started in.
std::optional<QString> noFolderFor(const QString& SavedSearchFolder)
{
    if (!SavedSearchFolder.isEmpty())
        return std::nullopt;
    return logged(QStringLiteral("There is no folder for saved searches, so the alert is not kept on disk."));
}

template <std::size_t N>
QString flagsText(const std::array<bool, N>& flags)
{
    QStringList items;
    for (const bool flag : flags)
        items << BoolToFlag(flag);
    return WriteCommaText(items);
}

template <std::size_t N>
bool readFlags(const QString& line, std::array<bool, N>& flags)
{
    const QStringList items = ReadCommaText(line);
    if (items.size() != qsizetype(N))
        return false;
    for (std::size_t n = 0; n < N; ++n)
        flags[n] = FlagToBoolDef(items.at(qsizetype(n)), false);
    return true;
}

bool readNumber(const QString& line, int& value)
{
    bool ok = false;
    const int number = line.trimmed().toInt(&ok);
    // Written on success alone, which is how a bad line leaves the alert's value as it was.
    if (ok)
        value = number;
    return ok;
}

bool readByte(const QString& line, std::uint8_t& value)
{
    int number = 0;
    // Checked before the cast, which would turn 256 into 0, the disabled kind when the line is
    // Kind's.
    if (!readNumber(line, number) || number < 0 || number > 255)
        return false;
    value = std::uint8_t(number);
    return true;
}

bool readFlag(const QString& line, bool& value)
{
    const QString text = line.trimmed();
    if (text != u"0" && text != u"1")
        return false;
    value = text == u"1";
    return true;
}

bool readRepeat(const QString& line, TKWAlert& alert)
{
    const QStringList items = ReadCommaText(line);
    std::uint8_t unit = 0;
    int every = 0;
    // Both parts are read into locals first, so a bad second part cannot leave a new unit with the
    // old count. "0,30" means every 30 minutes.
    if (items.size() != 2 || !readByte(items.at(0), unit) || !readNumber(items.at(1), every))
        return false;
    alert.RepeatUnit = unit;
    alert.RepeatEvery = every;
    return true;
}

// One reader a line of the file, in line order. The two date-times always read: an unreadable
// start is now and an unreadable last run is never.
using LineReader = std::function<bool(const QString&, TKWAlert&)>;

// The position in the array is the line number, so a new line has to be added at the same place
// here and in AlertFileLines. A missing entry would still compile, as an empty function that
// throws when called.
std::array<LineReader, kAlertFileLineCount> lineReaders(TDateTime currentTime)
{
    return {
        [](const QString& l, TKWAlert& a) { a.Description = l; return true; },
        [](const QString& l, TKWAlert& a) { return readByte(l, a.Condition); },
        [](const QString& l, TKWAlert& a) { return readByte(l, a.Kind); },
        [currentTime](const QString& l, TKWAlert& a) { a.Start = StrToDateTime(l).value_or(currentTime); return true; },
        [](const QString& l, TKWAlert& a) { return readRepeat(l, a); },
        [](const QString& l, TKWAlert& a) { return readNumber(l, a.EveryNDays); },
        [](const QString& l, TKWAlert& a) { return readNumber(l, a.EveryNWeeks); },
        [](const QString& l, TKWAlert& a) { return readFlags(l, a.Weekdays); },
        [](const QString& l, TKWAlert& a) { return readFlags(l, a.Months); },
        [](const QString& l, TKWAlert& a) { return readByte(l, a.MonthlyMode); },
        [](const QString& l, TKWAlert& a) { return readFlags(l, a.MonthDays); },
        [](const QString& l, TKWAlert& a) { return readFlag(l, a.LastDayOfMonth); },
        [](const QString& l, TKWAlert& a) { return readFlags(l, a.WeekOrdinals); },
        [](const QString& l, TKWAlert& a) { return readFlag(l, a.LastWeek); },
        [](const QString& l, TKWAlert& a) { return readFlags(l, a.OnWeekdays); },
        [](const QString& l, TKWAlert& a) { a.LastRun = StrToDateTime(l).value_or(NeverDateTime); return true; },
        [](const QString& l, TKWAlert& a) { return readFlag(l, a.Seen); },
        [](const QString& l, TKWAlert& a) { a.ResultIDs = ReadCommaText(l); return true; },
        [](const QString& l, TKWAlert& a) { return readNumber(l, a.NewCount); },
        [](const QString& l, TKWAlert& a) { return readNumber(l, a.ResultCount); },
    };
}

}  // namespace

void ComputeAlertNextRun(TKWAlert& Alert, TDateTime LastRun, TDateTime CurrentTime)
{
    // Stored before keepsNextRun looks at it: a one-time alert that has just run must count as run
    // there, or it would be scheduled again.
    if (LastRun != NeverDateTime)
        Alert.LastRun = LastRun;
    if (keepsNextRun(Alert))
        return;
    const ScheduleTimes times{toWallMs(Alert.Start), toWallMs(Alert.LastRun), toWallMs(CurrentTime),
                              repeatInterval(Alert)};
    const std::optional<WallMs> next = scheduledNextRun(Alert, times);
    if (!next) {
        qCWarning(lcAlerts).noquote() << "The alert" << Alert.Index << "has no day left to run on";
        Alert.NextRun = kAlertNeverDue;
    } else {
        // Missed slots shrink to one run now: for a daily alert repeated hourly, last run at 08:00
        // and now 11:30, the passed 09:00 slot becomes 11:30.
        Alert.NextRun = *next < times.now ? CurrentTime : fromWallMs(*next);
    }
}

QString AlertFileName(const QString& SavedSearchFolder, int Index, const QString& SavedSearchName)
{
    if (Index == kCommentsAlertIndex)
        return SavedSearchFolder + QStringLiteral("Comments_svssa");
    return SavedSearchFolder + SavedSearchName + QStringLiteral(".svssa");
}

QString UpdateAlertFile(const TKWAlert& Alert, const QString& SavedSearchFolder, const QString& SavedSearchName,
                        bool WriteLastRun, bool WriteResults, bool WriteSeen)
{
    if (const auto error = noFolderFor(SavedSearchFolder))
        return *error;
    const QString fileName = AlertFileName(SavedSearchFolder, Alert.Index, SavedSearchName);
    QByteArray bytes;
    // A missing file is a read failure as well, so this function updates an existing file and
    // never creates one.
    if (const auto reason = readFailure(fileName, bytes))
        return logged(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, *reason));
    QStringList lines = LinesOfText(platform::FromAnsi(bytes));
    rewriteStatusLines(lines, Alert, WriteLastRun, WriteResults, WriteSeen);
    if (const auto failure = platform::writeWholeFile(fileName, platform::ToAnsi(TextOfLines(lines))))
        return logged(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, failure->reason));
    return QString();
}

QStringList AlertFileLines(const TKWAlert& Alert)
{
    QStringList lines{
        Alert.Description,
        QString::number(Alert.Condition),
        QString::number(Alert.Kind),
        DateTimeToStr(Alert.Start),
        WriteCommaText({QString::number(Alert.RepeatUnit), QString::number(Alert.RepeatEvery)}),
        QString::number(Alert.EveryNDays),
        QString::number(Alert.EveryNWeeks),
        flagsText(Alert.Weekdays),
        flagsText(Alert.Months),
        QString::number(Alert.MonthlyMode),
        flagsText(Alert.MonthDays),
        BoolToFlag(Alert.LastDayOfMonth),
        flagsText(Alert.WeekOrdinals),
        BoolToFlag(Alert.LastWeek),
        flagsText(Alert.OnWeekdays),
    };
    rewriteStatusLines(lines, Alert, true, true, true);
    return lines;
}

// Builds the file from the alert alone and does not look at the old one, so unlike UpdateAlertFile
// it drops lines past the twentieth.
QString WriteAlertFile(const TKWAlert& Alert, const QString& SavedSearchFolder, const QString& SavedSearchName)
{
    if (const auto error = noFolderFor(SavedSearchFolder))
        return *error;
    const QString fileName = AlertFileName(SavedSearchFolder, Alert.Index, SavedSearchName);
    if (const auto failure = platform::writeWholeFile(fileName, platform::ToAnsi(TextOfLines(AlertFileLines(Alert)))))
        return logged(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, failure->reason));
    return QString();
}

QString ReadAlertFile(TKWAlert& Alert, const QString& SavedSearchFolder, const QString& SavedSearchName,
                      TDateTime CurrentTime)
{
    if (const auto error = noFolderFor(SavedSearchFolder))
        return *error;
    const QString fileName = AlertFileName(SavedSearchFolder, Alert.Index, SavedSearchName);
    QByteArray bytes;
    if (const auto reason = readFailure(fileName, bytes))
        return logged(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, *reason));
    const QStringList lines = LinesOfText(platform::FromAnsi(bytes));
    const auto readers = lineReaders(CurrentTime);
    std::optional<int> badLine;
    for (int line = 0; line < kAlertFileLineCount; ++line) {
        // Reading goes on after a bad line, so one damaged field does not cost the ones below it;
        // a missing line counts as bad.
        const bool read = line < lines.size() && readers[std::size_t(line)](lines.at(line), Alert);
        if (!read && !badLine)
            badLine = line;
    }
    // Passing the alert's own last run leaves it unchanged. This comes before the error return, so
    // a partly read schedule gets a next run too.
    ComputeAlertNextRun(Alert, Alert.LastRun, CurrentTime);
    if (badLine)
        return logged(QStringLiteral("Line %1 of the alert file \"%2\" is not valid; the alert keeps its value there.")
                          .arg(*badLine + 1)
                          .arg(fileName));
    return QString();
}
