// The client-lookup sources: a value from the file or folder name finds the client's master
// record, and the file becomes the document of a new record under it.

#include "ClientSourceFixture.h"

#include "ClientLookupSources.h"
#include "SVLUS.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

// One row of the name table: the label of the generated test, the file name handed to the parser
// and the ID expected back. An empty ID means the name yields no client.
struct LacerteCase {
    const char* name;
    // GoogleTest finds this through argument-dependent lookup and prints the label when a case
    // fails; without it the struct would be dumped as raw bytes.
    friend void PrintTo(const LacerteCase& c, std::ostream* os) { *os << c.name; }
    const char* file;
    const char* clientID;  // "": never imported
};

class LacerteNameTest : public ::testing::TestWithParam<LacerteCase> {};

TEST_P(LacerteNameTest, TheClientIDFollowsFor)
{
    // The name goes in with its extension. QString compares null and empty as equal, so a row with
    // "" accepts either from the parser.
    EXPECT_EQ(service::LacerteClientID(QString::fromUtf8(GetParam().file)), QString::fromUtf8(GetParam().clientID));
}

// The ID runs up to an underscore, so "Form 1040 for 12345.pdf" yields none. The letters "For" in
// "Form" do not count as the word. In "Scan 12345_A.pdf" the fifth character is the blank, which
// is dropped; in "Form_12345.pdf" the only underscore is the fifth character itself, so nothing
// ends an ID after it.
const LacerteCase kLacerteNames[] = {
    {"AfterFor", "Form 1040 for 12345_2017.pdf", "12345"},
    {"WithoutForFromTheFifthCharacter", "Scan 12345_A.pdf", "12345"},
    {"WithoutForAndNoUnderscoreAfterTheFifth", "Form_12345.pdf", ""},
    {"ForWithoutUnderscore", "Form 1040 for 12345.pdf", ""},
    {"LeadingBlanksDropped", "Form for   12345_x.pdf", "12345"},
};

// The labels become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Names, LacerteNameTest, ::testing::ValuesIn(kLacerteNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClientLookupNames, APAndETransferLayouts)
{
    // The first "_" is at index 5, so the second value starts at index 9, past "INV", and ends
    // before the next "_": 77812. In the name with "INV_" index 9 is itself an underscore, which
    // leaves the value empty.
    const service::TAPName ap = service::ReadAPName(QStringLiteral("20450_INV77812_1.pdf"));
    EXPECT_EQ(ap.UDF1, QStringLiteral("20450"));
    EXPECT_EQ(ap.UDF2, QStringLiteral("77812"));
    // The second value must begin exactly four characters after the first "_".
    EXPECT_EQ(service::ReadAPName(QStringLiteral("20450_INV_77812.pdf")).UDF2, QString());
    EXPECT_EQ(service::ReadAPName(QStringLiteral("20450.pdf")).UDF1, QString());

    // The first three characters are the key and the rest, without the extension, is the value,
    // leading zeros included. A name of exactly three characters has a key and an empty value.
    const service::TETransferName transfer = service::ReadETransferName(QStringLiteral("ABC000123.pdf"));
    EXPECT_EQ(transfer.Key, QStringLiteral("ABC"));
    EXPECT_EQ(transfer.Value, QStringLiteral("000123"));
    const service::TETransferName shortName = service::ReadETransferName(QStringLiteral("ABC.pdf"));
    EXPECT_EQ(shortName.Key, QStringLiteral("ABC"));
    EXPECT_EQ(shortName.Value, QString());
}

}  // namespace

class ClientLookupSourceTest : public ClientSourceTest {
protected:
    // The base class must be named here: this method hides the base's StoreTab, and an unqualified
    // call would come back to itself without end.
    void StoreTab(const QString& Prefix, const Settings& Values) { ClientSourceTest::StoreTab(Prefix, {Values}); }
    QList<FakeRequest> Sent(int Method) const { return SentOf(Method); }
};

TEST_F(ClientLookupSourceTest, LacerteCreatesTheMissingClientAndTitlesTheRecord)
{
    StoreTab(QStringLiteral("Lacerte"), {{"DTName", "Invoices"}, {"DTID", "3"}, {"MDTUDFName", "Client Number"},
                                         {"MDTUDFID", "31"}});
    const QString known = WriteOldFile(QStringLiteral("Lacerte/Form 1040 for 12345_2017.pdf"));
    const QString unknown = WriteOldFile(QStringLiteral("Lacerte/Form 1040 for 55555_2017.pdf"));
    const QString never = WriteOldFile(QStringLiteral("Lacerte/Form_12345.pdf"));
    LogInAndPass();
    // Three files but two lookups: "Form_12345.pdf" yields no client ID, so no request is made for
    // it and it stays in its folder.
    ASSERT_EQ(Sent(162).size(), 2);
    EXPECT_EQ(Sent(162)[0].callerHeaderLines(), QStringList({"UDFID: 31", "UDFFormat: 0", "UDFValue: 12345"}));
    // Only 55555 is unknown to the server, so one master record is made, with the ID in field 31.
    // The record for that file is then filed under 950, while the known client's goes under 901.
    ASSERT_EQ(Sent(110).size(), 1);
    EXPECT_EQ(Sent(110)[0].postParams(), QStringList({"", "0", "31\r\n55555\r\n"}));
    const QList<FakeRequest> creates = Sent(53);
    ASSERT_EQ(creates.size(), 2);
    EXPECT_EQ(creates[0].postParams(),
              QStringList({"3", "0", "", "", "Form 1040 for 12345_2017", "", "0", "0", "901", "", "-1"}));
    EXPECT_EQ(creates[1].postParams().value(8), QStringLiteral("950"));
    EXPECT_EQ(creates[0].callerHeaderLines(), QStringList({"DefaultValues: 1", "DocFollows: 1"}));
    EXPECT_EQ(Sent(1).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(known));
    EXPECT_FALSE(QFileInfo::exists(unknown));
    EXPECT_TRUE(QFileInfo::exists(never));
}

