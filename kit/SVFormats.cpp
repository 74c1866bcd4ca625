/*
 * Converts date-times and floating-point numbers to text by mask and reads such text back, taking
 * separators, names and standard formats from a settings object. A date-time is a day count with
 * the time as its fraction: formatting decodes it to a QDate and a QTime and walks the mask, while
 * reading scans numbers and separators and encodes the parts again. A number becomes a string of
 * decimal digits, is rounded there, and is then laid out over one section of its mask. The shared
 * settings sit behind a mutex and are handed out as copies. The readers return an empty optional
 * unless the whole text is used up.
 */
#include "SVFormats.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

Q_LOGGING_CATEGORY(lcFormats, "stavlin.formats")

namespace {

// ---------------------------------------------------------------------------------------------
// Program-wide settings

QMutex settingsMutex;

// Callers must hold settingsMutex. The function-local static is built on the first call, so it
// does not depend on the order in which globals are initialised.
TFormatSettings& currentSettings()
{
    static TFormatSettings settings;
    return settings;
}

// ---------------------------------------------------------------------------------------------
// Day arithmetic

constexpr qint64 kMSecsPerDay = 86400000;

// Day 0 of the count: 1 is 31 December 1899 and 2 is 1 January 1900.
QDate epoch()
{
    return QDate(1899, 12, 30);
}

// One moment split into day and time of day. decode yields it only for a year from 1 to 9999, so
// the mask writer can index the month and weekday names without testing the date.
struct DecodedDateTime {
    QDate date;
    QTime time;
};

// The time is counted in whole milliseconds, rounded, so that a sum of days and fractions that
// falls a hair short of a second still shows that second.
std::optional<DecodedDateTime> decode(TDateTime value)
{
    // The bound comes before the multiplication: 3.0e6 days lies past the end of the year 9999
    // (day 2958465), and its milliseconds still fit in 64 bits, so llround cannot overflow.
    if (!std::isfinite(value) || std::abs(value) > 3.0e6)
        return std::nullopt;
    const qint64 msecs = std::llround(value * kMSecsPerDay);
    // The division truncates toward zero, which suits values before the epoch: -1.25 is -108000000
    // ms, hence day -1 (29 December 1899) and, from the absolute remainder 21600000, 06:00.
    const QDate date = epoch().addDays(msecs / kMSecsPerDay);
    if (date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return DecodedDateTime{date, QTime::fromMSecsSinceStartOfDay(int(std::llabs(msecs) % kMSecsPerDay))};
}

// Before the epoch the fraction still counts forward from midnight, so it is taken away.
TDateTime combine(TDateTime date, TDateTime time)
{
    // Date -1 with time 0.25 gives -1.25, which decode splits back into the same day and 06:00.
    // Plain addition would give -0.75, which reads as 18:00 on the epoch day.
    return date >= 0 ? date + time : date - time;
}

std::optional<TDateTime> encodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return EncodeDate(QDate(year, month, day));
}

std::optional<TDateTime> encodeTime(int hour, int minute, int second, int msec)
{
    if (hour > 23 || minute > 59 || second > 59 || msec > 999)
        return std::nullopt;
    return EncodeTime(QTime(hour, minute, second, msec));
}

// ---------------------------------------------------------------------------------------------
// Date and time masks

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool startsWithNoCase(const QString& text, qsizetype at, QStringView word)
{
    return QStringView(text).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Formats nested masks ("ddddd", "t", "c") at most this deep, so a short date format that names
// itself cannot recurse forever.
constexpr int kMaxMaskNesting = 2;

// Walks a mask run by run: a run of one repeated letter is a token whose length picks the form,
// and characters without a meaning are copied. With "h:nn am/pm" 14:05 gives "2:05 pm". An object
// serves one write, as out_ keeps growing, and the value and settings must outlive it, being held
// by reference.
class DateTimeMaskWriter {
public:
    DateTimeMaskWriter(const DecodedDateTime& value, const TFormatSettings& settings)
        : value_(value), settings_(settings)
    {
    }

    QString write(const QString& mask)
    {
        append(mask.isEmpty() ? QStringLiteral("c") : mask, 0);
        return out_;
    }

private:
    void append(const QString& mask, int level)
    {
        // Level 0 is the caller's mask and level 1 a format from the settings; a mask nested
        // inside that one would be level 2 and writes nothing.
        if (level >= kMaxMaskNesting)
            return;
        QChar lastToken = u' ';
        qsizetype i = 0;
        while (i < mask.size()) {
            const QChar starter = mask[i];
            QChar token = starter.toUpper();
            if (isAsciiLetter(starter)) {
                // After an hour, m means minutes: in "hh:mm" the colon is no letter and leaves
                // lastToken at H. Once the minutes are taken lastToken is N, so in "hh:mm mm" the
                // last run is the month.
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                lastToken = token;
            }
            if (token == u'A') {
                i = appendAmPm(mask, i);
                continue;
            }
            if (starter == u'"' || starter == u'\'') {
                i = appendQuoted(mask, i);
                continue;
            }
            qsizetype count = 1;
            while (i + count < mask.size() && mask[i + count] == starter)
                ++count;
            if (!appendToken(token, int(count), mask, i + count, level))
                out_.append(QString(count, starter));
            i += count;
        }
    }

    // Returns false for a character that stands for itself.
    bool appendToken(QChar token, int count, const QString& mask, qsizetype rest, int level)
    {
        const QDate& date = value_.date;
        const QTime& time = value_.time;
        switch (token.unicode()) {
        case u'Y':
            appendNumber(count <= 2 ? date.year() % 100 : date.year(), count <= 2 ? 2 : 4);
            return true;
        case u'M':
            appendMonth(count);
            return true;
        case u'D':
            appendDay(count, level);
            return true;
        case u'H':
            // The clock is chosen by looking ahead in the same mask, so a time format brought in
            // through "t" or "c" is judged by its own text alone.
            appendNumber(twelveHourClockFollows(mask, rest) ? twelveHour(time.hour()) : time.hour(),
                         std::min(count, 2));
            return true;
        case u'N':
            appendNumber(time.minute(), std::min(count, 2));
            return true;
        case u'S':
            appendNumber(time.second(), std::min(count, 2));
            return true;
        case u'Z':
            // The run length is only a minimum of digits: 7 ms is "7" for "z" and "007" for "zzz",
            // while 250 ms is "250" for both.
            appendNumber(time.msec(), std::min(count, 3));
            return true;
        case u'T':
            append(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, level + 1);
            return true;
        case u'C':
            appendShortDateAndLongTime(level);
            return true;
        case u'/':
            out_.append(QString(count, settings_.DateSeparator));
            return true;
        case u':':
            out_.append(QString(count, settings_.TimeSeparator));
            return true;
        default:
            return false;
        }
    }

    void appendMonth(int count)
    {
        const int month = value_.date.month();
        if (count <= 2)
            appendNumber(month, count);
        else
            out_.append(count == 3 ? settings_.ShortMonthNames[month - 1] : settings_.LongMonthNames[month - 1]);
    }

    void appendDay(int count, int level)
    {
        // QDate counts Monday as 1 and Sunday as 7; the name tables start on Sunday.
        const int weekday = value_.date.dayOfWeek() % 7;
        switch (count) {
        case 1:
        case 2:
            appendNumber(value_.date.day(), count);
            break;
        case 3:
            out_.append(settings_.ShortDayNames[weekday]);
            break;
        case 4:
            out_.append(settings_.LongDayNames[weekday]);
            break;
        case 5:
            append(settings_.ShortDateFormat, level + 1);
            break;
        default:
            append(settings_.LongDateFormat, level + 1);
            break;
        }
    }

    void appendShortDateAndLongTime(int level)
    {
        append(settings_.ShortDateFormat, level + 1);
        const QTime& time = value_.time;
        // At midnight the time is left out and the date stands alone. Milliseconds do not count
        // here, so 00:00:00.500 is treated as midnight.
        if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
            out_.append(u' ');
            append(settings_.LongTimeFormat, level + 1);
        }
    }

    // "am/pm" and "a/p" write their own letters in the mask's case; "ampm" writes the settings'
    // texts. Any other "a" stands for itself.
    qsizetype appendAmPm(const QString& mask, qsizetype at)
    {
        const bool afternoon = value_.time.hour() >= 12;
        if (startsWithNoCase(mask, at, u"am/pm")) {
            out_.append(mask.mid(afternoon ? at + 3 : at, 2));
            return at + 5;
        }
        if (startsWithNoCase(mask, at, u"a/p")) {
            out_.append(mask[afternoon ? at + 2 : at]);
            return at + 3;
        }
        if (startsWithNoCase(mask, at, u"ampm")) {
            out_.append(afternoon ? settings_.TimePMString : settings_.TimeAMString);
            return at + 4;
        }
        out_.append(mask[at]);
        return at + 1;
    }

    qsizetype appendQuoted(const QString& mask, qsizetype at)
    {
        const QChar quote = mask[at];
        qsizetype end = mask.indexOf(quote, at + 1);
        // A quote that is never closed takes the rest of the mask. The returned index then lies
        // beyond the size, which ends the loop in append.
        if (end < 0)
            end = mask.size();
        out_.append(QStringView(mask).mid(at + 1, end - at - 1));
        return end + 1;
    }

    // An hour counts on the twelve-hour clock when the first "a" after it, outside quotes and
    // before the next hour, begins an am/pm marker.
    static bool twelveHourClockFollows(const QString& mask, qsizetype from)
    {
        bool quoted = false;
        for (qsizetype i = from; i < mask.size(); ++i) {
            const QChar c = mask[i];
            if (c == u'\'' || c == u'"')
                quoted = !quoted;
            else if (!quoted && (c == u'h' || c == u'H'))
                return false;
            else if (!quoted && (c == u'a' || c == u'A'))
                return startsWithNoCase(mask, i, u"am/pm") || startsWithNoCase(mask, i, u"a/p")
                    || startsWithNoCase(mask, i, u"ampm");
        }
        return false;
    }

    static int twelveHour(int hour)
    {
        if (hour == 0)
            return 12;
        return hour > 12 ? hour - 12 : hour;
    }

    void appendNumber(int number, int digits)
    {
        out_.append(QString::number(number).rightJustified(digits, u'0'));
    }

    const DecodedDateTime& value_;
    const TFormatSettings& settings_;
    QString out_;
};

// ---------------------------------------------------------------------------------------------
// Date and time texts

class DateTimeScanner {
public:
    // The scanner is a cursor over the text: its steps skip blanks and move pos_ past what
    // matched. A scan that fails midway leaves pos_ where it stopped, so another reading of the
    // text needs a new scanner, as in StrToDateTime. Text and settings are held by reference.
    DateTimeScanner(const QString& text, const TFormatSettings& settings) : text_(text), settings_(settings) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    std::optional<TDateTime> scanDate()
    {
        const QChar separator = settings_.DateSeparator;
        Number first, second, third;
        if (!scanNumber(first) || !scanChar(separator) || !scanNumber(second))
            return std::nullopt;
        // A second separator commits the text to three numbers: "5/6" is a date in the current
        // year, while "5/6/" with nothing after it is refused.
        const bool withYear = scanChar(separator);
        if (withYear && !scanNumber(third))
            return std::nullopt;
        // A date may end with one more separator.
        scanChar(separator);
        scanBlanks();
        return withYear ? dateOf(first, second, third) : dateThisYear(first, second);
    }

