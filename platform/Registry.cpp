#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QStandardPaths>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace platform {

Q_LOGGING_CATEGORY(lcRegistry, "stavlin.registry")

namespace {

// Long enough for another process's burst of writes, short enough that a stuck store is reported
// while the user still waits for the window.
constexpr int kBusyTimeoutMs = 10'000;

// A key row holds its path from the root case-folded and joined with '\' (the root's own row has
// the empty path), so a subtree is one range of that column. Names are matched on their folded
// form and listed in the spelling first written. Value data is UTF-16LE in a blob: a TEXT column
// would go through UTF-8, which cannot carry an unpaired surrogate.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
    id INTEGER PRIMARY KEY,
    root INTEGER NOT NULL,
    parent INTEGER,
    folded TEXT NOT NULL,
    name TEXT NOT NULL,
    UNIQUE (root, folded)
);
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys (parent);
CREATE TABLE IF NOT EXISTS vals (
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL,
    folded TEXT NOT NULL,
    name TEXT NOT NULL,
    data BLOB NOT NULL,
    UNIQUE (key, folded)
);
)sql";

// A name or path in the form it is matched by: case-folded, in UTF-8. Nearly every name is ASCII,
// whose folding is a lower-casing that the UTF-8 bytes can take directly.
QByteArray foldedUtf8(QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (!ascii)
        return text.toString().toCaseFolded().toUtf8();
    QByteArray bytes(text.size(), Qt::Uninitialized);
    std::transform(text.begin(), text.end(), bytes.begin(), [](QChar ch) {
        const char c = char(ch.unicode());
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    });
    return bytes;
}

// A key path as callers write it, with its empty components dropped: its spelling with the
// components joined by '\', and the folded form keys are looked up by. Case folding goes character
// by character and leaves '\' alone, so the folded path is the spelling folded whole.
class KeyPath {
public:
    explicit KeyPath(QStringView path)
    {
        const bool hasEmptyComponent = path.startsWith(u'\\') || path.endsWith(u'\\')
            || std::adjacent_find(path.begin(), path.end(), [](QChar a, QChar b) { return a == u'\\' && b == a; })
                != path.end();
        if (hasEmptyComponent) {
            for (QStringView component : path.tokenize(u'\\', Qt::SkipEmptyParts)) {
                if (!joined_.isEmpty())
                    joined_ += u'\\';
                joined_ += component;
            }
            spelled_ = joined_;
        } else {
            spelled_ = path;
        }
        folded_ = foldedUtf8(spelled_);
    }
    // The spelling may be a view of the path's own copy.
    KeyPath(const KeyPath&) = delete;
    KeyPath& operator=(const KeyPath&) = delete;

    bool isRoot() const { return spelled_.isEmpty(); }
    QStringView spelled() const { return spelled_; }
    const QByteArray& folded() const { return folded_; }

    // The paths from the root (empty) down to the key itself, each of the first components: only
    // needed when keys are created, which few writes do.
    QList<QStringView> lineage() const
    {
        QList<QStringView> paths{QStringView()};
        if (isRoot())
            return paths;
        for (qsizetype i = spelled_.indexOf(u'\\'); i >= 0; i = spelled_.indexOf(u'\\', i + 1))
            paths.append(spelled_.first(i));
        paths.append(spelled_);
        return paths;
    }

private:
    QString joined_;
    QStringView spelled_;
    QByteArray folded_;
};

QByteArray encodeData(QStringView data)
{
    if (data.isEmpty())
        return QByteArray();  // an empty view may have no characters to copy from at all
    QByteArray bytes(data.size() * qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    qToLittleEndian<char16_t>(data.utf16(), data.size(), bytes.data());
    return bytes;
}

QString decodeData(const void* bytes, int size)
{
    if (size == 0)
        return QString();  // SQLite gives no pointer for an empty blob
    QString data(size / qsizetype(sizeof(char16_t)), Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes, data.size(), data.data());
    return data;
}

QString rootName(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::ClassesRoot: return QStringLiteral("ClassesRoot");
    case RegistryRoot::CurrentUser: return QStringLiteral("CurrentUser");
    case RegistryRoot::LocalMachine: return QStringLiteral("LocalMachine");
    case RegistryRoot::Users: return QStringLiteral("Users");
    case RegistryRoot::PerformanceData: return QStringLiteral("PerformanceData");
    case RegistryRoot::CurrentConfig: return QStringLiteral("CurrentConfig");
    case RegistryRoot::DynData: return QStringLiteral("DynData");
    }
    return QString::number(int(root));
}

