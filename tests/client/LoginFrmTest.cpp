/*
 * Drives the login dialog against a local fake server and checks the request that crosses the
 * wire, the state the dialog is left in and its layout. A typical test stores a profile, a preset
 * or cached credentials first, then builds the dialog with CreateLogin, shows it and reads the
 * recorded request through LoginRequest and ExpectLogin. Replies are scripted before the login
 * starts; the fixture leaves a standing 499 refusal, so a login fails unless a test scripts
 * something else. Profiles, ClientConfig and CurrentProfile are shared globals that the tests and
 * the dialog both work on. The last tests cover the certificate dialog and a login over TLS that
 * ends in a pinned key.
 */
#include "LoginFixture.h"

#include "ManageProfilesFrm.h"

#include "SVTKWRegistry.h"

#include "CaseName.h"
#include "TabOrder.h"
#include "TlsServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QWindow>

#include <optional>

using namespace logintest;
using platform::RegistryRoot;

namespace {

// Filter for LoginHeaderLines: header lines with other names are dropped before the comparison. A
// header newly added to the login has to be listed here too, or ExpectLogin will not notice it.
const QStringList kLoginHeaderNames = {"EnumMDT", "DLCoUD",   "StRB",    "OSCCR",   "GSPath", "DB",
                                       "LOID",    "LocalKey", "Company", "LocalDB", "WAuth"};

// The expected Authorization value: user and password joined by a colon, then base64. "ann" with
// "s3cret" gives "Basic YW5uOnMzY3JldA==". The text passes through Latin-1, so credentials used
// with it must stay within that character set.
QString BasicAuthentication(const QString& UN, const QString& Pwd)
{
    return QStringLiteral("Basic ") + QString::fromLatin1((UN + u':' + Pwd).toLatin1().toBase64());
}

// The header lines the login adds, in the order they crossed the wire.
QStringList LoginHeaderLines(const FakeRequest& Request)
{
    QStringList lines;
    for (const FakeHeaderLine& line : Request.headers) {
        // HTTP header names ignore case, so the match does too. The line keeps the name as it was
        // sent, though, so a change of spelling still fails in ExpectLogin.
        if (kLoginHeaderNames.contains(line.name, Qt::CaseInsensitive))
            lines.append(line.name + QStringLiteral(": ") + line.value);
    }
    return lines;
}

// Adds to the wired login a server that refuses it, a leftover parameter on the component and two
// preferences whose effect shows in the headers.
class LoginFrmTest : public LoginTest {
protected:
    // The one login request that reached the server; its reply is a failure the test ignores.
    FakeRequest LoginRequest()
    {
        // Two waits, because the server has the request before the dialog has dealt with the
        // reply. After the second one the refusal has been handled, so a caller can look at the
        // dialog's final state.
        EXPECT_TRUE(WaitForRequests(1));
        EXPECT_TRUE(WaitForLoginEnd());
        const QList<FakeRequest> requests = server.requestsFor(TKWMethod::MethodGetClientDetails);
        EXPECT_EQ(requests.size(), 1);
        // value(0) returns a default request when the list is empty, so a missing login shows up
        // as failed expectations instead of an index out of range. ASSERT_EQ cannot be used here
        // because the method returns a value.
        return requests.value(0);
    }

    // Headers is the complete list in wire order: a missing, extra or moved line fails the
    // comparison, as does a different value.
    void ExpectLogin(const FakeRequest& Request, const QString& UN, const QString& Pwd, const QStringList& Headers)
    {
        EXPECT_EQ(Request.verb, "POST");
        EXPECT_EQ(Request.path, "/2");
        EXPECT_EQ(Request.header(u"Authorization"), BasicAuthentication(UN, Pwd));
        // The literal is split after \x01 because a hex escape takes in all the hex digits that
        // follow it; written in one piece, the 7 of the version would become part of the escape.
        // The version is the ExeVersion set by the base fixture.
        EXPECT_EQ(Request.header(u"User-Agent"), QStringLiteral("\"Stavlin Standard Client\"\x01" "7.2.15.3001"));
        EXPECT_EQ(LoginHeaderLines(Request), Headers);
        // Whatever the component sent before, the login sends no parameters.
        EXPECT_TRUE(Request.body.isEmpty());
    }

