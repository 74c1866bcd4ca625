// The client-number sources: file names become a client's master record, field values and a
// lookup-set item, and each file becomes a new record of that client or a revision of one found.

#include "ClientSourceFixture.h"

#include "ClientNumberSources.h"
#include "CommaText.h"
#include "SVLUS.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>

using service::TClientNumberKind;

namespace {

// One row for the name reader alone, without window or server: the kind, the file name and the
// layout flag go in, and the expected parts come out as one string.
struct NameCase {
    const char* name;
    // GoogleTest prints a failing parameter through this friend, so the report shows the case's
    // name instead of the raw bytes of the struct.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
    TClientNumberKind kind;
    const char* file;
    bool parenthesis;
    // UDF #1 | UDF #2 | client number | alpha code | year | alpha key; null: never imported
    const char* parts;
    // Defaults to false so that only the row of a K1 file has to state it.
    bool k1 = false;
};

class ClientNumberNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ClientNumberNameTest, TheNameGivesItsParts)
{
    const NameCase& c = GetParam();
    const service::TClientNumberName name =
        service::ReadClientNumberName(c.kind, QString::fromUtf8(c.file), c.parenthesis);
    // For a refused name only the presence of a reason is checked, not its wording, and the parts
    // are left out of the comparison.
    if (!c.parts) {
        EXPECT_FALSE(name.Reason.isEmpty());
        return;
    }
    // Stops here when a readable name was refused, and prints the reason, which explains more than
    // a mismatch of empty parts would.
    ASSERT_TRUE(name.Reason.isEmpty()) << qPrintable(name.Reason);
    // Joining the six parts keeps their order and shows an empty one as two bars side by side:
    // "17|AB|12345|C||17AB_12345C" has no year.
    const QStringList got{name.UDF1, name.UDF2, name.ClientNumber, name.AlphaCode, name.Year, name.AlphaKey};
    EXPECT_EQ(got.join(u'|'), QString::fromUtf8(c.parts));
    EXPECT_EQ(name.K1, c.k1);
}

// How the parts are cut differs by kind. eDocs takes the last character as the alpha code whatever
// it is, so "17AB_12345" gives client 1234 and code 5. A K1 name gives no alpha code, sets the
// flag, and its key ends before the mark: "17AB_12345k1_C" keeps "17AB_12345". LT and dashed Ultra
// split the letters instead, so "17AB" gives A as the second part and B as the alpha code.
// ProSeries has the client number first and no key. The parenthesis key keeps the opening bracket
// but not the closing one.
const NameCase kNames[] = {
    {"eDocs", TClientNumberKind::eDocs, "17AB_12345C.pdf", false, "17|AB|12345|C||17AB_12345C"},
    {"eDocsK1", TClientNumberKind::eDocs, "17AB_12345k1_C.pdf", false, "17|AB|12345|||17AB_12345", true},
    {"eDocsLastCharacterNeverCounts", TClientNumberKind::eDocs, "17AB_12345.pdf", false, "17|AB|1234|5||17AB_12345"},
    {"eDocsWithoutUnderscore", TClientNumberKind::eDocs, "17AB12345C.pdf", false, nullptr},
    {"eDocsWithoutDigits", TClientNumberKind::eDocs, "17AB_client.pdf", false, nullptr},
    {"ProSeries", TClientNumberKind::ProSeries, "12345_17A.pdf", false, "17|A|12345|||"},
    {"ProSeriesWithoutUnderscore", TClientNumberKind::ProSeries, "1234517A.pdf", false, nullptr},
    {"LT", TClientNumberKind::LT, "17AB for 12345.pdf", false, "17|A|12345|B||17AB"},
    {"LTWithoutFor", TClientNumberKind::LT, "17AB12345.pdf", false, "17|A|12345|B||17AB"},
    {"LTTooShort", TClientNumberKind::LT, "17AB.pdf", false, nullptr},
    {"UltraDash", TClientNumberKind::Ultra, "17AB_12345-2017.pdf", false, "17|A|12345|B|2017|17AB"},
    {"UltraDashWithoutYear", TClientNumberKind::Ultra, "17AB_12345.pdf", false, nullptr},
    {"UltraParenthesis", TClientNumberKind::Ultra, "17A 12345 (B).pdf", true, "17|A|12345|B||17A 12345 (B"},
    {"UltraParenthesisNotFrom0Or1", TClientNumberKind::Ultra, "2017A 12345 (B).pdf", true, nullptr},
    {"Axcess", TClientNumberKind::Axcess, "ENG0000112345 B.pdf", false, "||12345|B||ENG0000112345 B"},
    {"AxcessWithoutBlank", TClientNumberKind::Axcess, "ENG0000112345.pdf", false, nullptr},
};

