// A process's first search, what a user waits for after the login: the client's main window,
// logged in, sends its keyword search and shows the 100,000-row reply, to the results tree's first
// screen painted; against the program a Qt developer would write for the same job: the same
// reply received over HTTP from the same loopback server (Qt's network access), decoded, split
// (ReadListReply), shown by a QTreeView of the same window size over the least model of the split
// reply (a table whose cells' texts are made when the view asks for them), and its first screen
// painted. Beside them, labelled as such, the reference used before: the same program filling a
// QStandardItemModel, an item a cell (2.7 million items, which cost more than the rest of its
// work). Each side is a process of its own, started afresh for each round with a home of its
// own, the sides taking turns round by round; each times itself from sending its request to the
// paint and prints the seconds after its marker, as the client's side logs in first, which the
// bare programs have no part in.
// Goal: the client's first search at most 1.5 times the bare program's ("search_over_bare" <= 1.5);
// "search_over_standard_items" is against the old reference.
// Runs on the display the environment names (a virtual one under xvfb-run), else offscreen.

#include "MainFrm.h"
#include "SearchOptions.h"
#include "SessionReply.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "Dialogs.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include "FakeServer.h"
#include "RequestsSettled.h"
#include "SampleSession.h"

#include "InterleavedRounds.h"
#include "SearchReply.h"
#include "WholeProcess.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

constexpr char kClientSide[] = "--client-side";
constexpr char kBareSide[] = "--bare-side";
constexpr char kStandardItemsSide[] = "--standard-items-side";
constexpr char kPaintedMarker[] = "results painted";
constexpr int kRows = 100'000;
constexpr int kRounds = 5;

void QuietLogs()
{
    QLoggingCategory::setFilterRules(QStringLiteral("stavlin.*.debug=false\nstavlin.*.info=false"));
}

// The client: its main window as the program shows it, logged in with the sample session (whose
// leftover requests are let end first), the search options' list mode chosen, then a keyword
// search sent by the Return key, timed to the results tree's first paint.
int RunClientSide(int argc, char** argv, std::uint16_t Port)
{
    QApplication application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    QuietLogs();
    platform::Dialogs::setMode(platform::Dialogs::Mode::Headless);
    TMainFrm main;
    main.ShowLogin = {};
    main.show();
    QCoreApplication::processEvents();
    SelectSampleSessionProfile(Port, *main.TP);
    TKWSessionSettings settings;
    settings.Version = QStringLiteral("1.0.0.0");
    HandleLoginReply(SampleSessionItems(Port), SampleSessionHeaders(), *main.TP, main, settings);
    if (!RequestsSettled())
        qFatal("the requests the login left behind did not end");
    TKWSearchOptions options = main.SearchOptionsControls().ReadSearchOptions();
    options.Mode = TKWSearchMode::List;
    main.SearchOptionsControls().ShowSearchOptions(options);
    main.KeyWordSearchTxt->setText(QStringLiteral("invoice"));
    bench::FirstPaintWithRows painted(*main.FTV, kPaintedMarker);
    painted.Start();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(main.KeyWordSearchTxt, &enter);
    return QApplication::exec();
}

// The bare program: a window holding a QTreeView, the reply fetched with Qt's network access,
// decoded, split and shown, by the least model over it or, for the old reference, by a
// QStandardItemModel filled with it.
int RunBareSide(int argc, char** argv, std::uint16_t Port, bool StandardItems)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1000, 700);
    auto* view = new QTreeView(&window);
    view->setUniformRowHeights(true);
    view->resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
    std::unique_ptr<QAbstractItemModel> model;
    QNetworkAccessManager network;
    bench::FirstPaintWithRows painted(*view, kPaintedMarker);
    painted.Start();
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(Port).arg(int(TKWMethod::MethodGetRecordsList))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.post(request, QByteArray("keyword=invoice"));
    QObject::connect(reply, &QNetworkReply::finished, [&] {
        if (reply->error() != QNetworkReply::NoError)
            qFatal("the bare program's request failed: %s", qPrintable(reply->errorString()));
        model = bench::ReferenceModel(ReadListReply(platform::FromAnsi(reply->readAll())), StandardItems);
        view->setModel(model.get());
    });
    return QApplication::exec();
}

double RunSide(const char* Side, std::uint16_t Port, const QString& Home)
{
    QDir(Home).removeRecursively();
    QDir().mkpath(Home);
    const bench::MarkerLine seen =
        bench::RunToMarker(QCoreApplication::applicationFilePath(),
                           {QString::fromLatin1(Side), QString::number(Port)}, bench::EnvironmentWithHome(Home),
                           kPaintedMarker);
    return bench::ReportedSeconds(seen, kPaintedMarker);
}

void BM_FirstSearch(benchmark::State& State)
{
    FakeServer server;
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok(bench::SearchReplyBytes(kRows)));
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/FirstSearchBench-XXXXXX"));
    const QString clientHome = folder.filePath(QStringLiteral("client"));
    const QString bareHome = folder.filePath(QStringLiteral("bare"));
    for (auto _ : State) {
        const bench::Rounds rounds = bench::RunInterleaved(
            kRounds, {[&] { return RunSide(kClientSide, server.port(), clientHome); },
                      [&] { return RunSide(kBareSide, server.port(), bareHome); },
                      [&] { return RunSide(kStandardItemsSide, server.port(), bareHome); }});
        State.counters["rows"] = kRows;
        State.counters["rounds"] = kRounds;
        bench::ReportAgainstBare(State, rounds, "search_ms", "search_over_bare", 1.5);
        bench::Report(State, "standard_items_ms", rounds.Of(2), 1e3);
        bench::Report(State, "search_over_standard_items", rounds.Ratio(0, 2));
    }
}

BENCHMARK(BM_FirstSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kClientSide) == 0)
        return RunClientSide(argc, argv, std::uint16_t(std::atoi(argv[2])));
    if (argc == 3 && qstrcmp(argv[1], kBareSide) == 0)
        return RunBareSide(argc, argv, std::uint16_t(std::atoi(argv[2])), false);
    if (argc == 3 && qstrcmp(argv[1], kStandardItemsSide) == 0)
        return RunBareSide(argc, argv, std::uint16_t(std::atoi(argv[2])), true);
    QCoreApplication application(argc, argv);
    QuietLogs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
