#pragma once

#include "SVPersonRights.h"
#include "SVRecordUI.h"

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QTabWidget;
class TreeGridView;
class TSVCheckList;
class TSVSCs;
class TSVSLs;

// The person's editor: seven tabs of names, security, login, associations, hidden
// classifications, layout settings and saved searches, sent as one positional field list.
class TSVPersonUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVPersonUIFrm();

    QTabWidget* PC;
    QLineEdit* FirstNameTxt;
    QLineEdit* LastNameTxt;
    QLineEdit* TitleTxt;
    QCheckBox* EmployeeChk;
    QLineEdit* EmployeeIDTxt;
    QLineEdit* EMailTxt;
    QComboBox* SLCB;
    QComboBox* RoleCB;
    std::array<QCheckBox*, PersonRightCount> RightChks{};  // wire order
    QCheckBox* LoginEnabledChk;
    QLineEdit* UNTxt;
    QLineEdit* PwdTxt;
    QLineEdit* ConfirmPwdTxt;
    QCheckBox* Pwd_ExpChk;
    QCheckBox* PortalLoginChk;
    QLineEdit* PortalUNTxt;
    QLineEdit* PortalPwdTxt;
    QCheckBox* LO_DFChk;
    QCheckBox* LO_DF_IDTLChk;
    TSVSLs* SLs;
    TSVSCs* SCs;
    TSVCheckList* SCsList;
    TSVCheckList* AssocList;
    TSVCheckList* HCList;
    TSVCheckList* SSList;

    void PreparePersonView();
    void PreparePersonCreate(const QString& ParentIDText);

    // The person's fields in wire order: positions 0 to 47, and the parent at 48 on a create.
    QStringList PersonFields() const;
    // "Last, First", or whichever of the two is there.
    QString DisplayName() const;

    void RoleCBChange();
    void OKBtnClick() override;

    void done(int result) override;

protected:
    bool InputComplete() const override { return true; }
    void LoadReply(const QStringList& Fields) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateGeneralTab();
    QWidget* CreateSecurityTab();
    QGroupBox* CreatePermissionsBox(QWidget* Parent);
    QWidget* CreateLoginTab();
    QWidget* CreateSettingsTab();
    TSVCheckList* NewCheckList(QWidget* Parent, const char* GridName, const char* ChooserName, const char* Thing);
    QWidget* CreateListTab(TSVCheckList*& List, const char* GridName, const char* ChooserName, const char* Thing);

    void EmployeeChkClick();
    void LoginEnabledChkClick();
    void PortalLoginChkClick();
    void ApplyPasswordExpiration(const QString& Date);
    // A failed check names its fault and the control to focus; the empty text when all pass.
    QString CheckPerson(QWidget*& Fault);
    void SendPerson();
    void TS2Show(int Index);
    void RequestSLs();
    void SLsComplete();
    QString ChosenLevel() const;

    void AddSCs();
    void AddPeople();
    void AddClassifications();

    QString parentIDText_;
    QString keptLevel_;
    QStringList levels_;  // the Level behind each security-level item after "[None]"
    bool presetConnection_;
};
