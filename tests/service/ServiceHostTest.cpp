// The service's names, its command line and its systemd unit.

#include "ServiceHost.h"

#include "StavlinTest.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace service;

struct NamesCase {
    const char* name;
    const char* file;
    const char* title;
    const char* serviceName;
};

class ServiceNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ServiceNamesTest, TheProgramFileNamesTheService)
{
    const TServiceNames names = ServiceNamesFor(QString::fromUtf8(GetParam().file));
    EXPECT_EQ(names.DisplayName, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(names.Title, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(names.ServiceName, QString::fromUtf8(GetParam().serviceName));
}

const NamesCase kNames[] = {
    {"BlanksAndHash", "/opt/imp/Import Feed #2.EXE", "Import Feed #2", "Import_Feed_2"},
    {"OnlyTheFirstExe", "x.exe.exe", "x.exe", "x.exe"},
    {"NoExtension", "/usr/bin/hopperly_enterprise_service", "hopperly_enterprise_service",
     "hopperly_enterprise_service"},
    {"ExeInTheMiddle", "a.Exe-b", "a-b", "a-b"},
};
INSTANTIATE_TEST_SUITE_P(Names, ServiceNamesTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.name); });

struct SwitchCase {
    const char* name;
    QStringList arguments;
    bool startedBySystemd;
    TRunMode mode;
    bool silent;
};

class CommandLineTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineTest, TheCommandLineChoosesTheMode)
{
    const TCommandLine line = ParseCommandLine(QStringList{"prog"} + GetParam().arguments, GetParam().startedBySystemd);
    EXPECT_EQ(line.Mode, GetParam().mode);
    EXPECT_EQ(line.Silent, GetParam().silent);
}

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
    EXPECT_EQ(SystemdEscape(QStringLiteral("a-b")), QStringLiteral("a\\x2db"));
    EXPECT_EQ(SystemdEscape(QStringLiteral(".hidden")), QStringLiteral("\\x2ehidden"));
    EXPECT_EQ(SystemdEscape(QStringLiteral("a/b c")), QStringLiteral("a-b\\x20c"));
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
        place.Systemctl = writeFile(QStringLiteral("systemctl"),
                                    "#!/bin/sh\necho \"$*\" >> '" + calls.toUtf8() + "'\nexit ${STUB_EXIT:-0}\n");
        QFile::setPermissions(place.Systemctl, QFile::ReadOwner | QFile::ExeOwner);
    }

    QStringList Calls() const
    {
        return QString::fromUtf8(readFile(calls)).split(u'\n', Qt::SkipEmptyParts);
    }

    int Install(bool Silent = false)
    {
        QTextStream out(&err);
        return InstallService(names, QStringLiteral("/opt/imp/Import Feed #2"), place, Silent, out);
    }

    int Uninstall(bool Silent = false)
    {
        QTextStream out(&err);
        return UninstallService(names, place, Silent, out);
    }

    TServiceNames names = ServiceNamesFor(QStringLiteral("Import Feed #2"));
    TUnitPlace place;
    QString calls;
    QString err;
};

TEST_F(InstallTest, AUserUnitIsWrittenReloadedAndEnabledButNotStarted)
{
    EXPECT_EQ(Install(), 0);
    EXPECT_EQ(Calls(), QStringList({"--user daemon-reload", "--user enable Import_Feed_2.service"}));
    const QString text = QString::fromUtf8(readFile(place.UnitFolder + QStringLiteral("/Import_Feed_2.service")));
    EXPECT_TRUE(text.contains(QStringLiteral("ExecStart=\"/opt/imp/Import Feed #2\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Type=exec\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Environment=QT_QPA_PLATFORM=offscreen\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("StateDirectory=Import_Feed_2\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Environment=XDG_CONFIG_HOME=%S/Import_Feed_2\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("LoadCredential=Pwd:%E/credstore/Import_Feed_2.Pwd\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Restart=on-failure\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("WantedBy=default.target\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("User=")));
    EXPECT_EQ(err, QStringLiteral("Import Feed #2 installed as ") + place.UnitFolder
                       + QStringLiteral("/Import_Feed_2.service.\n"));
}

TEST_F(InstallTest, ASystemUnitRunsAsTheAccountThatAskedAndNeverAsRoot)
{
    place.System = true;
    place.Account = QStringLiteral("scanner");
    EXPECT_EQ(Install(true), 0);
    EXPECT_EQ(Calls(), QStringList({"daemon-reload", "enable Import_Feed_2.service"}));
    const QString text = QString::fromUtf8(readFile(place.UnitFolder + QStringLiteral("/Import_Feed_2.service")));
    EXPECT_TRUE(text.contains(QStringLiteral("User=scanner\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("WantedBy=multi-user.target\n")));
    EXPECT_TRUE(err.isEmpty()) << qPrintable(err);

    place.Account = QStringLiteral("root");
    err.clear();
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

TEST_F(InstallTest, UninstallStopsDisablesRemovesAndReloads)
{
    ASSERT_EQ(Install(true), 0);
    EXPECT_EQ(Uninstall(), 0);
    EXPECT_EQ(Calls().mid(2), QStringList({"--user disable --now Import_Feed_2.service", "--user daemon-reload"}));
    EXPECT_FALSE(QFileInfo::exists(place.UnitFolder + QStringLiteral("/Import_Feed_2.service")));
    EXPECT_EQ(err, QStringLiteral("Import Feed #2 uninstalled.\n"));
    err.clear();
    EXPECT_EQ(Uninstall(true), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("is not installed")));
}

TEST_F(InstallTest, AFailingSystemctlIsReportedWithItsExitCodeEvenWhenSilent)
{
    qputenv("STUB_EXIT", "3");
    const int code = Install(true);
    qunsetenv("STUB_EXIT");
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(err.contains(QStringLiteral("failed with exit code 3"))) << qPrintable(err);
}
