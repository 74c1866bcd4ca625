#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QWidget;
class TSVTP;

// The export window: a folder, a title and the estimate of the space an export of all data
// takes; the documents-by-tree export (ByTree) uses it for its folder only. One lives for the
// program's run, so its folder and title survive between exports.
class TExportFrm : public QDialog {
public:
    explicit TExportFrm(QWidget* Owner = nullptr);

    bool ByTree = false;

    QTreeView* STV;  // folders only
    // The chosen folder's path, under the tree: what Generate uses, so a tree that moved under a
    // click cannot send an export elsewhere unseen.
    QLineEdit* FolderTxt;
    QLineEdit* TitleTxt;
    QPushButton* EstimateRequiredDiskSpaceBtn;
    QLabel* EstimateRequiredDiskSpaceLbl;
    QPushButton* GenerateBtn;
    QPushButton* CancelBtn;
    QWidget* StatusPanel = nullptr;
    QLabel* StatusLbl = nullptr;
    QProgressBar* StatusPB = nullptr;
    TSVTP* TP;

    // The estimate's request: the main request component to copy the connection of, and the
    // record IDs whose documents the export would fetch. Set by the export before showing.
    TSVTP* MainTP = nullptr;
    std::function<QStringList()> DocumentIDs;
    // What an export copies besides the documents (the viewer), in bytes.
    std::function<qint64()> CopiedSize;

    // The folder chosen in the tree, as FolderTxt shows it; "" without one.
    QString SelectedFolder() const;
    void SelectFolder(const QString& Folder);

    void FormShow();
    void STVChange();
    void TitleTxtChange();
    void EstimateRequiredDiskSpaceBtnClick();
    void TPComplete(const QString& ResponseText);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QFileSystemModel* folders_;
};
extern QPointer<TExportFrm> ExportFrm;

// The estimate label's text for Bytes: the size text, then the exact number grouped.
QString EstimateText(qint64 Bytes);
