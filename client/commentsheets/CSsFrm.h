#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class TreeGridView;
class TSVLUS;
class TSVTP;

// The comment-sheets window ("Comment Sheets"): the sheets a search found, one row each (check
// and title, tagged with the sheet's ID), the searches that list them, and the page where a sheet
// is made. The main window shows it modeless to browse, or modally as a picker of sheets whose
// OK and second Cancel answer mrOk and mrCancel. Created at program start, kept to the end.
class TCSsFrm : public QDialog {
    Q_OBJECT

public:
    explicit TCSsFrm(QWidget* Owner = nullptr);

    QTabWidget* PC;
    QWidget* SearchTS;  // "Search"
    QWidget* EFTS;      // "Create Comment Sheet", shown only while a sheet is edited
    QPushButton* ForCommentsNotClearedBtn;
    QPushButton* AllCommentsBtn;
    TSVLUS* MDTLUS;
    QPushButton* CancelBtn;  // of the edit page
    TreeGridView* FTV;
    QPushButton* OKBtn;
    QPushButton* MainCancelBtn;
    QWidget* StatusPanel;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;

    // The window's own request component; its connection is copied from CallerTP before every
    // request, so the window talks to the server of the session that opened it.
    TSVTP* TP;
    QPointer<TSVTP> CallerTP;

    // A sheet just made elsewhere: focused once a list holding it arrives; 0 for none.
    int FirstSheet = 0;

    int CheckedCount() const;
    // The checked sheets in row order, else the focused one; empty when there is neither.
    QStringList SelectedSheets() const;

    // Browsing shows the page control and hides OK and the second Cancel; a picker shows both
    // buttons, with or without the page control.
    void ShowAsBrowser();
    void ShowAsPicker(bool PageControl);

    // The searches, each on TP: every sheet; the sheets holding any of the records; the sheets
    // with comments not cleared that are assigned to the user.
    void EnumCSs();
    void EnumCSsByRecords(const QStringList& RecordIDs);
    void ForCommentsNotClearedBtnClick();

    bool EditPageShowing() const;
    // Leaves the edit page for the search page.
    void CancelBtnClick();

private:
    void BuildSearchPage();
    void BuildEditPage();
    void Search(const QString& ActiveMsg, const QStringList& Headers, const QStringList& Params);
    void TPComplete(const QString& ResponseText);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void ShowRows(const QString& ResponseText);
    void UpdateOKBtn();
    QModelIndex FocusedSheet() const;
};

extern QPointer<TCSsFrm> CSsFrm;
