/*
 * Drives the revisions window and its properties window against a fake local server and checks
 * both the requests sent and the rows shown. The fixture builds the two windows, points the
 * application's globals at them and prepares a caller component whose server address and login the
 * list request uses. A test registers a reply, opens the list for record 4711, then acts on a row
 * through a menu action, a drop or the mouse. Replies have to be registered before the action that
 * sends the request. Rows are addressed by revision ID, so a lookup still finds its row after a
 * reorder.
 */
#include "RevEFFrm.h"
#include "RevisionsFrm.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "MainFrmFixture.h"
#include "OpenRecorder.h"
#include "ModalWindows.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Upper limit in milliseconds for the waits below; a wait ends as soon as its condition holds, so
// a passing run doesn't spend this time.
constexpr auto kWait = 20000;

// Columns are ID, date, revision number, person, file name, notes and reference date. The rows
// carry the special cases the tests rely on: 10 is revision 0, the original; 11 has no person but
// a reference date; 13 has the date "0", which makes it refuse a drop.
const QList<QStringList> kRevisions = {
    {"10", "02/03/2026 09:00:00", "0", "alice", "report.pdf", "first draft", ""},
    {"11", "05/03/2026 10:00:00", "1", "", "report.pdf", "", "1/4/2026"},
    {"12", "07/03/2026 11:00:00", "2", "bob", "report v2.pdf", "final", ""},
    {"13", "0", "3", "carol", "scan.tif", "", ""},
};

class RevisionsTest : public mainfrmtest::MainFrmTest {
protected:
    // The base goes first because the profile, the server and the dialogs used here have to be
    // ready before the windows are built.
    void SetUp() override
    {
        MainFrmTest::SetUp();
        CurrentProfile.RevisionManagement = true;
        // Day-first dates make the expectations independent of the machine's locale: "15/4/2026"
        // is a valid date here, while "31/31/2026" can't be one.
        TFormatSettings formats;
        formats.ShortDateFormat = QStringLiteral("d/m/yyyy");
        SetFormatSettings(formats);

        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        // This header marks the caller's own requests. Tests check that it doesn't turn up in what
        // the revisions window sends.
        caller.Server.RequestHeaders = {QStringLiteral("Caller: own")};
        caller.Login = {QStringLiteral("Main"), QStringLiteral("alice"), QStringLiteral("secret"), false};
        window = std::make_unique<TRevisionsFrm>();
        properties = std::make_unique<TRevEFFrm>();
        // The globals are plain pointers to the windows; the unique_ptr members own them, so they
        // must not be deleted through the globals.
        RevisionsFrm = window.get();
        RevEFFrm = properties.get();
    }

    void TearDown() override
    {
        // Both windows are destroyed before the base tears down what they were built on, in the
        // reverse order of SetUp.
        properties.reset();
        window.reset();
        MainFrmTest::TearDown();
    }

    // Opens the list for record 4711 and returns once the reply has been handled. It uses up one
    // request, so whatever a test triggers next is request number 2, found at index 1 of the
    // server's list.
    void OpenRevisions(const QByteArray& reply)
    {
        server.reply(TKWMethod::MethodGetRevisions, FakeReply::ok(reply));
        window->RecordID = QStringLiteral("4711");
        window->show();
        window->GetRevisions(caller);
        WaitForIdle();
    }

