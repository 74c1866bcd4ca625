/*
 * Drives the document type editor window against a fake server and checks both what the window
 * shows and the positional parameter lists it sends. The fixture loads the server with sample
 * replies and makes a record object. Tests then open that record's window through Create for a new
 * type or View for a stored one, change the widgets or grid models directly and click OK. Replies
 * arrive through the event loop, so a check on a request or on loaded rows has to follow a wait.
 * Answers to message boxes and prompts are queued on the shared dialogs object before the action
 * that opens them.
 */
#include "SVCheckList.h"
#include "SVDT.h"
#include "SVDTUI.h"
#include "SVUDF.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"
#include "RequestsSettled.h"
#include "SampleDocumentTypeEditor.h"
#include "SampleDocumentTypes.h"
#include "SampleSearchData.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// Finds a row by its tag, which is the field or tab ID: the system fields carry negative tags,
// such as -2 for the title, and the user fields positive ones, such as 105. The index is invalid
// when no row has the tag, and the removal test relies on that.
QModelIndex RowOf(const TreeGridView* Grid, qint64 Tag)
{
    return Grid->grid()->find(Tag);
}

// Reads one column of the top-level rows from top to bottom, so a comparison with a list checks
// the row order as well as the texts.
QStringList Column(const TreeGridView* Grid, int Column)
{
    QStringList cells;
    for (int row = 0; row < Grid->grid()->rowCount(); ++row)
        cells << Grid->grid()->cell(Grid->grid()->index(row, 0), Column);
    return cells;
}

// Gives the row tags as text, in row order, so that they compare directly with a string list and
// show where a row stands, not just that it exists.
QStringList Tags(const TreeGridView* Grid)
{
    QStringList tags;
    for (int row = 0; row < Grid->grid()->rowCount(); ++row)
        tags << QString::number(Grid->grid()->tag(Grid->grid()->index(row, 0)));
    return tags;
}

// Sets the check through the model and not by a click, so it works on a page that is not the
// current one.
void Check(TreeGridView* Grid, qint64 Tag, bool Checked = true)
{
    Grid->grid()->setChecked(RowOf(Grid, Tag), Checked);
}

// The document type editor against the sample server: the types, their editor's replies, the
// fields and icons of the sample records.
class DocumentTypeEditorTest : public RecordEditorTest {
protected:
    // The base fixture is set up first, because the lines after it use its server, caller and
    // owner.
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        caller.Server.DocServer = u"127.0.0.1"_s;
        caller.Server.DocPort = server.port();
        ServeSampleSearchData(server);
        ServeSampleDocumentTypes(server);
        ServeSampleDocumentTypeEditor(server);
        // The values a lookup field accepts in these tests. The view test restores "Open", which
        // is among them, and the edition test types "Lost", which is not.
        server.reply(TKWMethod::MethodEnumUDFLUSLUIs, FakeReply::ok(u"Open,Closed,Void"_s));
        record = std::make_unique<TSVDT>(owner.get());
        // Only this record is attached. A test that puts a new object into record collects nothing
        // from the new one unless it attaches that too.
        CollectReplies(*record, completions);
    }

    // The record was built on owner and is also held by a unique_ptr. It is released first,
    // because an owner destroyed before it would delete its children and leave the pointer to
    // delete the same object again.
    void TearDown() override
    {
        record.reset();
        owner.reset();
        RecordEditorTest::TearDown();
    }

    // A new type in classification 1, its window shown and its first requests answered. The icon,
    // the fields and the CampusVue status field each end with "Idle..." on the one status line, so
    // the line tells only that one of them has; the status field, answered last, would give its
    // lookups another field in the middle of a test.
    TSVDTUIFrm& Create(const QString& Classification = u"1"_s)
    {
        // Counted before the window opens, so that Create also works for a second or later window
        // in one test: it waits for one request more than there were, not for the first ever.
        const qsizetype asked = server.requestsFor(TKWMethod::MethodGetCV_DocStatus_UDF).size();
        record->CreateDT(Classification, &caller, true, false);
        TSVDTUIFrm& editor = *record->DTForm();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return server.requestsFor(TKWMethod::MethodGetCV_DocStatus_UDF).size() > asked; }, kWait));
        // The wait above ends when the request has reached the server. This second wait covers the
        // replies still under way, so that none of them changes the window during the test.
        EXPECT_TRUE(RequestsSettled());
        return editor;
    }

    // A type's view, shown, once it can be sent back.
    TSVDTUIFrm& View(qint64 ID)
    {
        record->GetDT(QString::number(ID), &caller, true, false);
        TSVDTUIFrm& editor = *record->DTForm();
        // Both conditions are needed. The tab list is fetched separately from the view, and the
        // modify list sends tab IDs looked up by name, so an enabled OK button alone does not show
        // that those names can be resolved.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.OKBtn->isEnabled() && editor.DEFTabsFTV->grid()->rowCount() > 0; }, kWait));
        return editor;
    }

    // Activates the title on both forms: the least a type needs.
    static void ActivateTitle(TSVDTUIFrm& Editor)
    {
        Check(Editor.EFFTV, -2);
        Check(Editor.SFFTV, -2);
    }

    // The parameters of the first request of the method after the first `Before` ones.
    QStringList AwaitSent(TKWMethod Method, qsizetype Before = 0)
    {
        // Before is both the count to exceed and the index to read: with 1, the wait needs two
        // requests and the second is returned. On a timeout value() yields an empty request, so
        // the test goes on with a failed expectation and does not index past the end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(Method).size() > Before; }, kWait));
        return server.requestsFor(Method).value(Before).postParams();
    }

    // Replaced in the middle of some tests to get a fresh window. A reference to the previous
    // window must not be used after that.
    std::unique_ptr<TSVDT> record;
    // One entry for each reply the first record reports, in order of arrival. The second member of
    // an entry is the action that was completed.
    Replies completions;
};

