#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Comma text: how post parameters, reply bodies and many local files carry a list of strings on
// one line. The rules are the server's, character for character; Qt's own splitting is not the
// same and must not be used for them.
//
// Writing: items are joined with ','. An item holding a character of code 0..32, a '"' or a ','
// is quoted, with inner quotes doubled. An empty item is written as nothing, except that a list
// of exactly one empty item is written as "" (two quotes). An empty list is the empty text.
//
// Reading: characters of code 1..32 before an item are skipped. A quoted item runs to its closing
// quote ("" stands for one quote; without a closing quote it runs to the end). Any other item runs
// up to the first character of code 0..32 or the first ',', so an unquoted blank starts the next
// item. After an item, codes 1..32 are skipped; a ',' is consumed with the codes 1..32 after it,
// and a ',' at the very end adds one last empty item.

QString WriteCommaText(const QStringList& items);
QStringList ReadCommaText(QStringView text);

// Items whose doubled quotes were undone, kept for views that must outlive the next item. The
// memory comes in blocks that never move, each sized to the items that need it (twice the last
// block, at most what is left of the text), never to the whole text up front.
class UnquotedItems {
public:
    UnquotedItems() = default;
    // Its room is written through pointers into its blocks, so two of it must never share them.
    UnquotedItems(UnquotedItems&&) = default;
    UnquotedItems& operator=(UnquotedItems&&) = default;
    UnquotedItems(const UnquotedItems&) = delete;
    UnquotedItems& operator=(const UnquotedItems&) = delete;

    // Room for an item of at most `size` characters; `rest` is how much of the text is left from
    // the item on, which is all that the rest of the text can ever need.
    char16_t* room(qsizetype size, qsizetype rest) { return blockEnd_ - free_ >= size ? free_ : newBlock(size, rest); }
    // The item written into the room ends at `end`.
    void keep(char16_t* end) { free_ = end; }

private:
    char16_t* newBlock(qsizetype size, qsizetype rest);

    QList<QString> blocks_;
    char16_t* free_ = nullptr;
    char16_t* blockEnd_ = nullptr;
};

// Reads comma text one item at a time without copying: an item is a view into the text, or into
// a buffer when doubled quotes had to be undone.
class CommaTextReader {
public:
    explicit CommaTextReader(QStringView text);

    // The next item, or false when the text is used up. Every view stays valid as long as the
    // reader and the text do: the items whose quotes were undone are kept in the reader.
    bool next(QStringView& item);

    // The same, but an item whose quotes had to be undone is written into scratch, so its view
    // holds only until scratch is used again. For readers of large replies that are done with an
    // item before they take the next: one scratch, kept across rows and readers, is all the
    // memory they need besides the text.
    bool next(QStringView& item, QString& scratch);

    // The same, but an item whose quotes had to be undone is kept in kept, so its view holds as
    // long as kept and the text do: for readers of many texts that keep all their items.
    bool next(QStringView& item, UnquotedItems& kept);

private:
    // The next item as it stands in the text; doubled is true when its quotes need undoing.
    bool nextInText(QStringView& item, bool& doubled);

    QStringView text_;
    qsizetype pos_ = 0;
    bool trailingEmpty_ = false;
    // Items with their quotes undone, for views that live as long as the reader.
    UnquotedItems kept_;
};

// A list reply is the comma text of rows, each row the comma text of its columns; column 0 is
// the row's ID. A body of the single character 0x01 is an empty list.
inline constexpr QChar kEmptyListReply = QChar(0x01);

bool IsEmptyListReply(QStringView body);

// One row of a ListReply: its cells as views, valid as long as the reply. Callers copy only the
// cells they keep.
class ListReplyRow {
public:
    // A row without cells.
    ListReplyRow() = default;
    ListReplyRow(const QStringView* begin, const QStringView* end) : begin_(begin), end_(end) {}

    qsizetype size() const { return end_ - begin_; }
    bool isEmpty() const { return begin_ == end_; }
    QStringView operator[](qsizetype column) const { return begin_[column]; }
    // As QStringList::value: an empty cell for a column the row does not have.
    QStringView value(qsizetype column) const { return column >= 0 && column < size() ? begin_[column] : QStringView(); }
    const QStringView* begin() const { return begin_; }
    const QStringView* end() const { return end_; }