// The case's name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, ClientNumberNameTest, ::testing::ValuesIn(kNames), [](const auto& info) { return std::string(info.param.name); });

using Settings = ClientSourceTest::Settings;

// Two master fields are set, 31 and 32, so a client that is not found in the first can be looked
// up in the second. ProSeries and LT cases use these settings too.
const Settings kEDocsSettings = {{"DTName", "Invoices"},     {"DTID", "3"},          {"MDTUDFName", "Client Number"},
                                 {"MDTUDFID", "31"},         {"MDTUDFName2", "Client Number 2"},
                                 {"MDTUDFID2", "32"},        {"YearName", "Tax Year"}, {"YearID", "41"},
                                 {"CodeName", "Form Code"},  {"CodeID", "42"}};
// Added to a tab's own settings to switch revisions on. The lookup set 43 is needed as well: with
// RevisionControl alone the scenarios expect neither 215 nor 214.
const Settings kRevisions = {{"LUSName", "Engagement"}, {"LUSID", "43"}, {"RevisionControl", "1"}, {"AlphaCode", "1"}};
// Only one master field is set here, so an unknown client gets a single lookup. The year has a
// field of its own, 44, apart from the two parts in 41 and 42.
const Settings kUltraSettings = {{"DTName", "Invoices"},  {"DTID", "3"},          {"MDTUDFName", "Client Number"},
                                 {"MDTUDFID", "31"},      {"YearName", "Filing Year"}, {"YearID", "44"},
                                 {"UDF1Name", "Tax Year"}, {"UDF1ID", "41"},      {"UDF2Name", "Form Code"},
                                 {"UDF2ID", "42"}};
// No revision switch is set, yet the Axcess scenarios still expect the search for a record to
// revise.
const Settings kAxcessSettings = {{"DTName", "Invoices"},        {"DTID", "3"},   {"MDTUDFName", "Client Number"},
                                  {"MDTUDFID", "31"},            {"EngagementCodeName", "Engagement"},
                                  {"EngagementCodeID", "43"}};

// As the tests below show, 162 looks a client up by field and value, 110 creates a master record,
// 215 sends the alias for a lookup-set item, 214 searches for a record, 78 sends a revision, 53
// creates a record and 1 sends its document. Requests of other methods are ignored by the
// comparison.
const QList<int> kSourceMethods = {1, 53, 78, 110, 162, 214, 215};

}  // namespace

// Plain tests take no parameter, so they have a fixture apart from the one that runs the scenario
// table.
class ClientNumberSourceTest : public ClientSourceTest {};

class ClientNumberScenarioTest : public SourceScenarioTest {};

TEST_P(ClientNumberScenarioTest, TheFileTakesItsRoad)
{
    RunScenario(kSourceMethods);
}

