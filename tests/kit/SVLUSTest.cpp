/*
 * Checks a lookup control, a combo box with a browse button, against a local fake server and
 * pickers that the tests register. Its rows come from global caches or, when these have none, from
 * a request made on entering the control; the answer fills the cache as well as the drop-down.
 * Tests either let the server deliver rows or write them straight into the cache. Typing, choosing
 * a row and browsing meet in the control's text and its list of record IDs, and are reported by a
 * text event followed by a value event. Caches and registered pickers outlive a control, so the
 * fixture clears them.
 */
#include "SVLUS.h"

#include "CommaText.h"
#include "ProgrammingFault.h"
#include "SVLUSPickers.h"
#include "SVTKWCaches.h"
#include "SVTP.h"

#include "ComboItems.h"
#include "FakeServer.h"
#include "LogCatcher.h"
#include "StavlinTest.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Rows of a single blank each, as the drop-down holds them while it has no real ones.
QStringList Blanks(int count)
{
    return QStringList(count, u" "_s);
}

// One lookup control on an entry form, its owner's request component pointing at the fake server.
class SVLUSTest : public StavlinTest {
protected:
    // The caches are global, so rows left by an earlier test would keep a control from asking the
    // server. The control comes last because NewControl needs the form and hands out the address
    // of tp.
    void SetUp() override
    {
        StavlinTest::SetUp();
        QApplication::setApplicationDisplayName(u"Tutorvale"_s);
        CachedMDTs = {};
        CachedLUSs = {};
        form = std::make_unique<QWidget>();
        form->setObjectName(u"CheckInFrm"_s);
        tp.Server.Server = u"127.0.0.1"_s;
        tp.Server.Port = server.port();
        lus = NewControl(u"ClientLUS"_s);
    }

    // Deleting the form deletes the controls made on it, so lus must not be used afterwards. The
    // pickers are forgotten only then, when no control is left to call them.
    void TearDown() override
    {
        form.reset();
        ForgetPickers();
        StavlinTest::TearDown();
    }

    // The pickers a test registers hold on to its locals.
    static void ForgetPickers()
    {
        // Counts up to the style named here as the upper end; a style with a higher number would
        // keep its picker into the next test.
        for (int style = 0; style <= int(TKWSVLUSStyle::LUSStyleKDXDB); ++style)
            RegisterLUSPicker(TKWSVLUSStyle(style), {});
        RegisterMDTRecordsByDisplayValue({});
    }

    // The form owns the control. Both events go into one list with the sender's name, so a test
    // can check their order and which control raised them.
    TSVLUS* NewControl(const QString& name)
    {
        auto* control = new TSVLUS(form.get());
        control->setObjectName(name);
        control->TP = &tp;
        control->OnTextChange = [this](QObject* sender) { events << u"text:"_s + sender->objectName(); };
        control->OnValueChange = [this](QObject* sender) { events << u"value:"_s + sender->objectName(); };
        return control;
    }

    // Sends the focus event straight to the combo box, so the form need not be shown or active.
    static void EnterControl(TSVLUS* control)
    {
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(control->ComboBox, &focus);
    }

    // Enters the control and waits for the drop-down request it makes to be answered.
    void EnterAndAwaitRows(TSVLUS* control)
    {
        // The request has to start within the event itself, as Loading is checked directly after
        // it. Use this only where the control is expected to ask; with cached rows the first
        // ASSERT fails.
        EnterControl(control);
        ASSERT_TRUE(control->Loading());
        ASSERT_TRUE(QTest::qWaitFor([control] { return !control->Loading(); }, kWait));
    }

    // The user picks a row of the open drop-down.
    static void ChooseRow(TSVLUS* control, int row)
    {
        // Setting the index from code does not make a combo box emit activated, so the signal is
        // sent by hand after it.
        control->ComboBox->setCurrentIndex(row);
        Q_EMIT control->ComboBox->activated(row);
    }

    static QStringList Rows(const TSVLUS* control)
    {
        return ComboItems(control->ComboBox);
    }

    FakeServer server;
    TSVTP tp;
    std::unique_ptr<QWidget> form;
    TSVLUS* lus = nullptr;
    QStringList events;
};

