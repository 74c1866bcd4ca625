/*
 * Supplies check lists as free functions over a TreeGridView and keeps no state of its own:
 * checks, focus and tags are read from the view whenever they are needed. Make builds the list,
 * and OnKeys, OnPopup and AddItem attach the caller's callbacks to it. TargetTags decides which
 * rows a command acts on, and SetRemoveCaption describes that same choice in the menu. Once a
 * reply names the removed records, RemoveRowsByTag takes their rows out.
 */
#include "MDTCheckList.h"

#include "TreeGridView.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>

#include <algorithm>

namespace MDTCheckList {

namespace {

constexpr int kCheckColumnWidth = 24;

// Consumes Del and Ctrl+N when a callback is set for them and passes every other event on. The
// list it watches is also its parent, so the filter is deleted with the list.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* Parent, std::function<void()> Remove, std::function<void()> Add)
        : QObject(Parent), remove_(std::move(Remove)), add_(std::move(Add))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        const auto* key = static_cast<QKeyEvent*>(Event);
        // An empty callback tests false, which leaves the key to the list. Modifiers must match
        // exactly, so Shift+Del is not taken as Del.
        if (remove_ && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            remove_();
            return true;
        }
        if (add_ && key->key() == Qt::Key_N && key->modifiers() == Qt::ControlModifier) {
            add_();
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> remove_;
    std::function<void()> add_;
};

}  // namespace

TreeGridView* Make(QWidget* Parent, const char* Name, const QList<Column>& Columns, HeaderSort Sort)
{
    auto* list = new TreeGridView(Parent);
    list->setObjectName(QString::fromLatin1(Name));
    TreeGridModel* grid = list->grid();
    // The check column has to be added first to become column 0; the first entry of Columns then
    // becomes column 1.
    list->setStoredColumnWidth(list->addCheckColumn(), kCheckColumnWidth);
    for (const Column& column : Columns)
        list->setStoredColumnWidth(grid->addColumn(column.Caption), column.Width);
    list->setSortOrder([](int column, int direction) {
        return column == 0 ? TreeGridNumberOrder(column, direction == -1) : TreeGridTextOrder(column, direction == -1);
    });
    // The sort order stays set, but without clickable sections the user cannot start a sort from
    // the header.
    if (Sort == HeaderSort::Never)
        list->header()->setSectionsClickable(false);
    return list;
}

void OnKeys(TreeGridView* List, std::function<void()> Remove, std::function<void()> Add)
{
    List->installEventFilter(new KeyFilter(List, std::move(Remove), std::move(Add)));
}

void OnPopup(TreeGridView* List, QMenu* Menu, std::function<void()> Prepare)
{
    // With the menu as context, the connection ends when either the list or the menu is destroyed,
    // so the captured menu pointer is not used after that.
    QObject::connect(List, &TreeGridView::popupRequested, Menu, [Menu, Prepare = std::move(Prepare)](const QPoint& at) {
        Prepare();
        Menu->popup(at);
    });
}

QAction* AddItem(QMenu* Menu, const char* Name, const QString& Caption, std::function<void()> Click)
{
    QAction* item = Menu->addAction(Caption);
    item->setObjectName(QString::fromLatin1(Name));
    // The wrapper drops the checked flag that triggered carries, since Click takes no argument.
    QObject::connect(item, &QAction::triggered, Menu, [Click = std::move(Click)] { Click(); });
    return item;
}

void AddSelectionItems(QMenu* Menu, TreeGridView* List)
{
    Menu->addSeparator();
    // The list's name is the prefix of the item names, so it must be set before this call. A list
    // named "Docs" gets "DocsSelectAll", which keeps the items of several lists apart.
    const QString name = List->objectName();
    const auto add = [&](const char* item, const QString& caption, const QPixmap& image, void (TreeGridView::*run)()) {
        QAction* action = Menu->addAction(QIcon(image), caption);
        action->setObjectName(name + QLatin1String(item));
        QObject::connect(action, &QAction::triggered, List, run);
    };
    add("SelectAll", QStringLiteral("&Select All (Ctrl+A)"), TreeGridCheckBox(true), &TreeGridView::selectAllChecks);
    add("DeselectAll", QStringLiteral("D&eselect All (Ctrl+E)"), TreeGridCheckBox(false),
        &TreeGridView::deselectAllChecks);
    add("InvertSelection", QStringLiteral("&Invert Selection (Ctrl+I)"), TreeGridCheckMark(),
        &TreeGridView::invertChecks);
}

QList<qint64> CheckedTags(const TreeGridView* List, Walk Order)
{
    QList<qint64> tags;
    const TreeGridModel* grid = List->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        if (grid->isChecked(index))
            tags.append(grid->tag(index));
    }
    // Rows are always collected from the top and turned round afterwards: tags 7, 9, 12 become 12,
    // 9, 7.
    if (Order == Walk::LastToFirst)
        std::reverse(tags.begin(), tags.end());
    return tags;
}

