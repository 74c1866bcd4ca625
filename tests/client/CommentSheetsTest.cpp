/*
 * Drives the comment-sheet features through real windows against a fake server: opening and
 * searching the sheets window, linking records to sheets, making, renaming and deleting sheets,
 * and listing a sheet's records. A test acts on a menu item, button or popup command, then checks
 * the status message, the request the server received and the rows shown after the reply. The
 * fixture connects the main window, the sheets window and the comments window and offers helpers
 * that wait for replies, because requests are answered only while the event loop runs. Commands
 * that open the sheets window as a modal picker are answered by steps registered beforehand with
 * WhenReady.
 */
#include "MainFrmFixture.h"
#include "SearchFixture.h"

#include "CSsFrm.h"
#include "CommandRoutes.h"
#include "CommentSheetCommands.h"
#include "CommentsFrm.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "ResultsTree.h"
#include "SessionReply.h"

#include "CaseName.h"
#include "CommaText.h"
#include "DialogRecorder.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "RequestsSettled.h"
#include "SampleCommentSheets.h"
#include "SVLUS.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <ostream>

namespace {

using mainfrmtest::MainFrmTest;
using searchtest::RecordRow;
using searchtest::ResultsReply;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Containers and records share one tag space in the tree; the offset turns a container's ID into
// its tag, so container 5 is not mistaken for record 5.
qint64 Box(qint64 ID)
{
    return ID + kContainerTagOffset;
}

// A record row whose type cell says the record is on no comment sheet yet.
QStringList Record(const QString& ID, const QString& Title)
{
    QStringList row = RecordRow(ID, QStringLiteral("Memo"), Title);
    const QChar marker(0x01);
    // The cell is four fields joined by the character 0x01: 1, the quoted type, an empty quoted
    // text and 0.
    row[1] = QStringLiteral("1") + marker + QStringLiteral("\"Memo\"") + marker + QStringLiteral("\"\"") + marker + u'0';
    return row;
}

QString Filter(const FakeRequest& Request)
{
    // A request without the header reads as "none", which keeps it apart from one that sends an
    // empty filter.
    return Request.header(u"Filter").value_or(QStringLiteral("none")).trimmed();
}

// The comment-sheet commands on the main window, its results tree filled from a search reply,
// the comment-sheets window beside it; both talk to the sample comment sheets on a fake server
// (sheet 1 holds records 1000 to 1002, sheet 2 records 1003 and 1019, sheet 3 none; 5001 is the
// user's open sheet).
class CommentSheetsTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        // These stand for what a login would bring: the right to comment sheets, and the MDT name
        // and person ID that later show up in the window and in the requests.
        CurrentProfile.AccessCommentSheets = true;
        CurrentProfile.MDTName = QStringLiteral("Student");
        CurrentProfile.PersonID = QStringLiteral("77");
        ServeSampleCommentSheets(server);
        TMainFrm& main = createWindow();
        // The address has to be in place before LoginDialog and before anything is sent, since the
        // fake server listens on a port known only at run time.
        main.TP->Server.Server = QStringLiteral("127.0.0.1");
        main.TP->Server.Port = server.port();
        main.LoginDialog();  // makes the reply handler of the main request component
        sheets = new TCSsFrm(window.get());
        // The global pointers are set to the windows made here, so code that reaches the windows
        // through them finds the ones the test looks at.
        CSsFrm = sheets;
        comments = new TCommentsFrm(window.get());
        CommentsFrm = comments;
        // Fills the tree without a request: container 5 and the records 1000, 1003 and 1020. In
        // the sample data 1000 is on sheet 1, 1003 on sheet 2 and 1020 on none.
        window->Search().Results.ResultReply(
            TKWMethod::MethodGetRootRecordsFull,
            ResultsReply("0", {{"0", "Term"}},
                         {{"5", "Box"}, Record("1000", "Application"), Record("1003", "Aid"), Record("1020", "Unlinked")}),
            {});
    }

    void TearDown() override
    {
        // Both windows were made with the main window as parent, so the globals are cleared before
        // the base class takes its own things down and cannot be left dangling.
        CSsFrm = nullptr;
        CommentsFrm = nullptr;
        MainFrmTest::TearDown();
    }

    TreeGridModel& results() { return *window->FTV->grid(); }
    TreeGridModel& list() { return *sheets->FTV->grid(); }
    TCommentSheetCommands& commands() { return window->Features().CommentSheets(); }
    TCommandRoutes& routes() { return window->Context().Commands(); }

    // Moves the focus only; the row's check mark stays as it is.
    void select(qint64 Tag) { window->FTV->setCurrentIndex(results().find(Tag)); }
    void check(const QList<qint64>& Tags)
    {
        for (const qint64 tag : Tags)
            results().setChecked(results().find(tag), true);
    }

    // The window's list after its search has been answered.
    QList<qint64> listed()
    {
        // Call this after the action that starts a search: a window that is already idle returns
        // its present rows at once. The check is an EXPECT because GoogleTest's ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheets->StatusLbl->text() == u"Idle..."; }, kWait));
        QList<qint64> tags;
        for (int row = 0; row < list().rowCount(); ++row)
            tags << list().tag(list().index(row, 0));
        return tags;
    }

    // Every request of the method so far, once Count of them have arrived.
    QList<FakeRequest> sent(TKWMethod Method, qsizetype Count = 1)
    {
        // Count is a minimum, and the list returned also holds earlier requests of the same
        // method. After browse, for example, a test's own search is the second one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() >= Count; }, kWait));
        return server.requestsFor(Method);
    }

    QString activeText() const { return window->TP->UI.Parent.ActiveMsg; }

    // The comments window's list once its request has been answered.
    QList<qint64> commentsListed()
    {
        // Visibility is part of the condition because the status text alone could already read
        // idle before the window has been opened.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return comments->isVisible() && comments->StatusLbl->text() == u"Idle..."; }, kWait));
        QList<qint64> tags;
        for (int row = 0; row < comments->FTV->grid()->rowCount(); ++row)
            tags << comments->FTV->grid()->tag(comments->FTV->grid()->index(row, 0));
        return tags;
    }

    // The window opened from the File menu with every sheet listed.
    void browse()
    {
        // This sends one MethodEnumCSs request, which the tests that count requests have to
        // include.
        window->MenuFileCommentSheets->trigger();
        ASSERT_EQ(listed().size(), 4);
    }

    FakeServer server;
    TCSsFrm* sheets = nullptr;
    TCommentsFrm* comments = nullptr;
};

