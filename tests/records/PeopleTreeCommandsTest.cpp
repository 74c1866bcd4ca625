/*
 * Drives the commands of a people tree against a fake server and scripted dialogs, and checks the
 * requests sent, the messages shown and the rows left in the tree. A typical test sets up replies,
 * loads the tree, checks or focuses rows, then triggers a menu action, presses a key or calls the
 * command object directly. The replies come back asynchronously, so tests wait on a shared count
 * of completions, on requests reaching the server or on dialogs before they look at the result.
 * That count has to be read before the action that raises it. Tables of cases feed the
 * parameterized tests, and their IDs refer to the rows of the canned lists below.
 */
#include "SVPeople2.h"
#include "SVPeople2Bulk.h"
#include "SVPeople2Commands.h"
#include "SVPeople2EMSVLPUI.h"
#include "SVPeople2Profiles.h"
#include "SVPeople2UI.h"

#include "CommaText.h"
#include "OpenRecorder.h"
#include "SVPerson.h"
#include "SVRecord.h"
#include "SVRecordUI.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "RequestsSettled.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Reply rows: ID, the two name parts of a person, a unit's name, the rows under a unit, the kind.
const QList<QStringList> kTopLevel = {
    {"10", "", "", "Acme", "2", "2"},   {"40", "", "", "Globex", "1", "2"}, {"20", "", "", "Sales", "0", "1"},
    {"30", "Doe", "Jane", "", "0", "0"}, {"31", "", "Solo", "", "0", "0"},  {"1", "Admin", "", "", "0", "0"},
};
// Two rows, matching the count of 2 that Acme carries in the top-level list. Row 12 is the nested
// person that the copy, drop and profile tests work on.
const QList<QStringList> kAcme = {{"11", "", "", "Support", "1", "1"}, {"12", "Roe", "Rick", "", "0", "0"}};
const QList<QStringList> kGlobex = {{"41", "Lee", "Ann", "", "0", "0"}};

// Picks the list by the unit ID in the first parameter. value(0) gives an empty string when there
// is no parameter, so a request for the root falls through to the top level. So would one for unit
// 11 or 20: a test that expands another unit needs a branch of its own here.
FakeReply PeopleReply(const FakeRequest& request)
{
    const QString unit = request.postParams().value(0);
    if (unit == u"10")
        return FakeReply::ok(WriteListReply(kAcme));
    if (unit == u"40")
        return FakeReply::ok(WriteListReply(kGlobex));
    return FakeReply::ok(WriteListReply(kTopLevel));
}

class PeopleTreeCommandsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // CurrentProfile outlives the fixture, so the role is kept here and put back in TearDown.
        // Otherwise a test that lowers the role would change the tests that run after it.
        savedRole = CurrentProfile.Role;
        // With role 0 the record commands are offered. Tests of the other roles overwrite it
        // before they load.
        CurrentProfile.Role = 0;
        // This login name turns up in the expected captions, as in "Clone Settings of 'boss' to
        // 'Doe, Jane'...".
        caller.Login.UN = u"boss"_s;
        server.respond(TKWMethod::MethodEnumPeople2, PeopleReply);
        people = new TSVPeople2(owner.get());
        // The handler captures the fixture. A test that installs its own OnComplete stops the
        // count, and AwaitCompletions can't be used from then on.
        people->OnComplete = [this](const QString&, const QStringList&) { ++completions; };
    }

    void TearDown() override
    {
        // The owner goes first, while the fixture members that the completion handler uses still
        // exist and before the base class takes down its own part.
        owner.reset();
        CurrentProfile.Role = savedRole;
        RecordEditorTest::TearDown();
    }

    // The count is a total since SetUp, not a number of further completions: after Load(true,
    // {10}) it stands at 2, so the next wait is for 3. A failed ASSERT here leaves only this
    // helper, and the calling test runs on.
    void AwaitCompletions(int count) { ASSERT_TRUE(QTest::qWaitFor([&] { return completions >= count; }, kWait)); }

    // Shown, unless a picker of the same name must be the only people window on screen.
    void Load(bool Show = true, QList<qint64> expand = {})
    {
        // The list "5,7" comes back as the ExistingPeople header of the tree's own loads. Later
        // tests look for it there and check that commands sent from the same tree do not carry it.
        people->EnumPeople2(&caller, u"5,7"_s, Show, false);
        AwaitCompletions(1);
        // Units are expanded one at a time because a row can be found only once its parent is
        // loaded. A nested unit therefore has to come after its parent in the list.
        for (qint64 unit : expand) {
            const int before = completions;
            tree().expand(row(unit));
            AwaitCompletions(before + 1);
        }
    }

    // The order of the tags doesn't matter to the commands, which work in tree order: checking 31
    // and then 30 still sends 30 before 31. The rows have to be loaded already.
    void Check(QList<qint64> tags)
    {
        for (qint64 tag : tags)
            grid().setChecked(row(tag), true);
    }

    void Focus(qint64 tag) { tree().setCurrentIndex(row(tag)); }

    // The requests of that method, once that many have arrived.
    QList<FakeRequest> Sent(TKWMethod method, int count)
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can't be used in a function that
        // returns a value. After a timeout the list may be too short, so callers check its size or
        // read it with value(0).
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(method).size() >= count; }, kWait));
        return server.requestsFor(method);
    }

    TreeGridView& tree() { return *people->Items(); }
    TreeGridModel& grid() { return *tree().grid(); }
    // Looks the row up afresh on each call, because a QModelIndex must not be kept across loads,
    // inserts and removals. A tag with no row gives an invalid index, which the tests use to show
    // that a record is not in the tree.
    QModelIndex row(qint64 tag) { return grid().find(tag); }
    TSVPeople2UIFrm& form() { return *people->Form(); }
    TSVPeople2Commands& commands() { return *form().Commands; }
    // For a unit this holds the number of rows under it as the server gave it, which create,
    // delete and move then adjust: Acme's 2 becomes 3 when record 50 is created there, even though
    // the row itself isn't loaded yet.
    int state(qint64 tag) { return grid().row(row(tag)).stateIndex; }
    QString name(qint64 tag) { return grid().cell(row(tag), kPeopleNameColumn); }
    // Lists the direct children in tree order, with 0 standing for the root. Nested rows are not
    // followed.
    QList<qint64> childTags(qint64 parent)
    {
        QList<qint64> tags;
        const QModelIndex index = parent != 0 ? row(parent) : QModelIndex();
        for (int r = 0; r < grid().rowCount(index); ++r)
            tags << grid().tag(grid().index(r, 0, index));
        return tags;
    }

    TSVPeople2* people = nullptr;
    // Grows by one with each OnComplete call and is never reset during a test.
    int completions = 0;
    std::uint8_t savedRole = 0;
};

