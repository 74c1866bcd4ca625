// Files imported per second by the import service's File source, through a whole poller pass,
// beside a client that sends the same requests (224 security group, 53 create record, 1 upload)
// straight from one request component, in one run, the two taking turns round by round
// (bench/InterleavedRounds.h). Goal: the service reaches at least 80% of the client's rate
// ("service_pct_of_client": the median of the rounds' ratios, with its range). Both talk to the
// tests' fake server on loopback; every file is a small PDF two folders down, old enough to be
// taken at once.

#include "MainFrm.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "InterleavedRounds.h"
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

#include <cstdio>
#include <memory>

namespace {

constexpr int kFilesPerPass = 100;
const QString kTitle = QStringLiteral("Hopperly Bench");

FakeServer* server = nullptr;
QString scans;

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

// One pass of the File source over a folder of new files: its seconds.
double ServicePass(service::TMainFrm& Window)
{
    WriteFiles(scans + QStringLiteral("/Invoices/Accounting"), kFilesPerPass);
    return bench::SecondsOf([&] { Window.IntervalTimerTimer(); });
}

// The same files' requests from one request component: its seconds.
double ClientPass(TSVTP& TP)
{
    const QStringList files = WriteFiles(scans + QStringLiteral("/direct"), kFilesPerPass);
    return bench::SecondsOf([&] {
        for (const QString& path : files) {
            TP.Server.Method = TKWMethod::MethodGetSGIDByName;
            TP.Server.RequestHeaders.clear();
            TP.PostParams = {QStringLiteral("Accounting")};
            const QString group = Await(TP, [&] { TP.GetData(); });
            TP.Server.Method = TKWMethod::MethodCreateRecord;
            TP.Server.RequestHeaders = {QStringLiteral("DefaultValues: 1"), QStringLiteral("DocFollows: 1")};
            TP.PostParams = {"3", "0", "", group, "scan", "", "0", "0", "0", "", "-1"};
            const QString record = ReadCommaText(Await(TP, [&] { TP.GetData(); })).value(1);
            TP.Server.Method = TKWMethod::MethodCreateDocument;
            TP.Server.RequestHeaders = {QStringLiteral("ID: ") + record};
            TP.PostParams.clear();
            TP.DeleteAfterUpload = true;
            Await(TP, [&] { TP.PostFile(path); });
            TP.DeleteAfterUpload = false;
        }
    });
}

// The service's passes and the client's take turns round by round.
void ServiceImport(benchmark::State& state)
{
    enum { Service, Client };
    const std::unique_ptr<service::TMainFrm> window = LoggedInService();
    if (!window->SessionReady()) {
        state.SkipWithError("the service did not log in");
        return;
    }
    TSVTP tp;
    tp.UI.Display = false;
    tp.Server.Server = QStringLiteral("127.0.0.1");
    tp.Server.Port = server->port();
    tp.Server.DocPort = server->port();
    tp.Login = {QStringLiteral("Records"), QStringLiteral("importer"), QStringLiteral("s3cret"), true};
    bench::Rounds rounds;
    for (auto _ : state) {
        rounds = bench::RunInterleaved(int(state.range(0)),
                                       {[&] { return ServicePass(*window); }, [&] { return ClientPass(tp); }});
        state.SetIterationTime(rounds.Of(Service).median);
    }
    state.counters["service_files_per_s"] = kFilesPerPass / rounds.Of(Service).median;
    state.counters["client_files_per_s"] = kFilesPerPass / rounds.Of(Client).median;
    // The client's time over the service's: the share of the client's rate the service reaches.
    const bench::Spread share = rounds.Ratio(Client, Service);
    bench::Report(state, "service_pct_of_client", share, 100);
    state.counters["goal_met"] = share.median >= 0.8 ? 1 : 0;
}

}  // namespace

BENCHMARK(ServiceImport)->Arg(15)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
    return 0;
}
