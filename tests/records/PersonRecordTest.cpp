/*
 * Fills the person form from a fake server, changes it as a user would and compares what OK sends.
 * Both the reply and the saved request are plain lists whose fields are known by position alone,
 * so the expected lists and the bare indexes in the tests must change together with the field
 * order. The fixture makes a new person for each load or creation and waits on its completions or
 * on the requests the server has recorded. Further tests cover the validation messages and the
 * pickers that feed the form's lists.
 */
#include "SVCheckList.h"
#include "SVPerson.h"
#include "SVPersonUI.h"

#include "CommaText.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ListRows.h"
#include "ModalWindows.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// A person with the Inquiry User role whose stored rights are all granted.
QStringList PersonReply()
{
    // Nine fields come first and the rights start at index 9. After 28 rights come the login flag
    // at 37, the user name at 38 and the password at 39, the index a later test overwrites.
    QStringList reply{"Ada", "Lovelace", "Analyst", "1", "E-7", "ada@example.org", "30",
                      Rows({{"21", "Legal"}, {"22", "HR"}}), "3"};
    for (int right = 0; right < PersonRightCount; ++right)
        reply << "1";
    reply << "1" << "ada" << "s3cret" << "0" << "" << "" << ""
          << Rows({{"9", "Nine"}, {"10", "Ten"}}) << Rows({{"5", "Class Five"}}) << "1" << "0"
          << Rows({{"5", "Mine", "1"}, {"7", "Other", "0"}, {"12", "Team", "1"}});
    return reply;
}

QStringList Rights(TSVPersonRole role)
{
    // One "1" or "0" for each right in index order, the same form the request uses.
    QStringList rights;
    const TSVRightSet preset = RolePreset(role);
    for (int right = 0; right < PersonRightCount; ++right)
        rights << (preset[right] ? "1" : "0");
    return rights;
}

class PersonRecordTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
        // ClientConfig lives outside the fixture, so it is reset here and again in TearDown;
        // otherwise a test that sets Active would change the tests after it.
        ClientConfig = {};
        owner = std::make_unique<QWidget>();
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        // Default replies; a test that needs another one sets it before it loads the person.
        server.reply(TKWMethod::MethodEnumSLs, FakeReply::ok(WriteListReply({{"11", "Public", "10"}, {"12", "Secret", "30"}})));
        server.reply(TKWMethod::MethodGetPerson, FakeReply::ok(WriteCommaText(PersonReply())));
        server.reply(TKWMethod::MethodModifyPerson, FakeReply::ok());
        server.reply(TKWMethod::MethodCreatePerson, FakeReply::ok("40"));
    }

    void TearDown() override
    {
        // The person was made with owner as its parent. A Qt parent deletes the children it still
        // has, so the reverse order could delete the person twice.
        person.reset();
        owner.reset();
        ClientConfig = {};
        StavlinTest::TearDown();
    }

    // Returns once the person has arrived and, unless told otherwise, the level list as well. The
    // waits use EXPECT because the ASSERT macros need a function that returns void. completions is
    // not cleared, so only the first load in a test is really waited for.
    TSVPersonUIFrm& Load(const QString& id, bool waitForLevels = true)
    {
        NewPerson();
        person->GetPerson(id, &caller, false, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
        if (waitForLevels) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return form().SLCB->count() > 0; }, kWait));
        }
        return form();
    }

    // Sends no request by itself, which the validation test relies on. The 4 is the parent, which
    // comes back as the last field of the create request.
    TSVPersonUIFrm& Create()
    {
        NewPerson();
        person->CreatePerson(QStringLiteral("4"), &caller, false, false);
        return form();
    }

    // Replaces the person of an earlier call. form() reads through the current person, so take the
    // form again afterwards.
    void NewPerson()
    {
        person = std::make_unique<TSVPerson>(owner.get());
        person->OnComplete = [this](const QString&, const QStringList&, int, TSVAction action) { completions << action; };
    }

    // Gives the first request of the method; a second save in the same test would still show the
    // fields of the first. If none came, value(0) yields an empty request instead of reading past
    // the end.
    QStringList Sent(TKWMethod method)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(method).isEmpty(); }, kWait));
        return server.requestsFor(method).value(0).postParams();
    }

    TSVPersonUIFrm& form() { return *person->PersonForm(); }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<TSVPerson> person;
    QList<TSVAction> completions;
};

