/*
 * Runs the document commands of the search results against a fake server and checks what they
 * send, what they open and what they change in the grid. The fixture joins the commands to a
 * session component pointed at that server, and hands each reply to the branch registered for the
 * method last sent. A test aims at a row or checks some, queues the server's reply and the user's
 * answers, starts a command, and waits either for the reply count to rise or for a check-in form
 * to be recorded. Only then does it compare requests, rows, messages and files. The profile is
 * global, so it is reset before and after each test.
 */
#include "SearchFixture.h"

#include "CheckInTestContext.h"
#include "DocumentCommands.h"

#include "CheckInFrm.h"
#include "CheckInOpenings.h"
#include "MainComponents.h"
#include "RequestsSettled.h"
#include "SVPLs.h"
#include "ModalWindows.h"
#include "PendingInsert.h"
#include "RevEFFrm.h"
#include "SVTKWProfiles.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace searchtest;

namespace {

// A copy of the values under test, taken before the form is shown, because the form itself is
// closed by the time a test compares them.
struct OpenedForm {
    QString FileName;
    qint64 TargetNode = 0;
    bool DeleteAfterUpload = false;
    bool RestrictToDocStatus = false;
};

// Commands, openings and context point at one another without owning each other, so the fixture
// sets the order in which they are built and taken down.
class DocumentCommandsTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // Starts from an empty profile with the one right most cases here need; a test that needs
        // other settings adds them itself.
        CurrentProfile = {};
        CurrentProfile.CreateDocument = true;
        checkIn.tp = &context->TPComponent;
        context->TPComponent.Server.DocServer = QStringLiteral("127.0.0.1");
        context->TPComponent.Server.DocPort = server.port();
        openings = std::make_unique<TCheckInOpenings>(checkIn);
        // The form records what it was opened with and closes at once.
        openings->BeforeShow = [this](TCheckInFrm& Form) {
            opened.append({Form.FileName, Form.TargetNode, Form.DeleteAfterUpload, Form.RestrictToDocStatus});
            // The form is not visible yet when BeforeShow runs, so the reject is queued with a
            // zero timer and takes effect once events are processed again.
            QTimer::singleShot(0, &Form, &QDialog::reject);
        };
        // The context holds a plain pointer; the fixture keeps ownership and the object has to
        // outlive the commands that open forms through it.
        context->checkInOpenings = openings.get();
        commands = std::make_unique<TDocumentCommands>(*context, *search);
        // Stores the bytes rather than the path, read at the moment of forwarding. A test can then
        // tell that the file still had its contents, even if it is gone by the time of the check.
        commands->ForwardRevisionToPortal = [this](const QString& PortalID, const QString& File) {
            QFile copy(File);
            copy.open(QIODevice::ReadOnly);
            forwarded.append({PortalID, QString::fromLatin1(copy.readAll())});
        };
        // Replies of the session's component reach the branches the commands registered.
        context->TPComponent.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) {
            const QStringList items = ReadCommaText(Text);
            // A method without a registered branch yields an empty function and is skipped, but
            // its reply is still counted below.
            if (const TMainReplyBranch branch = context->branches.value(Ord(context->TPComponent.Server.Method)))
                branch({Text, items, Headers, ID});
            // Counted after the branch has run, so a wait on this number ends only when the grid
            // and the files show the branch's effects.
            ++replies;
        };
        // Records 12, 13 and 14 have a document and 15 has none. Several tests rest on that
        // difference, for example to choose between a move as a revision and a plain move.
        deliver(TKWMethod::MethodGetRecordsList,
                ResultsReply("0", {}, {RecordRow("12", "Memo", "A", "a.pdf"), RecordRow("13", "Memo", "B", "b.pdf"),
                                       RecordRow("14", "Memo", "C", "c.pdf"), RecordRow("15", "Memo", "D")}));
    }

    void TearDown() override
    {
        // The commands go first because they reach the openings through the context; both go
        // before the base class takes its own part down.
        commands.reset();
        openings.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    // Sends what the action starts and waits until its reply was handled.
    void runToReply(const std::function<void()>& Action)
    {
        // Read before the action starts, so a reply that is handled while the action itself is
        // still running counts as well.
        const int before = replies;
        Action();
        ASSERT_TRUE(QTest::qWaitFor([&] { return replies > before; }, kWait));
    }

    // Makes the row both the current one and the popup's target, as commands may start from
    // either. With no dropped file, a command that needs one has to ask for it, so the test queues
    // a path in the dialogs.
    void aimAt(qint64 Tag, const QString& DroppedFile = {})
    {
        context->tree->setCurrentIndex(grid().find(Tag));
        context->commands.Popup.CommandNode = grid().find(Tag);
        context->commands.Popup.DroppedFile = DroppedFile;
    }

    FakeCheckInContext checkIn;
    std::unique_ptr<TCheckInOpenings> openings;
    std::unique_ptr<TDocumentCommands> commands;
    QList<OpenedForm> opened;
    // Pairs of portal ID and file contents, in the order they were forwarded.
    QList<QPair<QString, QString>> forwarded;
    // Only ever rises during a test; compare it with an earlier reading, not with a fixed number.
    int replies = 0;
};