// A new type: the system fields on both forms, none active, the icon 1 and an inactive type.
TEST_F(DocumentTypeEditorTest, ANewTypeOffersTheSystemFieldsInactive)
{
    TSVDTUIFrm& editor = Create();
    // The tests that add fields rely on these two counts: they skip 11 entry rows and 17 search
    // rows to reach the user fields behind them.
    EXPECT_EQ(editor.EFFTV->grid()->rowCount(), 11);
    EXPECT_EQ(editor.SFFTV->grid()->rowCount(), 17);
    EXPECT_EQ(Column(editor.EFFTV, 1).value(3), u"Security Groups"_s);
    EXPECT_EQ(Column(editor.SFFTV, 1).last(), u"Destroyed By"_s);
    EXPECT_EQ(editor.ActiveEntryCount(), 0);
    EXPECT_EQ(editor.ActiveSearchCount(), 0);
    EXPECT_EQ(editor.OKBtn->text(), u"Create"_s);
    // OK can be clicked although no name is set and no field is active, since the checks run on
    // the click and do not disable the button.
    EXPECT_TRUE(editor.OKBtn->isEnabled());
    EXPECT_FALSE(editor.ActiveChk->isChecked());
    EXPECT_EQ(editor.Default_Doc_StatusTxt->text(), u"On File"_s);
    // The picture label keeps the ID of its icon in the "tag" property. It is 1 at once, while the
    // pixmap follows later with the download, which asks for the same 1.
    EXPECT_EQ(editor.IconImg->property("tag").toInt(), 1);
    // Not shipped and not cached: the icon is downloaded into the cache and shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.IconImg->pixmap().isNull(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetIcon).value(0).postParams(), QStringList{"1"});
    // The CampusVue status field the server names opens the CampusVue page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.PC->isTabEnabled(editor.PC->indexOf(editor.CampusVueTS)); }, kWait));
    EXPECT_TRUE(editor.CV_DefaultStatus_CVDoc_Mode1_RB->isChecked());
}

// One state of the window and what OK makes of it. The arrange function runs on a newly created
// window, and page is the object name of the page that must be current afterwards, for the
// accepted case as well.
struct OKCheckCase {
    const char* name;
    std::function<void(TSVDTUIFrm&)> arrange;
    const char* message;  // empty: the type is sent
    const char* page;
};

