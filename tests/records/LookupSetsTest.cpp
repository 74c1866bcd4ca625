/*
 * Exercises the editor of a lookup set: its settings, tabs, tab security, items, import and
 * trigger, and the pickers it opens. While a set is being created, its items stay in the grid and
 * are posted together at OK; for an existing set, item and tab commands become requests of their
 * own. Tests script a reply, call the editor's handlers or press its keys, then poll completions,
 * failures or the server's log. A modal dialog blocks the call that opens it, so the code that
 * answers it is queued beforehand.
 */
#include "SVUDFLUS.h"
#include "SVUDFLUSItemUI.h"
#include "SVUDFLUSUI.h"
#include "SVUDFs.h"

#include "CommaText.h"
#include "SVDTP.h"
#include "SVFormats.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "RequestsSettled.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// A set reply: the fourteen settings positions, then one position per item.
QString SetReply(const QStringList& settings, const QList<QStringList>& items)
{
    // Comma text is applied twice, to each item and then to the whole, so commas inside an item
    // survive the outer reading: {"81", "Red", "R"} turns into the single field 81,Red,R. The
    // settings must number exactly fourteen, because what follows them is taken as items by
    // position alone.
    QStringList fields = settings;
    for (const QStringList& item : items)
        fields << WriteCommaText(item);
    return WriteCommaText(fields);
}

// Each tab is an ID, a name and a flag. Tab 7 ends up on page 1 and tab 8 on page 2 of the editor,
// behind the page that belongs to no tab.
const QString kTabs = WriteCommaText({WriteCommaText({"7", "Retired", "1"}), WriteCommaText({"8", "Current", "0"})});
// People carry a positive ID and guests a negative one, so guest 3 appears as -3 and cannot
// collide with person 3.
const QString kSecurity = WriteCommaText({WriteCommaText({"5", "Ann"}), WriteCommaText({"-3", "Visitor"})});

// Default tab 7, simplified style off, trigger flag on, the two tabs, no security rows, name,
// default item, required, a date trigger, inheritance "2".
const QStringList kSettings{"7",    "0",   "1",  kTabs, "",     "Colour", "Red", "1",
                            "Red", "23",  "Due", "3/4/2026", "2", "2"};

// The lookup-set component and its editor against the fake server.
class LookupSetsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        SetFormatSettings(TFormatSettings{});
        // The profile is shared state that a test may change, as the read-only test does with this
        // right, so it is filled in anew before each test.
        CurrentProfile.ModifyLookupSets = true;
        CurrentProfile.Configuration = true;
        // The signed-in user is person 5, the Ann of kSecurity. The security cases depend on this
        // match: whether a question appears turns on whether 5 is in the tab's list.
        CurrentProfile.PersonID = u"5"_s;
        set = new TSVUDFLUS(owner.get());
        // Failures go into a list of their own, so a test can wait for a refusal without mistaking
        // it for a completion.
        CollectReplies(*set, completions, &failures);
    }

    // Usable once CreateUDFLUS or GetUDFLUS has made the window; the pointer is dereferenced
    // without a check.
    TSVUDFLUSUIFrm& editor() { return *set->Form(); }
    TreeGridModel& items() { return *editor().FTV->grid(); }

    // Opens set 40 and waits for its reply; the tab the reply shows first answers with `tabReply`.
    void Open(const QString& reply, const FakeReply& header = FakeReply::ok(""))
    {
        // `header` brings the status and header lines, and `reply` is put in as its body. Replies
        // for a tab are not scripted here: a test whose set opens on a tab has to do that before
        // it calls Open.
        server.reply(TKWMethod::MethodGetUDFLUS, header.body(reply));
        set->GetUDFLUS(u"40"_s, &caller, true, false);
        // The wait ends at the first completion there is, so Open is meant to be the first request
        // of a test. A failed ASSERT leaves this function but not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    }

    QStringList ItemNames()
    {
        QStringList names;
        // Column 0 holds the check state, which is why the name is read from column 1.
        for (int row = 0; row < items().rowCount(); ++row)
            names << items().cell(items().index(row, 0), 1);
        return names;
    }

    FakeRequest WaitFor(TKWMethod method, int count = 1)
    {
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. After a
        // timeout the test therefore runs on, and value() hands back a default request where an
        // index would go out of range.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(method).size() >= count; }, kWait));
        return server.requestsFor(method).value(count - 1);
    }

    TSVUDFLUS* set = nullptr;
    Replies completions;
    Replies failures;
};

TEST_F(LookupSetsTest, TheSetReplyFillsTheSettingsTabsAndItems)
{
    // Scripted ahead of Open, because the default tab asks for its items as soon as the set's
    // reply is shown.
    server.reply(TKWMethod::MethodGetUDFLUSByTab,
                 FakeReply::ok(SetReply({"7", "0", "1", "", kSecurity, "Colour", "Red", "1", "Red", "23", "Due",
                                         "3/4/2026", "2", "2"},
                                        {{"91", "Grey", "G"}})));
    // Red and Blue belong to the set's own reply and Grey to the tab's, so finding Grey alone
    // later proves that the second reply replaced the first one's rows.
    Open(SetReply(kSettings, {{"81", "Red", "R"}, {"82", "Blue", ""}}));
    TSVUDFLUSUIFrm& e = editor();
    EXPECT_EQ(e.NameTxt->text(), u"Colour"_s);
    EXPECT_EQ(e.DefaultTxt->text(), u"Red"_s);
    EXPECT_TRUE(e.RequiredChk->isChecked());
    EXPECT_TRUE(e.RWF_TChk->isChecked());
    EXPECT_TRUE(e.DRIGB->DRIRB2->isChecked());
    EXPECT_EQ(e.TriggerLbl->text(), u"LUI 'Red' Triggers Date 'Due' --> '3/4/2026'"_s);
    EXPECT_NE(e.TriggerPanel->findChild<TSVDTP*>(u"DTP"_s), nullptr);
    ASSERT_EQ(e.PC->count(), 3);
    EXPECT_EQ(e.PC->tabText(1), u"Retired"_s);
    EXPECT_TRUE(e.IsHighlighted(1));
    EXPECT_FALSE(e.IsHighlighted(2));
    EXPECT_TRUE(e.OKBtn->isEnabled());
    // The default tab shows first and asks for its own items.
    const FakeRequest tab = WaitFor(TKWMethod::MethodGetUDFLUSByTab);
    // The tab travels in a header line and the set in the posted values; both are needed to name
    // the items wanted.
    EXPECT_EQ(tab.header(u"TabID"), u"7"_s);
    EXPECT_EQ(tab.postParams(), QStringList({"40"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ItemNames() == QStringList({"Grey"}); }, kWait));
    EXPECT_EQ(e.PC->currentIndex(), 1);
    EXPECT_TRUE(e.AllowRB->isChecked());
    EXPECT_EQ(e.AssocFTV->grid()->rowCount(), 2);
    // Column 2 is the guest flag, derived from the negative ID.
    EXPECT_EQ(e.AssocFTV->grid()->cell(e.AssocFTV->grid()->find(-3), 2), u"1"_s);
}