    // The count is the total since the server started, not the number of new requests. It is
    // awaited before the label because the label still reads "Idle..." from the previous request;
    // looking at the label alone could succeed before the new request has gone out.
    void WaitForIdle(qsizetype requests = 1)
    {
        ASSERT_TRUE(server.waitForRequests(requests));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->StatusLbl->text() == "Idle..."; }, kWait));
    }

    TreeGridModel& grid() { return *window->FTV->grid(); }

    QModelIndex Row(qint64 revisionID) { return grid().find(revisionID); }
    void Select(qint64 revisionID) { window->FTV->setCurrentIndex(Row(revisionID)); }

    // The revision IDs from top to bottom, read from the row tags, which makes a reorder or a
    // removal visible in one comparison.
    QList<qint64> Order()
    {
        QList<qint64> tags;
        for (int row = 0; row < grid().rowCount(); ++row)
            tags.append(grid().tag(grid().index(row, 0)));
        return tags;
    }

    // The text of one cell. An ID that isn't in the list gives an invalid index and so an empty
    // string, the same as an empty cell.
    QString Shown(qint64 revisionID, int column) { return Row(revisionID).siblingAtColumn(column).data().toString(); }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<TRevisionsFrm> window;
    std::unique_ptr<TRevEFFrm> properties;
};

TEST_F(RevisionsTest, ListsTheRecordsRevisionsAskedWithOnlyItsOwnParameters)
{
    // A header left on the window's own component must be dropped, just as the caller's "Caller:
    // own" must not be taken over; the empty header list below covers both.
    window->TP->Server.RequestHeaders = {QStringLiteral("Stale: 1")};
    OpenRevisions(WriteListReply(kRevisions).toLatin1());

    const FakeRequest request = server.requests().value(0);
    EXPECT_EQ(request.method, 77);
    EXPECT_EQ(request.postParams(), QStringList{"4711"});
    EXPECT_TRUE(request.callerHeaderLines().isEmpty());
    EXPECT_EQ(Order(), (QList<qint64>{10, 11, 12, 13}));
    // The server sends revision number 0 for the original, and the cell stays blank instead of
    // showing "0".
    EXPECT_EQ(Shown(10, TRevisionsFrm::ColRevision), "");
    EXPECT_EQ(Shown(12, TRevisionsFrm::ColRevision), "2");
    // Row 11 came with an empty person, which is replaced by this text.
    EXPECT_EQ(Shown(11, TRevisionsFrm::ColPerson), "User Deleted");
    EXPECT_EQ(Shown(12, TRevisionsFrm::ColFilename), "report v2.pdf");
    EXPECT_EQ(window->OKBtn->text(), "Close");
}

TEST_F(RevisionsTest, RecordWithoutRevisionsShowsAnEmptyList)
{
    // The body is a single control byte rather than an empty string; it has to yield zero rows,
    // not one blank row.
    OpenRevisions("\x01");
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(window->OKBtn->text(), "Close");
}

TEST_F(RevisionsTest, MenuNamesTheRevisionAndNeverOffersToDeleteTheOriginal)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    Select(10);
    // The captions and enabled states are worked out when the menu is about to show, so emitting
    // the signal refreshes them without opening a popup.
    Q_EMIT window->PUM->aboutToShow();
    EXPECT_EQ(window->PUMViewDocument->text(), "View Original 'report.pdf'");
    EXPECT_FALSE(window->PUMDeleteRevision->isEnabled());

    // A new selection reaches the menu at its next showing, hence the second emit.
    Select(12);
    Q_EMIT window->PUM->aboutToShow();
    EXPECT_EQ(window->PUMDeleteRevision->text(), "Delete Revision 2 'report v2.pdf'");
    EXPECT_TRUE(window->PUMDeleteRevision->isEnabled());

    // The profile setting is read at each showing too: switching it off needs no new list. Viewing
    // stays possible, while deleting and editing are disabled.
    CurrentProfile.RevisionManagement = false;
    Q_EMIT window->PUM->aboutToShow();
    EXPECT_TRUE(window->PUMViewDocument->isEnabled());
    EXPECT_FALSE(window->PUMDeleteRevision->isEnabled());
    EXPECT_FALSE(window->PUMModifyProps->isEnabled());
}

