// The Glimhook lookup against the fake server: the popup built for a reported field or a copied
// text, the requests of each kind of query, the replies by their number of items, and the
// configuration form's round trip through the settings.

#include "GSConfigFrm.h"
#include "GlimhookLookup.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "MainFrmFixture.h"
#include "MainSearch.h"
#include "OpenRecorder.h"
#include "ModalWindows.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SVTPUI.h"
#include "TreeGridView.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Upper limit in milliseconds for the qWaitFor calls below. A wait ends as soon as its condition
// holds, so a passing test does not spend this time.
constexpr int kWait = 20000;
const QString kTitle = QStringLiteral("Merrowfen");
const QString kServerText = QStringLiteral("http://127.0.0.1:8080/");

// The main window as the lookup sees it, recording what was asked of it.
class FakeGlimhookWindow : public TGlimhookWindow {
public:
    QWidget owner;
    // Not owned. It has to point at a TSVTP before GlimhookConfigTP is called, which dereferences
    // it; SetUp assigns the fixture's GSTP before it builds the lookup.
    TSVTP* configTP = nullptr;
    // Keeps the latest query only, while shownResults below appends, so a reply handed over twice
    // fails a comparison with a one-item list.
    QStringList usedQuery;
    QStringList shownResults;
    int broughtForward = 0;
    int forgotten = 0;

    QWidget* GlimhookOwner() override { return &owner; }
    QPoint GlimhookPopupPosition() const override { return {40, 40}; }
    // The request tests expect this same "2" in slot 10 of the record query's parameters; change
    // both together.
    QString ContainerFilterCode() const override { return QStringLiteral("2"); }
    void UseGlimhookQuery(const QStringList& QueryParams) override { usedQuery = QueryParams; }
    void ShowListResults(const QString& ResponseText) override { shownResults << ResponseText; }
    void BringGlimhookResultsForward() override { ++broughtForward; }
    void ForgetLayoutReloadAndSourceDocs() override { ++forgotten; }
    TSVTP& GlimhookConfigTP() override { return *configTP; }
};

TKWGlimhookQuery Query(const char* Name, const char* ID, int Format, bool IsMDT = false)
{
    return {QString::fromUtf8(Name), QString::fromUtf8(ID), Format, IsMDT};
}

// A list reply with these rows (record ID, title, file name).
QString ListReply(const QList<QStringList>& Rows)
{
    // Two leading items, one item per row and one trailing item: no rows give three items, three
    // rows give six. Each row is itself a comma text of four parts, so WriteCommaText runs twice
    // and the inner quoting has to survive the outer. The row's elements 0 to 2 are read
    // unchecked, so a row needs three strings, with "" for no file name.
    QStringList items = {QStringLiteral("0"), QString()};
    for (const QStringList& row : Rows)
        items << WriteCommaText({row[0], QStringLiteral("3\x01\"Invoices\""), row[1], row[2]});
    items << QStringLiteral("0.010");
    return WriteCommaText(items);
}

