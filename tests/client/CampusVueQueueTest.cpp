/*
 * Runs the window of queued synchronization events against a fake server and checks its commands,
 * its tabs, its requeue and export menu, and its placement. The window is given a main window's
 * context, from which it takes the server and the login. A reply is one comma text: three state
 * items, then one item per event, itself comma text. Run issues a command and waits until the
 * status label is idle again, so the checks after it see the reply applied. Tests refer to events
 * by tag, the event's ID.
 */
#include "CVFrm.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "MainFrmFixture.h"
#include "RequestsSettled.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr auto kWait = 20000;
const QString kTitle = QStringLiteral("Tutorvale");

// Cells 0-9 of four queued events: completed, pending, failed, and completed with an error.
const QList<QStringList> kEvents = {
    {"101", "3/1/2026 9:00:00 AM", "3/1/2026 9:05:00 AM", "5001", "Transcript", "Official", "1", "42", "0", ""},
    {"102", "3/2/2026 10:00:00 AM", "", "5002", "Diploma", "Received", "13", "43", "77", ""},
    {"103", "3/3/2026 11:00:00 AM", "", "5003", "Form & Co", "Missing", "3", "44", "0", "Invalid Document Type"},
    {"104", "3/4/2026 12:00:00 PM", "3/4/2026 12:30:00 PM", "5004", "Essay, long", "Official", "99", "45", "0",
     "Timeout \"x\""},
};

// Each event is encoded on its own and then quoted as a single item of the reply, which lets a
// cell such as "Essay, long" keep its comma. Without events the reply is just the three state
// items.
QString QueueReply(const QStringList& state, const QList<QStringList>& events)
{
    QStringList items = state;
    for (const QStringList& event : events)
        items.append(WriteCommaText(event));
    return WriteCommaText(items);
}

// Holds the main window, the fake server and the queue window, with helpers that separate the
// model's rows from the rows the current tab shows.
class CampusVueQueueTest : public mainfrmtest::MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        // The profile names the registry key under which the window keeps its placement. The
        // connection itself is set below on the main window's component.
        CurrentProfile.Server = QStringLiteral("127.0.0.1:9500/");
        CurrentProfile.DB = QStringLiteral("Main");
        CurrentProfile.UN = QStringLiteral("alice");
        TMainFrm& main = createWindow();
        main.TP->Server.Server = QStringLiteral("127.0.0.1");
        main.TP->Server.Port = server.port();
        main.TP->Server.DocPort = 9612;
        // The header line, the post parameter and the user agent are the main window's own.
        // Requests of the queue window must carry none of them, whereas the login and the DocPort
        // are taken over.
        main.TP->Server.RequestHeaders = {QStringLiteral("Caller: own")};
        main.TP->PostParams = {QStringLiteral("caller's")};
        main.TP->Login = {QStringLiteral("Main"), QStringLiteral("alice"), QStringLiteral("secret"), true};
        main.TP->UserAgent = QStringLiteral("Caller Agent");
        queue = std::make_unique<TCVFrm>();
        queue->Context = &main.Context();
    }

    void TearDown() override
    {
        // The queue window holds a plain pointer to the main window's context, so it must be gone
        // before the base class destroys the main window.
        queue.reset();
        MainFrmTest::TearDown();
    }

    // Runs a command of the queue window and waits for its request's reply to be shown.
    FakeRequest Run(const std::function<void()>& command)
    {
        // The number of requests so far is also the index of the next one, so the function returns
        // the request of this very command, even late in a test.
        const qsizetype before = server.requests().size();
        command();
        EXPECT_TRUE(server.waitForRequests(before + 1));
        EXPECT_TRUE(QTest::qWaitFor([&] { return queue->StatusLbl->text() == "Idle..."; }, kWait));
        return server.requests().value(before);
    }

    // Queues the reply for one request before asking for it, so later requests in the same test
    // can be answered differently.
    void ShowQueue(const QString& reply)
    {
        server.replyOnce(TKWMethod::MethodCVGetQueue, FakeReply::ok(reply));
        queue->show();
        Run([&] { queue->GetQueue(); });
    }

    TreeGridModel& grid() { return *queue->FTV->grid(); }

    // Reads the rows from the view, after the tab's filter and in display order, while grid()
    // still holds every event of the reply.
    QList<qint64> ShownTags()
    {
        QList<qint64> tags;
        for (const QModelIndex& row : queue->FTV->shownRows())
            tags.append(grid().tag(row));
        return tags;
    }

    // Gives the tag only if exactly one row is selected; none or several give -1, which is not the
    // tag of an event here.
    qint64 SelectedTag()
    {
        const QModelIndexList rows = queue->FTV->selectionModel()->selectedRows();
        return rows.size() == 1 ? grid().tag(rows.first()) : -1;
    }

    void Check(qint64 tag) { grid().setChecked(grid().find(tag), true); }

    FakeServer server;
    std::unique_ptr<TCVFrm> queue;
};

