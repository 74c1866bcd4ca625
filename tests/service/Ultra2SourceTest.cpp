// The Ultra 2 source: a file name's underscore-separated parts become the record's document type,
// its master record and its field values, as map 1 of the Ultra 2 maps says; with revision control
// the file becomes a revision of the record the server knows by the file's name.

#include "ClientSourceFixture.h"

#include "ModalWindows.h"
#include "SVTP.h"
#include "SampleUltra2Import.h"
#include "Ultra2Source.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <iterator>

using namespace service;

namespace {

struct NamePartsCase {
    const char* name;
    friend void PrintTo(const NamePartsCase& c, std::ostream* os) { *os << c.name; }
    const char* path;
    QStringList parts;
};

class Ultra2NamePartsTest : public ::testing::TestWithParam<NamePartsCase> {};

TEST_P(Ultra2NamePartsTest, TheNameIsCutAtEveryUnderscore)
{
    EXPECT_EQ(Ultra2NameParts(QString::fromUtf8(GetParam().path)), GetParam().parts);
}

// An empty stretch between underscores counts as a part: "a__b_" gives a, nothing, b, nothing, so
// later parts keep their places against the map's codes. A name that is nothing but its extension
// gives an empty list, not one empty part.
const NamePartsCase kNameParts[] = {
    {"TwoParts", "/in/Smith John_2024.pdf", {"Smith John", "2024"}},
    {"EmptyPartsStay", "/in/a__b_.pdf", {"a", "", "b", ""}},
    {"BlanksStay", "/in/ a _ b .pdf", {" a ", " b "}},
    {"OnlyTheLastExtensionGoes", "/in/x_y.tar.pdf", {"x", "y.tar"}},
    {"NoUnderscore", "/in/12345.pdf", {"12345"}},
    {"NothingButTheExtension", "/in/.pdf", {}},
};

INSTANTIATE_TEST_SUITE_P(Names, Ultra2NamePartsTest, ::testing::ValuesIn(kNameParts),
                         [](const auto& info) { return std::string(info.param.name); });

// Codes stand in the order of the name's parts. As the requests below show, the part under "-31"
// is the value looked up in field MDTField, the part under "-32" names the document type, and a
// plain number is the field that takes its part. DT 0 leaves the map without a type of its own.
Hopperly_Map FieldMap(QStringList Codes, int MDTField, int DT, bool RevisionControl = false)
{
    Hopperly_Map map;
    map.ImportType = itCreateRecord;
    map.FieldMapType = fmtUDF;
    map.RecFields = std::move(Codes);
    map.MDTLookup_UDF = MDTField;
    map.DT = DT;
    map.RevisionControl = RevisionControl;
    return map;
}

// Client 12345 is master record 901, the name "12345_Invoice_Spring.pdf" record 1001; field 31
// "Client Number", 41 "Tax Year" (text), 44 "Filing Year" (integer); document type 3 "Invoices".
const Hopperly_Map kClientOnly = FieldMap({"-31"}, 31, 3);
// Three codes, so a name needs at least three parts; DT is 0 because the second part supplies the
// type.
const Hopperly_Map kClientTypeYear = FieldMap({"-31", "-32", "41"}, 31, 0, true);
// Type 3 is fixed here, so in "12345_Invoice_Spring.pdf" the part "Invoice" stands under field 41
// and "Spring" has no code.
const Hopperly_Map kClientYearRevised = FieldMap({"-31", "41"}, 31, 3, true);

struct ScenarioCase {
    const char* name;
    friend void PrintTo(const ScenarioCase& c, std::ostream* os) { *os << c.name; }
    std::optional<Hopperly_Map> map;  // none: the settings hold no Ultra 2 maps
    const char* file;
    QList<int> methods;
    bool imported;
};

// In these tests 162 looks up the master record, 339 asks for a record by the file's name, 53
// makes a record, 78 sends a revision and 1 uploads the file.
const QList<int> kSourceMethods = {1, 53, 78, 162, 339};

}  // namespace

