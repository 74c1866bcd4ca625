#include "BlockedWindows.h"

#include <QDialog>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

bool OnTop(const QWidget& Window)
{
    return Window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// A window kept on top leaves the top while a modal window it does not own is up, whether it was
// shown before the modal window or while it was up, and goes back on top once it closes; the
// widget keeps asking for the top all along. An ordinary window is never put on top. The test
// program's start installed the behaviour, as the programs' start does.
TEST(BlockedWindows, AWindowKeptOnTopLeavesTheTopWhileAModalWindowBlocksIt)
{
    QWidget before(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QWidget ordinary;
    QWidget during(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QDialog modal;
    modal.setModal(true);
    for (QWidget* window : {&before, &ordinary}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    EXPECT_TRUE(OnTop(before));

    modal.show();
    during.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&during));
    for (const QWidget* window : {&before, &during}) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !OnTop(*window); }, kWait));
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(window->isVisible());
    }

    modal.hide();
    for (const QWidget* window : {&before, &during})
        EXPECT_TRUE(QTest::qWaitFor([&] { return OnTop(*window); }, kWait));
    EXPECT_FALSE(OnTop(ordinary));
}

}  // namespace
