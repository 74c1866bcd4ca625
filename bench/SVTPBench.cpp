// The request component against libcurl alone, on loopback, in one run:
//   RoundTrip: a small GetData beside the same POST made on one libcurl handle kept for them all,
//     as the component keeps its connection (goal: the component adds under 20% or 100
//     microseconds, whichever is larger);
//   Download / Upload: a large file beside libcurl alone with the component's socket buffers and
//     libcurl's own best transfer buffer (goal: at least 90% of its throughput in the median
//     round, and a peak memory that does not grow with the file size); uploads also with the
//     transfer window a check-in shows, whose progress must not hold the transfer back.
// The two sides alternate round by round and take turns going first.
// The servers run in a child process, so that what they keep does not count against the
// client's memory. The round trip goes to the tests' fake server. The large transfers go to a
// bare loopback server that sends from memory and throws uploads away: the fake server records
// every upload and parses bodies in small reads, topping out near 100 MB/s up and 600 MB/s down,
// which would hide every difference between the clients.

#include "SVTP.h"
#include "SVTPThread.h"

#include "BenchMain.h"
#include "BulkServer.h"
#include "FakeServer.h"
#include "InterleavedRounds.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSmallMethod = 4;     // answers a short record
constexpr int kDownloadMethod = 5;  // answers kLargeSize bytes
constexpr int kMediumDownloadMethod = 6;  // answers kMediumSize bytes
constexpr int kUploadMethod = 1;    // takes an upload
constexpr qint64 kMB = kBulkMB;
constexpr qint64 kLargeSize = kBulkLargeSize;
constexpr qint64 kMediumSize = kBulkMediumSize;

int serverPort = 0;
int bulkPort = 0;
QString workFolder;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The servers, in a process of their own; gives the ports they listen on.
pid_t StartServerProcess(int& port, int& bulk)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        FakeServer server;
        server.reply(kSmallMethod, FakeReply::ok("1,\"Record one\",2026-12-13,0"));
        const int listening[2] = {server.port(), StartBulkServer()};
        if (write(pipeEnds[1], listening, sizeof listening) != sizeof listening)
            _exit(1);
        for (;;)
            pause();
    }
    close(pipeEnds[1]);
    int listening[2] = {};
    const bool ok = read(pipeEnds[0], listening, sizeof listening) == sizeof listening && listening[1] != 0;
    close(pipeEnds[0]);
    port = listening[0];
    bulk = listening[1];
    return ok ? child : -1;
}

std::string Url(int method)
{
    const int port = method == kSmallMethod ? serverPort : bulkPort;
    return "http://127.0.0.1:" + std::to_string(port) + "/" + std::to_string(method);
}

size_t KeepBody(char* data, size_t size, size_t count, void* body)
{
    static_cast<QByteArray*>(body)->append(data, qsizetype(size * count));
    return size * count;
}

size_t WriteFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

size_t ReadFile(char* buffer, size_t size, size_t count, void* file)
{
    return std::fread(buffer, size, count, static_cast<std::FILE*>(file)) * size;
}

int SetSocketBuffers(void* size, curl_socket_t socket, curlsocktype)
{
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, size, sizeof(int));
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, size, sizeof(int));
    return CURL_SOCKOPT_OK;
}

// libcurl on its own, set up as the component sets up its requests, its socket buffers included:
// without them the kernel's defaults decide, and the comparison measures those instead.
struct CurlAlone {
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    int socketBuffer = TSVTPThread::SocketBufferFor(QStringLiteral("127.0.0.1"));

    CurlAlone()
    {
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, SetSocketBuffers);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &socketBuffer);
        for (const char* line : {"DB;", "LOID: 0", "Expect:", "Content-Type:"})
            headers = curl_slist_append(headers, line);
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Stavlin Standard Client");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    ~CurlAlone()
    {
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }

    bool PostSmall(QByteArray& body)
    {
        curl_easy_setopt(curl, CURLOPT_URL, Url(kSmallMethod).c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "1,2");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        return curl_easy_perform(curl) == CURLE_OK;
    }

    bool Download(int method, const QString& path, long bufferSize)
    {
        std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
        curl_easy_setopt(curl, CURLOPT_URL, Url(method).c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "1");
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, bufferSize);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        const bool ok = curl_easy_perform(curl) == CURLE_OK;
        std::fclose(file);
        return ok;
    }

    bool Upload(const QString& path, qint64 size, long bufferSize)
    {
        std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
        QByteArray reply;
        curl_easy_setopt(curl, CURLOPT_URL, Url(kUploadMethod).c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, bufferSize);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(size));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        const bool ok = curl_easy_perform(curl) == CURLE_OK;
        std::fclose(file);
        return ok;
    }
};

