/*
 * Drives the retention schedule editor through its own controls and checks what it refuses, what
 * it sends and how it shows a schedule read from the server. SetUp prepares the reply to a create
 * request and makes one record; a test then calls CreateRS or GetRS, works the record's form and
 * clicks OKBtn. Refusals appear in dialogs, while accepted entries appear as requests in server
 * and, once answered, as pairs in completions. Replies arrive through the event loop, so a test
 * has to wait before it reads what they change.
 */
#include "SVRS.h"
#include "SVRSUI.h"

#include "CommaText.h"
#include "SVBool.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SVTxt.h"

#include "FakeServer.h"
#include "RecordEditorTest.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

const QString kMinimumOffsetMessage =
    QStringLiteral("The minimum offset when 'Occurs After Record Created' is specified, is 2 days.");

// Composite controls give the focus to a widget inside them, so a descendant counts too.
// focusWidget() is the window's own record of its focused child, so the window need not be active;
// with no such child the answer is false.
bool HasFocusWithin(const QWidget& window, const QWidget* control)
{
    const QWidget* focused = window.focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

// A retention schedule's record component against the fake server.
class RetentionSchedulesTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // Starts from default settings, since the tests compare date texts such as 3/15/2026
        // literally.
        SetFormatSettings(TFormatSettings{});
        server.reply(TKWMethod::MethodCreateRS, FakeReply::ok("41,Tax"));
        record = NewRecord();
    }

    // All records made here report to the same completions list, so a test that uses several must
    // look for growth and not for a first entry.
    TSVRS* NewRecord()
    {
        auto* rs = new TSVRS(owner.get());
        CollectReplies(*rs, completions);
        return rs;
    }

    // The cast is unchecked and relies on Form() giving the editor window of this record type.
    static TSVRSUIFrm& FormOf(TSVRS& rs) { return static_cast<TSVRSUIFrm&>(*rs.Form()); }
    TSVRSUIFrm& form() { return FormOf(*record); }

    // Takes texts and not numbers so that a test can also type something that is no integer, such
    // as "x".
    static void EnterPeriod(TSVRSUIFrm& form, const char* years, const char* months, const char* days)
    {
        form.OccursYearsInt->SetText(QString::fromLatin1(years));
        form.OccursMonthsInt->SetText(QString::fromLatin1(months));
        form.OccursDaysInt->SetText(QString::fromLatin1(days));
    }

    // Loads a schedule as the server answers it, ready to be modified.
    void Load(const QStringList& reply)
    {
        server.reply(TKWMethod::MethodGetRS, FakeReply::ok(WriteCommaText(reply)));
        // Counted before the request goes out, because earlier records may already have left
        // entries in the list.
        const qsizetype before = completions.size();
        // The same 41 comes back later as the first parameter of the modify request.
        record->GetRS("41", &caller, true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() > before; }, kWait));
    }

    TSVRS* record = nullptr;
    Replies completions;
};

// One period as typed, whether the fixed date trigger replaces "Record Created", and whether OK
// should accept the entry.
struct OffsetCase {
    const char* years;
    const char* months;
    const char* days;
    bool fixedDate;
    bool accepted;
};

// The two-day minimum holds only for "Record Created", and only a period of nothing but days.
const OffsetCase kOffsets[] = {
    {"0", "0", "1", false, false},
    {"0", "0", "-3", false, false},
    {"0", "0", "0", false, false},
    {"0", "0", "2", false, true},
    {"0", "1", "0", false, true},
    {"-1", "0", "0", false, true},
    {"0", "-1", "0", false, true},
    {"0", "0", "0", true, true},
};

