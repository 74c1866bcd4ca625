/*
 * Runs the people tree window against a scripted fake server and checks the requests it sends and
 * the rows, checks, dialogs and results that follow. A load brings the top level; expanding a unit
 * sends one more request, whose rows take the place of the unit's placeholder. The tests spin the
 * event loop until the counters raised by the completion and failure callbacks, or a dialog, show
 * that a reply was handled. Modal tests queue their clicks or keys before the blocking call that
 * opens the window. The last group opens the same window from a lookup control, which turns the
 * chosen rows into its value and text.
 */
#include "RecordPickers.h"
#include "SVPeople2.h"
#include "SVPeople2UI.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "LogCatcher.h"
#include "RecordEditorTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

const QString kNoPeople =
    u"There are no People available for the requested organizational unit in the currently filtered resultset."_s;

// Reply rows: ID, the two name parts of a person, a unit's name, the rows under a unit, the kind.
const QList<QStringList> kTopLevel = {
    {"10", "", "", "Acme", "2", "2"},
    {"40", "", "", "Globex", "1", "2"},
    {"20", "", "", "Sales", "0", "1"},
    {"30", "Doe", "Jane", "", "0", "0"},
    {"31", "", "Solo", "", "0", "0"},
};
// Support announces one row of its own, so it gets a placeholder. The script has no rows for it: a
// request for 11 would be answered with the top level.
const QList<QStringList> kAcme = {{"11", "", "", "Support", "1", "1"}, {"12", "Roe", "Rick", "", "0", "0"}};
const QList<QStringList> kGlobex = {{"41", "Lee", "Ann", "", "0", "0"}};

// The scripted people chart: each level by the unit the request names; Acme's first request
// may be held until a newer request stops it.
FakeReply PeopleReply(const FakeRequest& request, std::atomic<bool>& holdAcme)
{
    // The first post parameter names the unit. Without one, value() gives an empty string, which
    // ends at the top-level reply just as "0" does.
    const QString unit = request.postParams().value(0);
    // The unit is compared first, so a request for another unit leaves the hold in place.
    // exchange() reads and clears the flag in one step: once it is set, the first request for 10
    // stalls and the second gets its rows.
    if (unit == u"10" && holdAcme.exchange(false))
        return FakeReply::ok(WriteListReply(kAcme)).stalledAfter(0);
    if (unit == u"10")
        return FakeReply::ok(WriteListReply(kAcme));
    if (unit == u"40")
        return FakeReply::ok(WriteListReply(kGlobex));
    return FakeReply::ok(WriteListReply(kTopLevel));
}

// The tree against the fake server, from the main window's "People Chart" command.
class PeopleTreeTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        // The base has to come first, since the lines below use the inherited server and owner.
        RecordEditorTest::SetUp();
        // The standing answer for this method. A test's replyOnce takes one turn ahead of it,
        // after which these rows are served again.
        server.respond(TKWMethod::MethodEnumPeople2,
                       [this](const FakeRequest& request) { return PeopleReply(request, holdAcme); });
        people = new TSVPeople2(owner.get());
        people->OnComplete = [this](const QString&, const QStringList&) { ++completions; };
        people->OnFailure = [this](const QString&, int) { ++failures; };
    }

    // Waits for a total since the start of the test, not for that many more, so a caller adds to
    // the count it read before. A timeout fails the test but leaves only this helper; the caller
    // runs on.
    void AwaitCompletions(int count) { ASSERT_TRUE(QTest::qWaitFor([&] { return completions >= count; }, kWait)); }

    // Meant for the first load of a test: it waits for a total of one completion, which a second
    // call would find already reached. The 5,7 is what the tests later look for in the
    // ExistingPeople header.
    void LoadTopLevel(bool Show)
    {
        people->EnumPeople2(&caller, u"5,7"_s, Show, false);
        AwaitCompletions(1);
    }

    void ExpandAndAwait(qint64 tag)
    {
        // Read before the expansion, so that its completion cannot be missed. The unit must not be
        // loaded yet: a loaded one sends no request, and the wait would run out.
        const int before = completions;
        tree().expand(row(tag));
        AwaitCompletions(before + 1);
    }

    TreeGridView& tree() { return *people->Items(); }
    TreeGridModel& grid() { return *tree().grid(); }
    QModelIndex row(qint64 tag) { return grid().find(tag); }
    // The text as displayed, with its indent and a unit's row count, whereas the stored cell has
    // the bare name: "     Acme (2)" against "Acme".
    QString shownName(qint64 tag) { return grid().data(row(tag).siblingAtColumn(1)).toString(); }
    TSVPeople2UIFrm& form() { return *people->Form(); }
    QList<qint64> chosenTags()
    {
        QList<qint64> tags;
        for (const TSVPeopleChosenRow& chosen : ChosenPeopleRows(&tree()))
            tags << chosen.Tag;
        return tags;
    }

    // Set by a test to stall the next request for Acme; PeopleReply clears it when it uses it.
    std::atomic<bool> holdAcme = false;
    TSVPeople2* people = nullptr;
    int completions = 0;
    int failures = 0;
};