// Wires a real lookup to a fake server and a recording window, so a test drives the whole path:
// Report or the clipboard opens the popup, Choose triggers an item and waits for its requests, and
// the queued replies come back through GSTP to the window. Tests queue their replies on the server
// before they trigger an item.
class GlimhookLookupTest : public mainfrmtest::MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        QGuiApplication::setApplicationDisplayName(kTitle);
        // The server text and the DB, together with the display name, make up the settings key
        // that the tests below spell out, which ends in the server text and then "Main".
        CurrentProfile.Server = kServerText;
        CurrentProfile.DB = QStringLiteral("Main");
        TFormatSettings formats;
        // Month first: this is why the value cases accept 3-15-2024 and refuse 15-3-2024.
        formats.ShortDateFormat = QStringLiteral("m/d/yyyy");
        SetFormatSettings(formats);
        // GSQueries is global, so it is emptied here and again in TearDown; otherwise one test's
        // queries would carry over into the next.
        GSQueries = {};

        // Requests go to this address and to the port the fake server was given. The 8080 in
        // kServerText plays no part in the connection.
        GSTP.Server.Server = QStringLiteral("127.0.0.1");
        GSTP.Server.Port = server.port();
        window.configTP = &GSTP;
        lookup = std::make_unique<TGlimhookLookup>(GSTP, window);
    }

    void TearDown() override
    {
        // The lookup was built on GSTP and the window, so it goes first, while both still exist
        // and before the base fixture takes down its own state.
        lookup.reset();
        GSQueries = {};
        MainFrmTest::TearDown();
    }

    void Report(const QString& Text)
    {
        // Hands the message straight to the handler without an endpoint in between, so a test can
        // look at the popup or GlimhookText as soon as this returns.
        platform::WindowMessage message;
        message.message = WM_SV_GLIMHOOK_EDIT;
        message.values.insert(QStringLiteral("Text"), Text);
        lookup->WMGlimhookEdit(message);
    }

    // The popup's visible items from the top, separators left out.
    QStringList PopupItems() const
    {
        QStringList captions;
        // Hidden actions stay in the menu's list, so visibility has to be checked here for the
        // result to match what a user would see.
        for (const QAction* item : lookup->GSPUM->actions())
            if (item->isVisible() && !item->isSeparator())
                captions << item->text();
        return captions;
    }

    QAction* PopupItem(const QString& Caption) const
    {
        // Unlike PopupItems this finds hidden items too. The caption must match exactly, including
        // any "&", and the result is null when nothing matches.
        for (QAction* item : lookup->GSPUM->actions())
            if (item->text() == Caption)
                return item;
        return nullptr;
    }

    // Runs the query of that caption on the value and waits for the requests it causes.
    void Choose(const QString& Caption, qsizetype Requests)
    {
        // The ASSERT macros need a function that returns void, and a failure here ends Choose
        // alone, not the test that called it.
        QAction* item = PopupItem(Caption);
        ASSERT_NE(item, nullptr) << Caption.toStdString();
        item->trigger();
        ASSERT_TRUE(server.waitForRequests(Requests));
    }

    // A transfer window that was not created yet also counts as idle, so wait first for a sign
    // that the transfer has run, as the reply test does with shownResults.
    bool Idle() const { return !GSTP.TransferWindow() || !GSTP.TransferWindow()->isVisible(); }

    // Members are destroyed in reverse order, so the lookup goes before the window, GSTP and the
    // server it works with. Keep it last.
    FakeServer server;
    TSVTP GSTP;
    FakeGlimhookWindow window;
    std::unique_ptr<TGlimhookLookup> lookup;
};

// --- The value's format -------------------------------------------------------------------------

