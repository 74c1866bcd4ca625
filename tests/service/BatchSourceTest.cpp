// The Batch tab through the poller: batch files read line by line, the failed lines collected into
// an error file in the error folder, the file kept while the server cannot work, documents whose
// names carry their metadata, and the tab's options.

#include "BatchFixture.h"

#include "BatchSource.h"
#include "MapFrm.h"
#include "ModalWindows.h"
#include "SourceTab.h"
#include "SVTP.h"
#include "UndeletableFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

using namespace service;

class BatchSourceTest : public BatchTest {
protected:
    // Batch/retry.csv of Lines and a first pass in which the second line sent finds the server's
    // database unavailable once it made its master record. The file's path.
    QString PassBrokenOffAfterAMasterRecord(const QByteArray& Lines)
    {
        StoreMaps({Map("Plain", itCreateRecord, {"21"})});
        const QString batch = WriteOldFile(QStringLiteral("Batch/retry.csv"), Lines);
        server.replyOnce(53, FakeReply::ok("0,6001"));
        server.replyOnce(53, FakeReply::status("HTTP/1.1 499 DB_Server_Unavailable"));
        EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110, 53, 110, 53}));
        return batch;
    }

    template <typename T>
    T* Control(const char* Name) const
    {
        return window->findChild<T*>(QString::fromLatin1(Name));
    }
};

TEST_F(BatchSourceTest, FailedLinesGoToTheErrorFileAndTheBatchFileIsDeleted)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    writeFile(QStringLiteral("Errors/orders.err"), "yesterday's failures\n");
    const QString batch = WriteOldFile(QStringLiteral("Batch/orders.csv"),
                                       "\xEF\xBB\xBF\"plain\",1\r\n"
                                       "Nope,2\r\n"
                                       "\r\n"
                                       "Plain\r\n"
                                       "Plain,3,extra\r\n"
                                       "Plain,\"say \"\"hi\"\"\"\r\n");
    const QList<FakeRequest> sent = RunPass();
    EXPECT_EQ(MethodsOf(sent), (QList<int>{110, 53}));
    EXPECT_FALSE(QFileInfo::exists(batch));
    // An earlier error file of the same name is kept; the new one takes the next free name.
    EXPECT_EQ(Contents(QStringLiteral("Errors/orders.err")), QByteArray("yesterday's failures\n"));
    EXPECT_EQ(Contents(QStringLiteral("Errors/orders.2.err")),
              QByteArray("*\"Nope\"*,\"2\"\n"
                         "*\"Plain\"*\n"
                         "*\"Plain\"*,\"3\",\"extra\"\n"
                         "\"Plain\",*\"say \"\"hi\"\"\"*\n"));
    EXPECT_TRUE(BatchTab().Vars.FileQueue.isEmpty());
}

TEST_F(BatchSourceTest, AFileWhoseLinesAllSucceedLeavesNoErrorFile)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    const QString batch = WriteOldFile(QStringLiteral("Batch/good.txt"), "Plain,1\nPlain,2");
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110, 53, 110, 53}));
    EXPECT_FALSE(QFileInfo::exists(batch));
    EXPECT_TRUE(QDir(errorFolder).isEmpty());
}

TEST_F(BatchSourceTest, AnUnavailableServerKeepsTheFileWhichGoesOnFromTheLineItStoppedAt)
{
    const QString batch = PassBrokenOffAfterAMasterRecord("Plain,1\nPlain,x\nPlain,2\nPlain,3\n");
    EXPECT_TRUE(QFileInfo::exists(batch));
    EXPECT_EQ(BatchTab().Vars.FileQueue, QStringList({batch}));
    EXPECT_FALSE(BatchTab().Vars.ServerUnavailable);
    EXPECT_TRUE(QDir(errorFolder).isEmpty());

    // The line done before is not sent again, nor is the master record the line at work made; the
    // failed line before the stop still reaches the error file.
    const QList<FakeRequest> resumed = RunPass();
    ASSERT_EQ(MethodsOf(resumed), (QList<int>{53, 110, 53}));
    EXPECT_EQ(resumed[0].postParams().value(11), QStringLiteral("21\r\n2\r\n"));
    EXPECT_FALSE(QFileInfo::exists(batch));
    EXPECT_EQ(Contents(QStringLiteral("Errors/retry.err")), QByteArray("\"Plain\",*\"x\"*\n"));
}

