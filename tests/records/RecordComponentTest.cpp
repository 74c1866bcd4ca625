/*
 * Drives one record component through hidden, modeless and modal requests against the fake server,
 * and checks what it reports, what its window shows and what goes out. A test sets up the replies
 * first, starts a request on the fixture's record with the shared caller, and reads the results
 * from the list the fixture's handler fills. Modal calls block, so whatever is done to the window
 * meanwhile has to be registered beforehand through WhenShown. Where the order of user action and
 * answer matters, a gate holds the reply until the test opens it.
 */
#include "SVSL.h"
#include "SVSLUI.h"

#include "CommaText.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include "Activation.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "RequestsSettled.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The arguments of one OnComplete call, copied so that they can be checked after the event. The
// action starts at a value that no test here expects.
struct Completion {
    QString text;
    QStringList headers;
    int id = 0;
    TSVAction action = TSVAction::ActionGetFile;
};

// The record component and its window, driven on the security-level family.
class RecordComponentTest : public RecordEditorTest {
protected:
    // The base runs first because it creates the owner, which the record is given as parent. The
    // owner is reset in the base's TearDown, so the record needs no delete here.
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        record = new TSVSL(owner.get());
        record->UI.Settings.RegKeyPath = kKey;
        record->OnComplete = [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
            completions.append({text, headers, id, action});
        };
    }

    // Counts from the start of the test, not from the call: a second request waits for 2. It
    // returns false after the timeout, so callers assert it before they index the list.
    bool WaitForCompletions(qsizetype count)
    {
        return QTest::qWaitFor([&] { return completions.size() >= count; }, kWait);
    }

    // Runs `act` inside the next modal loop once the record window shows.
    void WhenShown(std::function<void(TSVSLUIFrm&)> act)
    {
        // The window may not exist until the component is first used, hence the null check before
        // isVisible. `act` is captured by value because it runs after this method has returned.
        WhenReady([this] { return record->Form() && record->Form()->isVisible(); },
                  [this, act] { act(form()); });
    }

    // Unchecked cast: call it only after a request or create has made the window.
    TSVSLUIFrm& form() { return *static_cast<TSVSLUIFrm*>(record->Form()); }

    const QString kKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\SVSLsUIFrm\\SL");
    TSVSL* record = nullptr;
    QList<Completion> completions;
};

TEST_F(RecordComponentTest, HiddenGetFillsTheFormAndReportsTheViewFirst)
{
    server.reply(TKWMethod::MethodGetSL, FakeReply::ok("Secret,30").header("X-Info", "a: b"));
    TSVAction actionSeenByOwner = TSVAction::ActionGetFile;
    record->OnComplete = [&](const QString& text, const QStringList& headers, int id, TSVAction action) {
        // The owner hears of the reply before the window has acted on it.
        actionSeenByOwner = record->Form()->TP->Action;
        completions.append({text, headers, id, action});
    };
    // Neither shown nor modal, so the call returns 0 instead of a dialog result and the reply is
    // awaited separately.
    EXPECT_EQ(record->GetSL("7", &caller, false, false), 0);
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(completions[0].text, "Secret,30");
    EXPECT_EQ(completions[0].id, 7);
    EXPECT_EQ(completions[0].action, TSVAction::ActionView);
    EXPECT_EQ(actionSeenByOwner, TSVAction::ActionView);
    // Name and value arrive as one string, without the blank that followed the colon in the value.
    EXPECT_TRUE(completions[0].headers.contains("X-Info:a:b"));
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(form().NameTxt->text(), "Secret");
    EXPECT_EQ(form().LevelSE->text(), "30");
    // The same window that reported a view a moment ago has switched itself to editing, so an OK
    // would now send a modify.
    EXPECT_EQ(form().TP->Action, TSVAction::ActionModify);
    EXPECT_EQ(form().windowTitle(), "Security Level");

    const FakeRequest request = server.requestsFor(TKWMethod::MethodGetSL).value(0);
    EXPECT_EQ(request.postParams(), QStringList{"7"});
    EXPECT_EQ(form().TP->Server.MethodText, "View SL");
}

// The text is converted before sending; -1 stands both in the component and in the request.
TEST_F(RecordComponentTest, AnIDThatIsNoNumberIsSentAsMinusOne)
{
    server.reply(TKWMethod::MethodGetSL, FakeReply::ok("X,1"));
    record->GetSL("seven", &caller, false, false);
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(record->ID, -1);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetSL).value(0).postParams(), QStringList{"-1"});
}

