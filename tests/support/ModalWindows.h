#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>

class TreeGridView;

// Tests drive modal windows from inside their loops: a timer polls until the window is in the
// awaited state, then acts. None of it measures time; the wait is a guard against a hang.

// The visible top-level window of that name. Where several show (a form opened over another of its
// kind), the one on top of Qt's own stack of modal windows: the list of top-level widgets has no
// order, and the window system's stacking is what a loaded machine reorders.
template <class T = QWidget>
T* VisibleWindow(const QString& name)
{
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible() && (!found || widget == QApplication::activeModalWidget()))
            found = widget;
    }
    return qobject_cast<T*>(found);
}

// Acts inside a modal loop once `ready` holds; after the guard time it records a failure and
// rejects every visible dialog, as it does after an act an assertion ended early, so that a
// fault cannot hang the test.
void WhenReady(std::function<bool()> ready, std::function<void()> act);

// Acts in the grid window of that name once its rows are there (its close button reads "&OK");
// closes the window afterwards when the act left it open.
void WhenGridLoaded(const QString& windowName, std::function<void(QWidget& window, TreeGridView& grid)> act);