// The names of the header lines a request carried, in order.
QStringList HeaderNames(const FakeRequest& request)
{
    QStringList names;
    for (const FakeHeaderLine& line : request.headers)
        names << line.name;
    return names;
}

TEST_F(PeopleTreeTest, TheTopLevelAsksForEveryoneGroupedAndShowsEachKind)
{
    // A header the caller already carries must stay behind: the request is expected without it.
    caller.Server.RequestHeaders = {u"ExistingSCs: 3"_s};
    LoadTopLevel(false);
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest sent = server.requests()[0];
    EXPECT_EQ(sent.method, int(TKWMethod::MethodEnumPeople2));
    EXPECT_EQ(sent.postParams(), QStringList({u"0"_s}));
    EXPECT_EQ(sent.header(u"ExistingPeople"), u"5,7"_s);
    EXPECT_EQ(sent.header(u"OUs"), u"1"_s);
    EXPECT_FALSE(sent.header(u"ExistingSCs"));
    const QStringList names = HeaderNames(sent);
    // indexOf gives -1 for a missing name, which would pass as the smaller index; the check of
    // ExistingPeople above catches that case.
    EXPECT_LT(names.indexOf(u"ExistingPeople"_s), names.indexOf(u"OUs"_s));

    ASSERT_EQ(grid().rowCount(), 5);
    const TreeGridRow& acme = grid().row(row(10));
    // The cells hold the check, 0 while unchecked, and the name. The last field of the reply row
    // becomes the image index: 2 for Acme, 1 for Sales, 0 for a person.
    EXPECT_EQ(acme.cells, QStringList({u"0"_s, u"Acme"_s}));
    EXPECT_EQ(acme.imageIndex, 2);
    EXPECT_EQ(acme.stateIndex, 2);
    EXPECT_TRUE(grid().hasPlaceholder(row(10)));
    EXPECT_EQ(shownName(10), u"     Acme (2)"_s);
    EXPECT_EQ(grid().row(row(20)).imageIndex, 1);
    EXPECT_FALSE(grid().hasChildren(row(20)));  // a unit with nothing under it cannot expand
    EXPECT_EQ(shownName(20), u"     Sales (0)"_s);
    EXPECT_EQ(grid().row(row(30)).imageIndex, 0);
    // Two name parts are joined as "Doe, Jane". Row 31 has only the second part, which stands
    // alone without a comma.
    EXPECT_EQ(shownName(30), u"     Doe, Jane"_s);
    EXPECT_EQ(grid().cell(row(31), 1), u"Solo"_s);
    EXPECT_EQ(form().windowTitle(), u"People"_s);
    EXPECT_EQ(form().objectName(), u"SVPeople2UIFrm"_s);
}

