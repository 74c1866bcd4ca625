#pragma once

#include "MainReplies.h"

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class TMainContext;
class TMainSearch;
class TSVTP;

// The document commands of the results popup and its drop menu: a document inserted into a
// record, replaced, revised, renamed, deleted, given text contents, or checked in as a new record;
// the move of a document to another record (Shift and drag); the physical location of records;
// the revisions window. All of them send on the session's request component, and their replies
// change the rows they name.
class TDocumentCommands : public QObject {
public:
    TDocumentCommands(TMainContext& Context, TMainSearch& Search);
    ~TDocumentCommands() override;

    // Each item of the popup by its object name; Sender is the item that was clicked.
    void PUMCreateDocumentClick(const QString& Sender);
    void PUMModifyDocumentAsNewClick();
    void PUMInsertFromFileClick(const QString& Sender);
    void PUMInsertFromDirectoryClick();
    void PUMInsertfromFileInheritMetadataofRecordClick();
    void PUMInsertFileFromCBClick();
    void PUMModifyDocumentAsReplacementClick();
    void PUMRevisionsAddClick();
    void PUMRevisionsHistoryClick();
    void CheckOriginalDraftTBtnClick();
    void PUMDocumentContentsModifyClick();
    void PUMDocumentContentsDeleteClick();
    void PUMDeleteDocumentClick();
    void PUMModifyPhysicalLocationClick();
    void PUMRenameDocumentToClick();
    void PUMRenameDocumentToOriginalFilenameClick();
    // A press with Shift on a record row with a document starts moving that document; the
    // results tree ends the gesture where the button is released.
    void FTVMouseDown(const QPoint& Position, Qt::KeyboardModifiers Modifiers);

    TMainReplyEnd ModifyDocumentReply(const TMainReply& Reply);
    TMainReplyEnd DeleteDocumentReply(const TMainReply& Reply);
    TMainReplyEnd RevisionReply(const TMainReply& Reply);
    TMainReplyEnd ModifyRecordPLReply(const TMainReply& Reply);
    TMainReplyEnd RenameDocumentReply(const TMainReply& Reply);
    TMainReplyEnd MoveDocumentAndMetadataReply(const TMainReply& Reply);

    // Hands a new revision's file to the portal record PortalID; the file is this unit's private
    // copy, which the receiver owns from then on.
    std::function<void(const QString& PortalID, const QString& File)> ForwardRevisionToPortal;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QModelIndex CommandRow() const;
    QModelIndex SelectedRow() const;
    QModelIndex RowOf(const QString& ID) const;
    qint64 TargetTag() const;
    QString Cell(const QModelIndex& Row, int Column) const;
    // Records a command acts on: the checked record rows (with a document when WithDocument),
    // else the selected row.
    QStringList RecordIDs(bool WithDocument) const;
    int ItemTag(const QString& Item) const;
    QAction* Item(const QString& Item) const;
    // The dropped file when the command came from the drop menu, else the one the user picks.
    QString CommandFile(bool Textual) const;
    // The record row and the file of an upload; false when either is missing.
    bool UploadTarget(bool Textual, QModelIndex& Record, QString& File) const;
    struct TUpload {
        TKWMethod Method;
        QString MethodText;
        QString ActiveMsg;
        bool DeleteAsPreferred = true;
        bool Hourglass = true;
        QStringList ExtraHeaders = {};
    };
    void Upload(const QModelIndex& Record, const QString& File, const TUpload& How);
    void Send(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg, const QStringList& Params,
              const QStringList& Headers = {});
    void OpenRevisions(bool AutoView);
    // A private copy of a revision's file, for the portal after the upload may have deleted it.
    QString KeepRevisionCopy(const QString& File);
    void DropRevisionCopy();

    TMainContext& Context;
    TMainSearch& Search;
    QString revisionCopy_;
};
