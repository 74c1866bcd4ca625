/*
 * Drives TMainFrm through its login against a fake server and checks what that leaves in the
 * window, the stored settings, CurrentProfile and the requests the server received. A typical test
 * saves a profile holding the server's port, calls showAndLogIn() and waitForSession(), and then
 * looks at the results. Settings, server replies and the global form pointers have to be in place
 * before the window logs in, because the login reads them. FakeServerProgram brings its own sample
 * session, while a FakeServer is told its replies, mainly the list from sessionItems(). The
 * check-in tests also start this same program as a second process that hands a file to the window
 * under test.
 */
#include "MainFrmFixture.h"

#include "AlertsFrm.h"
#include "LoginFrm.h"
#include "NotificationFrm.h"
#include "Sound.h"
#include "PreferencesFrm.h"
#include "RavelbookCatFrm.h"
#include "SessionReply.h"

#include "CommaText.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "ProcessMessages.h"
#include "WindowMessages.h"

#include "DescriptorsUsedUp.h"
#include "FakeServer.h"
#include "FakeServerProgram.h"
#include "LogCatcher.h"
#include "SecondProcess.h"
#include "OpenRecorder.h"
#include "RequestsSettled.h"
#include "ModalWindows.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <optional>
#include <ostream>

using namespace mainfrmtest;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

QString profileServer(int port)
{
    return QStringLiteral("127.0.0.1:%1/").arg(port);
}

// A whole login reply as the server program sends it, with what a test changes laid over it.
QStringList sessionItems(int port)
{
    // The reply is positional, so an item added or dropped shifts everything after it. The list
    // ends up with 73 items, 0 to 72, and the loop bounds below are the real zero-based positions.
    const QString on = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    QStringList items = {QStringLiteral("Records Office"), QString(), QStringLiteral("7"), QStringLiteral("1")};
    // Both bounds are included: 4 to 19 adds 16 items after the four above, so the date and time
    // text that follows is item 20.
    for (int right = 4; right <= 19; ++right)
        items << on;
    items << QStringLiteral("3/14/2025 9:05 AM") << QStringLiteral("m/d/yyyy") << QStringLiteral("h:nn AMPM")
          << QStringLiteral("1") << QStringLiteral(".") << QStringLiteral(",") << QStringLiteral("$") << off << off
          << QStringLiteral("2");
    // These are items 30 to 34, the server's port being the last, which is why the next loop
    // starts at 35.
    items << QStringLiteral("Student") << on << QString() << QString() << QString::number(port);
    for (int right = 35; right <= 46; ++right)
        items << on;
    items << QString() << off;
    for (int portal = 49; portal <= 55; ++portal)
        items << QString();
    // Items 56 to 72. Each inner WriteCommaText() packs a two-item list into one item of the outer
    // list, at 60 and 62; written out flat they would push the later positions along. Item 64, the
    // second "0" after the second packed list, is the one a test below switches on.
    items << off << off << QString() << QString() << WriteCommaText({off, QString()}) << QString()
          << WriteCommaText({off, QString()}) << off << off << on << on << QString() << on << on << on << on
          << QString();
    return items;
}

// Has to match the suite and test name below exactly. A filter that matches nothing runs no test,
// and by default googletest then still exits with 0, which the caller would take for a delivered
// file.
constexpr auto kCheckInSenderTest = "CheckInSender.DISABLED_HandsItsFileToTheRunningClient";

// Not a test of its own: `stavdesk --checkin FILE` as another process of the user runs it.
TEST(CheckInSender, DISABLED_HandsItsFileToTheRunningClient)
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    // The expectation carries the answer out of this process: when the hand-over is refused the
    // test fails, the program exits with a nonzero code, and handOverFromSecondProcess() returns
    // false.
    EXPECT_TRUE(HandCheckInToRunningClient(qEnvironmentVariable("STAVLIN_CHECKIN_FILE")));
}

// Runs the hand-off in a process of its own (this test program, running only the sender above);
// true when it says it handed the file over.
bool handOverFromSecondProcess(const QString& file)
{
    // Starts from the full system environment and adds one variable, so the child keeps whatever
    // paths and platform settings this process was started with. The file name travels in the
    // variable because the command line is taken up by googletest's own options.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STAVLIN_CHECKIN_FILE"), file);
    QProcess sender;
    sender.setProcessEnvironment(environment);
    // The child's error output appears in this run's output; its standard output stays in the
    // QProcess and is not read.
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The DISABLED_ prefix keeps the sender out of ordinary runs, so the child needs the switch
    // that allows disabled tests as well as the filter that picks this one.
    sender.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=") + QLatin1String(kCheckInSenderTest)});
    // The event loop runs meanwhile: the receiving window is in this process.
    return QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, kSecondProcessWait) &&
           sender.exitStatus() == QProcess::NormalExit && sender.exitCode() == 0;
}

}  // namespace

