#pragma once

#include "SVTKWDecs.h"

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QVBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class TreeGridView;
class TSVLUS;
class TSVTP;

// The columns of the comments list; the check column comes first, the comment's fields follow in
// the order the server sends them.
namespace CommentColumn {
enum : int {
    Check = 0,
    CreatedOn,
    CreatedBy,
    Comment,
    Assignee,  // "<ID>\x01<name>"
    Status,
    ClearedBy,
    ClearedOn,
    Reference,
    Notes,
};
}

// The name part of an assignee cell ("<ID>\x01<name>"); "" when it has none.
QString AssigneeName(const QString& Cell);

// What the comments window and the comment-sheets window are both made of.
namespace commentwindows {

// The edit page's "Create/Modify" (hint "(Shift-Enter)", which Shift+Enter on the page presses) and
// "&Cancel", in a row appended to Column.
struct EditButtons {
    QPushButton* CreateModify;
    QPushButton* Cancel;
};
EditButtons AddEditButtons(QWidget* Page, QVBoxLayout* Column);

// A named item appended to the popup.
QAction* AddMenuItem(QMenu* Menu, const char* Name, const char* Caption, const std::function<void()>& Click);
// "&Select All", "D&eselect All" and "&Invert Selection" on the list's checks.
struct SelectionItems {
    QAction* SelectAll;
    QAction* DeselectAll;
    QAction* InvertSelection;
};
SelectionItems AddSelectionItems(QMenu* Menu, TreeGridView* List);

// The window's own request component: no transfer window, no hourglass, the window's status
// panel, "Idle..." between requests.
void ReportInPanel(TSVTP& TP, QLabel* Label, QProgressBar* PB);
// Sends on TP, whose connection is first copied from Caller, the session's component.
void SendAs(const QPointer<TSVTP>& Caller, TSVTP& TP, const QString& ActiveMsg, TKWMethod Method,
            const QStringList& Params);

}  // namespace commentwindows

// The comments window ("Comments"): the comments of one comment sheet, one row each tagged with
// the comment's ID, and the page where a comment is written or changed. The comment-sheets window
// opens it on a sheet; it creates (193), modifies (194) and clears (195) comments and exports them
// to a mail or a CSV file. Created at program start, kept to the end.
class TCommentsFrm : public QDialog {
    Q_OBJECT

public:
    explicit TCommentsFrm(QWidget* Owner = nullptr);

    QTabWidget* PC;
    QWidget* EFTS;  // "Create Comment" or "Modify Comment"
    QPlainTextEdit* CommentMemo;
    TSVLUS* AssigneeLUS;
    QPlainTextEdit* ReferenceMemo;
    QPlainTextEdit* NotesMemo;
    QPushButton* CreateModifyBtn;
    QPushButton* CancelBtn;
    TreeGridView* FTV;
    QMenu* PUM;
    QAction* PUMClearComment;
    QAction* PUMCreateComment;
    QAction* PUMModifyComment;
    QAction* PUMExportComment;
    QAction* PUMExportCommentToEmail;
    QAction* PUMExportCommentToCSV;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;

    // The window's own request component; its connection is copied from CallerTP before every
    // request, so it talks to the server of the session that opened the sheet.
    TSVTP* TP;
    QPointer<TSVTP> CallerTP;

    QString CSID;  // the comment sheet shown
    // The sheet was just made for a record: the editor opens once the next reply has come.
    bool CreateAfterLoading = false;

    int CheckedCount() const;
    bool Editing() const;

    void EnumComments();
    // Sets the menu's items for the focused comment and the checked count.
    void PUMPopup();
    void PUMCreateCommentClick();
    void PUMModifyCommentClick();
    void PUMClearCommentClick();
    void PUMExportCommentToEmailClick();
    void PUMExportCommentToCSVClick();
    void CreateModifyBtnClick();
    void CancelBtnClick();

    // What an export writes: the captions of the shown columns after the check column in display
    // order, and per exported row (the checked ones while any is, else all) their texts.
    QStringList ExportCaptions() const;
    QList<QStringList> ExportRows() const;

private:
    void BuildEditPage();
    void BuildMenu();
    void ShowEditor(const QString& Button, const QString& Tab);
    void Send(const QString& ActiveMsg, TKWMethod Method, const QStringList& Params);
    void TPComplete(const QString& ResponseText);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void AddComment(const QStringList& Fields);
    QModelIndex FocusedComment() const;
    QList<int> ExportedColumns() const;

    int userScroll_ = 0;  // where the user last scrolled the columns to
};

extern QPointer<TCommentsFrm> CommentsFrm;
