#pragma once

#include "MainReplies.h"

#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>

class TDocumentRetrieval;
class TMainContext;

// The log of an archive export in the local archive folder: one line per downloaded item.
extern const QString ArchiveLogFileName;
// "<root>Export Documents by MDT (Archive).txt", a separator put between when the root ends in none.
QString ArchiveLogPath(const QString& Root);
// "<record ID>_<revision>" for a revision (a revision number and a flag that is not "0"), else
// "<record ID>".
QString ArchiveLogLine(const QString& ID, const QString& Revision, const QString& Flag);

// Where an archive item's file goes: the server names a target folder and a file name, which
// become a path only when the folder lies under the archive's root (compared by its folder names,
// "/" and "\" alike) and each name below the root and the file name are plain names. CanonicalRoot
// is the root as it stands on disk. "" when the item is refused. Nothing is created.
QString ArchiveTarget(const QString& Root, const QString& CanonicalRoot, const QString& Folder,
                      const QString& FileName);

// "...Documents by MDT (Archive)": the server gathers the documents of the selected rows by their
// master document type (287). Unless the session is hosted, the server writes the archive itself
// and names its folder; a hosted session downloads each document (288) or revision (325) into the
// local archive folder the server names ("Root"), one after another on TP, and logs each one in the
// archive's log file, so that a later export fetches only what is not logged yet.
class TArchiveExport {
public:
    TArchiveExport(TMainContext& Context, TDocumentRetrieval& Retrieval);
    ~TArchiveExport();
    TArchiveExport(const TArchiveExport&) = delete;
    TArchiveExport& operator=(const TArchiveExport&) = delete;

    // The items of the latest hosted export, one per reply line, and where it stands; kept from
    // one archive export to the next.
    QStringList ArchiveIDs;
    QStringList ArchiveFolders;
    QStringList ArchiveFileNames;
    QStringList ArchiveRevisions;
    QStringList ArchiveRevisionFlags;
    QStringList ArchiveLog;  // the lines of the log file
    int ArchiveIndex = 0;
    QString ArchiveRoot;  // the local archive folder, as the server names it
    int ArchiveDocCount = 0;
    int ArchiveRevCount = 0;
    QString ArchiveLastID = QStringLiteral("0");
    QString ArchiveLastRevision = QStringLiteral("0");

    // Downloads are running on TP.
    bool Running() const { return running_; }

    void PUMExport2ArchiveClick();
    TMainReplyEnd Export2ArchiveReply(const TMainReply& Reply);
    TMainReplyEnd ArchiveItemArrived(const TMainReply& Reply);
    // A command about to send on TP: a running export stops, and the user is told.
    void EndForOtherCommand();

private:
    void ServerWroteArchive(const TMainReply& Reply);
    void DownloadIntoRoot(const TMainReply& Reply);
    bool LoadLog(const QString& LogFile);
    bool IsLogged(int Index) const;
    QString PreparedTarget(int Index);
    // Fetches the first item from Index on that is neither logged nor refused; ends the export
    // when none is left.
    void FetchFrom(int Index);
    void Fetch(int Index, const QString& Target);
    bool AppendToLog(const QString& Line);
    void ItemFailed(int ID);
    void Superseded(int SilencedMethod);
    enum class TEnd { Completed, Failed, Cancelled, Interrupted };
    void End(TEnd How, bool RestoreTP = true);
    QString InterruptedText() const;
    void TellCompleted();

    TMainContext& Context;
    TDocumentRetrieval& Retrieval;
    bool running_ = false;
    bool hostedSent_ = false;
    QString canonicalRoot_;
    QSet<QString> logged_;  // ArchiveLog as a set, for the look-ups
    int fetched_ = 0;       // items downloaded by this run
    int refused_ = 0;       // items whose names cannot be files under the root
    int currentID_ = 0;
    TSVUI savedUI_;  // TP's transfer window and status outputs before the downloads
    TOnCancelledEvent savedCancelled_;
    QMetaObject::Connection superseded_;
};
