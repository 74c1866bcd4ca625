/*
 * Computes where windows go and keeps their placement in the registry, in terms of the frame with
 * its title bar and borders. PositionForm takes a reference rectangle from the parent or the
 * screen, lets PositionFormOrigin turn it and a style into a corner, and moves the window there.
 * FrameGeometry and SetFrameGeometry both count the frame of a frameless window as nothing;
 * SaveFormPlacement reads through the first and RestoreFormPlacement writes through the second, so
 * a stored rectangle and a restored one mean the same thing.
 */
#include "SVTKWPlacement.h"

#include "SVTKWRegistry.h"
#include "SVTKWText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

namespace {

// A window is measured with its frame; a control inside one has none, so its corner is mapped to
// screen coordinates and its own size is used.
QRect ScreenRectOf(const QWidget* Parent)
{
    if (Parent->isWindow())
        return FrameGeometry(*Parent);
    return QRect(Parent->mapToGlobal(QPoint(0, 0)), Parent->size());
}

QRect ReferenceRect(const QWidget* Form, const QWidget* Parent)
{
    if (Parent != nullptr)
        return ScreenRectOf(Parent);
    // Without a screen the rectangle is empty, and the styles then work from 0,0 with no width or
    // height.
    const QScreen* screen = Form->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

QPoint PositionFormOrigin(const QRect& R, const QSize& size, TSVUIPositionStyle Style, int Left, int Top)
{
    const int left = R.x();
    const int top = R.y();
    const int right = R.x() + R.width();
    const int bottom = R.y() + R.height();
    const int W = size.width();
    const int H = size.height();
    // In a rectangle 1920 wide starting at 0, a window 800 wide gets (1920 - 800) / 2 = 560. One
    // 2021 wide gets -101 / 2 = -50 and so starts left of the edge.
    const int centre = left + (right - left - W) / 2;
    const int middle = top + (bottom - top - H) / 2;

    switch (Style) {
    case TSVUIPositionStyle::UIPSCustom: return {Left, Top};
    case TSVUIPositionStyle::UIPSTopLeft: return {left, top};
    case TSVUIPositionStyle::UIPSTopCenter: return {centre, top};
    case TSVUIPositionStyle::UIPSTopRight: return {right - W, top};
    case TSVUIPositionStyle::UIPSMiddleLeft: return {left, middle};
    case TSVUIPositionStyle::UIPSMiddleCenter: return {centre, middle};
    case TSVUIPositionStyle::UIPSMiddleRight: return {right - W, middle};
    case TSVUIPositionStyle::UIPSBottomLeft: return {left, bottom - H};
    case TSVUIPositionStyle::UIPSBottomCenter: return {centre, bottom - H};
    case TSVUIPositionStyle::UIPSBottomRight: return {right - W, bottom - H};
    }
    // A style read from outside the enumeration's range places the window where the caller says.
    return {Left, Top};
}

void PositionForm(QWidget* Form, QWidget* Parent, TSVUIPositionStyle Style, int Left, int Top, bool StayOnTop)
{
    // The frame is measured before the flag below is touched, while the window still has the style
    // and size the user sees.
    const QPoint origin =
        PositionFormOrigin(ReferenceRect(Form, Parent), FrameGeometry(*Form).size(), Style, Left, Top);
    const bool wasVisible = Form->isVisible();
    // Changing the flags of a visible window hides it, so only a real change is made.
    if (Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != StayOnTop)
        Form->setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTop);
    Form->move(origin);
    if (wasVisible && !Form->isVisible())
        Form->show();
}

namespace {

Qt::WindowStates windowStateFromOrdinal(int ordinal)
{
    switch (ordinal) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

int ordinalOfWindowState(Qt::WindowStates state)
{
    // Minimised is tested first, so a window that is both minimised and maximised is stored as 1.
    // One with neither flag is stored as 0, even when it fills the screen.
    if (state.testFlag(Qt::WindowMinimized))
        return 1;
    return state.testFlag(Qt::WindowMaximized) ? 2 : 0;
}

}  // namespace

bool RestoreFormPlacement(QWidget* Form, platform::RegistryRoot Root, const QString& Key, QSize DefaultFrameSize)
{
    const auto read = [&](const char* name) { return TKWRegGetValueString(Root, Key, QString::fromLatin1(name)); };
    const auto number = [&](const char* name, int fallback) { return TextToIntDef(read(name).trimmed(), fallback); };
    // SaveFormPlacement writes "WS" for a normal window too, as "0", so an empty text means that
    // no placement was stored.
    if (read("WS").isEmpty())
        return false;
    Form->setWindowState(windowStateFromOrdinal(number("WS", 0)));
    SetFrameGeometry(Form, QRect(number("L", 0), number("T", 0), number("W", DefaultFrameSize.width()),
                                 number("H", DefaultFrameSize.height())));
    return true;
}

QMargins FrameMargins(const QWidget& Window)
{
    if (Window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    const QRect frame = Window.frameGeometry();
    const QRect inside = Window.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

QRect FrameGeometry(const QWidget& Window)
{
    return Window.geometry().marginsAdded(FrameMargins(Window));
}

void SetFrameGeometry(QWidget* Form, const QRect& Frame)
{
    if (Form->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // With empty margins the frame and the window are the same rectangle, so the stale frame
        // size used below never comes into it.
        SetFrameGeometry(Form, Frame, {});
        return;
    }
    // move() places the frame (on a window not yet shown once the window system has given it one),
    // resize() the window inside it.
    const QSize frameExtra = Form->frameGeometry().size() - Form->size();
    Form->move(Frame.topLeft());
    // For a frame of 400 by 300 on a window whose frame adds 2 and 32, the window itself becomes
    // 398 by 268.
    Form->resize(Frame.size() - frameExtra);
}

void SetFrameGeometry(QWidget* Form, const QRect& Frame, const QMargins& Margins)
{
    Form->setGeometry(Frame.marginsRemoved(Margins));
}

void SaveFormPlacement(QWidget* Form, platform::RegistryRoot Root, const QString& Key)
{
    const QRect frame = FrameGeometry(*Form);
    const std::pair<const char*, int> values[] = {{"WS", ordinalOfWindowState(Form->windowState())},
                                                  {"L", frame.left()},
                                                  {"T", frame.top()},
                                                  {"W", frame.width()},
                                                  {"H", frame.height()}};
    // Lives until the function returns, so all five writes fall inside it.
    const platform::Registry::Batch batch;
    for (const auto& [name, value] : values)
        TKWRegSaveSetting(Root, Key, QString::fromLatin1(name), QString::number(value));
}

void KeepTitleWhole(QWidget& Window)
{
    // The window's icon and its three buttons, and the room around them, as the usual desktops
    // draw a title bar.
    constexpr int kTitleBarControlsWidth = 150;
    // Qt gives the desktop's title bar font under the name of its own sub-window title bars.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QString shown = Window.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    // A text 260 wide needs 260 + 150 = 410; a larger minimum set earlier stays, since qMax never
    // lowers it.
    const int needed = QFontMetrics(font).horizontalAdvance(shown) + kTitleBarControlsWidth;
    Window.setMinimumWidth(qMax(Window.minimumWidth(), needed));
}
