/*
 * Drives the date, date range, integer, text and check box controls on one form, partly through
 * their setters and partly through real keys, clicks and wheel turns. The fixture puts the
 * session's date formats to their defaults, notes events together with their sender, and reads and
 * writes the registry values behind a field's history. Tests compare a control's text with its
 * value, since the two can differ while something is being typed. Message boxes are checked
 * through the dialog calls recorded in dialogs.
 */
#include "SVBool.h"
#include "SVDTP.h"
#include "SVDTP2.h"
#include "SVInt.h"
#include "SVTKWRegistry.h"
#include "SVTxt.h"

#include "Activation.h"
#include "ComboItems.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace Qt::StringLiterals;
using platform::RegistryRoot;

// Every control sits on a form whose name keys its history.
class SVFieldControlsTest : public StavlinTest {
protected:
    // The formats belong to the whole session, so the current ones are copied before the defaults
    // replace them. The date texts in these tests rely on those defaults.
    void SetUp() override
    {
        StavlinTest::SetUp();
        savedFormats_ = FormatSettings();
        SetFormatSettings(TFormatSettings{});
        // Part of the registry path of the history, so it has to be the name that historyKey
        // spells out.
        form.setObjectName(u"CheckInFrm"_s);
    }

    // Undoes SetUp in reverse: the formats go back first, then the base class cleans up.
    void TearDown() override
    {
        SetFormatSettings(savedFormats_);
        StavlinTest::TearDown();
    }

    template <typename Control>
    Control* make(const QString& caption = QString())
    {
        // The form is the parent and deletes the control, so a test need not do so.
        auto* control = new Control(&form);
        // The same ID for each control made here, so two fields in one test share one history key.
        control->ID = 7;
        // An empty caption is not the same as none: on some controls SetCaption with an empty text
        // still leaves a colon in the label.
        if (!caption.isEmpty())
            control->SetCaption(caption);
        return control;
    }

    // Each handler notes the event and the object name of its sender.
    TNotifyEvent recorder(const QString& event)
    {
        // The sender's object name shows which inner widget raised the event, for example
        // "Text:ComboBox". The order in events is the order of the calls.
        return [this, event](QObject* sender) { events << event + u':' + sender->objectName(); };
    }

    static QString historyKey()
    {
        // The path is made of application name, form name and field ID. It must match the one the
        // controls use, or the stored values would not be found.
        return u"Software\\Tolvaine\\%1\\CheckInFrm\\7"_s.arg(QGuiApplication::applicationDisplayName());
    }
    static void storeHistory(const QStringList& values)
    {
        // History values are named "1", "2" and so on, so value number n comes from list index n -
        // 1.
        for (int number = 1; number <= values.size(); ++number)
            TKWRegSetValueString(RegistryRoot::CurrentUser, historyKey(), QString::number(number),
                                 values.at(number - 1));
    }
    static QStringList storedHistory()
    {
        QStringList values;
        // Reads the full number of slots, and an unused one gives an empty text. Tests on a partly
        // filled history therefore compare only its first few slots.
        for (int number = 1; number <= kFieldHistoryCount; ++number)
            values << TKWRegGetValueString(RegistryRoot::CurrentUser, historyKey(), QString::number(number));
        return values;
    }
    static QStringList listed(const QWidget* control)
    {
        // Works only for a control with an inner combo box of this name, such as the text and
        // integer fields.
        return ComboItems(control->findChild<QComboBox*>(u"ComboBox"_s));
    }
    // Both ends are included: 2 to 11 gives ten values.
    static QStringList numbered(int from, int to)
    {
        QStringList values;
        for (int number = from; number <= to; ++number)
            values << u"Value %1"_s.arg(number);
        return values;
    }

    QWidget form;
    QStringList events;

private:
    TFormatSettings savedFormats_;
};

// ---- Validation ----

struct ValidationCase {
    const char* text;
    bool required;
    const char* message;  // nullptr when the text is valid
};

// The messages carry the caption "Date", so the control under test needs that caption. A date must
// be written just as the format writes it: 1/5/2005 passes, while 01/5/2005, 1/05/2005 and 1/5/05
// are refused. The first day allowed is 1/1/1753, and an empty text fails only when the field is
// required.
const ValidationCase kDateCases[] = {
    {"1/5/2005", false, nullptr},
    {"12/31/2099", true, nullptr},
    {"1/1/1753", false, nullptr},
    {"", false, nullptr},
    {"", true, "Date:  A value is required for this field."},
    {"01/5/2005", false, "Date:  '01/5/2005' is not a valid date."},
    {"1/05/2005", false, "Date:  '1/05/2005' is not a valid date."},
    {"1/5/05", false, "Date:  '1/5/05' is not a valid date."},
    {"12/31/1752", false, "Date:  '12/31/1752' is not a valid date."},
    {"2/30/2005", false, "Date:  '2/30/2005' is not a valid date."},
    {"1/5", false, "Date:  '1/5' is not a valid date."},
    {"1/5/2005/", false, "Date:  '1/5/2005/' is not a valid date."},
    {"today", false, "Date:  'today' is not a valid date."},
};