// Whether a failure SQLite reported passes by itself: another process holding the store, or a disk
// that refuses to take more bytes. SQLite says SQLITE_FULL only for a write that got part of the
// way; a write refused whole (a full disk, a quota, a file-size limit) is an I/O error of writing,
// and SQLite does not keep the system's reason for it. Anything else (a damaged page, a file that
// is no database, a disk that fails to read, a file or folder the account may not write) stays
// until someone mends it.
Registry::FaultKind kindOfFailure(int extendedCode)
{
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
        return Registry::FaultKind::Passing;
    default:
        break;
    }
    switch (extendedCode) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_SHMSIZE:
        return Registry::FaultKind::Passing;
    default:
        return Registry::FaultKind::Lasting;
    }
}

// Why the lock that lets one process at a time open the store was not taken.
Registry::Fault lockFault(const QLockFile& lock)
{
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return {Registry::FaultKind::Passing, QStringLiteral("another process holds its lock %1").arg(lock.fileName())};
    case QLockFile::PermissionError:
        return {Registry::FaultKind::Lasting, QStringLiteral("its lock %1 may not be written").arg(lock.fileName())};
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    // Qt's word for a lock file it could not write whole.
    return {Registry::FaultKind::Passing,
            QStringLiteral("its lock %1 could not be written: the disk may be full").arg(lock.fileName())};
}

// The folder holds every setting of the user, so only the user may list or open it. Another
// process may create it at the same moment, so what counts is that it exists afterwards.
bool createPrivateFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) {
        const QDir dir;
        dir.mkpath(QFileInfo(folder).path());
        dir.mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QFileInfo(folder).isDir();
}