// A line broken off after it made its master record goes on with it only while it is the same
// line: rewritten meanwhile, the lines before it unchanged, it is another line, which makes its own
// rather than filing its record under the one made for the old line.
TEST_F(BatchSourceTest, ARewrittenLineDoesNotGoOnWithTheRecordsMadeForTheOldOne)
{
    const QString batch = PassBrokenOffAfterAMasterRecord("Plain,1\nPlain,2\n");
    ASSERT_TRUE(QFileInfo::exists(batch));

    WriteOldFile(QStringLiteral("Batch/retry.csv"), "Plain,1\nPlain,9\n", std::chrono::minutes(2));
    // Changed since it was queued, the file waits a pass as one still being written.
    const QList<FakeRequest> resumed = RunPass() + RunPass();
    ASSERT_EQ(MethodsOf(resumed), (QList<int>{110, 53}));
    EXPECT_EQ(resumed[1].postParams().value(11), QStringLiteral("21\r\n9\r\n"));
    EXPECT_FALSE(QFileInfo::exists(batch));
}

// A stop between lines keeps where the batch file stands with its failed lines so far, in the
// settings store: the next start goes on at the next line, and the error file lists the failed
// lines of both runs.
TEST_F(BatchSourceTest, AStoppedBatchFileGoesOnAtItsNextLineAfterTheRestart)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    const QString batch = WriteOldFile(QStringLiteral("Batch/orders.csv"), "Plain,x\nPlain,1\nPlain,2\nPlain,y\n");
    // The server answers the first record once the stop has been asked for.
    const FakeGate answer;
    auto reached = std::make_shared<std::atomic<bool>>(false);
    server.respond(53, [answer, reached](const FakeRequest&) {
        const FakeReply reply = FakeReply::ok("0,6001");
        return reached->exchange(true) ? reply : reply.heldUntil(answer);
    });
    LogIn();
    const std::unique_ptr<QTimer> stopper = StopWhenReached(reached, answer);
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110, 53}));
    stopper->stop();
    EXPECT_TRUE(QFileInfo::exists(batch));
    EXPECT_TRUE(QDir(errorFolder).isEmpty());
    EXPECT_EQ(OutcomeOf(QStringLiteral("orders.csv")),
              QStringLiteral("Left in place: the service stopped at line 2; the file goes on there at the next start"));

    Stop();
    const QList<FakeRequest> resumed = RunPass();
    ASSERT_EQ(MethodsOf(resumed), (QList<int>{110, 53}));
    EXPECT_EQ(resumed[1].postParams().value(11), QStringLiteral("21\r\n2\r\n"));
    EXPECT_FALSE(QFileInfo::exists(batch));
    EXPECT_EQ(Contents(QStringLiteral("Errors/orders.err")), QByteArray("\"Plain\",*\"x\"*\n\"Plain\",*\"y\"*\n"));
}

// A batch file that cannot be deleted once its lines are done keeps that its error file is written:
// the next start only tries the delete again, and the failed lines are listed once.
TEST_F(BatchSourceTest, ABatchFileThatCannotBeDeletedHasItsErrorFileWrittenOnce)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    const QString batch = WriteOldFile(QStringLiteral("Batch/orders.csv"), "Plain,x\nPlain,1\n");
    UndeletableFile undeletable(batch);
    SKIP_UNLESS_UNDELETABLE(undeletable);
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110, 53}));
    EXPECT_TRUE(QFileInfo::exists(batch));
    EXPECT_TRUE(OutcomeOf(QStringLiteral("orders.csv")).contains(QStringLiteral("the batch file could not be deleted")));

    Stop();
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    undeletable.Allow();
    Stop();
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    EXPECT_FALSE(QFileInfo::exists(batch));
    EXPECT_EQ(QDir(errorFolder).entryList(QDir::Files), QStringList({"orders.err"}));
    EXPECT_EQ(Contents(QStringLiteral("Errors/orders.err")), QByteArray("\"Plain\",*\"x\"*\n"));
    EXPECT_TRUE(OutcomeOf(QStringLiteral("orders.csv")).startsWith(QStringLiteral("Read; 1 of 2 line(s) failed")))
        << OutcomeOf(QStringLiteral("orders.csv")).toStdString();
}

