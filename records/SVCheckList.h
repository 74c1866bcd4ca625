#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QModelIndex;
class QWidget;
class TSVCC;
class TreeGridView;

// One check list of an editor window: a grid whose column 0 is the check column, its popup and
// its keys. The popup holds the list's add and remove commands when it has them, then Select All,
// Deselect All and Invert Selection, then Customize Columns when it has a column chooser; Ctrl+N
// adds and Del removes. Remove takes the checked rows from the last to the first, or else the
// focused row, and is offered only when there is one or the other.
class TSVCheckList : public QObject {
    Q_OBJECT

public:
    struct Commands {
        QString Add;         // "&Add Security Flag (Ctrl+N)"; empty: the list has no add or remove
        QString Remove;      // "&Remove Security Flag (Del)", the caption until the popup is prepared
        QString CountText;   // " Selected Security Flag": "&Remove 2 Selected Security Flags (Del)"
        QString SingleText;  // "&Remove Security Flag '": "&Remove Security Flag 'Health' (Del)"
        const char* Chooser = nullptr;  // the column chooser's name; none: no Customize Columns
    };
    // The add and remove commands of a list of things: "&Add Security Flag (Ctrl+N)" ...
    static Commands AddAndRemove(const QString& Thing, const char* Chooser = nullptr);

    // Columns after the check column; the numeric ones sort as numbers, the others as upper-cased
    // text (the check column always as a number).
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
