// Reading list replies (10,000 rows of 25 columns) against the one step no reader can skip:
// decoding the same bytes from Windows-1252 to UTF-16. Two replies: a realistic one, where some
// cells need quotes, and a heavily quoted one, every cell quoted and one in eight holding a quote.
// Each iteration decodes and reads in turn, so the ratio is measured under the same load.
// Goals ("share_of_decode", the reader's throughput over the decode's):
//   ReadListReply, the reply read whole that every caller reads through (ListReply: the cells as
//   views into the kept reply): at least 0.5;
//   the view reader (ListReplyReader: one row at a time, cells as views): at least 1.0.
// Writing is reported beside them, without a goal.

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "SVTKWText.h"

#include "InterleavedRounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 25;

enum Reply { Realistic, HeavilyQuoted };

QString realisticCell(int column, int row, std::mt19937& random)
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

QString realisticReply()
{
    std::mt19937 random(42);
    QList<QStringList> rows;
    rows.reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        QStringList cells;
        for (int column = 0; column < kColumns; ++column)
            cells.append(realisticCell(column, row, random));
        rows.append(cells);
    }
    return WriteListReply(rows);
}

// Quoted whether they need it or not, as some servers write them.
QString heavilyQuotedReply()
{
    std::mt19937 random(7);
    QStringList rows;
    rows.reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        QStringList cells;
        for (int column = 0; column < kColumns; ++column) {
            QString cell = realisticCell(column, row, random).remove(u'"');
            if (random() % 8 == 0)
                cell += QStringLiteral(" 3\" wide");
            cells.append(DoubleQuoted(cell));
        }
        rows.append(DoubleQuoted(cells.join(u',')));
    }
    return rows.join(u',');
}

// The reply as the server sends it.
const QByteArray& replyBytes(Reply reply)
{
    static const QByteArray realistic = platform::ToAnsi(realisticReply());
    static const QByteArray heavy = platform::ToAnsi(heavilyQuotedReply());
    return reply == Realistic ? realistic : heavy;
}

using Clock = std::chrono::steady_clock;

template <class Step>
double secondsOf(Step&& step)
{
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs read on the decoded reply, each iteration beside a decode of the same bytes, and reports
// both throughputs and their ratio.
template <class Read>
void againstDecode(benchmark::State& state, Read&& read)
{
    const QByteArray& bytes = replyBytes(Reply(state.range(0)));
    const QString text = platform::FromAnsi(bytes);
    double decodeTime = 0;
    double readTime = 0;
    for (auto _ : state) {
        decodeTime += secondsOf([&] { benchmark::DoNotOptimize(platform::FromAnsi(bytes)); });
        const double t = secondsOf([&] { read(text); });
        readTime += t;
        state.SetIterationTime(t);
    }
    const double megabytes = double(bytes.size()) * double(state.iterations()) / 1e6;
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
    state.counters["MBps"] = megabytes / readTime;
    state.counters["decode_MBps"] = megabytes / decodeTime;
    state.counters["share_of_decode"] = decodeTime / readTime;
    bench::ReportFirstTouch(state);
}

void BM_ReadListReply(benchmark::State& state)
{
    againstDecode(state, [](const QString& text) { benchmark::DoNotOptimize(ReadListReply(text)); });
}

// How a caller filling a grid straight from the reply reads it: rows and cells as views, taken from
// the reply where they stand, the cells whose quotes had to be undone in one scratch string kept
// across the whole reply.
void BM_ViewReader(benchmark::State& state)
{
    againstDecode(state, [](const QString& text) {
        qsizetype chars = 0;
        QString scratch;
        ListReplyReader reader(text);
        QStringView cell;
        while (reader.nextRow()) {
            while (reader.nextCell(cell, scratch))
                chars += cell.size();
        }
        benchmark::DoNotOptimize(chars);
    });
}

// The plain comma-text reader on the same reply: each row's quotes undone into a copy, then its
// cells read from the copy, with views that stay valid as long as their reader.
void BM_KeptViewReader(benchmark::State& state)
{
    againstDecode(state, [](const QString& text) {
        qsizetype chars = 0;
        CommaTextReader rows(text);
        QStringView row;
        while (rows.next(row)) {
            CommaTextReader cells(row);
            QStringView cell;
            while (cells.next(cell))
                chars += cell.size();
        }
        benchmark::DoNotOptimize(chars);
    });
}

void BM_WriteListReply(benchmark::State& state)
{
    const QList<QStringList> rows = ReadListReply(platform::FromAnsi(replyBytes(Reply(state.range(0))))).toLists();
    againstDecode(state, [&rows](const QString&) { benchmark::DoNotOptimize(WriteListReply(rows)); });
}

void bothReplies(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("heavily_quoted")->Arg(Realistic)->Arg(HeavilyQuoted)->UseManualTime();
}

BENCHMARK(BM_ReadListReply)->Apply(bothReplies);
BENCHMARK(BM_ViewReader)->Apply(bothReplies);
BENCHMARK(BM_KeptViewReader)->Apply(bothReplies);
BENCHMARK(BM_WriteListReply)->Apply(bothReplies);

}  // namespace

BENCHMARK_MAIN();
