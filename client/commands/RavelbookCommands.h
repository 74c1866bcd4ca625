#pragma once

#include "MainReplies.h"
#include "RavelbookDownload.h"

#include <QString>
#include <QStringList>

class QMenu;
class TMainContext;
class TResultsPopup;

// Merging the documents of the chosen records into a Ravelbook from the results popup: one item
// per Ravelbook of the session under "Merge to Ravelbook..." or "Copy Job...", and "Categories" in
// each to pick one by category. The server merges; its reply either says it inserted or copied
// the merged files itself, or names them for the client to download one after the other on TP
// into a folder under the user's documents, which opens at the end (the file itself when only one).
class TRavelbookCommands {
public:
    TRavelbookCommands(TMainContext& Context, TResultsPopup& Popup);

    // Replaces the Ravelbook items: rows are comma text of [ID, name, copy-job flag]; each submenu
    // keeps its "Categories" item and separator.
    void RebuildRavelbookMenus(const QStringList& Rows);

    void PUMRavelbookSubmenuClick2(qint64 RavelbookID);
    void PUMRavelbookCatClick(bool CopyJobs);

    // The checked rows with a document, in display order; without any, the focused row.
    QStringList MergedRecordIDs() const;

    TMainReplyEnd MergeReply(const TMainReply& Reply);
    TMainReplyEnd DownloadReply(const TMainReply& Reply);

    // A chain of downloads runs on TP; another command on TP ends it first.
    bool Running() const;
    void EndForOtherCommand();

private:
    void StartDownloads(TRavelbookMerge Merge);
    void EndDownloads();

    TMainContext& Context;
    QMenu* mergeMenu_;
    QMenu* copyJobMenu_;
    TRavelbookDownload download_;
    // The only file of a chain of one, opened itself at the end.
    QString onlyFile_;
};

// The merged files in case-insensitive alphabetical order, each name once.
QStringList SortedRavelbookFiles(const QStringList& Files);
// "3 merged PDFs were successfully compiled" for the AutoInsert_Size header.
QString AutoInsertText(const QString& Size);