    // Points the client configuration at the fake server in place of a saved profile. The tests
    // call it before CreateLogin with AuthMode 1, where the desktop user is expected, or 2, where
    // the user has a login of his own.
    void UsePreset(const QString& DB, int AuthMode)
    {
        ClientConfig.Active = true;
        ClientConfig.Server = QStringLiteral("127.0.0.1:%1/").arg(server.port());
        ClientConfig.DB = DB;
        ClientConfig.AuthMode = AuthMode;
    }

    void SetUp() override
    {
        LoginTest::SetUp();
        // Stands for each login request until a test scripts another reply for this method; a
        // replyOnce is used up first and then falls back to this one.
        server.reply(TKWMethod::MethodGetClientDetails, FakeReply::status("HTTP/1.1 499 Access Denied"));
        // Gives the empty-body check in ExpectLogin something to catch: were the login to send the
        // component's existing parameters, this one would appear in the body.
        TP->PostParams = {QStringLiteral("left-over")};
        window.preferences.EnumMDT = true;
        // Reaches the wire as "StRB: 1" in the logins from a saved profile. The preset logins
        // expect "StRB: 0" in spite of it, so a preset does not take this preference over.
        window.preferences.SendToRecycleBin = true;
    }
};

// --- The request of each way to log in ---------------------------------------------------------

TEST_F(LoginFrmTest, ProfileLoginSendsTheTypedPasswordAndTheHeaderLinesInOrder)
{
    SaveProfile("ann", "Records");
    // Supplies the GSPath header line. The tests that leave this value out expect the same list
    // without GSPath, so the line is absent rather than sent empty.
    TKWRegSetValueString(RegistryRoot::CurrentUser, "Software\\Tolvaine\\Tutorvale\\Client\\Glimsave\\Instances\\2",
                         "Dir", "/home/ann/Glimsave");
    CreateLogin();
    login->show();
    // show() returns at once, so it is the disabled main window that keeps the user from working
    // there while the dialog is up. Cancelling has to enable it again, which a later test checks.
    EXPECT_FALSE(window.widget.isEnabled());
    EXPECT_EQ(login->windowTitle(), "Client 7.2.15.3001 Login");
    QTest::keyClicks(login->PwdTxt, "s3cret");
    login->LoginBtn->click();
    // Looked at straight after the click, while the login is still pending. Once LoginRequest has
    // returned, the refusal has been handled and the button can be used again.
    EXPECT_FALSE(login->LoginBtn->isEnabled());
    EXPECT_EQ(login->StatusLbl->text(), "Authenticating Login...");

    ExpectLogin(LoginRequest(), "ann", "s3cret",
                {"EnumMDT: 1", "DLCoUD: 0", "StRB: 1", "OSCCR: 0", "GSPath: /home/ann/Glimsave", "DB: Records",
                 "LOID: 0"});
    EXPECT_EQ(CurrentProfile.Host, "127.0.0.1");
    EXPECT_EQ(CurrentProfile.Port, server.port());
    // Profiles count from 1. SaveProfile appends and sets Count to the size less one, so after one
    // saved profile Items holds two entries, and Count and CProfile are both 1.
    EXPECT_EQ(TKWRegGetValueString(RegistryRoot::CurrentUser, "Software\\Tolvaine\\Tutorvale\\Profiles", "CProfile"),
              "1");
}

// With AuthMode 1 show() alone starts the login: nothing is typed or clicked. The WAuth line goes
// last, and DLCoUD follows the configuration's value.
TEST_F(LoginFrmTest, WindowsLoginPresetLogsInAtOnceAsTheDesktopUserAndSaysItIsNotVerified)
{
    UsePreset("Admin", 1);
    ClientConfig.DLCoUD = true;
    CreateLogin();
    login->show();
    ExpectLogin(LoginRequest(), GetWindowsUserName(), "Wobbleknotmarrowspindlequiltfennel",
                {"EnumMDT: 1", "DLCoUD: 1", "StRB: 0", "OSCCR: 0", "DB: Admin", "LOID: 0", "WAuth: 1"});
    EXPECT_EQ(login->UNTxt->text(), GetWindowsUserName());
    EXPECT_TRUE(login->UNTxt->isReadOnly());
    EXPECT_TRUE(login->WindowsLoginLbl->isVisible());
}

TEST_F(LoginFrmTest, OwnLoginPresetWithAutoLoginUsesTheCachedUserAndPassword)
{
    UsePreset("Records", 2);
    window.preferences.AutoLogin = true;
    ASSERT_TRUE(CacheLoginUserName("bob"));
    ASSERT_TRUE(CacheLoginPassword("pw-bob").ok());
    CreateLogin();
    login->show();
    ExpectLogin(LoginRequest(), "bob", "pw-bob",
                {"EnumMDT: 1", "DLCoUD: 0", "StRB: 0", "OSCCR: 0", "DB: Records", "LOID: 0"});
    EXPECT_FALSE(login->UNTxt->isReadOnly());
    EXPECT_FALSE(login->WindowsLoginLbl->isVisible());
}

// Neither the auto login preference nor a cached password is set here, unlike in the test before,
// so the dialog fills in the cached name and stays ready for typing.
TEST_F(LoginFrmTest, OwnLoginPresetWithoutCachedPasswordWaitsForIt)
{
    UsePreset("Records", 2);
    ASSERT_TRUE(CacheLoginUserName("bob"));
    CreateLogin();
    login->show();
    // Gives a login queued by show() its turn to run. Without this the empty request list would
    // hold even if the dialog were about to log in.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(login->UNTxt->text(), "bob");
    EXPECT_TRUE(login->LoginBtn->isEnabled());
}

TEST_F(LoginFrmTest, RefreshLoginLogsInAgainAtOnceWithTheSessionsPassword)
{
    SaveProfile("ann", "Records");
    CreateLogin();
    // The refresh takes its credentials from the running session: the dialog is not shown by the
    // test and its password field is not typed into.
    CurrentProfile.UN = "ann";
    CurrentProfile.Pwd = "session-pw";
    login->MenuFileRefreshLoginClick();
    ExpectLogin(LoginRequest(), "ann", "session-pw",
                {"EnumMDT: 1", "DLCoUD: 0", "StRB: 1", "OSCCR: 0", "DB: Records", "LOID: 0"});
    EXPECT_EQ(window.searchOptionsSaved, 1);
    // The flag has to fall back once the refresh has ended, even in a refusal as here, or the next
    // login would still be treated as a refresh.
    EXPECT_FALSE(login->RefreshMode);
}

// The saved profile names ann and Records, yet the request carries the portal's user, password and
// database. The component's own Company, LocalKey and LocalDB follow as three more lines after
// LOID.
TEST_F(LoginFrmTest, PortalLoginGoesToThePortalWithItsLoginAndThePortalHeaders)
{
    SaveProfile("ann", "Records");
    PortalProfile.Server = "127.0.0.1";
    PortalProfile.Port = server.port();
    PortalProfile.DB = "Portal";
    PortalProfile.UN = "portal-user";
    PortalProfile.Pwd = "portal-pw";
    TP->Company = "Acme";
    TP->LocalKey = "K-1";
    TP->LocalDB = "Records";
    CreateLogin();
    login->PortalMode = true;
    login->show();
    login->LoginBtn->click();
    ExpectLogin(LoginRequest(), "portal-user", "portal-pw",
                {"EnumMDT: 1", "DLCoUD: 0", "StRB: 1", "OSCCR: 0", "DB: Portal", "LOID: 0", "LocalKey: K-1",
                 "Company: Acme", "LocalDB: Records"});
    // A failed portal login closes the dialog and leaves portal mode.
    EXPECT_FALSE(login->PortalMode);
    EXPECT_FALSE(login->isVisible());
}

TEST_F(LoginFrmTest, AutoLoginSendsTheCachedPasswordWhenTheDialogShows)
{
    SaveProfile("ann", "Records");
    window.preferences.AutoLogin = true;
    ASSERT_TRUE(CacheLoginPassword("cached-pw").ok());
    CreateLogin();
    login->show();
    ExpectLogin(LoginRequest(), "ann", "cached-pw",
                {"EnumMDT: 1", "DLCoUD: 0", "StRB: 1", "OSCCR: 0", "DB: Records", "LOID: 0"});
}

// Auto login is on and a password is cached, so the dialog would log in by itself if it had been
// opened by show() alone. Opened from the menu it must wait, which NoAutoLogin records.
TEST_F(LoginFrmTest, FileLoginNeverLogsInByItselfAndShowingDuringALoginDoesNothing)
{
    SaveProfile("ann", "Records");
    window.preferences.AutoLogin = true;
    window.sessionExists = true;
    ASSERT_TRUE(CacheLoginPassword("cached-pw").ok());
    CreateLogin();
    login->MenuFileLoginClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(window.searchOptionsSaved, 1);
    EXPECT_TRUE(login->NoAutoLogin);

    // Holds the reply back so that the login is certain to be pending while the dialog is hidden
    // and shown again. The second show must then keep the typed password and the disabled button;
    // opening the gate at the end releases the reply.
    const FakeGate answered;
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok("x,y").heldUntil(answered));
    QTest::keyClicks(login->PwdTxt, "pw");
    login->LoginBtn->click();
    login->hide();
    login->show();
    EXPECT_EQ(login->PwdTxt->text(), "pw");
    EXPECT_FALSE(login->LoginBtn->isEnabled());
    answered.open();
}

