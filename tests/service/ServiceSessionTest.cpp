// The login, the chain of definition lists that follows it and the settings it loads and saves.

#include "ServiceFixture.h"

#include "CommaText.h"

#include "LogCatcher.h"
#include "LoginFrm.h"
#include "ModalWindows.h"
#include "Registry.h"
#include "SVTKWProgram.h"
#include "SVTP.h"

#include <QTreeWidget>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QElapsedTimer>

#include <chrono>

using service::TMainFrm;

namespace {

// The request methods a complete login sends, in order: 2 is the login, 10 is asked twice (the
// second time with KDXFields set to 1) and 47 asks for the document types. A test that expects the
// chain to stop early compares with a shorter list.
const QStringList kChain = {"2", "10", "10", "47"};

// Makes texts of the recorded method numbers so that the whole list can be compared at once: a
// missing, extra or reordered request fails the comparison.
QStringList MethodTexts(const QList<int>& Methods)
{
    QStringList texts;
    for (int method : Methods)
        texts.append(QString::number(method));
    return texts;
}

}  // namespace

// Follows one login from the first request to the running poller. The four requests are checked
// one by one, then the state the window reaches only when the last list has come in.
TEST_F(ServiceTest, AFullLoginReplyLoadsTheFieldsTheMasterFieldsAndTheTypesThenStartsThePoller)
{
    StoreLogin();
    LogIn();
    EXPECT_EQ(MethodTexts(Methods()), kChain);
    const QList<FakeRequest> requests = server.requests();
    // An ASSERT rather than an EXPECT, because the lines below index requests 0 to 3 and would
    // read past the end of a shorter list.
    ASSERT_EQ(requests.size(), 4);
    // The literal is split after \x01 because a hex escape takes every hex digit that follows:
    // written together, \x017 would become the single character 0x17 and the version would lose
    // its 7.
    EXPECT_EQ(requests[0].header(u"User-Agent"), QStringLiteral("\"Hopperly Enterprise\"\x01" "7.2.15.3001"));
    // The whole list of header lines is compared, so an additional line fails too. The two
    // requests of method 10 differ in two values: FilterToType 1 with KDXFields 0 here, then
    // FilterToType 2 with KDXFields 1.
    EXPECT_EQ(requests[1].callerHeaderLines(),
              QStringList({"ExistingUDFs: ", "FilterToType: 1", "RestrictToFormat: -1", "KDXFields: 0", "LayoutID: 0",
                           "TV_Sans_Bound_UDFs: 0"}));
    EXPECT_EQ(requests[2].callerHeaderLines(),
              QStringList({"ExistingUDFs: ", "FilterToType: 2", "RestrictToFormat: -1", "KDXFields: 1", "LayoutID: 0",
                           "TV_Sans_Bound_UDFs: 0"}));
    EXPECT_EQ(requests[3].postParams(), QStringList({"0"}));
    // These two go together: the poller may run once the settings are loaded, and that happens
    // after the last list of the chain. The interval is in milliseconds, so a pass is due every 5
    // seconds.
    EXPECT_TRUE(window->SettingsLoaded);
    EXPECT_TRUE(window->IntervalTimer->isActive());
    EXPECT_EQ(window->IntervalTimer->interval(), 5000);
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Hopperly Test 7.2.15.3001 - importer on Records@127.0.0.1:") + QString::number(server.port()));
    // The document port is taken from the login reply and has to reach the transport of the tab,
    // not just that of the window.
    EXPECT_EQ(window->Tab("File")->TP->Server.DocPort, server.port());
    EXPECT_EQ(window->DTIDByName(QStringLiteral("invoices")), QStringLiteral("3"));
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(ServiceTest, AOneItemReplyIsAVersionMismatchAndLoadsNothing)
{
    StoreLogin();
    OpenDesktopWindow();
    // reply() sets the answer that stands for method 2, while replyOnce(), used in other tests,
    // answers one request and is then used up.
    server.reply(2, FakeReply::ok("7.3.0.1"));
    LogIn();
    // The chain ends with the login request: no definition list is asked of a server of another
    // version.
    EXPECT_EQ(MethodTexts(Methods()), QStringList({"2"}));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts()[0], QStringLiteral("The Server has reported a version mismatch.\r\rClient Version: "
                                                        "7.2.15.3001\rServer Version: 7.3.0.1"));
    EXPECT_FALSE(window->SettingsLoaded);
    EXPECT_FALSE(window->IntervalTimer->isActive());
    // A person is there to log in again.
    EXPECT_FALSE(window->LoginRetryPending());
}