TEST_F(SVFieldControlsTest, DateTextsAreCheckedSilentlyIntoErrMsg)
{
    auto* date = make<TSVDTP>(u"Date"_s);
    for (const ValidationCase& c : kDateCases) {
        SCOPED_TRACE(c.text);
        date->Required = c.required;
        date->SetText(QString::fromUtf8(c.text));
        // With true the control stays silent and leaves its message in ErrMsg; with false it shows
        // a box instead.
        EXPECT_EQ(date->Validate(true), c.message == nullptr);
        EXPECT_EQ(date->ErrMsg(), c.message ? QString::fromUtf8(c.message) : QString());
    }
    // Checked once after the loop, so a box opened by one of the cases would be caught here.
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(SVFieldControlsTest, DateFailuresAreShownInAWarningBoxOfTheForm)
{
    auto* date = make<TSVDTP>(u"Date"_s);
    // Collects the messages of the failing cases only, so the comparison also shows that valid
    // texts open no box.
    QStringList expected;
    for (const ValidationCase& c : kDateCases) {
        SCOPED_TRACE(c.text);
        date->Required = c.required;
        date->SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(date->Validate(false), c.message == nullptr);
        // A message that was shown in a box is not kept in ErrMsg as well.
        EXPECT_EQ(date->ErrMsg(), QString());
        if (c.message)
            expected << QString::fromUtf8(c.message);
    }
    EXPECT_EQ(dialogs.messageTexts(), expected);
    const platform::MessageBoxRequest& box = dialogs.calls().constLast().messageBox;
    EXPECT_EQ(box.title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_EQ(box.buttons, platform::DialogButtons(platform::DialogButton::Ok));
    EXPECT_TRUE(box.topMost);
    // The box belongs to the form, not to the field that failed.
    EXPECT_EQ(box.parent, &form);
}

TEST_F(SVFieldControlsTest, AFieldWithoutCaptionGivesTheBareMessage)
{
    auto* date = make<TSVDTP>();
    date->SetText(u"1/5/05"_s);
    EXPECT_FALSE(date->Validate(true));
    // Without a caption the message also loses the colon and the two blanks.
    EXPECT_EQ(date->ErrMsg(), u"'1/5/05' is not a valid date."_s);
}

TEST_F(SVFieldControlsTest, DatesFollowTheSessionFormatNotTheDesktopLocale)
{
    // Set before the control is made. Month and day are in the other order than in the default
    // format, and the separator differs too.
    TFormatSettings european;
    european.ShortDateFormat = u"d.m.yyyy"_s;
    european.DateSeparator = u'.';
    SetFormatSettings(european);
    auto* date = make<TSVDTP>();

    // 13 can't be a month, so the text is a valid date only when the day is read first.
    date->SetText(u"13.1.2005"_s);
    EXPECT_EQ(DateTimeToQDate(date->Value()), QDate(2005, 1, 13));
    EXPECT_TRUE(date->Validate(true));

    date->SetValue(EncodeDate(QDate(2006, 2, 3)));
    // Day 3 of month 2, without leading zeros. The property and the inner edit must both show it.
    EXPECT_EQ(date->Text(), u"3.2.2006"_s);
    EXPECT_EQ(date->findChild<QLineEdit*>(u"Edit"_s)->text(), u"3.2.2006"_s);
}

TEST_F(SVFieldControlsTest, DateRangeChecksTheFromDateThenTheToDate)
{
    // toAfter is the To text expected after validation, because validating can fill it in.
    struct RangeCase {
        const char* from;
        const char* to;
        bool requireFrom;
        const char* message;
        const char* toAfter;
    };
    // An empty To date takes over a valid From date, so "1/5/2005" and "" end with 1/5/2005 in
    // both. When both halves are wrong, only the From date is reported. The order of the two dates
    // is not checked: 2/1/2005 to 1/5/2005 passes. A From date of 1/5/1700 is refused, while the
    // same To date passes.
    const RangeCase cases[] = {
        {"", "", true, "Period:  '' is not a valid date.", ""},
        {"", "", false, nullptr, ""},
        {"1/5/2005", "1/5/1700", true, nullptr, "1/5/1700"},
        {"1/5/2005", "", false, nullptr, "1/5/2005"},
        {"2/1/2005", "1/5/2005", false, nullptr, "1/5/2005"},
        {"1/5/1700", "1/5/2005", false, "Period:  '1/5/1700' is not a valid date.", "1/5/2005"},
        {"1/5/2005", "1/5/05", false, "Period:  '1/5/05' is not a valid date.", "1/5/05"},
        {"01/5/2005", "1/5/05", false, "Period:  '01/5/2005' is not a valid date.", "1/5/05"},
    };
    auto* range = make<TSVDTP2>(u"Period"_s);
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " - " + c.to);
        range->SetText(QString::fromUtf8(c.from));
        range->SetText2(QString::fromUtf8(c.to));
        // The arguments are: From required, To required, silent.
        EXPECT_EQ(range->Validate(c.requireFrom, false, true), c.message == nullptr);
        EXPECT_EQ(range->ErrMsg(), c.message ? QString::fromUtf8(c.message) : QString());
        EXPECT_EQ(range->Text2(), QString::fromUtf8(c.toAfter));
    }

    range->SetText(u"1/5/2005"_s);
    range->SetText2(u""_s);
    // With the To date required, an empty one is a failure and is not filled from the From date.
    EXPECT_FALSE(range->Validate(false, true, false));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"Period:  '' is not a valid date."_s});
}