// --- Opening the window -----------------------------------------------------------------------

TEST_F(CommentSheetsTest, FileCommentSheetsPreparesTheWindowAndListsEverySheet)
{
    // Puts the window into the state that an edit, a picker run and minimizing would leave behind.
    // Each check after the trigger then shows that the command itself restores the browsing state.
    sheets->PC->setTabVisible(sheets->PC->indexOf(sheets->EFTS), true);
    sheets->PC->setTabVisible(sheets->PC->indexOf(sheets->SearchTS), false);
    sheets->FTV->setEnabled(false);
    sheets->showMinimized();
    sheets->ShowAsPicker(false);

    window->MenuFileCommentSheets->trigger();

    EXPECT_TRUE(sheets->isVisible());
    EXPECT_FALSE(sheets->isMinimized());
    EXPECT_FALSE(sheets->isModal());
    EXPECT_FALSE(sheets->EditPageShowing());
    EXPECT_EQ(sheets->PC->currentWidget(), sheets->SearchTS);
    EXPECT_TRUE(sheets->FTV->isEnabled());
    EXPECT_TRUE(sheets->PC->isVisible());
    EXPECT_FALSE(sheets->OKBtn->isVisible());
    EXPECT_FALSE(sheets->MainCancelBtn->isVisible());
    EXPECT_EQ(sheets->MDTLUS->Caption(), "Student");
    EXPECT_EQ(sheets->MDTLUS->MDTName, "Student");
    // Read before listed() lets the event loop run, while the search is still waiting for its
    // reply.
    EXPECT_EQ(sheets->TP->UI.Parent.ActiveMsg, "Enumerating Comment Sheets - Waiting on Reply...");
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 5001}));
    EXPECT_EQ(list().cell(list().find(2), 1), "Financial aid questions");
    // value(0) yields an empty request if none arrived, so a missing request shows up as failed
    // checks and not as an access outside the list.
    const FakeRequest request = sent(TKWMethod::MethodEnumCSs).value(0);
    // No filter and no parameters ask for every sheet.
    EXPECT_EQ(Filter(request), "none");
    EXPECT_TRUE(request.postParams().isEmpty());
}