// Only the days are compared with 2, and only when years and months are both zero. So 0/0/1 is
// refused, but 0/1/0 passes, and so does -1/0/0, although it is negative. With a fixed date even
// 0/0/0 passes.
TEST_F(RetentionSchedulesTest, RecordCreatedNeedsAnOffsetOfTwoDaysAtLeast)
{
    for (const OffsetCase& c : kOffsets) {
        SCOPED_TRACE(std::string(c.years) + "/" + c.months + "/" + c.days + (c.fixedDate ? " fixed" : ""));
        // Each case needs a fresh record, because an accepted one has already moved on to its
        // "Close" state.
        TSVRS* rs = NewRecord();
        rs->CreateRS(&caller, true, false);
        TSVRSUIFrm& window = FormOf(*rs);
        window.NameTxt->SetText("Tax");
        EnterPeriod(window, c.years, c.months, c.days);
        if (c.fixedDate)
            window.OccursAfterFixedDateRB->click();
        // Messages from earlier cases stay in the list; mid(boxes) below picks out those raised by
        // this click.
        const qsizetype boxes = dialogs.calls().size();
        window.OKBtn->click();
        if (c.accepted) {
            EXPECT_EQ(dialogs.calls().size(), boxes);
            // The caption changes during the click itself, so acceptance can be told without
            // waiting for the server's reply.
            EXPECT_EQ(window.CancelBtn->text(), "Close");
        } else {
            EXPECT_EQ(dialogs.messageTexts().mid(boxes), QStringList{kMinimumOffsetMessage});
            EXPECT_FALSE(dialogs.calls().last().messageBox.topMost);
            EXPECT_EQ(window.CancelBtn->text(), "Cancel");
            // A refusal also leads the user back to the field to correct, here the days.
            EXPECT_TRUE(HasFocusWithin(window, window.OccursDaysInt));
        }
        window.hide();
    }
}

// Choosing a trigger enables its field, moves the focus there and disables the field of the
// previous trigger. "Record Created" has no field, so both end up disabled, as they were at the
// start.
TEST_F(RetentionSchedulesTest, TheTriggerButtonsEnableTheirOwnFieldOnly)
{
    record->CreateRS(&caller, true, false);
    EXPECT_TRUE(form().OKBtn->isEnabled());
    EXPECT_TRUE(form().OccursAfterRecordCreatedRB->isChecked());
    EXPECT_FALSE(form().OccursAfterDTP->isEnabled());
    EXPECT_FALSE(form().OccursAfterUDFLUS->isEnabled());
    // The date is already filled in with today while its field is still disabled.
    EXPECT_EQ(form().OccursAfterDTP->Text(), DateToStr(Today()));
    EXPECT_EQ(form().OccursAfterUDFLUS->UDFFilterToFormat, 2);

    form().PC->setCurrentWidget(form().TriggersTS);
    form().OccursAfterFixedDateRB->click();
    EXPECT_TRUE(form().OccursAfterDTP->isEnabled());
    EXPECT_FALSE(form().OccursAfterUDFLUS->isEnabled());
    EXPECT_TRUE(HasFocusWithin(form(), form().OccursAfterDTP));
    form().OccursAfterUDFRB->click();
    EXPECT_FALSE(form().OccursAfterDTP->isEnabled());
    EXPECT_TRUE(form().OccursAfterUDFLUS->isEnabled());
    EXPECT_TRUE(HasFocusWithin(form(), form().OccursAfterUDFLUS));
    form().OccursAfterRecordCreatedRB->click();
    EXPECT_FALSE(form().OccursAfterDTP->isEnabled());
    EXPECT_FALSE(form().OccursAfterUDFLUS->isEnabled());
}

// The date typed earlier stays in its disabled field but does not count: validation follows the
// trigger that is selected when OK is clicked.
TEST_F(RetentionSchedulesTest, AUserDefinedDateWithoutAFieldIsRefusedEvenBesideAValidDate)
{
    record->CreateRS(&caller, true, false);
    form().NameTxt->SetText("Tax");
    form().OccursAfterFixedDateRB->click();
    form().OccursAfterDTP->SetText("3/15/2026");
    form().OccursAfterUDFRB->click();
    form().OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'Occurs After User-Defined Date' has been specified, but no "
                                                  "corresponding User-Defined Field has been specified."});
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateRS).isEmpty());
}

// Name and years are wrong at the same time, yet each click reports one problem, the name first.
// The form also turns to the page that holds the offending field, so the user sees it even after
// working on another page.
TEST_F(RetentionSchedulesTest, ABlankNameIsRefusedOnTheGeneralPageBeforeThePeriod)
{
    record->CreateRS(&caller, true, false);
    form().PC->setCurrentWidget(form().TriggersTS);
    EnterPeriod(form(), "x", "0", "0");
    form().OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Name:  A value is required for this field."});
    EXPECT_EQ(form().PC->currentWidget(), form().GeneralTS);

    form().NameTxt->SetText("Tax");
    form().OKBtn->click();
    // value(1) gives an empty string if there is no second message, so the comparison fails
    // cleanly where an index would be out of range.
    EXPECT_EQ(dialogs.messageTexts().value(1), "Years:  'x' is not a valid integer.");
    EXPECT_EQ(form().PC->currentWidget(), form().TriggersTS);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateRS).isEmpty());
}

