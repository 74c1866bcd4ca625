/*
 * Shows containers as a tree that fetches each level when it is first opened. Expanding a node
 * with a placeholder sends a request under that node's ID, and FillFromReply uses the ID to hang
 * the rows below the right node; ID 0 rebuilds the top level. A double click and Enter both press
 * CloseBtn, so a node is taken the same way by mouse, key or button.
 */
#include "SVContainersUI.h"

#include "CommaText.h"
#include "SVContainers.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QFileIconProvider>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// These two are positions in the list ShellFolderIcons returns and must keep its order.
constexpr int kClosedIcon = 0;
constexpr int kOpenIcon = 1;

QList<QPixmap> ShellFolderIcons()
{
    const QIcon closed = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    // Where the icon theme has no open folder, the closed one serves for both states.
    const QIcon open = QIcon::fromTheme(QStringLiteral("folder-open"), closed);
    return {closed.pixmap(16, 16), open.pixmap(16, 16)};
}

// A row holds ID, name, child count and a second number that is only shown.
void FillNode(TreeGridModel& grid, const QModelIndex& node, const ListReplyRow& fields)
{
    const int children = fields.value(2).toInt();
    // State and image index merely store the two numbers for the caption, as in "Name (3, 7)"; the
    // picture comes from the cell image callback.
    grid.setStateIndex(node, children);
    grid.setImageIndex(node, fields.value(3).toInt());
    // The placeholder gives the node something to expand before its children are known; without it
    // they could never be asked for.
    if (children > 0)
        grid.addPlaceholder(node);
}

}  // namespace

TSVContainersUIFrm::TSVContainersUIFrm() : TSVPickerUIFrm(ContainerFamily())
{
    FTV->setRootIsDecorated(true);
    TreeGridModel* grid = FTV->grid();
    grid->addColumn(QString());
    grid->setDisplayText([](const TreeGridRow& row, int) {
        // The blanks leave room for the folder icon drawn over them.
        return QStringLiteral("     ") + row.cell(0) + QStringLiteral(" (") + QString::number(row.stateIndex) +
               QStringLiteral(", ") + QString::number(row.imageIndex) + QStringLiteral(")");
    });
    FTV->setImages(ShellFolderIcons());
    FTV->setCellImage([this](const TreeGridRow& row, int) {
        // The callback receives the row, not its index, so the node is found again by its tag.
        return FTV->isExpanded(FTV->grid()->find(row.tag)) ? kOpenIcon : kClosedIcon;
    });
    FTV->setSortOrder([](int, int direction) { return TreeGridTextOrder(0, direction == 1); });
    FTV->installEventFilter(this);
    connect(FTV, &QTreeView::expanded, this, &TSVContainersUIFrm::FTVExpanded);
    connect(FTV, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            CloseBtn->click();
    });
}

void TSVContainersUIFrm::FTVExpanded(const QModelIndex& node)
{
    TreeGridModel* grid = FTV->grid();
    // Opening a node that has no placeholder, for instance a second time after loading, sends no
    // request.
    if (!grid->hasPlaceholder(node))
        return;
    const qint64 tag = grid->tag(node);
    TP->ID = int(tag);
    TP->PostParams = {QString::number(tag)};
    TP->Server.Method = Family().MethodEnum;
    TP->GetData();
}

bool TSVContainersUIFrm::FillFromReply(const QString& ResponseText, int ID)
{
    // Tested before the clearing below, so an empty reply leaves the rows already shown in place.
    if (IsEmptyListReply(ResponseText))
        return false;
    TreeGridModel* grid = FTV->grid();
    if (ID == 0)
        grid->clear();
    const QModelIndex parent = ID == 0 ? QModelIndex() : grid->find(ID);
    grid->beginBatch();
    for (const ListReplyRow& fields : ReadListReply(ResponseText)) {
        const qint64 tag = fields.value(0).toLongLong();
        const QStringList cells{fields.value(1).toString()};
        const QModelIndex node =
            parent.isValid() ? grid->addExpansionRow(parent, tag, cells) : grid->addRow({}, tag, cells);
        // A row the grid did not add has no valid index and gets neither numbers nor placeholder.
        if (node.isValid())
            FillNode(*grid, node, fields);
    }
    grid->endBatch();
    return true;
}

bool TSVContainersUIFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTV && event->type() == QEvent::KeyPress)
        return TreeKeyPress(static_cast<QKeyEvent*>(event));
    return TSVPickerUIFrm::eventFilter(watched, event);
}

bool TSVContainersUIFrm::TreeKeyPress(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    // Enter is used up even while the button is disabled, so it reaches neither the tree nor the
    // dialog's default button.
    if (CloseBtn->isEnabled())
        CloseBtn->click();
    return true;
}
