// The chains of requests batch lines run, map type by map type, as the server receives them: the
// column lookups, the master record and the record made, changed or deleted, the document
// uploaded and renamed, with whose login each goes out.

#include "BatchFixture.h"

#include "CommaText.h"
#include "FileTimes.h"
#include "LogCatcher.h"
#include "SourceTab.h"
#include "SVTP.h"
#include "UndeletableFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace service;

namespace {

const QString kUnchanged(QChar(0x01));

QString Block(const char* ID, const char* Value)
{
    return QString::fromLatin1(ID) + QStringLiteral("\r\n") + QString::fromLatin1(Value) + QStringLiteral("\r\n");
}

// The record entry list's eleven head lines.
QStringList Head(const QString& Target, const QString& Title, const QString& MDT, bool ModifyStandard = false)
{
    const QString keep = ModifyStandard ? kUnchanged : QString();
    const QString zero = ModifyStandard ? kUnchanged : QStringLiteral("0");
    return {Target, zero, keep, keep, Title, QString(), zero, QStringLiteral("0"), MDT, QString(), QString()};
}

}  // namespace

class BatchLineRequestsTest : public BatchTest {
protected:
    // Writes the batch file and gives the requests of one pass.
    QList<FakeRequest> Import(const QByteArray& Lines)
    {
        WriteOldFile(QStringLiteral("Batch/lines.csv"), Lines);
        return RunPass();
    }
};

TEST_F(BatchLineRequestsTest, ACreateStandardRecordLineFindsOrMakesItsMasterRecordThenFilesTheDocument)
{
    StoreMaps({Map("Invoices", itCreateRecord, {"-31", "21", "2000000031", "-28"})});
    const QString document = writeFile(QStringLiteral("Batch/scans/a.pdf"), "%PDF a");
    writeFile(QStringLiteral("Batch/b.pdf"), "%PDF b");
    const QList<FakeRequest> sent = Import("Invoices,12345,42,S-1,scans/a.pdf\n"
                                           "Invoices,99999,43,S-2,b.pdf\n"
                                           "Invoices,12345,44,S-3,\n");
    const QList<int> expected{162, 112, 53, 1, 162, 110, 53, 1, 162};
    EXPECT_EQ(MethodsOf(sent), expected);

    EXPECT_EQ(sent[0].callerHeaderLines(), QStringList({"UDFID: 31", "UDFFormat: 0", "UDFValue: 12345"}));
    // The master record found is brought up to date with the line's master field.
    EXPECT_EQ(sent[1].postParams(), QStringList({"901", "0", Block("31", "12345"), Block("31", "S-1")}));
    EXPECT_EQ(sent[1].header(u"ReturnID"), QStringLiteral("1"));
    EXPECT_EQ(sent[2].postParams(), Head("3", "a", "901") + QStringList{Block("21", "42")});
    EXPECT_EQ(sent[2].callerHeaderLines(), QStringList({"DocFollows: 1", "DefaultValues: 1"}));
    EXPECT_EQ(sent[3].header(u"CV_DS_HY"), QStringLiteral("CV_DS_HY_Batch"));
    EXPECT_EQ(sent[3].header(u"ID"), QStringLiteral("5001"));
    EXPECT_EQ(sent[3].body, QByteArray("%PDF a"));
    EXPECT_FALSE(QFileInfo::exists(document));

    // No master record for the value: one is made, and the record is filed under it.
    EXPECT_EQ(sent[5].postParams(), QStringList({"", "0", Block("31", "99999"), Block("31", "S-2")}));
    EXPECT_EQ(sent[6].postParams().value(8), QStringLiteral("950"));
    // The third line names no document: its Filename column fails before any request.
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")),
              QByteArray("\"Invoices\",\"12345\",\"44\",\"S-3\",*\"\"*\n"));
}

