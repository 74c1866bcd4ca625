/*
 * Runs one set of scenarios over three record families, so that list windows, record windows and
 * requests behave alike whatever fields a family has. Each table entry supplies factories, the
 * enumeration call and sample data; the fixture offers the sample rows as the enumeration's reply,
 * and OpenList creates, loads and shows the list. The tests then act by key, menu or signal and
 * compare the grid, the message boxes and the requests that reached the server. Modal calls block,
 * so the user's part in them is registered through WhenReady beforehand. A last test sorts the
 * level column on a window of its own, without a server.
 */
#include "SVPL.h"
#include "SVPLs.h"
#include "SVSC.h"
#include "SVSCs.h"
#include "SVSL.h"
#include "SVSLUI.h"
#include "SVSLs.h"
#include "SVSLsUI.h"
#include "SVSessionRights.h"

#include "CommaText.h"
#include "SVCC.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "RequestsSettled.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
// Set as the application's display name and expected again as the title of the message boxes.
const QString kTitle = QStringLiteral("Tutorvale");

// What the scenarios need to know of a family beyond its description.
struct FamilyCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const TSVRecordFamily& (*family)();
    std::function<TSVList*(QWidget*)> newList;
    // Hides that the families' enumeration methods differ in name and arguments. It casts the list
    // down unchecked, so pass only a list made by the same entry's newList. The two flags are show
    // and modal.
    std::function<int(TSVList&, TSVTP*, bool, bool)> enumerate;
    std::function<TSVRecord*(QWidget*)> newRecord;
    // Position 0 is the row's tag, not a cell. From 1 on, positions match the grid's columns,
    // because column 0 there holds the check mark.
    QList<QStringList> rows;     // Enum reply: ID and the cells
    QStringList entered;         // the record's fields as the user types them
    QStringList reply;           // a Get reply / modify reply: the fields without the ID
};

