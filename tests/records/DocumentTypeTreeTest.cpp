/*
 * Works the document type tree window through its popup, keys, double clicks and drags, and checks
 * the requests sent and the rows that result. The fixture grants the configuration right, serves
 * the sample types and counts the replies the window reports. Load shows the tree with chosen
 * classifications expanded, and AwaitReply wraps an action that must lead to one more reply. The
 * tree fetches the rows of a classification when it is first expanded, so several tests tell
 * loaded classifications from those that still hold a placeholder. Answers for message boxes, file
 * choices and classification dialogs have to be arranged before the action that opens them.
 */
#include "ClassificationFrm.h"
#include "SVDT.h"
#include "SVDTUI.h"
#include "SVDTs.h"
#include "SVDTsCommands.h"
#include "SVDTsUI.h"

#include "CommaText.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "CaseName.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "RequestsSettled.h"
#include "SampleDocumentTypeEditor.h"
#include "SampleDocumentTypes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The sample tree's rows: classifications Academics (1, holding Admissions (3) and Transcript),
// Finance (2, holding Invoice), Archive (4, empty); document types Transcript (1), Invoice (2),
// Memo (3, at the top) and Enrollment Form (4, in Admissions).
constexpr qint64 kAcademics = 1;
constexpr qint64 kFinance = 2;
constexpr qint64 kAdmissions = 3;
constexpr qint64 kArchive = 4;
constexpr qint64 kTranscript = 1;
constexpr qint64 kInvoice = 2;
constexpr qint64 kMemo = 3;

struct DialogSeen {
    QString Caption;
    QString Text;
};

// Answers the classification dialogs to come in order: a text is typed and confirmed, none
// cancels. What each dialog showed when it opened is kept.
void AnswerClassificationDialogs(QList<std::optional<QString>> Answers, QList<DialogSeen>* Seen)
{
    // Ends the chain: with no answers left no handler is set, so a further dialog would stay
    // unanswered.
    if (Answers.isEmpty())
        return;
    // Only sets up a handler and returns, so it is called before the command that opens the
    // dialog. Seen is written later from that handler and must live until the last dialog has been
    // answered.
    WhenReady([] { return VisibleWindow<TClassificationFrm>(u"ClassificationFrm"_s) != nullptr; },
              [Answers, Seen]() mutable {
                  auto* dialog = VisibleWindow<TClassificationFrm>(u"ClassificationFrm"_s);
                  // Read before anything is typed, so Text is what the dialog offered and not the
                  // answer.
                  Seen->append({dialog->windowTitle(), dialog->NameTxt->text()});
                  const std::optional<QString> answer = Answers.takeFirst();
                  if (answer) {
                      dialog->NameTxt->setText(*answer);
                      dialog->OKBtn->click();
                  } else {
                      dialog->CancelBtn->click();
                  }
                  // Set up again only after this dialog was confirmed or cancelled, so that the
                  // next answer goes to the next dialog. The list captured by the handler has lost
                  // its first entry by now.
                  AnswerClassificationDialogs(Answers, Seen);
              });
}

// Builds the event itself so that the buttons held can be stated: a move counts as dragging only
// while the left button is down, and a release reports none held. sendEvent returns after the
// widget has handled the event, and the real pointer does not move.
void SendMouse(QWidget* Target, QEvent::Type Type, QPoint Where, Qt::MouseButtons Held)
{
    QMouseEvent event(Type, Where, Target->mapToGlobal(Where), Qt::LeftButton, Held, Qt::NoModifier);
    QApplication::sendEvent(Target, &event);
}