class MainWindowLoginTest : public MainFrmTest {};

TEST_F(MainWindowLoginTest, ALoginThroughTheWindowAppliesTheSessionToItsCaptionMenusAndComponents)
{
    FakeServerProgram server;
    ASSERT_GT(server.port(), 0);
    saveProfile(server.port(), QStringLiteral("Records"));
    TRavelbookCatFrm categories;
    // Set before the login so that the login finds a window to pass its connection to; the
    // expectations on categories.TP depend on it.
    RavelbookCatFrm = &categories;
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    // The Ravelbooks-by-category window works with the session's connection, its settings under
    // its own name.
    EXPECT_EQ(categories.TP->Server.Port, server.port());
    EXPECT_EQ(categories.TP->Login.Pwd, "secret");
    EXPECT_EQ(categories.TP->UI.Settings.RegKeyPath, "Software\\Tolvaine\\Tutorvale\\RavelbookCatFrm\\TP");

    // Put together from ExeVersion, so the expected caption follows the program's version number
    // without an edit here.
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
    EXPECT_FALSE(main.SearchPC->isTabVisible(main.SearchPC->indexOf(main.FiltersTS)));
    EXPECT_TRUE(main.PC->isVisible());
    EXPECT_EQ(main.SearchPC->currentWidget(), main.ByFieldTS);
    // The searches go to the same server with the same login.
    EXPECT_EQ(main.SearchTP->Server.Port, server.port());
    EXPECT_EQ(main.SearchTP->Login.UN, "ann");
    EXPECT_EQ(main.SearchTP->Login.Pwd, "secret");
    EXPECT_EQ(main.TP->UI.Parent.StatusLabel, main.MainStatusLbl());
    // The sample's default layout is chosen, with a button for each of its three layouts.
    EXPECT_EQ(main.SearchTP->LayoutID, 11);
    EXPECT_EQ(main.MainPC->tabText(main.MainPC->indexOf(main.FTVTS)), "Results (Student View)");
    // The buttons are looked up by object name, "ResultsTB" followed by the layout's number, so
    // layout 11 has ResultsTB11.
    for (const char* button : {"ResultsTB11", "ResultsTB12", "ResultsTB13"})
        EXPECT_NE(main.FTVTB->findChild<QAction*>(QLatin1String(button)), nullptr) << button;
    EXPECT_TRUE(main.DynaSubfolderPathPanel->isVisible());
    // The popup's "View by..." lists the sample's ten fields after "Document Type".
    auto* viewBy = main.findChild<QMenu*>(QStringLiteral("PUMDynaSubfoldersBy"));
    ASSERT_NE(viewBy, nullptr);
    // Eleven is "Document Type" plus the ten fields. The count is polled, so the menu may still be
    // filling when the session is reported ready.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewBy->actions().size() == 11; }, kWait));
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

    // Starts at -1 so that a grid that never loaded differs from one that loaded with no rows.
    int levels = -1;
    // Registered before the menu item is triggered, and the count is read straight after trigger()
    // with no wait between, so the callback must have run by the time trigger() returns.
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

// "Source Documents of N Selected Records" in the students' window, as the first search of a
// session: the main window searches those students' documents and asks only for layouts the
// sample has, for the everyday user and for the administrator alike.
TEST_F(MainWindowLoginTest, TheStudentsSourceDocumentsAskOnlyForLayoutsTheServerHas)
{
    for (const char* user : {"ann", "admin"}) {
        SCOPED_TRACE(user);
        FakeServerProgram server;
        ASSERT_GT(server.port(), 0);
        saveProfile(server.port(), QStringLiteral("Records"), QLatin1String(user));
        TMainFrm& main = showAndLogIn();
        ASSERT_TRUE(waitForSession());
        // Lets the login's own requests finish before the message boxes are counted, so that a
        // late one is not blamed on the search.
        ASSERT_TRUE(RequestsSettled());
        const qsizetype boxes = dialogs.messageTexts().size();

        platform::WindowMessage message;
        message.message = WM_SV_SOURCE_DOCS;
        message.values.insert(QStringLiteral("SourceDocsMDTID"), QStringLiteral("1001,1003"));
        // Handed straight to the dispatcher, as if the students' window had sent it, with two
        // record numbers in one comma-separated value.
        main.Messages.Dispatch(message);
        ASSERT_TRUE(RequestsSettled());
        // Looks only at boxes raised since the count. Comparing the joined text with "" instead of
        // checking a number makes a failure print what the boxes said.
        EXPECT_EQ(dialogs.messageTexts().mid(boxes).join(u'\n').toStdString(), "");
        EXPECT_EQ(main.SearchTP->LayoutID, main.TP->LayoutID);
        // Ends this user's session completely, window first and then the shared profile, so the
        // next user starts logged out with a new window. The reference main must not be used after
        // this.
        window.reset();
        CurrentProfile = {};
    }
}

TEST_F(MainWindowLoginTest, ASystemAdministrationLoginOffersTheSystemCommandsOnly)
{
    FakeServer server;
    // The same reply the "Records" tests use. What makes this a system administration session is
    // the database name "tutorvale" in the profile below.
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("tutorvale"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());

    // The expected text stops at the colon, so the port that follows in the caption does not
    // matter.
    EXPECT_TRUE(main.windowTitle().contains(" System Administration - [ann on tutorvale@127.0.0.1:"));
    EXPECT_TRUE(main.MainMenuAdministration->menuAction()->isVisible());
    EXPECT_TRUE(main.MenuAdministrationCreateNewDatabase->isVisible());
    EXPECT_TRUE(main.MenuAdministrationModifyStavlinSystemAdministratorLogin->isVisible());
    EXPECT_FALSE(main.PC->isVisible());
    EXPECT_FALSE(main.MainMenuView->menuAction()->isVisible());
    EXPECT_TRUE(main.MainStatusPanel->isVisible());
}

TEST_F(MainWindowLoginTest, ASystemAdministrationSessionLeavesTheStoredLeftPanelAlone)
{
    setSetting(QStringLiteral("MainFrm"), QStringLiteral("WS"), QStringLiteral("0"));
    // Stored as shown, although this kind of session hides the panel. An exit that wrote down what
    // is on screen would turn the "1" into "0", and the next ordinary login would start without
    // its panel.
    setSetting(QStringLiteral("MainFrm"), QStringLiteral("VLP"), QStringLiteral("1"));
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("tutorvale"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    ASSERT_FALSE(main.PC->isVisible());

    main.MenuFileExitClick();

    EXPECT_EQ(setting(QStringLiteral("MainFrm"), QStringLiteral("VLP")), "1");
}

TEST_F(MainWindowLoginTest, ARealCloseAfterTheLoginKeepsTheSearchOptionsOfThatServer)
{
    FakeServerProgram server;
    ASSERT_GT(server.port(), 0);
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    main.KeyWordSearchTxt->setText(QStringLiteral("transcripts 2024"));

    // The search options are written on the way out, so they can be read back only after the exit
    // command.
    main.MenuFileExitClick();

    const QString options = QStringLiteral("Client\\") + profileServer(server.port()) + QStringLiteral("\\Records\\SO");
    EXPECT_EQ(setting(options, QStringLiteral("KWS")), "transcripts 2024");
    EXPECT_EQ(setting(options, QStringLiteral("M")), "1");
}

TEST_F(MainWindowLoginTest, TheBrowserTabListsTheSessionsAddressListsAndKeepsItsAddressForTheNextLogin)
{
    FakeServerProgram server;
    ASSERT_GT(server.port(), 0);
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    auto* lists = main.findChild<QMenu*>(QStringLiteral("BrowserPUM"));
    ASSERT_NE(lists, nullptr);
    QStringList captions;
    // The first six entries are skipped because they are not address lists. A checked entry gets "
    // *" appended, so one comparison covers captions, order and which list is current.
    for (QAction* item : lists->actions().mid(6))
        captions << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
    EXPECT_EQ(captions, (QStringList{"Intranet (Default) *", "Help Pages"}));
    auto* status = main.WBTS->findChild<QStatusBar*>(QStringLiteral("WBSB"));
    EXPECT_EQ(status->currentMessage(), "Web pages open in the desktop's web browser: the page engine needs a "
                                        "display, and the offscreen platform has none.");

    // Has to exist before the Return key is sent, since it collects the addresses the window asks
    // to have opened.
    OpenRecorder browser;
    main.MainPC->setCurrentWidget(main.WBTS);
    EXPECT_EQ(main.BackTBtn->toolTip(), "Previous Page");
    auto* address = main.WBTS->findChild<QComboBox*>(QStringLiteral("WBCB"));
    const QString page = QStringLiteral("127.0.0.1:%1/pages/welcome.html").arg(server.port());
    address->setEditText(page);
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(browser.opened, QStringList{"http://" + page});
    main.MenuFileExitClick();

    // This path includes the user name "ann", so the address is remembered per user, whereas the
    // search options under "SO" are kept per server and database.
    EXPECT_EQ(setting("Client\\" + profileServer(server.port()) + "\\Records\\ann\\WB", QStringLiteral("URL")),
              "http://" + page);
}

TEST_F(MainWindowLoginTest, AVersionMismatchFetchesTheInstallerAndClosesWithoutKeepingTheSession)
{
    FakeServer server;
    // A bare version number in place of the usual comma text is how the server reports that it
    // expects another client version; the client then asks for the installer.
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok("9.9.9.9"));
    server.reply(TKWMethod::MethodGetClientInstaller, FakeReply::ok("installer"));
    saveProfile(server.port(), QStringLiteral("Records"));
    // The answer is supplied before the login starts, because the box comes up while the login is
    // running.
    dialogs.answer(platform::Answer::Ok);
    TMainFrm& main = showAndLogIn();
    // Connected after showAndLogIn() has returned, so the count of 1 stands for a close that
    // happens later, in the event loop of the wait below.
    QSignalSpy closed(&main, &TMainFrm::ClosedForReal);

    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, kWait));
    EXPECT_EQ(readFile(ClientInstallerFileName(QStringLiteral("9.9.9.9"))), "installer");
    EXPECT_TRUE(dialogs.messageTexts().last().startsWith("The new Tutorvale Client has been saved as"));
    // No VTB value exists after the close, which shows that the window's state was not saved on
    // this way out.
    EXPECT_TRUE(setting(QStringLiteral("MainFrm"), QStringLiteral("VTB")).isEmpty());
}

