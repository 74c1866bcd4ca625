/*
 * Runs the sync and FTP transfer commands through the results window, from the question to the
 * boxes shown after the server's reply. Both act on the checked rows that have a document or, with
 * none checked, on the focused one. The reply decides which rows are unchecked and, for a
 * transfer, marked, so the tests wait for its message boxes before they read the grid. The dialogs
 * record the question first and the result boxes after it, and the tests rely on that order.
 */
#include "ResultsWindowFixture.h"

#include "CommandRoutes.h"
#include "MainSearch.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "RequestsSettled.h"
#include "SampleDocumentSync.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QLabel>
#include <QTest>

namespace {

using mainfrmtest::ResultsWindowTest;
using platform::DialogIcon;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
using M = TKWMethod;


// An administrator of the Tutorvale edition with an FTP site, on the sample server; the results
// hold four documents (1000 to 1003) and one record without a document (1004).
class DocumentSyncCommandsTest : public ResultsWindowTest {
protected:
    void SetUp() override
    {
        ResultsWindowTest::SetUp();
        // The server's replies and the profile are set before the window is created, so the window
        // starts with both in place.
        ServeSampleDocumentSync(server);
        CurrentProfile.Role = 0;
        CurrentProfile.FTPTargetName = QStringLiteral("Sample FTP Site");
        createResultsWindowOn(server.port(), FourDocumentsAndARecord());
    }

    // The boxes after the question, once the reply has shown the first of them.
    QList<platform::MessageBoxRequest> boxesAfterReply()
    {
        // Call 0 is the question, so a second call means the reply has arrived. The whole reply is
        // handled before the wait looks again, which is why a warning that follows the first box
        // is in the list too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() > 1; }, kWait));
        QList<platform::MessageBoxRequest> boxes;
        for (const platform::DialogCall& call : dialogs.calls().mid(1))
            boxes << call.messageBox;
        return boxes;
    }

    FakeServer server;
};

// Four rows are checked, but 1004 has no document, so three are sent. The reply names 1000 and
// 1002 as queued; 1003 stays checked and is the one document still counted.
TEST_F(DocumentSyncCommandsTest, SyncSendsTheCheckedDocumentsAndUnchecksTheQueuedOnes)
{
    server.reply(M::MethodTutorvale_SyncDocument, FakeReply::ok("1000,1002"));
    check({1000, 1002, 1003, 1004});
    // The command is offered on a record row with a document.
    window->FTV->setCurrentIndex(grid().find(1000));

    ASSERT_TRUE(run("PUMSyncDocument"));

    EXPECT_EQ(dialogs.messageTexts().value(0), "Sync 3 Selected Documents?");
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requestsFor(M::MethodTutorvale_SyncDocument).value(0).postParams(),
              QStringList({"1000", "1002", "1003"}));
    const QList<platform::MessageBoxRequest> boxes = boxesAfterReply();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, "2 documents successfully added to CampusVue Queued Events");
    EXPECT_EQ(boxes[0].icon, DialogIcon::Information);
    EXPECT_FALSE(checked(1000));
    EXPECT_FALSE(checked(1002));
    EXPECT_TRUE(checked(1003));
    EXPECT_EQ(grid().checkCounts().documents, 1);
    // The status text returns to idle in its own time, so it is waited for rather than read at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Context().ActiveStatusLabel()->text() == "Idle..."; }, kWait));
}

TEST_F(DocumentSyncCommandsTest, NoToTheQuestionSendsNothingAndTheFocusedDocumentIsNamed)
{
    window->FTV->setCurrentIndex(grid().find(1001));
    // Each question uses up one answer, so No is queued again before the second command.
    dialogs.answer(platform::Answer::No);
    ASSERT_TRUE(run("PUMSyncDocument"));
    dialogs.answer(platform::Answer::No);
    ASSERT_TRUE(run("PUMT2FTP"));

    EXPECT_EQ(dialogs.messageTexts(), QStringList({"Sync Document 'b.txt' (#1001)?",
                                                   "Transfer Document 'b.txt' (#1001) to 'Sample FTP Site'?"}));
    // Waits until nothing is outstanding, so that an empty list really means nothing was sent.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requests().isEmpty());
}

// The sample FTP site takes the even record IDs and refuses the odd ones.
TEST_F(DocumentSyncCommandsTest, TransferMarksTheTransferredDocumentsThenShowsTheErrors)
{
    check({1000, 1001, 1002, 1003, 1004});

    ASSERT_TRUE(run("PUMT2FTP"));

    EXPECT_EQ(dialogs.messageTexts().value(0), "Transfer 4 Selected Documents to 'Sample FTP Site'?");
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requestsFor(M::MethodTransfer2FTP).value(0).postParams(),
              QStringList({"1000", "1001", "1002", "1003"}));
    const QList<platform::MessageBoxRequest> boxes = boxesAfterReply();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, "2 documents successfully Transferred to 'Sample FTP Site'");
    EXPECT_EQ(boxes[1].icon, DialogIcon::Warning);
    EXPECT_EQ(boxes[1].text, "Document #1001 was refused by the FTP site\n\nDocument #1003 was refused by the FTP site");
    // The fifth item of the type cell is the transfer mark; it turns from "0" to "1" while the
    // other items must stay as they were.
    EXPECT_EQ(typeItems(1000), QStringList({"1", "Memo", "", "0", "1", "1000"})) << "the whole cell goes back";
    EXPECT_EQ(typeItems(1002).value(4), "1");
    EXPECT_EQ(typeItems(1001).value(4), "0");
    EXPECT_FALSE(checked(1000));
    // A refused document stays checked, so the selection still holds what was not transferred.
    EXPECT_TRUE(checked(1001));
    EXPECT_TRUE(checked(1004)) << "a record without a document is not sent";
}

// With an odd ID the only document is refused, and no box about zero transferred documents may
// appear.
TEST_F(DocumentSyncCommandsTest, TransferOfOnlyFailuresShowsTheWarningAlone)
{
    window->FTV->setCurrentIndex(grid().find(1001));
    ASSERT_TRUE(run("PUMT2FTP"));

    const QList<platform::MessageBoxRequest> boxes = boxesAfterReply();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, DialogIcon::Warning);
    EXPECT_EQ(typeItems(1001).value(4), "0");
}

TEST_F(DocumentSyncCommandsTest, TransferWithoutErrorsShowsTheInformationAlone)
{
    window->FTV->setCurrentIndex(grid().find(1002));
    ASSERT_TRUE(run("PUMT2FTP"));

    const QList<platform::MessageBoxRequest> boxes = boxesAfterReply();
    ASSERT_EQ(boxes.size(), 1);
    // One document takes the singular wording, and with no errors there is no empty warning box.
    EXPECT_EQ(boxes[0].text, "1 document successfully Transferred to 'Sample FTP Site'");
    EXPECT_EQ(typeItems(1002).value(4), "1");
}

}  // namespace
