/*
 * Tests the check-out drawers from their files on disk up to the window that lists them and checks
 * documents back in. A drawer is a .svwt file whose first line is its folder and whose further
 * lines each hold one document as comma text; LoadDrawers fills the global CheckOutTrays from
 * these files and SaveDrawers writes it back. The fixtures build on each other: plain files first,
 * then a window with three drawers, then one with real documents and a fake server. Drawers must
 * be loaded before BuildDrawerTabs makes the tabs. Drawer numbers count from 1, while Items and
 * the tabs count from 0.
 */
#include "WorkTraysFrm.h"

#include "DirFrm.h"
#include "RevEFFrm.h"
#include "ResultsTypeIcons.h"
#include "SVCC.h"
#include "SVCCUI.h"
#include "AnsiCodePage.h"
#include "CommaText.h"
#include "SVTKWFiles.h"
#include "SVTKWRegistry.h"
#include "SearchFixture.h"
#include "IcoBytes.h"
#include "FakeServer.h"
#include "KWTrays.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SampleDrawers.h"
#include "ModalWindows.h"
#include "OpenRecorder.h"
#include "ClientTest.h"

#include "RequestsSettled.h"
#include "TreeGridView.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QTabBar>

namespace {

using platform::Answer;

// CheckOutTrays is global, so it is emptied before and after each test to keep one test's drawers
// out of the next.
class WorkTraysTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        CheckOutTrays = {};
        // Set after the reset, which would otherwise clear it. The loading, the saving and
        // drawerFile() all work from this folder.
        CheckOutTrays.Dir = filePath("Work Trays/host/Main/ann") + u'/';
        myDocuments = filePath("Documents/Check-Out Drawer/host/Main") + u'/';
    }

    void TearDown() override
    {
        CheckOutTrays = {};
        ClientTest::TearDown();
    }

    QString drawerFile(const QString& name) const { return CheckOutTrays.Dir + name + ".svwt"; }
    // Returns void because ASSERT_TRUE can only be used in such a function. A failure here leaves
    // this helper and not the calling test.
    void writeDrawer(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(CheckOutTrays.Dir);
        // The file closes when the function returns, so its bytes are on disk before a test loads
        // the drawers.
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

// Loading also repairs: "My Documents" is written anew with its folder created, the "Default" file
// is deleted, and "Projects" is kept as it was. Two files go in and two drawers come out, but not
// the same two.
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
    // A type cell holds the type's ID, the character 0x01 and the type's name. The four lines have
    // four, five, six and two items; the last is too short to be a document and is dropped, which
    // leaves three.
    writeDrawer("archive", "/srv/a/\r\n"
                           "12,\"3\x01Invoice\",\"Old title\",old.12.pdf\r\n"
                           "13,\"4\x01Letter\",New,new.13.docx,S-63\r\n"
                           "14,5,Six,six.14.txt,extra,more\r\n"
                           "short,line\r\n");
    ASSERT_TRUE(LoadDrawers(myDocuments));

    ASSERT_EQ(CheckOutTrays.Count(), 2);
    // "archive" comes before "My Documents" although a lower-case letter sorts after capitals by
    // code, so the order ignores case.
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
    // "extra" stands fifth on its line but is not taken as the MDTUDF value, because the line has
    // six items.
    EXPECT_EQ(docs[2].MDTUDF, "");
    EXPECT_EQ(CheckOutTrays.Items[1].Dir, "/home/ann/docs/");
}

