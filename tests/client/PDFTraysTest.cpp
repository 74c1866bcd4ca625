/*
 * Loads and saves the tray files of one folder and checks their names, order and exact bytes. The
 * tests share the global PDFTrays: its Dir says where to read and write, LoadTrays fills its
 * Items, and SaveTrays writes them back. A tray file holds the tray's own folder on the first line
 * and one document on each further line, with lines ending in CR LF.
 */
#include "PDFTrays.h"

#include "KWTrays.h"
#include "StavlinTest.h"

#include <QDir>
#include <QFile>

namespace {

class PDFTraysTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        // PDFTrays is global, so it is emptied before and after each test to keep trays from
        // carrying over.
        PDFTrays = {};
        // The closing slash is needed, since file paths are made by appending the tray name
        // directly to Dir.
        PDFTrays.Dir = filePath("PDF Trays/host/Main/ann") + u'/';
    }

    void TearDown() override
    {
        PDFTrays = {};
        StavlinTest::TearDown();
    }

    QString trayFile(const QString& name) const { return PDFTrays.Dir + name + ".svpdft"; }
    void writeTray(const QString& name, const QByteArray& bytes) const
    {
        // SetUp names the folder without creating it, so the first test can start with none; a
        // test that writes a tray creates it here.
        QDir().mkpath(PDFTrays.Dir);
        QFile file(trayFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

TEST_F(PDFTraysTest, ANewTraysFolderGetsTheDefaultTrayAndItsFolder)
{
    ASSERT_TRUE(LoadTrays());
    ASSERT_EQ(PDFTrays.Count(), 1);
    EXPECT_EQ(PDFTrays.Items[0].Name, "Default");
    EXPECT_EQ(PDFTrays.Items[0].Dir, PDFTrays.Dir + "Default/");
    EXPECT_TRUE(PDFTrays.Items[0].Docs.isEmpty());
    EXPECT_TRUE(QDir(PDFTrays.Dir + "Default").exists());
    EXPECT_EQ(readFile(trayFile("Default")), (PDFTrays.Dir + "Default/\r\n").toUtf8());
}

TEST_F(PDFTraysTest, OtherTraysKeepTheDefaultAwayAndLoadInNameOrderWithTheirDocuments)
{
    // Written in reverse name order, so the order found after loading cannot come from the order
    // of writing.
    writeTray("zeta", "/srv/z/\r\n");
    // The quotes keep the comma inside the bookmark from splitting it into two items.
    writeTray("Alpha", "/srv/a/\r\na.pdf,\"Cover, page\",a-orig.pdf\r\nshort,line\r\nb.pdf,B,b.pdf\r\n");
    ASSERT_TRUE(LoadTrays());

    ASSERT_EQ(PDFTrays.Count(), 2);
    EXPECT_FALSE(QFile::exists(trayFile("Default")));
    EXPECT_EQ(PDFTrays.Items[0].Name, "Alpha");
    EXPECT_EQ(PDFTrays.Items[1].Name, "zeta");
    EXPECT_EQ(PDFTrays.Items[0].Dir, "/srv/a/");
    // A line of fewer than three items names no document and is left out.
    ASSERT_EQ(PDFTrays.Items[0].Docs.size(), 2);
    EXPECT_EQ(PDFTrays.Items[0].Docs[0].Filename, "a.pdf");
    EXPECT_EQ(PDFTrays.Items[0].Docs[0].Bookmark, "Cover, page");
    EXPECT_EQ(PDFTrays.Items[0].Docs[0].ShownName, "a-orig.pdf");
    EXPECT_TRUE(PDFTrays.Items[1].Docs.isEmpty());
}

TEST_F(PDFTraysTest, SavingWritesWhatIsLeftAndRemovesADeletedTraysFile)
{
    writeTray("One", "/srv/1/\r\n");
    writeTray("Two", "/srv/2/\r\n");
    ASSERT_TRUE(LoadTrays());
    // The two documents differ in their last member: the one with true is left out of the written
    // file.
    PDFTrays.Items[0].Docs = {TKWTrayDoc{{}, {}, {}, "x.pdf", {}, "X é", "x.pdf", false},
                              TKWTrayDoc{{}, {}, {}, "gone.pdf", {}, "G", "gone.pdf", true}};
    PDFTrays.Items[1].Deleted = true;

    // With 1 as the argument the remaining tray is written but the file of the deleted one stays;
    // the later call with 0 removes it.
    ASSERT_TRUE(SaveTrays(1));
    // The accented letter is expected as the single byte E9, not as the two bytes UTF-8 would use.
    EXPECT_EQ(readFile(trayFile("One")), QByteArray("/srv/1/\r\nx.pdf,\"X \xE9\",x.pdf\r\n"));
    EXPECT_TRUE(QFile::exists(trayFile("Two")));
    ASSERT_TRUE(SaveTrays(0));
    EXPECT_FALSE(QFile::exists(trayFile("Two")));

    // An empty tray is written back as its one line.
    PDFTrays.Items[0].Docs.clear();
    ASSERT_TRUE(SaveTrays(0));
    EXPECT_EQ(readFile(trayFile("One")), QByteArray("/srv/1/\r\n"));
}

TEST_F(PDFTraysTest, WithoutATraysFolderNothingIsWrittenAnywhere)
{
    // With an empty Dir the path would shrink to the bare file name and land in the working
    // directory, so the save must report failure and leave no such file there.
    PDFTrays.Dir.clear();
    PDFTrays.Items = {TKWTray{"Default", "/srv/d/", false, {}}};
    EXPECT_FALSE(SaveTrays(0));
    EXPECT_FALSE(QFile::exists("Default.svpdft"));
}

}  // namespace
