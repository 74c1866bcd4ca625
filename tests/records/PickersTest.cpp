/*
 * Opens the container and KDX-database pickers against a fake server and checks what they request,
 * show and hand back. A modal test queues its key strokes and clicks with WhenShown, then makes
 * the blocking Enum call, and afterwards reads the result and the focused row from the picker,
 * which outlives its window. Containers load one level per expansion, with a placeholder row
 * standing in for children not yet fetched. The KDX list arrives in one reply. The recorded
 * requests show which levels were asked for and which were not asked for twice.
 */
#include "SVContainers.h"
#include "SVKDXDBs.h"

#include "CommaText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "RequestsSettled.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

const QString kNoRows = QString(kEmptyListReply);

// The container and KDX-database pickers, driven the way the lookup control opens them: modally,
// reading the focused row once the window has closed.
class PickersTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
    }

    // Runs `act` inside the picker's modal loop once its window shows; `act` may wait for replies.
    void WhenShown(TSVPicker& picker, std::function<void(TSVPickerUIFrm&)> act)
    {
        // The picker is captured by reference, so it must live until the queued action has run;
        // the modal call that follows in each test sees to that.
        WhenReady([&picker] { return picker.Form() && picker.Form()->isVisible(); },
                  [&picker, act] {
                      TSVPickerUIFrm& form = *picker.Form();
                      // An ASSERT that fails inside act returns from act alone, so the check after
                      // it still runs and closes the window.
                      act(form);
                      // A failed expectation must not leave the loop waiting.
                      if (form.isVisible())
                          form.reject();
                  });
    }

    // Takes the button's caption turning to &OK as the sign that the reply has been handled. Enter
    // pressed before that cancels instead of confirming.
    static bool Loaded(TSVPickerUIFrm& form)
    {
        return QTest::qWaitFor([&] { return form.CloseBtn->text() == u"&OK"; }, kWait);
    }

    // Writes each recorded request, in the order received, as method number, colon and parameters
    // joined by a bar. A container request for parent 7 gives "85:7", and a request without
    // parameters ends at the colon.
    QStringList SentParameters()
    {
        QStringList sent;
        for (const FakeRequest& request : server.requests())
            sent << QString::number(request.method) + QStringLiteral(":") + request.postParams().join(u'|');
        return sent;
    }

};

// Level replies by the parent asked for: 7 has two children, 8 none, 71 a child whose level
// turns out empty.
FakeReply ContainerLevel(const FakeRequest& request)
{
    const QString parent = request.postParams().value(0);
    if (parent == u"0")
        return FakeReply::ok(WriteListReply({{"7", "Ledgers", "2", "40"}, {"8", "Archive", "0", "3"}}));
    if (parent == u"7")
        return FakeReply::ok(WriteListReply({{"71", "2025", "1", "12"}, {"72", "2026", "0", "5"}}));
    return FakeReply::ok(kNoRows);
}

