#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace service {

// The settings store as the service keeps its own entries in it: the records made for files not
// yet uploaded, the files the server took that could not be deleted, how far a file of lines is
// done. An entry is one key of named values, written in one committed batch.
//
// A key whose write or removal the store refused (a full or read-only disk, a store held by
// another process) is held here instead, read from here for as long as the service runs, and
// written whole at its next change: what the service knows of its files is never lost while it
// runs, and after a restart at most the last change is.
class TEntryStore {
public:
    using TValues = QMap<QString, QString>;

    // Key's values: the held ones while the store has refused them; nothing when there is no entry.
    std::optional<TValues> Read(const QString& Key) const;
    // Replaces Key's values with Values; false when the store refused them (they are held).
    bool Write(const QString& Key, const TValues& Values);
    // Sets Values among Key's others; false when the store refused them (the whole entry is held).
    bool Update(const QString& Key, const TValues& Values);
    // Sets Changed among Key's values, which the caller knows; writes Whole() instead where Key has
    // no entry (someone dropped it meanwhile), asked inside the same batch. False when the store
    // refused (Whole() is held).
    bool Amend(const QString& Key, const TValues& Changed, const std::function<TValues()>& Whole);
    // Whether Key has an entry, held or kept.
    bool Exists(const QString& Key) const;
    // Drops Key; false when the store refused (it is held as dropped).
    bool Remove(const QString& Key);
    // The entries below Parent, held ones included, dropped ones not.
    QStringList Entries(const QString& Parent) const;
    // Whether Key is held in memory because the store refused it. Asked at every line done, and
    // nearly always with nothing held: the key is folded only when something is.
    bool Held(const QString& Key) const { return !held_.isEmpty() && held_.contains(Folded(Key)); }

private:
    // The store compares key paths without regard to case; so does the memory.
    static QString Folded(const QString& Key) { return Key.toCaseFolded(); }
    bool Commit(const QString& Key, const std::optional<TValues>& Values);

    // By folded key: the values the store refused, or nothing for a removal it refused.
    QHash<QString, std::optional<TValues>> held_;
    // The spelling each held key was written with, by folded key.
    QHash<QString, QString> heldNames_;
};

}  // namespace service

#include <chrono>
#include <functional>

namespace service {

// Each entry below Parent names its file in "File" (comma text). Once that file is away the entry
// is noted so, with the time ("Away Since"), and the journal says it with Describe's words; an
// entry whose file came back loses the note; one away for longer than After is dropped, and the
// journal says that too. A share that drops for a while thus costs nothing of what was kept.
void ForgetLongAway(TEntryStore& Store, const QString& Parent, std::chrono::system_clock::time_point Now,
                    std::chrono::hours After, const std::function<QString(const TEntryStore::TValues&)>& Describe);

// The value that names an entry's file, and reads it back.
inline const QString kEntryFileValue = QStringLiteral("File");
QString EntryFile(const TEntryStore::TValues& Values);

}  // namespace service