// The saved-search download holds the login open; a hand-off search that arrives meanwhile runs
// only once the session is whole.
TEST_F(MainWindowLoginTest, AHandoffSearchArrivingDuringTheLoginRunsAfterIt)
{
    FakeServer server;
    QStringList items = sessionItems(server.port());
    // Item 64 is "0" in sessionItems(). Turning it on makes the client request the saved searches,
    // and that request is what keeps this login open long enough for the hand-off to arrive.
    items[64] = QStringLiteral("1");
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(items)));
    const FakeGate downloaded;
    // The reply is held back until the gate opens, so the login stays at this step for as long as
    // the test needs.
    server.reply(TKWMethod::MethodGetSavedSearches, FakeReply::ok("zip").heldUntil(downloaded));
    bool handoffSent = false;
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = createWindow(Login::Opens);
    QList<bool> searchesRunDuringTheLogin;
    // Records whether the login was still being applied at the moment the search ran. The expected
    // list {false} therefore says two things: the search ran exactly once, and not during the
    // login.
    main.Messages.Host.RunHandoffSearch = [&] { searchesRunDuringTheLogin << IsApplyingLoginReply(); };
    QTimer handoff;
    QObject::connect(&handoff, &QTimer::timeout, [&] {
        // The timer fires every 5 ms and does nothing until the server has seen the saved-search
        // request, which proves the login is in progress. After the hand-off has gone out it does
        // nothing again, so only one is sent.
        if (server.requestsFor(TKWMethod::MethodGetSavedSearches).isEmpty() || handoffSent)
            return;
        platform::WindowMessage search;
        search.message = WM_SV_CAMPUSVUE_SEARCH;
        search.values.insert(QStringLiteral("CVSID"), QStringLiteral("S-1"));
        main.Endpoint->OnMessage(search);
        handoffSent = true;
        // Opened only after the message has been delivered; the other way round the login could
        // finish first and the test would show nothing.
        downloaded.open();
    });
    handoff.start(5);
    // The login is done by hand instead of through showAndLogIn(), because the search hook and the
    // timer need the window before it is shown.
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

    // Two requests in all: the first login's and the refresh's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodGetClientDetails).size() == 2; }, kWait));
    // The request reaching the server does not mean its reply has been applied, so the test also
    // waits for the session and for the dialog to be gone before it looks at the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentProfile.LoggedIn && !main.LoginDialog().isVisible(); }, kWait));
    EXPECT_EQ(main.KeyWordSearchTxt->text(), "Smith");
    // Equal headers show that the refresh sent the same user and password without the user typing
    // them again.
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
    // The box must be showing at first, or finding it hidden at the end would prove nothing.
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
    // The window takes on the new values at once, but the request to the server goes out on its
    // own time and has to be waited for. The unchecked StRBChk arrives there as "0" in the StRB
    // header.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodSavePreferences).size() == 1; }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodSavePreferences).first().header(u"StRB"), "0");
}

