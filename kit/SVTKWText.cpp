/*
 * Turns text from settings or the server into flags, numbers, address parts, colours and lines,
 * and builds such text back, along with plurals, sizes and durations. The functions keep no
 * changing state of their own, so calls need no order, but several lean on each other:
 * TextToIntDef on TextToInt, FlagToBoolDef on IsFlag, the HTML colour readers on WithoutHash and
 * the colour writers on HexByte. Input that doesn't fit is answered in the return value: an empty
 * optional, false, a default, an empty text or the input unchanged, depending on the function.
 */
#include "SVTKWText.h"

#include "SVFormats.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr qint64 kKB = 1'024;
constexpr qint64 kMB = kKB * 1'024;
constexpr qint64 kGB = kMB * 1'024;

constexpr qint64 kSecondsPerDay = 86'400;
constexpr qint64 kSecondsPerHour = 3'600;
constexpr qint64 kSecondsPerMinute = 60;

constexpr int kDefaultServerPort = 9479;
constexpr int kDefaultHTTPPort = 80;
constexpr int kMaxPort = 65'535;

QString GroupedTwoDecimals(double value)
{
    return FormatFloat(QStringLiteral("#,##0.00"), value);
}

// A part of a dotted address as a number; -1 when it is not a decimal number.
int AddressPart(const QString& part)
{
    // The -1 for a failed part lies outside the ranges IsLocalAddress tests, so it needs no check
    // of its own. An empty part, as in "10..0.1", fails the same way.
    bool ok = false;
    const int value = part.toInt(&ok);
    return ok ? value : -1;
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

bool IsPrivateSecondPart(int first, int second)
{
    switch (first) {
    case 10: return InRange(second, 0, 255);
    // The /12 fixes the upper four bits of the second byte, which leaves 16 to 31: 172.31 is
    // private, 172.32 is not.
    case 172: return InRange(second, 16, 31);
    case 192: return second == 168;
    default: return false;
    }
}

// Every "#" goes when the text starts with one, so "#FF#8000" still reads as FF8000.
QString WithoutHash(const QString& Text)
{
    if (!Text.startsWith(u'#'))
        return Text;
    QString digits = Text;
    digits.remove(u'#');
    return digits;
}

// Compares ASCII ranges because QChar's own digit test also accepts the digits of other scripts.
bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

QString HexByte(TColor Color, int shift)
{
    // The width of 2 with a zero fill keeps small channels at two digits: 0x0A gives "0A", not
    // "A", so a colour text keeps its six digits.
    return QStringLiteral("%1").arg((Color >> shift) & 0xFFu, 2, 16, QChar(u'0')).toUpper();
}

}  // namespace