// The document-type tree as an administrator uses it, against the sample server's document types.
class DocumentTypeTreeTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // CurrentProfile is shared by the whole process. The right is saved here and put back in
        // TearDown, since several tests switch it off and on.
        savedRight = CurrentProfile.Configuration;
        CurrentProfile.Configuration = true;
        ServeSampleDocumentTypes(server);
        ServeSampleDocumentTypeEditor(server);
        // Not held by a smart pointer: the list belongs to owner and goes when owner is reset.
        list = new TSVDTs(owner.get());
        list->UI.Settings.RegKeyPath = u"Software\\Tolvaine\\Tutorvale\\MainFrm\\DTs"_s;
        list->OnComplete = [this](const QString&, const QStringList&) { ++completions; };
    }

    void TearDown() override
    {
        owner.reset();
        CurrentProfile.Configuration = savedRight;
        RecordEditorTest::TearDown();
    }

    // The count is the total since SetUp, not since the last wait. A failed assertion leaves only
    // this helper, and the calling test carries on.
    void AwaitCompletions(int count) { ASSERT_TRUE(QTest::qWaitFor([&] { return completions >= count; }, kWait)); }
    // Waits for the window's reply to the next request of its own.
    void AwaitReply(const std::function<void()>& Send)
    {
        // Read before Send, because the reply may already have been counted by the time Send
        // returns. A count taken afterwards would then wait for a reply that never comes.
        const int before = completions;
        Send();
        AwaitCompletions(before + 1);
    }

    // The administration window as the main window opens it, shown, with the classifications named
    // expanded.
    void Load(QList<qint64> Expanded = {})
    {
        list->EnumDTsByClassification(&caller, false, 0, true, false, false);
        AwaitCompletions(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
        // One classification at a time, each looked up again after the reply before it, since new
        // rows can make an older index stale. A nested classification has to come after its
        // parent, whose expansion brings its row.
        for (qint64 id : Expanded)
            AwaitReply([&] { tree().expand(classification(id)); });
    }

    TSVDTsUIFrm& form() { return *list->Form(); }
    TreeGridView& tree() { return *list->Items(); }
    TreeGridModel& grid() { return *tree().grid(); }
    // IDs are unique only within a kind: 1 is both the classification Academics and the type
    // Transcript. The search therefore needs the kind with the ID, and it gives an invalid index
    // for a row that is not loaded.
    QModelIndex classification(qint64 id) { return FindDTRow(grid(), {TSVDTRowKind::Classification, id}); }
    QModelIndex documentType(qint64 id) { return FindDTRow(grid(), {TSVDTRowKind::DocumentType, id}); }
    // The row may come with any column. The name column is the one aimed at, as it is visible
    // throughout these tests.
    QPoint centreOf(const QModelIndex& Row) { return tree().visualRect(Row.siblingAtColumn(kDTNameColumn)).center(); }
    // Finds a command by its object name and gives null for a name that does not exist.
    QAction* item(const char* Name) { return form().findChild<QAction*>(QString::fromLatin1(Name)); }
    // An invalid parent, written as {}, stands for the top level. Only direct children are listed,
    // in the order of the rows.
    QStringList namesUnder(const QModelIndex& Parent)
    {
        QStringList names;
        for (int row = 0; row < grid().rowCount(Parent); ++row)
            names << grid().cell(grid().index(row, 0, Parent), kDTNameColumn);
        return names;
    }

    // Right-clicks the row (none: below the last row) and leaves the popup open.
    void RightClick(const QModelIndex& Row)
    {
        // The spot four pixels above the lower edge counts as empty only as long as the rows do
        // not reach down to it, which holds for the few rows of the sample tree.
        const QPoint where = Row.isValid() ? centreOf(Row) : QPoint(40, tree().viewport()->height() - 4);
        QTest::mouseClick(tree().viewport(), Qt::RightButton, {}, where);
        ASSERT_TRUE(form().PUM->isVisible());
    }
    // A command of the popup opened over the row, chosen as a click on it does: the menu closes
    // first.
    void Choose(const QModelIndex& Row, const char* Item)
    {
        RightClick(Row);
        form().PUM->hide();
        QAction* action = item(Item);
        // The menu is hidden by now, but its commands keep the state they were given when it
        // opened for this row, so they can still be checked and triggered.
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << Item;
        action->trigger();
    }
    // Sends a press, one move and a release. Without a target row the drop lands below the last
    // row, at the x position of the start. The question about the move opens during the drop, so
    // its answer must be queued before the call.
    void Drag(const QModelIndex& From, std::optional<QModelIndex> To)
    {
        QWidget* viewport = tree().viewport();
        const QPoint from = centreOf(From);
        const QPoint to = To ? centreOf(*To) : QPoint(from.x(), viewport->height() - 4);
        SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    QList<FakeRequest> sent(TKWMethod Method) { return server.requestsFor(Method); }

    TSVDTs* list = nullptr;
    // Counts replies reported as complete. Failures are reported through a separate callback and
    // do not raise it, so AwaitReply cannot be used for a request that is meant to fail.
    int completions = 0;
    bool savedRight = false;
};

// The window as designed; the code column starts hidden even when it was shown when the window
// last closed, and a classification's name has its folder picture in front of it.
TEST_F(DocumentTypeTreeTest, TheWindowShowsClassificationPicturesAndHidesTheCode)
{
    Load();
    EXPECT_EQ(form().windowTitle(), u"Document Types"_s);
    EXPECT_EQ(form().minimumWidth(), 550);
    EXPECT_EQ(form().RefreshBtn->text(), u"&Refresh"_s);
    EXPECT_EQ(form().GroupByClassificationsChk->text(), u"Group by C&lassifications"_s);
    // Classifications come first, sorted by name, and the types follow, which is why "Memo" stands
    // after "Finance".
    EXPECT_EQ(namesUnder({}), (QStringList{"Academics", "Archive", "Finance", "Memo"}));
    EXPECT_FALSE(tree().isColumnVisible(kDTCodeColumn));
    // The displayed text starts with five spaces that make room for the picture. The cell itself
    // holds the plain name, so other tests compare cell() and not data().
    EXPECT_EQ(grid().data(classification(kAcademics).siblingAtColumn(kDTNameColumn)).toString(), u"     Academics"_s);
    EXPECT_EQ(grid().row(documentType(kMemo)).cells, (QStringList{"0", "Memo", "MEMO"}));

    // Counts the pixels of the name cell that have exactly the folder's fill colour. The text and
    // the background do not use it, so a document type gives 0 and a drawn folder gives a good
    // number.
    const auto folderPixels = [&](const QModelIndex& Row) {
        const QImage cell = tree().viewport()->grab(tree().visualRect(Row.siblingAtColumn(kDTNameColumn))).toImage();
        int count = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                count += cell.pixelColor(x, y) == QColor(0xf2, 0xd0, 0x6b) ? 1 : 0;
        return count;
    };
    EXPECT_GT(folderPixels(classification(kFinance)), 20);
    EXPECT_EQ(folderPixels(documentType(kMemo)), 0);

    // Makes the column visible before closing, so that the last check can show that reopening
    // hides it again and does not restore it.
    tree().setColumnVisible(kDTCodeColumn, true);
    form().close();
    list->Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    EXPECT_FALSE(tree().isColumnVisible(kDTCodeColumn));
}

// What the popup offers follows the row under the pointer, the focused row, the checks, the
// grouping and the right.
TEST_F(DocumentTypeTreeTest, ThePopupOffersWhatTheRowsAndTheRightAllow)
{
    // Academics is expanded because its type Transcript is needed further down as a second checked
    // row.
    Load({kAcademics});
    const auto visible = [&](const char* Name) { return item(Name)->isVisible(); };

    RightClick(classification(kAcademics));
    EXPECT_EQ(item("PUMCreateDocumentType")->text(), u"&Create Document Type within Classification 'Academics'"_s);
    EXPECT_FALSE(visible("PUMModifyDocumentType"));
    EXPECT_FALSE(visible("PUMDeleteDocumentType"));
    EXPECT_TRUE(visible("PUMClassifications"));
    EXPECT_EQ(item("PUMClassificationsModifyName")->text(), u"&Modify Name of 'Academics'"_s);
    EXPECT_EQ(item("PUMClassificationsModifyModuleID")->text(), u"&Modify Module ID (CampusVue) of 'Academics'"_s);
    EXPECT_EQ(item("PUMClassificationsDelete")->text(), u"&Delete 'Academics'"_s);
    EXPECT_TRUE(visible("PUMClassificationsDelete"));
    EXPECT_TRUE(visible("PUMExportDTs"));
    // The popup is closed before the next right click, so that it opens afresh and sets its
    // commands for the new row.
    form().PUM->hide();

    RightClick(documentType(kMemo));
    // Memo lies at the top level, so the text names no classification, unlike the one for
    // Academics above.
    EXPECT_EQ(item("PUMCreateDocumentType")->text(), u"&Create Document Type (Ctrl+N)"_s);
    EXPECT_EQ(item("PUMModifyDocumentType")->text(), u"&Modify Document Type 'Memo' (Enter)"_s);
    EXPECT_EQ(item("PUMCopyDocumentType")->text(), u"C&opy Document Type 'Memo'"_s);
    EXPECT_EQ(item("PUMDeleteDocumentType")->text(), u"&Delete Document Type 'Memo' (Del)"_s);
    EXPECT_EQ(item("PUMHopperlyCVDocDefaultStatus")->text(),
              u"Set Hopperly CV Doc Default Status of Document Type 'Memo' to..."_s);
    EXPECT_EQ(item("PUMEF_Exclude")->text(), u"Set Active Status of Document Type 'Memo' to..."_s);
    for (const char* name : {"PUMModifyDocumentType", "PUMCopyDocumentType", "PUMDeleteDocumentType",
                             "PUMHopperlyCVDocDefaultStatus", "PUMEF_Exclude", "PUMClassificationsCreate"})
        EXPECT_TRUE(visible(name)) << name;
    EXPECT_FALSE(visible("PUMClassificationsModifyName"));
    form().PUM->hide();

    // With types checked, the texts count the checked rows and no longer name the row under the
    // pointer.
    grid().setChecked(documentType(kMemo), true);
    grid().setChecked(documentType(kTranscript), true);
    RightClick(documentType(kTranscript));
    EXPECT_EQ(item("PUMDeleteDocumentType")->text(), u"&Delete 2 Selected Document Types (Del)"_s);
    EXPECT_EQ(item("PUMEF_Exclude")->text(), u"Set Active Status of 2 Selected Document Types to..."_s);
    form().PUM->hide();

    // The right is withdrawn while the window stays open. The next popup already follows it, so it
    // is read when the popup opens and not once when the window loads.
    CurrentProfile.Configuration = false;
    RightClick(documentType(kMemo));
    for (const char* name : {"PUMCreateDocumentType", "PUMModifyDocumentType", "PUMCopyDocumentType",
                             "PUMDeleteDocumentType", "PUMHopperlyCVDocDefaultStatus", "PUMEF_Exclude",
                             "PUMClassifications", "PUMExportDTs"})
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_TRUE(visible("PUMSelectAll"));
    EXPECT_TRUE(visible("PUMCustomizeColumns"));
    form().PUM->hide();

    CurrentProfile.Configuration = true;
    // Switching the grouping off loads the list anew through a different request, so its reply has
    // to be awaited before a row is looked up.
    AwaitReply([&] { form().GroupByClassificationsChk->click(); });
    EXPECT_EQ(sent(TKWMethod::MethodEnumDTs).last().postParams(), QStringList{"0"});
    RightClick(documentType(kMemo));
    // The right is back at this point, so only the missing grouping can hide the classification
    // commands.
    EXPECT_FALSE(visible("PUMClassifications"));
    EXPECT_TRUE(visible("PUMModifyDocumentType"));
    form().PUM->hide();
}

// A new classification goes into the classification under the pointer, anywhere else to the top;
// one whose rows were loaded shows it at once, folded or not; one whose rows were never loaded
// brings it when expanded. A dialog cancelled or left blank sends nothing.
TEST_F(DocumentTypeTreeTest, CreatingAClassificationSendsTheParentAndTheNameAsTyped)
{
    Load({kAcademics});
    // Expanding and then collapsing leaves Academics folded with its rows loaded. Finance was
    // never expanded and holds only a placeholder, which gives the two states compared below.
    tree().collapse(classification(kAcademics));
    QList<DialogSeen> seen;
    AnswerClassificationDialogs({u" Graduate "_s}, &seen);
    AwaitReply([&] { Choose(documentType(kMemo), "PUMClassificationsCreate"); });
    AnswerClassificationDialogs({u"Research"_s}, &seen);
    AwaitReply([&] { Choose(classification(kAcademics), "PUMClassificationsCreate"); });
    AnswerClassificationDialogs({u"Payroll"_s}, &seen);
    AwaitReply([&] { Choose(classification(kFinance), "PUMClassificationsCreate"); });

    const QList<FakeRequest> creates = sent(TKWMethod::MethodCreateClassification);
    ASSERT_EQ(creates.size(), 3);
    // Memo is at the top level, so the parent is 0. The name is sent with the spaces around it,
    // while the row added further down reads "Graduate" without them.
    EXPECT_EQ(creates[0].postParams(), (QStringList{"0", " Graduate "}));
    EXPECT_EQ(creates[1].postParams(), (QStringList{"1", "Research"}));
    EXPECT_EQ(creates[2].postParams(), (QStringList{"2", "Payroll"}));
    EXPECT_TRUE(creates[0].callerHeaderLines().isEmpty());
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].Caption, u"Classification - Name"_s);
    EXPECT_TRUE(seen[0].Text.isEmpty());

    EXPECT_EQ(namesUnder({}).last(), u"Graduate"_s);
    const QModelIndex research = grid().index(grid().rowCount(classification(kAcademics)) - 1, 0, classification(kAcademics));
    EXPECT_EQ(grid().cell(research, kDTNameColumn), u"Research"_s);
    EXPECT_EQ(grid().row(research).imageIndex, kClassificationImage);
    // The new classification has a placeholder of its own, which lets it be expanded although its
    // rows have not been asked for.
    EXPECT_TRUE(grid().hasPlaceholder(research));
    // The two requests are the first load and the expansion of Academics. The three creations
    // added none, so the new rows come from their own replies.
    EXPECT_EQ(sent(TKWMethod::MethodEnumDTsByClassification).size(), 2);
    // Finance keeps its placeholder after Payroll was created in it. Adding just that one row
    // would make it look loaded and hide Invoice, so the row arrives with the expansion below.
    EXPECT_TRUE(grid().hasPlaceholder(classification(kFinance)));
    AwaitReply([&] { tree().expand(classification(kFinance)); });
    EXPECT_EQ(namesUnder(classification(kFinance)), (QStringList{"Payroll", "Invoice"}));

    AnswerClassificationDialogs({std::nullopt}, &seen);
    // Called without AwaitReply, since a cancelled dialog sends nothing and the wait would run
    // into its limit.
    Choose(classification(kAcademics), "PUMClassificationsCreate");
    AnswerClassificationDialogs({u"   "_s}, &seen);
    Choose(classification(kAcademics), "PUMClassificationsCreate");
    // Three dialogs from the creations and two from here: both were really opened, so the
    // unchanged number of requests is not due to a command that did nothing.
    EXPECT_EQ(seen.size(), 5);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(sent(TKWMethod::MethodCreateClassification).size(), 3);
}