// --- What a newcomer meets in the first minutes ---------------------------------------------------

struct FailedLoginCase {
    // Also becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits and underscores only.
    const char* name;
    const char* user;
    // False points the profile at a port where nothing listens; true starts a FakeServerProgram,
    // which then turns the user down itself.
    bool serverListens;
    // A piece of the expected message, compared with contains(), so the wording around it may
    // vary.
    const char* text;
};

// googletest finds this by argument type, so it has to stay in the namespace of the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FailedLoginCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailedLoginBoxTest : public MainWindowLoginTest, public ::testing::WithParamInterface<FailedLoginCase> {};

// The login dialog stays on top of every window: a box owned by the disabled main window would
// open under it and leave the form looking frozen.
TEST_P(FailedLoginBoxTest, TheBoxShowsOverTheLoginDialog)
{
    const FailedLoginCase& c = GetParam();
    // Optional so that the server starts only for the cases that need it and still lives until the
    // end of the test, past the if block.
    std::optional<FakeServerProgram> server;
    int port = 0;
    if (c.serverListens) {
        server.emplace();
        port = server->port();
    } else {
        port = FakeServer().port();  // closed again at once: nothing listens there
    }
    ASSERT_GT(port, 0);
    saveProfile(port, QStringLiteral("Records"), QString::fromLatin1(c.user));
    TMainFrm& main = showAndLogIn();
    TLoginFrm& login = main.LoginDialog();

    // Waits for both signs that the attempt is over: a box was raised, and the Login button can be
    // pressed again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty() && login.LoginBtn->isEnabled(); }, kWait));
    const platform::MessageBoxRequest box = dialogs.calls().constFirst().messageBox;
    EXPECT_TRUE(box.text.contains(QLatin1String(c.text))) << box.text.toStdString();
    EXPECT_EQ(box.parent, &login);
    EXPECT_TRUE(login.isVisible());
    EXPECT_FALSE(CurrentProfile.LoggedIn);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedLoginBoxTest,
    ::testing::Values(FailedLoginCase{"NothingListening", "ann", false, "refused"},
                      FailedLoginCase{"DeniedUser", "denied", true, "499 (-1):  "}),
    [](const ::testing::TestParamInfo<FailedLoginCase>& info) { return std::string(info.param.name); });

