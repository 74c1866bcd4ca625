/*
 * Drives the record workflow tab, the Ravelbook tab and the window that edits one Ravelbook
 * against a fake server on the local machine, and checks both what is sent and what the lists show
 * afterwards. A test usually queues the server reply and the dialog answer first, then performs
 * the act. The request component passes the reply text to the tab that handles the method, and
 * that tab updates its lists. Lists travel as comma text nested in comma text. The last test runs
 * the same two tabs inside the real editor.
 */
#include "SVCheckList.h"
#include "SVMDTRWFs.h"
#include "SVMDTRavelbooks.h"
#include "SVMDT_Ravelbook.h"
#include "SVMDT.h"
#include "SVMDTUI.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVUDFLUS.h"
#include "SVUDFLUSUI.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "RequestsSettled.h"
#include "SampleMDTDefinition.h"
#include "SampleMDTWorkflows.h"
#include "SampleRavelbooks.h"
#include "ModalWindows.h"
#include "StavlinTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Encodes twice: a row becomes one comma text, then the rows become the items of a second one, so
// the commas inside a row end up quoted. The rows {501, Transcript} and {502, Letter} give
// "501,Transcript","502,Letter".
QString Rows(const QList<QStringList>& rows)
{
    QStringList texts;
    for (const QStringList& row : rows)
        texts.append(WriteCommaText(row));
    return WriteCommaText(texts);
}

// Walks the top-level rows in model order, so an expected list also checks the order of the rows.
QStringList Column(const TreeGridView* list, int column)
{
    QStringList cells;
    const TreeGridModel* grid = list->grid();
    for (int row = 0; row < grid->rowCount(); ++row)
        cells.append(grid->cell(grid->index(row, 0), column));
    return cells;
}

// Looks the row up by its tag, which is the record ID in the lists used here. Moving the current
// row does not count as a click on a workflow: the document types shown stay those of the last
// SelectWorkflow.
void Focus(TreeGridView* list, qint64 tag)
{
    list->setCurrentIndex(list->grid()->find(tag));
}

// Ticked rows take precedence over the current row when a delete caption is built or a delete is
// sent, so a test that ticks anything no longer exercises the current-row case.
void Check(TreeGridView* list, qint64 tag)
{
    list->grid()->setChecked(list->grid()->find(tag), true);
}

// The two tabs on a stand-in of the MDT editor: its tab sheets and its request component, whose
// replies it hands to the tab they belong to, as the editor does.
class MDTPagesTest : public StavlinTest {
protected:
    // The base fixture is set up first here and torn down last in TearDown, so the widgets exist
    // only while it is in force.
    void SetUp() override
    {
        StavlinTest::SetUp();
        QApplication::setApplicationDisplayName(u"Tutorvale"_s);
        editor = std::make_unique<QWidget>();
        editor->setObjectName(u"SVMDTUIFrm"_s);
        tabs = new QTabWidget(editor.get());
        // The first page added becomes the current one. With an empty page in front, switching to
        // the workflow sheet is a real page change, and that change is what makes the tab ask for
        // its list.
        tabs->addTab(new QWidget, u"&General"_s);
        rwfSheet = new QWidget;
        tabs->addTab(rwfSheet, u"&Record Workflow"_s);
        auto* ravelbookSheet = new QWidget;
        tabs->addTab(ravelbookSheet, u"&Ravelbook"_s);
        TP = new TSVTP(editor.get());
        TP->Server.Server = u"127.0.0.1"_s;
        TP->Server.Port = server.port();
        rwfs = new TSVMDTRWFs(rwfSheet, TP);
        // The status field goes in as a function, not a value, so a test may set statusField after
        // SetUp and the window still picks it up.
        ravelbooks = new TSVMDTRavelbooks(ravelbookSheet, TP, [this] { return statusField; });
        TP->OnComplete = [this](const QString& text, const QStringList& headers, int) {
            // The reply arrives without its method, so the method is read back from the request
            // component. Ravelbook replies also need the headers, because RVIDs there names the
            // Ravelbooks a category change touched.
            const TKWMethod method = TP->Server.Method;
            if (TSVMDTRWFs::Handles(method))
                rwfs->Reply(method, text);
            else if (TSVMDTRavelbooks::Handles(method))
                ravelbooks->Reply(method, text, headers);
            // Counted after the tab has handled the reply. Once Sent sees the higher count, the
            // lists are already up to date and can be checked at once.
            ++replies;
        };
        // A failure counts as a reply too, otherwise Sent would wait out the full kWait for a
        // request that has already ended.
        TP->OnFailure = [this](const QString&, int, int) { ++replies; };
    }

    void TearDown() override
    {
        // The editor owns the sheets and the request component, and the sheets own the two tabs,
        // so this one reset destroys them together while the server still exists. The raw pointers
        // below must not be used afterwards.
        editor.reset();
        StavlinTest::TearDown();
    }