// The statements of one connection, each prepared on its first use and kept: preparing took most
// of a write's time, which a batch of writes would otherwise spend again and again. Keyed by the
// address of the SQL text, a literal at each place of use.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache()
    {
        for (const auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
    }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Null, with SQLite's code in rc, when the statement cannot be prepared.
    sqlite3_stmt* get(const char* sql, int& rc)
    {
        sqlite3_stmt*& statement = statements_[sql];
        rc = statement ? SQLITE_OK : sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    }

private:
    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// One use of a prepared statement, reset for the next use when it ends. A failed prepare or bind
// is kept and given back by step(), so a caller checks once, after stepping. Bound text is not
// copied by SQLite: the statement keeps a share of each byte array, and value data is bound from
// the caller's characters where they are already in the stored byte order.
class Statement {
public:
    Statement(StatementCache& cache, const char* sql) { statement_ = cache.get(sql, rc_); }
    ~Statement()
    {
        if (!statement_)
            return;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 number)
    {
        keep(sqlite3_bind_int64(statement_, index, number));
        return *this;
    }
    Statement& bind(int index, RegistryRoot root) { return bind(index, qint64(root)); }
    Statement& bind(int index, const QByteArray& text)
    {
        const QByteArray& kept = keptBytes(index, text);
        keep(sqlite3_bind_text(statement_, index, kept.constData(), int(kept.size()), SQLITE_STATIC));
        return *this;
    }
    // The characters must outlive the statement.
    Statement& bindData(int index, QStringView data)
    {
        const void* bytes;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            bytes = data.isEmpty() ? "" : static_cast<const void*>(data.utf16());  // null would bind NULL
        else
            bytes = keptBytes(index, encodeData(data)).constData();
        keep(sqlite3_bind_blob64(statement_, index, bytes, sqlite3_uint64(data.size()) * sizeof(char16_t),
                                 SQLITE_STATIC));
        return *this;
    }

    int step() { return rc_ == SQLITE_OK ? sqlite3_step(statement_) : rc_; }

    qint64 integer(int column) { return sqlite3_column_int64(statement_, column); }
    bool isNull(int column) { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    QString text(int column)
    {
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QString::fromUtf8(utf8, sqlite3_column_bytes(statement_, column));
    }
    QString data(int column)
    {
        const void* bytes = sqlite3_column_blob(statement_, column);
        return decodeData(bytes, sqlite3_column_bytes(statement_, column));
    }

private:
    // Every statement here has at most five parameters.
    static constexpr int kMaxParameters = 5;

    void keep(int rc)
    {
        if (rc_ == SQLITE_OK)
            rc_ = rc;
    }

    const QByteArray& keptBytes(int index, const QByteArray& bytes)
    {
        Q_ASSERT(index >= 1 && index <= kMaxParameters);
        return kept_[index - 1] = bytes;
    }

    sqlite3_stmt* statement_ = nullptr;
    int rc_ = SQLITE_OK;
    // Released after the bindings are cleared.
    std::array<QByteArray, kMaxParameters> kept_;
};

}  // namespace

// One open database. Every operation reports a failure of the store by recording SQLite's message
// (the first one of the operation), which the caller takes and logs with what it attempted.
class Registry::Connection {
public:
    // Null, with the reason in failure, when the store cannot be opened.
    static std::unique_ptr<Connection> open(const QString& path, Fault& failure);

    // The kept statements are finalized after this body: close_v2 closes the database once they are.
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return path_; }

    QString takeFailure()
    {
        failureCode_ = SQLITE_OK;
        return std::exchange(failure_, QString());
    }

    Fault takeFault()
    {
        const FaultKind kind = kindOfFailure(failureCode_);
        return {kind, takeFailure()};
    }

    std::optional<QString> value(RegistryRoot root, const KeyPath& key, QStringView name)
    {
        Statement select(statements_, "SELECT v.data FROM vals v JOIN keys k ON k.id = v.key"
                                      " WHERE k.root = ?1 AND k.folded = ?2 AND v.folded = ?3");
        select.bind(1, root).bind(2, key.folded()).bind(3, foldedUtf8(name));
        const int rc = select.step();
        if (rc == SQLITE_ROW)
            return select.data(0);
        if (rc != SQLITE_DONE)
            recordFailure();
        return std::nullopt;
    }

    bool setValue(RegistryRoot root, const KeyPath& key, QStringView name, QStringView data)
    {
        // Most writes go to a key that exists, which one statement finds and writes to. Inside a
        // batch that statement needs no savepoint: the write lock is held already, and a statement
        // is atomic by itself.
        const bool inBatch = !sqlite3_get_autocommit(db_);
        if (inBatch) {
            const std::optional<bool> written = putValue(root, key, name, data);
            if (!written || *written)
                return written.value_or(false);
        }
        return inWriteTransaction([&] {
            std::optional<bool> written = inBatch ? false : putValue(root, key, name, data);
            if (written && !*written && createKey(root, key))
                written = putValue(root, key, name, data);
            return written.value_or(false);
        });
    }

    bool deleteValue(RegistryRoot root, const KeyPath& key, QStringView name)
    {
        bool deleted = false;
        inWriteTransaction([&] {
            Statement remove(statements_, "DELETE FROM vals WHERE folded = ?3"
                                          " AND key = (SELECT id FROM keys WHERE root = ?1 AND folded = ?2)");
            remove.bind(1, root).bind(2, key.folded()).bind(3, foldedUtf8(name));
            if (!finish(remove))
                return false;
            deleted = sqlite3_changes(db_) > 0;
            return true;
        });
        return deleted;
    }

    bool deleteKey(RegistryRoot root, const KeyPath& key)
    {
        // The subtree is the key itself and every folded path that starts with the key's path and
        // a '\'; ']' is the character after '\', so the range stops before the key's next sibling.
        bool deleted = false;
        forgetWrittenKey();  // its id may be in the subtree, and ids of deleted keys are given again
        inWriteTransaction([&] {
            Statement removeValues(statements_, "DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE root = ?1"
                                                " AND (folded = ?2 OR (folded >= ?2 || '\\' AND folded < ?2 || ']')))");
            removeValues.bind(1, root).bind(2, key.folded());
            Statement removeKeys(statements_, "DELETE FROM keys WHERE root = ?1"
                                              " AND (folded = ?2 OR (folded >= ?2 || '\\' AND folded < ?2 || ']'))");
            removeKeys.bind(1, root).bind(2, key.folded());
            if (!finish(removeValues) || !finish(removeKeys))
                return false;
            deleted = sqlite3_changes(db_) > 0;
            return true;
        });
        return deleted;
    }

    std::optional<QStringList> subKeys(RegistryRoot root, const KeyPath& key)
    {
        return keyEntries(root, key,
                          "SELECT c.name FROM keys p LEFT JOIN keys c ON c.parent = p.id"
                          " WHERE p.root = ?1 AND p.folded = ?2 ORDER BY c.folded");
    }

    std::optional<QStringList> valueNames(RegistryRoot root, const KeyPath& key)
    {
        return keyEntries(root, key,
                          "SELECT v.name FROM keys k LEFT JOIN vals v ON v.key = k.id"
                          " WHERE k.root = ?1 AND k.folded = ?2 ORDER BY v.id");
    }

    bool keyExists(RegistryRoot root, const KeyPath& key)
    {
        if (key.isRoot())
            return true;
        Statement select(statements_, "SELECT 1 FROM keys WHERE root = ?1 AND folded = ?2");
        select.bind(1, root).bind(2, key.folded());
        return exists(select);
    }

    bool valueExists(RegistryRoot root, const KeyPath& key, QStringView name)
    {
        Statement select(statements_, "SELECT 1 FROM vals v JOIN keys k ON k.id = v.key"
                                      " WHERE k.root = ?1 AND k.folded = ?2 AND v.folded = ?3");
        select.bind(1, root).bind(2, key.folded()).bind(3, foldedUtf8(name));
        return exists(select);
    }

    bool beginBatch()
    {
        batchLost_ = false;
        // Kept prepared, as every write's own statements are: a batch per line of a file spent
        // more on parsing its BEGIN and COMMIT than on its writes.
        batchOpen_ = run("BEGIN IMMEDIATE");
        return batchOpen_;
    }

    // None when every page reads back whole and a write commits; otherwise the first fault.
    Fault readAndWriteFault()
    {
        const std::optional<QString> damage = firstDamage();
        if (!damage)
            return takeFault();
        if (!damage->isEmpty())
            return {FaultKind::Lasting, *damage};
        const std::optional<qint64> version = userVersion();
        if (!version)
            return takeFault();
        // The same number written back: a real commit, which a read-only file, folder or disk refuses.
        const QByteArray rewrite = "PRAGMA user_version = " + QByteArray::number(*version);
        if (!inWriteTransaction([&] { return execute(rewrite.constData()); }))
            return takeFault();
        return {};
    }

    // False when the batch's writes are not in the store: its commit failed (it is then rolled
    // back), or an error inside it rolled the whole transaction back, taking with it the writes
    // that had answered true. That error was reported by the write that met it.
    bool commitBatch()
    {
        const bool lost = std::exchange(batchLost_, false);
        batchOpen_ = false;
        if (sqlite3_get_autocommit(db_))
            return !lost;
        if (run("COMMIT"))
            return true;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    Connection(sqlite3* db, QString path) : db_(db), statements_(db), path_(std::move(path))
    {
        // Every end of a transaction, a rollback after an error included, ends the write lock.
        sqlite3_commit_hook(
            db_,
            [](void* self) {
                static_cast<Connection*>(self)->forgetWrittenKey();
                return 0;  // let the commit go on
            },
            this);
        sqlite3_rollback_hook(
            db_,
            [](void* self) {
                auto* connection = static_cast<Connection*>(self);
                connection->forgetWrittenKey();
                connection->batchLost_ = connection->batchOpen_;
            },
            this);
    }

    void forgetWrittenKey() { writtenKey_.reset(); }

    void recordFailure()
    {
        if (!failure_.isEmpty())
            return;
        failure_ = QString::fromUtf8(sqlite3_errmsg(db_));
        failureCode_ = sqlite3_extended_errcode(db_);
    }

    bool exists(Statement& select)
    {
        const int rc = select.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            recordFailure();
        return rc == SQLITE_ROW;
    }

    // The first column of every row that a key's LEFT JOIN gives; a key without entries gives one
    // row of null, a missing key none (as does a root never written to, which still exists).
    std::optional<QStringList> keyEntries(RegistryRoot root, const KeyPath& key, const char* sql)
    {
        Statement select(statements_, sql);
        select.bind(1, root).bind(2, key.folded());
        std::optional<QStringList> entries;
        int rc;
        while ((rc = select.step()) == SQLITE_ROW) {
            if (!entries)
                entries.emplace();
            if (!select.isNull(0))
                entries->append(select.text(0));
        }
        if (rc != SQLITE_DONE) {
            recordFailure();
            return std::nullopt;
        }
        if (!entries && key.isRoot())
            entries.emplace();
        return entries;
    }

    bool execute(const char* sql)
    {
        const bool ok = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok)
            recordFailure();
        return ok;
    }

    // One statement without rows, kept prepared: the ones every write runs.
    bool run(const char* sql)
    {
        Statement statement(statements_, sql);
        return finish(statement);
    }

    bool finish(Statement& statement)
    {
        const bool ok = statement.step() == SQLITE_DONE;
        if (!ok)
            recordFailure();
        return ok;
    }

    // Inside a batch a write is a savepoint, so it stays atomic and a failed one is undone alone.
    // Outside, IMMEDIATE takes the write lock before the first read, so two processes never both
    // read and then wait on each other to write: the second waits (within the busy timeout) and
    // then sees the first one's rows.
    template <typename Body>
    bool inWriteTransaction(Body&& body)
    {
        const bool inBatch = !sqlite3_get_autocommit(db_);
        if (!run(inBatch ? "SAVEPOINT write" : "BEGIN IMMEDIATE"))
            return false;
        if (body() && run(inBatch ? "RELEASE write" : "COMMIT"))
            return true;
        // The failure recorded first is the one worth reporting, not the rollback's. An error that
        // made SQLite roll back the whole batch leaves nothing to undo here.
        forgetWrittenKey();  // a key it created may be undone
        if (!sqlite3_get_autocommit(db_)) {
            const char* undo = inBatch ? "ROLLBACK TO write; RELEASE write" : "ROLLBACK";
            sqlite3_exec(db_, undo, nullptr, nullptr, nullptr);
        }
        return false;
    }

    // Writes the value into its key: true when written, false when the key is missing, nothing
    // when the store failed. Called with the write lock held, so nothing comes between the steps.
    std::optional<bool> putValue(RegistryRoot root, const KeyPath& key, QStringView name, QStringView data)
    {
        const std::optional<qint64> id = writtenKeyId(root, key);
        if (!id)
            return failure_.isEmpty() ? std::optional(false) : std::nullopt;
        // Most writes replace a value that is there, which a plain update of its row does with
        // the least work; only a new value is inserted.
        const QByteArray folded = foldedUtf8(name);
        Statement update(statements_, "UPDATE vals SET data = ?3 WHERE key = ?1 AND folded = ?2");
        update.bind(1, *id).bind(2, folded).bindData(3, data);
        if (!finish(update))
            return std::nullopt;
        if (sqlite3_changes(db_) > 0)
            return true;
        Statement insert(statements_, "INSERT INTO vals (key, folded, name, data) VALUES (?1, ?2, ?3, ?4)");
        insert.bind(1, *id).bind(2, folded).bind(3, name.toUtf8()).bindData(4, data);
        if (!finish(insert))
            return std::nullopt;
        return true;
    }

    // The id of the key written to; nothing when it is missing or the store failed. While the
    // write lock is held no other process changes keys, so the id found for one key holds until
    // the transaction ends or this connection deletes keys or undoes a write: a batch writing a
    // window's placement and columns one value after another looks their key up once.
    std::optional<qint64> writtenKeyId(RegistryRoot root, const KeyPath& key)
    {
        if (writtenKey_ && writtenKey_->root == root && writtenKey_->folded == key.folded())
            return writtenKey_->id;
        const std::optional<qint64> id = keyId(root, key.folded());
        if (id)
            writtenKey_ = WrittenKey{root, key.folded(), *id};
        return id;
    }

    std::optional<qint64> keyId(RegistryRoot root, const QByteArray& folded)
    {
        Statement select(statements_, "SELECT id FROM keys WHERE root = ?1 AND folded = ?2");
        select.bind(1, root).bind(2, folded);
        const int rc = select.step();
        if (rc == SQLITE_ROW)
            return select.integer(0);
        if (rc != SQLITE_DONE)
            recordFailure();
        return std::nullopt;
    }

    // Creates the key and its missing ancestors (the root's own row included); false when the
    // store failed.
    bool createKey(RegistryRoot root, const KeyPath& key)
    {
        std::optional<qint64> parent;
        for (QStringView ancestor : key.lineage()) {
            std::optional<qint64> id = keyId(root, foldedUtf8(ancestor));
            if (!id) {
                if (!failure_.isEmpty())
                    return false;
                Statement insert(statements_, "INSERT INTO keys (root, parent, folded, name) VALUES (?1, ?2, ?3, ?4)");
                insert.bind(1, root).bind(3, foldedUtf8(ancestor));
                insert.bind(4, ancestor.sliced(ancestor.lastIndexOf(u'\\') + 1).toUtf8());
                if (parent)
                    insert.bind(2, *parent);
                if (!finish(insert))
                    return false;
                id = sqlite3_last_insert_rowid(db_);
            }
            parent = id;
        }
        return true;
    }

    bool useWriteAheadLog()
    {
        Statement journal(statements_, "PRAGMA journal_mode = WAL");
        if (journal.step() != SQLITE_ROW) {
            recordFailure();
            return false;
        }
        // A file system without shared memory keeps the rollback journal: still safe between
        // processes, only readers then wait for writers.
        if (journal.text(0) != QLatin1String("wal"))
            qCWarning(lcRegistry).noquote() << "The settings store" << path_ << "runs without its write-ahead log";
        return true;
    }

    // Creating the tables takes the write lock, so a store that has them is only read: a process
    // starting while another holds a batch then need not wait for it.
    bool createSchema()
    {
        const std::optional<bool> present = schemaPresent();
        if (!present)
            return false;
        return *present || inWriteTransaction([this] { return execute(kSchema); });
    }

    // SQLite's word for the first damage it finds reading every page; "" for none; nothing when
    // the pages could not be read (the failure recorded).
    std::optional<QString> firstDamage()
    {
        Statement check(statements_, "PRAGMA quick_check(1)");
        if (check.step() != SQLITE_ROW) {
            recordFailure();
            return std::nullopt;
        }
        const QString verdict = check.text(0);
        if (verdict == QLatin1String("ok"))
            return QString();
        // Its lines, on one: the heading naming the database ("*** in database main ***") says
        // nothing here.
        QStringList lines = verdict.split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("***")); });
        return QStringLiteral("it is damaged: ") + lines.join(QLatin1String("; "));
    }

    std::optional<qint64> userVersion()
    {
        Statement select(statements_, "PRAGMA user_version");
        if (select.step() != SQLITE_ROW) {
            recordFailure();
            return std::nullopt;
        }
        return select.integer(0);
    }

    std::optional<bool> schemaPresent()
    {
        Statement select(statements_, "SELECT count(*) FROM sqlite_master"
                                      " WHERE type = 'table' AND name IN ('keys', 'vals')");
        if (select.step() != SQLITE_ROW) {
            recordFailure();
            return std::nullopt;
        }
        return select.integer(0) == 2;
    }

    bool prepare()
    {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // With the write-ahead log, NORMAL keeps every commit atomic and durable against a crash of
        // the program, and syncs the disk only at checkpoints: a sync per commit cost about 4 ms,
        // most of a login's time.
        return useWriteAheadLog() && execute("PRAGMA synchronous = NORMAL") && createSchema();
    }

    struct WrittenKey {
        RegistryRoot root;
        QByteArray folded;
        qint64 id;
    };

    sqlite3* db_;
    StatementCache statements_;
    QString path_;
    QString failure_;
    // SQLite's extended code of failure_.
    int failureCode_ = SQLITE_OK;
    std::optional<WrittenKey> writtenKey_;
    bool batchOpen_ = false;
    bool batchLost_ = false;
};

