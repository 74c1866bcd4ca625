/*
 * Drives the archive export through the real main window against a fake server, then checks what
 * the user, the server and the disk each saw. A test checks records in the grid, scripts the
 * server's replies, invokes the export command and compares the message box, the requests
 * received, the files written and the log in the archive's root. That log is the state that links
 * runs: an item with a line in it is not downloaded again. The hosted tests have the client fetch
 * each item itself, while the unhosted one has the server name the finished folder. The last test
 * covers the two log helper functions on their own, without a window.
 */
#include "MainFrmFixture.h"

#include "ArchiveExport.h"
#include "CommandRoutes.h"
#include "MainFeatures.h"
#include "MainSearch.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "OpenRecorder.h"
#include "RequestsSettled.h"
#include "SampleArchiveExport.h"
#include "SampleSearchData.h"
#include "SVEntryForm.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>

namespace {

using mainfrmtest::MainFrmTest;

// Milliseconds, and only an upper limit: a wait returns as soon as its condition holds.
constexpr int kWait = 20'000;
const QString kLog = QStringLiteral("Export Documents by MDT (Archive).txt");

// A file that cannot be opened yields a marker instead of empty bytes, so a comparison can tell a
// missing file from an empty one.
QByteArray FileBytes(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds one item of the export reply. Flag "1" makes it a revision, and Revision then carries the
// number: ID 43 with "3" and "1" is requested as "43 3" and logged as "43_3". With the default "0"
// the item is a plain document. Tests with several items pass these lines through WriteCommaText
// again, so the fields are quoted at two levels.
QString Line(const QString& ID, const QString& Folder, const QString& FileName, const QString& Revision = {},
             const QString& Flag = QStringLiteral("0"))
{
    return WriteCommaText({ID, Folder, FileName, Revision, Flag});
}

// A sample record's document name, "" when it has none. Its document is made on the server's
// thread when first asked for, so only the record's row is read here.
QString SampleFileName(qint64 ID)
{
    return SampleRecordRow(ID).value(3);
}

// The main window over the fake server, with a hosted session that may export to an archive, and
// the archive's root folder.
class ArchiveExportTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the root must exist before the sample export is served
        // because its path is handed over there.
        MainFrmTest::SetUp();
        createWindowOn(server.port());
        CurrentProfile.Hosted = true;
        CurrentProfile.Export2Archive = true;
        root = makeFolder("archive");
        ServeSampleArchiveExport(server, root);
    }

    TArchiveExport& archive() { return window->Features().ArchiveExport(); }
    TreeGridModel& grid() { return *window->FTV->grid(); }

    // A checked record row with a document.
    void addRecord(qint64 ID, const QString& File = QStringLiteral("a.pdf"))
    {
        // Sizing the list up front is what allows assignment by column index; cells not set below
        // stay empty.
        QStringList cells(ResultsColumn::FirstUDF);
        cells[ResultsColumn::Check] = "0";
        cells[ResultsColumn::DocumentType] = QStringLiteral("3") + QChar(0x01) + QStringLiteral("Memo");
        cells[ResultsColumn::ID] = QString::number(ID);
        cells[ResultsColumn::Title] = "Title " + QString::number(ID);
        cells[ResultsColumn::Filename] = File;
        // The row is added unchecked and then checked through the model, using what addRow
        // returns.
        grid().setChecked(grid().addRow({}, ID, cells), true);
    }

    // Runs the export and waits for the box that ends it.
    QString run()
    {
        // Counted before the command is invoked, so this is also the index of the first new box. A
        // test can therefore call run() repeatedly and get each run's own message.
        const qsizetype boxes = dialogs.messageTexts().size();
        window->Context().Commands().Invoke("PUMExport2Archive");
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a timeout, value() below gives an empty string instead of reading past the
        // end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));
        EXPECT_FALSE(archive().Running());
        return dialogs.messageTexts().value(boxes);
    }

    void writeLog(const QByteArray& Bytes)
    {
        // Opened without text mode, so the bytes land exactly as given and replace any earlier
        // log.
        QFile log(root + "/" + kLog);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(Bytes);
    }

    QStringList paramsOf(TKWMethod Method) const
    {
        // One string per request, its parameters joined by a space, so a revision request reads
        // "43 3" and whole request sequences can be compared at once.
        QStringList all;
        for (const FakeRequest& request : server.requestsFor(Method))
            all.append(request.postParams().join(u' '));
        return all;
    }

    FakeServer server;
    QString root;
};