// Checks count only while their rows are shown; a unit's rows are shown while it is expanded.
TEST_F(PeopleTreeTest, ExpandingAUnitFillsItsPlaceholderAndCountsItsCheckedRows)
{
    LoadTopLevel(true);
    ExpandAndAwait(10);
    ASSERT_EQ(server.requests().size(), 2);
    const FakeRequest sent = server.requests()[1];
    EXPECT_EQ(sent.postParams(), QStringList({u"10"_s}));
    EXPECT_EQ(sent.header(u"OUs"), u"1"_s);
    EXPECT_EQ(sent.header(u"ExistingPeople"), u"5,7"_s);

    ASSERT_EQ(grid().rowCount(row(10)), 2);
    EXPECT_FALSE(grid().hasPlaceholder(row(10)));
    EXPECT_EQ(row(11).parent(), row(10));
    EXPECT_TRUE(grid().hasPlaceholder(row(11)));
    EXPECT_EQ(shownName(12), u"     Roe, Rick"_s);

    grid().setChecked(row(12), true);
    grid().setChecked(row(30), true);
    EXPECT_EQ(form().ShownCheckedCount(), 2);
    // Closing Acme takes 12 out of the count without clearing its check, so only 30 still counts.
    tree().collapse(row(10));
    EXPECT_EQ(form().ShownCheckedCount(), 1);
    // The command acts on the rows in view, here the five of the top level.
    form().PUMSelectAll->trigger();
    EXPECT_EQ(form().ShownCheckedCount(), 5);
    EXPECT_TRUE(grid().isChecked(row(12)));  // checked before, hidden from the command
    EXPECT_FALSE(grid().isChecked(row(11)));
    // Row 12 comes back into view with its check: 5 + 1 = 6.
    tree().expand(row(10));
    EXPECT_EQ(form().ShownCheckedCount(), 6);
    // Seven rows are in view now and six are checked, so inverting leaves 11 as the only checked
    // one.
    form().PUMInvertSelection->trigger();
    EXPECT_EQ(form().ShownCheckedCount(), 1);
    EXPECT_EQ(chosenTags(), QList<qint64>({11}));
    EXPECT_EQ(server.requests().size(), 2);  // a loaded unit is not asked for again
}

// The newer request stops the first, whose unit keeps its placeholder and asks again when next
// expanded.
TEST_F(PeopleTreeTest, ExpandingASecondUnitBeforeTheFirstHasItsRowsAbandonsTheFirst)
{
    LoadTopLevel(true);
    holdAcme = true;
    tree().expand(row(10));
    // The first request was the top level, the second is Acme's. It has to reach the server before
    // Globex is opened, or there might be no held request to abandon.
    ASSERT_TRUE(server.waitForRequests(2));
    // Only Globex completes here, which takes the count from 1 to 2; the held request adds
    // nothing.
    ExpandAndAwait(40);
    EXPECT_EQ(row(41).parent(), row(40));
    EXPECT_TRUE(grid().hasPlaceholder(row(10)));

    // Expanding a row that is already open does nothing in a tree view, so the row is closed first
    // to make the next expansion a new one.
    tree().collapse(row(10));
    ExpandAndAwait(10);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumPeople2).last().postParams(), QStringList({u"10"_s}));
    EXPECT_EQ(row(12).parent(), row(10));
}

TEST_F(PeopleTreeTest, AnEmptyExpansionCollapsesTheUnitAndSaysSoThenAsksAgain)
{
    LoadTopLevel(true);
    // Queued once the top level has arrived, so that the expansion is the request that receives
    // it.
    server.replyOnce(TKWMethod::MethodEnumPeople2, FakeReply::ok(QByteArray("\x01")));
    tree().expand(row(10));
    // An empty reply raises no completion, so the dialog is the sign to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait));
    EXPECT_FALSE(tree().isExpanded(row(10)));
    EXPECT_TRUE(grid().hasPlaceholder(row(10)));
    EXPECT_EQ(completions, 1);  // an empty reply is no news for the owner
    const platform::MessageBoxRequest& box = dialogs.calls()[0].messageBox;
    EXPECT_EQ(box.text, kNoPeople);
    EXPECT_EQ(box.title, u"Tutorvale"_s);
    EXPECT_EQ(box.icon, platform::DialogIcon::Information);
    EXPECT_EQ(form().CloseBtn->text(), u"&OK"_s);

    // The window closed the unit itself, so no collapse is needed before this expansion. The
    // single empty reply is used up, and the usual rows come.
    ExpandAndAwait(10);
    EXPECT_EQ(row(12).parent(), row(10));
}

