/*
 * Runs the commands of the students' records window against a fake server and checks the requests,
 * downloaded files, message boxes and row marks that follow. The fixture loads sample records and
 * waits for them; a test then focuses or checks rows and calls a command, with checked rows taking
 * precedence over the focused one. Where a command opens a further window, the step that answers
 * it is registered beforehand with WhenReady or WhenGridLoaded, since the command may not return
 * until that window closes. Replies arrive through the event loop, so results are waited for, and
 * several tests let the requests settle before they conclude that nothing more was sent.
 */
#include "RWFsFrm.h"
#include "RavelbookCatFrm.h"
#include "RavelbookDownload.h"
#include "SVMDTRecs.h"
#include "SVMDTRecsCommands.h"
#include "SVMDTRecsUI.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "LogCatcher.h"
#include "ModalWindows.h"
#include "OpenRecorder.h"
#include "RequestsSettled.h"
#include "SVDTs.h"
#include "SVGuest.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SampleMDTRecords.h"
#include "SampleRavelbooks.h"
#include "ClientTest.h"
#include "TreeGridView.h"
#include "WindowMessages.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Milliseconds, and an upper bound: the waits end as soon as their condition holds, so a passing
// test does not take this long.
constexpr auto kWait = 20000;
const QString kClientKey = QStringLiteral("Software\\Tolvaine\\Tutorvale");

// The students' records window as the main window shows it, with the Ravelbooks of the sample
// session, the one Ravelbooks-by-category window of the program and a documents folder of the
// test's own.
class MDTRecordCommandsTest : public ClientTest {
protected:
    // The order counts: the server gets its sample replies and the component its connection before
    // Show, because the list is requested from there on.
    void SetUp() override
    {
        ClientTest::SetUp();
        CurrentProfile.MDTName = QStringLiteral("Student");
        // Both are on so that the complete menu shows; the first test turns them off to see what
        // remains.
        CurrentProfile.Ravelbind = CurrentProfile.PortalManagement = true;
        CurrentProfile.Host = QStringLiteral("127.0.0.1");
        CurrentProfile.DB = QStringLiteral("Records");
        ServeSampleMDTRecords(server);
        ServeSampleRavelbooks(server);

        documents = makeDocumentsFolder();

        owner = std::make_unique<QWidget>();
        // Owned by the owner widget, so the fixture keeps a plain pointer and must not delete it.
        records = new TSVMDTRecs(owner.get());
        records->MDTName = QStringLiteral("Student");
        records->UI.Settings.RegKeyPath = kClientKey + QStringLiteral("\\MainFrm\\MDTRecs");
        records->Ravelbooks = ReadCommaText(SampleRavelbookRows());
        records->TP->Server.Server = QStringLiteral("127.0.0.1");
        records->TP->Server.Port = server.port();
        records->TP->Login = {QStringLiteral("Records"), QStringLiteral("ann"), QStringLiteral("secret"), true};
        categories = std::make_unique<TRavelbookCatFrm>();
        // Copies the connection just filled in above, so it has to come after the server and login
        // are set.
        CopyConnection(*records->TP, *categories->TP);
        // The commands find the category window through this global, which here points at the
        // fixture's own window.
        RavelbookCatFrm = categories.get();
        // Takes the place of the print dialog: it notes the title and returns no device, which
        // counts as the user cancelling.
        commands().ChoosePrinter = [this](const QString& Title) -> std::unique_ptr<TPrintDevice> {
            printDialogs.append(Title);
            return nullptr;
        };

        records->Show(nullptr, false, false, false);
        list().ViewAllBtnClick();
        // Waits for the finished listing, since focus and check need rows that exist. GoogleTest
        // skips the test body when an ASSERT fails in SetUp, so no test runs on an empty list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().StatusLbl->text().contains("Returned in"); }, kWait));
    }

    void TearDown() override
    {
        // Destroys the records window and its commands first, while the category window they can
        // reach is still there.
        owner.reset();
        categories.reset();
        ClientTest::TearDown();
    }