struct LeftPanelCase {
    const char* name;
    const char* storedVLP;  // "" for none stored
    bool shown;
};

void PrintTo(const LeftPanelCase& c, std::ostream* out)
{
    *out << c.name;
}

class LeftPanelAtLoginTest : public MainWindowLoginTest, public ::testing::WithParamInterface<LeftPanelCase> {};

// Each login used to press View > Left Panel, so every second login hid the panel.
TEST_P(LeftPanelAtLoginTest, EveryLoginEndsWithThePanelAsStored)
{
    const LeftPanelCase& c = GetParam();
    // With "" neither value is written, so that case covers the window's own default for the
    // panel.
    if (*c.storedVLP != '\0') {
        for (const auto& [name, value] : {std::pair{"WS", "0"}, std::pair{"VLP", c.storedVLP}})
            setSetting(QStringLiteral("MainFrm"), QLatin1String(name), QLatin1String(value));
    }
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    // Uses isHidden(), which reports whether the panel itself was hidden, rather than isVisible(),
    // which would also be false if a parent were not showing.
    QList<bool> shown = {!main.PC->isHidden()};
    QList<bool> checked = {main.MainMenuViewLeftPanel->isChecked()};

    // Refreshes twice and then logs in through the other command, so both ways to a new session
    // are covered. A login that toggled the panel would show up here as alternating values.
    for (QAction* item : {main.MenuFileRefreshLogin, main.MenuFileRefreshLogin, main.MenuFileLogin}) {
        ASSERT_TRUE(logInAgain(main, item, server));
        shown << !main.PC->isHidden();
        checked << main.MainMenuViewLeftPanel->isChecked();
    }

    // Four samples: the first login, two refreshes and one Login.
    const QList<bool> expected(4, c.shown);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(checked, expected);
}

