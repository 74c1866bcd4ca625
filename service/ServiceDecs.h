#pragma once

#include <QFile>
#include <QHash>
#include <optional>
#include <QString>
#include <QStringList>

namespace service {

// Fixed text of the product: the login window's and folder picker's captions and the login's user
// agent. The program file's name, not this, names the settings and the windows.
inline const QString kProductName = QStringLiteral("Hopperly Enterprise");
// The status text of every status panel while no request runs.
inline const QString kIdleText = QStringLiteral("Idle...");
// How a request's status text ends while it waits on the server.
inline const QString kWaitingOnReply = QStringLiteral(" - Waiting on Reply...");

// What the worker saw of a queued file when the folder scan queued it: a file that changed since
// is still being written, and one of another device or inode is another file put in its place.
// The status change moves with every write, rename or replacement and cannot be set back, as the
// last change can ("touch -r", a copy that keeps its times): while all five are unchanged, it is
// the same file, unchanged.
struct TFileStamp {
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 ChangedNs = 0;

    bool operator==(const TFileStamp&) const = default;
};
// Size, last change and identity of a regular file (a link's target); nothing for anything else.
std::optional<TFileStamp> StampOf(const QString& Path);
// Whether Path may be taken from Folder: it must be a regular file lying below Folder once links
// are resolved. Stamp is what it was at this check (nothing unless Inside); whatever reads or
// uploads it later makes sure it still is that file (OpenCheckedFile, TSVTP::UploadIdentity), so
// a file swapped for a link meanwhile is never read through the link.
enum class TFileCheck { Inside, Missing, Outside };
TFileCheck CheckFileInFolder(const QString& Path, const QString& Folder, std::optional<TFileStamp>& Stamp);
// Opens File (its name set) for reading as platform::openRegularFile does (a regular file only, no
// link followed, no pipe waited on) while it is the file Stamp names (device and inode; any
// regular file without a Stamp); why it could not, with File closed, or "" when it is open.
QString OpenCheckedFile(QFile& File, const std::optional<TFileStamp>& Stamp);
// Copies the file From, while it is the one Stamp names, to To, which must not exist yet; false,
// with no To left, when it is another file or the copy failed.
bool CopyCheckedFile(const QString& From, const std::optional<TFileStamp>& Stamp, const QString& To);

// The state of one import source: its flags, the slots of the file being worked and its queue.
struct Hopperly_Vars {
    bool Busy = false;
    bool Waiting = false;
    bool Succeeded = false;
    QString ErrorText;
    QString FilePath;
    QString SFName;
    QString SFID;
    QString SGName;
    QString SGID;
    QString DTName;
    QString DTID;
    QString DocStatusUDFID;
    QString RecordID;
    QString MDTID;
    QString CVID;
    QString LUIName;
    QString UserName;
    QString Password;
    QString ClassPath;
    // Full paths, each at most once (compared exactly: "A.pdf" and "a.pdf" are two files here).
    QStringList FileQueue;
    QStringList WatchedFolders;
    QString RecLookupValue;
    int SyncMethod = 0;
    QStringList RWFIDs;
    int RWFID = 0;
    QString RWFName;
    QString Delimiter;
    QString ISIRLUS1Value;
    QString ISIRLUS2Value;
    QString ISIRUDFValue;
    bool Electronic = false;
    bool ServerUnavailable = false;
    // What became of the file, when a source dealt with it otherwise than by importing it whole
    // ("set aside as ..."); "" for a plain import.
    QString Outcome;

    // Each queued path as the scan saw it.
    QHash<QString, TFileStamp> ScanStamps;
    // The file in FilePath as it was checked when the worker took it; nothing before.
    std::optional<TFileStamp> FileStamp;
    // The record made for that very file by an earlier try whose upload was not accepted (kept in
    // the settings store, so a restart finds it too): the next try only uploads. "" for none.
    QString PendingRecordID;
    // The last reason each file was left in place, so that a reason is logged once per failure.
    QHash<QString, QString> LastFailure;
    // The names below the watched folder that the scan cannot take, with the reason each was said
    // for: a name is said once while it stays, and again only when it comes back or its reason changes.
    QHash<QString, QString> PassedOver;
};

}  // namespace service