// GoogleTest finds this through the parameter's namespace; without it a failing case would be
// printed as raw bytes.
void PrintTo(const FamilyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only security levels have a second field. The spin box is looked up by its object name, so the
// other families simply skip that step. The text goes into the inner line edit, as typing would
// leave it, without the field being left.
void Type(TSVRecordUIFrm& form, const QStringList& fields)
{
    form.NameTxt->setText(fields.value(0));
    if (auto* level = form.findChild<QSpinBox*>(QStringLiteral("LevelSE")))
        level->findChild<QLineEdit*>()->setText(fields.value(1));
}

// A further entry joins every parameterized test. It needs exactly three rows, since the tests
// index rows 0 to 2 and expect a count of 3, and its reply must repeat the second row, which is
// the one being modified. The typed names start with blanks to show that these are sent unchanged.
const FamilyCase kFamilies[] = {
    {"SecurityLevels", &SLFamily, [](QWidget* o) { return new TSVSLs(o); },
     [](TSVList& l, TSVTP* tp, bool s, bool m) { return static_cast<TSVSLs&>(l).EnumSLs(tp, s, m); },
     [](QWidget* o) { return new TSVSL(o); },
     {{"11", "Public", "10"}, {"12", "Internal", "20"}, {"13", "Secret", "30"}},
     {"  Top", "40"}, {"Internal", "20"}},
    {"SecurityFlags", &SCFamily, [](QWidget* o) { return new TSVSCs(o); },
     [](TSVList& l, TSVTP* tp, bool s, bool m) { return static_cast<TSVSCs&>(l).EnumSCs(tp, "", s, m); },
     [](QWidget* o) { return new TSVSC(o); },
     {{"21", "Legal"}, {"22", "HR"}, {"23", "Board"}},
     {"  Finance"}, {"HR"}},
    {"PhysicalLocations", &PLFamily, [](QWidget* o) { return new TSVPLs(o); },
     [](TSVList& l, TSVTP* tp, bool s, bool m) { return static_cast<TSVPLs&>(l).EnumPLs(tp, s, m); },
     [](QWidget* o) { return new TSVPL(o); },
     {{"31", "Basement"}, {"32", "Archive Room"}, {"33", "Vault"}},
     {"  Shelf 4 "}, {"Archive Room"}},
};

class RecordFamiliesTest : public RecordEditorTest, public ::testing::WithParamInterface<FamilyCase> {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        QApplication::setApplicationDisplayName(kTitle);
        // The base leaves the profile empty, and without this right the create, modify and delete
        // routes do nothing.
        CurrentProfile.Configuration = 1;
        caller.Login.DB = QStringLiteral("Main");
        caller.Login.UN = QStringLiteral("admin");
        // A marker line that must not turn up in the list's own request.
        caller.Server.RequestHeaders = {QStringLiteral("Caller: kept")};
        const FamilyCase& c = GetParam();
        // Stays in force until a test sets another reply, so a list can be loaded more than once.
        server.reply(c.family().MethodEnum, FakeReply::ok(WriteListReply(c.rows)));
    }

    const TSVRecordFamily& family() const { return GetParam().family(); }

    // The family's list, named as the main window names it, loaded and shown modelessly.
    TSVList& OpenList()
    {
        // Overwrites the pointer, so a test that opens a second list has to delete the first one
        // itself.
        list = GetParam().newList(owner.get());
        // The name comes before the registry path, which is built from the owner's and the list's
        // names. Levels, for instance, give "SLs" under "MainFrm".
        list->setObjectName(GetParam().family().X + QStringLiteral("s"));
        list->UI.Settings.RegKeyPath = ApplicationKey(owner->objectName(), list->objectName());
        list->OnComplete = [this](const QString&, const QStringList&) { ++listCompletions; };
        // Comparing with the earlier count lets the method be used twice in one test. The wait is
        // only expected, not asserted, because a fatal assertion cannot stand in a function that
        // returns a value.
        const int before = listCompletions;
        GetParam().enumerate(*list, &caller, true, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return listCompletions > before; }, kWait));
        return *list;
    }

    // Valid only after an enumerate call has created the window.
    TSVListUIFrm& form() { return *list->Form(); }
    TreeGridModel& grid() { return *list->Items()->grid(); }

    // The IDs from top to bottom as displayed, which makes both the order and the number of rows
    // comparable in one step.
    QList<qint64> Tags()
    {
        QList<qint64> tags;
        for (int row = 0; row < grid().rowCount(); ++row)
            tags.append(grid().tag(grid().index(row, 0)));
        return tags;
    }

    // Moves the current row only; check marks are separate and stay as they are.
    void Focus(qint64 tag) { list->Items()->setCurrentIndex(grid().find(tag)); }

    // Null when no such window is visible, so it also tells when the window has closed.
    TSVRecordUIFrm* RecordWindow() { return VisibleWindow<TSVRecordUIFrm>(family().RecordFormName()); }

    TSVList* list = nullptr;
    int listCompletions = 0;
};

TEST_P(RecordFamiliesTest, ListLoadsTheEnumReplyInServerOrderWithTheFamilysRequest)
{
    OpenList();
    const FamilyCase& c = GetParam();
    // Asserted, because the loop below reads three rows.
    ASSERT_EQ(Tags(), (QList<qint64>{c.rows[0][0].toLongLong(), c.rows[1][0].toLongLong(), c.rows[2][0].toLongLong()}));
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = grid().index(row, 0);
        // An unchecked row holds "0" in the check column.
        EXPECT_EQ(grid().cell(index, 0), "0");
        for (int field = 1; field < c.rows[row].size(); ++field)
            EXPECT_EQ(grid().cell(index, field), c.rows[row][field]);
    }
    EXPECT_EQ(form().windowTitle(), family().PluralName);
    // The caption that marks the end of loading; the modal tests wait for it.
    EXPECT_EQ(form().CloseBtn->text(), "&OK");

    const FakeRequest request = server.requestsFor(family().MethodEnum).value(0);
    EXPECT_TRUE(request.postParams().isEmpty());
    // Only the caller's connection is copied, never its header lines.
    EXPECT_FALSE(request.header(u"Caller").has_value());
    // The flags' line goes even when the caller holds no flags.
    EXPECT_EQ(request.header(u"ExistingSCs").has_value(), family().X == u"SC");
    if (family().X == u"SC") {
        // The line is there with an empty value, which differs from no line at all.
        EXPECT_EQ(request.header(u"ExistingSCs"), std::optional<QString>(QString()));
    }
}