// ---- The popup menu ----

struct PopupCase {
    const char* name;
    std::uint8_t role;
    // Made the current row and also handed to PreparePopup, as if the menu had been opened on it.
    qint64 focused;
    QList<qint64> checked;
    QStringList shown;  // the command items shown, besides the selection items everybody has
    QStringList captions;  // "item=caption"
    // Kept apart from visibility: on the protected row the delete item is shown but disabled,
    // while with just that row checked it is hidden as well.
    bool deleteEnabled;
};

// gtest finds this overload through the argument's namespace and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const PopupCase& c, std::ostream* os)
{
    *os << c.name;
}

// The visibility check covers these items and no others. A new command has to be added here and to
// the cases that show it, or its visibility goes untested.
const QStringList kCommandItems = {
    "PUMCreate", "PUMModifyPerson", "PUMCopyPerson", "PUMSaveLoginProfile", "PUMEMailLoginProfile",
    "PUMAssociations", "PUMSecurityFlags", "PUMEF_Exclude", "PUMLO_DF", "PUMCloneSettings", "PUMDeletePerson",
    "PUMExportPeople",
};
// The items that every case with role 0 shows, whatever the kind of the focused row and whatever
// is checked.
const QStringList kBulkItems = {"PUMAssociations", "PUMSecurityFlags", "PUMEF_Exclude", "PUMLO_DF",
                                "PUMCloneSettings", "PUMExportPeople"};

// Modify follows the focused row, while delete, save, e-mail and clone follow the checked rows if
// there are any. With 10 focused and 30 and 40 checked, the menu offers to modify 'Acme' but to
// delete 2 selected items. Copy needs a focused person and nothing checked. Row 1 is the protected
// record.
const PopupCase kPopups[] = {
    {"OnePerson", 0, 30, {},
     QStringList{"PUMCreate", "PUMModifyPerson", "PUMCopyPerson", "PUMSaveLoginProfile", "PUMEMailLoginProfile",
                 "PUMDeletePerson"} + kBulkItems,
     {"PUMModifyPerson=&Modify Person 'Doe, Jane' (Enter)", "PUMDeletePerson=&Delete Person 'Doe, Jane' (Del)",
      "PUMCopyPerson=C&opy Person 'Doe, Jane'", "PUMSaveLoginProfile=Save Login &Profile of 'Doe, Jane'",
      "PUMEMailLoginProfile=E-Mail Login P&rofile of 'Doe, Jane'",
      "PUMCloneSettings=Clone Settings of 'boss' to 'Doe, Jane'...", "PUMCreateOrganization=enabled"},
     true},
    {"ADepartmentCannotHoldOrganizations", 0, 20, {},
     QStringList{"PUMCreate", "PUMModifyPerson", "PUMDeletePerson"} + kBulkItems,
     {"PUMModifyPerson=&Modify Department 'Sales' (Enter)", "PUMCreateOrganization=disabled"}, true},
    {"SeveralCheckedRows", 0, 10, {30, 40},
     QStringList{"PUMCreate", "PUMModifyPerson", "PUMSaveLoginProfile", "PUMEMailLoginProfile", "PUMDeletePerson"} +
         kBulkItems,
     {"PUMModifyPerson=&Modify Organization 'Acme' (Enter)", "PUMDeletePerson=&Delete 2 Selected Items (Del)",
      "PUMSaveLoginProfile=Save Login &Profiles of 2 Selected Items",
      "PUMEMailLoginProfile=E-Mail Login P&rofiles of 2 Selected Items",
      "PUMCloneSettings=Clone Settings of 'boss' to 2 Selected Items..."},
     true},
    {"OnlyTheProtectedRowCheckedHidesDelete", 0, 20, {1},
     QStringList{"PUMCreate", "PUMModifyPerson", "PUMSaveLoginProfile", "PUMEMailLoginProfile"} + kBulkItems,
     {"PUMDeletePerson=&Delete 1 Selected Item (Del)"}, false},
    {"TheProtectedRowCannotBeDeleted", 0, 1, {},
     QStringList{"PUMCreate", "PUMModifyPerson", "PUMCopyPerson", "PUMSaveLoginProfile", "PUMEMailLoginProfile",
                 "PUMDeletePerson"} + kBulkItems,
     {}, false},
    {"OtherRolesOnlySelect", 3, 30, {31}, {}, {}, false},
};

