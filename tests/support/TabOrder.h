#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

// Where Tab goes inside a window's part: the shown controls that take focus by Tab, in the order
// Tab visits them, and the first step that goes back against the reading order (up to an earlier
// row, or left within the same row), each control placed by where it stands inside Top.

inline QList<QWidget*> TabChain(QWidget* Top)
{
    QList<QWidget*> chain;
    for (QWidget* next = Top->nextInFocusChain(); next && next != Top; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && Top->isAncestorOf(next) && next->isVisibleTo(Top) &&
            !chain.contains(next))
            chain.append(next);
    }
    return chain;
}

// "" when every step reads on, else "<from> -> <to>" of the first step back.
inline QString TabStepBack(QWidget* Top)
{
    const QList<QWidget*> chain = TabChain(Top);
    const auto place = [Top](QWidget* Control) { return QRect(Control->mapTo(Top, QPoint(0, 0)), Control->size()); };
    for (qsizetype i = 1; i < chain.size(); ++i) {
        // A compound control hands Tab on to its own input first.
        if (chain[i - 1]->isAncestorOf(chain[i]))
            continue;
        const QRect from = place(chain[i - 1]);
        const QRect to = place(chain[i]);
        const bool sameRow = to.top() < from.bottom() && from.top() < to.bottom();
        const bool readsOn = sameRow ? to.left() > from.left() : to.top() > from.top();
        if (!readsOn)
            return chain[i - 1]->objectName() + QStringLiteral(" -> ") + chain[i]->objectName();
    }
    return {};
}