// Showing the window sets the box from the request without asking; the user's clicks ask again.
TEST_F(PeopleTreeTest, TheGroupBoxReloadsTheWholeTreeUncheckedEachWay)
{
    LoadTopLevel(true);
    EXPECT_TRUE(form().GroupByOUsChk->isChecked());
    // The box starts checked, so the first click asks with OUs 0 and the second with OUs 1.
    for (const QString& grouped : {u"0"_s, u"1"_s}) {
        // Checked anew in each pass, because the reload is expected to drop it.
        grid().setChecked(row(30), true);
        const int before = completions;
        form().GroupByOUsChk->click();
        AwaitCompletions(before + 1);
        const FakeRequest sent = server.requests().last();
        EXPECT_EQ(sent.postParams(), QStringList({u"0"_s}));
        EXPECT_EQ(sent.header(u"OUs"), grouped);
        EXPECT_EQ(sent.header(u"ExistingPeople"), u"5,7"_s);
        EXPECT_EQ(grid().rowCount(), 5);
        EXPECT_TRUE(CheckedPeopleRows(&tree()).isEmpty());
    }
    // One request for the first load and one for each of the two clicks.
    EXPECT_EQ(server.requests().size(), 3);

    form().hide();
    // With the window hidden, the request is given another grouping. Show then has to set the box
    // from this header, and the count below proves that setting it sent no fourth request.
    form().TP->Server.RequestHeaders = {u"OUs: 0"_s};
    people->Show(false);
    EXPECT_FALSE(form().GroupByOUsChk->isChecked());
    EXPECT_EQ(server.requests().size(), 3);
}

// Only the top level is filtered; a row the filter hides gives up its check for good.
TEST_F(PeopleTreeTest, TheNameFilterHidesTopLevelRowsAndUnchecksThem)
{
    LoadTopLevel(true);
    ExpandAndAwait(10);
    grid().setChecked(row(30), true);
    grid().setChecked(row(31), true);
    // Case does not matter: Sales and Solo match. Support would match too, but it lies under Acme,
    // and a matching child does not keep its unit in view.
    QTest::keyClicks(form().FilterNameLE, u" s"_s);
    const QList<qint64> all = {10, 40, 20, 30, 31};
    QList<qint64> shown;
    for (qint64 tag : all)
        if (!tree().isRowHidden(row(tag).row(), {}))
            shown << tag;
    EXPECT_EQ(shown, QList<qint64>({20, 31}));
    EXPECT_FALSE(grid().isChecked(row(30)));
    EXPECT_EQ(form().ShownCheckedCount(), 1);

    form().PUMClearFilter->trigger();
    EXPECT_TRUE(form().FilterNameLE->text().isEmpty());
    for (qint64 tag : all)
        EXPECT_FALSE(tree().isRowHidden(row(tag).row(), {})) << tag;
    EXPECT_FALSE(tree().isRowHidden(row(12).row(), row(10)));
    EXPECT_FALSE(grid().isChecked(row(30)));
}

TEST_F(PeopleTreeTest, PickersTakeTheCheckedRowsInRowOrderElseTheFocusedRow)
{
    LoadTopLevel(true);
    ExpandAndAwait(10);
    // Nothing is checked yet, so the focused row is the choice.
    tree().setCurrentIndex(row(11));
    const QList<TSVPeopleChosenRow> focused = ChosenPeopleRows(&tree());
    ASSERT_EQ(focused.size(), 1);
    EXPECT_EQ(focused[0].Tag, 11);
    EXPECT_EQ(focused[0].Name, u"Support"_s);
    EXPECT_EQ(focused[0].Kind, TKWPeopleType::PTDept);

    grid().setChecked(row(30), true);
    grid().setChecked(row(12), true);
    grid().setChecked(row(40), true);
    // The rows were checked in the order 30, 12, 40 but are listed as the tree runs from top to
    // bottom, where 12 under Acme comes first.
    EXPECT_EQ(chosenTags(), QList<qint64>({12, 40, 30}));

    // A placeholder is never a choice.
    grid().setChecked(QModelIndexList{row(30), row(12), row(40)}, false);
    // Support was never expanded, so its only child is the placeholder. With the checks cleared,
    // the focused row is the sole candidate, and it is turned down.
    tree().setCurrentIndex(grid().index(0, 0, row(11)));
    EXPECT_TRUE(ChosenPeopleRows(&tree()).isEmpty());
}

