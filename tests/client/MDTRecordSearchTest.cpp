/*
 * Runs the student record search, the records list and the record entry against a fake HTTP
 * server, checking the requests they send and what their windows then show. The base fixture wires
 * the three components to a caller's connection. Its helpers wait for a request to reach the
 * server or for the list to settle, because replies arrive through the event loop. The list
 * fixture adds helpers to focus rows, check them and send a request. Dialog answers, and steps
 * that act inside a modal window, are queued before the call that opens the window, since that
 * call does not return until the window closes.
 */
#include "MDTPicker.h"
#include "MDTRecordSearch.h"
#include "SVGuest.h"
#include "SVGuestUI.h"
#include "SVMDTCI.h"
#include "SVMDTCIUI.h"
#include "SVMDTQuery.h"
#include "SVMDTQueryUI.h"
#include "SVMDTRecs.h"
#include "SVMDTRecsUI.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "MainFrmFixture.h"
#include "ModalWindows.h"
#include "RequestsSettled.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVLUSPickers.h"
#include "SVTKWRegistry.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SampleMDTRecords.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Upper limit in milliseconds for each wait. The waits end as soon as their condition holds, so a
// passing run does not spend this time.
constexpr auto kWait = 20000;

// Encodes a search form reply as comma text inside comma text. Each field, such as {"11", "Name",
// "0"}, is written as one line first, and the lines are then written as a list, so that the commas
// within a field do not split it in the outer list.
QString Form(const QList<QStringList>& Fields)
{
    QStringList lines;
    for (const QStringList& field : Fields)
        lines.append(WriteCommaText(field));
    return WriteCommaText(lines);
}

// The search, the records list and the record entry as the main window wires them.
class MDTRecordSearchTest : public mainfrmtest::MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        CurrentProfile.MDTName = QStringLiteral("Student");
        CurrentProfile.CreateMDT = CurrentProfile.ModifyMDT = CurrentProfile.DeleteMDT = true;
        CurrentProfile.ModifyRecord = true;
        ServeSampleMDTRecords(server);

        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Login = {QStringLiteral("Records"), QStringLiteral("ann"), QStringLiteral("secret"), true};
        caller.UserAgent = QStringLiteral("Caller Agent");
        // A header of the caller's own. Several tests expect no caller header lines on the
        // request, which means something only because there is one here that could have leaked
        // through.
        caller.Server.RequestHeaders = {QStringLiteral("Caller: own")};

        owner = std::make_unique<QWidget>();
        query = new TSVMDTQuery(owner.get());
        records = new TSVMDTRecs(owner.get());
        entry = new TSVMDTCI(owner.get());
        // Sets the QObject parent explicitly, so that the owner deletes these three whatever their
        // constructors do with the widget they are given.
        for (QObject* component : std::initializer_list<QObject*>{query, records, entry})
            component->setParent(owner.get());
        // The links below carry the flow: the search hands its result to the list, and the list
        // opens the entry for creating and modifying. The three share one record type name, which
        // also shows in window titles and messages.
        query->MDTName = records->MDTName = entry->MDTName = QStringLiteral("Student");
        query->MDTRecs = records;
        records->MDTCI = entry;
        query->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\MDTQuery");
        records->UI.Settings.RegKeyPath = kRecordsKey;
        // Gives the list a connection of its own. The list tests mostly call the list directly and
        // never pass it the caller.
        CopyConnection(caller, *records->TP);
    }

    // Deletes the components while the server and the caller they refer to still exist, and before
    // the base fixture takes down its part. The raw pointers to the components dangle from here
    // on.
    void TearDown() override
    {
        owner.reset();
        MainFrmTest::TearDown();
    }

    // Returns the Count-th request of this method since the test began, not since the call. The
    // assertion sits in a lambda because ASSERT macros return without a value, which a function
    // with a result cannot do. After a timeout the failure is recorded, but the function still
    // goes on and returns a default request.
    FakeRequest waitFor(TKWMethod Method, qsizetype Count = 1)
    {
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() >= Count; }, kWait)); }();
        return server.requestsFor(Method).value(Count - 1);
    }

    // Shows the search modeless and waits for its fields.
    TSVMDTQueryUIFrm& openSearch()
    {
        // Counted before showing, so that a second opening in the same test waits for its own
        // request instead of being satisfied by the first one.
        const qsizetype before = server.requestsFor(TKWMethod::MethodGetMDTSF).size();
        query->Show(&caller, false);
        waitFor(TKWMethod::MethodGetMDTSF, before + 1);
        TSVMDTQueryUIFrm& form = *query->Form();
        // The Search button is enabled once the fields are built. A test whose form request fails
        // must not use this helper, as the button stays disabled and the wait would run out.
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return form.SearchBtn->isEnabled(); }, kWait)); }();
        return form;
    }

    TSVMDTRecsUIFrm& list() { return *records->Form(); }
    TreeGridModel& grid() { return *records->Items->grid(); }

    // Waits until the list shows the reply to the request just sent.
    void waitForIdleList()
    {
        // This text also matches a reply that is already on show. For a second request in the same
        // test, use sentAndShown, which clears the label first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list().StatusLbl->text().contains("Returned in"); }, kWait));
    }

    // Reads the stored cell text of the rows in their present order. Column 0 is the check state,
    // column 1 the record ID, and the field columns start at 2.
    QStringList column(int Column)
    {
        QStringList cells;
        for (int row = 0; row < grid().rowCount(); ++row)
            cells.append(grid().cell(grid().index(row, 0), Column));
        return cells;
    }

    QStringList captions()
    {
        QStringList names;
        for (int c = 0; c < grid().columnCount(); ++c)
            names.append(grid().columnCaption(c));
        return names;
    }

    // One constant for the fixture and the tests, as the layout test reads the registry under the
    // same key the list writes to.
    static inline const QString kRecordsKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\MDTRecs");

    FakeServer server;
    TSVTP caller;
    // Owns the three components below, which are therefore plain pointers.
    std::unique_ptr<QWidget> owner;
    TSVMDTQuery* query = nullptr;
    TSVMDTRecs* records = nullptr;
    TSVMDTCI* entry = nullptr;
};

