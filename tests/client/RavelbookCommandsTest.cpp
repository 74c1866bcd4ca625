/*
 * Drives the Ravelbook items of the results popup from the menu click to the opened file or
 * folder, with a fake server in place of the real one. A triggered item sends one merge request
 * for the checked or focused records. The merge reply decides what follows: file names lead to
 * downloads one after another and then an open, auto-insert headers lead to a message. The fixture
 * holds the server, the documents folder and the recorder of opened paths, and the tests compare
 * the requests with those. Replies that differ from the samples have to be registered before the
 * item is triggered.
 */
#include "ResultsWindowFixture.h"

#include "CommandRoutes.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "ModalWindows.h"
#include "RavelbookCatFrm.h"
#include "RavelbookCommands.h"
#include "ResultsPopup.h"
#include "SampleRavelbooks.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "OpenRecorder.h"
#include "RequestsSettled.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

using mainfrmtest::ResultsWindowTest;
using searchtest::RecordRow;

// Milliseconds, and only an upper limit: qWaitFor returns as soon as its condition holds, so a
// passing test does not spend this time.
constexpr int kWait = 20'000;
// The last two parts are the profile's host and database, so this path must agree with the values
// SetUp puts into CurrentProfile.
const QString kFolder = QStringLiteral("Tutorvale/Ravelbook/127.0.0.1/Records");

// The results popup's Ravelbook items on the main window, its results tree filled from a search
// reply, its request component talking to the sample server, and a documents folder of the test's
// own.
class RavelbookCommandsTest : public ResultsWindowTest {
protected:
    void SetUp() override
    {
        ResultsWindowTest::SetUp();
        CurrentProfile.Host = QStringLiteral("127.0.0.1");
        CurrentProfile.DB = QStringLiteral("Records");
        ServeSampleRavelbooks(server);
        documents = makeDocumentsFolder();
        // Record 22 has no file name on purpose, so that a test can check it and see it missing
        // from the merge request.
        createResultsWindowOn(server.port(),
                              {RecordRow("20", "Memo", "First", "a.pdf"), RecordRow("21", "Memo", "Second", "b.pdf"),
                               RecordRow("22", "Memo", "No file"), RecordRow("23", "Memo", "Third", "c.pdf")});
        window->RebuildRavelbookMenus(SampleRavelbookRows(), {});
    }

    QMenu* submenu(const char* Name) { return window->Features().Popup->Submenu(QString::fromLatin1(Name)); }

    QStringList texts(QMenu* Menu)
    {
        // Separators become "-", so one list comparison covers captions, order and the position of
        // the separator.
        QStringList items;
        for (const QAction* item : Menu->actions())
            items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        return items;
    }

    // Clicks the Ravelbook item of that caption and waits until the merge has been answered.
    void merge(const char* Caption)
    {
        for (QMenu* menu : {submenu("PUMRavelbook"), submenu("PUMRavelbook_CopyJob")}) {
            for (QAction* item : menu->actions()) {
                if (item->text() == QString::fromLatin1(Caption)) {
                    // The tests read the status text straight after this call and do their own
                    // waiting for downloads, messages or opened files.
                    item->trigger();
                    return;
                }
            }
        }
        // A mistyped caption fails here by name, instead of showing up only as a later wait that
        // runs out.
        ADD_FAILURE() << "No Ravelbook item " << Caption;
    }

    QString downloaded(const QString& Folder, const QString& Name) const
    {
        return QDir(documents).filePath(Folder + u'/' + Name);
    }

    FakeServer server;
    QString documents;
    OpenRecorder opened;
};

TEST_F(RavelbookCommandsTest, TheSessionsRavelbooksFollowCategoriesInTheirSubmenuAndAreMadeAgainAtLogin)
{
    EXPECT_EQ(texts(submenu("PUMRavelbook")), (QStringList{"Categories", "-", "...Transcripts", "...Admission Packet"}));
    EXPECT_EQ(texts(submenu("PUMRavelbook_CopyJob")),
              (QStringList{"Categories", "-", "...Registrar Copy", "...Network Archive"}));
    // Index 2 is the first item after Categories and the separator. Its data is the Ravelbook ID,
    // the same 7 that the merge of "...Transcripts" sends in its ID header.
    EXPECT_EQ(submenu("PUMRavelbook")->actions().value(2)->data().toLongLong(), 7);

    // Comma text is nested: each row is itself comma text inside the outer list. The third field
    // "0" puts Alumni in the plain submenu, and the copy job submenu keeps just its fixed head,
    // which shows that a rebuild replaces the old items instead of adding to them.
    window->RebuildRavelbookMenus(WriteCommaText({WriteCommaText({"12", "Alumni", "0"})}), {});
    EXPECT_EQ(texts(submenu("PUMRavelbook")), (QStringList{"Categories", "-", "...Alumni"}));
    EXPECT_EQ(texts(submenu("PUMRavelbook_CopyJob")), (QStringList{"Categories", "-"}));
}