TEST_P(RecordFamiliesTest, ReloadReplacesRowsAndClearsChecks)
{
    OpenList();
    // Checked so that the count at the end shows whether the mark went with its row.
    grid().setChecked(grid().index(0, 0), true);
    server.reply(family().MethodEnum, FakeReply::ok(QString(kEmptyListReply)));
    const int before = listCompletions;
    // The same list component is loaded again; a second window is not asked for.
    GetParam().enumerate(*list, &caller, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listCompletions > before; }, kWait));
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(form().CheckedCount(), 0);
}

TEST_P(RecordFamiliesTest, SortingFlipsEachColumnsDirectionAndChecksSortAsNumbers)
{
    OpenList();
    const QList<qint64> serverOrder = Tags();
    // The middle row is checked, so it has to move on either click: up to the top first, down to
    // the end next.
    grid().setChecked(grid().find(serverOrder[1]), true);
    QHeaderView* header = list->Items()->header();
    // The signal is raised directly, which spares finding the header's pixels.
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(Tags().first(), serverOrder[1]) << "checked rows first on the first click";
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(Tags().last(), serverOrder[1]);

    // The two clicks on the check column do not carry over: each column starts with its own first
    // direction.
    Q_EMIT header->sectionClicked(1);  // names: largest first
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << grid().cell(grid().index(row, 0), 1);
    QStringList expected = names;
    // Case is ignored. The levels, for example, come as Secret, Public, Internal.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.toUpper() > b.toUpper(); });
    EXPECT_EQ(names, expected);
}

TEST_P(RecordFamiliesTest, ModalPickerHandsBackCheckedRowsElseTheFocusedRow)
{
    // OpenList would not do, since it opens the window modelessly.
    list = GetParam().newList(owner.get());
    // The step runs inside the modal loop, and only once the caption says that the rows have
    // arrived; before that there would be no row to focus.
    WhenReady([&] { return list->Form() && list->Form()->CloseBtn->text() == u"&OK"; },
              [&] {
                  Focus(GetParam().rows[2][0].toLongLong());
                  list->Form()->CloseBtn->click();
              });
    EXPECT_EQ(GetParam().enumerate(*list, &caller, true, true), mrOk);
    // No row is checked, so the focused one is the choice.
    QList<TSVChosenRow> chosen = ChosenRows(list->Items(), true);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].Tag, GetParam().rows[2][0].toLongLong());
    // Cell 0 is the check mark, so the name is cell 1.
    EXPECT_EQ(chosen[0].Cells.value(1), GetParam().rows[2][1]);

    // Ctrl+A checks all three and the toggle takes the middle one out again. With checks present,
    // those rows are handed back in list order and the focused row no longer counts.
    QTest::keyClick(list->Items(), Qt::Key_A, Qt::ControlModifier);
    grid().toggleChecked(grid().index(1, 0));
    chosen = ChosenRows(list->Items(), true);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].Tag, GetParam().rows[0][0].toLongLong());
    EXPECT_EQ(chosen[1].Tag, GetParam().rows[2][0].toLongLong());
}

TEST_P(RecordFamiliesTest, PickerCancelledWhileLoadingStopsTheRequest)
{
    const FakeGate gate;
    // Held back, so the window is still loading when Escape arrives.
    server.reply(family().MethodEnum, FakeReply::ok(WriteListReply(GetParam().rows)).heldUntil(gate));
    list = GetParam().newList(owner.get());
    int cancelled = 0;
    list->OnCancelled = [&] { ++cancelled; };
    // A completion after the cancel would mean that the request had not been stopped.
    list->OnComplete = [&](const QString&, const QStringList&) { ADD_FAILURE() << "a stopped list completed"; };
    WhenReady([&] { return list->Form() && list->Form()->isVisible(); },
              [&] { QTest::keyClick(list->Items(), Qt::Key_Escape); });
    EXPECT_EQ(GetParam().enumerate(*list, &caller, true, true), mrCancel);
    // Released only after the modal call has returned, to give a late reply the chance to do harm
    // before the checks.
    gate.open();
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(grid().rowCount(), 0);
}