struct ValueCase {
    const char* name;
    const char* fieldID;
    int format;
    const char* value;
    std::optional<QString> sent;  // the block's value; nothing when the value is refused
    const char* refusal = "";     // then why
    // GoogleTest finds this overload when it prints a parameter, and so shows the case's name
    // instead of the bytes of the struct.
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class GlimhookValueTest : public GlimhookLookupTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(GlimhookValueTest, FieldBlockCarriesTheValueAsItsFormatReadsIt)
{
    const ValueCase& c = GetParam();
    // The list starts with one item so that the test can tell appending from replacing: an
    // accepted value adds one block behind "slot", a refused one leaves the list as it was.
    QStringList list = {QStringLiteral("slot")};
    QString refusal;
    const bool parsed =
        lookup->ParseGlimhookValue(list, QString::fromUtf8(c.fieldID), QString::fromUtf8(c.value), c.format, &refusal);
    ASSERT_EQ(parsed, c.sent.has_value());
    // Checked for accepted values too. Their refusal defaults to "", so a successful parse has to
    // leave the text empty.
    EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
    // The block is three lines, each ended by CR LF: field ID, format, value. Field 77 with format
    // 1 and "012" gives "77\r\n1\r\n12\r\n". The value is filled in by the last arg call, so a
    // percent sign in it could not be taken for a placeholder.
    if (c.sent)
        EXPECT_EQ(list, QStringList(
                            {"slot", QStringLiteral("%1\r\n%2\r\n%3\r\n").arg(c.fieldID).arg(c.format).arg(*c.sent)}));
    else
        EXPECT_EQ(list, QStringList{"slot"});
}

// Some cases hinge on small differences. With format 0, " abc " keeps its blanks, yet a value of
// blanks alone is refused. The date message shows '15/3/2024' for the input 15-3-2024, so the
// dashes are replaced before the date is checked. The line break case matters because the block's
// parts are separated by line breaks.
const ValueCase kValueCases[] = {
    {"IntegerAsTheControlReadsIt", "77", 1, "012", "12"},
    {"IntegerWithLettersIsRefused", "77", 1, "12a", std::nullopt, "'12a' is not a valid integer."},
    {"DateWithDashesIsAOneDayRange", "77", 2, "3-15-2024", QStringLiteral("3/15/2024 3/15/2024")},
    {"NoDateIsRefused", "77", 2, "15-3-2024", std::nullopt, "'15/3/2024' is not a valid date."},
    {"YesIsOne", "77", 3, "Yes", QStringLiteral("1")},
    {"FalseIsZero", "77", 3, "false", QStringLiteral("0")},
    {"MaybeIsRefused", "77", 3, "maybe", std::nullopt, "'maybe' is not a valid yes or no value."},
    {"FormatMinusOneIsAlwaysRefused", "77", -1, "abc", std::nullopt, "its field has no format that can be looked up."},
    {"TextAsCaptured", "77", 0, " abc ", QStringLiteral(" abc ")},
    {"LookupSetValueAsCaptured", "77", 4, "Spring", QStringLiteral("Spring")},
    {"BlankValueIsRefused", "77", 0, "   ", std::nullopt, "there is no value to look up."},
    {"FieldIDZeroIsRefused", "0", 0, "abc", std::nullopt, "it names no field."},
    {"LineBreakCannotEndTheBlock", "77", 0, "abc\r\n-2", std::nullopt, "a value of several lines cannot be looked up."},
};
INSTANTIATE_TEST_SUITE_P(Formats, GlimhookValueTest, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// --- The popup ----------------------------------------------------------------------------------

struct PopupCase {
    const char* name;
    bool copied;  // else reported from an edit field
    const char* text;
    QList<TKWGlimhookQuery> queries;
    QStringList items;  // empty: no popup
    friend void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }
};

class GlimhookPopupTest : public GlimhookLookupTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(GlimhookPopupTest, OffersTheQueriesNewestFirstAndTheDocumentOfAPositiveNumber)
{
    const PopupCase& c = GetParam();
    // Enabled is true here because copied texts are offered only while the clipboard is watched.
    // Reported fields do not depend on it: later tests report with false.
    lookup->SetQueries({true, c.queries});
    if (c.copied)
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
    else
        Report(QString::fromUtf8(c.text));
    EXPECT_EQ(lookup->GSPUM->isVisible(), !c.items.isEmpty());
    if (!c.items.isEmpty()) {
        EXPECT_EQ(PopupItems(), c.items);
    }
    lookup->GSPUM->hide();
}

// The document item depends on the text alone and the other items on the queries. " 12345 " counts
// as a number despite its blanks, while "0" and "abc" do not. A number without queries still opens
// the popup, but a word without queries opens none, since Cancel alone would be left.
const PopupCase kPopupCases[] = {
    {"CopiedNumberWithBlanks", true, " 12345 ", {Query("A", "1", 0)}, {"&View Document", "A", "&Cancel"}},
    {"CopiedWord", true, "abc", {Query("A", "1", 0)}, {"A", "&Cancel"}},
    {"WordWithoutQueries", true, "abc", {}, {}},
    {"NumberWithoutQueries", false, "12345", {}, {"&View Document", "&Cancel"}},
    {"ZeroIsNoDocument", false, "0", {}, {}},
    {"ReportedBlanks", false, "   ", {Query("A", "1", 0)}, {}},
    {"QueriesInReverseOrder",
     false,
     "abc",
     {Query("A", "1", 0), Query("B", "2", 0), Query("C", "3", 0)},
     {"C", "B", "A", "&Cancel"}},
};
INSTANTIATE_TEST_SUITE_P(Values, GlimhookPopupTest, ::testing::ValuesIn(kPopupCases),
                         [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

TEST_F(GlimhookLookupTest, LongValuesAreCutToTheirSourcesLimit)
{
    lookup->SetQueries({true, {Query("A", "1", 0)}});
    QGuiApplication::clipboard()->setText(QString(300, u'x'));
    // The two sources have different limits: of 300 characters a copied text keeps 255 and a
    // reported one 254. Do not fold them into one constant.
    EXPECT_EQ(lookup->GlimhookText, QString(255, u'x'));
    Report(QString(300, u'y'));
    EXPECT_EQ(lookup->GlimhookText, QString(254, u'y'));
    lookup->GSPUM->hide();
}

TEST_F(GlimhookLookupTest, EnabledIsStoredAndWatchesTheClipboardUntilSwitchedOff)
{
    QMenu tray;
    QMenu* submenu = tray.addMenu(QStringLiteral("&Glimhook"));
    lookup->AttachTrayMenu(&tray, submenu);
    lookup->SetQueries({false, {Query("A", "1", 0)}});
    const QString key =
        QStringLiteral("Software\\Tolvaine\\Merrowfen\\Client\\Preferences\\GS\\%1\\Main").arg(kServerText);

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    lookup->SysTrayPUMGlimhookEnabled->trigger();
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("Enabled")), "1");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "what was copied before is not offered";
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    EXPECT_TRUE(lookup->GSPUM->isVisible());
    lookup->GSPUM->hide();

    lookup->SysTrayPUMGlimhookEnabled->trigger();
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("Enabled")), "0");
    QGuiApplication::clipboard()->setText(QStringLiteral("def"));
    EXPECT_FALSE(lookup->GSPUM->isVisible());

    // Sets the global directly instead of triggering the action, which was last switched off, so
    // the tick can only come from SysTrayPUMPopup reading GSQueries.
    GSQueries.Enabled = true;
    lookup->SysTrayPUMPopup();
    EXPECT_TRUE(lookup->SysTrayPUMGlimhookEnabled->isChecked());
    EXPECT_TRUE(submenu->menuAction()->isVisible());
    // The display name is read each time the tray menu opens: the same lookup that showed the
    // submenu a moment ago now hides it. The next SetUp puts the name back.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    lookup->SysTrayPUMPopup();
    EXPECT_FALSE(submenu->menuAction()->isVisible());
}

