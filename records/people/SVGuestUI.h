#pragma once

#include "SVRecordUI.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QTabWidget;
class TSVCC;
class TSVLUS;
class TreeGridView;

// The guest's editor: the "&General" page with the guest's name, primary master-document-type
// record, portal login and notification addresses, and the "&MDT Associations" page with the
// further records the guest may see. The pages are hidden while the window waits for its content.
class TSVGuestUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVGuestUIFrm();

    QTabWidget* PC;
    QWidget* GeneralTS;
    QWidget* MDTAssociationsTS;
    TSVLUS* PrimaryMDTAssociationMDTLUS;
    QGroupBox* LoginGB;
    QCheckBox* LoginEnabledChk;
    QLineEdit* UNTxt;
    QLineEdit* PwdTxt;
    QLineEdit* ConfirmPwdTxt;
    QLabel* AccountantsEMailLbl;
    QLineEdit* AccountantsEMailTxt;
    QPushButton* AccountantsEMailBtn;
    QCheckBox* DocDLNotifyChk;
    QLineEdit* AlternateEMailTxt;
    QPushButton* AlternateEMailBtn;
    TreeGridView* AssocFTV;
    QMenu* PUM;
    QAction* PUMAddMDTAssociation;
    QAction* PUMRemoveMDTAssociation;
    QAction* PUMSelectAll;
    QAction* PUMDeselectAll;
    QAction* PUMInvertSelection;
    QAction* PUMCustomizeColumns;
    TSVCC* CC;

    QString MDTName;

    QString GuestID() const { return guestID_; }
    QString MDTID() const { return mdtID_; }

    // The window's state for each command of the guest component, after the family's own.
    void PrepareGuestView();
    void PrepareGuestCreate(const QString& MDTIDText);
    void PrepareGuestDelete();

    void OKBtnClick() override;
    void EMailBtnClick(int Target);
    void AddMDTAssociationClick();
    void RemoveMDTAssociationClick();
    void CustomizeColumnsClick();
    void UpdatePopup();

    // Field 7 of a create or modify: the association rows' record IDs, sorted as text without
    // duplicates, or "0" without rows.
    QString AssociationIDs() const;

protected:
    bool CheckInput() override;
    bool InputComplete() const override { return true; }
    QStringList WireFields() const override;
    void LoadReply(const QStringList& Fields) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateGeneralPage();
    QWidget* CreateAssociationsPage();
    void CreatePopup();
    void SetPagesVisible(bool Visible);
    void ResetFields();
    void GuestReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void PrefillFromMDT(const QStringList& Fields);
    void LoadEMail(int Target, const QString& ResponseText);
    void CreateReplied(const QStringList& Fields);
    void DocDLNotifyChanged(bool Checked);
    bool Refuse(const QString& Message, QWidget* Focus);
    // "Creating Guest 'name' - Waiting On Reply..."
    QString SendingMsg(const char* Doing) const;
    int CheckedAssociations() const;

    QString guestID_ = QStringLiteral("0");
    QString mdtID_ = QStringLiteral("0");
};

// The initial password of a new guest: 8 characters, each from digits, capitals or small letters
// with equal chance, drawn from the system's secure generator.
QString NewGuestPassword();