TEST_F(RevisionsTest, DeletingAsksThenRemovesTheRowTheServerNames)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    // The reply's body is the ID of the deleted revision.
    server.reply(TKWMethod::MethodDeleteRevision, FakeReply::ok("12"));
    Select(12);
    // The answer has to be in place before the trigger, which brings up the question.
    dialogs.answer(platform::Answer::Yes);
    window->PUMDeleteRevision->trigger();
    WaitForIdle(2);

    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Delete Revision 2 'report v2.pdf'?"});
    const FakeRequest request = server.requests().value(1);
    EXPECT_EQ(request.method, 299);
    // The record ID comes first, then the revision ID.
    EXPECT_EQ(request.postParams(), (QStringList{"4711", "12"}));
    EXPECT_TRUE(request.callerHeaderLines().isEmpty());
    EXPECT_EQ(Order(), (QList<qint64>{10, 11, 13}));
}

TEST_F(RevisionsTest, DeletingIsNotSentWhenTheUserSaysNo)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    Select(12);
    dialogs.answer(platform::Answer::No);
    window->PUMDeleteRevision->trigger();
    // Checked straight after the trigger, with no wait: a refusal leaves the window idle and the
    // rows as they were.
    EXPECT_EQ(window->StatusLbl->text(), "Idle...");
    EXPECT_EQ(Order(), (QList<qint64>{10, 11, 12, 13}));
}

// One drop: the row dragged, the row it lands on, the expected order of IDs and whether the window
// then counts as reordered.
struct DropCase {
    const char* name;
    // GoogleTest finds this through the argument's type and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
    qint64 dragged;
    qint64 target;
    QList<qint64> order;
    bool reordered;
};

class RevisionDropTest : public RevisionsTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(RevisionDropTest, PutsTheDraggedRowInPlace)
{
    const DropCase& drop = GetParam();
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    // Calls the drop handler directly, so the cases test the placement rule alone; the mouse path
    // has its own test.
    window->DropRow(Row(drop.dragged), Row(drop.target));
    EXPECT_EQ(Order(), drop.order);
    EXPECT_EQ(window->Reordered, drop.reordered);
    // The button's caption follows the flag: it offers a commit once the order differs from the
    // loaded one.
    EXPECT_EQ(window->OKBtn->text(), drop.reordered ? "Commit Changes" : "Close");
}

// The dragged row is placed directly above the target: 10 onto 12 gives 11, 10, 12, 13. For 10
// onto 11 that rule would change nothing, as 10 is already directly above, so the two swap.
// Dragging upwards, 12 onto 10 gives 12, 10, 11, 13. A target dated "0" or the row itself leaves
// both the order and the flag unchanged.
INSTANTIATE_TEST_SUITE_P(
    Drops, RevisionDropTest,
    ::testing::Values(DropCase{"on the row below: they swap", 10, 11, {11, 10, 12, 13}, true},
                      DropCase{"further below: directly above the target", 10, 12, {11, 10, 12, 13}, true},
                      DropCase{"above: directly above the target", 12, 10, {12, 10, 11, 13}, true},
                      DropCase{"on a row dated 0: nothing", 11, 13, {10, 11, 12, 13}, false},
                      DropCase{"on itself: nothing", 11, 11, {10, 11, 12, 13}, false}));

TEST_F(RevisionsTest, ShiftDragWithTheMouseThenCommitSendsTheNewOrderAndCloses)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    server.reply(TKWMethod::MethodModifyRevisionOrder, FakeReply::ok(""));
    Select(12);
    QWidget* viewport = window->FTV->viewport();
    // Both points are in viewport coordinates, which is what the mouse events expect, and this one
    // is taken before the press, while the rows still have their old places.
    const QPoint above = window->FTV->visualRect(Row(10)).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, window->FTV->visualRect(Row(12)).center());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, above);
    ASSERT_EQ(Order(), (QList<qint64>{12, 10, 11, 13}));
    // Row(12) is looked up again after the move, so this shows that the selection travelled with
    // the row and did not stay at its old position.
    EXPECT_EQ(window->FTV->currentIndex().siblingAtColumn(0), Row(12));

    QTest::mouseClick(window->OKBtn, Qt::LeftButton);
    ASSERT_TRUE(server.waitForRequests(2));
    // The window closes by itself once the commit has succeeded, so the wait is for its
    // disappearance and not for the idle label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kWait));
    const FakeRequest request = server.requests().value(1);
    EXPECT_EQ(request.method, 298);
    // Here the record ID travels as a header, because the posted parameters are taken up by the
    // rows.
    EXPECT_EQ(request.callerHeaderLines(), QStringList{"ID: 4711"});
    // Each parameter is a revision ID and its new zero-based position. The rows that kept their
    // place are sent too, such as 13 at position 3.
    EXPECT_EQ(request.postParams(), (QStringList{"12,0", "10,1", "11,2", "13,3"}));
}