// Run as a service, nobody would see a box: a login that fails is logged, once for each new
// reason, and tried again until it succeeds. Here the server is still down at boot, then comes up
// with its database not ready, then takes the login.
TEST_F(ServiceTest, AsAServiceAFailedLoginIsLoggedOncePerReasonAndTriedAgainUntilItSucceeds)
{
    // The probe server exists only to obtain a free port. It is destroyed when the lambda returns,
    // so nothing listens there when the window makes its first tries, and a second server can take
    // the same port later.
    const std::uint16_t port = [] {
        const FakeServer probe;
        return probe.port();
    }();
    StoreLogin();
    // Written after StoreLogin so that this address is the one the login finds.
    SetSetting({}, QStringLiteral("Server"), QStringLiteral("127.0.0.1:") + QString::number(port));
    StoreFileFolder();
    // The catcher must exist before the login, or the line about the first failure would be
    // missed.
    LogCatcher log("stavlin.service.session");
    // Short pauses let many tries fit into the 300 ms below. The first one, 10 ms, is the "0.01 s"
    // expected in the first log line.
    OpenWindow().SetLoginRetryPauses(std::chrono::milliseconds(10), std::chrono::milliseconds(40));
    LogIn();
    EXPECT_TRUE(window->LoginRetryPending());
    // Several tries meet the closed port.
    QElapsedTimer down;
    down.start();
    // The retries need a running event loop, so the test turns it by hand, for at most 10 ms a
    // round. All the tries refused in this time have the same reason and may add one log line
    // between them.
    while (down.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    FakeServer later(port);
    ScriptSampleServiceData(later);
    // Two equal failures in a row: the first brings a new reason and is logged, the second repeats
    // it and is not. The third request gets the full login reply.
    later.replyOnce(2, FakeReply::status("HTTP/1.1 503 Service Unavailable"));
    later.replyOnce(2, FakeReply::status("HTTP/1.1 503 Service Unavailable"));
    later.reply(2, FakeReply::ok(WriteCommaText(SampleServiceLoginItems(port))));
    QElapsedTimer up;
    up.start();
    // Ends as soon as the settings are loaded. The 20 seconds only bound a run that would not get
    // there, which the ASSERT below then reports.
    while (!window->SettingsLoaded && up.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window->SettingsLoaded);
    EXPECT_TRUE(window->Tab("File")->Started());
    EXPECT_TRUE(window->IntervalTimer->isActive());
    EXPECT_FALSE(window->LoginRetryPending());
    // Two refusals with 503 and one success. The tries made while the port was closed reached no
    // server and do not count here.
    EXPECT_EQ(later.requestsFor(2).size(), 3);
    const QStringList lines = log.texts();
    // One line for the closed port, one for the 503 and one for the login that works again,
    // however many tries lay between them.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("The login to 127.0.0.1:%1 failed:").arg(port))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("trying again in 0.01 s"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("503 Service Unavailable"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("again"))) << lines[2].toStdString();
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// A reply too short for the items read fails the login and names what is missing.
TEST_F(ServiceTest, AShortReplyOrABadDocumentPortFailsTheLogin)
{
    StoreLogin();
    OpenDesktopWindow();
    // Used up by the first login, so that the second one below gets the reply with the bad port.
    server.replyOnce(2, FakeReply::ok(WriteCommaText({"a", "b", "c"})));
    LogIn();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts()[0],
              QStringLiteral("The server's login reply is incomplete: it holds 3 items where at least 60 are needed."));

    QStringList items = SampleServiceLoginItems(server.port());
    // Items are counted from 0, in the list as in the message: items[34] is the one reported as
    // item 34. The list keeps its full length, so the check for at least 60 items passes and the
    // port is what fails.
    items[34] = QStringLiteral("x");
    server.replyOnce(2, FakeReply::ok(WriteCommaText(items)));
    // No step here clicks the login button, so Auto is set for the call to let the login go
    // through by itself, and cleared again so that it does not carry over to a later one.
    window->LoginFrm->Auto = true;
    window->MainMenuFileLoginClick();
    window->LoginFrm->Auto = false;
    QCoreApplication::processEvents();
    ASSERT_TRUE(server.waitForRequests(2));
    // The request having reached the server is not the end of the login: the reply has still to be
    // read. The status panel disappearing marks that end, and the message is checked after it.
    while (window->StatusPanel->isVisibleTo(window.get()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_EQ(dialogs.messageTexts()[1], QStringLiteral("The server's login reply names no document port: item 34 is 'x'."));
    // Each of the two logins stopped at method 2. A reply that cannot be used starts no definition
    // list.
    EXPECT_EQ(MethodTexts(Methods()), QStringList({"2", "2"}));
}

TEST_F(ServiceTest, TheSchoolEditionIsToldByTheServerHeaderInAnyCase)
{
    StoreLogin();
    server.reply(2, FakeReply::ok(WriteCommaText(SampleServiceLoginItems(server.port())))
                        .header(QStringLiteral("Server"), QStringLiteral("TOLVAINE\u00A9 TUTORVALE\u2122 7")));
    LogIn();
    EXPECT_TRUE(window->SchoolEdition);
}

TEST_F(ServiceTest, AFailingDefinitionListStopsTheChainWithItsPrefix)
{
    StoreLogin();
    OpenDesktopWindow();
    // Method 47 is the last link, so the login and both field lists succeed first. Settings and
    // poller must still wait, as they depend on the whole chain and not on its first part.
    server.reply(47, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    LogIn();
    // One box, the window's: the list's own window, used without being shown, tells nobody.
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    // The prefix names the list that failed, and the HTTP status follows it, which tells this
    // failure from one of the field lists.
    EXPECT_TRUE(dialogs.messageTexts().last().startsWith(QStringLiteral("DTs.EnumDTs > 500:  "))) << qPrintable(dialogs.messageTexts().last());
    EXPECT_FALSE(window->SettingsLoaded);
    EXPECT_FALSE(window->IntervalTimer->isActive());
}

// A refresh of the document types that failed at every pass brought the desktop window a box at
// each pass, which held the pass until someone answered it, and the service a journal line at each
// pass. The passes go on with the types of the last refresh; the journal says the failure once and
// its end once.
TEST_F(ServiceTest, ARefreshOfTheDocumentTypesFailingAtEveryPassIsSaidOnceAndHoldsNoPass)
{
    StoreLogin();
    StoreFileFolder();
    OpenDesktopWindow();
    LogIn();
    ASSERT_TRUE(window->SettingsLoaded);
    // Keeps the responder that serves the proper list, so that it can be put back after the
    // failures and the refresh can succeed again.
    const FakeServer::Responder types = server.responderOf(47);
    server.reply(47, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    // Created after the login, so it catches what the passes write and nothing from the session's
    // start.
    const LogCatcher log("stavlin.service.session");
    Pass();
    Pass();
    // The file arrives while the refresh is failing. That it is gone after the next pass shows
    // that the pass went through, using the types loaded at login.
    const QString path = WriteOldFile(QStringLiteral("Scans/Invoices/Accounting/scan001.pdf"));
    Pass();
    EXPECT_FALSE(QFileInfo::exists(path));
    server.respond(47, types);
    // Two good passes, like the failing ones before them: the first may write the line about the
    // recovery, the second must stay silent.
    Pass();
    Pass();

    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join(u'\n').toStdString();
    const QStringList lines = log.texts();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("The refresh of the document types failed: 500:  ")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("The document types are refreshed again"));
}

// The password comes from the unit's credential, else from the keyring; it never enters the store.
TEST_F(ServiceTest, ThePasswordComesFromTheCredentialOrTheKeyringAndNeverFromTheStore)
{
    StoreLogin();
    // With the keyring empty, the credential file is the one usable source, so the password in the
    // request shows that it was read.
    keyring.secrets.clear();
    // A password left in the store must be neither used nor kept: the request below carries the
    // other one, and the value is gone after the login.
    SetSetting({}, QStringLiteral("Pwd"), QStringLiteral("stale clear text"));
    // The file ends in a line break, as text files usually do. It must not become part of the
    // password: the expected header is built without it.
    writeFile(QStringLiteral("credentials/Pwd"), "from-credential\n");
    // systemd passes a unit's credentials as files in the directory this variable names, one file
    // for each credential, here called Pwd.
    qputenv("CREDENTIALS_DIRECTORY", filePath(QStringLiteral("credentials")).toLocal8Bit());
    LogIn();
    // Cleared before the first ASSERT, which could leave the test early and let the variable reach
    // the tests that follow in the same process.
    qunsetenv("CREDENTIALS_DIRECTORY");
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests()[0].header(u"Authorization"),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("importer:from-credential").toBase64()));
    EXPECT_TRUE(Setting({}, QStringLiteral("Pwd")).isEmpty());
    // An empty result above could also mean a value that is present but blank. Listing the names
    // shows that the value itself is gone, in whatever case it was written.
    const QStringList names =
        platform::Registry::user().valueNames(platform::RegistryRoot::CurrentUser, Key()).value_or(QStringList());
    EXPECT_FALSE(names.contains(QStringLiteral("Pwd"), Qt::CaseInsensitive));
}

// A missing password is found before anything is sent. It is logged and not shown, since a service
// has nobody to answer a box, and the poller stays off.
TEST_F(ServiceTest, WithoutAPasswordTheHeadlessServiceLogsNotConfiguredAndSendsNothing)
{
    StoreLogin();
    keyring.secrets.clear();
    LogCatcher log("stavlin.service.session");
    LogIn();
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(log.texts()[0].contains(QStringLiteral("is not configured"))) << qPrintable(log.texts()[0]);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_FALSE(window->IntervalTimer->isActive());
}

TEST_F(ServiceTest, TheKeyringPasswordLogsIn)
{
    StoreLogin();
    LogIn();
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests()[0].header(u"Authorization"),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("importer:s3cret").toBase64()));
}