// The checks run in order and the first failing one is told; nothing is sent then.
TEST_F(DocumentTypeEditorTest, OKRefusesAnIncompleteTypeWithTheFirstFailingCheck)
{
    // These two build on each other: named satisfies the name check only, complete also activates
    // the title on both forms. A case starts from the one that passes the checks before its own.
    const auto named = [](TSVDTUIFrm& e) { e.NameTxt->setText(u"Diploma"_s); };
    const auto complete = [named](TSVDTUIFrm& e) {
        named(e);
        ActivateTitle(e);
    };
    // The order follows the order of the checks. Most rows break just one rule, so the message can
    // come from no other, while the filename case for the entry form breaks the rule on both forms
    // to show which is told first.
    const OKCheckCase cases[] = {
        {"EmptyNameBeforeAnythingElse", [](TSVDTUIFrm& e) { e.NameTxt->setText(u"  "_s); }, "Please assign a 'Name'.", "GeneralTS"},
        {"NoActiveEntryField", named, "Please activate at least one field on the Entry Form.", "EntryFormTS"},
        {"NoActiveSearchField",
         [named](TSVDTUIFrm& e) {
             // Activating the title on the entry form alone gets past the entry check and leaves
             // the search form as the first one without a field.
             named(e);
             Check(e.EFFTV, -2);
         },
         "Please activate at least one field on the Search Form.", "SearchFormTS"},
        {"FilenameOnTheEntryFormFirst",
         [complete](TSVDTUIFrm& e) {
             complete(e);
             // Tag -11 is the document filename. It is activated on both forms here, and the
             // message expected names the entry form.
             Check(e.EFFTV, -11);
             Check(e.SFFTV, -11);
         },
         "The 'Document Filename' field has been activated on the Entry Form, but a Document Cubbet has not been "
         "assigned.  Please assign a Document Cubbet or deactivate the field on the form.",
         "EntryFormTS"},
        {"FilenameOnTheSearchForm",
         [complete](TSVDTUIFrm& e) {
             complete(e);
             Check(e.SFFTV, -11);
         },
         "The 'Document Filename' field has been activated on the Search Form, but a Document Cubbet has not been "
         "assigned.  Please assign a Document Cubbet or deactivate the field on the form.",
         "SearchFormTS"},
        {"DefaultDocumentWithoutCubbet",
         [complete](TSVDTUIFrm& e) {
             complete(e);
             e.DocLUS->SetText(u"letter.docx"_s);
         },
         "A 'Default Document' has been assigned, but a Document Cubbet has not been assigned.  Please assign a "
         "Document Cubbet or remove the Default Document.",
         "GeneralTS"},
        {"TabThatDoesNotExist",
         [complete](TSVDTUIFrm& e) {
             complete(e);
             // Row -3 is not activated, so this shows that the tab names of inactive rows are
             // checked too. The message quotes 'Nowhere' without the spaces around it.
             e.EFFTV->grid()->setCell(RowOf(e.EFFTV, -3), 2, u" Nowhere "_s);
         },
         "The Data Entry Form Tab Name 'Nowhere' is invalid.", "EntryFormTS"},
        {"FilenameWithACubbetPasses",
         [complete](TSVDTUIFrm& e) {
             complete(e);
             Check(e.EFFTV, -11);
             e.CubbetTxt->setText(u"Main"_s);
             // The text is what the user sees and the "tag" property holds the cubbet's ID. A
             // cubbet chosen in the window is imitated by setting both.
             e.CubbetTxt->setProperty("tag", 1);
         },
         "", "GeneralTS"},
    };
    for (const OKCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case gives it a window with nothing left over from the case
        // before, neither activated fields nor the page last shown.
        record = std::make_unique<TSVDT>(owner.get());
        TSVDTUIFrm& editor = Create();
        // The recorded message texts add up over the cases. Taking only those after this count
        // also proves that one click shows exactly one box.
        const qsizetype boxes = dialogs.messageTexts().size();
        c.arrange(editor);
        editor.OKBtn->click();
        if (*c.message) {
            EXPECT_EQ(dialogs.messageTexts().mid(boxes), QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(editor.PC->currentWidget()->objectName(), QLatin1String(c.page));
            // This can demand an empty list because the single case that sends a type stands last.
            // A sending case placed earlier would make it fail for the cases after it.
            EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateDT).isEmpty());
        } else {
            EXPECT_EQ(AwaitSent(TKWMethod::MethodCreateDT).value(0), u"Diploma"_s);
            EXPECT_EQ(editor.PC->currentWidget()->objectName(), QLatin1String(c.page));
        }
    }
}

