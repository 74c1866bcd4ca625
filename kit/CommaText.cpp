#include "CommaText.h"

#include <algorithm>
#include <array>
#include <bit>

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// What the wide builds below are compiled for: 512-bit compares into mask registers, the compress
// and permute of bytes and words, the carry-less multiplication and the bit extract. They run only
// where the CPU has all of it.
#define STAVLIN_WIDE [[gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,pclmul,bmi,bmi2,popcnt")]]
// The middle build, for the many CPUs with 256-bit compares and the carry-less multiplication but
// without the wide build's instructions.
#define STAVLIN_MIDDLE [[gnu::target("avx2,pclmul,popcnt")]]

enum class Build { Narrow, Middle, Wide };

// Chosen once. STAVLIN_NO_AVX512 (set to anything) keeps to the middle build at most, and
// STAVLIN_NO_AVX2 to the SSE2 build every x86-64 has, so the tests can run all three.
Build build()
{
    static const Build chosen = [] {
        const bool middle = std::getenv("STAVLIN_NO_AVX2") == nullptr && __builtin_cpu_supports("avx2")
            && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("popcnt");
        const bool wide = middle && std::getenv("STAVLIN_NO_AVX512") == nullptr && __builtin_cpu_supports("avx512f")
            && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")
            && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2")
            && __builtin_cpu_supports("bmi2");
        return wide ? Build::Wide : middle ? Build::Middle : Build::Narrow;
    }();
    return chosen;
}

// Bit i of the result is the parity of bits 0..i of bits: a carry-less multiplication by all ones.
[[gnu::target("pclmul")]] inline quint64 carrylessRunningParity(quint64 bits)
{
    const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(qint64(bits)), _mm_set1_epi8(char(0xff)), 0);
    return quint64(_mm_cvtsi128_si64(product));
}
#endif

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

// The end of an unquoted item.
[[gnu::always_inline]] inline const char16_t* findUnquotedItemEnd(const char16_t* p, const char16_t* end)
{
    const auto isHit = [](char16_t ch) { return endsUnquotedItem(ch); };
#if defined(__SSE2__)
    const __m128i blankLimit = _mm_set1_epi16(32);
    const __m128i comma = _mm_set1_epi16(kComma);
    const __m128i zero = _mm_setzero_si128();
    const auto vectorHit = [&](__m128i chars) {
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(chars, blankLimit), zero);
        return _mm_or_si128(control, _mm_cmpeq_epi16(chars, comma));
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

// Room the undoing below may write past the end of what it gives, and read past the item's end.
constexpr qsizetype kUndoSlack = 16;

// Writes a quoted item's text with its doubled quotes undone to out; gives the end of what it wrote.
// Every quote inside a quoted item is one of a doubled pair: copy up to and including the first of
// the pair, then step over the rest. A quoted item inside a quoted row read in place stands for
// each of its quotes four times over, an unquoted one twice: quotesPerQuote says how many.
// The text is copied sixteen characters at a time, whatever follows the next quote included, so
// out must have kUndoSlack characters of room beyond the item's size; the text is read up to
// readableEnd, the end of the text the item stands in.
#if defined(__x86_64__)
// The same, 32 characters at a time, each chunk written in one compress: every quote of the item
// stands in a run of quotesPerQuote characters for each quote it means (a run may mean more than
// one), so the first of every quotesPerQuote in a run is kept and the rest dropped. A chunk ends
// before a run of quotes its 32 characters would cut, so each run is met whole. Loads and stores
// are masked to the item and to what is written, so nothing past either is touched.
STAVLIN_WIDE char16_t* undoDoubledQuotesWide(QStringView quoted, char16_t* out, qsizetype quotesPerQuote)
{
    const char16_t* p = quoted.utf16();
    qsizetype left = quoted.size();
    const __m512i quote = _mm512_set1_epi16(short(kQuote));
    while (left > 0) {
        const unsigned chunk = unsigned(std::min<qsizetype>(left, 32));
        unsigned taken = _bzhi_u32(~0u, chunk);
        const __m512i chars = _mm512_maskz_loadu_epi16(taken, p);
        unsigned quotes = _mm512_mask_cmpeq_epi16_mask(taken, chars, quote);
        if (left > 32 && (quotes >> 31) != 0) {
            // A run that fills the whole chunk started at a run's start or a multiple of
            // quotesPerQuote after it, so it is cut where a quote meant begins.
            const unsigned runStart = 32 - unsigned(std::countl_one(quotes));
            if (runStart != 0) {
                taken = _bzhi_u32(~0u, runStart);
                quotes &= taken;
            }
        }
        unsigned firsts = 0;
        for (unsigned rest = quotes; rest != 0;) {
            const unsigned first = rest & ~(rest << 1);
            firsts |= first;
            const unsigned meant = quotesPerQuote == 4 ? first | first << 1 | first << 2 | first << 3 : first | first << 1;
            rest &= ~meant;
        }
        const unsigned kept = taken & (~quotes | firsts);
        _mm512_mask_storeu_epi16(out, _bzhi_u32(~0u, unsigned(std::popcount(kept))), _mm512_maskz_compress_epi16(kept, chars));
        out += std::popcount(kept);
        const int step = std::popcount(taken);
        p += step;
        left -= step;
    }
    return out;
}
#endif

char16_t* undoDoubledQuotes(QStringView quoted, char16_t* out, const char16_t* readableEnd, qsizetype quotesPerQuote = 2)
{
#if defined(__x86_64__)
    if (build() == Build::Wide)
        return undoDoubledQuotesWide(quoted, out, quotesPerQuote);
#endif
    const char16_t* p = quoted.utf16();
    const char16_t* const end = p + quoted.size();
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(kQuote);
    const __m128i zero = _mm_setzero_si128();
    while (p < end && readableEnd - p >= 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), high);
        const __m128i hitLow = _mm_or_si128(_mm_cmpeq_epi16(low, quote), _mm_cmpeq_epi16(low, zero));
        const __m128i hitHigh = _mm_or_si128(_mm_cmpeq_epi16(high, quote), _mm_cmpeq_epi16(high, zero));
        const qsizetype left = end - p;
        unsigned hits = unsigned(_mm_movemask_epi8(_mm_packs_epi16(hitLow, hitHigh)));
        if (left < 16)
            hits &= (1u << left) - 1;
        if (hits == 0) {
            const qsizetype copied = std::min<qsizetype>(left, 16);
            out += copied;
            p += copied;
            continue;
        }
        const int at = std::countr_zero(hits);
        out += at + 1;
        p += at + quotesPerQuote;
    }