// Earlier builds kept the check-out reply's whole type cell, which also says who has the document
// and its marks; the drawer now keeps the type's ID and name of it, so its name shows again.
TEST_F(WorkTraysTest, ADrawerOfAnEarlierBuildKeepsTheTypeOfItsWholeTypeCells)
{
    const QChar mark(0x01);
    // The name contains a comma and is therefore quoted inside the cell, which must not end up in
    // the name that is shown.
    const QString wholeCell = QStringLiteral("7") + mark + QStringLiteral("\"Memo, old\"") + mark + QStringLiteral("\"ann\"")
                              + mark + u'0' + mark + u'0' + mark + QStringLiteral("\"0000\"");
    writeDrawer("My Documents", "/d/\r\n");
    writeDrawer("Earlier", platform::ToAnsi(QStringLiteral("/e/\r\n")
                                            + WriteCommaText({"21", wholeCell, "Old", "old.21.pdf", "S-21"})
                                            + QStringLiteral("\r\n")));
    ASSERT_TRUE(LoadDrawers(myDocuments));

    const TKWTrayDoc& doc = CheckOutTrays.Items[0].Docs.value(0);
    EXPECT_EQ(DocTypeID(doc.DT), "7");
    EXPECT_EQ(DocTypeName(doc.DT), "Memo, old");
    EXPECT_EQ(doc.Title, "Old");
    EXPECT_EQ(doc.MDTUDF, "S-21");

    ASSERT_TRUE(SaveDrawers(0));
    // Saving cuts the cell down to the ID and the quoted name. Since the cell is itself quoted in
    // the file, each quote around the name is doubled.
    EXPECT_EQ(readFile(drawerFile("Earlier")),
              QByteArray("/e/\r\n21,\"7\x01\"\"Memo, old\"\"\",Old,old.21.pdf,S-21\r\n"));
}

TEST_F(WorkTraysTest, SavingLeavesOutWhatWasDeletedAndRemovesDeletedDrawers)
{
    writeDrawer("My Documents", "/d/\r\n");
    writeDrawer("Gone", "/g/\r\n");
    ASSERT_TRUE(LoadDrawers(myDocuments));
    // Tray() counts from 1 in load order, so "Gone" is 1 and "My Documents" is 2.
    TKWTray& mine = *CheckOutTrays.Tray(2);
    // The last value of each entry is its Deleted mark. Document 8 carries it and is left out of
    // the saved file, and the title "A, B" gets quotes because of its comma.
    mine.Docs = {TKWTrayDoc{"7", QStringLiteral("1\x01Memo"), "A, B", "a.7.txt", "X", {}, {}, false},
                 TKWTrayDoc{"8", "", "Checked in", "b.8.txt", "", {}, {}, true}};
    CheckOutTrays.Tray(1)->Deleted = true;

    ASSERT_TRUE(SaveDrawers(0));
    EXPECT_FALSE(QFile::exists(drawerFile("Gone")));
    EXPECT_EQ(readFile(drawerFile("My Documents")), QByteArray("/d/\r\n7,\"1\x01Memo\",\"A, B\",a.7.txt,X\r\n"));

    // Loading again shows that the marked drawer and document are gone from the disk and not
    // merely hidden in memory.
    ASSERT_TRUE(LoadDrawers(myDocuments));
    ASSERT_EQ(CheckOutTrays.Count(), 1);
    EXPECT_EQ(CheckOutTrays.Items[0].Docs.size(), 1);
    EXPECT_EQ(CheckOutTrays.Items[0].Docs[0].Title, "A, B");
}

// Opens the window on three drawers, loaded in the order "Empty" (1), "My Documents" (2) and
// "Spare" (3). Only the second holds documents, with the record IDs 1 and 3.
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
        // The window goes before the base class clears the drawers it displays.
        window.reset();
        WorkTraysTest::TearDown();
    }
    // Selects a tab by its caption. If no caption matches, the current tab stays.
    void showTab(const QString& caption)
    {
        for (int tab = 0; tab < window->PC->count(); ++tab) {
            if (window->PC->tabText(tab) == caption)
                window->PC->setCurrentIndex(tab);
        }
    }
    TreeGridModel& grid() const { return *window->FTV->grid(); }
    QModelIndex row(int at) const { return grid().index(at, 0); }
    // Reads the cell's stored text. What the list displays can differ, as with the blanks set
    // before a file name, and is read through data().
    QString cell(int at, int column) const { return grid().cell(row(at), column); }
    QStringList column(int column) const
    {
        QStringList cells;
        for (int at = 0; at < grid().rowCount(); ++at)
            cells << cell(at, column);
        return cells;
    }

    std::unique_ptr<TWorkTraysFrm> window;
};