// Lines appended to a done batch file that could not be deleted run after a restart; their failures
// go to an error file of their own, and the first one keeps its lines.
TEST_F(BatchSourceTest, LinesAppendedToADoneBatchFileThatCannotBeDeletedRunAfterTheRestart)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    const QString batch = WriteOldFile(QStringLiteral("Batch/orders.csv"), "Plain,x\nPlain,1\n");
    std::optional<UndeletableFile> undeletable(std::in_place, batch);
    SKIP_UNLESS_UNDELETABLE(*undeletable);
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110, 53}));
    ASSERT_TRUE(QFileInfo::exists(batch));

    Stop();
    undeletable.reset();
    AppendOld(batch, "Plain,2\nPlain,y\n");
    undeletable.emplace(batch);
    const QList<FakeRequest> appended = RunPass();
    ASSERT_EQ(MethodsOf(appended), (QList<int>{110, 53}));
    EXPECT_EQ(appended[1].postParams().value(11), QStringLiteral("21\r\n2\r\n"));
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());

    undeletable->Allow();
    Stop();
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    EXPECT_FALSE(QFileInfo::exists(batch));
    EXPECT_EQ(Contents(QStringLiteral("Errors/orders.err")), QByteArray("\"Plain\",*\"x\"*\n"));
    EXPECT_EQ(Contents(QStringLiteral("Errors/orders.2.err")), QByteArray("\"Plain\",*\"y\"*\n"));
    EXPECT_EQ(OutcomeOf(QStringLiteral("orders.csv")),
              QStringLiteral("Read; 2 of 4 line(s) failed, listed in ") + errorFolder + QStringLiteral("/orders.err, ")
                  + errorFolder + QStringLiteral("/orders.2.err"));
}

// The list under the tabs says what became of each batch file: imported, read with failed lines,
// or set aside whole in the error folder.
TEST_F(BatchSourceTest, TheListUnderTheTabsSaysWhatBecameOfEachBatchFile)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    SetSetting({}, QStringLiteral("MapNameFromSubfolderName"), QStringLiteral("1"));
    const QString errors = errorFolder + u'/';
    const struct {
        const char* file;
        QByteArray lines;
        QString outcome;
    } cases[] = {
        {"Plain/good.csv", "1\n\n2\n", QStringLiteral("Imported")},
        {"Plain/some.csv", "1\n\nx\n", QStringLiteral("Read; 1 of 2 line(s) failed, listed in ") + errors + QStringLiteral("some.err")},
        {"Plain/bad.csv", "x\ny\n", QStringLiteral("Read; 2 of 2 line(s) failed, listed in ") + errors + QStringLiteral("bad.err")},
        {"Plain/empty.csv", "",
         QStringLiteral("Set aside as ") + errors + QStringLiteral("empty.err: the batch file is empty or cannot be read")},
        {"top.csv", "Plain,1\n",
         QStringLiteral("Set aside as ") + errors
             + QStringLiteral("top.err: the batch file lies in no subfolder that names its map")},
    };
    for (const auto& c : cases)
        WriteOldFile(QStringLiteral("Batch/") + QString::fromLatin1(c.file), c.lines);
    RunPass();
    for (const auto& c : cases)
        EXPECT_EQ(OutcomeOf(QFileInfo(QString::fromLatin1(c.file)).fileName()), c.outcome) << c.file;
}

TEST_F(BatchSourceTest, AServerThatCannotBeReachedKeepsTheFileToo)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    const QString batch = WriteOldFile(QStringLiteral("Batch/cut.csv"), "Plain,1\n");
    server.replyOnce(110, FakeReply::drop());
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110}));
    EXPECT_TRUE(QFileInfo::exists(batch));
    EXPECT_TRUE(QDir(errorFolder).isEmpty());
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110, 53}));
    EXPECT_FALSE(QFileInfo::exists(batch));
}

