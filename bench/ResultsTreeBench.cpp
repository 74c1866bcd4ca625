// The results tree filled from a search reply, beside reading the same bytes and beside
// QStandardItemModel, in one run.
//
// Goals:
// - A reply of 100,000 rows of 27 columns (Windows-1252 bytes) through SearchTPComplete to the
//   first screen of the tree takes at most twice as long as reading the same bytes into row lists
//   ("ratio_to_row_lists" <= 2); "ratio_to_standard_model" compares it with QStandardItemModel
//   filled from those rows and shown.
// - On 10,000 loaded containers of 10 records each, all records checked, expanding all,
//   collapsing all and clearing stay within a few times of QStandardItemModel.

#include "CommandRoutes.h"
#include "MainContext.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "ResultFilters.h"
#include "ResultsTree.h"
#include "ResultsTreeBehaviour.h"
#include "SearchOptions.h"
#include "SearchQuery.h"
#include "WindowModes.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "SVTP.h"
#include "TreeGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr int kRows = 100'000;
constexpr int kFields = 26;  // 27 columns: the check column and 26 fields
constexpr int kContainers = 10'000;
constexpr int kChildrenPerContainer = 10;

// The search features see only this much of a main window.
class BenchContext final : public TMainContext {
public:
    BenchContext()
    {
        tree = new TreeGridView(&window);
        for (int column = 0; column < 17; ++column)
            tree->grid()->addColumn(QStringLiteral("Column %1").arg(column));
        tree->resize(1000, 700);
        label = new QLabel(&window);
        bar = new QProgressBar(&window);
        icons = {QIcon()};
    }
    QWidget* Owner() override { return &window; }
    TSVTP& TP() override { return tp; }
    TSVTP& SearchTP() override { return searchTP; }
    TreeGridView& ResultsTree() override { return *tree; }
    void ShowResultsPage(bool) override {}
    QLabel* ActiveStatusLabel() override { return label; }
    QProgressBar* ActiveStatusBar() override { return bar; }
    void RegisterReply(TKWMethod, TMainReplyBranch) override {}
    TKWSearchOptions SearchOptions() const override { return {}; }
    void ShowSearchOptionsForm() override {}
    const TKWClientPreferences& Preferences() const override { return preferences; }
    TResultsColumns Columns() override { return {config, formats, names}; }
    bool FiltersEnabled() const override { return false; }
    bool BCScanChecked() const override { return false; }
    TSearchHandoff& Handoff() override { return handoff; }
    QList<QIcon>& ShellIconList() override { return icons; }
    TCommandRoutes& Commands() override { return commands; }
    void SwitchPortalLogin(bool, bool) override {}
    TBrowserPages BrowserPages() override { return {}; }
    TWindowModeControls WindowModeControls() override { return {}; }
    QToolBar* SavedSearchToolbar() override { return nullptr; }
    QWidget* SavedSearchTab() override { return nullptr; }
    bool CompactToolbar() const override { return false; }
    QToolBar& ResultsToolbar() override { return toolbar; }
    void SetResultsCaption(const QString&) override {}
    void SetLayoutID(int) override {}
    TKWDynaSubfolderHistory& DynaSubfolderHistory() override { return history; }
    bool CRCMode() const override { return crcMode; }
    QRect MainWindowRect() const override { return mainRect; }
    bool CollapsedToToolbar() const override { return collapsed; }
    void BeginDownloadLoop(std::function<void(int)>) override {}
    void EndDownloadLoop() override {}
    void EndDownloadLoopForOtherCommand() override {}
    TCheckInOpenings* CheckInOpenings() override { return checkInOpenings; }
    TPendingInsert* PendingInsert() override { return pendingInsert; }
    TCheckInContext* CheckInContext() override { return checkInContext; }
    TMainComponents* Components() override { return components; }
    bool LoopModeChecked() const override { return false; }
    void Refresh() override {}
    QLabel* MainStatusLabel() override { return nullptr; }
    QProgressBar* MainStatusBar() override { return nullptr; }

    QWidget window;
    TreeGridView* tree;
    QLabel* label;
    QProgressBar* bar;
    TSVTP tp;
    TSVTP searchTP;
    TKWClientPreferences preferences;
    QString config;
    QStringList formats;
    QStringList names;
    TSearchHandoff handoff;
    QList<QIcon> icons;
    TCommandRoutes commands;
    QToolBar toolbar;
    TKWDynaSubfolderHistory history;
    bool crcMode = false;
    QRect mainRect;
    bool collapsed = false;
    TCheckInOpenings* checkInOpenings = nullptr;
    TPendingInsert* pendingInsert = nullptr;
    TCheckInContext* checkInContext = nullptr;
    TMainComponents* components = nullptr;
};

