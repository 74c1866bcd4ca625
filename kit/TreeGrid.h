#pragma once

#include "CommaText.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <vector>

// The tree-grid behind every list window, picker and the results tree: rows form a tree, each row
// holds one text per column (addressed by the column's data index), a 64-bit tag that is unique in
// the grid and finds the row, an image index and a state index. One column may be the check
// column: its cell reads "1" on a checked row and "0" otherwise, and the grid keeps the counts of
// checked rows equal to what the cells say through every change. What only a shown row needs (an
// icon worked out from a cell) may wait for the row to be shown: see setRowPreparation.

Q_DECLARE_LOGGING_CATEGORY(lcTreeGrid)

// How a row's cells are made from the fields of a row read from a reply: first the leading cells,
// each a field of the row or a text of the layout's own, then, where the layout says so, the row's
// fields from one on. One layout serves every row of a reply, so a row laid out by it needs no
// list of views of its own.
class TreeGridCellLayout {
public:
    struct Cell {
        qsizetype field = -1;  // the row's field, or -1 for text
        QStringView text;  // viewed, not copied: it must outlive the layout
    };
    static Cell field(qsizetype field) { return {field, {}}; }
    static Cell text(QStringView text) { return {-1, text}; }

    // After the leading cells, the row's fields from `restFrom` on; none when it is negative.
    TreeGridCellLayout(std::initializer_list<Cell> leading, qsizetype restFrom = -1);

    qsizetype size(const ListReplyRow& fields) const
    {
        const qsizetype rest = restFrom_ < 0 ? 0 : std::max<qsizetype>(0, fields.size() - restFrom_);
        return qsizetype(leading_.size()) + rest;
    }
    // A leading cell of a field the row does not have is empty; `index` is below size(). An empty
    // cell is never a null view: the search history writes null and empty apart, and a list of
    // views takes a null one for a cell written since.
    QStringView cell(const ListReplyRow& fields, qsizetype index) const
    {
        QStringView view;
        if (index < qsizetype(leading_.size())) {
            const Cell& cell = leading_[std::size_t(index)];
            view = cell.field < 0 ? cell.text : fields.value(cell.field);
        } else {
            view = fields[restFrom_ + index - qsizetype(leading_.size())];
        }
        return view.data() ? view : QStringView(u"");
    }

private:
    std::vector<Cell> leading_;
    qsizetype restFrom_ = -1;
};

// The cells of a row, each a string of its own or a view into a text kept for the row (a reply
// read whole, shared by every row read from it): a reply's rows then cost no string a cell. The
// views are a list of the row's own, or a row of the reply read through a layout that every row of
// the reply shares, which costs the row nothing but the row's place in the reply. A cell becomes a
// string of its own when it is written; reading gives a string (a copy for a view) or, cheaper,
// the view. A view with no data, or a field the row lacks, reads as an empty cell, never a null one.
class TreeGridCells {
public:
    TreeGridCells() = default;
    TreeGridCells(const QStringList& cells) : owned_(cells) {}
    TreeGridCells(QStringList&& cells) : owned_(std::move(cells)) {}
    TreeGridCells(std::initializer_list<QString> cells) : owned_(cells) {}
    // Cells as views into text that `keep` keeps.
    TreeGridCells(std::shared_ptr<const void> keep, std::vector<QStringView> views);
    // The cells `layout` makes of the reply's row `fields`; `keep` keeps the reply's text, its
    // views and the layout.
    TreeGridCells(std::shared_ptr<const void> keep, const TreeGridCellLayout& layout, const ListReplyRow& fields)
        : fields_(fields), layout_(&layout), keep_(std::move(keep))
    {
    }

    qsizetype size() const
    {
        if (layout_)
            return layout_->size(fields_);
        return views_.empty() ? owned_.size() : qsizetype(views_.size());
    }
    bool isEmpty() const { return size() == 0; }
    // Empty for a cell the row does not have.
    QStringView view(qsizetype index) const
    {
        if (index < 0 || index >= size())
            return {};
        if (layout_)
            return layout_->cell(fields_, index);
        if (views_.empty())
            return owned_.at(index);
        const QStringView cell = views_[std::size_t(index)];
        return cell.data() ? cell : QStringView(owned_.at(index));
    }
    QString value(qsizetype index) const;
    QString at(qsizetype index) const { return value(index); }
    QStringList mid(qsizetype first, qsizetype count = -1) const { return toList().mid(first, count); }
    QStringList toList() const;
    operator QStringList() const { return toList(); }

