#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// Where the desktop's opener is set: CurrentUser\<kOpenerSettingsKey>, value <kOpenerProgramValue>,
// a program name looked up on PATH or a full path. Missing or empty means kDefaultOpenerProgram.
inline constexpr auto kOpenerSettingsKey = u"Software\\Tolvaine\\Open";
inline constexpr auto kOpenerProgramValue = u"Program";
inline constexpr auto kDefaultOpenerProgram = u"xdg-open";

QString openerProgram();

// What the exit codes of the desktop's helpers (xdg-open, xdg-email) mean; empty for a code they
// do not name.
QString xdgExitCodeMeaning(int code);

// Hands a local file or folder to the desktop's opener program, with the path as its one argument,
// never through a shell. The opener may keep running for as long as the program it started (some
// desktops' xdg-open wait for it), so this returns at once; when the opener cannot be started or
// ends with a failure, Failed is called on the main thread with the reason, in words for the user.
// Main thread.
void openPath(const QString& path, std::function<void(const QString& reason)> failed);

// The same for a web address (http or https), which the opener hands to the desktop's web browser;
// any other scheme is refused through Failed, since a link's target may come from a server.
void openUrl(const QUrl& url, std::function<void(const QString& reason)> failed);

// Takes every path (and web address, whole) handed to the desktop in place of the opener program
// while installed (tests record them); false from it is a failure to open. Returns the responder
// it replaced; an empty one puts the opener program back.
using OpenResponder = std::function<bool(const QString& path)>;
OpenResponder setOpenResponder(OpenResponder responder);

}  // namespace platform
