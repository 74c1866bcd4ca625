// The search features as the main window wires them: its toolbar, keys, messages and tabs reach
// them, and their requests leave on the window's search component.

#include "MainFrmFixture.h"
#include "SearchFixture.h"

#include "BrowserTab.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "ProcessMessages.h"
#include "ResultLayouts.h"
#include "SearchOptionsFrm.h"

#include "CommaText.h"
#include "SVDTs.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "Activation.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "OpenRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace mainfrmtest;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

}  // namespace

class MainSearchWiringTest : public MainFrmTest {
protected:
    TMainFrm& windowOnServer()
    {
        TMainFrm& main = createWindow();
        main.TP->Server.Server = QStringLiteral("127.0.0.1");
        main.TP->Server.Port = server.port();
        main.TP->Login.DB = QStringLiteral("Records");
        return main;
    }

    FakeRequest waitFor(int Method)
    {
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(Method).isEmpty(); }, kWait)); }();
        return server.requestsFor(Method).value(0);
    }

    FakeServer server;
};

TEST_F(MainSearchWiringTest, TheSourceDocumentsMessageSearchesTheNamedRecordsInTheVisibleTabsStatus)
{
    TMainFrm& main = windowOnServer();
    main.SearchPC->setCurrentWidget(main.ByFieldTS);
    platform::WindowMessage message;
    message.message = WM_SV_SOURCE_DOCS;
    message.values.insert(QStringLiteral("SourceDocsMDTID"), QStringLiteral("501,502"));

    main.Messages.Dispatch(message);

    const FakeRequest request = waitFor(104);
    EXPECT_EQ(request.postParams().value(14), "501,502");
    EXPECT_EQ(main.SearchTP->UI.Parent.StatusLabel->objectName(), "StatusLbl2");
}

TEST_F(MainSearchWiringTest, RefreshAndTheHistoryButtonsFollowTheSearches)
{
    server.reply(104, FakeReply::ok(WriteCommaText({"0", "", "Memo", "0.1"})));
    TMainFrm& main = windowOnServer();
    EXPECT_FALSE(main.BackTBtn->isEnabled());
    main.OKBtn->setEnabled(true);
    main.OKBtn->click();
    waitFor(104);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.FTV->grid()->rowCount() == 1; }, kWait));

    main.RefreshTBtn->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(104).size() == 2; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.BackTBtn->isEnabled(); }, kWait));
    main.BackTBtn->trigger();
    EXPECT_TRUE(main.ForwardTBtn->isEnabled());
    EXPECT_EQ(main.FTV->grid()->rowCount(), 1);
}

// The first search of a session is followed by requests of the main component (the layout among
// them) that report on the same status label: the count stays until the next search.
TEST_F(MainSearchWiringTest, TheResultCountStaysThroughTheRequestsThatFollowTheSearch)
{
    server.reply(104, FakeReply::ok(WriteCommaText({"0", "", "Memo", "0.532"})));
    server.reply(TKWMethod::MethodGetLayout, FakeReply::ok(QString()));
    TMainFrm& main = windowOnServer();
    main.Features().Layouts().CurrentLayoutID = 11;
    main.Features().Layouts().LayoutReloadPending = true;
    int ended = 0;
    const auto complete = main.TP->OnComplete;
    main.TP->OnComplete = [&](const QString& Text, const QStringList& Headers, int ID) {
        ++ended;
        if (complete)  // the session's replies are installed only with the login dialog
            complete(Text, Headers, ID);
    };
    const auto failure = main.TP->OnFailure;
    main.TP->OnFailure = [&](const QString& Text, int Code, int ID) {
        ++ended;
        if (failure)
            failure(Text, Code, ID);
    };
    main.OKBtn->setEnabled(true);
    main.OKBtn->click();
    waitFor(206);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, kWait));
    QLabel* label = main.SearchTP->UI.Parent.StatusLabel;
    ASSERT_TRUE(label);
    EXPECT_EQ(main.TP->UI.Parent.StatusLabel, label);
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "1 Result Returned in 0.532s"; }, kWait))
        << label->text().toStdString();

    // The next search owns the label again: what it says is its own.
    server.reply(104, FakeReply::status("HTTP/1.1 499 Gone"));
    main.RefreshTBtn->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(104).size() == 2; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    EXPECT_EQ(label->text(), "Idle...");
}

