/*
 * Holds a tree of rows for Qt item views, with lazily prepared rows, check counters and sorting by
 * exchangeable orders. Adding a row claims its tag, takes a node from the memory pool and links it
 * under its parent; an invalid parent index stands for the invisible root. Within a batch, signals
 * are held back: either the whole model is in a reset, or new rows stay outside the reported row
 * count until flushPendingRows announces them. Changes to check cells go through count and
 * recount, and noteCounts reports a difference once. Calls to beginBatch and endBatch must be
 * paired.
 */
#include "TreeGrid.h"

#include "SVFormats.h"

#include <QDate>

#include <cmath>
#include <numeric>
#include <utility>

Q_LOGGING_CATEGORY(lcTreeGrid, "stavlin.treegrid")

namespace {

// Bits kept in Node::counted. kCounted is set for a checked row; the other two add what checkKind_
// said about it, so a checked container that is also a document has 1 + 2 + 4 = 7.
constexpr quint8 kCounted = 1;
constexpr quint8 kContainer = 2;
constexpr quint8 kDocument = 4;

const QString kChecked = QStringLiteral("1");
const QString kUnchecked = QStringLiteral("0");

int signOf(bool ascending) { return ascending ? 1 : -1; }

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Before 1899-12-30 a TDateTime's fraction counts forward from midnight while its day counts
// backward, so the plain number runs backward within such a day; this key runs forward always.
double chronological(TDateTime value)
{
    // -1.25 and -1.75 are 06:00 and 18:00 of the same day. Their keys are -1 + 0.25 = -0.75 and -1
    // + 0.75 = -0.25, so the later time gets the larger key.
    const double day = std::trunc(value);
    return day + std::abs(value - day);
}

double dayOf1800() { return chronological(EncodeDate(QDate(1800, 1, 1))); }

TreeGridOrder numericKeyOrder(std::function<TreeGridSortKey(const TreeGridRow&)> key, bool ascending)
{
    const int sign = signOf(ascending);
    return {std::move(key), [sign](const TreeGridSortKey& a, const TreeGridSortKey& b) {
                // A cell that is no number equals every other, so 3 = x and x = 1 although 3 > 1.
                // Standard sorts require a consistent order, which is why the rows go through
                // mergeSort.
                if (!a.convertible || !b.convertible)
                    return 0;
                return sign * threeWay(a.number, b.number);
            }};
}

// A stable merge sort of the positions in `order` that takes any comparison without harm: each
// step compares two existing elements and moves the right one only when it is strictly smaller.
template <typename Compare>
void mergeSort(std::vector<int>& order, std::vector<int>& buffer, const Compare& compare)
{
    const auto n = order.size();
    buffer.resize(n);
    // Runs of length width are already sorted and get merged in pairs, doubling each pass. With 5
    // elements and width 2 the last element has no partner: middle and high are both clamped to 5
    // and it is copied over.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t low = 0; low < n; low += 2 * width) {
            const std::size_t middle = std::min(low + width, n);
            const std::size_t high = std::min(low + 2 * width, n);
            std::size_t left = low, right = middle, out = low;
            // On a tie the left element goes first, which keeps equal rows in their former order,
            // in descending sorts as well since those only negate the comparison.
            while (left < middle && right < high)
                buffer[out++] = compare(order[right], order[left]) < 0 ? order[right++] : order[left++];
            while (left < middle)
                buffer[out++] = order[left++];
            while (right < high)
                buffer[out++] = order[right++];
        }
        order.swap(buffer);
    }
}

}  // namespace

TreeGridCellLayout::TreeGridCellLayout(std::initializer_list<Cell> leading, qsizetype restFrom)
    : leading_(leading), restFrom_(restFrom)
{
}

// keep is stored with the views so that what it holds lives at least as long as these cells.
TreeGridCells::TreeGridCells(std::shared_ptr<const void> keep, std::vector<QStringView> views)
    : views_(std::move(views)), keep_(std::move(keep))
{
    // A view without data marks a written cell; an empty cell of the text is no such cell.
    for (QStringView& cell : views_) {
        if (!cell.data())
            cell = QStringView(u"");
    }
}

// Cells are stored in one of three ways: computed by layout_ from fields_, as views, or as own
// strings. Once a viewed cell has been written, its view has no data and sends the read to owned_.
// An index out of range gives an empty string.
QString TreeGridCells::value(qsizetype index) const
{
    if (index < 0 || index >= size())
        return {};
    if (layout_)
        return layout_->cell(fields_, index).toString();
    if (views_.empty())
        return owned_.at(index);
    const QStringView cell = views_[std::size_t(index)];
    return cell.data() ? cell.toString() : owned_.at(index);
}