// A way to trigger a request, the header lines it must send in order, and the status shown while
// the reply is pending.
struct CallerCase {
    const char* caller;
    std::function<void(TCVFrm&)> command;
    QStringList headers;
    QString activeText;
};

TEST_F(CampusVueQueueTest, EachCommandSendsItsFlagsAsHeaderLinesInOrderAndNothingLeftOver)
{
    const QString requesting = "Requesting CampusVue Queued Events - Waiting on Reply...";
    const CallerCase cases[] = {
        {"Refresh", [](TCVFrm& w) { w.RefreshBtn->click(); },
         {"Process: 0", "DeleteFailed: 0", "DeleteRecordDeletedFailed: 0", "DeleteAllExceptInvalidDTFailed: 0"},
         requesting},
        {"Process Queue", [](TCVFrm& w) { w.ProcessQueueBtn->click(); },
         {"Process: 1", "DeleteFailed: 0", "DeleteRecordDeletedFailed: 0", "DeleteAllExceptInvalidDTFailed: 0"},
         "Processing CampusVue Queued Events - Waiting on Reply..."},
        {"'Document Deleted' Events", [](TCVFrm& w) { w.DeleteBtnPUMDocumentDeleted->trigger(); },
         {"Process: 0", "DeleteFailed: 1", "DeleteRecordDeletedFailed: 1", "DeleteAllExceptInvalidDTFailed: 0"},
         requesting},
        {"All Events Except", [](TCVFrm& w) { w.DeleteBtnPUMAllExceptInvalidDT->trigger(); },
         {"Process: 0", "DeleteFailed: 1", "DeleteRecordDeletedFailed: 0", "DeleteAllExceptInvalidDTFailed: 1"},
         requesting},
        {"All Events", [](TCVFrm& w) { w.DeleteBtnPUMAll->trigger(); },
         {"Process: 0", "DeleteFailed: 1", "DeleteRecordDeletedFailed: 0", "DeleteAllExceptInvalidDTFailed: 0"},
         requesting},
    };
    // This reply answers all five requests. It has no events, since only the requests matter here.
    server.reply(TKWMethod::MethodCVGetQueue, FakeReply::ok(QueueReply({"0", "", ""}, {})));
    for (const CallerCase& c : cases) {
        SCOPED_TRACE(c.caller);
        // Left on the window's own component before every command. Each command has to build its
        // lines and parameters afresh, or the comparisons below would find these.
        queue->TP->Server.RequestHeaders = {QStringLiteral("Stale: 1")};
        queue->TP->PostParams = {QStringLiteral("stale")};
        // Refresh and Process Queue ask nothing, which is why the list of questions after the loop
        // holds three texts for five commands.
        dialogs.answer(platform::Answer::Yes);
        const FakeRequest request = Run([&] {
            c.command(*queue);
            // Checked inside the command, before the event loop can deliver the reply and set the
            // label back to idle.
            EXPECT_EQ(queue->StatusLbl->text(), c.activeText);
        });
        // The number is written out instead of taken from TKWMethod, so a changed enum value fails
        // here.
        EXPECT_EQ(request.method, 277);
        EXPECT_TRUE(request.body.isEmpty());
        // Compares the whole list, so a missing, extra or reordered line fails. A delete is
        // DeleteFailed: 1, narrowed by at most one of the two flags after it; "All Events" sets
        // neither.
        EXPECT_EQ(request.callerHeaderLines(), c.headers);
        EXPECT_EQ(request.header(u"User-Agent"), "Stavlin Standard Client");
        EXPECT_EQ(request.header(u"Authorization"), "Basic " + QByteArray("alice:secret").toBase64());
        EXPECT_EQ(queue->TP->Server.DocPort, 9612);
    }
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"Delete all failed 'Document Deleted' Events?",
                           "Delete all failed except for 'Invalid Document Type' Events?",
                           "Delete all failed Events?"}));
    const platform::MessageBoxRequest& question = dialogs.calls().value(0).messageBox;
    EXPECT_EQ(question.title, kTitle);
    EXPECT_TRUE(question.topMost);
    EXPECT_EQ(question.buttons, platform::DialogButton::Yes | platform::DialogButton::No);
}

