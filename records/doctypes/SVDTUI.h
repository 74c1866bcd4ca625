#pragma once

#include "SVRecordUI.h"

#include <QStringList>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TSVCheckList;
class TSVDCs;
class TSVIcons;
class TSVLUS;
class TSVList;
class TSVPLs;
class TSVSCs;
class TSVSLs;
class TSVUDFs;
class TreeGridView;

// The document type editor: its general settings, its fields, the entry and search forms built
// from them (with the server's data-entry-form tabs), the parts a document's file name is built
// from and, in the Tutorvale edition, the CampusVue default statuses. A create sends nothing
// until OK; a view fills every page and turns into a modify.
class TSVDTUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVDTUIFrm();
    ~TSVDTUIFrm() override;

    QString ClassificationID;  // empty until a create names one; "0" is the top level
    QStringList RenamePartIDs;
    QStringList RenameModFlags;

    QTabWidget* PC;
    QWidget* GeneralTS;
    QWidget* UDFsTS;
    QWidget* EntryFormTS;
    QWidget* SearchFormTS;
    QWidget* DocRenameTS;
    QWidget* CampusVueTS;

    // General
    QLineEdit* CodeTxt;
    QLabel* IconImg;  // its "tag" property is the icon ID
    QPushButton* IconBtn;
    QCheckBox* TempChk;
    QCheckBox* ActiveChk;
    QGroupBox* DocsGB;
    QLabel* CubbetLbl;
    QLineEdit* CubbetTxt;  // tags ("tag" property): the cubbet, the location and the level
    QPushButton* CubbetBtn;
    QCheckBox* PEFoIDChk;
    QCheckBox* C2PDFChk;
    QCheckBox* C2PDF_OIChk;
    QGroupBox* DefaultsGB;
    TSVLUS* ContainerLUS;
    QLineEdit* PLTxt;
    QPushButton* PLBtn;
    QLineEdit* SLTxt;
    QPushButton* SLBtn;
    TSVLUS* RSLUS;
    TSVLUS* DocLUS;
    QCheckBox* DocChk;
    TSVLUS* AuditLogUDFLUS;
    QLineEdit* Default_Doc_StatusTxt;
    QGroupBox* FlagsGB;
    QGroupBox* SGGB;
    QCheckBox* SGInheritanceChk;
    QCheckBox* MDTSGIChk;

    // The check lists of the pages.
    TSVCheckList* SCsList;
    TSVCheckList* SGList;
    TSVCheckList* UDFsList;
    TSVCheckList* EFList;
    TSVCheckList* SFList;
    TSVCheckList* DEFTabsList;
    TreeGridView* SCsFTV;
    TreeGridView* SGFTV;
    TreeGridView* UDFsFTV;
    TreeGridView* EFFTV;
    TreeGridView* SFFTV;
    TreeGridView* DEFTabsFTV;
    QAction* DEFTabsPUMCreate;
    QAction* DEFTabsPUMModify;
    QAction* DEFTabsPUMDelete;
    QWidget* EFSBtn;  // its two buttons are named "Up" and "Down"
    QWidget* SFSBtn;

    // Document Rename
    TreeGridView* TS5FTV1;
    TreeGridView* TS5FTV2;
    QPushButton* TS5AddBtn;
    QPushButton* TS5RemoveBtn;
    QWidget* TS5UD;
    QCheckBox* DocRenameOnRecModifyChk;

    // CampusVue
    QGroupBox* CV_DefaultStatus_GB;
    TSVLUS* CV_DefaultStatus_Primary_UDFLUS;
    TSVLUS* CV_DefaultStatus_BatchMode_UDFLUS;
    QCheckBox* CV_DefaultStatus_BatchMode_SyncAsNewChk;
    TSVLUS* CV_DefaultStatus_UploadMode_UDFLUS;
    QCheckBox* CV_DefaultStatus_UploadMode_SyncAsNewChk;
    QRadioButton* CV_DefaultStatus_CVDoc_Mode1_RB;
    TSVLUS* CV_DefaultStatus_CVDoc_UDFLUS;
    QRadioButton* CV_DefaultStatus_CVDoc_Mode2_RB;
    QCheckBox* CV_ReplicateDocFilesChk;

    TSVTP* IconTP;  // icon downloads
    // The tab requests and the CampusVue field travel on components of their own: on the
    // record's, they would silently stop a save or a view still running, or each other.
    TSVTP* TabsTP;
    TSVTP* CVTP;
    TSVSCs* SCs;
    TSVSLs* SLs;
    TSVPLs* PLs;
    TSVDCs* DCs;
    TSVIcons* Icons;
    TSVUDFs* UDFs;
    TSVUDFs* MDTUDFs;

    // The component's preparations of the pages for a new type and for a view.
    void PrepareNewType();
    void PrepareViewPages();

    int ActiveEntryCount() const;
    int ActiveSearchCount() const;
    // The tag of the first tab row whose trimmed name is Name exactly; 0 when none.
    int TabIDByName(const QString& Name) const;
    QStringList CreateList() const;
    QStringList ModifyList() const;

    void OKBtnClick() override;
    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    bool InputComplete() const override;
    void LoadReply(const QStringList& Fields) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* CreateGeneralTab();
    QGroupBox* CreateDocumentsBox(QWidget* Parent);
    QGroupBox* CreateDefaultsBox(QWidget* Parent);
    QGroupBox* CreateSecurityBoxes(QWidget* Parent, QGroupBox*& Groups);
    QWidget* CreateUDFsTab();
    QWidget* CreateEntryFormTab();
    QWidget* CreateSearchFormTab();
    QWidget* CreateDocRenameTab();
    QWidget* CreateCampusVueTab();
    void CreateTabCommands();
    TSVLUS* NewLookup(QWidget* Parent, const char* Name, const QString& Caption);
    QPushButton* NewPickButton(QWidget* Parent, const char* Name);
    QString PickerKey(const QString& ComponentName) const;

    void RecordComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    bool NeedsUpload() const;
    void UploadDefaultDocument(const QString& TypeID);
    void UploadComplete();

    QString CheckInput(QWidget*& Page, QWidget*& Focus);
    QStringList TypeValues() const;  // the values both lists share, keyed by their create position
    QString FormRows(const TreeGridView* Grid, bool WithTab) const;

    void ShowIcon(int IconID);
    void IconDownloaded(int IconID);
    void IconBtnClick();
    void PickInto(TSVList& Picker, QLineEdit* Edit, int TagCell);
    void AddSecurityFlags();
    void AddPeople();
    void AddUDFs();
    void RemovingUDF(const QModelIndex& Row);
    void UDFsRemoved();
    void SGInheritanceChkClick();
    void ShowRenamePageByDocChk();
    void MDTUDFsComplete();

    void RequestTabs();
    void SendSideRequest(TSVTP& On, TKWMethod Method, const QStringList& Params, const QString& ActiveMsg);
    void TabsComplete(const QString& ResponseText);
    void CreateTabClick();
    void ModifyTabClick();
    void DeleteTabClick();
    void RenameTabCells(const QString& From, const QString& To);
    void UpdateTabCommands();
    void EditTabCell(const QModelIndex& Index);
    void SetCampusVueField(int FieldID);

    void FillRenamePage();
    void WriteBackRename();
    void MoveRenamePart(TreeGridView* From, TreeGridView* To, bool Selected);
    QString RenamePartName(qint64 ID) const;
    QString FieldName(qint64 ID, bool NewType) const;
    void FillSystemRows();

    bool uploading_ = false;
    bool mdtFieldsLoaded_ = false;
    bool campusVueEdition_ = false;
    int renamePageIndex_ = -1;
    int campusVuePageIndex_ = -1;
};
