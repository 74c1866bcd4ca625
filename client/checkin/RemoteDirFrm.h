#pragma once

#include "SVTKWDecs.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QModelIndex;
class TSVTP;
class TreeGridView;

// Picks a folder on the server's computer: its drives, their folders read as they are opened,
// and new folders made there. Server paths stay as the server writes them ("C:\Data").
class TRemoteDirFrm : public QDialog {
    Q_OBJECT

public:
    explicit TRemoteDirFrm(QWidget* Owner = nullptr);
    ~TRemoteDirFrm() override;

    QLabel* PathLbl;
    QLineEdit* PathTxt;
    TreeGridView* TV;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QWidget* StatusPanel;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    QMenu* PUM;
    QAction* PUMCreateFolder;
    TSVTP* TP;

    // What Cancel, Escape and closing the window end the picker with: mrCancel aborts the running
    // request; mrIgnore only hides the window, and the request goes on.
    int CancelResult = mrCancel;

    // The server path of a row: "C:" for a drive, "C:\Data\Scans" for a folder.
    QString RowPath(const QModelIndex& Row) const;
    void CreateFolder(const QModelIndex& Row, const QString& Name);

    void reject() override;
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void Request(int Method, const QString& MethodText, const QString& ActiveText, int ID, const QStringList& Params);
    void EnumServerDrives();
    void Expand(const QModelIndex& Row);
    void SelectRow(const QModelIndex& Row);
    void PUMCreateFolderClick();
    void Popup(const QPoint& GlobalPosition);
    void TPComplete(const QString& ResponseText, int ID);
    void DrivesReply(const QString& ResponseText);
    void SubDirsReply(const QString& ResponseText, int ID);
    void CreateFolderReply(const QString& ResponseText, int ID);
    QModelIndex AddFolderRow(const QModelIndex& Parent, const QString& Name, bool HasFolders);

    qint64 nextTag_ = 1;
};

// The picker of the run, created in the start order; nullptr before and after.
extern QPointer<TRemoteDirFrm> RemoteDirFrm;