// ---- The search form ----

TEST_F(MDTRecordSearchTest, TheSearchFormIsBuiltFromTheReplyOneControlPerKnownKind)
{
    // Each field is an ID, a caption and a kind. Kind 5 is the one the form does not know, and the
    // two fields of kind 0 show that control names are numbered within their kind: Txt1 and Txt2.
    server.reply(TKWMethod::MethodGetMDTSF,
                 FakeReply::ok(Form({{"11", "Name", "0"}, {"12", "Credits", "1"}, {"13", "Enrolled", "2"},
                                     {"14", "Mystery", "5"}, {"15", "Active", "3"}, {"16", "Status", "4"},
                                     {"17", "Nickname", "0"}})));
    TSVMDTQueryUIFrm& form = openSearch();

    // Asking for the form is a plain request: the caller's own header line must not travel with
    // it.
    const FakeRequest sent = server.requestsFor(TKWMethod::MethodGetMDTSF).value(0);
    EXPECT_TRUE(sent.postParams().isEmpty());
    EXPECT_TRUE(sent.callerHeaderLines().isEmpty());
    EXPECT_EQ(form.windowTitle(), "Student Record Search");
    EXPECT_TRUE(form.SB->isVisible());
    EXPECT_EQ(form.StatusLbl->text(), "Idle...");

    struct Expected {
        const char* name;
        int id;
        const char* caption;
        // Worked through: Enrolled starts at 90 and takes 40 + 21, so the unknown Mystery has the
        // band at 151. It stays empty, and Active follows at 191.
        int top;
    };
    // 40 pixels a line from 10; the date range takes 21 more, the unknown kind an empty band.
    const Expected expected[] = {{"Txt1", 11, "Name", 10},    {"Int1", 12, "Credits", 50}, {"DTP1", 13, "Enrolled", 90},
                                 {"Bool1", 15, "Active", 191}, {"UDFLUS1", 16, "Status", 231}, {"Txt2", 17, "Nickname", 271}};
    for (const Expected& field : expected) {
        SCOPED_TRACE(field.name);
        auto* control = form.SB->widget()->findChild<TSVFieldControl*>(field.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->ID, field.id);
        EXPECT_EQ(control->Caption(), field.caption);
        EXPECT_EQ(control->y(), field.top);
        EXPECT_EQ(control->x(), 15);
    }
    EXPECT_EQ(form.TxtFields.size(), 2);
    EXPECT_EQ(form.UDFLUSFields.value(0)->Style(), TKWSVLUSStyle::LUSStyleUDFLUS);
    // The lookup shares the form's connection object rather than holding a copy.
    EXPECT_EQ(form.UDFLUSFields.value(0)->TP, form.TP);
    // Seven fields came in the reply and six controls exist, so the unknown kind made none, not
    // even an unnamed one.
    EXPECT_EQ(form.SB->widget()->findChildren<TSVFieldControl*>().size(), 6);

    // Shown again, the form is asked for again and built anew.
    form.hide();
    server.reply(TKWMethod::MethodGetMDTSF, FakeReply::ok(Form({{"21", "Number", "0"}})));
    TSVMDTQueryUIFrm& again = openSearch();
    // Waits for the new field's ID, because an enabled Search button alone does not tell the new
    // fields from those of the first showing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.TxtFields.size() == 1 && again.TxtFields.value(0)->ID == 21; }, kWait));
    EXPECT_EQ(again.SB->widget()->findChildren<TSVFieldControl*>().size(), 1);
}

TEST_F(MDTRecordSearchTest, AFailedSearchFormLeavesOnlyCancel)
{
    server.reply(TKWMethod::MethodGetMDTSF, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    // Shown directly instead of through openSearch, which would wait for a Search button that
    // never becomes enabled here. The message box is the sign that the failure has been handled.
    query->Show(&caller, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait));

    const platform::MessageBoxRequest box = dialogs.calls().value(0).messageBox;
    EXPECT_TRUE(box.text.startsWith("499 (")) << qPrintable(box.text);
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_TRUE(box.topMost);
    EXPECT_FALSE(query->Form()->SB->isVisible());
    EXPECT_FALSE(query->Form()->SearchBtn->isEnabled());
}

// ---- Searching ----

TEST_F(MDTRecordSearchTest, SearchSendsOneCriterionPerFilledFieldKindByKindAndShowsTheRecords)
{
    TSVMDTQueryUIFrm& form = openSearch();
    // The sample's form: Name, Student Number (text), Credits, Enrolled, Active, Status.
    form.TxtFields.value(0)->SetText(QStringLiteral(" Ada "));
    // An empty number field is no criterion: the expected parameters have no block for it, nor for
    // the untouched student number.
    form.IntFields.value(0)->SetText(QString());
    // Only the start of the range is filled. The block sent repeats it as the end, "1/15/2024
    // 1/15/2024", so one date searches that single day.
    form.DTPFields.value(0)->SetText(QStringLiteral("1/15/2024"));
    form.UDFLUSFields.value(0)->SetText(QStringLiteral("Open"));
    // What a view of the list left on its component must not narrow a search by the fields.
    records->TP->Server.RequestHeaders = {QStringLiteral("Unlinked: 1")};
    form.SearchBtn->click();

    const FakeRequest sent = waitFor(TKWMethod::MethodGetMDTRecords);
    // Blocks follow the order of the kinds: text, date range, yes/no, lookup. The spaces around
    // the name are kept, and the yes/no field sends "0" although nothing touched it.
    EXPECT_EQ(sent.postParams(), (QStringList{FieldBlock(201, kBlockText, " Ada "),
                                              FieldBlock(204, kBlockDateRange, "1/15/2024 1/15/2024"),
                                              FieldBlock(205, kBlockYesNo, "0"), FieldBlock(206, kBlockLookup, "Open")}));
    EXPECT_TRUE(sent.callerHeaderLines().isEmpty()) << qPrintable(sent.callerHeaderLines().join(" | "));
    // The user agent and the login show that the search went out with the caller's connection,
    // while the caller's extra header stayed behind.
    EXPECT_EQ(sent.header(u"User-Agent"), "Caller Agent");
    EXPECT_EQ(sent.basicUserName(), "ann");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(list().windowTitle(), "Student Records");
    waitForIdleList();
    // Only the Ada Byron enrolled on that day and open.
    EXPECT_EQ(column(1), QStringList{"1004"});
    // The typed name joins the field's history.
    EXPECT_TRUE(form.TxtFields.value(0)->findChild<QComboBox*>()->findText(" Ada ") >= 0);
}