    // Runs the act and waits for the reply of the request it sent; that request comes back.
    FakeRequest Sent(TKWMethod method, const std::function<void()>& act)
    {
        // Taken before the act, because an act that runs an event loop of its own may receive its
        // reply before it returns.
        const int before = replies;
        act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return replies > before; }, kWait));
        // The wait ends on a reply to whatever method, while the request is looked up by method.
        // The last one is the right one as long as the act sends a request of this method and
        // nothing else ahead of it.
        const QList<FakeRequest> sent = server.requestsFor(method);
        EXPECT_FALSE(sent.isEmpty());
        // An empty request is returned when none was sent, so the test fails on the expectation
        // above instead of reading from an empty list.
        return sent.isEmpty() ? FakeRequest{} : sent.last();
    }

    // The act sent nothing at all.
    void SendsNothing(const std::function<void()>& act)
    {
        const qsizetype before = server.requests().size();
        act();
        // Requests go out asynchronously, so comparing the counts straight after the act could
        // miss one still on its way. ASSERT leaves this helper only; the calling test carries on.
        ASSERT_TRUE(RequestsSettled());
        EXPECT_EQ(server.requests().size(), before);
    }

    // The reply is queued before the page changes, since the change itself sends the request. The
    // editor is shown as well, because a widget in a hidden window reports isVisible() as false
    // and the group box checks would mean nothing.
    void ShowWorkflowTab(const QString& reply)
    {
        server.reply(TKWMethod::MethodEnumRWFs, FakeReply::ok(reply));
        Sent(TKWMethod::MethodEnumRWFs, [this] {
            editor->show();
            tabs->setCurrentWidget(rwfSheet);
        });
    }

    // Makes the workflow the clicked one, whose settings and document types the group box shows.
    // The dts reply holds rows of ID and name, or the single character 0x01 for an empty list.
    void ClickWorkflow(qint64 id, const QString& dts)
    {
        server.reply(TKWMethod::MethodGetRWFDTs, FakeReply::ok(dts));
        Sent(TKWMethod::MethodGetRWFDTs, [&] { rwfs->SelectWorkflow(id); });
    }

    // Category rows are ID and name; Ravelbook rows are ID, name, description and category name. A
    // Ravelbook refers to its category by name, so renaming a category has to reach into the
    // Ravelbook rows as well. Two of the three Ravelbooks share Admissions, which lets a test tell
    // the named rows from the rest.
    void LoadDefinition()
    {
        ravelbooks->Load(Rows({{"1", "(None)"}, {"4", "Admissions"}, {"5", "Finance"}}),
                         Rows({{"21", "Transcripts", "All transcripts", "Admissions"},
                               {"22", "Aid File", "Financial aid", "Finance"},
                               {"23", "Intake", "Intake forms", "Admissions"}}));
    }

    // Declared ahead of the editor, so it is destroyed after it.
    FakeServer server;
    std::unique_ptr<QWidget> editor;
    QTabWidget* tabs = nullptr;
    QWidget* rwfSheet = nullptr;
    TSVTP* TP = nullptr;
    TSVMDTRWFs* rwfs = nullptr;
    TSVMDTRavelbooks* ravelbooks = nullptr;
    // With "0" the Ravelbook window hides its status tab; with a field ID such as "260" it shows
    // the tab and asks the server for that field's items.
    QString statusField = u"0"_s;
    // Goes up for completed and failed requests alike. Sent compares differences, so it is not
    // reset between acts.
    int replies = 0;
};

// The fields are ID, name, action and condition. The second row has values other than 0 in both
// settings, so a test can tell a value taken from the reply from a default.
const QString kWorkflows = Rows({{"31", "Welcome Letter", "0", "0"}, {"32", "Transcript Request", "3", "2"}});

// Record workflows ---------------------------------------------------------------------------------

TEST_F(MDTPagesTest, ShowingTheWorkflowTabListsTheWorkflowsAndAnEmptyReplyKeepsThem)
{
    ShowWorkflowTab(kWorkflows);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodEnumRWFs).last().postParams().isEmpty());
    EXPECT_EQ(Column(rwfs->RWFsFTV, TSVMDTRWFs::kName), QStringList({"Welcome Letter", "Transcript Request"}));
    EXPECT_EQ(Column(rwfs->RWFsFTV, TSVMDTRWFs::kAction), QStringList({"0", "3"}));
    // The action stays in the grid as a number in a hidden column; the user sees it as words in
    // the box of the clicked workflow.
    EXPECT_FALSE(rwfs->RWFsFTV->isColumnVisible(TSVMDTRWFs::kAction));
    EXPECT_FALSE(rwfs->RWFDTsGB->isVisible());

    // Leaving the tab and coming back sends a second listing request. Its empty reply must leave
    // the two rows in place, not clear them.
    tabs->setCurrentIndex(0);
    server.reply(TKWMethod::MethodEnumRWFs, FakeReply::ok(QString(QChar(0x01))));
    Sent(TKWMethod::MethodEnumRWFs, [this] { tabs->setCurrentWidget(rwfSheet); });
    EXPECT_EQ(rwfs->RWFsFTV->grid()->rowCount(), 2);
}

TEST_F(MDTPagesTest, ClickingAWorkflowShowsItsSettingsAndDocumentTypes)
{
    ShowWorkflowTab(kWorkflows);
    ClickWorkflow(32, Rows({{"501", "Transcript"}, {"502", "Letter"}}));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetRWFDTs).last().postParams(), QStringList({"32"}));
    EXPECT_EQ(rwfs->RWFDTsGB->title(), u"Document Types assigned to 'Transcript Request'"_s);
    // Workflow 32 was listed with action 3 and condition 2; the two boxes turn those numbers into
    // these words.
    EXPECT_EQ(rwfs->RWFDTsActionCB->currentText(), u"Delete One (Electronic or Non-electronic)"_s);
    EXPECT_EQ(rwfs->RWFDTsPermittedCB->currentText(), u"During Modification"_s);
    EXPECT_TRUE(rwfs->RWFDTsGB->isVisible());
    EXPECT_EQ(Column(rwfs->RWFDTsFTV, 1), QStringList({"Transcript", "Letter"}));
}