TEST_F(LookupSetsTest, ACampusVueFieldHidesItsSettingsAndSkipsThem)
{
    // The kind of field is told by a reply header line, not by the body. The body still carries a
    // name, a default and a required flag, so the blank name below shows that the settings were
    // skipped and not merely absent.
    Open(SetReply({"0", "0", "1", "", "", "Colour", "Red", "1", "", "", "", "", "0", "1"}, {{"81", "Red", "R"}}),
         FakeReply::ok().header(u"Is_CV_Field"_s, u"1"_s));
    TSVUDFLUSUIFrm& e = editor();
    EXPECT_TRUE(e.IsCVField());
    EXPECT_EQ(e.NameTxt->text(), u""_s);
    for (QWidget* hidden : std::initializer_list<QWidget*>{e.DefaultTxt, e.DRIGB, e.RWF_TChk, e.TriggerPanel})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(ItemNames(), QStringList({"Red"}));
    // No item command reaches a CampusVue field from the keyboard.
    e.FTV->setCurrentIndex(items().index(0, 0));
    QTest::keyClick(e.FTV, Qt::Key_Delete);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(LookupSetsTest, WithoutTheModifyLookupSetsRightTheSetIsReadOnly)
{
    // Withdrawn before the set is opened, so that the editor is built and filled without the
    // right.
    CurrentProfile.ModifyLookupSets = false;
    Open(SetReply({"0", "0", "0", "", "", "Colour", "", "0", "", "", "", "", "0", "0"}, {{"81", "Red", ""}}));
    TSVUDFLUSUIFrm& e = editor();
    EXPECT_TRUE(e.NameTxt->isReadOnly());
    EXPECT_FALSE(e.RequiredChk->isEnabled());
    EXPECT_FALSE(e.DefaultTxt->isVisible());
    EXPECT_FALSE(e.OKBtn->isEnabled());
    // A double click is a route to Modify like the menu and needs the same right.
    e.FTV->setCurrentIndex(items().index(0, 0));
    // Item views receive mouse events through their viewport, and visualRect is given in its
    // coordinates, so the click is sent there and not to the view.
    const QRect cell = e.FTV->visualRect(items().index(0, 1));
    QTest::mouseDClick(e.FTV->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Acts in the item dialog once it shows.
void WhenItemDialog(std::function<void(TSVUDFLUSItemUIFrm&)> act)
{
    // The command under test creates the dialog itself and gives out no pointer, so it is searched
    // for among the top-level widgets. Hidden ones are passed over, which keeps a dialog that has
    // already been answered from being taken for the next.
    const auto shown = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TSVUDFLUSItemUIFrm*>(widget); dialog && dialog->isVisible())
                return dialog;
        return static_cast<TSVUDFLUSItemUIFrm*>(nullptr);
    };
    // Both callables capture by value because they run after this function has returned. The
    // dialog is looked up again at the moment of acting, so no pointer is kept from the poll.
    WhenReady([shown] { return shown() != nullptr; }, [shown, act] { act(*shown()); });
}

TEST_F(LookupSetsTest, CreateSendsTheSetAndItsLocalItemRows)
{
    server.reply(TKWMethod::MethodCreateUDFLUS, FakeReply::ok("40,Colour,4,,,"));
    set->CreateUDFLUS(&caller, true, false);
    TSVUDFLUSUIFrm& e = editor();
    QTest::keyClicks(e.NameTxt, u"Colour"_s);
    // Has to come before the command: in this state PUMCreateLookupItemClick returns after the
    // dialog has closed, and the row is in the grid by then.
    WhenItemDialog([](TSVUDFLUSItemUIFrm& dialog) {
        QTest::keyClicks(dialog.NameTxt, u"  Red "_s);
        QTest::keyClicks(dialog.AliasTxt, u"R"_s);
        dialog.OKBtn->click();
    });
    e.PUMCreateLookupItemClick();
    WhenItemDialog([](TSVUDFLUSItemUIFrm& dialog) {
        QTest::keyClicks(dialog.NameTxt, u"Blue"_s);
        dialog.OKBtn->click();
    });
    e.PUMCreateLookupItemClick();
    // Making an item the default works on the focused row. Index 1 is Blue, which is why Blue
    // comes second in the posted values.
    e.FTV->setCurrentIndex(items().index(1, 0));
    e.PUMSetAsDefaultClick();
    EXPECT_TRUE(server.requests().isEmpty()) << "the create state keeps its items until OK";
    e.OKBtn->click();
    const FakeRequest create = WaitFor(TKWMethod::MethodCreateUDFLUS);
    // Nine settings lead, then one comma text per item. Indexes 3 to 5 describe the trigger and
    // are blank here. The name typed as "  Red " has lost its blanks.
    EXPECT_EQ(create.postParams(), QStringList({"Colour", "Blue", "0", "", "", "", "0", "0", "0",
                                                WriteCommaText({"Red", "R"}), WriteCommaText({"Blue", ""})}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_EQ(completions[0].second, TSVAction::ActionCreate);
    EXPECT_FALSE(e.isVisible());
}

// What the user typed survives a create the server refused.
TEST_F(LookupSetsTest, AFailedCreateKeepsTheEditorAndItsItems)
{
    server.reply(TKWMethod::MethodCreateUDFLUS, FakeReply::status("HTTP/1.1 500 Server Error"));
    set->CreateUDFLUS(&caller, true, false);
    TSVUDFLUSUIFrm& e = editor();
    QTest::keyClicks(e.NameTxt, u"Colour"_s);
    // The row goes straight into the grid, without the dialog. Its cells are the check state, the
    // name and the alias.
    items().addRowWithNewTag({}, {"0", "Red", ""});
    e.OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.NameTxt->text(), u"Colour"_s);
    EXPECT_EQ(ItemNames(), QStringList({"Red"}));
}

TEST_F(LookupSetsTest, ASetThatCannotBeLoadedClosesTheEditor)
{
    server.reply(TKWMethod::MethodGetUDFLUS, FakeReply::status("HTTP/1.1 500 Server Error"));
    set->GetUDFLUS(u"40"_s, &caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    // A refused create leaves its editor open for another try; here no set was loaded, so the
    // window goes.
    EXPECT_FALSE(editor().isVisible());
}

TEST_F(LookupSetsTest, ModifySendsTwelveValuesAndNoLeftoverHeaderLines)
{
    Open(SetReply({"0", "1", "0", "", "", "Colour", "Red", "1", "", "", "", "", "0", "1"}, {{"81", "Red", ""}}));
    // The set is saved through MethodModifyUDF, so that is the method to script and wait for. The
    // reply carries no ID; the 40 in the completion is that of the opened set.
    server.reply(TKWMethod::MethodModifyUDF, FakeReply::ok("Colour,,,Red"));
    editor().OKBtn->click();
    const FakeRequest modify = WaitFor(TKWMethod::MethodModifyUDF);
    // The set's ID leads. Three settings were loaded as "1", and three go back as "1": a setting
    // that the user did not touch must survive the round trip.
    EXPECT_EQ(modify.postParams(), QStringList({"40", "Colour", "", "", "Red", "1", "1", "0", "", "", "", "1"}));
    // has_value() tells a missing line from an empty one: the request must not carry the line at
    // all.
    EXPECT_FALSE(modify.header(u"TabID").has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 2; }, kWait));
    EXPECT_EQ(completions[1], std::pair(40, TSVAction::ActionModify));
}

// Item requests of a set that exists, each with only its own header lines.
TEST_F(LookupSetsTest, ItemCommandsOfAnExistingSetAreRequests)
{
    server.reply(TKWMethod::MethodGetUDFLUSByTab,
                 FakeReply::ok(SetReply({"0", "0", "0", kTabs, "", "Colour", "", "0", "", "", "", "", "0", "0"},
                                        {{"91", "Grey", ""}})));
    // The first setting, the default tab, is 0, so the editor opens on its first page and sends no
    // tab request. The request seen after the page change is thus the first of its method, and it
    // names tab 8.
    Open(SetReply({"0", "0", "0", kTabs, "", "Colour", "", "0", "", "", "", "", "0", "0"}, {{"81", "Red", ""}}));
    TSVUDFLUSUIFrm& e = editor();
    e.PC->setCurrentIndex(2);
    EXPECT_EQ(WaitFor(TKWMethod::MethodGetUDFLUSByTab).header(u"TabID"), u"8"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ItemNames() == QStringList({"Grey"}); }, kWait));

    server.reply(TKWMethod::MethodCreateUDFLUSItem, FakeReply::ok("92,Green,G"));
    WhenItemDialog([](TSVUDFLUSItemUIFrm& dialog) {
        QTest::keyClicks(dialog.NameTxt, u" Green"_s);
        QTest::keyClicks(dialog.AliasTxt, u"G"_s);
        dialog.OKBtn->click();
    });
    e.PUMCreateLookupItemClick();
    const FakeRequest create = WaitFor(TKWMethod::MethodCreateUDFLUSItem);
    // The leading blank goes out as typed, unlike in the create state, where the grid row is
    // trimmed. The last value is the tab shown at the time, 8.
    EXPECT_EQ(create.postParams(), QStringList({"40", " Green", "G", "8"}));
    // The request for the tab's items did send a TabID line just before, so this checks that it
    // was cleared in between.
    EXPECT_FALSE(create.header(u"TabID").has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return items().find(92).isValid(); }, kWait));

    server.reply(TKWMethod::MethodModifyUDFLUSItemTab, FakeReply::ok("91"));
    // Moving and copying work on the checked rows, whatever row has the focus.
    items().setChecked(items().find(91), true);
    e.MoveToTab(7);
    EXPECT_EQ(WaitFor(TKWMethod::MethodModifyUDFLUSItemTab).postParams(), QStringList({"7", "91"}));
    // Tab 8 is still shown, so an item moved to tab 7 leaves the list, and its check mark goes
    // with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !items().find(91).isValid(); }, kWait));
    EXPECT_EQ(e.CheckedCount(), 0);

    server.reply(TKWMethod::MethodCopyUDFLUSItemTab, FakeReply::ok("92"));
    items().setChecked(items().find(92), true);
    // Tab 0 is the value requests carry when no tab is shown, as in the import below. A copy
    // leaves the row where it is and just clears its check mark; that is the difference from a
    // move.
    e.CopyToTab(0);
    EXPECT_EQ(WaitFor(TKWMethod::MethodCopyUDFLUSItemTab).postParams(), QStringList({"0", "92"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.CheckedCount() == 0; }, kWait));
    EXPECT_TRUE(items().find(92).isValid());
}