QStringList TreeGridCells::toList() const
{
    if (views_.empty() && !layout_)
        return owned_;
    QStringList cells;
    cells.reserve(size());
    for (qsizetype index = 0; index < size(); ++index)
        cells.append(value(index));
    return cells;
}

// Turns the layout into one view per cell, which can then be changed singly. The views are
// computed from the layout and the fields, so both are cleared only after the new list is
// complete.
void TreeGridCells::leaveLayout()
{
    std::vector<QStringView> views;
    views.reserve(std::size_t(size()));
    for (qsizetype index = 0; index < size(); ++index)
        views.push_back(layout_->cell(fields_, index));
    views_ = std::move(views);
    fields_ = {};
    layout_ = nullptr;
}

QString& TreeGridCells::operator[](qsizetype index)
{
    if (layout_)
        leaveLayout();
    if (views_.empty())
        return owned_[index];
    if (owned_.size() != size())
        owned_.resize(size());
    QStringView& cell = views_[std::size_t(index)];
    // Only the cell being accessed is copied into owned_; its view is then emptied to mark it as
    // written. The index must be in range.
    if (cell.data()) {
        owned_[index] = cell.toString();
        cell = {};
    }
    return owned_[index];
}

void TreeGridCells::resize(qsizetype size)
{
    if (layout_)
        leaveLayout();
    if (views_.empty()) {
        owned_.resize(size);
        return;
    }
    // New cells get empty views that do have data, because a view without data would mean a
    // written cell in owned_.
    views_.resize(std::size_t(size), QStringView(u""));
    if (!owned_.isEmpty())
        owned_.resize(size);
}

// Copies everything but keep_, so whoever takes the result must keep the viewed text alive by
// other means.
TreeGridCells TreeGridCells::unkept() const
{
    TreeGridCells cells;
    cells.owned_ = owned_;
    cells.views_ = views_;
    cells.fields_ = fields_;
    cells.layout_ = layout_;
    return cells;
}

TreeGridCells& TreeGridCells::operator<<(const QString& cell)
{
    const qsizetype at = size();
    resize(at + 1);
    (*this)[at] = cell;
    return *this;
}

TreeGridCells& TreeGridCells::operator<<(const QStringList& cells)
{
    for (const QString& cell : cells)
        *this << cell;
    return *this;
}

bool operator==(const TreeGridCells& a, const TreeGridCells& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype index = 0; index < a.size(); ++index) {
        if (a.view(index) != b.view(index))
            return false;
    }
    return true;
}

TreeGridOrder TreeGridTextOrder(int column, bool ascending, bool trimmed)
{
    const int sign = signOf(ascending);
    return {[column, trimmed](const TreeGridRow& row) {
                const QString text = row.cell(column);
                // The upper-cased key makes "apple" sort before "Banana", which plain code units
                // would reverse, and it is built once per row instead of at every comparison.
                return TreeGridSortKey{(trimmed ? text.trimmed() : text).toUpper()};
            },
            [sign](const TreeGridSortKey& a, const TreeGridSortKey& b) {
                return sign * threeWay(QString::compare(a.text, b.text), 0);
            }};
}

