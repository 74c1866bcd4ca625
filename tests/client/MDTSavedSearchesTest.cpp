/*
 * Exercises saved searches at three levels: the conversion between today's date and a marker in
 * stored criteria, the window over its folder of entry files, and the window opened from a records
 * window that queries a fake server. Entries reach the folder either straight from a test or
 * through the window, and the tests then compare the files with the window's list. The records
 * tests go on to click an entry and read the request that the server received. A replaceable date
 * callback lets a search be saved on one day and run on another.
 */
#include "MDTSavedSearchesFrm.h"
#include "SVMDTRecs.h"
#include "SVMDTRecsUI.h"
#include "SavedSearchQuery.h"
#include "SavedSearchStore.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "SampleMDTRecords.h"
#include "SampleMDTSavedSearches.h"
#include "ClientTest.h"
#include "TreeGridView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Milliseconds, and only an upper bound: a wait ends as soon as its condition holds.
constexpr auto kWait = 20000;
const QString kToday(kTodayMarker);

// The sample's students 1004 and 1007 enrolled on these two days.
const TDateTime kJanuary15 = EncodeDate(QDate(2024, 1, 15));
const TDateTime kJanuary16 = EncodeDate(QDate(2024, 1, 16));

// Range is two dates parted by one space, and either may be the today marker, as in "1/1/2023
// 1/15/2024".
QString EnrolledBlock(const QString& Range)
{
    return FieldBlock(204, kBlockDateRange, Range);
}

TEST(MDTSavedSearchQueryTest, OnlyWholeDatesOfDateRangesBecomeTheTodayMarker)
{
    // "11/12/2024" ends in "1/12/2024", so a plain text replacement would leave a "1" followed by
    // the marker. The text and integer criteria show that the block's kind decides, even where the
    // text is exactly today's date.
    const QStringList criteria{EnrolledBlock("1/12/2024 1/12/2024"), EnrolledBlock("11/12/2024 1/12/2024"),
                               FieldBlock(201, kBlockText, "1/12/2024"), FieldBlock(203, kBlockInteger, "1")};
    const QStringList marked = MarkTodayInCriteria(criteria, "1/12/2024");
    EXPECT_EQ(marked[0], EnrolledBlock(kToday + u' ' + kToday));
    EXPECT_EQ(marked[1], EnrolledBlock("11/12/2024 " + kToday)) << "a date that merely contains today's stays";
    EXPECT_EQ(marked[2], criteria[2]) << "a text criterion is no date";
    EXPECT_EQ(marked[3], criteria[3]);
    // The way back turns each marker into the day of the run, here January 16, while the fixed
    // start "11/12/2024" and the other criteria come out unchanged.
    EXPECT_EQ(StoredQueryParams(WriteCommaText(marked), kJanuary16),
              (QStringList{EnrolledBlock("1/16/2024 1/16/2024"), EnrolledBlock("11/12/2024 1/16/2024"), criteria[2],
                           criteria[3]}));
}

class MDTSavedSearchesTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Asked of the window's own class, so the tests look where the window reads and writes.
        // The path ends in a separator, which is why file names are simply appended to it.
        folder = TMDTSavedSearchesFrm::Folder();
    }

    void TearDown() override
    {
        ClientTest::TearDown();
    }

    // Puts an entry on disk without the window: the criteria go into Name.svss and the optional
    // picture into Name.bmp, and the shared base name ties the two together. Call it before the
    // window opens, or reload the window's list afterwards.
    void writeEntry(const QString& Name, const QString& Criteria, bool Picture = false)
    {
        // Opening a file for writing does not create missing directories, and at the start of a
        // test the folder may not exist yet.
        QDir().mkpath(folder);
        QFile file(folder + Name + ".svss");
        // A failed ASSERT leaves only this helper. The test is marked as failed but its body runs
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Criteria.toLatin1());
        file.close();
        if (Picture) {
            ASSERT_TRUE(picture(Qt::red).save(folder + Name + ".bmp", "BMP"));
        }
    }

    // One solid colour, so that a single pixel tells which picture a file holds.
    static QImage picture(Qt::GlobalColor Colour)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Colour);
        return image;
    }

    // Sorted by name, so an entry's .bmp comes before its .svss in the expected lists. A missing
    // folder gives an empty list.
    QStringList files() const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    QString folder;