INSTANTIATE_TEST_SUITE_P(Placements, LeftPanelAtLoginTest,
                         ::testing::Values(LeftPanelCase{"NothingStored", "", true},
                                           LeftPanelCase{"StoredShown", "1", true},
                                           LeftPanelCase{"StoredHidden", "0", false}),
                         [](const ::testing::TestParamInfo<LeftPanelCase>& info) { return std::string(info.param.name); });

// Each start used to grow the window by its frame: the frame was stored, the window's inside
// restored to that size.
TEST_F(MainWindowLoginTest, ALoginWithCollapseOnShowsTheStripAndTheExitKeepsTheWindowItCameFrom)
{
    // The two lists run in parallel: "L" goes with 40, "T" with 30, "W" with 700 and "H" with 640.
    const QStringList names = {QStringLiteral("L"), QStringLiteral("T"), QStringLiteral("W"), QStringLiteral("H")};
    const QStringList placement = {QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("700"), QStringLiteral("640")};
    setSetting(QStringLiteral("MainFrm"), QStringLiteral("WS"), QStringLiteral("0"));
    setSetting(QStringLiteral("MainFrm"), QStringLiteral("CToTB"), QStringLiteral("1"));
    for (qsizetype i = 0; i < names.size(); ++i)
        setSetting(QStringLiteral("MainFrm"), names[i], placement[i]);
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("Records"));

    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());

    EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // QRect::bottom() is the last row inside the rectangle, so one more gives the height: a menu
    // bar 22 pixels high at the top has bottom() 21, and the window sits at y = -22.
    EXPECT_EQ(main.windowHandle()->frameGeometry().topLeft(), QPoint(0, -main.menuBar()->geometry().bottom() - 1))
        << "docked at the top, its menu bar above the screen";
    main.MenuFileExitClick();
    QStringList stored;
    for (const QString& name : names)
        stored << setting(QStringLiteral("MainFrm"), name);
    // The window leaves while docked, yet what is stored must be the placement from before; saving
    // the strip's position would lose the 40, 30, 700 and 640.
    EXPECT_EQ(stored, placement);
    EXPECT_EQ(setting(QStringLiteral("MainFrm"), QStringLiteral("CToTB")), "1");
}

TEST_F(MainWindowLoginTest, APlacementRestoredTwiceStaysTheSame)
{
    const QStringList names = {QStringLiteral("L"), QStringLiteral("T"), QStringLiteral("W"), QStringLiteral("H")};
    // Reads the four values afresh at each call, in the order of names, so the result can be
    // compared directly with first.
    const auto stored = [&names] {
        QStringList values;
        for (const QString& name : names)
            values << setting(QStringLiteral("MainFrm"), name);
        return values;
    };
    setSetting(QStringLiteral("MainFrm"), QStringLiteral("WS"), QStringLiteral("0"));
    const QStringList first = {QStringLiteral("40"), QStringLiteral("8"), QStringLiteral("672"), QStringLiteral("590")};
    for (qsizetype i = 0; i < names.size(); ++i)
        setSetting(QStringLiteral("MainFrm"), names[i], first[i]);
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("Records"));

    QList<QStringList> afterEachRun;
    // The second run starts from what the first one stored, so an error in either direction adds
    // up. If a frame 2 pixels wide on each side were counted once too often, the width would go
    // from 672 to 676 and then 680.
    for (int run = 0; run < 2; ++run) {
        TMainFrm& main = showAndLogIn();
        ASSERT_TRUE(waitForSession());
        // Until the frame is known, the outer and inner sizes are equal and the check below could
        // not tell which of them was restored.
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.frameGeometry().size() != main.size(); }, kWait))
            << "the window has no frame to tell the two sizes apart";
        EXPECT_EQ(main.frameGeometry().size(), QSize(672, 590));
        main.MenuFileExitClick();
        // Read after the exit command, which is what writes the placement, and before the next run
        // reads it.
        afterEachRun << stored();
        window.reset();
        CurrentProfile = {};
    }

    EXPECT_EQ(afterEachRun, (QList<QStringList>{first, first}));
}

TEST_F(MainWindowLoginTest, TheLoginFormShownAgainReportsNoOldProgress)
{
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("Records"));
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    TLoginFrm& login = main.LoginDialog();
    // The bar has to be full after the first login, so that a value left over from it would be
    // noticed.
    ASSERT_EQ(login.StatusPB->value(), login.StatusPB->maximum());

    main.MenuFileLogin->trigger();

    ASSERT_TRUE(login.isVisible());
    EXPECT_EQ(login.StatusLbl->text(), "Idle...");
    // A reset QProgressBar holds one less than its minimum, for example -1 for a range of 0 to
    // 100, and shows no text. A value of 0 would still show "0%".
    EXPECT_LT(login.StatusPB->value(), login.StatusPB->minimum());  // no value: no percentage shown
}