TreeGridOrder TreeGridNumberOrder(int column, bool ascending)
{
    const TFormatSettings settings = FormatSettings();
    return numericKeyOrder(
        [column, settings](const TreeGridRow& row) {
            const QString text = row.cell(column).trimmed();
            // An empty cell counts as 0 and takes part in the order, unlike text that is no
            // number, which equals everything.
            if (text.isEmpty())
                return TreeGridSortKey{{}, 0};
            // 1.23456 becomes the key 12346, and 1.00001 and 1.00002 both become 10000 and so
            // compare as equal.
            const std::optional<double> value = StrToFloat(text.toUpper(), settings);
            // Four decimal places, as the amounts were always compared.
            return value ? TreeGridSortKey{{}, std::round(*value * 10'000.0)} : TreeGridSortKey{{}, 0, false};
        },
        ascending);
}

TreeGridOrder TreeGridDateOrder(int column, bool ascending)
{
    const TFormatSettings settings = FormatSettings();
    const double fallback = dayOf1800();
    return numericKeyOrder(
        [column, settings, fallback](const TreeGridRow& row) {
            // A cell that is no date takes the key of 1 January 1800, so ascending order puts it
            // before all later dates.
            const std::optional<TDateTime> value = StrToDate(row.cell(column).toUpper(), settings);
            return TreeGridSortKey{{}, value ? chronological(*value) : fallback};
        },
        ascending);
}

TreeGridOrder TreeGridDateTimeOrder(int column, bool ascending)
{
    const TFormatSettings settings = FormatSettings();
    // Half a day added to the key means noon of that day, since these keys run forward before 1899
    // too.
    const double fallback = dayOf1800() + 0.5;
    return numericKeyOrder(
        [column, settings, fallback](const TreeGridRow& row) {
            const std::optional<TDateTime> value = StrToDateTime(row.cell(column).toUpper(), settings);
            return TreeGridSortKey{{}, value ? chronological(*value) : fallback};
        },
        ascending);
}

// One row in the tree. parent and row let an index find its way up without searching, so each
// change to a children list must keep both right.
struct TreeGridModel::Node : TreeGridRow {
    explicit Node(std::pmr::memory_resource* memory) : children(memory) {}

    Node* parent = nullptr;
    std::pmr::vector<Node*> children;  // owned
    int row = 0;
    bool placeholder = false;
    bool hidden = false;
    bool prepared = false;  // the grid's row preparation has run
    quint8 counted = 0;  // what the row added to the counters while checked
};

// The root and its children list live on the ordinary heap, outside rows_, so they survive when
// clear() releases the pool.
TreeGridModel::TreeGridModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>(std::pmr::new_delete_resource()))
{
}

// The cells need their destructors run, while the nodes' memory goes with the pool.
TreeGridModel::~TreeGridModel() { destroyRows({root_->children.begin(), root_->children.end()}, false); }

// Inside a batch that resets the model the reset's end announces the new columns: the views hold
// indexes of rows the batch has already dropped until then, and a column change announced meanwhile
// makes them walk those rows.
int TreeGridModel::addColumn(const QString& caption, bool fixed)
{
    const int column = int(columns_.size());
    if (!batchResetting_)
        beginInsertColumns({}, column, column);
    columns_.push_back({caption, fixed, 0, {}});
    if (!batchResetting_)
        endInsertColumns();
    return column;
}

void TreeGridModel::removeColumnsFrom(int first)
{
    if (first < 0 || first >= int(columns_.size()))
        return;
    const TreeGridCheckCounts before = counts_;
    if (!batchResetting_)
        beginRemoveColumns({}, first, int(columns_.size()) - 1);
    columns_.resize(std::size_t(first));
    std::vector<Node*> pending{root_.get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (Node* child : node->children) {
            // Cutting off the check column unchecks the row, hence the recount around the resize;
            // shorter rows have nothing to lose.
            if (child->cells.size() > first)
                recount(child, [&] { child->cells.resize(first); });
            pending.push_back(child);
        }
    }
    if (!batchResetting_)
        endRemoveColumns();
    if (before != counts_)
        Q_EMIT checkCountsChanged();
}

QString TreeGridModel::columnCaption(int column) const
{
    return column >= 0 && column < int(columns_.size()) ? columns_[std::size_t(column)].caption : QString();
}

void TreeGridModel::setColumnCaption(int column, const QString& caption)
{
    if (column < 0 || column >= int(columns_.size()))
        return;
    columns_[std::size_t(column)].caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

bool TreeGridModel::isFixedColumn(int column) const
{
    return column >= 0 && column < int(columns_.size()) && columns_[std::size_t(column)].fixed;
}

void TreeGridModel::setHeaderImage(int column, const QIcon& image)
{
    if (column < 0 || column >= int(columns_.size()))
        return;
    columns_[std::size_t(column)].headerImage = image;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QIcon TreeGridModel::headerImage(int column) const
{
    return column >= 0 && column < int(columns_.size()) ? columns_[std::size_t(column)].headerImage : QIcon();
}

int TreeGridModel::sortDirection(int column) const
{
    return column >= 0 && column < int(columns_.size()) ? columns_[std::size_t(column)].sortDirection : 0;
}

int TreeGridModel::flipSortDirection(int column)
{
    if (column < 0 || column >= int(columns_.size()))
        return 0;
    int& direction = columns_[std::size_t(column)].sortDirection;
    // From the initial 0 the first flip gives -1; after that the value alternates between 1 and
    // -1.
    direction = direction == -1 ? 1 : -1;
    return direction;
}

// Rows already in the model are not recounted, so the column has to be set before rows are added.
void TreeGridModel::setCheckColumn(int column) { checkColumn_ = column; }

void TreeGridModel::setCheckKind(std::function<TreeGridCheckKind(const TreeGridRow&)> kind)
{
    checkKind_ = std::move(kind);
}

void TreeGridModel::setDisplayText(std::function<QString(const TreeGridRow&, int)> text)
{
    displayText_ = std::move(text);
}

void TreeGridModel::setCellStyle(std::function<void(const TreeGridRow&, int, TreeGridCellStyle&)> style)
{
    cellStyle_ = std::move(style);
}

TreeGridCellStyle TreeGridModel::cellStyle(const QModelIndex& index) const
{
    TreeGridCellStyle style;
    if (cellStyle_ && index.isValid())
        cellStyle_(*preparedNodeOf(index), index.column(), style);
    return style;
}

void TreeGridModel::setRowPreparation(std::function<void(TreeGridRow&)> prepare) { prepare_ = std::move(prepare); }

QModelIndex TreeGridModel::addRow(const QModelIndex& parent, qint64 tag, TreeGridCells cells)
{
    return addTaggedRow(nodeOf(parent), tag, std::move(cells));
}

QModelIndex TreeGridModel::addRowWithNewTag(const QModelIndex& parent, TreeGridCells cells)
{
    // Own tags count downwards, passing over the placeholder's tag and tags already in use, and
    // the counter moves on after each one.
    while (nextOwnTag_ == PlaceholderTag || tags_.contains(nextOwnTag_))
        --nextOwnTag_;
    return addTaggedRow(nodeOf(parent), nextOwnTag_--, std::move(cells));
}

QModelIndex TreeGridModel::addExpansionRow(const QModelIndex& parent, qint64 tag, TreeGridCells cells)
{
    Node* owner = nodeOf(parent);
    // Without a placeholder this is an ordinary append. With one, the row takes over the
    // placeholder's node, so views see a changed row and the branch is never without children in
    // between.
    if (owner->children.empty() || !owner->children.front()->placeholder)
        return addTaggedRow(owner, tag, std::move(cells));
    // Claimed first: if the tag is taken, the placeholder stays untouched.
    Node** place = claimTag(tag);
    if (!place)
        return {};
    Node* node = owner->children.front();
    *place = node;
    const TreeGridCheckCounts before = counts_;
    recount(node, [&] {
        // The node was never prepared as a placeholder, so its preparation still runs when the row
        // is first read.
        node->placeholder = false;
        node->tag = tag;
        node->cells = std::move(cells);
    });
    cellChanged(node, -1);
    noteCounts(before);
    return indexOf(node);
}

QModelIndex TreeGridModel::addPlaceholder(const QModelIndex& parent)
{
    // A placeholder gets an unticked check cell but no entry in tags_, so find() cannot reach it.
    Node* node = newNode();
    node->tag = PlaceholderTag;
    node->placeholder = true;
    if (checkColumn_ >= 0) {
        node->cells.resize(checkColumn_ + 1);
        node->cells[checkColumn_] = kUnchecked;
    }
    return insertNode(nodeOf(parent), node);
}

bool TreeGridModel::hasPlaceholder(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return !node->children.empty() && node->children.front()->placeholder;
}

bool TreeGridModel::isPlaceholder(const QModelIndex& index) const
{
    return index.isValid() && nodeOf(index)->placeholder;
}

void TreeGridModel::reserve(int rows) { tags_.reserve(rows); }

QModelIndex TreeGridModel::find(qint64 tag, int column) const
{
    const Node* node = tags_.value(tag);
    return node ? indexOf(node, column) : QModelIndex();
}

const TreeGridRow& TreeGridModel::row(const QModelIndex& index) const { return *preparedNodeOf(index); }

qint64 TreeGridModel::tag(const QModelIndex& index) const { return nodeOf(index)->tag; }

QString TreeGridModel::cell(const QModelIndex& index, int column) const { return nodeOf(index)->cell(column); }

void TreeGridModel::setCell(const QModelIndex& index, int column, const QString& text)
{
    if (!index.isValid() || column < 0)
        return;
    Node* node = nodeOf(index);
    const TreeGridCheckCounts before = counts_;
    changeCell(node, column, text);
    cellChanged(node, column);
    noteCounts(before);
}

void TreeGridModel::setImageIndex(const QModelIndex& index, int image)
{
    if (!index.isValid())
        return;
    // Prepared first, so that the preparation never overwrites what is set here.
    Node* node = prepared(nodeOf(index));
    node->imageIndex = image;
    cellChanged(node, -1);
}

void TreeGridModel::setStateIndex(const QModelIndex& index, int state)
{
    if (!index.isValid())
        return;
    Node* node = prepared(nodeOf(index));
    node->stateIndex = state;
    cellChanged(node, -1);
}

void TreeGridModel::removeRow(const QModelIndex& index)
{
    if (index.isValid())
        removeChildRows(index.parent(), index.row(), 1);
}

void TreeGridModel::removeChildRows(const QModelIndex& parent, int first, int count)
{
    Node* owner = nodeOf(parent);
    if (first < 0 || count <= 0 || first + count > int(owner->children.size()))
        return;
    // Views must know of all rows before some can be announced as removed; during a reset they
    // hear nothing until its end.
    if (!batchResetting_)
        flushPendingRows();
    const TreeGridCheckCounts before = counts_;
    if (!batchResetting_)
        beginRemoveRows(indexOf(owner), first, first + count - 1);
    const auto begin = owner->children.begin() + first;
    // Tags, counters, hidden rows and pending entries are looked up from the nodes, so they are
    // cleared before the nodes are destroyed.
    for (auto it = begin; it != begin + count; ++it)
        forgetSubtree(*it);
    destroyRows({begin, begin + count}, true);
    owner->children.erase(begin, begin + count);
    renumber(owner, first);
    if (!batchResetting_)
        endRemoveRows();
    noteCounts(before);
}

QModelIndex TreeGridModel::moveRow(const QModelIndex& index, const QModelIndex& newParent)
{
    if (!index.isValid())
        return {};
    Node* node = nodeOf(index);
    Node* from = node->parent;
    Node* to = nodeOf(newParent);
    // Looks from the target up to the root: a row cannot move into itself or into its own
    // descendants, which would cut that branch off in a cycle.
    for (const Node* ancestor = to; ancestor; ancestor = ancestor->parent) {
        if (ancestor == node)
            return {};
    }
    const int sourceRow = node->row;
    // Already the last row there: Qt refuses a move onto the row's own place.
    if (from == to && sourceRow == int(from->children.size()) - 1)
        return indexOf(node);
    if (!batchResetting_)
        flushPendingRows();
    const bool announce = !batchResetting_;
    // Qt wants the destination counted before the removal. Moving the first of three rows to the
    // end under the same parent passes 3, while the row number set below, after the erase, is 2.
    if (announce && !beginMoveRows(indexOf(from), sourceRow, sourceRow, indexOf(to), int(to->children.size())))
        return {};
    from->children.erase(from->children.begin() + sourceRow);
    renumber(from, sourceRow);
    node->parent = to;
    node->row = int(to->children.size());
    to->children.push_back(node);
    if (announce)
        endMoveRows();
    return indexOf(node);
}

void TreeGridModel::clear()
{
    const TreeGridCheckCounts before = counts_;
    const bool inBatch = batchDepth_ > 0;
    // Within a batch the reset is left open and endBatch closes it; outside one it is closed
    // below.
    if (!batchResetting_) {
        beginResetModel();
        batchResetting_ = inBatch;
    }
    pendingFrom_.clear();
    // Order matters: the destructors run while the pool's memory is valid, then the root drops its
    // pointers, and only then does the pool give up everything at once.
    destroyRows({root_->children.begin(), root_->children.end()}, false);
    root_->children.clear();
    rows_.release();
    tags_.clear();
    counts_ = {};
    hiddenRows_ = 0;
    if (!inBatch)
        endResetModel();
    noteCounts(before);
}

void TreeGridModel::setRowHidden(const QModelIndex& index, bool hidden)
{
    if (!index.isValid())
        return;
    Node* node = nodeOf(index);
    if (node->hidden == hidden)
        return;
    node->hidden = hidden;
    // The model only records the state and rowCount still includes hidden rows; the count tells
    // endBatch whether views must reapply it after a reset.
    hiddenRows_ += hidden ? 1 : -1;
    if (batchDepth_ > 0)
        batchHiddenChanged_ = true;
    else
        Q_EMIT rowHiddenChanged(indexOf(node), hidden);
}

bool TreeGridModel::isRowHidden(const QModelIndex& index) const { return index.isValid() && nodeOf(index)->hidden; }

bool TreeGridModel::isChecked(const QModelIndex& index) const
{
    return index.isValid() && checkColumn_ >= 0 && nodeOf(index)->cellView(checkColumn_) == kChecked;
}

void TreeGridModel::setChecked(const QModelIndex& index, bool checked)
{
    if (!index.isValid() || nodeOf(index)->placeholder || checkColumn_ < 0 || isChecked(index) == checked)
        return;
    setCell(index, checkColumn_, checked ? kChecked : kUnchecked);
}

void TreeGridModel::toggleChecked(const QModelIndex& index) { setChecked(index, !isChecked(index)); }

void TreeGridModel::setChecked(const QModelIndexList& indexes, bool checked)
{
    changeChecks(indexes, [checked](QStringView) { return checked; });
}

void TreeGridModel::invertChecked(const QModelIndexList& indexes)
{
    // Only "0" becomes checked. "1", an empty cell and other texts become "0".
    changeChecks(indexes, [](QStringView cell) { return cell == kUnchecked; });
}

void TreeGridModel::changeChecks(const QModelIndexList& indexes,
                                 const std::function<bool(QStringView)>& checkedAfter)
{
    if (checkColumn_ < 0)
        return;
    const TreeGridCheckCounts before = counts_;
    bool changed = false;
    for (const QModelIndex& index : indexes) {
        Node* node = nodeOf(index);
        if (!index.isValid() || node->placeholder)
            continue;
        const QString& after = checkedAfter(node->cellView(checkColumn_)) ? kChecked : kUnchecked;
        if (node->cellView(checkColumn_) == after)
            continue;
        // Changes the cell without a signal; a single one for the whole selection follows after
        // the loop.
        changeCell(node, checkColumn_, after);
        changed = true;
    }
    if (changed && batchDepth_ > 0)
        batchCellsChanged_ = true;
    else if (changed)
        announceAllChanged();
    noteCounts(before);
}

void TreeGridModel::beginBatch()
{
    // Nested batches only raise the depth. The outermost one chooses between a reset for an empty
    // model and collecting changes for a filled one.
    if (batchDepth_++ == 0 && root_->children.empty()) {
        // Nothing is shown yet, so one reset costs the views nothing and spares them every row.
        beginResetModel();
        batchResetting_ = true;
    }
}

void TreeGridModel::endBatch()
{
    if (batchDepth_ == 0 || --batchDepth_ > 0)
        return;
    // Cleared before endResetModel, because views query the model from within that signal and may
    // change it.
    const bool wasReset = std::exchange(batchResetting_, false);
    if (wasReset) {
        endResetModel();
    } else {
        flushPendingRows();
        if (batchCellsChanged_)
            announceAllChanged();
    }
    // A reset can make views forget which rows were hidden, so they are told to read the state
    // again when there are hidden rows.
    if (std::exchange(batchHiddenChanged_, false) || (wasReset && hiddenRows_ > 0))
        Q_EMIT hiddenRowsReset();
    batchCellsChanged_ = false;
    if (std::exchange(batchCountsChanged_, false))
        Q_EMIT checkCountsChanged();
}

void TreeGridModel::sort(const TreeGridOrder& order)
{
    if (root_->children.empty())
        return;
    if (!batchResetting_)
        flushPendingRows();
    const bool announce = !batchResetting_;
    QModelIndexList before;
    if (announce) {
        Q_EMIT layoutAboutToBeChanged();
        // Fetched after the signal, since views may create persistent indexes in answer to it.
        before = persistentIndexList();
    }
    std::vector<int> permutation, buffer;
    std::vector<TreeGridSortKey> keys;
    sortChildren(root_.get(), order, permutation, buffer, keys);
    if (!announce)
        return;
    QModelIndexList after;
    after.reserve(before.size());
    // The nodes stay where they are in memory and only their row numbers change, so each old index
    // still leads to its node and from there to the new position.
    for (const QModelIndex& index : before)
        after.append(indexOf(nodeOf(index), index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

void TreeGridModel::sortChildren(Node* parent, const TreeGridOrder& order, std::vector<int>& permutation,
                                 std::vector<int>& buffer, std::vector<TreeGridSortKey>& keys)
{
    auto& children = parent->children;
    if (children.size() > 1) {
        keys.clear();
        keys.reserve(children.size());
        // Keys are made once per row, so comparisons work on keys alone, and the row is prepared
        // first because the key may use prepared values.
        for (const auto& child : children)
            keys.push_back(order.key(*prepared(child)));
        permutation.resize(children.size());
        std::iota(permutation.begin(), permutation.end(), 0);
        mergeSort(permutation, buffer,
                  [&](int a, int b) { return order.compare(keys[std::size_t(a)], keys[std::size_t(b)]); });
        // Built with the allocator of children, as swapping vectors with unequal allocators is
        // undefined.
        std::pmr::vector<Node*> sorted(children.get_allocator());
        sorted.reserve(children.size());
        for (int position : permutation)
            sorted.push_back(children[std::size_t(position)]);
        children.swap(sorted);
        renumber(parent, 0);
    }
    // This level is finished with the shared vectors by now, so the recursion can reuse them.
    for (Node* child : children)
        if (!child->children.empty())
            sortChildren(child, order, permutation, buffer, keys);
}

QModelIndex TreeGridModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* owner = nodeOf(parent);
    if (row < 0 || row >= reportedRows(owner) || column < 0 || column >= int(columns_.size()))
        return {};
    return createIndex(row, column, owner->children[std::size_t(row)]);
}

QModelIndex TreeGridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* owner = nodeOf(child)->parent;
    return owner == root_.get() ? QModelIndex() : createIndex(owner->row, 0, owner);
}

int TreeGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : reportedRows(nodeOf(parent));
}

int TreeGridModel::columnCount(const QModelIndex&) const { return int(columns_.size()); }

bool TreeGridModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant TreeGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = preparedNodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        if (displayText_)
            return displayText_(*node, index.column());
        return index.column() == checkColumn_ ? QString() : node->cell(index.column());
    case TagRole:
        return node->tag;
    case ImageIndexRole:
        return node->imageIndex;
    case StateIndexRole:
        return node->stateIndex;
    default:
        return {};
    }
}

QVariant TreeGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return columnCaption(section);
    if (role == Qt::DecorationRole && !headerImage(section).isNull())
        return headerImage(section);
    return {};
}