TEST_F(MDTRecordSearchTest, SearchWithoutAnyCriterionSaysSoAndSendsNothing)
{
    // The sample's form would not do here: its yes/no field sends a block even when left alone, so
    // a search with it has a criterion. This reply gives a form without fields.
    server.reply(TKWMethod::MethodGetMDTSF, FakeReply::ok(QString()));
    TSVMDTQueryUIFrm& form = openSearch();
    EXPECT_TRUE(form.SB->widget()->findChildren<TSVFieldControl*>().isEmpty());
    form.SearchBtn->click();

    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().value(0).messageBox.text, "Please provide at least one search parameter.");
    EXPECT_EQ(dialogs.calls().value(0).messageBox.icon, platform::DialogIcon::Information);
    EXPECT_TRUE(form.isVisible());
    // Lets outstanding requests arrive first. Without this, the check that nothing was sent could
    // pass simply by looking too early.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetMDTRecords).isEmpty());
}

struct RefusedFieldCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const RefusedFieldCase& c, std::ostream* os) { *os << c.name; }
    const char* number;
    const char* from;
    const char* to;
};

class MDTRefusedFieldTest : public MDTRecordSearchTest, public ::testing::WithParamInterface<RefusedFieldCase> {};

// A field its own check refuses stops the search there: nothing is sent, the window stays.
TEST_P(MDTRefusedFieldTest, StopsTheSearch)
{
    TSVMDTQueryUIFrm& form = openSearch();
    form.TxtFields.value(0)->SetText(QStringLiteral("Grace"));
    // Each case breaks one field and leaves the others empty. In the date case the empty number
    // passes its check, so the search gets as far as the range that has an end but no start.
    form.IntFields.value(0)->SetText(QString::fromLatin1(GetParam().number));
    form.DTPFields.value(0)->SetText(QString::fromLatin1(GetParam().from));
    form.DTPFields.value(0)->SetText2(QString::fromLatin1(GetParam().to));
    form.SearchBtn->click();

    EXPECT_FALSE(dialogs.calls().isEmpty());
    EXPECT_TRUE(form.isVisible());
    // As above, absence is checked only after the traffic has settled.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetMDTRecords).isEmpty());
    // Text fields come first: the name is in its history already.
    EXPECT_TRUE(form.TxtFields.value(0)->findChild<QComboBox*>()->findText("Grace") >= 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, MDTRefusedFieldTest,
                         ::testing::Values(RefusedFieldCase{"NumberThatIsNoNumber", "twelve", "", ""},
                                           RefusedFieldCase{"DateRangeWithOnlyItsEnd", "", "", "1/1/2024"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MDTRecordSearchTest, WithoutShowRecsAModalSearchEndsWithOKAndCancelWithCancel)
{
    query->ShowRecs = false;
    // Queued before the modal Show below, which blocks until the form closes. The form may not
    // exist yet when the condition is first tried, hence the null check.
    WhenReady([&] { return query->Form() && query->Form()->SearchBtn->isEnabled(); },
              [&] {
                  query->Form()->TxtFields.value(1)->SetText(QStringLiteral("S-1006"));
                  query->Form()->SearchBtn->click();
              });
    EXPECT_EQ(query->Show(&caller, true), mrOk);
    EXPECT_FALSE(query->Form()->isVisible());
    // The request still goes out and the search still ends with OK; ShowRecs decides whether the
    // list window appears.
    EXPECT_FALSE(list().isVisible());
    EXPECT_EQ(waitFor(TKWMethod::MethodGetMDTRecords).postParams().value(0), FieldBlock(202, kBlockText, "S-1006"));

    // The form of the first run still exists, hidden, so this condition also asks for visibility.
    // Otherwise Cancel could be clicked on the closed window before the second Show has opened it.
    WhenReady([&] { return query->Form()->isVisible() && query->Form()->SearchBtn->isEnabled(); },
              [&] { query->Form()->CancelBtn->click(); });
    EXPECT_EQ(query->Show(&caller, true), mrCancel);
}

// ---- The records list ----

class MDTRecordsListTest : public MDTRecordSearchTest {
protected:
    // The list shown modeless with every student of the sample.
    void showAll()
    {
        records->Show(query, false, false, false);
        // Asks without any criterion and shows whatever the server answers. Tests that set their
        // own reply before calling this get that reply in the list, not the sample's students.
        list().ViewAllBtnClick();
        waitForIdleList();
    }

    void focus(const QString& ID)
    {
        // Finds the row by the ID in column 1. An ID that is not in the list leaves the focus
        // where it was, without a failure.
        for (int row = 0; row < grid().rowCount(); ++row) {
            if (grid().cell(grid().index(row, 0), 1) == ID)
                records->Items->setCurrentIndex(grid().index(row, 1));
        }
    }

    void check(const QStringList& IDs)
    {
        // Adds checks and removes none, so earlier checks stay. IDs the list does not hold are
        // passed over silently.
        for (int row = 0; row < grid().rowCount(); ++row) {
            const QModelIndex index = grid().index(row, 0);
            if (IDs.contains(grid().cell(index, 1)))
                grid().setChecked(index, true);
        }
    }

    // Sends what the test sets up and waits until the list shows the reply.
    FakeRequest sentAndShown(TKWMethod Method, const std::function<void()>& Send)
    {
        // The count must be taken before Send runs, as Send may already have delivered the request
        // when it returns.
        const qsizetype before = server.requestsFor(Method).size();
        // Clears the text of the previous reply, which the waits below would otherwise take for
        // the new one.
        list().StatusLbl->clear();
        Send();
        const FakeRequest sent = waitFor(Method, before + 1);
        // Two waits in this order: the label just cleared does not contain "Waiting" either, so
        // the second wait alone would end before the request had set any status.
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return list().StatusLbl->text() != QString(); }, kWait)); }();
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return !list().StatusLbl->text().contains("Waiting"); }, kWait)); }();
        return sent;
    }
};

