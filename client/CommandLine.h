#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// What `stavdesk` answers on the command line before, or instead of, opening a window.

// What the program prints for `--help` or `--version` (the arguments, program name first), or
// nothing when it is to run on. Neither needs a display.
std::optional<QString> CommandLineAnswer(const QStringList& Arguments);

// Hands a file to the client already running, for check-in (see ProcessMessages).
inline constexpr QStringView kCheckInOption = u"--checkin";

// The message for an option of the program's own given without its value (or with more than
// one), for standard error; none when the arguments are sound.
std::optional<QString> CommandLineError(const QStringList& Arguments);

// The one line that says the program cannot open a window here, and how to try it without a
// desktop; nothing when the environment names a graphical session (DISPLAY, WAYLAND_DISPLAY) or
// a platform of Qt's own (QT_QPA_PLATFORM, or the argument -platform).
std::optional<QString> MissingDisplayHint(const QProcessEnvironment& Environment, const QStringList& Arguments);

// What the first argument the window gets asks of it; each argument asks exactly one thing.
enum class TKWStartArgument {
    None,               // no argument
    ConfigurationFile,  // ".svl", or a saved login profile ".svlp", in any case: applied at start
    OfficeCheckIn,      // "MSO": the files the office programs left, checked in after the login
    CompactToolbar,     // "-stb"
    CheckInFile,        // anything else: a document checked in after the login
};
TKWStartArgument StartArgumentOf(const QString& FirstArgument);

// The profile the run command points at the sample server program, known by its database.
inline constexpr char kSampleProfileDB[] = "Sample Server";
inline constexpr char kSampleProfileUN[] = "sample";

// `stavdesk --sample-profile SERVER`: the server when the arguments ask for it.
std::optional<QString> SampleProfileCommandServer(const QStringList& Arguments);

// Points the profile "Sample Server" at Server ("host:port/") and makes it the one the login
// dialog chooses; adds it when the user has none. The user's other profiles and the proxy stay
// as they are; a failed write is logged by the settings store.
void PointSampleProfileAt(const QString& Server);

// Sets the Postrel service's address, which is the hosted portal's: its requests and, when no
// other host is named, its uploads go there (and a remote portal's uploads too).
inline constexpr QStringView kPostrelServerOption = u"--postrel-server";

// `stavdesk --postrel-server HOST[:PORT] [UPLOAD-HOST]`: the one or two addresses when the
// arguments ask for them.
std::optional<QStringList> PostrelServerCommandAddresses(const QStringList& Arguments);

// Keeps Addresses as the hosted portal's, read at each login: requests to the first host,
// uploads to the second (the first when there is none), both on the first's port (80, or 443 over
// SSL, when it names none). The line for standard error when an address is no host and port, or
// the settings store refused the write; empty when kept.
QString SetPostrelServer(const QStringList& Addresses);
