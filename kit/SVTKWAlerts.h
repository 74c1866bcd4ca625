#pragma once

#include "SVFormats.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Alert schedules of saved searches: when an alert is due next, and the status lines its alert
// file keeps about the last run. Times are wall-clock TDateTime values; a schedule's hour never
// moves across a daylight-saving change.

Q_DECLARE_LOGGING_CATEGORY(lcAlerts)

// The values of `TKWAlert::Kind`. The byte comes from a file, so any other value may appear; such
// a schedule is left alone like a disabled one.
enum TKWAlertKind : std::uint8_t {
    AlertKindDisabled = 0,
    AlertKindOneTime = 1,
    AlertKindDaily = 2,
    AlertKindWeekly = 3,
    AlertKindMonthly = 4,
};

enum TKWAlertRepeatUnit : std::uint8_t { AlertRepeatMinutes = 0, AlertRepeatHours = 1 };

enum TKWAlertMonthlyMode : std::uint8_t { AlertMonthlyByDays = 0, AlertMonthlyByWeekdays = 1 };

// The owner index of the built-in "My Open Comments" alert.
inline constexpr int kCommentsAlertIndex = 9999;

// A schedule with no slot left (no day flagged) gets this next run, the last moment the calendar
// holds, so that it is never due instead of due at every tick.
inline constexpr TDateTime kAlertNeverDue = 2958465.0 + 86'399'999.0 / 86'400'000.0;

// The lines of an alert file, counted from 0.
inline constexpr int kAlertFileLineCount = 20;
inline constexpr int kAlertLineLastRun = 15;
inline constexpr int kAlertLineSeen = 16;
inline constexpr int kAlertLineResultIDs = 17;
inline constexpr int kAlertLineNewCount = 18;
inline constexpr int kAlertLineResultCount = 19;

// One alert schedule and the outcome of its last run. The defaults are the schedule of a saved
// search that has no alert file: disabled, every hour, every day and every week, seen.
struct TKWAlert {
    int Index = 0;  // the owning saved-search button; kCommentsAlertIndex for the built-in alert
    QString Description;
    std::uint8_t Condition = 0;  // 1: notify only when the results have changed
    TDateTime Start = NeverDateTime;
    std::uint8_t RepeatUnit = AlertRepeatHours;
    int RepeatEvery = 1;
    std::uint8_t Kind = AlertKindDisabled;
    int EveryNDays = 1;
    int EveryNWeeks = 1;
    std::array<bool, 7> Weekdays{};  // Sunday first
    std::array<bool, 12> Months{};   // January first
    std::uint8_t MonthlyMode = AlertMonthlyByDays;
    std::array<bool, 31> MonthDays{};
    bool LastDayOfMonth = false;
    std::array<bool, 4> WeekOrdinals{};  // the first to the fourth such weekday of the month
    bool LastWeek = false;               // the last such weekday of the month
    std::array<bool, 7> OnWeekdays{};    // Sunday first
    TDateTime NextRun = NeverDateTime;   // computed, never stored
    TDateTime LastRun = NeverDateTime;   // NeverDateTime when it never ran
    bool Seen = true;
    QStringList ResultIDs;  // sent back to the server with the next alert run
    int NewCount = 0;
    int ResultCount = 0;
};

// The built-in "My Open Comments" alert.
extern TKWAlert CommentsAlert;

// Stores LastRun in the alert unless it is NeverDateTime, then sets Alert.NextRun from the
// schedule as of CurrentTime. A disabled alert (or an unknown kind) keeps its next run; a one-time
// alert keeps it once it has run. A next run that has already passed becomes CurrentTime.
void ComputeAlertNextRun(TKWAlert& Alert, TDateTime LastRun, TDateTime CurrentTime = Now());

// "<folder>Comments_svssa" for the built-in alert, else "<folder><saved search name>.svssa".
// SavedSearchFolder ends with a separator.
QString AlertFileName(const QString& SavedSearchFolder, int Index, const QString& SavedSearchName);

// The 20 lines of the alert's file, in the session's formats.
QStringList AlertFileLines(const TKWAlert& Alert);

// Writes the whole alert file of the alert's owner (Alert.Index names it). Returns why it could not
// be written, or "" when it was.
[[nodiscard]] QString WriteAlertFile(const TKWAlert& Alert, const QString& SavedSearchFolder,
                                     const QString& SavedSearchName);

// Reads the alert file of the alert's owner (Alert.Index names it) into the alert, one field a
// line, then computes its next run. A start that is no date-time reads as now, a last run that is
// none as never. A line that does not read (or is missing) keeps the alert's value for its field;
// the first such line is named in the returned reason. Returns "" when the whole file read, else
// why not (the file missing: the alert is left as it was).
[[nodiscard]] QString ReadAlertFile(TKWAlert& Alert, const QString& SavedSearchFolder, const QString& SavedSearchName,
                                    TDateTime CurrentTime = Now());

// Rewrites the asked-for status lines of the alert's file (last run; seen; result IDs, new and
// result counts) in the session's formats and keeps every other line. A file shorter than the
// layout is padded with empty lines. The file is replaced only when the new one is whole. Returns
// why the file could not be read or written, or "" when it was.
[[nodiscard]] QString UpdateAlertFile(const TKWAlert& Alert, const QString& SavedSearchFolder,
                                      const QString& SavedSearchName, bool WriteLastRun, bool WriteResults,
                                      bool WriteSeen);