// --- Requests ------------------------------------------------------------------------------------

TEST_F(GlimhookLookupTest, MDTQueryLooksUpTheMDTRecordsThenTheirRecords)
{
    server.reply(TKWMethod::MethodGetMDTByUDF, FakeReply::ok("1001,1002"));
    // Three rows, so that the reply ends in bringing the window forward and not in a document
    // download or a message.
    server.reply(TKWMethod::MethodGetRecordsList,
                 FakeReply::ok(ListReply({{"1", "a", ""}, {"2", "b", ""}, {"3", "c", ""}})));
    lookup->SetQueries({false, {Query("Student ID", "77", 1, true)}});
    Report(QStringLiteral("012"));
    Choose(QStringLiteral("Student ID"), 2);

    const FakeRequest lookupRequest = server.requests().at(0);
    EXPECT_EQ(lookupRequest.method, int(TKWMethod::MethodGetMDTByUDF));
    // The first request carries the field and value as headers and no post parameters; the record
    // query after it does the reverse. The value "012" is sent as 12 because format 1 reads it as
    // an integer.
    EXPECT_EQ(lookupRequest.callerHeaderLines(), QStringList({"UDFID: 77", "UDFFormat: 1", "UDFValue: 12"}));
    EXPECT_TRUE(lookupRequest.postParams().isEmpty());

    const FakeRequest records = server.requests().at(1);
    EXPECT_EQ(records.method, int(TKWMethod::MethodGetRecordsList));
    EXPECT_TRUE(records.callerHeaderLines().isEmpty());
    // A record query has 21 slots, empty unless set. Here slot 10 is the window's container filter
    // code and slot 14 takes the IDs from the first reply, "1001,1002", as one line each. No field
    // block follows, since the value was already used up by the first request.
    QStringList expected(21);
    expected[9] = QStringLiteral("0");
    expected[10] = QStringLiteral("2");
    expected[14] = QStringLiteral("1001\r\n1002\r\n");
    EXPECT_EQ(records.postParams(), expected);
    EXPECT_EQ(window.usedQuery, expected);
    EXPECT_EQ(GSTP.UI.Caption, "Executing Record Query by MDT - Waiting on Reply...");
    // Waiting for the window also makes sure that the second reply has been handled before the
    // fixture is torn down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.broughtForward == 1; }, kWait));
}