TEST_F(SVFieldControlsTest, RangeEventsComeFromTheHalfThatChanged)
{
    auto* range = make<TSVDTP2>();
    range->OnTextChange = recorder(u"Text"_s);
    range->OnText2Change = recorder(u"Text2"_s);
    range->OnValueChange = recorder(u"Value"_s);
    range->OnValue2Change = recorder(u"Value2"_s);

    range->SetValue(EncodeDate(QDate(2005, 1, 5)));
    range->SetValue2(EncodeDate(QDate(2005, 2, 1)));
    // Setting a value raises the text event from the edit first, then the value event from the
    // drop-down, and the names tell the From half from the To half.
    EXPECT_EQ(events, (QStringList{u"Text:FromEdit"_s, u"Value:FromDropDown"_s, u"Text2:ToEdit"_s,
                                   u"Value2:ToDropDown"_s}));

    events.clear();
    range->SetText2(QString());
    ASSERT_TRUE(range->Validate(true, false, true));
    // One text event comes from clearing the To date, the other from the validation that fills it
    // in. Value2 moves from 2/1/2005 to 1/5/2005 without a value event, as happens whenever a text
    // sets the value.
    EXPECT_EQ(events, (QStringList{u"Text2:ToEdit"_s, u"Text2:ToEdit"_s}));
    EXPECT_EQ(range->findChild<QLineEdit*>(u"ToEdit"_s)->text(), u"1/5/2005"_s);
    EXPECT_EQ(DateTimeToQDate(range->Value2()), QDate(2005, 1, 5));
}

// Has the same shape as the date cases and serves the text field test as well.
struct IntegerCase {
    const char* text;
    bool required;
    const char* message;
};

TEST_F(SVFieldControlsTest, IntegerTextsAreCheckedAgainstTheBounds)
{
    // The default bounds are -32767 and 32767, so -32768 is already out of range. 99999999999 is
    // too large to be read at all and is reported as no integer, not as out of range.
    const IntegerCase defaultBounds[] = {
        {"12", false, nullptr},
        {"-32767", false, nullptr},
        {"32767", true, nullptr},
        {"", false, nullptr},
        {"", true, "Count:  A value is required for this field."},
        {"40000", false, "Count:  '40000' is not within the enforced range of -32767 - 32767."},
        {"-32768", false, "Count:  '-32768' is not within the enforced range of -32767 - 32767."},
        {"abc", false, "Count:  'abc' is not a valid integer."},
        {"12a", false, "Count:  '12a' is not a valid integer."},
        {"99999999999", false, "Count:  '99999999999' is not a valid integer."},
    };
    auto* count = make<TSVInt>(u"Count"_s);
    for (const IntegerCase& c : defaultBounds) {
        SCOPED_TRACE(c.text);
        count->Required = c.required;
        count->SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(count->Validate(true), c.message == nullptr);
        EXPECT_EQ(count->ErrMsg(), c.message ? QString::fromUtf8(c.message) : QString());
    }

    count->Required = false;
    // Both bounds belong to the range: with 5 and 10 set, 10 passes while 11 and 4 fail.
    count->SetMin(5);
    count->SetMax(10);
    count->SetText(u"11"_s);
    EXPECT_FALSE(count->Validate(false));
    count->SetText(u"4"_s);
    EXPECT_FALSE(count->Validate(false));
    count->SetText(u"10"_s);
    EXPECT_TRUE(count->Validate(false));
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{u"Count:  '11' is not within the enforced range of 5 - 10."_s,
                                                   u"Count:  '4' is not within the enforced range of 5 - 10."_s}));
}

