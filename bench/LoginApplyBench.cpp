// Applying a login reply to the main window, as the client does when the server answers a login,
// with the work it leaves to the event loop: the wall time against the main thread's own CPU time
// over the same stretch. Time beyond the CPU
// time is time the window waits, on the disk mostly (the settings store).
// Goal: wall at most 1.5 times the CPU time ("wall_over_cpu" <= 1.5).
// The server answers the requests the login leaves behind (the sample session's server, which
// answers what it has no sample for with an empty reply); their replies are let in between the
// logins, outside the timed stretch, so that each login starts with no request of the one before.
// Each login goes to a settings store of its own, opened beforehand as the program opens it at
// start: the first login of a user writes every value anew, later ones mostly rewrite the same
// values, which costs the store next to nothing. The stores live on the ordinary temporary
// folder's disk, not in memory, so that their syncs cost what they cost on a desktop.

#include "MainFrm.h"
#include "SessionReply.h"

#include "Dialogs.h"
#include "SVTKWRegistry.h"

#include "FakeServer.h"
#include "RequestsSettled.h"
#include "SampleSession.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include "InterleavedRounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

QString benchFolder;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A settings store of its own for the next login, opened before the login starts.
void freshSettingsStore(int login)
{
    const QString folder = benchFolder + QStringLiteral("/settings-") + QString::number(login);
    QDir().mkpath(folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    TKWRegGetValueString(platform::RegistryRoot::CurrentUser, QStringLiteral("Software"), QStringLiteral("Opened"));
}

// What the reply leaves to the event loop (posted events, zero-time timers, deferred deletes) is
// part of the login a user waits for: the loop runs until a zero-time timer set after the reply fires.
void finishDeferredWork()
{
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    while (!reached)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The requests the login sent have ended and their replies have been handled.
void settleRequests()
{
    if (!RequestsSettled())
        qFatal("The requests a login left behind did not end");
    finishDeferredWork();
}

void BM_ApplyLoginReply(benchmark::State& state)
{
    FakeServer server;
    TMainFrm main;
    main.ShowLogin = {};
    main.show();
    QCoreApplication::processEvents();
    const QStringList items = SampleSessionItems(server.port());
    const QStringList headers = SampleSessionHeaders();
    TKWSessionSettings settings;
    settings.Version = QStringLiteral("1.0.0.0");

    double wall = 0;
    double cpu = 0;
    int login = 0;
    for (auto _ : state) {
        freshSettingsStore(++login);
        SelectSampleSessionProfile(server.port(), *main.TP);
        const double wallStart = wallSeconds();
        const double cpuStart = threadCpuSeconds();
        HandleLoginReply(items, headers, *main.TP, main, settings);
        finishDeferredWork();
        const double cpuTook = threadCpuSeconds() - cpuStart;
        const double wallTook = wallSeconds() - wallStart;
        cpu += cpuTook;
        wall += wallTook;
        state.SetIterationTime(wallTook);
        settleRequests();
    }
    const double n = double(state.iterations());
    state.counters["wall_ms"] = wall / n * 1e3;
    bench::ReportFirstTouch(state);
    state.counters["cpu_ms"] = cpu / n * 1e3;
    state.counters["wall_over_cpu"] = wall / cpu;
    state.counters["goal_met"] = wall <= 1.5 * cpu ? 1 : 0;
}

BENCHMARK(BM_ApplyLoginReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/LoginApplyBench-XXXXXX"));
    benchFolder = home.path();
    for (const char* variable :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.path() + u'/' + QString::fromLatin1(variable);
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(folder));
    }
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    QLoggingCategory::setFilterRules(QStringLiteral("stavlin.*.debug=false"));
    platform::Dialogs::setMode(platform::Dialogs::Mode::Headless);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