// Each method list is the exact order of the watched requests, so a missing, extra or swapped one
// fails. {162, 162, 110, 53, 1} is a client missed in both fields, then created, then given a
// record and its document. {162, 215, 214, 78} finds a record and revises it, while 53, 1 after
// 214 means that none was found. A list that stops early goes with a file that stays: {162, 215}
// ends at an unknown alias, and an empty list means the name was refused before any request.
const SourceScenario kScenarios[] = {
    {"eDocsNewClientIsCreatedAfterBothLookups", "eDocs", {kEDocsSettings}, "17AB_99999C.pdf", {162, 162, 110, 53, 1}, true},
    {"eDocsFoundRecordIsRevised", "eDocs", {kEDocsSettings, kRevisions}, "17AB_12345C.pdf", {162, 215, 214, 78}, true},
    {"eDocsK1FileIsNeverRevised", "eDocs", {kEDocsSettings, kRevisions}, "17AB_12345K1_C.pdf", {162, 215, 53, 1}, true},
    {"eDocsUnknownAliasLeavesTheFile", "eDocs", {kEDocsSettings, kRevisions}, "17XY_12345C.pdf", {162, 215}, false},
    {"eDocsWithoutLUSNoAliasNorRevision", "eDocs", {kEDocsSettings, {{"RevisionControl", "1"}}}, "17AB_12345C.pdf",
     {162, 53, 1}, true},
    {"ProSeriesKnownClient", "ProSeries", {kEDocsSettings}, "12345_17A.pdf", {162, 53, 1}, true},
    {"LTNoRecordToReviseCreatesOne", "LT", {kEDocsSettings, kRevisions}, "17AB for 20450.pdf", {162, 215, 214, 53, 1}, true},
    {"UltraUnknownClientStillGetsItsRecord", "Ultra", {kUltraSettings}, "17AB_99999-2017.pdf", {162, 53, 1}, true},
    {"UltraYearItsFieldRefusesLeavesTheFile", "Ultra", {kUltraSettings}, "17AB_12345-20X7.pdf", {162}, false},
    {"UltraParenthesisNameNotFrom0Or1", "Ultra", {kUltraSettings, {{"ParenthesisFormat", "1"}}}, "2017A 12345 (B).pdf",
     {}, false},
    {"UltraParenthesis", "Ultra", {kUltraSettings, {{"ParenthesisFormat", "1"}}}, "17A 12345 (B).pdf", {162, 53, 1}, true},
    {"AxcessUnknownClientLeavesTheFile", "Axcess", {kAxcessSettings}, "ENG0000199999 B.pdf", {162}, false},
    {"AxcessAlwaysRevises", "Axcess", {kAxcessSettings}, "ENG0000112345 B.pdf", {162, 215, 214, 78}, true},
    {"AxcessNothingToReviseCreates", "Axcess", {kAxcessSettings}, "ENG0000120450 B.pdf", {162, 215, 214, 53, 1}, true},
};

