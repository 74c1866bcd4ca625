/*
 * Drives the hold record component, its list window and the lookup control's pickers against a
 * scripted server, and checks both what the windows show and what they post. Where a request is
 * expected, its reply is scripted first; the test then opens a window through the component, acts
 * on its controls and polls for a completion or a recorded request before it compares. The
 * fixture's component lives under `owner`, and its completions gather in one list that the waits
 * read. Replies are comma text, nested for lists, so the position of a field is part of what is
 * asserted.
 */
#include "RecordPickers.h"
#include "SVHold.h"
#include "SVHoldUI.h"
#include "SVHolds.h"
#include "SVSessionRights.h"

#include "CommaText.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

const QString kPartyMessage = QStringLiteral("Please specify the 'Responsible Party'.");
const QString kOrderMessage =
    QStringLiteral("The value specified for 'Active To' occurs before the value specified for 'Active From'");
const QString kNameMessage = QStringLiteral("Please assign a 'Name'.");

// True when the window's focus is on the control or inside it.
bool HasFocusWithin(const QWidget& window, const QWidget* control)
{
    // The window's own focus widget is read, not the application's, so the answer does not depend
    // on the window being the active one. A composite control may hold the focus in a child, which
    // is why descendants count too. `control` must not be null.
    const QWidget* focused = window.focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

// A hold's record component against the fake server, as the main window's caller uses it.
class HoldsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // The format settings outlive a test, so the defaults are put in place here and again in
        // TearDown. Without that, the test that switches to a dotted date format would hand it on
        // to whichever runs next.
        SetFormatSettings(TFormatSettings{});
        CurrentProfile.Configuration = 1;
        record = new TSVHold(owner.get());
        CollectReplies(*record, completions);
    }

    void TearDown() override
    {
        // Destroying the owner takes the component with it. `record` is a plain pointer into that
        // tree: it is not deleted on its own and must not be used after this line.
        owner.reset();
        SetFormatSettings(TFormatSettings{});
        RecordEditorTest::TearDown();
    }

    // The result of Form() is dereferenced and cast unchecked, so call this after CreateHold or
    // GetHold has made the window.
    TSVHoldUIFrm& form() { return static_cast<TSVHoldUIFrm&>(*record->Form()); }

    // Types a whole hold into the window.
    static void Enter(TSVHoldUIFrm& form, const QString& name, const QString& from, const QString& to,
                      const QString& partyID, const QString& party)
    {
        form.NameTxt->setText(name);
        form.ActiveFromDTP->SetText(from);
        form.ActiveToDTP->SetText(to);
        // An empty ID becomes an empty list, not a list of one empty string, so the control is
        // given no value at all.
        form.ResponsiblePartyLUS->SetValue(partyID.isEmpty() ? QStringList{} : QStringList{partyID});
        form.ResponsiblePartyLUS->SetText(party);
    }

    TSVHold* record = nullptr;
    Replies completions;
};

TEST_F(HoldsTest, CreateOffersOKAtOnceWithTodayInBothDatesAndOnePartyOnly)
{
    record->CreateHold(&caller, true, false);
    EXPECT_EQ(form().windowTitle(), "Hold");
    EXPECT_TRUE(form().OKBtn->isEnabled());
    EXPECT_EQ(form().OKBtn->text(), "Create");
    EXPECT_EQ(form().ActiveFromDTP->Text(), DateToStr(Today()));
    EXPECT_EQ(form().ActiveToDTP->Text(), DateToStr(Today()));
    EXPECT_EQ(form().ResponsiblePartyLUS->Style(), TKWSVLUSStyle::LUSStyleSecurityGroup);
    EXPECT_FALSE(form().ResponsiblePartyLUS->SGAllowMultiSelect);
    EXPECT_FALSE(form().ResponsiblePartyLUS->AllowManualInput);
    // A comparison of pointers: the lookup control has to use the window's own TP object, not
    // another one set up alike.
    EXPECT_EQ(form().ResponsiblePartyLUS->TP, form().TP);
}

// One set of typed values with its expected outcome. `focused` is an object name that findChild
// looks up; it is null in the rows that pass, where it is not read.
struct CheckCase {
    const char* name;
    QString holdName, from, to, party;
    QString message;         // empty: the hold is sent
    const char* focused;     // the control the failed check focuses
};

