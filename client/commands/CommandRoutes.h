#pragma once

#include <QHash>
#include <QLoggingCategory>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcCommands)

// What the latest preparation of the results popup left for the commands to act on. The commands
// read it and never work the rows out again: the preparation is where rights and row kinds are
// decided.
struct TPopupState {
    QPersistentModelIndex PopupNode;  // the row under the mouse; invalid when there was none
    QPoint PopupPoint;                // where the mouse was, in screen coordinates
    // The record row the document commands act on: the selected row after the preparation, or the
    // record a drop or a clipboard insert targets.
    QPersistentModelIndex CommandNode;
    // The container row that receives new records; invalid unless the popup row is a container.
    QPersistentModelIndex TargetNode;
    QString DroppedFile;
    QString ClipboardFile;  // an existing regular file named first on the clipboard, else ""
};

// Which feature unit carries out each item of the results popup and its drop menu, by the item's
// object name. Items run only through here: RunCommand prepares the popup first and refuses an
// item the preparation hid, so a key, a toolbar button, a double-click or the loop mode of a
// command cannot reach what the row, the checked rows or the rights do not allow.
class TCommandRoutes {
public:
    using THandler = std::function<void()>;

    void Route(const QString& Item, THandler Handler);
    bool HasRoute(const QString& Item) const;

    // Set by the results popup: prepares it as for the selected row, without showing it, and says
    // whether Item stayed visible and enabled.
    std::function<bool(const QString& Item)> PrepareFor;
    // Set by the results popup: pops the drop menu up at At for File aimed at the record row Record.
    std::function<void(const QModelIndex& Record, const QString& File, const QPoint& At)> ShowDropMenu;

    // The one way to run an item from anywhere but the shown menu itself. False, and logged, when
    // the preparation hides it or no unit carries it out.
    bool RunCommand(const QString& Item);
    // A click on an item of the menu as the preparation just showed it.
    bool Invoke(const QString& Item) const;

    TPopupState Popup;

private:
    QHash<QString, THandler> routes_;
};
