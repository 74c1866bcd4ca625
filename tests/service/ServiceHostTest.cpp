// The service's names, its command line and its systemd unit.

#include "ServiceHost.h"

#include "StavlinTest.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace service;

struct NamesCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
    // instead of the struct's raw bytes.
    friend void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }
    const char* file;
    const char* title;
    const char* serviceName;
};

class ServiceNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ServiceNamesTest, TheProgramFileNamesTheService)
{
    // The names come from the path alone: none of the files in the table has to exist.
    const TServiceNames names = ServiceNamesFor(QString::fromUtf8(GetParam().file));
    EXPECT_EQ(names.DisplayName, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(names.Title, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(names.ServiceName, QString::fromUtf8(GetParam().serviceName));
}

// The folder is dropped and the first ".exe", in either case and wherever it stands, is cut out:
// "x.exe.exe" keeps one, and "a.Exe-b" becomes "a-b". The title keeps blanks and "#", while in the
// service name "Feed #2" becomes "Feed_2". Dots and hyphens stay in both.
const NamesCase kNames[] = {
    {"BlanksAndHash", "/opt/imp/Import Feed #2.EXE", "Import Feed #2", "Import_Feed_2"},
    {"OnlyTheFirstExe", "x.exe.exe", "x.exe", "x.exe"},
    {"NoExtension", "/usr/bin/hopperly_enterprise_service", "hopperly_enterprise_service",
     "hopperly_enterprise_service"},
    {"ExeInTheMiddle", "a.Exe-b", "a-b", "a-b"},
};
// The case name becomes the end of the test's name, where GoogleTest takes letters, digits and
// underscores and wants no duplicates, so a new case needs a unique name without blanks.
INSTANTIATE_TEST_SUITE_P(Names, ServiceNamesTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.name); });

struct SwitchCase {
    const char* name;
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
    QStringList arguments;
    bool startedBySystemd;
    TRunMode mode;
    bool silent;
};

class CommandLineTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineTest, TheCommandLineChoosesTheMode)
{
    // "prog" takes the place of the program's own name, the first entry of a real argument list.
    const TCommandLine line = ParseCommandLine(QStringList{"prog"} + GetParam().arguments, GetParam().startedBySystemd);
    EXPECT_EQ(line.Mode, GetParam().mode);
    EXPECT_EQ(line.Silent, GetParam().silent);
}