class PeopleTreePopupTest : public PeopleTreeCommandsTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PeopleTreePopupTest, TheMenuFollowsRoleKindChecksAndTheProtectedRecord)
{
    const PopupCase& c = GetParam();
    CurrentProfile.Role = c.role;
    Load();
    Check(c.checked);
    Focus(c.focused);
    // Called directly instead of opening the menu, so no popup loop has to be left again.
    commands().PreparePopup(row(c.focused));
    QStringList shown;
    for (const QString& item : kCommandItems) {
        // The table entries are object names, which is how findChild reaches the actions.
        QAction* action = form().findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        if (action->isVisible())
            shown << item;
    }
    QStringList expected = c.shown;
    // Both lists are sorted, so the order in the tables is free. Comparing them as joined strings
    // makes a failure show the two sets in full.
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown.join(u' ').toStdString(), expected.join(u' ').toStdString());
    // The selection items stay visible for role 3 too, which sees no command item at all.
    for (QAction* item : {form().PUMSelectAll, form().PUMDeselectAll, form().PUMInvertSelection,
                          form().PUMCustomizeColumns, form().PUMClearFilter})
        EXPECT_TRUE(item->isVisible());
    for (const QString& caption : c.captions) {
        // Splits at the first equals sign only, so a caption may itself contain one.
        const QString item = caption.section(u'=', 0, 0);
        const QString expected = caption.section(u'=', 1);
        QAction* action = form().findChild<QAction*>(item);
        // These two words test the enabled state of the item. Anything else is taken as its exact
        // text, including the ampersands that mark shortcuts.
        if (expected == u"enabled" || expected == u"disabled")
            EXPECT_EQ(action->isEnabled(), expected == u"enabled") << item.toStdString();
        else
            EXPECT_EQ(action->text(), expected);
    }
    EXPECT_EQ(form().PUMDeletePerson->isEnabled(), c.deleteEnabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeopleTreePopupTest, ::testing::ValuesIn(kPopups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeopleTreeCommandsTest, OtherRolesGetNoRecordWindowFromKeysOrDoubleClicks)
{
    CurrentProfile.Role = 1;
    Load();
    Focus(30);
    tree().setFocus();
    // Enter, Ctrl+N, Delete and the double click are the ways into a record command without the
    // menu. Hiding the menu items would not stop them, so the role has to be checked on these
    // paths as well.
    QTest::keyClick(&tree(), Qt::Key_Return);
    QTest::keyClick(&tree(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&tree(), Qt::Key_Delete);
    Q_EMIT tree().doubleClicked(row(30));
    ASSERT_TRUE(RequestsSettled());
    // The one request is the load of the tree. Waiting until requests have settled gives a stray
    // one time to arrive before the count is taken.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// ---- Record windows and the tree ----

struct OpenCase {
    const char* name;
    qint64 tag;
    TKWMethod get;
    // Last part of the registry path that the record window keeps its settings under, which
    // differs for each kind.
    const char* subKey;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

const OpenCase kOpens[] = {
    {"Person", 30, TKWMethod::MethodGetPerson, "Person"},
    {"Department", 20, TKWMethod::MethodGetDept, "Dept"},
    {"Organization", 10, TKWMethod::MethodGetOrg, "Org"},
};

class PeopleTreeOpenTest : public PeopleTreeCommandsTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PeopleTreeOpenTest, ADoubleClickOpensTheRecordWindowOfTheRowsKind)
{
    const OpenCase& c = GetParam();
    server.reply(c.get, FakeReply::ok(u"Name"_s));
    Load();
    Focus(c.tag);
    // The signal is emitted directly, so the test depends neither on where the row is painted nor
    // on double-click timing.
    Q_EMIT tree().doubleClicked(row(c.tag));
    const QList<FakeRequest> sent = Sent(c.get, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].postParams(), QStringList{QString::number(c.tag)});
    // Record windows are found as children of the tree's form. Exactly one must be there, so a
    // double click may not open a second window for the same row.
    const QList<TSVRecord*> records = form().findChildren<TSVRecord*>();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]->UI.Caption, u"Modify '"_s + name(c.tag) + u"'"_s);
    EXPECT_EQ(records[0]->UI.Settings.RegKeyPath,
              u"Software\\Tolvaine\\Tutorvale\\SVPeople2UIFrm\\"_s + QString::fromLatin1(c.subKey));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PeopleTreeOpenTest, ::testing::ValuesIn(kOpens),
                         [](const auto& info) { return std::string(info.param.name); });

// Create replies: new ID, the two name parts, the parent (0 for none), the kind.
TEST_F(PeopleTreeCommandsTest, CreatedRecordsFollowTheirParentsLoadingState)
{
    Load();
    // Acme's rows were never loaded: the new one arrives with them.
    commands().RecordChanged(u"50,Doe,John,10,0"_s, {}, 0, TSVAction::ActionCreate);
    // An unloaded unit gets no row for the new record, as the list would then look complete with
    // one row in it. The count goes from 2 to 3 and the placeholder stays, so expanding the unit
    // still asks the server.
    EXPECT_FALSE(row(50).isValid());
    EXPECT_EQ(state(10), 3);
    EXPECT_TRUE(grid().hasPlaceholder(row(10)));
    // Sales had no rows: it gets something to expand.
    commands().RecordChanged(u"51,,Web,20,1"_s, {}, 0, TSVAction::ActionCreate);
    EXPECT_FALSE(row(51).isValid());
    EXPECT_EQ(state(20), 1);
    // Sales arrived with a count of 0 and nothing to expand. The placeholder is what lets the user
    // open it and fetch the new unit.
    EXPECT_TRUE(grid().hasPlaceholder(row(20)));
    // Globex is loaded: the row joins its rows.
    const int before = completions;
    tree().expand(row(40));
    AwaitCompletions(before + 1);
    commands().RecordChanged(u"52,Poe,Ed,40,0"_s, {}, 0, TSVAction::ActionCreate);
    EXPECT_EQ(childTags(40), QList<qint64>({41, 52}));
    // A create reply gives the name parts the other way round from a list row: "Poe,Ed" is shown
    // as 'Ed, Poe', while the list row "Doe", "Jane" is shown as 'Doe, Jane'.
    EXPECT_EQ(name(52), u"Ed, Poe"_s);
    EXPECT_EQ(state(40), 2);
    commands().RecordChanged(u"53,Top,Tim,0,0"_s, {}, 0, TSVAction::ActionCreate);
    // Parent 0 puts the record at the end of the top level.
    EXPECT_EQ(childTags(0).last(), 53);

    // A modify reply carries the two name parts without an ID, so the record is identified by the
    // separate argument, here 41.
    commands().RecordChanged(u"Renamed,Ann"_s, {}, 41, TSVAction::ActionModify);
    EXPECT_EQ(name(41), u"Ann, Renamed"_s);
    // The row is checked before it is deleted so that the count of shown checked rows can prove
    // that a removed row takes its check mark with it.
    grid().setChecked(row(41), true);
    commands().RecordChanged(QString(), {}, 41, TSVAction::ActionDelete);
    EXPECT_FALSE(row(41).isValid());
    // Globex went from 1 to 2 with record 52 and is back at 1 without record 41.
    EXPECT_EQ(state(40), 1);
    EXPECT_EQ(form().ShownCheckedCount(), 0);
}