private:
};

// ---- The window over its folder ----

class MDTSavedSearchesWindowTest : public MDTSavedSearchesTest {
protected:
    // Query is what the create button would store. The date is fixed at January 15 before the
    // window can be used, because creating an entry compares the query's dates with it.
    std::unique_ptr<TMDTSavedSearchesFrm> open(const QStringList& Query = {}, bool CanCreate = true)
    {
        auto window = std::make_unique<TMDTSavedSearchesFrm>(tp, Query, CanCreate, nullptr);
        window->CurrentDate = [] { return kJanuary15; };
        window->show();
        return window;
    }

    // Opens the popup's entry as a right click on its label would, and reads the menu's state.
    void popupOn(TMDTSavedSearchesFrm& Window, int Index)
    {
        // The menu is hidden again at once, but its actions stay bound to this entry, so a test
        // can trigger them afterwards without a menu on screen.
        Window.SavedSearchMouseUp(Index, QPoint(0, 0));
        Window.SSPUM->hide();
    }

    TSVTP tp;
};

TEST_F(MDTSavedSearchesWindowTest, WithoutTheFolderOnlyTheCreateButtonShowsAndAnEmptyListCannotBeSaved)
{
    const auto window = open({}, false);
    EXPECT_EQ(window->windowTitle(), "MDT Saved Searches");
    EXPECT_TRUE(window->SavedSearches.isEmpty());
    EXPECT_FALSE(window->SavedSearchBtn->isEnabled());
    // Opening the window must not create the folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MDTSavedSearchesWindowTest, CreatingStoresTheQueryWithTodayMarkedAndTheChosenPicture)
{
    // The picture lies outside the saved searches folder, so a .bmp that appears there is a copy
    // made under the entry's name.
    const QString chosen = filePath("Crest.bmp");
    ASSERT_TRUE(picture(Qt::blue).save(chosen, "BMP"));
    // Only the range's end equals the window's date, January 15, so the stored block keeps
    // "1/1/2023" and has the marker in second place.
    const auto window = open({FieldBlock(201, kBlockText, "Ada"), EnrolledBlock("1/1/2023 1/15/2024")});
    // Both answers are set before the click, because the click runs the name box and then the file
    // chooser before it returns.
    dialogs.enterText("Ada since 2023");
    dialogs.choosePaths({chosen});
    window->SavedSearchBtn->click();

    ASSERT_EQ(dialogs.calls().size(), 2);
    const platform::InputBoxRequest& asked = dialogs.calls()[0].inputBox;
    EXPECT_EQ(asked.title, "Tutorvale");
    EXPECT_EQ(asked.prompt, "Please enter a name for the Saved Search:");
    EXPECT_EQ(asked.text, " ");
    const platform::FileDialogRequest& chooser = dialogs.calls()[1].fileDialog;
    EXPECT_EQ(chooser.title, "Please select a Bitmap Image for the Saved Search...");
    EXPECT_EQ(chooser.filter, "Bitmap images (*.bmp)");

    EXPECT_EQ(files(), (QStringList{"Ada since 2023.bmp", "Ada since 2023.svss"}));
    // The file holds the comma text byte for byte, with nothing around it.
    EXPECT_EQ(readFile(folder + "Ada since 2023.svss"),
              WriteCommaText({FieldBlock(201, kBlockText, "Ada"), EnrolledBlock("1/1/2023 " + kToday)}).toLatin1());
    ASSERT_EQ(window->SavedSearches.size(), 1);
    EXPECT_EQ(window->SavedSearches[0].Label->text(), "Ada since 2023");
    EXPECT_TRUE(window->SavedSearches[0].HasPicture);
    EXPECT_FALSE(window->SavedSearches[0].Button->icon().isNull());
}

TEST_F(MDTSavedSearchesWindowTest, ARefusedNameWritesNothing)
{
    writeEntry("Open", "");
    struct NameCase {
        const char* typed;
        QStringList boxes;
    };
    // A blank name is dropped without a message, a forbidden character is reported, and an
    // existing name is refused even when only its case differs.
    const NameCase cases[] = {
        {"   ", {}},
        {"a/b", {"The Saved Search name 'a/b' contains one or more of the following invalid characters: "
                 "'\\/:*?\"<>'."}},
        {"OPEN", {"A Saved Search with the name 'OPEN' already exists."}},
    };
    const auto window = open({FieldBlock(201, kBlockText, "Ada")});
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // A recorder of its own for each case starts with no messages, so a box shown for one name
        // cannot count for the next.
        DialogRecorder recorder;
        recorder.enterText(c.typed);
        window->SavedSearchBtn->click();
        EXPECT_EQ(recorder.messageTexts(), c.boxes);
        EXPECT_EQ(files(), QStringList{"Open.svss"});
    }
}