TEST_F(LoginFrmTest, EveryStartWithAConfigurationFileAddsItsProfileAgain)
{
    SaveProfile("ann", "Records");
    CommandLineProfile.Server = "files.example:9000/";
    CommandLineProfile.Host = "files.example";
    CommandLineProfile.Port = 9000;
    CommandLineProfile.DB = "Files";
    CommandLineProfile.UN = "cy";
    // Building the dialog is what adds the command line's profile, without looking for an equal
    // one. With ann as number 1, two rounds give numbers 2 and 3, and the last one added becomes
    // the current profile.
    for (int start = 0; start < 2; ++start) {
        login = std::make_unique<TLoginFrm>(*TP, window);
        login.reset();
    }
    // Reads the profiles back from where they are stored, so the expectations cover what was saved
    // and not just what is in memory.
    LoadProfiles();
    ASSERT_EQ(Profiles.Count, 3);
    EXPECT_EQ(Profiles.CProfile, 3);
    EXPECT_EQ(Profiles.Items[3].Server, "files.example:9000/");
    EXPECT_EQ(ProfileListText(Profiles.Items[2]), "cy on Files@files.example:9000/");
}

TEST_F(LoginFrmTest, WithTwentyProfilesTheListShowsNineteenLines)
{
    for (int i = 0; i < 20; ++i)
        SaveProfile(QStringLiteral("u%1").arg(i), "Records");
    CreateLogin();
    login->FillProfiles();
    EXPECT_EQ(login->ProfileCB->maxVisibleItems(), 19);
    // The box counts from 0 and the profiles from 1: the last saved profile is number 20, so it
    // stands at index 19. The 19 above is the number of lines the open list shows, a separate
    // value.
    EXPECT_EQ(login->ProfileCB->currentIndex(), 19);
}