TEST_F(PeopleTreeCommandsTest, DeletingCheckedRowsOfEveryKindWalksBottomUpAndSparesTheProtectedRecord)
{
    server.reply(TKWMethod::MethodDeletePerson, FakeReply::ok());
    Load();
    Check({40, 20, 30, 1});
    Focus(30);
    tree().setFocus();
    // The answer is set before the key press because the question comes up while the key is being
    // handled.
    dialogs.answer(platform::Answer::Yes);
    QTest::keyClick(&tree(), Qt::Key_Delete);

    // Four rows are checked but the question counts 3, as the protected row 1 is left out before
    // the user is asked.
    EXPECT_EQ(dialogs.messageTexts().value(0), u"Delete Selected Persons (3 Selected Items)"_s);
    // The requests are read straight after the key press, so the command must have sent them all
    // by the time it returns.
    QStringList deleted;
    for (const FakeRequest& request : server.requestsFor(TKWMethod::MethodDeletePerson))
        deleted << request.postParams().value(0);
    // The top level runs 40, 20, 30, 31, 1 after Acme. Read from the bottom, with 1 left out, the
    // checked rows give 30, 20, 40.
    EXPECT_EQ(deleted, QStringList({u"30"_s, u"20"_s, u"40"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row(40).isValid(); }, kWait));
    EXPECT_EQ(childTags(0), QList<qint64>({10, 31, 1}));
    // The protected row stays in the tree but loses its check mark.
    EXPECT_FALSE(grid().isChecked(row(1)));
}

TEST_F(PeopleTreeCommandsTest, CopyPersonAddsTheCopyBesideTheOriginal)
{
    server.respond(TKWMethod::MethodCopyPerson, [](const FakeRequest& request) {
        return request.postParams().value(0) == u"12" ? FakeReply::ok(u"60,Roe,Rick,10"_s)
                                                       : FakeReply::ok(u"61,Doe,Jane,-1"_s);
    });
    // Acme has to be expanded, as person 12 has no row to focus until then.
    Load(true, {10});
    for (qint64 original : {12, 30}) {
        Focus(original);
        commands().PreparePopup(row(original));
        const int before = completions;
        form().PUMCopyPerson->trigger();
        AwaitCompletions(before + 1);
    }
    const QList<FakeRequest> sent = server.requestsFor(TKWMethod::MethodCopyPerson);
    ASSERT_EQ(sent.size(), 2);
    // The request names the person and the parent that the copy goes under. A top-level person
    // sends -1 for the parent, and the reply uses the same -1 for the root.
    EXPECT_EQ(sent[0].postParams(), QStringList({u"12"_s, u"10"_s}));
    EXPECT_EQ(sent[1].postParams(), QStringList({u"30"_s, u"-1"_s}));
    EXPECT_EQ(childTags(10), QList<qint64>({11, 12, 60}));
    EXPECT_EQ(name(60), u"Rick, Roe"_s);
    EXPECT_EQ(childTags(0).last(), 61);
    EXPECT_EQ(state(10), 2);
}

// An empty reply, or one whose ID is no ID, adds no row and says so: for a created record and a copy.
TEST_F(PeopleTreeCommandsTest, AReplyThatNamesNoNewRecordAddsNothingAndSaysSo)
{
    server.reply(TKWMethod::MethodCopyPerson, FakeReply::ok(u",Doe,Jane,-1"_s));
    Load();
    const QList<qint64> before = childTags(0);
    // An empty reply, an ID of 0 and an ID that is no number. Together with the copy below, whose
    // reply has nothing before its first comma, they make the four messages expected at the end.
    for (const QString& reply : {u""_s, u"0,Doe,John,0,0"_s, u"x,Doe,John,0,0"_s})
        commands().RecordChanged(reply, {}, 0, TSVAction::ActionCreate);
    Focus(30);
    commands().PreparePopup(row(30));
    const int loaded = completions;
    form().PUMCopyPerson->trigger();
    AwaitCompletions(loaded + 1);
    EXPECT_EQ(childTags(0), before);
    EXPECT_EQ(dialogs.messageTexts(), QStringList(4, u"200 (0):  The reply names no new record."_s));
}

struct DropCase {
    const char* name;
    qint64 onto;  // 0: empty space
    const char* question;
    // The dragged person and the new parent, with 0 for the root. Copying a person uses -1 there
    // instead.
    QStringList params;
    qint64 newParent;  // 0: the root
};

void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

// A drop on a person means the place that person is in: 41 lies in Globex, so 12 moves into 40,
// while 30 lies at the top, so 12 moves to the root. A drop on empty space also means the root.
const DropCase kDrops[] = {
    {"OnAPersonInsideAUnit", 41, "Move the Person 'Roe, Rick' into 'Globex'?", {"12", "40"}, 40},
    {"OnAUnit", 40, "Move the Person 'Roe, Rick' into 'Globex'?", {"12", "40"}, 40},
    {"OnATopLevelPerson", 30, "Move the Person 'Roe, Rick' to Root?", {"12", "0"}, 0},
    {"OnEmptySpace", 0, "Move the Person 'Roe, Rick' to Root?", {"12", "0"}, 0},
};