TEST_F(WorkTraysWindowTest, TabsNameTheDrawersAndTheListShowsTheActiveOne)
{
    EXPECT_EQ(tabs(*window), QStringList({"Empty", "My Documents", "Spare"}));
    EXPECT_EQ(grid().rowCount(), 0);

    showTab("My Documents");
    EXPECT_EQ(window->ActiveDrawer(), 2);
    ASSERT_EQ(grid().rowCount(), 2);
    // The tag is the document's place in the drawer, counted from 1. The second row has tag 2
    // while its record ID is 3.
    EXPECT_EQ(grid().tag(row(1)), 2);
    EXPECT_EQ(row(0).siblingAtColumn(TWorkTraysFrm::ColDT).data().toString().trimmed(), "Invoice");
    EXPECT_EQ(cell(0, TWorkTraysFrm::ColID), "1");
    EXPECT_EQ(row(0).siblingAtColumn(TWorkTraysFrm::ColFilename).data().toString(), "      first.1.pdf");
    EXPECT_EQ(cell(0, TWorkTraysFrm::ColMDT), "S-1");
}

TEST_F(WorkTraysWindowTest, MarksFollowSelectAllInvertAndClicks)
{
    showTab("My Documents");
    window->PUMSelectAllClick();
    EXPECT_EQ(window->CheckedCount(), 2);
    window->PUMInvertSelectionClick();
    EXPECT_EQ(window->CheckedCount(), 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The cell's rectangle is used for a real click, so the window has to be exposed first.
    const QRect checkCell = window->FTV->visualRect(row(1).siblingAtColumn(TWorkTraysFrm::ColCheck));
    QTest::mouseClick(window->FTV->viewport(), Qt::LeftButton, {}, checkCell.center());
    EXPECT_EQ(window->CheckedCount(), 1);
    EXPECT_EQ(cell(1, TWorkTraysFrm::ColCheck), "1");
    window->PUMInvertSelectionClick();
    // Inverting one mark out of two again gives a count of 1, so the next line checks that the
    // mark has moved to the other row.
    EXPECT_EQ(window->CheckedCount(), 1);
    EXPECT_EQ(cell(0, TWorkTraysFrm::ColCheck), "1");
    window->PUMDeselectAllClick();
    EXPECT_EQ(window->CheckedCount(), 0);
}

// Both commands are refused with a message and change nothing: the three tabs and the drawer's
// folder remain.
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
    // Confirming removes the tab but only marks the drawer. Its file goes when closing the window
    // saves the drawers.
    EXPECT_TRUE(QFile::exists(drawerFile("Spare")));
    EXPECT_EQ(dialogs.calls().last().messageBox.text, "Delete the Check-Out Drawer 'Spare'?");

    window->close();
    EXPECT_FALSE(QFile::exists(drawerFile("Spare")));

    showTab("Empty");
    dialogs.answer(Answer::Yes);
    window->WTPUMDeleteTrayClick();
    showTab("My Documents");
    // This drawer is both the last one and not empty. The message expected is the one about the
    // last drawer, so that check has to come before the one for documents.
    window->WTPUMDeleteTrayClick();
    EXPECT_EQ(dialogs.messageTexts().last(), "The last Check-Out Drawer cannot be deleted.");
    EXPECT_EQ(tabs(*window), QStringList({"My Documents"}));
}

TEST_F(WorkTraysWindowTest, RenamingAsksAgainForABadOrTakenNameAndRenamesTheFileAtOnce)
{
    showTab("Spare");
    // The inputs are used up in order. "a/b" has a forbidden character, and "  empty " is trimmed
    // and clashes with "Empty" regardless of case. Each brings a message and another prompt, until
    // "  Reports " is accepted and trimmed.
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
    // The renamed file keeps the drawer's contents, here only its folder line.
    EXPECT_EQ(readFile(drawerFile("Reports")), QByteArray("/s/\r\n"));
}

