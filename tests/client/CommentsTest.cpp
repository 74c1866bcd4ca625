/*
 * Drives the comments window against a fake server and checks both directions: the parameters a
 * request carries, and what its reply leaves in the grid, the editor and the popup menu. The
 * fixture owns server, caller and window. A test opens a sheet through open(), which loads it and
 * waits for the idle status, then focuses or checks rows and triggers the window's own actions.
 * Requests are read back from the server's record and prompts from the dialog recorder. Replies
 * arrive through the event loop, so a row is looked at only after a wait for idle.
 */
#include "CommentsFrm.h"

#include "CaseName.h"
#include "CommaText.h"
#include "FakeServer.h"
#include "MailRecorder.h"
#include "OpenRecorder.h"
#include "RequestsSettled.h"
#include "SampleCommentSheets.h"
#include "ClientTest.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <ostream>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
// Separates ID and name in a cell: "12", the mark and "Ben Okafor" are stored, and only "Ben
// Okafor" is displayed. With no assignee the cell holds the mark alone and displays as empty.
const QChar kMark(0x01);

// The comments window on the sample comment sheets of a fake server: sheet 1 holds comment 101
// (open, assigned to Ben Okafor) and 102 (closed, no assignee), sheet 2 comment 103 (open, no
// assignee), sheet 3 none.
class CommentsTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        ServeSampleCommentSheets(server);
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        window = std::make_unique<TCommentsFrm>();
        // The window gets a plain pointer to a fixture member, so caller has to outlive the
        // window.
        window->CallerTP = &caller;
    }

    // The window goes first, while the server, the caller and whatever the base fixture set up
    // still exist.
    void TearDown() override
    {
        window.reset();
        ClientTest::TearDown();
    }

    TreeGridModel& list() { return *window->FTV->grid(); }

    // Runs the event loop until the label reads idle or kWait has passed. A label that already
    // reads idle ends the wait at once, so call this only after the request has been started. The
    // ASSERT leaves just this helper, not the calling test.
    void waitForIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->StatusLbl->text() == u"Idle..."; }, kWait));
    }

    // CSID has to be set before EnumComments(), which sends it as the request's only parameter.
    // Anything that should affect the loading, such as CreateAfterLoading, must be set before this
    // call.
    void open(const QString& Sheet)
    {
        window->CSID = Sheet;
        window->show();
        window->EnumComments();
        waitForIdle();
    }

    // A row's tag is its comment ID, so the result gives the IDs in grid order.
    QList<qint64> listed()
    {
        QList<qint64> tags;
        for (int row = 0; row < list().rowCount(); ++row)
            tags << list().tag(list().index(row, 0));
        return tags;
    }

    void focus(qint64 Comment) { window->FTV->setCurrentIndex(list().find(Comment)); }

    // Waits for at least Count requests of the method and returns all of them so far. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value; after a timeout the
    // list may be short, which is why callers read it with value(0) rather than by index.
    QList<FakeRequest> sent(TKWMethod Method, qsizetype Count = 1)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() >= Count; }, kWait));
        return server.requestsFor(Method);
    }

    FakeServer server;
    // Declared before window: members are destroyed in reverse order, so the window could not
    // outlive its caller even without TearDown().
    TSVTP caller;
    std::unique_ptr<TCommentsFrm> window;

private:
};

TEST_F(CommentsTest, TheSheetsCommentsAreListedWithTheAssigneesNameAndEmptyMarksShownEmpty)
{
    open(QStringLiteral("1"));

    EXPECT_EQ(sent(TKWMethod::MethodEnumComments).value(0).postParams(), QStringList{"1"});
    // The message is still readable after the reply is in, so it can be checked once the window is
    // idle again.
    EXPECT_EQ(window->TP->UI.Parent.ActiveMsg, "Requesting Comments - Waiting on Reply...");
    EXPECT_EQ(listed(), (QList<qint64>{101, 102}));
    const QModelIndex first = list().find(101);
    EXPECT_EQ(list().cell(first, CommentColumn::Check), "0");
    EXPECT_EQ(list().cell(first, CommentColumn::Assignee), QStringLiteral("12") + kMark + "Ben Okafor");
    // cell() gives the stored text with ID and mark, data() what the user sees.
    EXPECT_EQ(list().data(first.siblingAtColumn(CommentColumn::Assignee)).toString(), "Ben Okafor");
    EXPECT_EQ(list().data(first.siblingAtColumn(CommentColumn::ClearedBy)).toString(), "");
    EXPECT_EQ(list().columnCaption(CommentColumn::Notes), "Notes for Next Period/Step");
    EXPECT_FALSE(window->Editing());
}