TEST_F(CampusVueQueueTest, ADeleteAnsweredNoSendsNothingAndTheHiddenButtonComesWithCtrlShiftDelete)
{
    queue->show();
    EXPECT_FALSE(queue->DeleteBtn->isVisible());
    QTest::keyClick(queue->FTV, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(queue->DeleteBtn->isVisible());

    dialogs.answer(platform::Answer::No);
    queue->DeleteBtnPUMAll->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Delete all failed Events?"});
    EXPECT_FALSE(queue->DeleteBtn->isVisible()) << "each delete item hides the button again";
    // A request that is not sent cannot be awaited, so the test lets pending work settle before it
    // checks that the server saw nothing.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requests().isEmpty());

    // The keys work from another control of the window too, not only from the list.
    QTest::keyClick(queue->RefreshBtn, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(queue->DeleteBtn->isVisible());
    queue->OKBtn->click();
    queue->show();
    EXPECT_FALSE(queue->DeleteBtn->isVisible()) << "closing hides it";
}

// Failed means that the error cell is filled, completed that there is a processed time, and
// pending that there is neither. Event 104 has both a processed time and an error, so it shows on
// two tabs.
TEST_F(CampusVueQueueTest, TheTabsFilterTheRowsAndSelectTheFirstShown)
{
    ShowQueue(QueueReply({"0", "", ""}, kEvents));
    EXPECT_EQ(queue->CVStatusLbl->text(), "The synchronization service is currently idle");
    EXPECT_TRUE(queue->ProcessQueueBtn->isEnabled());
    EXPECT_EQ(grid().rowCount(), 4);
    const QModelIndex failed = grid().find(104);
    // Column 10 is the check mark. The reply brings only cells 0 to 9, so the window adds it,
    // unchecked.
    EXPECT_EQ(grid().cell(failed, 10), "0");
    EXPECT_EQ(grid().index(failed.row(), 6).data().toString(), "") << "an unknown operation has no text";
    EXPECT_EQ(grid().index(grid().find(103).row(), 6).data().toString(), "Document Deleted");
    EXPECT_EQ(grid().index(grid().find(103).row(), 8).data().toString(), "") << "CV ID 0 is none";
    EXPECT_EQ(grid().index(grid().find(102).row(), 8).data().toString(), "77");

    const struct {
        TCVFrm::Tab tab;
        QList<qint64> shown;
    } tabs[] = {
        {TCVFrm::TabFailed, {103, 104}},
        {TCVFrm::TabCompleted, {101, 104}},
        {TCVFrm::TabPending, {102}},
        {TCVFrm::TabAll, {101, 102, 103, 104}},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(int(t.tab));
        queue->TC->setCurrentIndex(t.tab);
        EXPECT_EQ(ShownTags(), t.shown);
        // The earlier selection may be hidden by the new filter, so each switch selects the first
        // row still shown.
        EXPECT_EQ(SelectedTag(), t.shown.first());
    }

    // A new reply is filtered by the tab the user is on.
    queue->TC->setCurrentIndex(TCVFrm::TabPending);
    ShowQueue(QueueReply({"0", "", ""}, kEvents));
    EXPECT_EQ(ShownTags(), QList<qint64>{102});
}

// The three state items and extra header lines of a reply, with the label and the button state
// they must lead to.
struct StateCase {
    const char* name;
    QStringList state;
    QList<std::pair<QString, QString>> headers;
    QString label;
    bool processEnabled;
};

TEST_F(CampusVueQueueTest, TheStateLabelAndProcessButtonFollowTheReply)
{
    // The first item says whether a run is in progress; the others are its position and total, as
    // in "17 / 250". An ErrMsg line replaces that label, with "Error:" normally and "Warning:"
    // when CVDisabled is set. Only CVDisabled turns the button off, with or without a message.
    const StateCase cases[] = {
        {"idle", {"0", "", ""}, {}, "The synchronization service is currently idle", true},
        {"busy", {"1", "17", "250"}, {}, "The synchronization service is currently processing operation 17 / 250",
         true},
        {"error", {"1", "17", "250"}, {{"ErrMsg", "Login to the campus system failed"}},
         "Error:  Login to the campus system failed", true},
        {"disabled", {"0", "", ""}, {{"ErrMsg", "Synchronization is off"}, {"CVDisabled", "1"}},
         "Warning:  Synchronization is off", false},
        {"disabled without message", {"0", "", ""}, {{"CVDisabled", "1"}},
         "The synchronization service is currently idle", false},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeReply reply = FakeReply::ok(QueueReply(c.state, kEvents));
        for (const auto& [name, value] : c.headers)
            reply = reply.header(name, value);
        server.replyOnce(TKWMethod::MethodCVGetQueue, reply);
        Run([&] { queue->GetQueue(); });
        EXPECT_EQ(queue->CVStatusLbl->text(), c.label);
        EXPECT_EQ(queue->ProcessQueueBtn->isEnabled(), c.processEnabled);
        EXPECT_EQ(grid().rowCount(), 4) << "the list is filled whatever the state";
    }

    // Three items and no events: the list empties, checks and all.
    Check(101);
    server.replyOnce(TKWMethod::MethodCVGetQueue, FakeReply::ok(QueueReply({"1", "3", "9"}, {})));
    Run([&] { queue->GetQueue(); });
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(grid().checkCounts().rows, 0);
    EXPECT_EQ(queue->CVStatusLbl->text(), "The synchronization service is currently processing operation 3 / 9");
}

// Checked rows take precedence over the selected one, and in both cases only events with an error
// qualify. The menu text, the question and the IDs sent must agree about which events are meant.
TEST_F(CampusVueQueueTest, RequeueTakesTheSelectedFailedRowOrTheCheckedRowsWithAnError)
{
    ShowQueue(QueueReply({"0", "", ""}, kEvents));
    const auto select = [&](qint64 tag) { queue->FTV->setCurrentIndex(grid().find(tag)); };

    select(101);
    // Called directly to set up the menu's entries without opening the menu.
    queue->UpdatePUM();
    EXPECT_FALSE(queue->PUMRequeue->isVisible()) << "the selected row has no error";

    select(104);
    queue->UpdatePUM();
    EXPECT_TRUE(queue->PUMRequeue->isVisible());
    EXPECT_EQ(queue->PUMRequeue->text(), "Requeue Failed Event #104 ('Timeout \"x\"')");
    dialogs.answer(platform::Answer::Yes);
    FakeRequest request = Run([&] { queue->PUMRequeue->trigger(); });
    EXPECT_EQ(dialogs.messageTexts().value(0), "Requeue Failed Event #104 ('Timeout \"x\"')?");
    // Requeueing also starts processing, and the IDs follow the four usual flags as a fifth line,
    // hence index 4.
    EXPECT_EQ(request.callerHeaderLines().value(0), "Process: 1");
    EXPECT_EQ(request.callerHeaderLines().value(4), "RequeueFailedIDs: 104");

    // Checked rows count only those with an error; "&" in an error stays a character.
    server.reply(TKWMethod::MethodCVGetQueue,
                 FakeReply::ok(QueueReply({"0", "", ""}, {kEvents[0], kEvents[1], kEvents[2], kEvents[3],
                                                          {"105", "", "", "", "", "", "2", "", "", "A & B"}})));
    Run([&] { queue->GetQueue(); });
    Check(101);
    Check(103);
    queue->UpdatePUM();
    // Two rows are checked, but 101 has no error, so one event counts and the noun is singular.
    EXPECT_EQ(queue->PUMRequeue->text(), "Requeue 1 Failed Event");
    Check(105);
    queue->UpdatePUM();
    EXPECT_EQ(queue->PUMRequeue->text(), "Requeue 2 Failed Events");
    dialogs.answer(platform::Answer::Yes);
    request = Run([&] { queue->PUMRequeue->trigger(); });
    EXPECT_EQ(dialogs.messageTexts().value(1), "Requeue 2 Failed Events?");
    // The IDs are joined by commas in row order, and the checked 101 is left out.
    EXPECT_EQ(request.callerHeaderLines().value(4), "RequeueFailedIDs: 103,105");

    grid().setChecked(grid().find(103), false);
    grid().setChecked(grid().find(105), false);
    queue->UpdatePUM();
    EXPECT_FALSE(queue->PUMRequeue->isVisible()) << "checked rows without errors give nothing to requeue";
    // With nothing to requeue, even triggering the entry directly must not bring up a question, so
    // the number of dialogs stays as it was.
    const qsizetype asked = dialogs.calls().size();
    queue->PUMRequeue->trigger();
    EXPECT_EQ(dialogs.calls().size(), asked);

    // While 101 is checked, the checked rows decide. With the last check removed, the selected row
    // counts again.
    grid().setChecked(grid().find(101), false);
    select(105);
    queue->UpdatePUM();
    // A single "&" in a menu text marks the shortcut letter and would vanish from view, so it is
    // doubled to show as a character.
    EXPECT_EQ(queue->PUMRequeue->text(), "Requeue Failed Event #105 ('A && B')");
}

TEST_F(CampusVueQueueTest, TheCSVOfTheFailedTabHoldsOnlyItsShownRowsInOrder)
{
    ShowQueue(QueueReply({"0", "", ""}, kEvents));
    queue->TC->setCurrentIndex(TCVFrm::TabFailed);
    // Only one of the two shown rows is checked, yet both are exported: the tab picks the rows,
    // and the check merely ends up as "1" or "0" in the last cell.
    Check(104);
    Q_EMIT queue->FTV->header()->sectionClicked(0);  // largest ID first
    const QString path = filePath("queue.csv");
    dialogs.choosePaths({path});
    queue->UpdatePUM();
    ASSERT_TRUE(queue->PUMExportCSV->isVisible());
    queue->PUMExportCSV->trigger();

    const platform::FileDialogRequest& dialog = dialogs.calls().value(0).fileDialog;
    EXPECT_EQ(dialog.title, "CampusVue Queued Events - Export to CSV");
    EXPECT_EQ(dialog.defaultSuffix, "csv");
    EXPECT_TRUE(dialog.confirmOverwrite);
    // Every cell is quoted and inner quotes are doubled, so Timeout "x" is written with two quotes
    // on each side of x. Rows are separated by CR LF with none after the last, and there is no
    // title row. The operation is exported as its text, empty for the unknown 99, while CV ID 0 is
    // written as "0" although the list shows it empty.
    EXPECT_EQ(readFile(path),
              "\"104\",\"3/4/2026 12:00:00 PM\",\"3/4/2026 12:30:00 PM\",\"5004\",\"Essay, long\",\"Official\",\"\","
              "\"45\",\"0\",\"Timeout \"\"x\"\"\",\"1\"\r\n"
              "\"103\",\"3/3/2026 11:00:00 AM\",\"\",\"5003\",\"Form & Co\",\"Missing\",\"Document Deleted\","
              "\"44\",\"0\",\"Invalid Document Type\",\"0\"");
    // The file dialog does not take the window off the top for good.
    EXPECT_TRUE(queue->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(CampusVueQueueTest, AFailedRequestShowsTheBoxAndKeepsTheListAndState)
{
    ShowQueue(QueueReply({"1", "2", "4"}, kEvents));
    server.replyOnce(TKWMethod::MethodCVGetQueue, FakeReply::status("HTTP/1.1 500 Server Error"));
    Run([&] { queue->ProcessQueueBtn->click(); });

    // The successful first request raised no box, so the failure's is the only one.
    ASSERT_EQ(dialogs.calls().size(), 1);
    const platform::MessageBoxRequest& box = dialogs.calls().value(0).messageBox;
    EXPECT_TRUE(box.text.startsWith("500 (-1):  ")) << box.text.toStdString();
    EXPECT_EQ(box.title, kTitle);
    EXPECT_TRUE(box.topMost);
    EXPECT_EQ(grid().rowCount(), 4);
    // The failed command was Process Queue, but the label still tells the state from the last good
    // reply, operation 2 of 4.
    EXPECT_EQ(queue->CVStatusLbl->text(), "The synchronization service is currently processing operation 2 / 4");
}

TEST_F(CampusVueQueueTest, HeaderClicksSortLargestFirstThenReverse)
{
    ShowQueue(QueueReply({"0", "", ""}, kEvents));
    const struct {
        int column;
        QList<qint64> firstClick;
    } cases[] = {
        {2, {104, 101, 102, 103}},  // processed time; empty counts as 1800
        {4, {101, 103, 104, 102}},  // document type, upper-cased text
        {6, {104, 102, 103, 101}},  // operation code as a number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Q_EMIT queue->FTV->header()->sectionClicked(c.column);
        EXPECT_EQ(ShownTags(), c.firstClick);
        Q_EMIT queue->FTV->header()->sectionClicked(c.column);
        QList<qint64> reversed(c.firstClick.rbegin(), c.firstClick.rend());
        // Events 102 and 103 both lack a processed time and compare equal, so their order among
        // themselves need not flip and the second click is not an exact mirror of the first.
        if (c.column != 2) {
            EXPECT_EQ(ShownTags(), reversed);
        }
    }
}

TEST_F(CampusVueQueueTest, PlacementIsKeptPerServerDatabaseAndUser)
{
    // Server, database and user are all part of the key, so each login has a placement of its own.
    const QString key = "Software\\Tolvaine\\Tutorvale\\Client\\127.0.0.1:9500/\\Main\\alice\\CVFrm\\Win";
    queue->show();
    queue->move(40, 50);
    queue->OKBtn->click();
    // Clicking OK has stored the placement, so the frame is noted now, to compare with the stored
    // value and with the reopened window.
    const QRect frame = queue->frameGeometry();
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, "WS"), "0");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, "L"), QString::number(frame.left()));
    // Moves the closed window elsewhere, so that showing it has to restore the stored position
    // rather than find it unchanged.
    queue->move(0, 0);
    queue->show();
    EXPECT_EQ(queue->frameGeometry(), frame);
}

}  // namespace

