// Drilling into folders of grouped results against the sample server: a layout's levels, the
// folder contents, the "View by" history and field list, and a failed drill-down.

#include "DynaSubfolders.h"

#include "SearchFixture.h"

#include "SampleLayouts.h"
#include "SampleSearchData.h"

#include "PreferencesFrm.h"
#include "RequestsSettled.h"
#include "SVTKWProfiles.h"

#include <QAction>
#include <QFile>
#include <QMenu>

namespace {

using namespace searchtest;

// The drill-down tests first get folders into the grid, by a search or a delivered reply, then
// expand one or ask for a further field, and check the request sent together with the state and
// path that follow from it.
class DynaSubfoldersTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        ServeSampleSearchData(server);
        ServeSampleLayouts(server);
        // CurrentProfile is shared beyond this fixture, so it is emptied before the two fields are
        // set and again in TearDown; otherwise one test's host and database would reach the next.
        CurrentProfile = {};
        CurrentProfile.Host = QStringLiteral("127.0.0.1");
        CurrentProfile.DB = QStringLiteral("Records");
        context->options.Mode = TKWSearchMode::Dynafolder;
        dyna = std::make_unique<TDynaSubfolders>(*context, *search);
        search->Query.ShowPathText = [this](const QString& Path) { shownPath = Path; };
    }

    void TearDown() override
    {
        // The object was built over *context and *search, so it goes before the base fixture is
        // torn down.
        dyna.reset();
        CurrentProfile = {};
        SearchTest::TearDown();
    }

    // A new search grouped into folders; waits for its folders.
    void searchFolders()
    {
        // No slots means no search can be sent. The ASSERT leaves only this helper, not the test
        // that called it.
        const std::optional<QStringList> slots = search->Query.NewTabSlots(context->options);
        ASSERT_TRUE(slots);
        nextRequest(Ord(TKWMethod::MethodGetDynaFolders), [&] {
            search->Query.PrepareSearchTP(QStringLiteral("Executing Query - Waiting on Reply..."));
            search->Query.SendTabSearch(*slots, TKWMethod::MethodGetDynaFolders, {});
        });
        ASSERT_GT(grid().rowCount(), 0);
    }

    // Expands the root row with this text and gives the request it sent.
    FakeRequest expand(const QString& Text, int Method)
    {
        QModelIndex row;
        for (int at = 0; at < grid().rowCount() && !row.isValid(); ++at) {
            if (grid().cell(grid().index(at, 0), ResultsColumn::Title) == Text)
                row = grid().index(at, 0);
        }
        // ASSERT_TRUE returns without a value, which expand cannot do as it returns a request, so
        // the check sits in a lambda called on the spot.
        [&] { ASSERT_TRUE(row.isValid()) << Text.toStdString(); }();
        // The folder is made current before it opens, and a test can then find the opened folder
        // through currentIndex.
        context->tree->setCurrentIndex(row);
        return nextRequest(Method, [&] { context->tree->expand(row); });
    }

    std::unique_ptr<TDynaSubfolders> dyna;
    QString shownPath;
};