TEST_F(PersonRecordTest, ALoadedPersonIsModifiedWithItsIDAndTheFortyEightFields)
{
    TSVPersonUIFrm& f = Load("25");
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetPerson).value(0).postParams(), QStringList{"25"});
    // The person's level 30 is matched against the third column of the level rows, not against
    // their IDs, and so finds the row with ID 12.
    EXPECT_EQ(f.SLCB->currentText(), "Secret [30]");
    EXPECT_EQ(f.RoleCB->currentText(), "Inquiry User");
    EXPECT_FALSE(f.RightChks[0]->isEnabled()) << "a locked role's rights cannot be changed";
    EXPECT_EQ(f.Pwd_ExpChk->text(), "Password Expiration");
    EXPECT_FALSE(f.Pwd_ExpChk->isEnabled()) << "no expiration date came";
    EXPECT_TRUE(f.PortalLoginChk->isChecked());
    // While the portal box is checked this text must not be sent; the portal fields expected below
    // stay empty.
    f.PortalUNTxt->setText("left over");

    f.OKBtn->click();
    // The ID and nine fields. With the 28 rights and the 11 fields appended after them, the fields
    // number 9 + 28 + 11 = 48.
    QStringList expected{"25", "Ada", "Lovelace", "Analyst", "1", "E-7", "ada@example.org", "30", "21,22", "3"};
    // The stored rights give way to the role's preset.
    expected << Rights(TSVPersonRole::InquiryUser);
    // IDs are sent in text order, not by number, so 10 precedes 9 and 12 precedes 5. Row 7 is left
    // out because its third column is 0.
    expected << "1" << "ada" << "s3cret" << "0" << "" << "" << "10,9" << "5" << "1" << "0" << "12,5";
    EXPECT_EQ(Sent(TKWMethod::MethodModifyPerson), expected);
    EXPECT_EQ(f.TP->Server.MethodText, "Modify Person");
    EXPECT_EQ(f.TP->UI.Parent.ActiveMsg, "Modifying Person Lovelace, Ada - Waiting On Reply...");
    EXPECT_EQ(f.CancelBtn->text(), "Close");
}

TEST_F(PersonRecordTest, ACreatedPersonEndsWithItsParentAndSendsNoneAsLevelZero)
{
    TSVPersonUIFrm& f = Create();
    EXPECT_TRUE(f.OKBtn->isEnabled());
    EXPECT_EQ(f.RoleCB->currentText(), "Administrator");
    EXPECT_FALSE(f.UNTxt->isEnabled());
    f.PC->setCurrentIndex(1);  // the levels are fetched when the Security tab first shows
    // The two levels of the reply and the added [None] make three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.SLCB->count() == 3; }, kWait));
    EXPECT_EQ(f.SLCB->currentText(), "[None]");
    f.LastNameTxt->setText("Hopper");
    f.OKBtn->click();

    // No ID stands in front here. Empty lists are not all sent alike: associated people go as 0,
    // security flags and hidden classifications as empty text.
    QStringList expected{"", "Hopper", "", "0", "", "", "0", "", "0"};
    expected << Rights(TSVPersonRole::Administrator);
    expected << "0" << "" << "" << "0" << "" << "" << "0" << "" << "0" << "0" << "" << "4";
    EXPECT_EQ(Sent(TKWMethod::MethodCreatePerson), expected);
    EXPECT_EQ(f.TP->UI.Parent.ActiveMsg, "Creating Person Hopper - Waiting On Reply...");
}

TEST_F(PersonRecordTest, WithoutTheLevelListAModifyKeepsThePersonsLevel)
{
    server.reply(TKWMethod::MethodEnumSLs, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    // The list of levels will not fill, so waiting for it would only run out.
    TSVPersonUIFrm& f = Load("1", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodEnumSLs).isEmpty(); }, kWait));
    EXPECT_EQ(f.SLCB->count(), 0);
    // The first person's role and login cannot be changed.
    EXPECT_FALSE(f.RoleCB->isEnabled());
    EXPECT_FALSE(f.LoginEnabledChk->isEnabled());
    f.OKBtn->click();
    const QStringList sent = Sent(TKWMethod::MethodModifyPerson);
    EXPECT_EQ(sent.value(0), "1");
    // With no levels to choose from, the value sent is the one the person was loaded with.
    EXPECT_EQ(sent.value(7), "30");
}