TEST_F(DocumentTypeTreeTest, RenamingAndDeletingAClassificationChangeItsRow)
{
    Load({kAcademics});
    QList<DialogSeen> seen;
    AnswerClassificationDialogs({u" Accounts "_s}, &seen);
    AwaitReply([&] { Choose(classification(kFinance), "PUMClassificationsModifyName"); });
    EXPECT_EQ(seen.value(0).Text, u"Finance"_s);
    // The spaces around a new name are removed here, unlike on creating. The last value, the
    // module ID, stays empty because only the name is being changed.
    EXPECT_EQ(sent(TKWMethod::MethodModifyClassification).value(0).postParams(), (QStringList{"2", "Accounts", ""}));
    EXPECT_EQ(grid().cell(classification(kFinance), kDTNameColumn), u"Accounts"_s);
    // The state index holds the module ID. It is still the sample's 20, so the empty value sent
    // with the rename did not clear it.
    EXPECT_EQ(grid().row(classification(kFinance)).stateIndex, 20);

    // The first answer is No and must send nothing. The second run says Yes, and the two equal
    // questions with one request show the difference.
    dialogs.answer(platform::Answer::No);
    Choose(classification(kAcademics), "PUMClassificationsDelete");
    dialogs.answer(platform::Answer::Yes);
    AwaitReply([&] { Choose(classification(kAcademics), "PUMClassificationsDelete"); });
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{u"Delete Classification 'Academics'?"_s, u"Delete Classification 'Academics'?"_s}));
    ASSERT_EQ(sent(TKWMethod::MethodDeleteClassification).size(), 1);
    EXPECT_EQ(sent(TKWMethod::MethodDeleteClassification)[0].postParams(), QStringList{"1"});
    EXPECT_FALSE(classification(kAcademics).isValid());
    // The rows inside go with their classification: the nested Admissions and the type Transcript
    // are no longer found.
    EXPECT_FALSE(classification(kAdmissions).isValid());
    EXPECT_FALSE(documentType(kTranscript).isValid());
}

