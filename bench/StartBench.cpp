// The client's start: from starting `stavdesk` to its login window's first paint, against a bare
// Qt program starting and showing a main window and a dialog, the two taking turns round by round.
// The bare program is one of its own (bench/bare/StartBare.cpp), linked with Qt's widgets alone:
// started as this program, it would load every shared library the suite's kit links. Both report
// their dialog's first paint on standard error and are ended there. The client starts with a
// settings store of its own for each run, holding the one profile a first start would have
// pointed at the sample server, so it goes straight to its login window.
// Goal: at most 2 times the bare program where a first touch of a fresh page is cheap, judged on
// the two sides' times with their first touches (minor faults at the machine's cost,
// "first_touch_us") taken out ("start_over_bare_untouched" <= 2); "start_over_bare" is the plain
// ratio.
// Runs on the display the environment names (a virtual one under xvfb-run), else offscreen.

#include "InterleavedRounds.h"
#include "WholeProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr char kPaintedMarker[] = "painted";
constexpr int kRounds = 9;

QProcessEnvironment EnvironmentWithHome(const QString& Home)
{
    QProcessEnvironment environment = bench::EnvironmentWithHome(Home);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("stavlin.client.login.debug=true"));
    return environment;
}

bench::MarkerLine StartClient(const QString& Home)
{
    QDir(Home).removeRecursively();
    QDir().mkpath(Home);
    const QProcessEnvironment environment = EnvironmentWithHome(Home);
    QProcess profile;
    profile.setProcessEnvironment(environment);
    profile.start(QStringLiteral(STAVLIN_STAVDESK), {QStringLiteral("--sample-profile"), QStringLiteral("127.0.0.1:9/")});
    if (!profile.waitForFinished(60000) || profile.exitCode() != 0)
        qFatal("stavdesk --sample-profile failed: %s", profile.readAllStandardError().constData());
    return bench::RunToMarker(QStringLiteral(STAVLIN_STAVDESK), {}, environment, "The login window is painted");
}

bench::MarkerLine StartBare(const QString& Home)
{
    QDir().mkpath(Home);
    return bench::RunToMarker(QStringLiteral(STAVLIN_START_BARE), {QString::fromLatin1(kPaintedMarker)},
                              EnvironmentWithHome(Home), kPaintedMarker);
}

void BM_StartToLoginWindow(benchmark::State& State)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/StartBench-XXXXXX"));
    const QString clientHome = folder.filePath(QStringLiteral("client"));
    const QString bareHome = folder.filePath(QStringLiteral("bare"));
    for (auto _ : State) {
        const bench::ProcessRounds rounds = bench::RunInterleavedProcesses(
            kRounds, {[&] { return StartClient(clientHome); }, [&] { return StartBare(bareHome); }});
        bench::ReportAgainstBare(State, rounds, "start_ms", "start_over_bare", 2);
    }
}

BENCHMARK(BM_StartToLoginWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