#endif
    while (p < end) {
        const char16_t* const quote = findQuoteOrZero(p, end);
        while (p < quote)
            *out++ = *p++;
        if (quote == end)
            break;
        *out++ = *quote;
        p = quote + quotesPerQuote;
    }
    return out;
}

// Room for an item of at most `size` characters with its quotes undone.
char16_t* scratchRoom(QString& scratch, qsizetype size)
{
    if (scratch.size() < size + kUndoSlack)
        scratch.resize(size + kUndoSlack);
    return reinterpret_cast<char16_t*>(scratch.data());
}

}  // namespace

bool CommaTextReader::next(QStringView& item)
{
    return next(item, kept_);
}

bool CommaTextReader::next(QStringView& item, UnquotedItems& kept)
{
    bool doubled = false;
    if (!nextInText(item, doubled))
        return false;
    if (doubled) {
        const char16_t* const textEnd = text_.utf16() + text_.size();
        char16_t* const start = kept.room(item.size() + kUndoSlack, textEnd - item.utf16() + kUndoSlack);
        char16_t* const end = undoDoubledQuotes(item, start, textEnd);
        kept.keep(end);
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
        item = QStringView(start, undoDoubledQuotes(item, start, text_.utf16() + text_.size()));
    }
    return true;
}

char16_t* UnquotedItems::newBlock(qsizetype size, qsizetype rest)
{
    const qsizetype doubledLast = blocks_.isEmpty() ? 0 : 2 * blocks_.back().size();
    blocks_.append(QString(std::max(size, std::min(doubledLast, rest)), Qt::Uninitialized));
    free_ = reinterpret_cast<char16_t*>(blocks_.back().data());
    blockEnd_ = free_ + blocks_.back().size();
    return free_;
}

CellViews::~CellViews()
{
    std::allocator<QStringView>().deallocate(begin_, std::size_t(roomEnd_ - begin_));
}

void CellViews::reserve(std::size_t count)
{
    if (count > std::size_t(roomEnd_ - begin_))
        grow(count - size());
}

void CellViews::grow(std::size_t count)
{
    const std::size_t cells = size();
    const std::size_t room = std::max(cells + count, 2 * std::size_t(roomEnd_ - begin_));
    QStringView* const moved = std::allocator<QStringView>().allocate(room);
    std::uninitialized_copy(begin_, end_, moved);
    std::allocator<QStringView>().deallocate(begin_, std::size_t(roomEnd_ - begin_));
    begin_ = moved;
    end_ = moved + cells;
    roomEnd_ = moved + room;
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
    // Each row's cells go straight onto the reply's cells; only those whose quotes need undoing
    // are rewritten after.
    while (reader.nextRowInto(cells_)) {
        for (const ListReplyReader::DoubledCell& doubled : reader.doubled_)
            cells_[doubled.index()] = reader.unquoted(doubled, cells_[doubled.index()], unquoted_);
        if (rowEnds.empty())
            reserveLike(rowEnds);
        rowEnds.push_back(cells_.size());
        rowTexts_.push_back(reader.rowText_);
    }
    makeRows(rowEnds);
}