// Each case builds real drag data and takes it through both steps: DraggedFile turns the payload
// into a path, and DragDrop decides by row, right and grouping. An empty path skips the second
// step, so a refused payload and a refused drop both show up as no form opened.
TEST_F(DocumentCommandsTest, ADropChecksInOneFileOnNoRowOrAContainerButNeverIntoAGroupedFolderOrWithoutTheRight)
{
    const QString file = writeFile("scan.pdf", "%PDF");
    const QString other = writeFile("other.pdf", "%PDF");
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {}, {RecordRow("12", "Memo", "A"), {"300", "Box"}}));
    // Container rows are found by their ID plus the offset, here 300 plus kContainerTagOffset,
    // while a record's tag is its bare ID.
    const qint64 container = 300 + kContainerTagOffset;
    struct DropCase {
        const char* name;
        QStringList files;  // what the drag carries
        qint64 row;         // -1: no row
        bool right;
        bool grouped;
        qsizetype forms;
        // What the form receives: a container's tag with the offset still in it, or 0 when the
        // drop hit no row.
        qint64 target;
    };
    const DropCase kCases[] = {
        {"on a container", {file}, container, true, false, 1, container},
        {"on no row", {file}, -1, true, false, 1, 0},
        {"without the right", {file}, -1, false, false, 0, 0},
        {"two files", {file, other}, -1, true, false, 0, 0},
        {"a folder", {files().absolutePath()}, -1, true, false, 0, 0},
        {"on a grouped folder row", {file}, container, true, true, 0, 0},
    };
    for (const DropCase& c : kCases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // Right and grouping are written on every pass, because both outlive the case that set
        // them.
        CurrentProfile.CreateDocument = c.right;
        search->Query.State.DynaFolderGrouping = c.grouped ? "0" : "";
        QMimeData drag;
        QList<QUrl> urls;
        for (const QString& path : c.files)
            urls << QUrl::fromLocalFile(path);
        drag.setUrls(urls);
        if (const QString dragged = TResultsTreeBehaviour::DraggedFile(&drag); !dragged.isEmpty())
            search->Behaviour.DragDrop(c.row < 0 ? QModelIndex() : grid().find(c.row), dragged);
        // Opening a form goes on after DragDrop returns. Waiting until nothing is busy keeps a
        // late form from being counted in the next case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !openings->Busy(); }, kWait));
        ASSERT_EQ(opened.size(), c.forms);
        if (c.forms > 0) {
            EXPECT_EQ(opened.first().FileName, file);
            EXPECT_EQ(opened.first().TargetNode, c.target);
            EXPECT_TRUE(opened.first().DeleteAfterUpload);  // the preference's default
        }
    }
}

