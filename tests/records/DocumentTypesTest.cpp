/*
 * Drives the document type list and a single document type record through a scripted fake server,
 * then checks the request parameters, the resulting grid rows and the message boxes. The fixture
 * builds the list and counts its completed replies; a test scripts a reply, starts a load, waits,
 * and only then reads the grid, since replies are handled in the event loop. Grid rows are looked
 * up by kind and id together, because classifications and document types share one tree and their
 * tags can coincide. The later tests build a record of their own for deleting, creating and
 * fetching.
 */
#include "SVDT.h"
#include "SVDTUI.h"
#include "SVDTs.h"
#include "SVDTsUI.h"

#include "CommaText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "LogCatcher.h"
#include "RecordEditorTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

const QString kNoChildren =
    QStringLiteral("There are no Sub-Classifications or Document Types available for the requested classification.");

// The document type list and record components against the fake server.
class DocumentTypesTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        list = new TSVDTs(owner.get());
        // The count is never reset within a test, so waits are cumulative: 1 covers the top level
        // and 2 the expansion after it.
        list->OnComplete = [this](const QString&, const QStringList&) { ++completions; };
    }

    // Waits until `count` replies of the list have been handled.
    void AwaitCompletions(int count) { ASSERT_TRUE(QTest::qWaitFor([&] { return completions >= count; }, kWait)); }

    // The top level of a classification tree: classification 5 (module 12) and document type 7.
    void LoadTopLevel(bool Show)
    {
        // The second post parameter is the parent: "0" asks for the top level, and any other value
        // gets the nested Receipt row. A negative id in a reply marks a classification, so "-5"
        // becomes classification 5.
        server.respond(TKWMethod::MethodEnumDTsByClassification, [](const FakeRequest& request) {
            const QString parent = request.postParams().value(1);
            if (parent == u"0")
                return FakeReply::ok(WriteListReply({{"-5", "Finance", "12"}, {"7", "Invoice", "INV"}}));
            return FakeReply::ok(WriteListReply({{"9", "Receipt", "RC"}}));
        });
        list->EnumDTsByClassification(&caller, true, 0, Show, false, false);
        AwaitCompletions(1);
    }

    TreeGridModel& grid() { return *list->Items()->grid(); }
    // Both lookups search the grid anew on each call, so a test can use them after an expansion
    // has changed the rows. An absent row gives an invalid index.
    QModelIndex classification(qint64 id) { return FindDTRow(grid(), {TSVDTRowKind::Classification, id}); }
    QModelIndex documentType(qint64 id) { return FindDTRow(grid(), {TSVDTRowKind::DocumentType, id}); }

    TSVDTs* list = nullptr;
    int completions = 0;
};

TEST_F(DocumentTypesTest, TheTopLevelListsClassificationsWithAPlaceholderAndDocumentTypes)
{
    LoadTopLevel(false);
    ASSERT_EQ(server.requests().size(), 1);
    // The first parameter mirrors the first flag given to the load, here true as "1"; the second
    // is the parent.
    EXPECT_EQ(server.requests()[0].postParams(), QStringList({"1", "0"}));

    ASSERT_EQ(grid().rowCount(), 2);
    const QModelIndex finance = grid().index(0, 0);
    // A classification's tag is its id added to a base of one million: 1000000 + 5 = 1000005. A
    // document type's tag is its plain id.
    EXPECT_EQ(DTRowTag(grid(), finance), 1000005);
    EXPECT_EQ(grid().row(finance).imageIndex, 2);
    // The third reply field, "12", ends up as the state image of a classification and not as a
    // cell, which is why the next check finds two cells where Invoice has three.
    EXPECT_EQ(grid().row(finance).stateIndex, 12);
    EXPECT_EQ(grid().row(finance).cells, QStringList({"0", "Finance"}));
    // The one child is the placeholder, which lets the row be expanded before its contents have
    // been fetched.
    EXPECT_EQ(grid().rowCount(finance), 1);
    EXPECT_TRUE(grid().hasPlaceholder(finance));

    const QModelIndex invoice = grid().index(1, 0);
    EXPECT_EQ(DTRowTag(grid(), invoice), 7);
    EXPECT_EQ(grid().row(invoice).imageIndex, -1);
    EXPECT_EQ(grid().row(invoice).cells, QStringList({"0", "Invoice", "INV"}));
    EXPECT_EQ(DTRowKey(grid(), invoice), (TSVDTRowKey{TSVDTRowKind::DocumentType, 7}));
}