class PeopleTreeDropTest : public PeopleTreeCommandsTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PeopleTreeDropTest, ADroppedPersonMovesWhereTheDropPoints)
{
    const DropCase& c = GetParam();
    server.respond(TKWMethod::MethodMovePerson, [](const FakeRequest& request) {
        // The fake server answers with the parameters it was sent, such as "12,40", so the tree
        // moves the row by what the request said.
        return FakeReply::ok(WriteCommaText(request.postParams()));
    });
    Load(true, {10, 40});
    commands().BeginDrag(row(12));
    EXPECT_EQ(commands().DragSource(), 12);
    const int before = completions;
    // No answer is scripted here, so the fake dialogs have to accept the question by default for
    // the move to go ahead.
    commands().DropPerson(c.onto != 0 ? row(c.onto) : QModelIndex());
    AwaitCompletions(before + 1);

    EXPECT_EQ(dialogs.messageTexts().value(0), QString::fromUtf8(c.question));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodMovePerson).value(0).postParams(), c.params);
    EXPECT_EQ(childTags(c.newParent).last(), 12);
    EXPECT_EQ(childTags(10), QList<qint64>({11}));
    // Acme loses one of its two rows. Globex gains one only when it is the new parent, and
    // otherwise stays at 1.
    EXPECT_EQ(state(10), 1);
    EXPECT_EQ(state(40), c.newParent == 40 ? 2 : 1);
    // The drag source is cleared after a drop, so a second drop can't move the same person again.
    EXPECT_EQ(commands().DragSource(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drops, PeopleTreeDropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeopleTreeCommandsTest, UnitsAreNotDraggedAndADropOnTheSourceDoesNothing)
{
    Load();
    commands().BeginDrag(row(10));
    EXPECT_EQ(commands().DragSource(), 0);
    // BeginDrag refused the unit and left no source, so this drop has nothing to move and must not
    // even ask.
    commands().DropPerson(row(30));
    commands().BeginDrag(row(30));
    // Here there is a source, but it is also the target. That ends without a question or a request
    // too.
    commands().DropPerson(row(30));
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodMovePerson).isEmpty());
}

// sendEvent delivers the event before it returns and doesn't take ownership, so the event can live
// on the stack. The held buttons are those still down after the event, which is why a release
// passes none.
void SendMouse(QWidget* target, QEvent::Type type, QPoint where, Qt::MouseButtons held)
{
    QMouseEvent event(type, where, target->mapToGlobal(where), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The drag is the tree's own mouse tracking: a click is no drag, a move past the threshold is.
TEST_F(PeopleTreeCommandsTest, DraggingAPersonWithTheMouseAsksToMoveItOntoTheUnitUnderTheDrop)
{
    // Both units are expanded so that rows 12 and 41 have a place on screen to press and drop on.
    Load(true, {10, 40});
    QWidget* viewport = tree().viewport();
    const QPoint from = tree().visualRect(row(12).siblingAtColumn(kPeopleNameColumn)).center();
    const QPoint to = tree().visualRect(row(41).siblingAtColumn(kPeopleNameColumn)).center();
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Five pixels stay below the drag threshold, so this press and release count as a click and no
    // question appears.
    SendMouse(viewport, QEvent::MouseMove, from + QPoint(0, 5), Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, from + QPoint(0, 5), Qt::NoButton);
    EXPECT_TRUE(dialogs.calls().isEmpty());

    dialogs.answer(platform::Answer::No);
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // One long move is enough to pass the threshold and reach the target. Row 41 is a person in
    // Globex, so the question names that unit.
    SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"Move the Person 'Roe, Rick' into 'Globex'?"_s});
    ASSERT_TRUE(RequestsSettled());
    // The question was answered with No, so it must have been shown without any move being sent.
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodMovePerson).isEmpty());
}

// The new record goes under the unit the menu was opened on; a person row creates at the top.
TEST_F(PeopleTreeCommandsTest, CtrlNCreatesAPersonUnderTheFocusedUnit)
{
    Load();
    tree().setFocus();
    for (qint64 focused : {20, 30}) {
        Focus(focused);
        QTest::keyClick(&tree(), Qt::Key_N, Qt::ControlModifier);
    }
    const QList<TSVRecord*> records = form().findChildren<TSVRecord*>();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0]->UI.Caption, u"Create Person"_s);
    EXPECT_EQ(records[0]->UI.Parent.ActiveMsg, u"Creating Person - Waiting On Reply..."_s);
    // Until it is saved, a new record holds the ID of its parent here: 20 for the focused
    // department, and 0 for the root when a person row was focused.
    EXPECT_EQ(records[0]->ID, 20);
    EXPECT_EQ(records[1]->ID, 0);
    // Compares addresses, so the record must refer to the one shared person family and not to an
    // equal copy.
    EXPECT_EQ(&records[0]->Family(), &PersonFamily());
}

TEST_F(PeopleTreeCommandsTest, DeletingStopsWhereTheUserClosesARecordWindow)
{
    // The reply handler holds a copy of this gate while the test opens the original, so copies
    // must share their state.
    const FakeGate closed;
    server.respond(TKWMethod::MethodDeletePerson, [closed](const FakeRequest& request) {
        // The second record window is closed by the user before the server answers.
        if (request.postParams().value(0) == u"30")
            return FakeReply::ok().heldUntil(closed);
        return FakeReply::ok();
    });
    Load();
    Check({40, 30, 31});
    Focus(31);
    const auto recordWindow = [] { return VisibleWindow<TSVRecordUIFrm>(PersonFamily().RecordFormName()); };
    // Set up before the key press, because deleting keeps control until it has finished. It waits
    // for the second request as well as a visible window, otherwise it could close the window of
    // the first record.
    WhenReady([&] { return server.requestsFor(TKWMethod::MethodDeletePerson).size() == 2 && recordWindow(); },
              [&] {
                  // The window is closed before the gate opens. In the other order the reply could
                  // end the second deletion first, and there would be nothing left to interrupt.
                  recordWindow()->CancelBtn->click();
                  closed.open();
              });
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_Delete);
    QStringList deleted;
    for (const FakeRequest& request : server.requestsFor(TKWMethod::MethodDeletePerson))
        deleted << request.postParams().value(0);
    // Bottom up, the checked rows are 31, 30, 40. Closing the window during 30 keeps 40 from being
    // sent.
    EXPECT_EQ(deleted, QStringList({u"31"_s, u"30"_s}));
    // The request for 30 was already on its way and succeeds, so its row still goes once the held
    // reply arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row(30).isValid(); }, kWait));
    EXPECT_TRUE(row(40).isValid());
}

