/*
 * Drives the cubbet record window and the cubbet list window against a fake server, checking both
 * what is posted and what the widgets show. A test registers its replies, opens a window with
 * CreateDC, GetDC or EnumDCs, then lets the event loop run until a completion, a failure or a
 * widget shows that the reply has been handled. The record window loads its drive tree by a
 * separate request, so tests that touch the tree wait for the drives first. The list tests build
 * on the same fixture but make their own list component.
 */
#include "SVDC.h"
#include "SVDCUI.h"
#include "SVDCs.h"
#include "SVDCsUI.h"
#include "SVSessionRights.h"

#include "CommaText.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ModalWindows.h"
#include "RecordEditorTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The cubbet record component against a server with two drives: C: with folders, E: without.
class DocumentCubbetsTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below use its server and owner. The
        // drives reply must be in place before a test opens the window. The last field of a drive
        // row says whether it has folders: C: with "1" starts with a placeholder child, E: with
        // "0" starts with none.
        RecordEditorTest::SetUp();
        server.reply(TKWMethod::MethodEnumServerDrives,
                     FakeReply::ok(WriteListReply({{"Local Disk (C:)", "3", "1"}, {"Backup (E:)", "2", "0"}})));
        record = new TSVDC(owner.get());
        CollectReplies(*record, completions, &failures);
    }

    TSVDCUIFrm& form() { return *record->DCForm(); }
    QTreeWidgetItem* drive(int row) { return form().TV->topLevelItem(row); }

    // A failed ASSERT here leaves just this helper, not the test that called it, so a timeout is
    // followed by further failures in the test body.
    void AwaitDrives()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().TV->topLevelItemCount() == 2; }, kWait));
    }

    // A folder request shows its status at once and "Idle" once its reply has been taken in.
    void AwaitFolderReply()
    {
        // Call this straight after the action that sends the request. Without this first check, an
        // "Idle" left over from an earlier request would end the wait at once, before the new
        // reply had arrived.
        ASSERT_NE(form().StatusLbl->text(), "Idle");
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().StatusLbl->text() == "Idle"; }, kWait));
    }

    // Opens a node and waits for its level to arrive.
    void Expand(QTreeWidgetItem* node)
    {
        form().TV->expandItem(node);
        AwaitFolderReply();
    }

    TSVDC* record = nullptr;
    // Each entry pairs a record id with the action that ended; the id is -1 while a record is
    // being created. A view followed by a modify leaves two entries, so later waits count entries
    // instead of testing for an empty list.
    Replies completions;
    Replies failures;
};

// Record window ------------------------------------------------------------------------------------

TEST_F(DocumentCubbetsTest, ACreateSendsTheTypedNameAndThePathChosenInTheTree)
{
    // The answer depends on the folder asked for: "C:" gets Data and Temp, another path gets
    // Scans. Data carries "1" so that it can be opened in turn.
    server.respond(TKWMethod::MethodEnumSubDirs, [](const FakeRequest& request) {
        return request.postParams() == QStringList{"C:"}
                   ? FakeReply::ok(WriteListReply({{"Data", "1"}, {"Temp", "0"}}))
                   : FakeReply::ok(WriteListReply({{"Scans", "0"}}));
    });
    server.reply(TKWMethod::MethodCreateDC, FakeReply::ok("77,Archive,C:\\Data\\Scans"));
    record->CreateDC(&caller, true, false);
    AwaitDrives();
    EXPECT_EQ(form().windowTitle(), "Document Cubbet");
    EXPECT_EQ(drive(0)->text(0), "Local Disk (C:)");
    EXPECT_EQ(drive(0)->childCount(), 1);  // a placeholder until it is opened
    EXPECT_EQ(drive(1)->childCount(), 0);
    EXPECT_NE(drive(0)->icon(0).cacheKey(), drive(1)->icon(0).cacheKey());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumServerDrives)[0].postParams(), QStringList());

    Expand(drive(0));
    ASSERT_EQ(drive(0)->childCount(), 2);
    QTreeWidgetItem* data = drive(0)->child(0);
    EXPECT_EQ(data->text(0), "Data");
    EXPECT_EQ(drive(0)->child(1)->text(0), "Temp");
    // The test has selected nothing so far: opening a node is enough to make its path the chosen
    // one.
    EXPECT_EQ(form().PathTxt->text(), "C:");
    Expand(data);
    // Index 1 is the second folder request. It must carry the whole path from the drive down, not
    // just the name "Data".
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumSubDirs)[1].postParams(), QStringList{"C:\\Data"});
    form().TV->setCurrentItem(data->child(0));
    EXPECT_EQ(form().PathTxt->text(), "C:\\Data\\Scans");

    EXPECT_FALSE(form().OKBtn->isEnabled());
    // A lone blank does not count as a name. The next keys are added after it, giving " Archive ",
    // which enables OK and is posted with both blanks kept.
    QTest::keyClicks(form().NameTxt, " ");
    EXPECT_FALSE(form().OKBtn->isEnabled());
    QTest::keyClicks(form().NameTxt, "Archive ");
    ASSERT_TRUE(form().OKBtn->isEnabled());
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateDC)[0].postParams(),
              QStringList({" Archive ", "C:\\Data\\Scans"}));
    // The completion reports the id the window was opened with, -1, and not the 77 in the server's
    // reply.
    EXPECT_EQ(completions[0], std::pair(-1, TSVAction::ActionCreate));
    EXPECT_FALSE(form().isVisible());
}