// Rows with two bad fields pin the order of the checks. With 2/30/2026 and 2/31/2026 both invalid,
// the message quotes 2/31/2026, so 'Active To' is read before 'Active From'; a missing party and a
// bad date both come before a blank name. Equal dates pass, as OneDayPeriod shows, so just a 'To'
// that lies before 'From' is refused.
const CheckCase kChecks[] = {
    {"NoPartyComesBeforeABlankName", "  ", "3/1/2026", "3/31/2026", "", kPartyMessage, "ResponsiblePartyLUS"},
    {"ToOneDayBeforeFrom", "Audit", "3/10/2026", "3/9/2026", "Legal", kOrderMessage, "ActiveToDTP"},
    {"ABadToDateComesBeforeABadFromDate", "Audit", "2/30/2026", "2/31/2026", "Legal",
     "Active To:  " + InvalidDateMessage("2/31/2026"), "ActiveToDTP"},
    {"ABadFromDate", "Audit", "2/30/2026", "3/1/2026", "Legal", "Active From:  " + InvalidDateMessage("2/30/2026"),
     "ActiveFromDTP"},
    {"ABadDateComesBeforeABlankName", "   ", "3/10/2026", "3/9/2026x", "Legal", "Active To:  " + InvalidDateMessage("3/9/2026x"),
     "ActiveToDTP"},
    {"ABlankName", "   ", "3/1/2026", "3/1/2026", "Legal", kNameMessage, "NameTxt"},
    {"OneDayPeriod", "Audit", "3/1/2026", "3/1/2026", "Legal", "", nullptr},
    {"NoDatesAtAll", "Audit", "", "", "Legal", "", nullptr},
};

TEST_F(HoldsTest, OKChecksRunInOrderAndTheFirstFailureAloneIsShown)
{
    server.reply(TKWMethod::MethodCreateHold, FakeReply::ok("41,Audit"));
    for (const CheckCase& c : kChecks) {
        SCOPED_TRACE(c.name);
        // A new component and window for each row, because a hold that was sent leaves its window
        // in another state, with Close in place of Cancel. The object sits on the stack although
        // it has a parent; its destructor takes it off the owner's list at the end of the pass.
        TSVHold hold(owner.get());
        hold.CreateHold(&caller, true, false);
        auto& window = static_cast<TSVHoldUIFrm&>(*hold.Form());
        Enter(window, c.holdName, c.from, c.to, c.party.isEmpty() ? QString() : "7", c.party);
        // The logs of dialogs and requests run on across the rows, so growth since this point is
        // compared, not totals.
        const qsizetype boxes = dialogs.calls().size();
        const qsizetype sent = server.requests().size();
        window.OKBtn->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(dialogs.calls().size(), boxes);
            // Read straight after the click, before any wait: the caption changes when the hold is
            // sent, not when the server answers.
            EXPECT_EQ(window.CancelBtn->text(), "Close");
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > sent; }, kWait));
            continue;
        }
        ASSERT_EQ(dialogs.calls().size(), boxes + 1);
        const platform::MessageBoxRequest& box = dialogs.calls().last().messageBox;
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
        EXPECT_EQ(box.title, "Tutorvale");
        // The name in the table has to match the control's object name. For an unknown name
        // findChild returns null, which HasFocusWithin does not accept.
        EXPECT_TRUE(HasFocusWithin(window, window.findChild<QWidget*>(QString::fromLatin1(c.focused))));
        EXPECT_EQ(window.CancelBtn->text(), "Cancel");
        EXPECT_EQ(server.requests().size(), sent);
    }
}

TEST_F(HoldsTest, TheWindowsOwnBoxesStayWithTheWindow)
{
    record->CreateHold(&caller, true, false);
    // Nothing has been typed, so the missing party is the first check to fail, and this click
    // yields a known box whose owner can be examined.
    form().OKBtn->click();
    ASSERT_EQ(dialogs.messageTexts(), QStringList{kPartyMessage});
    EXPECT_FALSE(dialogs.calls().last().messageBox.topMost);
    EXPECT_EQ(dialogs.calls().last().messageBox.parent, &form());
}