void ListReply::reserveLike(std::vector<std::size_t>& rowEnds)
{
    // The rows of a reply are much alike: the first one tells how many cells each holds and
    // roughly how many rows there are; a very short first row is not trusted that far. Room
    // reserved beyond the need is never touched, so it costs no memory in use.
    qsizetype rowChars = 0;
    for (QStringView first : cells_)
        rowChars += first.size() + 1;
    const std::size_t rows = std::size_t(body_.size() / std::max<qsizetype>(rowChars, 16)) + 1;
    rowEnds.reserve(rows + rows / 8);
    rowTexts_.reserve(rows + rows / 8);
    cells_.reserve((rows + rows / 8) * std::max<std::size_t>(cells_.size(), 1));
}

void ListReply::makeRows(const std::vector<std::size_t>& rowEnds)
{
    // The cells are where they stay only now that all of them are read.
    rows_.reserve(rowEnds.size());
    std::size_t rowStart = 0;
    for (std::size_t rowEnd : rowEnds) {
        rows_.emplace_back(cells_.data() + rowStart, cells_.data() + rowEnd);
        rowStart = rowEnd;
    }
}

namespace {

[[gnu::always_inline]] inline const char16_t* findLineEnd(const char16_t* p, const char16_t* end)
{
    const auto isHit = [](char16_t ch) { return ch == u'\r' || ch == u'\n'; };
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    const auto vectorHit = [&](__m128i chars) {
        return _mm_or_si128(_mm_cmpeq_epi16(chars, cr), _mm_cmpeq_epi16(chars, lf));
    };
    return findFirst(p, end, vectorHit, isHit);
#else
    return findFirst(p, end, nullptr, isHit);
#endif
}

}  // namespace

ListReply ReadCommaTextLines(const QString& text)
{
    ListReply lines;
    lines.body_ = text;
    const char16_t* p = QStringView(lines.body_).utf16();
    const char16_t* const end = p + lines.body_.size();
    std::vector<std::size_t> rowEnds;
    while (p != end) {
        const char16_t* const lineEnd = findLineEnd(p, end);
        const QStringView line(p, lineEnd);
        CommaTextReader reader(line);
        QStringView item;
        while (reader.next(item, lines.unquoted_))
            lines.cells_.append(item);
        if (rowEnds.empty())
            lines.reserveLike(rowEnds);
        rowEnds.push_back(lines.cells_.size());
        lines.rowTexts_.push_back(line);
        p = lineEnd == end ? end : lineEnd + (*lineEnd == u'\r' && lineEnd + 1 != end && lineEnd[1] == u'\n' ? 2 : 1);
    }
    lines.makeRows(rowEnds);
    return lines;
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

namespace {

// Whether a character is marked (see ListReplyReader::markBlock): where a cell of a quoted row may
// end, or with Quotes, where a quoted one may.
template <bool Quotes>
constexpr bool isMarked(char16_t ch)
{
    return Quotes ? ch == kQuote || ch == 0 : endsUnquotedItem(ch) || ch == kQuote;
}

// The marks of the `count` characters from base, at most 64; past the body's end every character
// is marked, so a search that finds nothing stops at the end.
template <bool Quotes>
quint64 marksOf(const char16_t* base, qsizetype count)
{
    quint64 marks = 0;
    for (qsizetype i = 0; i < count; ++i)
        marks |= quint64(isMarked<Quotes>(base[i])) << i;
    if (count < 64)
        marks |= ~quint64(0) << count;
    return marks;
}

#if defined(__SSE2__)
template <bool Quotes>
quint64 marksOf64(const char16_t* base)
{
    const __m128i blankLimit = _mm_set1_epi16(32);
    const __m128i comma = _mm_set1_epi16(kComma);
    const __m128i quote = _mm_set1_epi16(kQuote);
    const __m128i zero = _mm_setzero_si128();
    const auto marked = [&](__m128i chars) {
        // Codes 0..32 are those that 32 saturates to zero.
        const __m128i other = Quotes ? _mm_cmpeq_epi16(chars, zero)
                                     : _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(chars, blankLimit), zero), _mm_cmpeq_epi16(chars, comma));
        return _mm_or_si128(_mm_cmpeq_epi16(chars, quote), other);
    };
    quint64 marks = 0;
    for (int i = 0; i < 64; i += 16) {
        const __m128i low = marked(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i)));
        const __m128i high = marked(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + 8)));
        // Each mark is all ones or all zeros, so packing keeps it: one bit per character.
        marks |= quint64(unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)))) << i;
    }
    return marks;
}
#endif

}  // namespace

template <bool Quotes>
void ListReplyReader::markBlock(const char16_t* base)
{
    Marks& marks = Quotes ? quoteMarks_ : endMarks_;
    marks.base = base;
    const qsizetype left = end_ - base;
#if defined(__SSE2__)
    marks.bits = left >= 64 ? marksOf64<Quotes>(base) : marksOf<Quotes>(base, left);
#else
    marks.bits = marksOf<Quotes>(base, std::min<qsizetype>(left, 64));
#endif
}

