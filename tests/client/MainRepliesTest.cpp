/*
 * Sends requests through TP to a fake server and checks what the reply handling makes of the
 * answers. A test scripts the server, calls Send, waits for an effect such as a recorded branch, a
 * message box or a counter on the fixture's window, and only then compares the rest. The counter
 * droppedFileForgotten marks the shared end that follows a reply unless its branch ends at once.
 * The SSL tests at the end call TPFailure directly, with the state of a login in progress prepared
 * beforehand.
 */
#include "LoginFixture.h"

#include "LogCatcher.h"

#include "CaseName.h"

#include <QLineEdit>
#include <QPushButton>

using namespace logintest;

namespace {

// What a recorded branch was given, copied into plain values so that a test can compare them after
// the reply is gone.
struct BranchCall {
    QString text;
    QStringList items;
    QString crc;
    int ID = 0;
};

class MainRepliesTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        CreateLogin();
        // TP is aimed at the fake server once, after CreateLogin, so that Send needs only a method
        // and an ID.
        TP->Server.Server = "127.0.0.1";
        TP->Server.Port = server.port();
        TP->UI.Display = false;
    }

    // Starts a request; its reply is handled while the event loop runs, so callers have to wait
    // for an effect before they check anything.
    void Send(TKWMethod Method, int ID)
    {
        TP->Server.Method = Method;
        TP->ID = ID;
        TP->GetData();
    }

    // The count covers all boxes since the test began, not just new ones: a test that has seen one
    // box waits for 2 to see the next.
    bool WaitForBoxes(qsizetype count)
    {
        return QTest::qWaitFor([&] { return dialogs.calls().size() >= count; }, kWait);
    }

    // Registers a branch that only records its call. End is what the branch returns, and so
    // decides whether the shared end runs after it.
    void RecordBranch(TKWMethod Method, TMainReplyEnd End = TMainReplyEnd::SharedEnd)
    {
        replies->Register(Method, [this, End](const TMainReply& Reply) {
            calls.append({Reply.Text, Reply.Items, ResponseHeaderValue(Reply.Headers, u"CRC"), Reply.ID});
            return End;
        });
    }

    QList<BranchCall> calls;
};

TEST_F(MainRepliesTest, ReplyGoesToTheBranchOfItsMethodWithItsItemsAndHeaders)
{
    // The quoted comma belongs to the name, so the text splits into two items, 12 and "Box, blue".
    server.reply(TKWMethod::MethodCreateContainer, FakeReply::ok("12,\"Box, blue\"").header("CRC", "1"));
    RecordBranch(TKWMethod::MethodCreateContainer);
    // Records into the same list, so a reply sent to the wrong branch as well would make two
    // calls.
    RecordBranch(TKWMethod::MethodDeleteContainer);
    Send(TKWMethod::MethodCreateContainer, 7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, kWait));
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].items, (QStringList{"12", "Box, blue"}));
    EXPECT_EQ(calls[0].crc, "1");
    // The scripted reply does not contain the 7: it is the ID given to Send, handed back with the
    // answer.
    EXPECT_EQ(calls[0].ID, 7);
    EXPECT_EQ(window.droppedFileForgotten, 1);
}

TEST_F(MainRepliesTest, BranchThatEndsAtOnceSkipsTheSharedEnd)
{
    RecordBranch(TKWMethod::MethodGetDocument, TMainReplyEnd::EndNow);
    Send(TKWMethod::MethodGetDocument, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, kWait));
    EXPECT_EQ(window.droppedFileForgotten, 0);
}

TEST_F(MainRepliesTest, MethodWithoutABranchIsLoggedAndEndsAsUsual)
{
    // Has to exist before the request is sent, or the entry could be missed.
    LogCatcher log("stavlin.client.replies");
    Send(TKWMethod::MethodCopyRecord, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.droppedFileForgotten == 1; }, kWait));
    ASSERT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(log.texts()[0].contains("84"));
}

