#include "WorkTraysFrm.h"

#include "DirFrm.h"
#include "FakeServer.h"
#include "KWTrays.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SampleDrawers.h"
#include "ModalWindows.h"
#include "StavlinTest.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QTabBar>
#include <QTreeWidget>

namespace {

using platform::Answer;

class WorkTraysTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        CheckOutTrays = {};
        CheckOutTrays.Dir = filePath("Work Trays/host/Main/ann") + u'/';
        myDocuments = filePath("Documents/Check-Out Drawer/host/Main") + u'/';
    }

    void TearDown() override
    {
        CheckOutTrays = {};
        StavlinTest::TearDown();
    }

    QString drawerFile(const QString& name) const { return CheckOutTrays.Dir + name + ".svwt"; }
    void writeDrawer(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(CheckOutTrays.Dir);
        QFile file(drawerFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList tabs(const TWorkTraysFrm& window) const
    {
        QStringList captions;
        for (int tab = 0; tab < window.PC->count(); ++tab)
            captions << window.PC->tabText(tab);
        return captions;
    }

    QString myDocuments;
};

TEST_F(WorkTraysTest, AMissingMyDocumentsDrawerComesBackAndTheOldDefaultGoes)
{
    writeDrawer("Default", "/old/\r\n");
    writeDrawer("Projects", "/srv/p/\r\n");
    ASSERT_TRUE(LoadDrawers(myDocuments));

    EXPECT_FALSE(QFile::exists(drawerFile("Default")));
    EXPECT_EQ(readFile(drawerFile("My Documents")), (myDocuments + "\r\n").toUtf8());
    EXPECT_TRUE(QDir(myDocuments).exists());
    ASSERT_EQ(CheckOutTrays.Count(), 2);
    EXPECT_EQ(CheckOutTrays.Items[0].Name, "My Documents");
    EXPECT_EQ(CheckOutTrays.Items[0].Dir, myDocuments);
    EXPECT_EQ(CheckOutTrays.Items[1].Name, "Projects");
}

// Old clients wrote four items a line; a line of more than five keeps its first four.
TEST_F(WorkTraysTest, DrawersLoadInNameOrderWithEveryLineLengthTheyMayHold)
{
    writeDrawer("My Documents", "/home/ann/docs/\r\n");
    writeDrawer("archive", "/srv/a/\r\n"
                           "12,\"3\x01Invoice\",\"Old title\",old.12.pdf\r\n"
                           "13,\"4\x01Letter\",New,new.13.docx,S-63\r\n"
                           "14,5,Six,six.14.txt,extra,more\r\n"
                           "short,line\r\n");
    ASSERT_TRUE(LoadDrawers(myDocuments));

    ASSERT_EQ(CheckOutTrays.Count(), 2);
    EXPECT_EQ(CheckOutTrays.Items[0].Name, "archive");
    const QList<TKWTrayDoc>& docs = CheckOutTrays.Items[0].Docs;
    ASSERT_EQ(docs.size(), 3);
    EXPECT_EQ(docs[0].RecordID, "12");
    EXPECT_EQ(DocTypeName(docs[0].DT), "Invoice");
    EXPECT_EQ(docs[0].Title, "Old title");
    EXPECT_EQ(docs[0].Filename, "old.12.pdf");
    EXPECT_EQ(docs[0].MDTUDF, "");
    EXPECT_EQ(docs[1].MDTUDF, "S-63");
    EXPECT_EQ(docs[2].Filename, "six.14.txt");
    EXPECT_EQ(docs[2].MDTUDF, "");
    EXPECT_EQ(CheckOutTrays.Items[1].Dir, "/home/ann/docs/");
}

TEST_F(WorkTraysTest, SavingLeavesOutWhatWasDeletedAndRemovesDeletedDrawers)
{
    writeDrawer("My Documents", "/d/\r\n");
    writeDrawer("Gone", "/g/\r\n");
    ASSERT_TRUE(LoadDrawers(myDocuments));
    TKWTray& mine = *CheckOutTrays.Tray(2);
    mine.Docs = {TKWTrayDoc{"7", QStringLiteral("1\x01Memo"), "A, B", "a.7.txt", "X", {}, {}, false},
                 TKWTrayDoc{"8", "", "Checked in", "b.8.txt", "", {}, {}, true}};
    CheckOutTrays.Tray(1)->Deleted = true;

    ASSERT_TRUE(SaveDrawers(0));
    EXPECT_FALSE(QFile::exists(drawerFile("Gone")));
    EXPECT_EQ(readFile(drawerFile("My Documents")), QByteArray("/d/\r\n7,\"1\x01Memo\",\"A, B\",a.7.txt,X\r\n"));

    ASSERT_TRUE(LoadDrawers(myDocuments));
    ASSERT_EQ(CheckOutTrays.Count(), 1);
    EXPECT_EQ(CheckOutTrays.Items[0].Docs.size(), 1);
    EXPECT_EQ(CheckOutTrays.Items[0].Docs[0].Title, "A, B");
}

class WorkTraysWindowTest : public WorkTraysTest {
protected:
    void SetUp() override
    {
        WorkTraysTest::SetUp();
        writeDrawer("My Documents", "/d/\r\n1,\"2\x01Invoice\",First,first.1.pdf,S-1\r\n"
                                    "3,\"2\x01Invoice\",Second,second.3.pdf,S-3\r\n");
        writeDrawer("Empty", (filePath("empty") + "/\r\n").toUtf8());
        writeDrawer("Spare", "/s/\r\n");
        ASSERT_TRUE(LoadDrawers(myDocuments));
        window = std::make_unique<TWorkTraysFrm>();
        window->BuildDrawerTabs();
    }
    void TearDown() override
    {
        window.reset();
        WorkTraysTest::TearDown();
    }
    void showTab(const QString& caption)
    {
        for (int tab = 0; tab < window->PC->count(); ++tab) {
            if (window->PC->tabText(tab) == caption)
                window->PC->setCurrentIndex(tab);
        }
    }

    std::unique_ptr<TWorkTraysFrm> window;
};

TEST_F(WorkTraysWindowTest, TabsNameTheDrawersAndTheListShowsTheActiveOne)
{
    EXPECT_EQ(tabs(*window), QStringList({"Empty", "My Documents", "Spare"}));
    EXPECT_EQ(window->FTV->topLevelItemCount(), 0);

    showTab("My Documents");
    EXPECT_EQ(window->ActiveDrawer(), 2);
    ASSERT_EQ(window->FTV->topLevelItemCount(), 2);
    const QTreeWidgetItem* first = window->FTV->topLevelItem(0);
    EXPECT_EQ(first->text(TWorkTraysFrm::ColDT), "Invoice");
    EXPECT_EQ(first->text(TWorkTraysFrm::ColID), "1");
    EXPECT_EQ(first->text(TWorkTraysFrm::ColFilename), "first.1.pdf");
    EXPECT_EQ(first->text(TWorkTraysFrm::ColMDT), "S-1");
}

TEST_F(WorkTraysWindowTest, MarksFollowSelectAllInvertAndClicks)
{
    showTab("My Documents");
    window->PUMSelectAllClick();
    EXPECT_EQ(window->CheckedCount(), 2);
    window->PUMInvertSelectionClick();
    EXPECT_EQ(window->CheckedCount(), 0);
    Q_EMIT window->FTV->itemClicked(window->FTV->topLevelItem(1), TWorkTraysFrm::ColCheck);
    EXPECT_EQ(window->CheckedCount(), 1);
    EXPECT_EQ(window->FTV->topLevelItem(1)->checkState(TWorkTraysFrm::ColCheck), Qt::Checked);
    window->PUMInvertSelectionClick();
    EXPECT_EQ(window->CheckedCount(), 1);
    EXPECT_EQ(window->FTV->topLevelItem(0)->checkState(TWorkTraysFrm::ColCheck), Qt::Checked);
    window->PUMDeselectAllClick();
    EXPECT_EQ(window->CheckedCount(), 0);
}

TEST_F(WorkTraysWindowTest, ADrawerWithDocumentsIsNeitherDeletedNorRepointed)
{
    showTab("My Documents");
    window->WTPUMDeleteTrayClick();
    window->WTPUMChangeDirectoryClick();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"Check-Out Drawers must be empty before they can be deleted.",
                           "Check-Out Drawers must be empty before their Directories can be changed."}));
    EXPECT_EQ(window->PC->count(), 3);
    EXPECT_EQ(CheckOutTrays.Tray(2)->Dir, "/d/");
}