INSTANTIATE_TEST_SUITE_P(Sources, ClientNumberScenarioTest, ::testing::ValuesIn(kScenarios), [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientNumberSourceTest, ANewClientIsLookedUpTwiceAndCreatedInTheSecondField)
{
    // With AssignFNToTitle on, the file name without its extension is expected as the fifth value
    // of request 53.
    StoreTab(QStringLiteral("eDocs"), {kEDocsSettings, {{"AssignFNToTitle", "1"}}});
    WriteOldFile(QStringLiteral("eDocs/17AB_99-999C.pdf"));
    LogInAndPass();
    // The dashes stay in the value that is sent, and the last header asks for them to be ignored.
    // The setting is not stored here, so this is also its default.
    EXPECT_EQ(Sent(162).callerHeaderLines(), QStringList({"UDFID: 31", "UDFFormat: 0", "UDFValue: 99-999",
                                                          "Hopperly_IgnoreDashes: 1"}));
    // Nth counts from 0, so this is the second lookup, made in field 32 after field 31 gave no
    // client.
    EXPECT_EQ(Sent(162, 1).header(u"UDFID"), QStringLiteral("32"));
    // A field travels as its ID and its value, each ended by CRLF. The new client is written to
    // field 32, the last one looked up, with its dashes.
    EXPECT_EQ(Sent(110).postParams(), QStringList({"", "0", "32\r\n99-999\r\n"}));
    // The ninth value is the client's master record, here the new 950, where a known client has
    // 901. The field blocks follow at the end: 17 in field 41 and AB in field 42.
    EXPECT_EQ(Sent(53).postParams(), QStringList({"3", "0", "", "", "17AB_99-999C", "", "0", "0", "950", "", "-1",
                                                  "41\r\n17\r\n", "42\r\nAB\r\n"}));
    EXPECT_EQ(Sent(53).callerHeaderLines(), QStringList({"DefaultValues: 1", "DocFollows: 1"}));
    EXPECT_EQ(Sent(1).header(u"ID"), QStringLiteral("5001"));
}

TEST_F(ClientNumberSourceTest, DisregardingDashesOffIsSentAsZero)
{
    StoreTab(QStringLiteral("eDocs"), {kEDocsSettings, {{"DisregardDashesDuringMDTLookup", "0"}}});
    WriteOldFile(QStringLiteral("eDocs/17AB_12-345C.pdf"));
    LogInAndPass();
    EXPECT_EQ(Sent(162).header(u"Hopperly_IgnoreDashes"), QStringLiteral("0"));
    // Sent gives an empty request when none was made, so comparing the method proves that the
    // dashed number was not found and the client was created.
    EXPECT_EQ(Sent(110).method, 110);
}

TEST_F(ClientNumberSourceTest, ARevisionIsLookedUpByTheItemTheClientTheTypeAndTheAlphaKey)
{
    StoreTab(QStringLiteral("eDocs"), {kEDocsSettings, kRevisions});
    // The content differs from the default so that the body of request 78 can be recognised as
    // this file's bytes.
    const QString path = WriteOldFile(QStringLiteral("eDocs/17AB_12345C.pdf"), "%PDF-1.4 revised");
    LogInAndPass();
    // The alias is the first two parts put together: "17" and "AB" ask set 43 for "17AB".
    EXPECT_EQ(Sent(215).postParams(), QStringList({"43", "17AB"}));
    // The search uses the item's own text, "2017 AB Return", not the alias, followed by the client
    // 901, the document type 3 and the alpha key.
    EXPECT_EQ(Sent(214).postParams(), QStringList({"43", "2017 AB Return", "901", "3", "17AB_12345C"}));
    EXPECT_EQ(Sent(78).header(u"ID"), QStringLiteral("7001"));
    EXPECT_EQ(Sent(78).body, QByteArray("%PDF-1.4 revised"));
    // The local file goes once its revision has been sent.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ClientNumberSourceTest, AxcessTitlesTheRecordAndFillsOnlyTheEngagementCode)
{
    StoreTab(QStringLiteral("Axcess"), {kAxcessSettings});
    WriteOldFile(QStringLiteral("Axcess/ENG0000120450 B.pdf"));
    LogInAndPass();
    // The header must be absent altogether, which is not the same as being sent as 0.
    EXPECT_TRUE(Sent(162).header(u"Hopperly_IgnoreDashes") == std::nullopt);
    EXPECT_EQ(Sent(214).postParams(), QStringList({"43", "Engagement 1", "902", "3", "ENG0000120450 B"}));
    // Request 214 found nothing to revise, so a record is created. The item's text fills field 43,
    // the only field block, and the title is the whole base name.
    EXPECT_EQ(Sent(53).postParams(), QStringList({"3", "0", "", "", "ENG0000120450 B", "", "0", "0", "902", "", "-1",
                                                  "43\r\nEngagement 1\r\n"}));
}

TEST_F(ClientNumberSourceTest, ProSeriesNeverSendsAnAlphaKey)
{
    StoreTab(QStringLiteral("ProSeries"), {kEDocsSettings, kRevisions});
    WriteOldFile(QStringLiteral("ProSeries/12345_17A.pdf"));
    LogInAndPass();
    // Four values, not five: the reader leaves the ProSeries key empty, and it is then left out
    // rather than sent blank, even with AlphaCode on.
    EXPECT_EQ(Sent(214).postParams(), QStringList({"43", "2017 A Return", "901", "3"}));
}

TEST_F(ClientNumberSourceTest, UltraDashFillsTheYearFirst)
{
    StoreTab(QStringLiteral("Ultra"), {kUltraSettings});
    WriteOldFile(QStringLiteral("Ultra/17AB_12345-2017.pdf"));
    LogInAndPass();
    // Skipping eight values starts the comparison at the client, 901. The year's block for field
    // 44 comes before those of 41 and 42, and the alpha code B fills no field.
    EXPECT_EQ(Sent(53).postParams().mid(8), QStringList({"901", "", "-1", "44\r\n2017\r\n", "41\r\n17\r\n", "42\r\nA\r\n"}));
}

TEST_F(ClientNumberSourceTest, TheControlsFollowTheirChoicesAndAreSavedOnStop)
{
    StoreTab(QStringLiteral("eDocs"), {kEDocsSettings});
    // Parts are stored in order, so the blank YearName replaces the one from the shared settings.
    StoreTab(QStringLiteral("Ultra"), {kUltraSettings, {{"YearName", ""}}});
    LogIn();
    service::TSourceTab* eDocs = window->Tab(QStringLiteral("eDocs"));
    EXPECT_TRUE(eDocs->Started());
    auto* group = eDocs->findChild<QGroupBox*>(QStringLiteral("eDocsRevisionControlGB"));
    auto* enable = eDocs->findChild<QCheckBox*>(QStringLiteral("eDocsRevisionControlChk"));
    auto* alpha = eDocs->findChild<QCheckBox*>(QStringLiteral("eDocsAlphaCodeChk"));
    auto* lus = eDocs->findChild<TSVLUS*>(QStringLiteral("eDocsLUSLUS"));
    ASSERT_TRUE(group && enable && alpha && lus);
    // isVisibleTo asks whether the box would show if its tab did, so the answer does not depend on
    // which tab is in front.
    EXPECT_FALSE(group->isVisibleTo(eDocs));
    lus->SetText(QStringLiteral("Engagement"));
    lus->SetValue({QStringLiteral("43")});
    EXPECT_TRUE(group->isVisibleTo(eDocs));
    // The alpha code choice stays disabled until revision control itself is ticked.
    EXPECT_FALSE(alpha->isEnabled());
    enable->click();
    EXPECT_TRUE(alpha->isEnabled());
    // Clearing a required lookup hides Start, which stops the tab.
    auto* code = eDocs->findChild<TSVLUS*>(QStringLiteral("eDocsCodeLUS"));
    code->SetText({});
    EXPECT_FALSE(eDocs->MonitorBtn->isVisibleTo(eDocs));
    EXPECT_FALSE(eDocs->Started());

    // Without a Year Ultra waits, unless the parenthesis layout hides the Year.
    service::TSourceTab* ultra = window->Tab(QStringLiteral("Ultra"));
    EXPECT_FALSE(ultra->MonitorBtn->isVisibleTo(ultra));
    ultra->findChild<QCheckBox*>(QStringLiteral("UltraParenthesisFormatChk"))->click();
    EXPECT_FALSE(ultra->findChild<TSVLUS*>(QStringLiteral("UltraYearLUS"))->isVisibleTo(ultra));
    EXPECT_TRUE(ultra->MonitorBtn->isVisibleTo(ultra));

    // The edits above must reach the stored settings through the stop, so the checks read them
    // only afterwards.
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("eDocs"), QStringLiteral("LUSName")), QStringLiteral("Engagement"));
    EXPECT_EQ(Setting(QStringLiteral("eDocs"), QStringLiteral("LUSID")), QStringLiteral("43"));
    EXPECT_EQ(Setting(QStringLiteral("eDocs"), QStringLiteral("CodeName")), QString());
    EXPECT_EQ(Setting(QStringLiteral("eDocs"), QStringLiteral("RevisionControl")), QStringLiteral("1"));
    // Never stored by this test, so the 1 is the check box's default being written out.
    EXPECT_EQ(Setting(QStringLiteral("eDocs"), QStringLiteral("DisregardDashesDuringMDTLookup")), QStringLiteral("1"));
    // A value that nobody touched must survive being loaded and saved again.
    EXPECT_EQ(Setting(QStringLiteral("eDocs"), QStringLiteral("MDTUDFID2")), QStringLiteral("32"));
    EXPECT_EQ(Setting(QStringLiteral("Ultra"), QStringLiteral("ParenthesisFormat")), QStringLiteral("1"));
}