TEST_F(CommentsTest, MovingToAnotherCommentKeepsTheColumnsScrolledWhereTheUserLeftThem)
{
    open(QStringLiteral("1"));
    window->resize(500, 300);
    // At 300 pixels each, two columns already overfill a window 500 wide, so the view has to
    // scroll sideways.
    for (int column = CommentColumn::CreatedOn; column <= CommentColumn::Notes; ++column)
        window->FTV->setColumnWidth(column, 300);
    QScrollBar& across = *window->FTV->horizontalScrollBar();
    // The scroll bar's range follows the new widths only once the layout has run, so wait for it
    // before scrolling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return across.maximum() > 400; }, kWait));
    across.triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int scrolled = across.value();
    ASSERT_GT(scrolled, 0);
    // Changing the current index of a Qt item view ordinarily scrolls that cell into sight,
    // sideways too. Here the horizontal position has to stay.
    focus(102);
    EXPECT_EQ(across.value(), scrolled);
}

// A sheet without comments shows none, and offers no export until a comment is focused or checked.
TEST_F(CommentsTest, AnEmptySheetHidesTheExportAndTheCommentItems)
{
    open(QStringLiteral("3"));
    EXPECT_EQ(list().rowCount(), 0);
    // Called directly, this sets the items' visibility and captions without a menu having to be on
    // screen.
    window->PUMPopup();
    EXPECT_FALSE(window->PUMExportComment->isVisible());
    EXPECT_FALSE(window->PUMClearComment->isVisible());
    EXPECT_FALSE(window->PUMModifyComment->isVisible());
    EXPECT_TRUE(window->PUMCreateComment->isVisible());
    // With no comment focused the caption is the general one; a focused comment turns it into
    // "&Clear this Comment".
    EXPECT_EQ(window->PUMClearComment->text(), "C&lear Comment");
}

// One focused comment, given by its ID, and whether Clear and Modify should then be visible.
struct MenuCase {
    const char* name;
    qint64 focused;
    bool clear;
    bool modify;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << CaseName(c.name); }

// Clear needs an open comment. Modify is also offered for a closed one as long as nobody is
// assigned. The fourth combination, closed with an assignee, is in none of the sample sheets and
// has its own test below.
const MenuCase kMenuCases[] = {
    {"open comment with assignee", 101, true, true},
    {"closed comment without assignee", 102, false, true},
    {"open comment without assignee", 103, true, true},
};