TEST_F(GlimhookLookupTest, RecordQueryAppendsTheFieldBlockAfterTheSlots)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok(ListReply({{"1", "a", ""}, {"2", "b", ""}})));
    lookup->SetQueries({false, {Query("Invoice", "71", 0)}});
    Report(QStringLiteral("INV-7"));
    Choose(QStringLiteral("Invoice"), 1);

    QStringList expected(21);
    expected[9] = QStringLiteral("0");
    expected[10] = QStringLiteral("2");
    // The block becomes a 22nd item at index 21, behind the slots, and slot 14 stays empty because
    // no MDT records are involved.
    expected << QStringLiteral("71\r\n0\r\nINV-7\r\n");
    EXPECT_EQ(server.requests().at(0).postParams(), expected);
    EXPECT_EQ(window.usedQuery, expected);
    EXPECT_EQ(GSTP.UI.Caption, "Executing Record Query - Waiting on Reply...");
}

// A value its query's format refuses sends nothing and says why (an MDT lookup and a record query
// alike): the next request the server sees is the next query's.
TEST_F(GlimhookLookupTest, RefusedValueSendsNothingAndSaysWhy)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok(ListReply({})));
    lookup->SetQueries({false, {Query("Student ID", "72", 1, true), Query("Amount", "73", 1), Query("Text", "71", 0)}});
    Report(QStringLiteral("Marker 999"));
    // Triggered directly and not through Choose, which waits for a request that a refused value
    // does not cause. The messages are compared right afterwards, so they have to be shown before
    // trigger returns.
    PopupItem(QStringLiteral("Student ID"))->trigger();
    PopupItem(QStringLiteral("Amount"))->trigger();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"The lookup \"Student ID\" was not run: 'Marker 999' is not a valid integer.",
                           "The lookup \"Amount\" was not run: 'Marker 999' is not a valid integer."}));
    Choose(QStringLiteral("Text"), 1);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).method, int(TKWMethod::MethodGetRecordsList));
}

// --- Replies --------------------------------------------------------------------------------------

TEST_F(GlimhookLookupTest, NoMDTRecordIsToldAndNoRecordQueryFollows)
{
    server.reply(TKWMethod::MethodGetMDTByUDF, FakeReply::ok("0"));
    lookup->SetQueries({false, {Query("Student", "77", 0, true)}});
    Report(QStringLiteral("nobody"));
    Choose(QStringLiteral("Student"), 1);
    // Choose returns once the request has arrived, which can be before its reply is handled, so
    // the message needs a wait of its own. The reply "0" stands for no record found, not for a
    // record with that ID.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"The Glimhook returned no qualifying MDT Records"});
    EXPECT_EQ(server.requests().size(), 1);
}

