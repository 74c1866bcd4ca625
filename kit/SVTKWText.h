#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Small conversions whose exact results are stored in settings or sent to the server: flags
// ("1"/"0") and words, plurals, the texts of sizes and durations, server addresses and HTML
// colours.

// Numbers.

// The decimal whole number the text holds, blanks around it allowed; nothing when it holds none.
std::optional<int> TextToInt(const QString& Text);
// The same, or Default when the text holds no number.
int TextToIntDef(const QString& Text, int Default);

// Flags, booleans and words.

// Default for "", true for "1", false for anything else.
bool FlagToBoolDef(const QString& Text, bool Default);
// True exactly for "1", as the server writes a set flag; blanks around it make no flag.
bool IsFlag(const QString& Text);
// True exactly when the byte is 1; any other byte, even one that is not 0, is false.
bool IntToBool(std::uint8_t B);
bool BoolToInt(std::uint8_t B);
QString BoolToFlag(bool B);
QString BoolToYesNo(bool B);
QString FlagToYesNo(const QString& Text);
// The check-box value the grids store: "-1" for "1", "0" for anything else.
QString FlagToCheckValue(const QString& Text);
// True for "YES" or "TRUE" in any case.
bool TextToBool(const QString& Text);
// The text with only its ASCII letters in upper case, as the server compares names.
QString FoldAsciiUpper(const QString& Text);
// A yes/no value as the server stores it: "1" for "1", "YES" or "TRUE", "0" for "0", "NO" or
// "FALSE" (ASCII letters in any case); "" for any other text.
QString YesNoToFlag(const QString& Text);
bool IsTrueText(const QString& Text);
// True when the text is a date under the session's short date format.
bool IsValidDate(const QString& Text);

// "are"/"were" for the verbs "is"/"was" unless Count is 1, the verb itself when it is 1; any other
// verb gives "".
QString PluralVerb(qint64 Count, const QString& Verb);
// The ending of a noun: "y"/"ies" for a YWord ("entry"), "es" for a word that takes it, else "s";
// "" for a Count of 1 (except a YWord's "y"). Without the flags: "s" unless Count is 1.
QString PluralSuffix(qint64 Count, bool YWord = false, bool EsWord1 = false, bool EsWord2 = false);
// "an" before a, e, i, o or u in either case; "a" otherwise, the empty word included.
QString IndefiniteArticle(const QString& Word);
// List + ", " + Item when both hold text; otherwise whichever does.
QString AppendListItem(const QString& Item, const QString& List);
// The text in single quotes, as captions, boxes and status texts name a record or a file.
QString SingleQuoted(const QString& Text);
// The text in double quotes with each double quote in it doubled: a field of the CSV files and
// error lines the programs write, whatever characters it holds.
QString DoubleQuoted(const QString& Text);

// Sizes and durations.

// "1.50 GB", "2.00 MB", "1.00 KB" (two decimals, thousands grouped, with the session's
// separators), "1 Byte", "1023 Bytes".
QString FormatByteSize(qint64 N);

struct TKWSplitSeconds {
    QString Days;
    QString Hours;
    QString Minutes;
    QString Seconds;
};
TKWSplitSeconds SplitSeconds(qint64 S);

// Server addresses.

// "Name <address>" gives "Name": for a text ending in ">", the part before its first "<" without
// the blank in front of it. Any other text, and one without "<", is returned as it is.
QString StripAddressSuffix(const QString& Text);

// Splits a profile's server text "host[:port][/path]". Path is the text after the first "/", or
// the whole address when there is none (callers rely on that). Without a port the default is 80
// with UseHTTPPort and 9479 without. False, with Host and Path cleared and Port unchanged, when
// the text after ":" is not a port number.
bool SplitServerAddress(const QString& Address, QString& Host, QString& Path, int& Port, bool UseHTTPPort);

// True for 127.0.0.1 and for the private IPv4 ranges 10/8, 172.16/12 and 192.168/16 written as
// four decimal parts; host names are never local.
bool IsLocalAddress(const QString& Host);

// Colours. A TColor keeps red in its low byte, then green, then blue.
using TColor = std::uint32_t;

// "#RRGGBB" or "RRGGBB" as a colour; 0 when the text without "#" is not six characters long;
// nothing when those six characters are not hexadecimal.
std::optional<TColor> HtmlColorToColor(const QString& Text);
// "#RRGGBB" or "RRGGBB" rewritten as "BBGGRR"; a text of any other length comes back unchanged.
QString HtmlColorToBGR(const QString& Text);
// Six upper-case hexadecimal digits: red, green, blue.
QString ColorToHtml(TColor Color);
// Six upper-case hexadecimal digits: blue, green, red.
QString ColorToBGRHex(TColor Color);

// The lines of a text file: a line ends at CR LF, LF or CR, and a final line break opens no empty
// line.
QStringList LinesOfText(const QString& Text);
// The text of a list of lines, each followed by CR LF, as the suite's text files are written.
QString TextOfLines(const QStringList& Lines);
