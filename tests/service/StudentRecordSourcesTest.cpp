// The student-record sources: a file name (or the server's reading of it) names a student, and the
// file becomes a new record under the student's master record, or a revision of one found.

#include "ClientSourceFixture.h"

#include "CommaText.h"
#include "SampleSearchData.h"
#include "SampleStudentImport.h"
#include "StudentRecordSources.h"
#include "SVLUS.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>

using service::TStudentRecordKind;

namespace {

// One file name and the student value it must give. PrintTo is a friend so that GoogleTest shows a
// failing case by its name, not as raw bytes.
struct NameCase {
    const char* name;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
    TStudentRecordKind kind;
    const char* file;
    const char* value;  // null: never imported
};

class StudentNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(StudentNameTest, TheNameGivesTheStudent)
{
    const NameCase& c = GetParam();
    const service::TStudentName name = service::ReadStudentName(c.kind, QString::fromUtf8(c.file));
    // A refused name must give a reason and leave the value empty. Checking both ensures that no
    // half-read name comes back along with its refusal.
    if (!c.value) {
        EXPECT_FALSE(name.Reason.isEmpty());
        EXPECT_TRUE(name.Value.isEmpty());
        return;
    }
    EXPECT_TRUE(name.Reason.isEmpty()) << qPrintable(name.Reason);
    EXPECT_EQ(name.Value, QString::fromUtf8(c.value));
}

// Only the last extension is cut before the name is split at underscores: "John_Smith.scan.pdf"
// becomes "John_Smith.scan", then "John" and "Smith.scan", so the value is "Smith.scan, John".
// FNLN needs the first two items filled, eTranscript only the second: "2017__x.pdf" splits into
// "2017", "" and "x" and is refused. Student numbers stay text, which keeps the leading zeros of
// "000123".
const NameCase kNames[] = {
    {"FNLNLastCommaFirst", TStudentRecordKind::FNLN, "John_Smith.pdf", "Smith, John"},
    {"FNLNBlankInsideAFirstNameStays", TStudentRecordKind::FNLN, "Mary Ann_Smith.pdf", "Smith, Mary Ann"},
    {"FNLNItemsTrimmed", TStudentRecordKind::FNLN, " John \t_ Smith .pdf", "Smith, John"},
    {"FNLNFurtherItemsIgnored", TStudentRecordKind::FNLN, "John_Smith_2017.pdf", "Smith, John"},
    {"FNLNOnlyTheLastExtensionGoes", TStudentRecordKind::FNLN, "John_Smith.scan.pdf", "Smith.scan, John"},
    {"FNLNOneItem", TStudentRecordKind::FNLN, "JohnSmith.pdf", nullptr},
    {"FNLNBlankIsNoSeparator", TStudentRecordKind::FNLN, "John Smith.pdf", nullptr},
    {"FNLNEmptyFirstName", TStudentRecordKind::FNLN, "_Smith.pdf", nullptr},
    {"FNLNEmptyLastName", TStudentRecordKind::FNLN, "John_ .pdf", nullptr},
    {"FNLNControlCharacter", TStudentRecordKind::FNLN, "Jo\x01hn_Smith.pdf", nullptr},
    {"FNLNLineBreakInside", TStudentRecordKind::FNLN, "John_Sm\nith.pdf", nullptr},
    {"eTranscriptSecondItem", TStudentRecordKind::eTranscript, "2017_000123_Transcript.pdf", "000123"},
    {"eTranscriptFirstItemIgnored", TStudentRecordKind::eTranscript, "anything at all_000123.pdf", "000123"},
    {"eTranscriptTrimmed", TStudentRecordKind::eTranscript, "2017_ 000123 _x.pdf", "000123"},
    {"eTranscriptOneItem", TStudentRecordKind::eTranscript, "000123.pdf", nullptr},
    {"eTranscriptEmptySecondItem", TStudentRecordKind::eTranscript, "2017__x.pdf", nullptr},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, StudentNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

using Settings = ClientSourceTest::Settings;

// There is no document type here: an FNLN file takes its type from the folder it lies in. "DS"
// holds the status as text, and the ID of its field comes only with the lookup's reply.
const Settings kFNLN = {{"MDTUDFName", "Student ID"}, {"MDTUDFID", "101"}, {"DS", "Open"}};
// The type is fixed by the tab, so the 5 stored here comes back as the first parameter of the
// create request.
const Settings kETranscript = {{"DTName", "Transcripts"}, {"DTID", "5"}, {"MDTUDFName", "Student ID"}, {"MDTUDFID", "101"}};
// Four fields by name and ID. 101, 102 and 107 go out with the parse request; 106, the text field,
// is used only when the record is created.
const Settings kISIR = {{"MDTUDFName", "Student ID"}, {"MDTUDFID", "101"},  {"UDFLUS1Name", "Term"}, {"UDFLUS1ID", "102"},
                        {"UDFLUS2Name", "Program"},   {"UDFLUS2ID", "107"}, {"UDF1Name", "Advisor"}, {"UDF1ID", "106"}};
// Added to a tab's own settings, this makes a found student's file look for a record to revise
// (214) before one is created.
const Settings kRevisions = {{"RevisionControl", "1"}};

// The requests whose order the tests compare: 162 looks a student up, 286 has the server read an
// ISIR name, 214 looks for a record to revise, 53 creates a record, 1 uploads into a new record
// and 78 into a found one.
const QList<int> kSourceMethods = {1, 53, 78, 162, 214, 286};

// The students, with the field list of the sample server program.
void ServeStudentImport(FakeServer& Server)
{
    ServeSampleStudentImport(Server);
    Server.reply(10, FakeReply::ok(WriteListReply(SampleFieldRows())));
}

}  // namespace

class StudentRecordSourceTest : public ClientSourceTest {
protected:
    void SetUp() override
    {
        // The base is set up first and the replies are added after it, so they are in place before
        // a test body logs in.
        ClientSourceTest::SetUp();
        ServeStudentImport(server);
    }
};

// The same replies as in StudentRecordSourceTest, on the parameterised base that the scenario
// table needs.
class StudentScenarioTest : public SourceScenarioTest {
protected:
    void SetUp() override
    {
        SourceScenarioTest::SetUp();
        ServeStudentImport(server);
    }
};

TEST_P(StudentScenarioTest, TheFileTakesItsRoad)
{
    RunScenario(kSourceMethods);
}

// Each row gives the tab, its settings, the file's path, the expected requests in order and
// whether the file is imported, which is true just where the list ends in an upload, 1 or 78. With
// revisions on, a found record gives 162, 214, 78; when 214 finds none the road falls back to 53,
// 1. An unknown student skips 214: FNLN still creates a record, while eTranscript leaves the file.
// An empty list means that the name or folder was refused before anything was sent.
const SourceScenario kScenarios[] = {
    {"FNLNNewRecord", "FNLN", {kFNLN}, "Transcripts/Ada_Byron.pdf", {162, 53, 1}, true},
    {"FNLNFoundRecordIsRevised", "FNLN", {kFNLN, kRevisions}, "Transcripts/Ada_Byron.pdf", {162, 214, 78}, true},
    {"FNLNNothingToReviseCreates", "FNLN", {kFNLN, kRevisions}, "TR/Carl_Gauss.pdf", {162, 214, 53, 1}, true},
    {"FNLNUnknownStudentIsNotRevised", "FNLN", {kFNLN, kRevisions}, "Transcripts/Nobody_Known.pdf", {162, 53, 1}, true},
    {"FNLNAmbiguousStudentStays", "FNLN", {kFNLN}, "Transcripts/John_Smith.pdf", {162}, false},
    {"FNLNFolderNamesNoTypeStays", "FNLN", {kFNLN}, "Letters/Ada_Byron.pdf", {162}, false},
    {"FNLNNameWithoutUnderscoreIsNeverSent", "FNLN", {kFNLN}, "Transcripts/Ada Byron.pdf", {}, false},
    {"FNLNLineBreakInTheFolderIsNeverSent", "FNLN", {kFNLN}, "Tran\nscripts/Ada_Byron.pdf", {}, false},
    {"eTranscriptNewRecord", "eTranscript", {kETranscript}, "2017_000124_Transcript.pdf", {162, 53, 1}, true},
    {"eTranscriptEnableOffCreatesEvenWhereARecordIs", "eTranscript", {kETranscript}, "2017_000123_x.pdf", {162, 53, 1},
     true},
    {"eTranscriptFoundRecordIsRevised", "eTranscript", {kETranscript, kRevisions}, "2017_000123_x.pdf", {162, 214, 78},
     true},
    {"eTranscriptUnknownStudentStays", "eTranscript", {kETranscript, kRevisions}, "2017_999999_x.pdf", {162}, false},
    {"eTranscriptAmbiguousStudentStays", "eTranscript", {kETranscript}, "2017_Smith, John_x.pdf", {162}, false},
    {"ISIRImported", "ISIR", {kISIR}, "000123_2425_02.pdf", {286, 53, 1}, true},
    {"ISIREmptyParseReplyStays", "ISIR", {kISIR}, "999999_2425_02.pdf", {286}, false},
    {"ISIREmptyLookupSetValueStays", "ISIR", {kISIR}, "000123_x_02.pdf", {286}, false},
    {"ISIRWithoutTextValueStillImported", "ISIR", {kISIR}, "000124_2425.pdf", {286, 53, 1}, true},
};

INSTANTIATE_TEST_SUITE_P(Sources, StudentScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StudentRecordSourceTest, FNLNLooksUpLastCommaFirstWithTheFolderAsCodeAndFillsTheStatus)
{
    StoreTab(QStringLiteral("FNLN"), {kFNLN});
    WriteOldFile(QStringLiteral("FNLN/Transcripts/Mary Ann_Smith.pdf"));
    LogInAndPass();
    // The value is turned round from "Mary Ann_Smith" with the blank kept, and the folder name
    // goes along as the type's code. ReturnDocStatusID asks for the status field's ID, which the
    // create request below needs.
    EXPECT_EQ(Sent(162).callerHeaderLines(),
              QStringList({"UDFID: 101", "UDFFormat: 0", "UDFValue: Smith, Mary Ann", "FailOnDupe: 1",
                           "DTAsCode: Transcripts", "ReturnDocStatusID: 1"}));
    // 1 is the type and 703 the student's master record, both from the lookup. The last parameter
    // joins the status field's ID, 102, with the tab's stored text "Open".
    EXPECT_EQ(Sent(53).postParams(),
              QStringList({"1", "0", "", "", "", "", "0", "0", "703", "", "-1", "102\r\nOpen\r\n"}));
    EXPECT_EQ(Sent(53).callerHeaderLines(), QStringList({"DefaultValues: 1", "DocFollows: 1"}));
    EXPECT_EQ(Sent(1).header(u"ID"), QStringLiteral("5001"));
}

TEST_F(StudentRecordSourceTest, ARevisionIsLookedUpByTheStudentAndTheType)
{
    StoreTab(QStringLiteral("FNLN"), {kFNLN, kRevisions});
    // These bytes differ from those of the other test files, so the body check on request 78 shows
    // that this file's content was sent.
    WriteOldFile(QStringLiteral("FNLN/Enrollment Form/Ada_Byron.pdf"), "%PDF-1.4 revised");
    StoreTab(QStringLiteral("eTranscript"), {kETranscript, kRevisions});
    WriteOldFile(QStringLiteral("eTranscript/2017_000124_x.pdf"));
    LogInAndPass();
    EXPECT_EQ(Sent(214).postParams(), QStringList({"", "", "701", "4"}));
    EXPECT_EQ(Sent(78).header(u"ID"), QStringLiteral("1000"));
    EXPECT_EQ(Sent(78).body, QByteArray("%PDF-1.4 revised"));
    // Index 1 is the second lookup, so this relies on the FNLN tab being handled before
    // eTranscript. With the type fixed by the tab and no status to fill, the folder code and
    // ReturnDocStatusID are absent.
    EXPECT_EQ(Sent(162, 1).callerHeaderLines(),
              QStringList({"UDFID: 101", "UDFFormat: 0", "UDFValue: 000124", "FailOnDupe: 1"}));
    // Student 702 has no record of type 5 to revise, so the file goes on to the only create
    // request of this pass; the FNLN file went to 78 instead.
    EXPECT_EQ(Sent(214, 1).postParams(), QStringList({"", "", "702", "5"}));
    EXPECT_EQ(Sent(53).postParams(), QStringList({"5", "0", "", "", "", "", "0", "0", "702", "", "-1"}));
}

TEST_F(StudentRecordSourceTest, ISIRSendsTheNameAndFilesTheServersValues)
{
    StoreTab(QStringLiteral("ISIR"), {kISIR});
    WriteOldFile(QStringLiteral("ISIR/000123_2425_02.pdf"));
    WriteOldFile(QStringLiteral("ISIR/later/000124_2425.pdf"));
    LogInAndPass();
    // The order in which the two files are taken is not relied on, so names and creates are
    // gathered and searched with contains.
    const QList<FakeRequest> parses = SentOf(286);
    ASSERT_EQ(parses.size(), 2);
    QList<QStringList> names;
    for (const FakeRequest& request : parses) {
        names.append(request.postParams());
        EXPECT_EQ(request.callerHeaderLines(),
                  QStringList({"MDTLUID: 101", "MDTLUFmt: 0", "UDFLUS1ID: 102", "UDFLUS2ID: 107"}));
    }
    // The whole name is sent without its extension and is not split here; the server does the
    // reading.
    EXPECT_TRUE(names.contains(QStringList{"000123_2425_02"}));
    EXPECT_TRUE(names.contains(QStringList{"000124_2425"}));
    QList<QStringList> creates;
    for (const FakeRequest& request : SentOf(53))
        creates.append(request.postParams());
    const QStringList head{"4", "0", "", "", "", "", "0", "0"};
    // The values are the server's, not pieces of the name: "2425" was sent and "2024-2025" is
    // filed. Each field is its ID and its value, each closed by a line break.
    EXPECT_TRUE(creates.contains(head + QStringList{"701", "", "-1", "102\r\n2024-2025\r\n", "107\r\nISIR\r\n", "106\r\n02\r\n"}));
    // Without a text value its field is left out.
    EXPECT_TRUE(creates.contains(head + QStringList{"702", "", "-1", "102\r\n2024-2025\r\n", "107\r\nISIR\r\n"}));
}

// The lookup's reply names the type and the status field in headers: one missing names nothing to
// file the record as, and no record is asked for.
TEST_F(StudentRecordSourceTest, FNLNLookupWithoutTheTypeOrStatusHeaderLeavesTheFile)
{
    StoreTab(QStringLiteral("FNLN"), {kFNLN});
    // Each reply serves one lookup: the first lacks DTID, the second DS_ID, so the two files cover
    // both gaps in one pass.
    server.replyOnce(162, FakeReply::ok("701").header(QStringLiteral("DS_ID"), QStringLiteral("102")));
    server.replyOnce(162, FakeReply::ok("702").header(QStringLiteral("DTID"), QStringLiteral("1")));
    const QString first = WriteOldFile(QStringLiteral("FNLN/Transcripts/Ada_Byron.pdf"));
    const QString second = WriteOldFile(QStringLiteral("FNLN/Transcripts/Carl_Gauss.pdf"));
    LogInAndPass();
    EXPECT_EQ(SentMethods(kSourceMethods), QList<int>({162, 162}));
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST_F(StudentRecordSourceTest, AFailedUploadIsRetriedIntoTheRecordAlreadyMade)
{
    StoreTab(QStringLiteral("FNLN"), {kFNLN});
    const QString path = WriteOldFile(QStringLiteral("FNLN/Transcripts/Ada_Byron.pdf"));
    // Only the first upload fails; the next one gets the sample server's usual reply.
    server.replyOnce(1, FakeReply::status("HTTP/1.1 499 Disk Full"));
    LogInAndPass();
    EXPECT_TRUE(QFileInfo::exists(path));
    Pass();
    // The second pass goes straight to the upload. A repeated 162 and 53 would leave an empty
    // record behind and make a second one for the same file.
    EXPECT_EQ(SentMethods(kSourceMethods), QList<int>({162, 53, 1, 1}));
    EXPECT_EQ(Sent(1, 1).header(u"ID"), Sent(1).header(u"ID"));
    // The file leaves its folder only once an upload has succeeded; after the failed one it was
    // still there.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(StudentRecordSourceTest, TheControlsFollowTheirChoicesAndAreSavedOnStop)
{
    StoreTab(QStringLiteral("FNLN"), {kFNLN, kRevisions});
    StoreTab(QStringLiteral("ISIR"), {kISIR});
    StoreTab(QStringLiteral("eTranscript"), {{{"MDTUDFName", "Student ID"}, {"MDTUDFID", "101"}}});
    LogIn();

    service::TSourceTab* fnln = window->Tab(QStringLiteral("FNLN"));
    EXPECT_TRUE(fnln->Started());
    auto* status = fnln->findChild<TSVLUS*>(QStringLiteral("FNLNDocStatusUDFLUS"));
    auto* group = fnln->findChild<QGroupBox*>(QStringLiteral("FNLNRevisionControlGB"));
    auto* enable = fnln->findChild<QCheckBox*>(QStringLiteral("FNLNRevisionControlChk"));
    ASSERT_TRUE(status && group && enable);
    EXPECT_EQ(status->Text(), QStringLiteral("Open"));
    // The text was restored from the settings, which store no ID for the status, so the control
    // has none to show.
    EXPECT_EQ(status->ID, -1);
    EXPECT_TRUE(group->isVisibleTo(fnln));
    EXPECT_TRUE(enable->isChecked());
    // Without a status no file could be filed, so the tab stops until one is chosen.
    status->SetText({});
    // Clearing a required field both hides the button and stops a source that was already running.
    EXPECT_FALSE(fnln->MonitorBtn->isVisibleTo(fnln));
    EXPECT_FALSE(fnln->Started());
    status->SetText(QStringLiteral("Closed"));
    EXPECT_TRUE(fnln->MonitorBtn->isVisibleTo(fnln));

    // eTranscript waits for its document type; ISIR for all four of its fields.
    service::TSourceTab* transcript = window->Tab(QStringLiteral("eTranscript"));
    EXPECT_FALSE(transcript->MonitorBtn->isVisibleTo(transcript));
    // The revision choice is shown even while the tab cannot start for want of a type.
    EXPECT_TRUE(transcript->findChild<QGroupBox*>(QStringLiteral("eTranscriptRevisionControlGB"))->isVisibleTo(transcript));
    service::TSourceTab* isir = window->Tab(QStringLiteral("ISIR"));
    EXPECT_TRUE(isir->Started());
    auto* udf = isir->findChild<TSVLUS*>(QStringLiteral("ISIRUDF1"));
    ASSERT_TRUE(udf);
    // The text field and the lookup-set field must offer different kinds of field, hence the two
    // filter values.
    EXPECT_EQ(udf->UDFFilterToFormat, 0);
    EXPECT_EQ(isir->findChild<TSVLUS*>(QStringLiteral("ISIRUDFLUS2"))->UDFFilterToFormat, 4);
    udf->SetText({});
    EXPECT_FALSE(isir->Started());

    // The settings are read only after this, since stopping is what writes the controls' state
    // back.
    Stop();
    EXPECT_EQ(Setting(QStringLiteral("FNLN"), QStringLiteral("DS")), QStringLiteral("Closed"));
    EXPECT_EQ(Setting(QStringLiteral("FNLN"), QStringLiteral("MDTUDFID")), QStringLiteral("101"));
    EXPECT_EQ(Setting(QStringLiteral("FNLN"), QStringLiteral("RevisionControl")), QStringLiteral("1"));
    // Nothing was stored for this setting, yet an unticked box is written out as "0" and not left
    // absent.
    EXPECT_EQ(Setting(QStringLiteral("eTranscript"), QStringLiteral("RevisionControl")), QStringLiteral("0"));
    EXPECT_EQ(Setting(QStringLiteral("eTranscript"), QStringLiteral("DTName")), QString());
    // The cleared field is saved as empty, while the untouched ones, such as UDFLUS2ID, keep their
    // stored values.
    EXPECT_EQ(Setting(QStringLiteral("ISIR"), QStringLiteral("UDF1Name")), QString());
    EXPECT_EQ(Setting(QStringLiteral("ISIR"), QStringLiteral("UDFLUS2ID")), QStringLiteral("107"));
}