// One request of the component, run to its event.
class Component {
public:
    // Shown: with the transfer window a check-in shows, kept up to date as the bytes go.
    explicit Component(bool shown = false)
    {
        tp.Server.Server = QStringLiteral("127.0.0.1");
        tp.Server.Port = serverPort;
        tp.Server.DocPort = bulkPort;
        tp.UI.Display = shown;
        tp.OnComplete = [this](const QString&, const QStringList&, int) { Finish(true); };
        tp.OnFailure = [this](const QString& text, int, int) {
            std::fprintf(stderr, "request failed: %s\n", qPrintable(text));
            Finish(false);
        };
    }

    bool GetData()
    {
        tp.Server.Port = serverPort;
        tp.Server.Method = TKWMethod(kSmallMethod);
        tp.PostParams = {QStringLiteral("1"), QStringLiteral("2")};
        tp.GetData();
        return Wait();
    }

    bool GetFile(int method, const QString& path)
    {
        tp.Server.Port = bulkPort;
        tp.Server.Method = TKWMethod(method);
        tp.PostParams = {QStringLiteral("1")};
        tp.SaveAs.Filename = path;
        tp.GetFile();
        return Wait();
    }

    bool PostFile(const QString& path)
    {
        tp.Server.Method = TKWMethod(kUploadMethod);
        tp.PostFile(path, QStringLiteral("Scan 01.tif"));
        return Wait();
    }

    TSVTP tp;

private:
    void Finish(bool ok)
    {
        ok_ = ok;
        loop_.quit();
    }

    bool Wait()
    {
        loop_.exec();
        return ok_;
    }

    QEventLoop loop_;
    bool ok_ = false;
};

QString MakeUploadFile(qint64 size)
{
    return MakeBulkFile(workFolder + QStringLiteral("/upload-") + QString::number(size), size);
}

template <class Transfer>
double TimeOf(Transfer&& transfer, benchmark::State& state)
{
    const auto start = Clock::now();
    if (!transfer())
        state.SkipWithError("transfer failed");
    return Seconds(Clock::now() - start);
}

// libcurl's receive buffer is 16 KB unless set, at most 10 MB; its upload buffer 64 KB, at most 2 MB.
const std::vector<long> kReceiveBuffers = {16 * 1024, 64 * 1024, 512 * 1024, 2 * 1024 * 1024, 10 * 1024 * 1024};
const std::vector<long> kUploadBuffers = {64 * 1024, 512 * 1024, 2 * 1024 * 1024};

// libcurl's best buffer for this transfer on this machine: the one whose fastest of several
// transfers moves the most. The candidates take turns, so none is measured only while the machine
// is busier.
template <class Transfer>
long BestBuffer(const std::vector<long>& candidates, qint64 size, Transfer&& transfer, benchmark::State& state)
{
    constexpr int kRounds = 3;
    std::vector<double> fastest(candidates.size(), 1e9);
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const auto start = Clock::now();
            if (!transfer(candidates[c])) {
                state.SkipWithError("transfer failed");
                return candidates.front();
            }
            fastest[c] = std::min(fastest[c], Seconds(Clock::now() - start));
        }
    }
    std::size_t best = 0;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        state.counters["curl_MBps_buf" + std::to_string(candidates[c] / 1024) + "K"] = double(size) / kMB / fastest[c];
        if (fastest[c] < fastest[best])
            best = c;
    }
    return candidates[best];
}

// One round of each side, the side that goes first taking turns, so neither always finds the
// caches and the server warmed by the other. Gives the component's time; adds the baseline's.
template <class Baseline, class Measured>
double AlternatingRound(benchmark::State& state, Baseline&& baseline, Measured&& measured, double& baselineTime)
{
    const bool baselineFirst = state.iterations() % 2 == 0;
    if (baselineFirst)
        baselineTime += TimeOf(baseline, state);
    const double t = measured();
    if (!baselineFirst)
        baselineTime += TimeOf(baseline, state);
    return t;
}

// The times of one round: the component's and the baseline's.
struct Round {
    double component = 0;
    double baseline = 0;
};

// The component's throughput over the baseline's, round by round: the middle round, which a round
// slowed by whatever else the machine was doing sways less than it sways the totals, and the range.
bench::Spread RoundRatios(const std::vector<Round>& rounds)
{
    std::vector<double> ratios;
    for (const Round& r : rounds)
        ratios.push_back(r.baseline / r.component);
    return bench::SpreadOf(std::move(ratios));
}