TEST_P(RecordFamiliesTest, EmptyListConfirmedYieldsNoChoice)
{
    server.reply(family().MethodEnum, FakeReply::ok(QString(kEmptyListReply)));
    list = GetParam().newList(owner.get());
    // Shift+Enter confirms the list, while Enter alone opens the focused record for modifying.
    WhenReady([&] { return list->Form() && list->Form()->CloseBtn->text() == u"&OK"; },
              [&] { QTest::keyClick(list->Items(), Qt::Key_Return, Qt::ShiftModifier); });
    // Confirming counts as OK even when there is nothing to choose; a caller has to check for an
    // empty choice itself.
    EXPECT_EQ(GetParam().enumerate(*list, &caller, true, true), mrOk);
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_TRUE(ChosenRows(list->Items(), true).isEmpty());
}

TEST_P(RecordFamiliesTest, CreateSendsTheTypedFieldsAndAddsTheFocusedRow)
{
    OpenList();
    QTest::keyClick(list->Items(), Qt::Key_N, Qt::ControlModifier);
    TSVRecordUIFrm* record = RecordWindow();
    // No wait is needed: the key press has opened the window by the time it returns.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->windowTitle(), "Create " + family().DisplayName);
    EXPECT_EQ(record->OKBtn->text(), "Create");
    EXPECT_FALSE(record->OKBtn->isEnabled());
    // Opening the window for a new record asks the server for nothing.
    EXPECT_TRUE(server.requestsFor(family().MethodCreate).isEmpty());

    const QStringList entered = GetParam().entered;
    // The server answers with the new ID in front and the name trimmed: "  Top" with 40 comes back
    // as 99, Top, 40.
    server.reply(family().MethodCreate, FakeReply::ok(WriteCommaText(QStringList{"99", entered[0].trimmed()} + entered.mid(1))));
    Type(*record, entered);
    ASSERT_TRUE(record->OKBtn->isEnabled());
    record->OKBtn->click();
    // The request is out, so the button can now only close the window, not cancel.
    EXPECT_EQ(record->CancelBtn->text(), "Close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().find(99).isValid(); }, kWait));

    // The name goes as typed, leading blanks and all.
    EXPECT_EQ(server.requestsFor(family().MethodCreate).value(0).postParams(), entered);
    // Only the rows are compared, because the current index may lie in another column.
    EXPECT_EQ(list->Items()->currentIndex().row(), grid().find(99).row());
    EXPECT_EQ(grid().cell(grid().find(99), 0), "0");
    // A successful create closes its window.
    EXPECT_FALSE(record->isVisible());
}

// An empty reply, or one whose ID is none, adds no row and says so; the list stays as it was.
TEST_P(RecordFamiliesTest, ACreateReplyThatNamesNoRecordAddsNoRow)
{
    OpenList();
    const QList<qint64> before = Tags();
    // In turn: nothing at all, an empty ID, a text in the ID's place, and 0, which is a number but
    // no valid ID.
    const QStringList replies{"", ",Name", "Name,1", "0,Name"};
    for (const QString& reply : replies) {
        server.reply(family().MethodCreate, FakeReply::ok(reply));
        // Boxes add up over the loop, so each round waits for one more than it started with.
        const qsizetype shown = dialogs.messageTexts().size();
        QTest::keyClick(list->Items(), Qt::Key_N, Qt::ControlModifier);
        TSVRecordUIFrm* record = RecordWindow();
        ASSERT_NE(record, nullptr);
        Type(*record, GetParam().entered);
        record->OKBtn->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > shown; }, kWait)) << reply.toStdString();
        // Only the ending is compared; the code and ID in front are left open.
        EXPECT_TRUE(dialogs.messageTexts().last().endsWith(":  The reply names no new record.")) << reply.toStdString();
        // The window closes even though no row was added, and it has to be gone before the next
        // round presses Ctrl+N.
        ASSERT_TRUE(QTest::qWaitFor([&] { return RecordWindow() == nullptr; }, kWait));
    }
    EXPECT_EQ(Tags(), before);
}