    TSVMDTRecsUIFrm& list() { return *records->Form(); }
    TSVMDTRecsCommands& commands() { return *records->Form()->Commands; }
    TreeGridModel& grid() { return *records->Items->grid(); }
    // Looks the row up afresh on each call, because a model index kept from earlier may no longer
    // be valid after the grid has changed or been reloaded.
    QModelIndex row(qint64 ID) { return grid().find(ID); }

    // Makes the row current without checking it. The commands fall back to it when no row is
    // checked.
    void focus(qint64 ID) { records->Items->setCurrentIndex(row(ID)); }
    // Adds to the rows already checked: check({1001}) followed by check({1002, 1005}) leaves
    // three. Rows have to be unchecked one by one with setChecked.
    void check(const QList<qint64>& IDs)
    {
        for (qint64 id : IDs)
            grid().setChecked(row(id), true);
    }

    // Returns the request numbered Count for that method, counted from 1: with Count 2 it waits
    // for two and returns the one at index 1.
    FakeRequest waitFor(TKWMethod Method, qsizetype Count = 1)
    {
        // ASSERT_TRUE leaves its function with a plain return, which one that returns a
        // FakeRequest does not allow, so it sits in a lambda. After a timeout the failure is
        // recorded and value() below gives a default request if there is none.
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() >= Count; }, kWait)); }();
        return server.requestsFor(Method).value(Count - 1);
    }

    // The Ravelbook item of that caption in "Merge to Ravelbook" or "Copy Job...".
    QAction* ravelbookItem(const QString& Caption)
    {
        // The merge menu is searched first, so it would win if both held the same caption. The
        // caption must match in full, with its leading dots.
        for (QMenu* menu : {list().PUMMergetoRavelbook, list().PUMCopyJob}) {
            for (QAction* item : menu->actions()) {
                if (item->text() == Caption)
                    return item;
            }
        }
        return nullptr;
    }

    // Builds the path and does not look whether the file exists.
    QString downloaded(const QString& Folder, const QString& Name) const
    {
        return QDir(documents).filePath(Folder + u'/' + Name);
    }

    FakeServer server;
    QString documents;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<TRavelbookCatFrm> categories;
    TSVMDTRecs* records = nullptr;
    QStringList printDialogs;
    OpenRecorder opened;

private:
};

// ---- The items ----

TEST_F(MDTRecordCommandsTest, TheItemsNameTheChosenRecordsAndFollowTheRightsAndTheEdition)
{
    // PUMPopup has to run first, as it sets the captions and the visibility for the current
    // choice. Hidden items are left out, so one comparison covers both.
    const auto captions = [&] {
        list().PUMPopup();
        QStringList shown;
        for (QAction* item : {list().PUMSourceDocuments, list().PUMPrintBarcodes, list().PUMExecuteRecordWorkflow,
                              list().PUMAssignExistingGuest, list().PUMAssignNewGuest,
                              list().PUMMergetoRavelbook->menuAction(), list().PUMCopyJob->menuAction()}) {
            if (item->isVisible())
                shown.append(item->text());
        }
        return shown;
    };
    EXPECT_EQ(captions(), QStringList{}) << "nothing is chosen before a row is focused or checked";

    // With no row checked, the focused one is named by its number.
    focus(1003);
    EXPECT_EQ(captions(), (QStringList{"Source Documents of Record #1003", "&Print Barcodes for Record #1003",
                                       "Execute Record Workflow for Record #1003", "Assign Existing Guest to Record #1003",
                                       "Assign New Guest to Record #1003", "Merge to Ravelbook", "Copy Job..."}));
    // Record 1003 keeps the focus, but one checked row is enough for the captions to change from a
    // number to a count.
    check({1001});
    EXPECT_EQ(captions().mid(0, 3), (QStringList{"Source Documents of 1 Selected Record",
                                                 "&Print Barcodes for 1 Selected Record",
                                                 "Execute Record Workflow for 1 Selected Record"}));
    // Joins the row checked before, so the count becomes 3 and the noun plural.
    check({1002, 1005});
    EXPECT_EQ(captions().value(0), "Source Documents of 3 Selected Records");

    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quillby"));
    // Without these two rights, and under another application name, the barcode, guest and
    // Ravelbook items go; the other two remain. The test changes them together, so it does not
    // tell which of them hides which item.
    CurrentProfile.Ravelbind = CurrentProfile.PortalManagement = false;
    EXPECT_EQ(captions(), (QStringList{"Source Documents of 3 Selected Records",
                                       "Execute Record Workflow for 3 Selected Records"}));

    // The session's Ravelbooks, plain ones and copy jobs apart, after "Categories".
    const auto texts = [](QMenu* menu) {
        QStringList all;
        for (QAction* item : menu->actions())
            all.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        return all;
    };
    EXPECT_EQ(texts(list().PUMMergetoRavelbook), (QStringList{"Categories", "-", "...Transcripts", "...Admission Packet"}));
    EXPECT_EQ(texts(list().PUMCopyJob), (QStringList{"Categories", "-", "...Registrar Copy", "...Network Archive"}));
}

