#include "ServiceHost.h"

#include "Dialogs.h"
#include "MainFrm.h"
#include "RecordPickers.h"
#include "SVTKWProgram.h"
#include "SVTPThread.h"
#include "SVUDFs.h"
#include "StoreGuard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace service {

Q_LOGGING_CATEGORY(lcHost, "stavlin.service.host")

namespace {

constexpr std::chrono::milliseconds kWorkerEndWait{5000};
// The unit's TimeoutStopSec: the service manager kills a program still running this long after its
// stop, whatever it was writing. A stop breaks off what still runs at the window's deadline and then
// waits for the workers broken off, and the two together end well before that kill.
constexpr std::chrono::seconds kUnitStopTimeout{30};
static_assert(TMainFrm::kStopDeadline + kWorkerEndWait < kUnitStopTimeout,
              "a stop must end by itself before the service manager kills the program");

int signalPipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool IsSwitch(const QString& Argument, QStringView Word)
{
    return (Argument.startsWith(u'-') || Argument.startsWith(u'/')) && Argument.mid(1).compare(Word, Qt::CaseInsensitive) == 0;
}

// A value in a unit file, quoted as systemd reads it: "\" and '"' escaped, "%" doubled.
QString UnitQuoted(QString Value)
{
    Value.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'%', QStringLiteral("%%"));
    return u'"' + Value + u'"';
}

// What every unit carries to confine the service. The watched folders may lie anywhere the account
// can write, its home folder and /tmp included, so neither is hidden or made read-only, and the
// file system turns read-only only where a service account never writes. A user manager cannot
// drop capabilities (the start fails) or set up mount namespaces without a user namespace of the
// unit's own, which many hosts refuse, so a user unit carries only what seccomp and the process's
// own flags enforce; its service holds no capabilities anyway.
void WriteSandbox(QTextStream& Out, bool System)
{
    // The template's "root" instance, or root's own user manager, would run it as root.
    Out << "ExecCondition=/bin/sh -c 'if [ \"$$(id -u)\" -eq 0 ]; then echo \"%n: the import service never runs as "
           "root; start it for the account whose folders it watches\" >&2; exit 1; fi'\n";
    if (System)
        Out << "CapabilityBoundingSet=\n"
            << "ProtectSystem=full\n"
            << "ProtectHome=no\n"
            << "PrivateTmp=no\n"
            << "PrivateDevices=yes\n"
            << "PrivateMounts=yes\n"
            << "ProtectKernelTunables=yes\n"
            << "ProtectKernelModules=yes\n"
            << "ProtectKernelLogs=yes\n"
            << "ProtectControlGroups=yes\n"
            << "ProtectClock=yes\n"
            << "ProtectProc=invisible\n";
    Out << "NoNewPrivileges=yes\n"
        << "ProtectHostname=yes\n"
        << "RestrictSUIDSGID=yes\n"
        << "RestrictNamespaces=yes\n"
        << "RestrictRealtime=yes\n"
        << "LockPersonality=yes\n"
        << "KeyringMode=private\n"
        << "SystemCallArchitectures=native\n"
        << "SystemCallFilter=@system-service\n"
        << "SystemCallErrorNumber=EPERM\n"
        << "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6\n"
        // The settings store holds the login; the files the service writes are its account's alone.
        << "UMask=0077\n";
}

int RunSystemctl(const TUnitPlace& Place, QStringList Arguments, QTextStream& Err)
{
    if (!Place.System)
        Arguments.prepend(QStringLiteral("--user"));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(Place.Systemctl, Arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) {
        Err << Place.Systemctl << ' ' << Arguments.join(u' ') << ": " << process.errorString() << Qt::endl;
        return 1;
    }
    if (process.exitCode() != 0)
        Err << Place.Systemctl << ' ' << Arguments.join(u' ') << " failed with exit code " << process.exitCode()
            << Qt::endl;
    return process.exitCode();
}

// SIGTERM reaches the main thread through a pipe: the running pass finishes its file, its requests
// running to their answers up to the window's stop deadline, which breaks off what still runs; every
// few seconds meanwhile the journal names the requests that hold the stop. Then the loop ends and
// the window saves the settings.
void HandleTermination(TMainFrm& Window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(lcHost) << "Cannot watch for SIGTERM; the service stops without saving its settings";
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &Window);
    QObject::connect(notifier, &QSocketNotifier::activated, &Window, [&Window, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        qCInfo(lcHost) << "Stopping";
        Window.RequestStop();
        // The quit closes the window, which under systemd refuses every close but the service's.
        Window.ExitRequested = true;
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// The journal keeps what a person needs to know: the debug lines (each request, each retried
// delete) would fill it at every pass. Rules in QT_LOGGING_RULES, read after these, bring them back.
void KeepDebugLinesOutOfTheJournal()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
}

int RunWindow(const TServiceNames& Names, bool ServiceMode)
{
    if (!WaitForSettingsStore())
        return kSettingsStoreFaultExit;
    GuardStoreSharedMemory();
    // One instance per title: a second one would import the same folders and overwrite the
    // settings the first saves when it stops.
    const QString storeFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                + QStringLiteral("/Tolvaine");
    QDir().mkpath(storeFolder);
    QLockFile lock(storeFolder + u'/' + Names.ServiceName + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock()) {
        qCCritical(lcHost).noquote() << Names.Title << "is running already.";
        return 1;
    }
    if (ServiceMode)
        platform::Dialogs::setMode(platform::Dialogs::Mode::Headless);
    QApplication::setQuitOnLastWindowClosed(true);
    RegisterRecordPickers();
    RegisterFieldPickers();
    int code = 0;
    {
        TMainFrm window({Names.Title, ServiceMode, ServiceMode});
        HandleTermination(window);
        window.show();
        code = QApplication::exec();
    }
    // The program waits, briefly, for a request broken off at the stop rather than end under it.
    TSVTPThread::LetLastWorkersEnd(kWorkerEndWait);
    return code;
}

}  // namespace