std::unique_ptr<Registry::Connection> Registry::Connection::open(const QString& path, Fault& failure)
{
    if (!createPrivateFolder(QFileInfo(path).path())) {
        failure = {FaultKind::Lasting, QStringLiteral("its folder could not be created")};
        return nullptr;
    }
    // Two processes creating the store at once would each hold a read lock while waiting for the
    // other's to switch the journal mode; SQLite breaks that deadlock by failing one of them at
    // once, without the busy timeout. So a process opens the store alone.
    QLockFile openLock(path + QStringLiteral(".lock"));
    if (!openLock.tryLock(kBusyTimeoutMs)) {
        failure = lockFault(openLock);
        return nullptr;
    }
    // The store's own mutex already serializes every use of the connection, so SQLite need not lock
    // it again on each call: that was a tenth of a batched write's time. Nothing here reads SQLite's
    // memory statistics, whose upkeep took a global lock at every allocation (a batched write 10 to
    // 20% slower); it can only be turned off before SQLite's first use in the process.
    static const int memoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(memoryStatistics);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle exists (and must be closed) even when opening failed.
    std::unique_ptr<Connection> connection(new Connection(db, path));
    if (rc != SQLITE_OK) {
        failure = db ? Fault{kindOfFailure(sqlite3_extended_errcode(db)), QString::fromUtf8(sqlite3_errmsg(db))}
                     : Fault{kindOfFailure(rc), QString::fromUtf8(sqlite3_errstr(rc))};
        return nullptr;
    }
    if (!connection->prepare()) {
        failure = connection->takeFault();
        return nullptr;
    }
    return connection;
}