// A new drawer is a tab at once and a file only when the drawers are next written.
TEST_F(WorkTraysWindowTest, CreatingAsksForANameAndAFolderAndWritesNothingYet)
{
    TDirFrm picker;
    // The window reaches the folder picker through this global. It points at a local object, so it
    // is reset as soon as the command returns.
    DirFrm = &picker;
    const QString folder = makeFolder("chosen");
    dialogs.enterText(" Cases ");
    // Set up before the click, because the picker is answered while the command is still running.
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
    // The chosen folder gets a closing slash, so a file name can be appended to it directly.
    EXPECT_EQ(CheckOutTrays.Tray(4)->Dir, folder + u'/');
    EXPECT_FALSE(QFile::exists(drawerFile("Cases")));
    window->close();
    EXPECT_EQ(readFile(drawerFile("Cases")), (folder + "/\r\n").toUtf8());
}

TEST_F(WorkTraysWindowTest, OpeningAFileThatIsGoneSaysSo)
{
    // The path in the message is the drawer's folder followed by the stored file name, "/d/" and
    // "first.1.pdf".
    showTab("My Documents");
    window->FTV->setCurrentIndex(row(0));
    window->PUMOpenDocumentClick();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"The Document '/d/first.1.pdf' no longer exists.  It may have been renamed, moved, or "
                           "deleted by an external operation."}));
}

// IDs and marks sort as numbers, types by their names, the rest by their upper-cased texts;
// the first click sorts ascending and every further click reverses.
TEST_F(WorkTraysWindowTest, HeaderClicksSortEachColumnByItsKind)
{
    // The values make each rule visible. As text 10 and 100 would precede 9, but as numbers the
    // order is 9, 10, 100. By type ID the order would be 100, 10, 9, while the names Lima, Mike,
    // papa give 9, 100, 10. By plain character codes "Gamma" would precede "beta", which
    // upper-casing prevents.
    writeDrawer("Sorted", "/z/\r\n"
                          "10,\"2\x01papa\",beta,c.10.txt\r\n"
                          "9,\"3\x01Lima\",Alpha,b.9.txt\r\n"
                          "100,\"1\x01Mike\",Gamma,a.100.txt\r\n");
    ASSERT_TRUE(LoadDrawers(myDocuments));
    // The tabs were made from the earlier load, so they are rebuilt to include the new drawer.
    window->BuildDrawerTabs();
    showTab("Sorted");
    struct SortCase {
        TWorkTraysFrm::Column column;
        QStringList firstClick;
    };
    const SortCase kCases[] = {
        {TWorkTraysFrm::ColID, {"9", "10", "100"}},
        {TWorkTraysFrm::ColDT, {"9", "100", "10"}},
        {TWorkTraysFrm::ColTitle, {"9", "10", "100"}},
        {TWorkTraysFrm::ColFilename, {"100", "9", "10"}},
    };
    for (const SortCase& c : kCases) {
        SCOPED_TRACE(c.column);
        // Emitting the header's signal stands in for a click, so the window need not be shown.
        // Each new column starts ascending again although the previous one was left reversed.
        Q_EMIT window->FTV->header()->sectionClicked(c.column);
        EXPECT_EQ(column(TWorkTraysFrm::ColID), c.firstClick);
        Q_EMIT window->FTV->header()->sectionClicked(c.column);
        QStringList reversed(c.firstClick.rbegin(), c.firstClick.rend());
        EXPECT_EQ(column(TWorkTraysFrm::ColID), reversed);
    }
}