TServiceNames ServiceNamesFor(const QString& ProgramFileName)
{
    TServiceNames names;
    names.DisplayName = QFileInfo(ProgramFileName).fileName();
    const qsizetype exe = names.DisplayName.indexOf(QStringLiteral(".exe"), 0, Qt::CaseInsensitive);
    if (exe >= 0)
        names.DisplayName.remove(exe, 4);
    names.ServiceName = names.DisplayName;
    names.ServiceName.replace(u' ', u'_').remove(u'#');
    names.Title = names.DisplayName;
    return names;
}

QString SystemdEscape(const QString& Name)
{
    QString escaped;
    const QByteArray bytes = Name.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
                           || c == '_' || (c == '.' && i > 0);
        if (c == '/')
            escaped += u'-';
        else if (plain)
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return escaped;
}

TCommandLine ParseCommandLine(const QStringList& Arguments, bool StartedBySystemd)
{
    TCommandLine line;
    bool install = false;
    bool uninstall = false;
    bool foreground = false;
    bool help = false;
    bool version = false;
    for (const QString& argument : Arguments.mid(1)) {
        help = help || argument == u"--help" || argument == u"-h";
        version = version || argument == u"--version";
        install = install || IsSwitch(argument, u"INSTALL");
        uninstall = uninstall || IsSwitch(argument, u"UNINSTALL");
        line.Silent = line.Silent || IsSwitch(argument, u"SILENT");
        foreground = foreground || argument == u"--foreground";
    }
    if (help)
        line.Mode = TRunMode::Help;
    else if (version)
        line.Mode = TRunMode::Version;
    else if (install)
        line.Mode = TRunMode::Install;
    else if (uninstall)
        line.Mode = TRunMode::Uninstall;
    else if (StartedBySystemd)
        line.Mode = TRunMode::Service;
    else if (foreground)
        line.Mode = TRunMode::Foreground;
    return line;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: hopperly_enterprise_service --foreground\n"
        "       hopperly_enterprise_service -INSTALL [-SILENT] | -UNINSTALL [-SILENT]\n"
        "       hopperly_enterprise_service --help | --version\n"
        "\n"
        "The import service: watches the folders its tabs name and feeds the files that land there\n"
        "into the document server, with the records and fields its settings give them. Started by\n"
        "systemd it runs as a service, its window offscreen; a person sets it up and logs it in with\n"
        "its window on the display (--foreground). An installation ships its systemd units; -INSTALL\n"
        "writes one for a copy run from anywhere else.\n"
        "\n"
        "  --foreground  run with the window on the display\n"
        "  -INSTALL      write and enable a systemd unit that starts this program: run through sudo, a\n"
        "                system unit run as the account that called sudo; else the user's own unit\n"
        "  -UNINSTALL    stop, disable and remove that unit\n"
        "  -SILENT       with -INSTALL or -UNINSTALL: no line when it succeeds\n"
        "  --help        show this text and exit\n"
        "  --version     show the version and exit\n");
}

TUnitPlace UnitPlaceForThisProcess()
{
    TUnitPlace place;
    if (::geteuid() == 0) {
        place.System = true;
        place.UnitFolder = QStringLiteral("/etc/systemd/system");
        place.Account = qEnvironmentVariable("SUDO_USER");
        return place;
    }
    place.UnitFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                       + QStringLiteral("/systemd/user");
    return place;
}

QString UnitFileName(const TServiceNames& Names)
{
    return SystemdEscape(Names.ServiceName) + QStringLiteral(".service");
}

QString TemplateUnitFileName(const TServiceNames& Names)
{
    return SystemdEscape(Names.ServiceName) + QStringLiteral("@.service");
}

