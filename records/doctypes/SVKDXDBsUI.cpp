/*
 * Shows the database names of a comma-text reply in a single sortable column.
 */
#include "SVKDXDBsUI.h"

#include "CommaText.h"
#include "SVKDXDBs.h"
#include "TreeGridView.h"

TSVKDXDBsUIFrm::TSVKDXDBsUIFrm() : TSVPickerUIFrm(KDXDBFamily())
{
    FTV->setRootIsDecorated(false);
    TreeGridModel* grid = FTV->grid();
    grid->addColumn(QStringLiteral("Name"));
    // The style is set for each cell, so the background is white whatever the row's state.
    grid->setCellStyle([](const TreeGridRow&, int, TreeGridCellStyle& style) { style.background = Qt::white; });
    // The first click on the name shows Z to A.
    FTV->setSortOrder([](int, int direction) { return TreeGridTextOrder(0, direction == 1); });
}

bool TSVKDXDBsUIFrm::FillFromReply(const QString& ResponseText, int)
{
    TreeGridModel* grid = FTV->grid();
    // Clearing comes before the test for an empty reply, so an empty list removes the old names
    // too.
    grid->clear();
    if (!IsEmptyListReply(ResponseText)) {
        grid->beginBatch();
        for (const QString& name : ReadCommaText(ResponseText))
            grid->addRowWithNewTag({}, {name});
        grid->endBatch();
    }
    return true;
}