// Two records share the display value "Harbour"; record 9 has no second display value.
const QString kHarbours = WriteListReply({{"7", "Harbour", "A"}, {"8", "Harbour", "B"}, {"9", "Quay"},
                                          {"10", "Quay"}});

TEST_F(SVLUSTest, MDTRowsComeFromTheServerWithLaterEqualNamesMarked)
{
    // In the list just received, the first of several equal names stays bare and later ones get a
    // mark: the second display value if there is one, otherwise the record ID. Record 8 becomes
    // Harbour (B), and record 10 becomes Quay (10).
    server.reply(TKWMethod::MethodEnumMDT, FakeReply::ok(kHarbours));
    lus->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    lus->SetValue({u"8"_s});
    EnterAndAwaitRows(lus);

    const FakeRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, 173);
    EXPECT_TRUE(request.postParams().isEmpty());
    EXPECT_FALSE(request.header(u"CV_MDTID"));
    EXPECT_EQ(Rows(lus), QStringList({u"Harbour"_s, u"Harbour (B)"_s, u"Quay"_s, u"Quay (10)"_s}));
    ASSERT_EQ(CachedMDTs.Count(), 4);
    EXPECT_EQ(CachedMDTs.Items[3].Value2, u""_s);
    // The chosen record's row is selected and shown.
    EXPECT_EQ(lus->ComboBox->currentIndex(), 1);
    EXPECT_EQ(lus->Text(), u"Harbour (B)"_s);

    // Every control shows the one list, now with each member of a run marked.
    TSVLUS* other = NewControl(u"OtherLUS"_s);
    other->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    // The rows now come from the cache, which makes a request needless. With the whole list known,
    // the first of each run is marked too: Harbour (A) and Quay (9).
    EnterControl(other);
    EXPECT_FALSE(other->Loading());
    EXPECT_EQ(Rows(other), QStringList({u"Harbour (A)"_s, u"Harbour (B)"_s, u"Quay (9)"_s, u"Quay (10)"_s}));
    EXPECT_EQ(server.requests().size(), 1);

    // A bare shared name leads to the first record, 7. Marked names are found in any case, and a
    // name that matches no row gives 0.
    for (const auto& [text, id] : {std::pair{"Harbour", "7"}, {"Harbour (A)", "7"}, {"harbour (b)", "8"},
                                   {"Quay (10)", "10"}, {"Quay (11)", "0"}})
        EXPECT_EQ(CachedMDTIDByName(QString::fromUtf8(text)), QString::fromUtf8(id)) << text;
}