    std::optional<TDateTime> scanTime()
    {
        // The marker may stand before or after the time, as in "PM 3:15" or "3:15 PM"; the end is
        // searched only if the start had none.
        int baseHour = scanAmPm();
        Number hour, minute, second, msec;
        if (!scanNumber(hour))
            return std::nullopt;
        if (scanChar(settings_.TimeSeparator)) {
            if (!scanNumber(minute))
                return std::nullopt;
            if (scanChar(settings_.TimeSeparator)) {
                if (!scanNumber(second))
                    return std::nullopt;
                if (scanChar(settings_.DecimalSeparator) && !scanNumber(msec))
                    return std::nullopt;
            }
        }
        if (baseHour < 0)
            baseHour = scanAmPm();
        if (baseHour >= 0) {
            // With a marker the hour must be 1 to 12. The remainder turns 12 into 0 before the
            // half-day is added, so 12 AM is 0, 12 PM is 12 and 3 PM is 15. Without a marker
            // encodeTime accepts 0 to 23.
            if (hour.value == 0 || hour.value > 12)
                return std::nullopt;
            hour.value = hour.value % 12 + baseHour;
        }
        scanBlanks();
        return encodeTime(hour.value, minute.value, second.value, msec.value);
    }

private:
    enum class DateOrder { MDY, DMY, YMD };