// The dates go as the user sees them, in the session's format rather than the desktop's.
TEST_F(HoldsTest, DatesTravelInTheSessionsShortDateFormat)
{
    TFormatSettings european;
    european.ShortDateFormat = QStringLiteral("d.m.yyyy");
    european.DateSeparator = u'.';
    // Set before CreateHold, since the window writes today's date into both controls when it
    // opens.
    SetFormatSettings(european);
    server.reply(TKWMethod::MethodCreateHold, FakeReply::ok("41,Audit"));
    record->CreateHold(&caller, true, false);
    const QString today = DateToStr(Today());
    // Guards the test itself: if the text held no dot, the comparisons below could agree without
    // the new format having been applied.
    ASSERT_TRUE(today.contains(u'.'));
    EXPECT_EQ(form().ActiveFromDTP->Text(), today);
    // Day 31 in first place can be read just one way in this format, and the year 2099 keeps the
    // period valid whatever today is.
    Enter(form(), "Audit", today, "31.12.2099", "7", "Legal");
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateHold).value(0).postParams(),
              (QStringList{"Audit", today, "31.12.2099", "7"}));
}

TEST_F(HoldsTest, AGetReplyFillsTheWindowAndModifySendsTheIDFirst)
{
    // The name contains a comma, so WriteCommaText has to quote it. A reader that split at bare
    // commas would cut it in two and shift the dates and the party by one field.
    server.reply(TKWMethod::MethodGetHold,
                 FakeReply::ok(WriteCommaText({"Audit, 2026", "3/1/2026", "3/31/2026", "7", "Legal Dept"})));
    server.reply(TKWMethod::MethodModifyHold, FakeReply::ok("Audit 2027"));
    record->GetHold("41", &caller, true, false);
    // Checked before the wait: OK stays off until the reply has filled the window, so empty fields
    // cannot be sent as a change.
    EXPECT_FALSE(form().OKBtn->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetHold).value(0).postParams(), QStringList{"41"});
    EXPECT_EQ(form().NameTxt->text(), "Audit, 2026");
    EXPECT_EQ(form().ActiveFromDTP->Text(), "3/1/2026");
    EXPECT_EQ(form().ActiveToDTP->Text(), "3/31/2026");
    EXPECT_EQ(form().ResponsiblePartyLUS->Value(), QStringList{"7"});
    EXPECT_EQ(form().ResponsiblePartyLUS->Text(), "Legal Dept");
    EXPECT_TRUE(form().OKBtn->isEnabled());
    EXPECT_EQ(form().OKBtn->text(), "Modify");
    EXPECT_TRUE(HasFocusWithin(form(), form().NameTxt));

    form().NameTxt->setText("Audit 2027");
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 2; }, kWait));
    // The Get has already left the entry at index 0. The modify reply holds a name and no ID, so
    // the 41 here comes from the ID given to GetHold.
    EXPECT_EQ(completions[1], std::pair(41, TSVAction::ActionModify));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyHold).value(0).postParams(),
              (QStringList{"41", "Audit 2027", "3/1/2026", "3/31/2026", "7"}));
}

TEST_F(HoldsTest, AHoldCreatedFromTheListBecomesARowOfTheCreateReply)
{
    server.reply(TKWMethod::MethodEnumHolds, FakeReply::ok(WriteListReply({{"31", "Litigation"}})));
    // The reply doubles the apostrophe while the new row has to show a single one. The third field
    // has no place in the row.
    server.reply(TKWMethod::MethodCreateHold, FakeReply::ok(WriteCommaText({"41", "O''Brien audit", "ignored"})));
    TSVHolds list(owner.get());
    bool loaded = false;
    list.OnComplete = [&](const QString&, const QStringList&) { loaded = true; };
    list.EnumHolds(&caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, kWait));
    EXPECT_EQ(list.Form()->windowTitle(), "Holds");
    EXPECT_EQ(list.Form()->PUMCreate->objectName(), "PUMCreateHold");

    list.Form()->CreateClick();
    // The list window becomes the parent of the record component it creates, which is how the test
    // gets hold of it.
    auto* created = list.Form()->findChild<TSVHold*>();
    ASSERT_NE(created, nullptr);
    auto& window = static_cast<TSVHoldUIFrm&>(*created->Form());
    EXPECT_EQ(window.windowTitle(), "Create Hold");
    Enter(window, "O'Brien audit", "3/1/2026", "3/31/2026", "7", "Legal Dept");
    window.OKBtn->click();
    TreeGridModel& grid = *list.Items()->grid();
    // The row is looked up by its tag, and 41 is known from the create reply alone, so its arrival
    // shows that the reply was processed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.find(41).isValid(); }, kWait));
    EXPECT_EQ(grid.cell(grid.find(41), 1), "O'Brien audit");
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateHold).value(0).postParams(),
              (QStringList{"O'Brien audit", "3/1/2026", "3/31/2026", "7"}));
}

