#pragma once

#include "SVTKWDecs.h"

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabBar;
class TMainContext;
class TResultsTypeIcons;
class TSVCC;
class TSVTP;
class TreeGridView;
struct TreeGridRow;

// The session's check-out drawers (CheckOutTrays), one tab each, listing the documents checked out
// into the active drawer. The drawer menu of the tabs creates, renames, re-points and deletes
// drawers; the document menu opens a checked-out file, marks rows and checks the marked documents
// (or the selected one) back in, one request after the other. The drawers are written when the
// window closes, which it does by itself once a check-in has been answered. Its placement and
// columns are kept under "Software\Tolvaine\<title>\WorkTraysFrm".
class TWorkTraysFrm : public QWidget {
    Q_OBJECT

public:
    // Columns of FTV.
    enum Column { ColCheck, ColDT, ColID, ColTitle, ColFilename, ColMDT, ColumnCount };

    explicit TWorkTraysFrm(QWidget* Owner = nullptr);

    QTabBar* PC;
    TreeGridView* FTV;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    QMenu* WTPUM;
    QMenu* PUM;
    TSVCC* CC;
    TSVTP* TP;
    // The main window: its session, shell icons and preferences. Set when the window is made.
    TMainContext* Context = nullptr;
    // The session the requests go over; the main window's when unset.
    TSVTP* ConnectionTP = nullptr;

    // Set by the main window at login: the document types' icons it keeps (a type the list lacks
    // is asked for over this window's status outputs), and where a new revision of a document
    // published to the portal goes (the portal record's ID and a private copy of the file, which
    // the receiver deletes once it is sent).
    TResultsTypeIcons* TypeIcons = nullptr;
    std::function<void(const QString& PortalID, const QString& File)> ForwardRevisionToPortal;

    // The drawer (from 1) whose tab is active; 0 when there is none.
    int ActiveDrawer() const;
    // One tab per drawer that is not deleted, the first one active.
    void BuildDrawerTabs();
    // Lists the documents of drawer Index that are not deleted; clears the marks.
    void ShowDrawer(int Index);
    // The caption of the last column: the session's master-document-type field.
    void SetMDTColumnCaption(const QString& Caption);
    // How many rows are marked.
    int CheckedCount() const;
    // The images of the list again: the check mark, the main window's file icons and the document
    // types' icons as they are now.
    void SyncImages();
    // "Software\Tolvaine\<application title>\WorkTraysFrm".
    QString SettingsKey() const;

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
    void PUMCustomizeColumnsClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateList();
    void BuildMenus();
    void PrepareWTPUM();
    void PreparePUM();
    int AddDrawerTab(int Index);
    QString AskDrawerName(const QString& BoxTitle, const QString& Initial);
    QString PickFolder(const QString& Caption);
    bool ShownDrawerHasDocuments() const;
    QModelIndex SelectedRow() const;
    QString Filename(const QModelIndex& Row) const;
    int CellImage(const TreeGridRow& Row, int Column);
    TSVTP* Session() const;
    // The user's preference: files deleted after a check-in go to the trash.
    bool RecycleDeletedFiles() const;
    QList<int> CheckInDocs() const;
    void StartCheckIn(TKWMethod Method);
    void Send(int DocIndex);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    // Whether the reply names the drawer and document just sent; a reply that does not is logged.
    bool NamesSentDocument(const QStringList& Reply) const;
    void DropCheckedIn();
    void EndCheckInBatch();
    // A private copy of the sent document's file for its portal record; "" when none could be made.
    QString KeepPortalCopy() const;
    void SendRevisionToPortal(const QString& PortalID, const QString& Copy);

    QAction* renameItem_ = nullptr;
    QAction* changeDirItem_ = nullptr;
    QAction* deleteItem_ = nullptr;
    QAction* openItem_ = nullptr;
    QList<QAction*> rowItems_;
    QMenu* checkInMenu_ = nullptr;
    QAction* replacementItem_ = nullptr;
    QAction* revisionItem_ = nullptr;
    int typeIconsAt_ = 0;
    // The documents of the running check-in still to send, and what the request in flight names.
    QList<int> pending_;
    TKWMethod method_ = TKWMethod::MethodCheckInDiscard;
    int sentDrawer_ = 0;
    int sentDoc_ = 0;
};

// The drawers window of the run, created in the start order; nullptr before and after.
extern QPointer<TWorkTraysFrm> WorkTraysFrm;