// The alerts' road to the user's comments: the window searches for them at once.
TEST_F(CommentSheetsTest, CommentsAssignedToMeSearchesForTheUsersCommentsNotCleared)
{
    window->CommentsAssignedToMeTBtn->trigger();

    EXPECT_TRUE(sheets->isVisible());
    EXPECT_EQ(sheets->TP->UI.Parent.ActiveMsg, "Searching Comment Sheets with Uncleared Comments - Waiting on Reply...");
    EXPECT_EQ(listed(), QList<qint64>{5001});
    const QList<FakeRequest> requests = sent(TKWMethod::MethodEnumCSs);
    // Exactly one request: the window must not list every sheet first and then search.
    ASSERT_EQ(requests.size(), 1);
    // Filter 2 searches for uncleared comments, and its parameter is the person ID set in SetUp.
    EXPECT_EQ(Filter(requests[0]), "2");
    EXPECT_EQ(requests[0].postParams(), QStringList{"77"});
}

// The session's right shows the menu item and the toolbar button, which start hidden.
TEST_F(CommentSheetsTest, TheSessionsRightShowsTheMenuItemAndTheToolbarButton)
{
    EXPECT_FALSE(window->MenuFileCommentSheets->isVisible());
    EXPECT_FALSE(window->CommentsAssignedToMeTBtn->isVisible());
    EXPECT_EQ(window->MenuFileCommentSheets->text(), "Comment Sheets");
    EXPECT_EQ(window->CommentsAssignedToMeTBtn->text(), "Comments Assigned to Me");
    TKWSessionMenus menus;
    menus.CommentSheets = true;
    window->ApplyMenus(menus);
    EXPECT_TRUE(window->MenuFileCommentSheets->isVisible());
    EXPECT_TRUE(window->CommentsAssignedToMeTBtn->isVisible());
    // Taking the right away hides the button again, so ApplyMenus works in both directions.
    menus.CommentSheets = false;
    window->ApplyMenus(menus);
    EXPECT_FALSE(window->CommentsAssignedToMeTBtn->isVisible());
}

// --- Linking records to sheets ----------------------------------------------------------------

struct AddCase {
    const char* name;
    QList<qint64> checked;  // results rows checked
    // The focused row, which counts only when no record is checked.
    qint64 selected;
    QString records;        // the second parameter sent
};
void PrintTo(const AddCase& c, std::ostream* os) { *os << CaseName(c.name); }

// Checked records win over the focused one, which is used only when nothing is checked. In the
// last case the container is dropped, and 1020 and 1000 go out as 1000,1020, not in the order they
// were checked.
const AddCase kAddCases[] = {
    {"checked record, not the focused row", {1003}, 1000, "1003"},
    {"focused row when none is checked", {}, 1020, "1020"},
    {"checked containers are never sent", {Box(5), 1020, 1000}, 1003, "1000,1020"},
};

class AddToTest : public CommentSheetsTest, public ::testing::WithParamInterface<AddCase> {};

// The checked sheets go first, then the records, each as comma text.
TEST_P(AddToTest, TheCheckedSheetsGetTheSelectedRecords)
{
    const AddCase& c = GetParam();
    // The sheets are listed first, so the picker has rows to check as soon as it opens.
    window->MenuFileCommentSheets->trigger();
    ASSERT_EQ(listed().size(), 4);
    check(c.checked);
    select(c.selected);
    bool picker = false;
    // Registered before the command runs, because the command does not return until the picker is
    // closed. The state seen inside is kept in picker and judged afterwards.
    WhenReady([&] { return sheets->isVisible() && sheets->isModal(); },
              [&] {
                  picker = sheets->PC->isVisible() && sheets->PC->currentWidget() == sheets->SearchTS
                      && sheets->OKBtn->isVisible() && sheets->MainCancelBtn->isVisible();
                  // A checked sheet counts, not the focused one.
                  sheets->FTV->setCurrentIndex(list().find(2));
                  // Sheet 2 has the focus while 3 and 1 are checked, so the request must name 1,3
                  // and leave 2 out.
                  list().setChecked(list().find(3), true);
                  list().setChecked(list().find(1), true);
                  sheets->OKBtn->click();
              });

    ASSERT_TRUE(routes().RunCommand("PUMCommentSheetsAddTo"));

    EXPECT_TRUE(picker);
    const FakeRequest request = sent(TKWMethod::MethodAddRecsToCSs).value(0);
    EXPECT_EQ(request.postParams(), (QStringList{"1,3", c.records}));
    EXPECT_EQ(activeText(), "Adding Records to Comment Sheets - Waiting On Reply...");
    // Waits for the main window to become idle, so the reply is handled before the fixture is
    // taken down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->TP->UI.Parent.StatusLabel->text() == u"Idle..."; }, kWait));
}