TEST_F(PersonRecordTest, ThePresetConnectionHidesThePasswordAndSendsItAsLoaded)
{
    // Set before Load makes the person, so that its form comes up under this setting.
    ClientConfig.Active = true;
    QStringList reply = PersonReply();
    reply[39] = "abc";  // too short for anyone to type, yet the administrator's to keep
    server.reply(TKWMethod::MethodGetPerson, FakeReply::ok(WriteCommaText(reply)));
    TSVPersonUIFrm& f = Load("25");
    // isHidden asks about the field itself, so the answer does not depend on whether the window is
    // on screen.
    EXPECT_TRUE(f.PwdTxt->isHidden());
    EXPECT_TRUE(f.ConfirmPwdTxt->isHidden());
    f.OKBtn->click();
    // The ID in front moves the password from index 39 in the reply to 40 here.
    EXPECT_EQ(Sent(TKWMethod::MethodModifyPerson).value(40), "abc");
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// enter fills in a new form; the message, tab and focused field are what a single click on OK must
// then lead to.
struct ValidationCase {
    const char* name;
    std::function<void(TSVPersonUIFrm&)> enter;
    const char* message;
    int tab;
    const char* focused;
};

void Login(TSVPersonUIFrm& f, const QString& user, const QString& password, const QString& confirmation)
{
    // The click toggles the box. A new person starts with the login off, so this turns it on and
    // should run once per form.
    f.LoginEnabledChk->click();
    f.UNTxt->setText(user);
    f.PwdTxt->setText(password);
    f.ConfirmPwdTxt->setText(confirmation);
}

void OwnPortalLogin(TSVPersonUIFrm& f, const QString& user, const QString& password)
{
    // Also a toggle: clicked once on a new form, it makes the portal user name and password
    // required.
    f.PortalLoginChk->click();
    f.PortalUNTxt->setText(user);
    f.PortalPwdTxt->setText(password);
}

// When several things are wrong, the later check wins: PortalWinsOverNames leaves both names blank
// too, yet the portal message appears. A user name of one space counts as blank. Two empty
// passwords match, so NoPassword passes the mismatch check and is reported as missing rather than
// too short.
const ValidationCase kValidation[] = {
    {"NoName", [](TSVPersonUIFrm&) {},
     "Both 'First Name' and 'Last Name' are blank.  At least one name must be provided.", 0, "FirstNameTxt"},
    {"PortalWinsOverNames", [](TSVPersonUIFrm& f) { OwnPortalLogin(f, " ", "x"); },
     "Please assign a Portal 'Username'.", 2, "PortalUNTxt"},
    {"Mismatch", [](TSVPersonUIFrm& f) { f.FirstNameTxt->setText("A"); Login(f, "a", "abcd", "abce"); },
     "The 'Password' and 'Confirm Passwords' do not match.", 2, "PwdTxt"},
    {"NoUser", [](TSVPersonUIFrm& f) { f.FirstNameTxt->setText("A"); Login(f, " ", "abcd", "abcd"); },
     "Please assign a 'Username'.", 2, "UNTxt"},
    {"NoPassword", [](TSVPersonUIFrm& f) { f.FirstNameTxt->setText("A"); Login(f, "a", "", ""); },
     "Please assign a 'Password'.", 2, "PwdTxt"},
    {"ShortPassword", [](TSVPersonUIFrm& f) { f.FirstNameTxt->setText("A"); Login(f, "a", "abc", "abc"); },
     "Passwords must be at least 4 characters.", 2, "PwdTxt"},
    {"NoPortalPassword", [](TSVPersonUIFrm& f) { f.FirstNameTxt->setText("A"); OwnPortalLogin(f, "p", ""); },
     "Please assign a Portal 'Password'.", 2, "PortalPwdTxt"},
};

TEST_F(PersonRecordTest, ChecksRunInOrderAndTheLastFaultIsShownOnItsTab)
{
    for (const ValidationCase& c : kValidation) {
        // A new form for each case, so that no input or toggled box carries over from the one
        // before.
        TSVPersonUIFrm& f = Create();
        f.show();
        c.enter(f);
        f.OKBtn->click();
        EXPECT_EQ(dialogs.messageTexts().value(dialogs.messageTexts().size() - 1), c.message) << c.name;
        EXPECT_EQ(f.PC->currentIndex(), c.tab) << c.name;
        // Asks the window rather than the application for its focus widget, so the result does not
        // depend on the window being the active one.
        EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(), c.focused)
            << c.name;
        f.hide();
    }
    // One message for each click, even where a case has two faults, and no form that failed its
    // checks was sent.
    EXPECT_EQ(dialogs.messageTexts().size(), qsizetype(std::size(kValidation)));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PersonRecordTest, FlagsComeFromTheirPickerAndCheckedOnesGoWithDel)
{
    server.reply(TKWMethod::MethodEnumSCs, FakeReply::ok(WriteListReply({{"23", "Board"}, {"24", "Audit"}})));
    TSVPersonUIFrm& f = Load("25");
    TreeGridView* flags = f.SCsList->FTV;
    // Set up before the key press, because the picker runs its own event loop until it is closed.
    WhenGridLoaded(QStringLiteral("SVSCsUIFrm"), [](QWidget& window, TreeGridView& grid) {
        grid.grid()->setChecked(grid.grid()->find(24), true);
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    QTest::keyClick(flags, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumSCs).value(0).header(u"ExistingSCs"), std::optional<QString>("21,22"));
    EXPECT_EQ(Names(flags), (QStringList{"Legal", "HR", "Audit"}));

    // Checked rows are counted in the caption and removed together; with none checked, the caption
    // names the focused row, as with HR below.
    flags->grid()->setChecked(flags->grid()->find(21), true);
    flags->grid()->setChecked(flags->grid()->find(24), true);
    Q_EMIT flags->popupRequested(QPoint());
    EXPECT_EQ(f.SCsList->Remove->text(), "&Remove 2 Selected Security Flags (Del)");
    f.SCsList->PUM->hide();
    QTest::keyClick(flags, Qt::Key_Delete);
    EXPECT_EQ(Names(flags), QStringList{"HR"});
    flags->setCurrentIndex(flags->grid()->find(22));
    Q_EMIT flags->popupRequested(QPoint());
    EXPECT_EQ(f.SCsList->Remove->text(), "&Remove Security Flag 'HR' (Del)");
    f.SCsList->PUM->hide();
    // The menu key shows the menu as it was last prepared.
    flags->grid()->setChecked(flags->grid()->find(22), true);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), flags->mapToGlobal(QPoint()));
    QApplication::sendEvent(flags, &menuKey);
    EXPECT_TRUE(f.SCsList->PUM->isVisible());
    EXPECT_EQ(f.SCsList->Remove->text(), "&Remove Security Flag 'HR' (Del)");
    f.SCsList->PUM->hide();
}