TEST_F(BatchSourceTest, FilesThatFailAsAWholeAreCopiedToTheErrorFolderAndDeleted)
{
    StoreMaps({Map("2024", itCreateRecord, {"21"})});
    SetSetting({}, QStringLiteral("MapNameFromSubfolderName"), QStringLiteral("1"));
    const QString nested = WriteOldFile(QStringLiteral("Batch/Orders/2024/list.csv"), "1\nabc\n");
    const QString top = WriteOldFile(QStringLiteral("Batch/top.txt"), "2024,5\n");
    const QString empty = WriteOldFile(QStringLiteral("Batch/empty.idx"), "");
    const QList<FakeRequest> sent = RunPass();
    // The innermost subfolder names the map of every line of the file.
    EXPECT_EQ(MethodsOf(sent), (QList<int>{110, 53}));
    EXPECT_EQ(Contents(QStringLiteral("Errors/list.err")), QByteArray("\"2024\",*\"abc\"*\n"));
    // Directly in the batch folder no subfolder names the map: the file is kept whole.
    EXPECT_EQ(Contents(QStringLiteral("Errors/top.err")), QByteArray("2024,5\n"));
    EXPECT_EQ(Contents(QStringLiteral("Errors/empty.err")), QByteArray());
    for (const QString& path : {nested, top, empty})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(BatchSourceTest, WithoutAnErrorFolderTheErrorsLandBesideTheBatchFile)
{
    StoreMaps({Map("Plain", itCreateRecord, {"21"})});
    LogIn();
    ASSERT_TRUE(BatchTab().Started());
    ASSERT_TRUE(QDir(errorFolder).removeRecursively());
    const QString batch = WriteOldFile(QStringLiteral("Batch/lost.csv"), "Plain,x\n");
    RunPass();
    EXPECT_FALSE(QFileInfo::exists(batch));
    EXPECT_EQ(Contents(QStringLiteral("Batch/lost.err")), QByteArray("\"Plain\",*\"x\"*\n"));
}

TEST_F(BatchSourceTest, AMetadataEncodedNameIsOneLineOfTheChosenMapAndAFailedDocumentIsKeptAsItsCopy)
{
    StoreMaps({Map("ByName", itCreateRecord, {"-31", "21", "2000000032"})});
    SetSetting({}, QStringLiteral("NoBatchFiles_Enabled"), QStringLiteral("1"));
    SetSetting({}, QStringLiteral("NoBatchFiles_Map"), QStringLiteral("ByName"));
    SetSetting({}, QStringLiteral("NoBatchFiles_SuppressOFN"), QStringLiteral("1"));
    const QString good = WriteOldFile(QStringLiteral("Batch/12345~42~North.pdf"), "%PDF good");
    LogIn();
    ASSERT_TRUE(BatchTab().Started());
    const QList<FakeRequest> sent = RunPass();
    EXPECT_EQ(MethodsOf(sent), (QList<int>{162, 112, 53, 1}));
    EXPECT_EQ(sent[2].postParams().value(4), QStringLiteral("12345~42~North"));
    EXPECT_EQ(sent[3].header(u"SuppressOriginalFN"), QStringLiteral("1"));
    EXPECT_EQ(sent[3].body, QByteArray("%PDF good"));
    EXPECT_FALSE(QFileInfo::exists(good));

    // A second failure of the same name keeps the first one's copy.
    for (const QByteArray& body : {QByteArray("%PDF first"), QByteArray("%PDF second")}) {
        const QString bad = WriteOldFile(QStringLiteral("Batch/12345~abc~North.pdf"), body);
        RunPass();
        EXPECT_FALSE(QFileInfo::exists(bad));
    }
    EXPECT_EQ(Contents(QStringLiteral("Errors/12345~abc~North.pdf.err")), QByteArray("%PDF first"));
    EXPECT_EQ(Contents(QStringLiteral("Errors/12345~abc~North.pdf.2.err")), QByteArray("%PDF second"));

    // The list under the tabs says why, with what the server said.
    server.replyOnce(53, FakeReply::status("HTTP/1.1 499 Record Locked"));
    WriteOldFile(QStringLiteral("Batch/12345~7~North.pdf"), "%PDF locked");
    RunPass();
    const QString errors = errorFolder + u'/';
    EXPECT_EQ(OutcomeOf(QStringLiteral("12345~abc~North.pdf")),
              QStringLiteral("Set aside as ") + errors
                  + QStringLiteral("12345~abc~North.pdf.2.err: the document was not imported: the value 'abc' does "
                                   "not fit the field Invoice Number (21)"));
    EXPECT_EQ(OutcomeOf(QStringLiteral("12345~7~North.pdf")),
              QStringLiteral("Set aside as ") + errors
                  + QStringLiteral("12345~7~North.pdf.err: the document was not imported: creating the record "
                                   "failed: The server has reported an error - 'Record Locked'"));
}

// A document named by its metadata whose upload was broken off keeps the record made for it: the
// next pass asks that record (91) and uploads to it, without a second record.
TEST_F(BatchSourceTest, AMetadataEncodedDocumentBrokenOffInItsUploadGoesOnWithItsRecord)
{
    StoreMaps({Map("ByName", itCreateRecord, {"-31", "21", "2000000032"})});
    SetSetting({}, QStringLiteral("NoBatchFiles_Enabled"), QStringLiteral("1"));
    SetSetting({}, QStringLiteral("NoBatchFiles_Map"), QStringLiteral("ByName"));
    const QString document = WriteOldFile(QStringLiteral("Batch/12345~42~North.pdf"), "%PDF good");
    server.replyOnce(1, FakeReply::status("HTTP/1.1 499 DB_Server_Unavailable"));
    server.reply(91, FakeReply::ok("0"));
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{162, 112, 53, 1}));
    ASSERT_TRUE(QFileInfo::exists(document));

    const QList<FakeRequest> resumed = RunPass();
    EXPECT_EQ(MethodsOf(resumed), (QList<int>{162, 91, 1}));
    EXPECT_EQ(resumed.value(2).header(u"ID"), resumed.value(1).postParams().value(0));
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_TRUE(QDir(errorFolder).isEmpty());
}