template <bool Quotes>
[[gnu::always_inline]] inline const char16_t* ListReplyReader::nextMarked(const char16_t* p)
{
    const Marks& marks = Quotes ? quoteMarks_ : endMarks_;
    for (;;) {
        const std::size_t offset = std::size_t(p - marks.base);
        if (offset < 64) {
            const quint64 bits = marks.bits >> offset;
            if (bits != 0)
                return p + std::countr_zero(bits);
            if (end_ - marks.base <= 64)
                return end_;
            p = marks.base + 64;
        }
        markBlock<Quotes>(p);
    }
}

namespace {

// What 64 characters of a quoted row hold, a bit for each: quotes, commas and codes 0..32; and
// whether any of them is a zero.
struct RowBlockMarks {
    quint64 quotes = 0;
    quint64 commas = 0;
    quint64 controls = 0;
    bool zero = false;
};

RowBlockMarks rowBlockMarks(const char16_t* base)
{
    RowBlockMarks marks;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8(char(kQuote));
    const __m128i comma = _mm_set1_epi8(char(kComma));
    const __m128i blankLimit = _mm_set1_epi8(32);
    // The characters are packed into bytes first, so each test looks at sixteen at once. Packing
    // saturates: codes from 256 become 255, and from 0x8000 become 0, which then counts as a zero
    // or a blank; either gives the row up, so it is read a cell at a time, as it should be.
    __m128i lowest = _mm_set1_epi8(char(0xff));
    for (int i = 0; i < 64; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + 8));
        const __m128i chars = _mm_packus_epi16(low, high);
        marks.quotes |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, quote)))) << i;
        marks.commas |= quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, comma)))) << i;
        // Codes 0..32 are those whose larger with 32 is 32.
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chars, blankLimit), blankLimit);
        marks.controls |= quint64(unsigned(_mm_movemask_epi8(control))) << i;
        lowest = _mm_min_epu8(lowest, chars);
    }
    marks.zero = _mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_setzero_si128())) != 0;
#else
    for (int i = 0; i < 64; ++i) {
        marks.quotes |= quint64(base[i] == kQuote) << i;
        marks.commas |= quint64(base[i] == kComma) << i;
        marks.controls |= quint64(base[i] <= 32) << i;
        marks.zero = marks.zero || base[i] == 0;
    }
#endif
    return marks;
}

// Where a quoted row's cells go as its blocks are read: their views, each written at out (room for
// a block's cells is made before the block is read), and the notes of those whose quotes need
// undoing, each written at note and kept by moving past it (room made the same way).
template <class Note>
struct RowCells {
    QStringView* out;
    Note* note;
    std::size_t cellIndex;
    const char16_t* cellStart;

    // The cell from cellStart to end; a quoted one is given without its pairs, without a branch,
    // as most rows mix both kinds.
    void add(const char16_t* end, quint64 holdsQuote)
    {
        *note = {cellIndex++, 4};
        note += holdsQuote;
        const qsizetype pair = *cellStart == kQuote ? 2 : 0;
        std::construct_at(out++, cellStart + pair, end - pair);
        cellStart = end + 1;
    }
};

// The classification of a block in the SSE2 every x86-64 has (plain code elsewhere).
struct NarrowBlocks {
    static RowBlockMarks marks(const char16_t* base) { return rowBlockMarks(base); }

    // Bit i of the result is the parity of bits 0..i of bits.
    static quint64 runningParity(quint64 bits)
    {
        for (int shift = 1; shift < 64; shift *= 2)
            bits ^= bits << shift;
        return bits;
    }

    // The cells that end in the block at ends (bit i: at base + i); holderEnds marks the ends of
    // those that hold a quote of their own.
    template <class Note>
    static void addCells(RowCells<Note>& row, const char16_t* base, quint64 ends, quint64 holderEnds, quint64 /*pairAfter*/)
    {
        for (; ends != 0; ends &= ends - 1) {
            const int at = std::countr_zero(ends);
            row.add(base + at, (holderEnds >> at) & 1);
        }
    }
};

#if defined(__x86_64__)
// The same with 256-bit compares of 32 characters packed into bytes, and the parity as one
// carry-less multiplication; the cells are added as the SSE2 build adds them.
struct MiddleBlocks : NarrowBlocks {
    STAVLIN_MIDDLE static RowBlockMarks marks(const char16_t* base)
    {
        const __m256i quote = _mm256_set1_epi8(char(kQuote));
        const __m256i comma = _mm256_set1_epi8(char(kComma));
        const __m256i blankLimit = _mm256_set1_epi8(32);
        // Packing saturates as the SSE2 build's does (see rowBlockMarks), and works within each
        // 128-bit half: the four quarters of eight characters are put back in order after it.
        __m256i lowest = _mm256_set1_epi8(char(0xff));
        RowBlockMarks marks;
        for (int i = 0; i < 64; i += 32) {
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i + 16));
            const __m256i chars = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0b11'01'10'00);
            marks.quotes |= quint64(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chars, quote)))) << i;
            marks.commas |= quint64(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chars, comma)))) << i;
            const __m256i control = _mm256_cmpeq_epi8(_mm256_max_epu8(chars, blankLimit), blankLimit);
            marks.controls |= quint64(unsigned(_mm256_movemask_epi8(control))) << i;
            lowest = _mm256_min_epu8(lowest, chars);
        }
        marks.zero = _mm256_movemask_epi8(_mm256_cmpeq_epi8(lowest, _mm256_setzero_si256())) != 0;
        return marks;
    }

    STAVLIN_MIDDLE static quint64 runningParity(quint64 bits) { return carrylessRunningParity(bits); }
};

