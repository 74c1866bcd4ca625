/*
 * Gives objects number handles and posts messages through them, so a caller needs no pointer to an
 * object that may die meanwhile. The free functions pass on to one registry, which keeps a map in
 * each direction under a single mutex. An entry is made on the first ask for a handle and taken
 * out by the object's destroyed signal.
 */
#include "WindowHandles.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

namespace platform {

namespace {

class HandleRegistry {
public:
    WindowHandle handleOf(QObject* object)
    {
        QMutexLocker lock(&mutex_);
        if (const auto known = handles_.constFind(object); known != handles_.cend())
            return *known;
        const WindowHandle handle = nextHandle_++;
        handles_.insert(object, handle);
        objects_.insert(handle, object);
        // Direct, so the handle is gone before the object is: a post racing the destruction
        // either lands before Qt clears the object's queued events or finds no object.
        QObject::connect(object, &QObject::destroyed, [this, handle] { forget(handle); });
        return handle;
    }

    QObject* objectOf(WindowHandle handle)
    {
        QMutexLocker lock(&mutex_);
        return objects_.value(handle, nullptr);
    }

    bool post(WindowHandle handle, quint32 message, qintptr wParam, qintptr lParam)
    {
        // Held until the event is queued: forget needs the same mutex, so an object found here
        // cannot finish dying before postEvent returns. Qt owns the event from then on.
        QMutexLocker lock(&mutex_);
        QObject* object = objects_.value(handle, nullptr);
        if (object == nullptr)
            return false;
        QCoreApplication::postEvent(object, new WindowMessageEvent(message, wParam, lParam));
        return true;
    }

private:
    void forget(WindowHandle handle)
    {
        QMutexLocker lock(&mutex_);
        // Both maps lose the entry under one lock, so neither direction finds what the other has
        // forgotten. The pointer serves only as a key here, because the object is already being
        // destroyed.
        handles_.remove(objects_.take(handle));
    }

    QMutex mutex_;
    QHash<WindowHandle, QObject*> objects_;
    QHash<QObject*, WindowHandle> handles_;
    // Counts up from 1 and is never set back, which keeps 0 free for "no object".
    WindowHandle nextHandle_ = 1;
};

// Never destroyed: objects that outlive main() still tell it when they die.
HandleRegistry& registry()
{
    static auto* instance = new HandleRegistry;
    return *instance;
}

}  // namespace

WindowMessageEvent::WindowMessageEvent(quint32 message, qintptr wParam, qintptr lParam)
    : QEvent(eventType())
    , message_(message)
    , wParam_(wParam)
    , lParam_(lParam)
{
}

QEvent::Type WindowMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowHandle handleOf(QObject* object)
{
    return object == nullptr ? 0 : registry().handleOf(object);
}

QObject* objectOf(WindowHandle handle)
{
    return registry().objectOf(handle);
}

bool postMessage(WindowHandle handle, quint32 message, qintptr wParam, qintptr lParam)
{
    return registry().post(handle, message, wParam, lParam);
}

}  // namespace platform
