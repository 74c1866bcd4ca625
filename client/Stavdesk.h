#pragma once

// The desktop client's program: names the application, creates the long-lived forms in their
// order and runs the event loop until the main window closes for real.
int RunStavdesk(int argc, char** argv);