INSTANTIATE_TEST_SUITE_P(Cases, AddToTest, ::testing::ValuesIn(kAddCases), PrintedCaseName());

TEST_F(CommentSheetsTest, AddToWithoutASheetLeavesOKDisabledAndCancelSendsNothing)
{
    select(1000);
    // Starts as true, the opposite of what is expected, so the test also fails if the steps below
    // never run.
    bool okEnabled = true;
    WhenReady([&] { return sheets->isVisible() && sheets->isModal(); },
              [&] {
                  okEnabled = sheets->OKBtn->isEnabled();
                  sheets->MainCancelBtn->click();
              });

    ASSERT_TRUE(routes().RunCommand("PUMCommentSheetsAddTo"));

    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(sheets->isVisible());
    // Lets outstanding requests arrive first; without this the check for none could pass merely
    // because it came too early.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodAddRecsToCSs).isEmpty());
}

// The window lists only the sheets holding the records, and the focused one loses them.
TEST_F(CommentSheetsTest, RemoveFromOffersOnlyTheSheetsThatHoldTheRecords)
{
    // Two records are checked and a third has the focus, so 1020 must not appear in either
    // request.
    check({1000, 1003});
    select(1020);
    QList<qint64> offered;
    bool pageControl = true;
    // Also waits for rows, since this picker is filled by its own search and opens before the
    // reply is in.
    WhenReady([&] { return sheets->isModal() && list().rowCount() > 0; },
              [&] {
                  offered = listed();
                  pageControl = sheets->PC->isVisible();
                  sheets->FTV->setCurrentIndex(list().find(2));
                  sheets->OKBtn->click();
              });

    ASSERT_TRUE(routes().RunCommand("PUMCommentSheetsRemoveFrom"));

    // Sheet 1 holds 1000 and sheet 2 holds 1003; sheets 3 and 5001 hold neither and are not
    // offered.
    EXPECT_EQ(offered, (QList<qint64>{1, 2}));
    EXPECT_FALSE(pageControl);
    const FakeRequest search = sent(TKWMethod::MethodEnumCSs).value(0);
    EXPECT_EQ(Filter(search), "4");
    // The search sends each record as a parameter of its own, while the removal below sends the
    // sheets and the records as two comma texts.
    EXPECT_EQ(search.postParams(), (QStringList{"1000", "1003"}));
    const FakeRequest request = sent(TKWMethod::MethodRemoveRecsFromCSs).value(0);
    EXPECT_EQ(request.postParams(), (QStringList{"2", "1000,1003"}));
    EXPECT_EQ(activeText(), "Removing Records from Comment Sheets - Waiting On Reply...");
}

// Go to browses: one search for the record's sheets, never a listing of every sheet.
TEST_F(CommentSheetsTest, GoToBrowsesTheSheetsOfTheRecord)
{
    select(1003);
    ASSERT_TRUE(routes().RunCommand("PUMCommentSheetsGoTo"));

    EXPECT_TRUE(sheets->isVisible());
    EXPECT_FALSE(sheets->isModal());
    EXPECT_FALSE(sheets->OKBtn->isVisible());
    EXPECT_EQ(sheets->TP->UI.Parent.ActiveMsg, "Searching Associated Comment Sheets - Waiting on Reply...");
    EXPECT_EQ(listed(), QList<qint64>{2});
    const QList<FakeRequest> requests = server.requestsFor(TKWMethod::MethodEnumCSs);
    // A listing of every sheet would have been a second request.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].postParams(), QStringList{"1003"});
}

// --- A sheet made from a record ----------------------------------------------------------------

