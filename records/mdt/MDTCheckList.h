#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QAction;
class QMenu;
class QWidget;
class TreeGridView;

// The check lists of the MDT editor's tabs and of the Ravelbook window: a tree-grid whose column 0
// is the 24-pixel check column, the commands that act on the checked rows or else on the focused
// row, the remove captions that name them, and the keys Del and Ctrl+N. Space, Ctrl+A, Ctrl+E,
// Ctrl+I and the popup key are the tree-grid's own.
namespace MDTCheckList {

struct Column {
    QString Caption;
    int Width = 0;
};

enum class HeaderSort { Sorts, Never };

// A flat check list with the named columns after the check column; a header click sorts once by
// the column, ascending first (the check column numerically, the others by text), unless Never.
TreeGridView* Make(QWidget* Parent, const char* Name, const QList<Column>& Columns,
                   HeaderSort Sort = HeaderSort::Sorts);

// Del runs Remove, Ctrl+N runs Add, while the list has the focus; either may be empty.
void OnKeys(TreeGridView* List, std::function<void()> Remove, std::function<void()> Add);

// The popup opens where the list asks for it, after Prepare has set its items.
void OnPopup(TreeGridView* List, QMenu* Menu, std::function<void()> Prepare);

// A named popup item that runs Click.
QAction* AddItem(QMenu* Menu, const char* Name, const QString& Caption, std::function<void()> Click);
// The separator and the three selection items on the list's checks.
void AddSelectionItems(QMenu* Menu, TreeGridView* List);

// The tags of the checked rows, in list order or from the last row to the first.
enum class Walk { FirstToLast, LastToFirst };
QList<qint64> CheckedTags(const TreeGridView* List, Walk Order);
// What a command acts on: the checked rows, else the focused row, else nothing.
QList<qint64> TargetTags(const TreeGridView* List, Walk Order);
int CheckedCount(const TreeGridView* List);
// Tags as the lines of a request.
QStringList IDTexts(const QList<qint64>& Tags);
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

// Removes the rows whose tags the reply lines name, as one batch; unknown tags are skipped.
void RemoveRowsByTag(TreeGridView* List, const QStringList& Tags);
// Empties the list (its checked count with it).
void Empty(TreeGridView* List);

QString Quoted(const QString& Text);

}  // namespace MDTCheckList
