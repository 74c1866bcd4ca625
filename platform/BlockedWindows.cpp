#include "BlockedWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcBlockedWindows, "stavlin.blockedwindows")

namespace platform {

namespace {

// The widget's own flags keep what the window asks for, and only its native window's state
// changes: QWidget::setWindowFlag would hide the window (and end a dialog's modal loop), whereas
// QWindow::setFlag changes the shown window's state in place.
void StepDownWhileBlocked(QWidget& Widget, bool Blocked)
{
    QWindow* window = Widget.windowHandle();
    if (!Widget.isWindow() || window == nullptr || !Widget.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    window->setFlag(Qt::WindowStaysOnTopHint, !Blocked);
}

bool ModalToTheApplication(const QWindow& Window)
{
    return Window.isTopLevel() && Window.modality() == Qt::ApplicationModal;
}

// The X connection behind the window, or none on another platform. The offscreen platform gives
// the interface too, without a connection.
xcb_connection_t* X11ConnectionOf(const QWindow& Window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr && Window.handle() != nullptr ? x11->connection() : nullptr;
}

xcb_window_t RootOf(xcb_connection_t* Connection, xcb_window_t Window)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Window), nullptr);
    const xcb_window_t root = tree != nullptr ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    return root;
}

// EWMH: a window whose WM_TRANSIENT_FOR names the root window is transient for its whole window
// group, which every window of the application belongs to, and the window manager keeps it above
// each of them. Qt names the owner's window there, or the group leader for a window owned by none,
// and openbox takes neither for the group. Qt writes the property again each time it maps the
// window, so this is done after that.
void MakeTransientForTheApplication(QWindow& Window)
{
    xcb_connection_t* connection = X11ConnectionOf(Window);
    if (connection == nullptr || !Window.isVisible() || !ModalToTheApplication(Window))
        return;
    const auto window = xcb_window_t(Window.winId());
    const xcb_window_t root = RootOf(connection, window);
    xcb_generic_error_t* error = nullptr;
    if (root != XCB_WINDOW_NONE)
        error = xcb_request_check(connection, xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window,
                                                                          XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                                                                          32, 1, &root));
    if (root == XCB_WINDOW_NONE || error != nullptr)
        qCWarning(lcBlockedWindows) << "The X server did not make the modal window" << Window.title()
                                    << "transient for the application: a window it blocks can be raised above it";
    std::free(error);
}

// A window is told it shows before Qt maps it, and Qt writes its transient-for as it maps it.
void MakeTransientForTheApplicationOnceMapped(QWindow& Window)
{
    if (ModalToTheApplication(Window))
        QMetaObject::invokeMethod(&Window, [&Window] { MakeTransientForTheApplication(Window); }, Qt::QueuedConnection);
}

class BlockedWindowsFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const QEvent::Type type = Event->type();
        if ((type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) && Watched->isWidgetType())
            StepDownWhileBlocked(*static_cast<QWidget*>(Watched), type == QEvent::WindowBlocked);
        if (type == QEvent::Show && Watched->isWindowType())
            MakeTransientForTheApplicationOnceMapped(*static_cast<QWindow*>(Watched));
        return false;
    }
};

}  // namespace

void KeepModalWindowsAboveBlockedWindows()
{
    // The application owns the filter; a later application object gets a filter of its own.
    static QPointer<QObject> filter;
    if (filter)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    Q_ASSERT(application != nullptr);
    filter = new BlockedWindowsFilter(application);
    application->installEventFilter(filter);
}

}  // namespace platform