// The stored module ID is offered; -1 and what does not read as a number are refused and asked
// again.
TEST_F(DocumentTypeTreeTest, AModuleIDMustBeANumberOtherThanMinusOne)
{
    Load();
    QList<DialogSeen> seen;
    AnswerClassificationDialogs({u"-1"_s, u"x7"_s, u" 35 "_s}, &seen);
    // One wait covers three dialogs, because the two refused entries send nothing and only " 35 "
    // leads to a request.
    AwaitReply([&] { Choose(classification(kFinance), "PUMClassificationsModifyModuleID"); });

    ASSERT_EQ(seen.size(), 3);
    for (const DialogSeen& dialog : seen) {
        EXPECT_EQ(dialog.Caption, u"Classification - Module ID"_s);
        // After a refusal the dialog again offers the stored 20, not the text that was refused.
        EXPECT_EQ(dialog.Text, u"20"_s);
    }
    EXPECT_EQ(dialogs.messageTexts(), (QStringList{u"-1 is not a valid integer"_s, u"x7 is not a valid integer"_s}));
    ASSERT_EQ(sent(TKWMethod::MethodModifyClassification).size(), 1);
    // The mirror image of a rename: the name is empty because it does not change, and the module
    // ID is sent without the spaces typed around it.
    EXPECT_EQ(sent(TKWMethod::MethodModifyClassification)[0].postParams(), (QStringList{"2", "", "35"}));
    EXPECT_EQ(grid().row(classification(kFinance)).stateIndex, 35);
    EXPECT_EQ(grid().cell(classification(kFinance), kDTNameColumn), u"Finance"_s);
}