TEST_F(MDTRecordsListTest, ARecordsReplyNamesTheColumnsAndFillsTheRows)
{
    // Before any list is shown the display column is 1, the ID. With the sample's columns it moves
    // to 2, the name, with the student number at 3 as the second.
    EXPECT_EQ(records->GetDisplayUDFCol(), 1);
    showAll();

    EXPECT_EQ(captions(), (QStringList{"", "ID", "Name", "Student Number", "Status", "Credits", "Enrolled", "Active"}));
    EXPECT_EQ(column(1), (QStringList{"1001", "1002", "1003", "1004", "1005", "1006", "1007"}));
    // Seven copies of "0": the first cell of a row is its check state, and a fresh list has
    // nothing checked.
    EXPECT_EQ(column(0), QStringList(7, "0"));
    // find takes a record ID and returns the row's index, so the expectation does not depend on
    // the order of the rows.
    EXPECT_EQ(grid().row(grid().find(1002)).cells.value(2), "Carl Gauss");
    // A guest's record is marked: drawn bold and black.
    TreeGridCellStyle marked = grid().cellStyle(grid().index(grid().find(1002).row(), 2));
    TreeGridCellStyle plain = grid().cellStyle(grid().index(grid().find(1001).row(), 2));
    EXPECT_TRUE(marked.bold);
    EXPECT_EQ(marked.foreground, QColor(Qt::black));
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.foreground, QColor(Qt::blue));
    EXPECT_EQ(list().StatusLbl->text(), "7 Results Returned in 0.125s");
    EXPECT_EQ(records->GetDisplayUDFCol(), 2);
    EXPECT_EQ(records->GetDisplayUDF2Col(), 3);
    EXPECT_FALSE(list().DupesView);

    // Another configuration replaces every field column; a reply without records empties the list.
    const QString other = WriteCommaText({WriteCommaText({"2", "Born"})});
    // The first item of the reply is the column configuration, each column a kind and a caption.
    // The last item is the time taken, so "0.5" shows as "0.500s" in the status line.
    server.reply(TKWMethod::MethodGetMDTRecords, FakeReply::ok(WriteCommaText({other, "0", "-1", "0.5"})));
    sentAndShown(TKWMethod::MethodGetMDTRecords, [&] { list().ViewAllBtnClick(); });
    EXPECT_EQ(captions(), (QStringList{"", "ID", "Born"}));
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(list().StatusLbl->text(), "0 Results Returned in 0.500s");
    // Born stands at column 2 but is not taken for display: the first display column falls back to
    // 1, the ID, and the second to 0.
    EXPECT_EQ(records->GetDisplayUDFCol(), 1);
    EXPECT_EQ(records->GetDisplayUDF2Col(), 0);
}

// A first list sizes the columns to the values, not to their captions: "Emmy Noether" shows whole.
TEST_F(MDTRecordsListTest, TheFirstListsColumnsAreAsWideAsTheirWidestValue)
{
    showAll();

    const QFontMetrics metrics(records->Items->font());
    // Starts at 1 because column 0 holds the check state rather than a value to read.
    for (int column = 1; column < grid().columnCount(); ++column) {
        int widest = 0;
        // Measured in the list's own font, as another font would give other widths. The comparison
        // below allows a wider column, so margins do not matter.
        for (int row = 0; row < grid().rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(grid().index(row, column).data().toString()));
        EXPECT_GE(records->Items->columnWidth(column), widest) << captions().value(column).toStdString();
    }
}

// One view of the list: the menu action's object name, the exact header lines it must send, the
// status text before its waiting suffix, and the IDs it must show.
struct ViewCase {
    const char* name;
    const char* item;
    QStringList headers;
    const char* status;
    QStringList ids;
};

// Must stay in the same namespace as ViewCase, or GoogleTest's lookup does not find it and prints
// the bytes of the struct.
void PrintTo(const ViewCase& Case, std::ostream* Out)
{
    *Out << Case.name;
}

class MDTViewTest : public MDTRecordsListTest, public ::testing::WithParamInterface<ViewCase> {};