TEST_F(MDTPagesTest, NamesAreSentAsTypedAndARenameToTheSameNameSendsNothing)
{
    ShowWorkflowTab(kWorkflows);
    // The reply holds just the ID and the name, so the new row has to fill in its action as 0
    // itself. The quotes keep the spaces around the name through the comma text.
    server.reply(TKWMethod::MethodCreateRWF, FakeReply::ok(u"33,\" Alumni \""_s));
    dialogs.enterText(u" Alumni "_s);
    EXPECT_EQ(Sent(TKWMethod::MethodCreateRWF, [this] { rwfs->CreateClick(); }).postParams(),
              QStringList({" Alumni "}));
    EXPECT_EQ(dialogs.calls().last().inputBox.prompt, u"Please enter a name for the Record Workflow:"_s);
    // The box opens with a single space as its text.
    EXPECT_EQ(dialogs.calls().last().inputBox.text, u" "_s);
    EXPECT_EQ(Column(rwfs->RWFsFTV, TSVMDTRWFs::kAction).last(), u"0"_s);

    Focus(rwfs->RWFsFTV, 32);
    // A copy's reply has four fields, unlike a create's, so the new row takes over action 3 and
    // condition 2 from workflow 32.
    server.reply(TKWMethod::MethodCopyRWF, FakeReply::ok(u"34,Copy,3,2"_s));
    dialogs.enterText(u"Copy"_s);
    EXPECT_EQ(Sent(TKWMethod::MethodCopyRWF, [this] { rwfs->CopyClick(); }).postParams(), QStringList({"32", "Copy"}));
    EXPECT_EQ(rwfs->RWFsFTV->grid()->cell(rwfs->RWFsFTV->grid()->find(34), TSVMDTRWFs::kCondition), u"2"_s);

    // The current row is still 32, Transcript Request. Spaces at the ends are ignored when the
    // names are compared, although a create sends them as typed, and a blank name is dropped as
    // well.
    for (const QString& same : {u"Transcript Request"_s, u"  Transcript Request "_s, u"   "_s}) {
        dialogs.enterText(same);
        SendsNothing([this] { rwfs->ModifyClick(); });
    }
    dialogs.answer(platform::Answer::Cancel);
    SendsNothing([this] { rwfs->CreateClick(); });
}

TEST_F(MDTPagesTest, AModifyReplyWithANameRenamesAndOneWithoutItChangesTheSettings)
{
    ShowWorkflowTab(kWorkflows);
    ClickWorkflow(31, QString(QChar(0x01)));
    // Reply is called directly, so no request is involved. Workflow 31 is the clicked one, so its
    // new name has to reach the group box title as well as the row.
    rwfs->Reply(TKWMethod::MethodModifyRWF, WriteCommaText({"31", "Welcome Pack", "0", "0"}));
    EXPECT_EQ(rwfs->RWFsFTV->grid()->cell(rwfs->RWFsFTV->grid()->find(31), TSVMDTRWFs::kName), u"Welcome Pack"_s);
    EXPECT_EQ(rwfs->RWFDTsGB->title(), u"Document Types assigned to 'Welcome Pack'"_s);

    // The empty second field marks a change of settings: the name stays Welcome Pack, while action
    // 4 and condition 1 are taken over. Writing the empty field into the row would blank the name.
    rwfs->Reply(TKWMethod::MethodModifyRWF, u"31,,4,1"_s);
    const QModelIndex row = rwfs->RWFsFTV->grid()->find(31);
    EXPECT_EQ(rwfs->RWFsFTV->grid()->cell(row, TSVMDTRWFs::kName), u"Welcome Pack"_s);
    EXPECT_EQ(rwfs->RWFsFTV->grid()->cell(row, TSVMDTRWFs::kAction), u"4"_s);
    EXPECT_EQ(rwfs->RWFsFTV->grid()->cell(row, TSVMDTRWFs::kCondition), u"1"_s);
}

TEST_F(MDTPagesTest, SettingsAndAddedDocumentTypesGoToTheClickedWorkflowNotTheFocusedOne)
{
    ShowWorkflowTab(kWorkflows);
    ClickWorkflow(32, Rows({{"501", "Transcript"}}));
    Focus(rwfs->RWFsFTV, 31);
    // Only the box changes here; the test calls SettingsChanged itself below to send the new
    // value.
    rwfs->RWFDTsActionCB->setCurrentIndex(1);
    server.reply(TKWMethod::MethodModifyRWF, FakeReply::ok(u"32,,1,2"_s));
    const FakeRequest settings = Sent(TKWMethod::MethodModifyRWF, [this] { rwfs->SettingsChanged(); });
    // The ID is that of the clicked workflow 32, although 31 is current. The empty name says that
    // this is no rename, 1 comes from the box, and 2 is the condition the workflow already had.
    EXPECT_EQ(settings.postParams(), QStringList({"32", "", "1", "2"}));

    // Rows added to a workflow that is no longer shown stay out of the list.
    rwfs->Reply(TKWMethod::MethodCreateRWFDT, WriteCommaText({"31", WriteCommaText({"601", "Memo"})}));
    EXPECT_EQ(Column(rwfs->RWFDTsFTV, 1), QStringList({"Transcript"}));
    // This reply names 32, the workflow shown, so its row is appended. The second field is itself
    // a comma text holding the new row's ID and name.
    rwfs->Reply(TKWMethod::MethodCreateRWFDT, WriteCommaText({"32", WriteCommaText({"602", "Memo"})}));
    EXPECT_EQ(Column(rwfs->RWFDTsFTV, 1), QStringList({"Transcript", "Memo"}));
}

TEST_F(MDTPagesTest, DeletingTheClickedWorkflowHidesItsDocumentTypes)
{
    ShowWorkflowTab(kWorkflows);
    ClickWorkflow(31, QString(QChar(0x01)));
    Check(rwfs->RWFsFTV, 31);
    Check(rwfs->RWFsFTV, 32);
    // The reply lists the deleted IDs, one to a line, and the rows that go are those it names.
    server.reply(TKWMethod::MethodDeleteRWF, FakeReply::ok(u"31\r\n32"_s));
    dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(Sent(TKWMethod::MethodDeleteRWF, [this] { rwfs->DeleteClick(); }).postParams(),
              QStringList({"31", "32"}));
    EXPECT_EQ(dialogs.messageTexts().last(), u"Delete Record Workflows (2 Selected Items)?"_s);
    EXPECT_EQ(rwfs->RWFsFTV->grid()->rowCount(), 0);
    // The ticks have to go with the rows, or the next caption would still count two selected
    // workflows.
    EXPECT_EQ(rwfs->RWFsFTV->grid()->checkCounts().rows, 0);
    EXPECT_FALSE(rwfs->RWFDTsGB->isVisible());
}