// The same with 512-bit compares, each of 32 characters straight into a mask, and the parity as one
// carry-less multiplication.
struct WideBlocks {
    STAVLIN_WIDE static RowBlockMarks marks(const char16_t* base)
    {
        const __m512i low = _mm512_loadu_si512(base);
        const __m512i high = _mm512_loadu_si512(base + 32);
        const auto both = [](__mmask32 lowBits, __mmask32 highBits) { return quint64(lowBits) | quint64(highBits) << 32; };
        const __m512i quote = _mm512_set1_epi16(short(kQuote));
        const __m512i comma = _mm512_set1_epi16(short(kComma));
        const __m512i blankLimit = _mm512_set1_epi16(32);
        RowBlockMarks marks;
        marks.quotes = both(_mm512_cmpeq_epi16_mask(low, quote), _mm512_cmpeq_epi16_mask(high, quote));
        marks.commas = both(_mm512_cmpeq_epi16_mask(low, comma), _mm512_cmpeq_epi16_mask(high, comma));
        marks.controls = both(_mm512_cmple_epu16_mask(low, blankLimit), _mm512_cmple_epu16_mask(high, blankLimit));
        const __m512i lowest = _mm512_min_epu16(low, high);
        marks.zero = _mm512_testn_epi16_mask(lowest, lowest) != 0;
        return marks;
    }

    STAVLIN_WIDE static quint64 runningParity(quint64 bits) { return carrylessRunningParity(bits); }

    // The same, eight cells at a time, whatever number the block holds: the ends' places are packed
    // into bytes by one compress, each cell starts right after the end before it, and the notes of
    // the eight are packed by another. pairAfter marks the ends after which a quoted cell begins.
    // Up to seven views and eight notes are written past the last, within the room made for the
    // block.
    template <class Note>
    STAVLIN_WIDE static void addCells(RowCells<Note>& row, const char16_t* base, quint64 ends, quint64 holderEnds, quint64 pairAfter)
    {
        // A view is a size and then the address of its first character, as Qt lays it out
        // throughout its major version 6; a note is one word.
        static_assert(QT_VERSION_MAJOR == 6 && sizeof(QStringView) == 16);
        static_assert(sizeof(Note) == 8);
        alignas(64) static constexpr std::array<quint8, 64> kPlaces = [] {
            std::array<quint8, 64> places{};
            for (std::size_t i = 0; i < places.size(); ++i)
                places[i] = quint8(i);
            return places;
        }();
        const int count = std::popcount(ends);
        if (count == 0)
            return;
        const quint64 pairs = quint64(*row.cellStart == kQuote) | _pext_u64(pairAfter, ends) << 1;
        const quint64 holders = _pext_u64(holderEnds, ends);
        const __m512i endPlaces = _mm512_maskz_compress_epi8(ends, _mm512_load_si512(kPlaces.data()));
        // Byte 8j of the picker is where the j-th end of the eight is found among the places.
        __m512i picker = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
        constexpr __mmask64 kLowBytes = 0x0101010101010101;
        // The end before each of the eight: the last of the eight before them, then theirs.
        const __m512i endBeforeEach = _mm512_set_epi64(14, 13, 12, 11, 10, 9, 8, 7);
        __m512i endsBefore = _mm512_set1_epi64(row.cellStart - base - 1);
        // The notes of the eight cells, as if each needed one.
        __m512i notes = _mm512_add_epi64(_mm512_set1_epi64(qint64(Note(row.cellIndex, 4).bits)), _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0));
        const __m512i one = _mm512_set1_epi64(1);
        const __m512i two = _mm512_set1_epi64(2);
        const __m512i eight = _mm512_set1_epi64(8);
        const __m512i sixteen = _mm512_set1_epi64(16);
        const __m512i address = _mm512_set1_epi64(qint64(base));
        const __m512i firstFour = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
        const __m512i lastFour = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
        for (int done = 0; done < count; done += 8) {
            const __m512i cellEnd = _mm512_maskz_permutexvar_epi8(kLowBytes, picker, endPlaces);
            const __mmask8 paired = __mmask8(pairs >> done);
            __m512i start = _mm512_add_epi64(_mm512_permutex2var_epi64(endsBefore, endBeforeEach, cellEnd), one);
            start = _mm512_mask_add_epi64(start, paired, start, two);
            __m512i size = _mm512_sub_epi64(cellEnd, start);
            size = _mm512_mask_sub_epi64(size, paired, size, two);
            const __m512i data = _mm512_add_epi64(address, _mm512_add_epi64(start, start));
            _mm512_storeu_si512(row.out + done, _mm512_permutex2var_epi64(size, firstFour, data));
            _mm512_storeu_si512(row.out + done + 4, _mm512_permutex2var_epi64(size, lastFour, data));

            const __mmask8 held = __mmask8(holders >> done);
            _mm512_storeu_si512(row.note, _mm512_maskz_compress_epi64(held, notes));
            row.note += std::popcount(unsigned(held));

            endsBefore = cellEnd;
            picker = _mm512_add_epi64(picker, eight);
            notes = _mm512_add_epi64(notes, sixteen);
        }
        row.out += count;
        row.cellIndex += std::size_t(count);
        row.cellStart = base + 64 - std::countl_zero(ends);
    }
};
#endif