TEST_F(DocumentTypesTest, ExpandingAClassificationReplacesItsPlaceholderWithItsContents)
{
    LoadTopLevel(true);
    list->Items()->expand(classification(5));
    AwaitCompletions(2);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[1].method, int(TKWMethod::MethodEnumDTsByClassification));
    // The parent is sent as the positive id 5, neither the "-5" of the reply nor the tag 1000005.
    EXPECT_EQ(server.requests()[1].postParams(), QStringList({"1", "5"}));

    const QModelIndex finance = classification(5);
    // The row count is 1 both before and after loading, so only the placeholder check shows that
    // the child was really replaced.
    ASSERT_EQ(grid().rowCount(finance), 1);
    EXPECT_FALSE(grid().hasPlaceholder(finance));
    EXPECT_EQ(documentType(9).parent(), finance);
    EXPECT_EQ(grid().row(documentType(9)).cells, QStringList({"0", "Receipt", "RC"}));

    // Loaded contents are not asked for again.
    LogCatcher requests("stavlin.request");
    // An expanded row has to be collapsed first for the next expansion to count as one. The
    // catcher was created after the first load, so it can hold only requests logged from here on.
    list->Items()->collapse(finance);
    list->Items()->expand(finance);
    EXPECT_TRUE(requests.texts().isEmpty());
}

// Single-choice callers accept a focused document type only; several-choice callers take the
// checked rows of their kind, nested ones included.
TEST_F(DocumentTypesTest, CallersTakeOnlyRowsOfTheKindTheyPick)
{
    LoadTopLevel(true);
    list->Items()->expand(classification(5));
    AwaitCompletions(2);
    TreeGridView* items = list->Items();

    items->setCurrentIndex(classification(5));
    EXPECT_TRUE(ChosenDTRows(items, TSVDTRowKind::DocumentType, false).isEmpty());
    // Nothing is checked yet, so a several-choice caller gets the focused row, provided it is of
    // the wanted kind.
    const QList<TSVDTChosenRow> hidden = ChosenDTRows(items, TSVDTRowKind::Classification, true);
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_EQ(hidden[0].Tag - kClassificationTagBase, 5);

    // Setting checks through the grid bypasses the click rule of the view, so a classification can
    // be checked here too and the filter by kind has something to leave out.
    grid().setChecked(documentType(9), true);
    grid().setChecked(classification(5), true);
    // Focus goes to 7 while 9 is checked, so the two results show which source was used: 9 from
    // the checks, 7 from the focus.
    items->setCurrentIndex(documentType(7));
    const QList<TSVDTChosenRow> checked = ChosenDTRows(items, TSVDTRowKind::DocumentType, true);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0].Tag, 9);
    EXPECT_EQ(checked[0].Cells.value(1), "Receipt");
    const QList<TSVDTChosenRow> focused = ChosenDTRows(items, TSVDTRowKind::DocumentType, false);
    ASSERT_EQ(focused.size(), 1);
    EXPECT_EQ(focused[0].Tag, 7);
}