// Where the file goes depends on the item and, for the two create items, on the tag the popup left
// on the action. An upload into the record is seen as a request, a new record as an opened form,
// and each case checks that the other did not happen.
TEST_F(DocumentCommandsTest, InsertDocumentUploadsIntoTheRecordOrChecksInANewOneByItsItemAndTag)
{
    // Tags as the last preparation of the popup left them.
    auto* insert = new QAction(context->tree);
    insert->setObjectName("PUMCreateDocument");
    auto* statusMatch = new QAction(context->tree);
    statusMatch->setObjectName("PUMCreateDocumentAsStatusMatch");
    CurrentProfile.DocStatusValue = "Pending";
    server.reply(TKWMethod::MethodCreateDocument, FakeReply::ok(WriteCommaText({WriteCommaText({"15", "letter.pdf", "1/2/2025"})})));
    struct InsertCase {
        const char* name;
        const char* item;
        int insertTag;
        int statusMatchTag;
        bool dropped;
        const char* statusHeader;  // nullptr: a new record through the check-in form
        bool restrictToStatus;
    };
    // For PUMCreateDocument tag 0 means into the record and 1 a new record; for the status match
    // item the same choices are 1 and 2. The first case has the tags of a new record, 1 and 2, and
    // must still upload into record 15, since the drop menu's item does not go by them. The last
    // case has the tags 0 and 1 and still opens the form.
    const InsertCase kCases[] = {
        {"the drop menu's item after a click on no row", "DragDropPUMCreateDocument", 1, 2, true, "", false},
        {"into the record right-clicked", "PUMCreateDocument", 0, 1, false, "", false},
        {"status match into the record", "PUMCreateDocumentAsStatusMatch", 0, 1, false, "Pending", false},
        {"a new record", "PUMCreateDocument", 1, 2, false, nullptr, false},
        {"a new record matching the status", "PUMCreateDocumentAsStatusMatch", 1, 2, false, nullptr, true},
        {"a modified document as a status match", "PUMModifyDocumentAsStatusMatch", 0, 1, false, nullptr, true},
    };
    for (const InsertCase& c : kCases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // Written anew for each case, because an upload deletes it.
        const QString file = writeFile("letter.pdf", "letter bytes");
        insert->setData(c.insertTag);
        statusMatch->setData(c.statusMatchTag);
        aimAt(15, c.dropped ? file : QString());
        if (!c.dropped)
            dialogs.choosePaths({file});
        // Earlier cases have left requests behind, so this count is also the index of the request
        // the current case sends: 0 for the first upload, 1 for the second.
        const qsizetype before = server.requestsFor(TKWMethod::MethodCreateDocument).size();
        if (c.statusHeader) {
            runToReply([&] { context->commands.Invoke(c.item); });
            const FakeRequest sent = server.requestsFor(TKWMethod::MethodCreateDocument).value(before);
            EXPECT_EQ(sent.header(u"ID").value_or(""), "15");
            EXPECT_EQ(sent.header(u"CV_DocStatus_RestrictTo_Val").value_or(""), c.statusHeader);
            EXPECT_EQ(sent.body, "letter bytes");
            EXPECT_FALSE(QFile::exists(file));  // as the preference says
            EXPECT_TRUE(opened.isEmpty());
        } else {
            context->commands.Invoke(c.item);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
            EXPECT_EQ(opened.first().FileName, file);
            EXPECT_EQ(opened.first().RestrictToDocStatus, c.restrictToStatus);
            // Only the plain create item lets the form delete the file; both status match items
            // must open it with the flag off.
            EXPECT_EQ(opened.first().DeleteAfterUpload, QLatin1String(c.item) == "PUMCreateDocument");
            EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateDocument).size(), before);
        }
    }
}