TEST_F(WorkTraysWindowTest, DeletingAsksThenDropsTheTabAndItsFileAtTheNextSaveButNeverTheLast)
{
    showTab("Spare");
    dialogs.answer(Answer::No);
    window->WTPUMDeleteTrayClick();
    EXPECT_EQ(window->PC->count(), 3);
    dialogs.answer(Answer::Yes);
    window->WTPUMDeleteTrayClick();
    EXPECT_EQ(tabs(*window), QStringList({"Empty", "My Documents"}));
    EXPECT_TRUE(QFile::exists(drawerFile("Spare")));
    EXPECT_EQ(dialogs.calls().last().messageBox.text, "Delete the Check-Out Drawer 'Spare'?");

    window->close();
    EXPECT_FALSE(QFile::exists(drawerFile("Spare")));

    showTab("Empty");
    dialogs.answer(Answer::Yes);
    window->WTPUMDeleteTrayClick();
    showTab("My Documents");
    window->WTPUMDeleteTrayClick();
    EXPECT_EQ(dialogs.messageTexts().last(), "The last Check-Out Drawer cannot be deleted.");
    EXPECT_EQ(tabs(*window), QStringList({"My Documents"}));
}

TEST_F(WorkTraysWindowTest, RenamingAsksAgainForABadOrTakenNameAndRenamesTheFileAtOnce)
{
    showTab("Spare");
    dialogs.enterText("a/b");
    dialogs.answer(Answer::Ok);
    dialogs.enterText("  empty ");
    dialogs.answer(Answer::Ok);
    dialogs.enterText("  Reports ");
    window->WTPUMRenameTrayClick();

    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"The Check-Out Drawer name 'a/b' contains one or more of the following invalid characters: "
                           "'\\' '/' ':' '*' '?' '\"' '<' '>'.",
                           "A Check-Out Drawer named 'empty' already exists."}));
    EXPECT_EQ(dialogs.calls().first().inputBox.prompt, "Check-Out Drawer Name:");
    EXPECT_TRUE(dialogs.calls().first().inputBox.title.endsWith(" - Rename Check-Out Drawer"));
    EXPECT_EQ(tabs(*window), QStringList({"Empty", "My Documents", "Reports"}));
    EXPECT_EQ(CheckOutTrays.Tray(3)->Name, "Reports");
    EXPECT_FALSE(QFile::exists(drawerFile("Spare")));
    EXPECT_EQ(readFile(drawerFile("Reports")), QByteArray("/s/\r\n"));
}