// The check column is drawn and clicked like every list's; while picking document types only their
// rows take a check, while picking classifications only theirs, and a Shift range skips the others.
TEST_F(DocumentTypesTest, TheCheckColumnShowsAndTogglesOnlyRowsOfThePickedKind)
{
    // Memo comes before Finance so that a range from 3 to 7 spans the classification and its
    // nested row: 3, 5, 9, 7 once expanded.
    server.respond(TKWMethod::MethodEnumDTsByClassification, [](const FakeRequest& request) {
        if (request.postParams().value(1) == u"0")
            return FakeReply::ok(WriteListReply({{"3", "Memo", "MM"}, {"-5", "Finance", "12"}, {"7", "Invoice", "INV"}}));
        return FakeReply::ok(WriteListReply({{"9", "Receipt", "RC"}}));
    });
    list->EnumDTsByClassification(&caller, true, 0, true, false, false);
    AwaitCompletions(1);
    list->Items()->expand(classification(5));
    AwaitCompletions(2);
    TreeGridView& view = *list->Items();
    // The clicks and pictures below depend on real cell rectangles, so the window must be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    ASSERT_TRUE(view.isColumnVisible(0));
    ASSERT_GT(view.columnWidth(0), 0);
    EXPECT_FALSE(grid().headerImage(0).isNull());
    EXPECT_EQ(view.treePosition(), 1);
    const auto cellPicture = [&](const QModelIndex& Row) {
        return view.viewport()->grab(view.visualRect(Row.siblingAtColumn(0))).toImage();
    };
    const auto clickCheck = [&](const QModelIndex& Row, Qt::KeyboardModifiers Modifiers = {}) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Modifiers, view.visualRect(Row.siblingAtColumn(0)).center());
    };

    clickCheck(documentType(7));
    clickCheck(classification(5));
    EXPECT_TRUE(grid().isChecked(documentType(7)));
    EXPECT_FALSE(grid().isChecked(classification(5)));
    // The same cell is pictured checked and then unchecked; a difference proves that the state is
    // drawn and not just stored. It also leaves 7 unchecked for the range below.
    const QImage checked = cellPicture(documentType(7));
    grid().setChecked(documentType(7), false);
    EXPECT_NE(cellPicture(documentType(7)), checked);

    // The plain click checks 3 and anchors the range; the Shift click extends it to 7. Of the rows
    // 3, 5, 9 and 7, classification 5 is skipped, which leaves 3 checked.
    clickCheck(documentType(3));
    clickCheck(documentType(7), Qt::ShiftModifier);
    EXPECT_TRUE(grid().isChecked(documentType(9)));
    EXPECT_FALSE(grid().isChecked(classification(5)));
    EXPECT_EQ(grid().checkCounts().rows, 3);

    list->Form()->SelectClassifications = true;
    // Row 9 is still checked from the range, so without this the later check that its click has no
    // effect would be meaningless.
    view.deselectAllChecks();
    clickCheck(documentType(9));
    clickCheck(classification(5));
    EXPECT_FALSE(grid().isChecked(documentType(9)));
    EXPECT_TRUE(grid().isChecked(classification(5)));
}

TEST_F(DocumentTypesTest, AnEmptyExpansionCollapsesTheClassificationAndSaysSo)
{
    LoadTopLevel(true);
    // This body is read as a list with no rows. It is set after the top level has loaded, so it
    // answers the expansion only.
    server.reply(TKWMethod::MethodEnumDTsByClassification, FakeReply::ok(QByteArray("\x01")));
    list->Items()->expand(classification(5));
    AwaitCompletions(2);

    EXPECT_FALSE(list->Items()->isExpanded(classification(5)));
    // With the placeholder kept, the classification can still be expanded again later.
    EXPECT_TRUE(grid().hasPlaceholder(classification(5)));
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kNoChildren}));
}

// The box names the classification by the tag callers know; the rows stay as they were.
TEST_F(DocumentTypesTest, AFailedExpansionKeepsThePlaceholder)
{
    LoadTopLevel(true);
    server.reply(TKWMethod::MethodEnumDTsByClassification, FakeReply::status("HTTP/1.1 500 Server Error"));
    bool failed = false;
    list->OnFailure = [&](const QString&, int) { failed = true; };
    list->Items()->expand(classification(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, kWait));
    EXPECT_TRUE(grid().hasPlaceholder(classification(5)));
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    // The number in parentheses is the tag of classification 5, not its bare id.
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("500 (1000005):  "));
}

TEST_F(DocumentTypesTest, AnEmptyTopLevelShowsNoBox)
{
    server.reply(TKWMethod::MethodEnumDTsByClassification, FakeReply::ok(QByteArray("\x01")));
    list->EnumDTsByClassification(&caller, false, 0, false, false, false);
    AwaitCompletions(1);
    EXPECT_EQ(grid().rowCount(), 0);
    // Unlike an empty expansion, an empty top level leaves the grid bare without telling the user.
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
}

TEST_F(DocumentTypesTest, TheFlatListHoldsDocumentTypesOnly)
{
    server.reply(TKWMethod::MethodEnumDTs, FakeReply::ok(WriteListReply({{"3", "Memo", "MM"}, {"4", "Letter", "LT"}})));
    list->EnumDTs(&caller, false, false, false);
    AwaitCompletions(1);
    ASSERT_EQ(server.requests().size(), 1);
    // The flat request carries the flag alone, here false as "0", with no parent.
    EXPECT_EQ(server.requests()[0].postParams(), QStringList({"0"}));
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(DTRowTag(grid(), grid().index(1, 0)), 4);
    EXPECT_EQ(grid().row(grid().index(1, 0)).cells, QStringList({"0", "Letter", "LT"}));
    EXPECT_FALSE(grid().hasChildren(grid().index(0, 0)));
}

