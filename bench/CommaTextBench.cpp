// Reading and writing a realistic list reply (10,000 rows of 25 columns, quoted and unquoted
// items), in MB/s of reply text beside a plain memcpy of the same bytes.
// Goal: reading runs at a quarter of memcpy's speed or better ("share_of_memcpy" >= 0.25).

#include "CommaText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

QString makeCell(int column, int row, std::mt19937& random)
{
    switch (column % 8) {
    case 0: return QString::number(100000 + row);
    case 1: return QStringLiteral("Invoice %1 for account %2").arg(row).arg(random() % 9000);
    case 2: return QStringLiteral("%1/%2/2024").arg(1 + random() % 12).arg(1 + random() % 28);
    case 3: return QStringLiteral("scan_%1.tif").arg(random() % 100000);
    case 4: return QString();
    case 5: return random() % 4 == 0 ? QStringLiteral("12\" binder, blue") : QStringLiteral("Archive");
    case 6: return QString::number(random() % 2);
    default: return QStringLiteral("C:\\Records\\Dept %1\\File.pdf").arg(random() % 40);
    }
}

const QString& listReply()
{
    static const QString reply = [] {
        std::mt19937 random(42);
        QList<QStringList> rows;
        rows.reserve(10000);
        for (int row = 0; row < 10000; ++row) {
            QStringList cells;
            for (int column = 0; column < 25; ++column)
                cells.append(makeCell(column, row, random));
            rows.append(cells);
        }
        return WriteListReply(rows);
    }();
    return reply;
}

qsizetype replyBytes() { return listReply().size() * qsizetype(sizeof(char16_t)); }

// Best of several runs, so the reference is memcpy at its fastest on this machine.
double memcpyBytesPerSecond()
{
    static const double rate = [] {
        const QString& reply = listReply();
        std::vector<char> target(static_cast<std::size_t>(replyBytes()));
        double best = 0;
        for (int run = 0; run < 200; ++run) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(target.data(), reply.constData(), target.size());
            benchmark::ClobberMemory();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::max(best, double(target.size()) / took.count());
        }
        return best;
    }();
    return rate;
}

void report(benchmark::State& state)
{
    const double bytes = double(replyBytes()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["MBps"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
    state.counters["memcpy_MBps"] = memcpyBytesPerSecond() / 1e6;
    state.counters["share_of_memcpy"] = benchmark::Counter(bytes / memcpyBytesPerSecond(), benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state)
{
    const QString& reply = listReply();
    std::vector<char> target(static_cast<std::size_t>(replyBytes()));
    for (auto _ : state) {
        std::memcpy(target.data(), reply.constData(), target.size());
        benchmark::ClobberMemory();
    }
    report(state);
}

// The way a large reply is meant to be read: rows and cells as views, nothing copied but the
// rows whose quotes had to be undone.
void BM_ReadListReplyViews(benchmark::State& state)
{
    const QString& reply = listReply();
    for (auto _ : state) {
        qsizetype cells = 0;
        CommaTextReader rows(reply);
        QStringView row;
        while (rows.next(row)) {
            CommaTextReader columns(row);
            QStringView cell;
            while (columns.next(cell))
                cells += cell.size();
        }
        benchmark::DoNotOptimize(cells);
    }
    report(state);
}

// One level only: the reply split into its rows, as views.
void BM_ReadRows(benchmark::State& state)
{
    const QString& reply = listReply();
    for (auto _ : state) {
        qsizetype chars = 0;
        CommaTextReader rows(reply);
        QStringView row;
        while (rows.next(row))
            chars += row.size();
        benchmark::DoNotOptimize(chars);
    }
    report(state);
}

void BM_ReadListReplyOwned(benchmark::State& state)
{
    const QString& reply = listReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadListReply(reply));
    report(state);
}

void BM_WriteListReply(benchmark::State& state)
{
    const QList<QStringList> rows = ReadListReply(listReply());
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteListReply(rows));
    report(state);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_ReadRows);
BENCHMARK(BM_ReadListReplyViews);
BENCHMARK(BM_ReadListReplyOwned);
BENCHMARK(BM_WriteListReply);

}  // namespace

BENCHMARK_MAIN();
