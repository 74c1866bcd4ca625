/*
 * Sends Shift, pointer and left-button events through XTest over one Xlib connection, which open()
 * makes and the destructor closes. The event methods use display_ directly, so open() must have
 * returned true first.
 */
#include "FakeInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

bool FakeInput::open()
{
    if (display_ != nullptr)
        return true;
    display_ = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Without XTest the connection is dropped again, so a non-null display_ means events can be
    // sent.
    if (display_ != nullptr && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    return display_ != nullptr;
}

FakeInput::~FakeInput()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

void FakeInput::shift(bool Down)
{
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Shift_L), Down ? True : False, CurrentTime);
    XSync(display_, False);
}

void FakeInput::moveTo(QPoint Point)
{
    XTestFakeMotionEvent(display_, -1, Point.x(), Point.y(), CurrentTime);
    XSync(display_, False);
}

void FakeInput::button(bool Down)
{
    XTestFakeButtonEvent(display_, Button1, Down ? True : False, CurrentTime);
    XSync(display_, False);
}