TEST_F(MDTSavedSearchesWindowTest, EntriesAreListedByNameButtonUnderButton)
{
    // Written out of order and in mixed case: a case-sensitive sort would put "beta" after
    // "Gamma".
    writeEntry("beta", "");
    writeEntry("Alpha", "", true);
    writeEntry("Gamma", "");
    const auto window = open();
    ASSERT_EQ(window->SavedSearches.size(), 3);
    QStringList names;
    for (int index = 0; index < 3; ++index) {
        const TKWSS& entry = window->SavedSearches[index];
        names.append(entry.Label->text());
        // Buttons are 36 pixels high with 10 between them, which makes steps of 46, so the third
        // one starts at 10 + 92 = 102. Labels are centred on their button: one 16 pixels high sits
        // 10 below the button's top.
        EXPECT_EQ(entry.Button->geometry(), QRect(10, 10 + 46 * index, 36, 36));
        EXPECT_EQ(entry.Label->x(), 54);
        EXPECT_EQ(entry.Label->y(), 10 + 46 * index + (36 - entry.Label->height()) / 2);
    }
    EXPECT_EQ(names, (QStringList{"Alpha", "beta", "Gamma"}));

    popupOn(*window, 0);
    // The accelerators M, O, D and R differ, so each of the four items can be chosen by its own
    // key.
    EXPECT_EQ(window->SSPUMModifySavedSearchName->text(), "&Modify Name of Saved Search 'Alpha'");
    EXPECT_EQ(window->SSPUMModifySavedSearchImage->text(), "M&odify Image for Saved Search 'Alpha'");
    EXPECT_EQ(window->SSPUMDeleteSavedSearch->text(), "&Delete Saved Search 'Alpha'");
    EXPECT_TRUE(window->SSPUMRemoveSavedSearchImage->isVisible());
    EXPECT_EQ(window->SSPUMRemoveSavedSearchImage->text(), "&Remove Image for Saved Search 'Alpha'");
    popupOn(*window, 1);
    EXPECT_FALSE(window->SSPUMRemoveSavedSearchImage->isVisible()) << "beta has no picture";
}

TEST_F(MDTSavedSearchesWindowTest, RenamingMovesTheQueryAndItsPictureButNotToAnotherCaseOrATakenName)
{
    writeEntry("Open", "q", true);
    writeEntry("Other", "");
    const auto window = open();
    // One popup serves all three attempts, since the first two leave the entry as it was.
    popupOn(*window, 0);

    dialogs.enterText("OPEN");
    window->SSPUMModifySavedSearchName->trigger();
    EXPECT_EQ(dialogs.calls().back().inputBox.prompt, "Please enter a new name for the Saved Search:");
    EXPECT_EQ(dialogs.calls().back().inputBox.text, "Open");
    EXPECT_EQ(files(), (QStringList{"Open.bmp", "Open.svss", "Other.svss"}));

    dialogs.enterText("other");
    window->SSPUMModifySavedSearchName->trigger();
    // The list covers the whole test so far, so a single message also proves that the earlier
    // change of case alone was passed over in silence.
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"A Saved Search with the name 'other' already exists."});
    EXPECT_EQ(files(), (QStringList{"Open.bmp", "Open.svss", "Other.svss"}));

    dialogs.enterText("Closed");
    window->SSPUMModifySavedSearchName->trigger();
    EXPECT_EQ(files(), (QStringList{"Closed.bmp", "Closed.svss", "Other.svss"}));
    EXPECT_EQ(readFile(folder + "Closed.svss"), "q");
    // The list is rebuilt after the rename: "Closed" sorts before "Other" and still has its
    // picture.
    ASSERT_EQ(window->SavedSearches.size(), 2);
    EXPECT_EQ(window->SavedSearches[0].Label->text(), "Closed");
    EXPECT_TRUE(window->SavedSearches[0].HasPicture);
}