// The progress line, which the journal also names while a request holds a stop, gives the line
// of the file in parentheses, and the record where the request names one.
TEST_F(BatchLineRequestsTest, TheProgressLineNamesTheActionItsRecordAndTheLineOfTheFile)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"}), Map("Docs", itCreateRecord, {"21", "-28"})});
    const QString document = writeFile(QStringLiteral("Batch/a.pdf"), "%PDF a");
    const struct {
        const char* name;
        QByteArray lines;
        QString last;
    } cases[] = {
        {"upload", "Docs,1,a.pdf\n",
         QStringLiteral("Creating Document '") + document + QStringLiteral("' for Record #5001 (0/1) - Waiting on Reply...")},
        {"record", "Plain,1\nPlain,2\nPlain,3\n", QStringLiteral("Creating Record (2/3) - Waiting on Reply...")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Import(c.lines);
        EXPECT_EQ(BatchTab().TP->UI.Parent.ActiveMsg.toStdString(), c.last.toStdString());
    }
}

TEST_F(BatchLineRequestsTest, DeleteLinesSendTheirIDAndARefusalMarksTheMapName)
{
    StoreMaps({Map("Gone", itDeleteRecord, {}), Map("GoneMDT", itDeleteMDTRecord, {})});
    const QList<FakeRequest> sent = Import("Gone,5001\nGoneMDT,901\nGone,0\n");
    EXPECT_EQ(MethodsOf(sent), (QList<int>{69, 113, 69}));
    EXPECT_EQ(sent[0].postParams(), QStringList({"5001"}));
    EXPECT_EQ(sent[1].postParams(), QStringList({"901"}));
    EXPECT_EQ(sent[0].basicUserName(), QStringLiteral("importer"));
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")),
              QByteArray("*\"Gone\"*,\"0\" *The server has reported an error - 'Record Not Found'*\n"));
}

TEST_F(BatchLineRequestsTest, AModifyLineFindsItsRecordAndSkipModifiedRecordsRefusalsAreNoted)
{
    Hopperly_Map fix = Map("Fix", itModifyRecord, {"-39", "21"});
    fix.RecLookup_UDF = 23;
    fix.ModifyRec_SkipModifiedRecs = true;
    StoreMaps({fix});
    server.respond(214, [](const FakeRequest& Request) {
        return FakeReply::ok(Request.postParams().value(1) == u"INV-1" ? "7201" : "0");
    });
    server.replyOnce(68, FakeReply::status("HTTP/1.1 499 SkipModifiedRecs"));
    server.reply(68, FakeReply::ok());
    const QList<FakeRequest> sent = Import("Fix,INV-1,5\nFix,INV-404,6\nFix,INV-1,\n");
    // The second line's record is not there: it is skipped without an error line.
    EXPECT_EQ(MethodsOf(sent), (QList<int>{214, 68, 214, 214, 68}));
    EXPECT_EQ(sent[0].postParams(), QStringList({"23", "INV-1", "-1", "3"}));
    EXPECT_EQ(sent[1].postParams(), Head("7201", "", "-1", true) + QStringList{Block("21", "5")});
    EXPECT_EQ(sent[1].callerHeaderLines(), QStringList({"SkipModifiedRecs: 1", "DocFollows: 0", "DefaultValues: 1"}));
    // An empty field column sends no value for that field.
    EXPECT_EQ(sent[4].postParams(), Head("7201", "", "-1", true));
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")),
              QByteArray("*\"Fix\"*,\"INV-1\",\"5\" *Modification Prevented by 'Skip Modified Records'*\n"));
}

TEST_F(BatchLineRequestsTest, AStringColumnSendsEachPairAsItsFieldAndAnEmptyValueAsEmpty)
{
    StoreMaps({Map("Str", itModifyRecord, {"-30", "-27"})});
    const QList<FakeRequest> sent = Import("Str,5001,\"Invoice Number=0012,Student Number=\"\n"
                                           "Str,5002,\"Nowhere=1\"\n");
    EXPECT_EQ(MethodsOf(sent), (QList<int>{68}));
    const QStringList pairs{Block("21", "12"), Block("23", "")};
    EXPECT_EQ(sent[0].postParams(), Head("5001", "", "-1", true) + pairs);
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")), QByteArray("\"Str\",\"5002\",*\"Nowhere=1\"*\n"));
}

