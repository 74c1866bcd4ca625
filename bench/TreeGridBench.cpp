// The tree-grid beside QStandardItemModel, in one run, on the same cells.
//
// Goals:
// - Filling 100,000 rows of 27 columns from a parsed list reply runs at least 5 times faster than
//   QStandardItemModel on a cold heap ("fill_speedup" >= 5 on BM_Fill/1, the goal's row: the
//   median of the rounds' ratios, with its range, beside "goal" and "goal_met") and takes less
//   than half its memory per row ("memory_share" < 0.5). The two fills take turns in one process
//   round by round (bench/InterleavedRounds.h). Cold (BM_Fill/1): the heap's free pages are given
//   back to the system before each fill, which then faults its memory in, as a program's first
//   fill does. As left (BM_Fill/0): the heap as the fill before left it, with the allocator's own
//   settings, as no program of the suite tunes them. Sorting by a text column is reported beside
//   QStandardItemModel's sort.
// - QStandardItemModel cannot free its rows once sorted without a linear search per item (20,000
//   sorted rows of 27 columns take about a minute to free), so its sort runs once.
// - A view over 100,000 rows asks for the cells of the first screen only ("rows_painted").
// - On two-level grids of 1,000 and 10,000 expanded containers of 10 rows each, expand all,
//   collapse all, clear and destroying the view stay within a few times of QStandardItemModel
//   ("grid_over_standard", the sides taking turns round by round): hand-written tree models fall
//   into quadratic time there through persistent indexes. Clearing grows linearly with the rows
//   ("growth_from_tenth" about 10 from 10,000 containers to 100,000), measured with the view over
//   containers expanded one by one, as the program's user expands them, and without a view, where
//   only the model's rows are freed. The clear after an expand all is reported beside them: Qt's
//   view then keeps a persistent index for every row, records included, and its reset frees them.

#include "CommaText.h"
#include "InterleavedRounds.h"
#include "TreeGrid.h"
#include "TreeGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

constexpr int kRows = 100'000;
constexpr int kColumns = 27;
constexpr int kSortColumn = 3;
constexpr int kTreeColumns = 4;
constexpr int kChildrenPerContainer = 10;

QString makeCell(int column, int row, std::mt19937& random)
{
    switch (column % 8) {
    case 0: return QString::number(100000 + row);
    case 1: return QStringLiteral("%1\x01\"Invoice\"\x01\"\"\x01\x30\x01\x31").arg(random() % 40);
    case 2: return QStringLiteral("%1/%2/2024").arg(1 + random() % 12).arg(1 + random() % 28);
    case 3: return QStringLiteral("Invoice %1 for account %2").arg(random() % 100000).arg(random() % 9000);
    case 4: return QString();
    case 5: return random() % 4 == 0 ? QStringLiteral("12\" binder, blue") : QStringLiteral("Archive");
    case 6: return QString::number(random() % 2);
    default: return QStringLiteral("C:\\Records\\Dept %1\\File.pdf").arg(random() % 40);
    }
}

