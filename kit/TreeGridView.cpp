/*
 * Draws a tree grid with a check column, turns clicks and keys into changes of its model, and
 * keeps the column layout in the registry. The view owns the model and the delegate: the model
 * holds cells, checks and hidden flags, and the delegate asks the view back for images, grid lines
 * and row height while it paints. Commands that check many rows start from the rows now shown;
 * changes to hidden rows come the other way, through the model's signals. The state key has to be
 * set before columns are restored or saved, otherwise both do nothing.
 */
#include "TreeGridView.h"

#include <algorithm>

#include "SVTKWRegistry.h"


#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Leaves its own pen and brush on the painter, so both callers draw the stroke last.
void DrawCheckStroke(QPainter& painter, const QPolygon& stroke)
{
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(stroke);
}

// A new QPixmap has undefined pixels until it is filled; the transparent fill lets the cell's
// background show around the drawing.
QPixmap BlankPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    return picture;
}

}  // namespace

QPixmap TreeGridCheckMark()
{
    QPixmap mark = BlankPicture();
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawCheckStroke(painter, QPolygon({QPoint(3, 8), QPoint(6, 12), QPoint(13, 4)}));
    return mark;
}

QPixmap TreeGridCheckBox(bool checked)
{
    QPixmap box = BlankPicture();
    QPainter painter(&box);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // An outline drawn with a one-pixel pen is one pixel larger than the size given: it runs from
    // 2 to 13 both ways, which leaves a two-pixel margin in the 16-pixel picture.
    painter.drawRect(2, 2, 11, 11);
    if (checked)
        DrawCheckStroke(painter, QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    return box;
}

// Paints the check column (white, with the check image centred on checked rows), the cell styles
// the grid's hook gives, and a cell's image at its left edge.
class TreeGridDelegate : public QStyledItemDelegate {
public:
    explicit TreeGridDelegate(TreeGridView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Check cells skip the base class entirely, so neither their text nor the selection colour
        // is drawn, and the cell style hook is not asked while they are painted.
        if (index.column() == view_->grid()->checkColumn()) {
            paintCheckCell(painter, option, index);
            paintGridLines(painter, option);
            return;
        }
        // The base class calls initStyleOption() below, which is where the cell's style gets in.
        // The image is drawn over the result, and the text is not moved aside for it.
        QStyledItemDelegate::paint(painter, option, index);
        const int image = view_->cellImage(index);
        // The hook may answer with an index the list does not have: with two images, both -1 and 2
        // draw nothing.
        if (image >= 0 && image < view_->images().size()) {
            const QPixmap& pixmap = view_->images().at(image);
            const QPoint at(option.rect.left() + 2, option.rect.top() + (option.rect.height() - pixmap.height()) / 2);
            painter->drawPixmap(at, pixmap);
        }
        // Last, so that neither the background nor the image covers the lines.
        paintGridLines(painter, option);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced. The width must stay the measured one, because
        // fitColumnsToContents() gets it from here through sizeHintForColumn().
        if (view_->uniformRowHeight() > 0)
            size.setHeight(view_->uniformRowHeight());
        return size;
    }

protected:
    // Runs for painting and for measuring alike, so a bold or larger font also widens the size
    // hint. A style field left unset keeps what the model and the view gave.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const TreeGridCellStyle style = view_->grid()->cellStyle(index);
        if (style.background)
            option->backgroundBrush = *style.background;
        if (style.foreground)
            option->palette = text_.With(option->palette, QPalette::Text, *style.foreground);
        // Works on the palette text_ may just have returned. That one keeps its cache key while
        // text_ reuses it, so both caches can hit for the same cell.
        if (style.selectedForeground)
            option->palette = selectedText_.With(option->palette, QPalette::HighlightedText, *style.selectedForeground);
        // A font changed for a cell loses the font engine its text is shaped with, which the next
        // text drawn then looks up again: only what a style asks for is changed.
        if (style.pointSize)
            option->font.setPointSize(*style.pointSize);
        if (style.bold)
            option->font.setBold(true);
        if (style.italic)
            option->font.setItalic(true);
        if (style.underline)
            option->font.setUnderline(true);
        if (style.strikeOut)
            option->font.setStrikeOut(true);
    }

private:
    // Only the pen is set back: saving and restoring the painter's whole state for two lines a
    // cell would cost more than the lines.
    void paintGridLines(QPainter* painter, const QStyleOptionViewItem& option) const
    {
        if (!view_->gridLines())
            return;
        const QPen pen = painter->pen();
        painter->setPen(option.palette.color(QPalette::Mid));
        // QRect's right() and bottom() are the last pixels inside: a cell 24 wide starting at x =
        // 0 gets its line at x = 23, within its own area and not in its neighbour's.
        const QLine lines[] = {{option.rect.topRight(), option.rect.bottomRight()},
                               {option.rect.bottomLeft(), option.rect.bottomRight()}};
        painter->drawLines(lines, 2);
        painter->setPen(pen);
    }

    // The palette a cell's text colour gives, kept for the next cell: the cells of a row, and most
    // rows, share their colours, and each palette made copies every brush of the view's.
    class ColouredPalette {
    public:
        // Remembers a single result, keyed by the base palette's cacheKey() and the colour. The
        // role is not part of the key, so one object must be used with one role only; hence the
        // separate members for normal and selected text.
        QPalette With(const QPalette& Base, QPalette::ColorRole Role, const QColor& Colour)
        {
            // made_ covers the first call, when the stored key and colour do not yet describe a
            // palette that was built.
            if (!made_ || Base.cacheKey() != baseKey_ || Colour != colour_) {
                made_ = true;
                baseKey_ = Base.cacheKey();
                colour_ = Colour;
                palette_ = Base;
                palette_.setColor(Role, Colour);
            }
            return palette_;
        }

    private:
        bool made_ = false;
        qint64 baseKey_ = 0;
        QColor colour_;
        QPalette palette_;
    };

    // Uses image 0 of the view's list as the mark and falls back to the style's own indicator when
    // the list is empty. An unchecked row stays a plain white cell in both cases.
    void paintCheckCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        painter->fillRect(option.rect, Qt::white);
        if (!view_->grid()->isChecked(index))
            return;
        if (!view_->images().isEmpty()) {
            const QPixmap& mark = view_->images().first();
            const QPoint at(option.rect.left() + (option.rect.width() - mark.width()) / 2,
                            option.rect.top() + (option.rect.height() - mark.height()) / 2);
            painter->drawPixmap(at, mark);
            return;
        }
        QStyleOptionViewItem check = option;
        // A square one pixel short of the smaller side at each end. For a cell 24 x 17 at the
        // origin, side is 15 and the centre is (11, 8), so the square starts at (4, 1) and ends at
        // (18, 15).
        const int side = std::min(option.rect.width(), option.rect.height()) - 2;
        check.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
        // Replaces the state instead of adding to it, so the row's selection, focus and hover do
        // not show in the indicator.
        check.state = QStyle::State_Enabled | QStyle::State_On;
        view_->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, view_);
    }

    TreeGridView* view_;
    // Mutable because initStyleOption() is const and still has to refill the caches.
    mutable ColouredPalette text_;
    mutable ColouredPalette selectedText_;
};