// One item and no tabs, default or trigger, so a test in which nothing may be added can expect
// exactly Red afterwards.
const QString kPlainSet = SetReply({"0", "0", "0", "", "", "Colour", "", "0", "", "", "", "", "0", "0"}, {{"81", "Red", ""}});

struct NoItemCase {
    const char* name;
    const char* reply;
};

// GoogleTest finds this overload by the type's namespace and uses it to name the parameter in its
// output. Without it the struct would be printed as raw bytes.
void PrintTo(const NoItemCase& c, std::ostream* os)
{
    *os << c.name;
}

// Four ways for a reply to lack a usable ID. In "Green,G" the name stands where the number
// belongs, and "0,Green,G" does hold a number, but not one that names a record.
const NoItemCase kNoItemReplies[] = {
    {"EmptyBody", ""},
    {"NoID", ",Green,G"},
    {"IDThatIsNoNumber", "Green,G"},
    {"IDZero", "0,Green,G"},
};

class LookupItemReplyTest : public LookupSetsTest, public ::testing::WithParamInterface<NoItemCase> {};

// Two items in a row: neither adds a row, and each says why.
TEST_P(LookupItemReplyTest, AReplyThatNamesNoItemAddsNoRowAndSaysSo)
{
    Open(kPlainSet);
    TSVUDFLUSUIFrm& e = editor();
    server.reply(TKWMethod::MethodCreateUDFLUSItem, FakeReply::ok(GetParam().reply));
    // The second pass shows that the first failure left the editor working and that the message is
    // not a one-time notice. The number of boxes has to reach `created` in each pass, so an
    // earlier box cannot satisfy a later wait.
    for (int created = 1; created <= 2; ++created) {
        WhenItemDialog([](TSVUDFLUSItemUIFrm& dialog) {
            QTest::keyClicks(dialog.NameTxt, u"Green"_s);
            dialog.OKBtn->click();
        });
        e.PUMCreateLookupItemClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() == created; }, kWait));
    }
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateUDFLUSItem).size(), 2);
    EXPECT_EQ(ItemNames(), QStringList({"Red"}));
    // The text begins with 200 because the exchange itself succeeded; it is the body that is
    // rejected. What stands between the parentheses is left open.
    for (const QString& text : dialogs.messageTexts())
        EXPECT_TRUE(text.startsWith(u"200 ("_s) && text.endsWith(u"):  The reply names no new record."_s)) << text.toStdString();
    EXPECT_TRUE(e.isVisible());
}

