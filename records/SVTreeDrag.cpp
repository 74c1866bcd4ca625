/*
 * Follows the left button over a tree's viewport through two flags: a press that onPress_ accepts
 * arms the drag, a long enough move starts it, and the release ends it and calls onDrop_. Presses
 * pass on to the tree, so selecting works as usual.
 */
#include "SVTreeDrag.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace {

// A drag starts once the mouse has moved this far with the button held.
constexpr int kDragThreshold = 12;

}  // namespace

TSVTreeDrag::TSVTreeDrag(QAbstractItemView* Tree, PressHandler OnPress, DropHandler OnDrop)
    : QObject(Tree), tree_(Tree), onPress_(std::move(OnPress)), onDrop_(std::move(OnDrop))
{
    // An item view receives its mouse events on the viewport, so a filter on the tree itself would
    // miss them.
    tree_->viewport()->installEventFilter(this);
}

void TSVTreeDrag::End()
{
    armed_ = false;
    dragging_ = false;
}

// True when the event belongs to a running drag.
bool TSVTreeDrag::eventFilter(QObject* Watched, QEvent* Event)
{
    const auto type = Event->type();
    if (Watched != tree_->viewport() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QObject::eventFilter(Watched, Event);
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    const QPoint where = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton && !dragging_) {
            // Each new press overwrites the flag, which a plain click leaves set.
            armed_ = onPress_(tree_->indexAt(where), mouse->modifiers());
            pressPosition_ = where;
        }
        return false;
    }
    if (type == QEvent::MouseMove) {
        // The distance is the sum of both directions: 7 across and 5 down make 12 and start the
        // drag.
        if (armed_ && (mouse->buttons() & Qt::LeftButton) && !dragging_ &&
            (where - pressPosition_).manhattanLength() >= kDragThreshold)
            dragging_ = true;
        return dragging_;
    }
    if (mouse->button() != Qt::LeftButton || !dragging_)
        return false;
    // The flags are cleared first, so the drop handler runs with no drag in progress.
    End();
    onDrop_(tree_->indexAt(where));
    return true;
}