struct ReplyCase {
    const char* name;
    QList<QStringList> rows;
    QStringList boxes;
    // When true, the test also waits for a second request and for the file to be opened.
    bool opened;
    int broughtForward;
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class GlimhookReplyTest : public GlimhookLookupTest, public ::testing::WithParamInterface<ReplyCase> {};

// The results always go to the window; then the number of rows decides.
TEST_P(GlimhookReplyTest, ListReplyIsAnsweredByItsNumberOfRows)
{
    const ReplyCase& c = GetParam();
    OpenRecorder desktop;
    const QString reply = ListReply(c.rows);
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok(reply));
    // Queued for every case, although only the row with a file name is expected to fetch it; the
    // other cases show through their messages and counts that they end differently.
    server.reply(TKWMethod::MethodGetDocument,
                 FakeReply::ok("document").header(QStringLiteral("Filename"), QStringLiteral("Invoice.txt")));
    lookup->SetQueries({false, {Query("Invoice", "71", 0)}});
    Report(QStringLiteral("INV-7"));
    Choose(QStringLiteral("Invoice"), 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.shownResults.isEmpty(); }, kWait));
    if (c.opened) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, kWait));
        const FakeRequest download = server.requests().at(1);
        EXPECT_EQ(download.method, int(TKWMethod::MethodGetDocument));
        EXPECT_EQ(download.postParams(), QStringList{"4711"});
        EXPECT_EQ(GSTP.UI.Caption, "Merrowfen Document Download (#4711)");
        // The file is stored under the name from the reply's Filename header, Invoice.txt, and not
        // under the row's Invoice.pdf. The row's name only tells that a document exists.
        EXPECT_EQ(desktop.opened, QStringList{GetTempDir() + "Docs/4711/Invoice.txt"});
    }
    // The results reach the window before the row count is acted on, so messages and counts are
    // compared only once the transfer is over. Idle alone would not do, as it also holds before a
    // transfer starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, kWait));
    EXPECT_EQ(window.shownResults, QStringList{reply});
    EXPECT_EQ(dialogs.messageTexts(), c.boxes);
    EXPECT_EQ(window.broughtForward, c.broughtForward);
}

// The row count is looked at first, the file name only for a single row: with two rows the window
// comes forward even though the first one names a.pdf. A single row does not bring the window
// forward, with or without a document.
const ReplyCase kReplyCases[] = {
    {"NoRow", {}, {"The Glimhook returned no qualifying Records"}, false, 0},
    {"OneRowWithADocumentOpensIt", {{"4711", "Invoice", "Invoice.pdf"}}, {}, true, 0},
    {"OneRowWithoutADocument",
     {{"4711", "Invoice", ""}},
     {"There is no associated Document for the returned Record"},
     false,
     0},
    {"SeveralRowsShowTheWindow", {{"1", "a", "a.pdf"}, {"2", "b", ""}}, {}, false, 1},
};
INSTANTIATE_TEST_SUITE_P(Rows, GlimhookReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(GlimhookLookupTest, ViewDocumentOpensTheRecordsDocumentUnderTheServersName)
{
    OpenRecorder desktop;
    // The directory part of the server's name is dropped: "../Report.txt" ends up as Report.txt in
    // the record's own folder, Docs/12345.
    server.reply(TKWMethod::MethodGetDocument,
                 FakeReply::ok("document").header(QStringLiteral("Filename"), QStringLiteral("../Report.txt")));
    Report(QStringLiteral(" 12345"));
    lookup->GSPUMViewDocument->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, kWait));
    EXPECT_EQ(server.requests().at(0).postParams(), QStringList{"12345"});
    EXPECT_EQ(GSTP.UI.Caption, "Merrowfen Document Download (#12345)");
    EXPECT_EQ(desktop.opened, QStringList{GetTempDir() + "Docs/12345/Report.txt"});
    EXPECT_EQ(window.broughtForward, 0);
}

TEST_F(GlimhookLookupTest, FailureIsToldAndForgetsPendingWork)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::status("HTTP/1.1 499 Access Denied"));
    lookup->SetQueries({false, {Query("Invoice", "71", 0)}});
    Report(QStringLiteral("INV-7"));
    Choose(QStringLiteral("Invoice"), 1);
    // The message is checked without a wait of its own, so it has to be shown by the time the
    // window is told to forget its pending work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.forgotten == 1; }, kWait));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("499 (")) << dialogs.messageTexts()[0].toStdString();
    EXPECT_TRUE(window.shownResults.isEmpty());
}

// --- Configuration ------------------------------------------------------------------------------

