#pragma once

#include "SVMDT.h"
#include "SVRecordUI.h"
#include "SVSpinButton.h"
#include "SVTKWText.h"

#include <QStringList>

#include <exception>
#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TreeGridView;
class TSVCC;
class TSVIcons;
class TSVLUS;
class TSVTxt;
class TSVUDFs;

// A reply of one of the requests a tab of the editor sends on the editor's TP.
using TSVMDTReplyBranch = std::function<void(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)>;

// The number of items the view reply carries and of lines the modify sends.
inline constexpr int kMDTReplyItems = 64;
inline constexpr int kMDTModifyLines = 66;

// The master document type editor: the General tab (names, feature fields, security group
// inheritance, paths, password expiration, the hidden KDX group), the assigned fields and the
// entry and search forms' field lists, CampusVue, FTP and Web Methods, read from one view reply
// and sent back as one list of 66 lines. The Record Workflow and Ravelbook tabs are pages of their
// own, which plug into RWFTS and RavelbookTS and take the replies of their requests through
// WorkflowReply and RavelbookReply.
class TSVMDTUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVMDTUIFrm();
    ~TSVMDTUIFrm() override;

    QTabWidget* PC;
    QWidget* GeneralTS;
    QWidget* UDFsTS;
    QWidget* EFTS;
    QWidget* SFTS;
    QWidget* RWFTS;        // "&Record Workflow": filled by the workflow page
    QWidget* RavelbookTS;  // "&Ravelbook": filled by the Ravelbook page
    QWidget* CVTS;
    QWidget* FTPTS;
    QWidget* WMTS;

    // General
    QScrollArea* GeneralSB;
    QLabel* IconImg;
    QPushButton* IconBtn;
    QCheckBox* CRCChk;
    QCheckBox* Rev_EFChk;
    QCheckBox* SS_SSsChk;
    TSVLUS* DisplayUDFLUS;
    TSVLUS* DisplayUDF2LUS;
    TSVLUS* UniqueMDTUDFLUS;
    TSVLUS* CODMDTUDFLUS;
    QLineEdit* CODPathTxt;
    QPushButton* CODPathBtn;
    TSVLUS* SourceDocsMDTUDF;
    TSVLUS* SGMDTUDFLUS;
    TSVLUS* DAMDTUDFLUS;
    TSVLUS* ModRec_UDFLUS;
    TSVLUS* QCSMDTUDFLUS;
    TSVLUS* QCSUDFLUS;
    TSVLUS* QFUFlagLUS;
    QLineEdit* ModRec_SF_Display_NameTxt;
    QCheckBox* SGIEnabledChk;
    QCheckBox* SGIACDChk;
    TSVLUS* SGIMOLUS;
    TSVLUS* SGIMDTUDFLUS;
    TSVLUS* SGIModMDTUDFLUS;
    TSVLUS* DRecDTLUS;
    TSVLUS* PostrelEMailMDTUDFLUS;
    TSVLUS* RWFTriggerMDTUDLUS;
    QLineEdit* Export2ArchivePathTxt;
    QPushButton* Export2ArchivePathBtn;
    TSVLUS* Export2ArchiveUDF1;
    TSVLUS* Export2ArchiveUDF2;
    QCheckBox* Pwd_ExpChk;
    QLineEdit* Pwd_Exp_InLE;
    QLabel* Pwd_Exp_OnLbl;
    QGroupBox* KDXGB;  // never shown; its values go back as they came
    QCheckBox* KDXEnabledChk;
    TSVLUS* KDXDBLUS;
    TSVTxt* KDXNameTxt;
    TSVTxt* KDXNumberTxt;
    TSVTxt* KDXGroupTxt;
    TSVTxt* KDXFYETxt;
    TSVTxt* KDXEntityTxt;

    // User-Defined Fields, Entry Form, Search Form
    TreeGridView* UDFsFTV;
    TreeGridView* EFFTV;
    TreeGridView* SFFTV;
    TSVSpinButton EFSBtn;
    TSVSpinButton SFSBtn;
    QMenu* UDFsPUM;
    QAction* UDFsPUMAdd;
    QAction* UDFsPUMRemove;
    QAction* UDFsPUMCustomizeColumns;
    QMenu* EFPUM;
    QMenu* SFPUM;

    // CampusVue
    TSVLUS* CV_DocStatus_UDFLUS;
    TSVLUS* CV_HSI_UDFLUS;
    TSVLUS* CV_PSI_UDFLUS;
    TSVLUS* CV_DateRecv_UDFLUS;
    TSVLUS* CV_StudentName_UDFLUS;
    QCheckBox* DSTChk;
    QCheckBox* CV_DS_Chk;
    TSVLUS* CV_DocStatus_RestrictTo_ValLUS;

    // FTP
    QCheckBox* T2FTPChk;
    QLineEdit* T2FTP_NameLE;
    QLineEdit* T2FTP_HostLE;
    QLineEdit* T2FTP_UNLE;
    QLineEdit* T2FTP_PwdLE;
    QLineEdit* T2FTP_PortLE;
    QCheckBox* T2FTP_PassiveChk;
    QPushButton* T2FTP_TestBtn;

    // Web Methods
    QCheckBox* WM_LOChk;
    TreeGridView* WMFTV;
    TSVSpinButton WMSBtn;
    QLineEdit* WM_FFLE;
    QPushButton* WM_FFBtn;
    QLineEdit* WM_FSLE;
    QCheckBox* WM_Col_BordersChk;
    QCheckBox* WM_Row_BordersChk;
    QFrame* WM_Row__Alt_BG_ColorPnl;
    QFrame* WM_Col_Header_BG_ColorPnl;
    QCheckBox* WM_BCChk;
    QMenu* WMPUM;
    QAction* WMPUMAdd;
    QAction* WMPUMRemove;

    TSVTP* IconTP;
    TSVUDFs* UDFs;
    TSVIcons* Icons;
    TSVCC* CC;

    QString IconID = QStringLiteral("0");  // the icon IconImg shows
    QString SavedMDTName;
    bool PwdExpWasEnabled = false;
    bool AssignedUDFsModified = false;

    TSVMDTFolderPick PickFolder;
    // The replies of the Record Workflow tab's requests (135 to 141, 259) and of the Ravelbook
    // tab's (293, 316 to 318). Unset: the reply is logged and dropped.
    TSVMDTReplyBranch WorkflowReply;
    TSVMDTReplyBranch RavelbookReply;

    // Reply items 62 and 63 of the definition last loaded: the Ravelbook categories as rows
    // [ID, name] and the Ravelbooks as rows [ID, name, description, category].
    const QString& RavelbookCategoryRows() const { return ravelbookCategoryRows_; }
    const QString& RavelbookRows() const { return ravelbookRows_; }
    // The CampusVue document status field, "0" when there is none: the Ravelbook window's status
    // lookup set.
    QString CVDocStatusFieldID() const;

    // The 66 lines OK sends.
    QStringList MDTFields() const;
    // The colours of the two panels of the Web Methods tab.
    TColor PanelColor(const QFrame* Panel) const;
    void SetPanelColor(QFrame* Panel, TColor Color);

    // Controls' own behaviour, reachable for the keys and tests.
    void SGIEnabledChkClick();
    void KDXEnabledChkClick();
    void Pwd_ExpChkClick();
    void UpdateRestrictToStatus();
    void UpdateUDFsPopup();
    void UpdateWMPopup();
    void AddUDFs();
    void RemoveUDFs();
    void AddWMFields();
    void RemoveWMField();
    void CustomizeColumns();
    void IconBtnClick();
    void PickPath(bool CheckOutDrawer);
    void ChooseFont();
    void ChoosePanelColor(QFrame* Panel);
    void T2FTP_TestBtnClick();
    // Normalises the FTP host and port in their boxes, as OK and the test do.
    void NormaliseFTP();

    void setVisible(bool visible) override;
    void done(int result) override;

