#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcRegistry)

// The predefined root keys; a key of one root has nothing to do with the same path under another.
enum class RegistryRoot {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    PerformanceData,
    CurrentConfig,
    DynData,
};

// The user's settings store, with the registry's rules: keys form a tree under each root, key
// paths are written with backslashes ("Software\Tolvaine\Tutorvale\MainFrm"), and key paths and
// value names match without regard to case while keeping the spelling they were created with.
// Values are strings kept whole, zero characters and unpaired surrogates included.
//
// The store is one SQLite database per user, $XDG_CONFIG_HOME/Tolvaine/registry.sqlite3, shared
// safely by every process of the user. The location is resolved on every call, so a changed
// XDG_CONFIG_HOME takes effect at once.
//
// Every write is a transaction of its own unless a Batch is alive. A committed write survives a
// crash of the program; only a power loss may take the last commits with it (the disk is synced
// when the log is checkpointed, not on every commit).
//
// Nothing throws. A failure of the store (the database cannot be opened, the disk is full, another
// process holds it beyond the busy timeout) is logged under "stavlin.registry" and gives false or
// nothing, as a missing key or value does; a store that cannot be opened is logged once, not at
// every call, until it opens or fails otherwise. All members are safe to call from any thread.
class Registry {
public:
    // Callers that write many values at once (a window's placement and columns, the login, a
    // profile) keep a Batch alive around the writes: they then cost one transaction, and other
    // processes see all of them or none. A batch inside another joins the outer one; the writes
    // are committed when the outermost batch ends, an exception included, as separate writes would
    // have been. Each write stays atomic on its own, and one that fails takes none of the others
    // with it.
    //
    // While a batch is alive it holds the store's write lock, so other threads and processes wait
    // for the store: keep it around the writes, never around a wait for the user or the network.
    //
    // Inside a batch a write only reaches the transaction: a full or read-only disk shows only when
    // the batch is committed. A caller whose writes must be kept ends the batch with commit() and
    // reads its result; the destructor commits a batch not ended so, and logs a failure.
    class Batch {
    public:
        explicit Batch(Registry& registry = Registry::user());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // Ends the batch now: whether its writes are in the store. An inner batch ends into the
        // outer one and is true; the outermost one's commit decides for both.
        [[nodiscard]] bool commit();

    private:
        Registry& registry_;
        bool ended_ = false;
    };

    // The store of the user running the process.
    static Registry& user();

    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Nothing when the key or the value is missing.
    std::optional<QString> value(RegistryRoot root, QStringView keyPath, QStringView name);

    // Creates the key and its ancestors as needed.
    bool setValue(RegistryRoot root, QStringView keyPath, QStringView name, QStringView data);

    // True when a value was there and is gone.
    bool deleteValue(RegistryRoot root, QStringView keyPath, QStringView name);

    // Removes the key with all its subkeys and values; true when the key was there and is gone.
    // A root itself cannot be deleted.
    bool deleteKey(RegistryRoot root, QStringView keyPath);

    // The direct subkeys, in the order of their folded names; nothing when the key is missing.
    std::optional<QStringList> subKeys(RegistryRoot root, QStringView keyPath);

    // The key's value names in the order they were first written; nothing when the key is missing.
    std::optional<QStringList> valueNames(RegistryRoot root, QStringView keyPath);

    // An empty key path names the root, which always exists.
    bool keyExists(RegistryRoot root, QStringView keyPath);
    bool valueExists(RegistryRoot root, QStringView keyPath, QStringView name);

    // Where the store lies now: $XDG_CONFIG_HOME/Tolvaine/registry.sqlite3; "" without a
    // configuration folder. Beside it SQLite keeps its write-ahead log ("-wal") and the log's
    // index ("-shm"), which every process using the store maps into its memory.
    static QString location();

    enum class FaultKind {
        None,
        // Mends without anyone's help: another process holds the store beyond the busy timeout, or
        // its disk has no room left. A program may wait for it.
        Passing,
        // Stays until someone mends it: the store is damaged, no database or unreadable, or the
        // account may not write it.
        Lasting,
    };
    struct Fault {
        FaultKind kind = FaultKind::None;
        // In words that follow "cannot be used: "; "" for none.
        QString reason;
    };

    // Why the store at its location cannot be used (it cannot be opened, a page of it does not
    // read back whole, a write is refused), and whether that passes by itself. The check reads
    // every page and commits a write that leaves every value as it was, so it is for a program's
    // start, not for every use. Unlike the other members it logs nothing: the caller says what
    // follows, and a failure to open that it was told of is not logged again.
    Fault fault();

private:
    class Connection;

    // Runs one operation on the current connection under the lock; when the store fails, logs
    // what was attempted and why, and gives Result's empty value (false or nothing).
    template <typename Result, typename Operation>
    Result attempt(const char* action, RegistryRoot root, QStringView keyPath, QStringView name,
                   Operation&& operation);

    // The connection to the database at the current location, opened when the location changed;
    // null when it cannot be opened, the failure then logged unless it is the last one logged.
    // Called with mutex_ held.
    Connection* connection();
    // As connection(), but the failure is given back instead of logged; none when it opened.
    Connection* connection(Fault& failure);

    void beginBatch();
    // False when the outermost batch's writes could not be committed (logged).
    bool endBatch();

    // Recursive: a batch holds it while the thread that opened it goes on writing.
    std::recursive_mutex mutex_;
    std::unique_ptr<Connection> connection_;
    int batchDepth_ = 0;
    // The last failure to open the store, after its path and a line break, so a store that stays
    // broken is logged once rather than at every read and write; "" once it opened.
    QString openFailure_;
};

}  // namespace platform