    // length counts the digits as typed, which withCentury needs to tell "24", a year in some
    // century, from "0024", the year 24.
    struct Number {
        int value = 0;
        int length = 0;
    };

    std::optional<TDateTime> dateOf(Number first, Number second, Number third) const
    {
        switch (dateOrder(settings_.ShortDateFormat)) {
        case DateOrder::DMY:
            return encodeDate(withCentury(third), second.value, first.value);
        case DateOrder::YMD:
            return encodeDate(withCentury(first), second.value, third.value);
        case DateOrder::MDY:
            break;
        }
        return encodeDate(withCentury(third), first.value, second.value);
    }

    std::optional<TDateTime> dateThisYear(Number first, Number second) const
    {
        const int year = QDate::currentDate().year();
        // With the year left out, year-month-day and month-day-year read alike: month, then day.
        if (dateOrder(settings_.ShortDateFormat) == DateOrder::DMY)
            return encodeDate(year, second.value, first.value);
        return encodeDate(year, first.value, second.value);
    }

    // The first of the letters d, m and y in the format tells the order.
    static DateOrder dateOrder(const QString& format)
    {
        for (const QChar c : format) {
            switch (c.toUpper().unicode()) {
            case u'E':
            case u'Y':
                return DateOrder::YMD;
            case u'M':
                return DateOrder::MDY;
            case u'D':
                return DateOrder::DMY;
            default:
                break;
            }
        }
        return DateOrder::MDY;
    }

