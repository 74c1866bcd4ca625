/*
 * Checks the integer handles that stand for QObjects: handleOf and objectOf map between the two,
 * and postMessage queues a WindowMessageEvent for the object behind a handle. Receiver notes each
 * such event with the thread it ran on, so the tests can tell queuing from delivery and see where
 * delivery happens.
 */
#include "WindowHandles.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using platform::handleOf;
using platform::objectOf;
using platform::postMessage;
using platform::WindowHandle;
using platform::WindowMessageEvent;

namespace {

struct ReceivedMessage {
    quint32 message;
    qintptr wParam;
    qintptr lParam;
    QThread* thread;
};

class Receiver : public QObject {
public:
    QList<ReceivedMessage> received;

protected:
    void customEvent(QEvent* event) override
    {
        // This check is what makes the static_cast below valid, as other custom events can arrive
        // here too.
        if (event->type() != WindowMessageEvent::eventType())
            return;
        const auto* message = static_cast<WindowMessageEvent*>(event);
        received.append({message->message(), message->wParam(), message->lParam(), QThread::currentThread()});
    }
};

}  // namespace

TEST(WindowHandlesTest, HandlesAreStablePerObjectAndNeverZeroOrMinusOne)
{
    Receiver first;
    Receiver second;
    const WindowHandle handle = handleOf(&first);

    EXPECT_NE(handle, 0);
    EXPECT_NE(handle, -1);
    EXPECT_EQ(handleOf(&first), handle);
    EXPECT_NE(handleOf(&second), handle);
    EXPECT_EQ(objectOf(handle), &first);
    EXPECT_EQ(handleOf(nullptr), 0);
    EXPECT_EQ(objectOf(0), nullptr);
    EXPECT_EQ(objectOf(-1), nullptr);
}

TEST(WindowHandlesTest, PostedMessageArrivesOnTheEventLoopWithItsValues)
{
    Receiver receiver;
    const WindowHandle handle = handleOf(&receiver);

    // A negative wParam and an lParam beyond 32 bits would show a lost sign or a cut-off value.
    ASSERT_TRUE(postMessage(handle, 1032, -7, qintptr(1) << 40));
    EXPECT_TRUE(receiver.received.isEmpty()) << "a posted message waits for the event loop";

    // Delivers the receiver's queued events at once, so no loop has to run.
    QCoreApplication::sendPostedEvents(&receiver);
    ASSERT_EQ(receiver.received.size(), 1);
    EXPECT_EQ(receiver.received[0].message, 1032u);
    EXPECT_EQ(receiver.received[0].wParam, -7);
    EXPECT_EQ(receiver.received[0].lParam, qintptr(1) << 40);
}

TEST(WindowHandlesTest, DestroyedObjectsHandleIsUnknownAndNotGivenAgain)
{
    auto receiver = std::make_unique<Receiver>();
    const WindowHandle handle = handleOf(receiver.get());
    receiver.reset();

    EXPECT_EQ(objectOf(handle), nullptr);
    EXPECT_FALSE(postMessage(handle, 1, 0, 0));
    EXPECT_FALSE(postMessage(0, 1, 0, 0));
    EXPECT_FALSE(postMessage(-1, 1, 0, 0));

    // It may get the memory just freed, so a handle made from the address alone could come up
    // again.
    Receiver successor;
    EXPECT_NE(handleOf(&successor), handle);
}

TEST(WindowHandlesTest, MessagePostedFromAnotherThreadArrivesOnTheObjectsThread)
{
    QThread ownerThread;
    Receiver receiver;
    receiver.moveToThread(&ownerThread);
    ownerThread.start();
    const WindowHandle handle = handleOf(&receiver);

    bool posted = false;
    std::thread poster([&] { posted = postMessage(handle, 42, 1, 2); });
    // The join makes posted readable here and puts the message in the queue before the quit.
    poster.join();
    // Quitting is queued behind the message, so the loop delivers it first.
    QMetaObject::invokeMethod(&receiver, [&ownerThread] { ownerThread.quit(); });
    // Once the thread has ended, received can be read from this one, and the receiver can be
    // destroyed here.
    ownerThread.wait();

    ASSERT_TRUE(posted);
    ASSERT_EQ(receiver.received.size(), 1);
    EXPECT_EQ(receiver.received[0].message, 42u);
    EXPECT_EQ(receiver.received[0].thread, &ownerThread);
}