TEST_F(BatchLineRequestsTest, MasterRecordLinesModifyTheFoundOneOrCreateItWithTheLookupField)
{
    Hopperly_Map students = Map("Students", itModifyMDTRecord, {"-31", "-38"});
    students.ModifyMDT_CreateOnLUFail = true;
    students.RWFID = 7;
    Hopperly_Map strict = Map("Strict", itModifyMDTRecord, {"-31"});
    StoreMaps({students, strict, Map("NewStudent", itCreateMDTRecord, {"2000000032"})});
    const QList<FakeRequest> sent = Import("Students,12345,\n"
                                           "Students,77777,\"\"\"1\"\",\"\"2\"\"\"\n"
                                           "Strict,77777\n"
                                           "NewStudent,North\n");
    const QList<int> expected{162, 112, 162, 110, 162, 110};
    EXPECT_EQ(MethodsOf(sent), expected);
    EXPECT_EQ(sent[1].postParams(), QStringList({"901", "7"}));
    EXPECT_EQ(sent[1].header(u"ReturnID"), QStringLiteral("1"));
    // Not found, and the map creates on a failed lookup: the looked-up value is the last block.
    EXPECT_EQ(sent[3].postParams(), QStringList({"", "1,2", Block("31", "77777")}));
    EXPECT_EQ(sent[5].postParams(), QStringList({"", "0", Block("32", "North")}));
    EXPECT_EQ(sent[5].callerHeaderLines(), QStringList({"ReturnID: 1"}));
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")), QByteArray("\"Strict\",*\"77777\"*\n"));
}

TEST_F(BatchLineRequestsTest, AStudentDocumentLineBecomesAModifyOrACreateAsTheServerDecides)
{
    Hopperly_Map sync = Map("Sync", itSyncStudentDocument, {"-39", "-31", "21"});
    sync.RecLookup_UDF = 23;
    StoreMaps({sync});
    const QList<FakeRequest> sent = Import("Sync,S100,12345,5\nSync,S200,12345,6\n");
    EXPECT_EQ(MethodsOf(sent), (QList<int>{162, 262, 68, 162, 262, 112, 53}));
    EXPECT_EQ(sent[1].postParams(), QStringList({"23", "S100", "31", "12345", "3"}));
    // "68,7301,901": a modify of record 7301, without the file's name as its title.
    const QStringList modified{Block("21", "5"), Block("23", "S100")};
    const QStringList created{Block("21", "6"), Block("23", "S200")};
    EXPECT_EQ(sent[2].postParams(), Head("7301", "", "901", true) + modified);
    EXPECT_EQ(sent[6].postParams(), Head("3", "", "901") + created);
}

TEST_F(BatchLineRequestsTest, AUsernameColumnActsForThatUserAndTheNextLineIsTheServiceAgain)
{
    StoreMaps({Map("AsClerk", itCreateRecord, {"-29", "21"})});
    LogCatcher log("stavlin.service.import");
    const QList<FakeRequest> sent = Import("AsClerk,clerk,1\nAsClerk,nobody,2\n");
    EXPECT_EQ(MethodsOf(sent), (QList<int>{161, 110, 53, 161}));
    EXPECT_EQ(sent[0].callerHeaderLines(), QStringList({"UN: clerk"}));
    EXPECT_EQ(sent[0].basicUserName(), QStringLiteral("importer"));
    EXPECT_EQ(sent[1].basicUserName(), QStringLiteral("clerk"));
    EXPECT_EQ(sent[2].header(u"Authorization"),
              QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("clerk:clerk-pw").toBase64()));
    EXPECT_EQ(sent[3].basicUserName(), QStringLiteral("importer"));
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")),
              QByteArray("\"AsClerk\",*\"nobody\"*,\"2\" *The server has reported an error - 'Unknown User'*\n"));
    EXPECT_FALSE(log.texts().join(u'\n').contains(QStringLiteral("clerk-pw")));
}

TEST_F(BatchLineRequestsTest, ARenameMapWithClassificationInheritanceAsksForThePathFirst)
{
    Hopperly_Map renamed = Map("Renamed", itCreateRecord, {"21", "-28"});
    renamed.DocRenameFields = {"-26", "21"};
    StoreMaps({renamed});
    writeFile(QStringLiteral("Batch/r.pdf"), "%PDF r");
    const QList<FakeRequest> sent = Import("Renamed,8,r.pdf\n");
    EXPECT_EQ(MethodsOf(sent), (QList<int>{110, 53, 1, 163, 164}));
    EXPECT_EQ(sent[3].callerHeaderLines(), QStringList({"ID: 5001"}));
    EXPECT_EQ(sent[4].callerHeaderLines(),
              QStringList({"ID: 5001", "RenameAs: -26,21", "ClassPath: Finance\\Invoices"}));
}

