#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QModelIndex;
class QWidget;
class TSVCC;
class TreeGridView;
struct TSVSpinButton;

// The check lists of the record windows: a tree-grid whose column 0 is the 24-pixel check column,
// the popup's selection items, the commands that act on the checked rows or else on the focused
// row, the remove captions that name them, and the keys Del and Ctrl+N. Space, Ctrl+A, Ctrl+E,
// Ctrl+I and the popup key are the tree-grid's own. The free functions are the pieces; TSVCheckList
// puts them together for a list whose popup is add, remove and the selection items.
namespace SVCheckList {

struct Column {
    QString Caption;
    int Width = 0;  // 0: the grid's default width
};

// What a header click does: sort once by the column, ascending or descending on the first click
// and turning on each further one, or nothing.
enum class HeaderSort { AscendingFirst, DescendingFirst, Never };

// A flat check list with the named columns after the check column. The check column and the
// NumericColumns sort as numbers, the others as upper-cased text.
TreeGridView* Make(QWidget* Parent, const char* Name, const QList<Column>& Columns,
                   HeaderSort Sort = HeaderSort::AscendingFirst, const QList<int>& NumericColumns = {});

// A page of its own for a list, which takes the page's width; with a Spin, the spin button that
// orders the list's rows stands beside it, its arrows named SpinName + "Up" and SpinName + "Down".
QWidget* MakeListPage(QWidget* Parent, TreeGridView* List, TSVSpinButton* Spin = nullptr,
                      const char* SpinName = nullptr);

// Del runs Remove, Ctrl+N runs Add, while the list has the focus; either may be empty, and then
// the key goes on as if the list had none.
void OnKeys(TreeGridView* List, std::function<void()> Remove, std::function<void()> Add);

// The popup opens where the list asks for it, after Prepare has set its items.
void OnPopup(TreeGridView* List, QMenu* Menu, std::function<void()> Prepare);

// A named popup item that runs Click.
QAction* AddItem(QMenu* Menu, const char* Name, const QString& Caption, std::function<void()> Click);
// A separator after the items before them, then Select All, Deselect All and Invert Selection on
// the list's checks.
void AddSelectionItems(QMenu* Menu, TreeGridView* List);

// The tags of the checked rows, in list order or from the last row to the first.
enum class Walk { FirstToLast, LastToFirst };
QList<qint64> CheckedTags(const TreeGridView* List, Walk Order);
// What a command acts on: the checked rows, else the focused row, else nothing.
QList<qint64> TargetTags(const TreeGridView* List, Walk Order);
int CheckedCount(const TreeGridView* List);
// Tags as the lines of a request.
QStringList IDTexts(const QList<qint64>& Tags);
// The focused row at column 0; invalid when none.
QModelIndex FocusedRow(const TreeGridView* List);
// The focused row's cell; empty without a focused row.
QString FocusedCell(const TreeGridView* List, int Column);
qint64 FocusedTag(const TreeGridView* List);
bool HasFocusedRow(const TreeGridView* List);

// The remove or delete item's caption: Many + count + Noun + plural + " (Del)" with checked rows,
// else One + " '" + focused name + "' (Del)"; hidden with neither. Plural is the ending after
// more than one ("s", "es", ...); One ends with the noun, Many with a blank.
struct RemoveCaption {
    QString Many;   // "&Delete "
    QString Noun;   // " Selected Record Workflow"
    QString PluralEnding;
    QString SingularEnding;
    QString One;    // "&Delete Record Workflow"
};
void SetRemoveCaption(QAction* Item, const TreeGridView* List, int NameColumn, const RemoveCaption& Caption);
// Count + noun ending: the ending for one, else the plural.
QString Ending(qint64 Count, const QString& Singular, const QString& Plural);

// A field list's user-defined fields (tag above 0) show their name in bold among the built-in
// ones. The list's cell style is replaced.
void BoldUserFields(TreeGridView* List, int NameColumn);

// Removes the rows of the tags as one batch; tags without a row are skipped.
void RemoveTagged(TreeGridView* List, const QList<qint64>& Tags);
// The same for the tags the reply lines name; lines that are no number are skipped.
void RemoveRowsByTag(TreeGridView* List, const QStringList& Tags);
// Empties the list (its checked count with it).
void Empty(TreeGridView* List);

}  // namespace SVCheckList

// One check list of an editor window whose popup holds the list's add and remove commands when it
// has them, then Select All, Deselect All and Invert Selection, then Customize Columns when it has
// a column chooser; Ctrl+N adds and Del removes. Remove takes the checked rows from the last to the
// first, or else the focused row, and is offered only when there is one or the other.
class TSVCheckList : public QObject {
    Q_OBJECT

public:
    struct Commands {
        QString Add;  // "&Add Security Flag (Ctrl+N)"; empty: the list has no add or remove
        QString Remove;  // "&Remove Security Flag (Del)", the caption until the popup is prepared
        SVCheckList::RemoveCaption Caption;  // "&Remove 2 Selected Security Flags (Del)", ...
        const char* Chooser = nullptr;  // the column chooser's name; none: no Customize Columns
    };
    // The add and remove commands of a list of things: "&Add Security Flag (Ctrl+N)" ...
    static Commands AddAndRemove(const QString& Thing, const char* Chooser = nullptr);

    // Columns after the check column; the numeric ones sort as numbers, the others as upper-cased
    // text (the check column always as a number); the first click on a header sorts descending.
    TSVCheckList(QWidget* Form, const char* GridName, const QStringList& Columns, const Commands& Commands,
                 const QList<int>& NumericColumns = {});

    TreeGridView* FTV;
    TSVCC* CC = nullptr;
    QMenu* PUM;
    QAction* Add = nullptr;
    QAction* Remove = nullptr;

    // What Ctrl+N and the add item do.
    std::function<void()> AddCommand;
    // What Del and the remove item do: RemoveRows for a list with add and remove commands,
    // nothing for the others, unless the owner says otherwise.
    std::function<void()> RemoveCommand;
    // Enter and Escape stay with the list rather than pressing the window's buttons.
    bool KeepsEnterAndEscape = false;
    // Told of each row before RemoveRows takes it away.
    std::function<void(const QModelIndex& Row)> OnRemoving;
    // After RemoveRows took its rows.
    std::function<void()> OnRemoved;
    // The popup is about to show: the owner sets up items of its own.
    std::function<void()> OnPopup;

    int CheckedCount() const;
    // The tags of the rows, in row order.
    QStringList Tags() const;
    void AppendRow(qint64 Tag, const QStringList& Cells);
    void RemoveRows();
    // The focused row at column 0; invalid when none.
    QModelIndex FocusedRow() const;
    // Shows the chooser modally with its settings under the form's key.
    void CustomizeColumns();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdatePopup();

    QWidget* form_;
    Commands commands_;
    bool menuByKey_ = false;
};
