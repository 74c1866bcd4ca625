#pragma once

namespace platform {

// A modal window stands above every window it blocks, whoever raises one of them: a click, the
// program itself, a taskbar. Once this is called, for every window of the application, those made
// later included:
// - a window kept above all others leaves the top while a modal window blocks it, and goes back on
//   top once it is unblocked; a window kept on top would otherwise cover a modal window opened
//   after it, one of the main window's dialogs say, and the buttons the user must reach.
// - on X11, a window modal to the whole application is transient for the application's window
//   group: the window manager then keeps it above each of the application's windows, where as a
//   transient of its owner alone (or of none) it would let any other window be raised above it.
// Called once the application object exists; a further call changes nothing.
void KeepModalWindowsAboveBlockedWindows();

}  // namespace platform