// Every line of the create list, in its place.
TEST_F(DocumentTypeEditorTest, TheCreateListCarriesEveryValueInItsPlace)
{
    // Classification 3 is used instead of the default 1 so that it can be told apart in the list,
    // where it stands at index 13.
    TSVDTUIFrm& editor = Create(u"3"_s);
    editor.PC->setCurrentWidget(editor.EntryFormTS);
    // Opening the entry form page brings in the two tabs. Until they are there, the tab name typed
    // below could not be turned into its ID.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.DEFTabsFTV->grid()->rowCount() == 2; }, kWait));
    editor.NameTxt->setText(u"Diploma"_s);
    editor.CodeTxt->setText(u"DIP"_s);
    editor.CubbetTxt->setText(u"Main"_s);
    editor.CubbetTxt->setProperty("tag", 1);
    // The editors' IDs are read from the "tag" property, so no text is needed here. The 2 and the
    // 5 turn up at indexes 4 and 5 of the list.
    editor.PLTxt->setProperty("tag", 2);
    editor.SLTxt->setProperty("tag", 5);
    for (qint64 flag : {2, 1})
        editor.SCsList->AppendRow(flag, {u"flag"_s});
    // The flags above keep the order they were added in and are sent as "2,1". The groups are sent
    // as "12,25,3", which is the order of their texts: "25" comes before "3" because '2' sorts
    // before '3'.
    for (qint64 group : {12, 3, 25})
        editor.SGList->AppendRow(group, {u"group"_s});
    editor.MDTSGIChk->setChecked(true);
    Check(editor.EFFTV, -2);
    Check(editor.EFFTV, -11);
    Check(editor.SFFTV, -15);
    // The space at the end is deliberate: the name must still be matched to the tab "Billing" and
    // sent as ID 2.
    editor.EFFTV->grid()->setCell(RowOf(editor.EFFTV, -2), 2, u"Billing "_s);
    editor.TempChk->setChecked(true);
    editor.C2PDFChk->setChecked(true);
    editor.OKBtn->click();
    const QStringList sent = AwaitSent(TKWMethod::MethodCreateDT);

    ASSERT_EQ(sent.size(), 36);
    EXPECT_EQ(sent.mid(0, 10), (QStringList{"Diploma", "1", "1", "0", "2", "5", "2,1", "12,25,3", "0", "1"}));
    EXPECT_EQ(sent.value(10), QString());
    // The rows travel as comma text inside comma text: the outer list has one item for each row,
    // and an item holds the active state as -1 or 0, the field's tag and the tab ID, where 0 means
    // no tab.
    const QStringList entry = ReadCommaText(sent.value(11));
    ASSERT_EQ(entry.size(), 11);
    EXPECT_EQ(ReadCommaText(entry.value(0)), (QStringList{"-1", "-2", "2"}));  // "Billing" is tab 2
    EXPECT_EQ(ReadCommaText(entry.value(1)), (QStringList{"0", "-3", "0"}));
    EXPECT_EQ(ReadCommaText(entry.value(5)), (QStringList{"-1", "-11", "0"}));
    // Search rows carry no tab and so have two values. Tag -15 stands at index 10, and the other
    // rows are sent as well, though inactive.
    const QStringList search = ReadCommaText(sent.value(12));
    ASSERT_EQ(search.size(), 17);
    EXPECT_EQ(ReadCommaText(search.value(10)), (QStringList{"-1", "-15"}));
    EXPECT_EQ(sent.mid(13), (QStringList{"3", "0", "", "0", "", "1", "1", "", "0", "DIP", "0", "", "", "", "", "0",
                                         "1", "1", "0", "0", "0", "0", "On File"}));
}