// ---- Bulk settings ----

struct TargetCase {
    const char* name;
    // Units to load before anything is checked. Row 12 can be checked only when 10 is listed here.
    QList<qint64> expand;
    QList<qint64> checked;
    qint64 focused;
    QStringList targets;  // none: refused before anything is sent
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

// Checked rows replace the focused row even when none of them qualifies: with only Sales checked
// and person 30 focused, nothing is sent. Units are dropped whether or not their rows are loaded,
// and the persons left go out in tree order.
const TargetCase kTargets[] = {
    {"NothingCheckedTakesTheFocusedRow", {}, {}, 30, {"30"}},
    {"CheckedRowsOutweighTheFocusedOne", {}, {31, 30}, 20, {"30", "31"}},
    {"AUnitWithRowsNotLoadedIsLeftOut", {}, {10, 30}, 30, {"30"}},
    {"AUnitWithLoadedRowsIsLeftOut", {10}, {10, 12}, 30, {"12"}},
    {"AUnitWithNothingUnderItIsNoPerson", {}, {20}, 30, {}},
    {"AnEmptyUnitBesideAPersonIsLeftOut", {}, {20, 31}, 30, {"31"}},
    {"AFocusedUnitIsNoPerson", {}, {}, 20, {}},
    {"OnlyUnitsWithRowsSendNothing", {}, {10, 40}, 30, {}},
};

class PeopleTreeTargetTest : public PeopleTreeCommandsTest, public ::testing::WithParamInterface<TargetCase> {};

// Layout dynafoldering sends the targets one per parameter with a header line of its own.
TEST_P(PeopleTreeTargetTest, PersonsAreTheTargetsOfTheBulkSettings)
{
    const TargetCase& c = GetParam();
    server.reply(TKWMethod::MethodModifyPerson_LO_DF, FakeReply::ok());
    Load(true, c.expand);
    Check(c.checked);
    Focus(c.focused);
    form().PUMLO_DF_Disabled->trigger();
    if (c.targets.isEmpty()) {
        EXPECT_EQ(dialogs.messageTexts(), QStringList{u"No Person is selected."_s});
        // Nothing can be awaited when no request is expected, so the test lets traffic settle
        // before it checks that none was sent.
        ASSERT_TRUE(RequestsSettled());
        EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyPerson_LO_DF).isEmpty());
        return;
    }
    const FakeRequest sent = Sent(TKWMethod::MethodModifyPerson_LO_DF, 1).value(0);
    EXPECT_EQ(sent.postParams(), c.targets);
    EXPECT_EQ(sent.header(u"LO_DF_Op"), u"2"_s);
    // The tree's filter headers belong to its list requests and must not travel with a bulk
    // setting.
    EXPECT_FALSE(sent.header(u"ExistingPeople"));
    EXPECT_FALSE(sent.header(u"OUs"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PeopleTreeTargetTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeopleTreeCommandsTest, TheQuestionsNameOnePersonOrTheCheckedCountAndNoStopsThem)
{
    server.reply(TKWMethod::MethodModifyPerson_EF_Exclude, FakeReply::ok());
    Load();
    Focus(30);
    // The No is meant for the first question only. The second one gets the default answer and goes
    // through, which is why just one of the two settings reaches the server.
    dialogs.answer(platform::Answer::No);
    form().PUMLO_DF_EnabledWithRootDFGrouping->trigger();
    // With nothing checked the first question named the focused person. From here on two rows are
    // checked and the second question gives their count.
    Check({30, 31});
    form().PUM_EFExclude_Clear->trigger();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({u"Include Root Dynafolder Grouping in Layout Dynafoldering for Person 'Doe, Jane'?"_s,
                           u"Clear Hidden Classifications of 2 Selected People?"_s}));
    const FakeRequest sent = Sent(TKWMethod::MethodModifyPerson_EF_Exclude, 1).value(0);
    EXPECT_EQ(sent.postParams(), QStringList({u"30"_s, u"31"_s}));
    EXPECT_EQ(sent.header(u"EF_Exclude"), u""_s);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodModifyPerson_LO_DF).isEmpty());
    // The tree's own loads keep their header lines.
    const int before = completions;
    // Expanding a unit after a bulk command shows that the command's header did not stay behind in
    // the tree's own requests.
    tree().expand(row(10));
    AwaitCompletions(before + 1);
    const FakeRequest expansion = server.requestsFor(TKWMethod::MethodEnumPeople2).last();
    EXPECT_EQ(expansion.header(u"ExistingPeople"), u"5,7"_s);
    EXPECT_FALSE(expansion.header(u"EF_Exclude"));
}

// The picker is a people tree of its own; the chart stays hidden so that it is the one on screen.
TEST_F(PeopleTreeCommandsTest, AddingAssociationsSendsTheTargetsAndThePickedPeople)
{
    server.reply(TKWMethod::MethodAddAssociation, FakeReply::ok());
    Load(false);
    Check({30, 31});
    // Has to be set up before the action is triggered. The callback picks its rows and closes the
    // picker while the command is waiting for it.
    WhenGridLoaded(u"SVPeople2UIFrm"_s, [](QWidget& window, TreeGridView& picker) {
        picker.grid()->setChecked(picker.grid()->find(20), true);
        picker.grid()->setChecked(picker.grid()->find(40), true);
        static_cast<TSVPeople2UIFrm&>(window).CloseBtn->click();
    });
    form().PUMAssociationsAdd->trigger();
    const FakeRequest sent = Sent(TKWMethod::MethodAddAssociation, 1).value(0);
    // One parameter for the targets and one for the picked people, each joined by commas. The
    // picker was checked in the order 20, 40 but gives 40, 20, the order of its rows.
    EXPECT_EQ(sent.postParams(), QStringList({u"30,31"_s, u"40,20"_s}));
    EXPECT_TRUE(sent.headers.isEmpty() || !sent.header(u"ExistingPeople"));
}