TEST_F(SVLUSTest, LookupSetItemsComeForTheFieldAndRecordAndKeepTheTypedText)
{
    // The second item contains a comma, so the rows are right only if the quoting of the list
    // survives the way to the control.
    server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok(WriteCommaText({u"Apple"_s, u"Pear, ripe"_s})));
    lus->ID = 31;
    lus->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
    lus->SetMDTID(u"12"_s);
    EXPECT_TRUE(lus->AllowManualInput);
    // Typed before the rows arrive. Filling the drop-down must neither replace this text nor
    // complete it to Apple.
    lus->SetText(u"Ap"_s);
    EnterAndAwaitRows(lus);

    const FakeRequest request = server.requests().at(0);
    EXPECT_EQ(request.method, 300);
    EXPECT_EQ(request.postParams(), QStringList({u"31"_s}));
    EXPECT_EQ(request.header(u"CV_MDTID"), u"12"_s);
    EXPECT_EQ(Rows(lus), QStringList({u"Apple"_s, u"Pear, ripe"_s}));
    EXPECT_EQ(lus->Text(), u"Ap"_s);
    EXPECT_EQ(lus->ComboBox->currentText(), u"Ap"_s);
    ASSERT_EQ(CachedLUSs.Count(), 1);
    EXPECT_EQ(CachedLUSs.Items[0].ID, 31);
    EXPECT_EQ(CachedLUSs.Items[0].List, Rows(lus));

    // Another control of the field takes the cached items without asking.
    TSVLUS* other = NewControl(u"OtherLUS"_s);
    // Must be set before the style: the cached items of field 31 are in the drop-down as soon as
    // SetStyle returns, without an entry.
    other->ID = 31;
    other->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
    EXPECT_EQ(Rows(other), Rows(lus));
    EnterControl(other);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SVLUSTest, AnEmptyListOrAFailedRequestKeepsTheBlankRowsSoTheNextEntryAsksAgain)
{
    // The two single replies are used up in this order before the standing one applies: an empty
    // list, a failure, then a real row. Each of the three entries makes one request.
    server.replyOnce(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok(QString(kEmptyListReply)));
    server.replyOnce(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::status("HTTP/1.1 500 Server Error"));
    server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok("Oak"));
    lus->ID = 4;
    lus->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);

    EnterAndAwaitRows(lus);
    // Blank rows mark the list as not yet loaded, which is why the next entry asks again. An empty
    // list is no error, so no dialog appears.
    EXPECT_EQ(Rows(lus), Blanks(TSVLUS::kDropDownRows));
    EXPECT_TRUE(dialogs.calls().isEmpty());

    EnterAndAwaitRows(lus);
    EXPECT_EQ(Rows(lus), Blanks(TSVLUS::kDropDownRows));
    ASSERT_EQ(dialogs.calls().size(), 1);
    const platform::MessageBoxRequest& box = dialogs.calls()[0].messageBox;
    EXPECT_TRUE(box.text.startsWith(u"500 (-1):  "_s)) << box.text.toStdString();
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_EQ(box.title, u"Tutorvale"_s);
    EXPECT_TRUE(box.topMost);

    EnterAndAwaitRows(lus);
    EXPECT_EQ(Rows(lus), QStringList({u"Oak"_s}));
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(SVLUSTest, EntryAsksOnlyWhenTheStyleAndItsSwitchesSaySo)
{
    struct EntryCase {
        const char* name;
        TKWSVLUSStyle style;
        std::function<void(TSVLUS&)> setUp;
        bool asks;
    };
    // Either MDT switch alone is enough to stop the request on entry. A row with text in the
    // drop-down stops it too, and the security level style does not ask at all.
    const EntryCase kCases[] = {
        {"MDT", TKWSVLUSStyle::LUSStyleMDT, [](TSVLUS&) {}, true},
        {"MDT without enum on focus", TKWSVLUSStyle::LUSStyleMDT, [](TSVLUS& c) { c.MDTEnumOnFocus = false; }, false},
        {"MDT without enum on drop-down", TKWSVLUSStyle::LUSStyleMDT, [](TSVLUS& c) { c.MDTEnumOnDropdown = false; },
         false},
        {"lookup set without enum on focus", TKWSVLUSStyle::LUSStyleUDFLUS,
         [](TSVLUS& c) { c.UDFLUSEnumOnFocus = false; }, false},
        {"real rows already", TKWSVLUSStyle::LUSStyleUDFLUS,
         [](TSVLUS& c) { c.ComboBox->addItems({u"Elm"_s}); }, false},
        {"security level", TKWSVLUSStyle::LUSStyleSecurityLevel, [](TSVLUS&) {}, false},
    };
    // An empty list leaves the cache empty. If the first case had filled it, the later MDT cases
    // would stay quiet because of the cached rows and not because of their switches.
    server.setDefaultReply(FakeReply::ok(QString(kEmptyListReply)));
    for (const EntryCase& c : kCases) {
        TSVLUS* control = NewControl(QString::fromUtf8(c.name));
        control->ID = 5;
        control->SetStyle(c.style);
        c.setUp(*control);
        EnterControl(control);
        EXPECT_EQ(control->Loading(), c.asks) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([control] { return !control->Loading(); }, kWait)) << c.name;
    }
    // Six cases, of which only the first asks.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SVLUSTest, TypingWithoutManualInputEmptiesTheControlAndRaisesBothEvents)
{
    lus->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    lus->SetValue({u"7"_s});
    lus->SetText(u"Harbour"_s);
    events.clear();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Shift})
        QTest::keyRelease(lus->ComboBox, key);
    EXPECT_EQ(lus->Text(), u"Harbour"_s) << "leaving and closing keys change nothing";
    EXPECT_TRUE(events.isEmpty());
    QTest::keyClick(lus->ComboBox, Qt::Key_X);
    EXPECT_EQ(lus->Text(), u""_s);
    EXPECT_EQ(lus->ComboBox->currentText(), u""_s);
    EXPECT_TRUE(lus->Value().isEmpty());
    // The position below is counted back from the end, so there must be at least two events. A key
    // click may raise more than one pair, hence the look at the last two only.
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({u"text:ClientLUS"_s, u"value:ClientLUS"_s}));

    // With manual input the typed text stands, and the value keeps its old ID 7 until the text is
    // empty.
    lus->AllowManualInput = true;
    lus->SetValue({u"7"_s});
    QTest::keyClicks(lus->ComboBox, u"Ha"_s);
    EXPECT_EQ(lus->Text(), u"Ha"_s);
    EXPECT_EQ(lus->Value(), QStringList({u"7"_s}));
    // Emptying the text by hand empties the value too.
    QTest::keyClick(lus->ComboBox, Qt::Key_Backspace);
    QTest::keyClick(lus->ComboBox, Qt::Key_Backspace);
    EXPECT_TRUE(lus->Value().isEmpty());
}