QString UnitText(const TServiceNames& Names, const QString& ProgramPath, const TUnitPlace& Place)
{
    const QString name = SystemdEscape(Names.ServiceName);
    const QString state = Place.PerAccount ? name + QStringLiteral("/%i") : name;
    const QString credential = Place.PerAccount ? name + QStringLiteral("@%i") : name;
    QString text;
    QTextStream out(&text);
    out << "[Unit]\n"
        << "Description=" << Names.DisplayName << (Place.PerAccount ? " for %i" : "") << '\n'
        << "Wants=network-online.target\n"
        << "After=network-online.target\n\n"
        << "[Service]\n"
        << "Type=exec\n"
        << "ExecStart=" << UnitQuoted(ProgramPath) << '\n';
    if (Place.System)
        out << "User=" << (Place.PerAccount ? QStringLiteral("%i") : Place.Account) << '\n';
    out << "Environment=QT_QPA_PLATFORM=offscreen\n"
        // Dates go to the server in the form the login reply sets, whatever the host's language.
        << "Environment=LANG=C.UTF-8\n"
        << "StateDirectory=" << state << '\n'
        << "Environment=XDG_CONFIG_HOME=%S/" << state << '\n'
        << "LoadCredential=Pwd:%E/credstore/" << credential << ".Pwd\n"
        << "Restart=on-failure\n"
        // A settings store that cannot be used does not mend by itself: started again and again,
        // the service would only say so again.
        << "RestartPreventExitStatus=" << kSettingsStoreFaultExit << '\n'
        // A stop breaks a running request off at its deadline; this is only the bound past which
        // the service manager kills a program that still has not ended.
        << "TimeoutStopSec=" << kUnitStopTimeout.count() << '\n';
    WriteSandbox(out, Place.System);
    out << "\n[Install]\n"
        << "WantedBy=" << (Place.System ? "multi-user.target" : "default.target") << '\n';
    return text;
}

int InstallService(const TServiceNames& Names, const QString& ProgramPath, const TUnitPlace& Place, bool Silent,
                   QTextStream& Err)
{
    if (Place.System && (Place.Account.isEmpty() || Place.Account == u"root")) {
        Err << Names.DisplayName << ": INSTALL as root needs the account the service runs as: run it through sudo from "
            << "that account; the service never runs as root." << Qt::endl;
        return 1;
    }
    const QString unitPath = QDir(Place.UnitFolder).filePath(UnitFileName(Names));
    QDir().mkpath(Place.UnitFolder);
    QSaveFile unit(unitPath);
    if (!unit.open(QIODevice::WriteOnly) || unit.write(UnitText(Names, ProgramPath, Place).toUtf8()) < 0
        || !unit.commit()) {
        Err << Names.DisplayName << ": cannot write " << unitPath << ": " << unit.errorString() << Qt::endl;
        return 1;
    }
    if (const int code = RunSystemctl(Place, {QStringLiteral("daemon-reload")}, Err))
        return code;
    if (const int code = RunSystemctl(Place, {QStringLiteral("enable"), UnitFileName(Names)}, Err))
        return code;
    if (!Silent)
        Err << Names.DisplayName << " installed as " << unitPath << '.' << Qt::endl;
    return 0;
}

int UninstallService(const TServiceNames& Names, const TUnitPlace& Place, bool Silent, QTextStream& Err)
{
    const QString unitPath = QDir(Place.UnitFolder).filePath(UnitFileName(Names));
    if (!QFileInfo::exists(unitPath)) {
        Err << Names.DisplayName << ": " << unitPath << " is not installed." << Qt::endl;
        return 1;
    }
    if (const int code = RunSystemctl(Place, {QStringLiteral("disable"), QStringLiteral("--now"), UnitFileName(Names)}, Err))
        return code;
    if (!QFile::remove(unitPath)) {
        Err << Names.DisplayName << ": cannot remove " << unitPath << Qt::endl;
        return 1;
    }
    if (const int code = RunSystemctl(Place, {QStringLiteral("daemon-reload")}, Err))
        return code;
    if (!Silent)
        Err << Names.DisplayName << " uninstalled." << Qt::endl;
    return 0;
}

int RunService(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TCommandLine line = ParseCommandLine(arguments, !qEnvironmentVariableIsEmpty("INVOCATION_ID"));
    if (line.Mode == TRunMode::Service || line.Mode == TRunMode::Foreground) {
        KeepDebugLinesOutOfTheJournal();
        QApplication application(argc, argv);
        SetProgramVersion();
        const TServiceNames names = ServiceNamesFor(QCoreApplication::applicationFilePath());
        QApplication::setApplicationName(names.ServiceName);
        return RunWindow(names, line.Mode == TRunMode::Service);
    }
    // Installing needs no screen.
    QCoreApplication application(argc, argv);
    const TServiceNames names = ServiceNamesFor(QCoreApplication::applicationFilePath());
    QTextStream err(stderr);
    QTextStream out(stdout);
    switch (line.Mode) {
    case TRunMode::Help:
        out << UsageText();
        return 0;
    case TRunMode::Version:
        SetProgramVersion();
        out << names.DisplayName << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    case TRunMode::Install:
        return InstallService(names, QCoreApplication::applicationFilePath(), UnitPlaceForThisProcess(), line.Silent,
                              err);
    case TRunMode::Uninstall:
        return UninstallService(names, UnitPlaceForThisProcess(), line.Silent, err);
    default:
        break;
    }
    err << names.DisplayName
        << ": The service process could not connect to the service controller. Install it with -INSTALL and start it "
           "with systemctl, or run it by hand with --foreground."
        << Qt::endl;
    return 1;
}

}  // namespace service
