/*
 * Builds grids with a check column and works on the rows the user checked, mostly falling back to
 * the focused row when none is. The free functions keep no state: they read and change the list
 * handed to them and mostly name rows by numeric tag. TSVCheckList puts them together for a form,
 * with keys, popup menu and an optional column chooser. Del and the remove item both end in
 * RemoveCommand, Ctrl+N and the add item in AddCommand, so setting one of these changes both ways
 * in. Column 0 holds the check, so data columns count from 1.
 */
#include "SVCheckList.h"

#include "SVGridForm.h"
#include "SVRecordFamily.h"
#include "SVRecordWire.h"

#include "SVCC.h"
#include "SVSpinButton.h"
#include "SVTKWText.h"
#include "TreeGridView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace SVCheckList {

namespace {

// Turns Del and Ctrl+N on the watched list into calls. A key whose callback is empty passes on to
// the list as if there were no filter.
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
        // The modifiers must match exactly, so Shift+Del or Ctrl+Del is not taken for a removal.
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

// NumericColumns counts as the grid does, with the check column as 0: the first entry of Columns
// is 1.
TreeGridView* Make(QWidget* Parent, const char* Name, const QList<Column>& Columns, HeaderSort Sort,
                   const QList<int>& NumericColumns)
{
    auto* list = new TreeGridView(Parent);
    list->setObjectName(QString::fromLatin1(Name));
    TreeGridModel* grid = list->grid();
    // Has to come before the loop, since the other functions here expect the check in column 0.
    list->addCheckColumn();
    for (const Column& column : Columns) {
        const int added = grid->addColumn(column.Caption);
        if (column.Width > 0)
            list->setStoredColumnWidth(added, column.Width);
    }
    // A column's direction is -1 after its first click, then 1, -1, ...
    const int ascendingDirection = Sort == HeaderSort::DescendingFirst ? 1 : -1;
    // Column 0 is compared as a number too, its cells being check values. With DescendingFirst the
    // first click gives -1, which is not the ascending direction 1, so the column sorts
    // descending; otherwise -1 itself means ascending.
    list->setSortOrder([NumericColumns, ascendingDirection](int column, int direction) {
        const bool ascending = direction == ascendingDirection;
        return column == 0 || NumericColumns.contains(column) ? TreeGridNumberOrder(column, ascending)
                                                             : TreeGridTextOrder(column, ascending);
    });
    if (Sort == HeaderSort::Never)
        list->header()->setSectionsClickable(false);
    return list;
}

// SpinName is read only when Spin is given; a null Spin makes a page with the list alone. The
// layout moves List under the new page, which then owns it.
QWidget* MakeListPage(QWidget* Parent, TreeGridView* List, TSVSpinButton* Spin, const char* SpinName)
{
    auto* page = new QWidget(Parent);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(List, 1);
    if (Spin) {
        *Spin = MakeSpinButton(List, page, QString::fromLatin1(SpinName));
        layout->addLayout(Spin->Layout);
    }
    return page;
}

void OnKeys(TreeGridView* List, std::function<void()> Remove, std::function<void()> Add)
{
    // The filter is a child of the list, so it lives exactly as long as the widget it watches.
    List->installEventFilter(new KeyFilter(List, std::move(Remove), std::move(Add)));
}

// Prepare runs before each opening, so captions can follow the current rows. It is called without
// a check and must not be empty.
void OnPopup(TreeGridView* List, QMenu* Menu, std::function<void()> Prepare)
{
    QObject::connect(List, &TreeGridView::popupRequested, Menu, [Menu, Prepare = std::move(Prepare)](const QPoint& at) {
        Prepare();
        Menu->popup(at);
    });
}

QAction* AddItem(QMenu* Menu, const char* Name, const QString& Caption, std::function<void()> Click)
{
    QAction* item = Menu->addAction(Caption);
    item->setObjectName(QString::fromLatin1(Name));
    // Menu owns the action and is also the connection's context, so Click is not called once the
    // menu is gone.
    QObject::connect(item, &QAction::triggered, Menu, [Click = std::move(Click)] { Click(); });
    return item;
}

void AddSelectionItems(QMenu* Menu, TreeGridView* List)
{
    // A menu without items of its own gets no separator at its top.
    if (!Menu->isEmpty())
        Menu->addSeparator();
    AddCheckCommands(Menu, List);
}

// Gives the tags by value, so the caller may remove rows while going through them.
QList<qint64> CheckedTags(const TreeGridView* List, Walk Order)
{
    QList<qint64> tags;
    const TreeGridModel* grid = List->grid();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QModelIndex index = grid->index(row, 0);
        if (grid->isChecked(index))
            tags.append(grid->tag(index));
    }
    if (Order == Walk::LastToFirst)
        std::reverse(tags.begin(), tags.end());
    return tags;
}