TEST_F(DocumentCubbetsTest, ANodesServerPathIsItsDriveAndTheFolderNamesBelowIt)
{
    // The drive letter is taken from the parentheses wherever they stand in the label, so "(D:)
    // Data" gives "D:". Folder names are joined to it with backslashes and keep their blanks:
    // "Local Disk (C:)", "a", "b c" gives "C:\a\b c".
    struct PathCase {
        QStringList nodes;  // from the drive down
        const char* path;
    };
    const PathCase cases[] = {
        {{"Local Disk (C:)"}, "C:"},
        {{"(D:) Data"}, "D:"},
        {{"Local Disk (C:)", "a"}, "C:\\a"},
        {{"Local Disk (C:)", "a", "b c"}, "C:\\a\\b c"},
    };
    for (const PathCase& test : cases) {
        // The items belong to no tree widget. The drive lives on the stack and deletes the child
        // items made below when it goes out of scope.
        QTreeWidgetItem drive({test.nodes[0]});
        QTreeWidgetItem* node = &drive;
        for (const QString& name : test.nodes.mid(1))
            node = new QTreeWidgetItem(node, {name});
        EXPECT_EQ(TSVDCUIFrm::ServerPath(node), test.path) << test.nodes.join('/').toStdString();
    }
}

// Browsing the tree has its own request: opening a folder after OK does not stop the create.
TEST_F(DocumentCubbetsTest, OpeningAFolderAfterOKLeavesTheCreateRunning)
{
    server.reply(TKWMethod::MethodEnumSubDirs, FakeReply::ok(WriteListReply({{"Data", "0"}})));
    // Holds back the create reply until open() is called, so that the folder request is certain to
    // run while the create is still pending.
    const FakeGate create;
    server.reply(TKWMethod::MethodCreateDC, FakeReply::ok("77,Archive,C:").heldUntil(create));
    record->CreateDC(&caller, true, false);
    AwaitDrives();
    form().TV->setCurrentItem(drive(0));
    QTest::keyClicks(form().NameTxt, "Archive");
    form().OKBtn->click();
    // The button changes within the click itself, which shows that the create is under way before
    // the folder is opened.
    EXPECT_EQ(form().CancelBtn->text(), "Close");
    Expand(drive(0));
    // Expand has already seen its own reply by now, so the create is the one request left to
    // finish.
    create.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_EQ(completions[0], std::pair(-1, TSVAction::ActionCreate));
}

TEST_F(DocumentCubbetsTest, AViewFillsTheFormAndAModifyAfterBrowsingNamesTheCubbet)
{
    server.reply(TKWMethod::MethodGetDC, FakeReply::ok("Scans,E:\\Scans"));
    server.reply(TKWMethod::MethodEnumSubDirs, FakeReply::ok(WriteListReply({{"Data", "0"}})));
    // The two one-time replies are used in order: the first OK click fails with 500, the second
    // succeeds.
    server.replyOnce(TKWMethod::MethodModifyDC, FakeReply::status("HTTP/1.1 500 Server Error"));
    server.replyOnce(TKWMethod::MethodModifyDC, FakeReply::ok("Scanned,E:\\Scans"));
    record->GetDC("12", &caller, true, false);
    // The fields stay hidden until the record has arrived, so nothing can be typed that the reply
    // would overwrite.
    EXPECT_FALSE(form().NameTxt->isVisible());
    EXPECT_FALSE(form().TV->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetDC)[0].postParams(), QStringList{"12"});
    EXPECT_EQ(completions[0], std::pair(12, TSVAction::ActionView));
    EXPECT_EQ(form().NameLbl->text(), "&Name:");
    EXPECT_TRUE(form().NameTxt->isVisible());
    EXPECT_FALSE(form().UDFLUS->isVisible());
    EXPECT_EQ(form().NameTxt->text(), "Scans");
    EXPECT_EQ(form().PathTxt->text(), "E:\\Scans");
    EXPECT_TRUE(form().OKBtn->isEnabled());
    AwaitDrives();
    EXPECT_EQ(form().PathTxt->text(), "E:\\Scans");  // loading the tree keeps the record's path
    // Opening C: replaces the record's path "E:\Scans" with "C:", and that is the path both modify
    // requests below must carry.
    Expand(drive(0));

    form().NameTxt->setText("Scanned");
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    // The failure names the record and the action that was running. The message box carries the
    // same id in parentheses after the status code.
    EXPECT_EQ(failures[0], std::pair(12, TSVAction::ActionModify));
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("500 (12):  "));
    EXPECT_TRUE(form().isVisible());
    // The form stayed open with its contents, so a second click sends the same three values
    // without any further typing.
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 2; }, kWait));
    const QStringList sent{"12", "Scanned", "C:"};
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyDC)[0].postParams(), sent);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyDC)[1].postParams(), sent);
    EXPECT_EQ(completions[1], std::pair(12, TSVAction::ActionModify));
}