TEST_F(SVFieldControlsTest, TextFailuresAreAlwaysShownInABox)
{
    const IntegerCase cases[] = {
        {"Harbour", false, nullptr},
        {"", false, nullptr},
        {"", true, "Name:  A value is required for this field."},
    };
    auto* name = make<TSVTxt>(u"Name"_s);
    QStringList expected;
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        name->Required = c.required;
        name->SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(name->Validate(false), c.message == nullptr);
        if (c.message)
            expected << QString::fromUtf8(c.message);
    }

    name->SetText(u"12a"_s);
    // For a text field the argument doesn't mean silent: true demands an integer. "12a" passes
    // with false and fails with true, and that failure is shown in a box.
    EXPECT_TRUE(name->Validate(false));
    EXPECT_FALSE(name->Validate(true));
    name->SetText(u"12"_s);
    EXPECT_TRUE(name->Validate(true));
    expected << u"Name:  '12a' is not a valid integer."_s;
    EXPECT_EQ(dialogs.messageTexts(), expected);
}

TEST_F(SVFieldControlsTest, AFailureShownInABoxFocusesTheInputOfAnEnabledField)
{
    auto* count = make<TSVInt>();
    auto* date = make<TSVDTP>();
    form.show();
    // Makes sure the edit doesn't have the focus beforehand, or the check after the failure would
    // prove nothing. The form's own focusWidget is asked, which works without an active window.
    ASSERT_NE(form.focusWidget(), date->findChild<QLineEdit*>(u"Edit"_s));

    date->SetText(u"1/5/05"_s);
    EXPECT_FALSE(date->Validate(false));
    EXPECT_EQ(form.focusWidget(), date->findChild<QLineEdit*>(u"Edit"_s));

    // A disabled field can't take the focus, so it stays in the date edit. The box is shown all
    // the same, which makes two messages.
    count->setEnabled(false);
    count->SetText(u"abc"_s);
    EXPECT_FALSE(count->Validate(false));
    EXPECT_EQ(form.focusWidget(), date->findChild<QLineEdit*>(u"Edit"_s));
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
}

// ---- Events ----

TEST_F(SVFieldControlsTest, DateEventsComeTextFirstThenValue)
{
    auto* date = make<TSVDTP>();
    date->setObjectName(u"DueDTP"_s);
    date->OnTextChange = recorder(u"Text"_s);
    date->OnValueChange = recorder(u"Value"_s);
    const TDateTime before = date->Value();

    // An unfinished date changes the text but leaves the value where it was.
    date->SetText(u"1/5/"_s);
    EXPECT_EQ(date->Value(), before);
    date->SetText(u"1/5/2005"_s);
    EXPECT_EQ(DateTimeToQDate(date->Value()), QDate(2005, 1, 5));
    // Two texts were set and one of them moved the value, yet only text events came: setting a
    // text raises no value event.
    EXPECT_EQ(events, (QStringList{u"Text:DueDTP"_s, u"Text:DueDTP"_s}));

    events.clear();
    date->SetValue(EncodeDate(QDate(2007, 3, 9)));
    EXPECT_EQ(events, (QStringList{u"Text:DueDTP"_s, u"Value:DueDTP"_s}));
    EXPECT_EQ(date->Text(), u"3/9/2007"_s);

    events.clear();
    auto* edit = date->findChild<QLineEdit*>(u"Edit"_s);
    edit->clear();
    QTest::keyClicks(edit, u"2/4/2008"_s);
    // One event for clearing the edit and one for each of the eight characters. No value event is
    // among them, although the value ends on the typed date.
    EXPECT_EQ(events.size(), 9);
    EXPECT_EQ(date->Text(), u"2/4/2008"_s);
    EXPECT_EQ(DateTimeToQDate(date->Value()), QDate(2008, 2, 4));
}

TEST_F(SVFieldControlsTest, EnterOpensTheCalendarAndAPickSetsTheDate)
{
    auto* date = make<TSVDTP>();
    date->setObjectName(u"DueDTP"_s);
    date->SetText(u"1/5/2005"_s);
    // The handlers are attached after the starting date is set, so events holds only what the pick
    // causes.
    date->OnTextChange = recorder(u"Text"_s);
    date->OnValueChange = recorder(u"Value"_s);

    // Return in the edit opens the calendar, which starts on the date of the field.
    QTest::keyClick(date->findChild<QLineEdit*>(u"Edit"_s), Qt::Key_Return);
    auto* calendar = date->findChild<QCalendarWidget*>(u"Calendar"_s);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2005, 1, 5));

    // Qt emits this signal when the user presses Enter or double-clicks a day, so emitting it
    // stands for the pick. The field must then close the calendar and take the date over, text
    // before value.
    Q_EMIT calendar->activated(QDate(2005, 1, 20));
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(events, (QStringList{u"Text:DueDTP"_s, u"Value:DueDTP"_s}));
    EXPECT_EQ(date->Text(), u"1/20/2005"_s);
    EXPECT_EQ(DateTimeToQDate(date->Value()), QDate(2005, 1, 20));
}