// Checked rows win over the focused one: with rows 2 and 5 checked and row 3 focused, row 3 is
// left out. The result is empty when nothing is checked or focused.
QList<qint64> TargetTags(const TreeGridView* List, Walk Order)
{
    QList<qint64> tags = CheckedTags(List, Order);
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

// The current index may lie in any column; this gives column 0 of the same row, or an invalid
// index without focus.
QModelIndex FocusedRow(const TreeGridView* List)
{
    const QModelIndex current = List->currentIndex();
    return current.isValid() ? List->grid()->index(current.row(), 0) : QModelIndex();
}

bool HasFocusedRow(const TreeGridView* List)
{
    return List->currentIndex().isValid();
}

QString FocusedCell(const TreeGridView* List, int Column)
{
    return HasFocusedRow(List) ? List->grid()->cell(List->currentIndex(), Column) : QString();
}

qint64 FocusedTag(const TreeGridView* List)
{
    return List->grid()->tag(List->currentIndex());
}

// Only exactly 1 takes the singular, so 0 takes the plural.
QString Ending(qint64 Count, const QString& Singular, const QString& Plural)
{
    return Count == 1 ? Singular : Plural;
}

// With Many "&Remove ", Noun " Selected Flag" and PluralEnding "s", three checked rows give
// "&Remove 3 Selected Flags (Del)". With none checked the caption names the focused row, and
// without a focused row the item is hidden.
void SetRemoveCaption(QAction* Item, const TreeGridView* List, int NameColumn, const RemoveCaption& Caption)
{
    const int checked = CheckedCount(List);
    if (checked > 0)
        Item->setText(Caption.Many + QString::number(checked) + Caption.Noun +
                      Ending(checked, Caption.SingularEnding, Caption.PluralEnding) + QStringLiteral(" (Del)"));
    else
        Item->setText(Caption.One + QStringLiteral(" ") + SingleQuoted(FocusedCell(List, NameColumn)) +
                      QStringLiteral(" (Del)"));
    Item->setVisible(checked > 0 || HasFocusedRow(List));
}

void RemoveTagged(TreeGridView* List, const QList<qint64>& Tags)
{
    TreeGridModel* grid = List->grid();
    grid->beginBatch();
    // Each tag is looked up anew, because a removal shifts the rows below it and would make
    // indexes collected beforehand wrong. A tag no longer in the list is skipped.
    for (qint64 tag : Tags) {
        if (const QModelIndex row = grid->find(tag); row.isValid())
            grid->removeRow(row);
    }
    grid->endBatch();
}

void RemoveRowsByTag(TreeGridView* List, const QStringList& Tags)
{
    QList<qint64> tags;
    for (const QString& tag : Tags) {
        bool ok = false;
        // Text that is not a whole number is skipped: " 12 " removes the row tagged 12, while ""
        // and "12a" remove nothing.
        const qint64 value = tag.trimmed().toLongLong(&ok);
        if (ok)
            tags.append(value);
    }
    RemoveTagged(List, tags);
}

void BoldUserFields(TreeGridView* List, int NameColumn)
{
    List->grid()->setCellStyle([NameColumn](const TreeGridRow& row, int column, TreeGridCellStyle& style) {
        // Assigns the flag for every cell instead of only switching it on, so a row whose tag is 0
        // or negative is plain.
        style.bold = column == NameColumn && row.tag > 0;
    });
}

void Empty(TreeGridView* List)
{
    List->grid()->clear();
}

}  // namespace SVCheckList

namespace {

// The first caption given to TSVCheckList lands here, right after the check column; the remove
// caption quotes this cell.
constexpr int kNameColumn = 1;

QList<SVCheckList::Column> PlainColumns(const QStringList& Captions)
{
    QList<SVCheckList::Column> columns;
    for (const QString& caption : Captions)
        columns.append({caption});
    return columns;
}

}  // namespace

