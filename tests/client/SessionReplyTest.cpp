/*
 * Checks how a login reply is read into a session and then applied to the profile, the stored
 * settings and the main window. A reply is a flat list of texts known by position; SampleSession
 * builds an acceptable one, and the tests change single items of it. It reaches the code under
 * test through the fake server with LogIn, directly through HandleLoginReply, or through Apply,
 * which reads and applies it without the network. RecordingWindow takes the window's place and
 * keeps what it was told. CurrentProfile and the format settings are program-wide, so a test must
 * set them before it applies a reply.
 */
#include "SessionReply.h"

#include "ClientConfig.h"
#include "ClientFolders.h"
#include "GlimhookLookup.h"
#include "LoginFrm.h"
#include "MainReplies.h"
#include "CommaText.h"
#include "SVTKWCaches.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include "FakeServer.h"
#include "FakeServerProgram.h"
#include "ClientTest.h"

#include "CaseName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
const QString kVersion = QStringLiteral("1.2.3.4");

// Packs a table into a single reply item by nesting: each row becomes one comma text, and the list
// of those texts becomes a comma text again. A reader therefore has to unpack twice, and a value
// with a comma in it, such as "Smith, Ann", has to survive both levels.
QString rows(const QList<QStringList>& list)
{
    QStringList texts;
    for (const QStringList& row : list)
        texts.append(WriteCommaText(row));
    return WriteCommaText(texts);
}

// An ordinary user's session: records and documents may be created and changed but not deleted,
// master-document-type records may be viewed and created, no configuration right, role 1.
QStringList SampleSession(int docPort)
{
    const QString on = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    // Positions count from 0 and are the contract with the reader, so an item added or dropped
    // here shifts every later one and breaks the indexes used in the tests. This statement fills 0
    // to 3; item 3 is the role.
    QStringList items = {QStringLiteral("Sample Session"), QStringLiteral("Welcome"), QStringLiteral("1001"),
                         QStringLiteral("1")};
    // Fifteen flags, items 4 to 18. They are rights of the session, and the following line adds
    // item 19.
    items << on << on << off << on << on << off << on << on << on << off << off << off << off << off << off;
    items << off;
    // Items 20 to 29: the server's time comes first, followed by the formats that replace the
    // program-wide ones. Item 23 is a number sent as text, "1.5", which ends up in ReplyNumber.
    items << QStringLiteral("3/14/2025 9:05 AM") << QStringLiteral("m/d/yyyy") << QStringLiteral("h:nn AMPM")
          << QStringLiteral("1.5") << QStringLiteral(".") << QStringLiteral(",") << QStringLiteral("EUR") << off
          << off << QStringLiteral("2");
    items << QStringLiteral("Student") << on << QStringLiteral("Due Back");
    // Item 33, the layouts as a nested table. The third field tells the two rows apart beyond
    // their number and name: it is 1 for "Intranet", which the layout test expects to be the
    // address list.
    items << rows({{QStringLiteral("1"), QStringLiteral("Standard"), off, on, off, off, QString()},
                   {QStringLiteral("2"), QStringLiteral("Intranet"), on, on, off, off, QString()}});
    // Item 34, the last one that a system-administration session reads.
    items << QString::number(docPort);
    // Twelve flags, items 35 to 46. The first three are the rights to view, create and delete
    // master-document-type records; clearing item 35 alone is enough for the "no MDT right" case.
    items << on << on << off << on << off << off << off << off << on << off << off << off;
    items << rows({{QStringLiteral("7"), QStringLiteral("Transcripts"), off}});
    // Items 48 to 55 describe the portal. Item 48 is the flag that the "portal session" case turns
    // on, item 50 the company and item 52 the port.
    items << off << QStringLiteral("LK") << QStringLiteral("Acme") << QStringLiteral("portal.example")
          << QStringLiteral("9500") << QStringLiteral("PortalDB") << QStringLiteral("guest") << QStringLiteral("pw");
    items << QStringLiteral("3") << off << QString() << QString();
    // Items 60 to 62. The outer two are pairs of an ID and a name packed as comma text; the empty
    // item 61 between them is the root of the check-out drawers, and empty means that the server
    // defines none.
    items << WriteCommaText({QStringLiteral("12"), QStringLiteral("Status")}) << QString()
          << WriteCommaText({off, QString()});
    // Items 63 and 64. Setting item 64 to 1 makes the session keep its saved searches on the
    // server side, which adds a download to the login.
    items << off << off;
    items << off << on << QString();
    items << on << off << on << on;
    // Item 72, the last of 73. The records in it are cached only when the client asks for them, as
    // the first test does with EnumMDT.
    items << rows({{QStringLiteral("Smith, Ann"), QStringLiteral("501")}});
    return items;
}

// Works on its own copy of the list, so the caller's reply stays as it was. The index must already
// exist, because an item is replaced and not appended.
QStringList With(QStringList items, int index, const QString& value)
{
    items[index] = value;
    return items;
}

// Stands in for the main window: keeps what each step asked of it, in order.
class RecordingWindow : public TKWSessionWindow, public TKWSearchOptionsControls {
public:
    // Names of the steps in the order they arrived. Plain queries such as MainConnection,
    // ScreenRect or TransferPending leave no entry, and the test of the step order compares the
    // whole list, so recording one more method changes its expectation.
    QStringList calls;
    // SetUp gives CurrentProfile the same host, database and user. A test that switches the
    // database for a caption has to switch it in both places.
    TKWRequestConnection connection{QStringLiteral("127.0.0.1"), QStringLiteral("Records"), QStringLiteral("ann")};
    TKWSessionMenus menus;
    TKWPortalMenus portal;
    QString caption;
    QString trayTip;
    QString drawersDir;
    QString pdfTraysDir;
    QString savedSearchZip;
    TKWSearchOptions shownOptions;
    TKWLayoutMenus layouts;
    bool keywordLookupEnabled = false;
    // Stays empty until ShowByFieldPage passes a value, which keeps "not told" apart from "told to
    // hide".
    std::optional<bool> leftPanel;
    bool forceCompact = false;
    // Starts at -1, which is no port, so a login that skips ResetUploadServer can't pass for one
    // that set it.
    int docPort = -1;
    TKWStartAction startAction = TKWStartAction::None;
    QString startArgument;
    bool handoff = false;
    bool transferPending = false;
    int loginSavedSearch = -1;
    // Plays the end of the download, since this window fetches nothing. A test that turns on
    // server-side saved searches lets it clear SavedSearchDownloadPending; without that the login
    // waits until SavedSearchWait has run out.
    std::function<void()> onSavedSearchDownload;

