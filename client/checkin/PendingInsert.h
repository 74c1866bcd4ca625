#pragma once

#include "MainReplies.h"

#include <QString>
#include <QStringList>

#include <functional>

class TCheckInContext;
class TSVTP;

// A copy of a record that takes a local file as its document: the copy (84) goes out on the
// session's request component, and its reply starts the upload of `PendingInsertFile` to the new
// record. The main window's reply handler calls the two branches; the insert from a directory
// waits here until the file is settled.
class TPendingInsert {
public:
    enum class TOutcome { None, Running, Uploaded, Failed };

    explicit TPendingInsert(TCheckInContext& Context);

    QString PendingInsertFile;
    // Opens the check-in form for a record whose fields the server wants completed after an
    // upload (reply header "EFoCD").
    std::function<void(const QString& RecordID)> CompleteMetadata;

    void RegisterReplies(TMainReplies& Replies);

    // Copies record RecordID (shown as RecordTitle) under ParentID with Title, and uploads File
    // to the copy; Headers go with the copy. A File that cannot go is told, and nothing is sent.
    void CopyRecord(const QString& RecordID, const QString& RecordTitle, const QString& Title, const QString& ParentID,
                    const QString& File, bool DeleteAfterUpload, bool SendToRecycleBin,
                    const QStringList& Headers = {});
    // Processes events until the copy and its upload have ended, however they end: uploaded,
    // failed, or superseded by another request on the session's component (which ends the
    // chain at once, telling the user). True when uploaded.
    bool WaitUntilSettled();
    // A request of the session's component failed: nothing waits for an upload any more.
    void Forget();

    TOutcome Outcome() const { return outcome_; }

    // The main window's branches for the copy (84) and the upload (1).
    TMainReplyEnd CopyReply(const TMainReply& Reply);
    TMainReplyEnd UploadReply(const TMainReply& Reply);

private:
    void WatchForSupersession(TSVTP& TP);
    void Superseded(int SilencedMethod);

    TCheckInContext& context_;
    TOutcome outcome_ = TOutcome::None;
    TSVTP* watched_ = nullptr;
};