// Two commands share this reply. The portal gets a file only if the record is published and the
// command uploaded a file of its own, which a move between two rows does not.
TEST_F(DocumentCommandsTest, TheRevisionReplyFillsTheRowRemovesAMovedSourceAndForwardsOnlyItsOwnFileToThePortal)
{
    struct RevisionCase {
        const char* name;
        TKWMethod method;  // the command the reply answers
        const char* portalID;
        const char* deletedRecID;
        qsizetype forwards;
        bool removed;
    };
    // The move has to stay last: it takes row 13 out of the grid, and the cases before it expect
    // to find that row. It also carries portal ID 12 and still forwards nothing.
    const RevisionCase kCases[] = {
        {"unpublished", TKWMethod::MethodCreateRevision, "0", "", 0, false},
        {"published", TKWMethod::MethodCreateRevision, "12", "", 1, false},
        {"moved onto a published record", TKWMethod::MethodMoveDocumentAsRevisionAndDeleteSrc, "12", "13", 0, true},
    };
    for (const RevisionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        forwarded.clear();
        // The fields are record ID, file name, date, revision number and portal ID, then an empty
        // one. A portal ID of "0" stands for an unpublished record.
        FakeReply reply = FakeReply::ok(WriteCommaText({"12", "a-v2.pdf", "2/3/2025 4:05 PM", "3", c.portalID, ""}));
        if (*c.deletedRecID != '\0')
            reply = reply.header(QStringLiteral("DeletedRecID"), QString::fromLatin1(c.deletedRecID));
        server.reply(c.method, reply);
        // The upload deletes the user's file; the portal still gets its bytes.
        const QString file = writeFile("a-v2.pdf", "revision two");
        // The move case gets a dropped file too, so a path left in the popup would be noticed if
        // it were forwarded by mistake.
        aimAt(12, file);
        if (c.method == TKWMethod::MethodCreateRevision) {
            runToReply([&] { context->commands.Invoke("DragDropPUMAddRevision"); });
            EXPECT_FALSE(QFile::exists(file));
        } else {
            dialogs.answer(platform::Answer::Yes);
            // Sets the source directly instead of pressing on row 13. Row 12 already has a
            // document, so ending the gesture there asks for a move as a revision.
            search->Behaviour.MoveSourceTag = 13;
            runToReply([&] { search->Behaviour.EndMoveGesture(grid().find(12)); });
        }
        EXPECT_EQ(grid().cell(grid().find(12), ResultsColumn::Filename), "a-v2.pdf");
        EXPECT_EQ(grid().cell(grid().find(12), ResultsColumn::Revision), "3");
        EXPECT_EQ(grid().find(13).isValid(), !c.removed);
        ASSERT_EQ(forwarded.size(), c.forwards);
        if (c.forwards > 0) {
            EXPECT_EQ(forwarded.first(), (QPair<QString, QString>{"12", "revision two"}));
        }
    }
}

// Record 15 has no document, so the move takes the metadata along and the reply brings a whole new
// row instead of a revision.
TEST_F(DocumentCommandsTest, AMoveWithItsMetadataFillsTheTargetRowAndItsColumnsFromTheReply)
{
    // The reply is comma text nested in comma text, each level quoted on its own. The column setup
    // names the first user column "Program", and the row's extra value "Nursing" has to land under
    // that caption.
    const QString config = WriteCommaText({WriteCommaText({"0", "Program"})});
    const QStringList moved = RecordRow("15", "Invoice", "D moved", "a.pdf", {"Nursing"});
    server.reply(TKWMethod::MethodMoveDocumentAndMetadata,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"0", "15", config, WriteCommaText(moved)})})));
    dialogs.answer(platform::Answer::Yes);
    search->Behaviour.MoveSourceTag = 12;

    runToReply([&] { search->Behaviour.EndMoveGesture(grid().find(15)); });

    const QModelIndex target = grid().find(15);
    EXPECT_EQ(grid().cell(target, ResultsColumn::Title), "D moved");
    EXPECT_EQ(grid().cell(target, ResultsColumn::Filename), "a.pdf");
    EXPECT_EQ(grid().columnCaption(ResultsColumn::FirstUDF), "Program");
    EXPECT_EQ(grid().cell(target, ResultsColumn::FirstUDF), "Nursing");
    EXPECT_NE(context->tree->cellImage(target.siblingAtColumn(ResultsColumn::Filename)), -1);  // the file's icon
}