// All ones when the top bit of bits is set, else none.
constexpr quint64 spreadTopBit(quint64 bits)
{
    return quint64(0) - (bits >> 63);
}

// A row as a writer makes it holds cells separated by commas, each empty, unquoted (without codes
// 0..32, quotes or commas) or quoted; standing in the reply, each of the row's quotes is doubled,
// so a quoted cell opens and closes with a pair and holds each quote of its own as two pairs, and
// the row ends at its one quote that no other follows as its pair. Over a block of 64 characters
// that becomes a few operations on bits, whatever number of cells the block holds: the parity of
// the quotes from the row's start tells the first quote of a pair from the second and finds the
// row's end; the parity of the first quotes of pairs tells where a cell's quotes are open; the
// commas where none is open separate the cells. A row that holds anything else (a zero, a blank
// outside quotes, a pair opening within a cell, text after a closing pair, a quote left open at
// the row's end) is given up (null), and read a cell at a time. The cells whose quotes need
// undoing go onto doubled (a ListReplyReader's, whose type is its own).
template <class Blocks, class Doubled>
[[gnu::always_inline]] inline const char16_t* readWrittenRowWith(const char16_t* const rowStart, const char16_t* const end,
                                                                 CellViews& cells, Doubled& doubled)
{
    const std::size_t firstCell = cells.size();
    const std::size_t firstDoubled = doubled.size();
    // doubled keeps room for a block's cells beyond the ones noted, as cells does. The places are
    // kept in locals, which the cells' stores cannot change.
    RowCells<typename Doubled::value_type> row{cells.end(), doubled.data() + firstDoubled, firstCell, rowStart};
    const auto giveUp = [&]() -> const char16_t* {
        cells.truncate(firstCell);
        doubled.resize(firstDoubled);
        return nullptr;
    };

    // Carried from block to block: whether the quotes so far leave the row open (as they do at its
    // start) and a cell's quotes open, as all ones or none; the bits that reach over the block's
    // edge (a cell starting right after it, its last quote, its last two closing pairs, and
    // whether the cell going on past it holds a quote of its own).
    quint64 rowOpen = ~quint64(0);
    quint64 cellOpen = 0;
    quint64 cellStartCarry = 1;
    quint64 quoteCarry = 0;
    quint64 closingCarry = 0;
    quint64 ownQuoteCarry = 0;
    // Each block looks at the character after it too, so a row that ends among the body's last 64
    // characters is read a cell at a time.
    for (const char16_t* base = rowStart; end - base > 64; base += 64) {
        // Replies are read once, straight through, from well beyond the nearer caches; 2 KB ahead
        // measured faster than 1 KB, and no slower than 4 KB.
        __builtin_prefetch(base + 1024);
        const RowBlockMarks marks = Blocks::marks(base);
        if (marks.zero)
            return giveUp();
        const quint64 quotes = marks.quotes;
        const quint64 commas = marks.commas;
        const quint64 quoteFollows = (quotes >> 1) | (quint64(base[64] == kQuote) << 63);
        const quint64 rowOpenAt = Blocks::runningParity(quotes) ^ rowOpen;
        const quint64 firstOfPair = quotes & ~rowOpenAt & quoteFollows;
        const quint64 rowEnds = quotes & ~rowOpenAt & ~quoteFollows;
        const quint64 rowEnd = rowEnds & (quint64(0) - rowEnds);
        const quint64 inRow = rowEnd != 0 ? rowEnd - 1 : ~quint64(0);
        const quint64 cellOpenAt = Blocks::runningParity(firstOfPair) ^ cellOpen;
        const quint64 opening = firstOfPair & cellOpenAt;
        const quint64 closing = firstOfPair & ~cellOpenAt;
        const quint64 separators = commas & ~cellOpenAt & inRow;
        const quint64 cellStarts = (separators << 1) | cellStartCarry;
        // A quote of the cell's own: a pair that opens again right after one that closed.
        const quint64 ownQuotes = opening & ((closing << 2) | closingCarry) & inRow;

        quint64 unwritten = marks.controls & ~cellOpenAt;
        unwritten |= opening & ~(cellStarts | ownQuotes);
        unwritten |= ~quotes & ~commas & ~cellOpenAt & ((quotes << 1) | quoteCarry);
        if ((unwritten & inRow) != 0 || (cellOpenAt & rowEnd) != 0)
            return giveUp();

        // Adding a cell's own quotes to the ones between its ends carries each up to the cell's end,
        // and out of the block when the cell goes on past it.
        const quint64 cellEnds = separators | rowEnd;
        quint64 carried = 0;
        bool carriedOut = __builtin_add_overflow(~cellEnds, ownQuotes, &carried);
        // At most one of the two additions carries out: the first leaves less than all ones if it does.
        carriedOut = __builtin_add_overflow(carried, ownQuoteCarry, &carried) || carriedOut;
        const quint64 endsOfQuoteHolders = carried & cellEnds;
        if (doubled.data() + doubled.size() - row.note < 65) {
            const std::size_t noted = std::size_t(row.note - doubled.data());
            doubled.resize(noted + 128);
            row.note = doubled.data() + noted;
        }
        row.out = cells.room(row.out, 65);
        Blocks::addCells(row, base, separators, endsOfQuoteHolders, quoteFollows);
        if (rowEnd != 0) {
            const char16_t* const closingQuote = base + std::countr_zero(rowEnd);
            if (row.cellStart != closingQuote) {
                row.add(closingQuote, (endsOfQuoteHolders & rowEnd) != 0);
            } else if (row.out != cells.data() + firstCell) {
                // A comma right before the row's end is one more, empty, cell; a row of nothing
                // holds none.
                std::construct_at(row.out++);
            }
            cells.keep(row.out);
            doubled.resize(std::size_t(row.note - doubled.data()));
            return closingQuote;
        }
        rowOpen = spreadTopBit(rowOpenAt);
        cellOpen = spreadTopBit(cellOpenAt);
        cellStartCarry = separators >> 63;
        quoteCarry = quotes >> 63;
        closingCarry = closing >> 62;
        ownQuoteCarry = carriedOut;
    }
    return giveUp();
}