// Closing writes the layout to the registry and a second window reads it back at its first show.
// The direct reads in between fix the stored form, so a change that writes and reads a new form
// consistently would still fail here.
TEST_F(WorkTraysWindowTest, PlacementAndColumnsAreKeptWhenTheWindowClosesAndComeBackAtTheNextShow)
{
    const QString key = window->SettingsKey();
    EXPECT_TRUE(key.endsWith("\\WorkTraysFrm"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->resize(640, 420);
    window->FTV->setColumnVisible(TWorkTraysFrm::ColTitle, false);
    window->FTV->setStoredColumnWidth(TWorkTraysFrm::ColID, 90);
    QHeaderView* header = window->FTV->header();
    header->moveSection(header->visualIndex(TWorkTraysFrm::ColFilename), 1);
    window->close();
    // Value "3" under V is the hidden title column, "2" under W the width of the ID column, and
    // "4" under CO the position of the file name column.
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\V", "3"), "0");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\W", "2"), "90");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key + "\\CO", "4"), "1");
    EXPECT_EQ(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, "WS"), "0");
    // Saved with the frame, which is why the second window is compared by frameGeometry() and not
    // by the 640 set above.
    const QString frameWidth = TKWRegGetValueString(platform::RegistryRoot::CurrentUser, key, "W");
    EXPECT_FALSE(frameWidth.isEmpty());

    TWorkTraysFrm again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_FALSE(again.FTV->isColumnVisible(TWorkTraysFrm::ColTitle));
    EXPECT_EQ(again.FTV->storedColumnWidth(TWorkTraysFrm::ColID), 90);
    EXPECT_EQ(again.FTV->header()->visualIndex(TWorkTraysFrm::ColFilename), 1);
    EXPECT_EQ(QString::number(again.frameGeometry().width()), frameWidth);
    again.hide();
}

TEST_F(WorkTraysWindowTest, CustomizeColumnsShowsTheChooserOverTheListUnderItsOwnKey)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    bool shown = false;
    // Closes the chooser once it is visible. The flag shows that it did open, since the checks on
    // its settings alone would not.
    WhenReady([this] { return window->CC->Form() && window->CC->Form()->isVisible(); },
              [this, &shown] {
                  shown = true;
                  window->CC->Form()->close();
              });
    window->PUM->findChild<QAction*>("PUMCustomizeColumns")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(window->CC->UI.Settings.RegKeyPath, window->SettingsKey() + "\\CC");
    EXPECT_EQ(window->CC->FTV, window->FTV);
}

}  // namespace

namespace {

// Checking documents in from a drawer whose files are on disk, against the sample server.
class DrawerCheckInTest : public WorkTraysTest {
protected:
    void SetUp() override
    {
        WorkTraysTest::SetUp();
        ServeSampleDrawers(server);
        // The folder needs its closing slash, as document paths are formed by appending the file
        // name.
        drawerDir = makeFolder("drawer") + u'/';
        // On disk a file carries its record ID before the extension. Record 1 is Report.1.docx
        // here and goes to the server as Report.docx.
        writeFile("drawer/Report.1.docx", "one");
        writeFile("drawer/Memo.3.txt", "three");
        writeFile("drawer/Held.5.pdf", "five");
        writeDrawer("Other", "/o/\r\n");
        // Loading also adds "My Documents", so "Work" is third in name order, after "Other". It is
        // drawer 3 but tab index 2.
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
        WorkTraysTest::TearDown();
    }
    TreeGridModel& grid() const { return *window->FTV->grid(); }
    QModelIndex row(int at) const { return grid().index(at, 0); }
    // Waits for at least the given number of requests and then until the traffic has settled, so
    // the list returned may be longer and callers check its size. It uses EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QList<FakeRequest> waitFor(TKWMethod method, qsizetype count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(method).size() >= count; }, 20000));
        EXPECT_TRUE(RequestsSettled());
        return server.requestsFor(method);
    }

    FakeServer server;
    TSVTP session;
    QString drawerDir;
    std::unique_ptr<TWorkTraysFrm> window;
};