class CommentMenuTest : public CommentsTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(CommentMenuTest, ClearAndModifyFollowTheFocusedComment)
{
    const MenuCase& c = GetParam();
    // Comment 103 is on sheet 2, the other two on sheet 1.
    open(c.focused == 103 ? QStringLiteral("2") : QStringLiteral("1"));
    focus(c.focused);
    window->PUMPopup();
    EXPECT_EQ(window->PUMClearComment->isVisible(), c.clear);
    EXPECT_EQ(window->PUMModifyComment->isVisible(), c.modify);
    EXPECT_EQ(window->PUMClearComment->text(), "&Clear this Comment");
    EXPECT_EQ(window->PUMModifyComment->text(), "&Modify this Comment");
    EXPECT_TRUE(window->PUMExportComment->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, CommentMenuTest, ::testing::ValuesIn(kMenuCases), PrintedCaseName());

// A closed comment that was assigned to someone stays as it is.
TEST_F(CommentsTest, AClosedCommentWithAnAssigneeCanNeitherBeModifiedNorCleared)
{
    open(QStringLiteral("1"));
    // Changes only the grid, not the server, so this also shows that the menu decides by the row's
    // cells.
    list().setCell(list().find(102), CommentColumn::Assignee, QStringLiteral("12") + kMark + "Ben Okafor");
    focus(102);
    window->PUMPopup();
    EXPECT_FALSE(window->PUMClearComment->isVisible());
    EXPECT_FALSE(window->PUMModifyComment->isVisible());
    // The double click must not get round the menu's rule and open the editor. visualRect() is in
    // viewport coordinates, so the click goes to the viewport and not to the view.
    QTest::mouseDClick(window->FTV->viewport(), Qt::LeftButton, {},
                       window->FTV->visualRect(list().find(102, CommentColumn::Comment)).center());
    EXPECT_FALSE(window->Editing());
}

TEST_F(CommentsTest, TheExportItemCountsTheCheckedComments)
{
    open(QStringLiteral("1"));
    focus(101);
    window->PUMPopup();
    EXPECT_EQ(window->PUMExportComment->text(), "E&xport Comment Sheet...");
    // Only checks are counted: 101 is focused but unchecked, so checking 102 gives "1 Comment".
    // The caption is renewed by PUMPopup(), hence the call before each look at it.
    list().setChecked(list().find(102), true);
    window->PUMPopup();
    EXPECT_EQ(window->PUMExportComment->text(), "E&xport 1 Comment...");
    window->PUMSelectAll->trigger();
    window->PUMPopup();
    EXPECT_EQ(window->PUMExportComment->text(), "E&xport 2 Comments...");
    // Both rows are checked by now, so inverting leaves none.
    window->PUMInvertSelection->trigger();
    EXPECT_EQ(window->CheckedCount(), 0);
}

// The assignee's quotes never reach the server; an empty comment never leaves the window.
TEST_F(CommentsTest, CreatingSendsTheSheetTheFieldsAndTheAssigneeWithoutQuotes)
{
    open(QStringLiteral("3"));
    window->AssigneeLUS->SetValue({"99"});  // left from an earlier comment
    window->PUMCreateComment->trigger();
    EXPECT_TRUE(window->AssigneeLUS->Value().isEmpty());
    EXPECT_TRUE(window->Editing());
    EXPECT_EQ(window->CreateModifyBtn->text(), "C&reate");
    EXPECT_EQ(window->PC->tabText(0), "Create Comment");

    // Blanks alone count as empty. The refusal leaves the editor open, and the test goes on in the
    // same one.
    window->CommentMemo->setPlainText("   ");
    window->CreateModifyBtn->click();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"'Comment' is a mandatory field."});
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateComment).isEmpty());

    window->CommentMemo->setPlainText("Call the registrar");
    window->AssigneeLUS->SetValue({"12"});
    window->AssigneeLUS->SetText("\"Ben Okafor\"");
    window->ReferenceMemo->setPlainText("Form 7");
    window->CreateModifyBtn->click();

    // The order is sheet, comment, assignee ID, assignee name, reference, notes. Notes were not
    // filled in but still go out as an empty last item, so the positions hold.
    EXPECT_EQ(sent(TKWMethod::MethodCreateComment).value(0).postParams(),
              (QStringList{"3", "Call the registrar", "12", "Ben Okafor", "Form 7", ""}));
    EXPECT_EQ(window->TP->UI.Parent.ActiveMsg, "Creating Comment - Waiting on Reply...");
    waitForIdle();
    // Sheet 3 started empty, so the single row is the one the reply added.
    ASSERT_EQ(list().rowCount(), 1);
    const QModelIndex row = list().index(0, 0);
    EXPECT_EQ(list().cell(row, CommentColumn::Comment), "Call the registrar");
    EXPECT_EQ(list().data(row.siblingAtColumn(CommentColumn::Assignee)).toString(), "Ben Okafor");
    EXPECT_FALSE(window->Editing());
}

