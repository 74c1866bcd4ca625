// Files imported per second by the import service's File source, through a whole poller pass,
// beside a client that sends the same requests (224 security group, 53 create record, 1 upload)
// straight from one request component, in one run. Goal: the service reaches at least 80% of the
// client's rate. Both talk to the tests' fake server on loopback; every file is a small PDF two
// folders down, old enough to be taken at once.

#include "MainFrm.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SampleServiceData.h"
#include "ServiceSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kFilesPerPass = 100;
const QString kTitle = QStringLiteral("Hopperly Bench");

FakeServer* server = nullptr;
QString scans;
double serviceRate = 0;
double clientRate = 0;

using Clock = std::chrono::steady_clock;

double Rate(benchmark::IterationCount Passes, Clock::duration Spent)
{
    return double(Passes * kFilesPerPass) / std::chrono::duration<double>(Spent).count();
}

QStringList WriteFiles(const QString& Folder, int Count)
{
    QDir().mkpath(Folder);
    QStringList paths;
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (int i = 0; i < Count; ++i) {
        const QString path = Folder + QStringLiteral("/scan%1.pdf").arg(i);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(8 * 1024, 'x'));
        file.flush();
        file.setFileTime(old, QFileDevice::FileModificationTime);
        paths.append(path);
    }
    return paths;
}

std::unique_ptr<service::TMainFrm> LoggedInService()
{
    const QString key = service::TitleKey(kTitle);
    const auto set = [](const QString& Key, const char* Name, const QString& Value) {
        TKWRegSetValueString(platform::RegistryRoot::CurrentUser, Key, QString::fromLatin1(Name), Value);
    };
    set(key, "Server", QStringLiteral("127.0.0.1:") + QString::number(server->port()));
    set(key, "DB", QStringLiteral("Records"));
    set(key, "UN", QStringLiteral("importer"));
    set(key + QStringLiteral("\\File"), "Dir", scans);
    auto window = std::make_unique<service::TMainFrm>(service::TServiceRun{kTitle, true, true});
    window->AutoLogin();
    while (window->StatusPanel->isVisibleTo(window.get()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return window;
}

void ServiceImport(benchmark::State& state)
{
    const std::unique_ptr<service::TMainFrm> window = LoggedInService();
    if (!window->SessionReady()) {
        state.SkipWithError("the service did not log in");
        return;
    }
    Clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        WriteFiles(scans + QStringLiteral("/Invoices/Accounting"), kFilesPerPass);
        state.ResumeTiming();
        const auto start = Clock::now();
        window->IntervalTimerTimer();
        spent += Clock::now() - start;
    }
    state.SetItemsProcessed(state.iterations() * kFilesPerPass);
    serviceRate = Rate(state.iterations(), spent);
}

// Sends one request on the component and waits for its reply.
QString Await(TSVTP& TP, const std::function<void()>& Start)
{
    QEventLoop loop;
    QString reply;
    TP.OnComplete = [&](const QString& Text, const QStringList&, int) {
        reply = Text;
        loop.quit();
    };
    TP.OnFailure = [&](const QString&, int, int) { loop.quit(); };
    Start();
    loop.exec();
    return reply;
}

void DirectClient(benchmark::State& state)
{
    TSVTP tp;
    tp.UI.Display = false;
    tp.Server.Server = QStringLiteral("127.0.0.1");
    tp.Server.Port = server->port();
    tp.Server.DocPort = server->port();
    tp.Login = {QStringLiteral("Records"), QStringLiteral("importer"), QStringLiteral("s3cret"), true};
    const QString folder = scans + QStringLiteral("/direct");
    Clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList files = WriteFiles(folder, kFilesPerPass);
        state.ResumeTiming();
        const auto start = Clock::now();
        for (const QString& path : files) {
            tp.Server.Method = TKWMethod::MethodGetSGIDByName;
            tp.Server.RequestHeaders.clear();
            tp.PostParams = {QStringLiteral("Accounting")};
            const QString group = Await(tp, [&] { tp.GetData(); });
            tp.Server.Method = TKWMethod::MethodCreateRecord;
            tp.Server.RequestHeaders = {QStringLiteral("DefaultValues: 1"), QStringLiteral("DocFollows: 1")};
            tp.PostParams = {"3", "0", "", group, "scan", "", "0", "0", "0", "", "-1"};
            const QString record = ReadCommaText(Await(tp, [&] { tp.GetData(); })).value(1);
            tp.Server.Method = TKWMethod::MethodCreateDocument;
            tp.Server.RequestHeaders = {QStringLiteral("ID: ") + record};
            tp.PostParams.clear();
            tp.DeleteAfterUpload = true;
            Await(tp, [&] { tp.PostFile(path); });
            tp.DeleteAfterUpload = false;
        }
        spent += Clock::now() - start;
    }
    state.SetItemsProcessed(state.iterations() * kFilesPerPass);
    clientRate = Rate(state.iterations(), spent);
}

}  // namespace

BENCHMARK(DirectClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ServiceImport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(root.path() + QStringLiteral("/credentials"));
    QDir().mkpath(root.path() + QStringLiteral("/runtime"));
    QFile password(root.path() + QStringLiteral("/credentials/Pwd"));
    password.open(QIODevice::WriteOnly);
    password.write("s3cret");
    password.close();
    qputenv("CREDENTIALS_DIRECTORY", (root.path() + QStringLiteral("/credentials")).toLocal8Bit());
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("stavlin.*.debug=false\nstavlin.test.*=false"));
    FakeServer fake;
    ScriptSampleServiceData(fake);
    fake.reply(2, FakeReply::ok(WriteCommaText(SampleServiceLoginItems(fake.port()))));
    fake.reply(1, FakeReply::ok());
    server = &fake;
    scans = root.path() + QStringLiteral("/Scans");
    QDir().mkpath(scans);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both runs must have imported every file: a held or refused file would flatter the rate.
    std::printf("the server made %lld records and took %lld uploads\n", static_cast<long long>(fake.requestsFor(53).size()),
                static_cast<long long>(fake.requestsFor(1).size()));
    if (clientRate > 0 && serviceRate > 0)
        std::printf("service %.0f files/s, direct client %.0f files/s: %.0f%% of the client (goal: at least 80%%)\n",
                    serviceRate, clientRate, 100.0 * serviceRate / clientRate);
    return 0;
}