TEST_F(MDTSavedSearchesWindowTest, PicturesAreReplacedAndRemovedAndDeletingTakesBothFiles)
{
    writeEntry("Open", "q", true);
    const QString chosen = filePath("Green.bmp");
    ASSERT_TRUE(picture(Qt::green).save(chosen, "BMP"));
    const auto window = open();
    popupOn(*window, 0);

    dialogs.choosePaths({chosen});
    window->SSPUMModifySavedSearchImage->trigger();
    EXPECT_EQ(dialogs.calls().back().fileDialog.title, "Please select a new Bitmap Image for the Saved Search 'Open'...");
    // The entry started with a red picture, so a green pixel proves the file was overwritten.
    EXPECT_EQ(QImage(folder + "Open.bmp").pixelColor(0, 0), QColor(Qt::green));

    // Refusing comes first, while the picture still exists to be kept; the same action is then
    // confirmed.
    dialogs.answer(platform::Answer::No);
    window->SSPUMRemoveSavedSearchImage->trigger();
    EXPECT_EQ(dialogs.messageTexts().back(), "Remove the Image for Saved Search 'Open'?");
    EXPECT_TRUE(QFileInfo::exists(folder + "Open.bmp"));
    dialogs.answer(platform::Answer::Yes);
    window->SSPUMRemoveSavedSearchImage->trigger();
    EXPECT_EQ(files(), QStringList{"Open.svss"});
    EXPECT_FALSE(window->SavedSearches[0].HasPicture);

    // An empty result means the copy succeeded. The picture is put back behind the window's back
    // so that deleting has two files to take, and the reload lets the window see it.
    ASSERT_EQ(CopySavedSearchPicture(chosen, folder + "Open.bmp"), "");
    window->LoadMDTSavedSearches();
    dialogs.answer(platform::Answer::Yes);
    window->SSPUMDeleteSavedSearch->trigger();
    EXPECT_EQ(dialogs.messageTexts().back(), "Delete the Saved Search 'Open'?");
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(window->SavedSearches.isEmpty());
}

// ---- With the records window ----

class MDTSavedSearchesRecordsTest : public MDTSavedSearchesTest {
protected:
    void SetUp() override
    {
        MDTSavedSearchesTest::SetUp();
        CurrentProfile.MDTName = QStringLiteral("Student");
        ServeSampleMDTRecords(server);
        TSVTP caller;
        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Login = {QStringLiteral("Records"), QStringLiteral("ann"), QStringLiteral("secret"), true};
        // Parent for the records component; it is itself never shown.
        owner = std::make_unique<QWidget>();
        records = new TSVMDTRecs(owner.get());
        records->MDTName = QStringLiteral("Student");
        records->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\Tutorvale\\MainFrm\\MDTRecs");
        // The connection is assembled in a local component and copied, so the records window does
        // not depend on an object that ends with this method.
        CopyConnection(caller, *records->TP);
        records->Show(nullptr, false, false, false);
    }

    void TearDown() override
    {
        // The records window goes first, while the server and the base fixture's surroundings
        // still exist.
        owner.reset();
        MDTSavedSearchesTest::TearDown();
    }

    TSVMDTRecsUIFrm& list() { return *records->Form(); }

