#pragma once

#include "CommandRoutes.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "WindowModes.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "SearchOptions.h"

#include "CommaText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "ClientTest.h"
#include "RequestsSettled.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace searchtest {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The main window as the search features see it: two request components on the fake server, a
// results tree, one status label and the search options the test sets.
class FakeMainContext final : public TMainContext {
public:
    explicit FakeMainContext(std::uint16_t Port)
    {
        TPComponent.Server.Server = QStringLiteral("127.0.0.1");
        TPComponent.Server.Port = Port;
        TPComponent.Login.DB = QStringLiteral("Records");
        TPComponent.Login.UN = QStringLiteral("ann");
        TPComponent.Login.Pwd = QStringLiteral("secret");
        TPComponent.UI.Display = false;
        window.setObjectName(QStringLiteral("MainFrm"));
        tree = new TreeGridView(&window);
        for (int column = 0; column < 17; ++column)
            tree->grid()->addColumn(QStringLiteral("C%1").arg(column));
        statusLbl = new QLabel(&window);
        statusPB = new QProgressBar(&window);
        toolbar = new QToolBar(&window);
        icons = {QIcon()};
        options.Mode = TKWSearchMode::List;
        mainPC = new QTabWidget(&window);
        ftvts = new QWidget;
        wbts = new QWidget;
        mainPC->addTab(ftvts, QStringLiteral("Results"));
        mainPC->addTab(wbts, QStringLiteral("Browser"));
        for (QAction** button : {&backTBtn, &refreshTBtn, &forwardTBtn})
            *button = new QAction(&window);
    }

    QWidget* Owner() override { return &window; }
    TSVTP& TP() override { return TPComponent; }
    TSVTP& SearchTP() override { return SearchComponent; }
    TreeGridView& ResultsTree() override { return *tree; }
    void ShowResultsPage(bool) override {}
    QLabel* ActiveStatusLabel() override { return statusLbl; }
    QProgressBar* ActiveStatusBar() override { return statusPB; }
    void RegisterReply(TKWMethod Method, TMainReplyBranch Branch) override { branches.insert(Ord(Method), Branch); }
    TKWSearchOptions SearchOptions() const override { return options; }
    void ShowSearchOptionsForm() override { ++searchOptionsShown; }
    const TKWClientPreferences& Preferences() const override { return preferences; }
    TResultsColumns Columns() override { return {udfColConfig, udfFormats, udfNames}; }
    bool FiltersEnabled() const override { return filtersEnabled; }
    bool BCScanChecked() const override { return bcScan; }
    TSearchHandoff& Handoff() override { return handoff; }
    QList<QIcon>& ShellIconList() override { return icons; }
    TCommandRoutes& Commands() override { return commands; }
    void SwitchPortalLogin(bool PortalMode, bool TransferPending) override
    {
        portalLogins.append({PortalMode, TransferPending});
    }
    QList<std::pair<bool, bool>> portalLogins;  // PortalMode and TransferPending of each switch
    TBrowserPages BrowserPages() override { return {mainPC, ftvts, wbts, backTBtn, refreshTBtn, forwardTBtn}; }
    TWindowModeControls WindowModeControls() override { return {}; }
    QToolBar* SavedSearchToolbar() override { return savedSearchToolbar; }
    QToolBar* savedSearchToolbar = nullptr;  // none: the toolbar hidden
    QWidget* SavedSearchTab() override { return nullptr; }
    bool CompactToolbar() const override { return compactToolbar; }
    bool compactToolbar = false;
    QToolBar& ResultsToolbar() override { return *toolbar; }
    void SetResultsCaption(const QString& Caption) override { resultsCaption = Caption; }
    void SetLayoutID(int LayoutID) override
    {
        TPComponent.LayoutID = LayoutID;
        SearchComponent.LayoutID = LayoutID;
        glimhookLayoutID = LayoutID;
    }
    TKWDynaSubfolderHistory& DynaSubfolderHistory() override { return history; }
    bool CRCMode() const override { return crcMode; }
    QRect MainWindowRect() const override { return mainRect; }
    bool CollapsedToToolbar() const override { return collapsed; }
    void BeginDownloadLoop(std::function<void(int ID)> Failed) override { loopFailed = std::move(Failed); }
    void EndDownloadLoop() override { loopFailed = nullptr; }
    void EndDownloadLoopForOtherCommand() override { ++loopsEnded; }
    TCheckInOpenings* CheckInOpenings() override { return checkInOpenings; }
    TPendingInsert* PendingInsert() override { return pendingInsert; }
    TCheckInContext* CheckInContext() override { return checkInContext; }
    TMainComponents* Components() override { return components; }
    bool LoopModeChecked() const override { return loopMode; }
    void Refresh() override { ++refreshes; }
    QLabel* MainStatusLabel() override { return mainStatusLbl; }
    QProgressBar* MainStatusBar() override { return mainStatusPB; }