// Three groupings follow one another: the search's own by document type, the layout's -33, which
// is document type again, and 107. Once the levels are used up, opening a folder loads its records
// instead of asking for more folders.
TEST_F(DynaSubfoldersTest, ALayoutsLevelsDrillByDocumentTypeThenByTheFieldThenLoadContents)
{
    TSearchState& state = search->Query.State;
    state.LayoutDynaFolderLevels = {QStringLiteral("-33"), QStringLiteral("107")};
    // The session lets only bypassing layouts group the search itself: the options group it.
    context->preferences.LO_DF_IDTL = true;
    searchFolders();
    EXPECT_EQ(state.DynaFolderGrouping, "0");

    // Parameter 13 holds the folders opened so far as field=value and ends with the field to group
    // by next. Level -33 is sent as 0, so opening Transcript gives "0=Transcript,0".
    const QStringList first = expand(QStringLiteral("Transcript"), Ord(TKWMethod::MethodGetDynaSubFolders)).postParams();
    EXPECT_EQ(first.at(9), "0");
    EXPECT_EQ(first.at(13), "0=Transcript,0");
    EXPECT_EQ(shownPath, "\\Transcript");

    const QStringList second = expand(QStringLiteral("Transcript"), Ord(TKWMethod::MethodGetDynaSubFolders)).postParams();
    EXPECT_EQ(second.at(13), "0=Transcript,0=Transcript,107");
    EXPECT_EQ(state.DynaSubfolderGrouping, "107");
    EXPECT_EQ(shownPath, "\\Transcript\\Transcript");

    // No level is left, so the last item becomes a complete pair, 107=Nursing, and the contents
    // method is used.
    const FakeRequest contents = expand(QStringLiteral("Nursing"), Ord(TKWMethod::MethodGetDynaSubFolderContents));
    EXPECT_EQ(contents.postParams().value(13), "0=Transcript,0=Transcript,107=Nursing");
    EXPECT_TRUE(contents.callerHeaderLines().contains(QStringLiteral("DFMSRDFIDO: 1")));
    // The records went under the folder; the path is the drill-down's, without the folder opened.
    EXPECT_GT(grid().rowCount(context->tree->currentIndex()), 0);
    EXPECT_EQ(state.DynaSubfolderPath, (QStringList{"0=Transcript", "0=Transcript"}));
}

// The sample "Student View" groups the search by document type itself; the folder of every type
// opens onto the programs of its records.
TEST_F(DynaSubfoldersTest, TheSampleStudentViewOpensEveryTypeOntoItsPrograms)
{
    TSearchState& state = search->Query.State;
    for (const char* type : {"Enrollment Form", "Invoice", "Memo", "Transcript"}) {
        SCOPED_TRACE(type);
        // Both layout fields are set again on each pass, so a pass does not depend on what the
        // drill-down before it left in them.
        state.LayoutDynaFolderLevels = {QStringLiteral("-33"), QStringLiteral("107")};
        // With the bypass the search itself takes the first level, -33. The first folder opened
        // therefore asks for 107 at once, where the test above still had a document type level to
        // go through.
        state.LayoutBypassSODFGrouping = true;
        searchFolders();
        EXPECT_EQ(state.DynaFolderGrouping, "0");

        const FakeRequest programs = expand(QLatin1String(type), Ord(TKWMethod::MethodGetDynaSubFolders));
        // The parameter is read back as a list because a type with a space, such as Enrollment
        // Form, is quoted in comma text.
        EXPECT_EQ(ReadCommaText(programs.postParams().value(13)),
                  (QStringList{QStringLiteral("0=") + QLatin1String(type), QStringLiteral("107")}));
        EXPECT_GT(grid().rowCount(), 1);
        EXPECT_EQ(grid().cell(grid().index(0, 0), ResultsColumn::Title), "Accounting");
    }
}

// One top-level folder to open: the field grouped by, the folder's text, and the kind expected as
// the last item of the request.
struct FolderValueCase {
    const char* name;
    const char* grouping;
    const char* value;
    const char* kind;
};

// For a top-level folder parameter 13 has three items: field, value and kind. The date folder
// sends -1, 9/1/2024 and 2; the text folder sends 107, Nursing and 0.
TEST_F(DynaSubfoldersTest, AFolderOfDatesAsksItsContentsAsADate)
{
    const FolderValueCase cases[] = {
        {"date", "-1", "9/1/2024", "2"},
        {"text", "107", "Nursing", "0"},
    };
    for (const FolderValueCase& test : cases) {
        SCOPED_TRACE(test.name);
        context->options.Grouping = TKWDynaFolderGrouping::UserDefinedField;
        context->options.GroupingFieldID = QLatin1String(test.grouping);
        searchFolders();
        const QStringList sent =
            expand(QLatin1String(test.value), Ord(TKWMethod::MethodGetDynaFolderContents)).postParams();
        EXPECT_EQ(ReadCommaText(sent.at(13)), (QStringList{test.grouping, test.value, test.kind}));
    }
}