// The first two fields set up the session, the last two are the panels expected after a reply.
struct PanelCase {
    const char* db;
    bool leftPanel;
    bool mainStatusPanel;
    bool dynaSubfolderPathPanel;
};

// GoogleTest finds this by its argument type. The panel state is part of the name because two
// cases share the database Records, and names within a suite must be unique.
void PrintTo(const PanelCase& c, std::ostream* out)
{
    *out << CaseName(c.db) << (c.leftPanel ? "_LeftPanelShown" : "_LeftPanelHidden");
}

class MainRepliesPanelTest : public MainRepliesTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(MainRepliesPanelTest, EveryReplyShowsThePanelsOfTheSession)
{
    CurrentProfile.DB = GetParam().db;
    window.leftPanel = GetParam().leftPanel;
    // No branch is registered for this method, so the panels can only come from the handling that
    // every reply shares.
    Send(TKWMethod::MethodCopyRecord, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.droppedFileForgotten == 1; }, kWait));
    EXPECT_EQ(window.mainStatusPanel, GetParam().mainStatusPanel);
    EXPECT_EQ(window.dynaSubfolderPathPanel, GetParam().dynaSubfolderPathPanel);
}

// In Records the main status panel stands in for the left panel: hidden while that is shown, shown
// while it is hidden. For TUTORVALE both are shown and the subfolder path panel is not.
INSTANTIATE_TEST_SUITE_P(Sessions, MainRepliesPanelTest,
                         ::testing::Values(PanelCase{"Records", true, false, true},
                                           PanelCase{"Records", false, true, true},
                                           PanelCase{"TUTORVALE", true, true, false}),
                         PrintedCaseName());

TEST_F(MainRepliesTest, CommandFailureWhileTheLoginIsHiddenShowsOnlyTheBox)
{
    server.reply(TKWMethod::MethodDeleteRecord, FakeReply::status("HTTP/1.1 499 Record Locked"));
    CurrentProfile.SavedSearchDownloadPending = true;
    Send(TKWMethod::MethodDeleteRecord, 42);
    ASSERT_TRUE(WaitForBoxes(1));
    // The box is built from the status code, the request's ID and the server's reason text.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"499 (42):  The server has reported an error - 'Record Locked'"});
    EXPECT_EQ(dialogs.calls()[0].messageBox.parent, &window.widget);
    EXPECT_EQ(window.pendingWorkForgotten, 1);
    EXPECT_EQ(window.sessionCommandsHidden, 0);
    // The failed request was not the saved search download, so the login must go on waiting for
    // that.
    EXPECT_TRUE(CurrentProfile.SavedSearchDownloadPending);
}

TEST_F(MainRepliesTest, FailedSavedSearchDownloadEndsTheLoginsWait)
{
    server.reply(TKWMethod::MethodGetSavedSearches, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    CurrentProfile.SavedSearchDownloadPending = true;
    Send(TKWMethod::MethodGetSavedSearches, 1);
    ASSERT_TRUE(WaitForBoxes(1));
    // Here the download itself failed, and a flag left on would keep the login waiting for a reply
    // that never comes.
    EXPECT_FALSE(CurrentProfile.SavedSearchDownloadPending);
}

TEST_F(MainRepliesTest, ExpiredPasswordFromAnyRequestOpensThePasswordDialogWithoutTheFailureBox)
{
    // The code is 499, as for a locked record, so the reason text alone has to lead to the
    // password dialog.
    server.reply(TKWMethod::MethodDeleteRecord, FakeReply::status("HTTP/1.1 499 Password Expired"));
    int passwordDialogs = 0;
    window.modifyPassword = [&] { ++passwordDialogs; };
    Send(TKWMethod::MethodDeleteRecord, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return passwordDialogs == 1; }, kWait));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Your Password has expired and must be changed"});
}

