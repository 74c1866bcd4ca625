#pragma once

#include "SVTKWDecs.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMenu;
class QProgressBar;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class TSVTP;

// The session's check-out drawers (CheckOutTrays), one tab each, listing the documents checked out
// into the active drawer. The drawer menu of the tabs creates, renames, re-points and deletes
// drawers; the document menu opens a checked-out file, marks rows and checks the marked documents
// (or the selected one) back in, one request after the other. The drawers are written when the
// window closes, which it does by itself once a check-in has been answered.
class TWorkTraysFrm : public QWidget {
    Q_OBJECT

public:
    // Columns of FTV.
    enum Column { ColCheck, ColDT, ColID, ColTitle, ColFilename, ColMDT, ColumnCount };

    explicit TWorkTraysFrm(QWidget* Owner = nullptr);

    QTabBar* PC;
    QTreeWidget* FTV;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    QMenu* WTPUM;
    QMenu* PUM;
    TSVTP* TP;
    // The session the requests go over; the main window's when unset.
    const TSVTP* ConnectionTP = nullptr;

    // The drawer (from 1) whose tab is active; 0 when there is none.
    int ActiveDrawer() const;
    // One tab per drawer that is not deleted, the first one active.
    void BuildDrawerTabs();
    // Lists the documents of drawer Index that are not deleted; clears the marks.
    void ShowDrawer(int Index);
    // The caption of the last column: the session's master-document-type field.
    void SetMDTColumnCaption(const QString& Caption);
    // How many rows are marked.
    int CheckedCount() const { return checked_; }

    void WTPUMCreateTrayClick();
    void WTPUMRenameTrayClick();
    void WTPUMChangeDirectoryClick();
    void WTPUMDeleteTrayClick();
    void PUMOpenDocumentClick();
    void PUMSelectAllClick();
    void PUMDeselectAllClick();
    void PUMInvertSelectionClick();
    void PUMCheckInAsReplacementClick();
    void PUMCheckInAsNewRevisionClick();
    void PUMCheckInDiscardChangesClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildMenus();
    void PrepareWTPUM();
    void PreparePUM();
    int AddDrawerTab(int Index);
    QString AskDrawerName(const QString& BoxTitle, const QString& Initial);
    QString PickFolder(const QString& Caption);
    bool ShownDrawerHasDocuments() const;
    void SetMark(QTreeWidgetItem* Row, bool Marked);
    void ToggleMark(QTreeWidgetItem* Row);
    QList<QTreeWidgetItem*> CheckInRows() const;
    QTreeWidgetItem* RowOf(int DocIndex) const;
    void StartCheckIn(TKWMethod Method);
    void Send(int DocIndex);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void DropCheckedIn(const QStringList& Reply);

    int checked_ = 0;
    QAction* renameItem_ = nullptr;
    QAction* changeDirItem_ = nullptr;
    QAction* deleteItem_ = nullptr;
    QAction* openItem_ = nullptr;
    QList<QAction*> rowItems_;
    QMenu* checkInMenu_ = nullptr;
    QAction* replacementItem_ = nullptr;
    QAction* revisionItem_ = nullptr;
    // The documents of the running check-in still to send, and what the request in flight names.
    QList<int> pending_;
    TKWMethod method_ = TKWMethod::MethodCheckInDiscard;
    int sentDrawer_ = 0;
    int sentDoc_ = 0;
};

// The drawers window of the run, created in the start order; nullptr before and after.
extern QPointer<TWorkTraysFrm> WorkTraysFrm;