TEST_F(SVLUSTest, EnterOnAButtonDefaultControlOpensThePickerAndLoadingSwallowsKeys)
{
    int picks = 0;
    // The counter tells whether the picker ran; the pick it returns is an accepted one with ID 3
    // and the text Birch.
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleUDFLUS, [&picks](const TKWLUSPickerCall&) {
        ++picks;
        return TKWLUSPick{true, QStringList{u"3"_s}, u"Birch"_s, std::nullopt};
    });
    lus->ID = 6;
    lus->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
    QTest::keyClick(lus->ComboBox, Qt::Key_Return);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(lus->Text(), u"Birch"_s);

    // Without this switch the Return key no longer presses the button, so the counter stays at 1.
    lus->UDFLUSSetBtnDefault = false;
    QTest::keyClick(lus->ComboBox, Qt::Key_Return);
    EXPECT_EQ(picks, 1);

    // Holds the reply back, so the control stays in its loading state until the gate is opened
    // below.
    const FakeGate rows;
    server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok("Elm").heldUntil(rows));
    // Removes Birch, so that the empty text checked after the key press shows that Z was not taken
    // in.
    lus->Clear();
    EnterControl(lus);
    ASSERT_TRUE(lus->Loading());
    events.clear();
    QTest::keyClick(lus->ComboBox, Qt::Key_Z);
    lus->Browse();
    EXPECT_EQ(lus->ComboBox->currentText(), u""_s);
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(events.isEmpty());
    rows.open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !lus->Loading(); }, kWait));
}

TEST_F(SVLUSTest, AChangedRecordIDEmptiesTheLookupSetRowsAndNonNumbersStoreZero)
{
    server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok("Elm,Oak"));
    lus->ID = 8;
    lus->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
    EnterAndAwaitRows(lus);
    ASSERT_EQ(Rows(lus).size(), 2);

    // A new control already stands at record 0, so this is no change and the two rows stay.
    lus->SetMDTID(u"0"_s);
    EXPECT_EQ(Rows(lus).size(), 2) << "the same record keeps its rows";
    // Another record may have other items, so the cached list is emptied along with the drop-down.
    // The next entry then asks again, now with 12 in the header.
    lus->SetMDTID(u"12"_s);
    EXPECT_EQ(lus->MDTID(), u"12"_s);
    EXPECT_TRUE(Rows(lus).isEmpty());
    EXPECT_TRUE(CachedLUSs.Items[0].List.isEmpty());

    EnterAndAwaitRows(lus);
    EXPECT_EQ(server.requests().at(1).header(u"CV_MDTID"), u"12"_s);
    // Only a whole number without surrounding blanks is kept. A fraction, a padded number, a word
    // or an empty text becomes 0, while a negative number such as -4 stays as it is.
    for (const char* text : {"x", "", "12.5", " 3 "}) {
        lus->SetMDTID(QString::fromUtf8(text));
        EXPECT_EQ(lus->MDTID(), u"0"_s) << text;
    }
    lus->SetMDTID(u"-4"_s);
    EXPECT_EQ(lus->MDTID(), u"-4"_s);
}

