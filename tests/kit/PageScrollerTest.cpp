/*
 * Puts a toolbar of twenty buttons into a TPageScroller 200 pixels wide and checks the arrows, the
 * scroll range and the toolbar's width. SetUp shows the scroller and arranges it once, and each
 * test then changes the position, the buttons or the width. The range may follow a change only
 * after events have run, so tests wait for it with qWaitFor before relying on it.
 */
#include "PageScroller.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Milliseconds; an upper bound only, since qWaitFor returns as soon as its condition holds.
constexpr int kWait = 5000;

class PageScrollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scroller.resize(200, 40);
        toolbar = new QToolBar;
        for (int n = 0; n < 20; ++n)
            toolbar->addAction(QStringLiteral("Button %1").arg(n));
        scroller.SetControl(toolbar);
        scroller.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroller));
        scroller.Arrange();
    }
    // The toolbar's own overflow button, which the scroller makes needless.
    QWidget* overflow() const { return toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")); }

    TPageScroller scroller;
    QToolBar* toolbar = nullptr;
};

TEST_F(PageScrollerTest, AWideToolbarScrollsWithTheArrowsInsteadOfOverflowing)
{
    EXPECT_TRUE(scroller.LeftArrow()->isVisible());
    EXPECT_TRUE(scroller.RightArrow()->isVisible());
    EXPECT_FALSE(scroller.LeftArrow()->isEnabled()) << "at the start nothing lies to the left";
    // The toolbar gets the full width it asks for, although that exceeds the scroller, so it has
    // no reason to show its overflow button.
    EXPECT_EQ(toolbar->width(), toolbar->sizeHint().width());
    EXPECT_TRUE(!overflow() || !overflow()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller.Range() > 0; }, kWait));

    scroller.RightArrow()->click();
    // One click on an arrow moves by 40 pixels, here from position 0.
    EXPECT_EQ(scroller.Position(), 40);
    EXPECT_TRUE(scroller.LeftArrow()->isEnabled());
    scroller.SetPosition(scroller.Range());
    EXPECT_FALSE(scroller.RightArrow()->isEnabled()) << "at the end nothing lies to the right";
}

TEST_F(PageScrollerTest, NewButtonsWidenTheRangeAndKeepThePosition)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller.Range() > 0; }, kWait));
    scroller.SetPosition(40);
    const int range = scroller.Range();
    toolbar->addAction(QStringLiteral("One more"));
    // Waits for a range above the old one; a check against 0 would pass before the new button had
    // counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller.Range() > range; }, kWait));
    EXPECT_EQ(scroller.Position(), 40);
}

TEST_F(PageScrollerTest, ANarrowToolbarFillsTheStripWithoutArrowsAndHidesWithIt)
{
    scroller.resize(toolbar->sizeHint().width() + 100, 40);
    scroller.Arrange();
    EXPECT_FALSE(scroller.LeftArrow()->isVisible());
    EXPECT_FALSE(scroller.RightArrow()->isVisible());
    EXPECT_EQ(toolbar->width(), scroller.width()) << "its empty part stays under the pointer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller.Range() == 0; }, kWait));

    // Only the toolbar is hidden and shown here; the scroller has to follow it both ways.
    toolbar->hide();
    EXPECT_FALSE(scroller.isVisible());
    toolbar->show();
    EXPECT_TRUE(scroller.isVisible());
}

}  // namespace
