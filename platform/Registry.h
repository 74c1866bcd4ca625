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
// Nothing throws. A failure of the store (the database cannot be opened, the disk is full, another
// process holds it beyond the busy timeout) is logged under "stavlin.registry" and gives false or
// nothing, as a missing key or value does. All members are safe to call from any thread.
class Registry {
public:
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

private:
    class Connection;

    // Runs one operation on the current connection under the lock; when the store fails, logs
    // what was attempted and why, and gives Result's empty value (false or nothing).
    template <typename Result, typename Operation>
    Result attempt(const char* action, RegistryRoot root, QStringView keyPath, QStringView name,
                   Operation&& operation);

    // The connection to the database at the current location, opened when the location changed;
    // null (and logged) when it cannot be opened. Called with mutex_ held.
    Connection* connection();

    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace platform
