/*
 * Collects the picked rows as copies of tag and cells, going through the grid's top-level rows in
 * model order.
 */
#include "SVList.h"

#include "TreeGridView.h"

QList<TSVChosenRow> ChosenRows(const TreeGridView* Items, bool AllowSeveral)
{
    QList<TSVChosenRow> chosen;
    if (!Items)
        return chosen;
    const TreeGridModel* grid = Items->grid();
    if (AllowSeveral) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QModelIndex index = grid->index(row, 0);
            if (grid->isChecked(index))
                chosen.append({grid->tag(index), grid->row(index).cells});
        }
    }
    // Without AllowSeveral the checks are ignored and just the focused row counts.
    const QModelIndex focused = Items->currentIndex();
    if (chosen.isEmpty() && focused.isValid())
        chosen.append({grid->tag(focused), grid->row(focused).cells});
    return chosen;
}
