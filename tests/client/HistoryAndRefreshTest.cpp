#include "SearchFixture.h"

#include "RequestsSettled.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdlib>

using namespace searchtest;

class HistoryAndRefreshTest : public SearchTest {
protected:
    // A tab search with this document type, answered with one record named after it.
    void searchFor(int Type, const QString& Title)
    {
        server.replyOnce(TKWMethod::MethodGetRecordsList,
                         FakeReply::ok(ResultsReply("0", {}, {RecordRow(QString::number(Type), "Memo", Title)})));
        search->ByDT->DTTag = Type;
        nextRequest(Ord(TKWMethod::MethodGetRecordsList), [this] { search->ByDT->OKBtnClick(); });
    }

    QStringList titles()
    {
        QStringList shown;
        for (int row = 0; row < grid().rowCount(); ++row)
            shown << grid().cell(grid().index(row, 0), 3);
        return shown;
    }

    // Every row under Parent, depth first, as the user and the history see it: its tag (or that it
    // is a placeholder), its file icon and its cells.
    QStringList treeRows(const QModelIndex& Parent = {}, const QString& Indent = {})
    {
        QStringList rows;
        for (int row = 0; row < grid().rowCount(Parent); ++row) {
            const QModelIndex index = grid().index(row, 0, Parent);
            const TreeGridRow& shown = grid().row(index);
            const QString tag = grid().isPlaceholder(index) ? QStringLiteral("placeholder") : QString::number(shown.tag);
            const int icon = context->tree->cellImage(index.siblingAtColumn(ResultsColumn::Filename));
            rows << Indent + tag + u' ' + QString::number(icon) + u' ' + shown.cells.toList().join(u'|');
            rows << treeRows(index, Indent + u' ');
        }
        return rows;
    }

    FakeRequest refresh(TKWMethod Method)
    {
        return nextRequest(Ord(Method), [this] { search->SourceDocs.RefreshTBtnClick(); });
    }
};

TEST_F(HistoryAndRefreshTest, StepsBackToEarlierResultsAndItsQueryAndANewSearchGivesUpTheStepsAfter)
{
    searchFor(1, "A");
    searchFor(2, "B");
    EXPECT_EQ(search->History.HistoryIndex, 2);

    search->History.BackTBtnClick();
    EXPECT_EQ(titles(), QStringList{"A"});
    search->History.BackTBtnClick();  // nothing before the first
    EXPECT_EQ(search->History.HistoryIndex, 1);
    search->History.ForwardTBtnClick();
    EXPECT_EQ(titles(), QStringList{"B"});

    search->History.BackTBtnClick();
    searchFor(3, "C");
    EXPECT_EQ(search->History.HistoryIndex, 2);
    EXPECT_EQ(search->History.HistoryCount, 2);
    search->History.BackTBtnClick();
    EXPECT_EQ(titles(), QStringList{"A"});
    search->History.ForwardTBtnClick();
    EXPECT_EQ(titles(), QStringList{"C"});

    // The query came back with A's rows, so a refresh repeats A.
    search->History.BackTBtnClick();
    EXPECT_EQ(refresh(TKWMethod::MethodGetRecordsList).postParams().value(0), "1");
}