Registry& Registry::user()
{
    static Registry registry;
    return registry;
}

Registry::Registry() = default;
Registry::~Registry() = default;

Registry::Connection* Registry::connection()
{
    Fault failure;
    Connection* db = connection(failure);
    if (failure.kind == FaultKind::None) {
        openFailure_.clear();
        return db;
    }
    const QString store = location();
    if (store + u'\n' + failure.reason != openFailure_) {
        if (store.isEmpty())
            qCWarning(lcRegistry).noquote() << "The settings store cannot be opened:" << failure.reason;
        else
            qCWarning(lcRegistry).noquote() << "Could not open the settings store" << store << ":" << failure.reason;
    }
    openFailure_ = store + u'\n' + failure.reason;
    return db;
}

Registry::Connection* Registry::connection(Fault& failure)
{
    // A batch finishes in the store it began in, even when the configuration folder moved meanwhile:
    // its writes need not look where the folder is now.
    if (batchDepth_ > 0 && connection_)
        return connection_.get();
    const QString path = location();
    if (path.isEmpty()) {
        failure = {FaultKind::Lasting, QStringLiteral("there is no configuration folder to keep it in")};
        return nullptr;
    }
    if (!connection_ || connection_->path() != path)
        connection_ = Connection::open(path, failure);
    return connection_.get();
}