// A row dropped on a classification goes into it, on another row into that row's classification,
// below the last row to the top level; the tree changes when the server has answered.
TEST_F(DocumentTypeTreeTest, DraggingMovesIntoTheClassificationUnderTheDropOrToRoot)
{
    Load({kAcademics});
    dialogs.answer(platform::Answer::Yes);
    // The target is a document type, so the row goes into the classification that type belongs to.
    // Transcript lies in Academics, hence the pair 3 and 1 in the request.
    AwaitReply([&] { Drag(documentType(kMemo), documentType(kTranscript)); });
    dialogs.answer(platform::Answer::Yes);
    // The target is itself a classification, so Finance goes into Admissions and not into
    // Academics, where Admissions lies.
    AwaitReply([&] { Drag(classification(kFinance), classification(kAdmissions)); });
    dialogs.answer(platform::Answer::Yes);
    AwaitReply([&] { Drag(documentType(kTranscript), std::nullopt); });

    EXPECT_EQ(dialogs.messageTexts(), (QStringList{u"Move the Document Type 'Memo' into Classification 'Academics'?"_s,
                                                   u"Move the Classification 'Finance' into Classification 'Admissions'?"_s,
                                                   u"Move the Document Type 'Transcript' to Root?"_s}));
    const QList<FakeRequest> types = sent(TKWMethod::MethodMoveDT);
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].postParams(), (QStringList{"3", "1"}));
    // The top level is sent as classification 0.
    EXPECT_EQ(types[1].postParams(), (QStringList{"1", "0"}));
    ASSERT_EQ(sent(TKWMethod::MethodMoveClassification).size(), 1);
    EXPECT_EQ(sent(TKWMethod::MethodMoveClassification)[0].postParams(), (QStringList{"2", "3"}));

    EXPECT_EQ(documentType(kMemo).parent(), classification(kAcademics));
    // Admissions was never expanded: Finance arrives with its other rows.
    EXPECT_FALSE(classification(kFinance).isValid());
    EXPECT_EQ(namesUnder({}), (QStringList{"Academics", "Archive", "Transcript"}));
    // The rows of Admissions are fetched only now, and Finance is among them because the server
    // has recorded the move.
    AwaitReply([&] { tree().expand(classification(kAdmissions)); });
    EXPECT_EQ(classification(kFinance).parent(), classification(kAdmissions));
}

// A classification is not moved into its own rows; one left without rows can be expanded again;
// without the right, or ungrouped, nothing is dragged.
TEST_F(DocumentTypeTreeTest, DropsThatCannotMoveSendNothing)
{
    Load({kAcademics, kFinance});
    // Transcript lies in Academics, so the drop would put Academics into itself. It is refused
    // with a message, and no answer is needed as nothing is asked.
    Drag(classification(kAcademics), documentType(kTranscript));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{u"The Classification 'Academics' cannot be moved into one of its constituent Classifications."_s});
    CurrentProfile.Configuration = false;
    // Without the right the drag does not even lead to a question, so no answer is queued for it.
    Drag(documentType(kMemo), classification(kArchive));
    CurrentProfile.Configuration = true;
    dialogs.answer(platform::Answer::No);
    Drag(documentType(kMemo), classification(kArchive));
    // One text is the refusal above and the other the question answered with No. The drag without
    // the right added none.
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(sent(TKWMethod::MethodMoveDT).isEmpty());
    EXPECT_TRUE(sent(TKWMethod::MethodMoveClassification).isEmpty());

    dialogs.answer(platform::Answer::Yes);
    // Invoice is the only row in Finance. Once it has gone, Finance gets its placeholder back and
    // is folded, so that expanding it asks the server again.
    AwaitReply([&] { Drag(documentType(kInvoice), std::nullopt); });
    EXPECT_TRUE(grid().hasPlaceholder(classification(kFinance)));
    EXPECT_FALSE(tree().isExpanded(classification(kFinance)));
    AwaitReply([&] { tree().expand(classification(kFinance)); });
    EXPECT_EQ(sent(TKWMethod::MethodEnumDTsByClassification).last().postParams(), (QStringList{"0", "2"}));
    // The server now has nothing for Finance. The expansion reports that in a message, and the
    // reply is still counted as complete.
    EXPECT_EQ(dialogs.messageTexts().last(),
              u"There are no Sub-Classifications or Document Types available for the requested classification."_s);
}

