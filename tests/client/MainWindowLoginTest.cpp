#include "MainFrmFixture.h"

#include "LoginFrm.h"
#include "PreferencesFrm.h"
#include "SessionReply.h"

#include "CommaText.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "WindowMessages.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QThread>

#include <atomic>

using namespace mainfrmtest;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The fake server program a person logs in to, answering every login with its sample session.
class FakeServerProgram {
public:
    FakeServerProgram()
    {
        program_.start(QStringLiteral(STAVLIN_TOOLS_DIR "/fake_server"), {QStringLiteral("--port"), QStringLiteral("0")});
        if (!program_.waitForStarted(kWait) || !QTest::qWaitFor([this] { return program_.canReadLine(); }, kWait))
            return;
        const QByteArray first = program_.readLine().trimmed();
        port_ = first.mid(first.lastIndexOf(':') + 1).toInt();
    }
    ~FakeServerProgram()
    {
        program_.kill();
        program_.waitForFinished(kWait);
    }

    int port() const { return port_; }

private:
    QProcess program_;
    int port_ = 0;
};

QString profileServer(int port)
{
    return QStringLiteral("127.0.0.1:%1/").arg(port);
}

// A whole login reply as the server program sends it, with what a test changes laid over it.
QStringList sessionItems(int port)
{
    const QString on = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    QStringList items = {QStringLiteral("Records Office"), QString(), QStringLiteral("7"), QStringLiteral("1")};
    for (int right = 4; right <= 19; ++right)
        items << on;
    items << QStringLiteral("3/14/2025 9:05 AM") << QStringLiteral("m/d/yyyy") << QStringLiteral("h:nn AMPM")
          << QStringLiteral("1") << QStringLiteral(".") << QStringLiteral(",") << QStringLiteral("$") << off << off
          << QStringLiteral("2");
    items << QStringLiteral("Student") << on << QString() << QString() << QString::number(port);
    for (int right = 35; right <= 46; ++right)
        items << on;
    items << QString() << off;
    for (int portal = 49; portal <= 55; ++portal)
        items << QString();
    items << off << off << QString() << QString() << WriteCommaText({off, QString()}) << QString()
          << WriteCommaText({off, QString()}) << off << off << on << on << QString() << on << on << on << on
          << QString();
    return items;
}

}  // namespace

class MainWindowLoginTest : public MainFrmTest {
protected:
    void saveProfile(int port, const QString& DB, const QString& UN = QStringLiteral("ann"))
    {
        TKWProfileItem profile;
        profile.Server = profileServer(port);
        profile.DB = DB;
        profile.UN = UN;
        Profiles.Items.append(profile);
        Profiles.Count = int(Profiles.Items.size()) - 1;
        Profiles.CProfile = Profiles.Count;
        ASSERT_TRUE(SaveProfiles().ok());
    }

    // Shows the window as the program does and logs in with the saved profile once the login
    // dialog is up.
    TMainFrm& showAndLogIn()
    {
        TMainFrm& main = createWindow(Login::Opens);
        main.show();
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return main.LoginDialog().isVisible(); }, kWait)); }();
        TLoginFrm& login = main.LoginDialog();
        login.PwdTxt->setText(QStringLiteral("secret"));
        login.LoginBtn->click();
        return main;
    }

    static bool waitForSession()
    {
        return QTest::qWaitFor([] { return CurrentProfile.LoggedIn; }, kWait);
    }
};