// ---- Source documents ----

TEST_F(MDTRecordCommandsTest, SourceDocumentsHandsTheCheckedRecordsToTheMainWindowAndCloses)
{
    // Plays the main window: it listens under a name of its own, and the registry value written
    // below is how the command finds it.
    platform::WindowMessageEndpoint mainWindow;
    ASSERT_TRUE(mainWindow.listen(QStringLiteral("Tutorvale-client")));
    QList<platform::WindowMessage> received;
    mainWindow.OnMessage = [&](const platform::WindowMessage& Message) { received.append(Message); };
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kClientKey + QStringLiteral("\\ShellEx"),
                         QStringLiteral("ClientHwnd"), mainWindow.endpointName());

    check({1001, 1003, 1005});
    // Focuses a row that is not checked. Since 1006 does not turn up in the list handed over, the
    // checked rows alone count.
    focus(1006);
    list().PUMPopup();
    list().PUMSourceDocuments->trigger();

    // The same list goes two ways, into the registry and into the message, and both must agree.
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kClientKey, QStringLiteral("SourceDocsMDTID")),
              "1001,1003,1005");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, kWait));
    EXPECT_EQ(received.first().message, 1033u);
    EXPECT_EQ(received.first().values.value(QStringLiteral("SourceDocsMDTID")), "1001,1003,1005");
    EXPECT_FALSE(list().isVisible());

    // Without a published main window the records are still written and nothing is sent.
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kClientKey + QStringLiteral("\\ShellEx"),
                         QStringLiteral("ClientHwnd"), QStringLiteral("0"));
    // The command has closed the window, so it is shown again. The checks are then taken off one
    // by one, because a checked row would win over the focused 1002.
    records->Show(nullptr, false, false, false);
    grid().setChecked(row(1001), false);
    grid().setChecked(row(1003), false);
    grid().setChecked(row(1005), false);
    focus(1002);
    // Has to be in place before the command runs, or the line it waits for would be missed.
    LogCatcher log("stavlin.client.mdtrecs.commands");
    commands().PUMSourceDocsClick();
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kClientKey, QStringLiteral("SourceDocsMDTID")),
              "1002");
    // A message sent would travel over a local socket that no later event is ordered after, so no
    // wait could show it never came: the command's own word that it sent none is what tells.
    EXPECT_TRUE(log.texts().join(u'\n').contains(QLatin1String("No main window is published")))
        << log.texts().join(u'\n').toStdString();
    EXPECT_EQ(received.size(), 1);
}

// ---- Barcodes ----

