/*
 * Keeps entries of named strings under the current user's registry root, with a layer in memory
 * over it for changes the store refused. Reads ask that layer first and go to the store only for
 * keys it does not hold. A change runs in a batch; when it fails, the whole entry, or the fact of
 * its removal, goes into held_ and its spelling into heldNames_, and a later successful Commit
 * takes both out again. The two hashes must therefore change together. ForgetLongAway works on top
 * of this through the public methods and ages entries by whether their file exists.
 */
#include "EntryStore.h"

#include "CommaText.h"
#include "Registry.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

constexpr platform::RegistryRoot kRoot = platform::RegistryRoot::CurrentUser;
const QString kAwaySince = QStringLiteral("Away Since");

}  // namespace

// A held removal is an empty optional and is returned as such, so a key the store would not delete
// still reads as having no entry.
std::optional<TEntryStore::TValues> TEntryStore::Read(const QString& Key) const
{
    if (const auto held = held_.constFind(Folded(Key)); held != held_.cend())
        return *held;
    platform::Registry& store = platform::Registry::user();
    const std::optional<QStringList> names = store.valueNames(kRoot, Key);
    if (!names)
        return std::nullopt;
    TValues values;
    for (const QString& name : *names)
        values.insert(name, store.value(kRoot, Key, name).value_or(QString()));
    return values;
}

bool TEntryStore::Write(const QString& Key, const TValues& Values)
{
    return Commit(Key, Values);
}

bool TEntryStore::Update(const QString& Key, const TValues& Values)
{
    const auto merged = [&Values](TValues Whole) {
        for (auto value = Values.cbegin(); value != Values.cend(); ++value)
            Whole.insert(value.key(), value.value());
        return Whole;
    };
    // A held entry goes back whole: the store may hold an older one, or none.
    if (Held(Key))
        return Commit(Key, merged(Read(Key).value_or(TValues())));
    platform::Registry& store = platform::Registry::user();
    platform::Registry::Batch batch(store);
    bool written = true;
    // setValue stands before "&& written" so that the remaining values are still tried after one
    // has failed. In the same way commit() comes first in the test below, so the batch is
    // committed whatever written says.
    for (auto value = Values.cbegin(); value != Values.cend(); ++value)
        written = store.setValue(kRoot, Key, value.key(), value.value()) && written;
    if (batch.commit() && written)
        return true;
    // The key was not held on entry, so Read takes the store's values here and the new ones are
    // laid over them. Holding Values alone would hide the entry's other values from later reads.
    held_.insert(Folded(Key), merged(Read(Key).value_or(TValues())));
    heldNames_.insert(Folded(Key), Key);
    return false;
}

bool TEntryStore::Amend(const QString& Key, const TValues& Changed, const std::function<TValues()>& Whole)
{
    if (Held(Key))
        return Commit(Key, Whole());
    platform::Registry& store = platform::Registry::user();
    platform::Registry::Batch batch(store);
    // Checked after the batch is opened, so the choice between Changed and the full entry belongs
    // to the same batch as the writes.
    const bool whole = !store.keyExists(kRoot, Key);
    const TValues values = whole ? Whole() : Changed;
    bool written = true;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        written = store.setValue(kRoot, Key, value.key(), value.value()) && written;
    if (batch.commit() && written)
        return true;
    // When the key was missing, values already is the result of Whole(), so the callback is not
    // run a second time.
    held_.insert(Folded(Key), whole ? values : Whole());
    heldNames_.insert(Folded(Key), Key);
    return false;
}

bool TEntryStore::Exists(const QString& Key) const
{
    if (const auto held = held_.constFind(Folded(Key)); held != held_.cend())
        return held->has_value();
    return platform::Registry::user().keyExists(kRoot, Key);
}

bool TEntryStore::Remove(const QString& Key)
{
    return Commit(Key, std::nullopt);
}

