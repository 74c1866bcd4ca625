/*
 * Drives the audit log window against a local fake server and checks the request it sends, the
 * rows it shows, how it sorts them and what a failure leaves behind. A test queues the server's
 * reply first, then sets RecordID and calls GetAuditLog with a caller connection that supplies the
 * server address and the login. Replies arrive through the event loop, so tests wait for the
 * status label or the row count before reading the grid. Rows are told apart by their tag, the
 * first cell of a change, so an expected order is simply a list of tags.
 */
#include "ALFrm.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVFormats.h"
#include "SVTP.h"
#include "ClientTest.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

constexpr auto kWait = 20000;
const QString kTitle = QStringLiteral("Tutorvale");

class AuditLogTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        // A marker line: the window takes the caller's address and login, and the first test
        // checks that this line is not sent along.
        caller.Server.RequestHeaders = {QStringLiteral("Caller: own")};
        caller.Login.DB = QStringLiteral("Main");
        caller.Login.UN = QStringLiteral("alice");
        window = std::make_unique<TALFrm>();
    }

    void TearDown() override
    {
        window.reset();
        ClientTest::TearDown();
    }

    // Opens the log of a record as the check-in form's "Audit &Log" button does, and waits for the
    // reply to be shown.
    void OpenLog(const QString& recordID)
    {
        const qsizetype before = server.requests().size();
        window->RecordID = recordID;
        window->show();
        window->GetAuditLog(caller);
        ASSERT_TRUE(server.waitForRequests(before + 1));
        // The request reaching the server says nothing about the reply, so the label is awaited
        // too. GetAuditLog changes the label before it returns, so an "Idle..." left from an
        // earlier call cannot end this wait early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->StatusLbl->text() == "Idle..."; }, kWait));
    }

    TreeGridModel& grid() { return *window->FTV->grid(); }

    QList<qint64> Tags()
    {
        QList<qint64> tags;
        for (int row = 0; row < grid().rowCount(); ++row)
            tags.append(grid().tag(grid().index(row, 0)));
        return tags;
    }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<TALFrm> window;

private:
};

// The field IDs 7, 12 and 3 sort differently as numbers than as texts, and "Bob" would come before
// "alice" if case counted.
const QList<QStringList> kChanges = {
    {"21", "3/2/2026 9:00:00 AM", "alice", "7", "Draft", "Final"},
    {"22", "1/10/2026 5:30:00 PM", "Bob", "12", "", "Approved"},
    {"23", "3/2/2026 8:15:00 AM", "carol", "3", "old", ""},
};

TEST_F(AuditLogTest, AsksForTheRecordsChangesWithItsOwnHeaderLines)
{
    server.reply(TKWMethod::MethodGetAuditLog, FakeReply::ok(WriteListReply(kChanges)));
    window->TP->Server.RequestHeaders = {QStringLiteral("Stale: 1")};
    window->RecordID = QStringLiteral("4711");
    window->GetAuditLog(caller);
    EXPECT_EQ(window->StatusLbl->text(), "Requesting Audit Log for Record #4711 - Waiting on Reply...");
    ASSERT_TRUE(server.waitForRequests(1));

    const FakeRequest request = server.requests().value(0);
    EXPECT_EQ(request.method, 258);
    EXPECT_EQ(request.postParams(), QStringList{"4711"});
    EXPECT_FALSE(request.header(u"Stale"));
    EXPECT_FALSE(request.header(u"Caller"));
    EXPECT_EQ(request.header(u"DB"), "Main");
    EXPECT_EQ(request.header(u"User-Agent"), "Stavlin Standard Client");
    // Lets the reply finish before TearDown destroys the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->StatusLbl->text() == "Idle..."; }, kWait));
}

TEST_F(AuditLogTest, ShowsTheChangesAsSentUntilAnotherRecordsReplyReplacesThem)
{
    server.replyOnce(TKWMethod::MethodGetAuditLog, FakeReply::ok(WriteListReply(kChanges)));
    server.replyOnce(TKWMethod::MethodGetAuditLog, FakeReply::ok(QByteArray("\x01")));
    OpenLog("4711");

    EXPECT_EQ(Tags(), (QList<qint64>{21, 22, 23}));
    for (int row = 0; row < kChanges.size(); ++row) {
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(grid().index(row, column).data().toString(), kChanges[row][column]) << row << "," << column;
    }

    window->RecordID = QStringLiteral("4712");
    window->GetAuditLog(caller);
    // No event has been processed since the call, so the old rows must still stand; clearing them
    // on request would fail here.
    EXPECT_EQ(grid().rowCount(), 3);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().rowCount() == 0; }, kWait));
}

TEST_F(AuditLogTest, HeaderClicksSortLargestFirstThenReverse)
{
    server.reply(TKWMethod::MethodGetAuditLog, FakeReply::ok(WriteListReply(kChanges)));
    OpenLog("4711");
    struct SortCase {
        int column;
        QList<qint64> firstClick;
        QList<qint64> secondClick;
    };
    // The cases share one grid, so each starts from the order the previous one left. Column 4
    // therefore expects 21, 22, 23, the result of the second click on column 2.
    const SortCase cases[] = {
        {1, {21, 23, 22}, {22, 23, 21}},  // dates and times in the session's format
        {3, {22, 21, 23}, {23, 21, 22}},  // field IDs as numbers, not as texts
        {2, {23, 22, 21}, {21, 22, 23}},  // upper-cased names
        {4, {21, 22, 23}, {21, 22, 23}},  // values before a change do not reorder the rows
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.column);
        Q_EMIT window->FTV->header()->sectionClicked(c.column);
        EXPECT_EQ(Tags(), c.firstClick);
        Q_EMIT window->FTV->header()->sectionClicked(c.column);
        EXPECT_EQ(Tags(), c.secondClick);
    }
}

TEST_F(AuditLogTest, ADateThatDoesNotConvertComparesEqualToEveryOther)
{
    const QList<QStringList> changes = {{"31", "3/2/2026 9:00:00 AM", "alice", "7", "a", "b"},
                                        {"32", "pending", "alice", "7", "b", "c"},
                                        {"33", "1/10/2026 5:30:00 PM", "alice", "7", "c", "d"}};
    server.reply(TKWMethod::MethodGetAuditLog, FakeReply::ok(WriteListReply(changes)));
    OpenLog("4711");
    // Counted as some early date, "pending" would go last.
    Q_EMIT window->FTV->header()->sectionClicked(1);
    // "pending" ties with both neighbours, and 31 is later than 33 already, so largest first
    // leaves the rows as sent.
    EXPECT_EQ(Tags(), (QList<qint64>{31, 32, 33}));
}

TEST_F(AuditLogTest, AFailedRequestShowsTheFailureBoxAndKeepsTheRows)
{
    server.replyOnce(TKWMethod::MethodGetAuditLog, FakeReply::ok(WriteListReply(kChanges)));
    server.replyOnce(TKWMethod::MethodGetAuditLog, FakeReply::status("HTTP/1.1 500 Server Error"));
    OpenLog("4711");
    OpenLog("4712");

    ASSERT_EQ(dialogs.calls().size(), 1);
    const platform::MessageBoxRequest& box = dialogs.calls().value(0).messageBox;
    EXPECT_TRUE(box.text.startsWith("500 (-1):  ")) << box.text.toStdString();
    EXPECT_EQ(box.title, kTitle);
    EXPECT_TRUE(box.topMost);
    // The rows still belong to record 4711, although 4712 was asked for last.
    EXPECT_EQ(grid().rowCount(), 3);
}

}  // namespace
