#pragma once

#include "SVEditorForm.h"
#include "SVUDFUI.h"

#include <QHash>
#include <QPointer>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabBar;
class TSVCC;
class TSVDTP;
class TSVLUS;
class TSVUDFLUSItemUIFrm;
class TreeGridView;

// What opened the editor: a new set, an existing one (viewed, then modified), the items of a set
// offered for picking, or a delete.
enum class TSVUDFLUSState { Create, Modify, Picker, Delete };

// A tab of the set as the pages show it.
struct TSVUDFLUSPage {
    int TabID = 0;
    QString Mode;  // "0" unrestricted, "1" allow, "2" deny
};

// The lookup-set editor. In the create state every item change stays in the grid until OK sends
// the whole set; once the set exists every change to items, tabs and security is a request of its
// own, answered while the editor stays open.
class TSVUDFLUSUIFrm : public TSVEditorForm {
    Q_OBJECT

public:
    TSVUDFLUSUIFrm();
    ~TSVUDFLUSUIFrm() override;

    QGroupBox* GB;
    QLabel* NameLbl;
    QLineEdit* NameTxt;
    QLabel* TabLbl;
    QComboBox* TabCB;
    QCheckBox* RequiredChk;
    QCheckBox* SimplifiedDropdownStyleChk;
    QCheckBox* RWF_TChk;
    QTabBar* PC;
    TreeGridView* FTV;
    QLabel* DefaultLbl;
    QLineEdit* DefaultTxt;
    TSVDRIGroup* DRIGB;
    QGroupBox* TriggerGB;
    QLabel* TriggerLbl;
    QWidget* TriggerPanel;
    QPushButton* GlyphBtn;
    QPushButton* OKBtn;
    QGroupBox* SecurityGB;
    QGroupBox* ModeGB;
    QRadioButton* UnrestrictedRB;
    QRadioButton* AllowRB;
    QRadioButton* DenyRB;
    QPushButton* UpdateBtn;
    TreeGridView* AssocFTV;

    QMenu* PUM;
    QAction* PUMCreateLookupItem;
    QAction* PUMModifyLookupItem;
    QAction* PUMDeleteLookupItem;
    QAction* PUMSetAsDefault;
    QMenu* PUMMoveToTab;
    QMenu* PUMCopyToTab;
    QAction* PUMImportLookupItems;
    QMenu* PUMAssignTrigger;
    QAction* PUMAssignTriggerForLookupSetUDF;
    QAction* PUMAssignTriggerForDateUDF;
    QAction* PUMRemoveTrigger;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    QMenu* PCPUM;
    QAction* PCPUMCreateTab;
    QAction* PCPUMRenameTab;
    QAction* PCPUMSetasDefault;
    QAction* PCPUMDeleteTab;
    QMenu* AssocPUM;
    QAction* AssocPUMAddPeople;
    QAction* AssocPUMAddGuest;
    QAction* AssocPUMRemovePeople;
    QAction* AssocPUMSelectAll;
    QAction* AssocPUMDeselectAll;
    QAction* AssocPUMInvertSelection;
    QAction* AssocPUMCustomizeColumns;
    TSVCC* CC;
    TSVCC* AssocCC;

    TSVUDFLUSState State() const { return state_; }
    QString IDText() const { return idText_; }
    int DefaultTabID() const { return defaultTabID_; }
    bool IsCVField() const { return isCVField_; }
    QString TriggerLUI() const { return triggerLUI_; }
    QString TriggerUDF() const { return triggerUDF_; }
    QString TriggerUDFName() const { return triggerUDFName_; }
    QString TriggerVal() const { return triggerVal_; }
    int CheckedCount() const;
    int AssocCheckedCount() const;
    // The tab ID and mode of each page; page 0 holds the items on no tab.
    TSVUDFLUSPage Page(int Index) const;
    // Whether the page of that tab is drawn as the default tab's.
    bool IsHighlighted(int Index) const;

    // The states the component's commands put the editor in, before they show it.
    void PrepareView(TSVUDFLUSState State);
    void PrepareCreate();
    void PrepareDelete();
    void SetIDText(const QString& IDText) { idText_ = IDText; }