TEST_F(SVFieldControlsTest, IntegerTextMovesTheValueOnlyWhenItIsAnInteger)
{
    auto* count = make<TSVInt>();
    count->OnTextChange = recorder(u"Text"_s);
    count->OnValueChange = recorder(u"Value"_s);
    // A new integer field starts at 0 and shows it.
    EXPECT_EQ(count->Text(), u"0"_s);

    count->SetText(u"12"_s);
    count->SetText(u"12a"_s);
    EXPECT_EQ(count->Text(), u"12a"_s);
    // The text "12a" stays visible, but the value remains at the last integer, 12.
    EXPECT_EQ(count->Value(), 12);
    // Two texts were set, but only one text event is expected.
    EXPECT_EQ(events, QStringList{u"Text:ComboBox"_s});

    events.clear();
    count->SetText(u"40000"_s);
    // The value stops at the upper bound while the text keeps what was entered. Validation reads
    // the text, so it can still refuse 40000.
    EXPECT_EQ(count->Value(), 32767);
    EXPECT_EQ(count->Text(), u"40000"_s);

    events.clear();
    count->SetText(u"12"_s);
    // A step with the button goes from 12 to 13, changes the text and is what raises the value
    // event here; setting a text doesn't.
    count->findChild<QToolButton*>(u"UpButton"_s)->click();
    EXPECT_EQ(count->Value(), 13);
    EXPECT_EQ(count->Text(), u"13"_s);
    EXPECT_EQ(events, (QStringList{u"Text:ComboBox"_s, u"Text:ComboBox"_s, u"Value:UpDown"_s}));
}

TEST_F(SVFieldControlsTest, ANewBoundMovesTheValueOntoIt)
{
    auto* count = make<TSVInt>();
    count->OnValueChange = recorder(u"Value"_s);

    // The starting value 0 lies below the new minimum and moves up to 5, with a value event.
    count->SetMin(5);
    EXPECT_EQ(count->Value(), 5);
    EXPECT_EQ(count->Text(), u"5"_s);
    EXPECT_EQ(events, QStringList{u"Value:UpDown"_s});

    count->SetMax(20);
    // 5 lies within the new maximum, so nothing moves and no event is added.
    EXPECT_EQ(events.size(), 1);
    count->SetValue(15);
    // The value 15 is pulled down to 9, and the minimum stays as it was.
    count->SetMax(9);
    EXPECT_EQ(count->Value(), 9);
    EXPECT_EQ(count->Min(), 5);
    EXPECT_EQ(count->Max(), 9);
}

TEST_F(SVFieldControlsTest, TextAndCheckEventsComeFromTheInnerInput)
{
    auto* name = make<TSVTxt>();
    name->OnTextChange = recorder(u"Text"_s);
    name->SetText(u"Harbour"_s);
    // The keys go to the combo box, which passes them on to its line edit. The letter lands at the
    // end of the text.
    QTest::keyClicks(name->findChild<QComboBox*>(u"ComboBox"_s), u"s"_s);
    EXPECT_EQ(name->Text(), u"Harbours"_s);
    EXPECT_EQ(events, (QStringList{u"Text:ComboBox"_s, u"Text:ComboBox"_s}));

    events.clear();
    auto* flag = make<TSVBool>();
    flag->OnChkClick = recorder(u"Click"_s);
    flag->findChild<QCheckBox*>(u"CheckBox"_s)->click();
    EXPECT_TRUE(flag->Checked());
    // Changing the check from code raises the click event too, just as a real click does, so a
    // handler can't tell the two apart.
    flag->SetChecked(false);
    EXPECT_FALSE(flag->Checked());
    EXPECT_EQ(events, (QStringList{u"Click:CheckBox"_s, u"Click:CheckBox"_s}));
}

// ---- History ----

TEST_F(SVFieldControlsTest, LoadingTheHistoryListsStoredValuesAndKeepsTheText)
{
    // The empty second slot is skipped in the list, so Quay moves up behind Harbour.
    storeHistory({u"Harbour"_s, u""_s, u"Quay"_s});
    auto* name = make<TSVTxt>();
    name->SetText(u"Pier"_s);
    name->OnTextChange = recorder(u"Text"_s);

    name->LoadHistory();
    EXPECT_EQ(listed(name), (QStringList{u"Harbour"_s, u"Quay"_s}));
    EXPECT_EQ(name->Text(), u"Pier"_s);
    EXPECT_EQ(name->findChild<QComboBox*>(u"ComboBox"_s)->currentText(), u"Pier"_s);
    // Filling the list raises one text event even though the text is Pier before and after, so a
    // handler must be ready for an event without a change.
    EXPECT_EQ(events, QStringList{u"Text:ComboBox"_s});
}