Qt::ItemFlags TreeGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Callers that must not act on the root have to test the index themselves.
TreeGridModel::Node* TreeGridModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

TreeGridModel::Node* TreeGridModel::preparedNodeOf(const QModelIndex& index) const
{
    return prepared(nodeOf(index));
}

TreeGridModel::Node* TreeGridModel::prepared(Node* node) const
{
    if (prepare_ && !node->prepared && !node->placeholder && node != root_.get()) {
        // Marked first: a preparation that reads its own row through the grid finds it done.
        node->prepared = true;
        prepare_(*node);
    }
    return node;
}

QModelIndex TreeGridModel::indexOf(const Node* node, int column) const
{
    if (!node || node == root_.get())
        return {};
    return createIndex(node->row, column, const_cast<Node*>(node));
}

QModelIndex TreeGridModel::addTaggedRow(Node* parent, qint64 tag, TreeGridCells&& cells)
{
    // The pointer into tags_ is filled before anything else is added there, since another
    // insertion could move the entries.
    Node** place = claimTag(tag);
    if (!place)
        return {};
    Node* node = newNode();
    node->tag = tag;
    node->cells = std::move(cells);
    *place = node;
    return insertNode(parent, node);
}

// One lookup finds the tag taken or makes its place: a fill of many rows spends much of its time
// in the index of tags.
TreeGridModel::Node** TreeGridModel::claimTag(qint64 tag)
{
    if (tag != PlaceholderTag) {
        const qsizetype tagsBefore = tags_.size();
        // operator[] adds an empty entry for an unknown tag, so growth of the hash proves the tag
        // was free.
        Node*& place = tags_[tag];
        if (tags_.size() > tagsBefore)
            return &place;
    }
    qCWarning(lcTreeGrid) << "The tag" << tag << "is taken; the row is not added";
    return nullptr;
}