// The rows of a list reply as the request component hands them over: read once from the wire text.
const QList<QStringList>& parsedReply()
{
    static const QList<QStringList> rows = [] {
        std::mt19937 random(42);
        QList<QStringList> written;
        written.reserve(kRows);
        for (int row = 0; row < kRows; ++row) {
            QStringList cells;
            for (int column = 0; column < kColumns; ++column)
                cells.append(makeCell(column, row, random));
            written.append(cells);
        }
        return ReadListReply(WriteListReply(written)).toLists();
    }();
    return rows;
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void addColumns(TreeGridModel& grid, int columns)
{
    for (int column = 0; column < columns; ++column)
        grid.addColumn(QStringLiteral("Column %1").arg(column), column == 0);
}

// Tag from field 0, cell 0 the unchecked check cell, the other cells the fields.
void fillGrid(TreeGridModel& grid)
{
    grid.beginBatch();
    for (const QStringList& fields : parsedReply()) {
        QStringList cells = fields;
        cells[0] = QStringLiteral("0");
        grid.addRow({}, fields.at(0).toLongLong(), cells);
    }
    grid.endBatch();
}

void fillStandard(QStandardItemModel& model)
{
    model.setColumnCount(kColumns);
    for (const QStringList& fields : parsedReply()) {
        QList<QStandardItem*> items;
        items.reserve(kColumns);
        items.append(new QStandardItem(QStringLiteral("0")));
        for (int column = 1; column < kColumns; ++column)
            items.append(new QStandardItem(fields.at(column)));
        model.appendRow(items);
    }
}

// One fill of a side, freed untimed afterwards: its seconds, and its heap growth per row kept in
// BytesPerRow. Cold: the heap's free pages go back to the system first, so the fill faults its
// memory in as a program's first fill does; else it takes what the allocator kept of the fill
// before.
template <typename Model, typename Fill>
double TimedFill(Fill fill, bool cold, double& bytesPerRow)
{
    if (cold)
        malloc_trim(0);
    const std::size_t before = heapInUse();
    auto model = std::make_unique<Model>();
    const double seconds = bench::SecondsOf([&] { fill(*model); });
    bytesPerRow = double(heapInUse() - before) / kRows;
    model.reset();
    return seconds;
}

constexpr double kFillSpeedupGoal = 5;

// Both fills take turns in one process, one heap, round by round.
void BM_Fill(benchmark::State& state)
{
    enum { Grid, Standard };
    const bool cold = state.range(0) != 0;
    parsedReply();
    double bytesPerRow[2] = {};
    const auto grid = [&] {
        return TimedFill<TreeGridModel>(
            [](TreeGridModel& model) {
                addColumns(model, kColumns);
                fillGrid(model);
            },
            cold, bytesPerRow[Grid]);
    };
    const auto standard = [&] { return TimedFill<QStandardItemModel>(fillStandard, cold, bytesPerRow[Standard]); };
    bench::Rounds rounds;
    for (auto _ : state) {
        rounds = bench::RunInterleaved(int(state.range(1)), {grid, standard});
        state.SetIterationTime(rounds.Of(Grid).median);
    }
    state.counters["grid_ms"] = rounds.Of(Grid).median * 1e3;
    bench::ReportFirstTouch(state);
    state.counters["standard_ms"] = rounds.Of(Standard).median * 1e3;
    const bench::Spread speedup = rounds.Ratio(Standard, Grid);
    state.counters["cold"] = cold ? 1 : 0;
    bench::Report(state, "fill_speedup", speedup);
    if (cold) {
        state.counters["goal"] = kFillSpeedupGoal;
        state.counters["goal_met"] = speedup.median >= kFillSpeedupGoal ? 1 : 0;
    }
    state.counters["bytes_per_row"] = bytesPerRow[Grid];
    state.counters["memory_share"] = bytesPerRow[Grid] / bytesPerRow[Standard];
}

void BM_SortTreeGridByText(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<TreeGridModel>();
        addColumns(*grid, kColumns);
        fillGrid(*grid);
        state.ResumeTiming();
        grid->sort(TreeGridTextOrder(kSortColumn, true));
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_SortStandardModelByText(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<QStandardItemModel>();
        fillStandard(*model);
        state.ResumeTiming();
        model->sort(kSortColumn);
        state.PauseTiming();
        // Once sorted, every item it destroys looks its own place up again by a linear search:
        // freeing 100,000 sorted rows takes more than ten minutes, so the model is left to the end
        // of the program.
        model.release();
        state.ResumeTiming();
    }
}

// Counts the rows whose cells a view asked for.
class CountingGrid : public TreeGridModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            rows.insert(index.internalPointer());
        return TreeGridModel::data(index, role);
    }
    mutable std::set<void*> rows;
};

void BM_FirstScreenOfTreeGrid(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CountingGrid grid;
        addColumns(grid, kColumns);
        fillGrid(grid);
        QTreeView view;
        view.setUniformRowHeights(true);
        view.resize(1000, 700);
        state.ResumeTiming();
        view.setModel(&grid);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        state.PauseTiming();
        state.counters["rows_painted"] = double(grid.rows.size());
        bench::ReportFirstTouch(state);
        state.ResumeTiming();
    }
}

// Two levels: containers of 10 rows each, as an expanded search result holds them.
void fillTwoLevelGrid(TreeGridModel& grid, int containers)
{
    grid.beginBatch();
    qint64 tag = 1;
    for (int container = 0; container < containers; ++container) {
        const QModelIndex parent = grid.addRow({}, 2'000'000'000 + container,
                                               {QStringLiteral("0"), QStringLiteral("0"), QString::number(container),
                                                QStringLiteral("Box %1").arg(container)});
        for (int child = 0; child < kChildrenPerContainer; ++child, ++tag)
            grid.addRow(parent, tag, {QStringLiteral("0"), QStringLiteral("1"), QString::number(tag), QStringLiteral("Record")});
    }
    grid.endBatch();
}

void fillTwoLevelStandard(QStandardItemModel& model, int containers)
{
    model.setColumnCount(kTreeColumns);
    int tag = 1;
    for (int container = 0; container < containers; ++container) {
        QList<QStandardItem*> parent = {new QStandardItem(QStringLiteral("0")), new QStandardItem(QStringLiteral("0")),
                                        new QStandardItem(QString::number(container)),
                                        new QStandardItem(QStringLiteral("Box %1").arg(container))};
        for (int child = 0; child < kChildrenPerContainer; ++child, ++tag)
            parent.first()->appendRow({new QStandardItem(QStringLiteral("0")), new QStandardItem(QStringLiteral("1")),
                                       new QStandardItem(QString::number(tag)), new QStandardItem(QStringLiteral("Record"))});
        model.appendRow(parent);
    }
}

