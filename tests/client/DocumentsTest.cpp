/*
 * Tests of the commands that fetch documents from the results grid: viewing, exporting, mailing,
 * checking out and filing in a PDF tray. The fixture starts the main window against a fake server,
 * fills the grid with rows and records opened files, mails and message boxes instead of letting
 * them reach the desktop. A test usually invokes a command on a row, waits until the retrieval
 * loop is idle, then compares the requests sent, the files on disk and the boxes shown. Several
 * tests end with a failing request of a different command, which shows that the loop has left no
 * handler of its own behind.
 */
#include "MainFrmFixture.h"

#include "CheckOutCommands.h"
#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "EmailDocuments.h"
#include "KWTrays.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "ResultsPopup.h"

#include "FakeServer.h"
#include "MailRecorder.h"
#include "OpenRecorder.h"
#include "RequestsSettled.h"
#include "SVEntryForm.h"
#include "SVTKWFiles.h"
#include "SVTP.h"
#include "SVTPUI.h"
#include "TreeGridView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>


namespace {

using mainfrmtest::MainFrmTest;

// Milliseconds, as an upper bound only: a wait returns as soon as its condition holds, so a
// passing test does not spend this time.
constexpr int kWait = 20'000;
const QChar kMark(0x01);

// Builds a document type cell of six fields joined by kMark, the third being the quoted holder.
// TypeCell("bob") has "bob" there, while the default leaves an empty pair of quotes, meaning that
// nobody holds the document. Check-out passes over a row with a foreign holder; the PDF tray does
// not.
QString TypeCell(const QString& CheckedOutBy = {})
{
    return QStringLiteral("3") + kMark + QStringLiteral("\"Memo\"") + kMark + u'"' + CheckedOutBy + u'"' + kMark
        + QStringLiteral("0") + kMark + QStringLiteral("0") + kMark + QStringLiteral("\"0000\"");
}

// The content depends on the ID, so comparing a saved file with it also proves that the right
// document landed under that name.
QByteArray BytesOf(const QString& ID)
{
    return "document " + ID.toLatin1();
}

// The main window over the fake server, its results tree filled by the test: the server hands out
// "document <ID>" for every document (5), check-out (167) and PDF (213), and the replies' headers
// the steps read.
class DocumentsTest : public MainFrmTest {
protected:
    // The base class must be set up first, since the window is created on top of it. The replies
    // registered here are defaults: a test that calls respond for the same method again replaces
    // them.
    void SetUp() override
    {
        MainFrmTest::SetUp();
        TMainFrm& main = createWindowOn(server.port());
        main.Preferences.ViewDocNotify = false;
        ASSERT_TRUE(mailrecorder::UseMailProgram());
        server.respond(TKWMethod::MethodGetDocument, [](const FakeRequest& Request) {
            return FakeReply::ok(BytesOf(Request.postParams().value(0)));
        });
        // Echoes the requested ID and WT, so the reply fits whichever drawer was asked for. The
        // lambda reads drawerHeader when a request arrives, not when it is registered, so a test
        // can change the reply halfway through. The DT header names "ann" as holder, which the
        // results row takes over.
        server.respond(TKWMethod::MethodCheckOutDocument, [this](const FakeRequest& Request) {
            const QString ID = Request.header(u"ID").value_or(QString());
            return FakeReply::ok(BytesOf(ID))
                .header("WT", drawerHeader.isEmpty() ? Request.header(u"WT").value_or(QString()) : drawerHeader)
                .header("ID", ID)
                .header("DT", TypeCell("ann"))
                .header("Title", "Title " + ID)
                .header("Filename", "f" + ID + ".pdf")
                .header("MDTUDF", "S-" + ID);
        });
        server.respond(TKWMethod::MethodGetPDFDocument, [](const FakeRequest& Request) {
            return FakeReply::ok(BytesOf(Request.header(u"ID").value_or(QString())))
                .header("TID", Request.header(u"PDFT").value_or(QString()))
                .header("DT", "Memo")
                .header("Filename", "f.pdf");
        });
        // The tray lists are globals, not members of the window, so each test gets a fresh set
        // here. Folder paths end in a slash because file names are appended to them directly.
        CheckOutTrays.Items = {TKWTray{"Work", makeFolder("drawer") + u'/', false, {}}};
        PDFTrays.Dir = makeFolder("trays") + u'/';
        PDFTrays.Items = {TKWTray{"Default", makeFolder("tray") + u'/', false, {}}};
    }