// A document named by its metadata that the server took but that could not be deleted was
// imported: it is no failure to copy to the error folder, and later passes only try its delete.
TEST_F(BatchSourceTest, AMetadataEncodedDocumentThatCannotBeDeletedIsNeitherSetAsideNorSentAgain)
{
    StoreMaps({Map("ByName", itCreateRecord, {"-31", "21", "2000000032"})});
    SetSetting({}, QStringLiteral("NoBatchFiles_Enabled"), QStringLiteral("1"));
    SetSetting({}, QStringLiteral("NoBatchFiles_Map"), QStringLiteral("ByName"));
    const QString document = WriteOldFile(QStringLiteral("Batch/12345~42~North.pdf"), "%PDF good");
    UndeletableFile undeletable(document);
    SKIP_UNLESS_UNDELETABLE(undeletable);
    LogIn();
    // The request component's own tries at the delete need not last.
    BatchTab().TP->FileWaitTime = std::chrono::milliseconds(10);
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{162, 112, 53, 1}));
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    EXPECT_TRUE(QFileInfo::exists(document));
    undeletable.Allow();
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_TRUE(QDir(errorFolder).isEmpty());
}

// The tab's options hold for a pass from its start. Turned off while a document's record waits on
// the server, the metadata option still holds for that document, which the server then refuses:
// it is set aside whole, not read as a batch file's lines and deleted. The next pass works batch
// files.
TEST_F(BatchSourceTest, AnOptionChangedWhileADocumentWaitsOnTheServerHoldsFromTheNextPass)
{
    StoreMaps({Map("ByName", itCreateRecord, {"-31", "21", "2000000032"}), Map("Plain", itCreateRecord, {"21"})});
    SetSetting({}, QStringLiteral("NoBatchFiles_Enabled"), QStringLiteral("1"));
    SetSetting({}, QStringLiteral("NoBatchFiles_Map"), QStringLiteral("ByName"));
    const QString document = WriteOldFile(QStringLiteral("Batch/12345~7~North.pdf"), "%PDF locked");
    const FakeGate answer;
    auto reached = std::make_shared<std::atomic<bool>>(false);
    server.respond(53, [answer, reached, sample = server.responderOf(53)](const FakeRequest& Request) {
        if (Request.postParams().value(4) != u"12345~7~North")
            return sample(Request);
        *reached = true;
        return FakeReply::status("HTTP/1.1 499 Record Locked").heldUntil(answer);
    });
    LogIn();
    auto* enabled = Control<QCheckBox>("NoBatchFiles_EnabledChk");
    QTimer turnOff;
    QObject::connect(&turnOff, &QTimer::timeout, window.get(), [&] {
        if (*reached && enabled->isChecked()) {
            enabled->click();
            answer.open();
        }
    });
    turnOff.start(10);
    RunPass();
    turnOff.stop();
    ASSERT_FALSE(enabled->isChecked());
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_EQ(Contents(QStringLiteral("Errors/12345~7~North.pdf.err")), QByteArray("%PDF locked"));

    const QString batch = WriteOldFile(QStringLiteral("Batch/orders.csv"), "Plain,1\n");
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{110, 53}));
    EXPECT_FALSE(QFileInfo::exists(batch));
    EXPECT_EQ(QDir(errorFolder).entryList(QDir::Files), QStringList({"12345~7~North.pdf.err"}));
}

