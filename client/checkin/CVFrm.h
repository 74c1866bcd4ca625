#pragma once

#include "RecordLogFrm.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabBar;

// The queue of events the server's synchronization service passes on to the student information
// system, with the service's state: filtered by tabs, processed, failed events requeued or
// deleted, and exported as CSV. It stays on top and lives as long as the program.
class TCVFrm : public TRecordLogFrm {
    Q_OBJECT

public:
    // The tabs of TC, in their order.
    enum Tab { TabAll, TabCompleted, TabPending, TabFailed };

    explicit TCVFrm(QWidget* Owner = nullptr);

    // Asks for the queue with the main window's connection; a delete first asks the user.
    void GetQueue(bool Process = false, bool DeleteFailed = false, const QStringList& RequeueIDs = {},
                  bool DeleteAllExceptInvalidDTFailed = false, bool DeleteRecordDeletedFailed = false);

    // The text of an operation code; empty for a code the window does not know.
    static QString OperationText(const QString& Code);

    // Brings the popup's items in line with the rows and checks.
    void UpdatePUM();

    QTabBar* TC;
    QLabel* CVStatusLbl;
    QPushButton* ProcessQueueBtn;
    QPushButton* RefreshBtn;
    QPushButton* DeleteBtn;
    QMenu* DeleteBtnPUM;
    QAction* DeleteBtnPUMDocumentDeleted;
    QAction* DeleteBtnPUMAllExceptInvalidDT;
    QAction* DeleteBtnPUMAll;
    QAction* PUMProcessQueue;
    QAction* PUMRefresh;
    QAction* PUMRequeue;
    QAction* PUMDeleteFailed;
    QAction* PUMExportCSV;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;

    void done(int result) override;

protected:
    void PlaceOnShow() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateControls();
    void CreateDeleteMenu();
    void CreatePopupItems();
    void StyleGrid();
    void CopyMainConnection();
    bool ConfirmDelete(bool DeleteAllExceptInvalidDTFailed, bool DeleteRecordDeletedFailed);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders);
    void ShowServiceState(const QStringList& Items, const QStringList& ResponseHeaders);
    void ShowEvents(const QStringList& Items);
    void TCChange();
    bool RowShownOnTab(const TreeGridRow& Row) const;
    QList<QModelIndex> RequeueRows() const;
    QString RequeueCaption() const;
    void RequeueClick();
    void DeleteFailedClick(bool DeleteAllExceptInvalidDTFailed, bool DeleteRecordDeletedFailed);
    void ExportCSVClick();
    bool SelectedRowIsFailed() const;
};

// The queue window of the run, created in the start order; nullptr before and after.
extern QPointer<TCVFrm> CVFrm;