    void TearDown() override
    {
        // Without this reset the next test would inherit trays that point into this test's
        // folders.
        CheckOutTrays = {};
        PDFTrays = {};
        MainFrmTest::TearDown();
    }

    TDocumentRetrieval& retrieval() { return window->Features().Retrieval(); }
    TreeGridModel& grid() { return *window->FTV->grid(); }
    TCommandRoutes& commands() { return window->Context().Commands(); }

    // Adds a row tagged with its document ID, which is what grid().find(ID) looks up later. An
    // empty File stands for a record without a document, which the loops pass over. The returned
    // index goes stale once the grid is cleared.
    QModelIndex addRecord(qint64 ID, const QString& File, bool Checked = false, const QString& Type = TypeCell(),
                          const QString& Hold = {})
    {
        QStringList cells(ResultsColumn::FirstUDF);
        cells[ResultsColumn::Check] = "0";
        cells[ResultsColumn::DocumentType] = Type;
        cells[ResultsColumn::ID] = QString::number(ID);
        cells[ResultsColumn::Title] = "Title " + QString::number(ID);
        cells[ResultsColumn::Filename] = File;
        cells[ResultsColumn::Hold] = Hold;
        const QModelIndex row = grid().addRow({}, ID, cells);
        if (Checked)
            grid().setChecked(row, true);
        return row;
    }

    // The tag is shifted by kContainerTagOffset so that a container and a record with the same ID
    // stay distinct. Such a row has no file name and must never lead to a download.
    void addContainer(qint64 ID)
    {
        QStringList cells(ResultsColumn::FirstUDF);
        cells[ResultsColumn::Check] = "0";
        cells[ResultsColumn::DocumentType] = "0";
        cells[ResultsColumn::ID] = QString::number(ID);
        cells[ResultsColumn::Title] = "Box";
        grid().addRow({}, ID + kContainerTagOffset, cells);
    }

    // A click on the popup's item, the row under the mouse being Row.
    void click(const QString& Item, const QModelIndex& Row)
    {
        // The node has to be set before Invoke, because the command takes its row from there. A
        // failing assertion leaves only this helper, not the calling test.
        commands().Popup.CommandNode = Row;
        ASSERT_TRUE(commands().Invoke(Item));
    }

    // Keeps the event loop running while it waits, which the replies and the loop's next steps
    // depend on. It gives false when the time runs out.
    bool waitFor(const std::function<bool()>& Done) { return QTest::qWaitFor(Done, kWait); }
    // The loop and every DocTP have ended.
    bool waitUntilIdle()
    {
        // Both conditions are needed, as the loop and a single transfer are tracked separately. It
        // is true at once when nothing has started, so call it only after the command has been
        // invoked.
        return waitFor([this] { return !retrieval().Loop.Running() && !retrieval().DocTP; });
    }
    // Lists the IDs in the order the requests arrived. MethodGetDocument carries the ID as its
    // first post parameter, the check-out and PDF requests in a header. A request without an ID
    // still adds an empty string, so the length equals the number of requests.
    QStringList requestedIDs(TKWMethod Method) const
    {
        QStringList IDs;
        for (const FakeRequest& request : server.requestsFor(Method))
            IDs << (Method == TKWMethod::MethodGetDocument ? request.postParams().value(0)
                                                           : request.header(u"ID").value_or(QString()));
        return IDs;
    }
    // Collects the names over every recorded mail, so the result is that of a single mail only
    // while just one has been composed.
    static QStringList attachedNames()
    {
        QStringList names;
        for (const mailrecorder::MailCall& call : mailrecorder::Calls()) {
            for (const QString& path : call.values("--attach"))
                names << QFileInfo(path).fileName();
        }
        return names;
    }
    // A failed request of another command on TP, and the box it gives.
    QString failureOfAnotherCommand()
    {
        // Run after a loop, this shows that errors reach the ordinary reply handling again: the
        // box must read "499 (77): ..." without the loop's download warning in front. A timeout
        // gives an empty string, which fails the caller's comparison.
        server.reply(TKWMethod::MethodDeleteRecord, FakeReply::status("HTTP/1.1 499 Refused"));
        // Counted before the request goes out, so that only a box raised by this failure ends the
        // wait.
        const qsizetype boxes = dialogs.messageTexts().size();
        window->TP->UI.Display = false;
        window->TP->Server.Method = TKWMethod::MethodDeleteRecord;
        window->TP->ID = 77;
        window->TP->GetData();
        if (!waitFor([&] { return dialogs.messageTexts().size() > boxes; }))
            return {};
        return dialogs.messageTexts().last();
    }