// Each view asks with its one header line and no parameters, whatever the request before left;
// Refresh asks the same again.
TEST_P(MDTViewTest, AsksWithItsHeaderAndRefreshRepeatsIt)
{
    const ViewCase& view = GetParam();
    records->Show(query, false, false, false);
    // Plants parameters and a header from an imagined earlier request. If a view failed to reset
    // either of them, the leftovers would turn up in the request checked below.
    records->TP->PostParams = {QStringLiteral("left over")};
    records->TP->Server.RequestHeaders = {QStringLiteral("Stale: 1")};
    // Prepared for each view, though only the unique-values view's header shows its content: the
    // three lines become the single line "UniqueUDFVal: S-1001,S-1003,S-1006".
    const QString numbers = writeFile("numbers.txt", "S-1001\r\nS-1003\r\nS-1006\r\n");
    dialogs.choosePaths({numbers});
    // Triggers the menu action itself and not its handler, so the connection between the two is
    // tested as well.
    auto* item = list().findChild<QAction*>(QString::fromLatin1(view.item));
    ASSERT_NE(item, nullptr);
    const FakeRequest sent = sentAndShown(TKWMethod::MethodGetMDTRecords, [&] { item->trigger(); });

    EXPECT_EQ(sent.callerHeaderLines(), view.headers);
    EXPECT_TRUE(sent.postParams().isEmpty());
    EXPECT_EQ(records->TP->UI.Parent.ActiveMsg, QString::fromLatin1(view.status) + " - Waiting on Reply...");
    EXPECT_EQ(column(1), view.ids);
    // The repeated unique-values header shows that Refresh keeps the numbers read from the file.
    const FakeRequest again = sentAndShown(TKWMethod::MethodGetMDTRecords, [&] { list().RefreshBtnClick(); });
    EXPECT_EQ(again.callerHeaderLines(), view.headers);
    EXPECT_EQ(column(1), view.ids);
}

INSTANTIATE_TEST_SUITE_P(
    Views, MDTViewTest,
    ::testing::Values(ViewCase{"All", "ViewPUMAllRecords", {}, "Requesting all Students", {"1001", "1002", "1003", "1004", "1005", "1006", "1007"}},
                      ViewCase{"Unlinked", "ViewPUMUnlinkedRecords", {"Unlinked: 1"}, "Requesting Unlinked Students", {"1004", "1005"}},
                      ViewCase{"Duplicates", "ViewPUMDuplicateRecords", {"Dupes: 1"}, "Requesting Duplicate Students", {"1001", "1003", "1004", "1007"}},
                      ViewCase{"UniqueValues", "ViewPUMUniqueUDF", {"UniqueUDFVal: S-1001,S-1003,S-1006"},
                               "Requesting Students by Unique UDF", {"1001", "1003", "1006"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MDTRecordsListTest, ThePluralNameFollowsTheMDTName)
{
    // Student simply takes an "s", while the "y" of Property gives way to "ies".
    EXPECT_EQ(MDTPluralName("Student"), "Students");
    EXPECT_EQ(MDTPluralName("Property"), "Properties");
}

TEST_F(MDTRecordsListTest, DeletingAsksAboutTheCheckedRecordsAndRemovesThoseTheServerDeleted)
{
    showAll();
    // Checks two records and focuses a third, so that the menu texts tell them apart: Delete
    // speaks of the checked records and Modify of the focused one.
    check({"1003", "1005"});
    focus("1001");
    list().PUMPopup();
    EXPECT_TRUE(list().PUMDeleteRecord->isVisible());
    EXPECT_EQ(list().PUMDeleteRecord->text(), "&Delete 2 Selected Records (Del)");
    EXPECT_EQ(list().PUMModifyRecord->text(), "&Modify Record #1001 (Enter)");

    // The answer is queued first because the question is asked within the click.
    dialogs.answer(platform::Answer::No);
    list().PUMDeleteRecordClick();
    EXPECT_EQ(dialogs.messageTexts().value(0), "Delete Selected Records (2 Selected Items)?");
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodDeleteMDTRecord).isEmpty());

    dialogs.answer(platform::Answer::Yes);
    const FakeRequest sent = sentAndShown(TKWMethod::MethodDeleteMDTRecord, [&] { list().PUMDeleteRecordClick(); });
    EXPECT_EQ(sent.postParams(), (QStringList{"1003", "1005"}));
    EXPECT_TRUE(sent.callerHeaderLines().isEmpty());
    // Waited for separately, since a changed status line does not by itself prove that the deleted
    // rows have left the grid.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().rowCount() == 5; }, kWait));
    EXPECT_EQ(column(1), (QStringList{"1001", "1002", "1004", "1006", "1007"}));
    // The checks went with their rows. The next delete depends on this: with nothing checked it
    // falls to record 1001, which kept the focus.
    EXPECT_EQ(grid().checkCounts().rows, 0);

    // Without checks the focused record goes, and so asks the question.
    dialogs.answer(platform::Answer::Yes);
    const FakeRequest one = sentAndShown(TKWMethod::MethodDeleteMDTRecord, [&] { list().PUMDeleteRecordClick(); });
    // Index 2 is the third question of this test, after the refused and the accepted one about the
    // two checked records.
    EXPECT_EQ(dialogs.messageTexts().value(2), "Delete Record #1001?");
    EXPECT_EQ(one.postParams(), QStringList{"1001"});
}

TEST_F(MDTRecordsListTest, TheDuplicatesViewConsolidatesTheFocusedRecordsDuplicates)
{
    records->Show(query, false, false, false);
    sentAndShown(TKWMethod::MethodGetMDTRecords, [&] { list().ViewPUMDulicateRecordsClick(); });
    ASSERT_TRUE(list().DupesView);

    // No focused row: nothing to consolidate into.
    records->Items->setCurrentIndex({});
    list().PUMPopup();
    EXPECT_FALSE(list().PUMConsolidateDuplicateRecords->isVisible());

    // Record 1003 has one duplicate in this view, 1007. The focused record is the one kept, and
    // its duplicates are merged into it.
    focus("1003");
    list().PUMPopup();
    ASSERT_TRUE(list().PUMConsolidateDuplicateRecords->isVisible());
    EXPECT_EQ(list().PUMConsolidateDuplicateRecords->text(), "Consolidate 1 Duplicate Record into Record #1003");
    // The other name's rows are drawn red.
    EXPECT_EQ(grid().cellStyle(grid().index(grid().find(1001).row(), 2)).foreground, QColor(Qt::red));

    dialogs.answer(platform::Answer::Yes);
    const FakeRequest sent =
        sentAndShown(TKWMethod::MethodConsolidateMDTRecords, [&] { list().PUMConsolidateDuplicateRecordsClick(); });
    EXPECT_EQ(dialogs.messageTexts().value(0),
              "Consolidate the following 1 Duplicate Record into Record #1003?:\r\n\r\n1007\r\n");
    // The record to keep travels in the header and the duplicates to merge in the parameters.
    // Swapping them would keep the wrong record.
    EXPECT_EQ(sent.callerHeaderLines(), QStringList{"RecID: 1003"});
    EXPECT_EQ(sent.postParams(), QStringList{"1007"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid().find(1007).isValid(); }, kWait));
    // The duplicates view held 1001, 1003, 1004 and 1007; without 1007 three rows remain.
    EXPECT_EQ(grid().rowCount(), 3);
}

