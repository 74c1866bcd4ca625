#pragma once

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

// What the worker saw of a queued file when the folder scan queued it: a file that changed since
// is still being written.
struct TFileStamp {
    qint64 Size = -1;
    qint64 ModifiedNs = 0;

    bool operator==(const TFileStamp&) const = default;
};
// Size and last change of a regular file; nothing for anything else.
std::optional<TFileStamp> StampOf(const QString& Path);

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
    // A record made for a file whose upload then failed: the next try only uploads.
    QHash<QString, QString> PendingUploads;
    // The last reason each file was left in place, so that a reason is logged once per failure.
    QHash<QString, QString> LastFailure;
};

}  // namespace service