// Ctrl+N creates inside the classification under the pointer; the record window's reply puts the
// new type under its classification where that is loaded, and focuses it.
TEST_F(DocumentTypeTreeTest, CreatingADocumentTypeOpensItsEditorInTheClassificationUnderThePointer)
{
    Load({kAcademics});
    // The reply gives the classification, the ID and the name of the new type. 500 is not used by
    // the sample types, so finding it proves that the row came from this reply.
    server.reply(TKWMethod::MethodCreateDT, FakeReply::ok(WriteCommaText({"1", "500", "Diploma"})));
    // Ctrl+N goes by the position of the pointer, not by the focused row, so the real cursor has
    // to be placed over Academics.
    QCursor::setPos(tree().viewport()->mapToGlobal(centreOf(classification(kAcademics))));
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_N, Qt::ControlModifier);
    auto* editor = VisibleWindow<TSVDTUIFrm>(DTFamily().RecordFormName());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"Create Document Type"_s);
    EXPECT_EQ(editor->ClassificationID, u"1"_s);
    editor->NameTxt->setText(u"Diploma"_s);
    // OK refuses a type without an active field on each form. The first row of each is enough.
    editor->EFFTV->grid()->setChecked(editor->EFFTV->grid()->index(0, 0), true);
    editor->SFFTV->grid()->setChecked(editor->SFFTV->grid()->index(0, 0), true);
    editor->OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return documentType(500).isValid(); }, kWait));

    EXPECT_EQ(sent(TKWMethod::MethodCreateDT).value(0).postParams().value(0), u"Diploma"_s);
    EXPECT_EQ(sent(TKWMethod::MethodCreateDT).value(0).postParams().value(13), u"1"_s);
    EXPECT_EQ(documentType(500).parent(), classification(kAcademics));
    // There are two cells and no code, because the reply carries none.
    EXPECT_EQ(grid().row(documentType(500)).cells, (QStringList{"0", "Diploma"}));
    EXPECT_EQ(tree().currentIndex().siblingAtColumn(0), documentType(500));
}

// The main window shows the tree modally; the record windows it opens still take the user's input.
TEST_F(DocumentTypeTreeTest, AnEditorOpenedFromTheModalTreeTakesInput)
{
    bool cancelled = false;
    // Set up before the tree is opened, since the call at the end of the test runs the modal
    // window and the handler has to work while it is open. A failed assertion in here leaves only
    // the handler, and cancelled then stays false.
    WhenGridLoaded(u"SVDTsUIFrm"_s, [&](QWidget&, TreeGridView& tree) {
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_N, Qt::ControlModifier);
        auto* editor = VisibleWindow<TSVDTUIFrm>(DTFamily().RecordFormName());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        const QPoint cancel = editor->CancelBtn->mapTo(editor, editor->CancelBtn->rect().center());
        // The click goes to the window handle and not to the button, so that it passes through
        // Qt's window handling, where a window blocked by a modal one gets no mouse input. Sent
        // straight to the widget, it would arrive in either case.
        QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, cancel);
        cancelled = QTest::qWaitFor([&] { return !editor->isVisible(); }, 2000);
    });
    // The fifth argument is true here and false in Load. It makes the tree modal.
    list->EnumDTsByClassification(&caller, false, 0, true, true, false);
    EXPECT_TRUE(cancelled);
}

// Double-clicking a type opens its editor on the type's view; the modify reply renames the row.
// Without the right a double click opens nothing.
TEST_F(DocumentTypeTreeTest, DoubleClickingATypeModifiesItInItsEditor)
{
    Load();
    CurrentProfile.Configuration = false;
    // Nothing is checked directly after this double click. The single view request counted below
    // shows that it opened nothing.
    QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, centreOf(documentType(kMemo)));
    CurrentProfile.Configuration = true;
    QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, centreOf(documentType(kMemo)));
    auto* editor = VisibleWindow<TSVDTUIFrm>(DTFamily().RecordFormName());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), u"Modify 'Memo'"_s);
    // OK is enabled once the view has been loaded. Text typed before that would be overwritten by
    // the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->OKBtn->isEnabled(); }, kWait));
    ASSERT_EQ(sent(TKWMethod::MethodGetDT).size(), 1);
    EXPECT_EQ(sent(TKWMethod::MethodGetDT)[0].postParams(), QStringList{"3"});
    EXPECT_EQ(editor->NameTxt->text(), u"Memo"_s);
    editor->NameTxt->setText(u"Memos"_s);
    editor->OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().cell(documentType(kMemo), kDTNameColumn) == u"Memos"; }, kWait));
    EXPECT_EQ(sent(TKWMethod::MethodModifyDT).value(0).postParams().mid(0, 2), (QStringList{"3", "Memos"}));
}