TEST_F(MainRepliesTest, DriveDownloadLoopHearsOfAFailedDocumentSilently)
{
    server.reply(TKWMethod::MethodGetDocument, FakeReply::status("HTTP/1.1 404 Not Found"));
    RecordBranch(TKWMethod::MethodGetDocument);
    window.drive = true;
    QList<int> failed;
    replies->BeginDownloadLoop([&failed](int ID) { failed << ID; });
    Send(TKWMethod::MethodGetDocument, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, kWait));
    EXPECT_EQ(failed, QList<int>{5});
    // The failure goes to the loop's callback alone: neither the method's branch nor a message box
    // takes part.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(MainRepliesTest, OtherDownloadLoopsTellWhichDocumentFailed)
{
    server.reply(TKWMethod::MethodGetDocument, FakeReply::status("HTTP/1.1 499 Missing File"));
    QList<int> failed;
    replies->BeginDownloadLoop([&failed](int ID) { failed << ID; });
    Send(TKWMethod::MethodGetDocument, 5);
    ASSERT_TRUE(WaitForBoxes(1));
    // Without the drive setting the loop's callback still gets the ID, but the user is told too,
    // with a longer text than outside a loop.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"An error occurred while attempting to download the requested document - 499 (5):  "
                          "The server has reported an error - 'Missing File'"});
    EXPECT_EQ(failed, QList<int>{5});
    // After the loop the ordinary handler reports again.
    replies->EndDownloadLoop();
    Send(TKWMethod::MethodGetDocument, 6);
    ASSERT_TRUE(WaitForBoxes(2));
    EXPECT_EQ(dialogs.messageTexts()[1], "499 (6):  The server has reported an error - 'Missing File'");
}

const QString kSSLFailure =
    QStringLiteral("The local system or socket has reported an error - 'Error connecting with SSL.'");

class LoginWithoutSSLTest : public MainRepliesTest {
protected:
    void SetUp() override
    {
        MainRepliesTest::SetUp();
        // Refusing the client details ends the repeated login after its first request.
        server.reply(TKWMethod::MethodGetClientDetails, FakeReply::status("HTTP/1.1 499 Access Denied"));
        SaveProfile("ann", "Records", true);
        login->show();
        QTest::keyClicks(login->PwdTxt, "pw");
        // Together with LoginPending this is the state of a login under way, which TPFailure needs
        // because no request was sent.
        TP->Server.Method = TKWMethod::MethodGetClientDetails;
        CurrentProfile.LoginPending = true;
    }
};

TEST_F(LoginWithoutSSLTest, FailedSecureConnectionIsShownAndNothingChangesWithoutTheUsersYes)
{
    // Answers are used in the order of the boxes: Ok for the failure, then the reply to the
    // question about SSL.
    dialogs.answer(platform::Answer::Ok);
    dialogs.answer(platform::Answer::No);
    replies->TPFailure(kSSLFailure, -1, 0);
    ASSERT_EQ(dialogs.messageTexts().size(), 2);
    EXPECT_EQ(dialogs.messageTexts()[0], "-1 (0):  " + kSSLFailure);
    EXPECT_EQ(dialogs.calls()[1].messageBox.defaultAnswer, platform::Answer::No);
    // Reads the profiles from storage again, so the check covers what was saved and not just what
    // is in memory.
    LoadProfiles();
    EXPECT_TRUE(Profiles.Items[1].SSL);
    // Gives a login that was started by mistake the chance to send its request before the check
    // for none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LoginWithoutSSLTest, UsersYesSwitchesTheProfileOffSSLAndLogsInAgain)
{
    dialogs.answer(platform::Answer::Ok);
    dialogs.answer(platform::Answer::Yes);
    replies->TPFailure(kSSLFailure, -1, 0);
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_FALSE(TP->Server.SSL);
    LoadProfiles();
    EXPECT_FALSE(Profiles.Items[1].SSL);
    // Waits for the second login to finish, so that it is not still running when the fixture is
    // taken down.
    ASSERT_TRUE(WaitForLoginEnd());
}

}  // namespace
