// A 256 MB document checked in, record creation and upload together, beside the bare upload of
// the same file in the same run:
//   PostFile: the request component's upload alone (the reference);
//   FormlessCheckIn: the form-less check-in (53, then 1);
//   FormChain: the check-in form's chain (53 with "DocFollows: 1", then 1).
// Goal: each check-in moves at least 95% of the reference's bytes per second, and its peak
// memory does not grow with the file. The server is the bare loopback server of the transfer
// benchmark, in a child process so that what it keeps does not count.

#include "BenchMain.h"
#include "BulkServer.h"
#include "CheckInChain.h"
#include "SVEntryForm.h"
#include "SVTP.h"
#include "SVTPThread.h"
#include "SVUCI.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;

int bulkPort = 0;
QString workFolder;
double referenceSeconds = 0;  // the bare upload's mean time, measured first

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

pid_t StartServerProcess(int& port)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const int listening = StartBulkServer();
        if (write(pipeEnds[1], &listening, sizeof listening) != sizeof listening)
            _exit(1);
        for (;;)
            pause();
    }
    close(pipeEnds[1]);
    int listening = 0;
    const bool ok = read(pipeEnds[0], &listening, sizeof listening) == sizeof listening && listening != 0;
    close(pipeEnds[0]);
    port = listening;
    return ok ? child : -1;
}

QString DocumentFile()
{
    return MakeBulkFile(workFolder + QStringLiteral("/scan.pdf"), kBulkLargeSize);
}

void Connect(TSVTP& tp)
{
    tp.Server.Server = QStringLiteral("127.0.0.1");
    tp.Server.Port = bulkPort;
    tp.Server.DocPort = bulkPort;
    tp.UI.Display = false;
}

bool RunPostFile(const QString& file)
{
    TSVTP tp;
    Connect(tp);
    QEventLoop loop;
    bool ok = false;
    tp.OnComplete = [&](const QString&, const QStringList&, int) {
        ok = true;
        loop.quit();
    };
    tp.OnFailure = [&](const QString&, int, int) { loop.quit(); };
    tp.Server.Method = TKWMethod::MethodCreateDocument;
    tp.Server.RequestHeaders = {QStringLiteral("ID: 1000")};
    tp.PostFile(file);
    loop.exec();
    return ok;
}

bool RunFormless(const QString& file)
{
    TSVTP config;
    Connect(config);
    TSVUCI uci;
    uci.ConfigTP = &config;
    uci.Filename = file;
    uci.Title = QStringLiteral("Scan");
    return uci.CheckIn(QStringLiteral("5"), nullptr, nullptr, nullptr);
}

bool RunFormChain(const QString& file)
{
    TSVTP tp;
    Connect(tp);
    TCheckInChain chain(tp);
    QEventLoop loop;
    bool ok = false;
    tp.OnComplete = [&](const QString& text, const QStringList& headers, int id) { chain.Complete(text, headers, id); };
    tp.OnFailure = [&](const QString& text, int code, int id) { chain.Failure(text, code, id); };
    TRecordEntryList list(TRecordEntryList::TPurpose::Create);
    list.Set(TEntryPos::Target, QStringLiteral("5"));
    list.Set(TEntryPos::Title, QStringLiteral("Scan"));
    list.AddValue(EFType::Title, QStringLiteral("-2"), QStringLiteral("Scan"));
    chain.RecordParams = list.PostParams(TRecordEntryList::TBlockOrder::ByKind);
    chain.RecordHeaders = {DocFollowsHeader(true)};
    chain.FileName = file;
    chain.OnRecordReply = [&](const QString& text, QString& error) {
        TCreateRecordReply reply;
        if (!ReadCreateRecordReply(text, reply, error))
            return false;
        chain.DocumentIDs = reply.RecordIDs.join(QLatin1Char(','));
        return true;
    };
    chain.OnFinished = [&] {
        ok = true;
        loop.quit();
    };
    chain.OnFailed = [&](TCheckInChain::TStep, const QString& text, int, int) {
        std::fprintf(stderr, "check-in failed: %s\n", qPrintable(text));
        loop.quit();
    };
    chain.Start();
    loop.exec();
    return ok;
}

template <class Run>
void Measure(benchmark::State& state, Run&& run, bool reference)
{
    const QString file = DocumentFile();
    double total = 0;
    qint64 peakGrowth = 0;
    for (auto _ : state) {
        const qint64 before = Resident();
        ResetPeakResident();
        const auto start = Clock::now();
        if (!run(file))
            state.SkipWithError("check-in failed");
        const double t = Seconds(Clock::now() - start);
        peakGrowth = std::max(peakGrowth, PeakResident() - before);
        total += t;
        state.SetIterationTime(t);
    }
    const double mean = total / double(state.iterations());
    state.SetBytesProcessed(int64_t(kBulkLargeSize) * state.iterations());
    state.counters["MBps"] = double(kBulkLargeSize) / kBulkMB / mean;
    state.counters["peak_growth_MB"] = double(peakGrowth) / kBulkMB;
    if (reference) {
        referenceSeconds = mean;
        return;
    }
    const double ratio = referenceSeconds / mean;
    state.counters["ratio_pct"] = 100.0 * ratio;
    state.counters["goal_met"] = ratio >= 0.95 ? 1 : 0;
}

void PostFile(benchmark::State& state)
{
    Measure(state, RunPostFile, true);
}

void FormlessCheckIn(benchmark::State& state)
{
    Measure(state, RunFormless, false);
}

void FormChain(benchmark::State& state)
{
    Measure(state, RunFormChain, false);
}

// The reference runs first: the two check-ins are compared with it.
BENCHMARK(PostFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(FormlessCheckIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(FormChain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv)
{
    const pid_t server = StartServerProcess(bulkPort);
    if (server < 0) {
        std::fprintf(stderr, "the bulk server did not start\n");
        return 1;
    }
    return RunTransferBenchmarks(argc, argv, QStringLiteral("CheckInBench"), workFolder, server);
}