TEST_F(RevisionsTest, FailedCommitKeepsTheWindowAndTheUncommittedOrder)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    server.reply(TKWMethod::MethodModifyRevisionOrder, FakeReply::status("HTTP/1.1 500 Order Refused"));
    window->DropRow(Row(10), Row(11));
    window->OKBtn->click();
    WaitForIdle(2);
    // The error box is awaited separately, since the idle label doesn't tell whether it has been
    // shown yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));

    EXPECT_EQ(dialogs.messageTexts().value(0), "500 (-1):  The local system or socket has reported an error - 'HTTP/1.1 500 Order Refused'");
    EXPECT_TRUE(window->isVisible());
    // The flag stays set, so the new order still counts as uncommitted and is not rolled back to
    // the loaded one.
    EXPECT_TRUE(window->Reordered);
    EXPECT_EQ(Order(), (QList<qint64>{11, 10, 12, 13}));
}

struct ViewCase {
    const char* name;
    friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
    const char* filename;  // the row's "Filename" cell, as the server sent it
};

class RevisionViewTest : public RevisionsTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(RevisionViewTest, DownloadsIntoTheWorkingFolderAndOpensIt)
{
    OpenRecorder desktop;
    // A single row, so the file name under test is the one that revision 12 carries.
    OpenRevisions(WriteListReply({{"12", "07/03/2026 11:00:00", "2", "bob", GetParam().filename, "", ""}}).toLatin1());
    server.reply(TKWMethod::MethodGetDocumentRevision, FakeReply::ok("%PDF revision 2"));
    Select(12);
    window->PUMViewDocument->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, kWait));

    // The path is built from the record ID, the revision ID and the last part of the file name,
    // which keeps revisions of the same name apart.
    const QString expected = GetTempDir() + QStringLiteral("Docs/4711/12/report.pdf");
    EXPECT_EQ(desktop.opened, QStringList{expected});
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "%PDF revision 2");
    const FakeRequest request = server.requests().value(1);
    EXPECT_EQ(request.method, 82);
    EXPECT_EQ(request.postParams(), (QStringList{"4711", "12"}));
}

// All three names must end up as the same file, Docs/4711/12/report.pdf. The second case has
// backslashes, so these count as separators on any platform, and the third must not keep its
// absolute path.
INSTANTIATE_TEST_SUITE_P(Names, RevisionViewTest,
                         ::testing::Values(ViewCase{"plain name", "report.pdf"},
                                           ViewCase{"name that climbs out", "..\\..\\report.pdf"},
                                           ViewCase{"absolute path", "/etc/report.pdf"}));

TEST_F(RevisionsTest, OpenedToViewTheFirstRevisionItViewsItAndCloses)
{
    OpenRecorder desktop;
    // Both replies are registered up front, as the download follows from the list's arrival
    // without a further step by the test.
    server.reply(TKWMethod::MethodGetRevisions, FakeReply::ok(WriteListReply(kRevisions).toLatin1()));
    server.reply(TKWMethod::MethodGetDocumentRevision, FakeReply::ok("%PDF original"));
    window->RecordID = QStringLiteral("4711");
    window->show();
    // The second argument asks for the first revision to be viewed as soon as the list is there,
    // in this case ID 10.
    window->GetRevisions(caller, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kWait));

    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetDocumentRevision).value(0).postParams(),
              (QStringList{"4711", "10"}));
    // Closing and opening the document are awaited one after the other, so the test doesn't depend
    // on the window still being visible when the document opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, kWait));
    EXPECT_EQ(desktop.opened, QStringList{GetTempDir() + QStringLiteral("Docs/4711/10/report.pdf")});
}