TreeGridView::TreeGridView(QWidget* parent) : QTreeView(parent), grid_(new TreeGridModel(this))
{
    setModel(grid_);
    setItemDelegate(new TreeGridDelegate(this));
    // The tree then measures one row and takes its height for the others, so a row cannot be
    // taller than the rest through its font or image.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TreeGridView::sortByHeader);
    // The hidden flag lives in the model, but QTreeView keeps its own record of hidden rows; these
    // two connections carry single changes and complete resets across.
    connect(grid_, &TreeGridModel::rowHiddenChanged, this,
            [this](const QModelIndex& index, bool hidden) { setRowHidden(index.row(), index.parent(), hidden); });
    connect(grid_, &TreeGridModel::hiddenRowsReset, this, [this] { applyHiddenRows({}); });
}

int TreeGridView::addCheckColumn()
{
    // Has to come first: it fills images_, from which the header image is taken below.
    styleAsCheckList();
    const int column = grid_->addColumn(QString());
    grid_->setCheckColumn(column);
    grid_->setHeaderImage(column, images_.at(0));
    setStoredColumnWidth(column, 24);
    // Captures the column by value, since the hook is called long after this function has
    // returned.
    grid_->setCellStyle([column](const TreeGridRow&, int cell, TreeGridCellStyle& style) {
        if (cell == column)
            style.background = Qt::white;
    });
    return column;
}