// A view fills every page; the modify list sends it back with the ID first and the retention
// schedule and default document before the fields.
TEST_F(DocumentTypeEditorTest, AViewFillsThePagesAndComesBackAsTheModifyList)
{
    // The reply is read by position, so the list gets its full 35 entries first. Those not set
    // below stay empty, as a server would send a value that is not there.
    QStringList view(35);
    view[0] = u"Invoice"_s;
    view[1] = WriteCommaText({"1", "Main"});
    view[2] = u"2"_s;
    view[3] = WriteCommaText({"40", "Cabinet A"});
    view[4] = WriteCommaText({"1", "Records Room"});
    view[5] = WriteCommaText({"5", "Staff"});
    // The inner call writes one record and the outer one makes it the only item of a list. With a
    // single call the two values would read as two records.
    view[6] = WriteCommaText({WriteCommaText({"1", "Health"})});
    view[7] = u"1"_s;
    // The comma inside the name tests the nested quoting: it must not split the record when both
    // levels are read back.
    view[9] = WriteCommaText({WriteCommaText({"11", "Lee, Ann"})});
    view[10] = WriteCommaText({"2", "Permanent"});
    view[11] = WriteCommaText({"invoice.docx", "1"});
    // The last value of the second field, 1, is the one read further down as "Yes" in column 5 of
    // row 1. The field order, 108 before 105, is kept when the type is sent back.
    view[12] = WriteCommaText({WriteCommaText({"108", "Amount", "1", "0", "9999", ""}),
                               WriteCommaText({"105", "Paid", "3", "", "", "1"})});
    // Rows in a view name their tab and mark an active row with 1. The modify list uses the tab's
    // ID and -1 instead, so both are converted on the way back.
    view[13] = WriteCommaText({WriteCommaText({"1", "-5", ""}), WriteCommaText({"0", "-2", "Billing"}),
                               WriteCommaText({"1", "108", "Student"})});
    view[14] = WriteCommaText({WriteCommaText({"1", "105"}), WriteCommaText({"0", "-22"})});
    view[15] = u"-32,108"_s;
    view[17] = u"1"_s;
    view[18] = u"1,0"_s;
    view[19] = WriteCommaText({"108", "Amount"});
    view[20] = u"INV"_s;
    view[22] = u"102"_s;
    view[23] = u"Open"_s;
    view[27] = u"1"_s;
    view[28] = u"1"_s;
    view[34] = u"Filed"_s;
    // The reply has to be in place before View sends its request, or the sample server's own
    // answer would fill the window.
    server.reply(TKWMethod::MethodGetDT, FakeReply::ok(WriteCommaText(view)));
    TSVDTUIFrm& editor = View(2);

    EXPECT_EQ(editor.OKBtn->text(), u"Modify"_s);
    EXPECT_TRUE(editor.PC->isVisible());
    EXPECT_EQ(editor.ActiveEntryCount(), 2);
    EXPECT_EQ(editor.ActiveSearchCount(), 1);
    EXPECT_EQ(Column(editor.EFFTV, 1), (QStringList{"Security Group", "Title", "Amount"}));
    EXPECT_EQ(Column(editor.SFFTV, 1), (QStringList{"Paid", "Destroyed By"}));
    EXPECT_EQ(editor.UDFsFTV->grid()->data(editor.UDFsFTV->grid()->index(1, 5)).toString(), u"Yes"_s);
    EXPECT_FALSE(editor.SGFTV->isEnabled());
    EXPECT_FALSE(editor.ActiveChk->isChecked());
    EXPECT_FALSE(editor.PC->isTabVisible(editor.PC->indexOf(editor.DocRenameTS)));  // revision names restricted
    EXPECT_TRUE(editor.PC->isTabEnabled(editor.PC->indexOf(editor.CampusVueTS)));
    EXPECT_TRUE(editor.CV_DefaultStatus_CVDoc_Mode2_RB->isChecked());
    EXPECT_EQ(editor.CV_DefaultStatus_Primary_UDFLUS->OrigVal, u"Open"_s);
    // The tab list came on its own component: the view was not cut short for it.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumDEFTabs).value(0).postParams(), QStringList{});

    editor.OKBtn->click();
    const QStringList sent = AwaitSent(TKWMethod::MethodModifyDT);
    ASSERT_EQ(sent.size(), 36 + 1 - 1);  // an ID in front, no classification
    // Values that came as an ID with a name go back as the ID alone: "40" for the pair with
    // "Cabinet A", "5" for the pair with "Staff". The name of the type itself follows the leading
    // ID.
    EXPECT_EQ(sent.mid(0, 14), (QStringList{"2", "Invoice", "2", "1", "40", "1", "5", "1", "11", "1", "0", "2",
                                            "invoice.docx", "1"}));
    EXPECT_EQ(sent.value(14), u"108,105"_s);
    // Traced through the tabs: no tab becomes 0, "Billing" becomes 2 and "Student" becomes 1. The
    // row order of the view is kept.
    EXPECT_EQ(ReadCommaText(sent.value(15)),
              (QStringList{WriteCommaText({"-1", "-5", "0"}), WriteCommaText({"0", "-2", "2"}),
                           WriteCommaText({"-1", "108", "1"})}));
    EXPECT_EQ(ReadCommaText(sent.value(16)), (QStringList{WriteCommaText({"-1", "105"}), WriteCommaText({"0", "-22"})}));
    EXPECT_EQ(sent.mid(17), (QStringList{"-32,108", "0", "1", "1,0", "108", "INV", "0", "Open", "", "", "", "1", "1",
                                         "0", "0", "0", "0", "0", "Filed"}));
    // The window closes as part of handling the reply, so its visibility is checked only after the
    // modify has been reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty() && completions.last().second == TSVAction::ActionModify; }, kWait));
    EXPECT_FALSE(editor.isVisible());
}