TEST_F(CommentsTest, ModifyingFillsTheEditorAndTheReplyWritesTheRow)
{
    open(QStringLiteral("1"));
    focus(101);
    window->PUMModifyComment->trigger();
    // The grid is disabled while the editor is open, so the user cannot move the focus off the
    // comment being edited. The reply enables it again.
    EXPECT_FALSE(window->FTV->isEnabled());
    EXPECT_EQ(window->CreateModifyBtn->text(), "&Modify");
    EXPECT_EQ(window->PC->tabText(0), "Modify Comment");
    EXPECT_EQ(window->CommentMemo->toPlainText(), "The recommendation letter is missing its second page.");
    EXPECT_EQ(window->AssigneeLUS->Value(), QStringList{"12"});
    EXPECT_EQ(window->AssigneeLUS->Text(), "Ben Okafor");
    EXPECT_EQ(window->NotesMemo->toPlainText(), "Ask the school to send it again");

    window->CommentMemo->setPlainText("Second page arrived");
    // The lookup holds ID and name separately, and both have to be emptied to remove the assignee.
    window->AssigneeLUS->SetValue({});
    window->AssigneeLUS->SetText({});
    window->CreateModifyBtn->click();

    // Modifying sends the comment's ID where creating sends the sheet's. No assignee goes out as
    // "0" with an empty name, and the untouched reference and notes are sent along unchanged.
    EXPECT_EQ(sent(TKWMethod::MethodModifyComment).value(0).postParams(),
              (QStringList{"101", "Second page arrived", "0", "", "Application 1000", "Ask the school to send it again"}));
    EXPECT_EQ(window->TP->UI.Parent.ActiveMsg, "Modifying Comment - Waiting on Reply...");
    waitForIdle();
    const QModelIndex row = list().find(101);
    EXPECT_EQ(list().cell(row, CommentColumn::Comment), "Second page arrived");
    EXPECT_EQ(list().cell(row, CommentColumn::Assignee), QString(kMark));
    EXPECT_TRUE(window->FTV->isEnabled());
    EXPECT_FALSE(window->Editing());
}

TEST_F(CommentsTest, ClearingAsksFirstAndTheReplyClosesTheComment)
{
    open(QStringLiteral("1"));
    focus(101);
    // The answer must be queued before the trigger, because the prompt comes up during it.
    dialogs.answer(platform::Answer::No);
    window->PUMClearComment->trigger();
    // Let outstanding requests finish first; otherwise an empty list could just mean that the
    // request had not arrived yet.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodClearComment).isEmpty());

    dialogs.answer(platform::Answer::Yes);
    window->PUMClearComment->trigger();
    EXPECT_EQ(dialogs.messageTexts().last(), "Are you sure you want to Clear this Comment?");
    EXPECT_EQ(sent(TKWMethod::MethodClearComment).value(0).postParams(), QStringList{"101"});
    EXPECT_EQ(window->TP->UI.Parent.ActiveMsg, "Clearing Comment - Waiting on Reply...");
    waitForIdle();
    const QModelIndex row = list().find(101);
    EXPECT_EQ(list().cell(row, CommentColumn::Status), "Closed");
    EXPECT_EQ(list().cell(row, CommentColumn::ClearedBy), "Sample User");
    EXPECT_FALSE(list().cell(row, CommentColumn::ClearedOn).isEmpty());
}

// A sheet just made for a record opens the editor once its comments are in, never after a failure.
TEST_F(CommentsTest, TheEditorOpensAfterLoadingOnlyWhenTheLoadSucceeds)
{
    window->CreateAfterLoading = true;
    open(QStringLiteral("3"));
    EXPECT_TRUE(window->Editing());
    EXPECT_EQ(window->CreateModifyBtn->text(), "C&reate");
    // The flag works once: it is used up by a load that succeeds and, as checked below, also by
    // one that fails.
    EXPECT_FALSE(window->CreateAfterLoading);

    // Closes the editor opened by the first load. Otherwise the last check could not tell whether
    // the failed load had opened it.
    window->CancelBtnClick();
    server.reply(TKWMethod::MethodEnumComments, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    window->CreateAfterLoading = true;
    // The window is already shown and CSID is still "3", so the load is simply repeated, this time
    // with the 500 reply.
    window->EnumComments();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith("500 (")) << qPrintable(dialogs.messageTexts().first());
    EXPECT_FALSE(window->CreateAfterLoading);
    EXPECT_FALSE(window->Editing());
}