TEST_F(SVLUSTest, MatchTextAcceptsRowsInAnyCaseAndSelectsThem)
{
    // Written straight into the cache, so LoadMDTItems fills the drop-down without a request.
    CachedMDTs.Items = {{"7", "Harbour", "A"}, {"9", "Quay", ""}};
    lus->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    lus->LoadMDTItems();
    // The original text is accepted although no row has it. It matches in any case too, but keeps
    // the spelling typed and selects nothing.
    lus->OrigVal = u"Old Pier"_s;
    struct MatchCase {
        const char* typed;
        bool accepted;
        const char* text;  // the text afterwards
        int selected;
    };
    const MatchCase kCases[] = {
        {"quay", true, "Quay", 1},        {"", true, "", -1},   {"old pier", true, "old pier", -1},
        {"Harbor", false, "Harbor", -1},  {"HARBOUR", true, "Harbour", 0},
    };
    for (const MatchCase& c : kCases) {
        // Index and value are reset in each round, so that no match is owed to the round before.
        lus->ComboBox->setCurrentIndex(-1);
        lus->SetValue({u"1"_s, u"2"_s});
        lus->SetText(QString::fromUtf8(c.typed));
        EXPECT_EQ(lus->MatchText(), c.accepted) << c.typed;
        EXPECT_EQ(lus->ComboBox->currentText(), QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(lus->ComboBox->currentIndex(), c.selected) << c.typed;
    }
    // Reads the state after the last case, HARBOUR: the matched record 7 takes the place of ID 1
    // and the second ID stays. Another case put at the end would change this result.
    EXPECT_EQ(lus->Value(), QStringList({u"7"_s, u"2"_s})) << "the found record replaces the first ID";

    // A selected row in another case takes the row's own case.
    lus->ComboBox->setCurrentIndex(1);
    lus->SetText(u"QUAY"_s);
    EXPECT_TRUE(lus->MatchText());
    EXPECT_EQ(lus->Text(), u"Quay"_s);

    lus->Clear();
    lus->SetText(u"anything"_s);
    EXPECT_TRUE(lus->MatchText()) << "without rows every text stands";
}

TEST_F(SVLUSTest, ChoosingAnMDTRowTakesItsRecord)
{
    // Two equal names without a second display value, so the ID tells them apart and row 1 reads
    // Harbour (8).
    CachedMDTs.Items = {{"7", "Harbour", ""}, {"8", "Harbour", ""}};
    lus->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    lus->LoadMDTItems();
    events.clear();
    ChooseRow(lus, 1);
    EXPECT_EQ(lus->Text(), u"Harbour (8)"_s);
    EXPECT_EQ(lus->Value(), QStringList({u"8"_s}));
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({u"text:ClientLUS"_s, u"value:ClientLUS"_s}));

    // A text that no longer names the row empties the choice.
    lus->ComboBox->setEditText(u"Harb"_s);
    // From here only the signal is sent, with no change of index, so the events are compared as a
    // whole and not just by their last two.
    events.clear();
    Q_EMIT lus->ComboBox->activated(1);
    EXPECT_EQ(lus->Text(), u""_s);
    EXPECT_EQ(lus->ComboBox->currentText(), u""_s);
    EXPECT_TRUE(lus->Value().isEmpty());
    EXPECT_EQ(events, QStringList({u"text:ClientLUS"_s, u"value:ClientLUS"_s}));
}