// The features over one context, as the main window makes them.
struct Results {
    Results()
        : query(context),
          filters(context, &page),
          tree(context, query, filters),
          behaviour(context, query, filters)
    {
        context.window.resize(1000, 700);
    }
    void reply(TKWMethod Method, const QString& Text)
    {
        context.searchTP.Server.Method = Method;
        tree.SearchTPComplete(Text, {}, -1);
    }

    BenchContext context;
    QWidget page;
    TSearchQuery query;
    TResultFilters filters;
    TResultsTree tree;
    TResultsTreeBehaviour behaviour;
};

QString Config()
{
    QStringList config;
    for (int field = 0; field < kFields - 16; ++field)
        config << WriteCommaText({QStringLiteral("0"), QStringLiteral("Field %1").arg(field)});
    return WriteCommaText(config);
}

// The reply bytes as the server sends them.
const QByteArray& ReplyBytes()
{
    static const QByteArray bytes = [] {
        QStringList items{QStringLiteral("0"), Config()};
        for (int row = 0; row < kRows; ++row) {
            QStringList fields{QString::number(100000 + row),
                               QStringLiteral("%1\x01\"Invoice\"\x01\"\"\x01\x30\x01\x31").arg(row % 40),
                               QStringLiteral("Invoice %1 for account %2").arg(row * 7919 % 100000).arg(row % 9000),
                               row % 9 == 4 ? QString() : QStringLiteral("invoice-%1.pdf").arg(row),
                               QStringLiteral("Main Archive")};
            while (fields.size() < kFields)
                fields << (fields.size() % 3 == 0 ? QStringLiteral("%1/%2/2024").arg(1 + row % 12).arg(1 + row % 28)
                                                  : QStringLiteral("Caf\u00e9 \"%1\"").arg(row % 50));
            items << WriteCommaText(fields);
        }
        items << QStringLiteral("0.532");
        return platform::ToAnsi(WriteCommaText(items));
    }();
    return bytes;
}

QList<QStringList> ReadRowLists(const QByteArray& Bytes)
{
    const QStringList items = ReadCommaText(platform::FromAnsi(Bytes));
    QList<QStringList> rows;
    rows.reserve(items.size());
    for (const QString& item : items)
        rows.append(ReadCommaText(item));
    return rows;
}

double Seconds(const std::function<void()>& Work)
{
    const auto start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of three, once per program, so every benchmark can report the ratios.
double Best(const std::function<double()>& Run)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run)
        best = std::min(best, Run());
    return best;
}

double ResultsTreeSeconds()
{
    static const double seconds = Best([] {
        Results results;
        results.context.window.show();
        return Seconds([&] {
            results.reply(TKWMethod::MethodGetRecordsList, platform::FromAnsi(ReplyBytes()));
            benchmark::DoNotOptimize(results.context.tree->grab());
        });
    });
    return seconds;
}

double RowListSeconds()
{
    static const double seconds = Best([] { return Seconds([] { benchmark::DoNotOptimize(ReadRowLists(ReplyBytes())); }); });
    return seconds;
}

double StandardModelSeconds()
{
    static const double seconds = Best([] {
        auto model = std::make_unique<QStandardItemModel>();
        QTreeView view;
        view.resize(1000, 700);
        const double took = Seconds([&] {
            const QList<QStringList> rows = ReadRowLists(ReplyBytes());
            model->setColumnCount(kFields + 1);
            for (qsizetype row = 2; row + 1 < rows.size(); ++row) {
                QList<QStandardItem*> items{new QStandardItem(QStringLiteral("0"))};
                for (const QString& field : rows.at(row))
                    items.append(new QStandardItem(field));
                model->appendRow(items);
            }
            view.setModel(model.get());
            view.show();
            benchmark::DoNotOptimize(view.grab());
        });
        view.setModel(nullptr);
        return took;
    });
    return seconds;
}

void ReportRatios(benchmark::State& State)
{
    State.counters["ratio_to_row_lists"] = ResultsTreeSeconds() / RowListSeconds();
    State.counters["ratio_to_standard_model"] = ResultsTreeSeconds() / StandardModelSeconds();
}