// The generator puts the case name into the test's name, where GoogleTest accepts letters, digits
// and underscores. Names in the table must keep to these and be unique within it.
INSTANTIATE_TEST_SUITE_P(Replies, LookupItemReplyTest, ::testing::ValuesIn(kNoItemReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookupSetsTest, ATabReplyThatNamesNoTabAddsNoPage)
{
    Open(kPlainSet);
    TSVUDFLUSUIFrm& e = editor();
    server.reply(TKWMethod::MethodCreateUDFLUSTab, FakeReply::ok(""));
    // The answer is laid ready first, because the command asks for the tab's name as it runs.
    dialogs.enterText(u"Archive"_s);
    e.PCPUMCreateTabClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().last().endsWith(u"The reply names no new record."_s));
    EXPECT_EQ(e.PC->count(), 1);
    // A page that had been added and shown would have asked for its items, so the lack of such a
    // request supports the page count.
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetUDFLUSByTab).isEmpty());
}

// A refused item is mended by another name: the editor keeps the set's unsaved settings.
TEST_F(LookupSetsTest, ARefusedItemKeepsTheEditorOpenWithWhatWasTyped)
{
    Open(kPlainSet);
    TSVUDFLUSUIFrm& e = editor();
    // Changed in the window but not saved, which makes it the value that would be lost if the
    // refusal closed or reloaded the editor.
    e.NameTxt->setText(u"Colours"_s);
    server.reply(TKWMethod::MethodCreateUDFLUSItem, FakeReply::status("HTTP/1.1 499 Item Exists"));
    WhenItemDialog([](TSVUDFLUSItemUIFrm& dialog) {
        QTest::keyClicks(dialog.NameTxt, u"Green"_s);
        dialog.OKBtn->click();
    });
    e.PUMCreateLookupItemClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    // The reason phrase of the status line is what tells the user why, so it has to appear in the
    // message.
    EXPECT_TRUE(dialogs.messageTexts().value(0).contains(u"Item Exists"_s));
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.NameTxt->text(), u"Colours"_s);
    EXPECT_EQ(ItemNames(), QStringList({"Red"}));
}

struct ImportCase {
    const char* name;
    QByteArray file;
    QStringList rows;  // the item names afterwards
    QString box;       // the one box shown, "%1" for the file's path
};

void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}

// One character over the limit of 50. It has to be defined above kImports, which copies it:
// objects in one source file are initialised in the order of their definitions.
const QByteArray kLongLine = QByteArray(51, 'x');

// In the second case the long line is the third, hence #3: Red and Green before it stay, and Blue
// after it is not taken. In the last case the byte E9 is é in the Windows Latin code page but is
// not valid UTF-8 on its own, so reading the file as UTF-8 would spoil the name.
const ImportCase kImports[] = {
    {"BlankLinesAreSkippedAndLinesTrimmed", "Red\r\n\r\n  Green  \r\n", {"Red", "Green"},
     u"2 items imported from '%1'"_s},
    {"ALongLineStopsTheImport", "Red\nGreen\n" + kLongLine + "\nBlue\n", {"Red", "Green"},
     u"Lookup Item #3 '"_s + QString::fromLatin1(kLongLine) + u"' exceeds the maximum length of 50 characters"_s},
    {"AnEmptyFileHasNothingToImport", "", {}, u"'%1' does not contain any items to import"_s},
    {"WindowsTextIsReadInItsCodePage", "Caf\xe9\n", {u"Café"_s}, u"1 item imported from '%1'"_s},
};