TEST_F(LoginFrmTest, ChoosingAProfileClearsThePasswordAndCancelGivesTheWindowBack)
{
    SaveProfile("ann", "Records");
    SaveProfile("bob", "Files");
    CreateLogin();
    login->show();
    QTest::keyClicks(login->PwdTxt, "typed");
    // SaveProfile makes the last saved profile current, so index 0 is a real change from bob to
    // ann. ProfileCBClick is then called directly, as the step that takes over the chosen profile.
    login->ProfileCB->setCurrentIndex(0);
    login->ProfileCBClick(true);
    EXPECT_EQ(login->UNTxt->text(), "ann");
    EXPECT_EQ(login->PwdTxt->text(), "");
    login->CancelBtn->click();
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(window.widget.isEnabled());
}

// --- Layout -------------------------------------------------------------------------------------

// The profiles fill the box as the dialog shows, after it first took its size.
TEST_F(LoginFrmTest, TheProfileBoxIsWideEnoughForTheLongestProfile)
{
    SaveProfile("records.office.administrator.of.the.north.campus", "Student Records Archive 2026");
    SaveProfile("ann", "Records");
    CreateLogin();
    login->show();
    // Carries out the layout work that filling the box has queued. Measured before it, the width
    // could still be the one the dialog took while the box was empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString longest = ProfileListText(Profiles.Items[1]);
    EXPECT_GT(login->ProfileCB->width(), login->ProfileCB->fontMetrics().horizontalAdvance(longest));
}