// The first click on a column shows its largest values first, the next its smallest.
TEST_F(PeopleTreeTest, AHeaderClickSortsTheWholeTreeFlippingEachTime)
{
    LoadTopLevel(true);
    grid().setChecked(row(20), true);
    const auto topTags = [this] {
        QList<qint64> tags;
        for (int r = 0; r < grid().rowCount(); ++r)
            tags << grid().tag(grid().index(r, 0));
        return tags;
    };
    // The signal is emitted directly in place of a mouse click. Names in descending order give
    // Solo, Sales, Globex, Doe, Acme.
    Q_EMIT tree().header()->sectionClicked(1);
    EXPECT_EQ(topTags(), QList<qint64>({31, 20, 40, 30, 10}));
    Q_EMIT tree().header()->sectionClicked(1);
    EXPECT_EQ(topTags(), QList<qint64>({10, 30, 40, 20, 31}));
    // A click on another column starts again with the largest value, and a checked row ranks above
    // the unchecked ones, so 20 leads.
    Q_EMIT tree().header()->sectionClicked(0);
    EXPECT_EQ(topTags().first(), 20);
}

TEST_F(PeopleTreeTest, AFailedExpansionKeepsThePlaceholderAndMakesOKTheDefault)
{
    LoadTopLevel(true);
    server.replyOnce(TKWMethod::MethodEnumPeople2, FakeReply::status("HTTP/1.1 500 Server Error"));
    tree().expand(row(10));
    // A failure has its own counter; waiting for a completion here would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, kWait));
    EXPECT_TRUE(grid().hasPlaceholder(row(10)));
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.calls()[0].messageBox.text.startsWith(u"500 (10):  "_s));
    EXPECT_EQ(dialogs.calls()[0].messageBox.icon, platform::DialogIcon::Warning);
    EXPECT_EQ(form().CloseBtn->text(), u"&OK"_s);
    EXPECT_TRUE(form().CloseBtn->isDefault());
}

TEST_F(PeopleTreeTest, ClosingWhileTheTreeLoadsStopsTheRequest)
{
    // Takes the place of the fixture's responder. No request gets its rows, so the window is still
    // loading when its button is clicked.
    server.respond(TKWMethod::MethodEnumPeople2,
                   [](const FakeRequest&) { return FakeReply::ok(WriteListReply(kTopLevel)).stalledAfter(0); });
    bool cancelled = false;
    people->OnCancelled = [&] { cancelled = true; };
    // Queued before the blocking call below; the event loop of the modal window runs it.
    QTimer::singleShot(0, [this] {
        ASSERT_TRUE(server.waitForRequests(1));
        EXPECT_EQ(form().CloseBtn->text(), u"&Cancel"_s);
        form().CloseBtn->click();
    });
    // With the last argument true, the call returns only when the window has closed, and gives its
    // result.
    EXPECT_EQ(people->EnumPeople2(&caller, QString(), true, true), mrCancel);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(completions, 0);
}

// A reply no command of the tree asked for reaches the window without harm.
TEST_F(PeopleTreeTest, AReplyOfAMethodTheTreeDoesNotHandleIsLogged)
{
    LoadTopLevel(false);
    // Created after the load, so that the message it catches belongs to the reply requested below.
    LogCatcher log("stavlin.records.people");
    // Sends another method over the window's own TP, so the reply comes back to a window that has
    // no handling for it. The rows and the completion count must stay as they were.
    form().TP->Server.Method = TKWMethod::MethodEnumSCs;
    form().TP->GetData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.texts().isEmpty(); }, kWait));
    EXPECT_TRUE(log.texts()[0].contains(QString::number(Ord(TKWMethod::MethodEnumSCs))));
    EXPECT_EQ(grid().rowCount(), 5);
    EXPECT_EQ(completions, 1);
}

// ---- Shown modally ----

