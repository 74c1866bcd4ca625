// The viewer opening an export folder, beside reading, deciphering, decoding and splitting its files.
//
// Goal: an export folder of 100,000 records (written as the client writes them, by the tests'
// export writer, in the viewer tests' layout: the client's five columns and one user-defined
// column of each format) from LoadExportFolder, which the main window's first show starts, to
// the window filled (tree, search form) and painted takes at most 3 times as long as the least an
// opening has to do with the folder's files: each read whole, the lists deciphered (RC4, the
// kit's cipher), decoded from Windows-1252 and split into lines of cells, the icons decoded
// ("ratio_to_read" <= 3 at 100,000 records), and the time grows
// linearly with the records: from 10,000 records to 100,000 at most 12 times
// ("growth_from_10k" <= 12, room for the caches a tenfold text outgrows). 1,000 and 10,000
// records are reported too, and beside them the first opening of the title field's drop-down
// ("title_dropdown_ms"), which makes the list the open leaves unmade. The sides take turns round
// by round (bench/InterleavedRounds.h), and each ratio is the median of the rounds' ratios with
// its range.

#include "InterleavedRounds.h"
#include "SampleExport.h"
#include "Main.h"
#include "SVTxt.h"
#include "TreeGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The window made beforehand (as the program makes it before the loop starts); its first show
// loads the folder, then the window is painted as it is shown.
double OpenToPainted(const QString& Folder)
{
    auto main = std::make_unique<viewer::TMainFrm>(Folder);
    const double took = bench::SecondsOf([&] {
        main->show();
        QApplication::processEvents();
        main->repaint();
    });
    if (!main->Loaded() || main->FTV->grid()->rowCount() == 0)
        qFatal("the export was not loaded");
    main.reset();
    QApplication::processEvents();
    return took;
}

// The search form's lists are made when the user first reaches them, not in the open: the first
// opening of the title field's drop-down (a value a record) is what the user then waits for.
double FirstTitleDropDown(const QString& Folder)
{
    auto main = std::make_unique<viewer::TMainFrm>(Folder);
    main->show();
    QApplication::processEvents();
    auto* titles = main->findChild<TSVTxt*>(QStringLiteral("TxtTitle"))->findChild<QComboBox*>();
    const double took = bench::SecondsOf([&] {
        titles->showPopup();
        QApplication::processEvents();
    });
    titles->hidePopup();
    main.reset();
    QApplication::processEvents();
    return took;
}

// The records' lines are freed after the timed stretch, as the viewer's window is.
double ReadFiles(const QString& Folder)
{
    ListReply records;
    const double took = bench::SecondsOf([&] { records = bench::ReadExportFiles(Folder); });
    benchmark::DoNotOptimize(records);
    return took;
}

std::map<int, double>& OpenMedians()
{
    static std::map<int, double> medians;
    return medians;
}

void BM_OpenExport(benchmark::State& State)
{
    enum { Open, Read };
    const int records = int(State.range(0));
    const int roundCount = records >= 100'000 ? 5 : records >= 10'000 ? 9 : 21;
    QTemporaryDir folder;
    if (!bench::WriteSampleExport(folder.path(), records)) {
        State.SkipWithError("the export could not be written");
        return;
    }
    // Once through each side first, so neither pays for the first touch of its code and files.
    OpenToPainted(folder.path());
    ReadFiles(folder.path());
    bench::Rounds rounds;
    for (auto _ : State) {
        rounds = bench::RunInterleaved(roundCount, {[&] { return OpenToPainted(folder.path()); },
                                                    [&] { return ReadFiles(folder.path()); }});
        State.SetIterationTime(rounds.Of(Open).median);
        OpenMedians()[records] = rounds.Of(Open).median;
    }
    State.counters["records"] = records;
    bench::ReportFirstTouch(State);
    State.counters["rounds"] = roundCount;
    bench::Report(State, "open_ms", rounds.Of(Open), 1e3);
    bench::Report(State, "read_ms", rounds.Of(Read), 1e3);
    const bench::Spread ratio = rounds.Ratio(Open, Read);
    bench::Report(State, "ratio_to_read", ratio);
    if (records == 100'000) {
        State.counters["goal"] = 3;
        State.counters["goal_met"] = ratio.median <= 3 ? 1 : 0;
    }
    State.counters["us_per_record"] = rounds.Of(Open).median * 1e6 / records;
    State.counters["title_dropdown_ms"] = FirstTitleDropDown(folder.path()) * 1e3;
    if (records == 100'000 && OpenMedians().contains(10'000))
        State.counters["growth_from_10k"] = OpenMedians()[records] / OpenMedians()[10'000];
}

}  // namespace

BENCHMARK(BM_OpenExport)->Arg(1'000)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("stavlin.*.debug=false\nstavlin.*.info=false"));
    // The search form's layout is read from the settings store: a fresh one, not the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    return RunWidgetBenchmarks(argc, argv);
}