    QWidget window;
    TSVTP TPComponent;
    TSVTP SearchComponent;
    TreeGridView* tree;
    QLabel* statusLbl;
    QProgressBar* statusPB;
    QHash<int, TMainReplyBranch> branches;
    TKWSearchOptions options;
    TKWClientPreferences preferences;
    QString udfColConfig;
    QStringList udfFormats;
    QStringList udfNames;
    bool filtersEnabled = false;
    bool bcScan = false;
    TSearchHandoff handoff;
    QList<QIcon> icons;
    TCommandRoutes commands;
    bool crcMode = false;
    QRect mainRect;
    bool collapsed = false;
    std::function<void(int ID)> loopFailed;
    int loopsEnded = 0;  // commands on TP that ended a running download loop first
    TCheckInOpenings* checkInOpenings = nullptr;
    TPendingInsert* pendingInsert = nullptr;
    TCheckInContext* checkInContext = nullptr;
    TMainComponents* components = nullptr;
    int searchOptionsShown = 0;
    QTabWidget* mainPC;
    QWidget* ftvts;
    QWidget* wbts;
    QAction* backTBtn = nullptr;
    QAction* refreshTBtn = nullptr;
    QAction* forwardTBtn = nullptr;
    QToolBar* toolbar;
    QString resultsCaption = QStringLiteral("Results");
    int glimhookLayoutID = 0;
    TKWDynaSubfolderHistory history;
    bool loopMode = false;
    int refreshes = 0;
    QLabel* mainStatusLbl = new QLabel(&window);
    QProgressBar* mainStatusPB = new QProgressBar(&window);
};

// The search features over a fake main window, talking to the fake server.
class SearchTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // An empty result, so a search the test does not answer itself leaves no message behind.
        server.setDefaultReply(FakeReply::ok(WriteCommaText({"0", "", "0.001"})));
        context = std::make_unique<FakeMainContext>(server.port());
        byDT = new QWidget(&context->window);
        byField = new QWidget(&context->window);
        filters = new QWidget(&context->window);
        keywordPanel = new QWidget(&context->window);
        keyword = new QLineEdit(keywordPanel);
        (new QVBoxLayout(keywordPanel))->addWidget(keyword);
        search = std::make_unique<TMainSearch>(*context, TMainSearchPages{byDT, byField, filters, keywordPanel, keyword});
    }

    void TearDown() override
    {
        search.reset();
        context.reset();
        ClientTest::TearDown();
    }

    TreeGridModel& grid() { return *context->tree->grid(); }

    // Runs the act and waits for the request of that method it started and for its reply to be
    // handled. The requests are counted before the act: its request reaches the server on a
    // worker thread, which may be before the act returns.
    FakeRequest nextRequest(int method, const std::function<void()>& act)
    {
        const qsizetype before = server.requestsFor(method).size();
        act();
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(method).size() > before; }, kWait)); }();
        // The reply is handled on the main thread after the request was recorded. The status line
        // cannot tell: another request ending meanwhile (the results' type icons) shows the idle
        // text while the search still runs.
        EXPECT_TRUE(RequestsSettled());
        return server.requestsFor(method).value(before);
    }

    // The reply of the search component arrives as if the server sent it for Method.
    void deliver(TKWMethod Method, const QString& Reply, const QStringList& Headers = {})
    {
        context->SearchComponent.Server.Method = Method;
        search->Results.SearchTPComplete(Reply, Headers, -1);
    }

    // Replies of the main request component reach the branches the features registered, as the
    // main reply handler passes them on.
    void routeMainReplies()
    {
        context->TPComponent.OnComplete = [this](const QString& Text, const QStringList& Headers, int ID) {
            const QStringList items = ReadCommaText(Text);
            if (const TMainReplyBranch branch = context->branches.value(Ord(context->TPComponent.Server.Method)))
                branch({Text, items, Headers, ID});
            ++mainReplies;
        };
    }
    int mainReplies = 0;

    FakeServer server;
    std::unique_ptr<FakeMainContext> context;
    QWidget* byDT = nullptr;
    QWidget* byField = nullptr;
    QWidget* filters = nullptr;
    QWidget* keywordPanel = nullptr;
    QLineEdit* keyword = nullptr;
    std::unique_ptr<TMainSearch> search;
};

// A results reply: container, the field configuration, the rows and the seconds.
inline QString ResultsReply(const QString& Container, const QList<QStringList>& Fields, const QList<QStringList>& Rows,
                            const QString& Seconds = QStringLiteral("0.532"))
{
    QStringList config;
    for (const QStringList& field : Fields)
        config << WriteCommaText(field);
    QStringList items{Container, WriteCommaText(config)};
    for (const QStringList& row : Rows)
        items << WriteCommaText(row);
    items << Seconds;
    return WriteCommaText(items);
}

// A record row of the reply: ID, type cell, then the cells from title on.
inline QStringList RecordRow(const QString& ID, const QString& Type, const QString& Title,
                             const QString& Filename = QString(), const QStringList& UDFs = {})
{
    QStringList row{ID, QStringLiteral("1") + QChar(1) + u'"' + Type + u'"', Title, Filename};
    while (row.size() < 16)
        row << QString();
    row[15] = QStringLiteral("0");  // revision
    return row << UDFs;
}

// A "Memo" record with a document whose type cell is as long as the server writes it: not
// published, the font flags included.
inline QStringList DocumentRow(const QString& ID, const QString& File)
{
    QStringList row = RecordRow(ID, QStringLiteral("Memo"), QStringLiteral("Title ") + ID, File);
    const QChar mark(0x01);
    row[1] = QStringLiteral("1") + mark + QStringLiteral("\"Memo\"") + mark + QStringLiteral("\"\"") + mark + u'0'
             + mark + u'0' + mark + QStringLiteral("1000");
    return row;
}

}  // namespace searchtest