TEST_F(MainWindowLoginTest, ALoginThroughTheWindowAppliesTheSessionToItsCaptionMenusAndComponents)
{
    FakeServerProgram server;
    ASSERT_GT(server.port(), 0);
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());

    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(ExeVersion.Major)
                                .arg(ExeVersion.Minor)
                                .arg(ExeVersion.Release)
                                .arg(ExeVersion.Build);
    EXPECT_EQ(main.windowTitle(), "Tutorvale Sample Session " + version + " - [ann on Records@127.0.0.1]");
    EXPECT_FALSE(main.LoginDialog().isVisible());
    EXPECT_TRUE(main.isEnabled());
    // The sample user may check documents in but has no configuration or portal rights.
    EXPECT_TRUE(main.MenuFileRefreshLogin->isVisible());
    EXPECT_TRUE(main.MenuFileModifyPassword->isVisible());
    EXPECT_TRUE(main.MainMenuView->menuAction()->isVisible());
    EXPECT_FALSE(main.MainMenuAdministration->menuAction()->isVisible());
    EXPECT_FALSE(main.MenuAdministrationCreateNewDatabase->isVisible());
    EXPECT_FALSE(main.MainMenuPortal->menuAction()->isVisible());
    EXPECT_TRUE(main.PC->isTabVisible(main.PC->indexOf(main.CheckInTS)));
    EXPECT_FALSE(main.PC->isTabVisible(main.PC->indexOf(main.FiltersTS)));
    EXPECT_TRUE(main.PC->isVisible());
    EXPECT_EQ(main.SearchPC->currentWidget(), main.ByFieldTS);
    // The searches go to the same server with the same login.
    EXPECT_EQ(main.SearchTP->Server.Port, server.port());
    EXPECT_EQ(main.SearchTP->Login.UN, "ann");
    EXPECT_EQ(main.SearchTP->Login.Pwd, "secret");
    EXPECT_EQ(main.TP->UI.Parent.StatusLabel, main.MainStatusLbl());
}

TEST_F(MainWindowLoginTest, TheSampleAdministratorOpensThePeopleChartAndTheSecurityLevelsFromTheMenus)
{
    FakeServerProgram server;
    ASSERT_GT(server.port(), 0);
    saveProfile(server.port(), QStringLiteral("Records"), QStringLiteral("admin"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    ASSERT_TRUE(main.MainMenuAdministration->menuAction()->isVisible());
    ASSERT_TRUE(main.OpenerItems.Security1->menuAction()->isVisible());

    int levels = -1;
    WhenGridLoaded(QStringLiteral("SVSLsUIFrm"),
                   [&](QWidget&, TreeGridView& grid) { levels = grid.grid()->rowCount(); });
    main.OpenerItems.SecurityLevels1->trigger();
    EXPECT_EQ(levels, 3);

    int people = -1;
    WhenGridLoaded(QStringLiteral("SVPeople2UIFrm"),
                   [&](QWidget&, TreeGridView& grid) { people = grid.grid()->rowCount(); });
    main.OpenerItems.PeopleChart1->trigger();
    EXPECT_EQ(people, 3);
}

TEST_F(MainWindowLoginTest, ASystemAdministrationLoginOffersTheSystemCommandsOnly)
{
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("tutorvale"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());

    EXPECT_TRUE(main.windowTitle().contains(" System Administration - [ann on tutorvale@127.0.0.1:"));
    EXPECT_TRUE(main.MainMenuAdministration->menuAction()->isVisible());
    EXPECT_TRUE(main.MenuAdministrationCreateNewDatabase->isVisible());
    EXPECT_TRUE(main.MenuAdministrationModifyStavlinSystemAdministratorLogin->isVisible());
    EXPECT_FALSE(main.PC->isVisible());
    EXPECT_FALSE(main.MainMenuView->menuAction()->isVisible());
    EXPECT_TRUE(main.MainStatusPanel->isVisible());
}

TEST_F(MainWindowLoginTest, ARealCloseAfterTheLoginKeepsTheSearchOptionsOfThatServer)
{
    FakeServerProgram server;
    ASSERT_GT(server.port(), 0);
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    main.KeyWordSearchTxt->setText(QStringLiteral("transcripts 2024"));

    main.MenuFileExitClick();

    const QString options = QStringLiteral("Client\\") + profileServer(server.port()) + QStringLiteral("\\Records\\SO");
    EXPECT_EQ(setting(options, QStringLiteral("KWS")), "transcripts 2024");
    EXPECT_EQ(setting(options, QStringLiteral("M")), "1");
}

TEST_F(MainWindowLoginTest, AVersionMismatchFetchesTheInstallerAndClosesWithoutKeepingTheSession)
{
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok("9.9.9.9"));
    server.reply(TKWMethod::MethodGetClientInstaller, FakeReply::ok("installer"));
    saveProfile(server.port(), QStringLiteral("Records"));
    dialogs.answer(platform::Answer::Ok);
    TMainFrm& main = showAndLogIn();
    QSignalSpy closed(&main, &TMainFrm::ClosedForReal);

    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, kWait));
    EXPECT_EQ(readFile(ClientInstallerFileName(QStringLiteral("9.9.9.9"))), "installer");
    EXPECT_TRUE(dialogs.messageTexts().last().startsWith("The new Tutorvale Client has been saved as"));
    EXPECT_TRUE(setting(QStringLiteral("MainFrm"), QStringLiteral("VTB")).isEmpty());
}