TEST_F(MDTRecordCommandsTest, PrintBarcodesAsksForTheCheckedRecordsDataOfTheCheckedTypes)
{
    // Nested comma text: each inner list is one document type, starting with its ID, and the outer
    // list joins them. ID 6 is the one checked below and sent on.
    server.reply(TKWMethod::MethodEnumDTsByClassification,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"5", "Invoice", "INV"}),
                                               WriteCommaText({"6", "Transcript", "TR"})})));
    check({1001, 1002});
    // Registered before the command, because the command opens the window and this step has to
    // check a type and close it.
    WhenGridLoaded(QStringLiteral("SVDTsUIFrm"), [](QWidget& window, TreeGridView& types) {
        types.grid()->setChecked(FindDTRow(*types.grid(), {TSVDTRowKind::DocumentType, 6}), true);
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    commands().PUMPrintBarcodesClick();

    const FakeRequest sent = waitFor(TKWMethod::MethodTutorvale_GetCoverSheetData);
    // The two choices travel apart: the records in the MDTID header, the document type as the
    // request's parameter.
    EXPECT_EQ(sent.header(u"MDTID").value_or(""), "1001,1002");
    EXPECT_EQ(sent.postParams(), QStringList{"6"});
    EXPECT_EQ(list().TP->UI.Parent.ActiveMsg, "Requesting Barcode Data for 2 Selected Records - Waiting on Reply...");
    // The reply goes to the printer the user picks; cancelling the print dialog prints nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printDialogs.isEmpty(); }, kWait));
    EXPECT_EQ(printDialogs, QStringList{"Print Barcodes"});
}

// ---- Record workflows ----

TEST_F(MDTRecordCommandsTest, AWorkflowChosenRunsOnTheFocusedRecord)
{
    focus(1004);
    // The chooser exists before its list has arrived, so the step also waits for both sample
    // workflows before it looks for number 32.
    WhenReady([&] { return commands().RWFs && commands().RWFs->FTV->grid()->rowCount() == 2; }, [&] {
        TRWFsFrm& chooser = *commands().RWFs;
        EXPECT_EQ(chooser.windowTitle(), "Record Workflows");
        chooser.FTV->setCurrentIndex(chooser.FTV->grid()->find(32));
        chooser.OKBtn->click();
    });
    commands().PUMExecuteRecordWorkflowClick();

    const FakeRequest executed = waitFor(TKWMethod::MethodExecuteRWF);
    // The workflow's ID comes first, then the record's.
    EXPECT_EQ(executed.postParams(), (QStringList{"32", "1004"}));
    EXPECT_TRUE(executed.callerHeaderLines().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Record Workflows executed successfully"});
    // The chooser is gone once the command is done, so a later check of RWFs does not see an old
    // window.
    EXPECT_FALSE(commands().RWFs);
}

TEST_F(MDTRecordCommandsTest, WithoutWorkflowsTheChooserStaysEmptyAndOKSendsNothing)
{
    // A body of just the byte 1 stands for a list without entries: the chooser's grid ends up with
    // no rows.
    server.reply(TKWMethod::MethodEnumRWFs, FakeReply::ok(QByteArray("\x01")));
    check({1001, 1002});
    // An empty grid alone would not do as the condition, as it is empty before the reply too. The
    // request must have been made and the status line must have stopped waiting.
    WhenReady([&] { return commands().RWFs && server.requestsFor(TKWMethod::MethodEnumRWFs).size() == 1
                           && !list().StatusLbl->text().contains("Waiting"); },
              [&] {
                  EXPECT_EQ(commands().RWFs->FTV->grid()->rowCount(), 0);
                  commands().RWFs->OKBtn->click();
              });
    commands().PUMExecuteRecordWorkflowClick();
    // Lets late requests arrive before the count, so that an empty list means the command sent
    // none.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodExecuteRWF).isEmpty());
}

// ---- Guests ----

TEST_F(MDTRecordCommandsTest, AnExistingGuestAssignedMarksTheRecordsRow)
{
    focus(1003);
    // Picks the guest by making it current and closes the window by its button; the choice is read
    // from the focused row, with nothing checked.
    WhenGridLoaded(QStringLiteral("SVGuestsUIFrm"), [](QWidget& window, TreeGridView& guests) {
        guests.setCurrentIndex(guests.grid()->find(4));
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    commands().PUMAssignGuestClick();

    const FakeRequest listed = waitFor(TKWMethod::MethodEnumGuests);
    EXPECT_EQ(listed.header(u"ExistingGuests").value_or("missing"), "");
    // The guest's ID goes first, the record's second.
    EXPECT_EQ(waitFor(TKWMethod::MethodAddGuestMDTAssociation).postParams(), (QStringList{"4", "1003"}));
    // The row is marked in the grid already loaded, after the server's reply: image 1, and bold
    // text in column 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().row(row(1003)).imageIndex == 1; }, kWait));
    EXPECT_TRUE(grid().cellStyle(grid().index(row(1003).row(), 2)).bold);
}

TEST_F(MDTRecordCommandsTest, ANewGuestCreatedMarksTheFocusedRow)
{
    focus(1005);
    // Waits for the fields' request as well as the window. Rejected any sooner, the window might
    // go before it had asked for what the test checks below.
    WhenReady(
        [&] {
            return VisibleWindow(QStringLiteral("SVGuestUIFrm")) != nullptr
                && !server.requestsFor(TKWMethod::MethodGetGuestMDTUDFs).isEmpty();
        },
        [] { VisibleWindow<QDialog>(QStringLiteral("SVGuestUIFrm"))->reject(); });
    commands().PUMAssignNewGuestClick();
    TSVGuest* guest = commands().Guest();
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->UI.Caption, "Create Guest");
    EXPECT_EQ(guest->UI.Settings.RegKeyPath, kClientKey + QStringLiteral("\\SVMDTRecsUIFrm\\Guest"));
    EXPECT_EQ(waitFor(TKWMethod::MethodGetGuestMDTUDFs).postParams(), QStringList{"1005"});

    // Calls the guest's completion by hand, first as a modification and then as a creation. The
    // order matters: the row has to be seen unmarked after the first call, since the second marks
    // it.
    guest->OnComplete(QString(), {}, 41, TSVAction::ActionModify);
    EXPECT_EQ(grid().row(row(1005)).imageIndex, 0);
    guest->OnComplete(QString(), {}, 41, TSVAction::ActionCreate);
    EXPECT_EQ(grid().row(row(1005)).imageIndex, 1);
}

// ---- Ravelbooks ----

TEST_F(MDTRecordCommandsTest, AMergeDownloadsEveryFileIntoTheSessionsFolderAndOpensItOnce)
{
    check({1001, 1002});
    ravelbookItem(QStringLiteral("...Transcripts"))->trigger();
    // Read straight after the trigger, before the reply replaces it with the download messages.
    EXPECT_EQ(list().TP->UI.Parent.ActiveMsg, "Requesting Ravelbind for 2 Students - Waiting On Reply...");
    const FakeRequest merge = waitFor(TKWMethod::MethodMergeToRavelbook);
    EXPECT_EQ(merge.header(u"ID").value_or(""), "7");
    EXPECT_EQ(merge.header(u"MDTIDs").value_or(""), "1001,1002");

    // The folder is opened after the last download, so this one wait covers the merge and both
    // files.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.opened.isEmpty(); }, kWait));
    // The last two parts are the session's host and database as set in SetUp, which keeps the
    // files of different servers and databases apart.
    const QString folder = QStringLiteral("Tutorvale/Ravelbook/127.0.0.1/Records");
    EXPECT_EQ(opened.opened, QStringList{QDir(documents).filePath(folder)});
    const QList<FakeRequest> downloads = server.requestsFor(TKWMethod::MethodDownloadRavelbook);
    ASSERT_EQ(downloads.size(), 2);
    for (const FakeRequest& download : downloads) {
        EXPECT_EQ(download.header(u"SessionID").value_or(""), "RB-1");
        // 0 for a plain Ravelbook; the copy job test expects 1 in the same header.
        EXPECT_EQ(download.header(u"CopyJob").value_or(""), "0");
    }
    EXPECT_EQ(downloads.at(1).header(u"Filename").value_or(""), "Student_Transcripts-1002.pdf");
    EXPECT_TRUE(QFile::exists(downloaded(folder, QStringLiteral("Student_Transcripts-1001.pdf"))));
    EXPECT_TRUE(readFile(downloaded(folder, QStringLiteral("Student_Transcripts-1002.pdf"))).startsWith("%PDF"));
    EXPECT_EQ(list().TP->UI.Parent.ActiveMsg, "Downloading Ravelbook 'Student_Transcripts-1002.pdf' (2 / 2)...");
    EXPECT_EQ(list().TP->UI.Caption, "Tutorvale Ravelbook Download");

    // One focused record: the singular name.
    grid().setChecked(row(1001), false);
    // Both checks have to go, or the two records would be merged again instead of the focused one.
    grid().setChecked(row(1002), false);
    focus(1003);
    commands().PUMMergeToRavelbookSubmenuClick2(8);
    EXPECT_EQ(list().TP->UI.Parent.ActiveMsg, "Requesting Ravelbind for 1 Student - Waiting On Reply...");
}

TEST_F(MDTRecordCommandsTest, CopyJobFilesGoToTheFolderOfTheirMDTOrAreCopiedOnTheServer)
{
    focus(1001);
    ravelbookItem(QStringLiteral("...Registrar Copy"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.opened.isEmpty(); }, kWait));
    // The folder opened is the common parent, since a copy job spreads its files over subfolders.
    EXPECT_EQ(opened.opened, QStringList{QDir(documents).filePath("Tutorvale Copy Jobs")});
    // The part before the first underscore names the subfolder: "Student_Registrar-Copy-1001.pdf"
    // goes into "Student". "_Index.pdf" has nothing there and goes into "[Unassigned MDT]".
    EXPECT_TRUE(QFile::exists(downloaded("Tutorvale Copy Jobs/Student", "Student_Registrar-Copy-1001.pdf")));
    EXPECT_TRUE(QFile::exists(downloaded("Tutorvale Copy Jobs/[Unassigned MDT]", "_Index.pdf")));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodDownloadRavelbook).value(0).header(u"CopyJob").value_or(""), "1");
    EXPECT_EQ(list().TP->UI.Caption, "Tutorvale Copy Job Document Download");

    ravelbookItem(QStringLiteral("...Network Archive"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"1 document successfully copied to Network Path '//archive/registrar'"});
    // Still the two downloads of the first job: for this one the server has placed the document
    // itself, and the client just reports it.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodDownloadRavelbook).size(), 2);
}