// The window stays open for the document left listed, and the drawer's file no longer names the
// two checked in.
TEST_F(DrawerCheckInTest, AMarkedBatchGoesUpOneAfterTheOtherAndLeavesTheRestListed)
{
    ASSERT_EQ(window->ActiveDrawer(), 3);
    grid().setChecked(row(0), true);
    grid().setChecked(row(1), true);
    window->PUMCheckInAsReplacementClick();

    const QList<FakeRequest> sent = waitFor(TKWMethod::MethodCheckInModify, 2);
    ASSERT_EQ(sent.size(), 2);
    // WT is the drawer's number, ID the record and Doc the document's place in the drawer counted
    // from 1. Record 3 is therefore sent as Doc 2.
    EXPECT_EQ(sent[0].callerHeaderLines(), QStringList({"WT: 3", "ID: 1", "Doc: 1", "Filename: Report.docx"}));
    EXPECT_EQ(sent[1].callerHeaderLines(), QStringList({"WT: 3", "ID: 3", "Doc: 2", "Filename: Memo.txt"}));
    EXPECT_TRUE(sent[0].body.contains("one"));
    // The row disappears when the reply has been handled, which is later than the request's
    // arrival, so this waits again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid().rowCount() == 1; }, 20000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(grid().cell(row(0), TWorkTraysFrm::ColFilename), "Held.5.pdf");
    EXPECT_FALSE(QFile::exists(drawerDir + "Report.1.docx"));
    EXPECT_FALSE(QFile::exists(drawerDir + "Memo.3.txt"));
    // The line was read with four items and is written back with five, the last one empty, hence
    // the comma at its end.
    EXPECT_EQ(readFile(drawerFile("Work")), (drawerDir + "\r\nlocked,\"2\x01Invoice\",Held,Held.5.pdf,\r\n").toUtf8());
}

TEST_F(DrawerCheckInTest, ARevisionGoesUpUnderTheNameWithoutTheRecordID)
{
    window->FTV->setCurrentIndex(row(0));
    window->PUMCheckInAsNewRevisionClick();
    const QList<FakeRequest> sent = waitFor(TKWMethod::MethodCheckInRevision, 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header(u"Filename"), "Report.docx");
    // An accepted check-in marks the entry as deleted and leaves it in the list, so the places of
    // the others do not shift.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CheckOutTrays.Tray(3)->Docs[0].Deleted; }, 20000));
}

TEST_F(DrawerCheckInTest, ARefusedDiscardKeepsTheEntryUntilTheUserSaysToDeleteTheCopyAnyway)
{
    // The sample server refuses to discard the record "locked", which is what this test needs.
    window->FTV->setCurrentIndex(row(2));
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
    EXPECT_EQ(grid().rowCount(), 3);

    // The second round says yes at the end. It therefore sends two requests, a refused one and a
    // repeat with IgnoreError, which with the first round's one makes three.
    dialogs.answer(Answer::Yes);
    dialogs.answer(Answer::Ok);
    dialogs.answer(Answer::Yes);
    window->PUMCheckInDiscardChangesClick();
    const QList<FakeRequest> sent = waitFor(TKWMethod::MethodCheckInDiscard, 3);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].callerHeaderLines(), QStringList({"WT: 3", "ID: locked", "Doc: 3", "IgnoreError: 1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid().rowCount() == 2; }, 20000));
    EXPECT_FALSE(QFile::exists(drawerDir + "Held.5.pdf"));
}

// A batch stops at a failed document and keeps the rest unsent; switching tabs meanwhile ends it
// after the document in flight.
TEST_F(DrawerCheckInTest, AFailedDocumentOrAnotherTabEndsTheBatchEarly)
{
    struct BatchCase {
        const char* name;
        bool fails;
        bool windowStays;
    };
    const BatchCase kCases[] = {{"a failure", true, true}, {"another tab", false, false}};
    for (const BatchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Holds the reply back until open() is called, so the test decides what happens while the
        // first document is in flight.
        const FakeGate answered;
        // Used for a single request. The accepted reply names drawer 3 and document 1, the one
        // being sent.
        server.replyOnce(TKWMethod::MethodCheckInModify,
                         (c.fails ? FakeReply::status("HTTP/1.1 499 Record Locked")
                                  : FakeReply::ok(WriteCommaText({"3", "1"})))
                             .heldUntil(answered));
        // The server keeps its requests across both cases, so each case counts from where it
        // began.
        const qsizetype before = server.requestsFor(TKWMethod::MethodCheckInModify).size();
        window->show();
        window->PC->setCurrentIndex(2);
        grid().setChecked(row(0), true);
        grid().setChecked(row(1), true);
        // Only the failure shows a box, so only that case leaves an answer waiting.
        if (c.fails)
            dialogs.answer(Answer::Ok);
        window->PUMCheckInAsReplacementClick();
        // The tab switch has to land while the first document's reply is still held back.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server.requestsFor(TKWMethod::MethodCheckInModify).size() > before; }, 20000));
        if (!c.fails)
            window->PC->setCurrentIndex(0);
        answered.open();
        ASSERT_TRUE(RequestsSettled());
        // Two documents were marked, and one more request means that the second was not sent.
        EXPECT_EQ(server.requestsFor(TKWMethod::MethodCheckInModify).size(), before + 1);
        EXPECT_EQ(window->isVisible(), c.windowStays);
        EXPECT_TRUE(QFile::exists(drawerDir + "Memo.3.txt"));
        // The copy on disk goes only when its check-in succeeded, so after the failure it is still
        // there for the next case.
        EXPECT_EQ(QFile::exists(drawerDir + "Report.1.docx"), c.fails);
    }
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith("499 ("));
}