    TKWSessionPlacement placement;

    TKWRequestConnection MainConnection() const override { return connection; }
    // Fixed geometry that the placement test calculates with: a stored position is judged against
    // the 1920 by 1080 screen, and the window's own rectangle supplies what the stored values
    // lack.
    QRect ScreenRect() const override { return QRect(0, 0, 1920, 1080); }
    QRect WindowRect() const override { return QRect(100, 50, 800, 550); }
    // The window is its own set of search controls, so ShowSearchOptions lands in the same list as
    // the other steps and its place among them can be checked.
    TKWSearchOptionsControls& SearchOptionsControls() override { return *this; }
    void ShowSearchOptions(const TKWSearchOptions& Options) override
    {
        calls << "ShowSearchOptions";
        shownOptions = Options;
    }
    // Gives back what was last shown, as real controls would if the user changed nothing.
    TKWSearchOptions ReadSearchOptions() const override { return shownOptions; }

    void CompleteStartForms() override { calls << "CompleteStartForms"; }
    void EnableLogin() override { calls << "EnableLogin"; }
    void ResetUploadServer(int DocPort) override
    {
        calls << "ResetUploadServer";
        docPort = DocPort;
    }
    void ForgetResultsAndSearches() override { calls << "ForgetResultsAndSearches"; }
    void RebuildRavelbookMenus(const QString&, const QList<TKWRavelbook>&) override { calls << "RebuildRavelbookMenus"; }
    void ApplyPortal(const TKWPortalMenus& Portal) override
    {
        calls << "ApplyPortal";
        portal = Portal;
    }
    void ApplyMDTName(const QString&) override { calls << "ApplyMDTName"; }
    void SetSourceDocsLayout(int) override { calls << "SetSourceDocsLayout"; }
    void DownloadSavedSearches(const QString& ZipFile) override
    {
        calls << "DownloadSavedSearches";
        savedSearchZip = ZipFile;
        // The hook is optional, and calling an empty std::function throws, hence the test before
        // the call.
        if (onSavedSearchDownload)
            onSavedSearchDownload();
    }
    void SetServerPreferences(const TKWServerPreferences&) override { calls << "SetServerPreferences"; }
    void InitializeGlimsave() override { calls << "InitializeGlimsave"; }
    void SetCaption(const QString& Caption, const QString& TrayTip) override
    {
        calls << "SetCaption";
        caption = Caption;
        trayTip = TrayTip;
    }
    void ApplyMenus(const TKWSessionMenus& Menus) override
    {
        calls << "ApplyMenus";
        menus = Menus;
    }
    void HideLoginDialog() override { calls << "HideLoginDialog"; }
    void RestorePlacement(const TKWSessionPlacement& Placement) override
    {
        calls << "RestorePlacement";
        placement = Placement;
    }
    void RememberNormalPlacement() override { calls << "RememberNormalPlacement"; }
    void ShowKeywordText() override { calls << "ShowKeywordText"; }
    void CreateBrowserControls() override { calls << "CreateBrowserControls"; }
    void ConnectRequestComponents() override { calls << "ConnectRequestComponents"; }
    void SetGlimhookQueries(const TKWGlimhookQueries&) override { calls << "SetGlimhookQueries"; }
    void ConnectGlimhookComponent() override { calls << "ConnectGlimhookComponent"; }
    void ShowWorkTraysButton(bool) override { calls << "ShowWorkTraysButton"; }
    void ReloadTrays(const QString& DrawersDir, const QString&, const QString& PDFTraysDir) override
    {
        calls << "ReloadTrays";
        drawersDir = DrawersDir;
        pdfTraysDir = PDFTraysDir;
    }
    void SetRecordCaching(bool) override { calls << "SetRecordCaching"; }
    void ResetByFieldTab() override { calls << "ResetByFieldTab"; }
    void LoadCommentsAlert() override { calls << "LoadCommentsAlert"; }
    void RebuildLayoutMenus(const TKWLayoutMenus& Layouts) override
    {
        calls << "RebuildLayoutMenus";
        layouts = Layouts;
    }
    // Recorded although it returns an answer, because taking the handoff is a step with a fixed
    // place in the login, after the layout menus are rebuilt.
    bool TakeHandoff() override
    {
        calls << "TakeHandoff";
        return handoff;
    }
    void CollapseOrAutoHide(bool) override { calls << "CollapseOrAutoHide"; }
    void LoadAlerts() override { calls << "LoadAlerts"; }
    void RebuildViewByMenu() override { calls << "RebuildViewByMenu"; }
    void ShowBrowserAddress(const QString&) override { calls << "ShowBrowserAddress"; }
    void ShowByFieldPage(std::optional<bool> LeftPanel) override
    {
        calls << "ShowByFieldPage";
        leftPanel = LeftPanel;
    }
    void LayoutKeywordBox(const QString&, bool LookupEnabled) override
    {
        calls << "LayoutKeywordBox";
        keywordLookupEnabled = LookupEnabled;
    }
    void ApplyToolbarMode(bool ForceCompact) override
    {
        calls << "ApplyToolbarMode";
        forceCompact = ForceCompact;
    }
    void UseMainStatusOutputs() override { calls << "UseMainStatusOutputs"; }
    bool TransferPending() override { return transferPending; }
    // An index into the saved searches, where 0 is a valid first entry; -1 stands for no choice.
    int LoginSavedSearchIndex() const override { return loginSavedSearch; }
    void StartAction(TKWStartAction Action, const QString& Argument) override
    {
        calls << "StartAction";
        startAction = Action;
        startArgument = Argument;
    }
};

