#pragma once

#include "SVTKWDecs.h"

#include <QDialog>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class TreeGridView;
class TSVLUS;
class TSVTP;

// The comment-sheets window ("Comment Sheets"): the sheets a search found, one row each (check
// and title, tagged with the sheet's ID), the searches that list them (192 with a "Filter:"
// header), the page where a sheet is made or changed (189, 190), deleting sheets (191), the
// comments of a sheet and its linked records in the main window. The main window shows it
// modeless to browse, or modally as a picker of sheets whose OK and second Cancel answer mrOk and
// mrCancel. Created at program start, kept to the end.
class TCSsFrm : public QDialog {
    Q_OBJECT

public:
    explicit TCSsFrm(QWidget* Owner = nullptr);

    QTabWidget* PC;
    QWidget* SearchTS;  // "Search"
    QWidget* EFTS;      // "Create Comment Sheet", shown only while a sheet is edited
    QLineEdit* ByTitleTxt;
    QPushButton* ByTitleBtn;
    TSVLUS* ForCommentsNotClearedLUS;
    QPushButton* ForCommentsNotClearedBtn;
    QPushButton* LinkedRecordsBtn;
    QPushButton* ForOpenCommentsBtn;
    QPushButton* AllCommentsBtn;
    TSVLUS* MDTLUS;
    QLineEdit* DescriptionTxt;
    QPushButton* CreateModifyBtn;
    QPushButton* CancelBtn;  // of the edit page
    TreeGridView* FTV;
    QMenu* PUM;
    QAction* PUMViewComments;
    QAction* PUMCreateCommentSheet;
    QAction* PUMModifyCommentSheet;
    QAction* PUMDeleteCommentSheet;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QPushButton* OKBtn;
    QPushButton* MainCancelBtn;
    QWidget* StatusPanel;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;

    // The window's own request component; its connection is copied from CallerTP before every
    // request, so the window talks to the server of the session that opened it.
    TSVTP* TP;
    QPointer<TSVTP> CallerTP;

    // A sheet just made elsewhere: focused once a list holding it arrives, its comments opened
    // with the comment editor; 0 for none.
    int FirstSheet = 0;

    // The main window lists the records linked to the sheet with this ID.
    std::function<void(const QString& SheetID)> OnRetrieveLinkedRecords;

    int CheckedCount() const;
    // The checked sheets in row order, else the focused one; empty when there is neither.
    QStringList SelectedSheets() const;

    // Browsing shows the page control and hides OK and the second Cancel; a picker shows both
    // buttons, with or without the page control.
    void ShowAsBrowser();
    void ShowAsPicker(bool PageControl);

    // The searches, each on TP: every sheet; the sheets holding any of the records; by title;
    // the sheets with comments not cleared for the chosen assignee, else for the user; the sheets
    // with open comments.
    void EnumCSs();
    void EnumCSsByRecords(const QStringList& RecordIDs);
    void ByTitleBtnClick();
    void ForCommentsNotClearedBtnClick();
    void ForOpenCommentsBtnClick();
    void LinkedRecordsBtnClick();

    // Sets the menu's items for the focused sheet and the checked count.
    void PUMPopup();
    void PUMViewCommentsClick();
    void PUMCreateCommentSheetClick();
    void PUMModifyCommentSheetClick();
    void PUMDeleteCommentSheetClick();
    void CreateModifyBtnClick();

    bool EditPageShowing() const;
    // Leaves the edit page for the search page.
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildSearchPage();
    void BuildEditPage();
    void BuildMenu();
    void ShowEditPage(const QString& Button, const QString& Tab);
    void Send(const QString& ActiveMsg, TKWMethod Method, const QStringList& Params);
    void Search(const QString& ActiveMsg, const QStringList& Headers, const QStringList& Params);
    void TPComplete(const QString& ResponseText);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void ShowRows(const QString& ResponseText);
    void OpenWaitingSheet();
    void SheetCreated(const QString& ResponseText);
    void SheetModified(const QString& ResponseText);
    void SheetsDeleted(const QString& ResponseText);
    void UpdateOKBtn();
    QModelIndex FocusedSheet() const;
    QString FocusedTitle() const;
};

extern QPointer<TCSsFrm> CSsFrm;