template <class Doubled>
const char16_t* readWrittenRowNarrow(const char16_t* rowStart, const char16_t* end, CellViews& cells, Doubled& doubled)
{
    return readWrittenRowWith<NarrowBlocks>(rowStart, end, cells, doubled);
}

#if defined(__x86_64__)
template <class Doubled>
STAVLIN_MIDDLE const char16_t* readWrittenRowMiddle(const char16_t* rowStart, const char16_t* end, CellViews& cells, Doubled& doubled)
{
    return readWrittenRowWith<MiddleBlocks>(rowStart, end, cells, doubled);
}

template <class Doubled>
STAVLIN_WIDE const char16_t* readWrittenRowWide(const char16_t* rowStart, const char16_t* end, CellViews& cells, Doubled& doubled)
{
    return readWrittenRowWith<WideBlocks>(rowStart, end, cells, doubled);
}
#endif

}  // namespace

const char16_t* ListReplyReader::readWrittenRow(const char16_t* const rowStart, CellViews& cells)
{
#if defined(__x86_64__)
    switch (build()) {
    case Build::Wide: return readWrittenRowWide(rowStart, end_, cells, doubled_);
    case Build::Middle: return readWrittenRowMiddle(rowStart, end_, cells, doubled_);
    case Build::Narrow: break;
    }
#endif
    return readWrittenRowNarrow(rowStart, end_, cells, doubled_);
}

// The same reading as of the row with its quotes undone, on the row as it stands: there each quote
// of the row is a pair, so a quoted cell opens and closes with a pair and holds each of its own
// quotes as two pairs, and an unquoted cell holds each of its quotes as one pair.
// Every cell of a large reply comes through here, so its usual course (a cell without quotes of
// its own, a comma, the next cell right after it) takes as few branches as it can.
const char16_t* ListReplyReader::readQuotedRow(const char16_t* p, CellViews& cells)
{
    if (const char16_t* const rowEnd = readWrittenRow(p, cells))
        return rowEnd;
    return readRowByCells(p, cells);
}