void RoundTrip(benchmark::State& state)
{
    Component component;
    CurlAlone curl;
    double componentTime = 0;
    double curlTime = 0;
    for (auto _ : state) {
        const auto curlAlone = [&curl] {
            QByteArray body;
            return curl.PostSmall(body);
        };
        const double t = AlternatingRound(
            state, curlAlone, [&] { return TimeOf([&] { return component.GetData(); }, state); }, curlTime);
        componentTime += t;
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    const double componentUs = componentTime / n * 1e6;
    const double curlUs = curlTime / n * 1e6;
    state.counters["component_us"] = componentUs;
    state.counters["curl_us"] = curlUs;
    state.counters["added_us"] = componentUs - curlUs;
    state.counters["goal_met"] = componentUs - curlUs < std::max(0.2 * curlUs, 100.0) ? 1 : 0;
}

void Download(benchmark::State& state)
{
    const qint64 size = state.range(0);
    const int method = size == kLargeSize ? kDownloadMethod : kMediumDownloadMethod;
    const QString target = workFolder + QStringLiteral("/download.bin");
    const QString curlTarget = workFolder + QStringLiteral("/download-curl.bin");
    CurlAlone curl;
    const long best = BestBuffer(kReceiveBuffers, size,
                                 [&](long buffer) { return curl.Download(method, curlTarget, buffer); }, state);
    Component component;
    double componentTime = 0;
    double curlTime = 0;
    qint64 peakGrowth = 0;
    std::vector<Round> rounds;
    for (auto _ : state) {
        const double curlBefore = curlTime;
        const double t = AlternatingRound(
            state, [&] { return curl.Download(method, curlTarget, best); },
            [&] {
                const qint64 before = Resident();
                ResetPeakResident();
                const double took = TimeOf([&] { return component.GetFile(method, target); }, state);
                peakGrowth = std::max(peakGrowth, PeakResident() - before);
                return took;
            },
            curlTime);
        componentTime += t;
        rounds.push_back({t, curlTime - curlBefore});
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    const double componentRate = double(size) * n / kMB / componentTime;
    const double curlRate = double(size) * n / kMB / curlTime;
    state.SetBytesProcessed(int64_t(size) * state.iterations());
    state.counters["curl_best_buffer_K"] = double(best / 1024);
    state.counters["component_MBps"] = componentRate;
    state.counters["curl_MBps"] = curlRate;
    state.counters["ratio_pct"] = 100.0 * componentRate / curlRate;
    const bench::Spread ratio = RoundRatios(rounds);
    bench::Report(state, "median_round_ratio_pct", ratio, 100);
    state.counters["peak_growth_MB"] = double(peakGrowth) / kMB;
    state.counters["goal_met"] = ratio.median >= 0.9 ? 1 : 0;
}

void Upload(benchmark::State& state)
{
    const qint64 size = state.range(0);
    const QString source = MakeUploadFile(size);
    CurlAlone curl;
    const long best =
        BestBuffer(kUploadBuffers, size, [&](long buffer) { return curl.Upload(source, size, buffer); }, state);
    Component component(state.range(1) != 0);
    double componentTime = 0;
    double curlTime = 0;
    qint64 peakGrowth = 0;
    std::vector<Round> rounds;
    for (auto _ : state) {
        const double curlBefore = curlTime;
        const double t = AlternatingRound(
            state, [&] { return curl.Upload(source, size, best); },
            [&] {
                const qint64 before = Resident();
                ResetPeakResident();
                const double took = TimeOf([&] { return component.PostFile(source); }, state);
                peakGrowth = std::max(peakGrowth, PeakResident() - before);
                return took;
            },
            curlTime);
        componentTime += t;
        rounds.push_back({t, curlTime - curlBefore});
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    const double componentRate = double(size) * n / kMB / componentTime;
    const double curlRate = double(size) * n / kMB / curlTime;
    state.SetBytesProcessed(int64_t(size) * state.iterations());
    state.counters["curl_best_buffer_K"] = double(best / 1024);
    state.counters["component_MBps"] = componentRate;
    state.counters["curl_MBps"] = curlRate;
    state.counters["ratio_pct"] = 100.0 * componentRate / curlRate;
    const bench::Spread ratio = RoundRatios(rounds);
    bench::Report(state, "median_round_ratio_pct", ratio, 100);
    state.counters["peak_growth_MB"] = double(peakGrowth) / kMB;
    state.counters["goal_met"] = ratio.median >= 0.9 ? 1 : 0;
}

BENCHMARK(RoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
// Two sizes each: a peak that stays the same from 64 MB to 256 MB does not grow with the file.
BENCHMARK(Download)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(kMediumSize)->Arg(kLargeSize)->Iterations(12);
// Without a window (0) and with the transfer window a check-in shows (1).
BENCHMARK(Upload)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{kMediumSize, kLargeSize}, {0, 1}})
    ->Iterations(8);

}  // namespace

int main(int argc, char** argv)
{
    // Before the fork, so the server process keeps quiet too.
    QLoggingCategory::setFilterRules(QStringLiteral("stavlin.*.debug=false"));
    const pid_t server = StartServerProcess(serverPort, bulkPort);
    if (server < 0) {
        std::fprintf(stderr, "the fake server did not start\n");
        return 1;
    }
    return RunTransferBenchmarks(argc, argv, QStringLiteral("SVTPBench"), workFolder, server);
}