// The history is loaded once and saved twice. The second save has to know of the first, or Quay
// would overwrite Harbour in slot 1.
TEST_F(SVFieldControlsTest, SavesBeforeTheNextLoadAllGoIntoTheHistory)
{
    auto* name = make<TSVTxt>();
    name->LoadHistory();
    name->SetText(u"Harbour"_s);
    name->SaveHistory();
    name->SetText(u"Quay"_s);
    name->SaveHistory();

    // The empty third slot shows that each save wrote one value.
    EXPECT_EQ(storedHistory().mid(0, 3), (QStringList{u"Harbour"_s, u"Quay"_s, u""_s}));
    EXPECT_EQ(listed(name), (QStringList{u"Harbour"_s, u"Quay"_s}));
    EXPECT_EQ(name->Text(), u"Quay"_s);
}

TEST_F(SVFieldControlsTest, NothingIsSavedForADuplicateInAnyCaseOrABlankText)
{
    storeHistory({u"HARBOUR"_s});
    auto* name = make<TSVTxt>();
    // Both controls have the ID 7 and so use the same history key. A blank saved by either would
    // show up in slot 2.
    auto* count = make<TSVInt>();
    name->LoadHistory();
    // Two spellings of the stored value, one text of blanks only and an empty one. None of them
    // may be added, and the stored spelling in capitals must stay.
    for (const QString& text : {u"Harbour"_s, u"harbour"_s, u"   "_s, u""_s}) {
        name->SetText(text);
        name->SaveHistory();
    }
    count->SetText(u""_s);
    count->SaveHistory();

    EXPECT_EQ(storedHistory().mid(0, 2), (QStringList{u"HARBOUR"_s, u""_s}));
    EXPECT_EQ(listed(name), QStringList{u"HARBOUR"_s});
}

TEST_F(SVFieldControlsTest, AFullTextHistoryDropsItsOldestValue)
{
    // Ten values fill the history.
    storeHistory(numbered(1, 10));
    auto* name = make<TSVTxt>();
    name->LoadHistory();
    name->SetText(u"Value 11"_s);
    name->SaveHistory();

    // Value 1 leaves slot 1, the others move down by one number and Value 11 takes slot 10. The
    // drop-down list follows at once.
    EXPECT_EQ(storedHistory(), numbered(2, 11));
    EXPECT_EQ(listed(name), numbered(2, 11));
    EXPECT_EQ(name->Text(), u"Value 11"_s);
}

// An integer field treats a full history differently from a text field: nothing moves up, and the
// last slot is overwritten.
TEST_F(SVFieldControlsTest, AFullIntegerHistoryReplacesItsNewestValue)
{
    QStringList values;
    for (int number = 1; number <= 10; ++number)
        values << QString::number(number * 100);
    storeHistory(values);
    auto* count = make<TSVInt>();
    count->LoadHistory();
    count->SetText(u"7"_s);
    count->SaveHistory();

    QStringList expected = values;
    // Slot 10 held 1000 and now holds 7, while 100 to 900 stay where they are.
    expected.last() = u"7"_s;
    EXPECT_EQ(storedHistory(), expected);
    // The open list still shows the values as loaded, with 1000 and without 7.
    EXPECT_EQ(listed(count), values);
}

TEST_F(SVFieldControlsTest, AFieldFilledFromTheFileNameKeepsNoHistory)
{
    storeHistory({u"Harbour"_s});
    auto* name = make<TSVTxt>();
    // Set before loading, because it turns off loading as well as saving.
    name->InheritFN = true;
    name->LoadHistory();
    name->SetText(u"Quay"_s);
    name->SaveHistory();

    EXPECT_TRUE(listed(name).isEmpty());
    // The value already stored is neither listed nor changed, and slot 2 stays empty.
    EXPECT_EQ(storedHistory().mid(0, 2), (QStringList{u"Harbour"_s, u""_s}));
}

// ---- Pick lists ----

// The ways a user reaches a field's pick list, and the field's text after each.
struct PickListRoute {
    const char* name;
    std::function<void(QComboBox*)> reach;
    // The text in the field after the route, starting from an empty field.
    QString text;
};

// Sends one wheel notch straight to the combo box; Qt counts 120 units to a notch, and a negative
// number turns towards the user.
void TurnWheelDown(QComboBox* Combo)
{
    QWheelEvent wheel(QPointF(5, 5), Combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Combo, &wheel);
}