const char16_t* ListReplyReader::readRowByCells(const char16_t* p, CellViews& cells)
{
    const char16_t* const end = end_;
    const auto isPair = [end](const char16_t* q) { return q + 1 < end && q[0] == kQuote && q[1] == kQuote; };
    while (!endsQuotedRow(p, end)) {
        int quotesPerQuote = 1;
        const char16_t* after;
        if (*p == kQuote) {
            // Not the row's closing quote, so the pair that opens a quoted cell.
            const char16_t* close = nextMarked<true>(p + 2);
            // Most quoted cells close with a pair that a comma and the next quoted cell's opening
            // pair follow: those are taken in a loop of their own, with nothing else to decide.
            while (end - close >= 5 && close[0] == kQuote && close[1] == kQuote && close[2] == kComma && close[3] == kQuote
                   && close[4] == kQuote) {
                cells.append(QStringView(p + 2, close));
                p = close + 3;
                close = nextMarked<true>(p + 2);
            }
            // Usually the first quote found is the cell's closing pair, with no third one after it.
            if (end - close >= 3 && close[0] == kQuote && close[1] == kQuote && close[2] != kQuote) [[likely]] {
                cells.append(QStringView(p + 2, close));
                after = close + 2;
            } else {
                while (isPair(close) && isPair(close + 2)) {
                    quotesPerQuote = 4;
                    close = nextMarked<true>(close + 4);
                }
                if (quotesPerQuote != 1)
                    doubled_.push_back({cells.size(), quotesPerQuote});
                cells.append(QStringView(p + 2, close));
                after = isPair(close) ? close + 2 : close;
            }
        } else {
            // Inside a quoted row, a quote may end the row, so the search stops at quotes too.
            const char16_t* itemEnd = nextMarked<false>(p);
            // The same for unquoted cells, each ended by a comma and followed by an unquoted one.
            while (end - itemEnd >= 2 && itemEnd[0] == kComma && itemEnd[1] > 32 && itemEnd[1] != kQuote) {
                cells.append(QStringView(p, itemEnd));
                p = itemEnd + 1;
                itemEnd = nextMarked<false>(p);
            }
            while (isPair(itemEnd)) [[unlikely]] {
                quotesPerQuote = 2;
                itemEnd = nextMarked<false>(itemEnd + 2);
            }
            if (quotesPerQuote != 1) [[unlikely]]
                doubled_.push_back({cells.size(), quotesPerQuote});
            cells.append(QStringView(p, itemEnd));
            after = itemEnd;
        }
        // A comma and then a cell that starts at once: no blanks to skip, and the row goes on (the
        // character after the comma is no quote, or the pair that opens a quoted cell).
        if (end - after >= 3 && after[0] == kComma && after[1] > 32 && (after[1] != kQuote || after[2] == kQuote))
            [[likely]] {
            p = after + 1;
            continue;
        }
        bool trailingEmpty = false;
        p = stepOverSeparator(after, end, trailingEmpty, [end](const char16_t* q) { return endsQuotedRow(q, end); });
        if (trailingEmpty)
            cells.append(QStringView());
    }
    return p;
}

bool ListReplyReader::nextRow()
{
    cells_.clear();
    next_ = 0;
    const bool found = nextRowInto(cells_);
    undoAt_ = doubled_.empty() ? std::size_t(-1) : 0;
    return found;
}

bool ListReplyReader::nextRowInto(CellViews& cells)
{
    doubled_.clear();
    if (trailingEmpty_) {
        trailingEmpty_ = false;
        rowText_ = QStringView();
        return true;
    }
    if (endsText(pos_, end_)) {
        pos_ = end_;
        return false;
    }
    const char16_t* rowEnd;
    if (*pos_ == kQuote) {
        const char16_t* const cellsEnd = readQuotedRow(skipBlanks(pos_ + 1, end_), cells);
        rowEnd = cellsEnd != end_ && *cellsEnd == kQuote ? cellsEnd + 1 : cellsEnd;
    } else {
        // An unquoted row ends at its first blank or comma, so it holds one cell at most.
        rowEnd = findUnquotedItemEnd(pos_, end_);
        if (rowEnd != pos_)
            cells.append(QStringView(pos_, rowEnd));
    }
    rowText_ = QStringView(pos_, rowEnd);
    pos_ = stepOverSeparator(rowEnd, end_, trailingEmpty_, [this](const char16_t* q) { return endsText(q, end_); });
    return true;
}

void ListReplyReader::undoRowQuotes(QString& scratch)
{
    undoAt_ = std::size_t(-1);
    qsizetype size = 0;
    for (const DoubledCell& doubled : doubled_)
        size += cells_[doubled.index()].size();
    // Each cell is written right after the one before, over what the one before may have written
    // beyond its end.
    char16_t* out = scratchRoom(scratch, size);
    for (const DoubledCell& doubled : doubled_) {
        QStringView& cell = cells_[doubled.index()];
        char16_t* const end = undoDoubledQuotes(cell, out, end_, doubled.quotesPerQuote());
        cell = QStringView(out, end);
        out = end;
    }
}

QStringView ListReplyReader::unquoted(const DoubledCell& doubled, QStringView found, UnquotedItems& kept) const
{
    char16_t* const start = kept.room(found.size() + kUndoSlack, end_ - found.utf16() + kUndoSlack);
    char16_t* const end = undoDoubledQuotes(found, start, end_, doubled.quotesPerQuote());
    kept.keep(end);
    return QStringView(start, end);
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
