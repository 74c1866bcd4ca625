#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TSVTP;

// What the server answered to a merge into a Ravelbook (283).
struct TRavelbookMerge {
    bool CopyJob = false;
    int CopyJobPath = 0;  // 0: the files are downloaded; 1, 2: the server copied them itself
    QString CopyJobSize;
    QString CopyJobPathDir;
    QString SessionID;
    QStringList Files;    // to download, in the server's order
    QStringList Refused;  // names that would lead out of their folder, never used
};
TRavelbookMerge ReadRavelbookMerge(const QString& ResponseText, const QStringList& ResponseHeaders);

// The confirmation of a copy job the server copied to a network (1) or server (2) path,
// "2 documents successfully copied to Network Path '\\host\share'"; "" for any other path.
QString CopyJobCopiedText(const TRavelbookMerge& Merge);

// Tells what of a merge is not downloaded: a copy the server made itself (true: nothing is left
// to download; a path this client does not know is only logged), or the names refused.
bool TellRavelbookMerge(const TRavelbookMerge& Merge, QWidget* Owner);

// "<documents>/<title> Copy Jobs".
QString RavelbookCopyJobsFolder();
// Where a merged file goes: for a copy job the copy jobs' folder and in it the file name up to its
// first "_" ("[Unassigned MDT]" when it begins with one); otherwise
// "<documents>/<title>/Ravelbook/<host>/<database>" of the session. "" when the file's name or the
// session's host or database could lead outside that folder.
QString RavelbookDownloadFolder(bool CopyJob, const QString& FileName);

// The files of one merge, downloaded one after the other on a request component (290): each next
// file is asked for from the completion of the one before. The component's owner hands its 290
// replies to Downloaded and ends the chain with Stop when one fails or is cancelled.
class TRavelbookDownload {
public:
    explicit TRavelbookDownload(TSVTP& TP) : tp_(TP) {}

    // Asks for the first file (none when the merge named none).
    void Start(const TRavelbookMerge& Merge);
    bool Running() const { return !files_.isEmpty(); }
    QString CurrentFile() const { return files_.value(index_); }
    // A file arrived: asks for the next one; after the last it ends and gives the folder to open.
    std::optional<QString> Downloaded(const QStringList& ResponseHeaders);
    void Stop();

private:
    void RequestFile(int Index);

    TSVTP& tp_;
    QString sessionID_;
    QStringList files_;
    int index_ = 0;
    bool copyJob_ = false;
    QString folder_;
};