// The sample server's archive of three records, one of which has a revision too.
TEST_F(ArchiveExportTest, AHostedExportDownloadsEveryItemUnderTheRootAndLogsIt)
{
    QList<qint64> IDs;
    bool withRevision = false;
    // Picks exactly three records with a file, at least one with an ID divisible by 3, since those
    // have a revision on the sample server. Once two are chosen without a revision, the third
    // place is kept for a multiple of 3. If 1000, 1001 and 1002 all have files, they are the
    // three.
    for (qint64 ID = 1000; IDs.size() < 3 || !withRevision; ++ID) {
        // Ends the search if the sample data stops offering suitable records.
        ASSERT_LT(ID, 1200);
        const QString file = SampleFileName(ID);
        if (file.isEmpty() || (IDs.size() == 2 && !withRevision && ID % 3 != 0))
            continue;
        withRevision = withRevision || ID % 3 == 0;
        IDs.append(ID);
        addRecord(ID, file);
    }
    OpenRecorder opener;

    const QString box = run();

    const QList<FakeRequest> requests = server.requestsFor(TKWMethod::MethodExport2Archive);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.front().header(u"Hosted"), "1");
    EXPECT_EQ(requests.front().postParams().size(), 3);
    EXPECT_EQ(box, QStringLiteral("3 Documents and 1 Revision successfully exported to '%1/'").arg(root));
    ASSERT_EQ(opener.opened.size(), 1);
    // Compared as QDir so that a trailing slash makes no difference.
    EXPECT_EQ(QDir(opener.opened.front()), QDir(root));
    QStringList logged;
    for (const qint64 ID : IDs) {
        const auto document = SampleRecordDocument(QString::number(ID));  // made by now
        const QString folder = root + "/MDT " + document->MDTValue + "/";
        EXPECT_EQ(FileBytes(folder + document->FileName), document->Bytes) << ID;
        logged.append(QString::number(ID));
        if (ID % 3 == 0) {
            const QFileInfo name(document->FileName);
            // The revision number goes before the last suffix only: "a.b.pdf" becomes "a.b
            // (Revision 2).pdf".
            EXPECT_EQ(FileBytes(folder + "Revisions/" + name.completeBaseName() + " (Revision 2)." + name.suffix()),
                      document->Bytes);
            // A revision's line directly follows its document's, for example 1002 and then 1002_2.
            logged.append(QString::number(ID) + "_2");
            EXPECT_TRUE(paramsOf(TKWMethod::MethodExport2Archive_GetRevision).contains(QString::number(ID) + " 2"));
        }
    }
    EXPECT_EQ(paramsOf(TKWMethod::MethodExport2Archive_GetDocument).size(), 3);
    EXPECT_EQ(QString::fromLatin1(FileBytes(root + "/" + kLog)), logged.join("\r\n") + "\r\n");

    EXPECT_EQ(run(), QStringLiteral("No Documents were exported as they were all previously downloaded:  '%1/%2'")
                         .arg(root, kLog));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodExport2Archive_GetDocument).size(), 3) << "nothing fetched again";
}