// The list is Harbour, Pier, Quay. Just opening the drop-down picks nothing, so the text stays
// empty, while one step with the Down key or the wheel lands on the second value, Pier.
const PickListRoute kPickListRoutes[] = {
    {"OpeningTheDropDown", [](QComboBox* c) { c->showPopup(); c->hidePopup(); }, u""_s},
    {"F4", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_F4); c->hidePopup(); }, u""_s},
    // Completed inline from the list, in the case typed.
    {"Typing", [](QComboBox* c) { QTest::keyClicks(c, u"q"_s); }, u"quay"_s},
    {"DownKey", [](QComboBox* c) { QTest::keyClick(c, Qt::Key_Down); }, u"Pier"_s},
    {"Wheel", TurnWheelDown, u"Pier"_s},
};

// The keys go where a user's go, to the focused field (the inline completion works only there).
TEST_F(SVFieldControlsTest, APickListIsMadeOnceWhenTheUserFirstReachesIt)
{
    const QStringList picks{u"Harbour"_s, u"Pier"_s, u"Quay"_s};
    form.show();
    for (const PickListRoute& route : kPickListRoutes) {
        SCOPED_TRACE(route.name);
        auto* name = make<TSVTxt>();
        // Counts how often the list is asked for. The lambda holds it by reference, so the control
        // is deleted before the counter goes out of scope.
        int made = 0;
        name->SetPickList([&] {
            ++made;
            return picks;
        });
        // A child added to a form that is already on screen stays hidden until it is shown itself,
        // and a hidden widget can't take the focus.
        name->show();
        // Again on each route: the drop-down the last one opened asked for an activation of its own.
        ASSERT_TRUE(ActivateNow(form));
        name->SetFocus();
        auto* combo = name->findChild<QComboBox*>(u"ComboBox"_s);
        ASSERT_EQ(QApplication::focusWidget(), combo);
        // Leaving the field, coming back and pressing Backspace in an empty text don't count as
        // reaching the list, so nothing may be made yet.
        QTest::keyClick(combo, Qt::Key_Tab);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Backspace);
        EXPECT_EQ(made, 0);

        route.reach(combo);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(name->Text(), route.text);
        // Opening the drop-down again must use the list already made.
        combo->showPopup();
        combo->hidePopup();
        EXPECT_EQ(made, 1);
        EXPECT_EQ(listed(name), picks);
        delete name;
    }
}

TEST_F(SVFieldControlsTest, MakingAPickListKeepsWhatIsBeingTyped)
{
    auto* name = make<TSVTxt>();
    name->SetPickList([] { return QStringList{u"Harbour"_s, u"Quay"_s}; });
    name->SetText(u"Pier"_s);
    auto* combo = name->findChild<QComboBox*>(u"ComboBox"_s);
    // The cursor is put behind the P. The key first causes the list to be made, and filling the
    // combo box must not move the cursor: the x lands at position 1 and gives Pxier.
    combo->lineEdit()->setCursorPosition(1);

    QTest::keyClicks(combo, u"x"_s);
    EXPECT_EQ(name->Text(), u"Pxier"_s);
    EXPECT_EQ(listed(name), (QStringList{u"Harbour"_s, u"Quay"_s}));

    name->SetText(u"Pier"_s);
    name->SetPickList([] { return QStringList{u"Quay"_s}; });
    // Selects backwards from position 3 to 1, which covers "ie" with the cursor on the left.
    // Typing e replaces the selection and gives Per, so the selection has to survive the making of
    // the list too.
    combo->lineEdit()->setSelection(3, -2);
    QTest::keyClicks(combo, u"e"_s);
    EXPECT_EQ(name->Text(), u"Per"_s);
}

// Counts the items the drop-down measures.
class MeasureCounter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // sizeHint is const, which is why the counter is mutable.
        ++Measured;
        return QStyledItemDelegate::sizeHint(Option, Index);
    }
    mutable int Measured = 0;
};

// A column's values may be a hundred thousand: the drop-down measures a few of them, not each.
TEST_F(SVFieldControlsTest, OpeningALongPickListMeasuresAFewValuesNotEach)
{
    QStringList values;
    for (int number = 1; number <= 1000; ++number)
        values << u"Value %1"_s.arg(number);
    auto* name = make<TSVTxt>();
    name->SetPickList([&values] { return values; });
    form.show();
    auto* combo = name->findChild<QComboBox*>(u"ComboBox"_s);
    // The combo box doesn't take ownership of a delegate set on it; being its child gets the
    // counter deleted along with it.
    auto* counter = new MeasureCounter(combo);
    combo->setItemDelegate(counter);

    combo->showPopup();
    // The list must be complete, so a low count can't come from leaving values out.
    EXPECT_EQ(listed(name), values);
    EXPECT_LT(counter->Measured, 50);
    combo->hidePopup();
}

// ---- Captions and sizing ----