// The desktop shows the title with the application's name after it, in its bold title bar font
// beside the window's icon and buttons: the title names the application once and is not cut.
TEST_F(LoginFrmTest, TheTitleShowsWholeWithTheApplicationsNameOnce)
{
    SaveProfile("ann", "Records");
    CreateLogin();
    login->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_FALSE(login->windowTitle().contains(QGuiApplication::applicationDisplayName()));
    // The font the platform gives to title bars, which can differ from the dialog's own. It is
    // made bold before measuring, since bold text is usually wider and the title must fit in that
    // form.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QString shown = login->windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    constexpr int kIconAndThreeButtons = 4 * 24;
    EXPECT_GE(login->width(), QFontMetrics(font).horizontalAdvance(shown) + kIconAndThreeButtons);
}

// A first start, with no profile: the profiles window opens over the login window once the window
// system shows it; opened before, it left the login window at the platform's first size.
TEST_F(LoginFrmTest, WithoutProfilesTheProfilesWindowOpensOverTheShownLoginWindow)
{
    CreateLogin();
    // Empty until the callback has run, which lets the wait below tell "not opened yet" from
    // "opened before the login window was shown".
    std::optional<bool> loginShown;
    // Has to be set up before show(), because the profiles window may run its own modal loop and
    // would then stay open until something closes it.
    WhenReady([] { return VisibleWindow(QStringLiteral("ManageProfilesFrm")) != nullptr; },
              [&] {
                  loginShown = login->windowHandle() && login->windowHandle()->isVisible();
                  VisibleWindow<QDialog>(QStringLiteral("ManageProfilesFrm"))->reject();
              });
    login->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginShown.has_value(); }, kWait));
    EXPECT_TRUE(*loginShown);
    EXPECT_TRUE(login->isVisible());
}

// Nothing empty stands above the fields: the profile row is the dialog's first.
TEST_F(LoginFrmTest, TheProfileBoxStandsAtTheTopOfTheDialog)
{
    SaveProfile("ann", "Records");
    CreateLogin();
    login->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int margin = login->layout()->contentsMargins().top();
    // The box's top edge in the dialog's coordinates may lie at most two pixels below the margin:
    // with a margin of 9, for example, y may be 11 but not 12.
    EXPECT_LE(login->ProfileCB->mapTo(login.get(), QPoint(0, 0)).y(), margin + 2);
}

TEST_F(LoginFrmTest, TabGoesDownTheFieldsThenAlongTheButtonsAsTheyStand)
{
    SaveProfile("ann", "Records");
    CreateLogin();
    login->show();
    EXPECT_EQ(TabStepBack(login.get()), "");
}

// --- Failures -----------------------------------------------------------------------------------

struct LoginFailureCase {
    // Must contain "499 ", since PrintTo cuts the test's printed name out of what follows it.
    const char* statusLine;
    // What the message box says after its "499 (-1):  " prefix.
    QString text;
};

// Found by GoogleTest through the argument's namespace to print a case. In "HTTP/1.1 499 Invalid
// DB" the mark stands at index 9, so the text from 13 on, "Invalid DB", goes to CaseName.
void PrintTo(const LoginFailureCase& c, std::ostream* out)
{
    const std::string_view status = c.statusLine;
    *out << CaseName(status.substr(status.find("499 ") + 4));
}

class LoginFailureTest : public LoginFrmTest, public ::testing::WithParamInterface<LoginFailureCase> {};

TEST_P(LoginFailureTest, ShowsTheReasonAndLeavesTheDialogOpenForAnotherAttempt)
{
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::status(GetParam().statusLine));
    SaveProfile("ann", "Records");
    CreateLogin();
    login->show();
    QTest::keyClicks(login->PwdTxt, "wrong");
    login->LoginBtn->click();
    ASSERT_TRUE(WaitForLoginEnd());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("499 (-1):  ") + GetParam().text});
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(login->LoginBtn->isEnabled());
    EXPECT_EQ(window.sessionCommandsHidden, 1);
}

// Two reasons have a text of their own. The third stands for a reason the client has no text for,
// which is quoted inside a general sentence.
INSTANTIATE_TEST_SUITE_P(
    Reasons, LoginFailureTest,
    ::testing::Values(LoginFailureCase{"HTTP/1.1 499 Access Denied", kSVTPErrorAccessDenied.toString()},
                      LoginFailureCase{"HTTP/1.1 499 Invalid DB", kSVTPErrorInvalidDB.toString()},
                      LoginFailureCase{"HTTP/1.1 499 Database Locked",
                                       "The server has reported an error - 'Database Locked'"}),
    PrintedCaseName());