// Acts inside the picker's modal loop once its rows are there; closes every dialog when they never
// come, so that a failure cannot hang the test.
void WhenPeopleLoaded(std::function<void(TSVPeople2UIFrm&)> act)
{
    // The window is found by its object name, and that name is what the cast relies on. act is
    // captured by value, since this function has returned by the time it runs.
    WhenGridLoaded(u"SVPeople2UIFrm"_s,
                   [act](QWidget& window, TreeGridView&) { act(static_cast<TSVPeople2UIFrm&>(window)); });
}

// Focuses one row, checks others and confirms.
std::function<void(TSVPeople2UIFrm&)> Choose(qint64 focused, QList<qint64> checked = {})
{
    // Copies its arguments, because it runs later, inside the window's event loop. The tags are
    // looked up only then, so they have to be among the loaded rows.
    return [=](TSVPeople2UIFrm& window) {
        TreeGridModel& grid = *window.FTV->grid();
        for (qint64 tag : checked)
            grid.setChecked(grid.find(tag), true);
        window.FTV->setCurrentIndex(grid.find(focused));
        window.CloseBtn->click();
    };
}

struct KeyCase {
    // Becomes part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    bool failed;      // the load failed first
    bool inTheTree;   // else in the filter edit
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int result;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Escape changes its meaning: it cancels while the tree is loaded, but after a failed load it ends
// the window with mrOk, just as Enter does.
const KeyCase kKeys[] = {
    {"ShiftEnterConfirms", false, true, Qt::Key_Return, Qt::ShiftModifier, mrOk},
    {"EscapeInTheTreeCancels", false, true, Qt::Key_Escape, Qt::NoModifier, mrCancel},
    {"EscapeAfterAFailureConfirms", true, false, Qt::Key_Escape, Qt::NoModifier, mrOk},
    {"EnterAfterAFailureConfirms", true, false, Qt::Key_Return, Qt::NoModifier, mrOk},
};

class PeopleTreeKeyTest : public PeopleTreeTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PeopleTreeKeyTest, TheKeyEndsThePickerWithItsResult)
{
    const KeyCase& c = GetParam();
    // Queued before the window opens, so that its first load is the one that fails.
    if (c.failed)
        server.replyOnce(TKWMethod::MethodEnumPeople2, FakeReply::status("HTTP/1.1 500 Server Error"));
    WhenPeopleLoaded([&c](TSVPeople2UIFrm& window) {
        // The cast gives the two branches a common type; a tree pointer and an edit pointer have
        // none by themselves.
        QWidget* target = c.inTheTree ? static_cast<QWidget*>(window.FTV) : window.FilterNameLE;
        target->setFocus();
        QTest::keyClick(target, c.key, c.modifiers);
    });
    EXPECT_EQ(people->EnumPeople2(&caller, QString(), true, true), c.result);
}