// The checked types among the rows shown go in one request; a checked type inside a collapsed
// classification is neither counted nor deleted.
TEST_F(DocumentTypeTreeTest, DeletingSendsTheCheckedTypesShownInOneRequest)
{
    Load({kAcademics, kFinance});
    for (qint64 id : {kMemo, kTranscript, kInvoice})
        grid().setChecked(documentType(id), true);
    // Invoice stays checked but is no longer among the rows shown, so the question counts 2 and
    // not 3.
    tree().collapse(classification(kFinance));
    tree().setCurrentIndex(documentType(kMemo));
    tree().setFocus();
    dialogs.answer(platform::Answer::Yes);
    QTest::keyClick(&tree(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !documentType(kMemo).isValid(); }, kWait));

    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"Delete Selected Document Types (2 Selected Items)?"_s});
    ASSERT_EQ(sent(TKWMethod::MethodDeleteDT).size(), 1);
    // The IDs go in the order of the rows, not in the order they were checked: Transcript in
    // Academics stands above Memo.
    EXPECT_EQ(sent(TKWMethod::MethodDeleteDT)[0].postParams(), (QStringList{"1", "3"}));
    EXPECT_FALSE(documentType(kTranscript).isValid());
    EXPECT_TRUE(documentType(kInvoice).isValid());
    // Deleting works through a record object of the window without showing its form. Exactly one
    // such object is there afterwards.
    EXPECT_EQ(form().findChildren<TSVDT*>().size(), 1);
    EXPECT_FALSE(form().findChild<TSVDT*>()->Form()->isVisible());

    // With Invoice unchecked no type is checked any more, so Delete falls back to the focused row
    // and the question names that type.
    grid().setChecked(documentType(kInvoice), false);
    tree().setCurrentIndex(documentType(kInvoice));
    dialogs.answer(platform::Answer::No);
    QTest::keyClick(&tree(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.messageTexts().last(), u"Delete Document Type 'Invoice'?"_s);
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(sent(TKWMethod::MethodDeleteDT).size(), 1);
}

TEST_F(DocumentTypeTreeTest, CopyingATypeSendsItsClassificationAndShowsTheCopyBesideIt)
{
    Load({kAcademics});
    AwaitReply([&] { Choose(documentType(kTranscript), "PUMCopyDocumentType"); });
    ASSERT_EQ(sent(TKWMethod::MethodCopyDT).size(), 1);
    // The two values are the type's ID and the ID of its classification, both 1 here. The copy of
    // Memo below tells them apart with 3 and 0, where 0 is the top level.
    EXPECT_EQ(sent(TKWMethod::MethodCopyDT)[0].postParams(), (QStringList{"1", "1"}));
    EXPECT_EQ(form().TP->Server.MethodText, u"Copy DT"_s);
    EXPECT_EQ(namesUnder(classification(kAcademics)), (QStringList{"Admissions", "Transcript", "Copy of Transcript"}));
    AwaitReply([&] { Choose(documentType(kMemo), "PUMCopyDocumentType"); });
    EXPECT_EQ(sent(TKWMethod::MethodCopyDT)[1].postParams(), (QStringList{"3", "0"}));
    EXPECT_EQ(namesUnder({}).last(), u"Copy of Memo"_s);
}

// One setting command with the question it asks, the header line that carries the value and the
// method text left on the connection.
struct FlagCase {
    const char* name;
    const char* item;
    TKWMethod method;
    QString question;
    QString header;
    QString methodText;

    // Lets GoogleTest show a case by its name in its output. Without it a struct is printed as raw
    // bytes.
    friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }
};

// Commands that change the same setting share a method and send the same parameters. Only the
// header line tells them apart, which is why it is compared exactly.
const FlagCase kFlagCases[] = {
    {"ApplyTutorvale", "PUMHopperlyCVDocDefaultStatusTV", TKWMethod::MethodModifyDT_CV_DS_HY_CVDoc_Mode,
     u"Set Hopperly CV Doc Default Status of 2 Selected Document Types to 'Apply Tutorvale'?"_s,
     u"CV_DS_HY_CVDoc_Mode: 0"_s, u"Modify DT CV_DS_HY_CVDoc_Mode"_s},
    {"ApplyCampusVue", "PUMHopperlyCVDocDefaultStatusCV", TKWMethod::MethodModifyDT_CV_DS_HY_CVDoc_Mode,
     u"Set Hopperly CV Doc Default Status of 2 Selected Document Types to 'Apply CampusVue'?"_s,
     u"CV_DS_HY_CVDoc_Mode: 1"_s, u"Modify DT CV_DS_HY_CVDoc_Mode"_s},
    {"Enabled", "PUMEF_Exclude_Enabled", TKWMethod::MethodModifyDT_EF_Exclude,
     u"Set Active Status of 2 Selected Document Types to 'Enabled'?"_s, u"EF_Exclude: 0"_s, u"Modify DT EF_Exclude"_s},
    {"Disabled", "PUMEF_Exclude_Disabled", TKWMethod::MethodModifyDT_EF_Exclude,
     u"Set Active Status of 2 Selected Document Types to 'Disabled'?"_s, u"EF_Exclude: 1"_s, u"Modify DT EF_Exclude"_s},
};

// Takes over the tree fixture with its helpers and adds the case as a parameter.
class DocumentTypeFlagTest : public DocumentTypeTreeTest, public ::testing::WithParamInterface<FlagCase> {};