// Calls the reply branch directly, without a request. The pass with the setting off comes first
// and must leave shownFor empty; the second must show revision 5, taken from the RevID header.
TEST_F(DocumentCommandsTest, ARevisionNumberOpensItsPropertiesWhenTheSessionAsksForThem)
{
    TRevEFFrm properties;
    // The global points at a form on this test's stack, so it is cleared again before the form
    // goes out of scope.
    RevEFFrm = &properties;
    const QStringList items{"12", "a.pdf", "2/3/2025", "2", "0", ""};
    const QStringList headers{"RevID: 5"};
    QString shownFor;
    for (bool ask : {false, true}) {
        CurrentProfile.AskRevisionProperties = ask;
        // The watcher has to be in place before the reply is handled: the form is shown and closed
        // inside that call, and shownFor is compared right after it.
        if (ask)
            WhenReady([&] { return properties.isVisible(); }, [&] {
                shownFor = properties.RevisionID;
                properties.reject();
            });
        // Normally the request sets the method; as none is sent here, it is set by hand for the
        // branch to see.
        context->TPComponent.Server.Method = TKWMethod::MethodCreateRevision;
        commands->RevisionReply({QString(), items, headers, 0});
        EXPECT_EQ(shownFor, ask ? "5" : "");
    }
    RevEFFrm = nullptr;
}

// After the deletion the three rows stay checked while the last of the four counts, checked
// documents, falls from 3 to 0. The rename then acts only on checked rows that have a file name
// again.
TEST_F(DocumentCommandsTest, DeletingThreeCheckedDocumentsKeepsTheRowsCheckedAndRenamingToTheOriginalUnchecksThem)
{
    for (qint64 tag : {12, 13, 14})
        grid().setChecked(grid().find(tag), true);
    ASSERT_EQ(grid().checkCounts(), (TreeGridCheckCounts{3, 0, 3, 3}));
    // The first item is the time of deletion, which goes into the rows; the IDs of the deleted
    // documents follow.
    server.reply(TKWMethod::MethodDeleteDocument, FakeReply::ok(WriteCommaText({"5/6/2025 7:08 AM", "12", "13", "14"})));
    dialogs.answer(platform::Answer::Yes);

    runToReply([&] { commands->PUMDeleteDocumentClick(); });

    EXPECT_EQ(dialogs.messageTexts().value(0), "Delete Selected Documents (3 Selected Items)?");
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodDeleteDocument).value(0).postParams(), (QStringList{"12", "13", "14"}));
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{3, 0, 3, 0}));
    EXPECT_EQ(grid().cell(grid().find(13), ResultsColumn::DocumentDeleted), "5/6/2025 7:08 AM");
    EXPECT_TRUE(grid().cell(grid().find(13), ResultsColumn::Filename).isEmpty());

    // Two documents again, checked: renamed to their first names, they are unchecked.
    grid().setCell(grid().find(12), ResultsColumn::Filename, "x.pdf");
    // Row 14 is still checked but has no file name, so the question below speaks of 2 records and
    // only 14 is left checked at the end.
    grid().setCell(grid().find(13), ResultsColumn::Filename, "y.pdf");
    server.reply(TKWMethod::MethodRenameDocument2,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"12", "first.pdf"}), WriteCommaText({"13", "second.pdf"})})));
    dialogs.answer(platform::Answer::Yes);

    runToReply([&] { commands->PUMRenameDocumentToOriginalFilenameClick(); });

    EXPECT_EQ(dialogs.messageTexts().value(1), "Rename Documents of 2 Selected Records?");
    // Here the IDs are joined into one parameter, whereas the deletion above sends one parameter
    // for each ID.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodRenameDocument2).value(0).postParams(), (QStringList{"12,13", ""}));
    EXPECT_EQ(grid().cell(grid().find(12), ResultsColumn::Filename), "first.pdf");
    EXPECT_EQ(grid().checkCounts(), (TreeGridCheckCounts{1, 0, 1, 0}));
}