// The whole entry in one batch: a full or read-only disk refuses a batch at its commit.
bool TEntryStore::Commit(const QString& Key, const std::optional<TValues>& Values)
{
    platform::Registry& store = platform::Registry::user();
    platform::Registry::Batch batch(store);
    // The old key goes first, since names absent from Values would otherwise survive the rewrite.
    store.deleteKey(kRoot, Key);
    bool written = true;
    if (Values) {
        for (auto value = Values->cbegin(); value != Values->cend(); ++value)
            written = store.setValue(kRoot, Key, value.key(), value.value()) && written;
    }
    // Asked inside the batch, which sees its own removal: a transaction of its own would cost as
    // much again.
    const bool removed = Values || !store.keyExists(kRoot, Key);
    const bool committed = batch.commit() && written && removed;
    // Only a full success clears the held copy. Otherwise the new state replaces it, with
    // std::nullopt standing for a removal.
    if (committed) {
        held_.remove(Folded(Key));
        heldNames_.remove(Folded(Key));
        return true;
    }
    held_.insert(Folded(Key), Values);
    heldNames_.insert(Folded(Key), Key);
    return false;
}

QStringList TEntryStore::Entries(const QString& Parent) const
{
    const QString prefix = Parent + u'\\';
    QStringList entries;
    for (const QString& name : platform::Registry::user().subKeys(kRoot, Parent).value_or(QStringList())) {
        const QString key = prefix + name;
        if (const auto held = held_.constFind(Folded(key)); held == held_.cend() || *held)
            entries.append(key);
    }
    // The second pass adds held entries the store does not list. Just direct children count: below
    // "A", the key "A\B" is taken but "A\B\C" is not, because a backslash remains after the
    // prefix.
    for (auto held = held_.cbegin(); held != held_.cend(); ++held) {
        const QString& key = heldNames_[held.key()];
        if (*held && key.startsWith(prefix, Qt::CaseInsensitive) && !key.mid(prefix.size()).contains(u'\\')
            && !entries.contains(key, Qt::CaseInsensitive))
            entries.append(key);
    }
    return entries;
}

// Comma text that does not give exactly one item yields "", which ForgetLongAway treats as a file
// that is away.
QString EntryFile(const TEntryStore::TValues& Values)
{
    const QStringList file = ReadCommaText(Values.value(kEntryFileValue));
    return file.size() == 1 ? file[0] : QString();
}

void ForgetLongAway(TEntryStore& Store, const QString& Parent, std::chrono::system_clock::time_point Now,
                    std::chrono::hours After, const std::function<QString(const TEntryStore::TValues&)>& Describe)
{
    const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(Now.time_since_epoch()).count();
    // Entries returns a list of its own, so removing a key inside the loop does not disturb the
    // iteration.
    for (const QString& key : Store.Entries(Parent)) {
        const std::optional<TEntryStore::TValues> values = Store.Read(key);
        if (!values)
            continue;
        const QString file = EntryFile(*values);
        const bool here = !file.isEmpty() && QFileInfo::exists(file);
        bool noted = false;
        const qint64 since = values->value(kAwaySince).toLongLong(&noted);
        if (here && noted) {
            // The note is emptied, not removed, because Update can only set values. An empty text
            // fails toLongLong, so the next run sees the entry as not noted.
            Store.Update(key, {{kAwaySince, QString()}});
            qCInfo(lcImport).noquote() << file << "is back; what was kept of it goes on";
        } else if (!here && !noted) {
            Store.Update(key, {{kAwaySince, QString::number(now)}});
            qCWarning(lcImport).noquote()
                << QStringLiteral("%1 is away; %2 is kept for it for %3 days")
                       .arg(file.isEmpty() ? key : file, Describe(*values))
                       .arg(After.count() / 24);
        } else if (!here && now - since > std::chrono::duration_cast<std::chrono::seconds>(After).count()) {
            Store.Remove(key);
            qCWarning(lcImport).noquote() << QStringLiteral("%1 has been away for %2 days; %3 is forgotten")
                                                 .arg(file.isEmpty() ? key : file)
                                                 .arg(After.count() / 24)
                                                 .arg(Describe(*values));
        }
    }
}

}  // namespace service