// File > "&Search Options..." and the tabs' "Options" buttons open the one options window, modally.
TEST_F(MainSearchWiringTest, TheMenuItemAndEveryTabsOptionsButtonOpenTheSearchOptions)
{
    TMainFrm& main = createWindow();
    TSearchOptionsFrm options(&main);
    SearchOptionsFrm = &options;
    const auto click = [&main](const char* Name) {
        auto* button = main.findChild<QPushButton*>(QLatin1String(Name));
        if (button)
            button->click();
        else
            ADD_FAILURE() << Name << " is missing";
    };
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"MenuFileSearchOptions", [&] { main.MenuFileSearchOptions->trigger(); }},
        {"SearchOptionsBtn", [&] { click("SearchOptionsBtn"); }},
        {"SearchOptionsBtn2", [&] { click("SearchOptionsBtn2"); }},
        {"SearchOptionsBtn3", [&] { click("SearchOptionsBtn3"); }},
    };
    for (const auto& [name, open] : openers) {
        SCOPED_TRACE(name);
        bool shownModally = false;
        WhenReady([&] { return options.isVisible(); },
                  [&] {
                      shownModally = options.isModal();
                      options.OKBtn->click();
                  });
        open();
        EXPECT_TRUE(shownModally);
        EXPECT_FALSE(options.isVisible());
    }
    SearchOptionsFrm = nullptr;
}

// The saved-resource tab's "Clear Results" empties the tree and forgets the query, as the other tabs'.
TEST_F(MainSearchWiringTest, TheSavedResourceTabClearsTheResults)
{
    server.reply(104, FakeReply::ok(WriteCommaText({"0", "", "Memo", "0.1"})));
    TMainFrm& main = windowOnServer();
    main.show();
    main.OKBtn->setEnabled(true);
    main.OKBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.FTV->grid()->rowCount() == 1; }, kWait));
    main.SearchPC->setCurrentWidget(main.SavedSearchTS);
    EXPECT_TRUE(main.SavedSearchBtn->isEnabled());

    auto* clearResults = main.findChild<QPushButton*>(QStringLiteral("ClearResultsBtn3"));
    ASSERT_NE(clearResults, nullptr);
    clearResults->click();
    EXPECT_EQ(main.FTV->grid()->rowCount(), 0);
    EXPECT_TRUE(main.Search().Query.State.LastQueryParams->isEmpty());
}

// Every search tab's status row gives the count its whole width; the progress bar takes only what
// is left, so it never cuts the text at the window's first size.
TEST_F(MainSearchWiringTest, EachSearchTabShowsTheWholeCountBesideItsBar)
{
    TMainFrm& main = createWindow();
    main.show();
    main.resize(1280, 800);
    for (int n = 1; n <= main.SearchPC->count(); ++n) {
        main.SearchPC->setCurrentIndex(n - 1);
        auto* label = main.findChild<QLabel*>(QStringLiteral("StatusLbl%1").arg(n));
        auto* bar = main.findChild<QProgressBar*>(QStringLiteral("StatusPB%1").arg(n));
        if (!label || !bar || !label->isVisibleTo(&main))
            continue;
        SCOPED_TRACE(label->objectName().toStdString());
        label->setText(QStringLiteral("3 Results Returned in 0.532s"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return label->width() >= label->sizeHint().width(); }, kWait))
            << label->width() << " < " << label->sizeHint().width();
        EXPECT_GT(bar->width(), 0);
    }
}

class SampleServerSearchTest : public SampleServerWindowTest {};

// The By DT box as a new user meets it on the sample server: the first Enter after a login is the
// user's, after File > Login... too.
TEST_F(SampleServerSearchTest, TheByDTBoxTakesTheFirstEnterAfterEveryLogin)
{
    TMainFrm& main = logInAs(QStringLiteral("ann"));
    main.SearchPC->setCurrentWidget(main.ByDocumentTypeTS);
    TSearchByDT& byDT = *main.Search().ByDT;
    QComboBox& box = *byDT.DTTxt;
    ASSERT_TRUE(ActivateNow(main));
    ASSERT_TRUE(HoldsFocus(box)) << "the tab gives the box the focus";
    const auto formAskedByEnter = [&] {
        const qsizetype before = server.requestsFor(TKWMethod::MethodGetSF).size();
        QTest::keyClick(&box, Qt::Key_Return);
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(TKWMethod::MethodGetSF).size() > before; }, kWait)); }();
        EXPECT_TRUE(RequestsSettled());
        return server.requestsFor(TKWMethod::MethodGetSF).value(before).postParams();
    };

    QTest::keyClicks(&box, "inv");
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.lineEdit()->selectedText() == "oice"; }, kWait))
        << qPrintable(box.currentText());
    EXPECT_EQ(formAskedByEnter(), QStringList{"2"});
    EXPECT_FALSE(byDT.SearchFormTexts.isEmpty());
    EXPECT_TRUE(byDT.Foot.Search->isEnabled());

    ASSERT_TRUE(logInAgain(main, main.MenuFileLogin, server));
    ASSERT_TRUE(ActivateNow(main));
    box.setFocus();
    box.lineEdit()->selectAll();
    QTest::keyClicks(&box, "tra");
    EXPECT_EQ(formAskedByEnter(), QStringList{"1"});
    EXPECT_EQ(box.currentText(), "Transcript");
    EXPECT_EQ(byDT.DTTag, 1);

    // Enter on the chosen type's name still opens the picker; the type taken there is asked for.
    WhenGridLoaded(QStringLiteral("SVDTsUIFrm"), [](QWidget& picker, TreeGridView& types) {
        types.setCurrentIndex(FindDTRow(*types.grid(), {TSVDTRowKind::DocumentType, 3}));
        picker.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
    });
    EXPECT_EQ(formAskedByEnter(), QStringList{"3"});
    EXPECT_EQ(box.currentText(), "Memo");
}