// A new drawer is a tab at once and a file only when the drawers are next written.
TEST_F(WorkTraysWindowTest, CreatingAsksForANameAndAFolderAndWritesNothingYet)
{
    TDirFrm picker;
    DirFrm = &picker;
    const QString folder = makeFolder("chosen");
    dialogs.enterText(" Cases ");
    WhenReady([&picker] { return picker.isVisible(); },
              [&picker, folder] {
                  auto* model = qobject_cast<QFileSystemModel*>(picker.Tree->model());
                  picker.Tree->setCurrentIndex(model->index(folder));
                  picker.OKBtn->click();
              });
    window->WTPUMCreateTrayClick();
    DirFrm = nullptr;

    EXPECT_TRUE(picker.windowTitle().endsWith(" - Create New Check-Out Drawer 'Cases'"));
    EXPECT_EQ(tabs(*window), QStringList({"Empty", "My Documents", "Spare", "Cases"}));
    EXPECT_EQ(window->ActiveDrawer(), 4);
    EXPECT_EQ(CheckOutTrays.Tray(4)->Dir, folder + u'/');
    EXPECT_FALSE(QFile::exists(drawerFile("Cases")));
    window->close();
    EXPECT_EQ(readFile(drawerFile("Cases")), (folder + "/\r\n").toUtf8());
}

TEST_F(WorkTraysWindowTest, OpeningAFileThatIsGoneSaysSo)
{
    showTab("My Documents");
    window->FTV->setCurrentItem(window->FTV->topLevelItem(0));
    window->PUMOpenDocumentClick();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"The Document '/d/first.1.pdf' no longer exists.  It may have been renamed, moved, or "
                           "deleted by an external operation."}));
}

}  // namespace

namespace {

// Checking documents in from a drawer whose files are on disk, against the sample server.
class DrawerCheckInTest : public WorkTraysTest {
protected:
    void SetUp() override
    {
        WorkTraysTest::SetUp();
        savedProfile = CurrentProfile;
        ServeSampleDrawers(server);
        drawerDir = makeFolder("drawer") + u'/';
        writeFile("drawer/Report.1.docx", "one");
        writeFile("drawer/Memo.3.txt", "three");
        writeFile("drawer/Held.5.pdf", "five");
        writeDrawer("Other", "/o/\r\n");
        writeDrawer("Work", (drawerDir + "\r\n1,\"2\x01Invoice\",First,Report.1.docx\r\n"
                                         "3,\"2\x01Invoice\",Second,Memo.3.txt\r\n"
                                         "locked,\"2\x01Invoice\",Held,Held.5.pdf\r\n")
                                .toUtf8());
        ASSERT_TRUE(LoadDrawers(myDocuments));
        session.Server.Server = session.Server.DocServer = QStringLiteral("127.0.0.1");
        session.Server.Port = session.Server.DocPort = server.port();
        window = std::make_unique<TWorkTraysFrm>();
        window->ConnectionTP = &session;
        window->BuildDrawerTabs();
        window->PC->setCurrentIndex(2);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        CurrentProfile = savedProfile;
        WorkTraysTest::TearDown();
    }
    QList<FakeRequest> waitFor(TKWMethod method, qsizetype count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(method).size() >= count; }, 20000));
        QTest::qWait(50);
        return server.requestsFor(method);
    }

    FakeServer server;
    TSVTP session;
    TKWProfileItem savedProfile;
    QString drawerDir;
    std::unique_ptr<TWorkTraysFrm> window;
};