// Renaming a tab renames it in the entry form's rows; deleting one leaves them without a tab.
TEST_F(DocumentTypeEditorTest, TabChangesReachTheEntryFormRows)
{
    TSVDTUIFrm& editor = Create();
    editor.PC->setCurrentWidget(editor.EntryFormTS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.DEFTabsFTV->grid()->rowCount() == 2; }, kWait));
    EXPECT_EQ(editor.TabIDByName(u"Billing"_s), 2);
    // Tab names are matched with regard to case, and a name without a tab gives 0, the same value
    // that is sent for a row with no tab.
    EXPECT_EQ(editor.TabIDByName(u"billing"_s), 0);
    TreeGridModel* entry = editor.EFFTV->grid();
    entry->setCell(RowOf(editor.EFFTV, -2), 2, u"Student"_s);
    entry->setCell(RowOf(editor.EFFTV, -3), 2, u"Student"_s);
    // The Tab cell is chosen in place among no tab and the tabs.
    editor.PC->setCurrentWidget(editor.EntryFormTS);
    // The click below needs real coordinates, and visualRect gives them only once the window is
    // shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Row -4 is used because the two lines above did not give it a tab. Its cell gets "Billing"
    // through the editor only.
    const QRect tabCell = editor.EFFTV->visualRect(entry->index(RowOf(editor.EFFTV, -4).row(), 2));
    QTest::mouseClick(editor.EFFTV->viewport(), Qt::LeftButton, {}, tabCell.center());
    auto* choice = editor.EFFTV->findChild<QComboBox*>(u"TabEditor"_s);
    ASSERT_NE(choice, nullptr);
    // The three entries are the blank one and the two tabs, so index 2 is "Billing", the second
    // tab.
    ASSERT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->itemText(0), QString());
    choice->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, and setCurrentIndex does not count as
    // one, so the signal is sent by hand to make the editor write the cell.
    Q_EMIT choice->activated(2);
    EXPECT_EQ(entry->cell(RowOf(editor.EFFTV, -4), 2), u"Billing"_s);

    editor.DEFTabsFTV->setCurrentIndex(RowOf(editor.DEFTabsFTV, 1));
    // Queued before the command is triggered, since the prompt for the new name opens during
    // trigger().
    dialogs.enterText(u"Pupil"_s);
    editor.DEFTabsPUMModify->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->cell(RowOf(editor.EFFTV, -2), 2) == u"Pupil"; }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyDEFTab).value(0).postParams(), (QStringList{"1", "Pupil"}));
    EXPECT_EQ(entry->cell(RowOf(editor.EFFTV, -3), 2), u"Pupil"_s);

    Check(editor.DEFTabsFTV, 2);
    dialogs.answer(platform::Answer::Yes);
    editor.DEFTabsFTV->setFocus();
    QTest::keyClick(editor.DEFTabsFTV, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.DEFTabsFTV->grid()->rowCount() == 1; }, kWait));
    EXPECT_EQ(dialogs.messageTexts().last(), u"Delete Data Entry Form Tab (1 Selected Item)?"_s);
    // The row had "Billing" from the drop-down above. Deleting that tab empties the cell, while
    // the rows on the other tab keep theirs.
    EXPECT_EQ(entry->cell(RowOf(editor.EFFTV, -4), 2), QString());

    editor.NameTxt->setText(u"Diploma"_s);
    ActivateTitle(editor);
    editor.OKBtn->click();
    const QStringList entryRows = ReadCommaText(AwaitSent(TKWMethod::MethodCreateDT).value(11));
    // Row 0 is tag -2, now on "Pupil", which is still tab 1 after the rename. Row 2 is tag -4,
    // whose tab was deleted, so it is sent with 0.
    EXPECT_EQ(ReadCommaText(entryRows.value(0)).value(2), u"1"_s);
    EXPECT_EQ(ReadCommaText(entryRows.value(2)).value(2), u"0"_s);
}