TEST_F(PeopleTreeCommandsTest, ClonesGoToCheckedPersonsOnlyAndSaySoWhenDone)
{
    server.reply(TKWMethod::MethodCloneSettings_SearchOptions, FakeReply::ok());
    Load();
    // One unit among the checked rows refuses the whole command. The bulk settings above leave
    // units out instead.
    Check({30, 20});
    form().PUMCloneSettingsSearchOptions->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"'Sales' is not a Person."_s});
    EXPECT_EQ(dialogs.calls()[0].messageBox.icon, platform::DialogIcon::Critical);

    grid().setChecked(row(20), false);
    form().PUMCloneSettingsSearchOptions->trigger();
    // With the unit unchecked the same command goes through. The list is read from its first
    // request, so anything sent by the refused attempt would show up here.
    EXPECT_EQ(Sent(TKWMethod::MethodCloneSettings_SearchOptions, 1).value(0).postParams(), QStringList{u"30"_s});
    // The refusal was the first dialog, and the second is the message that the reply brings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 2; }, kWait));
    EXPECT_EQ(dialogs.messageTexts().last(), u"Search Options successfully cloned"_s);
}

class PeopleExportWithoutRowsTest : public PeopleTreeCommandsTest, public ::testing::WithParamInterface<const char*> {};

// The file the user chose keeps what it held: no empty export is called a success.
TEST_P(PeopleExportWithoutRowsTest, WritesNoFileAndSaysThereAreNoPeople)
{
    server.reply(TKWMethod::MethodExportPeople, FakeReply::ok(GetParam()));
    Load();
    const QString path = filePath(u"people.csv"_s);
    // The file exists beforehand, so the test can tell a file left alone from one emptied or
    // replaced.
    writeFile(u"people.csv"_s, "the last export");
    dialogs.choosePaths({path});
    form().PUMExportPeople->trigger();
    // The file dialog counts as the first call and the message as the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 2; }, kWait));
    EXPECT_EQ(dialogs.messageTexts().last(),
              u"There are no People available for the requested organizational unit in the currently filtered "
              u"resultset."_s);
    EXPECT_EQ(readFile(path), QByteArray("the last export"));
}

INSTANTIATE_TEST_SUITE_P(Replies, PeopleExportWithoutRowsTest, ::testing::Values("", "\x01"),
                         [](const auto& info) { return std::string(*info.param ? "EmptyListMark" : "EmptyBody"); });

TEST_F(PeopleTreeCommandsTest, ExportWritesEveryFieldButTheIDQuotedAndOffersTheNameAgain)
{
    // One field holds quotes, and another holds the mark that stands for an empty list, which the
    // export has to write as an empty field.
    const QList<QStringList> rows = {{"5", "Doe", "Jane \"JJ\"", QString(kEmptyListReply)}, {"6", "Roe", "Rick", "x"}};
    server.reply(TKWMethod::MethodExportPeople, FakeReply::ok(WriteListReply(rows)));
    Load();
    const QString path = filePath(u"people.csv"_s);
    // Longer than the new export, so that any old text left behind at the end of the file would
    // make the comparison fail.
    writeFile(u"people.csv"_s, "old contents that are longer than the export");
    dialogs.choosePaths({path});
    form().PUMExportPeople->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 2; }, kWait));
    // Each field is quoted, and quotes inside are doubled: Jane "JJ" becomes "Jane ""JJ""". Rows
    // are separated by a carriage return and line feed, with none after the last. The leading IDs
    // 5 and 6 are dropped.
    EXPECT_EQ(readFile(path), QByteArray("\"Doe\",\"Jane \"\"JJ\"\"\",\"\"\r\n\"Roe\",\"Rick\",\"x\""));
    EXPECT_EQ(dialogs.messageTexts().last(), u"Export successfully generated at '"_s + path + u"'."_s);
    const FakeRequest sent = server.requestsFor(TKWMethod::MethodExportPeople).value(0);
    EXPECT_TRUE(sent.postParams().isEmpty() || sent.postParams() == QStringList{QString()});
    EXPECT_FALSE(sent.header(u"ExistingPeople"));

    // No path means that the user cancels. The dialog is opened just to see that it suggests the
    // file chosen last time.
    dialogs.choosePaths({});
    form().PUMExportPeople->trigger();
    EXPECT_EQ(dialogs.calls().last().fileDialog.fileName, path);
    EXPECT_EQ(dialogs.calls().last().fileDialog.title, u"Export People to CSV..."_s);
}

// ---- Login profiles ----

// Ticks the auto-login box of the options dialog and confirms it, from inside its loop.
void ConfirmOptions()
{
    // This only arms the confirmation and returns. It has to be called before the action is
    // triggered, as the options dialog holds up the command until it is closed.
    WhenReady([] { return VisibleWindow<TSVPeople2EMSVLPUIFrm>(u"SVPeople2EMSVLPUIFrm"_s) != nullptr; },
              [] {
                  auto* options = VisibleWindow<TSVPeople2EMSVLPUIFrm>(u"SVPeople2EMSVLPUIFrm"_s);
                  options->AutoLoginChk->setChecked(true);
                  options->OKBtn->click();
              });
}

// The six option fields as they are sent with the auto-login box ticked. Person IDs follow from
// index 6 on.
const QStringList kOptions = {"0", "0", "0", "0", "1", "0"};