// In the foreground the login window asks, and the password it was given goes to the keyring.
TEST_F(ServiceTest, AForegroundLoginAsksAndKeepsThePasswordInTheKeyring)
{
    window = std::make_unique<TMainFrm>(service::TServiceRun{QString::fromLatin1(kTitle), false, false});
    // The answer is arranged before LogIn, because the login window holds that call until someone
    // responds. Once the window is visible the second function fills in the four texts and presses
    // the button.
    WhenReady([this] { return window->LoginFrm->isVisible(); }, [this] {
        service::TLoginFrm* login = window->LoginFrm;
        login->ServerTxt->setText(QStringLiteral("127.0.0.1:") + QString::number(server.port()));
        login->DBTxt->setText(QStringLiteral("Records"));
        login->UNTxt->setText(QStringLiteral("importer"));
        login->PwdTxt->setText(QStringLiteral("typed"));
        login->LoginBtn->click();
    });
    LogIn();
    // What was typed is split between two places: the password goes to the keyring under the
    // service's title, the user name to the store, where no password may appear.
    EXPECT_EQ(keyring.secrets.value({QString::fromLatin1(kTitle), QStringLiteral("Pwd")}), QStringLiteral("typed"));
    EXPECT_EQ(Setting({}, QStringLiteral("UN")), QStringLiteral("importer"));
    EXPECT_TRUE(Setting({}, QStringLiteral("Pwd")).isEmpty());
    EXPECT_TRUE(window->SettingsLoaded);
}