// A form shows the chosen record by the name the server gave; once the cached records fill the
// list, the record's own row shows, so a name other records share still names that record when
// the form is sent. A choice of several records keeps the names it shows.
TEST_F(SVLUSTest, CachedRowsShowTheChosenRecordsOwnRow)
{
    CachedMDTs.Items = {{"7", "Harbour", ""}, {"8", "Harbour", ""}, {"9", "Quay", ""}};
    // Text and value are set before the rows are loaded, as on a form that opens with a stored
    // record. The number of IDs goes into the control's name to keep the two apart.
    const auto shownAfterLoading = [this](const QString& Text, const QStringList& Value) {
        TSVLUS* control = NewControl(u"MDTLUS"_s + QString::number(Value.size()));
        control->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
        control->SetText(Text);
        control->SetValue(Value);
        control->LoadMDTItems();
        return control;
    };

    // The bare name would lead to record 7, the first one. The ID decides instead, and MatchText
    // must not fall back to the first record afterwards.
    TSVLUS* one = shownAfterLoading(u"Harbour"_s, {u"8"_s});
    EXPECT_EQ(one->ComboBox->currentText(), u"Harbour (8)"_s);
    EXPECT_TRUE(one->MatchText());
    EXPECT_EQ(one->Value(), QStringList{u"8"_s});

    TSVLUS* several = shownAfterLoading(u"Harbour, Quay"_s, {u"8"_s, u"9"_s});
    EXPECT_EQ(several->ComboBox->currentText(), u"Harbour, Quay"_s);
    EXPECT_EQ(several->Value(), QStringList({u"8"_s, u"9"_s}));
}

TEST_F(SVLUSTest, APickerChoiceIsStoredUnderTheControlsKeyAndRaisesBothEvents)
{
    TKWLUSPickerCall seen;
    TKWLUSPick answer{true, QStringList{u"41"_s, u"42"_s}, u"Legal,HR"_s, std::nullopt};
    // Takes answer by reference, so changing that variable later changes what the picker returns,
    // without registering it again.
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleSecurityFlags, [&](const TKWLUSPickerCall& call) {
        seen = call;
        return answer;
    });
    lus->SetStyle(TKWSVLUSStyle::LUSStyleSecurityFlags);
    lus->SetValue({u"1"_s});
    events.clear();
    EXPECT_TRUE(lus->Browse());
    // The control's object name is part of the key, so two controls on one form store their picker
    // settings apart.
    EXPECT_EQ(seen.RegKeyPath, u"Software\\Tolvaine\\Tutorvale\\ClientLUS\\SCs"_s);
    EXPECT_EQ(seen.Owner, form.get());
    EXPECT_EQ(seen.TP, &tp);
    EXPECT_EQ(seen.Control, lus);
    EXPECT_EQ(lus->Value(), QStringList({u"41"_s, u"42"_s}));
    EXPECT_EQ(lus->Text(), u"Legal,HR"_s);
    EXPECT_EQ(lus->ComboBox->currentText(), u"Legal,HR"_s);
    EXPECT_EQ(events, QStringList({u"text:ClientLUS"_s, u"value:ClientLUS"_s}));

    // A refused pick changes nothing but still tells the form.
    answer = {};
    // A default pick is one that was not accepted. Browse still returns true here, and the text
    // from the first pick is kept.
    events.clear();
    EXPECT_TRUE(lus->Browse());
    EXPECT_EQ(lus->Text(), u"Legal,HR"_s);
    EXPECT_EQ(events, QStringList({u"text:ClientLUS"_s, u"value:ClientLUS"_s}));

    // A disabled control presses nothing.
    lus->setEnabled(false);
    events.clear();
    lus->Browse();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SVLUSTest, TheDropDownStylesPutTheButtonFirstAndMDTCanDoWithoutIt)
{
    int picks = 0;
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleMDT, [&picks](const TKWLUSPickerCall&) {
        ++picks;
        return TKWLUSPick{};
    });
    auto* button = lus->findChild<QToolButton*>(u"Btn"_s);
    lus->SetCaption(u"Student"_s);
    lus->resize(300, 21);
    form->show();
    // A layout moves its widgets only when it is activated, so without this call the positions
    // could still be those of the previous style.
    const auto buttonFirst = [&] {
        lus->layout()->activate();
        return button->x() < lus->ComboBox->x();
    };
    EXPECT_FALSE(buttonFirst());
    lus->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    EXPECT_TRUE(buttonFirst());
    EXPECT_GT(button->x(), lus->findChild<QWidget*>(u"CaptionLabel"_s)->x());
    lus->SetStyle(TKWSVLUSStyle::LUSStyleHold);
    EXPECT_FALSE(buttonFirst());

    lus->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    // Hiding the button also turns browsing off: Browse calls no picker and raises no event until
    // the button is back.
    lus->SetMDTDisplayBtn(false);
    EXPECT_FALSE(button->isVisible());
    events.clear();
    lus->Browse();
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(events.isEmpty());
    lus->SetMDTDisplayBtn(true);
    lus->Browse();
    EXPECT_EQ(picks, 1);
}