// "Never to be Destroyed" leaves the period and the trigger to be sent as shown.
TEST_F(RetentionSchedulesTest, CreateSendsTheTenFieldsInOrderAndRemembersTheTexts)
{
    record->CreateRS(&caller, true, false);
    form().NameTxt->SetText("Seven years");
    form().NumberTxt->SetText("R-7");
    form().SourceTxt->SetText("Policy");
    form().NDChk->SetChecked(true);
    EnterPeriod(form(), "7", "0", "0");
    form().OccursAfterFixedDateRB->click();
    form().OccursAfterDTP->SetText("1/1/2030");
    // The dispositions travel as combo box indexes: 1 here and 2 below are the last two parameters
    // sent.
    form().PRDCB->setCurrentIndex(1);
    form().AEDDCB->setCurrentIndex(2);
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    // A create reports -1 even though the reply carries 41; a modify reports the record's number.
    EXPECT_EQ(completions[0], std::pair(-1, TSVAction::ActionCreate));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateRS).value(0).postParams(),
              (QStringList{"Seven years", "R-7", "Policy", "1", "7", "0", "0", "1/1/2030", "1", "2"}));
    // Subkeys 1, 2 and 3 belong to name, number and source, and the text just sent is stored in
    // each under the value named 1.
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\SVRSUIFrm\\");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "1", "1"), "Seven years");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "2", "1"), "R-7");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "3", "1"), "Policy");
}

struct TriggerCase {
    const char* name;
    // A single reply field tells the trigger by its form: "0" for the record's creation, a date
    // text, or a number and name as comma text.
    QString field;
    // A pointer to member lets the table name a radio button before any form exists; the test
    // applies it to the window of the current record.
    QRadioButton* TSVRSUIFrm::*checked;
    bool dateEnabled;
    bool selectorEnabled;
};

// The user-defined pairs are encoded twice, first here and then as one field of the whole reply in
// Load. The name "Due, Final" checks that its comma survives both levels, in reading and in
// sending.
const TriggerCase kTriggers[] = {
    {"RecordCreated", "0", &TSVRSUIFrm::OccursAfterRecordCreatedRB, false, false},
    {"FixedDate", "3/15/2026", &TSVRSUIFrm::OccursAfterFixedDateRB, true, false},
    {"UserDefinedDate", WriteCommaText({"15", "Due Date"}), &TSVRSUIFrm::OccursAfterUDFRB, false, true},
    {"UserDefinedDateWithAComma", WriteCommaText({"16", "Due, Final"}), &TSVRSUIFrm::OccursAfterUDFRB, false, true},
};

// Loads a schedule, changes nothing and clicks OK. The modify request must then carry the number
// 41 followed by the ten fields exactly as they were read.
TEST_F(RetentionSchedulesTest, TheTriggerComesBackAsItWasRead)
{
    for (const TriggerCase& c : kTriggers) {
        SCOPED_TRACE(c.name);
        // Replaces the fixture's record, since Load and form() work on that member.
        record = NewRecord();
        Load({"Tax", "T-1", "IRS", "1", "7", "0", "0", c.field, "1", "2"});
        TSVRSUIFrm& window = form();
        EXPECT_TRUE((window.*c.checked)->isChecked());
        EXPECT_EQ(window.OccursAfterDTP->isEnabled(), c.dateEnabled);
        EXPECT_EQ(window.OccursAfterUDFLUS->isEnabled(), c.selectorEnabled);
        if (c.dateEnabled) {
            EXPECT_EQ(window.OccursAfterDTP->Text(), c.field);
        }
        if (c.selectorEnabled) {
            // For the field made from 15 and "Due Date", the selector's Value must be 15 and its
            // text "Due Date".
            const QStringList udf = ReadCommaText(c.field);
            EXPECT_EQ(window.OccursAfterUDFLUS->Value(), QStringList{udf.value(0)});
            EXPECT_EQ(window.OccursAfterUDFLUS->Text(), udf.value(1));
        }
        EXPECT_TRUE(window.NDChk->Checked());
        EXPECT_EQ(window.PRDCB->currentIndex(), 1);
        EXPECT_EQ(window.AEDDCB->currentIndex(), 2);

        server.reply(TKWMethod::MethodModifyRS, FakeReply::ok("Tax"));
        // Load has already added its own completion, so the count is taken again for the modify
        // reply.
        const qsizetype before = completions.size();
        window.OKBtn->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() > before; }, kWait));
        EXPECT_EQ(completions.last(), std::pair(41, TSVAction::ActionModify));
        EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyRS).last().postParams(),
                  (QStringList{"41", "Tax", "T-1", "IRS", "1", "7", "0", "0", c.field, "1", "2"}));
    }
}