TEST_F(MDTRecordCommandsTest, TheDownloadFolderOfAFileNameStaysInsideItsFolder)
{
    const QString copyJobs = QDir(documents).filePath("Tutorvale Copy Jobs");
    struct FolderCase {
        const char* name;
        bool copyJob;
        QString folder;
    };
    // A name without an underscore is used whole as the folder, so "scan.pdf" lands in
    // ".../scan.pdf". A first part of ".." would lead out of the copy job folder and yields no
    // folder. A plain Ravelbook ignores the name and uses the session's folder.
    const FolderCase kCases[] = {
        {"Smith_scan.pdf", true, copyJobs + "/Smith"},
        {"_scan.pdf", true, copyJobs + "/[Unassigned MDT]"},
        {"scan.pdf", true, copyJobs + "/scan.pdf"},
        {".._scan.pdf", true, ""},
        {"Smith_scan.pdf", false, QDir(documents).filePath("Tutorvale/Ravelbook/127.0.0.1/Records")},
    };
    for (const FolderCase& c : kCases)
        EXPECT_EQ(RavelbookDownloadFolder(c.copyJob, c.name), c.folder) << c.name << " copy job " << c.copyJob;
    // The database is part of the path of a plain Ravelbook, so ".." there is turned down just as
    // it is in a file name.
    CurrentProfile.DB = QStringLiteral("..");
    EXPECT_EQ(RavelbookDownloadFolder(false, "scan.pdf"), "");
}