// The profile's server, database and user change in Manage Profiles only, and look it.
TEST_F(MainWindowLoginTest, TheLoginFormsReadOnlyEditsLookReadOnly)
{
    // No server is started, since the login is never submitted; the port only fills in the
    // profile.
    saveProfile(9, QStringLiteral("Records"));
    TMainFrm& main = createWindow(Login::Opens);
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.LoginDialog().isVisible(); }, kWait));
    TLoginFrm& login = main.LoginDialog();
    const auto background = [](const QLineEdit* edit) { return edit->palette().color(QPalette::Base); };
    const QColor readOnly = login.palette().color(QPalette::Window);
    // Taken from the application's palette for this kind of widget, not from PwdTxt itself;
    // otherwise the last check would compare the edit's colour with itself.
    const QColor editable = QApplication::palette(login.PwdTxt).color(QPalette::Base);
    ASSERT_NE(readOnly, editable) << "the style draws both alike: nothing to tell apart";

    for (const QLineEdit* edit : {login.ServerTxt, login.DBTxt, login.UNTxt}) {
        EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
        EXPECT_EQ(background(edit), readOnly) << edit->objectName().toStdString();
    }
    EXPECT_FALSE(login.PwdTxt->isReadOnly());
    EXPECT_EQ(background(login.PwdTxt), editable);
}

// --- Files handed over with `stavdesk --checkin FILE` ----------------------------------------------

class CheckInHandOffTest : public MainWindowLoginTest {
protected:
    void SetUp() override
    {
        MainWindowLoginTest::SetUp();
        // The name contains a space, so the later comparisons with the full path would also catch
        // a hand-over that cut it there.
        file = writeFile(QStringLiteral("Scan 7.tif"), "II*");
    }

    // The check-in forms a window opened, by file name.
    static void recordCheckIns(TMainFrm& main, QStringList& opened)
    {
        // The list is captured by reference, so it has to exist for as long as the window may
        // still receive a file.
        main.Messages.Host.ShowShellCheckIn = [&opened](const TCheckInHandOn& handed) { opened << handed.FileName; };
    }

    // Gives the session its rights directly in CurrentProfile, with no server or login. A window
    // needs all this in place before a file is handed over.
    static void grantCheckIn()
    {
        CurrentProfile.LoggedIn = true;
        CurrentProfile.CreateRecord = true;
        CurrentProfile.CreateDocument = true;
    }

    // The name under which a running client can be reached, read from the settings at each call.
    // It is "0" once a client has withdrawn it.
    QString published() const { return setting(QStringLiteral("ShellEx"), QStringLiteral("ClientHwnd")); }

    QString file;
};