TEST_F(MDTPagesTest, RemovingDocumentTypesAsksAndRemovesTheRepliedRows)
{
    ShowWorkflowTab(kWorkflows);
    ClickWorkflow(31, Rows({{"501", "Transcript"}, {"502", "Letter"}, {"503", "Memo"}}));
    Focus(rwfs->RWFDTsFTV, 502);
    dialogs.answer(platform::Answer::No);
    // Nothing is ticked, so the question names the current row. Answering No must end the matter
    // before a request is sent.
    SendsNothing([this] { rwfs->RemoveDTsClick(); });
    EXPECT_EQ(dialogs.messageTexts().last(), u"Remove Document Type 'Letter'?"_s);

    // The reply names 502, so just that row leaves the list and its two neighbours stay in order.
    server.reply(TKWMethod::MethodDeleteRWFDT, FakeReply::ok(u"502"_s));
    dialogs.answer(platform::Answer::Yes);
    EXPECT_EQ(Sent(TKWMethod::MethodDeleteRWFDT, [this] { rwfs->RemoveDTsClick(); }).postParams(),
              QStringList({"502"}));
    EXPECT_EQ(Column(rwfs->RWFDTsFTV, 1), QStringList({"Transcript", "Memo"}));
}

TEST_F(MDTPagesTest, WorkflowPopupCaptionsFollowTheCheckedAndFocusedRows)
{
    ShowWorkflowTab(kWorkflows);
    // No row is current or ticked yet, so there is nothing to delete or copy and both entries are
    // hidden.
    rwfs->PrepareRWFsPUM();
    EXPECT_FALSE(rwfs->PUMDeleteRWF->isVisible());
    EXPECT_FALSE(rwfs->PUMCopyRWF->isVisible());

    Focus(rwfs->RWFsFTV, 31);
    rwfs->PrepareRWFsPUM();
    EXPECT_EQ(rwfs->PUMDeleteRWF->text(), u"&Delete Record Workflow 'Welcome Letter' (Del)"_s);
    EXPECT_EQ(rwfs->PUMModifyRWF->text(), u"&Modify Record Workflow 'Welcome Letter'"_s);
    EXPECT_EQ(rwfs->PUMCopyRWF->text(), u"C&opy Record Workflow 'Welcome Letter'"_s);

    // One ticked row is enough to replace the name in the Delete caption with a count, even though
    // 31 is still current. The count also picks the singular or the plural.
    Check(rwfs->RWFsFTV, 32);
    rwfs->PrepareRWFsPUM();
    EXPECT_EQ(rwfs->PUMDeleteRWF->text(), u"&Delete 1 Selected Record Workflow (Del)"_s);
    Check(rwfs->RWFsFTV, 31);
    rwfs->PrepareRWFsPUM();
    EXPECT_EQ(rwfs->PUMDeleteRWF->text(), u"&Delete 2 Selected Record Workflows (Del)"_s);

    // Del deletes and Ctrl+N creates from the list itself.
    dialogs.answer(platform::Answer::No);
    // The two ticks from above still hold, hence the count of 2 in the question; the queued No
    // keeps the rows.
    QTest::keyClick(rwfs->RWFsFTV, Qt::Key_Delete);
    EXPECT_EQ(dialogs.messageTexts().last(), u"Delete Record Workflows (2 Selected Items)?"_s);
    dialogs.answer(platform::Answer::Cancel);
    QTest::keyClick(rwfs->RWFsFTV, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(dialogs.calls().last().inputBox.prompt, u"Please enter a name for the Record Workflow:"_s);
}

// Ravelbook tab ------------------------------------------------------------------------------------

TEST_F(MDTPagesTest, TheFirstCategoryIsOfferedInTheWindowButNotListedOnTheTab)
{
    // The first category row is the choice of having no category. It is kept out of the tab's list
    // but handed to the window for its category box.
    ravelbooks->Load(Rows({{"1", "(None)"}}), QString(QChar(0x01)));
    EXPECT_EQ(ravelbooks->CatFTV->grid()->rowCount(), 0);
    // The window exists once Load has run. ASSERT stops the test here, since the lines below
    // dereference the pointer.
    ASSERT_NE(RavelbookFrm(), nullptr);
    EXPECT_EQ(RavelbookFrm()->CatNames, QStringList({"(None)"}));
    EXPECT_EQ(RavelbookFrm()->TP->Server.Port, server.port());

    // A second Load replaces what the first one brought: "1" occurs once in the window's IDs, not
    // twice.
    LoadDefinition();
    EXPECT_EQ(Column(ravelbooks->CatFTV, 1), QStringList({"Admissions", "Finance"}));
    EXPECT_EQ(RavelbookFrm()->CatIDs, QStringList({"1", "4", "5"}));
    EXPECT_EQ(ravelbooks->RavelbookFTV->grid()->rowCount(), 3);
}

// An empty reply, or one without the new ID, adds no workflow and no category, and says so.
TEST_F(MDTPagesTest, ACreateReplyThatNamesNoNewRowAddsNothing)
{
    ShowWorkflowTab(kWorkflows);
    const QStringList workflows = Column(rwfs->RWFsFTV, 1);
    // The first reply is blank; the second has a name but an empty ID field.
    for (const QString& reply : {u""_s, u",Alumni"_s}) {
        server.reply(TKWMethod::MethodCreateRWF, FakeReply::ok(reply));
        dialogs.enterText(u"Alumni"_s);
        Sent(TKWMethod::MethodCreateRWF, [this] { rwfs->CreateClick(); });
    }
    EXPECT_EQ(Column(rwfs->RWFsFTV, 1), workflows);

    LoadDefinition();
    const QStringList categories = Column(ravelbooks->CatFTV, 1);
    // A single field sits where the ID belongs, and Alumni is no ID, so neither the tab nor the
    // window's names may take it.
    server.reply(TKWMethod::MethodCreateRavelbookCat, FakeReply::ok(u"Alumni"_s));
    dialogs.enterText(u"Alumni"_s);
    Sent(TKWMethod::MethodCreateRavelbookCat, [this] { ravelbooks->CreateCatClick(); });
    EXPECT_EQ(Column(ravelbooks->CatFTV, 1), categories);
    EXPECT_EQ(RavelbookFrm()->CatNames, QStringList({"(None)", "Admissions", "Finance"}));

    QStringList told;
    for (const QString& text : dialogs.messageTexts()) {
        // Just the ending is compared. Two workflow replies and one category reply make the three
        // messages expected.
        if (text.endsWith(u":  The reply names no new record."_s))
            told << text;
    }
    EXPECT_EQ(told.size(), 3);
}

TEST_F(MDTPagesTest, CategoryRepliesKeepTheWindowsListsAndTheRavelbooksNamedInRVIDsInStep)
{
    LoadDefinition();
    server.reply(TKWMethod::MethodCreateRavelbookCat, FakeReply::ok(u"6,Alumni"_s));
    dialogs.enterText(u"Alumni"_s);
    Sent(TKWMethod::MethodCreateRavelbookCat, [this] { ravelbooks->CreateCatClick(); });
    EXPECT_EQ(RavelbookFrm()->CatNames, QStringList({"(None)", "Admissions", "Finance", "Alumni"}));

    Focus(ravelbooks->CatFTV, 4);
    // RVIDs names Ravelbook 21 alone. Ravelbook 23 is in Admissions too but keeps its old category
    // text, because the tab goes by the header and not by matching names.
    server.reply(TKWMethod::MethodModifyRavelbookCat, FakeReply::ok(u"4,Enrolment"_s).header(u"RVIDs"_s, u"21"_s));
    dialogs.enterText(u"Enrolment"_s);
    const FakeRequest rename = Sent(TKWMethod::MethodModifyRavelbookCat, [this] { ravelbooks->ModifyCatClick(); });
    // A rename puts the category ID in a request header and the new name in the body. The delete
    // further down sends its IDs in the body and no header at all.
    EXPECT_EQ(rename.callerHeaderLines(), QStringList({"ID: 4"}));
    EXPECT_EQ(rename.postParams(), QStringList({"Enrolment"}));
    // Position 0 is (None), so the first category listed on the tab is at position 1 in the
    // window.
    EXPECT_EQ(RavelbookFrm()->CatNames.at(1), u"Enrolment"_s);
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, TSVMDTRavelbooks::kCategory),
              QStringList({"Enrolment", "Finance", "Admissions"}));

    Check(ravelbooks->CatFTV, 4);
    Check(ravelbooks->CatFTV, 5);
    server.reply(TKWMethod::MethodDeleteRavelbookCat, FakeReply::ok(u"5\r\n4"_s).header(u"RVIDs"_s, u"21,22"_s));
    dialogs.answer(platform::Answer::Yes);
    const FakeRequest removal = Sent(TKWMethod::MethodDeleteRavelbookCat, [this] { ravelbooks->DeleteCatClick(); });
    EXPECT_EQ(dialogs.messageTexts().last(), u"Delete 2 Selected Ravelbook Categories?"_s);
    // The IDs go out from the last ticked row to the first, 5 before 4.
    EXPECT_EQ(removal.postParams(), QStringList({"5", "4"}));
    EXPECT_TRUE(removal.callerHeaderLines().isEmpty());
    EXPECT_EQ(Column(ravelbooks->CatFTV, 1), QStringList({"Alumni"}));
    // The window's IDs shrink along with the tab, leaving the no-category choice and the category
    // created above.
    EXPECT_EQ(RavelbookFrm()->CatIDs, QStringList({"1", "6"}));
    // Only the Ravelbooks the server named lose their category.
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, TSVMDTRavelbooks::kCategory), QStringList({"", "", "Admissions"}));
}

