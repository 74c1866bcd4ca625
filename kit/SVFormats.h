#pragma once

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

// The window framework's date, time and number formats: `TDateTime` values, format masks
// ("m/d/yyyy", "h:nn AMPM", "#,##0.00") and the program-wide settings the login reply sets.
// Every conversion of the suite goes through here so that a server-set format governs all of them
// alike; QLocale would follow the desktop's locale instead of the session's.

Q_DECLARE_LOGGING_CATEGORY(lcFormats)

// Days since 1899-12-30 00:00, the time of day as the fraction. Before that day the fraction still
// counts forward from midnight: -1.25 is 1899-12-29 06:00. Values are wall-clock times with no
// time zone, so adding days never moves the hour across a daylight-saving change.
using TDateTime = double;

// The value the suite stores for "no date".
constexpr TDateTime NeverDateTime = 0.0;

struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("m/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn AMPM");
    QString LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    // The login reply sets the currency settings along with the others; the suite formats no
    // currency amounts of its own.
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    // A two-digit year lands within this many years before the current year and the rest of the
    // hundred after it (50 in 2026: 76 is 1976, 75 is 2075).
    int TwoDigitYearCenturyWindow = 50;
    std::array<QString, 12> ShortMonthNames = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    std::array<QString, 12> LongMonthNames = {
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
        QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    // Sunday first.
    std::array<QString, 7> ShortDayNames = {
        QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    std::array<QString, 7> LongDayNames = {
        QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
        QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
        QStringLiteral("Saturday")};
};

// The program-wide settings. Threads may read them while the login reply replaces them, so they
// are handed out as copies.
TFormatSettings FormatSettings();
void SetFormatSettings(const TFormatSettings& Settings);

// Conversions to and from Qt's values, wall clock to wall clock. A QDateTime is a local time;
// "never" and the null QDateTime stand for each other, and an invalid date or time encodes as 0.
// A wall-clock time the local clock skips (the hour lost to daylight saving) has no QDateTime and
// converts to the null one.
TDateTime EncodeDate(const QDate& Date);
TDateTime EncodeTime(const QTime& Time);
TDateTime EncodeDateTime(const QDateTime& Value);
QDate DateTimeToQDate(TDateTime Value);
QTime DateTimeToQTime(TDateTime Value);
QDateTime DateTimeToQDateTime(TDateTime Value);
TDateTime Now();
TDateTime Today();

// Mask letters: d dd ddd dddd ddddd (short date) dddddd (long date), m mm mmm mmmm (m after h or hh
// is minutes), yy yyyy, h hh, n nn, s ss, z zzz, t (short time) tt (long time), c (short date and,
// unless midnight, long time), am/pm a/p (case kept), ampm (the settings' texts), / and : (the
// settings' separators), "..." and '...' literal. An empty mask is "c". A value no calendar holds
// formats as an empty text.
QString FormatDateTime(const QString& Mask, TDateTime Value, const TFormatSettings& Settings = FormatSettings());
QString DateToStr(TDateTime Value, const TFormatSettings& Settings = FormatSettings());
QString TimeToStr(TDateTime Value, const TFormatSettings& Settings = FormatSettings());
QString DateTimeToStr(TDateTime Value, const TFormatSettings& Settings = FormatSettings());

// A date is two or three numbers in the order of the short date format, split by the date
// separator; a missing year is the current year. A text that is not a whole, real date is refused.
std::optional<TDateTime> StrToDate(const QString& Text, const TFormatSettings& Settings = FormatSettings());
bool TryStrToDate(const QString& Text, TDateTime& Value, const TFormatSettings& Settings = FormatSettings());
// Hours, then minutes, seconds and milliseconds, split by the time separator, with the AM or PM
// text before or after them.
std::optional<TDateTime> StrToTime(const QString& Text, const TFormatSettings& Settings = FormatSettings());
bool TryStrToTime(const QString& Text, TDateTime& Value, const TFormatSettings& Settings = FormatSettings());
// A date, a date and a time, or a time alone.
std::optional<TDateTime> StrToDateTime(const QString& Text, const TFormatSettings& Settings = FormatSettings());
bool TryStrToDateTime(const QString& Text, TDateTime& Value, const TFormatSettings& Settings = FormatSettings());

// Masks of up to three sections (positive;negative;zero) of 0 and # digit places, the decimal
// point, the thousand comma, E+ E- e+ e- exponents and literal text. The separators written are the
// settings'. Digits round half away from zero. An empty mask is FloatToStr.
QString FormatFloat(const QString& Mask, double Value, const TFormatSettings& Settings = FormatSettings());
// Up to 15 significant digits, in exponent form below 0.00001 or from 10^15 up.
QString FloatToStr(double Value, const TFormatSettings& Settings = FormatSettings());
// An optional sign, digits with the decimal separator, an optional exponent; blanks around it.
std::optional<double> StrToFloat(const QString& Text, const TFormatSettings& Settings = FormatSettings());
bool TryStrToFloat(const QString& Text, double& Value, const TFormatSettings& Settings = FormatSettings());