// Gives each test a fake server, a transport pointed at it, a recording window and a profile in
// the middle of a login.
class SessionReplyTest : public ClientTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, so that the profile values below are laid over its state
        // and not wiped by it.
        ClientTest::SetUp();
        CurrentProfile.UN = QStringLiteral("ann");
        CurrentProfile.Pwd = QStringLiteral("secret");
        CurrentProfile.DB = QStringLiteral("Records");
        CurrentProfile.Host = QStringLiteral("127.0.0.1");
        // Here the server carries its port and a closing slash, unlike Host above. The folders on
        // disk are named after the bare host, while the registry key of the layout and the
        // system-administration caption use this longer form.
        CurrentProfile.Server = QStringLiteral("127.0.0.1:%1/").arg(server.port());
        // Starts as pending so that a test can tell the outcomes apart: an applied or malformed
        // reply clears it, a version mismatch leaves it set.
        CurrentProfile.LoginPending = true;
        settings.Version = kVersion;
        tp.Server.Server = QStringLiteral("127.0.0.1");
        tp.Server.Port = server.port();
        tp.Server.DocPort = server.port();
        tp.UI.Display = false;
    }

    void TearDown() override
    {
        ClientTest::TearDown();
    }

    // Sends the login to the fake server and hands its reply to the login's handling.
    void LogIn()
    {
        tp.OnComplete = [this](const QString& text, const QStringList& headers, int) {
            // The transport reports every finished request here, including those that the login's
            // handling sends itself. Only the first is the login reply; the later ones are counted
            // and must not be handled as a login.
            if (loginHandled) {
                ++laterCompletions;
                return;
            }
            // Set before the handling, which can send requests and wait in an event loop. If it
            // were set afterwards, a completion arriving during that wait would be taken for a
            // second login reply.
            loginHandled = true;
            HandleLoginReply(ReadCommaText(text), headers, tp, window, settings);
        };
        tp.OnFailure = [this](const QString& text, int, int) {
            ADD_FAILURE() << text.toStdString();
            // Ends the wait below at once, so a failed request shows its own text and not a
            // timeout as well.
            loginHandled = true;
        };
        tp.Server.Method = TKWMethod::MethodGetClientDetails;
        tp.GetData();
        // The request is answered through the event loop, which this wait keeps running. A fatal
        // failure leaves only this helper; the calling test carries on with its own checks.
        ASSERT_TRUE(QTest::qWaitFor([this] { return loginHandled; }, kWait));
    }

    void Apply(const QStringList& items, const QStringList& headers = {})
    {
        // The kind of session is asked for here, without an argument, so the profile's database
        // must be set before Apply is called. It decides how many items are read and whether
        // rights are taken from them.
        const TKWLoginReply reply = ReadLoginReply(items, headers, IsSystemAdministrationSession());
        ASSERT_TRUE(std::holds_alternative<TKWSessionReply>(reply));
        ApplyLoginReply(std::get<TKWSessionReply>(reply), window, settings);
    }

    // Declared before the transport and so destroyed after it, which keeps the server there for as
    // long as the transport exists.
    FakeServer server;
    TSVTP tp;
    RecordingWindow window;
    TKWSessionSettings settings;
    // Once true it stays true. A test that logs in again must reset it first, or LogIn returns at
    // once and the new reply is merely counted.
    bool loginHandled = false;
    int laterCompletions = 0;  // completions of the requests the login started
};

// --- A normal login ------------------------------------------------------------------------------

TEST_F(SessionReplyTest, LoginFromTheServerFillsTheSessionAndTheProgramWideFormats)
{
    server.reply(TKWMethod::MethodGetClientDetails,
                 FakeReply::ok(WriteCommaText(SampleSession(server.port())))
                     .header(QStringLiteral("Pwd_Exp"), QStringLiteral("0"))
                     .header(QStringLiteral("CRC"), QStringLiteral("1")));
    // Must be set before the login, because the reply is applied inside LogIn and the settings are
    // read then.
    settings.EnumMDT = true;
    LogIn();

    EXPECT_TRUE(CurrentProfile.LoggedIn);
    EXPECT_FALSE(CurrentProfile.LoginPending);
    EXPECT_EQ(CurrentProfile.ClientCaption, "Sample Session");
    EXPECT_EQ(CurrentProfile.PersonID, "1001");
    EXPECT_EQ(CurrentProfile.Role, 1);
    EXPECT_TRUE(CurrentProfile.CreateRecord);
    EXPECT_FALSE(CurrentProfile.DeleteRecord);
    EXPECT_TRUE(CurrentProfile.AccessCommentSheets);
    EXPECT_TRUE(CurrentProfile.ViewMDT);
    EXPECT_FALSE(CurrentProfile.DeleteMDT);
    EXPECT_TRUE(CurrentProfile.ReviseDocument);
    EXPECT_EQ(CurrentProfile.MDTName, "Student");
    EXPECT_EQ(CurrentProfile.ChangeUDFID, "12");
    EXPECT_EQ(CurrentProfile.ChangeUDFName, "Status");
    EXPECT_EQ(CurrentProfile.ChangeSFID, "0");
    EXPECT_EQ(window.docPort, server.port());

    const TFormatSettings formats = FormatSettings();
    EXPECT_EQ(formats.ShortDateFormat, "m/d/yyyy");
    EXPECT_EQ(formats.DateSeparator, u'/');
    EXPECT_EQ(formats.TimeSeparator, u':');
    // Item 26 is "EUR", but only its first character is kept as the currency string.
    EXPECT_EQ(formats.CurrencyString, "E");
    EXPECT_EQ(formats.CurrencyDecimals, 2);
    // Date and time are formatted with the formats the login has just installed, so these two
    // lines check the parsed time and the new formats together.
    EXPECT_EQ(DateToStr(CurrentProfile.ServerTime), "3/14/2025");
    EXPECT_EQ(TimeToStr(CurrentProfile.ServerTime), "9:05 AM");
    EXPECT_DOUBLE_EQ(CurrentProfile.ReplyNumber, 1.5);

    EXPECT_EQ(window.caption, "Sample Session 1.2.3.4 - [ann on Records@127.0.0.1]");
    // The tip is limited to 63 characters. This caption has 51, so here the two texts are the
    // same.
    EXPECT_EQ(window.trayTip, window.caption.left(63));
    // Client record caching is on and EnumMDT asks for the records of item 72.
    ASSERT_EQ(CachedMDTs.Count(), 1);
    EXPECT_EQ(CachedMDTs.Items[0].Name, "Smith, Ann");
    EXPECT_EQ(CachedMDTs.Items[0].ID, "501");
    // The server-defined preferences are kept for the next start.
    const QString general = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\Preferences\\General");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, general, QStringLiteral("DLCoUD")), "0");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, general, QStringLiteral("StRB")), "1");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, general, QStringLiteral("DCVSbSF_EDTL")), "0");
}

