/*
 * Makes a window active at once and reads focus from the window's own record.
 */
#include "Activation.h"

#include <QApplication>
#include <QWidget>

bool ActivateNow(QWidget& Window)
{
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&Window);
    return QApplication::activeWindow() == Window.window();
}

bool HoldsFocus(const QWidget& Widget)
{
    const QWidget* target = &Widget;
    // A proxy may have its own proxy, so follow them to the last.
    while (target->focusProxy())
        target = target->focusProxy();
    return Widget.window()->focusWidget() == target;
}
