/*
 * Drives the window that edits a layout's dynasubfolder levels against a fake server on the local
 * machine. A test prepares the server's replies, then showAndAct() opens the window modally and
 * runs the test's clicks inside it. What comes out is checked in three places: the modal result,
 * the request the server received, and the levels and bypass flag passed to the store callback.
 */
#include "LayoutDFsFrm.h"

#include "CommaText.h"
#include "SVTKWDecs.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "SampleLayouts.h"
#include "StavlinTest.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// In milliseconds, so a late reply has 20 seconds to arrive.
constexpr int kWait = 20'000;

class LayoutDynasubfoldersTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        main.Server.Server = QStringLiteral("127.0.0.1");
        main.Server.Port = server.port();
        main.Login.DB = QStringLiteral("Records");
        main.Login.UN = QStringLiteral("ann");
        form = std::make_unique<TLayoutDFsFrm>();
    }
    void TearDown() override
    {
        // The window goes first, while the server and main that it was shown with still exist and
        // before the base class takes down its own set-up.
        form.reset();
        StavlinTest::TearDown();
    }

    // Shows the window for the sample layout "Finance", which has no levels, and acts inside it once
    // its levels have arrived.
    int showAndAct(std::function<void()> act)
    {
        // Has to be armed before ShowForLayout, which returns only when the window closes. Waiting
        // for the idle text as well as visibility keeps the clicks from running while the levels
        // are still loading.
        WhenReady([this] { return form->isVisible() && form->StatusLbl->text() == QLatin1String("Idle..."); },
                  std::move(act));
        return form->ShowForLayout(main, QStringLiteral("12"), QStringLiteral("'Finance' Layout Dynasubfolders"),
                                   [this](const QStringList& Levels, bool Bypass) {
                                       stored = Levels;
                                       storedBypass = Bypass;
                                   });
    }

    FakeServer server;
    TSVTP main;
    std::unique_ptr<TLayoutDFsFrm> form;
    // Starts with a value no test stores, so a callback that never ran differs from one that
    // passed an empty list.
    QStringList stored{QStringLiteral("not stored")};
    bool storedBypass = false;
};

TEST_F(LayoutDynasubfoldersTest, TheRowOrderAfterMovingIsTheOrderStoredAndHandedBack)
{
    ServeSampleLayouts(server);
    const int result = showAndAct([this] {
        EXPECT_EQ(form->windowTitle(), "'Finance' Layout Dynasubfolders");
        form->AddBuiltInRow(-33);
        form->AddBuiltInRow(-7);
        form->AddBuiltInRow(-9);
        // The rows are -33, -7, -9. Moving the third one up gives -33, -9, -7, an order that
        // neither adding nor sorting would produce.
        form->DFsFTV->setCurrentIndex(form->DFsFTV->grid()->index(2, 1));
        form->SpinUp->click();
        form->BypassSODFGroupingChk->click();
        form->OKBtn->click();
    });
    EXPECT_EQ(result, mrOk);
    const FakeRequest request = server.requestsFor(TKWMethod::MethodModifyLayoutDynasubfolders).value(0);
    // The levels travel as one comma-separated parameter after the layout ID, and the bypass flag
    // goes in a header.
    EXPECT_EQ(request.postParams(), (QStringList{"12", "-33,-9,-7"}));
    EXPECT_EQ(request.callerHeaderLines(), QStringList{"BypassSODFGrouping: 1"});
    EXPECT_EQ(stored, (QStringList{"-33", "-9", "-7"}));
    EXPECT_TRUE(storedBypass);

    // The next opening reads them back in that order.
    showAndAct([this] {
        EXPECT_EQ(form->LevelIDs(), (QStringList{"-33", "-9", "-7"}));
        EXPECT_TRUE(form->BypassSODFGroupingChk->isChecked());
        form->CancelBtn->click();
    });
}

TEST_F(LayoutDynasubfoldersTest, ALayoutWithoutLevelsStartsUnbypassed)
{
    server.reply(TKWMethod::MethodGetLayoutDynasubfolders,
                 FakeReply::ok(QString(QChar(0x01))).header(QStringLiteral("BypassSODFGrouping"), QStringLiteral("1")));
    // The box is ticked beforehand and the reply's header says 1 as well; an empty level list must
    // override both.
    form->BypassSODFGroupingChk->setChecked(true);
    const int result = showAndAct([this] {
        EXPECT_FALSE(form->BypassSODFGroupingChk->isChecked());
        EXPECT_EQ(form->DFsFTV->grid()->rowCount(), 0);
        form->CancelBtn->click();
    });
    EXPECT_EQ(result, mrCancel);
    // Cancel must not call the store callback, so the starting value is still there.
    EXPECT_EQ(stored, QStringList{"not stored"});
}

TEST_F(LayoutDynasubfoldersTest, RemovingTheLastLevelUnchecksTheBypassWithTheWarning)
{
    // A level is comma text nested inside the outer comma text, so 12 and Term arrive as one row
    // with two parts and not as two rows.
    server.reply(TKWMethod::MethodGetLayoutDynasubfolders,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"12", "Term"})}))
                     .header(QStringLiteral("BypassSODFGrouping"), QStringLiteral("1")));
    showAndAct([this] {
        EXPECT_TRUE(form->BypassSODFGroupingChk->isChecked());
        form->DFsFTV->setCurrentIndex(form->DFsFTV->grid()->index(0, 1));
        form->RemoveFieldClick();
        EXPECT_FALSE(form->BypassSODFGroupingChk->isChecked());
        form->CancelBtn->click();
    });
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Bypassing the Search Options - 'Dynafolder Grouping' requires the assignment of at least "
                          "one Layout Dynasubfolder field"});
}

TEST_F(LayoutDynasubfoldersTest, ClosingAfterModifyStillAppliesTheReply)
{
    ServeSampleLayouts(server);
    const FakeGate modified;
    const int result = showAndAct([this, modified] {
        // The reply is held back, which keeps the window in the state between sending and storing
        // while the clicks below run.
        server.replyOnce(TKWMethod::MethodModifyLayoutDynasubfolders,
                         FakeReply::ok(QStringLiteral("12")).heldUntil(modified));
        form->AddBuiltInRow(-33);
        form->OKBtn->click();
        EXPECT_EQ(form->CancelBtn->text(), "Close");
        // Closing comes before the gate opens, so the reply can only arrive after the user has
        // asked to leave.
        form->CancelBtn->click();
        modified.open();
    });
    EXPECT_EQ(result, mrIgnore);
    // The modal call has already returned, so the event loop must run for the late reply to be
    // applied. The 12 comes from the server's answer, not from the -33 row that was added, which
    // shows that the reply is what gets stored.
    ASSERT_TRUE(QTest::qWaitFor([this] { return stored == QStringList{"12"}; }, kWait));
}

}  // namespace