TEST_F(CommentSheetsTest, CreateFromRecordOpensTheWindowOnTheNewSheet)
{
    select(1020);
    ASSERT_TRUE(routes().RunCommand("PUMCommentSheetsCreatefromRecord"));
    EXPECT_EQ(activeText(), "Creating Comment Sheet - Waiting on Reply...");
    // A sheet made from a record posts just the record's ID; the server's reply then leads to the
    // window being opened on the new sheet.
    EXPECT_EQ(sent(TKWMethod::MethodCreateCS).value(0).postParams(), QStringList{"1020"});

    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets->isVisible(); }, kWait));
    // The list is fetched anew here, so sheet 4 stands between 3 and 5001. A sheet created in the
    // window itself is added at the end instead.
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 4, 5001}));
    EXPECT_EQ(list().cell(list().find(4), 1), "Record #1020");
    EXPECT_EQ(list().tag(sheets->FTV->currentIndex()), 4);
    // FirstSheet names the sheet to focus once the list arrives; it goes back to 0 after use, so a
    // later listing does not jump to that sheet again.
    EXPECT_EQ(sheets->FirstSheet, 0);
    // Its comments open, and the comment editor with them.
    EXPECT_EQ(commentsListed(), QList<qint64>{});
    EXPECT_EQ(comments->windowTitle(), "Comments - Record #1020");
    EXPECT_EQ(comments->CSID, "4");
    EXPECT_TRUE(comments->Editing());
    EXPECT_EQ(comments->CreateModifyBtn->text(), "C&reate");
}

TEST_F(CommentSheetsTest, WithoutTheRightThePopupsItemsDoNotRun)
{
    // The right is withdrawn after the windows exist, so it has to be looked at when the command
    // runs and not just once at the start.
    CurrentProfile.AccessCommentSheets = false;
    select(1000);
    for (const char* item : {"PUMCommentSheetsAddTo", "PUMCommentSheetsRemoveFrom", "PUMCommentSheetsGoTo",
                             "PUMCommentSheetsCreatefromRecord"})
        EXPECT_FALSE(routes().RunCommand(QLatin1String(item))) << item;
    EXPECT_FALSE(sheets->isVisible());
}

// --- The window's own searches ------------------------------------------------------------------

struct SearchCase {
    const char* name;
    // Carries out the search in the window, either through its button or by key.
    std::function<void(TCSsFrm&)> run;
    const char* activeMsg;
    const char* filter;
    // The parameters expected in the request, compared as they were sent.
    QStringList params;
    QList<qint64> found;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << CaseName(c.name); }

// The title goes out untrimmed, as " review" with its leading blank shows. The text ti is found in
// "Financial aid questions" and "Transcript corrections", hence sheets 2 and 3. The search for
// open comments has a filter but no parameter.
const SearchCase kSearchCases[] = {
    {"by title, as typed",
     [](TCSsFrm& W) {
         W.ByTitleTxt->setText(" review");
         W.ByTitleBtn->click();
     },
     "Searching Comment Sheets by Title - Waiting on Reply...", "1", {" review"}, {1}},
    {"Enter in the title edit",
     [](TCSsFrm& W) {
         W.ByTitleTxt->setText("ti");
         QTest::keyClick(W.ByTitleTxt, Qt::Key_Return);
     },
     "Searching Comment Sheets by Title - Waiting on Reply...", "1", {"ti"}, {2, 3}},
    {"not cleared for the chosen assignee",
     [](TCSsFrm& W) {
         W.ForCommentsNotClearedLUS->SetValue({"12"});
         EXPECT_EQ(W.ForCommentsNotClearedBtn->text(), "Search for Comments not Cleared");
         W.ForCommentsNotClearedBtn->click();
     },
     "Searching Comment Sheets with Uncleared Comments - Waiting on Reply...", "2", {"12"}, {1, 5001}},
    {"open comments",
     [](TCSsFrm& W) { W.ForOpenCommentsBtn->click(); },
     "Searching Comment Sheets with Open Comments - Waiting on Reply...", "3", {}, {1, 2, 5001}},
};

class SearchTest : public CommentSheetsTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, EachSearchSendsItsFilterAndListsWhatTheServerFound)
{
    const SearchCase& c = GetParam();
    browse();
    c.run(*sheets);
    EXPECT_EQ(sheets->TP->UI.Parent.ActiveMsg, c.activeMsg);
    // Request 0 is the full listing made by browse, so the search under test is request 1.
    const FakeRequest request = sent(TKWMethod::MethodEnumCSs, 2).value(1);
    EXPECT_EQ(Filter(request), c.filter);
    EXPECT_EQ(request.postParams(), c.params);
    // Compared last, since listed() waits for the reply while the status message has to be read
    // before it.
    EXPECT_EQ(listed(), c.found);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchTest, ::testing::ValuesIn(kSearchCases), PrintedCaseName());

