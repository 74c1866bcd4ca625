#pragma once

#include "TreeGrid.h"

#include "Registry.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QTreeView>

#include <functional>

// 16 x 16 pictures for check columns and their menus: the bare check mark, and a box with or
// without it.
QPixmap TreeGridCheckMark();
QPixmap TreeGridCheckBox(bool checked);

// The tree-grid window over a TreeGridModel of its own: the check column's painting and toggling,
// the selection commands, sorting by header clicks, right-click selection, and the column order,
// visibility and widths kept in the registry.
class TreeGridView : public QTreeView {
    Q_OBJECT

public:
    explicit TreeGridView(QWidget* parent = nullptr);

    TreeGridModel* grid() const { return grid_; }

    // The look of a list of server rows with a check column: flat rows 17 pixels high with grid
    // lines, whole rows selected and shown so without the focus, movable columns, the images of the
    // check mark and the empty box, and the check mark drawn in column 0 of a row whose cell 0 is
    // "1".
    void styleAsCheckList();
    // That look with the check column added: an empty title, the check mark in its header, 24
    // pixels wide, always white (the grid's cell style is set for it); returns its index.
    int addCheckColumn();

    // The image list: image 0 is the check mark of checked rows.
    void setImages(const QList<QPixmap>& images);
    const QList<QPixmap>& images() const { return images_; }
    // The image drawn 2 pixels from a cell's left edge, vertically centred; -1 for none.
    void setCellImage(std::function<int(const TreeGridRow&, int column)> image);
    // The image the cell shows, as its paint asks for it: the hook's answer, -1 without one.
    int cellImage(const QModelIndex& index) const;

    // Thin lines along the right and bottom edges of every cell. Off by default.
    void setGridLines(bool on);
    bool gridLines() const { return gridLines_; }
    // Every row this many pixels high; 0 (the default) leaves it to the style.
    void setUniformRowHeight(int height);
    int uniformRowHeight() const { return uniformRowHeight_; }
    // Selected rows keep their highlight while another window or control has the focus.
    void showSelectionWithoutFocus();

    // With it on, a Shift+click in the check column first checks every shown checkable row between
    // the row of the last plain click there (the anchor) and the clicked row, when the anchor lies
    // above; it never unchecks them and leaves the anchor where it was. Off by default.
    void setShiftClickChecksRange(bool on) { shiftClickChecksRange_ = on; }

    // Which rows a click in the check column, Space, Select All and Invert may change; Deselect
    // All still clears every row. Every row by default.
    void setRowCheckable(std::function<bool(const TreeGridRow&)> checkable);

    // Moves the current top-level row one place up (-1) or down (1) with its cells and check, and
    // keeps it current: the spin buttons of the ordered lists.
    void moveCurrentRow(int delta);

    // The order a header click sorts by, given the column's new direction (-1 after the first
    // click, then 1, -1, ...). Without it a click sorts by text, ascending on -1.
    void setSortOrder(std::function<TreeGridOrder(int column, int direction)> order);

    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const { return !isColumnHidden(column); }
    // The width the column has, or will have again when shown.
    int storedColumnWidth(int column) const;
    void setStoredColumnWidth(int column, int width);
    // Each shown column from `first` on as wide as its widest cell or its caption, whichever is
    // wider, but no wider than maxWidth.
    void fitColumnsToContents(int first, int maxWidth);

    // Column order, visibility and width live under `key` in the sub-keys "CO", "V" and "W", one
    // value per column named by its data index.
    void setColumnStateKey(const QString& key, platform::RegistryRoot root = platform::RegistryRoot::CurrentUser);
    void restoreColumns();
    // Every value that cannot be written is reported in its own box and the rest are still
    // written; false when any failed.
    bool saveColumns();

    // The rows the window shows, top to bottom: rows inside collapsed parents and hidden rows are
    // not among them, nor are placeholders.
    QModelIndexList shownRows() const;

public Q_SLOTS:
    void selectAllChecks();
    void deselectAllChecks();
    void invertChecks();

Q_SIGNALS:
    // A right-button release over the rows, or the menu key: where the popup menu belongs.
    void popupRequested(const QPoint& globalPosition);
    // A header click sorted the rows by this column.
    void columnSorted(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TreeGridDelegate;

    void checkCellClicked(const QModelIndex& row, Qt::KeyboardModifiers modifiers);
    void sortByHeader(int column);
    void applyHiddenRows(const QModelIndex& parent);
    void collectShownRows(const QModelIndex& parent, QModelIndexList& rows) const;
    QModelIndexList checkableRows(const QModelIndexList& rows) const;
    bool isRowCheckable(const QModelIndex& row) const;
    bool writeColumnValue(const QString& subKey, int column, const QString& value);

    TreeGridModel* grid_;
    QList<QPixmap> images_;
    std::function<int(const TreeGridRow&, int)> cellImage_;
    std::function<TreeGridOrder(int, int)> sortOrder_;
    std::function<bool(const TreeGridRow&)> rowCheckable_;
    QHash<int, int> hiddenWidths_;
    bool shiftClickChecksRange_ = false;
    bool gridLines_ = false;
    int uniformRowHeight_ = 0;
    QPersistentModelIndex checkAnchor_;
    QString columnStateKey_;
    platform::RegistryRoot columnStateRoot_ = platform::RegistryRoot::CurrentUser;
};