// Pins the complete sequence for a plain login. DownloadSavedSearches is missing because item 64
// is 0, and StartAction because there is no handoff, transfer, argument or chosen saved search.
TEST_F(SessionReplyTest, StepsReachTheWindowInTheLoginsOrder)
{
    Apply(SampleSession(server.port()));
    const QStringList expected = {
        "CompleteStartForms",
        "EnableLogin",          "ResetUploadServer",    "ForgetResultsAndSearches", "RebuildRavelbookMenus",
        "ApplyPortal",          "ApplyMDTName",         "SetSourceDocsLayout",      "SetServerPreferences",
        "InitializeGlimsave",   "SetCaption",           "ApplyMenus",               "HideLoginDialog",
        "RestorePlacement",     "RememberNormalPlacement", "ShowKeywordText",       "CreateBrowserControls",
        "ConnectRequestComponents", "SetGlimhookQueries", "ConnectGlimhookComponent", "ShowWorkTraysButton",
        "ReloadTrays",          "SetRecordCaching",     "ResetByFieldTab",          "ShowSearchOptions",
        "LoadCommentsAlert",    "RebuildLayoutMenus",   "TakeHandoff",              "CollapseOrAutoHide",
        "LoadAlerts",           "RebuildViewByMenu",    "ShowBrowserAddress",       "ShowByFieldPage",
        "LayoutKeywordBox",     "ApplyToolbarMode",     "UseMainStatusOutputs"};
    EXPECT_EQ(window.calls, expected);
}

// --- Menus, captions and rights by session ------------------------------------------------------

struct SessionCase {
    const char* name;
    const char* db;
    // Position of the one reply item that the case replaces with value.
    int item;  // -1: the sample as it is
    const char* value;
    // Text of the Pwd_Exp header; with "1" the session loses the menu for changing the password.
    const char* pwdExp;
    bool portalBefore;  // the previous login offered the portal on this server and database
};

// Adds the database to the name because two cases are both called "system administration" and
// differ only in the spelling TUTORVALE or tutorvale. Without it their printed texts would be the
// same.
void PrintTo(const SessionCase& c, std::ostream* out)
{
    *out << CaseName(c.name) << "_" << c.db;
}

class SessionMenusTest : public SessionReplyTest, public ::testing::WithParamInterface<SessionCase> {};

// One body serves every case and picks its expectations by comparing the case's name. A name
// changed only in the table would silently fall through to the expectations of an ordinary user.
TEST_P(SessionMenusTest, MenusCaptionAndRightsFollowTheSession)
{
    const SessionCase& c = GetParam();
    CurrentProfile.DB = QString::fromLatin1(c.db);
    window.connection.DB = CurrentProfile.DB;
    // Sets up what an earlier login would have left. The company "Kept" differs from the "Acme" of
    // the reply, so the checks below can tell whether the portal items of this reply were taken
    // over.
    if (c.portalBefore) {
        PortalProfile.Enabled = true;
        PortalProfile.Server = QStringLiteral("127.0.0.1");
        PortalProfile.DB = CurrentProfile.DB;
        PortalProfile.Company = QStringLiteral("Kept");
    }
    QStringList items = SampleSession(server.port());
    // Skipped for -1, which would index in front of the list.
    if (c.item >= 0)
        items[c.item] = QString::fromLatin1(c.value);
    Apply(items, {QStringLiteral("Pwd_Exp:") + QString::fromLatin1(c.pwdExp)});

    const std::string name = c.name;
    const TKWSessionMenus& menus = window.menus;
    if (name == "system administration") {
        EXPECT_TRUE(menus.CreateNewDatabase);
        EXPECT_TRUE(menus.HideKeywordSearchPanel);
        EXPECT_TRUE(menus.MainStatusPanel);
        EXPECT_TRUE(menus.Administration);
        EXPECT_FALSE(menus.LeftPanel);
        EXPECT_FALSE(menus.DocumentTypes);
        EXPECT_FALSE(menus.CheckInTab);  // no rights are read
        EXPECT_FALSE(CurrentProfile.CreateRecord);
        // This caption names the server with port and slash and uses the client's own title, since
        // the title in item 0 is not taken for such a session.
        EXPECT_EQ(window.caption, QStringLiteral("Tutorvale Client 1.2.3.4 System Administration - [ann on %1@%2]")
                                      .arg(CurrentProfile.DB, CurrentProfile.Server));
        EXPECT_FALSE(window.calls.contains("ApplyPortal"));
        // The remaining checks concern rights, layouts and the portal, which a
        // system-administration session does not read.
        return;
    }
    EXPECT_FALSE(menus.CreateNewDatabase);
    EXPECT_TRUE(menus.LeftPanel);
    EXPECT_FALSE(menus.MainStatusPanel);
    EXPECT_TRUE(menus.DocumentTypes);
    EXPECT_FALSE(menus.Security);  // role 1
    EXPECT_FALSE(menus.Administration);
    EXPECT_TRUE(menus.CheckInTab);
    EXPECT_TRUE(menus.CVQueue);
    EXPECT_FALSE(menus.FiltersTab);
    EXPECT_EQ(window.caption, "Sample Session 1.2.3.4 - [ann on Records@127.0.0.1]");
    if (name == "no MDT right") {
        EXPECT_FALSE(menus.MDTChart);
        EXPECT_FALSE(menus.AddMDT);
        EXPECT_FALSE(window.keywordLookupEnabled);
    } else {
        EXPECT_TRUE(menus.MDTChart);
        EXPECT_TRUE(menus.AddMDT);
        EXPECT_TRUE(window.keywordLookupEnabled);
    }
    // Holds for every remaining case: the entry disappears only where the header says "1".
    EXPECT_EQ(menus.ModifyPassword, name != "password expired");
    if (name == "portal session") {
        EXPECT_TRUE(PortalProfile.PortalSession);
        EXPECT_EQ(window.portal.LoginCaption, "Login to DMS");
        EXPECT_TRUE(window.portal.AnimationVisible);
        EXPECT_FALSE(window.portal.SetPortalHeaders);
        // A portal session keeps the company known from before, while the other sessions take
        // "Acme" from item 50.
        EXPECT_EQ(PortalProfile.Company, "Kept");
    } else {
        EXPECT_FALSE(PortalProfile.PortalSession);
        EXPECT_EQ(window.portal.LoginCaption, "Login to Portal");
        EXPECT_EQ(PortalProfile.Company, "Acme");
        EXPECT_EQ(PortalProfile.Port, 9500);
        EXPECT_EQ(window.portal.LocalDB, "Records");
    }
}