TEST_F(MDTPagesTest, DeletingRavelbooksWalksFromTheLastCheckedRow)
{
    LoadDefinition();
    Check(ravelbooks->RavelbookFTV, 21);
    Check(ravelbooks->RavelbookFTV, 23);
    ravelbooks->PrepareRavelbookPUM();
    EXPECT_EQ(ravelbooks->PUMDeleteRavelbook->text(), u"&Delete 2 Selected Ravelbooks (Del)"_s);
    EXPECT_FALSE(ravelbooks->PUMModifyRavelbook->isVisible());
    server.reply(TKWMethod::MethodDeleteRavelbook, FakeReply::ok(u"23\r\n21"_s));
    dialogs.answer(platform::Answer::Yes);
    // Rows 21 and 23 are ticked and 23 is posted first; 22 lies between them unticked and must
    // survive.
    EXPECT_EQ(Sent(TKWMethod::MethodDeleteRavelbook, [this] { ravelbooks->DeleteRavelbookClick(); }).postParams(),
              QStringList({"23", "21"}));
    EXPECT_EQ(dialogs.messageTexts().last(), u"Delete 2 Selected Ravelbooks?"_s);
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, 1), QStringList({"Aid File"}));
    EXPECT_EQ(ravelbooks->RavelbookFTV->grid()->checkCounts().rows, 0);

    Focus(ravelbooks->CatFTV, 5);
    ravelbooks->PrepareCatPUM();
    EXPECT_EQ(ravelbooks->PUMDeleteCat->text(), u"&Delete Ravelbook Category 'Finance' (Del)"_s);
    // The same row is now both current and ticked. Delete switches to the count, while Modify goes
    // on naming the current row.
    Check(ravelbooks->CatFTV, 5);
    ravelbooks->PrepareCatPUM();
    EXPECT_EQ(ravelbooks->PUMDeleteCat->text(), u"&Delete 1 Selected Ravelbook Category (Del)"_s);
    EXPECT_EQ(ravelbooks->PUMModifyCat->text(), u"&Modify Ravelbook Category 'Finance'"_s);
}