TEST_F(RetentionSchedulesTest, GetHidesThePagesUntilTheReplyFillsThem)
{
    server.reply(TKWMethod::MethodGetRS, FakeReply::ok(WriteCommaText({"Tax", "", "", "0", "7", "0", "0", "0", "0", "0"})));
    record->GetRS("41", &caller, true, false);
    // These checks run before control returns to the event loop, so they see the form as it is
    // while the reply is outstanding.
    EXPECT_FALSE(form().PC->isVisible());
    EXPECT_FALSE(form().OKBtn->isEnabled());
    EXPECT_EQ(form().OKBtn->text(), "Modify");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_TRUE(form().PC->isVisible());
    EXPECT_TRUE(form().OKBtn->isEnabled());
    EXPECT_EQ(form().NameTxt->Text(), "Tax");
    EXPECT_TRUE(HasFocusWithin(form(), form().NameTxt));
}

struct FlagCase {
    const char* field;
    bool checked;
};

// Yes and true count in the different letter cases listed, as does 1. An empty field reads as
// unchecked, and so do "Y" and "2", although they might look like consent.
const FlagCase kFlags[] = {
    {"1", true}, {"YES", true}, {"yes", true}, {"True", true}, {"TRUE", true},
    {"0", false}, {"", false}, {"NO", false}, {"false", false}, {"Y", false}, {"2", false},
};

TEST_F(RetentionSchedulesTest, NeverDestroyedReadsAsTheClientWritesItAndAsServersAnswer)
{
    for (const FlagCase& c : kFlags)
        EXPECT_EQ(NeverDestroyedFromReply(QString::fromLatin1(c.field)), c.checked) << c.field;
}

// A disposition nobody chose is never sent in its place.
TEST_F(RetentionSchedulesTest, ADispositionThatIsNoIndexWaitsForTheUsersChoice)
{
    // "Shred" is no number and "5" is a number without a matching entry; both leave the combo box
    // with no selection, which is index -1.
    Load({"Tax", "", "", "0", "7", "0", "0", "0", "Shred", "5"});
    EXPECT_EQ(form().PRDCB->currentIndex(), -1);
    EXPECT_EQ(form().AEDDCB->currentIndex(), -1);
    form().OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please choose a 'Physical Record Disposition'."});
    EXPECT_EQ(form().PC->currentWidget(), form().DispositionTS);
    EXPECT_TRUE(HasFocusWithin(form(), form().PRDCB));
    // Index 0 is a real choice and must pass, unlike -1. The next click therefore gets as far as
    // the second disposition.
    form().PRDCB->setCurrentIndex(0);
    form().OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts().value(1), "Please choose an 'Automated Electronic Document Disposition'.");
    // Neither of the two refused clicks may have reached the server.
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyRS).isEmpty());

    server.reply(TKWMethod::MethodModifyRS, FakeReply::ok("Tax"));
    form().AEDDCB->setCurrentIndex(1);
    form().OKBtn->click();
    // Waits for the request itself, because completions is already filled by Load and would end
    // the wait at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodModifyRS).isEmpty(); }, kWait));
    // The record number is parameter 0 and the ten fields follow, so the two dispositions are
    // parameters 9 and 10.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyRS)[0].postParams().mid(9), (QStringList{"0", "1"}));
}

}  // namespace