// Apart from the database, each case differs from the ordinary user in one item, one header or the
// portal's earlier state, so a failure points to a single cause.
const SessionCase kSessionCases[] = {
    {"ordinary user", "Records", -1, "", "0", false},
    {"system administration", "TUTORVALE", -1, "", "0", false},
    {"system administration", "tutorvale", -1, "", "0", false},
    {"no MDT right", "Records", 35, "0", "0", false},
    {"portal session", "Records", 48, "1", "0", true},
    {"password expired", "Records", -1, "", "1", false},
};
INSTANTIATE_TEST_SUITE_P(Sessions, SessionMenusTest, ::testing::ValuesIn(kSessionCases), PrintedCaseName());

// --- Replies that cannot be applied --------------------------------------------------------------

struct MalformedCase {
    int item;
    const char* value;
};
// Each value breaks one item in its own way: a word for a number, month 13, a letter inside a
// decimal, an empty text, a port with a letter. Items 34 and 56 lie far behind the rights at 4 to
// 18, so they show that nothing is applied until the whole reply has been read.
const MalformedCase kMalformed[] = {
    {3, "one"}, {20, "13/45/2025 9:05 AM"}, {23, "1x5"}, {27, ""}, {34, "80a"}, {56, "seven"},
};

TEST_F(SessionReplyTest, MalformedItemLeavesSessionAndWindowAsTheyWereAndNamesTheItem)
{
    TFormatSettings before;
    // Differs from the "m/d/yyyy" in item 21, so a format installed too early would show up in the
    // check below.
    before.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    SetFormatSettings(before);
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.item);
        window.calls.clear();
        dialogs.push({});
        const QStringList items = With(SampleSession(server.port()), c.item, QString::fromLatin1(c.value));
        HandleLoginReply(items, {}, tp, window, settings);

        // The single step allowed after a refused reply is to let the user log in again. Any other
        // entry would mean that part of the session had reached the window.
        EXPECT_EQ(window.calls, QStringList{"EnableLogin"});
        EXPECT_FALSE(CurrentProfile.CreateRecord);
        EXPECT_FALSE(CurrentProfile.LoggedIn);
        EXPECT_FALSE(CurrentProfile.LoginPending);  // the user may log in again
        EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy-mm-dd");
        ASSERT_FALSE(dialogs.messageTexts().isEmpty());
        // The blank after the number matters: "item 3 " is not found in a message about item 34.
        EXPECT_TRUE(dialogs.messageTexts().last().contains(QStringLiteral("item %1 ").arg(c.item)))
            << dialogs.messageTexts().last().toStdString();
    }
}

// The sample has items 0 to 72. Without its last one the list has 72 entries, and the first
// position not found is 72, which the error has to name.
TEST_F(SessionReplyTest, ShortReplyIsRefusedAtTheFirstMissingItem)
{
    QStringList items = SampleSession(server.port());
    items.removeLast();
    const TKWLoginReply reply = ReadLoginReply(items, {}, false);
    ASSERT_TRUE(std::holds_alternative<TKWLoginReplyError>(reply));
    EXPECT_EQ(std::get<TKWLoginReplyError>(reply).Item, 72);
    // A system-administration session reads no further than item 34.
    EXPECT_TRUE(std::holds_alternative<TKWSessionReply>(ReadLoginReply(items.mid(0, 35), {}, true)));
}

// --- Version mismatch ----------------------------------------------------------------------------

TEST_F(SessionReplyTest, VersionMismatchSavesTheInstallerInTheUpdatesFolderAndRunsNothing)
{
    server.reply(TKWMethod::MethodGetClientDetails, FakeReply::ok("5.0.0.1"));
    server.reply(TKWMethod::MethodGetClientInstaller, FakeReply::ok("#!/bin/sh\necho installer\n"));
    // The answer is laid ready before the login, because the question is asked while the reply is
    // being handled, inside LogIn.
    dialogs.answer(platform::Answer::Ok);
    LogIn();
    // Waits for the installer's download, the second completion on the same transport. LogIn
    // returns after the first, when the file need not be there yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterCompletions == 1; }, kWait));

    // Lines in the message are separated by a bare carriage return, character 13, with two of them
    // for an empty line.
    const QChar cr(13);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts().first(),
              QStringLiteral("The Server has reported a version mismatch.") + cr + cr + "Client Version: 1.2.3.4" + cr
                  + "Server Version: 5.0.0.1" + cr + cr + "To continue, your Client must be updated.");
    const QString installer = ClientDataFolder() + QStringLiteral("Updates/Tutorvale Client 5.0.0.1.exe");
    EXPECT_EQ(tp.SaveAs.Filename, installer);
    // The installer is only stored. This check, the one on the file's permissions and the one on
    // the window's steps together show that nothing is started and that the login goes no further.
    EXPECT_FALSE(tp.SaveAs.ExecuteOnComplete);
    EXPECT_EQ(readFile(installer), "#!/bin/sh\necho installer\n");
    EXPECT_FALSE(QFileInfo(installer).isExecutable());
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(CurrentProfile.LoginPending);

    // Called by the test itself, since its own completion handler only counts. The check of
    // exactly one message has to come before this, as the report adds another.
    ReportClientInstallerDownloaded(installer);
    EXPECT_TRUE(dialogs.messageTexts().last().contains(QDir::toNativeSeparators(installer)));
}

// A reply holding just a version puts the question; on Cancel no installer is requested and the
// login stays pending.
TEST_F(SessionReplyTest, DecliningTheNewClientSendsNothing)
{
    dialogs.answer(platform::Answer::Cancel);
    HandleLoginReply({QStringLiteral("5.0.0.1")}, {}, tp, window, settings);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetClientInstaller).isEmpty());
    EXPECT_TRUE(CurrentProfile.LoginPending);
}

TEST_F(SessionReplyTest, ServerVersionCannotNameAnotherFolder)
{
    // Slashes, the blank and the semicolon are dropped, while dots, letters and digits stay:
    // "../../" becomes "....", "x y/" becomes "xy" and "5.0;rm" becomes "5.0rm". With no separator
    // left, the dots cannot lead out of the Updates folder.
    const QString name = ClientInstallerFileName(QStringLiteral("../../x y/5.0;rm"));
    EXPECT_EQ(QFileInfo(name).absolutePath(), QFileInfo(ClientDataFolder() + QStringLiteral("Updates")).absoluteFilePath());
    EXPECT_EQ(QFileInfo(name).fileName(), "Tutorvale Client ....xy5.0rm.exe");
}

// --- Folders and the saved-search download -------------------------------------------------------