TEST_F(MDTRecordsListTest, AFailedQueryIsToldAndTheListStays)
{
    showAll();
    server.reply(TKWMethod::MethodGetMDTRecords, FakeReply::status("HTTP/1.1 500 Server Error"));
    list().ViewPUMUnlinkedRecordsClick();
    // Waits for the message box and not for the list, since a failed query is reported there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.calls().isEmpty(); }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("500 (")) << qPrintable(dialogs.messageTexts().value(0));
    EXPECT_EQ(grid().rowCount(), 7);
}

TEST_F(MDTRecordsListTest, TheColumnsAreKeptWhenTheWindowClosesAndComeBackWithTheNextList)
{
    showAll();
    // Hides Status, the third field column after the check state and the ID. The second list below
    // must come back with it hidden.
    records->Items->setColumnVisible(4, false);
    list().OKBtnClick();
    EXPECT_FALSE(list().isVisible());
    const auto stored = [](const QString& Name) {
        return TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kRecordsKey, Name);
    };
    EXPECT_EQ(stored("UDFColConfig"), SampleMDTColumnConfig());
    // Counts the check and ID columns too: 2 + 6 fields = 8. The stored names and formats cover
    // just the six fields.
    EXPECT_EQ(stored("Cols"), "8");
    EXPECT_EQ(ReadCommaText(stored("UDFNames")),
              (QStringList{"Name", "Student Number", "Status", "Credits", "Enrolled", "Active"}));
    // Matches the names above by position, so both lists must keep the same order. The numbers are
    // the kinds of the search form: Status is 4, a lookup, and Enrolled is 2, a date range there.
    EXPECT_EQ(ReadCommaText(stored("UDFFormats")), (QStringList{"0", "0", "4", "1", "2", "3"}));

    // A second list under the same registry key. It has sent no request of its own, so the columns
    // it shows come from what the first one stored on closing.
    TSVMDTRecs again(owner.get());
    again.UI.Settings.RegKeyPath = kRecordsKey;
    again.Show(query, false, false, false);
    TreeGridModel& restored = *again.Items->grid();
    ASSERT_EQ(restored.columnCount(), 8);
    EXPECT_EQ(restored.columnCaption(7), "Active");
    EXPECT_FALSE(again.Items->isColumnVisible(4));
    again.Form()->hide();
}

TEST_F(MDTRecordsListTest, ExportToCSVWritesTheShownColumnsQuotedWithoutTheCheckColumn)
{
    const QString config = WriteCommaText({WriteCommaText({"0", "Name"}), WriteCommaText({"0", "Note"})});
    // The cells are chosen for the edges of the format: quotes inside a name, and a value that is
    // a lone control character. Of "7,0" the part before the comma becomes the ID.
    server.reply(TKWMethod::MethodGetMDTRecords,
                 FakeReply::ok(WriteCommaText({config, WriteCommaText({"7,0", "Ann \"Nan\" Lee", QString(QChar(0x01))}),
                                               WriteCommaText({"8,1", "Bo", "late"}), "1", "-1", "0"})));
    showAll();
    const QString path = filePath("students.csv");
    dialogs.choosePaths({path});
    list().PUMExporttoCSVClick();

    EXPECT_EQ(dialogs.calls().value(0).fileDialog.title, "Student - Export to CSV");
    // Inner quotes are doubled, the control character is written as an empty field, captions are
    // left out, and no line break follows the last row.
    EXPECT_EQ(readFile(path), "\"7\",\"Ann \"\"Nan\"\" Lee\",\"\"\r\n\"8\",\"Bo\",\"late\"");
}

TEST_F(MDTRecordsListTest, ACreatedRecordJoinsTheListAndAModifiedOneChangesItsRowOnly)
{
    showAll();
    const QString config = SampleMDTColumnConfig();
    // Calls the handler directly with a reply text made of the column configuration and one
    // record, so neither the entry form nor the server takes part.
    list().MDTRecordChanged(WriteCommaText({config, WriteCommaText({"1010", "Lise Meitner", "S-1010"})}), {}, 0,
                            TSVAction::ActionCreate);
    ASSERT_TRUE(grid().find(1010).isValid());
    // A new row starts unchecked, hence the "0" in front of the ID.
    EXPECT_EQ(grid().row(grid().find(1010)).cells.mid(0, 4), (QStringList{"0", "1010", "Lise Meitner", "S-1010"}));

    list().MDTRecordChanged(WriteCommaText({config, WriteCommaText({"1001", "Ada Lovelace"})}), {}, 0,
                            TSVAction::ActionModify);
    EXPECT_EQ(grid().row(grid().find(1001)).cells.value(2), "Ada Lovelace");
    // A modified record the list does not show is not added.
    list().MDTRecordChanged(WriteCommaText({config, WriteCommaText({"2000", "Nobody"})}), {}, 0, TSVAction::ActionModify);
    EXPECT_FALSE(grid().find(2000).isValid());
    // The seven sample students plus the created 1010; neither of the two modifications changed
    // the count.
    EXPECT_EQ(grid().rowCount(), 8);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    // A create whose reply names no record adds none and says so.
    list().MDTRecordChanged(QString(), {}, 0, TSVAction::ActionCreate);
    // Still eight rows. The message list was empty up to here, so the single text expected below
    // belongs to this call.
    EXPECT_EQ(grid().rowCount(), 8);
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"200 (0):  The reply names no new record."});
}