TEST_F(HistoryAndRefreshTest, ClearResultsIsAStepAndAnUnreadableSnapshotChangesNothing)
{
    searchFor(1, "A");
    search->PUMClearResultsClick();
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(search->History.HistoryIndex, 2);
    search->History.BackTBtnClick();
    EXPECT_EQ(titles(), QStringList{"A"});

    QFile damaged(QDir(search->History.Folder()).filePath("2.FTV.svsh"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a tree");
    damaged.close();
    dialogs.answer(platform::Answer::Ok);
    search->History.ForwardTBtnClick();
    EXPECT_EQ(titles(), QStringList{"A"});
    EXPECT_EQ(search->History.HistoryIndex, 1);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().front().startsWith("The earlier results cannot be shown"));
}

// A step back shows a search as its snapshot took it: the rows of every reply in their order, the
// containers with the rows an expansion brought or their placeholders, written cells, file icons,
// and no row checked.
TEST_F(HistoryAndRefreshTest, AStepBackRestoresTheTreeAsTakenWithNoRowChecked)
{
    deliver(TKWMethod::MethodGetRecordsList,
            ResultsReply("0", {}, {{"5", "Box A"}, RecordRow("1001", "Memo", "One", "a.pdf"), {"6", "Box B"},
                                   RecordRow("1002", "Memo", "Two")}));
    const QModelIndex checked = grid().index(1, 0);
    grid().setChecked(checked, true);
    grid().setCell(grid().index(3, 0), 3, "Renamed");
    deliver(TKWMethod::MethodGetContainedRecordsFull, ResultsReply("5", {}, {RecordRow("1003", "Memo", "Three", "c.doc")}));
    grid().setChecked(checked, false);
    const QStringList taken = treeRows();
    ASSERT_EQ(taken.size(), 6) << taken.join(u'\n').toStdString();
    EXPECT_TRUE(taken.at(1).startsWith(" 1003 ")) << "the expansion took the placeholder's place";
    EXPECT_TRUE(taken.at(4).startsWith(" placeholder ")) << "the container not expanded keeps its placeholder";
    EXPECT_TRUE(taken.at(5).contains("|Renamed|"));

    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("7", "Memo", "B")}));
    search->History.BackTBtnClick();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    EXPECT_EQ(treeRows(), taken);
    EXPECT_EQ(grid().checkCounts(), TreeGridCheckCounts{});
}

// The writing of a snapshot waits for the window to draw the reply, but not for a step: once the
// events queued with the reply are done, the files come on their own.
TEST_F(HistoryAndRefreshTest, ASnapshotReachesItsFilesAfterTheReplyWithoutAStepAskingForIt)
{
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("7", "Memo", "B")}));
    const QString tree = QDir(search->History.Folder()).filePath("1.FTV.svsh");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(tree); }, kWait));
}

// A large result's snapshot may still be on its way to its files when the tree changes, the user
// steps back or the history is cleared: the step shows the result as it came, and the clear
// leaves nothing of it behind.
TEST_F(HistoryAndRefreshTest, ALargeResultsSnapshotIsTheResultAsItCameWhateverFollowsAtOnce)
{
    constexpr int kRows = 20'000;
    QList<QStringList> rows;
    for (int row = 0; row < kRows; ++row)
        rows << RecordRow(QString::number(1000 + row), "Memo", QStringLiteral("Title %1").arg(row));
    const QString large = ResultsReply("0", {}, rows);
    deliver(TKWMethod::MethodGetRecordsList, large);
    grid().setCell(grid().index(0, 0), 3, "Renamed");
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("7", "Memo", "B")}));

    search->History.BackTBtnClick();
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    ASSERT_EQ(grid().rowCount(), kRows);
    EXPECT_EQ(grid().cell(grid().index(0, 0), 3), "Title 0");
    EXPECT_EQ(grid().cell(grid().index(kRows - 1, 0), 3), QStringLiteral("Title %1").arg(kRows - 1));

    deliver(TKWMethod::MethodGetRecordsList, large);
    search->History.ClearSearchHistory();
    search->History.WaitForSnapshots();
    EXPECT_TRUE(QDir(search->History.Folder()).isEmpty());
}

// The program may end by exit() (Qt's own when the display goes away) while a snapshot is being
// written: the writer, on a thread of its own, still reads the snapshot's rows while the
// program's static objects are destroyed, so what it reads them through must outlive them. The
// sanitizer lane sees a row read through freed memory; the child is a fresh run of this program.
TEST_F(HistoryAndRefreshTest, ASnapshotStillBeingWrittenWhenTheProgramExitsReadsNothingFreed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QList<QStringList> rows;
            for (int row = 0; row < 20'000; ++row)
                rows << RecordRow(QString::number(1000 + row), "Memo", QStringLiteral("Title %1").arg(row));
            deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, rows));
            // The writes start once the queued paints are done.
            QCoreApplication::sendPostedEvents();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HistoryAndRefreshTest, ARefreshPadsTheLastQueryTo21AndACommentSheetQueryWins)
{
    *search->Query.State.LastQueryParams = QStringList(20, QString());
    (*search->Query.State.LastQueryParams)[0] = "4";
    EXPECT_EQ(refresh(TKWMethod::MethodGetRecordsList).postParams().size(), 21);

    search->Query.State.CommentSheetQueryID = "88";
    EXPECT_EQ(refresh(TKWMethod::MethodGetRecordsByCS).postParams(), QStringList{"88"});
}