TEST_F(RecordComponentTest, HiddenCreateSendsNothingAndTwoGetsShareOneWindow)
{
    record->CreateSL(&caller, false, false);
    TSVRecordUIFrm* first = record->Form();
    server.reply(TKWMethod::MethodGetSL, FakeReply::ok("One,1"));
    record->GetSL("1", &caller, false, false);
    ASSERT_TRUE(WaitForCompletions(1));
    server.reply(TKWMethod::MethodGetSL, FakeReply::ok("Two,2"));
    record->GetSL("2", &caller, false, false);
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(record->Form(), first);
    EXPECT_EQ(form().NameTxt->text(), "Two");
    // Only the two gets: a request sent by the hidden create would make it three.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(RecordComponentTest, DestroyingTheComponentWhileItsRequestRunsRaisesNothing)
{
    const FakeGate gate;
    server.reply(TKWMethod::MethodGetSL, FakeReply::ok("Late,1").heldUntil(gate));
    record->GetSL("1", &caller, false, false);
    // The request has to be at the server before the component goes, otherwise the test would not
    // cover a running one.
    ASSERT_TRUE(server.waitForRequests(1));
    delete record;
    gate.open();
    // Settling comes after the gate is opened, so a late reply has had its chance to raise an
    // event.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(completions.isEmpty());
}

TEST_F(RecordComponentTest, ModalDeleteReturnsOkOnceTheServerConfirms)
{
    server.reply(TKWMethod::MethodDeleteSL, FakeReply::ok());
    EXPECT_EQ(record->DeleteSL("5", &caller, true, true), mrOk);
    // No wait is needed: the modal call comes back only after the deletion was reported.
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions[0].action, TSVAction::ActionDelete);
    EXPECT_EQ(completions[0].id, 5);
    EXPECT_FALSE(form().OKBtn->isVisible());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodDeleteSL).value(0).postParams(), QStringList{"5"});
}

// A delete already sent is not taken back by Cancel, so the result is mrIgnore, not mrCancel, and
// the completion arrives after the window's modal loop has ended.
TEST_F(RecordComponentTest, CancelDuringADeleteReturnsIgnoreAndTheDeletionStillReports)
{
    const FakeGate gate;
    server.reply(TKWMethod::MethodDeleteSL, FakeReply::ok().heldUntil(gate));
    WhenShown([](TSVSLUIFrm& form) { form.CancelBtn->click(); });
    EXPECT_EQ(record->DeleteSL("5", &caller, true, true), mrIgnore);
    gate.open();
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(completions[0].action, TSVAction::ActionDelete);
}

// OK is the dividing line. Before it only a get is running, which closing abandons with mrCancel
// and no completion; after it a modify is under way, which closing leaves alone and answers with
// mrIgnore.
TEST_F(RecordComponentTest, ClosingBeforeOKStopsTheGetButClosingAfterOKLetsTheModifyFinish)
{
    const FakeGate get;
    server.reply(TKWMethod::MethodGetSL, FakeReply::ok("Slow,1").heldUntil(get));
    WhenShown([](TSVSLUIFrm& form) { form.close(); });
    EXPECT_EQ(record->GetSL("3", &caller, true, true), mrCancel);
    get.open();
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(completions.isEmpty());

    server.reply(TKWMethod::MethodGetSL, FakeReply::ok("Slow,1"));
    const FakeGate modify;
    server.reply(TKWMethod::MethodModifySL, FakeReply::ok("Quick,2").heldUntil(modify));
    WhenShown([](TSVSLUIFrm& form) {
        // OK becomes available once the get's reply has filled the window; clicking earlier would
        // send nothing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.OKBtn->isEnabled(); }, kWait));
        form.OKBtn->click();
        // The caption changes as soon as the request is sent, which also tells a sent request from
        // one stopped by a check.
        EXPECT_EQ(form.CancelBtn->text(), "Close");
        form.close();
    });
    EXPECT_EQ(record->GetSL("3", &caller, true, true), mrIgnore);
    modify.open();
    // The first completion is the second get's, the next one the modify's.
    ASSERT_TRUE(WaitForCompletions(2));
    EXPECT_EQ(completions[1].action, TSVAction::ActionModify);
    // The ID and the values as fetched; "Quick,2" is only the answer.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifySL).value(0).postParams(), (QStringList{"3", "Slow", "1"}));
}

TEST_F(RecordComponentTest, PlacementIsRestoredWithTheFamilysFallbackSize)
{
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kKey, "WS", "0"));
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kKey, "L", "30"));
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kKey, "T", "20"));
    record->CreateSL(&caller, true, false);
    // Position from the stored L and T; no width or height was stored, so 305 x 244 is the
    // family's fallback.
    EXPECT_EQ(form().frameGeometry(), QRect(30, 20, 305, 244));
    form().move(60, 70);
    form().close();
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kKey, "L"), "60");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kKey, "T"), "70");
}

