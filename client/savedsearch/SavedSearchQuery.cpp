/*
 * Converts between the query a saved search stores and the one a run sends. On saving, date values
 * equal to today become a one-character marker; on running, SavedSearchParams puts the current
 * date in place of each marker and then overwrites the positions named by the entry's dynamic
 * dates with freshly counted ranges. Nothing is kept between calls: the day is always passed in,
 * and marking compares texts, so Today must be in the same date format as the values.
 */
#include "SavedSearchQuery.h"

#include "SearchQuery.h"

#include "CommaText.h"
#include "SVTKWText.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSavedSearchQuery, "stavlin.client.savedsearch.query")

namespace {

// 30 December 1899 and 30 December 9999, the ends of the calendar a range may run to.
constexpr TDateTime kCalendarStart = 0.0;
constexpr TDateTime kCalendarEnd = 2958464.0;

// Dynamic-date lists hold whole numbers; anything else makes the saved search unusable.
std::optional<int> listNumber(const QStringList& list, int k)
{
    // A list shorter than the others gives an empty text here instead of an index out of range.
    return TextToInt(list.value(k).trimmed());
}

// A whole date value equal to today becomes the today marker: a parameter, or one side of a range.
QString markedSide(const QString& Side, const QString& Today)
{
    return Side == Today ? QString(kTodayMarker) : Side;
}

QString markedRange(const QString& Value, const QString& Today)
{
    if (Value == Today)
        return QString(kTodayMarker);
    const qsizetype blank = Value.indexOf(u' ');
    // Only a value with exactly one blank is taken as a range. With Today "1/12/2024", "1/12/2024
    // 5/12/2024" gets the marker on its left side, while a text of three words stays as it is.
    if (blank < 0 || Value.indexOf(u' ', blank + 1) >= 0)
        return Value;
    return markedSide(Value.left(blank), Today) + u' ' + markedSide(Value.mid(blank + 1), Today);
}

// A criterion block: field ID, kind and value, each ended by CR LF; only a date range's value
// is a date.
QString markedBlock(const QString& Block, const QString& Today)
{
    QStringList lines = Block.split(QStringLiteral("\r\n"));
    // The size test has to come before lines[1] is read. The block's closing CR LF gives an empty
    // last item, which the join turns back into the same line end.
    if (lines.size() < 3 || lines[1] != QLatin1String(kBlockDateRange))
        return Block;
    lines[2] = markedRange(lines[2], Today);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

QStringList StoredQueryParams(const QString& Text, TDateTime Today)
{
    QString text = Text;
    // Replaced before the text is split, so a marker is found inside a criterion block as well as
    // in a plain parameter.
    text.replace(kTodayMarker, DateToStr(Today));
    return ReadCommaText(text);
}

QStringList MarkTodayInQuery(const QStringList& Params, const QString& Today)
{
    QStringList marked = Params;
    for (qsizetype n = 0; n < marked.size(); ++n)
        marked[n] = n < kQuerySlots ? markedRange(marked[n], Today) : markedBlock(marked[n], Today);
    return marked;
}

QStringList MarkTodayInCriteria(const QStringList& Blocks, const QString& Today)
{
    QStringList marked = Blocks;
    for (QString& block : marked)
        block = markedBlock(block, Today);
    return marked;
}

QString DynamicDateRange(int Direction, int RangeKind, int Days, TDateTime Today)
{
    const bool before = Direction == 1;
    // With Days 7 and today the 20th, Direction 1 gives the 13th and 2 the 27th; range kind 0 then
    // runs 13th to 20th or 20th to 27th.
    const TDateTime day = before ? Today - Days : Today + Days;
    TDateTime from = day;
    TDateTime to = day;
    if (RangeKind == 0) {
        from = before ? day : Today;
        to = before ? Today : day;
    } else if (RangeKind == 2) {
        from = before ? kCalendarStart : day;
        to = before ? day : kCalendarEnd;
    }
    return DateToStr(from) + u' ' + DateToStr(to);
}

std::optional<QStringList> SavedSearchParams(const TKWTBSS& Search, TDateTime Today, QString& Error)
{
    QStringList params = StoredQueryParams(Search.Criteria.join(QStringLiteral("\r\n")), Today);
    for (int k = 0; k < Search.DateDirections.size(); ++k) {
        const std::optional<int> direction = listNumber(Search.DateDirections, k);
        const std::optional<int> kind = listNumber(Search.DateRangeKinds, k);
        const std::optional<int> days = listNumber(Search.DateOffsets, k);
        const std::optional<int> entry = listNumber(Search.DateSlots, k);
        // Checked before the mode is looked at, so a static date with an unreadable number also
        // refuses the whole query.
        if (!direction || !kind || !days || !entry || *entry < 0) {
            Error = QStringLiteral("Dynamic date %1 of the saved search '%2' is not a number.").arg(k + 1).arg(Search.Name);
            return std::nullopt;
        }
        // Only the low byte counts: -1 becomes 255 and, like 0, leaves the stored value alone.
        const int mode = *direction & 0xFF;
        if (mode != 1 && mode != 2)
            continue;
        const QString range = DynamicDateRange(mode, *kind, *days, Today);
        // Position 5 in a list of 3 appends three empty parameters, which makes the index valid.
        while (params.size() <= *entry)
            params.append(QString());
        if (*entry < 21) {
            params[*entry] = range;
            continue;
        }
        // A criterion block: field ID, format and value, each ended by CR LF.
        QStringList lines = params.at(*entry).split(QStringLiteral("\r\n"));
        // A position that was only just padded is an empty text of one line and ends here.
        if (lines.size() < 3) {
            Error = QStringLiteral("Dynamic date %1 of the saved search '%2' names no date criterion.")
                        .arg(k + 1)
                        .arg(Search.Name);
            return std::nullopt;
        }
        lines[2] = range;
        params[*entry] = lines.join(QStringLiteral("\r\n"));
    }
    return params;
}
