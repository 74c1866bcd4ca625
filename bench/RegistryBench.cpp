// The settings store in the program's shape: ten windows, each writing its placement (5 values)
// in one batch and its grid's columns (order, visibility and width of 5 columns: 15 values) in
// another, against the same 200 values written each in its own transaction, as windows wrote them
// before batches. The two sides take turns round by round (bench/InterleavedRounds.h).
// Goal: the separate writes take at least 10 times as long as the batches
// ("separate_over_batch", the median of the rounds' ratios, >= 10).
// The store lives on the ordinary temporary folder's disk, not in memory, so that its commits cost
// what they cost on a desktop.

#include "InterleavedRounds.h"
#include "SVTKWRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using platform::Registry;
using platform::RegistryRoot;

struct Write {
    QString key;
    QString name;
};

// One window's saves: its placement, then its grid's columns, each a batch in the program.
struct WindowSaves {
    std::vector<Write> placement;
    std::vector<Write> columns;
};

std::vector<WindowSaves> tenWindows()
{
    std::vector<WindowSaves> windows(10);
    for (int window = 0; window < 10; ++window) {
        const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Window%1").arg(window);
        for (const char* name : {"WS", "L", "T", "W", "H"})
            windows[std::size_t(window)].placement.push_back({key, QString::fromLatin1(name)});
        for (const char* sub : {"CO", "V", "W"}) {
            for (int column = 0; column < 5; ++column)
                windows[std::size_t(window)].columns.push_back({key + u'\\' + QString::fromLatin1(sub), QString::number(column)});
        }
    }
    return windows;
}

void writeAll(const std::vector<Write>& writes, const QString& value)
{
    for (const Write& write : writes)
        TKWRegSetValueString(RegistryRoot::CurrentUser, write.key, write.name, value);
}

double separately(const std::vector<WindowSaves>& windows, int round)
{
    const QString value = QString::number(round);
    return bench::SecondsOf([&] {
        for (const WindowSaves& window : windows) {
            writeAll(window.placement, value);
            writeAll(window.columns, value);
        }
    });
}

double inBatches(const std::vector<WindowSaves>& windows, int round)
{
    const QString value = QString::number(round);
    return bench::SecondsOf([&] {
        for (const WindowSaves& window : windows) {
            {
                const Registry::Batch batch;
                writeAll(window.placement, value);
            }
            const Registry::Batch batch;
            writeAll(window.columns, value);
        }
    });
}

void BM_PlacementAndColumnSaves(benchmark::State& state)
{
    enum { Separate, Batched };
    const std::vector<WindowSaves> windows = tenWindows();
    separately(windows, 0);  // the keys exist, as they do after a window's first close
    int round = 0;
    bench::Rounds rounds;
    for (auto _ : state) {
        rounds = bench::RunInterleaved(int(state.range(0)), {[&] { return separately(windows, ++round); },
                                                             [&] { return inBatches(windows, ++round); }});
        state.SetIterationTime(rounds.Of(Batched).median);
    }
    const bench::Spread ratio = rounds.Ratio(Separate, Batched);
    state.counters["writes"] = 200;
    state.counters["separate_ms"] = rounds.Of(Separate).median * 1e3;
    state.counters["batch_ms"] = rounds.Of(Batched).median * 1e3;
    bench::Report(state, "separate_over_batch", ratio);
    state.counters["goal_met"] = ratio.median >= 10 ? 1 : 0;
}

// Enough rounds that the log's checkpoints, which the separate commits bring on every few rounds
// and which sync the disk, weigh in at their true share.
BENCHMARK(BM_PlacementAndColumnSaves)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/RegistryBench-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