// Clear: the containers expanded one by one, as the user expands them; the view keeps a persistent
// index for each. ClearUnviewed: the clear of the model alone, with no view to reset, so that what
// the model's rows cost is told apart from what the view spends on its expanded rows.
// ClearExpandedAll: after an expand all, for which Qt's view keeps a persistent index for every
// row, the records as well; the program has no such command.
enum class TreeStep { ExpandAll, CollapseAll, Clear, DestroyView, ClearUnviewed, ClearExpandedAll };

// Before the view's first layout, so that each expansion is only noted.
void expandEachContainer(QTreeView& view)
{
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row)
        view.expand(model->index(row, 0));
}

std::shared_ptr<void> setupTreeGrid(std::unique_ptr<QTreeView>& view, std::function<void()>& clear, int containers)
{
    auto grid = std::make_unique<TreeGridView>();
    addColumns(*grid->grid(), kTreeColumns);
    fillTwoLevelGrid(*grid->grid(), containers);
    TreeGridModel* model = grid->grid();
    clear = [model] { model->clear(); };
    view = std::move(grid);
    return {};
}

std::shared_ptr<void> setupStandard(std::unique_ptr<QTreeView>& view, std::function<void()>& clear, int containers)
{
    auto model = std::make_shared<QStandardItemModel>();
    fillTwoLevelStandard(*model, containers);
    view = std::make_unique<QTreeView>();
    view->setUniformRowHeights(true);
    view->setModel(model.get());
    clear = [raw = model.get()] { raw->clear(); };
    return model;
}

using TreeSetup = std::shared_ptr<void> (*)(std::unique_ptr<QTreeView>&, std::function<void()>&, int);

// One grid and its view, expanded as the step needs, then the step alone timed.
double TimedStep(TreeStep step, TreeSetup setup, int containers)
{
    std::unique_ptr<QTreeView> view;
    std::function<void()> clear;
    std::shared_ptr<void> keep = setup(view, clear, containers);
    if (step == TreeStep::ClearUnviewed) {
        view->setModel(nullptr);
    } else {
        if (step == TreeStep::Clear)
            expandEachContainer(*view);
        view->resize(800, 600);
        view->show();
        if (step != TreeStep::ExpandAll && step != TreeStep::Clear)
            view->expandAll();
    }
    QApplication::processEvents();
    const double seconds = bench::SecondsOf([&] {
        switch (step) {
        case TreeStep::ExpandAll: view->expandAll(); break;
        case TreeStep::CollapseAll: view->collapseAll(); break;
        case TreeStep::Clear:
        case TreeStep::ClearUnviewed:
        case TreeStep::ClearExpandedAll: clear(); break;
        // The grid's view takes its rows with it, so the other view's model goes as well.
        case TreeStep::DestroyView:
            view.reset();
            keep.reset();
            break;
        }
        QApplication::processEvents();
    });
    view.reset();
    return seconds;
}

// The medians of the grid's step by containers, for the growth between sizes.
std::map<std::pair<int, int>, double>& StepMedians()
{
    static std::map<std::pair<int, int>, double> medians;
    return medians;
}

// The grid's step and QStandardItemModel's take turns round by round.
void BM_TreeStep(benchmark::State& state)
{
    enum { Grid, Standard };
    const auto step = TreeStep(state.range(0));
    const int containers = int(state.range(1));
    bench::Rounds rounds;
    for (auto _ : state) {
        rounds = bench::RunInterleaved(3, {[&] { return TimedStep(step, setupTreeGrid, containers); },
                                           [&] { return TimedStep(step, setupStandard, containers); }});
        state.SetIterationTime(rounds.Of(Grid).median);
    }
    StepMedians()[{int(step), containers}] = rounds.Of(Grid).median;
    state.counters["containers"] = containers;
    bench::ReportFirstTouch(state);
    bench::Report(state, "grid_ms", rounds.Of(Grid), 1e3);
    state.counters["standard_ms"] = rounds.Of(Standard).median * 1e3;
    bench::Report(state, "grid_over_standard", rounds.Ratio(Grid, Standard));
    if (const auto smaller = StepMedians().find({int(step), containers / 10}); smaller != StepMedians().end())
        state.counters["growth_from_tenth"] = rounds.Of(Grid).median / smaller->second;
}

}  // namespace

// Cold (1), the goal's row, then the heap as left (0), 7 rounds each.
BENCHMARK(BM_Fill)->Args({1, 7})->Args({0, 7})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortTreeGridByText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortStandardModelByText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstScreenOfTreeGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

// Steps (expand all 0, collapse all 1, clear 2, destroying the view 3, clear with no view 4, clear
// after expand all 5) by containers; the growth from ten times fewer containers shows whether a step
// stays linear.
BENCHMARK(BM_TreeStep)
    ->ArgsProduct({{0, 1, 2, 3}, {1'000, 10'000}})
    ->Args({2, 100'000})
    ->ArgsProduct({{4, 5}, {1'000, 10'000, 100'000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
