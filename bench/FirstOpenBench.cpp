// A first open, what a user waits for when they start the viewer on an export: the viewer started
// on a folder of 100,000 records, its forms made as the program makes them, to its results tree's
// first paint with the records; against a bare Qt program doing the work no program can leave
// out: the folder's files read, the lists deciphered (RC4, the kit's cipher), decoded from
// Windows-1252 and split into lines of cells, the icons decoded, the records shown by a plain
// QTreeView over the least model that serves the split lines' cells (a QStandardItemModel, an item
// a cell, took two to three times as long as the viewer itself), and its first screen painted.
// The bare program is one of its own (bench/bare/FirstOpenBare.cpp), linked with only what it
// uses: started as this program, it would load every shared library the viewer needs. Each side
// is a process of its own, started afresh for each round with a home of its own (a fresh
// settings store), timed from its start to its paint, the two taking turns round by round.
// Goal: the viewer's first open at most 1.75 times the bare program's where a first touch of a
// fresh page is cheap, judged on the two sides' times with their first touches (minor faults at
// the machine's cost, "first_touch_us") taken out ("open_over_bare_untouched" <= 1.75);
// "open_over_bare" is the plain ratio.
// Runs on the display the environment names (a virtual one under xvfb-run), else offscreen.

#include "Main.h"
#include "StavlinViewer.h"
#include "TreeGridView.h"

#include "InterleavedRounds.h"
#include "SampleExport.h"
#include "WholeProcess.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr char kViewerSide[] = "--viewer-side";
constexpr char kPaintedMarker[] = "records painted";
constexpr int kRecords = 100'000;
constexpr int kRounds = 7;

// The viewer as its program starts it on the folder, its results tree watched for its first paint.
int RunViewerSide(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tolvaine.StavlinViewer"));
    const viewer::TViewerForms forms = viewer::CreateForms(QDir(QString::fromLocal8Bit(argv[2])).absolutePath());
    bench::FirstPaintWithRows painted(*forms.Main()->FTV, kPaintedMarker);
    forms.Main()->show();
    return QApplication::exec();
}

bench::MarkerLine RunSide(const QString& Program, const QStringList& Arguments, const QString& Home)
{
    QDir(Home).removeRecursively();
    QDir().mkpath(Home);
    return bench::RunToMarker(Program, Arguments, bench::EnvironmentWithHome(Home), kPaintedMarker);
}

void BM_FirstOpen(benchmark::State& State)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/FirstOpenBench-XXXXXX"));
    const QString exportFolder = folder.filePath(QStringLiteral("export"));
    QDir().mkpath(exportFolder);
    if (!bench::WriteSampleExport(exportFolder, kRecords)) {
        State.SkipWithError("the export could not be written");
        return;
    }
    const QString viewerHome = folder.filePath(QStringLiteral("viewer"));
    const QString bareHome = folder.filePath(QStringLiteral("bare"));
    const QString viewerProgram = QCoreApplication::applicationFilePath();
    const QStringList viewerArguments{QString::fromLatin1(kViewerSide), exportFolder};
    const QString bareProgram = QStringLiteral(STAVLIN_FIRST_OPEN_BARE);
    const QStringList bareArguments{exportFolder, QString::fromLatin1(kPaintedMarker)};
    for (auto _ : State) {
        const bench::ProcessRounds rounds = bench::RunInterleavedProcesses(
            kRounds, {[&] { return RunSide(viewerProgram, viewerArguments, viewerHome); },
                      [&] { return RunSide(bareProgram, bareArguments, bareHome); }});
        State.counters["records"] = kRecords;
        State.counters["rounds"] = kRounds;
        bench::ReportAgainstBare(State, rounds, "open_ms", "open_over_bare", 1.75);
    }
}

BENCHMARK(BM_FirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kViewerSide) == 0)
        return RunViewerSide(argc, argv);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