TEST_F(MDTRecordsListTest, TheEntryFormAddsACreatedStudentsRowAndThenChangesAModifiedOne)
{
    showAll();
    // The form pumps events while it builds its fields (its lookups set the busy cursor), so the
    // test steps in only once the fields are built, never from inside that pump.
    const auto entryFormReady = [] {
        auto* form = VisibleWindow<TSVMDTCIUIFrm>(QStringLiteral("SVMDTCIUIFrm"));
        return form != nullptr && form->OKBtn->isEnabled();
    };
    // Queued before the command that opens the entry form. The expectations after that command do
    // not wait, so they rely on it returning after the form has closed and the row has been added.
    WhenReady(entryFormReady, [] {
        auto* form = VisibleWindow<TSVMDTCIUIFrm>(QStringLiteral("SVMDTCIUIFrm"));
        form->TxtFields.value(0)->SetText(QStringLiteral("Lise Meitner"));
        form->OKBtn->click();
    });
    list().PUMCreateRecordClick();
    // The server gives the new record the ID after the sample's last one, 1007.
    ASSERT_TRUE(grid().find(1008).isValid());
    EXPECT_EQ(grid().cell(grid().find(1008), 2), "Lise Meitner");
    EXPECT_EQ(grid().rowCount(), 8);

    // The same form then modifies another record of the list.
    focus(QStringLiteral("1001"));
    WhenReady(entryFormReady, [] {
        auto* form = VisibleWindow<TSVMDTCIUIFrm>(QStringLiteral("SVMDTCIUIFrm"));
        form->TxtFields.value(0)->SetText(QStringLiteral("Ada Lovelace"));
        form->OKBtn->click();
    });
    list().PUMModifyRecordClick();
    EXPECT_EQ(grid().cell(grid().find(1001), 2), "Ada Lovelace");
}

TEST_F(MDTRecordsListTest, SortingComparesDatesAsDatesAndIDsAsNumbers)
{
    const QString config = WriteCommaText({WriteCommaText({"2", "Enrolled"})});
    // The three rows are chosen so that comparing text would fail: as text both the dates and the
    // IDs would come out as 10, 100, 9.
    server.reply(TKWMethod::MethodGetMDTRecords,
                 FakeReply::ok(WriteCommaText({config, WriteCommaText({"10,0", "12/1/2023"}), WriteCommaText({"9,0", "not a date"}),
                                               WriteCommaText({"100,0", "2/1/2024"}), "1", "-1", "0"})));
    showAll();
    auto* header = records->Items->header();
    // Emits the header's signal directly, which spares the test the pixel position of the section.
    Q_EMIT header->sectionClicked(2);
    // The value that is no date comes first, then December 2023, then February 2024.
    EXPECT_EQ(column(1), (QStringList{"9", "10", "100"}));
    Q_EMIT header->sectionClicked(1);
    EXPECT_EQ(column(1), (QStringList{"9", "10", "100"}));
    // A second click on the same column turns the order round.
    Q_EMIT header->sectionClicked(1);
    EXPECT_EQ(column(1), (QStringList{"100", "10", "9"}));
}

TEST_F(MDTRecordsListTest, TheRecordCommandsFollowTheSessionsRights)
{
    // Takes back the rights SetUp granted. This comes before the list is shown, so the window
    // never sees them.
    CurrentProfile.CreateMDT = CurrentProfile.ModifyMDT = CurrentProfile.DeleteMDT = false;
    showAll();
    focus("1001");
    list().PUMPopup();
    EXPECT_FALSE(list().PUMCreateRecord->isVisible());
    EXPECT_FALSE(list().PUMModifyRecord->isVisible());
    EXPECT_FALSE(list().PUMDeleteRecord->isVisible());
    EXPECT_TRUE(list().PUMExporttoCSV->isVisible());
    EXPECT_TRUE(list().PUMClearResults->isEnabled());
    // Del in the list runs nothing it may not.
    QTest::keyClick(records->Items, Qt::Key_Delete);
    // Not even the delete question may appear; the key has to stop before asking.
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// ---- The lookup's picker ----

// Once the record search the next command opens is ready, it looks for "Noether"; Pick then acts
// in the records list once it shows the two students found.
void SearchNoetherThen(const std::function<void(TSVMDTRecsUIFrm& List)>& Pick)
{
    // Looks the window up by name, as the picker may work with forms other than the fixture's own.
    // Call this before the command that opens the search, because that command blocks.
    WhenReady([] {
        auto* search = VisibleWindow<TSVMDTQueryUIFrm>(QStringLiteral("SVMDTQueryUIFrm"));
        return search && search->SearchBtn->isEnabled();
    },
              [] {
                  auto* search = VisibleWindow<TSVMDTQueryUIFrm>(QStringLiteral("SVMDTQueryUIFrm"));
                  search->TxtFields.value(0)->SetText(QStringLiteral("Noether"));
                  search->SearchBtn->click();
              });
    // The second step waits for the finished search, recognised by its two results. Pick is
    // captured by value because this step runs after the function has returned.
    WhenReady([] {
        auto* list = VisibleWindow<TSVMDTRecsUIFrm>(QStringLiteral("SVMDTRecsUIFrm"));
        return list && list->StatusLbl->text().startsWith("2 Results");
    },
              [Pick] { Pick(*VisibleWindow<TSVMDTRecsUIFrm>(QStringLiteral("SVMDTRecsUIFrm"))); });
}

TEST_F(MDTRecordsListTest, TheLookupsButtonSearchesListsAndTakesThePickedRecord)
{
    // The registration is global, not tied to this test, so it is withdrawn below as soon as the
    // click has returned and before any expectation is checked.
    RegisterMDTPicker();
    QWidget form;
    auto* lookup = new TSVLUS(&form);
    lookup->setObjectName(QStringLiteral("MDTLUS"));
    lookup->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    lookup->MDTName = QStringLiteral("Student");
    lookup->SetMDTDisplayBtn(true);
    lookup->TP = &caller;
    form.show();

    SearchNoetherThen([](TSVMDTRecsUIFrm& List) {
        // Row 1 is the second of the two students found, 1007. Taking it and not the first shows
        // that the focused row is what gets picked.
        List.FTV->setCurrentIndex(List.FTV->grid()->index(1, 1));
        List.OKBtn->click();
    });
    // Blocks until the queued steps have searched and picked, so the lookup can be read straight
    // afterwards.
    lookup->findChild<QToolButton*>(QStringLiteral("Btn"))->click();
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleMDT, {});
    RegisterMDTRecordsByDisplayValue({});

    EXPECT_EQ(lookup->Value(), QStringList{"1007"});
    EXPECT_EQ(lookup->Text(), "Emmy Noether");
    // The search ran on the temporary list's component with the lookup's connection.
    const FakeRequest sent = waitFor(TKWMethod::MethodGetMDTRecords);
    // The yes/no block goes along here as well, since the search form sends it untouched.
    EXPECT_EQ(sent.postParams(), (QStringList{FieldBlock(201, kBlockText, "Noether"), FieldBlock(205, kBlockYesNo, "0")}));
    EXPECT_EQ(sent.basicUserName(), "ann");
    EXPECT_EQ(VisibleWindow(QStringLiteral("SVMDTRecsUIFrm")), nullptr);
}