    // The cell as a string of its own, to write to.
    QString& operator[](qsizetype index);
    void resize(qsizetype size);
    TreeGridCells& operator<<(const QString& cell);
    TreeGridCells& operator<<(const QStringList& cells);

    // What keeps the text the cells view; null when every cell is a string of its own.
    const std::shared_ptr<const void>& keeper() const { return keep_; }
    // The same cells without a share in their text: for a holder of many rows that keeps each
    // row's keeper() once for all of them, rather than a count a row. The cells hold only while
    // that keeper lives.
    TreeGridCells unkept() const;

    friend bool operator==(const TreeGridCells& a, const TreeGridCells& b);
    friend bool operator==(const TreeGridCells& a, const QStringList& b) { return a == TreeGridCells(b); }
    friend bool operator==(const QStringList& a, const TreeGridCells& b) { return TreeGridCells(a) == b; }

private:
    // The reply's row, read through its layout, becomes a list of views of the row's own, so that
    // a cell can be written.
    void leaveLayout();

    // Owned: every cell, while views_ is empty and there is no layout; else the written cells, at
    // the places where views_ holds a view without data (sized as views_ once a cell was written).
    QStringList owned_;
    std::vector<QStringView> views_;
    // With a layout, the cells are the layout's of this row of a reply; owned_ and views_ are empty.
    ListReplyRow fields_;
    const TreeGridCellLayout* layout_ = nullptr;
    std::shared_ptr<const void> keep_;
};

struct TreeGridRow {
    qint64 tag = 0;
    TreeGridCells cells;  // may be shorter than the grid's columns; missing cells read empty
    int imageIndex = -1;
    int stateIndex = -1;

    QString cell(int column) const { return cells.value(column); }
    QStringView cellView(int column) const { return cells.view(column); }
};

// What a checked row adds to the counters besides CheckedRows.
struct TreeGridCheckKind {
    bool container = false;  // counts as a container, else as a record
    bool document = false;
};

struct TreeGridCheckCounts {
    int rows = 0;
    int containers = 0;
    int records = 0;
    int documents = 0;

    bool operator==(const TreeGridCheckCounts&) const = default;
};

// What one row sorts by, worked out once per row and sort so that conversions run n times and not
// n log n times.
struct TreeGridSortKey {
    QString text;
    double number = 0;
    bool convertible = true;  // false: the value compares equal to everything
};

// One sort: the key of a row and the comparison of two keys (negative puts the first row first).
// The comparison need not be a strict weak order; the grid's merge sort copes with any answers and
// keeps rows that compare equal in their order.
struct TreeGridOrder {
    std::function<TreeGridSortKey(const TreeGridRow&)> key;
    std::function<int(const TreeGridSortKey&, const TreeGridSortKey&)> compare;
};

// Ordinal comparison of the upper-cased cells, optionally trimmed first.
TreeGridOrder TreeGridTextOrder(int column, bool ascending, bool trimmed = false);
// Decimal numbers to four places in the session's number format; a blank cell counts as 0, and a
// cell that is no number compares equal to every other.
TreeGridOrder TreeGridNumberOrder(int column, bool ascending);
// Dates in the session's short date format; a cell that holds no date counts as 1 January 1800.
TreeGridOrder TreeGridDateOrder(int column, bool ascending);
// Dates with times; a cell that holds no date counts as 1 January 1800, 12:00:00.
TreeGridOrder TreeGridDateTimeOrder(int column, bool ascending);

// How a cell is drawn; unset members leave the view's defaults.
struct TreeGridCellStyle {
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    std::optional<QColor> selectedForeground;  // the text's colour while its row is selected
    std::optional<int> pointSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

class TreeGridModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role { TagRole = Qt::UserRole + 1, ImageIndexRole, StateIndexRole };

    // The tag of a child that stands for contents not loaded yet. Placeholders are not rows: they
    // are never found by tag, checked or counted. Small negative tags are the server's own (built-in
    // fields are -2, -6, ...), so the placeholder keeps out of their way.
    static constexpr qint64 PlaceholderTag = std::numeric_limits<qint64>::min();