QString Registry::location()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configHome.isEmpty())
        return {};
    return configHome + QStringLiteral("/Tolvaine/registry.sqlite3");
}

Registry::Fault Registry::fault()
{
    const std::lock_guard lock(mutex_);
    Fault failure;
    Connection* db = connection(failure);
    if (!db)
        openFailure_ = location() + u'\n' + failure.reason;
    return db ? db->readAndWriteFault() : failure;
}

Registry::Batch::Batch(Registry& registry) : registry_(registry)
{
    registry_.beginBatch();
}

Registry::Batch::~Batch()
{
    if (!ended_)
        registry_.endBatch();
}

bool Registry::Batch::commit()
{
    if (ended_)
        return true;
    ended_ = true;
    return registry_.endBatch();
}

void Registry::beginBatch()
{
    mutex_.lock();
    if (batchDepth_ > 0) {
        ++batchDepth_;
        return;
    }
    Connection* db = connection();
    batchDepth_ = 1;
    if (db && !db->beginBatch()) {
        // Without the batch each write still goes to the store alone.
        qCWarning(lcRegistry).noquote() << "Could not begin a batch of writes in" << db->path() << ":"
                                        << db->takeFailure();
    }
}

bool Registry::endBatch()
{
    bool committed = true;
    if (--batchDepth_ == 0 && connection_ && !connection_->commitBatch()) {
        committed = false;
        qCWarning(lcRegistry).noquote() << "Could not commit a batch of writes in" << connection_->path() << ":"
                                        << connection_->takeFailure();
    }
    mutex_.unlock();
    return committed;
}