// Whatever an earlier request left on the list window's component stays behind.
TEST_F(HoldsTest, TheListRequestCarriesNoLinesOrParametersOfAnEarlierRequest)
{
    server.reply(TKWMethod::MethodEnumHolds, FakeReply::ok(QString(kEmptyListReply)));
    TSVHolds list(owner.get());
    int loaded = 0;
    list.OnComplete = [&](const QString&, const QStringList&) { ++loaded; };
    list.EnumHolds(&caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded == 1; }, kWait));
    // Planted between the two loads, on the same component that sends the second request, so
    // anything not cleared there would travel with it.
    list.Form()->TP->Server.RequestHeaders = {QStringLiteral("Stale: 1")};
    list.Form()->TP->PostParams = {QStringLiteral("9")};
    list.EnumHolds(&caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded == 2; }, kWait));
    const FakeRequest second = server.requestsFor(TKWMethod::MethodEnumHolds).value(1);
    EXPECT_FALSE(second.header(u"Stale").has_value());
    EXPECT_TRUE(second.postParams().isEmpty());
    EXPECT_EQ(list.Items()->grid()->rowCount(), 0);
}

// ---- the lookup control's hold and schedule pickers ----

struct PickerCase {
    const char* name;
    TKWSVLUSStyle style;
    TKWMethod method;
    const char* window;
};

const PickerCase kPickers[] = {
    {"Hold", TKWSVLUSStyle::LUSStyleHold, TKWMethod::MethodEnumHolds, "SVHoldsUIFrm"},
    {"RetentionSchedule", TKWSVLUSStyle::LUSStyleRetentionSchedule, TKWMethod::MethodEnumRSs, "SVRSsUIFrm"},
};

TEST_F(HoldsTest, PickersTakeTheFocusedRowsIDAndNameUnlessCancelled)
{
    RegisterRecordPickers();
    QWidget entryForm;
    entryForm.setObjectName(QStringLiteral("CheckInFrm"));
    auto* lus = new TSVLUS(&entryForm);
    lus->setObjectName(QStringLiteral("EntryLUS"));
    lus->TP = &caller;
    for (const PickerCase& c : kPickers) {
        SCOPED_TRACE(c.name);
        server.reply(c.method, FakeReply::ok(WriteListReply({{"11", "Litigation"}, {"12", "Tax, 2026"}})));
        lus->SetStyle(c.style);
        // Set again for each style, so the second one does not start with the 12 picked by the
        // first.
        lus->SetValue({"5"});
        lus->SetText("Before");
        // Queued before Browse, which returns once the picker has closed; an action queued after
        // it would come too late.
        WhenGridLoaded(QString::fromLatin1(c.window), [](QWidget& window, TreeGridView& tree) {
            // The row is focused in the cancelled run as well. The unchanged value is therefore
            // due to the way the window closes, not to a missing selection.
            tree.setCurrentIndex(tree.grid()->find(12));
            window.close();
        });
        lus->Browse();
        EXPECT_EQ(lus->Value(), QStringList{"5"});
        EXPECT_EQ(lus->Text(), "Before");

        WhenGridLoaded(QString::fromLatin1(c.window), [](QWidget& window, TreeGridView& tree) {
            tree.setCurrentIndex(tree.grid()->find(12));
            window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
        });
        lus->Browse();
        EXPECT_EQ(lus->Value(), QStringList{"12"});
        EXPECT_EQ(lus->Text(), "Tax, 2026");
        EXPECT_TRUE(server.requestsFor(c.method).value(0).postParams().isEmpty());
    }
}

}  // namespace