// A switch starts with "-" or "/" and its case does not matter; a bare "install" is no switch.
// With no switch the result hangs on who started the program: Service under systemd, NotStarted by
// hand. Help wins over an install switch given before it and over a start by systemd, and version
// wins over foreground. Silent is reported separately from the mode.
const SwitchCase kSwitches[] = {
    {"DashLower", {"-install"}, false, TRunMode::Install, false},
    {"SlashUpper", {"/INSTALL"}, false, TRunMode::Install, false},
    {"SlashMixedSilent", {"/Install", "-silent"}, false, TRunMode::Install, true},
    {"Uninstall", {"/uninstall", "/SILENT"}, false, TRunMode::Uninstall, true},
    {"NoPrefixIsNoSwitch", {"install"}, false, TRunMode::NotStarted, false},
    {"BySystemd", {}, true, TRunMode::Service, false},
    {"Foreground", {"--foreground"}, false, TRunMode::Foreground, false},
    {"ByHand", {}, false, TRunMode::NotStarted, false},
    {"HelpBeforeInstall", {"-INSTALL", "--help"}, false, TRunMode::Help, false},
    {"ShortHelp", {"-h"}, true, TRunMode::Help, false},
    {"Version", {"--foreground", "--version"}, false, TRunMode::Version, false},
};
INSTANTIATE_TEST_SUITE_P(Switches, CommandLineTest, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST(SystemdEscapeTest, EscapesAsSystemdEscapeDoes)
{
    EXPECT_EQ(SystemdEscape(QStringLiteral("Import_Feed_2")), QStringLiteral("Import_Feed_2"));
    // "-" has to be escaped because it is what "/" turns into, as in the "a/b c" case below;
    // otherwise "a-b" and "a/b" would give the same unit name.
    EXPECT_EQ(SystemdEscape(QStringLiteral("a-b")), QStringLiteral("a\\x2db"));
    // A dot is escaped when it comes first.
    EXPECT_EQ(SystemdEscape(QStringLiteral(".hidden")), QStringLiteral("\\x2ehidden"));
    EXPECT_EQ(SystemdEscape(QStringLiteral("a/b c")), QStringLiteral("a-b\\x20c"));
    // Escaping works on UTF-8 bytes, not characters: "Ä" is the two bytes c3 84, so it gives two
    // escapes.
    EXPECT_EQ(SystemdEscape(QStringLiteral("Ä")), QStringLiteral("\\xc3\\x84"));
}

// INSTALL and UNINSTALL against a unit folder of the test's own and a systemctl that records its
// arguments.
class InstallTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        calls = filePath(QStringLiteral("systemctl.calls"));
        place.UnitFolder = filePath(QStringLiteral("units"));
        // The stub appends its arguments as one line per call, so the file shows both the calls
        // and their order. It exits with STUB_EXIT from the inherited environment, or 0 when that
        // is unset, which lets a test play a failing systemctl.
        place.Systemctl = writeFile(QStringLiteral("systemctl"),
                                    "#!/bin/sh\necho \"$*\" >> '" + calls.toUtf8() + "'\nexit ${STUB_EXIT:-0}\n");
        // The installer starts the stub as a program, so the file needs its execute bit.
        QFile::setPermissions(place.Systemctl, QFile::ReadOwner | QFile::ExeOwner);
    }

    QStringList Calls() const
    {
        // Each recorded line ends in a newline; skipping empty parts keeps the last one from
        // adding an empty call.
        return QString::fromUtf8(readFile(calls)).split(u'\n', Qt::SkipEmptyParts);
    }

    int Install(bool Silent = false)
    {
        // The stream appends to err, so messages of several calls add up. A test that looks at a
        // second call's message clears err in between.
        QTextStream out(&err);
        return InstallService(names, QStringLiteral("/opt/imp/Import Feed #2"), place, Silent, out);
    }

    int Uninstall(bool Silent = false)
    {
        QTextStream out(&err);
        return UninstallService(names, place, Silent, out);
    }

    // Gives the title "Import Feed #2" and the service name "Import_Feed_2", which the expected
    // unit file names below are built on.
    TServiceNames names = ServiceNamesFor(QStringLiteral("Import Feed #2"));
    // Left as it is apart from the two paths, it describes a user unit; tests set System and
    // Account for a system unit.
    TUnitPlace place;
    QString calls;
    QString err;
};