TEST_F(MDTRecordCommandsTest, ACopyJobTheServerCopiedIsConfirmedByItsPath)
{
    struct PathCase {
        const char* path;
        const char* size;
        QString text;
    };
    // Path 1 is worded as a network path and 2 as a server path; 3 and 0 give no text. The size
    // chooses between "1 document" and "2 documents".
    const PathCase kCases[] = {
        {"1", "2", "2 documents successfully copied to Network Path '//archive/registrar'"},
        {"2", "1", "1 document successfully copied to Server Path '//archive/registrar'"},
        {"3", "1", ""},
        {"0", "1", ""},
    };
    for (const PathCase& c : kCases) {
        const TRavelbookMerge merge = ReadRavelbookMerge(
            "Student_a.pdf", {"CopyJob_Enabled:1", QStringLiteral("CopyJob_Path:") + c.path,
                              QStringLiteral("CopyJob_Size:") + c.size, "CopyJob_PathDir://archive/registrar"});
        EXPECT_EQ(CopyJobCopiedText(merge), c.text) << "path " << c.path;
        EXPECT_EQ(merge.Files, QStringList{"Student_a.pdf"});
    }
}

TEST_F(MDTRecordCommandsTest, AFileNameLeadingOutOfTheFolderIsNeverDownloaded)
{
    // One file name to a line, the first climbing two folders up. The second is harmless and shows
    // that one refused name does not stop the rest.
    server.reply(TKWMethod::MethodMergeToRavelbook,
                 FakeReply::ok("../../escape.pdf\r\nkept.pdf").header("SessionID", "RB-9"));
    focus(1001);
    commands().PUMMergeToRavelbookSubmenuClick2(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.opened.isEmpty(); }, kWait));
    const QList<FakeRequest> downloads = server.requestsFor(TKWMethod::MethodDownloadRavelbook);
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads.first().header(u"Filename").value_or(""), "kept.pdf");
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"These files cannot be saved under the names the server gave them and were not "
                          "downloaded:  ../../escape.pdf"});
}

