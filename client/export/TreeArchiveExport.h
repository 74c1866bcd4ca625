#pragma once

#include "MainReplies.h"
#include "SVTKWDecs.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

class TDocumentRetrieval;
class TMainContext;

// One document of the export by tree: the record, the folders it goes into below "Document Tree"
// (each one plain folder name) and its plain file name.
struct TTreeArchiveItem {
    int ID = 0;
    QStringList Folders;
    QString FileName;
};

// The reply to 326 read whole before anything is fetched: the server's count of documents, the
// items to fetch in reply order, and the lines refused because their record is no number or their
// folder or file name would not be one plain name here (".." and absolute names included).
struct TTreeArchiveReply {
    int DocCount = 0;
    QList<TTreeArchiveItem> Items;
    QStringList Refused;
};
TTreeArchiveReply ReadTreeArchiveReply(const QStringList& Lines, const QStringList& Headers);

// "<DownloadFolder><folders>/<file>", or "<name>_<ID><ext>" in that folder when the file exists.
QString TreeArchiveTarget(const QString& DownloadFolder, const TTreeArchiveItem& Item);

// "...Documents by Tree (Archive)": the server arranges the documents of the document rule into a
// tree of folders (326), and each is fetched (327) into "<chosen folder>/Document Tree/" on TP,
// one after another, as a download loop.
class TTreeArchiveExport {
public:
    TTreeArchiveExport(TMainContext& Context, TDocumentRetrieval& Retrieval);
    ~TTreeArchiveExport();
    TTreeArchiveExport(const TTreeArchiveExport&) = delete;
    TTreeArchiveExport& operator=(const TTreeArchiveExport&) = delete;

    QString DownloadFolder;  // "<chosen folder>/Document Tree/"
    int ArchiveDocCount = 0;
    int ArchiveIndex = 0;
    QList<TTreeArchiveItem> ArchiveItems;

    void PUMExport2TreeClick();
    TMainReplyEnd ExportByTreeReply(const TMainReply& Reply);
    TMainReplyEnd DocumentArrived(const TMainReply& Reply);

    bool Running() const { return running_; }

private:
    void Fetch();
    void DocumentFailed(int ID);
    void EndForOtherCommand();
    void Superseded(int SilencedMethod);
    void End();
    void TellExported();

    TMainContext& Context;
    TDocumentRetrieval& Retrieval;
    bool running_ = false;
    QStringList refused_;
    TSVUI savedUI_;
    QMetaObject::Connection superseded_;
};
