#pragma once

#include "RecordLogFrm.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

class QAction;
class QModelIndex;
class TSVTP;

// The earlier versions of one record's document. Besides listing them it downloads and opens any
// of them, deletes them, lets a user with the revision management right put them in another order
// (Shift and drag) and commits that order, and opens the revision properties dialog.
class TRevisionsFrm : public TRecordLogFrm {
    Q_OBJECT

public:
    // Columns of FTV; the unique tag of a row is its revision ID.
    enum Column { ColID, ColDate, ColRevision, ColPerson, ColFilename, ColNotes, ColRefDate };

    explicit TRevisionsFrm(QWidget* Owner = nullptr);

    // Rows were moved and the new order is not committed yet.
    bool Reordered = false;

    QAction* PUMViewDocument;
    QAction* PUMModifyProps;
    QAction* PUMDeleteRevision;

    // Asks for the revisions of RecordID with the caller's connection, which the window's later
    // requests and downloads keep using. With AutoView the first revision is viewed as soon as the
    // list arrives, and the window closes once its download has ended.
    void GetRevisions(const TSVTP& CallerTP, bool AutoView = false);

    // CloseAfterwards: the window was opened to view this revision only.
    void PUMViewDocumentClick(bool CloseAfterwards = false);
    void PUMDeleteRevisionClick();
    void PUMModifyPropsClick();
    // Closes the window, or commits the order first when rows were moved.
    void OKBtnClick();

    // The drop of a dragged row on another: the row just below swaps with it, any other target
    // gets it directly above. A drop on nothing, on itself or on a row dated "0" changes nothing.
    void DropRow(const QModelIndex& Dragged, const QModelIndex& Target);

    // Where the file of a revision is downloaded to, inside the client's private working folder;
    // "" when no such place can be had.
    QString RevisionFileName(const QString& RevisionID, const QString& FileName) const;

    // The server accepted new properties for a revision: its row shows them.
    void ShowRevisionProperties(qint64 RevisionID, const QString& Notes, const QString& RefDate);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateMenuItems();
    void UpdateMenuItems();
    void SetReordered(bool Value);
    QModelIndex SelectedRow() const;
    QString SelectedCell(int Column) const;
    void SendRequest(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg,
                     const QStringList& Headers, const QStringList& Params);
    void RequestComplete(const QString& Reply);
    void ShowRevisions(const QString& Reply);
    void RemoveDeletedRow(const QString& Reply);
    void CommitOrder();
    bool MayManageRevisions() const;
    bool StartDrag();
    void EndDrag(const QPoint& Where);
    void ReplaceRows(const QList<TreeGridRow>& Rows, qint64 SelectTag);

    QPointer<const TSVTP> callerTP_;
    bool autoView_ = false;
    QPersistentModelIndex draggedRow_;
};

// The revisions window of the run, created in the start order; nullptr before and after.
extern QPointer<TRevisionsFrm> RevisionsFrm;