// The server names each file; a name that climbs out of the folder keeps only its last part.
TEST_F(PeopleTreeCommandsTest, SavingProfilesDownloadsOnePersonAfterTheOtherIntoThePrivateFolder)
{
    OpenRecorder desktop;
    server.respond(TKWMethod::MethodSaveSVP, [](const FakeRequest& request) {
        const QString id = request.postParams().value(6);
        // Person 12 gets a name that would climb two folders up, while the others get plain names
        // made from their IDs.
        const QString name = id == u"12" ? u"../../escape.svlp"_s : id + u".svlp"_s;
        return FakeReply::ok(u"profile "_s + id).header(u"Filename"_s, name);
    });
    Load(true, {10});
    Check({30, 12, 31});
    ConfirmOptions();
    form().PUMSaveLoginProfile->trigger();
    // The folder is opened once the last download has finished, so this marks the end of the whole
    // chain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, kWait));

    QStringList ids;
    for (const FakeRequest& request : server.requestsFor(TKWMethod::MethodSaveSVP)) {
        EXPECT_EQ(request.postParams().mid(0, 6), kOptions);
        // Six options and a single person: each profile is a request of its own.
        EXPECT_EQ(request.postParams().size(), 7);
        ids << request.postParams().value(6);
    }
    // The rows were checked as 30, 12, 31, but the downloads follow the tree, where 12 comes first
    // inside Acme.
    EXPECT_EQ(ids, QStringList({u"12"_s, u"30"_s, u"31"_s}));
    const QString folder = TSVPeople2Profiles::ProfilesFolder();
    EXPECT_EQ(desktop.opened, QStringList{folder});
    EXPECT_TRUE(folder.startsWith(filePath(QString()).section(u'/', 0, -3)));
    EXPECT_EQ(readFile(folder + u"/escape.svlp"_s), "profile 12");
    EXPECT_EQ(readFile(folder + u"/30.svlp"_s), "profile 30");
    EXPECT_EQ(readFile(folder + u"/31.svlp"_s), "profile 31");
    // Two folders up is where "../../escape.svlp" would have landed. The next check covers the
    // folder in between.
    EXPECT_FALSE(QFile::exists(QFileInfo(folder).dir().filePath(u"../escape.svlp"_s)));
    EXPECT_FALSE(QFile::exists(QFileInfo(folder).absolutePath() + u"/escape.svlp"_s));
    // Neither the group nor other users may read the folder that holds the login profiles.
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// Without a file name each download says where it was kept, which marks its end.
TEST_F(PeopleTreeCommandsTest, AQueuedPersonWhoseRowIsGoneEndsTheChain)
{
    OpenRecorder desktop;
    server.reply(TKWMethod::MethodSaveSVP, FakeReply::ok("profile"));
    Load();
    // In tree order the downloads are 30, 31 and 1, so row 1 is still queued when it is removed.
    Check({30, 31, 1});
    // Raised when the second download starts: the third person's row goes meanwhile.
    people->OnComplete = [this](const QString&, const QStringList&) {
        // Installed after Load, so that the completion of the first list doesn't already remove
        // the row.
        commands().RecordChanged(QString(), {}, 1, TSVAction::ActionDelete);
    };
    ConfirmOptions();
    form().PUMSaveLoginProfile->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 2; }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodSaveSVP).size(), 2);
    // The ID whose row is gone stays in the queue. No third request is sent, and the folder is not
    // opened because the chain didn't reach its normal end.
    EXPECT_EQ(form().Profiles->PendingDownloads, QStringList{u"1"_s});
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(PeopleTreeCommandsTest, ANameThatIsNoFileNameKeepsTheProfileUnderTheTemporaryName)
{
    OpenRecorder desktop;
    // The name ".." has no part that could serve as a file name, so the download has to stay under
    // Temp.svlp, and the message tells the user that name.
    server.reply(TKWMethod::MethodSaveSVP, FakeReply::ok("profile").header(u"Filename"_s, u".."_s));
    Load();
    Focus(30);
    ConfirmOptions();
    form().PUMSaveLoginProfile->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.isEmpty(); }, kWait));
    EXPECT_EQ(readFile(TSVPeople2Profiles::ProfilesFolder() + u"/Temp.svlp"_s), "profile");
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].contains(u"Temp.svlp"_s));
}

TEST_F(PeopleTreeCommandsTest, EMailingProfilesSendsEveryPersonInOneRequest)
{
    server.reply(TKWMethod::MethodSendSVP, FakeReply::ok());
    Load();
    Check({31, 30});
    ConfirmOptions();
    const int before = completions;
    form().PUMEMailLoginProfile->trigger();
    AwaitCompletions(before + 1);
    // Unlike saving, e-mailing puts the persons together behind one set of options, again in tree
    // order and not in the order they were checked.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodSendSVP).value(0).postParams(),
              kOptions + QStringList({u"30"_s, u"31"_s}));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"Login Profiles succesfully sent"_s});
}

// True runs the save command and false the e-mail command, since both must refuse a unit in the
// same way.
class PeopleTreeProfileRefusalTest : public PeopleTreeCommandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PeopleTreeProfileRefusalTest, ACheckedUnitStopsTheCommandBeforeTheOptions)
{
    Load();
    Check({30, 20});
    (GetParam() ? form().PUMSaveLoginProfile : form().PUMEMailLoginProfile)->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"'Sales' is not a Person."_s});
    EXPECT_EQ(dialogs.calls()[0].messageBox.icon, platform::DialogIcon::Critical);
    // ConfirmOptions is not armed here. The refusal has to come before the options dialog is
    // opened, and the only request stays the first load.
    EXPECT_FALSE(form().Profiles->EMSVLPUIFrm->isVisible());
    EXPECT_EQ(server.requests().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, PeopleTreeProfileRefusalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Save") : std::string("EMail"); });

}  // namespace