TEST_F(CommentSheetsTest, SearchByTitleStaysDisabledForBlanksAndEnterSendsNothingThen)
{
    browse();
    EXPECT_FALSE(sheets->ByTitleBtn->isEnabled());
    sheets->ByTitleTxt->setText("   ");
    EXPECT_FALSE(sheets->ByTitleBtn->isEnabled());
    // Enter must obey the same rule as the disabled button. The single request counted below is
    // the one from browse.
    QTest::keyClick(sheets->ByTitleTxt, Qt::Key_Return);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumCSs).size(), 1);
    sheets->ForCommentsNotClearedLUS->SetValue({"12"});
    // Emptying the chosen assignee brings back the caption for the user's own comments.
    sheets->ForCommentsNotClearedLUS->SetValue({});
    EXPECT_EQ(sheets->ForCommentsNotClearedBtn->text(), "Search for My Comments not Cleared");
}

// One sheet found: its comments open at once.
TEST_F(CommentSheetsTest, ASearchThatFindsOneSheetOpensItsComments)
{
    browse();
    EXPECT_FALSE(comments->isVisible());
    sheets->ByTitleTxt->setText("aid");
    sheets->ByTitleBtn->click();
    // Only "Financial aid questions" contains aid.
    EXPECT_EQ(listed(), QList<qint64>{2});

    EXPECT_EQ(commentsListed(), QList<qint64>{103});
    EXPECT_EQ(comments->windowTitle(), "Comments - Financial aid questions");
    EXPECT_EQ(sent(TKWMethod::MethodEnumComments).value(0).postParams(), QStringList{"2"});
    // Opening comments after a search leaves the editor closed, unlike creating a sheet from a
    // record, which opens it.
    EXPECT_FALSE(comments->Editing());
}

TEST_F(CommentSheetsTest, ViewCommentsOpensTheFocusedSheetWithItsEditorClosed)
{
    browse();
    sheets->FTV->setCurrentIndex(list().find(1));
    // Opens the comment editor first, so that the check below shows View Comments closing it.
    comments->PUMCreateCommentClick();
    // PUMPopup brings the popup's captions and visibility in line with the focused sheet, so it
    // has to run before they are read or triggered.
    sheets->PUMPopup();
    EXPECT_EQ(sheets->PUMViewComments->text(), "&View Comments of 'Admissions file review'");
    sheets->PUMViewComments->trigger();
    EXPECT_FALSE(comments->Editing());
    EXPECT_EQ(commentsListed(), (QList<qint64>{101, 102}));
}

// --- Making, changing and deleting sheets --------------------------------------------------------

// The edit carries no filter of the search before it.
TEST_F(CommentSheetsTest, CreatingASheetNeedsADescriptionAndAddsTheNewRow)
{
    browse();
    sheets->PUMCreateCommentSheet->trigger();
    EXPECT_TRUE(sheets->EditPageShowing());
    // The search page is hidden while the edit page shows, and it comes back once the server has
    // confirmed the new sheet.
    EXPECT_FALSE(sheets->PC->isTabVisible(sheets->PC->indexOf(sheets->SearchTS)));
    EXPECT_EQ(sheets->CreateModifyBtn->text(), "C&reate");
    EXPECT_EQ(sheets->PC->tabText(sheets->PC->indexOf(sheets->EFTS)), "Create Comment Sheet");

    // Blanks count as no description: the user gets a message and nothing is sent.
    sheets->DescriptionTxt->setText("  ");
    sheets->CreateModifyBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'Description' is a mandatory field."});
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateCS).isEmpty());

    sheets->DescriptionTxt->setText("Housing appeals");
    sheets->CreateModifyBtn->click();
    EXPECT_EQ(sheets->TP->UI.Parent.ActiveMsg, "Creating Comment Sheet - Waiting on Reply...");
    const FakeRequest request = sent(TKWMethod::MethodCreateCS).value(0);
    EXPECT_EQ(request.postParams(), (QStringList{"0", "", "Housing appeals"}));
    EXPECT_EQ(Filter(request), "none");
    // The new row is appended from the reply, without a fresh listing, so 4 comes after 5001.
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 5001, 4}));
    EXPECT_EQ(list().cell(list().find(4), 1), "Housing appeals");
    EXPECT_FALSE(sheets->EditPageShowing());
    EXPECT_EQ(sheets->PC->currentWidget(), sheets->SearchTS);
}