class ImportTest : public LookupSetsTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, TheCreateStateAddsRowsLocally)
{
    const ImportCase& c = GetParam();
    const QString path = writeFile(u"items.txt"_s, c.file);
    set->CreateUDFLUS(&caller, true, false);
    dialogs.choosePaths({path});
    editor().PUMImportLookupItemsClick();
    // No wait is needed, since in the create state the rows are added before the command returns.
    EXPECT_EQ(ItemNames(), c.rows);
    // The whole list of boxes is compared, so the case with the long line also shows that no count
    // of imported items follows the error. The text is copied first because replace() changes the
    // string it is called on.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({QString(c.box).replace(u"%1"_s, path)}));
    EXPECT_TRUE(server.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, ImportTest, ::testing::ValuesIn(kImports),
                         [](const auto& info) { return std::string(info.param.name); });

// A file dialog behind a window that stays on top could not be reached. A cancelled dialog puts
// the editor back on top as a chosen file does.
TEST_F(LookupSetsTest, TheEditorLeavesTheTopWhileTheImportFileIsChosen)
{
    set->CreateUDFLUS(&caller, true, false);
    TSVUDFLUSUIFrm& e = editor();
    // The widget and its native window keep their flags separately, and either can hold the window
    // on top. With "or", a false result means that both are clear. The handle exists because the
    // editor has already been shown.
    const auto onTop = [&] {
        return e.windowFlags().testFlag(Qt::WindowStaysOnTopHint) ||
               e.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    ASSERT_TRUE(onTop());
    const QString path = writeFile(u"items.txt"_s, "Red\n");
    // An empty list stands for a cancelled dialog. That pass adds no row, so the single Red at the
    // end comes from the second.
    for (const QStringList& chosen : {QStringList(), QStringList({path})}) {
        SCOPED_TRACE(chosen.isEmpty() ? "cancelled" : "chosen");
        // Starts as true so that the test fails if the file dialog is never opened and the flag is
        // never written.
        bool onTopWhileChoosing = true;
        // The flags have to be read while the dialog is up, which a scripted answer cannot do.
        // setResponder returns the responder it replaces, and that one is put back right after the
        // command.
        const platform::DialogResponder recorder =
            platform::Dialogs::setResponder([&](const platform::DialogCall& call) {
                if (call.kind == platform::DialogCall::Kind::FileDialog)
                    onTopWhileChoosing = onTop();
                platform::DialogReply reply;
                reply.paths = chosen;
                return reply;
            });
        e.PUMImportLookupItemsClick();
        platform::Dialogs::setResponder(recorder);
        EXPECT_FALSE(onTopWhileChoosing);
        // After the import both places are checked one by one, because onTop() would be content
        // with either.
        EXPECT_TRUE(e.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(e.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(e.isVisible());
    }
    EXPECT_EQ(ItemNames(), QStringList({"Red"}));
}

// Leaving the top must not close a picker that runs modally.
TEST_F(LookupSetsTest, AModalPickerRunsOnThroughTheImportDialog)
{
    server.reply(TKWMethod::MethodGetUDFLUS,
                 FakeReply::ok(SetReply({"0", "0", "0", "", "", "Colour", "", "0", "", "", "", "", "0", "0"},
                                        {{"81", "Red", ""}})));
    bool shownAfterImport = false;
    // Queued first because GetUDFLUSItems runs the editor modally. Form() can still be null while
    // this polls, and OK is enabled once the set has loaded.
    WhenReady([&] { return set->Form() && set->Form()->isVisible() && set->Form()->OKBtn->isEnabled(); },
              [&] {
                  TSVUDFLUSUIFrm* e = set->Form();
                  // In Qt a change of window flags hides the widget, and hiding a dialog ends its
                  // modal loop. The picker would then return without the OK click below, so both
                  // its visibility and its result are checked.
                  e->PUMImportLookupItemsClick();
                  shownAfterImport = e->isVisible();
                  e->OKBtn->click();
              });
    EXPECT_EQ(set->GetUDFLUSItems(u"40"_s, &caller, true, true, u"0"_s), mrOk);
    EXPECT_TRUE(shownAfterImport);
    // The one call is the import's file dialog: no path was laid ready for it, and no message
    // about imported items follows.
    EXPECT_EQ(dialogs.calls().size(), 1);
}

TEST_F(LookupSetsTest, AnImportIntoAnExistingSetSendsEveryRowAndTakesTheirIDs)
{
    Open(SetReply({"0", "0", "0", "", "", "Colour", "", "0", "", "", "", "", "0", "0"}, {{"81", "Red", "R"}}));
    const QString path = writeFile(u"items.txt"_s, "Green\nBlue\n");
    // One ID for each posted row, in the same order: 81 for Red, which was there before, then 82
    // for Green and 83 for Blue. The new rows get their tags from this list by position.
    server.reply(TKWMethod::MethodImportUDFLUSItems, FakeReply::ok("81,82,83"));
    dialogs.choosePaths({path});
    editor().PUMImportLookupItemsClick();
    const FakeRequest import = WaitFor(TKWMethod::MethodImportUDFLUSItems);
    // The existing row is sent along with the new ones and keeps its alias R. Lines of the file
    // bring no alias, so theirs is blank.
    EXPECT_EQ(import.postParams(),
              QStringList({WriteCommaText({"Red", "R"}), WriteCommaText({"Green", ""}), WriteCommaText({"Blue", ""})}));
    // The posted values hold nothing but items, so the set and the tab have to travel in header
    // lines.
    EXPECT_EQ(import.header(u"ID"), u"40"_s);
    EXPECT_EQ(import.header(u"TabID"), u"0"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return items().find(83).isValid(); }, kWait));
    EXPECT_EQ(items().cell(items().find(82), 1), u"Green"_s);
    // Counts the two lines of the file, not the three rows that were sent.
    EXPECT_EQ(dialogs.messageTexts().value(0), u"2 items imported from '"_s + path + u"'"_s);
}

struct SecurityCase {
    const char* name;
    // A pointer to member names the radio button before any editor exists; the test applies it to
    // its own window.
    QRadioButton* TSVUDFLUSUIFrm::*mode;
    // Whether the signed-in user, person 5, is among the people the tab lists.
    bool listed;
    const char* question;  // empty: no question
    platform::Answer answer;
    QStringList sent;      // empty: nothing sent
};

void PrintTo(const SecurityCase& c, std::ostream* os)
{
    *os << c.name;
}

// `sent` is the tab's ID, the mode (0 unrestricted, 1 allow, 2 deny) and the listed IDs, guests
// with their minus sign. The question appears where the user would be shut out: allowed people
// without 5, or denied people with 5. In the rows without a question the answer is not used.
const SecurityCase kSecurityCases[] = {
    {"AllowWithoutTheUserAsksAndNoSendsNothing", &TSVUDFLUSUIFrm::AllowRB, false, "Only Users explicitly assigned",
     platform::Answer::No, {}},
    {"AllowWithoutTheUserAsksAndYesSends", &TSVUDFLUSUIFrm::AllowRB, false, "Only Users explicitly assigned",
     platform::Answer::Yes, {"7", "1", "-3"}},
    {"AllowWithTheUserSendsAtOnce", &TSVUDFLUSUIFrm::AllowRB, true, "", platform::Answer::Yes, {"7", "1", "5", "-3"}},
    {"DenyWithTheUserAsks", &TSVUDFLUSUIFrm::DenyRB, true, "Only Users NOT assigned", platform::Answer::Yes,
     {"7", "2", "5", "-3"}},
    {"UnrestrictedNeverAsks", &TSVUDFLUSUIFrm::UnrestrictedRB, true, "", platform::Answer::Yes, {"7", "0", "5", "-3"}},
};

class TabSecurityTest : public LookupSetsTest, public ::testing::WithParamInterface<SecurityCase> {};

TEST_P(TabSecurityTest, UpdateSendsTheModeAndTheListedPeople)
{
    const SecurityCase& c = GetParam();
    const QString security =
        c.listed ? kSecurity : WriteCommaText({WriteCommaText({"-3", "Visitor"})});
    server.reply(TKWMethod::MethodGetUDFLUSByTab,
                 FakeReply::ok(SetReply({"7", "0", "0", "", security, "Colour", "", "0", "", "", "", "", "0", "0"}, {})));
    server.reply(TKWMethod::MethodModifyUDFLUSTabSecurity, FakeReply::ok(""));
    Open(SetReply({"7", "0", "0", kTabs, "", "Colour", "", "0", "", "", "", "", "0", "0"}, {}));
    TSVUDFLUSUIFrm& e = editor();
    // Visitor is in both variants of the list, and the set's own reply has no security rows, so
    // this row shows that the tab's reply has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.AssocFTV->grid()->find(-3).isValid(); }, kWait));
    EXPECT_TRUE(e.SecurityGB->isVisible());
    (e.*c.mode)->setChecked(true);
    dialogs.answer(c.answer);
    e.UpdateBtnClick();
    const QString question = QString::fromLatin1(c.question);
    if (question.isEmpty())
        EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    else
        EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith(question)) << dialogs.messageTexts().value(0).toStdString();
    if (c.sent.isEmpty()) {
        // A request that must not come cannot be waited for. Outstanding traffic is allowed to
        // finish first; checking at once could pass just because the request was still on its way.
        ASSERT_TRUE(RequestsSettled());
        EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyUDFLUSTabSecurity).isEmpty());
    } else {
        EXPECT_EQ(WaitFor(TKWMethod::MethodModifyUDFLUSTabSecurity).postParams(), c.sent);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TabSecurityTest, ::testing::ValuesIn(kSecurityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookupSetsTest, TabsAreCreatedRenamedAndMadeDefault)
{
    // Needed although the set starts without tabs: the new tab is shown at once and asks for its
    // items.
    server.reply(TKWMethod::MethodGetUDFLUSByTab,
                 FakeReply::ok(SetReply({"0", "0", "0", "", "", "Colour", "", "0", "", "", "", "", "0", "0"}, {})));
    Open(SetReply({"0", "0", "0", "", "", "Colour", "", "0", "", "", "", "", "0", "0"}, {{"81", "Red", ""}}));
    TSVUDFLUSUIFrm& e = editor();
    server.reply(TKWMethod::MethodCreateUDFLUSTab, FakeReply::ok("12,Archive"));
    dialogs.enterText(u"  Archive "_s);
    e.PCPUMCreateTabClick();
    // The name typed as "  Archive " is trimmed before it is sent.
    EXPECT_EQ(WaitFor(TKWMethod::MethodCreateUDFLUSTab).postParams(), QStringList({"40", "Archive"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.PC->count() == 2; }, kWait));
    EXPECT_EQ(e.PC->currentIndex(), 1);
    EXPECT_EQ(WaitFor(TKWMethod::MethodGetUDFLUSByTab).header(u"TabID"), u"12"_s);

    server.reply(TKWMethod::MethodSetDefaultUDFLUSTab, FakeReply::ok("12"));
    // Sets the menu entries for the current tab, as has to happen before they are looked at. Once
    // the tab is the default and highlighted, a second call takes the entry away again.
    e.UpdateTabPopup();
    EXPECT_TRUE(e.PCPUMSetasDefault->isVisible());
    e.PCPUMSetasDefaultClick();
    EXPECT_EQ(WaitFor(TKWMethod::MethodSetDefaultUDFLUSTab).postParams(), QStringList({"40", "12"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.IsHighlighted(1); }, kWait));
    e.UpdateTabPopup();
    EXPECT_FALSE(e.PCPUMSetasDefault->isVisible());

    // Nothing is left of this name after trimming, so no rename may be sent.
    dialogs.enterText(u"   "_s);
    e.PCPUMRenameTabClick();
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyUDFLUSTab).isEmpty());
}