TEST_F(PickersTest, ContainersExpandLevelByLevelAndHandBackTheFocusedNode)
{
    // A function rather than a fixed reply, because the answer depends on the parent in each
    // request.
    server.respond(TKWMethod::MethodEnumContainers, ContainerLevel);
    TSVContainers picker(owner.get());
    int completions = 0;
    picker.OnComplete = [&](const QString&, const QStringList&) { ++completions; };
    WhenShown(picker, [&](TSVPickerUIFrm& form) {
        ASSERT_TRUE(Loaded(form));
        TreeGridView* tree = form.FTV;
        TreeGridModel* grid = tree->grid();
        const QModelIndex ledgers = grid->find(7);
        EXPECT_EQ(grid->data(ledgers).toString(), "     Ledgers (2, 40)");
        // Ledgers reports two children and gets a placeholder, which makes it expandable before
        // anything is fetched. Archive reports none and gets no placeholder.
        EXPECT_TRUE(grid->hasPlaceholder(ledgers));
        EXPECT_FALSE(grid->hasChildren(grid->find(8)));

        tree->expand(ledgers);
        // Waits for 72, the last row of the level, so that both children are there when they are
        // counted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->find(72).isValid(); }, kWait));
        EXPECT_EQ(grid->rowCount(ledgers), 2);
        EXPECT_EQ(grid->parent(grid->find(71)), grid->find(7));
        // Closing and reopening a loaded node must not send anything. The request list at the end
        // would show a second "85:7" if it did.
        tree->collapse(grid->find(7));
        tree->expand(grid->find(7));

        // An empty level leaves the placeholder, so the next expansion asks again.
        tree->expand(grid->find(71));
        ASSERT_TRUE(server.waitForRequests(3));
        // An empty level adds no row to wait for, so the test lets the requests settle before it
        // looks at the placeholder.
        ASSERT_TRUE(RequestsSettled());
        EXPECT_TRUE(grid->hasPlaceholder(grid->find(71)));

        tree->setCurrentIndex(grid->find(72));
        form.CloseBtn->click();
    });
    EXPECT_EQ(picker.EnumContainers(&caller, "0", true, true), mrOk);
    EXPECT_EQ(SentParameters(), QStringList({"85:0", "85:7", "85:71"}));
    // Three requests but two completions: the top level and the level of 7 count, the empty level
    // of 71 does not.
    EXPECT_EQ(completions, 2);
    const QModelIndex chosen = picker.Items()->currentIndex();
    EXPECT_EQ(picker.Items()->grid()->tag(chosen), 72);
    EXPECT_EQ(picker.Items()->grid()->cell(chosen, 0), "2026");
}

TEST_F(PickersTest, TheParentIDIsSentAsGivenAndItsRowsFillTheTopLevel)
{
    server.reply(TKWMethod::MethodEnumContainers,
                 FakeReply::ok(WriteListReply({{"71", "2025", "1", "12"}, {"72", "2026", "0", "5"}})));
    TSVContainers picker(owner.get());
    // Neither shown nor modal; the rows are loaded all the same and can be read from the picker.
    picker.EnumContainers(&caller, " 7", false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.Items()->grid()->rowCount() == 2; }, kWait));
    // The leading space shows that the parent ID goes out untrimmed.
    EXPECT_EQ(server.requests().at(0).postParams(), QStringList({" 7"}));
    // Row 0 at the root is 71 itself, so the children of the parent asked for are not nested under
    // a node for it.
    EXPECT_EQ(picker.Items()->grid()->tag(picker.Items()->grid()->index(0, 0)), 71);
}

TEST_F(PickersTest, AnEmptyTopLevelConfirmsWithoutANodeAndRaisesNoCompletion)
{
    server.reply(TKWMethod::MethodEnumContainers, FakeReply::ok(kNoRows));
    TSVContainers picker(owner.get());
    picker.OnComplete = [&](const QString&, const QStringList&) { ADD_FAILURE() << "an empty level completed"; };
    WhenShown(picker, [&](TSVPickerUIFrm& form) {
        ASSERT_TRUE(Loaded(form));
        // Once loading is over, Enter in the tree confirms like the button, even with no node to
        // focus.
        QTest::keyClick(form.FTV, Qt::Key_Return);
    });
    EXPECT_EQ(picker.EnumContainers(&caller, "0", true, true), mrOk);
    EXPECT_EQ(picker.Items()->grid()->rowCount(), 0);
    EXPECT_FALSE(picker.Items()->currentIndex().isValid());
}

TEST_F(PickersTest, EnterWhileTheContainersLoadStopsTheRequestAndCancels)
{
    const FakeGate gate;
    server.reply(TKWMethod::MethodEnumContainers, FakeReply::ok(kNoRows).heldUntil(gate));
    TSVContainers picker(owner.get());
    int cancelled = 0;
    picker.OnCancelled = [&] { ++cancelled; };
    // Deliberately doesn't wait for Loaded: the gate still holds the reply, so Enter meets a
    // picker that is loading.
    WhenShown(picker, [](TSVPickerUIFrm& form) { QTest::keyClick(form.FTV, Qt::Key_Return); });
    EXPECT_EQ(picker.EnumContainers(&caller, "0", true, true), mrCancel);
    // Released after the window has closed and then settled, so that anything a late reply might
    // trigger has happened before the cancellations are counted.
    gate.open();
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(cancelled, 1);
}

