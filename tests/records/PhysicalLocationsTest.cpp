/*
 * Drives a physical-location record and the list that opens it against a fake server, with real
 * key strokes and clicks on their Qt windows. The fixture builds the record and collects its
 * completions and failures as pairs of ID and action, which the tests wait for and compare. Where
 * an answer matters, it is scripted before the component is used. A modal call blocks the test, so
 * what should happen inside it is queued first. The later tests open the list and look at stored
 * placement, menu commands and hidden columns.
 */
#include "SVPL.h"
#include "SVPLUI.h"
#include "SVPLs.h"
#include "SVSessionRights.h"

#include "CommaText.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The physical-location record component and the list it is opened from.
class PhysicalLocationsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the record is built on its owner.
        RecordEditorTest::SetUp();
        record = new TSVPL(owner.get());
        CollectReplies(*record, completions, &failures);
    }

    // Runs `act` inside the next modal loop once the record window shows.
    void WhenShown(std::function<void(TSVPLUIFrm&)> act)
    {
        // The null test comes first, since the condition can be asked before the record has a
        // window. The cast in the callback is unchecked and relies on the record's form being a
        // TSVPLUIFrm.
        WhenReady([this] { return record->Form() && record->Form()->isVisible(); },
                  [this, act] { act(*static_cast<TSVPLUIFrm*>(record->Form())); });
    }

    // Dereferences without a check, so a test may call it only after GetPL or CreatePL has opened
    // the record.
    TSVRecordUIFrm& form() { return *record->Form(); }

    TSVPL* record = nullptr;
    Replies completions;
    Replies failures;
};

TEST_F(PhysicalLocationsTest, AViewReplyWithoutFieldsLeavesNoNameToSendBack)
{
    server.reply(TKWMethod::MethodGetPL, FakeReply::ok(""));
    // With the last argument false the call doesn't run a modal loop, so the test goes on and
    // waits for the reply itself.
    record->GetPL("5", &caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    // The completion carries the ID that was asked for, here 5, although the reply held no fields.
    EXPECT_EQ(completions[0], std::pair(5, TSVAction::ActionView));
    EXPECT_TRUE(form().NameTxt->isVisible());
    EXPECT_EQ(form().NameTxt->text(), "");
    EXPECT_FALSE(form().OKBtn->isEnabled());
    QTest::keyClicks(form().NameTxt, "Cellar");
    EXPECT_TRUE(form().OKBtn->isEnabled());
}

TEST_F(PhysicalLocationsTest, TheNameTakesFiftyCharactersAtMost)
{
    record->CreatePL(&caller, true, false);
    // Types one character more than the field takes; the 51st is dropped and the first 50 stay.
    QTest::keyClicks(form().NameTxt, QString(51, QLatin1Char('x')));
    EXPECT_EQ(form().NameTxt->text(), QString(50, QLatin1Char('x')));
}

TEST_F(PhysicalLocationsTest, CloseDuringACreateHidesWithIgnoreAndTheReplyStillReports)
{
    const FakeGate create;
    // The gate keeps the create unanswered, so the click on Cancel falls while the request is
    // still under way.
    server.reply(TKWMethod::MethodCreatePL, FakeReply::ok("77,Cellar").heldUntil(create));
    // Queued before CreatePL, which returns only once the window has closed.
    WhenShown([](TSVPLUIFrm& form) {
        QTest::keyClicks(form.NameTxt, "Cellar");
        form.OKBtn->click();
        form.CancelBtn->click();
    });
    EXPECT_EQ(record->CreatePL(&caller, true, true), mrIgnore);
    EXPECT_FALSE(form().isVisible());
    // Opened only after the modal call has returned, so the completion below reaches a record
    // whose window is already hidden.
    create.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    // The request carries the ID of no record yet; the new ID is in the reply text the list reads.
    EXPECT_EQ(completions[0], std::pair(-1, TSVAction::ActionCreate));
}

TEST_F(PhysicalLocationsTest, AFreshComponentNamesIDMinusOneWhenACreateFails)
{
    server.reply(TKWMethod::MethodCreatePL, FakeReply::status("HTTP/1.1 500 Server Error"));
    record->CreatePL(&caller, true, false);
    QTest::keyClicks(form().NameTxt, "Cellar");
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    EXPECT_EQ(failures[0], std::pair(-1, TSVAction::ActionCreate));
    // The message starts with the HTTP status and then the record's ID in parentheses, -1 while
    // nothing has been created.
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("500 (-1):  "));
    // A failed create leaves the window open with the typed name in it.
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().NameTxt->text(), "Cellar");
}