// Acts in the field picker once it shows its rows.
void WhenFieldsListed(std::function<void(QDialog&, TreeGridView&)> act)
{
    // The cast result is dereferenced unchecked, so the window found under this name has to be a
    // dialog.
    WhenGridLoaded(u"SVUDFsUIFrm"_s, [act](QWidget& window, TreeGridView& grid) {
        act(*qobject_cast<QDialog*>(&window), grid);
    });
}

TEST_F(LookupSetsTest, ADateTriggerWaitsForAValidDate)
{
    server.reply(TKWMethod::MethodEnumUDFs, FakeReply::ok(WriteListReply({{"23", "Due", "2", "", "", ""}})));
    set->CreateUDFLUS(&caller, true, false);
    TSVUDFLUSUIFrm& e = editor();
    QTest::keyClicks(e.NameTxt, u"Status"_s);
    items().addRowWithNewTag({}, {"0", "Closed", ""});
    // The trigger is tied to the focused item; this is where 'Closed' in the label and in the
    // posted values comes from.
    e.FTV->setCurrentIndex(items().index(0, 0));
    WhenFieldsListed([](QDialog& window, TreeGridView& tree) {
        tree.setCurrentIndex(tree.grid()->find(23));
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    e.PUMAssignTriggerForDateUDFClick();
    const FakeRequest list = server.requestsFor(TKWMethod::MethodEnumUDFs).value(0);
    EXPECT_EQ(list.header(u"FilterToType"), u"1"_s);
    EXPECT_EQ(list.header(u"RestrictToFormat"), u"2"_s);
    EXPECT_EQ(e.TriggerLbl->text(), u"LUI 'Closed' Triggers Date 'Due' --> [Undefined]"_s);
    EXPECT_FALSE(e.OKBtn->isEnabled());
    auto* date = e.TriggerPanel->findChild<TSVDTP*>(u"DTP"_s);
    ASSERT_NE(date, nullptr);
    // Neither month 13 nor day 45 exists, so the text cannot pass as a date in any order of day
    // and month, and OK has to stay off.
    date->SetText(u"13/45/2026"_s);
    EXPECT_FALSE(e.OKBtn->isEnabled());
    date->SetText(u"3/4/2026"_s);
    EXPECT_EQ(e.TriggerLbl->text(), u"LUI 'Closed' Triggers Date 'Due' --> '3/4/2026'"_s);
    EXPECT_TRUE(e.OKBtn->isEnabled());
    server.reply(TKWMethod::MethodCreateUDFLUS, FakeReply::ok("40,Status,4,,,"));
    e.OKBtn->click();
    // Indexes 3 to 5 of the create request: the item that triggers, the ID of the field and the
    // value it gets.
    EXPECT_EQ(WaitFor(TKWMethod::MethodCreateUDFLUS).postParams().mid(3, 3), QStringList({"Closed", "23", "3/4/2026"}));
}

TEST_F(LookupSetsTest, ALookupSetTriggerCarriesTheEditorsButtonPicture)
{
    // The thirteenth setting selects the kind of trigger. With 4 the panel holds a lookup control,
    // where 2 gave it a date control.
    Open(SetReply({"0", "0", "0", "", "", "Colour", "", "0", "Red", "31", "Shade", "Dark", "4", "0"},
                  {{"81", "Red", ""}}));
    TSVUDFLUSUIFrm& e = editor();
    EXPECT_FALSE(e.GlyphBtn->isVisible());
    EXPECT_FALSE(e.GlyphBtn->icon().isNull());
    auto* trigger = e.TriggerPanel->findChild<TSVLUS*>(u"LUS"_s);
    ASSERT_NE(trigger, nullptr);
    // Equal cache keys mean that both share the same icon, not just one that looks alike. The
    // hidden button serves as the holder of the picture.
    EXPECT_EQ(trigger->BtnGlyph().cacheKey(), e.GlyphBtn->icon().cacheKey());
}

// The lookup control's item picker ----------------------------------------------------------------

TEST_F(LookupSetsTest, TheLookupControlPicksAnItemOfItsSet)
{
    // Has to precede Browse, which depends on the registered pickers to open the editor for this
    // style.
    RegisterFieldPickers();
    server.reply(TKWMethod::MethodGetUDFLUS,
                 FakeReply::ok(SetReply({"0", "0", "0", "", "", "Colour", "", "0", "", "", "", "", "0", "0"},
                                        {{"81", "Red", ""}, {"82", "Blue", ""}})));
    server.setDefaultReply(FakeReply::ok(QString(kEmptyListReply)));
    TSVLUS* lus = new TSVLUS(owner.get());
    lus->setObjectName(u"ColourLUS"_s);
    lus->TP = &caller;
    lus->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
    lus->SetID(40);
    lus->SetMDTID(u"6"_s);
    // The lookup control creates the editor itself, so it is searched for among the top-level
    // widgets. An enabled OK button is the sign that the items have arrived and row 82 can be
    // found.
    const auto editorReady = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* editor = qobject_cast<TSVUDFLUSUIFrm*>(widget); editor && editor->isVisible() && editor->OKBtn->isEnabled())
                return editor;
        return static_cast<TSVUDFLUSUIFrm*>(nullptr);
    };
    WhenReady([editorReady] { return editorReady() != nullptr; }, [editorReady] {
        TSVUDFLUSUIFrm* editor = editorReady();
        editor->FTV->setCurrentIndex(editor->FTV->grid()->find(82));
        editor->OKBtn->click();
    });
    EXPECT_TRUE(lus->Browse());
    // The picked row's tag becomes the value and its name the text.
    EXPECT_EQ(lus->Value(), QStringList({"82"}));
    EXPECT_EQ(lus->Text(), u"Blue"_s);
    const FakeRequest view = server.requestsFor(TKWMethod::MethodGetUDFLUS).value(0);
    EXPECT_EQ(view.postParams(), QStringList({"40"}));
    // The value given to SetMDTID reaches the server as a header line, while the set's ID is the
    // one posted value.
    EXPECT_EQ(view.header(u"CV_MDTID"), u"6"_s);
}

