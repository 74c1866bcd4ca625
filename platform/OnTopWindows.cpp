#include "OnTopWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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

class OnTopWindowsFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const QEvent::Type type = Event->type();
        if ((type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) && Watched->isWidgetType())
            StepDownWhileBlocked(*static_cast<QWidget*>(Watched), type == QEvent::WindowBlocked);
        return false;
    }
};

}  // namespace

void KeepModalWindowsAboveOnTopWindows()
{
    // The application owns the filter; a later application object gets a filter of its own.
    static QPointer<QObject> filter;
    if (filter)
        return;
    QCoreApplication* application = QCoreApplication::instance();
    Q_ASSERT(application != nullptr);
    filter = new OnTopWindowsFilter(application);
    application->installEventFilter(filter);
}

}  // namespace platform