struct SourceCase {
    const char* name;
    friend void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }
    int format;
    QString value;
    QString blockValue;
};

class SourceDocumentsTest : public HistoryAndRefreshTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceDocumentsTest, TheFieldCriterionMatchesTheRecordsValue)
{
    search->SourceDocs.SourceUDFFormat = GetParam().format;
    search->SourceDocs.SourceUDFValue = GetParam().value;

    const QStringList params = nextRequest(Ord(TKWMethod::MethodGetRecordsList), [this] {
                                   search->SourceDocs.ShowSourceDocuments("501", 52, false);
                               }).postParams();
    ASSERT_EQ(params.size(), 22);
    EXPECT_EQ(params.at(14), "501");
    EXPECT_EQ(params.at(21), "52\r\n" + QString::number(GetParam().format) + "\r\n" + GetParam().blockValue + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, SourceDocumentsTest,
                         ::testing::Values(SourceCase{"DateRangeOfOneDay", 2, "3/1/2025", "3/1/2025 3/1/2025"},
                                           SourceCase{"EmptyDate", 2, "", "Null"},
                                           SourceCase{"EmptyText", 0, "", "Null"},
                                           SourceCase{"YesNoReadsYes", 3, "yes", "1"}),
                         [](const ::testing::TestParamInfo<SourceCase>& Info) { return std::string(Info.param.name); });

TEST_F(HistoryAndRefreshTest, SourceDocumentsRunUngroupedInListModeWhenTheOptionsSaySo)
{
    context->options.Mode = TKWSearchMode::Dynafolder;
    context->options.SourceDocsListMode = true;
    search->Query.State.SourceDocsQuery = true;

    const QStringList params = nextRequest(Ord(TKWMethod::MethodGetRecordsList), [this] {
                                   search->SourceDocs.ShowSourceDocuments("501,502", -1, false);
                               }).postParams();
    EXPECT_EQ(params.size(), 21);
    EXPECT_EQ(params.at(13), "0");
    EXPECT_TRUE(search->Query.State.DynaFolderGrouping.isEmpty());
    EXPECT_FALSE(search->Query.State.SourceDocsQuery);
}

TEST_F(HistoryAndRefreshTest, TheSourceDocumentsButtonWithoutASelectedRecordSaysSoAndSendsNothing)
{
    dialogs.answer(platform::Answer::Ok);
    search->SourceDocs.SourceDocsTBtnClick();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"Please select a record and try again."});
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HistoryAndRefreshTest, TheChainAsksForTheRecordsFieldThenItsMasterRecordThenSearches)
{
    server.reply(TKWMethod::MethodGetRecordUDF, FakeReply::ok(WriteCommaText({"12", "Student ID", "0", "S-7"})));
    server.reply(TKWMethod::MethodGetRecordMDTID, FakeReply::ok("501"));
    server.reply(TKWMethod::MethodGetUDFIDByName, FakeReply::ok("52"));
    context->TPComponent.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) {
        const QStringList items = ReadCommaText(Text);
        const auto branch = context->branches.value(Ord(context->TPComponent.Server.Method));
        if (branch)
            branch({Text, items, Headers, ID});
    };
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("12", "Memo", "A")}));
    context->tree->setCurrentIndex(grid().index(0, 0));
    search->SourceDocs.SessionSourceDocsField = 52;

    const QStringList params =
        nextRequest(Ord(TKWMethod::MethodGetRecordsList), [this] { search->SourceDocs.SourceDocsTBtnClick(); }).postParams();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetRecordUDF).value(0).postParams(), (QStringList{"12", "52"}));
    EXPECT_EQ(params.at(14), "501");
    EXPECT_EQ(params.value(21), "52\r\n0\r\nS-7\r\n");
}