TEST_F(ServiceTest, AServerWithoutAHostIsRefusedAndOneWithAPortGoesThere)
{
    StoreLogin();
    // A port with nothing before the colon. The address is refused before a request is made,
    // although the port itself is the fake server's.
    SetSetting({}, QStringLiteral("Server"), QStringLiteral(":") + QString::number(server.port()));
    LogIn();
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains(QStringLiteral("names no host")));

    // The address is taken apart: the host is what stands before the colon, the port is where the
    // request arrives, and the "/x" after it must not end up in the host name.
    SetSetting({}, QStringLiteral("Server"), QStringLiteral("localhost:%1/x").arg(server.port()));
    window->MainMenuFileLoginClick();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(window->TP->Server.Server, QStringLiteral("localhost"));
    EXPECT_TRUE(window->TP->Server.IPv4Only);
}

TEST_F(ServiceTest, SSLIsStoredAndHonoured)
{
    StoreLogin();
    OpenDesktopWindow();
    // Set after the window was opened, so the value has to be read at login and not when the
    // window is built.
    SetSetting({}, QStringLiteral("SSL"), QStringLiteral("1"));
    LogIn();
    EXPECT_TRUE(window->TP->Server.SSL);
    EXPECT_EQ(Setting({}, QStringLiteral("SSL")), QStringLiteral("1"));
    // The plain server cannot speak TLS: the failure is told, and SSL stays chosen.
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(Setting({}, QStringLiteral("SSL")), QStringLiteral("1"));
}

