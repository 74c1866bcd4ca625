// The settings store in the program's shape: ten windows, each writing its placement (5 values)
// in one batch and its grid's columns (order, visibility and width of 5 columns: 15 values) in
// another, against bare SQLite writing the same 200 values in the same 20 transactions as the
// store writes them (one table of values by key and name, both case-folded by the caller, ASCII
// straight into its bytes; a connection without a mutex; the same journal and sync settings; a
// plain update of the value's row, its statements prepared once), and beside them the same
// values written each in its own transaction, as windows wrote them before batches. The sides
// take turns round by round (bench/InterleavedRounds.h).
// Goal: the store's batches take at most 1.25 times as long as bare SQLite's
// ("store_over_sqlite", the median of the rounds' ratios, <= 1.25). "separate_over_batch" says
// what the batches save.
// Both databases live on the ordinary temporary folder's disk, not in memory, so that their
// commits cost what they cost on a desktop.

#include "InterleavedRounds.h"
#include "SVTKWRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

using platform::Registry;
using platform::RegistryRoot;

struct Write {
    QString key;
    QString name;
};

// One window's saves: its placement, then its grid's columns, each a batch in the program.
struct WindowSaves {
    std::vector<Write> placement;
    std::vector<Write> columns;
};

std::vector<WindowSaves> tenWindows()
{
    std::vector<WindowSaves> windows(10);
    for (int window = 0; window < 10; ++window) {
        const QString key = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Window%1").arg(window);
        for (const char* name : {"WS", "L", "T", "W", "H"})
            windows[std::size_t(window)].placement.push_back({key, QString::fromLatin1(name)});
        for (const char* sub : {"CO", "V", "W"}) {
            for (int column = 0; column < 5; ++column)
                windows[std::size_t(window)].columns.push_back({key + u'\\' + QString::fromLatin1(sub), QString::number(column)});
        }
    }
    return windows;
}

void writeAll(const std::vector<Write>& writes, const QString& value)
{
    for (const Write& write : writes)
        TKWRegSetValueString(RegistryRoot::CurrentUser, write.key, write.name, value);
}

double separately(const std::vector<WindowSaves>& windows, int round)
{
    const QString value = QString::number(round);
    return bench::SecondsOf([&] {
        for (const WindowSaves& window : windows) {
            writeAll(window.placement, value);
            writeAll(window.columns, value);
        }
    });
}

double inBatches(const std::vector<WindowSaves>& windows, int round)
{
    const QString value = QString::number(round);
    return bench::SecondsOf([&] {
        for (const WindowSaves& window : windows) {
            {
                const Registry::Batch batch;
                writeAll(window.placement, value);
            }
            const Registry::Batch batch;
            writeAll(window.columns, value);
        }
    });
}