TEST_F(DocumentCommandsTest, NewContentsNeverDeleteTheTextFileWhateverTheLastUploadChose)
{
    const QString text = writeFile("contents.txt", "words");
    // Stands for the choice left by an earlier upload. The flag lives in the shared component, so
    // a command that relied on it as found would delete the user's text file.
    context->TPComponent.DeleteAfterUpload = true;
    aimAt(14, text);

    runToReply([&] { context->commands.Invoke("DragDropPUMModifyDocumentContents"); });

    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyDocumentContents).value(0).header(u"ID").value_or(""), "14");
    EXPECT_TRUE(QFile::exists(text));
}

TEST_F(DocumentCommandsTest, TheClipboardsFileGoesToTheDropMenuOnARecordAndToTheCheckInFormElsewhere)
{
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {}, {RecordRow("12", "Memo", "A"), {"300", "Box"}}));
    const QString file = writeFile("copied.pdf", "%PDF");
    QList<QPair<qint64, QString>> menus;
    context->commands.ShowDropMenu = [&](const QModelIndex& Record, const QString& File, const QPoint&) {
        menus.append({grid().tag(Record), File});
    };
    context->commands.Popup.ClipboardFile = file;
    const qint64 container = 300 + kContainerTagOffset;
    // The value 0 stands for no row and gives an invalid popup index.
    for (const qint64 row : {qint64(12), container, qint64(0)}) {
        context->commands.Popup.PopupNode = row == 0 ? QModelIndex() : grid().find(row);
        commands->PUMInsertFileFromCBClick();
    }
    // The loop does not wait between calls, so the second form is asked for while the first may
    // still be open. Both must appear, in the order they were asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, kWait));
    EXPECT_EQ(menus, (QList<QPair<qint64, QString>>{{12, file}}));
    EXPECT_EQ(opened.at(0).TargetNode, container);
    EXPECT_EQ(opened.at(1).TargetNode, 0);
    EXPECT_EQ(opened.at(1).FileName, file);
}

TEST_F(DocumentCommandsTest, InheritingARecordsMetadataCopiesItUnderItsParentNamedAfterTheFile)
{
    TPendingInsert insert(checkIn);
    context->pendingInsert = &insert;
    deliver(TKWMethod::MethodGetRootRecordsFull, ResultsReply("0", {}, {{"300", "Box"}}));
    search->Results.AddRow(grid().find(300 + kContainerTagOffset), 21, {"0", "1\x01\"Memo\"", "21", "Minutes"}, false);
    context->tree->setCurrentIndex(grid().find(21));
    dialogs.choosePaths({writeFile("May minutes.pdf", "%PDF")});

    commands->PUMInsertfromFileInheritMetadataofRecordClick();

    ASSERT_TRUE(server.waitForRequests(1));
    // The parameters are the source record, the new title and the parent: "May minutes.pdf" loses
    // its extension, and the container's tag is sent as its bare ID 300.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCopyRecord).value(0).postParams(),
              (QStringList{"21", "May minutes", "300"}));
    // The copy exists only once the server has answered, so the file's path has to be kept until
    // then.
    EXPECT_EQ(insert.PendingInsertFile, filePath("May minutes.pdf"));
    context->pendingInsert = nullptr;
}

