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

bool CommaTextReader::next(QStringView& item)
{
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
        bool doubled = false;
        while (close + 1 < end && *close == kQuote && close[1] == kQuote) {
            doubled = true;
            close = findQuoteOrZero(close + 2, end);
        }
        const QStringView quoted(p + 1, close);
        item = doubled ? unquote(quoted) : quoted;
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

QStringView CommaTextReader::unquote(QStringView quoted)
{
    if (unquoted_.isEmpty())
        unquoted_.resize(text_.size());
    char16_t* const start = reinterpret_cast<char16_t*>(unquoted_.data()) + unquotedUsed_;
    char16_t* out = start;
    const char16_t* p = quoted.utf16();
    const char16_t* const end = p + quoted.size();
    // Every quote inside a quoted item is one of a doubled pair: copy up to and including the
    // first of the pair, then step over the second.
    while (p != end) {
        const char16_t* quote = findQuoteOrZero(p, end);
        const char16_t* chunkEnd = quote == end ? end : quote + 1;
        out = std::copy(p, chunkEnd, out);
        p = quote == end ? end : quote + 2;
    }
    unquotedUsed_ += out - start;
    return QStringView(start, out);
}

QStringList ReadCommaText(QStringView text)
{
    QStringList items;
    CommaTextReader reader(text);
    QStringView item;
    while (reader.next(item))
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
    CommaTextReader reader(body);
    QStringView row;
    while (reader.next(row))
        rows.append(ReadCommaText(row));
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