// The edit page stays with the description typed.
TEST_F(CommentSheetsTest, ACreateReplyThatNamesNoSheetAddsNoRowAndSaysSo)
{
    browse();
    const QList<qint64> before = listed();
    // The reply succeeds but its body is empty, so there is no ID from which a row could be made.
    server.reply(TKWMethod::MethodCreateCS, FakeReply::ok(""));
    sheets->PUMCreateCommentSheet->trigger();
    sheets->DescriptionTxt->setText("Housing appeals");
    sheets->CreateModifyBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    // Only the end of the message is compared; what stands before the colon is left open.
    EXPECT_TRUE(dialogs.messageTexts().last().endsWith(":  The reply names no new record."));
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(sheets->EditPageShowing());
    EXPECT_EQ(sheets->DescriptionTxt->text(), "Housing appeals");
}

TEST_F(CommentSheetsTest, ModifyingASheetSendsItsIDAndTheReplyRenamesTheRow)
{
    browse();
    sheets->FTV->setCurrentIndex(list().find(3));
    sheets->PUMPopup();
    EXPECT_EQ(sheets->PUMModifyCommentSheet->text(), "&Modify Comment Sheet 'Transcript corrections'");
    sheets->PUMModifyCommentSheet->trigger();
    // The list stays disabled during the edit, so the focus cannot move to another sheet before
    // the reply renames the row.
    EXPECT_FALSE(sheets->FTV->isEnabled());
    EXPECT_EQ(sheets->CreateModifyBtn->text(), "&Modify");
    EXPECT_EQ(sheets->PC->tabText(sheets->PC->indexOf(sheets->EFTS)), "Modify Comment Sheet");
    // The old description is not filled in; it appears only in the popup's caption.
    EXPECT_TRUE(sheets->DescriptionTxt->text().isEmpty());

    sheets->DescriptionTxt->setText("Transcript fixes");
    sheets->CreateModifyBtn->click();
    EXPECT_EQ(sheets->TP->UI.Parent.ActiveMsg, "Modifying Comment Sheet - Waiting on Reply...");
    // The sheet's ID comes first, followed by the same three values a creation sends.
    EXPECT_EQ(sent(TKWMethod::MethodModifyCS).value(0).postParams(), (QStringList{"3", "0", "", "Transcript fixes"}));
    // The list is enabled again when the reply has been handled, which makes it the signal to wait
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheets->FTV->isEnabled(); }, kWait));
    EXPECT_EQ(list().cell(list().find(3), 1), "Transcript fixes");
    EXPECT_FALSE(sheets->EditPageShowing());
}

TEST_F(CommentSheetsTest, DeletingThreeCheckedSheetsAsksAboutThemAndPostsTheirIDs)
{
    CurrentProfile.DeleteCommentSheets = true;
    browse();
    sheets->FTV->setCurrentIndex(list().find(2));
    // Checked in the order 3, 1, 2, yet posted as 1, 2, 3. The IDs go out as separate parameters,
    // not as one comma text.
    for (const qint64 sheet : {3, 1, 2})
        list().setChecked(list().find(sheet), true);
    sheets->PUMPopup();
    EXPECT_TRUE(sheets->PUMDeleteCommentSheet->isVisible());
    EXPECT_EQ(sheets->PUMDeleteCommentSheet->text(), "&Delete 3 Selected Comment Sheets");
    // The answer must be set before the trigger, because the question is asked while the trigger
    // runs.
    dialogs.answer(platform::Answer::Yes);
    sheets->PUMDeleteCommentSheet->trigger();

    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Delete 3 Selected Comment Sheets?"});
    EXPECT_EQ(sheets->TP->UI.Parent.ActiveMsg, "Deleting 3 Comment Sheets - Waiting On Reply...");
    const FakeRequest request = sent(TKWMethod::MethodDeleteCS).value(0);
    EXPECT_EQ(request.postParams(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Filter(request), "none");
    EXPECT_EQ(listed(), QList<qint64>{5001});
    // The deleted rows must not stay behind in the count of checked sheets.
    EXPECT_EQ(sheets->CheckedCount(), 0);
}

TEST_F(CommentSheetsTest, DeletingTheFocusedSheetCanBeDeclined)
{
    CurrentProfile.DeleteCommentSheets = true;
    browse();
    sheets->FTV->setCurrentIndex(list().find(2));
    sheets->PUMPopup();
    EXPECT_EQ(sheets->PUMDeleteCommentSheet->text(), "&Delete Comment Sheet 'Financial aid questions'");
    // The same delete command as with Yes, but nothing may reach the server.
    dialogs.answer(platform::Answer::No);
    sheets->PUMDeleteCommentSheet->trigger();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Delete Comment Sheet 'Financial aid questions'?"});
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodDeleteCS).isEmpty());
}