// Fields picked join the three lists; a removed field leaves all three, its activity with it.
TEST_F(DocumentTypeEditorTest, AddingAndRemovingFieldsKeepsTheFormsInStep)
{
    TSVDTUIFrm& editor = Create();
    // The handler is set before the key press, because it must act while the field list is open.
    // The results are read right after the key press without another wait.
    WhenGridLoaded(UDFFamily().ListFormName(), [](QWidget& window, TreeGridView& grid) {
        grid.grid()->setChecked(grid.grid()->find(103), true);
        grid.grid()->setChecked(grid.grid()->find(105), true);
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    editor.UDFsFTV->setFocus();
    QTest::keyClick(editor.UDFsFTV, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Tags(editor.UDFsFTV), (QStringList{"103", "105"}));
    EXPECT_EQ(Tags(editor.EFFTV).mid(11), (QStringList{"103", "105"}));
    EXPECT_EQ(Tags(editor.SFFTV).mid(17), (QStringList{"103", "105"}));
    EXPECT_EQ(Column(editor.UDFsFTV, 1), (QStringList{"Credits", "Paid"}));

    editor.NameTxt->setText(u"Diploma"_s);
    Check(editor.EFFTV, 105);
    Check(editor.SFFTV, -2);
    // Nothing is checked in the field list, so Delete takes the current row.
    editor.UDFsFTV->setCurrentIndex(RowOf(editor.UDFsFTV, 105));
    QTest::keyClick(editor.UDFsFTV, Qt::Key_Delete);
    EXPECT_EQ(Tags(editor.UDFsFTV), QStringList{"103"});
    EXPECT_FALSE(RowOf(editor.EFFTV, 105).isValid());
    EXPECT_FALSE(RowOf(editor.SFFTV, 105).isValid());
    // Field 105 was the only active entry field, so its removal brings the count back to 0. The
    // title is still active on the search form, which leaves the entry form as the check that
    // fails.
    EXPECT_EQ(editor.ActiveEntryCount(), 0);
    editor.OKBtn->click();
    EXPECT_EQ(dialogs.messageTexts().last(), u"Please activate at least one field on the Entry Form."_s);
}

// The rename page offers what is not chosen, keeps the chosen parts in order with their flags,
// drops parts whose field is gone and writes the lists back when it is left.
TEST_F(DocumentTypeEditorTest, TheRenamePageFillsFromAndWritesBackTheParts)
{
    TSVDTUIFrm& editor = Create();
    editor.UDFsList->AppendRow(101, {u"Student ID"_s, u"0"_s});
    // 101 is the field added above and -26 a system part. 999 matches no field, so the page drops
    // it when it fills.
    editor.RenamePartIDs = QStringList{"101", "-26", "999"};
    editor.PC->setCurrentWidget(editor.DocRenameTS);
    EXPECT_EQ(Column(editor.TS5FTV2, 0), (QStringList{"Student ID", "Classification Inheritance"}));
    EXPECT_EQ(Column(editor.TS5FTV2, 1), (QStringList{"1", "1"}));  // no flags yet: all renamed on change
    EXPECT_EQ(Column(editor.TS5FTV1, 0).value(0), u"Document Type"_s);
    EXPECT_FALSE(Column(editor.TS5FTV1, 0).contains(u"Student ID"_s));

    editor.TS5FTV1->setCurrentIndex(RowOf(editor.TS5FTV1, -32));
    // The added part goes to the end with the flag 0, which makes the order 101, -26, -32 with the
    // flags 1, 0 still to be changed for the first row by the click below.
    editor.TS5AddBtn->click();
    const QRect mod = editor.TS5FTV2->visualRect(editor.TS5FTV2->grid()->index(0, 1));
    QTest::mouseClick(editor.TS5FTV2->viewport(), Qt::LeftButton, {}, mod.center());
    editor.TS5FTV2->setCurrentIndex(RowOf(editor.TS5FTV2, -32));
    editor.TS5UD->findChild<QToolButton*>(u"Up"_s)->click();
    // Leaving the page is what writes the grid back. The click has turned the flag of 101 from 1
    // to 0, and Up has moved -32 above -26, so the parts read 101, -32, -26 and the flags 0, 0, 1.
    editor.PC->setCurrentWidget(editor.GeneralTS);
    EXPECT_EQ(editor.RenamePartIDs, (QStringList{"101", "-32", "-26"}));
    EXPECT_EQ(editor.RenameModFlags, (QStringList{"0", "0", "1"}));
}

// A default document given as a path is uploaded after the create, under the new type's ID; a
// bare name is a file the server has already.
TEST_F(DocumentTypeEditorTest, ADefaultDocumentPathIsUploadedWithTheNewTypesID)
{
    const QString path = files().filePath(u"letter.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Dear student");
    file.close();
    TSVDTUIFrm& editor = Create();
    editor.NameTxt->setText(u"Letter"_s);
    ActivateTitle(editor);
    // Only the text is set, without an ID in the "tag" property. That is enough to get past the
    // check that a default document has a cubbet.
    editor.CubbetTxt->setText(u"Main"_s);
    editor.DocLUS->SetText(path);
    editor.OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodModifyDTDocument).isEmpty(); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.isVisible(); }, kWait));

    // The create list carries the bare file name at index 15, not the local path that was typed.
    EXPECT_EQ(AwaitSent(TKWMethod::MethodCreateDT).value(15), u"letter.txt"_s);
    const FakeRequest upload = server.requestsFor(TKWMethod::MethodModifyDTDocument).value(0);
    // The upload names the new type by its ID, which is known only from the reply to the create.
    // That fixes the order of the two requests.
    EXPECT_EQ(upload.header(u"ID"), u"100"_s);
    EXPECT_TRUE(upload.body.contains("Dear student"));
    ASSERT_EQ(completions.size(), 1);  // the upload's reply is not reported
    EXPECT_EQ(completions[0].second, TSVAction::ActionCreate);

    record = std::make_unique<TSVDT>(owner.get());
    TSVDTUIFrm& again = Create();
    again.NameTxt->setText(u"Form"_s);
    ActivateTitle(again);
    again.CubbetTxt->setText(u"Main"_s);
    again.DocLUS->SetText(u"letter.txt"_s);
    again.OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isVisible(); }, kWait));
    // The first create belongs to the earlier window, so one request is skipped to read the
    // second.
    EXPECT_EQ(AwaitSent(TKWMethod::MethodCreateDT, 1).value(15), u"letter.txt"_s);
    // The count is still the one from the first window: the bare name caused no upload of its own.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyDTDocument).size(), 1);
}