// The first drill-down by 106 succeeds and sets the path; the second fails. Path, grouping and
// shown path must then still be those of the first, and the user gets one message.
TEST_F(DynaSubfoldersTest, AFailedDrillDownKeepsThePathItHad)
{
    searchFolders();
    expand(QStringLiteral("Memo"), Ord(TKWMethod::MethodGetDynaFolderContents));
    context->tree->setCurrentIndex(grid().index(0, 0));
    nextRequest(Ord(TKWMethod::MethodGetDynaSubFolders), [this] { dyna->RunDynaSubfolderQuery(QStringLiteral("106")); });
    TSearchState& state = search->Query.State;
    ASSERT_EQ(state.DynaSubfolderPath, QStringList{QStringLiteral("0=Enrollment Form")});

    // Just one reply is replaced by a failure, set after the first drill-down has had its normal
    // answer.
    server.replyOnce(TKWMethod::MethodGetDynaSubFolders, FakeReply::status("HTTP/1.1 499 Busy"));
    context->tree->setCurrentIndex(grid().index(0, 0));
    const FakeRequest failed =
        nextRequest(Ord(TKWMethod::MethodGetDynaSubFolders), [this] { dyna->RunDynaSubfolderQuery(QStringLiteral("-9")); });

    // The field -9 goes out as -2. This shows that the failed request did carry a new grouping,
    // while the state below still says 106.
    EXPECT_EQ(ReadCommaText(failed.postParams().value(13)).last(), "-2");
    EXPECT_EQ(state.DynaSubfolderPath, QStringList{QStringLiteral("0=Enrollment Form")});
    EXPECT_EQ(state.DynaSubfolderGrouping, "106");
    EXPECT_EQ(shownPath, "\\Enrollment Form");
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

// One way of opening a handoff folder: the preference decides between a further drill-down and
// loading the contents, and the header lines are compared in full and in order.
struct HandoffCase {
    const char* name;
    bool typeLevelFirst;  // DCVSbSF_EDTL
    TKWMethod method;
    QStringList headers;
};

TEST_F(DynaSubfoldersTest, AHandoffSearchBrowsesItsFoldersWithItsOwnHeaderLines)
{
    const HandoffCase cases[] = {
        {"drills_by_document_type", false, TKWMethod::MethodGetDynaSubFolders,
         {"MyDocs: 0", "MissingDocs: 0", "BCScan: 0", "CVDbSF_SF: V1", "CVSID: 77", "CVDT: 5", "CVDateRecv: "}},
        {"loads_the_folder", true, TKWMethod::MethodGetDynaSubFolderContents,
         {"CVDbSF_SF: V1", "CVSID: 77", "CVDT: 5", "CVDateRecv: "}},
    };
    for (const HandoffCase& test : cases) {
        SCOPED_TRACE(test.name);
        context->preferences.DCVSbSF_EDTL = test.typeLevelFirst;
        context->handoff = {};
        context->handoff.CVSID = QStringLiteral("77");
        context->handoff.CVDT = QStringLiteral("5");
        search->Query.State.DynaFolderGrouping = QStringLiteral("0");
        // The folders are delivered below without a search having been sent, so the grouping and
        // the 21 query parameters a search would leave behind are put in by hand.
        search->Query.State.DynaFolderQueryParams = std::make_shared<QStringList>(QStringList(21, QString()));
        // The cell holds a value and a display text split by character 1. The request's headers
        // use V1, while the shown path uses Display One.
        const QString folder = QStringLiteral("V1") + QChar(1) + QStringLiteral("Display One");
        deliver(TKWMethod::MethodGetDynaFolders, WriteCommaText({"0", "", folder, "0.01"}),
                {QStringLiteral("IsCVSearch:1")});
        ASSERT_TRUE(context->handoff.CVDbSF);

        const FakeRequest sent = expand(folder, Ord(test.method));

        EXPECT_EQ(context->handoff.CVDbSFFolder, "V1");
        EXPECT_EQ(sent.callerHeaderLines(), test.headers);
        EXPECT_EQ(shownPath, "\\Display One");
        // The path is cleared so that the second case starts again from a top-level folder.
        search->Query.ClearDynaSubfolderPath();
    }
}

// The field in use is kept apart from the entries. After the seven clicks F6 is the last name, F1
// to F5 are the entries, and the repeated F1 has not been entered twice.
TEST_F(DynaSubfoldersTest, TheHistoryKeepsFiveFieldsOnceEachAndListsTheLastFirst)
{
    QAction viewBy;
    QMenu history;
    dyna->AttachPopupItems(&viewBy, &history, nullptr);
    // The code is 1 followed by the name without its F, as field + 1 skips the first character: F6
    // gets 16.
    for (const char* field : {"F1", "F2", "F1", "F3", "F4", "F5", "F6"})
        dyna->PUMDynaSubfoldersClick(QLatin1String(field), QStringLiteral("1") + QLatin1String(field + 1));

    // A reference, not a copy, so the same variable shows the emptied entries after Clear further
    // down.
    const auto& slots = context->history.Entries;
    QStringList names;
    for (const TKWDynaSubfolderEntry& slot : slots)
        names << slot.Name;
    EXPECT_EQ(names, (QStringList{"F1", "F2", "F3", "F4", "F5"}));
    EXPECT_EQ(context->history.LastName, "F6");
    EXPECT_EQ(viewBy.text(), "View by F6");
    EXPECT_EQ(dyna->ViewByCode, "16");

    dyna->FillHistoryMenu(history);
    QStringList listed;
    for (QAction* action : history.actions())
        listed << action->text();
    // The empty text is the separator before Clear, so five fields make seven actions, and two are
    // left once the entries are empty.
    EXPECT_EQ(listed, (QStringList{"F5", "F4", "F3", "F2", "F1", "", "Clear"}));

    history.actions().at(1)->trigger();  // F4
    EXPECT_EQ(viewBy.text(), "View by F4");
    history.findChild<QAction*>(QStringLiteral("PUMDynaSubfoldersHistoryClear"))->trigger();
    for (const TKWDynaSubfolderEntry& slot : slots)
        EXPECT_TRUE(slot.Name.isEmpty());
    EXPECT_EQ(context->history.LastName, "F4");
    dyna->FillHistoryMenu(history);
    EXPECT_EQ(history.actions().size(), 2);
}

TEST_F(DynaSubfoldersTest, ViewByAsksTheFieldsOnceAndThenReadsThemFromTheCache)
{
    QMenu viewByMenu;
    context->history.LastName = QStringLiteral("Program");
    context->history.LastID = QStringLiteral("107");
    dyna->AttachPopupItems(nullptr, nullptr, &viewByMenu);
    const FakeRequest asked = nextRequest(Ord(TKWMethod::MethodEnumUDFs), [this] { dyna->RebuildViewByMenu(); });
    // The menu is filled by the reply, which comes after the request that nextRequest returns,
    // hence the wait for the full count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewByMenu.actions().size() == 11; }, kWait));

    EXPECT_EQ(asked.callerHeaderLines(),
              (QStringList{"ExistingUDFs: ", "FilterToType: 0", "RestrictToFormat: -1", "KDXFields: 1", "LayoutID: 0",
                           "TV_Sans_Bound_UDFs: 0"}));
    EXPECT_EQ(dyna->ViewByCaption, "View by Program");
    EXPECT_EQ(viewByMenu.actions().first()->text(), "Document Type");
    EXPECT_EQ(viewByMenu.actions().at(1)->text(), "Student ID");
    EXPECT_TRUE(QFile::exists(TPreferencesFrm::DynaSubfolderCacheFile()));

    // Clearing leaves one action. The click with false then brings back all 11 while the server's
    // count stays at one request, so they came from the cache.
    dyna->ClearViewByMenu();
    EXPECT_EQ(viewByMenu.actions().size(), 1);
    dyna->PUMDynaSubfoldersByClick(false);
    EXPECT_EQ(viewByMenu.actions().size(), 11);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumUDFs).size(), 1);
    // A click on the built menu asks nothing again.
    dyna->PUMDynaSubfoldersByClick(true);
    // The count is taken after requests have settled, so one sent late by the click would still be
    // seen.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumUDFs).size(), 1);
}

}  // namespace
