// The tree-grid beside QStandardItemModel, in one run, on the same cells.
//
// Goals:
// - Filling 100,000 rows of 27 columns from a parsed list reply runs at least 5 times faster than
//   QStandardItemModel ("fill_speedup" >= 5) and takes less than half its memory per row
//   ("memory_share" < 0.5); sorting by a text column is reported beside QStandardItemModel's sort.
// - QStandardItemModel cannot free its rows once sorted without a linear search per item (20,000
//   sorted rows of 27 columns take about a minute to free), so its sort runs once.
// - A view over 100,000 rows asks for the cells of the first screen only ("rows_painted").
// - On two-level grids of 1,000 and 10,000 expanded containers of 10 rows each, expand all,
//   collapse all, clear and destroying the view stay within a few times of QStandardItemModel:
//   hand-written tree models fall into quadratic time there through persistent indexes.

#include "CommaText.h"
#include "TreeGrid.h"
#include "TreeGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <functional>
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

struct Measured {
    double seconds = 0;
    double bytesPerRow = 0;
};

template <typename Model, typename Fill>
Measured measureFill(Fill fill)
{
    const std::size_t before = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    auto model = std::make_unique<Model>();
    fill(*model);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const std::size_t after = heapInUse();
    return {took.count(), double(after - before) / kRows};
}

// Best of three, taken once per program so both benchmarks can report the ratio.
const Measured& gridFill()
{
    static const Measured best = [] {
        Measured result{1e9, 0};
        for (int run = 0; run < 3; ++run) {
            const Measured one = measureFill<TreeGridModel>([](TreeGridModel& grid) {
                addColumns(grid, kColumns);
                fillGrid(grid);
            });
            result = {std::min(result.seconds, one.seconds), one.bytesPerRow};
        }
        return result;
    }();
    return best;
}

const Measured& standardFill()
{
    static const Measured best = [] {
        Measured result{1e9, 0};
        for (int run = 0; run < 3; ++run) {
            const Measured one = measureFill<QStandardItemModel>(fillStandard);
            result = {std::min(result.seconds, one.seconds), one.bytesPerRow};
        }
        return result;
    }();
    return best;
}

void reportFill(benchmark::State& state, const Measured& own)
{
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_per_row"] = own.bytesPerRow;
    state.counters["fill_speedup"] = standardFill().seconds / gridFill().seconds;
    state.counters["memory_share"] = gridFill().bytesPerRow / standardFill().bytesPerRow;
}

void BM_FillTreeGrid(benchmark::State& state)
{
    parsedReply();
    for (auto _ : state) {
        auto grid = std::make_unique<TreeGridModel>();
        addColumns(*grid, kColumns);
        fillGrid(*grid);
        benchmark::DoNotOptimize(grid->rowTotal());
        state.PauseTiming();  // freeing the rows is not part of the fill
        grid.reset();
        state.ResumeTiming();
    }
    reportFill(state, gridFill());
}

void BM_FillStandardModel(benchmark::State& state)
{
    parsedReply();
    for (auto _ : state) {
        auto model = std::make_unique<QStandardItemModel>();
        fillStandard(*model);
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    reportFill(state, standardFill());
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

enum class TreeStep { ExpandAll, CollapseAll, Clear, DestroyView };

// One grid and its view, expanded as the step needs, then the step alone timed.
template <typename Setup>
void runTreeStep(benchmark::State& state, TreeStep step, Setup setup)
{
    for (auto _ : state) {
        std::unique_ptr<QTreeView> view;
        std::function<void()> clear;
        std::shared_ptr<void> keep = setup(view, clear, int(state.range(0)));
        view->resize(800, 600);
        view->show();
        if (step != TreeStep::ExpandAll)
            view->expandAll();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        switch (step) {
        case TreeStep::ExpandAll: view->expandAll(); break;
        case TreeStep::CollapseAll: view->collapseAll(); break;
        case TreeStep::Clear: clear(); break;
        // The grid's view takes its rows with it, so the other view's model goes as well.
        case TreeStep::DestroyView:
            view.reset();
            keep.reset();
            break;
        }
        QApplication::processEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        view.reset();
    }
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

void BM_TreeGridExpandAll(benchmark::State& s) { runTreeStep(s, TreeStep::ExpandAll, setupTreeGrid); }
void BM_StandardExpandAll(benchmark::State& s) { runTreeStep(s, TreeStep::ExpandAll, setupStandard); }
void BM_TreeGridCollapseAll(benchmark::State& s) { runTreeStep(s, TreeStep::CollapseAll, setupTreeGrid); }
void BM_StandardCollapseAll(benchmark::State& s) { runTreeStep(s, TreeStep::CollapseAll, setupStandard); }
void BM_TreeGridClear(benchmark::State& s) { runTreeStep(s, TreeStep::Clear, setupTreeGrid); }
void BM_StandardClear(benchmark::State& s) { runTreeStep(s, TreeStep::Clear, setupStandard); }
void BM_TreeGridDestroyView(benchmark::State& s) { runTreeStep(s, TreeStep::DestroyView, setupTreeGrid); }
void BM_StandardDestroyView(benchmark::State& s) { runTreeStep(s, TreeStep::DestroyView, setupStandard); }

}  // namespace

BENCHMARK(BM_FillTreeGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FillStandardModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortTreeGridByText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortStandardModelByText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstScreenOfTreeGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

#define TREE_STEP(name) BENCHMARK(name)->Arg(1'000)->Arg(10'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
TREE_STEP(BM_TreeGridExpandAll);
TREE_STEP(BM_StandardExpandAll);
TREE_STEP(BM_TreeGridCollapseAll);
TREE_STEP(BM_StandardCollapseAll);
TREE_STEP(BM_TreeGridClear);
TREE_STEP(BM_StandardClear);
TREE_STEP(BM_TreeGridDestroyView);
TREE_STEP(BM_StandardDestroyView);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
