/*
 * Chains the widgets that accept Tab behind First, each part before its descendants; the last one
 * linked carries over to the next part, so the chain has no gaps.
 */
#include "SVTKWTabOrder.h"

#include <QWidget>

void TKWFollowInTabOrder(QWidget* First, const QList<QWidget*>& Parts)
{
    QWidget* previous = First;
    for (QWidget* part : Parts) {
        QList<QWidget*> controls = part->findChildren<QWidget*>();
        controls.prepend(part);
        for (QWidget* control : controls) {
            // A list's drop-down is a window of its own.
            if (!(control->focusPolicy() & Qt::TabFocus) || control->window() != part->window())
                continue;
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}