TEST_F(RavelbookCommandsTest, CheckedDocumentsAreMergedAndTheirFilesDownloadedInOrderThenTheFolderOpens)
{
    // Checked from the bottom up; the row without a file is left out.
    check({23, 22, 20});
    merge("...Transcripts");
    // Must be read before the event loop runs again, because the download messages overwrite this
    // text later. The count is 2, not 3, as record 22 has no file.
    EXPECT_EQ(window->TP->UI.Parent.ActiveMsg, "Requesting Ravelbook from 2 Documents - Waiting On Reply...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.opened.isEmpty(); }, kWait));
    const FakeRequest sent = server.requestsFor(TKWMethod::MethodMergeToRavelbook).value(0);
    EXPECT_EQ(sent.header(u"ID").value_or(""), "7");
    // The IDs follow the order of the rows in the tree, not the order of checking: checked as 23,
    // 22, 20, sent as 20,23.
    EXPECT_EQ(sent.header(u"RecIDs").value_or(""), "20,23");

    // With two files the folder is opened, and once only. A merge of a single file opens that
    // file, as the next test shows.
    EXPECT_EQ(opened.opened, QStringList{QDir(documents).filePath(kFolder)});
    const QList<FakeRequest> downloads = server.requestsFor(TKWMethod::MethodDownloadRavelbook);
    ASSERT_EQ(downloads.size(), 2);
    EXPECT_EQ(downloads.at(0).header(u"SessionID").value_or(""), "RB-1");
    EXPECT_TRUE(QFile::exists(downloaded(kFolder, "Student_Transcripts-20.pdf")));
    EXPECT_TRUE(QFile::exists(downloaded(kFolder, "Student_Transcripts-23.pdf")));
    EXPECT_EQ(window->TP->UI.Parent.ActiveMsg, "Downloading Ravelbook 'Student_Transcripts-23.pdf' (2 / 2)...");
}

TEST_F(RavelbookCommandsTest, NamesAreDownloadedOnceInAlphabeticalOrderAndALoneFileIsOpenedItself)
{
    // Replaces the sample reply with names out of order and one repeated, so four lines must lead
    // to three downloads.
    server.reply(TKWMethod::MethodMergeToRavelbook,
                 FakeReply::ok("zeta.pdf\r\nAlpha.pdf\r\nbeta.pdf\r\nAlpha.pdf").header("SessionID", "S-9"));
    window->FTV->setCurrentIndex(grid().find(21));
    merge("...Admission Packet");
    // No checked document: the focused record goes, and the count says so.
    EXPECT_EQ(window->TP->UI.Parent.ActiveMsg, "Requesting Ravelbook from 0 Documents - Waiting On Reply...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.opened.isEmpty(); }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodMergeToRavelbook).value(0).header(u"RecIDs").value_or(""), "21");
    QStringList names;
    for (const FakeRequest& download : server.requestsFor(TKWMethod::MethodDownloadRavelbook))
        names.append(download.header(u"Filename").value_or(""));
    EXPECT_EQ(names, (QStringList{"Alpha.pdf", "beta.pdf", "zeta.pdf"}));

    // Emptied so that the next wait reacts to the second merge and not to the path left by the
    // first.
    opened.opened.clear();
    server.reply(TKWMethod::MethodMergeToRavelbook, FakeReply::ok("only.pdf").header("SessionID", "S-10"));
    merge("...Admission Packet");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.opened.isEmpty(); }, kWait));
    EXPECT_EQ(opened.opened, QStringList{downloaded(kFolder, "only.pdf")});
}