// Record windows opened from the list share one placement, kept under the list form's name.
TEST_F(PhysicalLocationsTest, RecordWindowsOfTheListKeepTheirPlacementUnderItsName)
{
    CurrentProfile.Configuration = 1;
    server.reply(TKWMethod::MethodEnumPLs, FakeReply::ok(WriteListReply({{"31", "Basement"}})));
    TSVPLs list(owner.get());
    bool loaded = false;
    list.OnComplete = [&](const QString&, const QStringList&) { loaded = true; };
    list.EnumPLs(&caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, kWait));
    list.Form()->CreateClick();
    // The list makes the record a child of its own form, which is how the test gets hold of it.
    auto* created = list.Form()->findChild<TSVPL*>();
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->Form()->isVisible());
    EXPECT_EQ(created->Form()->windowTitle(), "Create Physical Location");
    // Moved before closing, so that 60 and 70 are the values to find under L and T afterwards.
    created->Form()->move(60, 70);
    created->Form()->close();
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\SVPLsUIFrm\\PL");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, "L"), "60");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, "T"), "70");
}

// An empty list leaves only the commands that need no row.
TEST_F(PhysicalLocationsTest, AnEmptyListOffersCreateAndTheCheckCommandsOnly)
{
    CurrentProfile.Configuration = 1;
    server.reply(TKWMethod::MethodEnumPLs, FakeReply::ok(QString(kEmptyListReply)));
    TSVPLs list(owner.get());
    bool loaded = false;
    list.OnComplete = [&](const QString&, const QStringList&) { loaded = true; };
    list.EnumPLs(&caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, kWait));
    TSVListUIFrm& form = *list.Form();
    // Called directly, so the visibility of the commands is worked out without opening the menu.
    form.UpdatePopup();
    EXPECT_EQ(list.Items()->grid()->rowCount(), 0);
    EXPECT_EQ(form.CheckedCount(), 0);
    EXPECT_TRUE(form.PUMCreate->isVisible());
    EXPECT_FALSE(form.PUMModify->isVisible());
    EXPECT_FALSE(form.PUMDelete->isVisible());
    for (QAction* command : {form.PUMSelectAll, form.PUMDeselectAll, form.PUMInvertSelection, form.PUMCustomizeColumns})
        EXPECT_TRUE(command->isVisible() && command->isEnabled()) << command->objectName().toStdString();
}

// Column choices are kept apart from the window's placement: they come back without one.
TEST_F(PhysicalLocationsTest, HiddenColumnsComeBackWhenNoPlacementIsStored)
{
    const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\PLs");
    // Value "1" under V set to "0" hides column 1. Column 0 has no value and stays visible.
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "1", "0"));
    server.reply(TKWMethod::MethodEnumPLs, FakeReply::ok(WriteListReply({{"31", "Basement"}})));
    owner->setGeometry(100, 100, 800, 600);
    TSVPLs list(owner.get());
    // The key has to be set before EnumPLs. The checks below run without waiting for the reply, so
    // the stored columns must already be applied when that call returns.
    list.UI.Settings.RegKeyPath = key;
    list.EnumPLs(&caller, true, false);
    EXPECT_FALSE(list.Items()->isColumnVisible(1));
    EXPECT_TRUE(list.Items()->isColumnVisible(0));
    // With no stored placement the window is centred on its owner, which was given a fixed
    // geometry above.
    EXPECT_EQ(list.Form()->frameGeometry().center(), owner->frameGeometry().center());
}

}  // namespace
