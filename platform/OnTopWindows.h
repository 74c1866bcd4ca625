#pragma once

namespace platform {

// A window kept above all others would stay above a modal window opened after it, one of the main
// window's dialogs say, and cover the buttons the user must reach. Once this is called, every such
// window of the application, those made later included, leaves the top while a modal window blocks
// it and goes back on top when it is unblocked. A modal window the blocked window owns is transient
// for it and stays above it either way. Called once the application object exists; a further call
// changes nothing.
void KeepModalWindowsAboveOnTopWindows();

}  // namespace platform