TEST_F(PersonRecordTest, AssociatedPeopleComeFromThePeoplePicker)
{
    server.reply(TKWMethod::MethodEnumPeople2, FakeReply::ok(WriteListReply({{"30", "Doe", "Jane", "", "0", "0"}})));
    TSVPersonUIFrm& f = Load("25");
    WhenGridLoaded(QStringLiteral("SVPeople2UIFrm"), [](QWidget& window, TreeGridView& grid) {
        // Nothing is checked in the picker, so it hands over the focused row.
        grid.setCurrentIndex(grid.grid()->find(30));
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    QTest::keyClick(f.AssocList->FTV, Qt::Key_N, Qt::ControlModifier);
    // The header lists the people in row order, 9 before 10. The saved field is in text order, so
    // the added 30 lands between 10 and 9.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumPeople2).value(0).header(u"ExistingPeople"),
              std::optional<QString>("9,10"));
    f.OKBtn->click();
    EXPECT_EQ(Sent(TKWMethod::MethodModifyPerson).value(44), "10,30,9");
}

TEST_F(PersonRecordTest, HiddenClassificationsTakeOnlyClassificationRowsByTheirOwnID)
{
    server.reply(TKWMethod::MethodEnumDTsByClassification,
                 FakeReply::ok(WriteListReply({{"-6", "Legal", "12"}, {"7", "Invoice", "INV"}})));
    TSVPersonUIFrm& f = Load("25");
    WhenGridLoaded(QStringLiteral("SVDTsUIFrm"), [](QWidget& window, TreeGridView& grid) {
        // Both rows are checked, but only the one with the negative ID counts as a classification.
        // It is taken as 6, and document row 7 appears neither in the names nor in the saved
        // field.
        grid.selectAllChecks();
        window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    QTest::keyClick(f.HCList->FTV, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumDTsByClassification).value(0).postParams(),
              (QStringList{"1", "0"}));
    EXPECT_EQ(Names(f.HCList->FTV), (QStringList{"Class Five", "Legal"}));
    f.OKBtn->click();
    EXPECT_EQ(Sent(TKWMethod::MethodModifyPerson).value(45), "5,6");
}

}  // namespace