TEST_F(RevisionsTest, FailedDownloadIsReportedAndLeavesNoFile)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    server.reply(TKWMethod::MethodGetDocumentRevision, FakeReply::status("HTTP/1.1 404 Revision Missing"));
    Select(12);
    window->PUMViewDocument->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));

    // The number in brackets is the record ID, and the status line of the reply is quoted in full.
    EXPECT_EQ(dialogs.messageTexts().value(0),
              "An error occurred while attempting to download the requested document - 404 (4711):  "
              "The local system or socket has reported an error - 'HTTP/1.1 404 Revision Missing'");
    // The error reply must not leave a file under the name the document would have had.
    EXPECT_FALSE(QFile::exists(GetTempDir() + QStringLiteral("Docs/4711/12/report v2.pdf")));
}

TEST_F(RevisionsTest, PropertiesRoundTripIntoTheRow)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    server.reply(TKWMethod::MethodModifyRevisionProperties, FakeReply::ok("11"));
    Select(11);
    // The steps are handed over before the trigger, because they have to run while the properties
    // window is open; they end by clicking OK, which closes it.
    WhenReady([&] { return properties->isVisible(); },
              [&] {
                  EXPECT_EQ(properties->RevisionID, "11");
                  EXPECT_EQ(properties->NotesMemo->text(), "");
                  EXPECT_EQ(properties->RefDateDTP->Text(), "1/4/2026");
                  properties->NotesMemo->setText(QStringLiteral("  checked by legal  "));
                  properties->RefDateDTP->SetText(QStringLiteral("15/4/2026"));
                  properties->OKBtn->click();
                  // If the window stays open, the joined message texts in the failure output tell
                  // what it objected to.
                  EXPECT_FALSE(properties->isVisible()) << dialogs.messageTexts().join(u'|').toStdString();
              });
    window->PUMModifyProps->trigger();
    WaitForIdle(2);
    // The row is updated from the reply, with the spaces around the notes trimmed: "  checked by
    // legal  " becomes "checked by legal".
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(11, TRevisionsFrm::ColNotes) == "checked by legal"; }, kWait));

    const FakeRequest request = server.requests().value(1);
    EXPECT_EQ(request.method, 340);
    // The revision ID, the notes and the date are enough here; the record ID isn't sent.
    EXPECT_EQ(request.postParams(), (QStringList{"11", "checked by legal", "15/4/2026"}));
    EXPECT_TRUE(request.callerHeaderLines().isEmpty());
    EXPECT_EQ(Shown(11, TRevisionsFrm::ColRefDate), "15/4/2026");
}

TEST_F(RevisionsTest, PropertiesProposeTodayAndRefuseAnInvalidDate)
{
    OpenRevisions(WriteListReply(kRevisions).toLatin1());
    Select(12);
    WhenReady([&] { return properties->isVisible(); },
              [&] {
                  // Row 12 has no reference date, so today's is proposed. Only the start is
                  // compared, which allows for text after the date.
                  EXPECT_TRUE(properties->RefDateDTP->Text().startsWith(DateToStr(Today())));
                  properties->RefDateDTP->SetText(QStringLiteral("31/31/2026"));
                  properties->OKBtn->click();
                  // The refusal shows one message and keeps the window open for a correction.
                  EXPECT_TRUE(properties->isVisible());
                  EXPECT_EQ(dialogs.messageTexts().size(), 1);
                  // The window has to be closed here, as the refused OK left it open.
                  properties->CancelBtn->click();
              });
    window->PUMModifyProps->trigger();
    // After a cancelled edit no request component may remain among the window's children.
    EXPECT_TRUE(properties->findChildren<TSVTP*>().isEmpty());
}

}  // namespace