TreeGridModel::Node* TreeGridModel::newNode()
{
    // The pool is passed on to the node, so its children list also lives there and goes with the
    // release in clear().
    return std::pmr::polymorphic_allocator<Node>(&rows_).new_object<Node>(&rows_);
}

void TreeGridModel::destroyRows(std::vector<Node*> rows, bool giveBack)
{
    std::pmr::polymorphic_allocator<Node> memory(&rows_);
    while (!rows.empty()) {
        Node* node = rows.back();
        rows.pop_back();
        // The children are noted before their parent is destroyed. giveBack returns each node's
        // memory to the pool; otherwise only destructors run and the caller drops the pool as a
        // whole.
        rows.insert(rows.end(), node->children.begin(), node->children.end());
        if (giveBack)
            memory.delete_object(node);
        else
            std::destroy_at(node);
    }
}

QModelIndex TreeGridModel::insertNode(Node* parent, Node* node)
{
    node->parent = parent;
    node->row = int(parent->children.size());
    // Nothing is recorded during a reset, nor under a parent the views do not know yet, whose
    // children become known along with it.
    const bool quiet = batchResetting_ || (batchDepth_ > 0 && !announced(parent));
    if (quiet) {
        parent->children.push_back(node);
    } else if (batchDepth_ > 0) {
        // Only the first new row is noted. Adding rows 3 to 6 to a parent with three rows stores
        // 3; it reports 3 rows until the flush announces 3 to 6.
        if (!pendingFrom_.contains(parent))
            pendingFrom_.insert(parent, node->row);
        parent->children.push_back(node);
    } else {
        beginInsertRows(indexOf(parent), node->row, node->row);
        parent->children.push_back(node);
        endInsertRows();
    }
    const TreeGridCheckCounts before = counts_;
    count(node, 1);
    noteCounts(before);
    return indexOf(node);
}