TEST_P(RecordFamiliesTest, ModifyFetchesTheRecordSendsIDThenFieldsAndUpdatesTheRow)
{
    OpenList();
    const qint64 tag = GetParam().rows[1][0].toLongLong();
    server.reply(family().MethodGet, FakeReply::ok(WriteCommaText(GetParam().reply)));
    Focus(tag);
    QTest::keyClick(list->Items(), Qt::Key_Return);
    TSVRecordUIFrm* record = RecordWindow();
    ASSERT_NE(record, nullptr);
    // Taken from the list's row, so it stands before the record itself has arrived.
    EXPECT_EQ(record->windowTitle(), "Modify '" + GetParam().rows[1][1] + "'");
    // OK stays disabled until the fetched record has filled the fields; typing earlier would be
    // overwritten by the reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return record->OKBtn->isEnabled(); }, kWait));
    EXPECT_EQ(server.requestsFor(family().MethodGet).value(0).postParams(), QStringList{QString::number(tag)});
    EXPECT_EQ(record->NameTxt->text(), GetParam().reply[0]);
    EXPECT_EQ(record->OKBtn->text(), "Modify");

    QStringList changed = GetParam().reply;
    changed[0] = "Renamed";
    // A quote doubled in the reply shows single in the list.
    QStringList replied = changed;
    // Differs from the typed name on purpose: the row must take over the server's version, not the
    // user's.
    replied[0] = "Renamed''s";
    server.reply(family().MethodModify, FakeReply::ok(WriteCommaText(replied)));
    Type(*record, changed);
    record->OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().cell(grid().find(tag), 1) == u"Renamed's"; }, kWait));
    // The ID leads, then the fields as typed.
    EXPECT_EQ(server.requestsFor(family().MethodModify).value(0).postParams(),
              QStringList{QString::number(tag)} + changed);
    // The request's path is the method's number after a slash.
    EXPECT_EQ(server.requestsFor(family().MethodModify).value(0).path, "/" + QByteArray::number(Ord(family().MethodModify)));
    // The row was changed in place, not added a second time.
    EXPECT_EQ(Tags().size(), 3);
    EXPECT_FALSE(record->isVisible());
}

