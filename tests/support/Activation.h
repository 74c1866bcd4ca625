#pragma once

class QWidget;

// Activation and focus without waiting on the window system's order. The offscreen window system
// answers a show or an activation request later, in the order the requests were made, whenever the
// event loop next runs: a window shown after the one a test asked for, or a timer of the code that
// brings another window forward meanwhile, takes the activation, on a loaded machine more often.
// A test therefore sets the activation it needs itself, and checks where code put the focus by
// the window's own focus chain, which setFocus changes at once, active window or not. What code
// asks of the window system (raise, activate) a test records through the code's seam.

// Makes Window the application's active window at once, as a click into it would, for an act
// that needs the keys or the focus there: first delivers what the window system has queued, so
// that no activation asked for before arrives afterwards and takes it back, then tells the
// application. False when Window did not become the active window.
[[nodiscard]] bool ActivateNow(QWidget& Window);

// Widget (or the widget it hands its focus to) is the one its window gives the keys to.
[[nodiscard]] bool HoldsFocus(const QWidget& Widget);