void TreeGridModel::forgetSubtree(Node* node)
{
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        count(current, -1);
        if (current->hidden)
            --hiddenRows_;
        if (!current->placeholder)
            tags_.remove(current->tag);
        pendingFrom_.remove(current);
        pending.insert(pending.end(), current->children.begin(), current->children.end());
    }
}

void TreeGridModel::renumber(Node* parent, int from)
{
    for (std::size_t row = std::size_t(from); row < parent->children.size(); ++row)
        parent->children[row]->row = int(row);
}

void TreeGridModel::changeCell(Node* node, int column, const QString& text)
{
    recount(node, [&] {
        if (node->cells.size() <= column)
            node->cells.resize(column + 1);
        node->cells[column] = text;
    });
}

quint8 TreeGridModel::checkFlags(Node* node) const
{
    if (node->placeholder || checkColumn_ < 0 || node->cellView(checkColumn_) != kChecked)
        return 0;
    // Asked only for checked rows, and after preparation, since the kind may depend on prepared
    // values.
    const TreeGridCheckKind kind = checkKind_ ? checkKind_(*prepared(node)) : TreeGridCheckKind{};
    return quint8(kCounted | (kind.container ? kContainer : 0) | (kind.document ? kDocument : 0));
}

void TreeGridModel::count(Node* node, int sign)
{
    // Subtracts what the row added, not what checkFlags would say now, so the totals stay right
    // even if its kind has changed. Clearing counted makes a second subtraction do nothing.
    const quint8 flags = sign > 0 ? checkFlags(node) : node->counted;
    node->counted = sign > 0 ? flags : 0;
    if (!(flags & kCounted))
        return;
    counts_.rows += sign;
    (flags & kContainer ? counts_.containers : counts_.records) += sign;
    if (flags & kDocument)
        counts_.documents += sign;
}