// Cut short by a server error at item 3 (the log already held item 1), then run again.
TEST_F(ArchiveExportTest, AnExportCutShortResumesAtTheFirstItemNotLogged)
{
    const QString folder = root + "/A/";
    // Four items, of which 43 is a revision. The names here decide the files written, not the
    // "a.pdf" that addRecord puts in the grid rows.
    server.reply(TKWMethod::MethodExport2Archive,
                 FakeReply::ok(WriteCommaText({Line("41", folder, "one.pdf"), Line("42", folder, "two.pdf"),
                                               Line("43", folder, "three.pdf", "3", "1"), Line("44", folder, "four.pdf")}))
                     .header("Root", root + "/"));
    // The body repeats the requested ID, so a file's content proves which request filled it.
    server.respond(TKWMethod::MethodExport2Archive_GetDocument, [](const FakeRequest& Request) {
        return FakeReply::ok("document " + Request.postParams().value(0).toLatin1());
    });
    std::atomic<int> revisions = 0;
    server.respond(TKWMethod::MethodExport2Archive_GetRevision, [&revisions](const FakeRequest& Request) {
        // Only the first revision request fails; the second run's retry succeeds.
        if (revisions++ == 0)
            return FakeReply::status("HTTP/1.1 499 Revision Unavailable");
        return FakeReply::ok("revision " + Request.postParams().join(u' ').toLatin1());
    });
    writeLog("41");  // as another program may leave it: no line end after the last line
    for (const qint64 ID : {41, 42, 43, 44})
        addRecord(ID);

    EXPECT_EQ(run(), "An error occurred while attempting to download the requested document - 499 (43):  "
                     "The server has reported an error - 'Revision Unavailable'");
    // 41 is skipped because it is logged already, and 44 is not reached because the run stops at
    // 43.
    EXPECT_EQ(paramsOf(TKWMethod::MethodExport2Archive_GetDocument), QStringList{"42"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"two.pdf"}) << "the partial revision is deleted";
    // The missing line end after 41 is supplied before 42 is appended; otherwise the two would
    // merge into "4142".
    EXPECT_EQ(FileBytes(root + "/" + kLog), "41\r\n42\r\n");

    EXPECT_EQ(run(), QStringLiteral("1 Document and 1 Revision successfully exported to '%1/'").arg(root))
        << "the counts of this run";
    EXPECT_EQ(paramsOf(TKWMethod::MethodExport2Archive_GetDocument), (QStringList{"42", "44"}));
    // The same request twice: the failed attempt and its retry.
    EXPECT_EQ(paramsOf(TKWMethod::MethodExport2Archive_GetRevision), (QStringList{"43 3", "43 3"}));
    EXPECT_EQ(FileBytes(folder + "three.pdf"), "revision 43 3");
    EXPECT_EQ(FileBytes(folder + "four.pdf"), "document 44");
    EXPECT_EQ(FileBytes(root + "/" + kLog), "41\r\n42\r\n43_3\r\n44\r\n");
    EXPECT_EQ(archive().ArchiveLog, (QStringList{"41", "42", "43_3", "44"}));
}

// Each of these is refused, logged and counted; the one plain item beside them is fetched.
TEST_F(ArchiveExportTest, NamesFromTheServerNeverLeadOutOfTheRoot)
{
    const QString outside = makeFolder("outside");
    // The link lies inside the root but points outside it, so item 59 has a path that looks
    // acceptable as text and still leads out.
    ASSERT_TRUE(QFile::link(outside, root + "/link"));
    const QString inside = root + "/";
    const QStringList hostile{Line("51", inside, "../x.pdf"),
                              Line("52", inside, "/etc/x.pdf"),
                              Line("53", inside, "a\\..\\b.pdf"),
                              Line("54", inside, ".."),
                              Line("56", outside + "/", "x.pdf"),
                              Line("57", root + "/../up/", "x.pdf"),
                              Line("58", root + "\\..\\up\\", "x.pdf"),
                              Line("59", root + "/link/deeper/", "x.pdf"),
                              Line("60", "sub/", "x.pdf"),
                              Line("62", inside, kLog)};
    // Last: the reply's text ends at a NUL.
    const QString cutShort = Line("55", inside, QStringLiteral("..") + QChar(0) + "x");
    // The good item stands after ten refused ones, which shows that a refusal does not end the
    // run. The item with the NUL must stay last, as anything behind it would be lost. Ten plus
    // that one give the 11 in the message.
    server.reply(TKWMethod::MethodExport2Archive,
                 FakeReply::ok(WriteCommaText(hostile + QStringList{Line("61", inside + "sub/", "fine.pdf"), cutShort}))
                     .header("Root", inside));
    server.reply(TKWMethod::MethodExport2Archive_GetDocument, FakeReply::ok("document"));
    addRecord(61);

    const QString box = run();

    EXPECT_EQ(box, QStringLiteral("1 Document and 0 Revisions successfully exported to '%1', but 11 items could "
                                  "not be exported: the server named a folder outside '%1' or a name that cannot be "
                                  "a file there.")
                       .arg(inside));
    EXPECT_EQ(paramsOf(TKWMethod::MethodExport2Archive_GetDocument), QStringList{"61"});
    EXPECT_EQ(FileBytes(root + "/sub/fine.pdf"), "document");
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/../up"));
    // Lists everything in the root, so a stray file or folder from a refused item would show up
    // here.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{kLog, "link", "sub"}));
    EXPECT_EQ(FileBytes(root + "/" + kLog), "61\r\n");
}

