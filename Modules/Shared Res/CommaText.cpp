#include "CommaText.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

constexpr bool isBlank(char16_t ch) { return ch >= 1 && ch <= 32; }
constexpr bool endsUnquotedItem(char16_t ch) { return ch <= 32 || ch == kComma; }

const char16_t* skipBlanks(const char16_t* p, const char16_t* end)
{
    while (p != end && isBlank(*p))
        ++p;
    return p;
}

// Reply bodies of thousands of rows go through here, so the end of an unquoted item is searched
// eight characters at a time.
const char16_t* findUnquotedItemEnd(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    const __m128i blankLimit = _mm_set1_epi16(32);
    const __m128i comma = _mm_set1_epi16(kComma);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, blankLimit), zero);
        const __m128i commas = _mm_cmpeq_epi16(chars, comma);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, commas)));
        if (mask != 0)
            return p + std::countr_zero(mask) / 2;
        p += 8;
    }
#endif
    while (p != end && !endsUnquotedItem(*p))
        ++p;
    return p;
}

// A zero character has always ended these lists, wherever it stands, so the searches stop at it.
const char16_t* findQuoteOrZero(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(kQuote);
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(chars, quote), _mm_cmpeq_epi16(chars, zero));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0)
            return p + std::countr_zero(mask) / 2;
        p += 8;
    }
#endif
    while (p != end && *p != kQuote && *p != 0)
        ++p;
    return p;
}

bool needsQuotes(QStringView item)
{
    return std::any_of(item.begin(), item.end(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return c <= 32 || c == kQuote || c == kComma;
    });
}

void appendQuoted(QString& out, QStringView item)
{
    out += QChar(kQuote);
    for (QChar ch : item) {
        if (ch.unicode() == kQuote)
            out += QChar(kQuote);
        out += ch;
    }
    out += QChar(kQuote);
}

}  // namespace

CommaTextReader::CommaTextReader(QStringView text) : text_(text)
{
    const char16_t* begin = text_.utf16();
    pos_ = skipBlanks(begin, begin + text_.size()) - begin;
}

bool CommaTextReader::nextInText(QStringView& item, bool& doubled)
{
    doubled = false;
    if (trailingEmpty_) {
        trailingEmpty_ = false;
        item = QStringView();
        return true;
    }
    if (pos_ >= text_.size())
        return false;

    const char16_t* begin = text_.utf16();
    const char16_t* end = begin + text_.size();
    const char16_t* p = begin + pos_;
    if (*p == 0) {
        pos_ = text_.size();
        return false;
    }
    if (*p == kQuote) {
        const char16_t* close = findQuoteOrZero(p + 1, end);
        while (close + 1 < end && *close == kQuote && close[1] == kQuote) {
            doubled = true;
            close = findQuoteOrZero(close + 2, end);
        }
        item = QStringView(p + 1, close);
        p = close != end && *close == kQuote ? close + 1 : close;
    } else {
        const char16_t* itemEnd = findUnquotedItemEnd(p, end);
        item = QStringView(p, itemEnd);
        p = itemEnd;
    }

    p = skipBlanks(p, end);
    if (p != end && *p == kComma) {
        // Only a comma that is the very last character stands for one more, empty, item.
        trailingEmpty_ = p + 1 == end || p[1] == 0;
        p = skipBlanks(p + 1, end);
    }
    pos_ = p - begin;
    return true;
}

namespace {

// Writes a quoted item's text with its doubled quotes undone to out; gives the end of what it wrote.
// Every quote inside a quoted item is one of a doubled pair: copy up to and including the first of
// the pair, then step over the second.
char16_t* undoDoubledQuotes(QStringView quoted, char16_t* out)
{
    const char16_t* p = quoted.utf16();
    const char16_t* const end = p + quoted.size();
    while (p != end) {
        const char16_t* quote = findQuoteOrZero(p, end);
        const char16_t* chunkEnd = quote == end ? end : quote + 1;
        out = std::copy(p, chunkEnd, out);
        p = quote == end ? end : quote + 2;
    }
    return out;
}

}  // namespace

bool CommaTextReader::next(QStringView& item)
{
    bool doubled = false;
    if (!nextInText(item, doubled))
        return false;
    if (doubled) {
        char16_t* const start = keptRoom(item.size(), item.utf16());
        char16_t* const end = undoDoubledQuotes(item, start);
        keptUsed_ += end - start;
        item = QStringView(start, end);
    }
    return true;
}

bool CommaTextReader::next(QStringView& item, QString& scratch)
{
    bool doubled = false;
    if (!nextInText(item, doubled))
        return false;
    if (doubled) {
        if (scratch.size() < item.size())
            scratch.resize(item.size());
        char16_t* const start = reinterpret_cast<char16_t*>(scratch.data());
        item = QStringView(start, undoDoubledQuotes(item, start));
    }
    return true;
}

char16_t* CommaTextReader::keptRoom(qsizetype size, const char16_t* itemStart)
{
    if (keptBlocks_.isEmpty() || keptBlocks_.back().size() - keptUsed_ < size) {
        // Whatever the rest of the text unquotes to is no longer than the rest of the text.
        const qsizetype rest = text_.utf16() + text_.size() - itemStart;
        const qsizetype doubledLast = keptBlocks_.isEmpty() ? 0 : 2 * keptBlocks_.back().size();
        keptBlocks_.append(QString(std::max(size, std::min(doubledLast, rest)), Qt::Uninitialized));
        keptUsed_ = 0;
    }
    return reinterpret_cast<char16_t*>(keptBlocks_.back().data()) + keptUsed_;
}

QStringList ReadCommaText(QStringView text)
{
    QStringList items;
    CommaTextReader reader(text);
    QStringView item;
    QString scratch;
    while (reader.next(item, scratch))
        items.append(item.toString());
    return items;
}

QString WriteCommaText(const QStringList& items)
{
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    qsizetype length = items.size();
    for (const QString& item : items)
        length += item.size() + 2;
    out.reserve(length);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QChar(kComma);
        if (needsQuotes(items[i]))
            appendQuoted(out, items[i]);
        else
            out += items[i];
    }
    return out;
}

bool IsEmptyListReply(QStringView body)
{
    return body.size() == 1 && body.front() == kEmptyListReply;
}

QList<QStringList> ReadListReply(QStringView body)
{
    QList<QStringList> rows;
    if (IsEmptyListReply(body))
        return rows;
    CommaTextReader rowReader(body);
    QStringView row;
    QString rowScratch;
    QString cellScratch;
    qsizetype columns = 0;
    while (rowReader.next(row, rowScratch)) {
        QStringList cells;
        cells.reserve(columns);
        CommaTextReader cellReader(row);
        QStringView cell;
        while (cellReader.next(cell, cellScratch))
            cells.append(cell.toString());
        if (rows.isEmpty()) {
            // The rows of a reply are much alike: the first one tells how many cells each holds and
            // roughly how many rows there are; a very short first row is not trusted that far.
            columns = cells.size();
            rows.reserve(body.size() / std::max<qsizetype>(row.size(), 16) + 1);
        }
        rows.append(std::move(cells));
    }
    return rows;
}

QString WriteListReply(const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return QString(kEmptyListReply);
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList& row : rows)
        lines.append(WriteCommaText(row));
    return WriteCommaText(lines);
}
