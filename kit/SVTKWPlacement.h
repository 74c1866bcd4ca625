#pragma once

#include "SVTKWDecs.h"

#include "Registry.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Every window of the kit places itself with PositionForm: by a style inside its parent control's
// screen rectangle, or inside the work area of its screen when it has no parent.

// The top-left corner of a window of `size` placed by `Style` in `R`. R ends where a Windows
// rectangle ends, one past its last pixel (R.x() + R.width()), not at QRect::right(). Centring
// rounds toward zero, and nothing is clamped: a window larger than R starts left of or above it.
// Left and Top, screen coordinates, are read only by UIPSCustom.
QPoint PositionFormOrigin(const QRect& R, const QSize& size, TSVUIPositionStyle Style, int Left, int Top);

// Moves Form (its frame, keeping its size) to the place Style gives inside Parent's screen
// rectangle (a window's frame), or inside the available geometry of Form's screen when Parent is
// nullptr, and keeps it on top of other windows or not. A visible Form stays visible.
void PositionForm(QWidget* Form, QWidget* Parent, TSVUIPositionStyle Style, int Left, int Top, bool StayOnTop);

// The margins a window's frame (title bar and borders) adds around it. A frameless window has
// none: the framework goes on reporting the frame of its last framed style until the window system
// next tells it the window's place, and a window placed by that old frame lands off by it.
QMargins FrameMargins(const QWidget& Window);

// The title bar shows a window's title with the application's name after it, which the desktop
// adds, in its own bold font beside the window's icon and buttons. Widens Window's minimum until all
// of it fits, so a small dialog's title is not cut; a title should not name the application itself.
void KeepTitleWhole(QWidget& Window);

// A window's frame on the screen by FrameMargins: what SetFrameGeometry places and a stored
// placement keeps.
QRect FrameGeometry(const QWidget& Window);

// Places a window so that its frame covers Frame, so a placement stored and restored stays the
// same size.
void SetFrameGeometry(QWidget* Form, const QRect& Frame);

// The same for a window whose style has just changed, whose frame the framework learns only once
// it is shown: Margins is the frame it will have (the one it had before in that style).
void SetFrameGeometry(QWidget* Form, const QRect& Frame, const QMargins& Margins);

// A window's placement kept under a key as "WS" (its state by the framework's numbers: 0 normal,
// 1 minimised, 2 maximised) and "L", "T", "W", "H" (its frame on the screen).

// Restores the placement stored under Key; a missing or unreadable size gives DefaultFrameSize.
// False, and the window untouched, when nothing is stored ("WS" is empty): the caller places it.
bool RestoreFormPlacement(QWidget* Form, platform::RegistryRoot Root, const QString& Key, QSize DefaultFrameSize);

// Stores the placement under Key; a failed write tells the user (TKWRegSaveSetting).
void SaveFormPlacement(QWidget* Form, platform::RegistryRoot Root, const QString& Key);