    int withCentury(Number year) const
    {
        if (year.length > 2)
            return year.value;
        // The hundred years that two digits can mean begin at centuryBase. With a window of 50 and
        // the current year 2025 the base is 1975: "80" becomes 1980, while "30" gives 1930, lies
        // before the base and moves to 2030. With a window of 0 the current century is used.
        const int window = settings_.TwoDigitYearCenturyWindow;
        const int centuryBase = QDate::currentDate().year() - window;
        const int inCentury = year.value + centuryBase / 100 * 100;
        return window > 0 && inCentury < centuryBase ? inCentury + 100 : inCentury;
    }

    // 0 for AM, 12 for PM, -1 for neither. The English texts are understood whatever the settings.
    int scanAmPm()
    {
        if (scanString(settings_.TimeAMString) || scanString(u"AM"))
            return 0;
        if (scanString(settings_.TimePMString) || scanString(u"PM"))
            return 12;
        return -1;
    }

    void scanBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == u' ')
            ++pos_;
    }

    // At most four digits, so that no number can overflow.
    bool scanNumber(Number& number)
    {
        scanBlanks();
        qsizetype i = pos_;
        int n = 0;
        // The test on n ends the loop once n reaches 1000, so it is at most 9999, and a further
        // digit is left for the next scan step. Leading zeros do not raise n but do count in
        // length.
        while (i < text_.size() && text_[i] >= u'0' && text_[i] <= u'9' && n < 1000) {
            n = n * 10 + (text_[i].unicode() - u'0');
            ++i;
        }
        if (i == pos_)
            return false;
        number = {n, int(i - pos_)};
        pos_ = i;
        return true;
    }

    bool scanChar(QChar c)
    {
        scanBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool scanString(QStringView symbol)
    {
        // An empty symbol would match at any place, so settings without an AM text would make each
        // time look marked as AM.
        if (symbol.isEmpty())
            return false;
        scanBlanks();
        if (!startsWithNoCase(text_, pos_, symbol))
            return false;
        pos_ += symbol.size();
        return true;
    }

    const QString& text_;
    const TFormatSettings& settings_;
    qsizetype pos_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Numbers

// A non-negative decimal value: 0.digits x 10^pointPos, with no leading or trailing zero digit.
// No digits is zero.
struct DecimalDigits {
    // 1234.5 is "12345" with pointPos 4, and 0.05 is "5" with pointPos -1.
    std::string digits;
    int pointPos = 0;

    // Eighteen significant digits, as many as an extended-precision float holds, taken before a
    // mask rounds: 1.005 is held as 1.00499999999999989... and so rounds down to 1.00.
    static DecimalDigits of(double magnitude)
    {
        DecimalDigits value;
        if (magnitude == 0)
            return value;
        char buffer[64];
        // Precision 17 gives one digit before the point and 17 after it, and with the exponent the
        // text stays well within the buffer. The magnitude must be finite and not negative, since
        // the code below expects a digit at index 0 and the point at index 1.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
        const std::string text(buffer, result.ptr);
        const std::size_t exponentAt = text.find('e');
        value.digits = text.substr(0, 1) + text.substr(2, exponentAt - 2);
        // Scientific form has one digit before the point and this form has none, hence the + 1:
        // 1.5e-03 becomes "15" with pointPos -2.
        value.pointPos = std::atoi(text.c_str() + exponentAt + 1) + 1;
        value.trimTrailingZeros();
        return value;
    }

    bool isZero() const { return digits.empty(); }

    char digitAt(int index) const
    {
        // Places outside the stored digits are zeros. A negative index falls between the point and
        // the first digit, so 0.05 read from its pointPos of -1 gives 0 and then 5; an index past
        // the end stands for a trimmed zero.
        return index >= 0 && index < int(digits.size()) ? digits[std::size_t(index)] : '0';
    }

    // Keeps at most `decimals` places after the point, rounding half away from zero.
    void roundToDecimals(int decimals)
    {
        // keep counts the digits that stay. For 1234.567 at two decimals it is 4 + 2 = 6, and the
        // seventh digit, 7, rounds 123456 up to 123457. For 0.6 at no decimals it is 0: no digit
        // stays, yet the 6 rounds up and incrementLastDigit puts in a 1.
        const int keep = pointPos + decimals;
        if (keep >= int(digits.size()))
            return;
        // Here the value is below a tenth of the last place kept, too small to round up.
        if (keep < 0) {
            *this = {};
            return;
        }
        const bool roundUp = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (roundUp)
            incrementLastDigit();
        trimTrailingZeros();
    }

    void roundToSignificant(int significant) { roundToDecimals(significant - pointPos); }

private:
    void incrementLastDigit()
    {
        for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
            if (*it != '9') {
                ++*it;
                return;
            }
            *it = '0';
        }
        // Reached when the kept digits were all nines or none was kept. For 99.9 at no decimals,
        // 99 turns into 00 and then 100 with pointPos 3, which the caller trims to "1".
        digits.insert(digits.begin(), '1');
        ++pointPos;
    }

    void trimTrailingZeros()
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty())
            pointPos = 0;
    }

};

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Splits at ";" outside quotes.
QStringList maskSections(const QString& mask)
{
    // The list starts with one empty entry, so a mask without ";" still has a section 0. Empty
    // sections are kept so that the later ones hold their places, and quotes stay in, since the
    // layout and the writer look for them again.
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

bool isExponentAt(const QString& section, qsizetype i)
{
    return (section[i] == u'E' || section[i] == u'e') && i + 1 < section.size()
        && (section[i + 1] == u'+' || section[i + 1] == u'-');
}

qsizetype skipQuoted(const QString& section, qsizetype at)
{
    const qsizetype end = section.indexOf(section[at], at + 1);
    return end < 0 ? section.size() : end + 1;
}

// What one section of a number mask asks for.
struct NumberLayout {
    int integerPlaces = 0;
    // Counted from the first 0 up to the point: "#,##0" has four places but needs only one digit,
    // while "0###" needs four.
    int minIntegerDigits = 0;
    // Set by the last 0 after the point: "0.0##" shows at least one decimal and at most three.
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool scientific = false;

    static NumberLayout of(const QString& section)
    {
        NumberLayout layout;
        bool afterPoint = false;
        int firstZero = -1;
        for (qsizetype i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (c == u'"' || c == u'\'') {
                i = skipQuoted(section, i) - 1;
            } else if (isExponentAt(section, i)) {
                layout.scientific = true;
                // Places from here on belong to the exponent and must not count as digits of the
                // number.
                break;
            } else if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                layout.thousands = true;
            } else if (c == u'0' || c == u'#') {
                if (afterPoint) {
                    ++layout.maxDecimals;
                    if (c == u'0')
                        layout.minDecimals = layout.maxDecimals;
                } else {
                    if (c == u'0' && firstZero < 0)
                        firstZero = layout.integerPlaces;
                    ++layout.integerPlaces;
                }
            }
        }
        if (firstZero >= 0)
            layout.minIntegerDigits = layout.integerPlaces - firstZero;
        return layout;
    }
};