// A profile's names become one folder name each; one that is none at all gives no folder, and the
// server-side set-up deletes nothing outside the saved searches.
TEST_F(SessionReplyTest, ProfileNamesBecomePlainFolderNamesAndNothingOutsideIsDeleted)
{
    // Lies in the host's folder, one level above the database's, where a database name that climbs
    // upwards could reach it.
    const QString outside = ClientDataFolder() + QStringLiteral("Saved Searches/127.0.0.1/keep.txt");
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QFile keep(outside);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // Ends the download on the spot, so that Apply does not wait for it.
    window.onSavedSearchDownload = [] { CurrentProfile.SavedSearchDownloadPending = false; };

    // The last part of this name is "..", which names no folder, so there is no directory for
    // saved searches and nothing to empty.
    CurrentProfile.DB = QStringLiteral("../..");
    Apply(With(SampleSession(server.port()), 64, QStringLiteral("1")));
    EXPECT_TRUE(CurrentProfile.SavedSearchDir.isEmpty()) << "\"..\" names no folder";
    EXPECT_TRUE(QFile::exists(outside));

    // Only the last part counts: "x/../Records" gives the folder "Records", and the path is the
    // same as for the plain name.
    CurrentProfile.DB = QStringLiteral("x/../Records");
    Apply(With(SampleSession(server.port()), 64, QStringLiteral("1")));
    EXPECT_EQ(CurrentProfile.SavedSearchDir,
              ClientDataFolder() + QStringLiteral("Saved Searches/127.0.0.1/Records/ann/Server-Side/"));
    EXPECT_TRUE(QFile::exists(outside));
}

// Follows one login with server-side searches: the old searches are cleared from the folder, the
// alert file is spared, the download is requested, and the login goes on only when it has ended.
TEST_F(SessionReplyTest, ServerSideSavedSearchesAreWaitedForWithHandoffsHeldBack)
{
    const QString user = ClientDataFolder() + QStringLiteral("Saved Searches/127.0.0.1/Records/ann");
    QDir().mkpath(user + QStringLiteral("/Server-Side"));
    QFile alert(user + QStringLiteral("/Server-Side/Comments_svssa"));
    ASSERT_TRUE(alert.open(QIODevice::WriteOnly));
    alert.write("alert");
    alert.close();
    QFile stale(user + QStringLiteral("/Server-Side/Old.svss"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    bool heldBack = false;
    window.onSavedSearchDownload = [&] {
        // Puts the end of the download into the event loop instead of the call itself. It can run
        // only if the login processes events while it waits, and at that moment
        // IsApplyingLoginReply must still be true so that a handoff is held back.
        QTimer::singleShot(0, [&] {
            heldBack = IsApplyingLoginReply();
            CurrentProfile.SavedSearchDownloadPending = false;
        });
    };
    Apply(With(SampleSession(server.port()), 64, QStringLiteral("1")));

    EXPECT_TRUE(heldBack);
    EXPECT_FALSE(IsApplyingLoginReply());
    EXPECT_EQ(CurrentProfile.SavedSearchDir, user + QStringLiteral("/Server-Side/"));
    EXPECT_EQ(window.savedSearchZip, user + QStringLiteral("/Server-Side/Saved Searches.zip"));
    // The alert file keeps its content although it lies in the same folder as Old.svss, which is
    // deleted before the new searches arrive.
    EXPECT_EQ(readFile(user + QStringLiteral("/Server-Side/Comments_svssa")), "alert");
    EXPECT_FALSE(QFile::exists(user + QStringLiteral("/Server-Side/Old.svss")));
    EXPECT_TRUE(CurrentProfile.LoggedIn);
}

TEST_F(SessionReplyTest, SavedSearchDownloadThatNeverEndsDoesNotHoldTheLoginForEver)
{
    // No hook is set, so nothing ends the download. With a limit of 0 ms the login gives up at
    // once, clears the pending flag itself and still completes.
    settings.SavedSearchWait = std::chrono::milliseconds(0);
    Apply(With(SampleSession(server.port()), 64, QStringLiteral("1")));
    EXPECT_FALSE(CurrentProfile.SavedSearchDownloadPending);
    EXPECT_TRUE(CurrentProfile.LoggedIn);
}

TEST_F(SessionReplyTest, MissingDrawerRootIsToldAndTheLocalDrawersServe)
{
    // Item 61 names a folder that does not exist. The user is told, and the drawers fall back to a
    // local path made of host, database and user.
    Apply(With(SampleSession(server.port()), 61, filePath(QStringLiteral("no such root"))));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts().first(),
              QStringLiteral("The system-defined Check-Out Drawer path of '") + filePath(QStringLiteral("no such root"))
                  + "' does not exist or you do not have the required permissions to access it");
    EXPECT_EQ(window.drawersDir, ClientDataFolder() + QStringLiteral("Work Trays/127.0.0.1/Records/ann/"));
    EXPECT_EQ(window.pdfTraysDir, ClientDataFolder() + QStringLiteral("PDF Trays/127.0.0.1/Records/ann/"));

    const QString root = makeFolder(QStringLiteral("drawers"));
    Apply(With(SampleSession(server.port()), 61, root));
    // Under a root from the server the path holds the user's name alone, without host and database
    // as in the local one.
    EXPECT_EQ(window.drawersDir, root + QStringLiteral("/ann/"));
}

TEST_F(SessionReplyTest, LocalSavedSearchesMoveInOnceFromTheSharedFolder)
{
    const QString shared = ClientDataFolder() + QStringLiteral("Saved Searches/");
    QDir().mkpath(shared);
    QFile old(shared + QStringLiteral("Mine.svss"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Item 64 is 0 here, so the user's own folder is used without the Server-Side part, and
    // searches from the shared folder are moved into it.
    Apply(SampleSession(server.port()));
    EXPECT_EQ(CurrentProfile.SavedSearchDir, shared + QStringLiteral("127.0.0.1/Records/ann/"));
    EXPECT_TRUE(QFile::exists(CurrentProfile.SavedSearchDir + QStringLiteral("Mine.svss")));
    // The mark in the registry records that the move has been made, which is what limits it to one
    // time.
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                   QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client"),
                                   QStringLiteral("v6SSMigrated")),
              "1");
}

// --- Layouts and the start action ---------------------------------------------------------------

TEST_F(SessionReplyTest, StoredLayoutWinsOverTheServersDefault)
{
    Apply(SampleSession(server.port()));
    // With nothing stored, the session starts with layout 1 and takes the row marked as address
    // list, number 2, for the other choice.
    EXPECT_EQ(window.layouts.LayoutID, 1);
    EXPECT_EQ(window.layouts.AddressListID, 2);
    ASSERT_EQ(window.layouts.Rows.size(), 2);
    EXPECT_TRUE(window.layouts.Rows[1].AddressList);

    TKWRegSetValueString(platform::RegistryRoot::CurrentUser,
                         QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\%1\\Records\\ann\\FTV")
                             .arg(CurrentProfile.Server),
                         QStringLiteral("Layout"), QStringLiteral("9"));
    Apply(SampleSession(server.port()));
    // The stored 9 is used even though the reply offers only layouts 1 and 2.
    EXPECT_EQ(window.layouts.LayoutID, 9);
}

struct StartCase {
    bool handoff;
    bool transfer;
    const char* argument;
    bool mayCheckIn;
    int savedSearch;
    TKWStartAction expected;
};
// The rows follow the order of precedence: a handoff beats a transfer, a transfer beats the
// command line, and the saved search chosen at login comes last. With "-stb" nothing starts, even
// though saved search 0 is chosen. A document without the right to check in counts for nothing, so
// the saved search runs. The endings of profile files are matched in any letter case.
const StartCase kStartCases[] = {
    {true, true, "report.pdf", true, 0, TKWStartAction::HandoffSearch},
    {false, true, "report.pdf", true, 0, TKWStartAction::TransferToDMS},
    {false, false, "MSO", true, 0, TKWStartAction::OfficeCheckIn},
    {false, false, "-stb", true, 0, TKWStartAction::None},
    {false, false, "report.pdf", true, 0, TKWStartAction::CheckInFile},
    {false, false, "report.pdf", false, 0, TKWStartAction::RunSavedSearch},
    {false, false, "Profile.SVL", true, 2, TKWStartAction::RunSavedSearch},
    // A saved login profile is applied as a configuration file, never checked in as well.
    {false, false, "/home/ann/Campus.svlp", true, 2, TKWStartAction::RunSavedSearch},
    {false, false, "Campus.SVLP", true, -1, TKWStartAction::None},
    {false, false, "", true, -1, TKWStartAction::None},
};

// The choice depends on its arguments alone, so it needs neither the fixture nor a server.
TEST(StartActionTest, OneStartActionAsTheLoginChoosesIt)
{
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE(c.argument);
        // An empty text in the table stands for a start without arguments, not for one empty
        // argument.
        const QStringList arguments =
            QString::fromLatin1(c.argument).isEmpty() ? QStringList{} : QStringList{QString::fromLatin1(c.argument)};
        EXPECT_EQ(ChooseStartAction(c.handoff, c.transfer, arguments, c.mayCheckIn, c.savedSearch), c.expected);
    }
}