TEST_F(ClientLookupSourceTest, APFindsTheClientByItsFolderAndFillsBothFields)
{
    StoreTab(QStringLiteral("AP"), {{"DTName", "Invoices"}, {"DTID", "3"}, {"MDTUDFName", "Client Number"},
                                    {"MDTUDFID", "31"}, {"UDFLUS1Name", "Tax Year"}, {"UDFLUS1ID", "41"},
                                    {"UDFLUS2Name", "Form Code"}, {"UDFLUS2ID", "42"}});
    const QString path = WriteOldFile(QStringLiteral("AP/Vendor100/20450_INV77812_1.pdf"));
    const QString unknownClient = WriteOldFile(QStringLiteral("AP/Vendor999/20450_INV77812_1.pdf"));
    const QString badName = WriteOldFile(QStringLiteral("AP/Vendor100/20450_INV_77812.pdf"));
    LogInAndPass();
    // The badly named file is dropped before any lookup, although its folder Vendor100 is a known
    // client. Vendor999 is looked up but not found.
    ASSERT_EQ(Sent(162).size(), 2);
    const QList<FakeRequest> creates = Sent(53);
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(creates[0].postParams(), QStringList({"3", "0", "", "", "", "", "0", "0", "902", "", "-1",
                                                    "41\r\n20450\r\n", "42\r\n77812\r\n"}));
    // Unlike the Lacerte source, this one makes no master record for an unknown client; the file
    // is left where it is.
    EXPECT_TRUE(Sent(110).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(unknownClient));
    EXPECT_TRUE(QFileInfo::exists(badName));
}

TEST_F(ClientLookupSourceTest, ETransferPutsTheKeyInTheSecurityGroupsAndChangesTheGroupOnUpload)
{
    StoreTab(QStringLiteral("eTransfer"), {{"MDTUDFName", "Client Number"}, {"MDTUDFID", "31"}, {"YearName", "Tax Year"},
                                           {"YearID", "41"}});
    WriteOldFile(QStringLiteral("eTransfer/Transcripts/ABC000123.pdf"));
    WriteOldFile(QStringLiteral("eTransfer/Letters/XY.txt"));
    LogInAndPass();
    const QList<FakeRequest> creates = Sent(53);
    ASSERT_EQ(creates.size(), 2);
    // Keyed by the security group parameter, so that the checks do not depend on which folder is
    // worked first.
    QHash<QString, QStringList> byKey;
    for (const FakeRequest& create : creates)
        byKey.insert(create.postParams().value(3), create.postParams());
    EXPECT_EQ(byKey.value("ABC"), QStringList({"5", "0", "", "ABC", "", "", "0", "0", "903", "", "-1", "41\r\n000123\r\n"}));
    // Three characters or fewer: looked up by the whole name, no field block; an unknown client is
    // accepted as none.
    EXPECT_EQ(byKey.value("XY"), QStringList({"4", "0", "", "XY", "", "", "0", "0", "0", "", "-1"}));
    EXPECT_EQ(creates[0].callerHeaderLines(), QStringList({"DefaultValues: 1"}));
    QStringList changes;
    // An upload without the header adds an empty string, which makes the comparison below fail
    // instead of passing unnoticed.
    for (const FakeRequest& upload : Sent(1))
        changes.append(upload.header(u"ChangeSG").value_or(QString()));
    changes.sort();
    EXPECT_EQ(changes, QStringList({"ABC", "XY"}));
}

// The year field is left out of the settings. The tab still starts, but the file is passed over
// before its client is even looked up.
TEST_F(ClientLookupSourceTest, ETransferStartsWithoutItsUDFButImportsNothing)
{
    StoreTab(QStringLiteral("eTransfer"), {{"MDTUDFName", "Client Number"}, {"MDTUDFID", "31"}});
    const QString path = WriteOldFile(QStringLiteral("eTransfer/Transcripts/ABC000123.pdf"));
    LogInAndPass();
    EXPECT_TRUE(window->Tab(QStringLiteral("eTransfer"))->Started());
    EXPECT_TRUE(Sent(162).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(ClientLookupSourceTest, APStartsOnlyWithAllFourLookupsAndSavesThem)
{
    StoreTab(QStringLiteral("AP"), {{"DTName", "Invoices"}, {"DTID", "3"}, {"MDTUDFName", "Client Number"},
                                    {"MDTUDFID", "31"}, {"UDFLUS1Name", "Tax Year"}, {"UDFLUS1ID", "41"}});
    LogIn();
    service::TSourceTab* ap = window->Tab(QStringLiteral("AP"));
    // Three of the four lookups are stored, and the missing second field keeps the button hidden.
    // isVisibleTo asks whether the button would show if the tab did, so the window need not be
    // open.
    EXPECT_FALSE(ap->MonitorBtn->isVisibleTo(ap));
    auto* second = ap->findChild<TSVLUS*>(QStringLiteral("APUDFLUS2"));
    ASSERT_TRUE(second);
    second->SetText(QStringLiteral("Form Code"));
    // Name and ID are both set, as both are stored; the button appears at once, without a restart.
    second->SetValue({QStringLiteral("42")});
    EXPECT_TRUE(ap->MonitorBtn->isVisibleTo(ap));
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("AP"), QStringLiteral("UDFLUS2Name")), QStringLiteral("Form Code"));
    EXPECT_EQ(Setting(QStringLiteral("AP"), QStringLiteral("UDFLUS2ID")), QStringLiteral("42"));
}