// Writes a magnitude by one mask section: it rounds the digits, splits them into integer_ and
// fraction_, then walks the section and gives each place its digit. Results build up in members,
// so an object serves one write, and the section and settings must outlive it.
class NumberMaskWriter {
public:
    NumberMaskWriter(const QString& section, const TFormatSettings& settings)
        : section_(section), layout_(NumberLayout::of(section)), settings_(settings)
    {
    }

    QString write(double magnitude)
    {
        DecimalDigits value = DecimalDigits::of(magnitude);
        if (layout_.scientific) {
            // Rounding comes before the exponent is taken, because a carry moves the point. Under
            // "0.00E+00" 12345 keeps the digits 123 with pointPos 5, so the exponent is 4 and the
            // text "1.23E+04"; 9.999 carries to 10 and becomes "1.00E+01". The max keeps one digit
            // for a mask without places before its exponent.
            value.roundToSignificant(std::max(1, layout_.integerPlaces + layout_.maxDecimals));
            exponent_ = value.isZero() ? 0 : value.pointPos - layout_.integerPlaces;
            value.pointPos -= exponent_;
        } else {
            value.roundToDecimals(layout_.maxDecimals);
        }
        roundedToZero_ = value.isZero();
        splitDigits(value);
        return render();
    }

    // A negative value that rounds to zero is written without its minus.
    bool roundedToZero() const { return roundedToZero_; }

private:
    void splitDigits(const DecimalDigits& value)
    {
        // A value below 1 has no integer digits, as its pointPos is 0 or less. The padding then
        // makes 0.5 "0.50" under "0.00", while "#.00" gives ".50".
        for (int i = 0; i < value.pointPos; ++i)
            integer_.append(QChar::fromLatin1(value.digitAt(i)));
        if (integer_.size() < layout_.minIntegerDigits)
            integer_ = integer_.rightJustified(layout_.minIntegerDigits, u'0');
        for (int i = 0; i < layout_.maxDecimals; ++i)
            fraction_.append(QChar::fromLatin1(value.digitAt(value.pointPos + i)));
        // Decimals the mask allows but does not require lose their trailing zeros: 2.5 under
        // "0.0##" starts as "500" and ends as "5".
        while (fraction_.size() > layout_.minDecimals && fraction_.endsWith(u'0'))
            fraction_.chop(1);
    }

