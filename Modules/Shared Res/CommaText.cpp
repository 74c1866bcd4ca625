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

// Reply bodies of thousands of rows go through the searches below, so they look at sixteen
// characters at a time: most items end within the first sixteen, which keeps the loop's exit
// predictable. vectorHit marks the characters searched for among eight, isHit tests one.
template <typename VectorHit, typename IsHit>
[[gnu::always_inline]] inline const char16_t* findFirst(const char16_t* p, const char16_t* end, VectorHit&& vectorHit, IsHit&& isHit)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i low = vectorHit(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const __m128i high = vectorHit(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
        // Each mark is all ones or all zeros, so packing keeps it: one bit per character.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        if (mask != 0)
            return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p != end && !isHit(*p))
        ++p;
    return p;
}

// The end of an unquoted item. Inside a quoted row read in place, a quote may end the row, so the
// search stops at quotes too.
template <bool StopAtQuote = false>
[[gnu::always_inline]] inline const char16_t* findUnquotedItemEnd(const char16_t* p, const char16_t* end)
{
    const auto isHit = [](char16_t ch) { return endsUnquotedItem(ch) || (StopAtQuote && ch == kQuote); };
#if defined(__SSE2__)
    const __m128i blankLimit = _mm_set1_epi16(32);
    const __m128i comma = _mm_set1_epi16(kComma);
    const __m128i quote = _mm_set1_epi16(kQuote);
    const __m128i zero = _mm_setzero_si128();
    const auto vectorHit = [&](__m128i chars) {
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, blankLimit), zero);
        __m128i hits = _mm_or_si128(control, _mm_cmpeq_epi16(chars, comma));
        if constexpr (StopAtQuote)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(chars, quote));
        return hits;
    };
    return findFirst(p, end, vectorHit, isHit);
#else
    return findFirst(p, end, nullptr, isHit);
#endif
}

// A zero character has always ended these lists, wherever it stands, so the searches stop at it.
[[gnu::always_inline]] inline const char16_t* findQuoteOrZero(const char16_t* p, const char16_t* end)
{
    const auto isHit = [](char16_t ch) { return ch == kQuote || ch == 0; };
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(kQuote);
    const __m128i zero = _mm_setzero_si128();
    const auto vectorHit = [&](__m128i chars) {
        return _mm_or_si128(_mm_cmpeq_epi16(chars, quote), _mm_cmpeq_epi16(chars, zero));
    };
    return findFirst(p, end, vectorHit, isHit);
#else
    return findFirst(p, end, nullptr, isHit);
#endif
}

// After an item: codes 1..32 are skipped; a ',' is consumed with the codes 1..32 after it, and
// when the list ends right after it (endsList), one more, empty, item follows.
template <typename EndsList>
const char16_t* stepOverSeparator(const char16_t* p, const char16_t* end, bool& trailingEmpty, EndsList&& endsList)
{
    p = skipBlanks(p, end);
    if (p != end && *p == kComma) {
        trailingEmpty = endsList(p + 1);
        p = skipBlanks(p + 1, end);
    }
    return p;
}

// A zero character ends a text as its end does.
inline bool endsText(const char16_t* p, const char16_t* end)
{
    return p == end || *p == 0;
}

// A quoted row read in place ends at its closing quote, the one quote not doubled; without one, at
// a zero character or the end of the reply.
inline bool endsQuotedRow(const char16_t* p, const char16_t* end)
{
    return endsText(p, end) || (*p == kQuote && (p + 1 == end || p[1] != kQuote));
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

    // Only a comma that is the very last character stands for one more, empty, item.
    p = stepOverSeparator(p, end, trailingEmpty_, [end](const char16_t* q) { return endsText(q, end); });
    pos_ = p - begin;
    return true;
}

namespace {

// Writes a quoted item's text with its doubled quotes undone to out; gives the end of what it wrote.
// Every quote inside a quoted item is one of a doubled pair: copy up to and including the first of
// the pair, then step over the second. A quoted item inside a quoted row read in place stands for
// each of its quotes four times over, an unquoted one twice: quotesPerQuote says how many.
char16_t* undoDoubledQuotes(QStringView quoted, char16_t* out, qsizetype quotesPerQuote = 2)
{
    const char16_t* p = quoted.utf16();
    const char16_t* const end = p + quoted.size();
    while (p != end) {
        const char16_t* quote = findQuoteOrZero(p, end);
        const char16_t* chunkEnd = quote == end ? end : quote + 1;
        out = std::copy(p, chunkEnd, out);
        p = quote == end ? end : quote + quotesPerQuote;
    }
    return out;
}

// Room for an item of at most `size` characters with its quotes undone.
char16_t* scratchRoom(QString& scratch, qsizetype size)
{
    if (scratch.size() < size)
        scratch.resize(size);
    return reinterpret_cast<char16_t*>(scratch.data());
}

}  // namespace