    FakeServer server;
    OpenRecorder opener;
    // Overrides the WT header of check-out replies; while empty, the request's own value is sent
    // back.
    QString drawerHeader;
};

// Covers the pure naming functions, without window or server. An empty result means that the name
// is refused.
TEST(DocumentTargets, AServersNameBecomesAPlainFileInsideTheWorkingFolder)
{
    const QString docs = DocsFolder();
    struct Case {
        int convention;
        const char* cell;
        QString expected;
    };
    // Convention 0 keeps the name in a folder per document, convention 1 names the file after the
    // ID and keeps only the extension, so "README" gives a bare "42". A size suffix such as " <12
    // KB>" is cut off first. Names with folder parts are refused under both conventions, with a
    // backslash as well as with a slash.
    const Case cases[] = {
        {0, "report.pdf", docs + "42/report.pdf"},
        {1, "report.pdf", docs + "42.pdf"},
        {1, "README", docs + "42"},
        {0, "report.pdf <12 KB>", docs + "42/report.pdf"},
        {0, "../x", ""},
        {1, "..\\x.pdf", ""},
        {0, "..", ""},
        {0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(ViewTarget(c.convention, 42, DocumentFileName(c.cell)), c.expected);
    }
    // Only the last suffix counts as the extension and its case is kept: "a.b.TIF" becomes
    // "7.TIF", and "a.b.pdf" becomes "a.b.7.pdf" with the ID before the suffix. A name without a
    // suffix, like "notes", gets the ID and the stamp at its end.
    EXPECT_EQ(MailTarget(123, "Budget.xls"), docs + "MailTo/123.xls");
    EXPECT_EQ(DriveTarget("/e", 7, "a.b.TIF"), "/e/Docs/7.TIF");
    EXPECT_EQ(CheckOutTarget("/d/", 7, "a.b.pdf"), "/d/a.b.7.pdf");
    EXPECT_EQ(CheckOutBackupName("/d/", 7, "notes", "1-2-2026 31500 PM"), "/d/notes.7.1-2-2026 31500 PM");
    // With the first argument true, a TIF is held back from opening even in capitals, but "tiff"
    // is not treated as the same extension.
    EXPECT_FALSE(OpenAfterDownload(true, "X.TIF"));
    EXPECT_TRUE(OpenAfterDownload(true, "X.tiff"));
    EXPECT_TRUE(OpenAfterDownload(false, "X.jpg"));
}

TEST_F(DocumentsTest, ViewAsksWhatTheRowCallsForThenDownloadsAndOpensUnlessTheInternalViewerTakesIt)
{
    const QString holdQuestion = "This document is on Hold and all modifications to the file need to be saved to a "
                                 "folder in the file manager.";
    const QString notifyQuestion = "You are about to view a file which is not intended to be modified.  If you wish to "
                                   "modify this file, it must first be checked out by you.  Click OK to view this file.";
    struct Case {
        const char* name;
        const char* file;
        const char* hold;
        bool notify;
        bool internalViewer;
        platform::Answer answer;
        QStringList questions;
        bool downloaded;
        bool opened;
    };
    // The first row would qualify for both questions, yet only the hold question is expected: it
    // takes the place of the notice. Cancel must then prevent the download as well as the opening.
    const Case cases[] = {
        {"hold row, notify on, cancelled", "a.pdf", "Audit", true, false, platform::Answer::Cancel, {holdQuestion}, false, false},
        {"notify on, OK", "a.pdf", "", true, false, platform::Answer::Ok, {notifyQuestion}, true, true},
        {"internal viewer, TIF in capitals", "X.TIF", "", false, true, platform::Answer::Ok, {}, true, false},
    };
    qint64 ID = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new ID for each case gives a new target folder, so a file left by an earlier case
        // cannot satisfy the existence check.
        ++ID;
        window->Preferences.ViewDocNotify = c.notify;
        window->Preferences.UseInternalViewer = c.internalViewer;
        const QModelIndex row = addRecord(ID, c.file, false, TypeCell(), c.hold);
        // Boxes pile up over the cases, so each case looks only at those after this count.
        // Comparing the whole remainder also catches an unexpected extra box.
        const qsizetype boxesBefore = dialogs.messageTexts().size();
        opener.opened.clear();
        // The answer has to be in place before the click that brings the question up.
        dialogs.answer(c.answer);

        click("PUMViewDocument", row);
        ASSERT_TRUE(waitUntilIdle());

        EXPECT_EQ(dialogs.messageTexts().mid(boxesBefore), c.questions);
        const QString target = DocsFolder() + QString::number(ID) + u'/' + c.file;
        EXPECT_EQ(QFileInfo::exists(target), c.downloaded);
        if (c.downloaded) {
            EXPECT_EQ(readFile(target), BytesOf(QString::number(ID)));
        }
        EXPECT_EQ(opener.opened, c.opened ? QStringList{target} : QStringList{});
    }
}

TEST_F(DocumentsTest, DocsLoopRenamesASecondFileOfTheSameNameAndRefusesANameWithFolderParts)
{
    const QString folder = makeFolder("export");
    const QModelIndex first = addRecord(11, "a.pdf", true);
    addRecord(12, "a.pdf", true);
    addRecord(13, "../x", true);

    retrieval().Loop.Start("Docs", folder, retrieval().LoopQueue("Docs", first), retrieval().LoopTotal("Docs"));
    ASSERT_TRUE(waitUntilIdle());

    // The second "a.pdf" gets its ID before the suffix, giving "a.12.pdf", instead of overwriting
    // the first. The list is sorted by name, which puts "a.12.pdf" ahead of "a.pdf".
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.12.pdf", "a.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(files().filePath("x")));
    // Document 13 is missing here: its name is refused before anything is asked of the server.
    EXPECT_EQ(requestedIDs(TKWMethod::MethodGetDocument), (QStringList{"11", "12"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"The document's file name '../x' cannot be used as the name of a file on this computer."});
    EXPECT_TRUE(opener.opened.isEmpty()) << "a loop that failed opens no folder";
    EXPECT_EQ(failureOfAnotherCommand(), "499 (77):  The server has reported an error - 'Refused'");
}

TEST_F(DocumentsTest, DriveGoesOnPastFailuresAndCountsThemWhileEMailEndsAtTheFirst)
{
    // Replaces the default reply so that document 22 alone fails, in the middle of the queue
    // rather than at its end.
    server.respond(TKWMethod::MethodGetDocument, [](const FakeRequest& Request) {
        if (Request.postParams().value(0) == u"22")
            return FakeReply::status("HTTP/1.1 499 Missing File");
        return FakeReply::ok(BytesOf(Request.postParams().value(0)));
    });
    // No row is checked, so Drive takes them all. The container and the record without a file name
    // are left out silently: they cause no request and do not count among the failures, which is
    // why the message speaks of 1.
    const QModelIndex first = addRecord(21, "a.pdf");
    addContainer(5);
    addRecord(22, "b.pdf");
    addRecord(23, "");
    addRecord(24, "d.txt");
    const QString folder = makeFolder("drive");

    retrieval().Loop.Start("Drive", folder, retrieval().LoopQueue("Drive", first), retrieval().LoopTotal("Drive"));
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(requestedIDs(TKWMethod::MethodGetDocument), (QStringList{"21", "22", "24"}));
    EXPECT_EQ(QDir(folder + "/Docs").entryList(QDir::Files), (QStringList{"21.pdf", "24.txt"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QStringLiteral("Export generated at '%1', but 1 document(s) could not be downloaded and are "
                                         "missing from it.")
                              .arg(folder)});
    EXPECT_TRUE(retrieval().Loop.DownloadMode.isEmpty());

    // E-mail: the first failure ends the loop with the download warning, and no mail is composed.
    addRecord(26, "f.pdf");
    // With two rows checked, the checked ones are mailed and the focused row 21 is not.
    grid().setChecked(grid().find(22), true);
    grid().setChecked(grid().find(26), true);
    click("PUMEmailUsingDMSFilenames", first);
    ASSERT_TRUE(waitUntilIdle());
    // Skips the three requests of the Drive loop. Document 26 was queued too, but is never asked
    // for after 22 has failed.
    EXPECT_EQ(requestedIDs(TKWMethod::MethodGetDocument).mid(3), QStringList{"22"});
    EXPECT_EQ(dialogs.messageTexts().last(), "An error occurred while attempting to download the requested document - "
                                             "499 (22):  The server has reported an error - 'Missing File'");
    EXPECT_TRUE(mailrecorder::Calls().isEmpty());
    EXPECT_EQ(failureOfAnotherCommand(), "499 (77):  The server has reported an error - 'Refused'");
}

TEST_F(DocumentsTest, ALoopKeepsItsQueueThroughARefreshAndEndsVisiblyForAnotherCommand)
{
    // The gates hold replies back until opened, so the test decides what happens during a
    // transfer. The lambda captures copies, and opening the originals must release them. IDs below
    // 34 belong to the first loop, the others to the second.
    const FakeGate firstLoop, secondLoop;
    server.respond(TKWMethod::MethodGetDocument, [firstLoop, secondLoop](const FakeRequest& Request) {
        const QString ID = Request.postParams().value(0);
        return FakeReply::ok(BytesOf(ID)).heldUntil(ID.toInt() < 34 ? firstLoop : secondLoop);
    });
    const QModelIndex first = addRecord(31, "a.pdf", true);
    addRecord(32, "b.pdf", true);
    addRecord(33, "c.pdf", true);

    click("PUMEmailUsingDMSFilenames", first);
    ASSERT_TRUE(waitFor([&] { return !server.requestsFor(TKWMethod::MethodGetDocument).isEmpty(); }));
    grid().clear();  // a refresh: the rows are gone and come again later
    firstLoop.open();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(requestedIDs(TKWMethod::MethodGetDocument), (QStringList{"31", "32", "33"}));
    // The names come from the queue taken at the start, since the grid has been empty from the
    // first transfer on.
    EXPECT_EQ(attachedNames(), (QStringList{"a.pdf", "b.pdf", "c.pdf"}));

    // Another command on TP ends the next loop first, visibly; its failure is then the reply
    // handler's.
    const QModelIndex again = addRecord(34, "d.pdf", true);
    addRecord(35, "e.pdf", true);
    click("PUMEmailUsingDMSFilenames", again);
    ASSERT_TRUE(waitFor([&] { return server.requestsFor(TKWMethod::MethodGetDocument).size() == 4; }));
    server.reply(TKWMethod::MethodDeleteDocumentContents, FakeReply::ok(""));
    dialogs.answer(platform::Answer::Yes);
    // The delete command needs the row as the current one too, not just as the popup's node.
    window->FTV->setCurrentIndex(again);
    click("PUMDocumentContentsDelete", again);
    // Checked without waiting: the loop must have ended by the time the click returns. The reply
    // for 34 is still held, hence "0 of 2" in the message.
    EXPECT_FALSE(retrieval().Loop.Running());
    EXPECT_TRUE(dialogs.messageTexts().contains(
        "The download of documents was stopped after 0 of 2, because another command was started."));
    // Releases the late reply for 34 only now, to show that it cannot revive the stopped loop.
    secondLoop.open();
    ASSERT_TRUE(waitFor([&] { return !server.requestsFor(TKWMethod::MethodDeleteDocumentContents).isEmpty(); }));
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(failureOfAnotherCommand(), "499 (77):  The server has reported an error - 'Refused'");
    // The four are 31, 32, 33 and 34; 35 was never requested. The one mail is the first loop's.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetDocument).size(), 4);
    EXPECT_EQ(mailrecorder::Calls().size(), 1);
}

TEST_F(DocumentsTest, ACancelInTheTransferWindowEndsTheLoopQuietlyAndFreesTheMainComponent)
{
    // Holds the first reply, so that the cancel is certain to fall in the middle of a transfer.
    const FakeGate fetched;
    server.respond(TKWMethod::MethodGetDocument, [fetched](const FakeRequest& Request) {
        return FakeReply::ok(BytesOf(Request.postParams().value(0))).heldUntil(fetched);
    });
    const QModelIndex first = addRecord(41, "a.pdf", true);
    addRecord(42, "b.pdf", true);
    const QString folder = makeFolder("docs");
    const qsizetype boxes = dialogs.messageTexts().size();
    int finished = 0;
    retrieval().Loop.Start("Drive", folder, retrieval().LoopQueue("Drive", first), retrieval().LoopTotal("Drive"),
                           [&finished](int) { ++finished; });
    ASSERT_TRUE(waitFor([&] { return !server.requestsFor(TKWMethod::MethodGetDocument).isEmpty(); }));

    window->TP->TransferWindow()->findChild<QPushButton*>("CancelBtn")->click();
    fetched.open();
    // The loop's end alone is not enough: the requests must settle as well before one can say that
    // no second document was asked for.
    ASSERT_TRUE(waitFor([&] { return !retrieval().Loop.Running(); }));
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(requestedIDs(TKWMethod::MethodGetDocument), QStringList{"41"});
    EXPECT_EQ(finished, 0) << "a cancelled loop runs no end step";
    EXPECT_EQ(dialogs.messageTexts().size(), boxes) << "the user cancelled and is told nothing more";
    EXPECT_TRUE(retrieval().Loop.DownloadMode.isEmpty());
    // A handler left here would route a later command's cancel to a loop that has already ended.
    EXPECT_FALSE(window->TP->OnCancelled);
    EXPECT_EQ(failureOfAnotherCommand(), "499 (77):  The server has reported an error - 'Refused'");

    // The next loop starts and ends as any other.
    const QModelIndex again = addRecord(43, "c.pdf");
    retrieval().Loop.Start("Docs", folder, retrieval().LoopQueue("Docs", again), 1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(QFileInfo::exists(folder + "/c.pdf"));
    // A Docs loop that succeeds opens its folder, and this is the only opening recorded: the
    // cancelled loop added none.
    EXPECT_EQ(opener.opened, QStringList{folder});
}

TEST_F(DocumentsTest, EMailAttachesTheChosenDocumentsUnderTheirNames)
{
    struct Case {
        const char* name;
        QList<int> checked;  // of the rows 41 (focused), 42, 43, 44 (no document), 45
        bool typedNames;
        QStringList downloaded;
        QStringList attached;
    };
    // A single check does not count as a selection: with just 43 checked, the focused row 41 is
    // mailed. From two checks on, the checked rows go and the focused one stays out unless checked
    // itself. Row 44 has no file and drops out.
    const Case cases[] = {
        {"none checked", {}, false, {"41"}, {"Budget.xls"}},
        {"one checked below the focused row", {43}, false, {"41"}, {"Budget.xls"}},
        {"three checked and one without a document", {42, 43, 44, 45}, false, {"42", "43", "45"},
         {"b.pdf", "c.txt", "e.doc"}},
        {"typed names", {42, 43}, true, {"42", "43"}, {"Minutes.pdf", "Notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid().clear();
        const qsizetype requestsBefore = server.requestsFor(TKWMethod::MethodGetDocument).size();
        const QModelIndex focused = addRecord(41, "Budget.xls");
        addRecord(42, "b.pdf");
        addRecord(43, "c.txt");
        addRecord(44, "");
        addRecord(45, "e.doc");
        for (const int ID : c.checked)
            grid().setChecked(grid().find(ID), true);
        if (c.typedNames) {
            // One name per document, in queue order. The document's own extension wins: "Minutes"
            // becomes "Minutes.pdf", and "Notes.doc" for c.txt becomes "Notes.txt".
            dialogs.enterText("Minutes");
            dialogs.enterText("Notes.doc");
        }
        const qsizetype before = mailrecorder::Calls().size();

        click(c.typedNames ? "PUMEmailUsingUserDefinedFilenames" : "PUMEmailUsingDMSFilenames", focused);
        // The mail is composed after the last download, so waiting for it covers the transfers
        // too.
        ASSERT_TRUE(waitFor([&] { return mailrecorder::Calls().size() > before; }));
        ASSERT_TRUE(waitUntilIdle());

        EXPECT_EQ(requestedIDs(TKWMethod::MethodGetDocument).mid(requestsBefore), c.downloaded);
        const QStringList attachments = mailrecorder::Calls().last().values("--attach");
        QStringList names;
        for (const QString& path : attachments)
            names << QFileInfo(path).fileName();
        EXPECT_EQ(names, c.attached);
        // The downloaded file is named by ID, the attachment by its chosen name: document 41 is
        // kept as MailTo/41.xls and attached as "Budget.xls".
        EXPECT_EQ(window->Features().Email().MailAttachmentPaths.first(),
                  DocsFolder() + "MailTo/" + c.downloaded.first() + u'.' + QFileInfo(c.attached.first()).suffix());
    }
}

TEST_F(DocumentsTest, AMailThatCannotBeComposedIsTold)
{
    ASSERT_TRUE(mailrecorder::UseMailProgram(filePath("no-such-mail-program")));
    const QModelIndex row = addRecord(51, "a.pdf");

    click("PUMEmailUsingDMSFilenames", row);
    // No mail will ever be recorded here, so the box is what ends the wait.
    ASSERT_TRUE(waitFor([&] { return !dialogs.messageTexts().isEmpty(); }));

    const QString box = dialogs.messageTexts().constFirst();
    EXPECT_TRUE(box.startsWith("The documents could not be handed to the mail program.  ")) << box.toStdString();
    EXPECT_TRUE(box.contains("no-such-mail-program")) << box.toStdString();
    EXPECT_TRUE(box.endsWith("\n\nThe mail, to pass on by hand:\n\nAttach: "
                             + window->Features().Email().MailAttachmentPaths.first() + " as a.pdf"))
        << "the user can attach the downloaded file by hand: " << box.toStdString();
}

TEST_F(DocumentsTest, CheckOutFillsTheDrawerUnchecksTheRowsAndBacksUpAnEarlierCopy)
{
    const QString drawer = CheckOutTrays.Items[0].Dir;
    // Three checked, one of them checked out by someone: two arrive, none opens.
    const QModelIndex first = addRecord(61, "a.pdf", true);
    addRecord(62, "b.pdf", true, TypeCell("bob"));
    addRecord(63, "c.pdf", true);
    QMenu& menu = *window->Features().Popup->Submenu("PUMCheckOut");
    // The submenu gets its entries on this signal. The menu is never shown in the test, so the
    // signal is sent by hand before the actions are read.
    Q_EMIT menu.aboutToShow();
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "...to Check-Out Drawer 'Work'");
    menu.actions()[0]->trigger();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(requestedIDs(TKWMethod::MethodCheckOutDocument), (QStringList{"61", "63"}));
    // Drawer numbers in requests start at 1, so "WT: 1" means CheckOutTrays.Items[0].
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCheckOutDocument)[1].callerHeaderLines(),
              (QStringList{"ID: 63", "WT: 1"}));
    EXPECT_EQ(QDir(drawer).entryList(QDir::Files), (QStringList{"a.61.pdf", "c.63.pdf"}));
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_EQ(CheckOutTrays.Items[0].Docs.size(), 2);
    EXPECT_EQ(CheckOutTrays.Items[0].Docs[1].MDTUDF, "S-63");
    // The drawer keeps the type's ID and name; the results row also learns who has it.
    EXPECT_EQ(CheckOutTrays.Items[0].Docs[1].DT, QStringLiteral("3\x01\"Memo\""));
    EXPECT_EQ(DocTypeName(CheckOutTrays.Items[0].Docs[1].DT), "Memo");
    // The row held by bob was skipped and keeps its check mark; 61 and 63 lost theirs on arrival.
    EXPECT_EQ(grid().checkCounts().records, 1);
    EXPECT_EQ(grid().cell(grid().find(61), ResultsColumn::DocumentType), TypeCell("ann"));

    // One, the focused row: it opens. A second check-out into the drawer keeps the earlier copy
    // under a stamped name.
    grid().setChecked(grid().find(62), false);
    dialogs.answer(platform::Answer::Yes);
    click("PUMCheckOutWT1", first);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(opener.opened, QStringList{drawer + "a.61.pdf"});
    const QStringList copies = QDir(drawer).entryList({"a.61*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 2) << copies.join(", ").toStdString();
    // The stamped copy sorts first, as the digits of the stamp come before the "p" of "pdf". Its
    // time is written without colons, as in the "31500 PM" form of CheckOutBackupName.
    EXPECT_TRUE(copies[0].startsWith("a.61.") && copies[0].endsWith(".pdf") && copies[0] != "a.61.pdf"
                && !copies[0].contains(u':'))
        << copies[0].toStdString();
    EXPECT_TRUE(dialogs.messageTexts().last().startsWith("The file '" + drawer + "a.61.pdf' already exists."));

    // A drawer number the server makes up ends the chain with a message.
    drawerHeader = "9";
    addRecord(64, "d.pdf", true);
    addRecord(65, "e.pdf", true);
    window->Features().CheckOut().PUMCheckOutWTClick(1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(dialogs.messageTexts().last(),
              "The server put the document into check-out drawer '9', which does not exist here.");
    // The earlier requests were 61, 63 and 61 again, so mid(3) begins with this chain. Document 65
    // is not asked for once the drawer of 64 proves unknown.
    EXPECT_EQ(requestedIDs(TKWMethod::MethodCheckOutDocument).mid(3), QStringList{"64"});
    EXPECT_TRUE(CheckOutTrays.Items[0].Docs.size() == 3);
}

TEST_F(DocumentsTest, ADoubleClickChecksOutIntoThePreferredDrawerFoundByItsPreferenceText)
{
    CurrentProfile.ModifyDocument = true;
    // Placing the deleted drawer first moves "Work" to number 2. Deleted drawers keep their place
    // in the numbering, so a drawer found by name must still be sent with its full position.
    CheckOutTrays.Items.prepend(TKWTray{"Old", makeFolder("old") + u'/', true, {}});
    const QModelIndex row = addRecord(81, "a.pdf");
    window->FTV->setCurrentIndex(row);
    window->Preferences.DefaultDocumentRetrievalBehavior = 1;

    window->Preferences.DefaultDocumentRetrievalBehaviorWT = "Check-Out to Check-Out Drawer 'Old'";
    window->Search().Behaviour.DblClick(row);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"The Check-Out Drawer assigned to the Default Document Retrieval Behavior preference no longer "
                          "exists.  A new Check-Out Drawer must be assigned or the preference must be set to 'View "
                          "Document'."});

    window->Preferences.DefaultDocumentRetrievalBehaviorWT = "Check-Out to Check-Out Drawer 'Work'";
    window->Search().Behaviour.DblClick(row);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(window->Features().CheckOut().RetrievalDrawerIndex, 2);
    // The very first check-out request is the one for "Work", so the refused double click before
    // it sent nothing. "WT: 2" and Items[1] are the same drawer, counted from 1 and from 0.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCheckOutDocument).value(0).callerHeaderLines(),
              (QStringList{"ID: 81", "WT: 2"}));
    EXPECT_EQ(CheckOutTrays.Items[1].Docs.size(), 1);
}

TEST_F(DocumentsTest, PDFTrayTakesDocumentsCheckedOutBySomeoneAndNoTrayMeansADisabledItem)
{
    addRecord(71, "a.pdf", true);
    addRecord(72, "b.doc", true, TypeCell("bob"));
    QMenu& menu = *window->Features().Popup->Submenu("PUMPDFTrays");
    Q_EMIT menu.aboutToShow();
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "...'Default'");
    menu.actions()[0]->trigger();
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(requestedIDs(TKWMethod::MethodGetPDFDocument), (QStringList{"71", "72"}));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetPDFDocument)[0].callerHeaderLines(),
              (QStringList{"ID: 71", "PDFT: 1"}));
    // The files on disk are named after the rows' own file names, whereas ShownName comes from the
    // reply's Filename header, which is "f.pdf" for both.
    EXPECT_EQ(QDir(PDFTrays.Items[0].Dir).entryList(QDir::Files), (QStringList{"a.pdf", "b.doc"}));
    ASSERT_EQ(PDFTrays.Items[0].Docs.size(), 2);
    EXPECT_EQ(PDFTrays.Items[0].Docs[0].Bookmark, "Memo");
    EXPECT_EQ(PDFTrays.Items[0].Docs[0].ShownName, "f.pdf");
    // The tray's file holds what arrived once the last document is there.
    QFile trayFile(PDFTrays.Dir + "Default.svpdft");
    ASSERT_TRUE(trayFile.open(QIODevice::ReadOnly));
    // The tray's folder is on the first line, followed by a line for each document, all ended by a
    // carriage return and line feed.
    EXPECT_EQ(QString::fromLatin1(trayFile.readAll()),
              PDFTrays.Items[0].Dir + "\r\nf.pdf,Memo,f.pdf\r\nf.pdf,Memo,f.pdf\r\n");
    EXPECT_EQ(grid().checkCounts().records, 0);
    EXPECT_TRUE(opener.opened.isEmpty());

    // The two lists are made unusable in different ways, one by marking its only tray as deleted
    // and one by emptying it. Both must lead to the same single disabled entry.
    PDFTrays.Items[0].Deleted = true;
    CheckOutTrays.Items.clear();
    for (const bool drawers : {true, false}) {
        QMenu none;
        if (drawers)
            window->Features().CheckOut().PUMCheckOutClick(none);
        else
            window->Features().CheckOut().PUMPDFTraysClick(none);
        ASSERT_EQ(none.actions().size(), 1);
        EXPECT_EQ(none.actions()[0]->text(), drawers ? "...to Default Check-Out Drawer" : "...to Default PDF Tray");
        EXPECT_FALSE(none.actions()[0]->isEnabled());
    }
}

}  // namespace