    // Owned copies of the cells from `first` on, `count` of them (all when negative).
    QStringList toStringList(qsizetype first = 0, qsizetype count = -1) const;

private:
    const QStringView* begin_ = nullptr;
    const QStringView* end_ = nullptr;
};

// The cell views of list replies, in a growing array as std::vector's, for the readers to write
// into through a pointer of their own: a reader makes room for a block's cells at once and then
// stores each cell, without checking the room and storing the array's end at every cell, which a
// vector's emplace_back does (the store of a view may change the vector's end, as far as the
// compiler can tell).
class CellViews {
public:
    CellViews() = default;
    CellViews(CellViews&& other) noexcept { swap(other); }
    CellViews& operator=(CellViews&& other) noexcept
    {
        CellViews(std::move(other)).swap(*this);
        return *this;
    }
    CellViews(const CellViews&) = delete;
    CellViews& operator=(const CellViews&) = delete;
    ~CellViews();

    std::size_t size() const { return std::size_t(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    QStringView* data() { return begin_; }
    QStringView* begin() { return begin_; }
    QStringView* end() { return end_; }
    const QStringView* begin() const { return begin_; }
    const QStringView* end() const { return end_; }
    QStringView& operator[](std::size_t index) { return begin_[index]; }

    void clear() { end_ = begin_; }
    // Keeps the first `count` cells, at most as many as there are.
    void truncate(std::size_t count) { end_ = begin_ + std::min(count, size()); }
    void reserve(std::size_t count);
    void append(QStringView cell)
    {
        if (end_ == roomEnd_) [[unlikely]]
            grow(1);
        std::construct_at(end_++, cell);
    }

    // For writing cells straight into the array: the cells up to `written` (within the room given
    // before) are kept, and room is made for `count` more after them; gives where the next cell
    // goes, which moves when the array does.
    QStringView* room(QStringView* written, std::size_t count)
    {
        keep(written);
        if (std::size_t(roomEnd_ - end_) < count) [[unlikely]]
            grow(count);
        return end_;
    }
    // The cells up to `written` (within the room given) are kept.
    void keep(QStringView* written) { end_ = written; }

private:
    void grow(std::size_t count);
    void swap(CellViews& other) noexcept
    {
        std::swap(begin_, other.begin_);
        std::swap(end_, other.end_);
        std::swap(roomEnd_, other.roomEnd_);
    }

    QStringView* begin_ = nullptr;
    QStringView* end_ = nullptr;
    QStringView* roomEnd_ = nullptr;
};

// A list reply read whole: it keeps the reply's text (shared, not copied) and gives every cell as a
// view into it, or into one buffer of its own for the cells whose quotes had to be undone. Moving
// it keeps every view; it is not copied, since its rows point into it.
class ListReply {
public:
    ListReply() = default;
    explicit ListReply(const QString& body);
    ListReply(ListReply&&) = default;
    ListReply& operator=(ListReply&&) = default;
    ListReply(const ListReply&) = delete;
    ListReply& operator=(const ListReply&) = delete;

    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const ListReplyRow& operator[](qsizetype row) const { return rows_[std::size_t(row)]; }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

    // Every cell as an owned string, for callers that keep the whole reply.
    QList<QStringList> toLists() const;
    // The row as it stands in the reply (see ListReplyReader::rowText), for replies whose rows
    // are not all lists.
    QStringView rowText(qsizetype row) const { return rowTexts_[std::size_t(row)]; }

private:
    friend ListReply ReadCommaTextLines(const QString& text);

    // Room for the rows to come, judged by the first row's cells; rowEnds gets the same.
    void reserveLike(std::vector<std::size_t>& rowEnds);
    // The rows, from where each ends among the cells, once every cell is where it stays.
    void makeRows(const std::vector<std::size_t>& rowEnds);

    QString body_;
    UnquotedItems unquoted_;
    CellViews cells_;
    std::vector<ListReplyRow> rows_;
    std::vector<QStringView> rowTexts_;
};

ListReply ReadListReply(const QString& body);

// Lines of comma text read whole, as files of records keep them: each line (ended by CR LF, a lone
// LF or a lone CR; the last one also by the text's end) is a row, its cells its items as
// ReadCommaText reads them, and rowText gives the line. The rows are those of LinesOfText, each
// read by ReadCommaText, without a string a line or a cell.
ListReply ReadCommaTextLines(const QString& text);

// Reads a list reply row by row, taking each row's cells straight from the reply without undoing
// the row's own quotes first: the rows and cells are those ReadListReply gives. A cell is a view
// into the body, or, when its quotes had to be undone, into the scratch given for the row's first
// cell, so it holds until scratch is used again (for the next row). For callers that fill a grid
// from replies of many thousand rows.
class ListReplyReader {
public:
    explicit ListReplyReader(QStringView body);

    // Moves to the next row, skipping what was left unread of the one before; false when the
    // reply is used up.
    bool nextRow();
    // The row's next cell, or false when the row is used up.
    bool nextCell(QStringView& cell, QString& scratch)
    {
        if (next_ == cells_.size())
            return false;
        if (next_ == undoAt_) [[unlikely]]
            undoRowQuotes(scratch);
        cell = cells_[next_++];
        return true;
    }
    // The row as it stands in the body, its own quotes not undone: read as comma text, its one
    // item is the row's text before it was split into cells (empty for the empty last row a
    // trailing comma makes).
    QStringView rowText() const { return rowText_; }

private:
    friend class ListReply;

    // Reads the next row's cells as they stand in the body onto the end of cells; the ones whose
    // quotes need undoing are listed in doubled_ (by their place in cells).
    bool nextRowInto(CellViews& cells);
    // Reads the cells of a quoted row in place, where each of its quotes still stands doubled,
    // from p (past the row's opening quote and blanks); gives where the row's cells end. Rows as
    // the server writes them are read 64 characters at a time (readWrittenRow); any other row, or
    // one that ends within 64 characters of the body's end, a cell at a time (readRowByCells).
    const char16_t* readQuotedRow(const char16_t* p, CellViews& cells);
    // The row's end, or null when the row is not one a writer makes; then nothing was added.
    const char16_t* readWrittenRow(const char16_t* p, CellViews& cells);
    const char16_t* readRowByCells(const char16_t* p, CellViews& cells);

    // A cell whose quotes need undoing: where it is among the row's cells, and how many of its
    // characters stand for one quote.
    struct DoubledCell {
        // Left unset: room is made for a row's cells before it is known which of them need undoing.
        DoubledCell() {}
        DoubledCell(std::size_t at, qsizetype perQuote) : bits(at << 1 | std::size_t(perQuote == 4)) {}
        std::size_t index() const { return bits >> 1; }
        // Four in a quoted cell of a quoted row read in place, two in an unquoted one.
        qsizetype quotesPerQuote() const { return bits & 1 ? 4 : 2; }
        // The index, shifted up by one to make room for whether each quote stands four times: one
        // word, so that the notes of a block's cells are written eight at a time.
        std::size_t bits;
    };
    // A cell of doubled_ with its quotes undone, kept.
    QStringView unquoted(const DoubledCell& doubled, QStringView found, UnquotedItems& kept) const;
    // Undoes the quotes of all of doubled_'s cells at once, into scratch, and points cells_ there.
    void undoRowQuotes(QString& scratch);

    const char16_t* end_;
    const char16_t* pos_;
    bool trailingEmpty_ = false;
    QStringView rowText_;
    // The cells of the row, all found when it is entered, in one loop that keeps its state in
    // registers; next_ is the one to give next; undoAt_ is 0 while the row's cells in doubled_ still
    // stand as found (the most there is else), so a row's quotes are undone in one go as its first
    // cell is taken, and no later cell takes a branch of its own. The vectors keep their room from
    // row to row.
    CellViews cells_;
    std::vector<DoubledCell> doubled_;
    std::size_t next_ = 0;
    std::size_t undoAt_ = std::size_t(-1);

    // The cells of a quoted row are found through marks on 64 characters at a time, so each block
    // of the body is looked at once, however many cells it holds: endMarks_ marks where a cell
    // may end (codes 0..32, ',' and '"'), quoteMarks_ where a quoted cell may ('"' and code 0).
    // Each is made only when a search needs it, so a reply of quoted cells only never makes the
    // first, and one of unquoted cells rarely the second.
    struct Marks {
        const char16_t* base;
        quint64 bits = 0;
    };
    template <bool Quotes>
    void markBlock(const char16_t* base);
    // The first marked character from p on, or the end of the body.
    template <bool Quotes>
    const char16_t* nextMarked(const char16_t* p);
    Marks endMarks_{end_};
    Marks quoteMarks_{end_};
};
QString WriteListReply(const QList<QStringList>& rows);