TEST_F(DrawerCheckInTest, ADoubleClickHandsTheCheckedOutFileToTheDesktop)
{
    // Records the files that would be opened, so the test can check the path without starting a
    // program.
    OpenRecorder recorder;
    window->FTV->setCurrentIndex(row(1));
    Q_EMIT window->FTV->doubleClicked(row(1));
    EXPECT_EQ(recorder.opened, QStringList({drawerDir + "Memo.3.txt"}));
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(DrawerCheckInTest, TheCheckInItemsNameWhatGoesAndFollowTheUsersRights)
{
    CurrentProfile.ReviseDocument = true;
    CurrentProfile.ModifyDocument = false;
    window->FTV->setCurrentIndex(row(1));
    // The menu is brought up to date when it is requested, so the rights and the selection have to
    // be set before the signal.
    Q_EMIT window->FTV->popupRequested({1, 1});
    auto* checkIn = window->PUM->findChild<QMenu*>("PUMCheckIn");
    ASSERT_TRUE(checkIn);
    EXPECT_EQ(checkIn->title(), "&Check-In Document 'Memo.3.txt'");
    EXPECT_TRUE(window->PUM->findChild<QAction*>("PUMCheckInAsNewRevision")->isVisible());
    EXPECT_FALSE(window->PUM->findChild<QAction*>("PUMCheckInAsReplacement")->isVisible());
    window->PUM->hide();

    // With marked documents the title gives their number. Without marks it names the current row's
    // file.
    window->PUMSelectAllClick();
    Q_EMIT window->FTV->popupRequested({1, 1});
    EXPECT_EQ(checkIn->title(), "&Check-In 3 Selected Documents");
    window->PUM->hide();
}

// A new revision of a published document leaves a copy for its portal record and asks for the
// revision's properties when the session wants them; a reply that names another document
// touches no file.
TEST_F(DrawerCheckInTest, ARevisionOfAPublishedDocumentGoesToThePortalAndAsksForItsProperties)
{
    // The reply's second item says which document it is for. The revision sent is document 1, so
    // "2" must leave the file in place and forward nothing.
    struct PortalCase {
        const char* name;
        const char* repliedDoc;
        bool forwarded;
    };
    const PortalCase kCases[] = {{"the document sent", "1", true}, {"another document", "2", false}};
    TRevEFFrm properties;
    RevEFFrm = &properties;
    CurrentProfile.AskRevisionProperties = true;
    for (const PortalCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The first case removes this file, so it is written again for each one.
        writeFile("drawer/Report.1.docx", "one");
        server.reply(TKWMethod::MethodCheckInRevision,
                     FakeReply::ok(WriteCommaText({"3", c.repliedDoc, "9001"})).header("RevID", "901"));
        QStringList forwarded;
        // One call adds four strings, so a size of 4 also shows that it was called once. The copy
        // is read inside the call, while it is known to exist.
        window->ForwardRevisionToPortal = [&forwarded](const QString& PortalID, const QString& File) {
            forwarded << PortalID << QFileInfo(File).path() << QFileInfo(File).fileName() << QString(readFile(File));
        };
        QString shownFor;
        // Notes the revision the form was opened for and then dismisses it, so that the reply's
        // handling can finish.
        WhenReady([&] { return properties.isVisible(); }, [&] {
            shownFor = properties.RevisionID;
            properties.reject();
        });
        window->show();
        window->ShowDrawer(3);
        window->FTV->setCurrentIndex(row(0));
        window->PUMCheckInAsNewRevisionClick();
        // The properties are asked for while the reply is handled; the handling is over once they were.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shownFor.isEmpty(); }, 20000));
        EXPECT_EQ(shownFor, "901");
        EXPECT_EQ(QFile::exists(drawerDir + "Report.1.docx"), !c.forwarded);
        if (c.forwarded) {
            ASSERT_EQ(forwarded.size(), 4);
            EXPECT_EQ(forwarded[0], "9001");
            // The forwarded file is a copy in the temporary folder, as the drawer's own file is
            // gone by then.
            EXPECT_EQ(forwarded[1] + u'/', GetTempDir() + "Docs/P2P/");
            EXPECT_TRUE(forwarded[2].endsWith("-Report.docx"));
            EXPECT_EQ(forwarded[3], "one");
        } else {
            EXPECT_TRUE(forwarded.isEmpty());
        }
        // Takes back the mark of the first case, so the document is listed again for the second.
        CheckOutTrays.Tray(3)->Docs[0].Deleted = false;
    }
    RevEFFrm = nullptr;
}

// The type cell's icon is asked for over the drawers window's status outputs and drawn left of
// the type's name once it arrives.
TEST_F(DrawerCheckInTest, TheTypesIconIsAskedForOnceAndDrawnInTheTypeColumn)
{
    CurrentProfile.Host = QStringLiteral("127.0.0.1");
    CurrentProfile.DB = QStringLiteral("Records");
    const QByteArray ico = IcoBytes(qRgb(0, 0, 255));
    // The inner comma text is one item of the outer one, hence the nested calls.
    server.reply(TKWMethod::MethodEnumIcons, FakeReply::ok(WriteCommaText({WriteCommaText({"2", "1", "0", ""})})));
    server.reply(TKWMethod::MethodGetIcon, FakeReply::ok(ico));
    // Gives the icons a context of their own on the fake server's port, apart from the window's
    // session.
    searchtest::FakeMainContext context(server.port());
    TResultsTypeIcons icons(context, &context.window);
    // Without this the icon would arrive but not show until something else caused a repaint.
    icons.IconsArrived = [this] { window->SyncImages(); window->FTV->viewport()->update(); };
    window->TypeIcons = &icons;
    window->resize(600, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const QRect typeCell = window->FTV->visualRect(row(0).siblingAtColumn(TWorkTraysFrm::ColDT));
    // A point 10 pixels into the cell and halfway down, where the icon is drawn. The icon is plain
    // blue, so one pixel is enough.
    const QPoint iconPixel(typeCell.left() + 2 + 8, typeCell.center().y());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->FTV->viewport()->grab().toImage().pixelColor(iconPixel) == QColor(Qt::blue); }, 20000));
    // Further paints after the icon has arrived must not ask for it again. Events are processed in
    // between so that any extra request would really be sent and counted.
    for (int paint = 0; paint < 5; ++paint) {
        window->FTV->viewport()->grab();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumIcons).size(), 1);
    EXPECT_EQ(window->StatusLbl->text(), "Idle...");
    // The icons are local to this test and the window lives until TearDown, so the pointer is
    // cleared before they go.
    window->TypeIcons = nullptr;
}

}  // namespace