class Ultra2SourceTest : public ClientSourceTest {
protected:
    void SetUp() override
    {
        ClientSourceTest::SetUp();
        ServeSampleUltra2Import(server);
    }
    // Without a Map no table is written, which is the state before the wizard ran; the folder
    // setting is written either way.
    QString StoreUltra2(const std::optional<Hopperly_Map>& Map)
    {
        if (Map) {
            Hopperly_Maps table;
            table.Append(*Map);
            SaveMaps(Key(), TMapTable::Ultra2, table);
        }
        const QString folder = makeFolder(QStringLiteral("Ultra2"));
        SetSetting(QStringLiteral("Ultra 2"), QStringLiteral("Dir"), folder);
        return folder;
    }
    QList<int> SourceMethods() const { return SentMethods(kSourceMethods); }
    TSourceTab* Tab() const { return window->Tab(QStringLiteral("Ultra2")); }
};

// The parameter comes through WithParamInterface because the fixture already is a gtest Test;
// TestWithParam would bring in a second Test base.
class Ultra2ScenarioTest : public Ultra2SourceTest, public ::testing::WithParamInterface<ScenarioCase> {};

TEST_P(Ultra2ScenarioTest, TheFileTakesItsRoad)
{
    const ScenarioCase& c = GetParam();
    StoreUltra2(c.map);
    const QString path = WriteOldFile(QStringLiteral("Ultra2/") + QString::fromUtf8(c.file));
    LogInAndPass();
    // Several cases expect no request and a file left in place, which a tab that never started
    // would also give.
    ASSERT_TRUE(Tab()->Started());
    EXPECT_EQ(SourceMethods(), c.methods);
    EXPECT_EQ(QFileInfo::exists(path), !c.imported);
}

// The methods show how far a file gets. With kClientOnly, "12345_2024.pdf" is looked up (162),
// gets a record (53) and is uploaded (1). Too few parts or an empty client value stop it before
// the first request; an unknown type, or "20X4" for integer field 44, stops it after 162 and
// before 53, so no record is made. Under revision control 78 takes the place of 1. The table
// copies the maps above, so it must be defined after them.
const ScenarioCase kScenarios[] = {
    {"ClientFoundRecordMadeSecondPartIgnored", kClientOnly, "12345_2024.pdf", {162, 53, 1}, true},
    {"UnknownClientLeavesTheFile", kClientOnly, "99999_2024.pdf", {162}, false},
    {"EmptyClientValueIsNeverLookedUp", kClientOnly, "_2024.pdf", {}, false},
    {"FewerPartsThanTheMapLeaveTheFile", kClientTypeYear, "12345_Invoices.pdf", {}, false},
    {"UnknownDocumentTypeLeavesTheFile", kClientTypeYear, "12345_Receipts_17.pdf", {162}, false},
    {"NoRecordOfThatNameMakesOneAndRevisesIt", kClientTypeYear, "12345_Invoices_17.pdf", {162, 339, 53, 78}, true},
    {"RecordOfThatNameIsRevised", kClientYearRevised, "12345_Invoice_Spring.pdf", {162, 339, 78}, true},
    {"ValueItsFieldRefusesLeavesTheFile", FieldMap({"-31", "44"}, 31, 3), "12345_20X4.pdf", {162}, false},
    {"DefaultMapAsksNothingUntilTheWizardRan", std::nullopt, "12345.pdf", {}, false},
    {"MapWithoutDocumentTypeMakesNoRecord", FieldMap({"-31"}, 31, 0), "12345.pdf", {162}, false},
};

INSTANTIATE_TEST_SUITE_P(Maps, Ultra2ScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ultra2SourceTest, ThePartsFillTheLookupTheRecordAndTheRevision)
{
    StoreUltra2(kClientTypeYear);
    WriteOldFile(QStringLiteral("Ultra2/12345_INV_17_extra.pdf"), "%PDF-1.4 ultra");
    LogInAndPass();
    // "12345" goes to the lookup, "INV" to the type and "17" to field 41. value(0) yields an empty
    // request when none was sent, so the check fails instead of reading past the list.
    EXPECT_EQ(SentOf(162).value(0).callerHeaderLines(),
              QStringList({"UDFID: 31", "UDFFormat: 0", "UDFValue: 12345"}));
    EXPECT_EQ(SentOf(339).value(0).postParams(), QStringList({"12345_INV_17_extra.pdf"}));
    EXPECT_EQ(SentOf(53).value(0).postParams(),
              QStringList({"3", "0", "", "", "", "", "0", "0", "901", "", "-1", "41\r\n17\r\n"}))
        << "the document type found by its code; the part beyond the map is ignored";
    EXPECT_EQ(SentOf(53).value(0).callerHeaderLines(), QStringList({"DefaultValues: 1", "DocFollows: 1"}));
    EXPECT_EQ(SentOf(78).value(0).header(u"ID"), QStringLiteral("5001"));
    EXPECT_EQ(SentOf(78).value(0).body, QByteArray("%PDF-1.4 ultra"));
}