TEST_F(MDTPagesTest, TheSampleServerKeepsWhatTheTabsChange)
{
    // From here the sample server answers by itself, so no replies are queued in this test.
    ServeSampleMDTWorkflows(server);
    // A function, not a snapshot: a call returns the categories and Ravelbooks as the server holds
    // them at that moment.
    const auto lists = ServeSampleRavelbooks(server).Definition;
    Sent(TKWMethod::MethodEnumRWFs, [this] {
        editor->show();
        tabs->setCurrentWidget(rwfSheet);
    });
    EXPECT_EQ(Column(rwfs->RWFsFTV, TSVMDTRWFs::kName), QStringList({"Welcome Letter", "Transcript Request"}));
    Sent(TKWMethod::MethodGetRWFDTs, [this] { rwfs->SelectWorkflow(31); });
    EXPECT_EQ(Column(rwfs->RWFDTsFTV, 1), QStringList({"Transcript", "Memo"}));

    const SampleRavelbookLists before = lists();
    ravelbooks->Load(before.Categories, before.Ravelbooks);
    Focus(ravelbooks->CatFTV, 4);
    dialogs.enterText(u"Enrolment"_s);
    Sent(TKWMethod::MethodModifyRavelbookCat, [this] { ravelbooks->ModifyCatClick(); });
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, TSVMDTRavelbooks::kCategory),
              QStringList({"Enrolment", "(None)", "Finance", "Finance"}));
    // The check above covers the cells updated from the reply. Loading the server's lists afresh
    // shows that the new name was stored there too.
    const SampleRavelbookLists after = lists();
    ravelbooks->Load(after.Categories, after.Ravelbooks);
    EXPECT_EQ(Column(ravelbooks->CatFTV, 1), QStringList({"Enrolment", "Finance"}));
}

// Ravelbook window ---------------------------------------------------------------------------------

class RavelbookWindowTest : public MDTPagesTest {
protected:
    // Dereferences without a check, so it may be used only once the window exists, after a Load or
    // EnsureRavelbookFrm.
    TSVMDT_RavelbookFrm& window() { return *RavelbookFrm(); }

    // The ID goes into the third cell and the row gets a fresh tag, so the same ID can be added
    // more than once.
    static void AddRow(TreeGridView* list, const QString& id, const QString& text)
    {
        list->grid()->addRowWithNewTag({}, {u"0"_s, text, id});
    }

    // Fills the window of a new Ravelbook in its loop, then presses OK.
    void FillAndSave(const std::function<void(TSVMDT_RavelbookFrm&)>& fill)
    {
        // Must be called before the click that opens the window, because that click runs the
        // window's loop and returns when it closes. The fill function is captured by value, since
        // it runs after this helper has returned.
        WhenReady([this] { return window().isVisible(); },
                  [this, fill] {
                      fill(window());
                      window().OKBtn->click();
                  });
    }

    // Sets the ID and the text shown, as if an item had been picked, without opening the picker.
    static void Lookup(TSVLUS* lookup, const QString& id, const QString& text)
    {
        lookup->SetValue({id});
        lookup->SetText(text);
    }
};

TEST_F(RavelbookWindowTest, ANewRavelbookSendsTheSeventeenLinesAndJoinsTheList)
{
    statusField = u"260"_s;
    LoadDefinition();
    server.reply(TKWMethod::MethodCreateRavelbook, FakeReply::ok(u"24,Graduation,Diplomas,Finance"_s));
    FillAndSave([](TSVMDT_RavelbookFrm& w) {
        EXPECT_EQ(w.windowTitle(), u"Ravelbook - "_s);
        EXPECT_EQ(w.CatCB->currentText(), u"(None)"_s);
        EXPECT_TRUE(w.PC->isTabVisible(w.PC->indexOf(w.DSTS)));
        w.NameTxt->setText(u" Graduation "_s);
        w.DescriptionTxt->setText(u"Diplomas"_s);
        // The entries follow the loaded order, (None), Admissions, Finance, so index 2 is Finance
        // with ID 5. Both the ID and the name are sent.
        w.CatCB->setCurrentIndex(2);
        Lookup(w.GroupByUDFLUS, u"77"_s, u"Term"_s);
        // The same type twice: both rows go.
        AddRow(w.RavelbookFTV, u"501"_s, u"Transcript"_s);
        AddRow(w.RavelbookFTV, u"502"_s, u"Diploma"_s);
        AddRow(w.RavelbookFTV, u"501"_s, u"Transcript"_s);
        AddRow(w.DSFTV, u"9"_s, u"Void"_s);
        AddRow(w.DSFTV, u"7"_s, u"Draft, old"_s);
        w.CopyJobEnabledChk->setChecked(true);
        w.CopyJobPathCB->setCurrentIndex(2);
    });
    ravelbooks->CreateRavelbookClick();
    // The click above came back after the window had closed, so the request is already recorded.
    const FakeRequest create = server.requestsFor(TKWMethod::MethodCreateRavelbook).last();
    EXPECT_TRUE(create.callerHeaderLines().isEmpty());
    // The name is trimmed, and 77 in the sixth line is the grouping field. The ticked copy job and
    // its path index give 1 and 2 in the tenth and eleventh lines. Document types go as IDs, but
    // statuses go as texts, where the comma inside one of them forces quotes.
    EXPECT_EQ(create.postParams(),
              QStringList({"Graduation", "Diplomas", "5", "Finance", "0", "77", "0", "", "0", "1", "2", "0", "0", "0",
                           "", "501,502,501", R"(Void,"Draft, old")"}));
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, 1).last(), u"Graduation"_s);
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, TSVMDTRavelbooks::kCategory).last(), u"Finance"_s);
}