// Replaces the image list and the cell image hook, so a window that wants its own must set them
// after this call.
void TreeGridView::styleAsCheckList()
{
    constexpr int kRowHeight = 17;
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeight(kRowHeight);
    setGridLines(true);
    showSelectionWithoutFocus();
    header()->setSectionsMovable(true);
    setImages({TreeGridCheckMark(), TreeGridCheckBox(false)});
    // 0 is the position of the check mark in the list set above, not a truth value.
    setCellImage([](const TreeGridRow& row, int column) { return column == 0 && row.cell(0) == u"1" ? 0 : -1; });
}

void TreeGridView::setImages(const QList<QPixmap>& images)
{
    images_ = images;
    viewport()->update();
}

void TreeGridView::setGridLines(bool on)
{
    gridLines_ = on;
    viewport()->update();
}

void TreeGridView::setUniformRowHeight(int height)
{
    uniformRowHeight_ = height;
    // Cached row heights are measured again only after a layout change.
    scheduleDelayedItemsLayout();
}

// Qt draws a view without the focus from the palette's Inactive group, so the two highlight
// colours are copied there from the Active group.
void TreeGridView::showSelectionWithoutFocus()
{
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

void TreeGridView::setCellImage(std::function<int(const TreeGridRow&, int)> image) { cellImage_ = std::move(image); }

void TreeGridView::setSortOrder(std::function<TreeGridOrder(int, int)> order) { sortOrder_ = std::move(order); }

// Columns must be hidden through here and not by setColumnHidden() alone: showing one takes its
// width from hiddenWidths_, and take() gives 0 for a column that was never entered.
void TreeGridView::setColumnVisible(int column, bool visible)
{
    if (visible == isColumnVisible(column))
        return;
    // Read before hiding, because a hidden section reports a width of 0.
    if (!visible)
        hiddenWidths_.insert(column, columnWidth(column));
    setColumnHidden(column, !visible);
    // take() also removes the entry, so the next hiding stores the width the user has set by then.
    if (visible)
        setColumnWidth(column, hiddenWidths_.take(column));
}

int TreeGridView::storedColumnWidth(int column) const
{
    return isColumnHidden(column) ? hiddenWidths_.value(column, header()->defaultSectionSize()) : columnWidth(column);
}

void TreeGridView::setStoredColumnWidth(int column, int width)
{
    if (isColumnHidden(column))
        hiddenWidths_.insert(column, width);
    else
        setColumnWidth(column, width);
}

void TreeGridView::fitColumnsToContents(int first, int maxWidth)
{
    for (int column = first; column < grid_->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        // With a widest cell of 80, a caption of 120 and a maxWidth of 100, the column becomes 100
        // wide.
        const int contents = std::max(sizeHintForColumn(column), header()->sectionSizeHint(column));
        setColumnWidth(column, std::min(contents, maxWidth));
    }
}

// An empty key switches the storage off: restoreColumns() then changes nothing and saveColumns()
// reports success.
void TreeGridView::setColumnStateKey(const QString& key, platform::RegistryRoot root)
{
    columnStateKey_ = key;
    columnStateRoot_ = root;
}

void TreeGridView::restoreColumns()
{
    if (columnStateKey_.isEmpty())
        return;
    // Gives -1 for a value that is missing or not a number. The callers accept only 0 and above,
    // so a negative stored value also leaves the column as it is.
    const auto number = [this](const QString& subKey, int column) {
        bool ok = false;
        const QString text = TKWRegGetValueString(columnStateRoot_, columnStateKey_ + u'\\' + subKey,
                                                  QString::number(column));
        const int value = text.trimmed().toInt(&ok);
        return ok ? value : -1;
    };
    const int columns = grid_->columnCount();
    // From the last column down, so that each move lands where the earlier ones left room. Fixed
    // columns keep the place, visibility and width their window gives them.
    for (int column = columns - 1; column >= 0; --column) {
        if (grid_->isFixedColumn(column))
            continue;
        // The visual index is looked up anew for each column because earlier moves have shifted
        // it. A position beyond the grid is cut back: 7 in a grid of five columns becomes 4.
        const int position = number(QStringLiteral("CO"), column);
        if (position >= 0)
            header()->moveSection(header()->visualIndex(column), std::min(position, columns - 1));
        // A column with no stored value is shown; any text other than "1" hides it.
        const QString visible =
            TKWRegGetValueString(columnStateRoot_, columnStateKey_ + QStringLiteral("\\V"), QString::number(column));
        setColumnVisible(column, visible.isEmpty() || visible == QStringLiteral("1"));
        // For a column just hidden, setStoredColumnWidth() keeps the width aside until the column
        // is shown again.
        const int width = number(QStringLiteral("W"), column);
        if (width >= 0)
            setStoredColumnWidth(column, width);
    }
}

bool TreeGridView::saveColumns()
{
    if (columnStateKey_.isEmpty())
        return true;
    bool saved = true;
    // Lives until the function returns, so the writes of the whole loop fall within it.
    const platform::Registry::Batch batch;
    for (int column = 0; column < grid_->columnCount(); ++column) {
        if (grid_->isFixedColumn(column))
            continue;
        // &= on bools does not short-circuit: the write on the right is still made after an
        // earlier one has failed.
        saved &= writeColumnValue(QStringLiteral("CO"), column, QString::number(header()->visualIndex(column)));
        saved &= writeColumnValue(QStringLiteral("V"), column,
                                  isColumnVisible(column) ? QStringLiteral("1") : QStringLiteral("0"));
        // Not columnWidth(), which is 0 for a hidden column; restoreColumns() would accept that 0
        // as a width.
        saved &= writeColumnValue(QStringLiteral("W"), column, QString::number(storedColumnWidth(column)));
    }
    return saved;
}

bool TreeGridView::writeColumnValue(const QString& subKey, int column, const QString& value)
{
    return TKWRegSaveSetting(columnStateRoot_, columnStateKey_ + u'\\' + subKey, QString::number(column), value);
}

QModelIndexList TreeGridView::shownRows() const
{
    QModelIndexList rows;
    collectShownRows({}, rows);
    return rows;
}

// Adds each row before its children, which gives the order on screen. The indexes are those of
// column 0, and checkCellClicked() relies on that when it looks a row up in the list.
void TreeGridView::collectShownRows(const QModelIndex& parent, QModelIndexList& rows) const
{
    const int count = grid_->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = grid_->index(row, 0, parent);
        // Skipping a hidden row skips its children too, even if it is expanded.
        if (isRowHidden(row, parent) || grid_->isPlaceholder(index))
            continue;
        rows.append(index);
        if (isExpanded(index))
            collectShownRows(index, rows);
    }
}