// A name or key in the form it is matched by: case-folded, in UTF-8, an ASCII one lower-cased
// straight into its bytes, as anyone who knows that nearly every name is ASCII would fold it.
QByteArray Folded(QStringView Text)
{
    const bool ascii = std::all_of(Text.begin(), Text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (!ascii)
        return Text.toString().toCaseFolded().toUtf8();
    QByteArray bytes(Text.size(), Qt::Uninitialized);
    std::transform(Text.begin(), Text.end(), bytes.begin(), [](QChar ch) {
        const char c = char(ch.unicode());
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    });
    return bytes;
}

// What a developer would write on SQLite alone for the same settings: one connection of one
// thread (no mutex), the value replaced by a plain update of its row and inserted only when it
// has none.
class BareSettings {
public:
    explicit BareSettings(const QString& Path)
    {
        if (sqlite3_open_v2(QFile::encodeName(Path).constData(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            qFatal("bare SQLite: %s", sqlite3_errmsg(db_));
        execute("PRAGMA journal_mode = WAL");
        execute("PRAGMA synchronous = NORMAL");
        execute("CREATE TABLE IF NOT EXISTS vals (key TEXT NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL, "
                "PRIMARY KEY (key, name))");
        update_ = prepare("UPDATE vals SET data = ?3 WHERE key = ?1 AND name = ?2");
        insert_ = prepare("INSERT INTO vals (key, name, data) VALUES (?1, ?2, ?3)");
    }
    ~BareSettings()
    {
        sqlite3_finalize(update_);
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    BareSettings(const BareSettings&) = delete;
    BareSettings& operator=(const BareSettings&) = delete;

    void writeBatch(const std::vector<Write>& Writes, const QString& Value)
    {
        execute("BEGIN IMMEDIATE");
        for (const Write& write : Writes) {
            const QByteArray key = Folded(write.key);
            const QByteArray name = Folded(write.name);
            step(update_, key, name, Value);
            if (sqlite3_changes(db_) == 0)
                step(insert_, key, name, Value);
        }
        execute("COMMIT");
    }

private:
    void execute(const char* Sql)
    {
        if (sqlite3_exec(db_, Sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("bare SQLite: %s", sqlite3_errmsg(db_));
    }

    sqlite3_stmt* prepare(const char* Sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, Sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            qFatal("bare SQLite: %s", sqlite3_errmsg(db_));
        return statement;
    }

    void step(sqlite3_stmt* Statement, const QByteArray& Key, const QByteArray& Name, const QString& Value)
    {
        sqlite3_bind_text(Statement, 1, Key.constData(), int(Key.size()), SQLITE_STATIC);
        sqlite3_bind_text(Statement, 2, Name.constData(), int(Name.size()), SQLITE_STATIC);
        sqlite3_bind_blob(Statement, 3, Value.constData(), int(Value.size() * 2), SQLITE_STATIC);
        if (sqlite3_step(Statement) != SQLITE_DONE)
            qFatal("bare SQLite: %s", sqlite3_errmsg(db_));
        sqlite3_reset(Statement);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

double bareInBatches(BareSettings& bare, const std::vector<WindowSaves>& windows, int round)
{
    const QString value = QString::number(round);
    return bench::SecondsOf([&] {
        for (const WindowSaves& window : windows) {
            bare.writeBatch(window.placement, value);
            bare.writeBatch(window.columns, value);
        }
    });
}

void BM_PlacementAndColumnSaves(benchmark::State& state)
{
    enum { Batched, Bare, Separate };
    const std::vector<WindowSaves> windows = tenWindows();
    separately(windows, 0);  // the keys exist, as they do after a window's first close
    BareSettings bare(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/bare.sqlite3"));
    bareInBatches(bare, windows, 0);
    int round = 0;
    bench::Rounds rounds;
    for (auto _ : state) {
        rounds = bench::RunInterleaved(int(state.range(0)), {[&] { return inBatches(windows, ++round); },
                                                             [&] { return bareInBatches(bare, windows, ++round); },
                                                             [&] { return separately(windows, ++round); }});
        state.SetIterationTime(rounds.Of(Batched).median);
    }
    const bench::Spread ratio = rounds.Ratio(Batched, Bare);
    state.counters["writes"] = 200;
    bench::ReportFirstTouch(state);
    bench::Report(state, "batch_ms", rounds.Of(Batched), 1e3);
    bench::Report(state, "sqlite_ms", rounds.Of(Bare), 1e3);
    state.counters["separate_ms"] = rounds.Of(Separate).median * 1e3;
    bench::Report(state, "store_over_sqlite", ratio);
    bench::Report(state, "separate_over_batch", rounds.Ratio(Separate, Batched));
    state.counters["goal"] = 1.25;
    state.counters["goal_met"] = ratio.median <= 1.25 ? 1 : 0;
}

// Enough rounds that the log's checkpoints, which the separate commits bring on every few rounds
// and which sync the disk, weigh in at their true share.
BENCHMARK(BM_PlacementAndColumnSaves)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/RegistryBench-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