    explicit TreeGridModel(QObject* parent = nullptr);
    ~TreeGridModel() override;

    // Columns. A fixed column is left alone by the column chooser.
    int addColumn(const QString& caption, bool fixed = false);
    // Drops the columns from `first` on, their sort directions and the rows' cells in them.
    void removeColumnsFrom(int first);
    QString columnCaption(int column) const;
    // A caption the server names anew with each reply.
    void setColumnCaption(int column, const QString& caption);
    bool isFixedColumn(int column) const;
    // The picture shown in a column's header beside its caption; a null icon for none.
    void setHeaderImage(int column, const QIcon& image);
    QIcon headerImage(int column) const;

    // Each column keeps its own direction: 0 until first sorted, then -1, then 1, -1, ...
    int sortDirection(int column) const;
    int flipSortDirection(int column);

    // The column that holds the check cells; -1 for none. Default 0.
    void setCheckColumn(int column);
    int checkColumn() const { return checkColumn_; }
    // How checked rows count as containers and documents; by default every row is a record
    // without document. Rows are classified again whenever a cell of a checked row changes.
    void setCheckKind(std::function<TreeGridCheckKind(const TreeGridRow&)> kind);

    // Display hooks: the text a cell shows (its stored text by default, nothing in the check
    // column) and its style.
    void setDisplayText(std::function<QString(const TreeGridRow&, int column)> text);
    void setCellStyle(std::function<void(const TreeGridRow&, int column, TreeGridCellStyle&)> style);
    TreeGridCellStyle cellStyle(const QModelIndex& index) const;

    // Row preparation: what a row needs only once it is shown, such as its file's icon, worked out
    // when the row is first drawn, sorted, counted as checked by the check kind, or asked for
    // (row(), data(), cellStyle()), and before its image or state index is set; not for every row
    // at the fill: a list of 100,000 rows shows some 40. It runs once a row and writes the row's
    // indexes straight in, without a signal, as it may run inside a paint; work it does that the
    // view must hear of (an image list that grew) it hands on after the paint itself. A row whose
    // cells change keeps what it was prepared with, and a row already prepared is not prepared
    // again under a new hook. The viewer's results tree gives its rows their file icons this way.
    void setRowPreparation(std::function<void(TreeGridRow&)> prepare);

    // Adding rows. An invalid index comes back when the tag is already taken (or is the
    // placeholder tag); nothing is added then.
    QModelIndex addRow(const QModelIndex& parent, qint64 tag, TreeGridCells cells);
    // A row whose tag the grid chooses: negative, unused and never the placeholder tag.
    QModelIndex addRowWithNewTag(const QModelIndex& parent, TreeGridCells cells);
    // The first row of an expansion takes the place of the parent's placeholder when that is
    // still its first child; later rows are appended.
    QModelIndex addExpansionRow(const QModelIndex& parent, qint64 tag, TreeGridCells cells);
    QModelIndex addPlaceholder(const QModelIndex& parent);
    bool hasPlaceholder(const QModelIndex& index) const;
    bool isPlaceholder(const QModelIndex& index) const;

    // Room for this many rows in all: a fill of many rows then files each tag once, where an index
    // that grows with the rows files every tag it holds again at each growth.
    void reserve(int rows);

    QModelIndex find(qint64 tag, int column = 0) const;
    const TreeGridRow& row(const QModelIndex& index) const;
    qint64 tag(const QModelIndex& index) const;
    QString cell(const QModelIndex& index, int column) const;
    void setCell(const QModelIndex& index, int column, const QString& text);
    void setImageIndex(const QModelIndex& index, int image);
    void setStateIndex(const QModelIndex& index, int state);
    int rowTotal() const { return int(tags_.size()); }

    // Removing rows takes their descendants with them and keeps the counters exact.
    void removeRow(const QModelIndex& index);
    void removeChildRows(const QModelIndex& parent, int first, int count);
    void clear();
    // Moves the row with its descendants, checks and tags to the end of `newParent`'s rows (an
    // invalid index: the top level). A row is never moved into itself or its own descendants; the
    // row's new index comes back, an invalid one when nothing moved.
    QModelIndex moveRow(const QModelIndex& index, const QModelIndex& newParent);