void TreeGridView::setRowCheckable(std::function<bool(const TreeGridRow&)> checkable)
{
    rowCheckable_ = std::move(checkable);
}

bool TreeGridView::isRowCheckable(const QModelIndex& row) const
{
    return !rowCheckable_ || rowCheckable_(grid_->row(row));
}

QModelIndexList TreeGridView::checkableRows(const QModelIndexList& rows) const
{
    if (!rowCheckable_)
        return rows;
    QModelIndexList checkable;
    for (const QModelIndex& row : rows) {
        if (isRowCheckable(row))
            checkable.append(row);
    }
    return checkable;
}

// Works on top-level rows and puts back only those. With rows A B C D, C current and a delta of
// -1, the new order is A C B D and row 1 becomes current. A move past either end does nothing.
void TreeGridView::moveCurrentRow(int delta)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.parent().isValid())
        return;
    const int from = current.row();
    const int to = from + delta;
    if (to < 0 || to >= grid_->rowCount())
        return;
    // The grid has no move: the rows come back in their new order with their cells and images.
    QList<TreeGridRow> rows;
    for (int row = 0; row < grid_->rowCount(); ++row)
        rows.append(grid_->row(grid_->index(row, 0)));
    // The list holds copies of the rows, which is what lets it outlive the clear() that follows.
    rows.move(from, to);
    grid_->clear();
    grid_->beginBatch();
    for (const TreeGridRow& row : std::as_const(rows)) {
        const QModelIndex added = grid_->addRow({}, row.tag, row.cells);
        grid_->setImageIndex(added, row.imageIndex);
        grid_->setStateIndex(added, row.stateIndex);
    }
    grid_->endBatch();
    // current dates from before clear(); only the column number stored in it is still used.
    setCurrentIndex(grid_->index(to, current.column()));
}

// Like the two commands below, this leaves rows that are hidden or inside collapsed parents as
// they were.
void TreeGridView::selectAllChecks() { grid_->setChecked(checkableRows(shownRows()), true); }

