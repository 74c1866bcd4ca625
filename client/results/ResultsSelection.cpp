/*
 * Works out which rows a popup command acts on and reads IDs and texts from them. The choice is
 * made once in the constructor, and the accessors then read the view's grid, so an object serves
 * one command and must not outlive a change of the tree's rows.
 */
#include "ResultsSelection.h"

#include "ResultsTree.h"

#include "SVEntryForm.h"
#include "TreeGridView.h"

namespace {

bool IsOfKind(const TreeGridModel& Grid, const QModelIndex& Row, TResultsRowKind Kind)
{
    // A placeholder is neither record nor container; without this test it would pass as a
    // container.
    if (Grid.isPlaceholder(Row))
        return false;
    return IsRecordRow(Grid.row(Row)) == (Kind == TResultsRowKind::Record);
}

}  // namespace

// The current cell may be in any column; column 0 stands for its row.
QModelIndex SelectedResultsRow(const TreeGridView& View)
{
    const QModelIndex current = View.currentIndex();
    if (!current.isValid() || View.grid()->isPlaceholder(current.siblingAtColumn(0)))
        return {};
    return current.siblingAtColumn(0);
}

TResultsSelection::TResultsSelection(const TreeGridView& View, TResultsRowKind Kind)
    : view_(View), kind_(Kind), selected_(SelectedResultsRow(View))
{
    const TreeGridModel& grid = *View.grid();
    for (const QModelIndex& row : View.shownRows()) {
        if (grid.isChecked(row) && IsOfKind(grid, row, Kind))
            checked_.append(row);
    }
    rows_ = checked_;
    // The fallback does not look at the kind: the caller must know that the selected row suits the
    // command.
    if (rows_.isEmpty() && selected_.isValid())
        rows_.append(selected_);
}

QStringList TResultsSelection::IDs() const
{
    const TreeGridModel& grid = *view_.grid();
    // Container tags are shifted so they cannot meet record tags; a tag of offset + 7 gives "7".
    const qint64 offset = kind_ == TResultsRowKind::Container ? kContainerTagOffset : 0;
    QStringList ids;
    for (const QModelIndex& row : rows_)
        ids.append(QString::number(grid.tag(row) - offset));
    return ids;
}

QString TResultsSelection::Title() const
{
    return selected_.isValid() ? view_.grid()->cell(selected_, ResultsColumn::Title) : QString();
}

QString TResultsSelection::ID() const
{
    return selected_.isValid() ? view_.grid()->cell(selected_, ResultsColumn::ID) : QString();
}

QStringList TypeCellItems(const QString& Cell)
{
    constexpr int kItems = 6;
    constexpr int kFlags = 4;
    QStringList items = SplitTypeCell(Cell);
    while (items.size() < kItems)
        items.append(QString());
    QString& flags = items[kTypeCellFontFlags];
    // Pads on the right and never shortens: "01" becomes "0100", a missing item "0000".
    flags = flags.leftJustified(kFlags, u'0');
    return items;
}