TEST_F(RecordComponentTest, WithoutImplicitOverrideThePlacementIsNeitherReadNorWritten)
{
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kKey, "WS", "0"));
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kKey, "L", "30"));
    record->UI.Settings.ImplicitOverrideUI = false;
    record->CreateSL(&caller, true, false);
    EXPECT_NE(form().frameGeometry().left(), 30);
    form().move(60, 70);
    form().close();
    // Still the value stored above; a write on closing would have left 60.
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kKey, "L"), "30");
}

TEST_F(RecordComponentTest, AFailedCreateKeepsTheEnteredValuesForAnotherTry)
{
    // Answers the first attempt only; the second one gets the reply set below.
    server.replyOnce(TKWMethod::MethodCreateSL, FakeReply::status("HTTP/1.1 500 Server Error"));
    server.reply(TKWMethod::MethodCreateSL, FakeReply::ok("8,Kept,4"));
    int failures = 0;
    record->OnFailure = [&](const QString&, int, int, TSVAction action) {
        EXPECT_EQ(action, TSVAction::ActionCreate);
        ++failures;
    };
    record->CreateSL(&caller, true, false);
    form().NameTxt->setText("Kept");
    form().LevelSE->setValue(4);
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, kWait));
    // The box appears although OnFailure is handled.
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(form().NameTxt->text(), "Kept");
    ASSERT_TRUE(form().OKBtn->isEnabled());
    form().OKBtn->click();
    ASSERT_TRUE(WaitForCompletions(1));
    EXPECT_EQ(completions[0].text, "8,Kept,4");
    EXPECT_FALSE(form().isVisible());
}

// The level field's two rules: leaving it brings the value into range, OK rejects it.
struct LevelCase {
    // Set as text in the inner line edit, so it may be something the spin box would not accept
    // from the keyboard.
    const char* typed;
    bool leaveFirst;
    // The field's text after OK, and the level in the request when one is sent.
    const char* shown;
    bool sent;
};

TEST_F(RecordComponentTest, LevelIsClampedOnLeavingAndCheckedOnOK)
{
    // Leaving the field turns 0, "abc" and an empty text into 1, the lower limit, so all three are
    // sent. With the focus still in the field, OK takes the text as it stands: 99 passes, 0 and -5
    // are refused.
    const LevelCase cases[] = {
        {"0", false, "0", false},
        {"0", true, "1", true},
        {"abc", true, "1", true},
        {"", true, "1", true},
        {"99", false, "99", true},
        {"-5", false, "-5", false},
    };
    server.reply(TKWMethod::MethodCreateSL, FakeReply::ok("1,N,1"));
    int sent = 0;
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.typed);
        record->CreateSL(&caller, true, false);
        // Leaving the field is a focus event, which needs an active window.
        ASSERT_TRUE(ActivateNow(form()));
        QLineEdit* level = form().LevelSE->findChild<QLineEdit*>();
        form().NameTxt->clear();  // a reused window enables OK only on a change of the name
        form().NameTxt->setText("N");
        form().LevelSE->setFocus();
        level->setText(c.typed);
        if (c.leaveFirst)
            form().NameTxt->setFocus();
        // Also the index of the next box, should one come.
        const qsizetype boxes = dialogs.messageTexts().size();
        if (c.leaveFirst)
            form().OKBtn->click();
        else  // Enter in the level field presses OK
            QTest::keyClick(form().LevelSE, Qt::Key_Return);
        EXPECT_EQ(level->text(), QString(c.shown));
        if (c.sent) {
            // Serves as the completion count to wait for and, after the loop, as the expected
            // number of requests, here 4.
            ++sent;
            ASSERT_TRUE(WaitForCompletions(sent));
            EXPECT_EQ(server.requests().last().postParams(), (QStringList{"N", c.shown}));
        } else {
            EXPECT_EQ(dialogs.messageTexts().value(boxes),
                      QString("'") + c.shown + "' is not within the required range of 1 - 2147483647.");
            // The refused value keeps the focus, and the unchanged caption shows that nothing was
            // sent.
            EXPECT_TRUE(HoldsFocus(*form().LevelSE));
            EXPECT_EQ(form().CancelBtn->text(), "Cancel");
        }
    }
    EXPECT_EQ(server.requests().size(), sent);
}

// Blanks alone do not count as a name, but a leading blank before a letter is accepted.
TEST_F(RecordComponentTest, ABlankNameKeepsOKDisabled)
{
    record->CreateSL(&caller, true, false);
    form().NameTxt->setText("   ");
    EXPECT_FALSE(form().OKBtn->isEnabled());
    form().NameTxt->setText(" x");
    EXPECT_TRUE(form().OKBtn->isEnabled());
}

}  // namespace