// Not narrowed to checkable rows, so a check on a row that may not be changed by hand can still be
// cleared.
void TreeGridView::deselectAllChecks() { grid_->setChecked(shownRows(), false); }

void TreeGridView::invertChecks() { grid_->invertChecked(checkableRows(shownRows())); }

void TreeGridView::keyPressEvent(QKeyEvent* event)
{
    // An exact comparison: Ctrl+Shift+A is not taken here and goes to QTreeView.
    const bool control = event->modifiers() == Qt::ControlModifier;
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        // Space on a row that may not be checked is still consumed, so the base class does not act
        // on it either.
        if (isRowCheckable(currentIndex().siblingAtColumn(0)))
            grid_->toggleChecked(currentIndex());
    } else if (control && event->key() == Qt::Key_A) {
        selectAllChecks();
    } else if (control && event->key() == Qt::Key_E) {
        deselectAllChecks();
    } else if (control && event->key() == Qt::Key_I) {
        invertChecks();
    } else {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A right press only makes the row under it current, so that the popup sent on release refers to
// that row. Over empty space the current row stays.
void TreeGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TreeGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The check belongs to the row, so the column 0 index is passed on, the form shownRows() also
    // returns. The base class still gets the left release afterwards.
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == grid_->checkColumn())
        checkCellClicked(index.siblingAtColumn(0), event->modifiers());
    if (event->button() == Qt::RightButton) {
        Q_EMIT popupRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

// With the anchor at shown row 2 and a Shift+click on row 6, mid(3, 3) checks rows 3, 4 and 5, and
// row 6 is then toggled like after a plain click. Rows that may not be checked return early and so
// never become the anchor.
void TreeGridView::checkCellClicked(const QModelIndex& row, Qt::KeyboardModifiers modifiers)
{
    if (!isRowCheckable(row))
        return;
    if (shiftClickChecksRange_ && modifiers.testFlag(Qt::ShiftModifier)) {
        const QModelIndexList rows = shownRows();
        // An anchor row that was removed, hidden or collapsed away is not found and gives -1; the
        // click then toggles just its own row.
        const qsizetype anchor = checkAnchor_.isValid() ? rows.indexOf(QModelIndex(checkAnchor_)) : -1;
        const qsizetype clicked = rows.indexOf(row);
        if (anchor >= 0 && anchor < clicked)
            grid_->setChecked(checkableRows(rows.mid(anchor + 1, clicked - anchor - 1)), true);
    } else if (shiftClickChecksRange_) {
        checkAnchor_ = row;
    }
    grid_->toggleChecked(row);
}

void TreeGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse asks for the popup on the button's release; only the menu key arrives here.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    // Without a current row the menu opens at the top left corner of the view.
    QPoint corner = viewport()->rect().topLeft();
    if (currentIndex().isValid()) {
        // Columns can be moved and scrolled, so the leftmost one on screen need not be column 0.
        // logicalIndexAt() gives -1 where there is no section, which max() turns into 0.
        const int firstShown = header()->logicalIndexAt(0);
        corner = visualRect(currentIndex().siblingAtColumn(std::max(firstShown, 0))).topLeft();
    }
    Q_EMIT popupRequested(viewport()->mapToGlobal(corner));
    event->accept();
}

void TreeGridView::sortByHeader(int column)
{
    // Flips the direction the model holds for this column, so this must be called exactly once per
    // click.
    const int direction = grid_->flipSortDirection(column);
    grid_->sort(sortOrder_ ? sortOrder_(column, direction) : TreeGridTextOrder(column, direction == -1));
    // Sent after the sort, so receivers already see the rows in their new order.
    Q_EMIT columnSorted(column);
}

// Brings QTreeView's hidden rows in line with the model's flags for a whole subtree. It also goes
// into hidden and collapsed rows, so their children are right once they come into view.
void TreeGridView::applyHiddenRows(const QModelIndex& parent)
{
    const int count = grid_->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = grid_->index(row, 0, parent);
        const bool hidden = grid_->isRowHidden(index);
        // Rows that already agree are left alone, which spares the tree needless layout work.
        if (hidden != isRowHidden(row, parent))
            setRowHidden(row, parent, hidden);
        if (grid_->hasChildren(index))
            applyHiddenRows(index);
    }
}

int TreeGridView::cellImage(const QModelIndex& index) const
{
    return cellImage_ ? cellImage_(grid_->row(index), index.column()) : -1;
}