TEST_F(DocumentCubbetsTest, ThePortalCubbetPairsItsPathWithAField)
{
    // The fields are the path, the field's id and the field's text. No name is sent, so the window
    // shows the UDF lookup where the name box would be.
    server.reply(TKWMethod::MethodGetP2P, FakeReply::ok(WriteCommaText({"D:\\Portal", "41", "Due Date"})));
    server.reply(TKWMethod::MethodModifyP2P, FakeReply::ok(""));
    // Must be set before GetDC, since it sends the request to MethodGetP2P instead of MethodGetDC.
    // It also settles the window title, which does not follow the UI.Caption given on the next
    // line.
    record->Kelmarsh = true;
    record->UI.Caption = u"Portal Settings"_s;
    record->GetDC("0", &caller, true, false);
    EXPECT_EQ(form().windowTitle(), "Kelmarsh");
    EXPECT_EQ(form().StatusLbl->text(), "Requesting Kelmarsh - Waiting On Reply...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.isEmpty(); }, kWait));
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetDC).isEmpty());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetP2P)[0].postParams(), QStringList());
    EXPECT_EQ(completions[0], std::pair(0, TSVAction::ActionView));
    EXPECT_EQ(form().NameLbl->text(), "&UDF:");
    EXPECT_TRUE(form().UDFLUS->isVisible());
    EXPECT_FALSE(form().NameTxt->isVisible());
    EXPECT_EQ(form().UDFLUS->Value(), QStringList{"41"});
    EXPECT_EQ(form().UDFLUS->Text(), "Due Date");
    EXPECT_EQ(form().PathTxt->text(), "D:\\Portal");
    EXPECT_TRUE(form().OKBtn->isEnabled());

    // Emptying the text is enough to disable OK. Value and text are then set separately, and just
    // the value, "43", is posted.
    form().UDFLUS->SetText(QString());
    EXPECT_FALSE(form().OKBtn->isEnabled());
    form().UDFLUS->SetValue({u"43"_s});
    form().UDFLUS->SetText(u"Received"_s);
    ASSERT_TRUE(form().OKBtn->isEnabled());
    form().OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions.size() == 2; }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodModifyP2P)[0].postParams(), QStringList({"D:\\Portal", "43"}));
    EXPECT_EQ(completions[1], std::pair(0, TSVAction::ActionModify));
}

// Folder replies ----------------------------------------------------------------------------------

TEST_F(DocumentCubbetsTest, AnEmptyLevelKeepsItsPlaceholderAndIsAskedForAgain)
{
    server.reply(TKWMethod::MethodEnumSubDirs, FakeReply::ok(QString(kEmptyListReply)));
    record->CreateDC(&caller, true, false);
    AwaitDrives();
    Expand(drive(0));
    // The blank placeholder is what keeps the node expandable; without it an empty folder could
    // not be opened again to look for new subfolders.
    ASSERT_EQ(drive(0)->childCount(), 1);
    EXPECT_EQ(drive(0)->child(0)->text(0), "");
    // Expanding an item that is already open does nothing, so it has to be closed first.
    form().TV->collapseItem(drive(0));
    form().TV->expandItem(drive(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodEnumSubDirs).size() == 2; }, kWait));
}