// The type is made before its default document goes: one that cannot go is told first, and the
// type is not sent.
TEST_F(DocumentTypeEditorTest, ADefaultDocumentThatCannotGoIsRefusedBeforeTheTypeIsMade)
{
    const QString path = files().filePath(u"empty.txt"_s);
    // The temporary QFile creates the file and closes it again at the end of the statement, which
    // leaves a file of zero bytes.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    TSVDTUIFrm& editor = Create();
    editor.NameTxt->setText(u"Letter"_s);
    ActivateTitle(editor);
    editor.CubbetTxt->setText(u"Main"_s);
    editor.DocLUS->SetText(path);
    // Another page is made current first. Otherwise the later check for the General page would
    // pass even if the refusal did not switch to it.
    editor.PC->setCurrentWidget(editor.SearchFormTS);

    editor.OKBtn->click();

    EXPECT_EQ(dialogs.messageTexts().value(dialogs.messageTexts().size() - 1),
              u"The specified file '"_s + path + u"' is empty.  Please verify the file."_s);
    EXPECT_EQ(editor.PC->currentWidget(), editor.GeneralTS);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateDT).isEmpty());
    EXPECT_TRUE(editor.isVisible());
}

// Outside the Tutorvale edition the CampusVue page is not shown and not checked, but its values
// still go with the type.
TEST_F(DocumentTypeEditorTest, OnlyTheTutorvaleEditionShowsAndChecksTheCampusVuePage)
{
    for (const QString& title : {u"Tutorvale"_s, u"Stavdesk"_s}) {
        SCOPED_TRACE(title.toStdString());
        // The window takes the edition from the application's display name, so the name has to be
        // set before Create.
        QApplication::setApplicationDisplayName(title);
        record = std::make_unique<TSVDT>(owner.get());
        const qsizetype creates = server.requestsFor(TKWMethod::MethodCreateDT).size();
        TSVDTUIFrm& editor = Create();
        const qsizetype boxes = dialogs.messageTexts().size();
        const bool tutorvale = title == u"Tutorvale";
        EXPECT_EQ(editor.PC->isTabVisible(editor.PC->indexOf(editor.CampusVueTS)), tutorvale);
        editor.NameTxt->setText(u"Diploma"_s);
        ActivateTitle(editor);
        editor.CV_DefaultStatus_BatchMode_UDFLUS->ReloadItems();
        // The list of accepted values is loaded before the text is set, so that "Lost" is judged
        // against known values.
        WaitWhileLoading(editor.CV_DefaultStatus_BatchMode_UDFLUS);
        editor.CV_DefaultStatus_BatchMode_UDFLUS->SetText(u"Lost"_s);
        editor.CV_DefaultStatus_BatchMode_SyncAsNewChk->setChecked(true);
        editor.OKBtn->click();
        if (tutorvale) {
            EXPECT_EQ(dialogs.messageTexts().mid(boxes),
                      QStringList{u"Hopperly Batch Mode:  'Lost' is not a valid value."_s});
            EXPECT_EQ(editor.PC->currentWidget(), editor.CampusVueTS);
        } else {
            const QStringList sent = AwaitSent(TKWMethod::MethodCreateDT, creates);
            // Index 25 is the batch mode status and index 32 its check box. Both were set on a
            // page this edition hides, and the value refused in the other edition is sent as
            // typed.
            EXPECT_EQ(sent.value(25), u"Lost"_s);
            EXPECT_EQ(sent.value(32), u"1"_s);
        }
    }
}

}  // namespace