// A document queued while the tab watched for metadata-encoded names, still queued when that option
// is turned off, is left in place: read as a batch file, it would be listed as failed lines and
// deleted.
TEST_F(BatchSourceTest, ADocumentStillQueuedWhenTheMetadataOptionIsTurnedOffIsLeftInPlace)
{
    StoreMaps({Map("ByName", itCreateRecord, {"-31", "21", "2000000032"})});
    SetSetting({}, QStringLiteral("NoBatchFiles_Enabled"), QStringLiteral("1"));
    SetSetting({}, QStringLiteral("NoBatchFiles_Map"), QStringLiteral("ByName"));
    const QString document = WriteOldFile(QStringLiteral("Batch/12345~8~South.pdf"), "%PDF waiting");
    server.replyOnce(53, FakeReply::status("HTTP/1.1 499 DB_Server_Unavailable"));
    EXPECT_EQ(MethodsOf(RunPass()), (QList<int>{162, 112, 53}));
    ASSERT_EQ(BatchTab().Vars.FileQueue, QStringList({document}));

    Control<QCheckBox>("NoBatchFiles_EnabledChk")->click();
    EXPECT_EQ(MethodsOf(RunPass()), QList<int>());
    EXPECT_EQ(Contents(QStringLiteral("Batch/12345~8~South.pdf")), QByteArray("%PDF waiting"));
    EXPECT_TRUE(QDir(errorFolder).isEmpty());
    EXPECT_EQ(OutcomeOf(QStringLiteral("12345~8~South.pdf")),
              QStringLiteral("Left in place: it is no batch file; the tab no longer watches for metadata-encoded names"));
}

TEST_F(BatchSourceTest, TheTwoOptionsExcludeEachOtherAndTheMetadataOptionNeedsAMap)
{
    Hopperly_Map byString = Map("Pairs", itCreateRecord, {"-27"});
    byString.FieldMapType = fmtString;
    StoreMaps({Map("ByName", itCreateRecord, {"21"}), Map("Fix", itModifyRecord, {"-30"}), byString});
    SetSetting({}, QStringLiteral("NoBatchFiles_Delimiter"), QStringLiteral("_"));
    LogIn();
    ASSERT_TRUE(BatchTab().Started());
    auto* enabled = Control<QCheckBox>("NoBatchFiles_EnabledChk");
    auto* subfolder = Control<QCheckBox>("BatchMapNameFromSubfolderNameChk");
    auto* maps = Control<QComboBox>("NoBatchFiles_MapCB");
    EXPECT_EQ(maps->count(), 1);
    EXPECT_EQ(maps->itemText(0), QStringLiteral("ByName"));
    EXPECT_EQ(Control<QComboBox>("NoBatchFiles_DelimiterCB")->currentText(), QStringLiteral("_"));
    EXPECT_FALSE(maps->isEnabled());

    subfolder->click();
    EXPECT_EQ(Setting({}, QStringLiteral("MapNameFromSubfolderName")), QStringLiteral("1"));
    // With no map chosen the metadata option stops the tab.
    enabled->click();
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_FALSE(subfolder->isChecked());
    EXPECT_EQ(dialogs.messageTexts().value(0),
              QStringLiteral("'Derive Map Name from Subfolder Name' cannot be enabled when 'Monitor for Files with "
                             "Metadata-Encoded Filenames instead of Batch Files' is enabled"));
    EXPECT_EQ(Setting({}, QStringLiteral("MapNameFromSubfolderName")), QStringLiteral("0"));
    EXPECT_EQ(Setting({}, QStringLiteral("NoBatchFiles_Enabled")), QStringLiteral("1"));
    EXPECT_TRUE(maps->isEnabled());
    EXPECT_FALSE(BatchTab().Started());
    EXPECT_FALSE(BatchTab().MonitorBtn->isVisibleTo(&BatchTab()));

    maps->setCurrentIndex(0);
    Q_EMIT maps->activated(0);
    EXPECT_EQ(Setting({}, QStringLiteral("NoBatchFiles_Map")), QStringLiteral("ByName"));
    EXPECT_TRUE(BatchTab().MonitorBtn->isVisibleTo(&BatchTab()));

    subfolder->click();
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_EQ(dialogs.messageTexts().value(1),
              QStringLiteral("'Monitor for Files with Metadata-Encoded Filenames instead of Batch Files' cannot be "
                             "enabled when 'Derive Map Name from Subfolder Name' is enabled"));
    EXPECT_EQ(Setting({}, QStringLiteral("NoBatchFiles_Enabled")), QStringLiteral("0"));
}

