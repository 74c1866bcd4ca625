/*
 * Runs two of the system administrator's menu commands, changing the administrator login and
 * creating a database, against a local fake server. The fixture puts a TSysAdminCommands on the
 * login fixture's session and window and points that session at the server's port. A test prepares
 * the server's reply and the user's input, calls the menu handler, waits for the message box and
 * then compares the request sent, the texts shown and the login kept in memory.
 */
#include "LoginFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace logintest;

namespace {

class SysAdminLoginFrmTest : public LoginTest {
protected:
    // The base SetUp and CreateLogin come first because the commands are built on *TP and the
    // window. The same login goes into the session and into CurrentProfile, so a test can tell
    // which of the two a command changes.
    void SetUp() override
    {
        LoginTest::SetUp();
        CreateLogin();
        commands = std::make_unique<TSysAdminCommands>(*TP, window);
        commands->RegisterReplies(*replies);
        TP->Server.Server = "127.0.0.1";
        TP->Server.Port = server.port();
        TP->UI.Display = false;
        TP->Login.UN = "sysadmin";
        TP->Login.Pwd = "old-admin-pw";
        CurrentProfile.UN = "sysadmin";
        CurrentProfile.Pwd = "old-admin-pw";
    }

    void TearDown() override
    {
        // The commands work on the session and the window, so they go before the base fixture is
        // torn down.
        commands.reset();
        LoginTest::TearDown();
    }

    bool WaitForBox() { return QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait); }

    std::unique_ptr<TSysAdminCommands> commands;
};

TEST_F(SysAdminLoginFrmTest, NewAdministratorLoginIsSentAndKeptByTheMainComponentOnly)
{
    // The reply carries a password other than the one typed, which shows further down that the
    // session keeps the server's answer and not the dialog's text.
    server.reply(TKWMethod::MethodModifySystemAdministratorLogin, FakeReply::ok("root2,St0red"));
    QPointer<TSysAdminLoginFrm> shown;
    WhenShown<TSysAdminLoginFrm>("SysAdminLoginFrm", [&](TSysAdminLoginFrm& form) {
        shown = &form;
        EXPECT_EQ(form.UNTxt->text(), "sysadmin");
        EXPECT_EQ(form.PwdTxt->text(), "old-admin-pw");
        // A user name of blanks counts as empty and disables OK.
        form.UNTxt->setText("  ");
        EXPECT_FALSE(form.OKBtn->isEnabled());
        form.UNTxt->setText("root2");
        form.PwdTxt->setText("new-admin-pw");
        EXPECT_TRUE(form.OKBtn->isEnabled());
        form.OKBtn->click();
    });
    commands->MenuAdministrationModifyStavlinSystemAdministratorLoginClick();
    ASSERT_TRUE(WaitForBox());
    // value(0) yields an empty request if none arrived, so the comparisons fail without reading
    // past the list.
    const FakeRequest request = server.requests().value(0);
    EXPECT_EQ(request.path, "/151");
    EXPECT_EQ(request.postParams(), (QStringList{"root2", "new-admin-pw"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"The Tutorvale System Administrator Login has been successfully modified."});
    EXPECT_EQ(TP->Login.UN, "root2");
    EXPECT_EQ(TP->Login.Pwd, "St0red");
    EXPECT_EQ(CurrentProfile.Pwd, "old-admin-pw");
    // The dialog frees itself once closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, kWait));
}

TEST_F(SysAdminLoginFrmTest, NewDatabaseIsCreatedUnderTheNameAsEntered)
{
    server.reply(TKWMethod::MethodCreateDatabase, FakeReply::ok("Sales"));
    dialogs.enterText(" Sales");
    commands->MenuAdministrationCreateNewDatabaseClick();
    EXPECT_EQ(dialogs.calls()[0].inputBox.prompt, "Please enter a name for the new database:");
    EXPECT_EQ(dialogs.calls()[0].inputBox.text, " ");
    EXPECT_EQ(window.statusLbl.text(),
              "Relaying Request for Database Creation (This operation may require a considerable amount of time "
              "to complete) - Waiting on Reply...");
    // Call one is the input box and call two the success message, so a size of 2 means the reply
    // has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 2; }, kWait));
    EXPECT_EQ(server.requests().value(0).path, "/62");
    EXPECT_EQ(server.requests().value(0).postParams(), QStringList{" Sales"});
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"The new database, 'Sales', has been successfully created.  A default Administrator "
                          "account has been created in the new database and has inherited your System "
                          "Administrator login."});
}

TEST_F(SysAdminLoginFrmTest, BlankDatabaseNameSendsNothing)
{
    commands->MenuAdministrationCreateNewDatabaseClick();  // the input box's own single blank
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
