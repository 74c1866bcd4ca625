#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QProgressBar;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

// The session's check-out drawers (CheckOutTrays), one tab each, listing the documents checked out
// into the active drawer. The drawer menu of the tabs creates, renames, re-points and deletes
// drawers; the document menu opens a checked-out file and marks rows. The drawers are written
// when the window closes.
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

    int checked_ = 0;
    QAction* renameItem_ = nullptr;
    QAction* changeDirItem_ = nullptr;
    QAction* deleteItem_ = nullptr;
    QAction* openItem_ = nullptr;
    QList<QAction*> rowItems_;
};

// The drawers window of the run, created in the start order; nullptr before and after.
extern QPointer<TWorkTraysFrm> WorkTraysFrm;