TEST_F(LoginFrmTest, ExpiredPasswordIsChangedAndTheLoginRepeatedWithTheNewOne)
{
    // Used up by the first login. The repeated one gets the fixture's refusal, so the password
    // change cannot start a second round.
    server.replyOnce(TKWMethod::MethodGetClientDetails, FakeReply::status("HTTP/1.1 499 Password Expired"));
    server.reply(TKWMethod::MethodModifyPwd, FakeReply::ok("n3w-pass"));
    SaveProfile("ann", "Records");
    CreateLogin();
    WhenShown<TModifyPwdFrm>("ModifyPwdFrm", [](TModifyPwdFrm& form) {
        QTest::keyClicks(form.NewPwdTxt, "n3w-pass");
        QTest::keyClicks(form.ConfirmNewPwdTxt, "n3w-pass");
        form.OKBtn->click();
    });
    login->show();
    QTest::keyClicks(login->PwdTxt, "old-pass");
    login->LoginBtn->click();

    // The three requests are the refused login, the password change and the repeated login, in
    // that order.
    ASSERT_TRUE(WaitForRequests(3));
    const QList<FakeRequest> requests = server.requests();
    EXPECT_EQ(requests[1].method, 174);
    EXPECT_EQ(requests[1].postParams(), QStringList{"n3w-pass"});
    // The change still authenticates with the old password, the one the server knows at that
    // point; the new one travels in the body alone.
    EXPECT_EQ(requests[1].header(u"Authorization"), BasicAuthentication("ann", "old-pass"));
    ExpectLogin(requests[2], "ann", "n3w-pass", {"EnumMDT: 1", "DLCoUD: 0", "StRB: 1", "OSCCR: 0", "DB: Records",
                                                  "LOID: 0"});
    // The repeated login itself meets the fixture's standing refusal; only the change's boxes count.
    ASSERT_GE(dialogs.messageTexts().size(), 2);
    EXPECT_EQ(dialogs.messageTexts().first(2), (QStringList{"Your Password has expired and must be changed",
                                                            "Your Password has been successfully modified."}));
}

TEST_F(LoginFrmTest, CancellingTheExpiredPasswordChangeLeavesTheLoginUsable)
{
    // A standing reply, not a single one: the one request counted at the end shows that cancelling
    // did not repeat the login.
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::status("HTTP/1.1 499 Password Expired"));
    SaveProfile("ann", "Records");
    CreateLogin();
    WhenShown<TModifyPwdFrm>("ModifyPwdFrm", [](TModifyPwdFrm& form) { form.CancelBtn->click(); });
    login->show();
    QTest::keyClicks(login->PwdTxt, "old-pass");
    login->LoginBtn->click();
    ASSERT_TRUE(WaitForLoginEnd());
    // The login can count as ended while the form is still closing, so the test also waits for the
    // form to go and for a message box to have been recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modifyPwdFrm->isVisible() && !dialogs.calls().isEmpty(); }, kWait));
    EXPECT_TRUE(login->LoginBtn->isEnabled());
    EXPECT_EQ(server.requests().size(), 1);
}

// --- The untrusted certificate ------------------------------------------------------------------