    // Sends and waits until the list shows the reply.
    FakeRequest shown(const std::function<void()>& Send)
    {
        // The count before sending is also the index of the next request: with two already
        // received, the new one is number 2 counted from zero.
        const qsizetype before = server.requestsFor(TKWMethod::MethodGetMDTRecords).size();
        // Without this, the "Returned in" text of an earlier reply would end the second wait
        // before the new reply is shown.
        list().StatusLbl->clear();
        Send();
        // ASSERT needs a function returning void, hence the lambda. After a timeout the method
        // still returns, and value() then yields an empty request instead of reading past the end.
        [&] {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return server.requestsFor(TKWMethod::MethodGetMDTRecords).size() > before; }, kWait));
            ASSERT_TRUE(QTest::qWaitFor([&] { return list().StatusLbl->text().contains("Returned in"); }, kWait));
        }();
        return server.requestsFor(TKWMethod::MethodGetMDTRecords).value(before);
    }

    // Reads cell 1, the student's number, from each top-level row in the order shown.
    QStringList ids() const
    {
        QStringList found;
        const TreeGridModel& grid = *records->Items->grid();
        for (int row = 0; row < grid.rowCount(); ++row)
            found.append(grid.cell(grid.index(row, 0), 1));
        return found;
    }

    // Opens the saved searches from the records window and acts inside them.
    void inSavedSearches(const std::function<void(TMDTSavedSearchesFrm&)>& Act)
    {
        // Arranged before the click, because the click opens a modal window and does not return
        // until that window is closed.
        WhenReady([] { return VisibleWindow<TMDTSavedSearchesFrm>("MDTSavedSearchesFrm") != nullptr; },
                  [Act] {
                      TMDTSavedSearchesFrm* window = VisibleWindow<TMDTSavedSearchesFrm>("MDTSavedSearchesFrm");
                      Act(*window);
                      // Clicking an entry closes the window already. In the other cases it must be
                      // closed here, or the button's click would never come back.
                      if (window->isVisible())
                          window->close();
                  });
        list().SavedSearchesBtn->click();
    }

    FakeServer server;
    std::unique_ptr<QWidget> owner;
    TSVMDTRecs* records = nullptr;
};

TEST_F(MDTSavedSearchesRecordsTest, ASavedQueryOfTodayRunsADayLaterOnThatDayWithoutTheViewsHeader)
{
    shown([&] {
        records->TP->Server.Method = TKWMethod::MethodGetMDTRecords;
        records->TP->PostParams = {EnrolledBlock("1/15/2024 1/15/2024")};
        records->SendQuery();
    });
    ASSERT_EQ(ids(), QStringList{"1004"});

    dialogs.enterText("Enrolled today");
    inSavedSearches([](TMDTSavedSearchesFrm& window) {
        EXPECT_TRUE(window.SavedSearchBtn->isEnabled());
        // This window is made by the records window and not by a test, so its date has to be set
        // before the query is stored.
        window.CurrentDate = [] { return kJanuary15; };
        window.SavedSearchBtn->click();
    });
    EXPECT_EQ(readFile(folder + "Enrolled today.svss"), WriteCommaText({EnrolledBlock(kToday + u' ' + kToday)}).toLatin1());

    // A view leaves its header line on the records window's request component.
    shown([&] { list().ViewPUMUnlinkedRecordsClick(); });
    // The entry is clicked inside the modal window, yet the request goes out through the records
    // window, so the wait for its reply surrounds the whole visit.
    const FakeRequest run = shown([&] {
        inSavedSearches([](TMDTSavedSearchesFrm& window) {
            EXPECT_FALSE(window.SavedSearchBtn->isEnabled()) << "a view's records are no query to keep";
            window.CurrentDate = [] { return kJanuary16; };
            ASSERT_EQ(window.SavedSearches.size(), 1);
            window.SavedSearches[0].Button->click();
            EXPECT_FALSE(window.isVisible());
        });
    });
    // The query was saved on January 15 but asks for January 16, and the view's header must not
    // travel with it, or the server would be asked for the view as well.
    EXPECT_EQ(run.postParams(), QStringList{EnrolledBlock("1/16/2024 1/16/2024")});
    EXPECT_FALSE(run.header(u"Unlinked"));
    EXPECT_EQ(ids(), QStringList{"1007"});

    const FakeRequest again = shown([&] { list().RefreshBtnClick(); });
    EXPECT_EQ(again.postParams(), run.postParams()) << "Refresh repeats the saved search's run";
}

TEST_F(MDTSavedSearchesRecordsTest, TheSampleServersDailyStudentIsFoundByASavedSearchOfToday)
{
    // The date callback is left alone here, so the marker becomes the real current day. The server
    // is set up anew with a sample that has a student enrolled on that day.
    ServeSampleMDTRecords(server, SampleDailyEnrolment);
    writeEntry("Enrolled today", WriteCommaText({EnrolledBlock(kToday + u' ' + kToday)}));
    const FakeRequest run = shown([&] {
        inSavedSearches([](TMDTSavedSearchesFrm& window) { window.SavedSearches.value(0).Button->click(); });
    });
    EXPECT_EQ(run.postParams(), QStringList{EnrolledBlock(DateToStr(Today()) + u' ' + DateToStr(Today()))});
    EXPECT_EQ(ids(), QStringList{"1099"});
}

}  // namespace
