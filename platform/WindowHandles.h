#pragma once

#include <QEvent>
#include <QtGlobal>

class QObject;

// A window message posted to a window of the same process: the object behind the handle receives
// a WindowMessageEvent from its own thread's event loop (in customEvent, or event()).
namespace platform {

// 0 and -1 are never the handle of a live object, so callers keep -1 (or 0) for "no window".
// A handle is never given out twice, so a stale one can reach no later object.
using WindowHandle = qintptr;

class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(quint32 message, qintptr wParam, qintptr lParam);

    static QEvent::Type eventType();

    quint32 message() const { return message_; }
    qintptr wParam() const { return wParam_; }
    qintptr lParam() const { return lParam_; }

private:
    quint32 message_;
    qintptr wParam_;
    qintptr lParam_;
};

// The object's handle, given on the first ask and kept for the object's life; 0 for no object.
// Safe from any thread.
WindowHandle handleOf(QObject* object);

// The object behind a handle, or nullptr when there is none (any more). The pointer is only safe
// to use on the object's own thread.
QObject* objectOf(WindowHandle handle);

// Posts the message to the object behind the handle; false when the handle names no live object.
// Safe from any thread: the event is queued before the object can finish dying, and Qt drops the
// queued events of a deleted object.
bool postMessage(WindowHandle handle, quint32 message, qintptr wParam, qintptr lParam);

}  // namespace platform