TEST_F(SessionReplyTest, CommandLineDocumentStartsItsCheckInAfterTheLogin)
{
    settings.Arguments = {QStringLiteral("/home/ann/report.pdf")};
    Apply(SampleSession(server.port()));
    // The action comes after all other steps, when the window is ready to take the document.
    EXPECT_EQ(window.calls.last(), "StartAction");
    EXPECT_EQ(window.startAction, TKWStartAction::CheckInFile);
    EXPECT_EQ(window.startArgument, "/home/ann/report.pdf");

    settings.Arguments = {QStringLiteral("-stb")};
    // The first login has recorded a StartAction; without clearing the list, the last check would
    // find that old entry.
    window.calls.clear();
    Apply(SampleSession(server.port()));
    EXPECT_TRUE(window.forceCompact);
    EXPECT_FALSE(window.calls.contains("StartAction"));
}

// --- Placement, connections and the transfer to the DMS -----------------------------------------

TEST_F(SessionReplyTest, WindowComesBackWhereItWasAndIntoView)
{
    Apply(SampleSession(server.port()));
    EXPECT_EQ(window.placement, TKWSessionPlacement{});  // nothing stored: the window stays as it is
    // Compares the value inside the optional. A bare truth test would only say that some value had
    // been passed, even if it were false.
    EXPECT_EQ(window.leftPanel, true);                   // and the left panel shows

    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm");
    // The values are texts, as in the registry, and include two that can't be used as they stand:
    // a left edge of 5000 beyond the 1920 wide screen, and "x" as the height.
    const std::pair<const char*, const char*> stored[] = {{"WS", "2"},   {"L", "5000"},  {"T", "40"},
                                                          {"W", "900"},  {"H", "x"},     {"VLP", "0"},
                                                          {"VTB", "2"},  {"CToTB", "1"}, {"MCToTBH", "60"}};
    for (const auto& [name, value] : stored)
        TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key, QLatin1String(name), QLatin1String(value));
    Apply(SampleSession(server.port()));
    const TKWSessionPlacement& p = window.placement;
    EXPECT_TRUE(p.Stored);
    EXPECT_TRUE(p.CollapseToToolbar);
    EXPECT_EQ(p.Docking, 1);
    // The strip starts at the window's present corner, 100 and 50, spans the screen's 1920 and
    // takes its height of 60 from MCToTBH.
    EXPECT_EQ(p.ManualStrip, QRect(100, 50, 1920, 60));
    EXPECT_EQ(p.State, Qt::WindowMaximized);
    // Each side is settled by itself: left 5000 is off the screen and becomes 0, top 40 and width
    // 900 are taken as stored, and the unreadable height falls back to the window's present 550.
    EXPECT_EQ(p.Bounds, QRect(0, 40, 900, 550));
    EXPECT_EQ(p.LeftPanel, false);
    EXPECT_EQ(window.leftPanel, false);
    EXPECT_EQ(p.ToolbarMode, 2);

    // An active configuration goes before the registry, which still holds the values from above:
    // the window is no longer maximized, the left panel shows and the toolbar mode is 0.
    // CollapseToToolbar has no counterpart set here and keeps its stored value.
    ClientConfig.Active = true;
    ClientConfig.Maximized = false;
    ClientConfig.LeftPanel = true;
    ClientConfig.ToolbarMode = QStringLiteral("0");
    Apply(SampleSession(server.port()));
    EXPECT_EQ(window.placement.State, Qt::WindowNoState);
    EXPECT_FALSE(window.placement.Bounds.has_value());
    EXPECT_EQ(window.placement.LeftPanel, true);
    EXPECT_EQ(window.leftPanel, true);
    EXPECT_EQ(window.placement.ToolbarMode, 0);
    EXPECT_TRUE(window.placement.CollapseToToolbar);
}