TEST_P(RecordFamiliesTest, DeleteAsksThenRemovesTheFocusedRow)
{
    OpenList();
    const qint64 tag = GetParam().rows[0][0].toLongLong();
    server.reply(family().MethodDelete, FakeReply::ok());
    Focus(tag);
    // Set before the key press, because the question is asked and answered while the key is
    // handled.
    dialogs.answer(platform::Answer::Yes);
    QTest::keyClick(list->Items(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.messageTexts().value(0), "Delete " + family().DisplayName + " '" + GetParam().rows[0][1] + "'?");
    // Checked without a wait: the deletion has run to its end by the time the key press returns.
    EXPECT_FALSE(grid().find(tag).isValid());
    EXPECT_EQ(server.requestsFor(family().MethodDelete).value(0).postParams(), QStringList{QString::number(tag)});
}

TEST_P(RecordFamiliesTest, DeleteAnsweredNoSendsNothing)
{
    OpenList();
    Focus(GetParam().rows[0][0].toLongLong());
    dialogs.answer(platform::Answer::No);
    QTest::keyClick(list->Items(), Qt::Key_Delete);
    // Declining leaves no trace: no request and no missing row.
    EXPECT_TRUE(server.requestsFor(family().MethodDelete).isEmpty());
    EXPECT_EQ(grid().rowCount(), 3);
}

// Checked rows are deleted one after the other, each with its own record window, from the last row
// upwards. Here the third goes through, the second is closed by the user while its answer is held,
// and the first is therefore not requested at all.
TEST_P(RecordFamiliesTest, MultiDeleteWalksBottomUpAndStopsWhenAWindowIsClosed)
{
    OpenList();
    const qint64 first = GetParam().rows[0][0].toLongLong();
    const qint64 second = GetParam().rows[1][0].toLongLong();
    const qint64 third = GetParam().rows[2][0].toLongLong();
    const FakeGate closed;
    // The reply depends on the record asked for. The captured gate is a copy, yet opening the one
    // below releases the held reply.
    server.respond(family().MethodDelete, [second, closed](const FakeRequest& request) {
        // The second record window is closed by the user before the server answers.
        if (request.postParams().value(0) == QString::number(second))
            return FakeReply::ok().heldUntil(closed);
        return FakeReply::ok();
    });
    QTest::keyClick(list->Items(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(form().CheckedCount(), 3);
    dialogs.answer(platform::Answer::Yes);
    // Two requests and a visible window mean that the third record is done and the second one is
    // waiting.
    WhenReady([&] { return server.requestsFor(family().MethodDelete).size() == 2 && RecordWindow(); },
              [&] {
                  // Cancel has to come before the gate opens, or the answer could close the window
                  // first and the walk would go on.
                  RecordWindow()->CancelBtn->click();
                  closed.open();
              });
    // Returns only when the walk has ended, so the steps registered above run during this call.
    QTest::keyClick(list->Items(), Qt::Key_Delete);

    EXPECT_EQ(dialogs.messageTexts().value(0),
              "Delete Selected " + family().DisplayName + "s (3 Selected Items)");
    QStringList deleted;
    for (const FakeRequest& request : server.requestsFor(family().MethodDelete))
        deleted << request.postParams().value(0);
    EXPECT_EQ(deleted, (QStringList{QString::number(third), QString::number(second)}));
    // The closed window's deletion still ends and still reaches the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid().find(second).isValid(); }, kWait));
    // The first row is still listed and still checked, so the user can try again.
    EXPECT_EQ(Tags(), QList<qint64>{first});
    EXPECT_EQ(form().CheckedCount(), 1);
}

TEST_P(RecordFamiliesTest, FailedRequestsShowCodeIDAndText)
{
    server.reply(family().MethodEnum, FakeReply::status("HTTP/1.1 500 Server Error").body("broken"));
    list = GetParam().newList(owner.get());
    QString statusText;
    int statusCode = 0;
    list->OnFailure = [&](const QString& text, int code) {
        // Kept for comparison, since the box has to show the same code and text as the event.
        statusText = text;
        statusCode = code;
    };
    GetParam().enumerate(*list, &caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusCode != 0; }, kWait));
    // A list request has no record ID, so -1 stands in its place.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::number(statusCode) + " (-1):  " + statusText});
    const platform::MessageBoxRequest& box = dialogs.calls().value(0).messageBox;
    EXPECT_EQ(box.title, kTitle);
    EXPECT_TRUE(box.topMost);
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    // A failed load also ends the loading state, so the window can be left through its button.
    EXPECT_EQ(list->Form()->CloseBtn->text(), "&OK");
    EXPECT_TRUE(list->Form()->CloseBtn->isDefault());

    // A record request names the record's ID.
    server.reply(family().MethodGet, FakeReply::status("HTTP/1.1 500 Server Error"));
    std::unique_ptr<TSVRecord> record(GetParam().newRecord(owner.get()));
    int failedID = 0;
    TSVAction failedAction = TSVAction::ActionGetFile;
    record->OnFailure = [&](const QString& text, int code, int id, TSVAction action) {
        statusText = text;
        statusCode = code;
        failedID = id;
        failedAction = action;
    };
    // Called through the base class, hidden and without a modal loop; the box appears all the
    // same.
    record->Get("42", &caller, false, false);
    // Waits for the ID, because the code is still set from the list's failure above.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failedID != 0; }, kWait));
    EXPECT_EQ(failedID, 42);
    EXPECT_EQ(failedAction, TSVAction::ActionView);
    EXPECT_EQ(dialogs.messageTexts().value(1), QString::number(statusCode) + " (42):  " + statusText);
}

TEST_P(RecordFamiliesTest, WithoutTheConfigurationRightNoRouteChangesRecords)
{
    // Taken away before the list opens, so it holds for every step that follows.
    CurrentProfile.Configuration = 0;
    OpenList();
    Focus(GetParam().rows[0][0].toLongLong());
    // The keys come first, then the menu's handlers called directly, then a double click, so a
    // check in just one of the routes would not be enough.
    QTest::keyClick(list->Items(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(list->Items(), Qt::Key_Return);
    QTest::keyClick(list->Items(), Qt::Key_Delete);
    form().ModifyClick();
    form().CreateClick();
    form().DeleteClick();
    // Column 1, the name, since column 0 holds the check mark.
    const QRect cell = list->Items()->visualRect(grid().index(0, 1));
    QTest::mouseDClick(list->Items()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(RecordWindow(), nullptr);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // Only the enumeration that loaded the list.
    EXPECT_EQ(server.requests().size(), 1);

    // Items that change records disappear, while those that only affect the view remain.
    form().UpdatePopup();
    EXPECT_FALSE(form().PUMCreate->isVisible());
    EXPECT_FALSE(form().PUMModify->isVisible());
    EXPECT_FALSE(form().PUMDelete->isVisible());
    EXPECT_TRUE(form().PUMSelectAll->isVisible());
    EXPECT_TRUE(form().PUMCustomizeColumns->isVisible());
}

TEST_P(RecordFamiliesTest, PopupCaptionsFollowFocusAndChecks)
{
    OpenList();
    const QString& name = family().DisplayName;
    // With nothing checked, the captions name the focused row.
    Focus(GetParam().rows[1][0].toLongLong());
    form().UpdatePopup();
    EXPECT_EQ(form().PUMCreate->objectName(), "PUMCreate" + family().MenuKey());
    EXPECT_EQ(form().PUMCreate->text(), "&Create " + name + " (Ctrl+N)");
    EXPECT_EQ(form().PUMModify->text(), "&Modify " + name + " '" + GetParam().rows[1][1] + "' (Enter)");
    EXPECT_EQ(form().PUMDelete->text(), "&Delete " + name + " '" + GetParam().rows[1][1] + "' (Del)");
    // Space checks the focused row. From then on the caption gives a count, even for a single row,
    // and no longer the name.
    QTest::keyClick(list->Items(), Qt::Key_Space);
    form().UpdatePopup();
    EXPECT_EQ(form().PUMDelete->text(), "&Delete 1 Selected " + name + " (Del)");
    // Inverting turns one checked row of three into two, which also brings the plural.
    QTest::keyClick(list->Items(), Qt::Key_I, Qt::ControlModifier);
    form().UpdatePopup();
    EXPECT_EQ(form().PUMDelete->text(), "&Delete 2 Selected " + name + "s (Del)");
}

TEST_P(RecordFamiliesTest, ListFormShowsTheCheckHeaderGridAndMenuImages)
{
    OpenList();
    TreeGridView* tree = list->Items();
    // Section 0 is the check column, which shows a picture instead of a text.
    const QVariant header = tree->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole);
    ASSERT_TRUE(header.canConvert<QIcon>());
    EXPECT_EQ(header.value<QIcon>().pixmap(16, 16).toImage(), tree->images().at(0).toImage())
        << "the check column's header shows the cells' check mark";
    EXPECT_TRUE(tree->model()->headerData(0, Qt::Horizontal).toString().isEmpty());
    EXPECT_EQ(tree->sizeHintForRow(0), 17);
    EXPECT_TRUE(tree->uniformRowHeights());
    EXPECT_TRUE(tree->gridLines());
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_EQ(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    // A selected row keeps its colour when the window loses the focus.
    EXPECT_EQ(tree->palette().color(QPalette::Inactive, QPalette::Highlight),
              tree->palette().color(QPalette::Active, QPalette::Highlight));

    // Select and deselect reuse the grid's checked and unchecked pictures.
    EXPECT_EQ(form().PUMSelectAll->icon().pixmap(16, 16).toImage(), tree->images().at(0).toImage());
    EXPECT_EQ(form().PUMDeselectAll->icon().pixmap(16, 16).toImage(), tree->images().at(1).toImage());
    // Without this the comparisons above would also hold if both pictures were the same.
    EXPECT_NE(tree->images().at(0).toImage(), tree->images().at(1).toImage());
    for (QAction* item : {form().PUMCreate, form().PUMModify, form().PUMDelete})
        EXPECT_FALSE(item->icon().isNull()) << item->objectName().toStdString();
    EXPECT_TRUE(form().PUMInvertSelection->icon().isNull());
}

TEST_P(RecordFamiliesTest, ColumnsAndPlacementComeBackFromTheRegistry)
{
    // Must equal the key OpenList builds, or the values below would not be found.
    const QString key = ApplicationKey("MainFrm", family().X + "s");
    for (const auto& [name, value] : {std::pair{"WS", "0"}, {"L", "40"}, {"T", "50"}, {"W", "500"}, {"H", "400"}})
        ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key, name, value));
    OpenList();
    EXPECT_EQ(form().frameGeometry().topLeft(), QPoint(40, 50));
    EXPECT_EQ(form().frameGeometry().size(), QSize(500, 400));

    TreeGridView* tree = list->Items();
    // The name column is hidden and the check column moved to second place, so that visibility and
    // order are both tested.
    tree->setColumnVisible(1, false);
    // moveSection counts by visual position, hence the conversion of the logical column.
    tree->header()->moveSection(tree->header()->visualIndex(0), 1);
    form().close();
    // Closing writes the visibility to the subkey V, one value per column with its number as the
    // name.
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "1"), "0");

    // Deleted so that the second list has only the registry to take its columns from.
    delete list;
    OpenList();
    EXPECT_FALSE(list->Items()->isColumnVisible(1));
    EXPECT_EQ(list->Items()->header()->visualIndex(0), 1);
}