TEST_F(DocumentCubbetsTest, ANewFolderShowsWhereItsParentsLevelIsLoaded)
{
    server.reply(TKWMethod::MethodEnumSubDirs, FakeReply::ok(WriteListReply({{"Data", "0"}})));
    // The server answers with the new folder's name.
    server.respond(TKWMethod::MethodCreateFolder, [](const FakeRequest& request) {
        // Takes the part after the last backslash, so "C:\Unseen" is answered with "Unseen".
        return FakeReply::ok(request.postParams().value(0).section('\\', -1));
    });
    record->CreateDC(&caller, true, false);
    AwaitDrives();
    // The current item is the parent of the new folder, and PUMPopup brings the menu's caption up
    // to date for it. The name must be queued before the trigger, because the input box is
    // answered while the trigger is still running.
    const auto createIn = [&](QTreeWidgetItem* node, const QString& name) {
        form().TV->setCurrentItem(node);
        form().PUMPopup();
        EXPECT_TRUE(form().PUMCreateFolder->isVisible());
        EXPECT_EQ(form().PUMCreateFolder->text(), "&Create Folder within '" + node->text(0) + "'");
        dialogs.enterText(name);
        form().PUMCreateFolder->trigger();
        EXPECT_EQ(dialogs.calls().last().inputBox.prompt, "Please specify a name for the Folder:");
        AwaitFolderReply();
    };

    createIn(drive(0), "Unseen");  // never opened: its placeholder stays
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodCreateFolder)[0].postParams(), QStringList{"C:\\Unseen"});
    ASSERT_EQ(drive(0)->childCount(), 1);
    EXPECT_EQ(drive(0)->child(0)->text(0), "");

    // The new child is a blank placeholder, not "Fresh": this level has not been loaded, and its
    // real contents are asked for when it is opened.
    createIn(drive(1), "Fresh");  // no subfolders before: it can now be opened
    ASSERT_EQ(drive(1)->childCount(), 1);
    EXPECT_EQ(drive(1)->child(0)->text(0), "");

    Expand(drive(0));
    // This level is loaded and holds Data, so the new folder is added beside it without listing
    // the level again. The selection stays on the parent, hence the path "C:" below.
    createIn(drive(0), "New");
    ASSERT_EQ(drive(0)->childCount(), 2);
    EXPECT_EQ(drive(0)->child(1)->text(0), "New");
    EXPECT_EQ(form().PathTxt->text(), "C:");
}

TEST_F(DocumentCubbetsTest, AFolderNameThatIsNoSingleLevelIsRefused)
{
    record->CreateDC(&caller, true, false);
    AwaitDrives();
    form().TV->setCurrentItem(drive(0));
    // Separators and ".." would reach outside the selected folder's own level. Three boxes for
    // four names: the empty entry is dropped without a message.
    for (const char* name : {"", "a\\b", "a/b", ".."}) {
        dialogs.enterText(name);
        form().PUMCreateFolderClick();
    }
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodCreateFolder).isEmpty());
    EXPECT_EQ(dialogs.messageTexts().size(), 3);
}

TEST_F(DocumentCubbetsTest, AFailedFolderRequestShowsTheBoxAndReportsTheRunningAction)
{
    // Replaces the drives reply from SetUp, so it must come before CreateDC, which asks for the
    // drives.
    server.reply(TKWMethod::MethodEnumServerDrives, FakeReply::status("HTTP/1.1 500 Server Error"));
    record->CreateDC(&caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.isEmpty(); }, kWait));
    // Nothing has been submitted yet; a failed tree request is reported under the action the
    // window was opened for.
    EXPECT_EQ(failures[0], std::pair(-1, TSVAction::ActionCreate));
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("500 (-1):  "));
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(form().CancelBtn->text(), "Cancel");
}

// List window ------------------------------------------------------------------------------------

class DocumentCubbetsListTest : public DocumentCubbetsTest {
protected:
    void Load(TSVDCs& list)
    {
        bool loaded = false;
        list.OnComplete = [&](const QString&, const QStringList&) { loaded = true; };
        // With false as the last argument the call returns before the reply is in, so the wait
        // below is needed before the rows are read.
        list.EnumDCs(&caller, true, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, kWait));
    }

    // Each row is id, name and path. The id becomes the row's tag, and the cells start with the
    // check column, so the name is cell 1 and the path cell 2.
    const QString rows = WriteListReply({{"3", "Scans", "E:\\Scans"}, {"8", "Invoices", "C:\\Data\\Invoices"}});
};