// Add User and Add Guest ---------------------------------------------------------------------------

class TabSecurityPickersTest : public LookupSetsTest {
protected:
    // Opens set 40 on its tab 7, whose security lists Ann (5) and the guest Visitor (3).
    TSVUDFLUSUIFrm& OpenSecuredTab()
    {
        server.reply(TKWMethod::MethodGetUDFLUSByTab,
                     FakeReply::ok(SetReply({"7", "0", "0", "", kSecurity, "Colour", "", "0", "", "", "", "", "0", "0"}, {})));
        Open(SetReply({"7", "0", "0", kTabs, "", "Colour", "", "0", "", "", "", "", "0", "0"}, {}));
        TSVUDFLUSUIFrm& e = editor();
        EXPECT_TRUE(QTest::qWaitFor([&] { return e.AssocFTV->grid()->find(-3).isValid(); }, kWait));
        return e;
    }

    // Puts the tag in front of the cells, so one comparison covers both: {"-3", "0", "Visitor",
    // "1"} is guest 3, unchecked, with the guest flag set.
    QList<QStringList> SecurityRows(const TSVUDFLUSUIFrm& e)
    {
        QList<QStringList> rows;
        const TreeGridModel& grid = *e.AssocFTV->grid();
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QModelIndex index = grid.index(row, 0);
            rows << (QStringList{QString::number(grid.tag(index))} + grid.row(index).cells);
        }
        return rows;
    }
};