// The checked types go in row order with the setting as a header line; the reply unchecks them.
// The header line stays with that request: the refresh after it lists every type again.
TEST_P(DocumentTypeFlagTest, SettingAFlagSendsTheCheckedTypesWithTheSettingsHeader)
{
    const FlagCase& c = GetParam();
    Load({kAcademics});
    // Memo is checked before Transcript on purpose: the request must still list 1 before 3, as the
    // rows stand in the tree.
    grid().setChecked(documentType(kMemo), true);
    grid().setChecked(documentType(kTranscript), true);
    dialogs.answer(platform::Answer::Yes);
    AwaitReply([&] { Choose(documentType(kMemo), c.item); });

    EXPECT_EQ(dialogs.messageTexts(), QStringList{c.question});
    ASSERT_EQ(server.requestsFor(c.method).size(), 1);
    const FakeRequest request = server.requestsFor(c.method)[0];
    EXPECT_EQ(request.postParams(), (QStringList{"1", "3"}));
    EXPECT_EQ(request.callerHeaderLines(), QStringList{c.header});
    EXPECT_EQ(form().TP->Server.MethodText, c.methodText);
    EXPECT_EQ(grid().checkCounts().rows, 0);

    // The same connection sends the refresh. A header line still set on it would go along and
    // might limit the list, so the refresh is checked for having none.
    AwaitReply([&] { form().RefreshBtn->click(); });
    const FakeRequest refresh = sent(TKWMethod::MethodEnumDTsByClassification).last();
    EXPECT_EQ(refresh.postParams(), (QStringList{"0", "0"}));
    EXPECT_TRUE(refresh.callerHeaderLines().isEmpty());
    EXPECT_EQ(namesUnder({}), (QStringList{"Academics", "Archive", "Finance", "Memo"}));
}

// The case names become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Settings, DocumentTypeFlagTest, ::testing::ValuesIn(kFlagCases),
                         [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// Every row but its first value becomes a line of quoted values; the file names no empty value
// byte and ends without a line break.
TEST_F(DocumentTypeTreeTest, ExportingWritesTheReplyAsCSVWithoutTheIDs)
{
    Load();
    // The rows start with the IDs that the export must leave out. The first has quotes inside a
    // value, and the second ends with the marker that stands for an empty value.
    server.reply(TKWMethod::MethodExportDTsByClassifications,
                 FakeReply::ok(WriteListReply({{"3", "Memo", "say \"hi\""}, {"4", "Letter", QString(kEmptyListReply)}})));
    const QString path = filePath(u"types.csv"_s);
    // The path is queued for the file dialog, which opens while the command runs.
    dialogs.choosePaths({path});
    AwaitReply([&] { Choose(documentType(kMemo), "PUMExportDTs"); });

    const platform::FileDialogRequest asked = dialogs.calls().value(0).fileDialog;
    EXPECT_EQ(asked.title, u"Export Document Types to CSV..."_s);
    EXPECT_TRUE(asked.confirmOverwrite);
    const FakeRequest request = sent(TKWMethod::MethodExportDTsByClassifications).value(0);
    EXPECT_TRUE(request.postParams().isEmpty());
    EXPECT_TRUE(request.callerHeaderLines().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The inner quotes are doubled, so say "hi" is written as "say ""hi""". The marker becomes an
    // empty pair of quotes, and CRLF stands between the two lines but not after the last.
    EXPECT_EQ(file.readAll(), QByteArray("\"Memo\",\"say \"\"hi\"\"\"\r\n\"Letter\",\"\""));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{u"Export successfully generated at '"_s + path + u"'."_s});
    EXPECT_EQ(list->Form()->Commands->ExportFilename, path);
}

// A copy or a new classification whose reply names no new row adds none and says so.
TEST_F(DocumentTypeTreeTest, AReplyThatNamesNoNewRowAddsNothing)
{
    Load();
    const QStringList before = namesUnder({});
    // Applies to one request only, after which the sample server answers again. The empty reply
    // has no ID to add a row for.
    server.replyOnce(TKWMethod::MethodCopyDT, FakeReply::ok(""));
    AwaitReply([&] { Choose(documentType(kMemo), "PUMCopyDocumentType"); });
    // The reply has a parent and a name but nothing between them, where the ID belongs. A name
    // alone must not be enough to add a row.
    server.replyOnce(TKWMethod::MethodCreateClassification, FakeReply::ok("0,,Graduate"));
    QList<DialogSeen> seen;
    AnswerClassificationDialogs({u"Graduate"_s}, &seen);
    AwaitReply([&] { Choose(documentType(kMemo), "PUMClassificationsCreate"); });
    EXPECT_EQ(namesUnder({}), before);
    ASSERT_EQ(dialogs.messageTexts().size(), 2);
    // The beginnings of the two texts differ by command, so only the common ending is compared.
    for (const QString& text : dialogs.messageTexts())
        EXPECT_TRUE(text.endsWith(u":  The reply names no new record."_s)) << text.toStdString();
}

// The database's unavailability is the main window's to tell; other failures get the box.
TEST_F(DocumentTypeTreeTest, AFailureLeavesTheTreeAndOnlyAnUnavailableDatabaseShowsNoBox)
{
    Load();
    int failures = 0;
    list->OnFailure = [&](const QString&, int) { ++failures; };
    // Both failures use status 499 and differ only in the reason text, so it is the text that
    // decides whether a box is shown.
    server.replyOnce(TKWMethod::MethodEnumDTsByClassification, FakeReply::status("HTTP/1.1 499 DB_Server_Unavailable"));
    form().RefreshBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    server.replyOnce(TKWMethod::MethodCopyDT, FakeReply::status("HTTP/1.1 499 Copy Refused"));
    Choose(documentType(kMemo), "PUMCopyDocumentType");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures == 2; }, kWait));
    // The number is the total for the test: the refused copy showed one box and the refresh before
    // it none.
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(namesUnder({}), (QStringList{"Academics", "Archive", "Finance", "Memo"}));
    EXPECT_EQ(form().CloseBtn->text(), u"&OK"_s);
}

}  // namespace