TEST_F(SessionReplyTest, ComponentsTakeTheSessionsConnectionWithTheirExceptions)
{
    tp.Login = {QStringLiteral("Records"), QStringLiteral("ann"), QStringLiteral("secret"), true};
    tp.Server.DocPort = 9480;
    tp.LocalKey = QStringLiteral("LK");
    PortalProfile.Server = QStringLiteral("portal.example");
    PortalProfile.Port = 9500;
    PortalProfile.UN = QStringLiteral("guest");
    PortalProfile.DB = QStringLiteral("PortalDB");
    const TKWHostedPortal hosted{QStringLiteral("hosted.example"), QStringLiteral("upload.example")};

    TSVTP search;
    // The object name becomes the last part of the component's registry path, so it must be set
    // before the connection is copied.
    search.setObjectName(QStringLiteral("SearchTP"));
    CopySessionConnection(tp, search, TKWSessionComponent::Plain, QStringLiteral("MainFrm"), hosted, false);
    EXPECT_EQ(search.Server.Port, server.port());
    EXPECT_EQ(search.Server.DocPort, 9480);
    EXPECT_EQ(search.Login.UN, "ann");
    EXPECT_EQ(search.UI.Settings.RegKeyPath, "Software\\Tolvaine\\Tutorvale\\MainFrm\\SearchTP");

    TSVTP portal;
    // A value of its own, different from the session's 9480, shows that this kind of component
    // keeps its document port. The user name changed in the next line shows that its login comes
    // from CurrentProfile and not from the transport.
    portal.Server.DocPort = 7000;
    CurrentProfile.UN = QStringLiteral("ann2");
    CopySessionConnection(tp, portal, TKWSessionComponent::PLTP, QStringLiteral("MainFrm"), hosted, false);
    EXPECT_EQ(portal.Login.UN, "ann2");
    EXPECT_EQ(portal.LocalKey, "LK");
    EXPECT_EQ(portal.Server.DocPort, 7000);

    TSVTP remote;
    // This kind connects to the portal with the portal's login. With the last argument false,
    // documents go to the hosted upload server on port 80; with true, to the portal's own server
    // on the session's document port.
    CopySessionConnection(tp, remote, TKWSessionComponent::PDRTP, QStringLiteral("MainFrm"), hosted, false);
    EXPECT_EQ(remote.Server.Server, "portal.example");
    EXPECT_EQ(remote.Server.Port, 9500);
    EXPECT_EQ(remote.Login.UN, "guest");
    EXPECT_EQ(remote.Server.DocServer, "upload.example");
    EXPECT_EQ(remote.Server.DocPort, 80);
    CopySessionConnection(tp, remote, TKWSessionComponent::PDRTP, QStringLiteral("MainFrm"), hosted, true);
    EXPECT_EQ(remote.Server.DocServer, "portal.example");
    EXPECT_EQ(remote.Server.DocPort, 9480);

    TSVTP queue;
    // Turned on only here, so the expectations above are those of an unencrypted connection. The
    // queue goes to the hosted server, takes over SSL and with it port 443.
    tp.Server.SSL = true;
    CopySessionConnection(tp, queue, TKWSessionComponent::RemotePQTP, QStringLiteral("MainFrm"), hosted, false);
    EXPECT_EQ(queue.Server.Server, "hosted.example");
    EXPECT_TRUE(queue.Server.SSL);
    EXPECT_EQ(queue.Server.Port, 443);
}

TEST_F(SessionReplyTest, TransferToTheDMSSendsTheListWithThePortalsKeys)
{
    PortalProfile.RemoteKey = QStringLiteral("RK");
    PortalProfile.RemoteCompany = QStringLiteral("Acme");
    // No login takes place in this test, so each completion is simply counted.
    tp.OnComplete = [this](const QString&, const QStringList&, int) { ++laterCompletions; };
    StartTransferToDMS(tp, {QStringLiteral("11"), QStringLiteral("12")});
    ASSERT_TRUE(QTest::qWaitFor([this] { return laterCompletions == 1; }, kWait));
    const QList<FakeRequest> sent = server.requestsFor(TKWMethod::MethodTransferRemoteRecord);
    ASSERT_EQ(sent.size(), 1);
    // The record numbers travel in the body, while the portal's key and company go as headers. The
    // 2 in the message checked below is the length of this list.
    EXPECT_EQ(sent[0].postParams(), QStringList({"11", "12"}));
    EXPECT_EQ(sent[0].header(u"DocFollows"), "1");
    EXPECT_EQ(sent[0].header(u"RemoteKey"), "RK");
    EXPECT_EQ(sent[0].header(u"RemoteCompany"), "Acme");
    EXPECT_EQ(tp.UI.Parent.ActiveMsg, "Transferring 2 Records to DMS - Waiting On Reply...");
}

// --- The fake server program a person logs in to -------------------------------------------------

TEST_F(SessionReplyTest, FakeServerProgramAnswersTheLoginWithAWholeSession)
{
    const FakeServerProgram program;
    const int port = program.port();
    // A program that did not start reports no usable port; its first line of output is then shown
    // as the reason.
    ASSERT_GT(port, 0) << program.firstLine().constData();
    // SetUp pointed both the transport and the profile at the built-in fake server, so both have
    // to be moved to the program's port.
    tp.Server.Port = port;
    CurrentProfile.Server = QStringLiteral("127.0.0.1:%1/").arg(port);

    LogIn();
    EXPECT_FALSE(CurrentProfile.AskRevisionProperties);
    // The user "reviser" is asked for the properties of new revisions.
    const auto login = std::exchange(tp.Login, {QStringLiteral("Records"), QStringLiteral("reviser"), QStringLiteral("x"), true});
    loginHandled = false;
    LogIn();
    EXPECT_TRUE(CurrentProfile.AskRevisionProperties);
    // Puts back the login that the exchange above took out, so the last login and the checks after
    // it belong to the first user again.
    tp.Login = login;
    loginHandled = false;
    LogIn();

    EXPECT_TRUE(CurrentProfile.LoggedIn);
    EXPECT_EQ(window.caption, "Tutorvale Sample Session 1.2.3.4 - [ann on Records@127.0.0.1]");
    EXPECT_EQ(FormatSettings().ShortDateFormat, "m/d/yyyy");
    EXPECT_EQ(FormatSettings().ShortTimeFormat, "h:nn AMPM");
    EXPECT_EQ(window.shownOptions.Mode, TKWSearchMode::Dynafolder);
    EXPECT_TRUE(window.menus.CheckInTab);
}

}  // namespace