void BM_ReplyToFirstScreen(benchmark::State& State)
{
    ReplyBytes();
    for (auto _ : State) {
        State.PauseTiming();
        auto results = std::make_unique<Results>();
        results->context.window.show();
        State.ResumeTiming();
        results->reply(TKWMethod::MethodGetRecordsList, platform::FromAnsi(ReplyBytes()));
        benchmark::DoNotOptimize(results->context.tree->grab());
        State.PauseTiming();
        results.reset();
        State.ResumeTiming();
    }
    ReportRatios(State);
}

void BM_ReadRowLists(benchmark::State& State)
{
    ReplyBytes();
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadRowLists(ReplyBytes()));
    ReportRatios(State);
}

// 10,000 containers whose records were loaded by expanding each, every record checked.
std::unique_ptr<Results> LoadedContainers()
{
    auto results = std::make_unique<Results>();
    QStringList root{QStringLiteral("0"), QString()};
    for (int container = 1; container <= kContainers; ++container)
        root << WriteCommaText({QString::number(container), QStringLiteral("Box %1").arg(container)});
    root << QStringLiteral("0.1");
    results->reply(TKWMethod::MethodGetRootRecordsFull, WriteCommaText(root));
    int record = 1;
    for (int container = 1; container <= kContainers; ++container) {
        QStringList items{QString::number(container), QString()};
        for (int child = 0; child < kChildrenPerContainer; ++child, ++record)
            items << WriteCommaText({QString::number(1'000'000 + record), QStringLiteral("1\x01\"Memo\""),
                                     QStringLiteral("Record"), QStringLiteral("r.pdf")});
        items << QStringLiteral("0.1");
        results->reply(TKWMethod::MethodGetContainedRecordsFull, WriteCommaText(items));
    }
    results->context.tree->selectAllChecks();
    results->context.window.show();
    QApplication::processEvents();
    return results;
}

std::unique_ptr<QStandardItemModel> StandardContainers()
{
    auto model = std::make_unique<QStandardItemModel>();
    model->setColumnCount(4);
    for (int container = 1; container <= kContainers; ++container) {
        QList<QStandardItem*> parent{new QStandardItem(QStringLiteral("0")), new QStandardItem(QStringLiteral("0")),
                                     new QStandardItem(QString::number(container)), new QStandardItem(QStringLiteral("Box"))};
        for (int child = 0; child < kChildrenPerContainer; ++child)
            parent.first()->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("Memo")),
                                       new QStandardItem(QString::number(child)), new QStandardItem(QStringLiteral("Record"))});
        model->appendRow(parent);
    }
    return model;
}

enum class Step { Expand, Collapse, Clear };

void TimeStep(benchmark::State& State, QTreeView& View, Step Which, const std::function<void()>& Clear)
{
    if (Which != Step::Expand)
        View.expandAll();
    QApplication::processEvents();
    const double took = Seconds([&] {
        switch (Which) {
        case Step::Expand: View.expandAll(); break;
        case Step::Collapse: View.collapseAll(); break;
        case Step::Clear: Clear(); break;
        }
        QApplication::processEvents();
    });
    State.SetIterationTime(took);
}

void ResultsStep(benchmark::State& State, Step Which)
{
    for (auto _ : State) {
        std::unique_ptr<Results> results = LoadedContainers();
        TimeStep(State, *results->context.tree, Which, [&] { results->tree.Clear(); });
    }
}

void StandardStep(benchmark::State& State, Step Which)
{
    for (auto _ : State) {
        std::unique_ptr<QStandardItemModel> model = StandardContainers();
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(model.get());
        view.resize(800, 600);
        view.show();
        TimeStep(State, view, Which, [&] { model->clear(); });
    }
}

void BM_ResultsExpandAll(benchmark::State& S) { ResultsStep(S, Step::Expand); }
void BM_StandardExpandAll(benchmark::State& S) { StandardStep(S, Step::Expand); }
void BM_ResultsCollapseAllChecked(benchmark::State& S) { ResultsStep(S, Step::Collapse); }
void BM_StandardCollapseAll(benchmark::State& S) { StandardStep(S, Step::Collapse); }
void BM_ResultsClear(benchmark::State& S) { ResultsStep(S, Step::Clear); }
void BM_StandardClear(benchmark::State& S) { StandardStep(S, Step::Clear); }

}  // namespace

BENCHMARK(BM_ReplyToFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRowLists)->Unit(benchmark::kMillisecond)->Iterations(3);
#define TREE_STEP(name) BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)
TREE_STEP(BM_ResultsExpandAll);
TREE_STEP(BM_StandardExpandAll);
TREE_STEP(BM_ResultsCollapseAllChecked);
TREE_STEP(BM_StandardCollapseAll);
TREE_STEP(BM_ResultsClear);
TREE_STEP(BM_StandardClear);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
