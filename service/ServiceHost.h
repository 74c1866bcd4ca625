#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace service {

// The names the program file gives the service.
struct TServiceNames {
    QString DisplayName;  // the file name with its first ".exe" (any case) removed
    QString ServiceName;  // the display name with " " made "_" and "#" removed
    QString Title;        // the settings' key and the windows' caption: the display name
};
TServiceNames ServiceNamesFor(const QString& ProgramFileName);

// A name as systemd-escape writes it: "/" becomes "-", and every byte outside
// [A-Za-z0-9:_.\], and a leading ".", becomes \xNN.
QString SystemdEscape(const QString& Name);

enum class TRunMode {
    Install,
    Uninstall,
    Service,     // started by systemd
    Foreground,  // --foreground: a person runs it, with the window on the display
    Help,        // --help or -h: the usage, then the program ends
    Version,     // --version: the version, then the program ends
    NotStarted,  // none of these: the program ends with an error line
};

struct TCommandLine {
    TRunMode Mode = TRunMode::NotStarted;
    bool Silent = false;
};

// Switches are words after "-" or "/" in any case: INSTALL, UNINSTALL, SILENT; --help and
// --version answer before anything else. StartedBySystemd: the service manager set INVOCATION_ID.
TCommandLine ParseCommandLine(const QStringList& Arguments, bool StartedBySystemd);

// What --help prints.
QString UsageText();

// Where INSTALL puts the unit and how it talks to systemd. A system unit runs as the account that
// asked for it through sudo, never as root; without sudo the unit is the user's own.
struct TUnitPlace {
    bool System = false;
    QString UnitFolder;  // "/etc/systemd/system" or "~/.config/systemd/user"
    QString Account;     // the system unit's User=
    QString Systemctl = QStringLiteral("systemctl");
    // A system unit installed with the program: a template whose instance name is the account it
    // runs as, each instance with a state folder and a password of its own.
    bool PerAccount = false;
};
// The place for this process: a system unit under root (with SUDO_USER), else the user's.
TUnitPlace UnitPlaceForThisProcess();

QString UnitFileName(const TServiceNames& Names);
// "<service name>@.service", the per-account template's name.
QString TemplateUnitFileName(const TServiceNames& Names);
QString UnitText(const TServiceNames& Names, const QString& ProgramPath, const TUnitPlace& Place);

// Each writes one line to Err for its result (none for a success under SILENT) and returns the
// program's exit code.
int InstallService(const TServiceNames& Names, const QString& ProgramPath, const TUnitPlace& Place, bool Silent,
                   QTextStream& Err);
int UninstallService(const TServiceNames& Names, const TUnitPlace& Place, bool Silent, QTextStream& Err);

// The program: the mode from the command line, then install, uninstall or the service's window.
int RunService(int argc, char** argv);

}  // namespace service