    QString render()
    {
        int integerPlace = 0;
        int decimalPlace = 0;
        bool afterPoint = false;
        for (qsizetype i = 0; i < section_.size(); ++i) {
            const QChar c = section_[i];
            if (c == u'"' || c == u'\'') {
                const qsizetype close = section_.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? section_.size() : close;
                out_.append(QStringView(section_).mid(i + 1, end - i - 1));
                i = end;
            } else if (isExponentAt(section_, i)) {
                i = appendExponent(i);
            } else if (c == u'0' || c == u'#') {
                // The layout counts the places before the exponent only; one behind a literal
                // after the exponent has no digit to show.
                if (afterPoint)
                    appendDecimalPlace(decimalPlace++);
                else if (integerPlace < layout_.integerPlaces)
                    appendIntegerPlace(integerPlace++);
            } else if (c == u'.' && !afterPoint) {
                afterPoint = true;
                // With no place before the point, as in ".00", the integer digits are written
                // here, so 12.5 still shows as "12.50".
                if (layout_.integerPlaces == 0)
                    appendIntegerDigits(0);
                if (!fraction_.isEmpty())
                    out_.append(settings_.DecimalSeparator);
            } else if (c != u',') {
                out_.append(c);
            }
        }
        // A section with neither integer places nor a point still shows the number, after its
        // literal text.
        if (layout_.integerPlaces == 0 && !afterPoint)
            appendIntegerDigits(0);
        return out_;
    }

    // The first place also takes every digit the mask has no place for.
    void appendIntegerPlace(int place)
    {
        // place counts from the left, position from the units upward. Under "#,##0" the first
        // place of 1234567 is position 3 and writes positions 6 to 3, "1,234,"; the other three
        // places write "567".
        const int position = layout_.integerPlaces - 1 - place;
        if (place == 0)
            appendIntegerDigits(position);
        else if (position < integer_.size())
            appendIntegerDigit(position);
    }

    // Writes the digits of the given position and above, highest first.
    void appendIntegerDigits(int lowestPosition)
    {
        for (int position = int(integer_.size()) - 1; position >= lowestPosition; --position)
            appendIntegerDigit(position);
    }

    void appendIntegerDigit(int position)
    {
        out_.append(integer_[integer_.size() - 1 - position]);
        // The separator follows a digit whose position is a multiple of three, the units excepted.
        // As it is written only with a digit, 123 under "#,##0" gets no leading separator.
        if (layout_.thousands && position > 0 && position % 3 == 0)
            out_.append(settings_.ThousandSeparator);
    }

    void appendDecimalPlace(int place)
    {
        if (place < fraction_.size())
            out_.append(fraction_[place]);
    }

    // "E+" always writes the exponent's sign, "E-" only a minus. Every digit place right after it
    // is the exponent's own: its zeros (up to four) are the least number of exponent digits.
    qsizetype appendExponent(qsizetype at)
    {
        out_.append(section_[at]);
        if (exponent_ < 0)
            out_.append(u'-');
        else if (section_[at + 1] == u'+')
            out_.append(u'+');
        qsizetype end = at + 2;
        int leastDigits = 0;
        for (; end < section_.size() && (section_[end] == u'0' || section_[end] == u'#'); ++end) {
            if (section_[end] == u'0')
                leastDigits = std::min(leastDigits + 1, 4);
        }
        out_.append(QString::number(std::abs(exponent_)).rightJustified(leastDigits, u'0'));
        // This is the last character used, since the loop in render steps on from it.
        return end - 1;
    }

    const QString& section_;
    const NumberLayout layout_;
    const TFormatSettings& settings_;
    QString integer_;
    QString fraction_;
    int exponent_ = 0;
    bool roundedToZero_ = false;
    QString out_;
};

// The negative and zero sections stand in for the first only when the mask has them and they are
// not empty.
qsizetype sectionFor(double value, const QStringList& sections)
{
    // Zero asks for the third section and a negative value for the second. Under "0.00;;none" -5
    // finds its section empty and uses the first, and FormatFloat adds the minus.
    const qsizetype wanted = value == 0 ? 2 : value < 0 ? 1 : 0;
    return wanted < sections.size() && !sections[wanted].isEmpty() ? wanted : 0;
}