void TreeGridModel::recount(Node* node, const std::function<void()>& change)
{
    count(node, -1);
    change();
    count(node, 1);
}

void TreeGridModel::noteCounts(const TreeGridCheckCounts& before)
{
    if (before == counts_)
        return;
    if (batchDepth_ > 0)
        batchCountsChanged_ = true;
    else
        Q_EMIT checkCountsChanged();
}

void TreeGridModel::cellChanged(Node* node, int column)
{
    if (batchDepth_ > 0) {
        batchCellsChanged_ = true;
        return;
    }
    const int last = int(columns_.size()) - 1;
    if (last < 0)
        return;
    const QModelIndex first = indexOf(node, column < 0 ? 0 : column);
    Q_EMIT dataChanged(first, column < 0 ? indexOf(node, last) : first);
}

void TreeGridModel::announceAllChanged()
{
    const int rows = rowCount();
    if (rows > 0 && !columns_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, int(columns_.size()) - 1));
}

int TreeGridModel::reportedRows(const Node* node) const
{
    // A parent with pending rows still reports its old count, which keeps the views' picture
    // consistent until beginInsertRows.
    if (!pendingFrom_.isEmpty()) {
        const auto it = pendingFrom_.constFind(node);
        if (it != pendingFrom_.constEnd())
            return it.value();
    }
    return int(node->children.size());
}

bool TreeGridModel::announced(const Node* node) const
{
    // A row is unknown to the views if it, or an ancestor, lies beyond its parent's reported rows.
    for (const Node* current = node; current != root_.get(); current = current->parent)
        if (current->row >= reportedRows(current->parent))
            return false;
    return true;
}

void TreeGridModel::flushPendingRows()
{
    // A copy of the keys, because entries are removed in the loop and slots may change the hash; a
    // vanished entry is skipped.
    const QList<const Node*> parents = pendingFrom_.keys();
    for (const Node* parent : parents) {
        const auto it = pendingFrom_.constFind(parent);
        if (it == pendingFrom_.constEnd())
            continue;
        const int first = it.value();
        beginInsertRows(indexOf(parent), first, int(parent->children.size()) - 1);
        // Removing the entry raises the reported count, and it has to happen between the two
        // calls, as Qt expects the old count before and the new one after.
        pendingFrom_.remove(parent);
        endInsertRows();
    }
}
