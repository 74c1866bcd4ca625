// A first open, what a user waits for when they start the viewer on an export: the viewer started
// on a folder of 100,000 records, its forms made as the program makes them, to its results tree's
// first paint with the records; against a bare Qt program doing the work no program can leave
// out: the folder's files read, the lists deciphered (RC4, the kit's cipher), decoded from
// Windows-1252 and split into lines of cells, the icons decoded, the records shown by a plain
// QTreeView over the least model that serves the split lines' cells (a QStandardItemModel, an item
// a cell, took two to three times as long as the viewer itself), and its first screen painted. Each side is a process of
// its own, started afresh for each round with a home of its own (a fresh settings store), timed
// from its start to its paint, the two taking turns round by round.
// Goal: the viewer's first open at most 2 times the bare program's ("open_over_bare" <= 2).
// Runs on the display the environment names (a virtual one under xvfb-run), else offscreen.

#include "Main.h"
#include "StavlinViewer.h"
#include "TreeGridView.h"

#include "InterleavedRounds.h"
#include "SampleExport.h"
#include "WholeProcess.h"

#include <QApplication>
#include <QDir>
#include <QAbstractTableModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>

namespace {

constexpr char kViewerSide[] = "--viewer-side";
constexpr char kBareSide[] = "--bare-side";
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

// The split lines' cells as they are, a row a line.
class LinesModel : public QAbstractTableModel {
public:
    explicit LinesModel(ListReply Lines) : lines_(std::move(Lines))
    {
        for (const ListReplyRow& line : lines_)
            columns_ = std::max(columns_, int(line.size()));
    }
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : int(lines_.size()); }
    int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        return lines_[Index.row()].value(Index.column()).toString();
    }

private:
    ListReply lines_;
    int columns_ = 0;
};

int RunBareSide(int argc, char** argv)
{
    QApplication application(argc, argv);
    LinesModel model(bench::ReadExportFiles(QString::fromLocal8Bit(argv[2])));
    QWidget window;
    window.resize(1000, 700);
    auto* view = new QTreeView(&window);
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->resize(1000, 700);
    view->setModel(&model);
    bench::FirstPaintWithRows painted(*view, kPaintedMarker);
    window.show();
    return QApplication::exec();
}

double RunSide(const char* Side, const QString& Folder, const QString& Home)
{
    QDir(Home).removeRecursively();
    QDir().mkpath(Home);
    return bench::RunToMarker(QCoreApplication::applicationFilePath(), {QString::fromLatin1(Side), Folder},
                              bench::EnvironmentWithHome(Home), kPaintedMarker)
        .seconds;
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
    for (auto _ : State) {
        const bench::Rounds rounds =
            bench::RunInterleaved(kRounds, {[&] { return RunSide(kViewerSide, exportFolder, viewerHome); },
                                            [&] { return RunSide(kBareSide, exportFolder, bareHome); }});
        State.counters["records"] = kRecords;
        State.counters["rounds"] = kRounds;
        bench::ReportAgainstBare(State, rounds, "open_ms", "open_over_bare", 2);
    }
}

BENCHMARK(BM_FirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kViewerSide) == 0)
        return RunViewerSide(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kBareSide) == 0)
        return RunBareSide(argc, argv);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