// The server goes away after it took a line's document, before the rename: the line is done but
// for its rename, which the next pass sends alone. Run again whole, the line would find its
// document gone and fail, though its record and document are in.
TEST_F(BatchLineRequestsTest, AServerGoneBeforeTheRenameLeavesTheRenameAloneForTheNextPass)
{
    Hopperly_Map created = Map("Created", itCreateRecord, {"21", "-28"});
    Hopperly_Map revised = Map("Revised", itModifyRecord, {"-30", "-28"});
    created.DocRenameFields = revised.DocRenameFields = {"21"};
    StoreMaps({created, revised});
    struct Case {
        const char* name;
        QByteArray line;
        QList<int> sent;
        QString record;
    };
    const Case cases[] = {
        {"created", "Created,8,r.pdf\n", {110, 53, 1, 164}, QStringLiteral("5001")},
        {"revised", "Revised,7301,r.pdf\n", {68, 78, 164}, QStringLiteral("7301")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString document = writeFile(QStringLiteral("Batch/r.pdf"), "%PDF r");
        server.replyOnce(164, FakeReply::drop());
        EXPECT_EQ(MethodsOf(Import(c.line)), c.sent);
        EXPECT_FALSE(QFileInfo::exists(document));
        ASSERT_TRUE(QFileInfo::exists(filePath(QStringLiteral("Batch/lines.csv"))));

        const QList<FakeRequest> resumed = RunPass();
        ASSERT_EQ(MethodsOf(resumed), QList<int>({164}));
        EXPECT_EQ(resumed[0].callerHeaderLines().value(0), QStringLiteral("ID: ") + c.record);
        EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("Batch/lines.csv"))));
        EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("Errors/lines.err"))));
    }
}

TEST_F(BatchLineRequestsTest, CampusVueLinesCarryTheirIDAndUploadAsCampusVueDocumentsOrRevisions)
{
    Hopperly_Map document = Map("CV", itCampusVueDocument, {"-40", "-31", "-28"});
    document.Omit_DR = true;
    StoreMaps({document, Map("CVRev", itCampusVueRevision, {"-30", "-28"})});
    writeFile(QStringLiteral("Batch/c.pdf"), "%PDF c");
    writeFile(QStringLiteral("Batch/d.pdf"), "%PDF d");
    const QList<FakeRequest> sent = Import("CV,CV-1,12345,c.pdf\nCVRev,7301,d.pdf\n");
    // The master record was found, so none is made or changed.
    EXPECT_EQ(MethodsOf(sent), (QList<int>{162, 53, 1, 68, 78}));
    EXPECT_EQ(sent[1].callerHeaderLines(), QStringList({"DocFollows: 1", "DefaultValues: 1", "CVID: CV-1"}));
    EXPECT_EQ(sent[1].postParams(), Head("3", "c", "901"));
    EXPECT_EQ(sent[2].header(u"CV_DS_HY"), QStringLiteral("CV_DS_HY_CVDoc"));
    EXPECT_EQ(sent[2].header(u"CVID"), QStringLiteral("CV-1"));
    EXPECT_EQ(sent[2].header(u"Omit_DR"), QStringLiteral("1"));
    EXPECT_EQ(sent[3].postParams(), Head("7301", "d", "-1"));
    EXPECT_EQ(sent[3].header(u"CV_DS_HY"), QStringLiteral("CV_DS_HY_CVDoc_Rev"));
    EXPECT_EQ(sent[4].header(u"CV_DS_HY"), QStringLiteral("CV_DS_HY_CVDoc_Rev"));
    EXPECT_EQ(sent[4].header(u"ID"), QStringLiteral("7301"));
}