template <typename Result, typename Operation>
Result Registry::attempt(const char* action, RegistryRoot root, QStringView keyPath, QStringView name,
                         Operation&& operation)
{
    const KeyPath key(keyPath);
    const std::lock_guard lock(mutex_);
    Connection* db = connection();
    if (!db)
        return Result{};
    Result result = operation(*db, key);
    const QString failure = db->takeFailure();
    if (failure.isEmpty())
        return result;
    QString what = rootName(root) + u'\\' + key.spelled().toString();
    if (!name.isNull())
        what += QStringLiteral(" value \"%1\"").arg(name);
    qCWarning(lcRegistry).noquote() << "Could not" << action << what << "in" << db->path() << ":" << failure;
    return Result{};
}

std::optional<QString> Registry::value(RegistryRoot root, QStringView keyPath, QStringView name)
{
    return attempt<std::optional<QString>>("read", root, keyPath, name, [&](Connection& db, const KeyPath& key) {
        return db.value(root, key, name);
    });
}

bool Registry::setValue(RegistryRoot root, QStringView keyPath, QStringView name, QStringView data)
{
    return attempt<bool>("write", root, keyPath, name, [&](Connection& db, const KeyPath& key) {
        return db.setValue(root, key, name, data);
    });
}

bool Registry::deleteValue(RegistryRoot root, QStringView keyPath, QStringView name)
{
    return attempt<bool>("delete", root, keyPath, name, [&](Connection& db, const KeyPath& key) {
        return db.deleteValue(root, key, name);
    });
}