TEST_F(GlimhookLookupTest, ConfigurationEditsTheQueriesAndWritesThemForTheNextLogin)
{
    // The session's list and the stored one start out with the same two queries.
    GSQueries = {false, {Query("Invoice", "71", 0), Query("Student ID", "72", 1, true)}};
    ASSERT_TRUE(WriteGlimhookQueries(kTitle, GSQueries));
    server.reply(TKWMethod::MethodEnumUDFs, FakeReply::ok(WriteListReply({{"73", "Date Received", "2", "", "", ""}})));
    TGSConfigFrm form;
    form.CallerTP = &GSTP;
    form.show();
    TreeGridModel& rows = *form.FTV->grid();
    ASSERT_EQ(rows.rowCount(), 2);

    // Rows are found by field ID as a number, so 71 is the Invoice query and not a position in the
    // grid.
    form.FTV->setCurrentIndex(rows.find(71));
    form.PUMPopup();
    EXPECT_EQ(form.PUMRemoveField->text(), "&Remove Field 'Invoice'");
    form.PUMRemoveField->trigger();

    // Has to be set up before the action is triggered, because the picker opens and closes within
    // that trigger: the request is checked right after it without a wait.
    WhenGridLoaded(QStringLiteral("SVUDFsUIFrm"), [](QWidget& picker, TreeGridView& fields) {
        fields.setCurrentIndex(fields.grid()->find(73));
        picker.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    form.PUMAddMDTUDF->trigger();
    // Only 72 is sent as already present. Field 71 was removed from the rows beforehand, which
    // counts at once and does not wait for OK.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumUDFs).value(0).header(u"ExistingUDFs"), "72");
    form.OKBtn->click();

    // The new query goes to the end. Its format 2 comes from the server's field list, while IsMDT
    // is true because it was added through the MDT menu item.
    const QList<TKWGlimhookQuery> expected = {Query("Student ID", "72", 1, true),
                                              Query("Date Received", "73", 2, true)};
    const TKWGlimhookQueries read = ReadGlimhookQueries(kTitle);
    ASSERT_EQ(read.Queries.size(), 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(read.Queries[n].Name, expected[n].Name);
        EXPECT_EQ(read.Queries[n].ID, expected[n].ID);
        EXPECT_EQ(read.Queries[n].Format, expected[n].Format);
        EXPECT_EQ(read.Queries[n].IsMDT, expected[n].IsMDT);
    }
    EXPECT_EQ(GSQueries.Queries.size(), 2);
    // Without a current row there is nothing to remove, so opening the menu has to hide the item.
    form.FTV->setCurrentIndex({});
    form.PUMPopup();
    EXPECT_FALSE(form.PUMRemoveField->isVisible());
}

TEST_F(GlimhookLookupTest, ShorterListLeavesTheQueriesBeyondItsCount)
{
    ASSERT_TRUE(WriteGlimhookQueries(kTitle, {false, {Query("A", "1", 0), Query("B", "2", 0)}}));
    // The second write sets Count to 1 but does not delete the Q2 key, numbered from 1, that the
    // first one made. Reading goes by Count, so B stays stored and is not returned.
    ASSERT_TRUE(WriteGlimhookQueries(kTitle, {false, {Query("C", "3", 0)}}));
    const QString key =
        QStringLiteral("Software\\Tolvaine\\Merrowfen\\Client\\Preferences\\GS\\%1\\Main").arg(kServerText);
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("Count")), "1");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\Q2", QStringLiteral("Name")), "B");
    EXPECT_EQ(ReadGlimhookQueries(kTitle).Queries.size(), 1);
}

TEST_F(GlimhookLookupTest, TutorvaleLooksUpReportedFieldsButNeverWatchesCopies)
{
    const QString key =
        QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\Preferences\\GS\\%1\\Main").arg(kServerText);
    // Enabled is switched on both in the stored value and in the list written next, so the false
    // read back below can only come from the product name. That name also selects a settings key
    // of its own.
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key, QStringLiteral("Enabled"), QStringLiteral("1"));
    ASSERT_TRUE(WriteGlimhookQueries(QStringLiteral("Tutorvale"), {true, {Query("A", "1", 0)}}));
    const TKWGlimhookQueries read = ReadGlimhookQueries(QStringLiteral("Tutorvale"));
    EXPECT_FALSE(read.Enabled);
    EXPECT_EQ(read.Queries.size(), 1);
}