namespace {

TEST_F(CampusVueQueueTest, ShiftClickInTheCheckColumnMarksTheRowsBetweenOnlyBelowTheAnchor)
{
    ShowQueue(QueueReply({"0", "", ""}, kEvents));
    const auto click = [&](qint64 tag, Qt::KeyboardModifiers modifiers) {
        // Here 10 is the column's logical index, which stays the same although the header displays
        // that column first.
        const QModelIndex cell = grid().index(grid().find(tag).row(), 10);
        QTest::mouseClick(queue->FTV->viewport(), Qt::LeftButton, modifiers,
                          queue->FTV->visualRect(cell).center());
    };
    const auto marks = [&] {
        QStringList cells;
        for (qint64 tag : {101, 102, 103, 104})
            cells.append(grid().cell(grid().find(tag), 10));
        return cells;
    };
    EXPECT_EQ(queue->FTV->header()->logicalIndex(0), 10) << "the check column is shown first";

    click(102, Qt::NoModifier);
    click(104, Qt::ShiftModifier);
    // The plain click on 102 set the anchor, so the Shift-click on 104 marks 103 in between as
    // well.
    EXPECT_EQ(marks(), (QStringList{"0", "1", "1", "1"}));
    EXPECT_EQ(grid().checkCounts().rows, 3);

    // Above the anchor only the clicked row changes.
    click(101, Qt::ShiftModifier);
    EXPECT_EQ(marks(), (QStringList{"1", "1", "1", "1"}));
    click(104, Qt::NoModifier);
    click(102, Qt::ShiftModifier);
    // The plain click on 104 cleared it and made it the anchor. The Shift-click on 102 lies above
    // that anchor, so it clears 102 alone and 103 keeps its mark.
    EXPECT_EQ(marks(), (QStringList{"1", "0", "1", "0"}));
}

}  // namespace
