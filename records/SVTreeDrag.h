#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>

#include <functional>

class QAbstractItemView;

// A row dragged within a tree by the tree's own mouse tracking: a left press on a row, a move of
// twelve pixels with the button held, a release over where it goes. No drag object is made, as
// the row never leaves its tree; while a drag runs the tree sees none of its mouse moves.
class TSVTreeDrag : public QObject {
    Q_OBJECT

public:
    // Whether the row under a left press (invalid: none) may be dragged, given the keys held.
    using PressHandler = std::function<bool(const QModelIndex& Row, Qt::KeyboardModifiers Modifiers)>;
    // The end of a drag over that row (invalid: below the last row).
    using DropHandler = std::function<void(const QModelIndex& Row)>;

    TSVTreeDrag(QAbstractItemView* Tree, PressHandler OnPress, DropHandler OnDrop);

    // Forgets the drag in progress: a double click or an expansion ends it.
    void End();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAbstractItemView* tree_;
    PressHandler onPress_;
    DropHandler onDrop_;
    QPoint pressPosition_;
    bool armed_ = false;
    bool dragging_ = false;
};