// A command whose point is a search, given while the Browser tab is in front: the results come
// forward and the search goes out, and the page is not loaded again (the desktop's web browser
// stands in for the page engine offscreen, so a reload would open the address once more).
struct SearchOverBrowserCase {
    const char* name;
    // Run before the Browser tab comes forward: the search the command needs, if any.
    bool earlierSearch;
    std::function<void(TMainFrm&)> command;
    friend void PrintTo(const SearchOverBrowserCase& Case, std::ostream* Out) { *Out << Case.name; }
};

class SearchOverBrowserTest : public MainSearchWiringTest, public testing::WithParamInterface<SearchOverBrowserCase> {};

TEST_P(SearchOverBrowserTest, BringsTheResultsForwardAndSearchesWithoutReloadingThePage)
{
    server.reply(104, FakeReply::ok(WriteCommaText({"0", "", "Memo", "0.1"})));
    server.reply(TKWMethod::MethodGetRecordMDTID, FakeReply::ok(QStringLiteral("501")));
    TMainFrm& main = createWindowOn(server.port());
    if (GetParam().earlierSearch) {
        main.OKBtn->setEnabled(true);
        main.OKBtn->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.FTV->grid()->rowCount() == 1; }, kWait));
        // The results as a list of records shows them; the folder's search stays the last one.
        main.Search().Results.ResultReply(
            TKWMethod::MethodGetRootRecordsFull,
            searchtest::ResultsReply("0", {}, {searchtest::RecordRow("1001", "Memo", "One")}), {});
        main.FTV->setCurrentIndex(main.FTV->grid()->find(1001));
    }
    const qsizetype searches = server.requestsFor(104).size();
    OpenRecorder opened;
    main.CreateBrowserControls();
    main.Features().Browser().Navigate(QStringLiteral("intranet.example/page"));
    ASSERT_EQ(main.MainPC->currentWidget(), main.WBTS);
    // The toolbar's own Refresh reloads the page: that is what a reload looks like here.
    main.RefreshTBtn->trigger();
    const QStringList reloaded(2, QStringLiteral("http://intranet.example/page"));
    ASSERT_EQ(opened.opened, reloaded);

    GetParam().command(main);

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(104).size() == searches + 1; }, kWait));
    EXPECT_EQ(main.MainPC->currentWidget(), main.FTVTS);
    EXPECT_EQ(opened.opened, reloaded);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SearchOverBrowserTest,
    testing::Values(
        SearchOverBrowserCase{"TheSourceDocumentsMessage", false,
                              [](TMainFrm& main) {
                                  platform::WindowMessage message;
                                  message.message = WM_SV_SOURCE_DOCS;
                                  message.values.insert(QStringLiteral("SourceDocsMDTID"), QStringLiteral("1001,1003"));
                                  main.Messages.Dispatch(message);
                              }},
        SearchOverBrowserCase{"TheToolbarsSourceDocuments", true,
                              [](TMainFrm& main) {
                                  main.findChild<QAction*>(QStringLiteral("SourceDocsTBtn"))->trigger();
                              }},
        SearchOverBrowserCase{"ALayoutChangeToNone", true,
                              [](TMainFrm& main) {
                                  main.findChild<QAction*>(QStringLiteral("ResultsPUMNone"))->trigger();
                              }}),
    [](const testing::TestParamInfo<SearchOverBrowserCase>& Info) { return std::string(Info.param.name); });