INSTANTIATE_TEST_SUITE_P(Keys, PeopleTreeKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The lookup control's security-group picker ----

class SecurityGroupPickerTest : public PeopleTreeTest {
protected:
    void SetUp() override
    {
        PeopleTreeTest::SetUp();
        RegisterRecordPickers();
        entryForm = std::make_unique<QWidget>();
        entryForm->setObjectName(u"CheckInFrm"_s);
        // The control belongs to entryForm, its parent; lus only points to it and is not deleted
        // separately.
        lus = new TSVLUS(entryForm.get());
        lus->setObjectName(u"EntryLUS"_s);
        lus->TP = &caller;
        lus->SetStyle(TKWSVLUSStyle::LUSStyleSecurityGroup);
        // The starting value and text differ from every result the tests expect, so an empty
        // control afterwards shows that it was cleared, not that it was never filled.
        lus->SetValue({u"99"_s});
        lus->SetText(u"Before"_s);
    }

    void TearDown() override
    {
        // The control holds the address of caller, which belongs to the base fixture, so the form
        // goes before the base is taken down.
        entryForm.reset();
        PeopleTreeTest::TearDown();
    }

    std::unique_ptr<QWidget> entryForm;
    TSVLUS* lus = nullptr;
};

TEST_F(SecurityGroupPickerTest, CheckedRowsGiveTheIDsAndNamesUnlessOnlyOneMayBeChosen)
{
    // Set up first, because Browse returns only after the window has closed. Rows 10 and 30 are
    // checked while 20 has the focus, so the result tells which of the two ways of choosing was
    // used.
    WhenPeopleLoaded(Choose(20, {10, 30}));
    EXPECT_TRUE(lus->Browse());
    EXPECT_EQ(lus->Value(), QStringList({u"10"_s, u"30"_s}));
    // The names are joined by commas, so a name that contains one is put in quotes.
    EXPECT_EQ(lus->Text(), u"Acme,\"Doe, Jane\""_s);
    EXPECT_EQ(lus->ComboBox->currentText(), lus->Text());
    const FakeRequest sent = server.requests()[0];
    // The 99 the control held is not passed to the window.
    EXPECT_EQ(sent.header(u"ExistingPeople"), u""_s);
    EXPECT_EQ(sent.postParams(), QStringList({u"0"_s}));
    // The key contains the object name of the control, so renaming it in SetUp changes the key
    // expected here.
    const QString key = u"Software\\Tolvaine\\Tutorvale\\EntryLUS\\People"_s;
    EXPECT_FALSE(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, u"W"_s).isEmpty());

    // With only one choice allowed, the same two checks are ignored and the focused row 20 is
    // taken.
    lus->SGAllowMultiSelect = false;
    WhenPeopleLoaded(Choose(20, {10, 30}));
    lus->Browse();
    EXPECT_EQ(lus->Value(), QStringList({u"20"_s}));
    EXPECT_EQ(lus->Text(), u"Sales"_s);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

struct RestrictionCase {
    const char* name;
    TKWPeopleType restrictTo;
    qint64 focused;
    QList<qint64> checked;
    QStringList value;  // none: refused
    const char* refusal;
};

void PrintTo(const RestrictionCase& c, std::ostream* os)
{
    *os << c.name;
}

// The kind comes from the last field of the reply rows: Sales is 1, a department, Acme is 2, an
// organization, and Doe, Jane is 0, a person. Only a focused row is held to the restriction: in
// the last case the checked person 31 is taken although organizations are asked for.
const RestrictionCase kRestrictions[] = {
    {"DepartmentIsNoOrganization", TKWPeopleType::PTOrg, 20, {}, {}, "'Sales' is not an Organization."},
    {"OrganizationIsNoPerson", TKWPeopleType::PTPerson, 10, {}, {}, "'Acme' is not a Person."},
    {"PersonIsNoDepartment", TKWPeopleType::PTDept, 30, {}, {}, "'Doe, Jane' is not a Department."},
    {"TheRightKindIsTaken", TKWPeopleType::PTOrg, 40, {}, {"40"}, ""},
    {"CheckedRowsAreTakenAsTheyAre", TKWPeopleType::PTOrg, 20, {31}, {"31"}, ""},
};

class SecurityGroupRestrictionTest : public SecurityGroupPickerTest,
                                     public ::testing::WithParamInterface<RestrictionCase> {};

TEST_P(SecurityGroupRestrictionTest, AFocusedRowOfAnotherKindIsRefusedAndEmptiesTheControl)
{
    const RestrictionCase& c = GetParam();
    lus->SGRestrictToType = c.restrictTo;
    WhenPeopleLoaded(Choose(c.focused, c.checked));
    lus->Browse();
    EXPECT_EQ(lus->Value(), c.value);
    // An empty refusal marks a case that is accepted; then no dialog may have appeared, and the
    // checks of the cleared control do not apply.
    if (QString::fromUtf8(c.refusal).isEmpty()) {
        EXPECT_TRUE(dialogs.calls().isEmpty());
        return;
    }
    EXPECT_TRUE(lus->Text().isEmpty());
    EXPECT_TRUE(lus->ComboBox->currentText().isEmpty());
    ASSERT_EQ(dialogs.calls().size(), 1);
    const platform::MessageBoxRequest& box = dialogs.calls()[0].messageBox;
    EXPECT_EQ(box.text, QString::fromUtf8(c.refusal));
    EXPECT_EQ(box.title, u"Tutorvale"_s);
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_TRUE(box.topMost);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SecurityGroupRestrictionTest, ::testing::ValuesIn(kRestrictions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