TEST_F(DocumentCubbetsListTest, RowsCarryNameAndPathAndFollowTheRecordWindows)
{
    // Grants the configuration right, without which ModifyClick further down would open no record
    // window.
    CurrentProfile.Configuration = 1;
    server.reply(TKWMethod::MethodEnumDCs, FakeReply::ok(rows));
    TSVDCs list(owner.get());
    Load(list);
    TreeGridModel* grid = list.Items()->grid();
    EXPECT_EQ(list.Form()->windowTitle(), "Document Cubbets");
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumDCs)[0].postParams(), QStringList());
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->row(grid->find(8)).cells, QStringList({"0", "Invoices", "C:\\Data\\Invoices"}));

    // A create result starts with the new id, 11, since the id passed beside it is still -1. A
    // modify result holds just name and path, and the row is found by the id argument, 3.
    list.Form()->RecordChanged("11,Faxes,D:\\Faxes", {}, -1, TSVAction::ActionCreate);
    EXPECT_EQ(grid->row(grid->find(11)).cells, QStringList({"0", "Faxes", "D:\\Faxes"}));
    list.Form()->RecordChanged("Scanned,E:\\Scanned", {}, 3, TSVAction::ActionModify);
    EXPECT_EQ(grid->row(grid->find(3)).cells, QStringList({"0", "Scanned", "E:\\Scanned"}));

    // The menu caption takes its name from the current row, so the row is chosen before
    // UpdatePopup.
    list.Items()->setCurrentIndex(grid->find(8));
    list.Form()->UpdatePopup();
    EXPECT_EQ(list.Form()->PUMModify->objectName(), "PUMModifyDocumentCubbet");
    EXPECT_EQ(list.Form()->PUMModify->text(), "&Modify Document Cubbet 'Invoices' (Enter)");
    list.Form()->ModifyClick();
    auto* opened = list.Form()->findChild<TSVDC*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Form()->windowTitle(), "Modify 'Invoices'");
    EXPECT_EQ(opened->UI.Settings.RegKeyPath, "Software\\Tolvaine\\Tutorvale\\SVDCsUIFrm\\DC");
    // No reply to the record request is set up here, so the test waits for the request to reach
    // the server and not for a completion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodGetDC).isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetDC)[0].postParams(), QStringList{"8"});
}

// Without the configuration right the keys of the grid open no record window either.
TEST_F(DocumentCubbetsListTest, WithoutTheRightEnterAndDelDoNothing)
{
    server.reply(TKWMethod::MethodEnumDCs, FakeReply::ok(rows));
    TSVDCs list(owner.get());
    Load(list);
    // A row must be current, or Enter and Del would have nothing to act on and the test would pass
    // for the wrong reason.
    list.Items()->setCurrentIndex(list.Items()->grid()->find(3));
    QTest::keyClick(list.Items(), Qt::Key_Return);
    QTest::keyClick(list.Items(), Qt::Key_Delete);
    QTest::keyClick(list.Items(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(list.Form()->findChild<TSVDC*>(), nullptr);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(DocumentCubbetsListTest, APickerCallerReadsTheChosenCubbet)
{
    server.reply(TKWMethod::MethodEnumDCs, FakeReply::ok(rows));
    TSVDCs list(owner.get());
    list.UI.Settings.RegKeyPath = u"Software\\Tolvaine\\Tutorvale\\SVDTUIFrm\\DCs"_s;
    // Must be registered before EnumDCs: with true as the last argument that call does not return
    // until the window is closed, so the row has to be picked from inside it.
    WhenGridLoaded(u"SVDCsUIFrm"_s, [](QWidget& window, TreeGridView& grid) {
        grid.setCurrentIndex(grid.grid()->find(8));
        window.findChild<QPushButton*>(u"CloseBtn"_s)->click();
    });
    EXPECT_EQ(list.EnumDCs(&caller, true, true), mrOk);
    const QList<TSVChosenRow> chosen = ChosenRows(list.Items(), false);
    ASSERT_EQ(chosen.size(), 1);
    // The row counts as chosen by being current; its check box was never ticked.
    EXPECT_EQ(chosen[0].Tag, 8);
    EXPECT_EQ(chosen[0].Cells.value(1), "Invoices");
    EXPECT_EQ(chosen[0].Cells.value(2), "C:\\Data\\Invoices");
}

TEST_F(DocumentCubbetsListTest, AFailedListShowsTheBoxAndKeepsNoRows)
{
    server.reply(TKWMethod::MethodEnumDCs, FakeReply::status("HTTP/1.1 500 Server Error"));
    TSVDCs list(owner.get());
    bool failed = false;
    list.OnFailure = [&](const QString&, int code) { failed = code == 500; };
    list.EnumDCs(&caller, true, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }, kWait));
    // A list request has no record id, so the box shows -1.
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("500 (-1):  "));
    EXPECT_EQ(list.Items()->grid()->rowCount(), 0);
    EXPECT_EQ(list.Form()->CloseBtn->text(), "&OK");
}

}  // namespace