TEST_F(BatchLineRequestsTest, ABadColumnIsMarkedAndOnlyReadableDocumentsBelowTheBatchFolderAreTaken)
{
    StoreMaps({Map("Docs", itCreateRecord, {"21", "-28"})});
    const QString outside = writeFile(QStringLiteral("outside.pdf"), "%PDF private");
    writeFile(QStringLiteral("Batch/empty.pdf"), "");
    ASSERT_TRUE(QFile::link(outside, files().filePath(QStringLiteral("Batch/link.pdf"))));
    LogCatcher log("stavlin.service.import");
    const QList<FakeRequest> sent = Import("Docs,abc,x.pdf\n"
                                           "Docs,1,../outside.pdf\n"
                                           "Docs,2," + QFile::encodeName(outside) + "\n"
                                           "Docs,3,missing.pdf\n"
                                           "Docs,4,empty.pdf\n"
                                           "Docs,5,link.pdf\n");
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")),
              QByteArray("\"Docs\",*\"abc\"*,\"x.pdf\"\n"
                         "\"Docs\",\"1\",*\"../outside.pdf\"*\n"
                         "\"Docs\",\"2\",*\"" + QFile::encodeName(outside) + "\"*\n"
                         "\"Docs\",\"3\",*\"missing.pdf\"*\n"
                         "\"Docs\",\"4\",*\"empty.pdf\"*\n"
                         "\"Docs\",\"5\",*\"link.pdf\"*\n"));
    // The journal names the field as the user knows it.
    EXPECT_TRUE(log.texts().join(u'\n').contains(
        QStringLiteral("failed: the value 'abc' does not fit the field Invoice Number (21)")))
        << log.texts().join(u'\n').toStdString();
}

// A line broken off after it made its master record and its record (the server unavailable, a
// stop, a kill) goes on with them: the next pass neither makes them again nor sends the document
// the server took already, whose reply was lost; it asks the record (91) first.
TEST_F(BatchLineRequestsTest, ALineBrokenOffAfterItsRecordGoesOnWithItsRecords)
{
    struct Case {
        const char* name;
        bool serverTookIt;
        QList<int> resumed;
    };
    const Case cases[] = {
        {"uploadLost", false, {91, 1}},
        {"replyLost", true, {91}},
    };
    StoreMaps({Map("Docs", itCreateRecord, {"21", "-28"})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = "%PDF a";
        const QString document = writeFile(QStringLiteral("Batch/a.pdf"), bytes);
        server.reply(53, FakeReply::ok(WriteCommaText({"0", "5001"})));
        server.replyOnce(1, FakeReply::status("HTTP/1.1 499 DB_Server_Unavailable"));
        server.reply(91, FakeReply::ok(c.serverTookIt ? QByteArray::number(bytes.size()) : "0"));
        EXPECT_EQ(MethodsOf(Import("Docs,1,a.pdf\n")), QList<int>({110, 53, 1}));
        ASSERT_TRUE(QFileInfo::exists(document));

        const QList<FakeRequest> resumed = RunPass();
        EXPECT_EQ(MethodsOf(resumed), c.resumed);
        EXPECT_EQ(Of(resumed, 91).value(0).postParams(), QStringList({"5001"}));
        EXPECT_FALSE(QFileInfo::exists(document));
        EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("Batch/lines.csv"))));
        EXPECT_FALSE(QFileInfo::exists(filePath(QStringLiteral("Errors/lines.err"))));
    }
}

// A document the server took that could not be deleted stays as it was: a later line naming it
// would make it a second record's document. The line fails with that reason before any request.
TEST_F(BatchLineRequestsTest, ADocumentUploadedAlreadyThatCouldNotBeDeletedFailsTheLinesNamingItAgain)
{
    StoreMaps({Map("Docs", itCreateRecord, {"21", "-28"})});
    // In a folder of its own: without root's rights the folder is what keeps it.
    const QString document = writeFile(QStringLiteral("Batch/scans/a.pdf"), "%PDF a");
    UndeletableFile undeletable(document);
    SKIP_UNLESS_UNDELETABLE(undeletable);
    LogIn();
    // The request component's own tries at the delete need not last.
    BatchTab().TP->FileWaitTime = std::chrono::milliseconds(10);
    EXPECT_EQ(MethodsOf(Import("Docs,1,scans/a.pdf\nDocs,2,scans/a.pdf\n")), QList<int>({110, 53, 1}));
    EXPECT_TRUE(QFileInfo::exists(document));
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")), QByteArray("\"Docs\",\"2\",*\"scans/a.pdf\"*\n"));
    EXPECT_TRUE(OutcomeOf(QStringLiteral("a.pdf")).startsWith(u"Imported into record 5001; the file could not be deleted: "))
        << OutcomeOf(QStringLiteral("a.pdf")).toStdString();
}

