/*
 * Runs a password change from the menu click through the dialog to the server's reply, against a
 * fake server and recorded message boxes. The parameterized cases check the rules alone; the
 * fixture tests queue the dialog's answers, click the menu, and compare the stored passwords once
 * the reply is in. CurrentProfile and the four session components start with the same password, so
 * a component missed by an update shows as a mismatch. Answers must be queued before the menu
 * click, because the dialog opens and is answered during that click.
 */
#include "LoginFixture.h"

#include "CaseName.h"

#include <QLineEdit>
#include <QPushButton>

using namespace logintest;

namespace {

// The problem is the exact text expected back. The current password is not part of a case; the
// test body fixes it for all of them.
struct PasswordCase {
    const char* newPwd;
    const char* confirm;
    const char* problem;
};

// GoogleTest finds this overload by argument type when it prints a parameter. An empty password is
// spelled out, so a pair of empty ones reads Empty_Empty instead of a lone underscore.
void PrintTo(const PasswordCase& c, std::ostream* out)
{
    // The passwords as typed: their case is what some cases are about.
    const auto typed = [](const char* text) { return *text == '\0' ? "Empty" : text; };
    *out << typed(c.newPwd) << "_" << typed(c.confirm);
}

class NewPasswordProblemTest : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(NewPasswordProblemTest, ChecksInTheOrderTheUserIsTold)
{
    EXPECT_EQ(NewPasswordProblem(GetParam().newPwd, GetParam().confirm, "Current1"), GetParam().problem);
}

// A pair that breaks two rules fixes their order: abc against abcd is both too short and unequal,
// and the mismatch is what gets reported. The current password retyped with a small first letter
// passes, so that comparison heeds case.
INSTANTIATE_TEST_SUITE_P(
    Checks, NewPasswordProblemTest,
    ::testing::Values(PasswordCase{"abcd", "abce", "The Passwords entered do not match"},
                      PasswordCase{"abc", "abcd", "The Passwords entered do not match"},
                      PasswordCase{"abc", "abc", "Passwords must be at least 4 characters"},
                      PasswordCase{"", "", "Passwords must be at least 4 characters"},
                      PasswordCase{"Current1", "Current1", "Password must differ from the previous Password"},
                      PasswordCase{"current1", "current1", ""},
                      PasswordCase{"abcd", "abcd", ""}),
    PrintedCaseName());

class ModifyPwdFrmTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        CreateLogin();
        TP->Server.Server = "127.0.0.1";
        TP->Server.Port = server.port();
        TP->UI.Display = false;
        TP->Login.UN = "ann";
        TP->Login.Pwd = "Current1";
        TP->Server.RequestHeaders = {"EnumMDT: 1"};
        CurrentProfile.Pwd = "Current1";
        glimhook.Login.Pwd = "Current1";
        drawers.Login.Pwd = "Current1";
        alerts.Login.Pwd = "Current1";
        window.components = {TP.get(), &glimhook, &drawers, &alerts};
        // The server's password differs from the ones the tests type, so a check can tell which of
        // the two was stored.
        server.reply(TKWMethod::MethodModifyPwd, FakeReply::ok("Stored-9"));
    }

    // Answers the dialog once per pair, in order.
    void TypeEach(QList<std::pair<QString, QString>> pairs)
    {
        if (pairs.isEmpty())
            return;
        // The list is passed by value: each call takes the first pair off its own copy and hands
        // the rest on, until an empty list ends the chain.
        const auto [first, confirm] = pairs.takeFirst();
        WhenShown<TModifyPwdFrm>("ModifyPwdFrm", [this, first, confirm, pairs](TModifyPwdFrm& form) {
            EXPECT_EQ(form.NewPwdTxt->text(), "");
            QTest::keyClicks(form.NewPwdTxt, first);
            QTest::keyClicks(form.ConfirmNewPwdTxt, confirm);
            // Queued before OK is clicked: a refused password opens the dialog again, and its
            // handler must be waiting by then.
            TypeEach(pairs);
            form.OKBtn->click();
        });
    }

    TSVTP glimhook;
    TSVTP drawers;
    TSVTP alerts;
};

TEST_F(ModifyPwdFrmTest, RefusedPasswordReopensTheDialogThenTheAcceptedOneIsSent)
{
    // The first pair matches but has three characters, one short of the minimum, so it is refused
    // with a message and the second pair is typed into a blank dialog.
    TypeEach({{"abc", "abc"}, {"N3w-pass", "N3w-pass"}});
    passwordChange->MenuFileModifyPasswordClick();
    // Before the event loop runs: the reply may end the request at any time after.
    EXPECT_EQ(window.statusLbl.text(), "Requesting Password Modification - Waiting on Reply...");
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Passwords must be at least 4 characters"});
    EXPECT_TRUE(dialogs.calls()[0].messageBox.topMost);
    ASSERT_TRUE(WaitForRequests(1));
    const FakeRequest request = server.requests()[0];
    EXPECT_EQ(request.path, "/174");
    // The accepted password is the sole parameter; the refused one and the current one are not
    // sent along.
    EXPECT_EQ(request.postParams(), QStringList{"N3w-pass"});
    EXPECT_EQ(request.header(u"EnumMDT"), "1");
}

TEST_F(ModifyPwdFrmTest, ServersPasswordReachesEverySessionComponentAndTheCache)
{
    window.preferences.AutoLogin = true;
    TypeEach({{"N3w-pass", "N3w-pass"}});
    passwordChange->MenuFileModifyPasswordClick();
    // The message box comes up after the reply is handled, so waiting for it keeps the checks
    // below from reading the old passwords.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Your Password has been successfully modified."});
    EXPECT_EQ(CurrentProfile.Pwd, "Stored-9");
    for (const TSVTP* component : window.components)
        EXPECT_EQ(component->Login.Pwd, "Stored-9");
    EXPECT_EQ(CachedLoginPassword().secret, "Stored-9");
    EXPECT_FALSE(login->isVisible());
}

TEST_F(ModifyPwdFrmTest, AReplyNamingNoStoredPasswordKeepsTheOneSent)
{
    // Takes the place of the reply set in SetUp, so the typed password is the one that must reach
    // the profile and the components.
    server.reply(TKWMethod::MethodModifyPwd, FakeReply::ok(""));
    TypeEach({{"N3w-pass", "N3w-pass"}});
    passwordChange->MenuFileModifyPasswordClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait));
    EXPECT_EQ(CurrentProfile.Pwd, "N3w-pass");
    for (const TSVTP* component : window.components)
        EXPECT_EQ(component->Login.Pwd, "N3w-pass");
}

TEST_F(ModifyPwdFrmTest, FailedChangeLeavesEveryPasswordAsItWas)
{
    server.reply(TKWMethod::MethodModifyPwd, FakeReply::status("HTTP/1.1 499 Password Rejected"));
    TypeEach({{"N3w-pass", "N3w-pass"}});
    passwordChange->MenuFileModifyPasswordClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait));
    EXPECT_EQ(CurrentProfile.Pwd, "Current1");
    for (const TSVTP* component : window.components)
        EXPECT_EQ(component->Login.Pwd, "Current1");
    EXPECT_FALSE(CachedLoginPassword().result.ok());
}

TEST_F(ModifyPwdFrmTest, CancelSendsNothing)
{
    WhenShown<TModifyPwdFrm>("ModifyPwdFrm", [](TModifyPwdFrm& form) { form.CancelBtn->click(); });
    passwordChange->MenuFileModifyPasswordClick();
    // Gives a request that was wrongly started a chance to go out before the server's list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