TEST_F(MDTRecordCommandsTest, AFailedDownloadIsToldInItsOwnBoxAndEndsTheDownloads)
{
    server.reply(TKWMethod::MethodDownloadRavelbook, FakeReply::status("HTTP/1.1 500 Merge expired"));
    // Three records are chosen, so there are further files that a failed first download could
    // wrongly go on to.
    check({1001, 1002, 1003});
    commands().PUMMergeToRavelbookSubmenuClick2(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    const QString text = dialogs.messageTexts().first();
    // The number in the brackets is left open; the start, the status code and the server's reason
    // at the end are what the test holds fast.
    EXPECT_TRUE(text.startsWith("An error occurred while attempting to download the requested document - 500 ("))
        << text.toStdString();
    EXPECT_TRUE(text.contains("):  ") && text.endsWith("Merge expired'")) << text.toStdString();
    ASSERT_TRUE(RequestsSettled());
    // Counted after the requests have settled, so a single one shows that the downloads ended with
    // the first failure.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodDownloadRavelbook).size(), 1);
    EXPECT_TRUE(opened.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(downloaded("Tutorvale/Ravelbook/127.0.0.1/Records", "Student_Transcripts-1001.pdf")));
}

// ---- Ravelbooks by category ----

TEST_F(MDTRecordCommandsTest, TheCategoriesTreeHoldsTheRavelbooksUnderTheirCategories)
{
    // A negative ID marks a category and a positive one a Ravelbook, whose third value names its
    // category. "Final" belongs to category 1, while "Orphan" names category 5, which is not in
    // the list.
    server.reply(TKWMethod::MethodEnumRavelbooksByCategory,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"-1", "Transcripts"}), WriteCommaText({"7", "Final", "1"}),
                                               WriteCommaText({"8", "Orphan", "5"})})));
    categories->EnumRavelbooksByCategory(true);
    const FakeRequest asked = waitFor(TKWMethod::MethodEnumRavelbooksByCategory);
    EXPECT_EQ(asked.callerHeaderLines(), QStringList{"CopyJobs: 1"});
    TreeGridModel& tree = *categories->FTV->grid();
    // Counts the top level alone: the category and the orphan. "Final" sits below its category.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.rowCount() == 2; }, kWait));

    // Categories are tagged 1000000 plus their number, which keeps category 1 apart from a
    // Ravelbook with the ID 1.
    const QModelIndex category = tree.find(1000001);
    ASSERT_TRUE(category.isValid());
    EXPECT_EQ(tree.cell(category, 0), "     Transcripts");
    EXPECT_EQ(tree.row(category).imageIndex, 2);
    EXPECT_EQ(tree.find(7).parent(), category);
    EXPECT_EQ(tree.row(tree.find(7)).imageIndex, -1);
    EXPECT_FALSE(tree.find(8).parent().isValid()) << "a Ravelbook of a missing category stays at the top";

    // A double click opens a category and the next one closes it again.
    categories->show();
    // The clicks are aimed by visualRect, which needs a window that is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(categories.get()));
    TreeGridView& view = *categories->FTV;
    // The same gesture twice: the first round must open the category, the second close it.
    for (const bool expanded : {true, false}) {
        // As the desktop delivers it: a click, then the second press as a double click.
        const QPoint centre = view.visualRect(category).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.isExpanded(category) == expanded; }, kWait)) << expanded;
    }
    EXPECT_TRUE(categories->isVisible());
    categories->hide();

    // A server without Ravelbooks leaves the tree empty.
    server.reply(TKWMethod::MethodEnumRavelbooksByCategory, FakeReply::ok(QByteArray("\x01")));
    categories->EnumRavelbooksByCategory(false);
    // Asks for the second request of this method, because the first one, with CopyJobs 1, is still
    // on the server's record.
    EXPECT_EQ(waitFor(TKWMethod::MethodEnumRavelbooksByCategory, 2).callerHeaderLines(), QStringList{"CopyJobs: 0"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.rowCount() == 0; }, kWait));
}