TEST_F(TabSecurityPickersTest, CtrlNAddsTheCheckedPeopleOfThePeopleTree)
{
    server.reply(TKWMethod::MethodEnumPeople2,
                 FakeReply::ok(WriteListReply({{"9", "Smith", "Jo", "", "0", "0"},
                                               {"12", "", "", "Sales", "0", "1"},
                                               {"14", "Brown", "Al", "", "0", "0"}})));
    TSVUDFLUSUIFrm& e = OpenSecuredTab();
    WhenGridLoaded(u"SVPeople2UIFrm"_s, [](QWidget& window, TreeGridView& tree) {
        tree.grid()->setChecked(tree.grid()->find(9), true);
        tree.grid()->setChecked(tree.grid()->find(12), true);
        // Row 14 has the focus but no check mark, and it must not be added: once rows are checked,
        // the focus does not count.
        tree.setCurrentIndex(tree.grid()->find(14));
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    QTest::keyClick(e.AssocFTV, Qt::Key_N, Qt::ControlModifier);
    const FakeRequest people = server.requestsFor(TKWMethod::MethodEnumPeople2).value(0);
    // The tags are passed on as they stand, with the guest's minus sign, to tell the server who is
    // listed already.
    EXPECT_EQ(people.header(u"ExistingPeople"), u"5,-3"_s);
    EXPECT_EQ(people.header(u"OUs"), u"1"_s);
    // New rows follow the old ones. A person's name is joined from its two parts as "Smith, Jo",
    // while the unit Sales, which has neither part, shows its own name.
    EXPECT_EQ(SecurityRows(e), QList<QStringList>({{"5", "0", "Ann", "0"},
                                                   {"-3", "0", "Visitor", "1"},
                                                   {"9", "0", "Smith, Jo", "0"},
                                                   {"12", "0", "Sales", "0"}}));
}

TEST_F(TabSecurityPickersTest, AddGuestAddsTheFocusedGuestWithItsNegativeTag)
{
    server.reply(TKWMethod::MethodEnumGuests,
                 FakeReply::ok(WriteListReply({{"4", "Quinn", "q@example.invalid", "1", ""},
                                               {"6", "Rae", "r@example.invalid", "0", ""}})));
    TSVUDFLUSUIFrm& e = OpenSecuredTab();
    WhenGridLoaded(u"SVGuestsUIFrm"_s, [](QWidget& window, TreeGridView& tree) {
        // Guests are taken by focus, not by check mark, so one run adds one guest.
        tree.setCurrentIndex(tree.grid()->find(6));
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    e.AssocPUMAddGuestClick();
    // Unlike the people request, this one names just the guests already listed, and without the
    // minus sign: -3 becomes 3, and Ann's 5 is left out.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumGuests).value(0).header(u"ExistingGuests"), u"3"_s);
    EXPECT_EQ(SecurityRows(e).last(), QStringList({"-6", "0", "Rae", "1"}));
    EXPECT_EQ(e.AssocFTV->grid()->rowCount(), 3);
}

TEST_F(TabSecurityPickersTest, ACancelledPickerAddsNobody)
{
    server.reply(TKWMethod::MethodEnumGuests, FakeReply::ok(WriteListReply({{"4", "Quinn", "", "1", ""}})));
    TSVUDFLUSUIFrm& e = OpenSecuredTab();
    WhenGridLoaded(u"SVGuestsUIFrm"_s, [](QWidget& window, TreeGridView& tree) {
        // A row is focused before the window closes, so the unchanged count of two shows that
        // closing discards the choice.
        tree.setCurrentIndex(tree.grid()->find(4));
        window.close();
    });
    e.AssocPUMAddGuestClick();
    EXPECT_EQ(e.AssocFTV->grid()->rowCount(), 2);
}

}  // namespace