    // Rows hidden by a filter stay rows: they keep their checks and are still found by tag.
    void setRowHidden(const QModelIndex& index, bool hidden);
    bool isRowHidden(const QModelIndex& index) const;
    int hiddenRowTotal() const { return hiddenRows_; }

    bool isChecked(const QModelIndex& index) const;
    void setChecked(const QModelIndex& index, bool checked);
    void toggleChecked(const QModelIndex& index);
    void setChecked(const QModelIndexList& indexes, bool checked);
    // "0" becomes "1", anything else "0".
    void invertChecked(const QModelIndexList& indexes);
    TreeGridCheckCounts checkCounts() const { return counts_; }

    // Between the two, rows arrive without a signal each: an empty grid is filled under one
    // reset, rows appended to an existing parent are announced in one range per parent at the end,
    // and changed cells repaint once. Batches nest.
    void beginBatch();
    void endBatch();

    // Sorts the children of every row (and the top-level rows) once by `order`; rows added later
    // are not kept in order. Rows found by tag and persistent indexes follow their rows.
    void sort(const TreeGridOrder& order);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void checkCountsChanged();
    void rowHiddenChanged(const QModelIndex& index, bool hidden);
    // Hidden flags changed in a batch; views read them all again.
    void hiddenRowsReset();

private:
    struct Node;
    struct Column {
        QString caption;
        bool fixed = false;
        int sortDirection = 0;
        QIcon headerImage;
    };

    Node* nodeOf(const QModelIndex& index) const;
    // The node with the row preparation done.
    Node* preparedNodeOf(const QModelIndex& index) const;
    Node* prepared(Node* node) const;
    QModelIndex indexOf(const Node* node, int column = 0) const;
    Node* newNode();
    // Ends the rows with their descendants. Given back, their memory serves rows added later;
    // otherwise it stays in the pool until the pool is released.
    void destroyRows(std::vector<Node*> rows, bool giveBack);
    QModelIndex insertNode(Node* parent, Node* node);
    void forgetSubtree(Node* node);
    void renumber(Node* parent, int from);
    void changeCell(Node* node, int column, const QString& text);
    void changeChecks(const QModelIndexList& indexes, const std::function<bool(QStringView)>& checkedAfter);
    void count(Node* node, int sign);
    quint8 checkFlags(Node* node) const;
    void recount(Node* node, const std::function<void()>& change);
    void noteCounts(const TreeGridCheckCounts& before);
    void cellChanged(Node* node, int column);
    void announceAllChanged();
    bool announced(const Node* node) const;
    int reportedRows(const Node* node) const;
    void flushPendingRows();
    void sortChildren(Node* parent, const TreeGridOrder& order, std::vector<int>& permutation,
                      std::vector<int>& buffer, std::vector<TreeGridSortKey>& keys);
    QModelIndex addTaggedRow(Node* parent, qint64 tag, TreeGridCells&& cells);
    // The place of a new row's tag in the index, to be filled at once; nullptr, with a warning,
    // for the placeholder's tag or one a row has.
    Node** claimTag(qint64 tag);

    // Every row and its list of children come from the pool: a clear hands back a few large blocks
    // instead of a block per row, which over a million rows cost the allocator more than the rest of
    // the clear and grew faster than the rows.
    std::pmr::unsynchronized_pool_resource rows_;
    std::unique_ptr<Node> root_;  // its own list of children is on the heap, apart from the pool
    std::vector<Column> columns_;
    QHash<qint64, Node*> tags_;
    int checkColumn_ = 0;
    std::function<TreeGridCheckKind(const TreeGridRow&)> checkKind_;
    std::function<QString(const TreeGridRow&, int)> displayText_;
    std::function<void(const TreeGridRow&, int, TreeGridCellStyle&)> cellStyle_;
    std::function<void(TreeGridRow&)> prepare_;
    TreeGridCheckCounts counts_;
    int hiddenRows_ = 0;
    qint64 nextOwnTag_ = -3;

    int batchDepth_ = 0;
    bool batchResetting_ = false;
    bool batchCellsChanged_ = false;
    bool batchHiddenChanged_ = false;
    bool batchCountsChanged_ = false;
    // Parents that got rows in the batch, with the number of rows the views know of.
    QHash<const Node*, int> pendingFrom_;
};