// With nothing stored for them, the settings take their defaults when loaded, and the stop writes
// these back: 0 for the order, the security and SSL, 1 for AutoLaunch.
TEST_F(ServiceTest, AnEmptyStoreGetsTheDefaultsOnceLoggedInAndStopped)
{
    StoreLogin();
    LogIn();
    ASSERT_TRUE(window->SettingsLoaded);
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("File"), QStringLiteral("Order")), QStringLiteral("0"));
    EXPECT_EQ(Setting(QStringLiteral("File"), QStringLiteral("Security")), QStringLiteral("0"));
    EXPECT_EQ(Setting({}, QStringLiteral("SSL")), QStringLiteral("0"));
    EXPECT_EQ(Setting({}, QStringLiteral("AutoLaunch")), QStringLiteral("1"));
    // Under systemd the unit starts the service: no entry starts it with a desktop.
    EXPECT_FALSE(QFileInfo::exists(AutostartEntryPath(QString::fromLatin1(kTitle))));
}

// Run by a person, the launch box shows; checked at login it writes the entry that starts the
// window with the desktop, unchecked it removes it, and the choice is stored either way.
TEST_F(ServiceTest, InTheForegroundTheLaunchBoxWritesAndRemovesTheAutostartEntry)
{
    StoreLogin();
    window = std::make_unique<TMainFrm>(service::TServiceRun{QString::fromLatin1(kTitle), false, false});
    // Arranges the answer to the next login window. It has to be called before the login is
    // started, because the login does not return until the window is answered.
    const auto answerLogin = [this](bool Launch) {
        WhenReady([this] { return window->LoginFrm->isVisible(); }, [this, Launch] {
            service::TLoginFrm* login = window->LoginFrm;
            EXPECT_TRUE(login->AutoLaunchChk->isVisible());
            login->AutoLaunchChk->setChecked(Launch);
            login->LoginBtn->click();
        });
    };
    const QString entry = AutostartEntryPath(QString::fromLatin1(kTitle));
    SetSetting({}, QStringLiteral("AutoLaunch"), QStringLiteral("0"));
    // The starting point: with 0 stored and no one asked, no entry exists, so the one found later
    // was written by the login that checked the box.
    window->AutoLogin();
    ASSERT_FALSE(QFileInfo::exists(entry));

    answerLogin(true);
    window->MainMenuFileLoginClick();
    EXPECT_EQ(Setting({}, QStringLiteral("AutoLaunch")), QStringLiteral("1"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // Path and argument are each in quotes, so a path with blanks stays one argument. The line
    // break in the expected text makes sure that nothing follows --foreground.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath()
                              + QStringLiteral("\" \"--foreground\"\n")))
        << text.toStdString();

    answerLogin(false);
    window->MainMenuFileLoginClick();
    EXPECT_EQ(Setting({}, QStringLiteral("AutoLaunch")), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// A tab the loader never reached keeps what the store holds: the saver skips it.
TEST_F(ServiceTest, AStopAfterAFailedChainKeepsTheStoredChoices)
{
    StoreLogin();
    // Both values differ from the default 0. If the stop saved a tab that was never loaded, they
    // would come back as 0 and the loss would show.
    SetSetting(QStringLiteral("File"), QStringLiteral("Order"), QStringLiteral("1"));
    SetSetting(QStringLiteral("File"), QStringLiteral("Security"), QStringLiteral("1"));
    server.reply(47, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    LogIn();
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("File"), QStringLiteral("Order")), QStringLiteral("1"));
    EXPECT_EQ(Setting(QStringLiteral("File"), QStringLiteral("Security")), QStringLiteral("1"));
}

TEST_F(ServiceTest, StoredChoicesAreLoadedAndAReadyTabIsStarted)
{
    StoreLogin();
    StoreFileFolder();
    SetSetting(QStringLiteral("File"), QStringLiteral("Order"), QStringLiteral("1"));
    // The box has no entry for 7, so the load falls back to index 0, while the valid order 1 is
    // kept.
    SetSetting(QStringLiteral("File"), QStringLiteral("Security"), QStringLiteral("7"));
    SetSetting(QStringLiteral("eDocs"), QStringLiteral("Dir"), makeFolder(QStringLiteral("eDocs")));
    LogIn();
    service::TSourceTab* file = window->Tab("File");
    EXPECT_TRUE(file->Started());
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("FileOrderCB"))->currentIndex(), 1);
    EXPECT_EQ(window->findChild<QComboBox*>(QStringLiteral("FileSecurityCB"))->currentIndex(), 0);
    // A source still to come shows its folder and is never started.
    service::TSourceTab* eDocs = window->Tab("eDocs");
    EXPECT_TRUE(eDocs->DirLE->isVisibleTo(eDocs));
    EXPECT_FALSE(eDocs->Started());
}