Q_SIGNALS:
    // A definition was loaded into the window: the pages of other tabs refill themselves.
    void DefinitionLoaded();

protected:
    bool TakeReply(const QString& ResponseText, const QStringList& ResponseHeaders, int ID) override;
    // Runs every check and shows the last that fails.
    bool CheckInput() override;
    QStringList WireFields() const override { return MDTFields(); }
    // "Pwd_Exp_NowEnabled" and "AssignedUDFsModified".
    QStringList ModifyHeaders() const override;
    void LoadReply(const QStringList& Fields) override;
    void LoadReplyText(const QString& ResponseText) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct Fault {
        QString Message;
        QWidget* Place = nullptr;
        QWidget* Focus = nullptr;
    };

    QWidget* CreateGeneralTab();
    QWidget* CreateFieldsTab(TreeGridView*& List, const char* Name, TSVSpinButton* Spin, const char* SpinName);
    QWidget* CreateUDFsTab();
    QWidget* CreateCampusVueTab();
    QWidget* CreateFTPTab();
    QWidget* CreateWebMethodsTab();
    void CreateMenus();
    TSVLUS* NewLookup(QWidget* Parent, const char* Name, const char* Caption, TKWSVLUSStyle Style,
                      TKWUDFType Type = TKWUDFType::UDFType_All);
    QCheckBox* NewCheck(QWidget* Parent, const char* Name, const char* Caption);

    // Every failing check in order; the last is the one shown.
    QList<Fault> CheckMDT();
    void FinishModify(const QStringList& Fields);
    void ShowReplyFault(const std::exception& Error);
    void UpdateSession() const;
    void LoadFieldLists(const QStringList& Fields);
    void ShowIcon(const QString& IconID);
    void DownloadIcon(const QString& IconID);
    void IconTPComplete(int ID);
    void LoadIconFile(const QString& IconID);
    void AppendAssignedField(qint64 Tag, const QStringList& Cells);
    void ShowNextExpiration();

    QString ravelbookCategoryRows_;
    QString ravelbookRows_;
    QString nextExpiration_;  // the date the label shows, as shown
    TColor rowAltColor_ = 0;
    TColor colHeaderColor_ = 0;
};