// Nothing checked: every comment goes out; the cells as shown, the table's markup not theirs.
TEST_F(CommentsTest, ExportToEmailAttachesEveryCommentAsEscapedHtml)
{
    // Has to be in place before the export, so that the recorder gets the call that starts the
    // mail program.
    ASSERT_TRUE(mailrecorder::UseMailProgram());
    open(QStringLiteral("2"));
    // Markup inside a cell has to arrive as text: "<b>" becomes "&lt;b&gt;", while the table's own
    // tags stay as they are.
    list().setCell(list().find(103), CommentColumn::Reference, "<b>bold</b>");
    window->PUMExportCommentToEmail->trigger();

    ASSERT_EQ(mailrecorder::Calls().size(), 1);
    // The window left the top only while the mail program started.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const mailrecorder::MailCall mail = mailrecorder::Calls().front();
    EXPECT_EQ(mail.values("--subject"), QStringList{"Tutorvale Comments"});
    ASSERT_EQ(mail.values("--attach").size(), 1);
    EXPECT_EQ(QFileInfo(mail.values("--attach").front()).fileName(), "Report.html");
    const QString html = QString::fromLatin1(readFile(mail.values("--attach").front()));
    EXPECT_TRUE(html.startsWith("<HTML><Head><Title>Tutorvale Comments</Title>")) << qPrintable(html);
    EXPECT_TRUE(html.contains("<TH NoWrap>Created On<TH NoWrap>Created By")) << qPrintable(html);
    EXPECT_TRUE(html.contains("Does the &quot;late filing&quot; rule")) << qPrintable(html);
    EXPECT_TRUE(html.contains("&lt;b&gt;bold&lt;/b&gt;")) << qPrintable(html);
    // An empty cell is written as a non-breaking space, not left without content.
    EXPECT_TRUE(html.contains("<TD NoWrap BGColor=\"#D9FFFF\">&nbsp;</TD>")) << qPrintable(html);
}

TEST_F(CommentsTest, ExportToCSVWritesTheCheckedCommentsAndOpensTheFile)
{
    open(QStringLiteral("1"));
    list().setChecked(list().find(102), true);
    // A hidden column is left out of the file: the expected header has no Reference.
    window->FTV->setColumnVisible(CommentColumn::Reference, false);
    OpenRecorder opener;
    const QString target = filePath("comments.csv");
    dialogs.choosePaths({target});
    window->PUMExportCommentToCSV->trigger();

    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().front().fileDialog.title, "Export Comments to CSV...");
    // Text with a space in it is quoted, a single word such as Closed is not. An empty cell leaves
    // nothing between its commas, so the row of 102, which has no notes, ends in a comma. Comment
    // 101 is unchecked and does not appear.
    EXPECT_EQ(readFile(target),
              "\"Created On\",\"Created By\",Comment,\"Follow-up Assignee\",Status,\"Cleared By\",\"Cleared On\","
              "\"Notes for Next Period/Step\"\r\n"
              "\"12/2/2026 2:40 PM\",\"Ben Okafor\",\"Test scores checked against the board's report.\",,Closed,"
              "\"Ben Okafor\",\"12/3/2026 8:05 AM\",\r\n");
    // The file is complete when the trigger returns, but its opening may come later through the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opener.opened == QStringList{target}; }, kWait));
}

TEST_F(CommentsTest, ACancelledCSVPromptWritesNothing)
{
    open(QStringLiteral("1"));
    OpenRecorder opener;
    // No path was queued with choosePaths(), so the file prompt comes back without one, as if
    // cancelled.
    window->PUMExportCommentToCSV->trigger();
    // Gives an opening that was only posted the chance to happen before the check that there was
    // none.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(opener.opened.isEmpty());
}

}  // namespace