TEST_F(Ultra2SourceTest, TheLookupsStatusCountsTheFilesOfThePass)
{
    StoreUltra2(kClientOnly);
    WriteOldFile(QStringLiteral("Ultra2/12345_a.pdf"));
    WriteOldFile(QStringLiteral("Ultra2/12345_b.pdf"));
    // Each lookup's reply waits until its status has been seen.
    const FakeGate lookups[2];
    for (const FakeGate& lookup : lookups)
        server.replyOnce(162, FakeReply::ok("901").heldUntil(lookup));
    LogIn();
    loginRequests = server.requests().size();
    QStringList shown;
    QTimer watch;
    // Runs while Pass() works the event loop. The first new text, "1/2", makes shown one long and
    // opens gate 0; "2/2" opens gate 1. A text already seen opens nothing, and the size check
    // keeps an unexpected third text from indexing past the gates.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = Tab()->StatusLbl->text();
        if (text.contains(u"MDT Lookup") && !shown.contains(text)) {
            shown.append(text);
            if (shown.size() <= qsizetype(std::size(lookups)))
                lookups[shown.size() - 1].open();
        }
    });
    watch.start(20);
    Pass();
    EXPECT_EQ(shown, QStringList({"Performing MDT Lookup for Record 1/2 - Waiting on Reply...",
                                  "Performing MDT Lookup for Record 2/2 - Waiting on Reply..."}));
}

TEST_F(Ultra2SourceTest, TheRecordOfThatNameTakesTheRevision)
{
    StoreUltra2(kClientYearRevised);
    WriteOldFile(QStringLiteral("Ultra2/12345_Invoice_Spring.pdf"));
    LogInAndPass();
    EXPECT_EQ(SentOf(339).value(0).postParams(), QStringList({"12345_Invoice_Spring.pdf"}));
    // 1001 is the record 339 found by name; a newly made one would be 5001.
    EXPECT_EQ(SentOf(78).value(0).header(u"ID"), QStringLiteral("1001"));
    EXPECT_EQ(Tab()->TP->UI.Parent.ActiveMsg,
              "Creating Revision '12345_Invoice_Spring.pdf' for Record #1001 - Waiting on Reply...");
}

TEST_F(Ultra2SourceTest, AFailedUploadKeepsItsRecordForTheNextTry)
{
    StoreUltra2(kClientOnly);
    const QString path = WriteOldFile(QStringLiteral("Ultra2/12345.pdf"));
    // Fails one upload; the next pass gets the server's usual reply. That pass must go straight to
    // the upload, as a second 53 would leave two records for one file.
    server.replyOnce(1, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    LogInAndPass();
    EXPECT_TRUE(QFileInfo::exists(path));
    Pass();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(SourceMethods(), QList<int>({162, 53, 1, 1})) << "one record, two uploads";
    EXPECT_EQ(SentOf(1).value(1).header(u"ID"), QStringLiteral("5001"));
}

TEST_F(Ultra2SourceTest, TheFieldsButtonShowsAfterLoginAndOpensTheWizard)
{
    StoreUltra2(kClientOnly);
    OpenWindow();
    auto* fields = Tab()->findChild<QPushButton*>(QStringLiteral("Ultra2FieldsBtn"));
    ASSERT_TRUE(fields);
    EXPECT_FALSE(fields->isVisibleTo(Tab()));
    LogIn();
    EXPECT_TRUE(fields->isVisibleTo(Tab()));
    bool opened = false;
    // Set up before the click, because the wizard has to be cancelled while click() is still
    // running: opened is checked as soon as it returns.
    WhenReady([] { return VisibleWindow(QStringLiteral("FieldFrm")) != nullptr; },
              [&opened] {
                  opened = true;
                  VisibleWindow(QStringLiteral("FieldFrm"))->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
              });
    fields->click();
    EXPECT_TRUE(opened);
}