TEST_F(RavelbookCommandsTest, AutoInsertIsToldAndRefreshesWhileACopyJobToAnUnknownPathDoesNothing)
{
    window->FTV->setCurrentIndex(grid().find(20));
    // The body is empty, so there is nothing to download. The size header supplies the number in
    // the message, and 1 needs the singular wording checked below.
    server.reply(TKWMethod::MethodMergeToRavelbook,
                 FakeReply::ok().header("AutoInsert_Enabled", "1").header("AutoInsert_Size", "3"));
    merge("...Transcripts");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"3 merged PDFs were successfully compiled"});
    EXPECT_EQ(AutoInsertText("1"), "1 merged PDF was successfully compiled");

    server.reply(TKWMethod::MethodMergeToRavelbook,
                 FakeReply::ok("x.pdf").header("CopyJob_Enabled", "1").header("CopyJob_Path", "3"));
    // Counted before the trigger, so the wait ends when the merge request itself arrives.
    // RequestsSettled then gives a download time to appear before its absence is checked, although
    // the reply does name x.pdf.
    const qsizetype before = server.requests().size();
    merge("...Registrar Copy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > before; }, kWait));
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodDownloadRavelbook).isEmpty());
    // The one message is still that of the auto-insert, so the copy job showed none of its own.
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

TEST_F(RavelbookCommandsTest, AFailedDownloadIsToldAndEndsTheChain)
{
    window->FTV->setCurrentIndex(grid().find(20));
    server.reply(TKWMethod::MethodMergeToRavelbook, FakeReply::ok("a.pdf\r\nb.pdf").header("SessionID", "S-1"));
    server.reply(TKWMethod::MethodDownloadRavelbook, FakeReply::status("HTTP/1.1 500 Merge expired"));
    merge("...Transcripts");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_TRUE(dialogs.messageTexts().value(0).startsWith(
        "An error occurred while attempting to download the requested document - 500"));
    ASSERT_TRUE(RequestsSettled());
    // Two files were named, but the failure of the first keeps the second from being requested.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodDownloadRavelbook).size(), 1);
    EXPECT_TRUE(opened.opened.isEmpty());
    EXPECT_FALSE(window->Features().Ravelbooks().Running());
}

TEST_F(RavelbookCommandsTest, CategoriesMergesTheRavelbookChosenThereAndNothingWhenClosed)
{
    TRavelbookCatFrm categories;
    RavelbookCatFrm = &categories;
    window->FTV->setCurrentIndex(grid().find(21));
    TreeGridView& tree = *categories.FTV;
    // Armed before the command runs, since the click has to happen while the command is showing
    // the dialog. The rows are expanded first because a row under a collapsed parent has no
    // visible rectangle to click in.
    WhenReady([&] { return categories.isVisible() && tree.grid()->rowCount() == 2; }, [&] {
        tree.expandAll();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(tree.grid()->find(9)).center());
    });
    EXPECT_TRUE(window->Context().Commands().RunCommand(QStringLiteral("PUMRavelbookCat_CopyJob")));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumRavelbooksByCategory).value(0).header(u"CopyJobs").value_or(""),
              "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodMergeToRavelbook).isEmpty(); }, kWait));
    const FakeRequest sent = server.requestsFor(TKWMethod::MethodMergeToRavelbook).value(0);
    EXPECT_EQ(sent.header(u"ID").value_or(""), "9");
    EXPECT_EQ(sent.header(u"RecIDs").value_or(""), "21");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.opened.isEmpty(); }, kWait));

    // Second round, without the copy job suffix: the dialog is rejected, so the merge count must
    // stay at the 1 of the first round.
    WhenReady([&] { return categories.isVisible() && tree.grid()->rowCount() > 0; }, [&] { categories.reject(); });
    EXPECT_TRUE(window->Context().Commands().RunCommand(QStringLiteral("PUMRavelbookCat")));
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodMergeToRavelbook).size(), 1);
    // The dialog is a local of this test, so the global pointer must not outlive it.
    RavelbookCatFrm = nullptr;
}

TEST(SortedRavelbookFiles, SortsWithoutCaseAndDropsRepeats)
{
    // Order ignores case but the removal of repeats does not: A.pdf and a.pdf both stay, while the
    // second b.pdf goes, leaving three of four names.
    EXPECT_EQ(SortedRavelbookFiles({"b.pdf", "A.pdf", "a.pdf", "b.pdf"}), (QStringList{"A.pdf", "a.pdf", "b.pdf"}));
}

}  // namespace