// Only that very document is the one the server took: another file put at its name since, with the
// same size and last change (a copy that keeps its times), is a new document, and its line sends it.
TEST_F(BatchLineRequestsTest, AnotherDocumentOfTheSameSizeAndTimeAtTheNameOfOneTakenIsSent)
{
    StoreMaps({Map("Docs", itCreateRecord, {"21", "-28"})});
    const QString document = writeFile(QStringLiteral("Batch/scans/a.pdf"), "%PDF a");
    {
        UndeletableFile undeletable(document);
        SKIP_UNLESS_UNDELETABLE(undeletable);
        LogIn();
        BatchTab().TP->FileWaitTime = std::chrono::milliseconds(10);
        ASSERT_EQ(MethodsOf(Import("Docs,1,scans/a.pdf\n")), QList<int>({110, 53, 1}));
        ASSERT_TRUE(QFileInfo::exists(document));
    }
    const timespec modified = ModifiedOf(document);
    writeFile(QStringLiteral("Batch/scans/a.pdf"), "%PDF b");
    ASSERT_TRUE(SetModified(document, modified));

    const QList<FakeRequest> sent = Import("Docs,2,scans/a.pdf\n");
    EXPECT_EQ(MethodsOf(sent), QList<int>({110, 53, 1}));
    EXPECT_EQ(Of(sent, 1).value(0).body, QByteArray("%PDF b"));
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")), QByteArray("<missing>"));
}

// The document is checked when its line starts and sent several requests later: swapped for a
// link in between, what the link leads to outside the batch folder is neither sent nor deleted.
TEST_F(BatchLineRequestsTest, ADocumentSwappedForALinkAfterItsCheckIsNotSent)
{
    StoreMaps({Map("Docs", itCreateRecord, {"21", "-28"})});
    const QString outside = writeFile(QStringLiteral("outside.pdf"), "%PDF private");
    const QString document = writeFile(QStringLiteral("Batch/a.pdf"), "%PDF a");
    server.respond(53, [document, outside](const FakeRequest&) {
        QFile::remove(document);
        QFile::link(outside, document);
        return FakeReply::ok(WriteCommaText({"0", "5001"}));
    });
    const QList<FakeRequest> sent = Import("Docs,1,a.pdf\n");
    EXPECT_EQ(MethodsOf(sent), QList<int>({110, 53}));
    EXPECT_EQ(readFile(outside), QByteArray("%PDF private"));
    EXPECT_TRUE(QFileInfo(document).isSymLink());
    // The refused upload is a local failure: the line is tried again at the next pass, where its
    // check finds the link.
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")), QByteArray("\"Docs\",\"1\",*\"a.pdf\"*\n"));
    EXPECT_EQ(readFile(outside), QByteArray("%PDF private"));
}

// Swapped for a pipe instead, the document once held the import for good: opening a pipe nobody
// writes to waits without end. It is refused, and the import goes on.
TEST_F(BatchLineRequestsTest, ADocumentSwappedForAPipeAfterItsCheckIsNotSentAndTheImportGoesOn)
{
    StoreMaps({Map("Docs", itCreateRecord, {"21", "-28"})});
    const QString document = writeFile(QStringLiteral("Batch/a.pdf"), "%PDF a");
    server.respond(53, [document](const FakeRequest&) {
        QFile::remove(document);
        ::mkfifo(QFile::encodeName(document).constData(), 0600);
        return FakeReply::ok(WriteCommaText({"0", "5001"}));
    });
    const QList<FakeRequest> sent = Import("Docs,1,a.pdf\n");
    EXPECT_EQ(MethodsOf(sent), QList<int>({110, 53}));
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    EXPECT_EQ(Contents(QStringLiteral("Errors/lines.err")), QByteArray("\"Docs\",\"1\",*\"a.pdf\"*\n"));
}
