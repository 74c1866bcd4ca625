#include "WorkTraysFrm.h"

#include "KWTrays.h"
#include "StavlinTest.h"

#include <QDir>
#include <QFile>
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