bool CommaTextReader::next(QStringView& item)
{
    bool doubled = false;
    if (!nextInText(item, doubled))
        return false;
    if (doubled) {
        char16_t* const start = kept_.room(item.size(), text_.utf16() + text_.size() - item.utf16());
        char16_t* const end = undoDoubledQuotes(item, start);
        kept_.keep(end);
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
        char16_t* const start = scratchRoom(scratch, item.size());
        item = QStringView(start, undoDoubledQuotes(item, start));
    }
    return true;
}

char16_t* UnquotedItems::room(qsizetype size, qsizetype rest)
{
    if (blocks_.isEmpty() || blocks_.back().size() - used_ < size) {
        const qsizetype doubledLast = blocks_.isEmpty() ? 0 : 2 * blocks_.back().size();
        blocks_.append(QString(std::max(size, std::min(doubledLast, rest)), Qt::Uninitialized));
        used_ = 0;
    }
    return reinterpret_cast<char16_t*>(blocks_.back().data()) + used_;
}

void UnquotedItems::keep(const char16_t* end)
{
    used_ = end - reinterpret_cast<const char16_t*>(blocks_.back().constData());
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

QStringList ListReplyRow::toStringList(qsizetype first, qsizetype count) const
{
    first = std::clamp<qsizetype>(first, 0, size());
    const qsizetype last = count < 0 ? size() : std::min(size(), first + count);
    QStringList cells;
    cells.reserve(last - first);
    for (const QStringView* cell = begin_ + first; cell < begin_ + last; ++cell)
        cells.append(cell->toString());
    return cells;
}

ListReply::ListReply(const QString& body) : body_(body)
{
    ListReplyReader reader(body_);
    std::vector<std::size_t> rowEnds;
    QStringView cell;
    while (reader.nextRow()) {
        while (reader.nextCell(cell, unquoted_))
            cells_.push_back(cell);
        if (rowEnds.empty()) {
            // The rows of a reply are much alike: the first one tells how many cells each holds and
            // roughly how many rows there are; a very short first row is not trusted that far. Room
            // reserved beyond the need is never touched, so it costs no memory in use.
            qsizetype rowChars = 0;
            for (QStringView first : cells_)
                rowChars += first.size() + 1;
            const std::size_t rows = std::size_t(body_.size() / std::max<qsizetype>(rowChars, 16)) + 1;
            rowEnds.reserve(rows + rows / 8);
            cells_.reserve((rows + rows / 8) * std::max<std::size_t>(cells_.size(), 1));
        }
        rowEnds.push_back(cells_.size());
    }
    // The cells are where they stay only now that all of them are read.
    rows_.reserve(rowEnds.size());
    std::size_t rowStart = 0;
    for (std::size_t rowEnd : rowEnds) {
        rows_.emplace_back(cells_.data() + rowStart, cells_.data() + rowEnd);
        rowStart = rowEnd;
    }
}

QList<QStringList> ListReply::toLists() const
{
    QList<QStringList> lists;
    lists.reserve(size());
    for (const ListReplyRow& row : rows_)
        lists.append(row.toStringList());
    return lists;
}

ListReply ReadListReply(const QString& body)
{
    return ListReply(body);
}

ListReplyReader::ListReplyReader(QStringView body)
    : end_(body.utf16() + body.size()), pos_(IsEmptyListReply(body) ? end_ : skipBlanks(body.utf16(), end_))
{
}

// The same reading as of the row with its quotes undone, on the row as it stands: there each quote
// of the row is a pair, so a quoted cell opens and closes with a pair and holds each of its own
// quotes as two pairs, and an unquoted cell holds each of its quotes as one pair.
// Every cell of a large reply comes through here, so its usual course (a cell without quotes of
// its own, a comma, the next cell right after it) takes as few branches as it can.
[[gnu::always_inline]] inline bool ListReplyReader::nextQuotedRowCell(QStringView& cell, int& quotesPerQuote)
{
    const char16_t* const end = end_;
    const char16_t* const p = cellPos_;
    if (cellTrailingEmpty_) [[unlikely]] {
        cellTrailingEmpty_ = false;
        cell = QStringView();
        return true;
    }
    if (endsQuotedRow(p, end))
        return false;
    const auto isPair = [end](const char16_t* q) { return q + 1 < end && q[0] == kQuote && q[1] == kQuote; };
    const char16_t* after;
    if (*p == kQuote) {
        // Not the row's closing quote, so the pair that opens a quoted cell.
        const char16_t* close = findQuoteOrZero(p + 2, end);
        while (isPair(close) && isPair(close + 2)) [[unlikely]] {
            quotesPerQuote = 4;
            close = findQuoteOrZero(close + 4, end);
        }
        cell = QStringView(p + 2, close);
        after = isPair(close) ? close + 2 : close;
    } else {
        const char16_t* itemEnd = findUnquotedItemEnd<true>(p, end);
        while (isPair(itemEnd)) [[unlikely]] {
            quotesPerQuote = 2;
            itemEnd = findUnquotedItemEnd<true>(itemEnd + 2, end);
        }
        cell = QStringView(p, itemEnd);
        after = itemEnd;
    }
    // A comma and then a cell that starts at once: no blanks to skip, and the row goes on (the
    // character after the comma is no quote, or the pair that opens a quoted cell).
    if (end - after >= 3 && after[0] == kComma && after[1] > 32 && (after[1] != kQuote || after[2] == kQuote))
        [[likely]] {
        cellPos_ = after + 1;
        return true;
    }
    bool trailingEmpty = false;
    cellPos_ = stepOverSeparator(after, end, trailingEmpty, [end](const char16_t* q) { return endsQuotedRow(q, end); });
    cellTrailingEmpty_ = trailingEmpty;
    return true;
}

bool ListReplyReader::nextRow()
{
    if (row_ == Row::Quoted) {
        QStringView cell;
        int quotesPerQuote = 1;
        while (nextQuotedRowCell(cell, quotesPerQuote)) {
        }
        const char16_t* rowEnd = cellPos_ != end_ && *cellPos_ == kQuote ? cellPos_ + 1 : cellPos_;
        pos_ = stepOverSeparator(rowEnd, end_, trailingEmpty_, [this](const char16_t* q) { return endsText(q, end_); });
    }
    row_ = Row::None;
    if (trailingEmpty_) {
        trailingEmpty_ = false;
        return true;
    }
    if (endsText(pos_, end_)) {
        pos_ = end_;
        return false;
    }
    if (*pos_ == kQuote) {
        row_ = Row::Quoted;
        cellPos_ = skipBlanks(pos_ + 1, end_);
        cellTrailingEmpty_ = false;
        return true;
    }
    const char16_t* const rowEnd = findUnquotedItemEnd(pos_, end_);
    single_ = QStringView(pos_, rowEnd);
    if (!single_.isEmpty())
        row_ = Row::Single;
    pos_ = stepOverSeparator(rowEnd, end_, trailingEmpty_, [this](const char16_t* q) { return endsText(q, end_); });
    return true;
}

[[gnu::always_inline]] inline bool ListReplyReader::nextCellInText(QStringView& cell, int& quotesPerQuote)
{
    quotesPerQuote = 1;
    return row_ == Row::Quoted ? nextQuotedRowCell(cell, quotesPerQuote) : nextSingleCell(cell);
}

bool ListReplyReader::nextCell(QStringView& cell, QString& scratch)
{
    int quotesPerQuote = 1;
    if (!nextCellInText(cell, quotesPerQuote))
        return false;
    if (quotesPerQuote > 1) {
        char16_t* const start = scratchRoom(scratch, cell.size());
        cell = QStringView(start, undoDoubledQuotes(cell, start, quotesPerQuote));
    }
    return true;
}

bool ListReplyReader::nextCell(QStringView& cell, UnquotedItems& kept)
{
    int quotesPerQuote = 1;
    if (!nextCellInText(cell, quotesPerQuote))
        return false;
    if (quotesPerQuote > 1) {
        char16_t* const start = kept.room(cell.size(), end_ - cell.utf16());
        char16_t* const end = undoDoubledQuotes(cell, start, quotesPerQuote);
        kept.keep(end);
        cell = QStringView(start, end);
    }
    return true;
}

bool ListReplyReader::nextSingleCell(QStringView& cell)
{
    if (row_ != Row::Single)
        return false;
    cell = single_;
    row_ = Row::None;
    return true;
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