// A picker nobody registered is the program's fault, not the user's: logged, never put to the user.
TEST_F(SVLUSTest, AStyleWithoutPickerIsAProgrammingFaultAndChangesNothing)
{
    lus->SetStyle(TKWSVLUSStyle::LUSStyleRetentionSchedule);
    lus->SetValue({u"5"_s});
    lus->SetText(u"Seven years"_s);
    events.clear();
    // Both catchers must exist before Browse is called. The fault text is expected to name the
    // kind of picker and the control, which tells which registration is needed.
    const ProgrammingFaultCatcher faults;
    const LogCatcher log("stavlin.lookup");
    EXPECT_TRUE(lus->Browse());
    EXPECT_EQ(faults.texts(),
              QStringList({u"The program registered no retention schedule picker for the lookup control ClientLUS"_s}));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines()[0].type, QtCriticalMsg);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(lus->Value(), QStringList({u"5"_s}));
    EXPECT_EQ(lus->Text(), u"Seven years"_s);
    // The events are raised although nothing was picked, just as after a refused pick.
    EXPECT_EQ(events, QStringList({u"text:ClientLUS"_s, u"value:ClientLUS"_s}));
}

TEST_F(SVLUSTest, TheFileStylesOpenFromTheDesktopAndKeepTheValue)
{
    lus->SetValue({u"5"_s});
    // Provides an answer for one dialog only, so the second Browse meets a cancelled one.
    dialogs.choosePaths({u"/home/ann/Desktop/Scan 01.tif"_s});
    EXPECT_TRUE(lus->Browse());
    EXPECT_EQ(lus->Text(), u"/home/ann/Desktop/Scan 01.tif"_s);
    EXPECT_EQ(lus->Value(), QStringList({u"5"_s}));

    lus->SetStyle(TKWSVLUSStyle::LUSStyleDocumentContents);
    // The text of the first file has to go, since the false result below is tied to an empty text.
    lus->SetText({});
    EXPECT_FALSE(lus->Browse()) << "a cancelled dialog leaves the text empty";
    ASSERT_EQ(dialogs.calls().size(), 2);
    const platform::FileDialogRequest& first = dialogs.calls()[0].fileDialog;
    const platform::FileDialogRequest& second = dialogs.calls()[1].fileDialog;
    EXPECT_EQ(first.title, u"Please select a Document..."_s);
    EXPECT_EQ(second.title, u"Please select a Textual Document..."_s);
    EXPECT_EQ(second.filter, u"All Textual Documents (*.txt)"_s);
    EXPECT_TRUE(first.folder.endsWith(u"Desktop"_s)) << first.folder.toStdString();
}