TEST_F(PickersTest, AFailedExpansionKeepsThePlaceholderAndAsksAgain)
{
    // Answers the first request only; the standing reply below then fails every expansion.
    server.replyOnce(TKWMethod::MethodEnumContainers,
                     FakeReply::ok(WriteListReply({{"7", "Ledgers", "2", "40"}})));
    server.reply(TKWMethod::MethodEnumContainers, FakeReply::status("HTTP/1.1 500 Server Error"));
    TSVContainers picker(owner.get());
    int failures = 0;
    picker.OnFailure = [&](const QString&, int) { ++failures; };
    picker.EnumContainers(&caller, "0", true, false);
    TreeGridModel* grid = picker.Items()->grid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->find(7).isValid(); }, kWait));
    picker.Items()->expand(grid->find(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, kWait));
    // The number in parentheses is the parent whose level failed.
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("500 (7):  "));
    EXPECT_TRUE(grid->hasPlaceholder(grid->find(7)));
    // Expanding a node that is already expanded does nothing in a QTreeView, so it is collapsed
    // first to make the second attempt count.
    picker.Items()->collapse(grid->find(7));
    picker.Items()->expand(grid->find(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 2; }, kWait));
    EXPECT_EQ(SentParameters(), QStringList({"85:0", "85:7", "85:7"}));
}

TEST_F(PickersTest, KDXDatabasesListByNameAndHandBackTheFocusedName)
{
    // The quoted name contains a comma and must stay one row, and the repeated name is kept, which
    // makes three rows.
    server.reply(TKWMethod::MethodQuillby_EnumKDXDBs, FakeReply::ok("Bramley,\"Acme, Ltd\",Bramley"));
    TSVKDXDBs picker(owner.get());
    WhenShown(picker, [&](TSVPickerUIFrm& form) {
        ASSERT_TRUE(Loaded(form));
        TreeGridModel* grid = form.FTV->grid();
        ASSERT_EQ(grid->rowCount(), 3);
        // The first click on "Name" sorts Z to A, the next A to Z.
        form.FTV->header()->sectionClicked(0);
        // Sorted Z to A, "Acme, Ltd" comes after both Bramleys and lands in row 2.
        EXPECT_EQ(grid->cell(grid->index(2, 0), 0), "Acme, Ltd");
        form.FTV->header()->sectionClicked(0);
        EXPECT_EQ(grid->cell(grid->index(0, 0), 0), "Acme, Ltd");
        // Sorted A to Z the rows are Acme, Bramley, Bramley, so row 2 must hand back Bramley.
        form.FTV->setCurrentIndex(grid->index(2, 0));
        form.CloseBtn->click();
    });
    EXPECT_EQ(picker.EnumKDXDBs(&caller, true, true), mrOk);
    EXPECT_EQ(SentParameters(), QStringList({"147:"}));
    EXPECT_EQ(picker.Items()->grid()->cell(picker.Items()->currentIndex(), 0), "Bramley");
}

TEST_F(PickersTest, AnEmptyKDXListConfirmsWithoutARowAndEscCancels)
{
    server.reply(TKWMethod::MethodQuillby_EnumKDXDBs, FakeReply::ok(kNoRows));
    TSVKDXDBs picker(owner.get());
    WhenShown(picker, [](TSVPickerUIFrm& form) {
        ASSERT_TRUE(Loaded(form));
        form.CloseBtn->click();
    });
    EXPECT_EQ(picker.EnumKDXDBs(&caller, true, true), mrOk);
    EXPECT_EQ(picker.Items()->grid()->rowCount(), 0);
    EXPECT_FALSE(picker.Items()->currentIndex().isValid());

    // The same picker opens a second time. The list is as empty as before, but Esc gives mrCancel
    // where OK gave mrOk.
    WhenShown(picker, [](TSVPickerUIFrm& form) {
        ASSERT_TRUE(Loaded(form));
        QTest::keyClick(form.FTV, Qt::Key_Escape);
    });
    EXPECT_EQ(picker.EnumKDXDBs(&caller, true, true), mrCancel);
}

}  // namespace