TEST_F(CheckInHandOffTest, AnOlderCopyQuittingLeavesTheNewerOnePublished)
{
    grantCheckIn();
    TMainFrm& older = createWindow();
    auto newer = std::make_unique<TMainFrm>();
    // This copy is built directly and not through createWindow(), so the test clears its ShowLogin
    // itself.
    newer->ShowLogin = {};
    // The copy started last takes over the published name, which is the situation the older one
    // must then leave alone.
    ASSERT_EQ(published(), newer->Endpoint->endpointName());
    QStringList opened;
    recordCheckIns(*newer, opened);

    older.MenuFileExitClick();

    EXPECT_EQ(published(), newer->Endpoint->endpointName());
    ASSERT_TRUE(handOverFromSecondProcess(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
    EXPECT_EQ(opened, QStringList{file});
}

// A client that ran out of descriptors lost its endpoint's socket; `stavdesk --checkin` still finds
// it under the name it published once descriptors are free again.
TEST_F(CheckInHandOffTest, AHandOffReachesAClientThatRanOutOfDescriptors)
{
    if (kTypeChecksNeedDescriptors)
        GTEST_SKIP() << "the sanitizer's type check cannot run while the whole client has no descriptor";
    grantCheckIn();
    TMainFrm& main = createWindow();
    QStringList opened;
    recordCheckIns(main, opened);
    const QString name = main.Endpoint->endpointName();
    ASSERT_TRUE(KnockWithoutDescriptors(name, kWait));

    // The endpoint's name is also the path of its socket, so the file being there again shows that
    // the client has reopened it under the same name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(name); }, kWait));
    EXPECT_EQ(published(), name);
    ASSERT_TRUE(handOverFromSecondProcess(file));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
    EXPECT_EQ(opened, QStringList{file});
}

// The newer copy withdraws what it published as it quits; the older one runs on unpublished.
TEST_F(CheckInHandOffTest, AHandOffFindsTheClientStillRunningAfterANewerCopyQuit)
{
    grantCheckIn();
    TMainFrm& older = createWindow();
    QStringList opened;
    recordCheckIns(older, opened);
    auto newer = std::make_unique<TMainFrm>();
    newer->ShowLogin = {};
    newer->MenuFileExitClick();
    newer.reset();
    // Rules out the easy way: with "0" published, the sender has to find the older client by some
    // other means.
    ASSERT_EQ(published(), "0");

    ASSERT_TRUE(handOverFromSecondProcess(file));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
    EXPECT_EQ(opened, QStringList{file});
}

// A session that may not create records and documents refuses the file: the sender hears it
// (and exits with a failure) rather than believing it handed the file over.
TEST_F(CheckInHandOffTest, ASessionWithoutTheRightsRefusesTheFileToItsSender)
{
    grantCheckIn();
    // Only one right is taken back while CreateRecord stays, so this shows that a single missing
    // right is enough for a refusal.
    CurrentProfile.CreateDocument = false;
    TMainFrm& main = createWindow();
    QStringList opened;
    recordCheckIns(main, opened);

    EXPECT_FALSE(handOverFromSecondProcess(file));

    // Handles whatever is still queued, so that a form opened late would be in the list before it
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CheckInHandOffTest, AFileHandedOverDuringTheLoginOpensOnceTheLoginCompletes)
{
    FakeServer server;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok(WriteCommaText(sessionItems(server.port()))));
    saveProfile(server.port(), QStringLiteral("Records"));
    LogCatcher log("stavlin.client.main");
    TMainFrm& main = createWindow(Login::Opens);
    QStringList opened;
    recordCheckIns(main, opened);
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.LoginDialog().isVisible(); }, kWait));

    // The sender hears success although nothing has opened yet: a file kept for later counts as
    // handed over, unlike one refused for missing rights.
    ASSERT_TRUE(handOverFromSecondProcess(file));
    // The log line is the sign that the window has received the file. Without this wait the empty
    // list below could simply mean that the message had not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.texts().join(u'\n').contains(QLatin1String("kept until the login")); },
                                kWait));
    EXPECT_TRUE(opened.isEmpty()) << "no check-in over the login dialog";

    main.LoginDialog().PwdTxt->setText(QStringLiteral("secret"));
    main.LoginDialog().LoginBtn->click();

    ASSERT_TRUE(waitForSession());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
    EXPECT_EQ(opened, QStringList{file});
}

TEST_F(MainWindowLoginTest, AFirstLoginCreatesTheCommentsAlertWhichRunsAtOnceAndAnnouncesTheOpenSheets)
{
    FakeServerProgram server;
    ASSERT_GT(server.port(), 0);
    saveProfile(server.port(), QStringLiteral("Records"));
    QStringList sounds;
    // Sounds go into the local list instead of being played. The player is global and refers to
    // that list, so it is taken out again at the end of the test.
    platform::SetSoundPlayer([&sounds](const QString& id) { sounds << id; });
    const auto alerts = std::make_unique<TAlertsFrm>();
    const auto popup = std::make_unique<TNotificationFrm>();
    // Both globals are set before the login, which creates the alert, starts the timer in this
    // window and gives it the session's server.
    AlertsFrm = alerts.get();
    NotificationFrm = popup.get();
    TMainFrm& main = showAndLogIn();
    ASSERT_TRUE(waitForSession());
    EXPECT_TRUE(QFile::exists(CurrentProfile.SavedSearchDir + QStringLiteral("Comments_svssa")));
    EXPECT_EQ(CommentsAlert.Description, "Built-in Comments Alert");
    EXPECT_TRUE(alerts->Timer->isActive());
    EXPECT_EQ(alerts->TP->Server.Port, main.TP->Server.Port);

    // Calls the timer's handler directly, so the test does not have to sit through the interval.
    alerts->TimerTimer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, kWait));
    EXPECT_EQ(popup->AlertNameLbl->text(), "1 New Open Comment (1 Total)");
    // One announcement makes one sound, however many parts the popup shows.
    EXPECT_EQ(sounds.size(), 1);
    platform::SetSoundPlayer({});
}