// The picker runs twice over the same two checked records, first closed without a choice, then
// with row 32 chosen. The comma in "Vault, East" checks that the name stays one value on the way
// there and back.
TEST_F(DocumentCommandsTest, ThePhysicalLocationPickedGoesToTheCheckedRecordsAndACancelledPickerSendsNothing)
{
    TMainComponents components(&context->window);
    context->components = &components;
    server.reply(TKWMethod::MethodEnumPLs,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"31", "Basement"}), WriteCommaText({"32", "Vault, East"})})));
    server.reply(TKWMethod::MethodModifyRecordPL, FakeReply::ok(WriteCommaText({"12,13", "Vault, East"})));
    grid().setChecked(grid().find(12), true);
    grid().setChecked(grid().find(13), true);

    WhenGridLoaded(QStringLiteral("SVPLsUIFrm"), [](QWidget&, TreeGridView&) {});
    commands->PUMModifyPhysicalLocationClick();
    // Lets outstanding requests finish first; otherwise the list could be empty merely because a
    // request was still on its way.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyRecordPL).isEmpty());

    WhenGridLoaded(QStringLiteral("SVPLsUIFrm"), [](QWidget& window, TreeGridView& rows) {
        rows.setCurrentIndex(rows.grid()->find(32));
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    runToReply([&] { commands->PUMModifyPhysicalLocationClick(); });

    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyRecordPL).value(0).postParams(),
              (QStringList{"12,13", "32", "Vault, East"}));
    EXPECT_EQ(components.PLs->UI.Settings.RegKeyPath, "Software\\Tolvaine\\Tutorvale\\MainFrm\\PLs");
    for (qint64 tag : {12, 13})
        EXPECT_EQ(grid().cell(grid().find(tag), ResultsColumn::PhysicalLocation), "Vault, East");
    // Row 14 was not checked and must keep its own location.
    EXPECT_NE(grid().cell(grid().find(14), ResultsColumn::PhysicalLocation), "Vault, East");
    context->components = nullptr;
}

TEST_F(DocumentCommandsTest, AShiftPressOnARecordWithADocumentStartsTheMove)
{
    TResultsTreeBehaviour& behaviour = search->Behaviour;
    const auto press = [&](qint64 Tag, Qt::KeyboardModifiers Modifiers) {
        context->tree->setCurrentIndex(grid().find(Tag));
        // The point (-1, -1) lies on no row, so the source is the current row set just before.
        commands->FTVMouseDown(QPoint(-1, -1), Modifiers);
    };
    press(12, Qt::NoModifier);
    EXPECT_EQ(behaviour.MoveSourceTag, 0);
    press(15, Qt::ShiftModifier);  // no document to move
    EXPECT_EQ(behaviour.MoveSourceTag, 0);
    press(13, Qt::ShiftModifier);
    EXPECT_EQ(behaviour.MoveSourceTag, 13);
    // Must end the test on failure, as the next line dereferences the cursor.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
    behaviour.EndMoveGesture(grid().find(13));  // released where it started: nothing to move
    EXPECT_EQ(behaviour.MoveSourceTag, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Every release ends the gesture and takes the multi-drag cursor away; only one over another row
// asks to move, so a later plain click moves nothing.
TEST_F(DocumentCommandsTest, AReleaseEndsTheMoveGestureAndItsCursorWhereverItFalls)
{
    struct ReleaseCase {
        const char* name;
        int column;
        // The release on row 12 is the plain click that follows. It must add no question, so the
        // total is 0 or 1 for both releases together.
        qsizetype questions;  // asked over both releases
    };
    const ReleaseCase kCases[] = {
        {"over the check column", ResultsColumn::Check, 0},
        {"over another record", ResultsColumn::Title, 1},
    };
    QTreeView& tree = *context->tree;
    const auto releaseOn = [&](qint64 Tag, int Column) {
        const QRect cell = tree.visualRect(grid().find(Tag).siblingAtColumn(Column));
        ASSERT_TRUE(cell.isValid());
        // Sends a real mouse event to the viewport, so the release takes the tree's own route to
        // the commands instead of calling EndMoveGesture directly.
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    };
    for (const ReleaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Messages add up over the cases, so only the difference from this number belongs to the
        // current one.
        const qsizetype asked = dialogs.messageTexts().size();
        dialogs.answer(platform::Answer::No);
        tree.setCurrentIndex(grid().find(13));
        commands->FTVMouseDown(QPoint(-1, -1), Qt::ShiftModifier);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);

        releaseOn(14, c.column);

        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(search->Behaviour.MoveSourceTag, 0);
        releaseOn(12, ResultsColumn::Title);
        EXPECT_EQ(dialogs.messageTexts().size() - asked, c.questions);
    }
    // The one question was answered No, so neither kind of move may have been sent.
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodMoveDocumentAndMetadata).isEmpty());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodMoveDocumentAsRevisionAndDeleteSrc).isEmpty());
}

}  // namespace
