#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>

class TreeGridView;

// Tests drive modal windows from inside their loops: a timer polls until the window is in the
// awaited state, then acts. None of it measures time; the wait is a guard against a hang.

// The visible top-level window of that name opened last.
template <class T = QWidget>
T* VisibleWindow(const QString& name)
{
    T* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            found = qobject_cast<T*>(widget);
    }
    return found;
}

// Acts inside a modal loop once `ready` holds; after the guard time it records a failure and
// rejects every visible dialog, as it does after an act an assertion ended early, so that a
// fault cannot hang the test.
void WhenReady(std::function<bool()> ready, std::function<void()> act);

// Acts in the grid window of that name once its rows are there (its close button reads "&OK");
// closes the window afterwards when the act left it open.
void WhenGridLoaded(const QString& windowName, std::function<void(QWidget& window, TreeGridView& grid)> act);
