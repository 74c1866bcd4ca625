#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QFileSystemModel;
class QGroupBox;
class QPushButton;
class QTreeView;
class TCheckInContext;
class TCheckInFrm;
class TPendingInsert;

// Checks in many files of one folder at once: each selected file through the check-in form (one
// form and one entry for all of them when asked), or as a copy of the focused record carrying
// the file.
class TInsertDirectoryFrm : public QDialog {
    Q_OBJECT

public:
    explicit TInsertDirectoryFrm(QWidget* Owner = nullptr);
    ~TInsertDirectoryFrm() override;

    // Set by the opener.
    TCheckInContext* Context = nullptr;
    TPendingInsert* Insert = nullptr;

    // Shows the inherit option for the focused record row, as the main window's command does.
    void OfferInheritFrom(const QString& RecordID);
    // Makes Path the tree's current folder and shows its files in the list, all selected once they
    // are read. The window opens at the folder of the last insert, or else at the user's home.
    void SetFolder(const QString& Path);
    void InsertBtnClick();

    QTreeView* DirTree;
    QTreeView* FileList;
    QGroupBox* FiltersGB;
    QCheckBox* DocumentFilenamesAsTitleChk;
    QCheckBox* SameDocumentTypeChk;
    QCheckBox* SameMetadataChk;
    QCheckBox* InheritMetadataChk;
    QPushButton* InsertBtn;

    // Called with every check-in form just before it shows (tests drive the form from here).
    std::function<void(TCheckInFrm& Form)> BeforeCheckIn;

private:
    void ApplyOptionRules();
    static QString StartFolder();
    void KeepLastFolder();
    void ShowFiles(const QString& Path);
    void SelectAllFiles();
    void UpdateInsertBtn();
    QStringList SelectedPaths() const;
    // How a file's check-in through the form ended: no record made, a record without its
    // document (the upload failed, then the user gave up), or the whole check-in.
    enum class TCheckInEnd { NoRecord, RecordOnly, Inserted };
    TCheckInEnd CheckInOne(const QString& Path, int Handled);
    static QString InsertRefusal(const QString& Path);
    void InsertFiles(const QStringList& Paths);
    bool CopyOne(const QString& Path);

    QFileSystemModel* dirs_;
    QFileSystemModel* files_;
    QString folder_;
    std::unique_ptr<TCheckInFrm> keptForm_;
};

// The window of the run, created in the start order; nullptr before and after.
extern QPointer<TInsertDirectoryFrm> InsertDirectoryFrm;