TEST_F(DrawerCheckInTest, AMarkedBatchGoesUpOneAfterTheOtherAndTheWindowClosesAfterTheLast)
{
    ASSERT_EQ(window->ActiveDrawer(), 3);
    Q_EMIT window->FTV->itemClicked(window->FTV->topLevelItem(0), TWorkTraysFrm::ColCheck);
    Q_EMIT window->FTV->itemClicked(window->FTV->topLevelItem(1), TWorkTraysFrm::ColCheck);
    window->PUMCheckInAsReplacementClick();

    const QList<FakeRequest> sent = waitFor(TKWMethod::MethodCheckInModify, 2);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].callerHeaderLines(), QStringList({"WT: 3", "ID: 1", "Doc: 1", "Filename: Report.docx"}));
    EXPECT_EQ(sent[1].callerHeaderLines(), QStringList({"WT: 3", "ID: 3", "Doc: 2", "Filename: Memo.txt"}));
    EXPECT_TRUE(sent[0].body.contains("one"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_FALSE(QFile::exists(drawerDir + "Report.1.docx"));
    EXPECT_FALSE(QFile::exists(drawerDir + "Memo.3.txt"));
    EXPECT_EQ(readFile(drawerFile("Work")), (drawerDir + "\r\nlocked,\"2\x01Invoice\",Held,Held.5.pdf,\r\n").toUtf8());
}

TEST_F(DrawerCheckInTest, ARevisionGoesUpUnderTheNameWithoutTheRecordID)
{
    window->FTV->setCurrentItem(window->FTV->topLevelItem(0));
    window->PUMCheckInAsNewRevisionClick();
    const QList<FakeRequest> sent = waitFor(TKWMethod::MethodCheckInRevision, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header(u"Filename"), "Report.docx");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_TRUE(CheckOutTrays.Tray(3)->Docs[0].Deleted);
}

TEST_F(DrawerCheckInTest, ARefusedDiscardKeepsTheEntryUntilTheUserSaysToDeleteTheCopyAnyway)
{
    window->FTV->setCurrentItem(window->FTV->topLevelItem(2));
    dialogs.answer(Answer::Yes);  // discard?
    dialogs.answer(Answer::Ok);   // the failure
    dialogs.answer(Answer::No);   // delete the copy anyway?
    window->PUMCheckInDiscardChangesClick();
    waitFor(TKWMethod::MethodCheckInDiscard, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.calls().size() == 3; }, 20000));
    EXPECT_EQ(dialogs.calls()[0].messageBox.text, "Are you sure you want to discard changes to the document 'Held.5.pdf'?");
    EXPECT_TRUE(dialogs.calls()[1].messageBox.text.startsWith("409 ("));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QFile::exists(drawerDir + "Held.5.pdf"));
    EXPECT_EQ(window->FTV->topLevelItemCount(), 3);

    dialogs.answer(Answer::Yes);
    dialogs.answer(Answer::Ok);
    dialogs.answer(Answer::Yes);
    window->PUMCheckInDiscardChangesClick();
    const QList<FakeRequest> sent = waitFor(TKWMethod::MethodCheckInDiscard, 3);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].callerHeaderLines(), QStringList({"WT: 3", "ID: locked", "Doc: 3", "IgnoreError: 1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 20000));
    EXPECT_FALSE(QFile::exists(drawerDir + "Held.5.pdf"));
}

TEST_F(DrawerCheckInTest, TheCheckInItemsNameWhatGoesAndFollowTheUsersRights)
{
    CurrentProfile.ReviseDocument = true;
    CurrentProfile.ModifyDocument = false;
    window->FTV->setCurrentItem(window->FTV->topLevelItem(1));
    window->FTV->customContextMenuRequested({1, 1});
    auto* checkIn = window->PUM->findChild<QMenu*>("PUMCheckIn");
    ASSERT_TRUE(checkIn);
    EXPECT_EQ(checkIn->title(), "&Check-In Document 'Memo.3.txt'");
    EXPECT_TRUE(window->PUM->findChild<QAction*>("PUMCheckInAsNewRevision")->isVisible());
    EXPECT_FALSE(window->PUM->findChild<QAction*>("PUMCheckInAsReplacement")->isVisible());
    window->PUM->hide();

    window->PUMSelectAllClick();
    window->FTV->customContextMenuRequested({1, 1});
    EXPECT_EQ(checkIn->title(), "&Check-In 3 Selected Documents");
    window->PUM->hide();
}

}  // namespace