// A folder whose name holds a null character would be read as the folder before it.
TEST_F(ServiceTest, AMissingFolderOrOneWhoseNameHoldsANullCharacterIsDroppedAndItsTabStaysStopped)
{
    StoreLogin();
    // The second name starts with the path of a folder that exists. Cut at the null character it
    // would pass a check for existence, and the tab would watch Scans instead of the folder named.
    for (const QString& folder : {filePath(QStringLiteral("gone")), makeFolder(QStringLiteral("Scans")) + QChar(u'\0') + u'x'}) {
        SetSetting(QStringLiteral("File"), QStringLiteral("Dir"), folder);
        LogIn();
        EXPECT_TRUE(window->Tab("File")->DirLE->text().isEmpty());
        EXPECT_FALSE(window->Tab("File")->Started());
        // The folder is dropped from the tab, not from the store: a folder that is missing for now
        // is still known at a later start.
        EXPECT_EQ(Setting(QStringLiteral("File"), QStringLiteral("Dir")), folder);
        // Ends this round's session, so that the next folder is read by a new login.
        Stop();
    }
}

TEST_F(ServiceTest, InServiceModeTheWindowRefusesToClose)
{
    OpenWindow();
    // close() returns false when the window turns the close event down. The message tells the user
    // why it stays open.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts()[0],
              QStringLiteral("Hopperly Test is running in Service Mode and must be terminated by the service."));
}

TEST_F(ServiceTest, PickingAFolderStoresItAndShowsStart)
{
    StoreLogin();
    LogIn();
    const QString folder = makeFolder(QStringLiteral("Picked"));
    // The choice is queued before the click, since the folder dialog is answered while DirBtnClick
    // runs.
    dialogs.choosePaths({folder});
    service::TSourceTab* file = window->Tab("File");
    file->DirBtnClick();
    // Stored at once by the pick: the test does not stop the session before it looks.
    EXPECT_EQ(Setting(QStringLiteral("File"), QStringLiteral("Dir")), folder);
    EXPECT_TRUE(file->MonitorBtn->isVisibleTo(file));
    EXPECT_EQ(dialogs.calls().last().fileDialog.title, QStringLiteral("Hopperly Enterprise - Directory"));
}