TEST_F(MDTRecordCommandsTest, ACategoryClickedChoosesNothingARavelbookClickedIsMerged)
{
    focus(1002);
    TreeGridView& tree = *categories->FTV;
    // Clicks in the middle of the entry with that tag, which has to be visible in the tree at that
    // moment.
    const auto click = [&tree](qint64 Tag) {
        const QRect cell = tree.visualRect(tree.grid()->find(Tag));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
    };
    WhenReady([&] { return categories->isVisible() && tree.grid()->rowCount() == 2; }, [&] {
        click(1000005);
        // Looks again 50 ms later, so that a wrong choice of the category would have had time to
        // close the window. The captured references stay valid, as the command is still waiting
        // for the choice.
        QTimer::singleShot(50, [&] {
            EXPECT_TRUE(categories->isVisible()) << "a category is no choice";
            EXPECT_EQ(tree.grid()->cell(tree.grid()->find(1000005), 0), "     Finance") << "a click changes no name";
            // A Ravelbook below a closed category has no place on the screen, so there would be
            // nothing to click.
            tree.expandAll();
            click(9);
        });
    });
    commands().PUMRavelbookCatClick(true);
    // The command returns after the choice, so the result can be read at once.
    EXPECT_EQ(categories->ChosenID, 9);
    const FakeRequest merge = waitFor(TKWMethod::MethodMergeToRavelbook);
    EXPECT_EQ(merge.header(u"ID").value_or(""), "9");
    EXPECT_EQ(merge.header(u"MDTIDs").value_or(""), "1002");

    // Closed without a choice: nothing is merged.
    WhenReady([&] { return categories->isVisible() && tree.grid()->rowCount() > 0; }, [&] { categories->reject(); });
    commands().PUMRavelbookCatClick(false);
    // Back to 0 instead of keeping the 9 of the round before, which would otherwise be merged a
    // second time.
    EXPECT_EQ(categories->ChosenID, 0);
    ASSERT_TRUE(RequestsSettled());
    // The one merge is that of the first round, counted after late requests have had time to
    // arrive.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodMergeToRavelbook).size(), 1);
}

TEST_F(MDTRecordCommandsTest, AFailedCategoriesRequestIsToldAndLeavesTheTreeEmpty)
{
    server.reply(TKWMethod::MethodEnumRavelbooksByCategory, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    categories->EnumRavelbooksByCategory(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    // Compares the status code alone, leaving the number in the brackets and the wording after it
    // open.
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith("499 ("));
    EXPECT_EQ(categories->FTV->grid()->rowCount(), 0);
}

}  // namespace