TEST_F(SVLUSTest, ASharedNameIsResolvedThroughTheRecordsByDisplayValue)
{
    CachedMDTs.Items = {{"7", "Harbour", ""}, {"8", "Harbour", ""}, {"9", "Quay", ""}};
    lus->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    lus->LoadMDTItems();
    // The row reads plain Harbour and stands for record 7, but record 8 has the same name, so the
    // name is still open to question.
    ChooseRow(lus, 0);
    ASSERT_EQ(lus->Value(), QStringList({u"7"_s}));

    // Nothing is registered yet: a programming fault, logged; the first record stands.
    {
        const ProgrammingFaultCatcher faults;
        const LogCatcher log("stavlin.lookup");
        EXPECT_TRUE(lus->ResolveMDTText());
        EXPECT_EQ(faults.texts().size(), 1);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_EQ(log.lines()[0].type, QtCriticalMsg);
        EXPECT_TRUE(log.lines()[0].text.contains(u"no resolver of shared MDT names"_s)) << log.lines()[0].text.toStdString();
    }
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(lus->Value(), QStringList({u"7"_s}));

    QString asked;
    // The cell list is read through the two column numbers at the end: column 2 gives Harbour and
    // column 3 gives Pier 4. The resolver takes the record number 8 and leaves Pier 4 out of the
    // text.
    TKWMDTRecsChoice choice{mrOk, {}, u"8"_s, {u"0"_s, u"8"_s, u"Harbour"_s, u"Pier 4"_s}, 2, 3};
    RegisterMDTRecordsByDisplayValue([&](const TKWLUSPickerCall& call, const QString& value) {
        asked = value + u'|' + call.RegKeyPath;
        return choice;
    });
    EXPECT_TRUE(lus->ResolveMDTText());
    EXPECT_EQ(asked, u"Harbour|Software\\Tolvaine\\Tutorvale\\ClientLUS\\"_s);
    EXPECT_EQ(lus->Value(), QStringList({u"8"_s}));
    EXPECT_EQ(lus->Text(), u"Harbour"_s) << "no second display value here";
    EXPECT_EQ(lus->ComboBox->currentIndex(), 1);
    asked.clear();
    EXPECT_TRUE(lus->ResolveMDTText());
    EXPECT_TRUE(asked.isEmpty()) << "a resolved name is not asked again";

    // Choosing a row opens the question again, even for a marked one such as Harbour (8). When the
    // resolver is cancelled, the result is false, which tells the caller that the name is not
    // settled.
    ChooseRow(lus, 1);
    choice.ModalResult = mrCancel;
    EXPECT_FALSE(lus->ResolveMDTText());

    ChooseRow(lus, 2);
    asked.clear();
    // The resolver would still answer with a cancel, so a true result also shows that it was not
    // called.
    EXPECT_TRUE(lus->ResolveMDTText());
    EXPECT_TRUE(asked.isEmpty()) << "a name of one record needs no choice";
}

// The reading of the records window's choice, shared by the MDT picker and the resolver.
TEST(ReadMDTChoiceTest, SelectionRecordNumberAndDisplayColumns)
{
    // Column 1 holds the record ID, column 2 the display value and column 3 the second display
    // value; the cases refer to them by these numbers.
    const QStringList cells{u"1"_s, u"8"_s, u"Harbour"_s, u"B"_s};
    struct ReadCase {
        const char* name;
        QStringList checked;
        int displayCol;
        int display2Col;
        TKWMDTReadOptions options;
        QStringList value;
        const char* text;
    };
    // Several checked records become [Selection], and one checked record shows its name, or Record
    // #8 if the display column is the ID column. With none checked, or with multi-selection off,
    // the current record 8 counts. The mark in Harbour (B) appears only with the second option off
    // and the third on.
    const ReadCase kCases[] = {
        {"three checked", {"3", "8", "9"}, 2, 3, {}, {"3", "8", "9"}, "[Selection]"},
        {"one checked, no display field", {"8"}, 1, 0, {}, {"8"}, "Record #8"},
        {"one checked, display field", {"8"}, 2, 3, {}, {"8"}, "Harbour"},
        {"none checked, search first", {}, 2, 3, {}, {"8"}, "Harbour"},
        {"none checked, no search", {}, 2, 3, {true, false, true}, {"8"}, "Harbour (B)"},
        {"no multi-selection", {"3", "9"}, 2, 0, {false, true, true}, {"8"}, "Harbour"},
        {"no second display form", {}, 2, 3, {true, false, false}, {"8"}, "Harbour"},
    };
    for (const ReadCase& c : kCases) {
        const TKWMDTRecsChoice choice{mrOk, c.checked, u"8"_s, cells, c.displayCol, c.display2Col};
        const TKWLUSPick pick = ReadMDTChoice(choice, c.options);
        EXPECT_EQ(pick.Value, c.value) << c.name;
        EXPECT_EQ(pick.Text, QString::fromUtf8(c.text)) << c.name;
    }
}

}  // namespace