TEST_P(RecordFamiliesTest, WithoutImplicitOverrideColumnsComeBackButNotThePlacement)
{
    const QString key = ApplicationKey("MainFrm", family().X + "s");
    for (const auto& [name, value] : {std::pair{"WS", "0"}, {"L", "40"}, {"T", "50"}})
        ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key, name, value));
    // Column 1 is stored as hidden, which has to take effect although the placement is ignored.
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "1", "0"));
    // Set up by hand, because the override must be off before the window is shown, and OpenList
    // shows it at once.
    list = GetParam().newList(owner.get());
    list->setObjectName(family().X + "s");
    list->UI.Settings.RegKeyPath = key;
    list->UI.Settings.ImplicitOverrideUI = false;
    // The reply is not awaited: columns and placement are settled when the call returns.
    GetParam().enumerate(*list, &caller, true, false);
    EXPECT_FALSE(list->Items()->isColumnVisible(1));
    EXPECT_NE(form().frameGeometry().topLeft(), QPoint(40, 50));
    form().move(10, 10);
    form().close();
    // Neither the move nor the closing touched the stored value; a write would have left 10.
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, "L"), "40");
}

TEST_P(RecordFamiliesTest, RepliesForRowsNoLongerListedChangeNothing)
{
    OpenList();
    // Record events are passed in directly. A modify or delete for an ID that is not listed must
    // neither add nor remove a row, and a view of a listed record must not overwrite its cells
    // with the empty text.
    form().RecordChanged("Gone,1", {}, 999, TSVAction::ActionModify);
    form().RecordChanged("", {}, 999, TSVAction::ActionDelete);
    form().RecordChanged("", {}, GetParam().rows[0][0].toInt(), TSVAction::ActionView);
    EXPECT_EQ(grid().rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid().cell(grid().index(row, 0), 1), GetParam().rows[row][1]);
}

