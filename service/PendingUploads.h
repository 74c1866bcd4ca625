#pragma once

#include "EntryStore.h"
#include "ServiceDecs.h"

#include <QString>

#include <chrono>
#include <optional>

namespace service {

// The SHA-256 of the bytes of the file at Path, in hex, while it is the file Stamp names and it did
// not change while it was read; "" otherwise.
QString ContentHashOf(const QString& Path, const TFileStamp& Stamp);

enum class TPendingState {
    RecordMade,  // its upload was not accepted yet: the next try uploads to the record
    Uploaded,    // the server took it and it could not be deleted: only its delete is left
};

struct TPendingUpload {
    QString Path;
    QString RecordID;
    TPendingState State = TPendingState::RecordMade;
    TFileStamp File;
    // Once any part of File moved (a share mounted again, a "touch"), only the same bytes make it
    // the same file. Size and last change alone never do: a copy keeping its times, a scanner's
    // fixed-size pages or a whole-second archive give another file both.
    QString ContentHash;
};

// What one tab keeps of the files it made a record for, or whose upload the server took, from
// then until the file is done with: a try after a crash, a kill or a lost reply uploads to the
// record made instead of making a second one, and a file the server took that could not be deleted
// is never sent again. Kept in the settings store below the tab's key, one entry a file.
//
// An entry belongs to the very file it was kept for: another file at its path is a new file, and
// the file moved to another path of the folder takes its entry along. An entry whose file is away
// stays, so a share that drops for a while costs nothing twice, and goes once its file has been
// away for kForgetAfter; the journal says both.
class TPendingUploads {
public:
    static constexpr std::chrono::hours kForgetAfter{24 * 30};

    // Those of the tab whose settings key is TabKey; Name names the tab in the journal.
    TPendingUploads(TEntryStore& Store, QString TabKey, QString Name);

    // The entry of the file now at Path, which was checked as Stamp: the one kept at that path, or
    // one kept at a path the file was moved from, which then follows it. An entry whose file is no
    // longer at its path goes, and the journal says what became of its record.
    std::optional<TPendingUpload> Find(const QString& Path, const TFileStamp& Stamp);
    // Keeps the file at Path, while it is the one checked as Stamp, as made into Record or taken
    // into it. False when another file is there now, or the store and the memory both refused.
    bool Keep(const QString& Path, const TFileStamp& Stamp, const QString& Record, TPendingState State);
    void Forget(const QString& Path);
    // Notes which entries' files are away and forgets those away for longer than kForgetAfter.
    void ForgetLongAway(std::chrono::system_clock::time_point Now);

private:
    QString Parent() const;
    QString KeyOf(const QString& Path) const;
    std::optional<TPendingUpload> Read(const QString& Key) const;
    // The entry a file moved from elsewhere in the folder left behind: the same device, inode and bytes.
    std::optional<TPendingUpload> MovedHere(const QString& Path, const TFileStamp& Now);
    bool Write(const TPendingUpload& Entry);
    // Earlier versions kept an entry as one value holding path, size, last change and record.
    void TakeOverOldEntries();

    TEntryStore& store_;
    QString tabKey_;
    QString name_;
    bool oldEntriesTaken_ = false;
};

}  // namespace service