TEST_F(InstallTest, AUserUnitIsWrittenReloadedAndEnabledButNotStarted)
{
    EXPECT_EQ(Install(), 0);
    // The whole list is compared, so an added "start" would fail the test. The reload comes first
    // so that systemd knows the new file by the time it is enabled.
    EXPECT_EQ(Calls(), QStringList({"--user daemon-reload", "--user enable Import_Feed_2.service"}));
    const QString text = QString::fromUtf8(readFile(place.UnitFolder + QStringLiteral("/Import_Feed_2.service")));
    // The quotes matter: systemd splits ExecStart at blanks, and without them it would look for a
    // program called "/opt/imp/Import".
    EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=\"/opt/imp/Import Feed #2\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Type=exec\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Environment=QT_QPA_PLATFORM=offscreen\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("StateDirectory=Import_Feed_2\n")));
    // systemd expands %S to the root of its state directories, so the settings land in the folder
    // that the StateDirectory line creates for this unit.
    EXPECT_TRUE(text.contains(QStringLiteral("Environment=XDG_CONFIG_HOME=%S/Import_Feed_2\n")));
    // The password reaches the service as a systemd credential named Pwd, read from a file below
    // the configuration root (%E), and so is not in the unit's text.
    EXPECT_TRUE(text.contains(QStringLiteral("LoadCredential=Pwd:%E/credstore/Import_Feed_2.Pwd\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Restart=on-failure\n")));
    // A settings store that cannot be used is said once, not at every restart.
    EXPECT_TRUE(text.contains(QStringLiteral("RestartPreventExitStatus=78\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("WantedBy=default.target\n")));
    // A user manager already runs its units as its own user, so the account is named in system
    // units alone.
    EXPECT_FALSE(text.contains(QStringLiteral("User=")));
    EXPECT_EQ(err, QStringLiteral("Import Feed #2 installed as ") + place.UnitFolder
                       + QStringLiteral("/Import_Feed_2.service.\n"));
}

TEST_F(InstallTest, ASystemUnitRunsAsTheAccountThatAskedAndNeverAsRoot)
{
    place.System = true;
    place.Account = QStringLiteral("scanner");
    EXPECT_EQ(Install(true), 0);
    // Without "--user" the same two calls go to the system manager.
    EXPECT_EQ(Calls(), QStringList({"daemon-reload", "enable Import_Feed_2.service"}));
    const QString text = QString::fromUtf8(readFile(place.UnitFolder + QStringLiteral("/Import_Feed_2.service")));
    EXPECT_TRUE(text.contains(QStringLiteral("User=scanner\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("WantedBy=multi-user.target\n")));
    // A silent install that succeeds writes nothing at all.
    EXPECT_TRUE(err.isEmpty()) << qPrintable(err);

    place.Account = QStringLiteral("root");
    err.clear();
    // Silent holds back the success message, not the refusal: the call still returns 1 and says
    // why.
    EXPECT_EQ(Install(true), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("never runs as root")));
}

// The system unit an installation ships: one instance per account, none sharing another's settings
// or password.
TEST(UnitTextTest, TheInstalledSystemUnitIsATemplateOverTheAccount)
{
    const TServiceNames names = ServiceNamesFor(QStringLiteral("/usr/bin/hopperly_enterprise_service"));
    TUnitPlace place;
    place.System = true;
    place.PerAccount = true;
    // UnitText just builds the text; no unit folder or systemctl is needed here.
    const QString text = UnitText(names, QStringLiteral("/usr/bin/hopperly_enterprise_service"), place);
    EXPECT_EQ(TemplateUnitFileName(names), QStringLiteral("hopperly_enterprise_service@.service"));
    for (const char* line : {"Description=hopperly_enterprise_service for %i\n", "User=%i\n",
                             "ExecStart=\"/usr/bin/hopperly_enterprise_service\"\n",
                             "StateDirectory=hopperly_enterprise_service/%i\n",
                             "Environment=XDG_CONFIG_HOME=%S/hopperly_enterprise_service/%i\n",
                             "LoadCredential=Pwd:%E/credstore/hopperly_enterprise_service@%i.Pwd\n",
                             "WantedBy=multi-user.target\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
}

struct SandboxCase {
    const char* name;
    friend void PrintTo(const SandboxCase& c, std::ostream* os) { *os << c.name; }
    bool system;
    bool perAccount;
};

class UnitSandboxTest : public ::testing::TestWithParam<SandboxCase> {
protected:
    // Builds the unit for the current case. Just the two flags vary; names, program and account
    // are the same, so a difference between the texts comes from the flags.
    QString Text() const
    {
        TUnitPlace place;
        place.System = GetParam().system;
        place.PerAccount = GetParam().perAccount;
        place.Account = QStringLiteral("scanner");
        return UnitText(ServiceNamesFor(QStringLiteral("Import Feed #2")), QStringLiteral("/opt/imp/Import Feed #2"),
                        place);
    }
};

// Every unit, the ones an installation ships and the ones INSTALL writes, carries what seccomp and
// the process's own flags enforce; the watched folders, wherever the account can write, stay
// writable.
TEST_P(UnitSandboxTest, EveryUnitIsConfinedAndLeavesTheWatchedFoldersWritable)
{
    const QString text = Text();
    for (const char* line :
         {"NoNewPrivileges=yes\n", "ProtectHostname=yes\n", "RestrictSUIDSGID=yes\n", "RestrictNamespaces=yes\n",
          "RestrictRealtime=yes\n", "LockPersonality=yes\n", "KeyringMode=private\n", "SystemCallArchitectures=native\n",
          "SystemCallFilter=@system-service\n", "SystemCallErrorNumber=EPERM\n",
          "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6\n", "UMask=0077\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << qPrintable(text);
    // These would hide the folders a service may have to watch, make them read-only or swap in
    // empty ones: ProtectHome acts on home folders, PrivateTmp on /tmp, and ProtectSystem=strict
    // on nearly the whole file system. They have no newline at the end, so "ReadWritePaths="
    // matches whatever value follows.
    for (const char* setting : {"ProtectHome=yes", "ProtectHome=read-only", "ProtectHome=tmpfs", "PrivateTmp=yes",
                                "ProtectSystem=strict", "ReadWritePaths=", "PrivateUsers=yes"})
        EXPECT_FALSE(text.contains(QLatin1String(setting))) << setting;
}

// A system manager drops every capability and shows the service a read-only /usr and /etc, no
// devices and no kernel knobs. A user manager cannot drop capabilities (the start fails with
// 218/CAPABILITIES) nor set up a mount namespace without a user namespace of the unit's own, so a
// user unit carrying any of these would not start.
TEST_P(UnitSandboxTest, OnlyASystemUnitDropsCapabilitiesAndNamespacesTheFileSystem)
{
    const QString text = Text();
    // Comparing with the flag checks both directions at once: each line must be in a system unit
    // and must be missing from a user unit. The newline right after "CapabilityBoundingSet="
    // matters, since it is the empty value that drops every capability.
    for (const char* line :
         {"CapabilityBoundingSet=\n", "ProtectSystem=full\n", "ProtectHome=no\n", "PrivateTmp=no\n",
          "PrivateDevices=yes\n", "PrivateMounts=yes\n", "ProtectKernelTunables=yes\n", "ProtectKernelModules=yes\n",
          "ProtectKernelLogs=yes\n", "ProtectControlGroups=yes\n", "ProtectClock=yes\n", "ProtectProc=invisible\n"})
        EXPECT_EQ(text.contains(QLatin1String(line)), GetParam().system) << line;
}

// A case added here runs through both sandbox tests, so its system flag must match the kind of
// unit it stands for.
const SandboxCase kSandboxes[] = {
    {"InstalledTemplate", true, true},
    {"SystemUnitOfInstall", true, false},
    {"UserUnit", false, false},
};
INSTANTIATE_TEST_SUITE_P(Units, UnitSandboxTest, ::testing::ValuesIn(kSandboxes),
                         [](const ::testing::TestParamInfo<SandboxCase>& info) { return std::string(info.param.name); });

// The unit's start condition, run as systemd runs it, with an "id" that answers the user ID given.
class RootRefusalTest : public StavlinTest {
protected:
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString output;

    // Takes the condition's script out of the real unit text and runs it in a shell, so the tests
    // cover what the unit carries and not a copy. Returns the exit code and leaves the exit status
    // and the printed text in the members above.
    int RunConditionAs(const QString& Uid)
    {
        TUnitPlace place;
        place.System = true;
        place.PerAccount = true;
        const QString text = UnitText(ServiceNamesFor(QStringLiteral("hopperly_enterprise_service")),
                                      QStringLiteral("/usr/bin/hopperly_enterprise_service"), place);
        // MultilineOption lets ^ and $ match at each line of the unit. The script is taken up to
        // the next single quote, so it cannot contain one itself.
        const QRegularExpressionMatch condition =
            QRegularExpression(QStringLiteral("^ExecCondition=/bin/sh -c '([^']*)'$"),
                               QRegularExpression::MultilineOption)
                .match(text);
        EXPECT_TRUE(condition.hasMatch()) << qPrintable(text);
        // systemd's own expansions of a command line: "$$" is "$", %n the unit's name.
        QString script = condition.captured(1);
        // The unit name filled in is the root instance whatever Uid is, so a different result can
        // come only from the user ID that the stub prints.
        script.replace(QStringLiteral("$$"), QStringLiteral("$"))
            .replace(QStringLiteral("%n"), QStringLiteral("hopperly_enterprise_service@root.service"));
        const QString bin = makeFolder(QStringLiteral("condition-bin"));
        const QString id = writeFile(QStringLiteral("condition-bin/id"), "#!/bin/sh\necho " + Uid.toUtf8() + "\n");
        QFile::setPermissions(id, QFile::ReadOwner | QFile::ExeOwner);
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The stub's folder comes first, so a plain "id" in the script finds the stub; the system
        // folders stay for other commands.
        environment.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
        shell.setProcessEnvironment(environment);
        // Merging puts standard error into output as well, so an empty output means that the
        // script printed nothing on either channel.
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        EXPECT_TRUE(shell.waitForFinished(20'000));
        // The exit code means something only after a normal exit, so the status is kept for the
        // test to check.
        status = shell.exitStatus();
        output = QString::fromUtf8(shell.readAll());
        return shell.exitCode();
    }
};

// "hopperly_enterprise_service@root" would run the service as root: the condition skips the start
// with a line in the journal and an exit code that marks the unit neither started nor failed, so
// Restart= never starts it again. The refusal goes by user ID, so "User=0" and other names of
// root are refused too.
TEST_F(RootRefusalTest, TheRootInstanceIsRefusedWithAJournalLine)
{
    // For ExecCondition, systemd takes the codes 1 to 254 as "skip the start" and 255 or a death
    // by signal as a failure, so both the code and the normal exit count.
    EXPECT_EQ(RunConditionAs(QStringLiteral("0")), 1);
    EXPECT_EQ(status, QProcess::NormalExit);
    EXPECT_EQ(output, QStringLiteral("hopperly_enterprise_service@root.service: the import service never runs as root; "
                                     "start it for the account whose folders it watches\n"));
}

TEST_F(RootRefusalTest, AnAccountsInstanceStarts)
{
    // Code 0 lets the start go on. The instance name is still "root" here, which shows that the
    // user ID decides and not the name.
    EXPECT_EQ(RunConditionAs(QStringLiteral("1000")), 0);
    EXPECT_TRUE(output.isEmpty()) << qPrintable(output);
}

TEST_F(InstallTest, UninstallStopsDisablesRemovesAndReloads)
{
    // Silent, so that err is still empty when the uninstall message is compared as a whole below.
    ASSERT_EQ(Install(true), 0);
    EXPECT_EQ(Uninstall(), 0);
    // The first two calls belong to the install and are skipped. "disable --now" also stops the
    // service, and the reload comes last so that systemd forgets the removed unit.
    EXPECT_EQ(Calls().mid(2), QStringList({"--user disable --now Import_Feed_2.service", "--user daemon-reload"}));
    EXPECT_FALSE(QFileInfo::exists(place.UnitFolder + QStringLiteral("/Import_Feed_2.service")));
    EXPECT_EQ(err, QStringLiteral("Import Feed #2 uninstalled.\n"));
    err.clear();
    // With the unit file gone, a second uninstall returns 1 and gives the reason even when silent.
    EXPECT_EQ(Uninstall(true), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("is not installed")));
}

TEST_F(InstallTest, AFailingSystemctlIsReportedWithItsExitCodeEvenWhenSilent)
{
    // The stub inherits this through the environment of the test process. It is unset again
    // straight after the call, because it would make systemctl fail in later tests of the same
    // process.
    qputenv("STUB_EXIT", "3");
    const int code = Install(true);
    qunsetenv("STUB_EXIT");
    // The exit code of systemctl is passed on as it is: 3 from the stub is 3 from InstallService,
    // unlike the 1 of a refusal.
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(err.contains(QStringLiteral("failed with exit code 3"))) << qPrintable(err);
}