TEST_F(RavelbookWindowTest, AnExistingRavelbookLoadsAndSavesUnderItsID)
{
    LoadDefinition();
    // Fifteen fields come back, in which a lookup is a pair of ID and text in one field. The
    // request that saves them has seventeen lines, so the two layouts must not be confused.
    server.reply(TKWMethod::MethodGetRavelbook,
                 FakeReply::ok(WriteCommaText({"Transcripts", "All transcripts", "4", "3,Student ID", "0,", "88,Status",
                                               "Final", "1", "0", "x", "0", "1", "501,Transcript",
                                               Rows({{"501", "Transcript"}}), QString(QChar(0x01))})));
    server.reply(TKWMethod::MethodModifyRavelbook, FakeReply::ok(WriteCommaText({"21", "Transcripts", "Every transcript", "Admissions"})));
    Focus(ravelbooks->RavelbookFTV, 21);
    // The name is awaited as well as the window, because the fields are filled from a server
    // reply.
    WhenReady([this] { return window().isVisible() && window().NameTxt->text() == u"Transcripts"; },
              [this] {
                  TSVMDT_RavelbookFrm& w = window();
                  EXPECT_EQ(w.windowTitle(), u"Ravelbook - Transcripts"_s);
                  EXPECT_EQ(w.CatCB->currentText(), u"Admissions"_s);
                  EXPECT_TRUE(w.RestrictToUDFTxt->isVisible());
                  // statusField is left at "0" in this test, which hides the status tab.
                  EXPECT_FALSE(w.PC->isTabVisible(w.PC->indexOf(w.DSTS)));
                  // The reply has "x" where the path index belongs. It falls back to the first
                  // entry, and the save below sends 0.
                  EXPECT_EQ(w.CopyJobPathCB->currentIndex(), 0);
                  EXPECT_TRUE(w.AutoInsertDTLUS->isEnabled());
                  EXPECT_FALSE(w.CopyJobPathCB->isEnabled());
                  w.DescriptionTxt->setText(u"Every transcript"_s);
                  w.OKBtn->click();
              });
    ravelbooks->ModifyRavelbookClick();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetRavelbook).last().callerHeaderLines(), QStringList({"ID: 21"}));
    const FakeRequest modify = server.requestsFor(TKWMethod::MethodModifyRavelbook).last();
    EXPECT_EQ(modify.callerHeaderLines(), QStringList({"ID: 21"}));
    // The pair "501,Transcript" goes back as two lines, while of "88,Status" only the ID returns.
    // The category name is not in the loaded reply; it comes from the box entry for ID 4.
    EXPECT_EQ(modify.postParams(),
              QStringList({"Transcripts", "Every transcript", "4", "Admissions", "3", "0", "88", "Final", "1", "0", "0",
                           "0", "1", "501", "Transcript", "501", ""}));
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, TSVMDTRavelbooks::kDescription).first(), u"Every transcript"_s);
}

TEST_F(RavelbookWindowTest, ChecksStopTheSaveAndACancelledWindowChangesNoRow)
{
    LoadDefinition();
    // Within this test, Check means this struct and hides the helper of the same name.
    struct Check {
        const char* name;
        std::function<void(TSVMDT_RavelbookFrm&)> fill;
        QString message;
    };
    // Fills in just enough to pass the checks, so a case built on it fails for the one thing it
    // changes.
    const auto valid = [](TSVMDT_RavelbookFrm& w) {
        w.NameTxt->setText(u"Graduation"_s);
        w.DescriptionTxt->setText(u"Diplomas"_s);
        AddRow(w.RavelbookFTV, u"501"_s, u"Transcript"_s);
    };
    const QList<Check> checks = {
        {"blank name", [](TSVMDT_RavelbookFrm& w) { w.NameTxt->setText(u"  "_s); }, u"Please assign a 'Name'"_s},
        {"blank description",
         [valid](TSVMDT_RavelbookFrm& w) {
             valid(w);
             w.DescriptionTxt->clear();
         },
         u"Please assign a 'Description'"_s},
        {"restricting field without a value",
         [valid](TSVMDT_RavelbookFrm& w) {
             valid(w);
             Lookup(w.RestrictToUDFLUS, u"88"_s, u"Status"_s);
             // A single space counts as no value.
             w.RestrictToUDFTxt->setText(u" "_s);
         },
         u"If 'Restrict To UDF' is assigned, an associated Value must also be assigned"_s},
        {"no document type",
         [](TSVMDT_RavelbookFrm& w) {
             w.NameTxt->setText(u"Graduation"_s);
             w.DescriptionTxt->setText(u"Diplomas"_s);
         },
         u"At least 1 Document Type must be assigned"_s},
        {"auto-insert without a type",
         [valid](TSVMDT_RavelbookFrm& w) {
             valid(w);
             w.AutoInsertEnabledChk->setChecked(true);
         },
         u"Please assign a 'Document Type'"_s},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        // Capturing check by reference works because CreateRavelbookClick below runs the window's
        // loop, and with it this function, before the next case begins.
        WhenReady([this] { return window().isVisible(); },
                  [this, &check] {
                      check.fill(window());
                      window().OKBtn->click();
                      // With no message at all the index is -1, for which value() yields an empty
                      // string, so the comparison fails instead of the program.
                      EXPECT_EQ(dialogs.messageTexts().value(dialogs.messageTexts().size() - 1), check.message);
                      EXPECT_TRUE(window().isVisible());
                      // A refused OK leaves the window open, so Cancel has to end its loop or the
                      // click below would not return.
                      window().CancelBtn->click();
                  });
        ravelbooks->CreateRavelbookClick();
        EXPECT_EQ(ravelbooks->RavelbookFTV->grid()->rowCount(), 3);
    }
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateRavelbook).isEmpty());
}

TEST_F(RavelbookWindowTest, TheStatusesCheckedInTheStatusFieldsPickerAreExcludedByText)
{
    statusField = u"260"_s;
    LoadDefinition();
    // Fourteen leading fields come before the items; an item is then one field holding its own
    // comma text, with ID and text first.
    QStringList set = {"0", "0", "0", "", "", "Document Status", "", "0", "", "", "", "", "0", "0"};
    for (const QStringList& item : {QStringList{"261", "Open", ""}, {"262", "Draft", ""}, {"263", "Void", ""}})
        set.append(WriteCommaText(item));
    server.reply(TKWMethod::MethodGetUDFLUS, FakeReply::ok(WriteCommaText(set)));
    QStringList excluded;
    WhenReady([this] { return window().isVisible(); },
              [this, &excluded] {
                  TSVMDT_RavelbookFrm& w = window();
                  // This wait is set up before AddStatusesClick, which opens the picker. The form
                  // may not exist yet, so it is tested first, and the three rows are awaited
                  // because they come from the server.
                  WhenReady([&w] { return w.DSLUS->Form() && w.DSLUS->Form()->isVisible() &&
                                          w.DSLUS->Items()->grid()->rowCount() == 3; },
                            [&w] {
                                // Ticked in the order 263, 262, yet they arrive as 262, 263: the
                                // picker hands them over in list order.
                                Check(w.DSLUS->Items(), 263);
                                Check(w.DSLUS->Items(), 262);
                                w.DSLUS->Form()->OKBtn->click();
                            });
                  w.AddStatusesClick();
                  // Read while the window is still open and compared after it has closed.
                  excluded = Column(w.DSFTV, 1);
                  EXPECT_EQ(Column(w.DSFTV, TSVMDT_RavelbookFrm::kIDColumn), QStringList({"262", "263"}));
                  w.CancelBtn->click();
              });
    ravelbooks->CreateRavelbookClick();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetUDFLUS).last().postParams(), QStringList({"260"}));
    EXPECT_EQ(excluded, QStringList({"Draft", "Void"}));
}

