// A 256 MB document checked in, record creation and upload together, beside the bare upload of
// the same file in the same run, the three taking turns round by round (bench/InterleavedRounds.h):
//   PostFile: the request component's upload alone (the reference);
//   FormlessCheckIn: the form-less check-in (53, then 1);
//   FormChain: the check-in form's chain (53 with "DocFollows: 1", then 1).
// Goal: each check-in moves at least 95% of the reference's bytes per second ("*_ratio_pct", the
// median of the rounds' ratios, with its range), and its peak memory does not grow with the file. The server is the bare loopback server of the transfer
// benchmark, in a child process so that what it keeps does not count.

#include "BenchMain.h"
#include "BulkServer.h"
#include "CheckInChain.h"
#include "InterleavedRounds.h"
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

#include <csignal>
#include <cstdio>

#include <sys/wait.h>

namespace {

int bulkPort = 0;
QString workFolder;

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

// One side's run: its seconds, its growth of the peak resident memory kept in PeakGrowth.
double TimedRun(benchmark::State& state, bool (*run)(const QString&), const QString& file, qint64& peakGrowth)
{
    const qint64 before = Resident();
    ResetPeakResident();
    bool ok = false;
    const double seconds = bench::SecondsOf([&] { ok = run(file); });
    if (!ok)
        state.SkipWithError("check-in failed");
    peakGrowth = std::max(peakGrowth, PeakResident() - before);
    return seconds;
}

// The three take turns round by round; each check-in's rate is the reference's time over its own
// in the same round, the median of the rounds with their range.
void CheckIn(benchmark::State& state)
{
    enum { Reference, Formless, Chain };
    const QString file = DocumentFile();
    qint64 peakGrowth[3] = {};
    bench::Rounds rounds;
    for (auto _ : state) {
        rounds = bench::RunInterleaved(
            int(state.range(0)), {[&] { return TimedRun(state, RunPostFile, file, peakGrowth[Reference]); },
                                  [&] { return TimedRun(state, RunFormless, file, peakGrowth[Formless]); },
                                  [&] { return TimedRun(state, RunFormChain, file, peakGrowth[Chain]); }});
        state.SetIterationTime(rounds.Of(Reference).median);
    }
    const char* names[] = {"post_file", "formless", "form_chain"};
    for (int side : {Reference, Formless, Chain}) {
        state.counters[std::string(names[side]) + "_MBps"] = double(kBulkLargeSize) / kBulkMB / rounds.Of(side).median;
        state.counters[std::string(names[side]) + "_peak_growth_MB"] = double(peakGrowth[side]) / kBulkMB;
    }
    bool met = true;
    for (int side : {Formless, Chain}) {
        // The reference's time over the check-in's: the share of the reference's rate reached.
        const bench::Spread ratio = rounds.Ratio(Reference, side);
        bench::Report(state, std::string(names[side]) + "_ratio_pct", ratio, 100);
        met = met && ratio.median >= 0.95;
    }
    state.counters["goal_met"] = met ? 1 : 0;
    bench::ReportFirstTouch(state);
}

BENCHMARK(CheckIn)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