std::optional<int> TextToInt(const QString& Text)
{
    // toInt reads base 10 here, so "0x10", an empty text and a number too large for an int all
    // leave ok false.
    bool ok = false;
    const int value = Text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

int TextToIntDef(const QString& Text, int Default)
{
    return TextToInt(Text).value_or(Default);
}

bool FlagToBoolDef(const QString& Text, bool Default)
{
    // Must come before IsFlag, which answers false for an empty text and would hide Default.
    if (Text.isEmpty())
        return Default;
    return IsFlag(Text);
}

bool IsFlag(const QString& Text)
{
    return Text == u"1";
}

bool IntToBool(std::uint8_t B)
{
    return B == 1;
}

bool BoolToInt(std::uint8_t B)
{
    return IntToBool(B);
}

QString BoolToFlag(bool B)
{
    return B ? QStringLiteral("1") : QStringLiteral("0");
}

QString BoolToYesNo(bool B)
{
    return B ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString FlagToYesNo(const QString& Text)
{
    return BoolToYesNo(Text == u"1");
}

QString FlagToCheckValue(const QString& Text)
{
    return Text == u"1" ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TextToBool(const QString& Text)
{
    return Text.compare(u"YES", Qt::CaseInsensitive) == 0 || IsTrueText(Text);
}

QString FoldAsciiUpper(const QString& Text)
{
    QString folded = Text;
    for (QChar& c : folded) {
        // Only a to z change, one character for one. toUpper would also turn "ß" into "SS" and so
        // change the length.
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return folded;
}

QString YesNoToFlag(const QString& Text)
{
    const QString upper = FoldAsciiUpper(Text);
    if (upper == u"1" || upper == u"YES" || upper == u"TRUE")
        return QStringLiteral("1");
    if (upper == u"0" || upper == u"NO" || upper == u"FALSE")
        return QStringLiteral("0");
    return {};
}

bool IsTrueText(const QString& Text)
{
    return Text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
}

bool IsValidDate(const QString& Text)
{
    return StrToDate(Text).has_value();
}

QString PluralVerb(qint64 Count, const QString& Verb)
{
    // Zero is plural too: PluralVerb(0, "is") gives "are".
    const bool plural = Count != 1;
    if (Verb == u"is")
        return plural ? QStringLiteral("are") : Verb;
    if (Verb == u"was")
        return plural ? QStringLiteral("were") : Verb;
    return {};
}

QString PluralSuffix(qint64 Count, bool YWord, bool EsWord1, bool EsWord2)
{
    // The y ending replaces the noun's own y, so the caller supplies the stem: "entr" becomes
    // "entry" or "entries". YWord wins over both EsWord flags.
    if (Count == 1)
        return YWord ? QStringLiteral("y") : QString();
    if (YWord)
        return QStringLiteral("ies");
    return (EsWord1 || EsWord2) ? QStringLiteral("es") : QStringLiteral("s");
}

QString IndefiniteArticle(const QString& Word)
{
    static const QString kVowels = QStringLiteral("aeiou");
    // The empty test has to come first, as front() must not be called on an empty string.
    if (!Word.isEmpty() && kVowels.contains(Word.front().toLower()))
        return QStringLiteral("an");
    return QStringLiteral("a");
}

QString AppendListItem(const QString& Item, const QString& List)
{
    if (Item.isEmpty())
        return List;
    if (List.isEmpty())
        return Item;
    return List + QStringLiteral(", ") + Item;
}

QString SingleQuoted(const QString& Text)
{
    return u'\'' + Text + u'\'';
}

QString DoubleQuoted(const QString& Text)
{
    // Works on a copy because replace changes its string in place. The text a"b comes out as
    // "a""b".
    return u'"' + QString(Text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString FormatByteSize(qint64 N)
{
    // The largest unit is tried first, so 1536 falls through to KB as 1.5. A negative size passes
    // every test and is written in Bytes.
    if (N >= kGB)
        return GroupedTwoDecimals(double(N) / double(kGB)) + QStringLiteral(" GB");
    if (N >= kMB)
        return GroupedTwoDecimals(double(N) / double(kMB)) + QStringLiteral(" MB");
    if (N >= kKB)
        return GroupedTwoDecimals(double(N) / double(kKB)) + QStringLiteral(" KB");
    if (N == 1)
        return QStringLiteral("1 Byte");
    return QString::number(N) + QStringLiteral(" Bytes");
}

TKWSplitSeconds SplitSeconds(qint64 S)
{
    // Each unit is taken from what the larger ones leave: 100000 seconds are 1 day with 13600
    // left, then 3 hours, 46 minutes and 40 seconds.
    const qint64 days = S / kSecondsPerDay;
    const qint64 rest = S - days * kSecondsPerDay;
    const qint64 hours = rest / kSecondsPerHour;
    const qint64 minutes = (rest - hours * kSecondsPerHour) / kSecondsPerMinute;
    const qint64 seconds = rest - hours * kSecondsPerHour - minutes * kSecondsPerMinute;
    return {QString::number(days), QString::number(hours), QString::number(minutes), QString::number(seconds)};
}

QString StripAddressSuffix(const QString& Text)
{
    const qsizetype open = Text.indexOf(u'<');
    if (!Text.endsWith(u'>') || open < 0)
        return Text;
    // For "Sales <x>" the "<" is at 6 and left(5) gives "Sales". A text starting with "<" would
    // ask for left(-1), which returns the whole string, hence the floor of 0.
    return Text.left(qMax<qsizetype>(0, open - 1));
}

bool SplitServerAddress(const QString& Address, QString& Host, QString& Path, int& Port, bool UseHTTPPort)
{
    // Cleared before Address is read, so Address must not be the same string object as Host or
    // Path.
    Host.clear();
    Path.clear();
    // The path is cut off first so that a colon in it is not taken for the port: "srv:8080/a:b"
    // splits into "srv:8080" and "a:b".
    const qsizetype slash = Address.indexOf(u'/');
    const QString head = slash >= 0 ? Address.left(slash) : Address;
    const QString path = slash >= 0 ? Address.mid(slash + 1) : Address;

    const qsizetype colon = head.indexOf(u':');
    if (colon < 0) {
        Host = head;
        Path = path;
        Port = UseHTTPPort ? kDefaultHTTPPort : kDefaultServerPort;
        return true;
    }
    bool ok = false;
    const int port = head.mid(colon + 1).toInt(&ok);
    // "srv:" fails here as well, since the empty text after the colon is no number. Port is
    // assigned only after this test.
    if (!ok || !InRange(port, 0, kMaxPort))
        return false;
    // The host is what stands before the ":", whatever way the port is written ("srv:08080").
    Host = head.left(colon);
    Path = path;
    Port = port;
    return true;
}

bool IsLocalAddress(const QString& Host)
{
    if (Host == u"127.0.0.1")
        return true;
    const QStringList parts = Host.split(u'.');
    if (parts.size() != 4)
        return false;
    const int first = AddressPart(parts[0]);
    return IsPrivateSecondPart(first, AddressPart(parts[1])) && InRange(AddressPart(parts[2]), 0, 255)
        && InRange(AddressPart(parts[3]), 0, 255);
}

std::optional<TColor> HtmlColorToColor(const QString& Text)
{
    const QString digits = WithoutHash(Text);
    if (digits.size() != 6)
        return TColor{0};
    // Strictly six digits: Qt's own conversion would also take blanks, a sign or "0x".
    if (!std::all_of(digits.begin(), digits.end(), IsHexDigit))
        return std::nullopt;
    // Needs no ok flag, as the digits were checked above. "FF8000" gives red 0xFF, green 0x80 and
    // blue 0, which are packed as 0x000080FF.
    const uint rgb = digits.toUInt(nullptr, 16);
    const TColor red = (rgb >> 16) & 0xFFu;
    const TColor green = (rgb >> 8) & 0xFFu;
    const TColor blue = rgb & 0xFFu;
    return red | (green << 8) | (blue << 16);
}

QString HtmlColorToBGR(const QString& Text)
{
    const QString digits = WithoutHash(Text);
    if (digits.size() != 6)
        return Text;
    // Pairs are swapped without checking that they are hexadecimal, and their case is kept:
    // "#FF8000" becomes "0080FF".
    return digits.mid(4, 2) + digits.mid(2, 2) + digits.left(2);
}

QString ColorToHtml(TColor Color)
{
    return HexByte(Color, 0) + HexByte(Color, 8) + HexByte(Color, 16);
}

QString ColorToBGRHex(TColor Color)
{
    return HexByte(Color, 16) + HexByte(Color, 8) + HexByte(Color, 0);
}

QStringList LinesOfText(const QString& Text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line. "a", CR LF, LF,
        // "b" gives three lines: "a", "" and "b".
        if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < Text.size())
        lines.append(Text.mid(start));
    return lines;
}

QString TextOfLines(const QStringList& Lines)
{
    QString text;
    // The last line gets its break too, so LinesOfText returns the same list as long as no item
    // holds a line break itself.
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