    // Item commands.
    void UpdateItemPopup();
    void PUMCreateLookupItemClick();
    void PUMModifyLookupItemClick();
    void PUMDeleteLookupItemClick();
    void PUMSetAsDefaultClick();
    void PUMImportLookupItemsClick();
    void PUMAssignTriggerForLookupSetUDFClick();
    void PUMAssignTriggerForDateUDFClick();
    void PUMRemoveTriggerClick();
    void MoveToTab(int TabID);
    void CopyToTab(int TabID);

    // Tab commands.
    void UpdateTabPopup();
    void PCPUMCreateTabClick();
    void PCPUMRenameTabClick();
    void PCPUMSetasDefaultClick();
    void PCPUMDeleteTabClick();
    void TabCBCloseUp();

    // Security commands.
    void UpdateAssocPopup();
    void AssocPUMAddPeopleClick();
    void AssocPUMAddGuestClick();
    void AssocPUMRemovePeopleClick();
    void UpdateBtnClick();

    void OKBtnClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TriggerKind { LookupSet, Date };

    void CreateSetControls();
    void CreateItemGrid();
    void CreateSecurityControls();
    void CreateItemPopup();
    void CreateTabPopup();
    void CreateAssocPopup();
    // A person or unit has its ID as tag, a guest minus its ID; a tag already listed is not added twice.
    void AddAssocRow(qint64 Tag, const QString& Name);
    void LayOut();
    bool ItemsUseRequests() const;
    bool OutsidePicker() const { return state_ != TSVUDFLUSState::Picker; }
    void Send(TKWMethod Method, const QStringList& Params, const QStringList& Headers, const QString& ActiveMsg);
    void UpdateOKEnabled();

    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void TPCancelled(int ID);
    void SetComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void LoadLookupSet(const QStringList& Fields, int ID, bool IsCVField);
    void LoadSettings(const QStringList& Fields);
    void LoadItems(const QStringList& Fields);
    void BuildTabs(const QString& TabRows);
    void ShowSecurity(const QString& SecurityRows);
    void ShowDefaultPage();
    void RebuildTabMenus();

    // Items.
    struct ItemInput {
        QString Name;
        QString Alias;
    };
    std::optional<ItemInput> AskItem(const QString& Name, const QString& Alias);
    QString FocusedItemName() const;
    void ItemCreated(const QStringList& Fields, int ID);
    void ItemModified(const QStringList& Fields);
    void RemoveItemRows(const QStringList& IDs);
    void UncheckItemRows(const QStringList& IDs);
    QList<qint64> CheckedItemTags() const;
    QStringList ImportLines(bool& Stopped);
    void ImportFinished(const QStringList& IDs);
    void ShowImportedBox(int Count);
    void SetTopMost(bool TopMost);
    void ShowBox(const QString& Text, int Icon);
    bool Ask(const QString& Question, bool TopMost);
    void SendItemTabMove(TKWMethod Method, int TabID, const QString& Verb);
    bool TreeKeyPress(QKeyEvent* Event);
    void TypeAhead(int Key);

    // Triggers.
    bool PickTriggerField(int Format, const QString& ExistingUDFs);
    void PlaceTrigger(TriggerKind Kind);
    void FreeTriggerControls();
    void UpdateTriggerLbl(TriggerKind Kind);
    void TriggerDTPValueChange();
    void TriggerLUSValueChange();

    // Tabs.
    int ActiveTabID() const;
    void AddPage(int TabID, const QString& Caption, const QString& Mode);
    void TSShow(int Index);
    void HighlightDefaultPage();
    void PCMouseUp(const QPoint& Where);
    void TabCreated(const QStringList& Fields, int ID);
    void TabRenamed(const QStringList& Fields);
    void TabDeleted();
    void DefaultTabSet(const QString& ResponseText);

    TSVUDFLUSState state_ = TSVUDFLUSState::Create;
    QString idText_;
    int defaultTabID_ = 0;
    QString triggerLUI_;
    QString triggerUDF_;
    QString triggerUDFName_;
    QString triggerVal_;
    bool isCVField_ = false;
    bool simplifiedDropdown_ = false;
    bool firstLoad_ = true;
    bool firstPageRequests_ = false;
    int importCount_ = 0;
    QString importFileName_;
    QStringList tabIDs_;
    QString pickedTabID_;
    QHash<int, QString> pageModes_;
    QPointer<TSVUDFLUSItemUIFrm> itemDialog_;
    QPointer<TSVDTP> triggerDTP_;
    QPointer<TSVLUS> triggerLUS_;
};
