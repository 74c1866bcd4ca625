// The viewer opening an export folder, beside reading the same files.
//
// Goal: an export folder of 100,000 records (written as the client writes them, by the tests'
// export writer, in the viewer tests' layout: the client's five columns and one user-defined
// column of each format) from LoadExportFolder, which the main window's first show starts, to
// the window filled (tree, search form) and painted takes at most 5 times as long as reading the
// folder's files with plain reads ("ratio_to_read" <= 5 at 100,000 records), and the time grows
// linearly with the records: from 10,000 records to 100,000 at most 12 times
// ("growth_from_10k" <= 12, room for the caches a tenfold text outgrows). 1,000 and 10,000
// records are reported too, and beside them the first opening of the title field's drop-down
// ("title_dropdown_ms"), which makes the list the open leaves unmade. The sides take turns round
// by round (bench/InterleavedRounds.h), and each ratio is the median of the rounds' ratios with
// its range.

#include "ExportFolderWriter.h"
#include "InterleavedRounds.h"
#include "Main.h"
#include "SVTxt.h"
#include "TreeGridView.h"
#include "WidgetBenchmarkMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

QList<exportwriter::Column> Columns()
{
    return {{"DT", "-1"},        {"ID", "-2"},     {"Title", "-3"}, {"Document Filename", "-4"},
            {"Record Created", "-5"}, {"Customer", "0"}, {"Amount", "1"}, {"Due", "2"},
            {"Paid", "3"}};
}

// Record i: a title and a document of its own, a customer among 500, a few document types.
QStringList Record(int i)
{
    static const char* const kExtensions[] = {".tif", ".tif", ".pdf", ".jpg", ".docx"};
    return {QString::number(100'000 + i),
            exportwriter::DTCell(QString::number(1 + i % 3), i % 3 == 0 ? "Invoice" : i % 3 == 1 ? "Letter" : "Contract"),
            QString::number(100'000 + i),
            QStringLiteral("Invoice %1 for account %2").arg(i * 7919 % 1'000'000).arg(i % 9000),
            i % 9 == 4 ? QString() : QStringLiteral("doc%1%2").arg(i).arg(QLatin1String(kExtensions[i % 5])),
            QStringLiteral("%1/%2/2024").arg(1 + i % 12).arg(1 + i % 28),
            QStringLiteral("Caf\u00e9 \"%1\", Ltd").arg(i % 500),
            QString::number(i % 1000),
            QStringLiteral("%1/1/2025").arg(1 + i % 12),
            i % 4 == 0 ? QStringLiteral("1") : QStringLiteral("0")};
}

bool WriteExport(const QString& Folder, int Records)
{
    QList<QStringList> rows;
    rows.reserve(Records);
    for (int i = 0; i < Records; ++i)
        rows.append(Record(i));
    return exportwriter::WriteLists(Folder, Columns(), rows) && exportwriter::WriteIcon(Folder, "1", Qt::blue) &&
           exportwriter::WriteIcon(Folder, "2", Qt::green) && exportwriter::WriteIcon(Folder, "3", Qt::red) &&
           exportwriter::WriteExportID(Folder, QStringLiteral("46000.5.%1\r\n").arg(Records));
}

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

// Every file of the folder read whole with plain reads: the least an opening has to do.
double ReadFiles(const QString& Folder)
{
    return bench::SecondsOf([&] {
        QDirIterator files(Folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                qFatal("a file of the export could not be read");
            benchmark::DoNotOptimize(file.readAll());
        }
    });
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
    if (!WriteExport(folder.path(), records)) {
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
    State.counters["rounds"] = roundCount;
    bench::Report(State, "open_ms", rounds.Of(Open), 1e3);
    bench::Report(State, "read_ms", rounds.Of(Read), 1e3);
    bench::Report(State, "ratio_to_read", rounds.Ratio(Open, Read));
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