std::optional<double> parseFloat(const QString& text, QChar decimalSeparator)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    const QString trimmed = text.mid(from, to - from);
    std::string plain;
    qsizetype i = 0;
    const auto takeDigits = [&] {
        const qsizetype start = i;
        while (i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9')
            plain.push_back(char(trimmed[i++].unicode()));
        return i - start;
    };
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-')) {
        // from_chars takes no plus sign.
        if (trimmed[i] == u'-')
            plain.push_back('-');
        ++i;
    }
    qsizetype mantissaDigits = takeDigits();
    if (i < trimmed.size() && trimmed[i] == decimalSeparator) {
        ++i;
        plain.push_back('.');
        mantissaDigits += takeDigits();
    }
    // Digits on both sides of the point are counted together, so ".5" and "5." pass. A lone sign
    // or point is refused, as are words such as "inf", which from_chars itself would take.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < trimmed.size() && (trimmed[i] == u'e' || trimmed[i] == u'E')) {
        ++i;
        plain.push_back('e');
        if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
            plain.push_back(char(trimmed[i++].unicode()));
        if (takeDigits() == 0)
            return std::nullopt;
    }
    // Anything left over refuses the text, thousand separators included: with "." as the point,
    // "1,234" stops at the comma.
    if (i != trimmed.size())
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A number outside the range of double, such as 1e400, comes back as an error code and gives
    // no value.
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// On failure value keeps what it held, so the TryStrTo functions leave the caller's variable
// untouched.
template<typename T>
bool assignIf(const std::optional<T>& result, T& value)
{
    if (result)
        value = *result;
    return result.has_value();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormatSettings FormatSettings()
{
    // The copy is made while the lock is held, so a caller never gets half-replaced settings and
    // can then use its copy without locking.
    QMutexLocker lock(&settingsMutex);
    return currentSettings();
}

void SetFormatSettings(const TFormatSettings& Settings)
{
    QMutexLocker lock(&settingsMutex);
    currentSettings() = Settings;
}

TDateTime EncodeDate(const QDate& Date)
{
    // The marker stands for an invalid date, and DateTimeToQDateTime turns it back into an invalid
    // QDateTime.
    if (!Date.isValid())
        return NeverDateTime;
    return TDateTime(epoch().daysTo(Date));
}

TDateTime EncodeTime(const QTime& Time)
{
    if (!Time.isValid())
        return 0;
    // Converting to TDateTime first keeps the fraction: 06:00 is 21600000 / 86400000 = 0.25, where
    // whole-number division would give 0.
    return TDateTime(Time.msecsSinceStartOfDay()) / kMSecsPerDay;
}

TDateTime EncodeDateTime(const QDateTime& Value)
{
    if (!Value.isValid())
        return NeverDateTime;
    return combine(EncodeDate(Value.date()), EncodeTime(Value.time()));
}

QDate DateTimeToQDate(TDateTime Value)
{
    const auto decoded = decode(Value);
    return decoded ? decoded->date : QDate();
}

QTime DateTimeToQTime(TDateTime Value)
{
    const auto decoded = decode(Value);
    return decoded ? decoded->time : QTime();
}

QDateTime DateTimeToQDateTime(TDateTime Value)
{
    const auto decoded = decode(Value);
    if (Value == NeverDateTime || !decoded)
        return QDateTime();
    QDateTime local(decoded->date, decoded->time);
    // The decoded day and time are valid in themselves, so an invalid result means the local time
    // zone has no such moment, as when clocks go forward. It is logged and still returned.
    if (!local.isValid())
        qCWarning(lcFormats) << "the local clock skips" << decoded->date << decoded->time;
    return local;
}

TDateTime Now()
{
    return EncodeDateTime(QDateTime::currentDateTime());
}

TDateTime Today()
{
    return EncodeDate(QDate::currentDate());
}

QString FormatDateTime(const QString& Mask, TDateTime Value, const TFormatSettings& Settings)
{
    const auto decoded = decode(Value);
    // A value that is not finite or lies outside the years 1 to 9999 gives an empty text, whereas
    // an empty mask is written as "c".
    if (!decoded) {
        qCWarning(lcFormats) << "no calendar date for the date-time value" << Value;
        return QString();
    }
    return DateTimeMaskWriter(*decoded, Settings).write(Mask);
}


QString DateToStr(TDateTime Value, const TFormatSettings& Settings)
{
    return FormatDateTime(QStringLiteral("ddddd"), Value, Settings);
}


QString TimeToStr(TDateTime Value, const TFormatSettings& Settings)
{
    return FormatDateTime(QStringLiteral("tt"), Value, Settings);
}


QString DateTimeToStr(TDateTime Value, const TFormatSettings& Settings)
{
    return FormatDateTime(QStringLiteral("c"), Value, Settings);
}


std::optional<TDateTime> StrToDate(const QString& Text, const TFormatSettings& Settings)
{
    DateTimeScanner scanner(Text, Settings);
    const auto date = scanner.scanDate();
    // The scan can succeed before the text ends, as with "5/6/2024 10:30", so anything left over
    // refuses it here.
    return date && scanner.atEnd() ? date : std::nullopt;
}


bool TryStrToDate(const QString& Text, TDateTime& Value, const TFormatSettings& Settings)
{
    return assignIf(StrToDate(Text, Settings), Value);
}


std::optional<TDateTime> StrToTime(const QString& Text, const TFormatSettings& Settings)
{
    DateTimeScanner scanner(Text, Settings);
    const auto time = scanner.scanTime();
    return time && scanner.atEnd() ? time : std::nullopt;
}


bool TryStrToTime(const QString& Text, TDateTime& Value, const TFormatSettings& Settings)
{
    return assignIf(StrToTime(Text, Settings), Value);
}


// A text that is not a date and a time may still be a time alone ("10:30" has no date separator
// after its first number).
std::optional<TDateTime> StrToDateTime(const QString& Text, const TFormatSettings& Settings)
{
    DateTimeScanner scanner(Text, Settings);
    const auto date = scanner.scanDate();
    if (date && scanner.atEnd())
        return date;
    // The same scanner goes on, its cursor already past the date and the blanks after it. If no
    // time follows, StrToTime below reads the text again from its start.
    if (date) {
        const auto time = scanner.scanTime();
        if (time && scanner.atEnd())
            return combine(*date, *time);
    }
    return StrToTime(Text, Settings);
}


bool TryStrToDateTime(const QString& Text, TDateTime& Value, const TFormatSettings& Settings)
{
    return assignIf(StrToDateTime(Text, Settings), Value);
}


QString FormatFloat(const QString& Mask, double Value, const TFormatSettings& Settings)
{
    if (!std::isfinite(Value))
        return nonFiniteText(Value);
    if (Mask.isEmpty())
        return FloatToStr(Value, Settings);
    // The list is kept in a local because the writer holds a reference to one of its entries.
    const QStringList sections = maskSections(Mask);
    const qsizetype section = sectionFor(Value, sections);
    NumberMaskWriter writer(sections[section], Settings);
    const QString text = writer.write(std::abs(Value));
    // write must run first, as it sets roundedToZero. The writer sees only the magnitude, so the
    // sign is added here, and only for the first section: -5 under "0.00;(0.00)" is "(5.00)", and
    // -0.001 under "0.00" is "0.00".
    const bool withMinus = Value < 0 && section == 0 && !writer.roundedToZero();
    return withMinus ? u'-' + text : text;
}


QString FloatToStr(double Value, const TFormatSettings& Settings)
{
    if (!std::isfinite(Value))
        return nonFiniteText(Value);
    DecimalDigits value = DecimalDigits::of(std::abs(Value));
    // Fifteen digits drop the noise of binary storage: 0.1 arrives as 0.100000000000000006 and
    // comes out as 0.1.
    value.roundToSignificant(15);
    if (value.isZero())
        return QStringLiteral("0");
    const QString digits = QString::fromStdString(value.digits);
    const QString sign = Value < 0 ? QStringLiteral("-") : QString();
    const int exponent = value.pointPos - 1;
    // Plain notation covers exponents from -5 to 14: 0.00001 is written out, while 0.000001
    // becomes "1E-6".
    if (exponent >= 15 || exponent < -5) {
        const QString fraction = digits.mid(1);
        return sign + digits.left(1) + (fraction.isEmpty() ? QString() : Settings.DecimalSeparator + fraction)
            + u'E' + QString::number(exponent);
    }
    // The padding restores trimmed zeros: 1200 is held as "12" with pointPos 4.
    const QString integer = value.pointPos > 0 ? digits.left(value.pointPos).leftJustified(value.pointPos, u'0')
                                               : QStringLiteral("0");
    // A negative pointPos counts the zeros between the point and the first digit: 0.05 is "5" with
    // pointPos -1, so one zero goes in front.
    const QString fraction = value.pointPos >= 0 ? digits.mid(value.pointPos)
                                                 : QString(-value.pointPos, u'0') + digits;
    return sign + integer + (fraction.isEmpty() ? QString() : Settings.DecimalSeparator + fraction);
}


std::optional<double> StrToFloat(const QString& Text, const TFormatSettings& Settings)
{
    // The exponent form that FloatToStr writes is understood, but digits grouped with thousand
    // separators, as FormatFloat can write them, are refused.
    return parseFloat(Text, Settings.DecimalSeparator);
}


bool TryStrToFloat(const QString& Text, double& Value, const TFormatSettings& Settings)
{
    return assignIf(StrToFloat(Text, Settings), Value);
}

