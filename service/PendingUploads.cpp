/*
 * Remembers which record belongs to which file, and recognises the file again by its stamp or,
 * when that moved, by the hash of its bytes. Entries are sets of named texts below the tab's key,
 * each under a key derived from the file's path. Find looks under the path first and then, through
 * MovedHere, among entries whose own file is gone; Keep writes an entry and Forget removes it.
 * Find and Keep compare the caller's stamp with the file as it is now before they use an entry.
 * Find and ForgetLongAway first bring over entries in the older form.
 */
#include "PendingUploads.h"

#include "ServiceUtils.h"
#include "SVTKWRegistry.h"

#include "CommaText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLoggingCategory>

namespace service {

Q_DECLARE_LOGGING_CATEGORY(lcImport)

namespace {

// These texts are the stored form of an entry. If the name of a number changes, Read refuses the
// entries already kept; if the text of kUploaded changes, it reads them as RecordMade, and files
// the server took would count as still to be uploaded.
const QString kPendingUploads = QStringLiteral("Pending Uploads");
const QString kRecordValue = QStringLiteral("Record");
const QString kStateValue = QStringLiteral("State");
const QString kSizeValue = QStringLiteral("Size");
const QString kModifiedValue = QStringLiteral("Modified");
const QString kDeviceValue = QStringLiteral("Device");
const QString kInodeValue = QStringLiteral("Inode");
const QString kChangedValue = QStringLiteral("Changed");
const QString kHashValue = QStringLiteral("SHA-256");
const QString kRecordMade = QStringLiteral("Record Made");
const QString kUploaded = QStringLiteral("Uploaded");
constexpr qint64 kHashChunk = 1 << 20;

// A missing value reads as empty text, which is no number, so missing and damaged both give
// nullopt and stay distinct from a real 0.
std::optional<qint64> Number(const TEntryStore::TValues& Values, const QString& Name)
{
    bool isNumber = false;
    const qint64 number = Values.value(Name).toLongLong(&isNumber);
    return isNumber ? std::optional(number) : std::nullopt;
}

QString Describe(const TEntryStore::TValues& Values)
{
    return (Values.value(kStateValue) == kUploaded ? QStringLiteral("that record %1 took it")
                                                   : QStringLiteral("record %1, made for it"))
        .arg(Values.value(kRecordValue));
}

}  // namespace

QString ContentHashOf(const QString& Path, const TFileStamp& Stamp)
{
    QFile file(Path);
    // Opening checks the stamp's device and inode; its size and times are compared after the
    // reading, below.
    if (!OpenCheckedFile(file, Stamp).isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    qint64 read = 0;
    // read() returns an empty array at the end of the file and also on an error, so the end of the
    // loop does not prove that the whole file was read.
    while (!(chunk = file.read(kHashChunk)).isEmpty()) {
        hash.addData(chunk);
        read += chunk.size();
    }
    // A file written on while it was read has no one set of bytes to name.
    if (file.error() != QFileDevice::NoError || read != Stamp.Size || StampOf(Path) != Stamp)
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

TPendingUploads::TPendingUploads(TEntryStore& Store, QString TabKey, QString Name)
    : store_(Store), tabKey_(std::move(TabKey)), name_(std::move(Name))
{
}

QString TPendingUploads::Parent() const
{
    return tabKey_ + u'\\' + kPendingUploads;
}

// Named by a hash of the path's bytes: the store compares names without regard to case.
QString TPendingUploads::KeyOf(const QString& Path) const
{
    return Parent() + u'\\' + StoreNameOfPath(Path);
}

// Gives nullopt for an entry that is absent and for one that lacks its path, its record or a
// number. A missing hash is accepted: such an entry still matches by its full stamp, but no longer
// once the stamp has moved. A state other than kUploaded reads as RecordMade.
std::optional<TPendingUpload> TPendingUploads::Read(const QString& Key) const
{
    const std::optional<TEntryStore::TValues> values = store_.Read(Key);
    if (!values)
        return std::nullopt;
    TPendingUpload entry;
    entry.Path = EntryFile(*values);
    entry.RecordID = values->value(kRecordValue);
    entry.State = values->value(kStateValue) == kUploaded ? TPendingState::Uploaded : TPendingState::RecordMade;
    entry.ContentHash = values->value(kHashValue);
    const auto size = Number(*values, kSizeValue);
    const auto modified = Number(*values, kModifiedValue);
    const auto device = Number(*values, kDeviceValue);
    const auto inode = Number(*values, kInodeValue);
    const auto changed = Number(*values, kChangedValue);
    // Damaged, it could be taken for any file: it is taken for none.
    if (entry.Path.isEmpty() || entry.RecordID.isEmpty() || !size || !modified || !device || !inode || !changed)
        return std::nullopt;
    entry.File = TFileStamp{*size, *modified, quint64(*device), quint64(*inode), *changed};
    return entry;
}

// The key comes from Entry.Path, so an entry given a new path is written beside the old one, which
// the caller must remove, as MovedHere does. Read needs the record and all five numbers written
// here.
bool TPendingUploads::Write(const TPendingUpload& Entry)
{
    const TFileStamp& file = Entry.File;
    return store_.Write(KeyOf(Entry.Path),
                        {{kEntryFileValue, WriteCommaText({Entry.Path})},
                         {kRecordValue, Entry.RecordID},
                         {kStateValue, Entry.State == TPendingState::Uploaded ? kUploaded : kRecordMade},
                         {kSizeValue, QString::number(file.Size)},
                         {kModifiedValue, QString::number(file.ModifiedNs)},
                         {kDeviceValue, QString::number(file.Device)},
                         {kInodeValue, QString::number(file.Inode)},
                         {kChangedValue, QString::number(file.ChangedNs)},
                         {kHashValue, Entry.ContentHash}});
}

std::optional<TPendingUpload> TPendingUploads::Find(const QString& Path, const TFileStamp& Stamp)
{
    TakeOverOldEntries();
    const std::optional<TFileStamp> now = StampOf(Path);
    // The caller's check no longer describes the file, so no entry is handed out for it; what is
    // kept stays untouched.
    if (!now || *now != Stamp)
        return std::nullopt;
    std::optional<TPendingUpload> entry = Read(KeyOf(Path));
    // The key is only a hash of the path, so the path stored in the entry decides whose it is.
    if (entry && entry->Path != Path)
        entry.reset();
    if (entry && entry->File != *now) {
        // Its stamps moved: only the same bytes make it the same file (touched, a share mounted
        // again), and the entry takes the new stamps so the bytes are read once.
        if (entry->File.Size == now->Size && !entry->ContentHash.isEmpty()
            && ContentHashOf(Path, *now) == entry->ContentHash) {
            entry->File = *now;
            Write(*entry);
        } else {
            qCWarning(lcImport).noquote()
                << name_
                << QStringLiteral("source: %1 is another file than the one %2; it is taken as a new file")
                       .arg(Path, entry->State == TPendingState::Uploaded
                                      ? QStringLiteral("record %1 took").arg(entry->RecordID)
                                      : QStringLiteral("record %1 was made for, which stays without it").arg(entry->RecordID));
            Forget(Path);
            entry.reset();
        }
    }
    // This is also reached after an entry was dropped above: when file B is moved over file A, A's
    // entry goes and B's is then found under B's former path.
    return entry ? entry : MovedHere(Path, *now);
}

// Goes through all the tab's entries and moves the first match to Path. The change times are not
// compared, since a rename may alter them; the hash settles the match instead.
std::optional<TPendingUpload> TPendingUploads::MovedHere(const QString& Path, const TFileStamp& Now)
{
    QString hash;
    for (const QString& key : store_.Entries(Parent())) {
        std::optional<TPendingUpload> entry = Read(key);
        // A move keeps the file's device and inode; a copy is another file.
        if (!entry || entry->File.Device != Now.Device || entry->File.Inode != Now.Inode || entry->File.Size != Now.Size
            || entry->ContentHash.isEmpty() || StampOf(entry->Path))
            continue;
        // The file is read only once a candidate has passed the cheap tests, and the hash then
        // serves later candidates too. If reading fails, the hash stays empty and cannot equal the
        // entry's, which is not empty here.
        if (hash.isEmpty())
            hash = ContentHashOf(Path, Now);
        if (hash != entry->ContentHash)
            continue;
        const QString from = entry->Path;
        entry->Path = Path;
        entry->File = Now;
        // Written under the new key before the old one is removed, so a stop in between leaves two
        // entries rather than none.
        Write(*entry);
        store_.Remove(key);
        qCInfo(lcImport).noquote() << name_
                                   << QStringLiteral("source: %1 is %2 moved; what was kept of it (record %3) follows it")
                                          .arg(Path, from, entry->RecordID);
        return entry;
    }
    return std::nullopt;
}

bool TPendingUploads::Keep(const QString& Path, const TFileStamp& Stamp, const QString& Record, TPendingState State)
{
    const std::optional<TFileStamp> now = StampOf(Path);
    if (!now || *now != Stamp) {
        qCWarning(lcImport).noquote() << name_
                                      << QStringLiteral("source: %1 changed since it was taken; record %2 is not kept for it")
                                             .arg(Path, Record);
        // Whatever was kept under this path describes the file as it was before, so it goes too.
        Forget(Path);
        return false;
    }
    TPendingUpload entry{Path, Record, State, *now, {}};
    // The bytes were read when the record was made; unchanged since, they need no second reading.
    if (const std::optional<TPendingUpload> before = Read(KeyOf(Path));
        before && before->Path == Path && before->File == *now)
        entry.ContentHash = before->ContentHash;
    // The hash can stay empty if the file changes or cannot be read. The entry is written all the
    // same, but then a mere touch makes the file count as new, and a move does not take the entry
    // along.
    if (entry.ContentHash.isEmpty())
        entry.ContentHash = ContentHashOf(Path, *now);
    if (!Write(entry))
        qCWarning(lcImport).noquote() << name_ << "source: the settings store did not keep the entry of" << Path
                                      << QStringLiteral("(record %1); it is kept until the service stops, and after a "
                                                        "restart the file may be imported again")
                                             .arg(Record);
    return true;
}

void TPendingUploads::Forget(const QString& Path)
{
    if (!store_.Remove(KeyOf(Path)))
        qCWarning(lcImport).noquote() << name_ << "source: the settings store did not drop the entry of"
                                      << Path + QStringLiteral("; it is ignored until the service stops");
}

void TPendingUploads::ForgetLongAway(std::chrono::system_clock::time_point Now)
{
    // Taken over first, so that entries in the older form are aged along with the others.
    TakeOverOldEntries();
    // The qualified name is needed: inside this class, the plain name would find the member
    // itself.
    service::ForgetLongAway(store_, Parent(), Now, kForgetAfter, Describe);
}

// Such an entry tells the file only by size and last change: it is taken over, with what tells the
// file now, only while the file is there with both; otherwise the journal says it is dropped.
void TPendingUploads::TakeOverOldEntries()
{
    if (oldEntriesTaken_)
        return;
    // Set before the loop, so one object makes a single pass, whatever becomes of the entries.
    oldEntriesTaken_ = true;
    platform::Registry& store = platform::Registry::user();
    const QString parent = Parent();
    for (const QString& name : store.valueNames(platform::RegistryRoot::CurrentUser, parent).value_or(QStringList())) {
        // The fields are path, size, last change, record and state, in that order. value() gives
        // empty text beyond the end of the list, so an entry cut short fails the comparison below
        // instead of reading out of range.
        const QStringList old = ReadCommaText(TKWRegGetValueString(platform::RegistryRoot::CurrentUser, parent, name));
        const QString path = old.value(0);
        const std::optional<TFileStamp> now = StampOf(path);
        const bool same = now && QString::number(now->Size) == old.value(1)
                          && QString::number(now->ModifiedNs) == old.value(2) && !old.value(3).isEmpty();
        if (same)
            Keep(path, *now, old.value(3),
                 old.value(4) == kUploaded ? TPendingState::Uploaded : TPendingState::RecordMade);
        else
            qCWarning(lcImport).noquote() << name_ << "source: the entry of" << path << "(record" << old.value(3)
                                          << ") kept by an earlier version is dropped: the file is no longer the one it was kept for";
        // Deleted after Keep has run, so a stop between the two leaves the old value to be taken
        // over at the next start.
        store.deleteValue(platform::RegistryRoot::CurrentUser, parent, name);
    }
}

}  // namespace service