// A request of another command silences the download on its way: the export ends visibly, and
// that command's failure is the reply handler's again.
TEST_F(ArchiveExportTest, AnotherCommandOnTheMainComponentEndsTheExport)
{
    server.reply(TKWMethod::MethodExport2Archive,
                 FakeReply::ok(WriteCommaText({Line("81", root + "/", "a.pdf"), Line("82", root + "/", "b.pdf")}))
                     .header("Root", root));
    // Holds back the document reply so that the download is certain to be under way when the other
    // command starts.
    const FakeGate fetched;
    server.reply(TKWMethod::MethodExport2Archive_GetDocument, FakeReply::ok("document").heldUntil(fetched));
    server.reply(TKWMethod::MethodDeleteRecord, FakeReply::status("HTTP/1.1 499 Refused"));
    addRecord(81);
    // Invoked directly because run() would wait for a closing box that cannot come while the reply
    // is held.
    window->Context().Commands().Invoke("PUMExport2Archive");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !server.requestsFor(TKWMethod::MethodExport2Archive_GetDocument).isEmpty(); }, kWait));
    ASSERT_TRUE(archive().Running());

    const qsizetype boxes = dialogs.messageTexts().size();
    TSVTP& tp = *window->TP;
    tp.UI.Display = false;
    // The delete goes out on the window's shared TP component, which is what ends the export.
    tp.Server.Method = TKWMethod::MethodDeleteRecord;
    tp.ID = 77;
    tp.GetData();
    // Checked before the gate opens: the export ends at once, without waiting for the held reply.
    EXPECT_FALSE(archive().Running());
    fetched.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() >= boxes + 2; }, kWait));
    EXPECT_EQ(dialogs.messageTexts().mid(boxes),
              (QStringList{"The archive export was stopped after 0 of 2 items, because another command was started.",
                           "499 (77):  The server has reported an error - 'Refused'"}));
    // Everything in flight must be finished first, or the log check could pass merely by being
    // early.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_FALSE(QFileInfo::exists(root + "/" + kLog)) << "the silenced download is not logged";
}

// Covers an absolute path that does not exist, a relative path and an empty one. The message
// repeats the root as the server sent it, and the folder is not created.
TEST_F(ArchiveExportTest, ARootThatIsNoFolderHereStopsBeforeAnyDownload)
{
    addRecord(71);
    for (const QString& missing : {root + "/gone/", QStringLiteral("relative/"), QString()}) {
        SCOPED_TRACE(missing.toStdString());
        server.reply(TKWMethod::MethodExport2Archive,
                     FakeReply::ok(Line("71", missing, "a.pdf")).header("Root", missing));
        EXPECT_EQ(run(), QStringLiteral("The local path '%1' does not exist.  Please reassign the path and try again.")
                             .arg(missing));
    }
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodExport2Archive_GetDocument).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/gone"));
}

// Unless the session is hosted the server writes the archive and names its folder.
TEST_F(ArchiveExportTest, WithoutHostingTheServerWritesTheArchiveAndOnlyALocalFolderIsOpened)
{
    CurrentProfile.Hosted = false;
    qint64 withRevision = 1000;
    // Finds the first record from 1000 up that has both a file and an ID divisible by 3, so one
    // checked row yields one document and one revision.
    while (withRevision % 3 != 0 || SampleFileName(withRevision).isEmpty())
        ++withRevision;
    addRecord(withRevision);
    OpenRecorder opener;

    EXPECT_EQ(run(), QStringLiteral("1 Document and 1 Revision successfully exported to '%1/Server Archive'").arg(root));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodExport2Archive).front().header(u"Hosted"), "0");
    EXPECT_EQ(opener.opened, QStringList{root + "/Server Archive"});
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodExport2Archive_GetDocument).isEmpty());

    EXPECT_EQ(run(), "No Documents were exported as they were all previously exported:  '" + kLog + "'");

    // The reply text is the archive's location and the header carries the document count. With no
    // revision count given, the message reports 0.
    server.reply(TKWMethod::MethodExport2Archive, FakeReply::ok("https://example.com/run.sh").header("DocCount", "2"));
    EXPECT_EQ(run(), "2 Documents and 0 Revisions successfully exported to 'https://example.com/run.sh'");
    // Still the single folder opened by the first run.
    EXPECT_EQ(opener.opened.size(), 1) << "an address is never opened";
}

TEST(ArchiveLogLine, NamesARevisionByItsNumberOnlyWhenItsFlagIsSet)
{
    EXPECT_EQ(ArchiveLogLine("7", "", "0"), "7");
    EXPECT_EQ(ArchiveLogLine("7", "3", "1"), "7_3");
    EXPECT_EQ(ArchiveLogLine("7", "3", "0"), "7");
    // The path gets exactly one slash whether or not the root already ends with one.
    EXPECT_EQ(ArchiveLogPath("/a/"), "/a/" + kLog);
    EXPECT_EQ(ArchiveLogPath("/a"), "/a/" + kLog);
}

}  // namespace