// A self-signed certificate for "stavlin.test" and 127.0.0.1, and the pin and fingerprint openssl gives:
//   openssl x509 -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64
const char* const kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIB0TCCAXagAwIBAgIUOq6TL51yurmtv4r4L+QZxQ0tc3AwCgYIKoZIzj0EAwIw
LjEVMBMGA1UEAwwMc3Rhdmxpbi50ZXN0MRUwEwYDVQQKDAxTdGF2bGluIFRlc3Qw
HhcNMjYxMjEzMTA1MjA0WhcNMzYxMjEwMTA1MjA0WjAuMRUwEwYDVQQDDAxzdGF2
bGluLnRlc3QxFTATBgNVBAoMDFN0YXZsaW4gVGVzdDBZMBMGByqGSM49AgEGCCqG
SM49AwEHA0IABGCVDqZymXEiHhxMzaJqKhAcdGjhbwIS+bhTKIJO6Z5Kw5AL3D8V
z3hoBucL1plf49RC9NRJ0kkmDTtsNxgk+tKjcjBwMB0GA1UdDgQWBBQKQ7zxu1Z0
/Bd/sZUv2IXThMHUIjAfBgNVHSMEGDAWgBQKQ7zxu1Z0/Bd/sZUv2IXThMHUIjAP
BgNVHRMBAf8EBTADAQH/MB0GA1UdEQQWMBSCDHN0YXZsaW4udGVzdIcEfwAAATAK
BggqhkjOPQQDAgNJADBGAiEAg/d5mNYTlK0d/Kcw8yCEcPu2/F4sMImj5NSmz6Uj
o78CIQCYZNfZkm8HjsPc42HSBfyt9SIkyuR8IaKwPBineD/64g==
-----END CERTIFICATE-----
)";
// Covers the public key alone, while the fingerprint below covers the whole certificate. A
// certificate renewed with the same key keeps this value but gets a new fingerprint.
const char* const kPin = "sha256//g2inTIfinpQVqGr6Zpmy+XujzQdzXJXan+v8vJ9ckz8=";
const char* const kFingerprint =
    "54:1E:1C:B0:CD:27:F4:E8:ED:87:2F:C0:7E:46:7C:67:F6:D4:11:6A:21:A7:B6:02:07:C5:4E:6C:47:B5:65:B8";

TEST_F(LoginFrmTest, PinIsTheDigestOfTheCertificatesPublicKey)
{
    EXPECT_EQ(PublicKeyPin(QSslCertificate(kCertificate)), kPin);
}

TEST_F(LoginFrmTest, CertificateCanBeTrustedOnlyAfterTickingThatItIs)
{
    TUntrustedCertificateFrm trust(QSslCertificate(kCertificate), "stavlin.test:9479");
    // Subject and issuer read the same because the certificate is self-signed.
    EXPECT_EQ(trust.SubjectLbl->text(), "stavlin.test");
    EXPECT_EQ(trust.IssuerLbl->text(), "stavlin.test");
    EXPECT_EQ(trust.FingerprintLbl->text(), kFingerprint);
    EXPECT_FALSE(trust.ValidityLbl->text().isEmpty());
    EXPECT_FALSE(trust.OKBtn->isEnabled());
    trust.TrustChk->click();
    EXPECT_TRUE(trust.OKBtn->isEnabled());
}

TEST_F(LoginFrmTest, TrustedSelfSignedServerIsPinnedWithItsProfileAndLoggedInTo)
{
    // Answers every request with a login reply.
    TlsServer tls(TlsIdentity::RequestHost, "x,y");
    // Written out here because SaveProfile would enter the port of the plain fake server, and this
    // login has to reach the TLS one.
    TKWProfileItem profile;
    profile.UN = "ann";
    profile.DB = "Records";
    profile.Server = QStringLiteral("127.0.0.1:%1/").arg(tls.port());
    profile.SSL = true;
    Profiles.Items.append(profile);
    Profiles.Count = 1;
    Profiles.CProfile = 1;
    SaveProfiles();
    QString shownFingerprint;
    CreateLogin();
    int completions = 0;
    // Takes the login reply in the test itself: it counts the reply and clears LoginPending, so no
    // login is left pending when the test ends.
    replies->Register(TKWMethod::MethodGetClientDetails, [&](const TMainReply&) {
        ++completions;
        CurrentProfile.LoginPending = false;
        return TMainReplyEnd::SharedEnd;
    });
    WhenShown<TUntrustedCertificateFrm>("UntrustedCertificateFrm", [&](TUntrustedCertificateFrm& trust) {
        shownFingerprint = trust.FingerprintLbl->text();
        trust.TrustChk->click();
        trust.OKBtn->click();
    });
    login->show();
    QTest::keyClicks(login->PwdTxt, "pw");
    login->LoginBtn->click();

    ASSERT_TRUE(QTest::qWaitFor([&] { return completions == 1; }, kWait));
    EXPECT_EQ(shownFingerprint, tls.fingerprint());
    EXPECT_EQ(PinnedPublicKeyFor("127.0.0.1", tls.port()), PublicKeyPin(tls.certificate()));
    // One answered request means that the first attempt ended at the certificate without an
    // answer, and that the login was repeated once after the user trusted it.
    EXPECT_EQ(tls.answered(), 1);
    // The certificate dialog stood in for the failure box.
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

}  // namespace