QList<qint64> TargetTags(const TreeGridView* List, Walk Order)
{
    QList<qint64> tags = CheckedTags(List, Order);
    // Checks win over focus: the focused row counts only when no row is checked. Testing for focus
    // first keeps FocusedTag from being asked without a current row.
    if (tags.isEmpty() && HasFocusedRow(List))
        tags.append(FocusedTag(List));
    return tags;
}

QStringList IDTexts(const QList<qint64>& Tags)
{
    QStringList texts;
    for (qint64 tag : Tags)
        texts.append(QString::number(tag));
    return texts;
}

int CheckedCount(const TreeGridView* List)
{
    return List->grid()->checkCounts().rows;
}

bool HasFocusedRow(const TreeGridView* List)
{
    return List->currentIndex().isValid();
}

QString FocusedCell(const TreeGridView* List, int Column)
{
    return HasFocusedRow(List) ? List->grid()->cell(List->currentIndex(), Column) : QString();
}

// Passes the current index on untested, so callers check HasFocusedRow first.
qint64 FocusedTag(const TreeGridView* List)
{
    return List->grid()->tag(List->currentIndex());
}

QString Ending(qint64 Count, const QString& Singular, const QString& Plural)
{
    // Zero takes the plural, as does every count other than 1.
    return Count == 1 ? Singular : Plural;
}

void SetRemoveCaption(QAction* Item, const TreeGridView* List, int NameColumn, const RemoveCaption& Caption)
{
    const int checked = CheckedCount(List);
    // With three rows checked, "&Delete ", " Selected Record Workflow" and the plural ending "s"
    // give "&Delete 3 Selected Record Workflows (Del)".
    if (checked > 0)
        Item->setText(Caption.Many + QString::number(checked) + Caption.Noun +
                      Ending(checked, Caption.SingularEnding, Caption.PluralEnding) + QStringLiteral(" (Del)"));
    else
        Item->setText(Caption.One + QStringLiteral(" ") + Quoted(FocusedCell(List, NameColumn)) +
                      QStringLiteral(" (Del)"));
    // With neither checks nor focus the text above quotes an empty name, which is never seen
    // because the item is hidden.
    Item->setVisible(checked > 0 || HasFocusedRow(List));
}

void RemoveRowsByTag(TreeGridView* List, const QStringList& Tags)
{
    TreeGridModel* grid = List->grid();
    grid->beginBatch();
    for (const QString& tag : Tags) {
        bool ok = false;
        const qint64 value = tag.trimmed().toLongLong(&ok);
        // A line that is not a number gives an invalid index instead of a search for tag 0. Each
        // lookup happens after the previous removal, so no index goes stale as rows move up.
        if (const QModelIndex row = ok ? grid->find(value) : QModelIndex(); row.isValid())
            grid->removeRow(row);
    }
    grid->endBatch();
}

void Empty(TreeGridView* List)
{
    List->grid()->clear();
}

QString Quoted(const QString& Text)
{
    return QStringLiteral("'") + Text + QStringLiteral("'");
}

}  // namespace MDTCheckList