// --- In the main window ---------------------------------------------------------------------------

class GlimhookMainWindowTest : public mainfrmtest::MainFrmTest {
protected:
    // Reports the text to the window's endpoint, as the hook does, and waits for the popup.
    QMenu* ReportToWindow(TMainFrm& Main, const QString& Text)
    {
        platform::WindowMessage report;
        report.message = WM_SV_GLIMHOOK_EDIT;
        report.values.insert(QStringLiteral("Text"), Text);
        EXPECT_TRUE(platform::sendWindowMessage(Main.Endpoint->endpointName(), report));
        auto* popup = Main.findChild<QMenu*>(QStringLiteral("GSPUM"));
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. Callers
        // therefore check the returned pointer themselves before they use it.
        EXPECT_NE(popup, nullptr);
        EXPECT_TRUE(popup && QTest::qWaitFor([&] { return popup->isVisible(); }, kWait));
        return popup;
    }
};

TEST_F(GlimhookMainWindowTest, FieldReportedToTheEndpointPopsUpTheSessionsQueries)
{
    TMainFrm& main = createWindow();
    main.SetGlimhookQueries({false, {Query("Invoice", "71", 0)}});
    QMenu* popup = ReportToWindow(main, QStringLiteral("INV-7"));
    ASSERT_NE(popup, nullptr);
    popup->hide();
    QStringList trayItems;
    for (const QAction* item : main.SysTrayPUMGlimhook->actions())
        trayItems << item->text();
    EXPECT_EQ(trayItems, QStringList({"&Enabled", "&Configure"}));
    EXPECT_FALSE(main.SysTrayPUMGlimhook->isEnabled());
}

// The lookup's rows land in the tree the searches fill, and its query becomes the one a refresh
// repeats, ungrouped.
TEST_F(GlimhookMainWindowTest, ALookupWithSeveralRowsFillsTheResultsTree)
{
    // This fixture has no server or lookup of its own, so the test makes a server and points the
    // main window's own GSTP at it before the query runs.
    FakeServer server;
    server.reply(TKWMethod::MethodGetRecordsList,
                 FakeReply::ok(ListReply({{"1", "Alpha", "a.pdf"}, {"2", "Beta", ""}, {"3", "Gamma", ""}})));
    TMainFrm& main = createWindow();
    main.GSTP->Server.Server = QStringLiteral("127.0.0.1");
    main.GSTP->Server.Port = server.port();
    // Starts with a value so that the check at the end can tell that the lookup cleared it.
    main.Search().Query.State.DynaFolderGrouping = QStringLiteral("0");
    main.SetGlimhookQueries({false, {Query("Invoice", "71", 0)}});
    QMenu* popup = ReportToWindow(main, QStringLiteral("INV-7"));
    ASSERT_NE(popup, nullptr);
    QAction* invoice = nullptr;
    for (QAction* item : popup->actions())
        if (item->text() == u"Invoice")
            invoice = item;
    ASSERT_NE(invoice, nullptr);
    invoice->trigger();
    popup->hide();

    const TreeGridModel& grid = *main.FTV->grid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.rowCount() == 3; }, kWait));
    QStringList titles;
    // Rows are found by record ID, so the titles are compared in ID order whatever order the tree
    // shows.
    for (qint64 tag : {1, 2, 3})
        titles << grid.cell(grid.find(tag), ResultsColumn::Title);
    EXPECT_EQ(titles, QStringList({"Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(main.isVisible());
    const TSearchState& state = main.Search().Query.State;
    EXPECT_EQ(*state.LastQueryParams, server.requests().at(0).postParams());
    EXPECT_TRUE(state.DynaFolderGrouping.isEmpty());
}

}  // namespace