// The saved-search download holds the login open; a hand-off search that arrives meanwhile runs
// only once the session is whole.
TEST_F(MainWindowLoginTest, AHandoffSearchArrivingDuringTheLoginRunsAfterIt)
{
    FakeServer server;
    QStringList items = sessionItems(server.port());
    items[64] = QStringLiteral("1");
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(items)));
    std::atomic<bool> downloadAsked = false;
    std::atomic<bool> handoffSent = false;
    server.respond(TKWMethod::MethodGetSavedSearches, [&](const FakeRequest&) {
        downloadAsked = true;
        for (int waited = 0; !handoffSent && waited < kWait; waited += 5)
            QThread::msleep(5);
        return FakeReply::ok("zip");
    });
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = createWindow(Login::Opens);
    QList<bool> searchesRunDuringTheLogin;
    main.Messages.Host.RunHandoffSearch = [&] { searchesRunDuringTheLogin << IsApplyingLoginReply(); };
    QTimer handoff;
    QObject::connect(&handoff, &QTimer::timeout, [&] {
        if (!downloadAsked || handoffSent)
            return;
        platform::WindowMessage search;
        search.message = WM_SV_CAMPUSVUE_SEARCH;
        search.values.insert(QStringLiteral("CVSID"), QStringLiteral("S-1"));
        main.Endpoint->OnMessage(search);
        handoffSent = true;
    });
    handoff.start(5);
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.LoginDialog().isVisible(); }, kWait));
    main.LoginDialog().PwdTxt->setText(QStringLiteral("secret"));
    main.LoginDialog().LoginBtn->click();

    ASSERT_TRUE(waitForSession());
    EXPECT_TRUE(handoffSent);
    EXPECT_EQ(searchesRunDuringTheLogin, QList<bool>{false});
    EXPECT_EQ(main.Messages.Handoff.CVSID, "S-1");
}

TEST_F(MainWindowLoginTest, RefreshLoginKeepsWhatTheUserTypedAcrossTheNewSession)
{
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    main.KeyWordSearchTxt->setText(QStringLiteral("Smith"));

    main.MenuFileRefreshLogin->trigger();

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodGetClientDetails).size() == 2; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentProfile.LoggedIn && !main.LoginDialog().isVisible(); }, kWait));
    EXPECT_EQ(main.KeyWordSearchTxt->text(), "Smith");
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetClientDetails).last().header(u"Authorization"),
              server.requestsFor(TKWMethod::MethodGetClientDetails).first().header(u"Authorization"));
}

TEST_F(MainWindowLoginTest, PreferencesChangedAfterTheLoginReachTheWindowAndTheServer)
{
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    ASSERT_FALSE(main.KeyWordSearchTxt->isHidden());

    main.MenuFilePreferences->trigger();
    ASSERT_TRUE(PreferencesFrm);
    PreferencesFrm->TBKWSChk->setChecked(false);
    PreferencesFrm->StRBChk->setChecked(false);
    PreferencesFrm->AutoLoginChk->setChecked(true);
    PreferencesFrm->OKBtn->click();

    // The next Refresh Login logs in by itself without a restart.
    EXPECT_TRUE(main.Preferences.AutoLogin);
    EXPECT_FALSE(main.Preferences.TBKWS);
    EXPECT_FALSE(main.Preferences.SendToRecycleBin);
    EXPECT_TRUE(main.KeyWordSearchTxt->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodSavePreferences).size() == 1; }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodSavePreferences).first().header(u"StRB"), "0");
}