// The key handlers and menu items look up RemoveCommand and AddCommand when they fire, so an owner
// may set or replace them after construction. Without an Add caption the menu gets neither item
// and RemoveCommand stays as the owner left it.
TSVCheckList::TSVCheckList(QWidget* Form, const char* GridName, const QStringList& Columns, const Commands& Commands,
                           const QList<int>& NumericColumns)
    : QObject(Form), form_(Form), commands_(Commands)
{
    FTV = SVCheckList::Make(Form, GridName, PlainColumns(Columns), SVCheckList::HeaderSort::DescendingFirst,
                            NumericColumns);
    // The list keeps Del and Ctrl+N whether or not its owner gave them a command.
    SVCheckList::OnKeys(
        FTV,
        [this] {
            if (RemoveCommand)
                RemoveCommand();
        },
        [this] {
            if (AddCommand)
                AddCommand();
        });
    // Qt asks the filter installed last first, so this object sees the keys before KeyFilter does.
    FTV->installEventFilter(this);

    PUM = new QMenu(Form);
    PUM->setObjectName(FTV->objectName() + QStringLiteral("PUM"));
    if (!Commands.Add.isEmpty()) {
        // Only removal has a default action; adding does nothing until the owner sets AddCommand.
        RemoveCommand = [this] { RemoveRows(); };
        Add = SVCheckList::AddItem(PUM, "Add", Commands.Add, [this] {
            if (AddCommand)
                AddCommand();
        });
        Remove = SVCheckList::AddItem(PUM, "Remove", Commands.Remove, [this] {
            if (RemoveCommand)
                RemoveCommand();
        });
    }
    SVCheckList::AddSelectionItems(PUM, FTV);
    if (Commands.Chooser) {
        CC = new TSVCC(Form);
        CC->setObjectName(QString::fromLatin1(Commands.Chooser));
        CC->FTV = FTV;
        PUM->addSeparator();
        PUM->addAction(QStringLiteral("C&ustomize Columns"), this, &TSVCheckList::CustomizeColumns)
            ->setObjectName(QStringLiteral("CustomizeColumns"));
    }
    // The flag is cleared as it is read, so one opening by key does not keep the next one by mouse
    // from being prepared.
    connect(FTV, &TreeGridView::popupRequested, this, [this](const QPoint& where) {
        // The menu key opens the menu as it was last prepared.
        if (!std::exchange(menuByKey_, false))
            UpdatePopup();
        PUM->popup(where);
    });
}

// For "Flag" the captions are "&Add Flag (Ctrl+N)" and "&Remove Flag (Del)"; the latter shows
// until UpdatePopup first replaces it.
TSVCheckList::Commands TSVCheckList::AddAndRemove(const QString& Thing, const char* Chooser)
{
    const QString remove = QStringLiteral("&Remove ");
    return {QStringLiteral("&Add ") + Thing + QStringLiteral(" (Ctrl+N)"), remove + Thing + QStringLiteral(" (Del)"),
            {remove, QStringLiteral(" Selected ") + Thing, QStringLiteral("s"), QString(), remove + Thing}, Chooser};
}

int TSVCheckList::CheckedCount() const
{
    return SVCheckList::CheckedCount(FTV);
}

QStringList TSVCheckList::Tags() const
{
    return ListTags(FTV);
}

void TSVCheckList::AppendRow(qint64 Tag, const QStringList& Cells)
{
    // The leading "0" is the unchecked state, which moves Cells[0] to column 1.
    FTV->grid()->addRow(QModelIndex(), Tag, QStringList{QStringLiteral("0")} + Cells);
}

QModelIndex TSVCheckList::FocusedRow() const
{
    return SVCheckList::FocusedRow(FTV);
}

// OnRemoving gets each row while it is still in the grid, so its cells and tag can be read.
// OnRemoved follows once after the last removal, and not at all when there was no row to take.
void TSVCheckList::RemoveRows()
{
    TreeGridModel* grid = FTV->grid();
    const auto take = [&](const QModelIndex& row) {
        if (OnRemoving)
            OnRemoving(row);
        grid->removeRow(row);
    };
    if (CheckedCount() == 0) {
        const QModelIndex focused = FocusedRow();
        if (!focused.isValid())
            return;
        take(focused);
    } else {
        // Goes from the last row up, so a removal shifts only rows already visited: with rows 1
        // and 3 checked, 3 goes first and 1 keeps its place. OnRemoving must not add or remove
        // rows itself.
        for (int row = grid->rowCount() - 1; row >= 0; --row)
            if (grid->isChecked(grid->index(row, 0)))
                take(grid->index(row, 0));
    }
    if (OnRemoved)
        OnRemoved();
}

// Needs CC, which exists only when a Chooser name was given, as does the menu item that leads
// here.
void TSVCheckList::CustomizeColumns()
{
    // Set at each call, so the key follows the object name the form has now, even if it was named
    // after this list was built.
    CC->UI.Settings.RegKeyPath = ApplicationKey(form_->objectName(), CC->objectName());
    CC->Show(true);
}

void TSVCheckList::UpdatePopup()
{
    // The owner's hook runs before the caption is built, so changes it makes to checks or focus
    // show in it.
    if (OnPopup)
        OnPopup();
    if (Remove)
        SVCheckList::SetRemoveCaption(Remove, FTV, kNameColumn, commands_.Caption);
}

bool TSVCheckList::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FTV)
        return QObject::eventFilter(Watched, Event);
    // Noted before the list handles the event, so that the popupRequested handler can tell the
    // menu key from the mouse.
    if (Event->type() == QEvent::ContextMenu)
        menuByKey_ = static_cast<QContextMenuEvent*>(Event)->reason() == QContextMenuEvent::Keyboard;
    if (Event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(Event);
    const bool enterOrEscape = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
    // True ends the key here, before KeyFilter and the list; other keys go on to both, so Del and
    // Ctrl+N still work.
    return KeepsEnterAndEscape && enterOrEscape;
}