bool Registry::deleteKey(RegistryRoot root, QStringView keyPath)
{
    if (KeyPath(keyPath).isRoot()) {
        qCWarning(lcRegistry).noquote() << "The root key" << rootName(root) << "cannot be deleted";
        return false;
    }
    return attempt<bool>("delete key", root, keyPath, {}, [&](Connection& db, const KeyPath& key) {
        return db.deleteKey(root, key);
    });
}

std::optional<QStringList> Registry::subKeys(RegistryRoot root, QStringView keyPath)
{
    return attempt<std::optional<QStringList>>("list the subkeys of", root, keyPath, {},
                                               [&](Connection& db, const KeyPath& key) {
                                                   return db.subKeys(root, key);
                                               });
}

std::optional<QStringList> Registry::valueNames(RegistryRoot root, QStringView keyPath)
{
    return attempt<std::optional<QStringList>>("list the values of", root, keyPath, {},
                                               [&](Connection& db, const KeyPath& key) {
                                                   return db.valueNames(root, key);
                                               });
}

bool Registry::keyExists(RegistryRoot root, QStringView keyPath)
{
    return attempt<bool>("look up key", root, keyPath, {}, [&](Connection& db, const KeyPath& key) {
        return db.keyExists(root, key);
    });
}

bool Registry::valueExists(RegistryRoot root, QStringView keyPath, QStringView name)
{
    return attempt<bool>("look up", root, keyPath, name, [&](Connection& db, const KeyPath& key) {
        return db.valueExists(root, key, name);
    });
}

}  // namespace platform
