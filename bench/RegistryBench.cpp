// The settings store: 200 values of window placements and grid columns written one transaction
// each, as windows wrote them before batches, against the same 200 writes in one batch. The two
// take turns in every iteration, so the ratio holds under whatever else the machine does.
// Goal: the batch at least 10 times faster ("separate_over_batch" >= 10).
// The store lives on the ordinary temporary folder's disk, not in memory, so that its commits cost
// what they cost on a desktop.

#include "SVTKWRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <tuple>
#include <vector>

namespace {

using platform::Registry;
using platform::RegistryRoot;

struct Write {
    QString key;
    QString name;
};

// Ten windows, each its placement (5 values) and 5 columns of order, visibility and width.
std::vector<Write> placementAndColumnWrites()
{
    std::vector<Write> writes;
    for (int window = 0; window < 10; ++window) {
        const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Window%1").arg(window);
        for (const char* name : {"WS", "L", "T", "W", "H"})
            writes.push_back({key, QString::fromLatin1(name)});
        for (const char* sub : {"CO", "V", "W"}) {
            for (int column = 0; column < 5; ++column)
                writes.push_back({key + u'\\' + QString::fromLatin1(sub), QString::number(column)});
        }
    }
    return writes;
}

double writeAll(const std::vector<Write>& writes, int round)
{
    const auto start = std::chrono::steady_clock::now();
    const QString value = QString::number(round);
    for (const Write& write : writes)
        TKWRegSetValueString(RegistryRoot::CurrentUser, write.key, write.name, value);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlacementAndColumnSaves(benchmark::State& state)
{
    const std::vector<Write> writes = placementAndColumnWrites();
    writeAll(writes, 0);  // the keys exist, as they do after a window's first close
    double separate = 0;
    double batched = 0;
    int round = 0;
    for (auto _ : state) {
        separate += writeAll(writes, ++round);
        const auto start = std::chrono::steady_clock::now();
        {
            const Registry::Batch batch;
            writeAll(writes, ++round);
        }
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        batched += t;
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["writes"] = double(writes.size());
    state.counters["separate_ms"] = separate / n * 1e3;
    state.counters["batch_ms"] = batched / n * 1e3;
    state.counters["separate_over_batch"] = separate / batched;
    state.counters["goal_met"] = separate >= 10 * batched ? 1 : 0;
}

// Enough rounds that the log's checkpoints, which the separate commits bring on every few rounds
// and which sync the disk, weigh in at their true share.
BENCHMARK(BM_PlacementAndColumnSaves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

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