TEST_F(RavelbookWindowTest, CopyJobAndAutoInsertExcludeEachOther)
{
    // Creates the window without loading a definition. It need not be shown, since the test reads
    // just ticked and enabled states.
    TSVMDT_RavelbookFrm& w = EnsureRavelbookFrm(editor.get());
    w.CopyJobEnabledChk->setChecked(true);
    EXPECT_TRUE(w.CopyJobZipResultsChk->isEnabled());
    // Ticking one box clears the other, and the controls that belong to the cleared box are
    // disabled in the same step.
    w.AutoInsertEnabledChk->setChecked(true);
    EXPECT_FALSE(w.CopyJobEnabledChk->isChecked());
    EXPECT_FALSE(w.CopyJobZipResultsChk->isEnabled());
    EXPECT_TRUE(w.AutoInsertDTLUS->isEnabled());
    w.CopyJobEnabledChk->setChecked(true);
    EXPECT_FALSE(w.AutoInsertEnabledChk->isChecked());
    EXPECT_FALSE(w.AutoInsertDTLUS->isEnabled());
}

TEST_F(RavelbookWindowTest, AFailedSaveKeepsTheWindowOpenAndReportsNothingSaved)
{
    LoadDefinition();
    server.reply(TKWMethod::MethodCreateRavelbook, FakeReply::status("HTTP/1.1 500 Server Error"));
    WhenReady([this] { return window().isVisible(); },
              [this] {
                  window().NameTxt->setText(u"Graduation"_s);
                  window().DescriptionTxt->setText(u"Diplomas"_s);
                  AddRow(window().RavelbookFTV, u"501"_s, u"Transcript"_s);
                  window().OKBtn->click();
                  // The failure arrives later, through the window's loop, so a second wait looks
                  // for its message before the window is checked and cancelled.
                  WhenReady([this] { return !dialogs.messageTexts().isEmpty(); },
                            [this] {
                                EXPECT_TRUE(dialogs.messageTexts().last().startsWith(u"500 ("_s));
                                EXPECT_TRUE(window().isVisible());
                                window().CancelBtn->click();
                            });
              });
    ravelbooks->CreateRavelbookClick();
    // A ResultID of "0" means that nothing was saved, and the list keeps its three rows. The
    // window object outlives its closing, so it can still be read here.
    EXPECT_EQ(window().ResultID, u"0"_s);
    EXPECT_EQ(ravelbooks->RavelbookFTV->grid()->rowCount(), 3);
}

// The editor itself, against the sample server: its tabs are the pages above.
class MDTEditorPagesTest : public StavlinTest {};

TEST_F(MDTEditorPagesTest, TheEditorsDefinitionAndRepliesReachItsWorkflowAndRavelbookTabs)
{
    QApplication::setApplicationDisplayName(u"Tutorvale"_s);
    FakeServer server;
    ServeSampleMDTWorkflows(server);
    // The definition reply is built from the lists of the sample Ravelbook server, so both draw on
    // the same categories and Ravelbooks.
    ServeSampleMDTDefinition(server, ServeSampleRavelbooks(server).Definition);
    QWidget owner;
    owner.setObjectName(u"MainFrm"_s);
    TSVTP caller;
    caller.Server.Server = u"127.0.0.1"_s;
    caller.Server.Port = server.port();
    TSVMDT mdt(&owner);
    mdt.GetMDT(&caller, true, false);
    TSVMDTUIFrm& form = *mdt.MDTForm();
    // The editor creates its tabs itself, so the test finds them as children of their sheets.
    auto* ravelbooks = form.RavelbookTS->findChild<TSVMDTRavelbooks*>();
    auto* rwfs = form.RWFTS->findChild<TSVMDTRWFs*>();
    ASSERT_NE(ravelbooks, nullptr);
    ASSERT_NE(rwfs, nullptr);
    // The definition arrives asynchronously. The later checks rely on these rows, so the test
    // stops here if they do not come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ravelbooks->RavelbookFTV->grid()->rowCount() == 4; }, kWait));
    EXPECT_EQ(Column(ravelbooks->CatFTV, 1), QStringList({"Admissions", "Finance"}));
    ASSERT_NE(RavelbookFrm(), nullptr);
    EXPECT_EQ(RavelbookFrm()->CatIDs.first(), u"1"_s);

    form.PC->setCurrentWidget(form.RWFTS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rwfs->RWFsFTV->grid()->rowCount() == 2; }, kWait));
    // The workflow sheet is the current page now; the category can still be changed, because the
    // method is called directly.
    Focus(ravelbooks->CatFTV, 5);
    dialogs.enterText(u"Bursar"_s);
    ravelbooks->ModifyCatClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column(ravelbooks->CatFTV, 1).contains(u"Bursar"_s); }, kWait));
    // Two Ravelbooks were in Finance and both take the new name, which shows that the headers of
    // the reply reach the tab through the editor as well.
    EXPECT_EQ(Column(ravelbooks->RavelbookFTV, TSVMDTRavelbooks::kCategory),
              QStringList({"Admissions", "(None)", "Bursar", "Bursar"}));
    // The same field ID that the window tests put into statusField; here the editor supplies it.
    EXPECT_EQ(form.CVDocStatusFieldID(), u"260"_s);
}

}  // namespace