TEST_P(RecordFamiliesTest, CustomizeColumnsKeepsItsPlacementUnderTheListFormsName)
{
    OpenList();
    // Registered first, because the trigger opens a dialog that blocks until it is accepted.
    WhenReady([] { return VisibleWindow("SVCCUIFrm") != nullptr; },
              [] { static_cast<QDialog*>(VisibleWindow("SVCCUIFrm"))->accept(); });
    form().PUMCustomizeColumns->trigger();
    // Built from the list form's own name, not from the key under which the list keeps its
    // placement.
    EXPECT_EQ(form().CC->UI.Settings.RegKeyPath, ApplicationKey(family().ListFormName(), "CC"));
}

// Names the cases after the families instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Families, RecordFamiliesTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// The list window keeps its placement in the settings: the test's own.
class SecurityLevelList : public StavlinTest {};

// Levels sort as numbers: a blank counts as 0 and a value that is no number stays where it is.
TEST_F(SecurityLevelList, LevelColumnSortsAsNumbers)
{
    QApplication::setApplicationDisplayName(kTitle);
    // Used without a list component, so the rows are added by hand below.
    TSVSLsUIFrm form;
    TreeGridModel& grid = *form.FTV->grid();
    const QList<QStringList> rows = {{"1", "A", "9"}, {"2", "B", ""}, {"3", "C", "10"}, {"4", "D", "2"}};
    for (const QStringList& row : rows)
        grid.addRow({}, row[0].toLongLong(), {"0", row[1], row[2]});
    // The first click puts the largest first: 10, 9, 2 and then the blank as 0. Compared as text,
    // 9 would come before 10.
    Q_EMIT form.FTV->header()->sectionClicked(2);
    QStringList levels;
    for (int row = 0; row < grid.rowCount(); ++row)
        levels << grid.cell(grid.index(row, 0), 2);
    EXPECT_EQ(levels, (QStringList{"10", "9", "2", ""}));
}

}  // namespace