// ---- The guest's associations ----

// An administrator creating a guest adds its associations through the record search: the student
// checked in the list and the one focused both join, by their display names, and the guest is
// created with them.
TEST_F(MDTRecordsListTest, AGuestIsLinkedToTheStudentsTheSearchFound)
{
    RegisterMDTPicker();
    // Withdraws the three registrations in a destructor, because a failed ASSERT returns from the
    // test early and would otherwise leave them set for the tests that follow. Declared before the
    // guest, it runs after the guest is gone.
    struct Unregister {
        ~Unregister()
        {
            RegisterLUSPicker(TKWSVLUSStyle::LUSStyleMDT, {});
            RegisterMDTRecordsByDisplayValue({});
            RegisterMDTRecordSearch({});
        }
    } unregister;
    // Builds the reply from the request, so the created guest comes back with the values the form
    // sent.
    server.respond(TKWMethod::MethodCreateGuest, [](const FakeRequest& Request) {
        return FakeReply::ok(WriteCommaText({"41", Request.postParams().value(0), Request.postParams().value(5), "1"}));
    });
    TSVGuest guest(owner.get());
    guest.MDTName = QStringLiteral("Student");
    guest.CreateGuest(QStringLiteral("0"), &caller, true, false);
    TSVGuestUIFrm& window = *guest.GuestForm();
    window.NameTxt->setText(QStringLiteral("Emmy's Parents"));
    window.PrimaryMDTAssociationMDTLUS->SetValue({QStringLiteral("1007")});
    window.PrimaryMDTAssociationMDTLUS->SetText(QStringLiteral("Emmy Noether"));
    window.UNTxt->setText(QStringLiteral("parents@guest.example"));
    window.PC->setCurrentWidget(window.MDTAssociationsTS);

    SearchNoetherThen([](TSVMDTRecsUIFrm& List) {
        TreeGridModel& rows = *List.FTV->grid();
        // One student is checked and another focused, to show that both are taken. Focus alone or
        // checks alone would yield a single association.
        rows.setChecked(rows.find(1003), true);
        List.FTV->setCurrentIndex(rows.find(1007, 2));
        List.OKBtn->click();
    });
    // Ctrl+N in the associations list opens the record search. The steps queued above run while
    // the key press is being handled.
    QTest::keyClick(window.AssocFTV, Qt::Key_N, Qt::ControlModifier);

    TreeGridModel& associations = *window.AssocFTV->grid();
    ASSERT_EQ(associations.rowCount(), 2);
    // The cells are the check state and the display name. Both students have the same name, so the
    // rows are told apart by record ID.
    EXPECT_EQ(associations.row(associations.find(1003)).cells, (QStringList{"0", "Emmy Noether"}));
    EXPECT_EQ(associations.row(associations.find(1007)).cells, (QStringList{"0", "Emmy Noether"}));
    EXPECT_EQ(waitFor(TKWMethod::MethodGetMDTRecords).basicUserName(), "ann");
    EXPECT_EQ(VisibleWindow(QStringLiteral("SVMDTRecsUIFrm")), nullptr);

    window.OKBtn->click();
    const FakeRequest created = waitFor(TKWMethod::MethodCreateGuest);
    EXPECT_EQ(created.postParams().value(1), "1007");
    // The associations travel as one comma-separated parameter, apart from the primary one at
    // position 1. Record 1007 is in both places.
    EXPECT_EQ(created.postParams().value(7), "1003,1007");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWait));
}

TEST_F(MDTRecordsListTest, RecordsByDisplayValueAskWithTheWordsOfTheName)
{
    records->GetRecordsByDisplayUDF(query, QStringLiteral("Ada_Byron, Jr."), false);
    // Read without waiting: the status is set as the request is sent, before the reply can arrive.
    EXPECT_EQ(list().StatusLbl->text(), "Executing Student Query - Waiting on Reply...");
    const FakeRequest sent = waitFor(TKWMethod::MethodGetMDTRecordsByDisplayUDF);
    // The underscore, comma, space and full stop all separate words, and no empty word is sent
    // where a comma and a space meet or after the final full stop.
    EXPECT_EQ(sent.postParams(), (QStringList{"Ada", "Byron", "Jr"}));
    waitForIdleList();
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(grid().rowCount(), 0);
}

}  // namespace