// A fresh window is grouped; ungrouping it for the flat list loads the list once more, and that
// request stops the first, which may never reach the server.
TEST_F(DocumentTypesTest, ShowingTheFlatListReloadsItUngrouped)
{
    server.reply(TKWMethod::MethodEnumDTs, FakeReply::ok(WriteListReply({{"3", "Memo", "MM"}})));
    list->EnumDTs(&caller, true, true, false);
    AwaitCompletions(1);
    EXPECT_EQ(grid().rowCount(), 1);
    ASSERT_FALSE(server.requests().isEmpty());
    // Either one or two requests may have arrived, so their number is left open and every one of
    // them is checked for the same method and flag.
    for (const FakeRequest& request : server.requests()) {
        EXPECT_EQ(request.method, int(TKWMethod::MethodEnumDTs));
        EXPECT_EQ(request.postParams(), QStringList({"1"}));
    }
    EXPECT_FALSE(list->Form()->GroupByClassificationsChk->isChecked());
}

// Document type 1000005 and classification 5 both read as tag 1000005; the kind keeps them apart.
TEST_F(DocumentTypesTest, ADocumentTypeIDOfAMillionOrMoreDoesNotCollideWithAClassification)
{
    // The two top-level rows are chosen to collide: 1000000 + 5 equals the id of Large.
    server.respond(TKWMethod::MethodEnumDTsByClassification, [](const FakeRequest& request) {
        if (request.postParams().value(1) == u"0")
            return FakeReply::ok(WriteListReply({{"-5", "Finance", "1"}, {"1000005", "Large", "LG"}}));
        return FakeReply::ok(WriteListReply({{"1000006", "Larger", "LR"}}));
    });
    list->EnumDTsByClassification(&caller, false, 0, true, false, false);
    AwaitCompletions(1);

    ASSERT_EQ(grid().rowCount(), 2);
    const QModelIndex finance = classification(5);
    const QModelIndex large = documentType(1000005);
    ASSERT_TRUE(finance.isValid());
    ASSERT_TRUE(large.isValid());
    EXPECT_NE(finance, large);
    EXPECT_EQ(DTRowTag(grid(), finance), 1000005);
    EXPECT_EQ(DTRowTag(grid(), large), 1000005);
    EXPECT_EQ(grid().cell(large, 1), "Large");
    // Id 5 exists only as a classification, so asking for it as a document type must find nothing.
    EXPECT_FALSE(documentType(5).isValid());

    list->Items()->expand(finance);
    AwaitCompletions(2);
    EXPECT_EQ(server.requests()[1].postParams(), QStringList({"0", "5"}));
    EXPECT_EQ(documentType(1000006).parent(), finance);
}

TEST_F(DocumentTypesTest, DeletingSeveralTypesSendsOneParameterEachAndReportsNoSingleID)
{
    QList<std::pair<int, TSVAction>> reports;
    TSVDT record(owner.get());
    record.OnComplete = [&](const QString&, const QStringList&, int id, TSVAction action) {
        reports.append({id, action});
    };
    server.reply(TKWMethod::MethodDeleteDT, FakeReply::ok("12,15"));
    record.DeleteDT(QStringLiteral("12,15"), &caller, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, kWait));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, int(TKWMethod::MethodDeleteDT));
    // The comma-separated ids are split into one post parameter apiece.
    EXPECT_EQ(server.requests()[0].postParams(), QStringList({"12", "15"}));
    // With two ids there is no single one to report, so the callback gets -1, and the record's own
    // ID is -1 as well.
    EXPECT_EQ(reports[0], std::pair(-1, TSVAction::ActionDelete));
    EXPECT_EQ(record.ID, -1);
}

TEST_F(DocumentTypesTest, ACreateRemembersItsClassificationAndSendsNothing)
{
    TSVDT record(owner.get());
    record.CreateDT(QStringLiteral("5"), &caller, false, false);
    EXPECT_EQ(record.DTForm()->ClassificationID, "5");
    server.reply(TKWMethod::MethodGetDT, FakeReply::ok(""));
    record.GetDT(QStringLiteral("7"), &caller, false, false);
    // Checked before waiting for the reply: GetDT itself clears the classification left by
    // CreateDT, so a fetched type does not inherit it.
    EXPECT_TRUE(record.DTForm()->ClassificationID.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodGetDT).isEmpty(); }, kWait));
    // Looked at only after the fetch has arrived, which gives a request sent by the earlier
    // CreateDT time to show up.
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateDT).isEmpty());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetDT)[0].postParams(), QStringList({"7"}));
}

}  // namespace