// Before any folder is picked each tab says what it imports, its caption reads as the product
// names it ("B&C"), and the folder boxes, filled only by the picker, look read-only.
TEST_F(ServiceTest, EachTabSaysWhatItDoesReadsItsWholeCaptionAndHasReadOnlyFolderBoxes)
{
    OpenWindow();
    // The accessible name is what a screen reader speaks, with the markers for shortcut keys taken
    // out. It shows whether a caption's ampersand survived, which the raw tab text would not.
    QAccessibleInterface* tabBar = QAccessible::queryAccessibleInterface(window->PC->tabBar());
    ASSERT_TRUE(tabBar);
    QStringList shown;
    for (int i = 0; i < window->PC->count(); ++i) {
        shown.append(tabBar->child(i)->text(QAccessible::Name));
        service::TSourceTab* tab = window->Tabs()[i];
        auto* purpose = tab->findChild<QLabel*>(tab->Description().Prefix + QStringLiteral("PurposeLbl"));
        ASSERT_TRUE(purpose) << i;
        EXPECT_TRUE(purpose->isVisibleTo(tab)) << i;
        EXPECT_GT(purpose->text().size(), 30) << i;
        EXPECT_EQ(tab->Description().ShownCaption(), shown.last());
    }
    EXPECT_EQ(shown, QStringList({"Batch", "File", "MDT", "eDocs", "eTransfer", "Upload", "Ultra", "Ultra 2",
                                  "Pro Series", "LT", "AP", "B&C", "ISIR", "Axcess", "FN LN", "eTranscript", "DT",
                                  "Profile"}));
    // Tab 11, counted from 0, is "B&C". Qt reads a single & as the mark of the shortcut letter and
    // && as a real ampersand, so the caption needs both: "B&&&C" shows B&C and answers to Alt+C.
    EXPECT_EQ(QKeySequence::mnemonic(window->PC->tabText(11)), QKeySequence(Qt::ALT | Qt::Key_C));

    for (const char* name : {"FileDirLE", "BatchDirLE", "BatchErrDirLE"}) {
        auto* edit = window->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_TRUE(edit) << name;
        EXPECT_TRUE(edit->isReadOnly()) << name;
        // A read-only QLineEdit can still have the background of one that takes text. With the
        // window's own colour it no longer invites typing.
        EXPECT_EQ(edit->palette().color(QPalette::Base), edit->palette().color(QPalette::Window)) << name;
    }
}

TEST(ServiceLoginFrmTest, LoginIsEnabledOnlyWithAllFourTextsFilledBesidesBlanks)
{
    service::TLoginFrm login;
    EXPECT_FALSE(login.LoginBtn->isEnabled());
    login.ServerTxt->setText(QStringLiteral("host"));
    login.DBTxt->setText(QStringLiteral("db"));
    login.UNTxt->setText(QStringLiteral("me"));
    // Blanks alone count as empty. Blanks around a text do not: " pw " below enables the button.
    login.PwdTxt->setText(QStringLiteral("  "));
    EXPECT_FALSE(login.LoginBtn->isEnabled());
    login.PwdTxt->setText(QStringLiteral(" pw "));
    EXPECT_TRUE(login.LoginBtn->isEnabled());
    // Emptying one text disables the button again, so the check has to run at every change and not
    // just until it first succeeds.
    login.ServerTxt->clear();
    EXPECT_FALSE(login.LoginBtn->isEnabled());
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Hopperly Enterprise - Login"));
    // isHidden() is asked because the form was never shown: isVisible() would be false for each of
    // its widgets and would prove nothing about this one.
    EXPECT_TRUE(login.AutoLaunchChk->isHidden());
    // Shown outside the service, the launch box is a stop between the password and the buttons,
    // where it stands.
    EXPECT_EQ(TabStops(&login), (QStringList{"ServerTxt", "SSLChk", "DBTxt", "UNTxt", "PwdTxt", "AutoLaunchChk",
                                             "LoginBtn", "CancelBtn"}));
}

// The list of the last files: each shown file's name fits its column, a long one's while it is
// listed, however many shorter ones follow.
TEST_F(ServiceTest, TheLastFilesColumnsFitTheWidestNameShown)
{
    QTreeWidget& outcomes = *OpenWindow().OutcomesLV;
    const QString longName = QStringLiteral("a scan with a long name from the accounting department, March.pdf");
    // The long name goes in first, so the 20 short ones that follow would shrink the column if it
    // were fitted to the newest row alone.
    window->FileDone(QStringLiteral("File"), QStringLiteral("/scans/") + longName, QStringLiteral("Imported"));
    for (int i = 0; i < 20; ++i)
        window->FileDone(QStringLiteral("File"), QStringLiteral("/scans/%1.pdf").arg(i), QStringLiteral("Imported"));
    // New rows go on top: after 21 files the first one stands at index 20, still in the list, so
    // its name still sets the least width.
    ASSERT_EQ(outcomes.topLevelItem(20)->text(2), longName);
    EXPECT_GE(outcomes.columnWidth(2), outcomes.fontMetrics().horizontalAdvance(longName));
    EXPECT_GE(outcomes.columnWidth(1), outcomes.fontMetrics().horizontalAdvance(QStringLiteral("File")));
    EXPECT_GE(outcomes.columnWidth(0), outcomes.fontMetrics().horizontalAdvance(outcomes.topLevelItem(0)->text(0)));
}