TEST_F(BatchSourceTest, DeletingTheChosenMapInTheWizardTakesItFromTheListAndStopsTheTab)
{
    StoreMaps({Map("ByName", itCreateRecord, {"21"}), Map("Other", itCreateRecord, {"21"})});
    SetSetting({}, QStringLiteral("NoBatchFiles_Enabled"), QStringLiteral("1"));
    SetSetting({}, QStringLiteral("NoBatchFiles_Map"), QStringLiteral("ByName"));
    LogIn();
    ASSERT_TRUE(BatchTab().Started());
    dialogs.answer(platform::Answer::Yes);
    WhenReady([] { return VisibleWindow<TMapFrm>(QStringLiteral("MapFrm")) != nullptr; },
              [] {
                  auto* wizard = VisibleWindow<TMapFrm>(QStringLiteral("MapFrm"));
                  wizard->TS1RB3->click();
                  wizard->TS1CB2->setCurrentIndex(wizard->TS1CB2->findText(QStringLiteral("ByName")));
                  wizard->NextBtn->click();
              });
    Control<QPushButton>("BatchMapsBtn")->click();
    auto* maps = Control<QComboBox>("NoBatchFiles_MapCB");
    EXPECT_EQ(maps->count(), 1);
    EXPECT_TRUE(maps->currentText().isEmpty());
    EXPECT_FALSE(BatchTab().Started());
}

TEST_F(BatchSourceTest, ABatchFolderWithoutAnErrorFolderIsNeverStarted)
{
    SetSetting({}, QStringLiteral("ErrDir"), files().filePath(QStringLiteral("NoSuchFolder")));
    LogIn();
    EXPECT_FALSE(BatchTab().Started());
    EXPECT_TRUE(Control<QLineEdit>("BatchErrDirLE")->text().isEmpty());
    EXPECT_TRUE(Control<QPushButton>("BatchMapsBtn")->isVisibleTo(&BatchTab()));
}

TEST_F(BatchSourceTest, WithoutAStoredErrorFolderTheBatchFolderTakesItsErrors)
{
    SetSetting({}, QStringLiteral("ErrDir"), QString());
    LogIn();
    EXPECT_TRUE(BatchTab().Started());
    EXPECT_EQ(Control<QLineEdit>("BatchErrDirLE")->text(), batchFolder);
}

TEST(BatchErrorLineTest, MarksTheFailingColumnOrTheMapNameAndAddsTheNotes)
{
    const QStringList fields{"Map", "a", "b"};
    EXPECT_EQ(BatchErrorLine(fields, -1, false, {}), QStringLiteral("*\"Map\"*,\"a\",\"b\""));
    EXPECT_EQ(BatchErrorLine(fields, 1, false, {}), QStringLiteral("\"Map\",\"a\",*\"b\"*"));
    EXPECT_EQ(BatchErrorLine(fields, -1, true, QStringLiteral("why")),
              QStringLiteral("*\"Map\"*,\"a\",\"b\" *Modification Prevented by 'Skip Modified Records'* *why*"));
}

TEST_F(BatchSourceTest, TheErrorFolderLinesUpWithTheBatchFolder)
{
    LogIn();
    window->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    TSourceTab& tab = BatchTab();
    const auto left = [&tab](const QWidget* Control) { return Control->mapTo(&tab, QPoint(0, 0)).x(); };
    ASSERT_TRUE(Control<QLineEdit>("BatchErrDirLE")->isVisible());
    EXPECT_EQ(left(Control<QLineEdit>("BatchErrDirLE")), left(tab.DirLE));
    EXPECT_EQ(left(Control<QComboBox>("NoBatchFiles_DelimiterCB")), left(Control<QComboBox>("NoBatchFiles_MapCB")));
}
