#pragma once

#include "ExportFolder.h"
#include "SVTKWShellIcons.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class TSVBool;
class TSVDTP;
class TSVInt;
class TSVTxt;
struct TreeGridRow;
class TreeGridView;

namespace viewer {

class TCSFFrm;
class TImageFrameFrm;

// The viewer's window: the export's records in the results tree, the search panel built from the
// exported columns, and the commands that view and mail the records' documents.
class TMainFrm : public QMainWindow {
    Q_OBJECT

public:
    // The export folder is read at the window's first resize.
    explicit TMainFrm(const QString& ExportFolder, QWidget* Parent = nullptr);
    ~TMainFrm() override;

    const TExportData& Export() const { return Data; }
    bool Loaded() const { return Loaded_; }

    // The customiser the link opens, and the tool forms handed to the image frame at load.
    QPointer<TCSFFrm> CSFFrm;
    QList<QWidget*> ToolForms;

    // The loader: the export folder, the tree's columns and rows, the search panel. Once.
    void FormResize();
    void BuildSearchForm();
    // Kind: a user-defined field format (0 to 3) or -2 Title, -7 Record Created, -11 Document
    // Filename. Top moves on by 40 whether or not a field was made. A text or number field offers
    // the column's values as its pick list.
    void AddSearchField(int& Top, const QString& Caption, int Kind, const TExportValues& Values, int ID);
    void SearchBtnClick();
    void CustomizeSearchFormLblClick();

    // The results tree's commands.
    int CheckedCount() const;
    void PUMPopup();
    void PUMViewDocumentClick();
    void PUMEMailClick();
    // "Record #<id>" and a line per filled cell: the hint a button release shows over a row.
    QString RowHint(int Row) const;

    // The exported column each search field's ID stands for.
    QList<int> SlotList;

    TreeGridView* FTV = nullptr;
    QWidget* SearchPanel = nullptr;
    QScrollArea* SBox = nullptr;
    QLabel* CustomizeSearchFormLbl = nullptr;
    QPushButton* SearchBtn = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QLabel* StatusLbl = nullptr;
    QProgressBar* StatusPB = nullptr;
    TImageFrameFrm* ImageFrame = nullptr;
    QMenu* PUM = nullptr;
    QAction* PUMViewDocument = nullptr;
    QAction* PUMEMail = nullptr;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildTree();
    void BuildSearchPanel();
    void BuildPopupMenu();
    void ReportProblems();
    void FillTree(const QList<int>& RowNumbers);
    void AddTreeRow(int Row);
    void PrepareRow(TreeGridRow& Row);
    void UpdateImages();
    void ShowProgress(int Done, int Total);
    void ClearSearchFields();
    QList<int> SearchedRows(bool& Filtered) const;
    QString SelectedFileName() const;
    // Names the record's document to the user when it is a link or lies outside "Docs"; true then.
    bool DocumentRefused(qint64 RecordID, const QString& Path);
    void ShowRowHint(const QPoint& Position);
    void ClearRowHint();

    TExportData Data;
    QString Folder;
    bool Resized = false;
    bool Loaded_ = false;
    QWidget* SBoxContents = nullptr;
    QList<TSVTxt*> TxtFields;
    QList<TSVInt*> IntFields;
    QList<TSVDTP*> DTPFields;
    QList<TSVBool*> BoolFields;
    int ProgressPercent = -1;
    int ShellImagesShown = -1;
    TKWFileTypeIcons FileTypeIcons;
    bool HintShown = false;
    QPoint HintOrigin;
};

}  // namespace viewer
