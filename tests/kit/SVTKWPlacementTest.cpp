/*
 * Checks where a window ends up when it is placed relative to a parent, the screen or a stored
 * position. The pure calculation is run over tables of rectangles and needs no window. The other
 * tests use real widgets and compare frames, so most of them show the windows first, since a
 * window's frame is known only once the window system has given it one. The last test also goes
 * through the registry and brings the saved place back on a second window.
 */
#include "SVTKWPlacement.h"

#include "SVTKWRegistry.h"
#include "StavlinTest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using S = TSVUIPositionStyle;

namespace {

// One row of a table: the input to PositionFormOrigin and the top left corner it must return. The
// name is printed when a row fails.
struct OriginCase {
    const char* name;
    QRect R;
    QSize size;
    TSVUIPositionStyle style;
    QPoint expected;
};

// The parent's screen rectangle 100,100 to 500,400 and a window of 200 by 100.
const QRect kParentRect(QPoint(100, 100), QSize(400, 300));
// Half as wide as the parent and a third as high, which leaves 200 pixels free in both directions.
// Centring therefore adds 100 and aligning right or bottom adds 200.
const QSize kWindow(200, 100);

// MiddleCenter, for example, is 100 + (400 - 200) / 2 = 200 across and 100 + (300 - 100) / 2 = 200
// down. The custom style ignores the parent and returns the given point, which the last row shows
// with a different parent.
const OriginCase kEveryStyle[] = {
    {"TopLeft", kParentRect, kWindow, S::UIPSTopLeft, {100, 100}},
    {"TopCenter", kParentRect, kWindow, S::UIPSTopCenter, {200, 100}},
    {"TopRight", kParentRect, kWindow, S::UIPSTopRight, {300, 100}},
    {"MiddleLeft", kParentRect, kWindow, S::UIPSMiddleLeft, {100, 200}},
    {"MiddleCenter", kParentRect, kWindow, S::UIPSMiddleCenter, {200, 200}},
    {"MiddleRight", kParentRect, kWindow, S::UIPSMiddleRight, {300, 200}},
    {"BottomLeft", kParentRect, kWindow, S::UIPSBottomLeft, {100, 300}},
    {"BottomCenter", kParentRect, kWindow, S::UIPSBottomCenter, {200, 300}},
    {"BottomRight", kParentRect, kWindow, S::UIPSBottomRight, {300, 300}},
    {"Custom", kParentRect, kWindow, S::UIPSCustom, {10, 20}},
    {"Custom, another parent", QRect(-800, 0, 800, 600), kWindow, S::UIPSCustom, {10, 20}},
};

// Integer division drops the fraction: (100 - 41) / 2 is 29, and (100 - 201) / 2 is -50, where
// rounding down would give -51. Negative results are kept, so a window larger than its parent
// starts outside it: 100 - 201 = -101.
const OriginCase kRoundingAndNoClamping[] = {
    {"odd remainder rounds down", QRect(0, 0, 100, 100), QSize(41, 41), S::UIPSMiddleCenter, {29, 29}},
    {"screen left of the primary", QRect(-1000, -300, 100, 100), QSize(41, 41), S::UIPSTopCenter, {-971, -300}},
    {"larger window: toward zero, not down", QRect(0, 0, 100, 100), QSize(201, 151), S::UIPSMiddleCenter,
     {-50, -25}},
    {"larger window starts left of and above R", QRect(0, 0, 100, 100), QSize(201, 151), S::UIPSBottomRight,
     {-101, -51}},
};

void ExpectOrigins(const OriginCase* first, const OriginCase* last)
{
    // The point 10, 20 is passed with every style, so a style other than custom that used it would
    // fail its row.
    for (const OriginCase* c = first; c != last; ++c)
        EXPECT_EQ(PositionFormOrigin(c->R, c->size, c->style, 10, 20), c->expected) << c->name;
}

// Right and bottom edges as Windows counts them: one past the last pixel.
QPoint EndOf(const QRect& r)
{
    return {r.x() + r.width(), r.y() + r.height()};
}

}  // namespace

TEST(PositionFormOrigin, EveryStylePlacesTheWindowInTheParentRectangle)
{
    ExpectOrigins(std::begin(kEveryStyle), std::end(kEveryStyle));
}

TEST(PositionFormOrigin, CentringRoundsTowardZeroAndNothingIsClamped)
{
    ExpectOrigins(std::begin(kRoundingAndNoClamping), std::end(kRoundingAndNoClamping));
}

TEST(PositionForm, AlignsTheFormsFrameWithATopLevelParentsFrame)
{
    QWidget parent;
    parent.setGeometry(120, 140, 400, 300);
    parent.show();
    QWidget form;
    form.resize(200, 100);
    form.show();
    // Taken after show(), so that it includes the frame the window system added.
    const QSize size = form.frameGeometry().size();

    PositionForm(&form, &parent, S::UIPSBottomRight, 0, 0, false);

    // Comparing the far edges works whatever the thickness of the frame, and the two windows may
    // have frames of different sizes.
    EXPECT_EQ(EndOf(form.frameGeometry()), EndOf(parent.frameGeometry()));
    EXPECT_EQ(form.frameGeometry().size(), size) << "the form is moved, never resized";
}