TEST_F(SVFieldControlsTest, CaptionsEndInAColonAndTwoBlanks)
{
    auto* date = make<TSVDTP>();
    auto* name = make<TSVTxt>();
    auto* flag = make<TSVBool>();
    auto* count = make<TSVInt>();
    auto* range = make<TSVDTP2>();
    // The element type is spelled out because five different pointer types would not give one type
    // by deduction.
    for (TSVFieldControl* control : std::initializer_list<TSVFieldControl*>{date, name, flag, count, range})
        control->SetCaption(QString());
    const auto label = [](const QWidget* control) { return control->findChild<QLabel*>(u"CaptionLabel"_s)->text(); };

    // With an empty caption the date and integer fields show nothing, while the text, check and
    // range fields still show the colon and two blanks.
    EXPECT_EQ(label(date), u""_s);
    EXPECT_EQ(label(count), u""_s);
    EXPECT_EQ(label(name), u":  "_s);
    EXPECT_EQ(label(flag), u":  "_s);
    EXPECT_EQ(label(range), u":  "_s);
    date->SetCaption(u"Date"_s);
    EXPECT_EQ(label(date), u"Date:  "_s);
}

// The program's own caption marks an access key with "&": the letter takes the focus to the input.
// A field's name from the server is shown as it is written.
TEST_F(SVFieldControlsTest, AnAccessKeyCaptionFocusesItsInputAndANameKeepsItsAmpersand)
{
    auto* first = make<TSVTxt>(u"R&D"_s);
    auto* second = make<TSVInt>();
    second->SetAccessKeyCaption(u"&Container"_s);
    // QLabel treats "&" as an access key mark only while it has a buddy, so without one "R&D" is
    // shown as written.
    EXPECT_EQ(first->findChild<QLabel*>(u"CaptionLabel"_s)->buddy(), nullptr) << "its \"&\" stays in sight";
    form.show();
    // Access keys work only in the active window, so the test can't go on without it.
    ASSERT_TRUE(ActivateNow(form));
    first->setFocus();

    // The key is pressed in the input of the first field, as it would be for a user working there.
    // Alt+C matches the marked C of "&Container".
    QTest::keyClick(first->focusProxy(), Qt::Key_C, Qt::AltModifier);

    EXPECT_EQ(QApplication::focusWidget(), second->focusProxy());
}

TEST_F(SVFieldControlsTest, ASharedSizingCaptionLinesUpTheInputs)
{
    auto* shortField = make<TSVTxt>(u"Name"_s);
    auto* longField = make<TSVDTP>(u"Date of the last review"_s);
    const auto labelWidth = [](const QWidget* control) {
        return control->findChild<QLabel*>(u"CaptionLabel"_s)->width();
    };
    EXPECT_LT(labelWidth(shortField), labelWidth(longField));

    // The sizing caption sets the width of the label, while the shown caption stays as it is.
    // Given the same one, the short field's label becomes as wide as the long one's.
    shortField->SetSizingCaption(u"Date of the last review"_s);
    longField->SetSizingCaption(u"Date of the last review"_s);
    EXPECT_EQ(labelWidth(shortField), labelWidth(longField));
    // Two labels of width 0 would be equal as well, so this rules that case out.
    EXPECT_GT(labelWidth(shortField), 0);
}

TEST_F(SVFieldControlsTest, TheWidestCaptionIsMeasuredNotCounted)
{
    const QFontMetrics metrics(QGuiApplication::font());
    // The test means something only if three wide letters take more room than four narrow ones in
    // the current font.
    ASSERT_GT(metrics.horizontalAdvance(u"WWW"_s), metrics.horizontalAdvance(u"iiii"_s));
    EXPECT_EQ(WidestCaption(metrics, {u"iiii"_s, u"WWW"_s, u"ii"_s}), u"WWW"_s);
    // With no captions, or only empty ones, the result is an empty text.
    EXPECT_EQ(WidestCaption(metrics, {}), QString());
    EXPECT_EQ(WidestCaption(metrics, {QString(), QString()}), QString());
}

TEST_F(SVFieldControlsTest, ACaptionOnTopMakesTheControlTaller)
{
    auto* name = make<TSVTxt>(u"Name"_s);
    EXPECT_EQ(name->size(), QSize(97, 21));

    name->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    // The label on top takes 15 pixels, so the height grows from 21 to 36, and it must shrink back
    // when the caption returns to the left.
    EXPECT_EQ(name->height(), 36);
    EXPECT_EQ(name->findChild<QLabel*>(u"CaptionLabel"_s)->maximumHeight(), 15);

    name->SetCaptionAlign(TKWSVCaptionAlign::CALeft);
    EXPECT_EQ(name->height(), 21);
    EXPECT_EQ(make<TSVDTP2>()->height(), 59);
}

}  // namespace