// Without the right, or while the page control is hidden (picking sheets to remove records from),
// a sheet is neither changed nor deleted.
TEST_F(CommentSheetsTest, TheRightAndThePageControlGateModifyAndDelete)
{
    browse();
    sheets->FTV->setCurrentIndex(list().find(1));
    sheets->PUMPopup();
    // Without the delete right, only the delete item is hidden; modifying does not depend on that
    // right.
    EXPECT_FALSE(sheets->PUMDeleteCommentSheet->isVisible());
    EXPECT_TRUE(sheets->PUMModifyCommentSheet->isVisible());
    CurrentProfile.DeleteCommentSheets = true;
    // Hides the page control. The right has now been granted, so the page control alone must be
    // what hides the two items.
    sheets->ShowAsPicker(false);
    sheets->PUMPopup();
    EXPECT_FALSE(sheets->PUMDeleteCommentSheet->isVisible());
    EXPECT_FALSE(sheets->PUMModifyCommentSheet->isVisible());
    EXPECT_TRUE(sheets->PUMViewComments->isVisible());
    EXPECT_TRUE(sheets->PUMCreateCommentSheet->isVisible());
}

// --- Linked records ------------------------------------------------------------------------------

TEST_F(CommentSheetsTest, RetrieveLinkedRecordsListsTheSheetsRecordsInTheMainWindow)
{
    browse();
    // After a plain listing no sheet has the focus, and the button needs one.
    EXPECT_FALSE(sheets->LinkedRecordsBtn->isEnabled());
    sheets->FTV->setCurrentIndex(list().find(1));
    ASSERT_TRUE(sheets->LinkedRecordsBtn->isEnabled());
    sheets->LinkedRecordsBtn->click();

    EXPECT_FALSE(sheets->isVisible());
    EXPECT_EQ(sent(TKWMethod::MethodGetRecordsByCS).value(0).postParams(), QStringList{"1"});
    EXPECT_EQ(commentsListed(), (QList<qint64>{101, 102}));
    // Record 1002 was not in the tree before, so finding it proves that the reply has arrived. The
    // missing 1020 below shows that the old results were replaced and not added to.
    EXPECT_TRUE(QTest::qWaitFor([&] { return results().find(1002).isValid(); }, kWait));
    EXPECT_TRUE(results().find(1000).isValid());
    EXPECT_FALSE(results().find(1020).isValid());
}

// --- Failures ----------------------------------------------------------------------------------

TEST_F(CommentSheetsTest, AFailedSearchIsToldInTheWindowAndForgetsTheSheetWaitingToShow)
{
    server.reply(TKWMethod::MethodEnumCSs, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    // Stands for a sheet that was to be focused after the listing. Were it kept after the failure,
    // a later listing would still try to show it.
    sheets->FirstSheet = 9;
    window->MenuFileCommentSheets->trigger();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    // The status code has to reach the user in the message.
    EXPECT_TRUE(dialogs.messageTexts().first().contains("500")) << qPrintable(dialogs.messageTexts().first());
    EXPECT_EQ(sheets->FirstSheet, 0);
    EXPECT_EQ(list().rowCount(), 0);
}

TEST_F(CommentSheetsTest, AFailedLinkIsToldByTheMainWindow)
{
    server.reply(TKWMethod::MethodAddRecsToCSs, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    window->MenuFileCommentSheets->trigger();
    ASSERT_EQ(listed().size(), 4);
    select(1000);
    WhenReady([&] { return sheets->isModal(); },
              [&] {
                  // With no sheet checked, the picker takes the focused one, so the request names
                  // sheet 1.
                  sheets->FTV->setCurrentIndex(list().find(1));
                  sheets->OKBtn->click();
              });

    ASSERT_TRUE(routes().RunCommand("PUMCommentSheetsAddTo"));

    // The failure arrives after the picker has closed, so the message comes once the event loop
    // has run and has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_EQ(sent(TKWMethod::MethodAddRecsToCSs).value(0).postParams(), (QStringList{"1", "1000"}));
}

}  // namespace