TEST(PositionForm, PlacesTheFormOnAChildParentsScreenRectangle)
{
    // The parent is a child at 30, 40 inside another window. Its geometry is relative to that
    // window, so using it directly as a screen position would put the form in the wrong place.
    QWidget window;
    window.setGeometry(300, 200, 400, 300);
    QWidget parent(&window);
    parent.setGeometry(30, 40, 120, 80);
    window.show();
    QWidget form;
    form.resize(60, 20);
    form.show();

    PositionForm(&form, &parent, S::UIPSTopLeft, 0, 0, false);

    EXPECT_EQ(form.frameGeometry().topLeft(), parent.mapToGlobal(QPoint(0, 0)));
}

TEST(PositionForm, WithoutParentCentresTheFormInTheScreensWorkArea)
{
    QWidget form;
    form.resize(200, 100);
    form.show();

    PositionForm(&form, nullptr, S::UIPSMiddleCenter, 0, 0, false);

    // The available area leaves out panels and docks and need not start at 0, 0, which is why its
    // origin is subtracted below.
    const QRect area = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(frame.x() - area.x(), (area.width() - frame.width()) / 2);
    EXPECT_EQ(frame.y() - area.y(), (area.height() - frame.height()) / 2);
}

TEST(PositionForm, StayOnTopIsSetAndClearedAndAVisibleFormStaysVisible)
{
    QWidget form;
    form.resize(200, 100);
    form.show();

    // Qt hides a visible widget when its window flags change, so the form has to be shown again
    // after the flag is set.
    PositionForm(&form, nullptr, S::UIPSCustom, 40, 50, true);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(40, 50));

    // A different point from the first call, so a form that simply stayed where it was would be
    // noticed.
    PositionForm(&form, nullptr, S::UIPSCustom, 60, 70, false);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(60, 70));
}

TEST(PositionForm, AHiddenFormIsPlacedWithoutBeingShown)
{
    QWidget form;
    form.resize(200, 100);

    // The flag and the position must take effect without a show(), because the caller decides when
    // the form appears.
    PositionForm(&form, nullptr, S::UIPSCustom, 40, 50, true);

    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.pos(), QPoint(40, 50));
}

// A window whose style becomes frameless goes on reporting its old frame until the window system
// next tells it its place; placed by that frame it would land off by it.
TEST(SetFrameGeometry, AWindowMadeFramelessAndFramedAgainLandsWhereItsFrameIsPlaced)
{
    QWidget form;
    form.setGeometry(120, 140, 300, 200);
    form.show();
    // Kept from the time the window really has a frame, because it is needed below when the window
    // has none to measure.
    const QMargins framed = FrameMargins(form);
    ASSERT_FALSE(framed.isNull()) << "the platform gives windows no frame: nothing to tell apart";
    // Asks the window itself and not the widget, whose own record of the frame can lag behind.
    const auto onScreen = [&form] { return form.windowHandle()->frameGeometry(); };

    form.hide();
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The top edge lies above the screen at -19 and must stay there: the rectangle is used as
    // given.
    const QRect strip(0, -19, 640, 95);
    SetFrameGeometry(&form, strip);
    form.show();
    EXPECT_EQ(onScreen(), strip);
    EXPECT_EQ(FrameGeometry(form), strip);
    // Waits until the widget has caught up and reports no frame. The next step then starts from a
    // window whose measured frame is empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() == onScreen(); }, 20000));

    form.hide();
    form.setWindowFlags(Qt::Window);
    const QRect back(40, 30, 300, 200);
    // The margins are passed in because the window is still frameless as far as it knows. Without
    // them the new frame would be added outside the wanted rectangle.
    SetFrameGeometry(&form, back, framed);
    form.show();
    EXPECT_EQ(onScreen(), back);
    EXPECT_EQ(FrameGeometry(form), back);
}

using FormPlacement = StavlinTest;

TEST_F(FormPlacement, ComesBackWhereItWasAndNothingStoredLeavesTheWindowAlone)
{
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\SLs");
    QWidget form;
    form.setGeometry(120, 140, 300, 200);
    form.show();
    // With nothing stored the call returns false and must not move or resize the form.
    EXPECT_FALSE(RestoreFormPlacement(&form, platform::RegistryRoot::CurrentUser, key, QSize(465, 457)));
    EXPECT_EQ(form.geometry(), QRect(120, 140, 300, 200));

    const QRect frame = form.frameGeometry();
    SaveFormPlacement(&form, platform::RegistryRoot::CurrentUser, key);
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("WS")), u"0");

    // A second window with its own default place, so the frame found below can only come from the
    // store.
    QWidget again;
    again.show();
    ASSERT_TRUE(RestoreFormPlacement(&again, platform::RegistryRoot::CurrentUser, key, QSize(465, 457)));
    EXPECT_EQ(again.frameGeometry(), frame);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}
