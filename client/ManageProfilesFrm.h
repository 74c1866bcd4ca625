#pragma once

#include "SVTKWProfiles.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The server text a profile keeps: trimmed, without "http://" or "https://", ending in "/".
QString NormaliseProfileServer(const QString& Server);

// Edits the saved connection profiles and the proxy they share. Nothing reaches the store until
// OK, and then only the complete entries.
class TManageProfilesFrm : public QDialog {
    Q_OBJECT

public:
    explicit TManageProfilesFrm(QWidget* Parent = nullptr);

    QListWidget* ProfileLB;
    QLineEdit* ServerTxt;
    QLineEdit* DBTxt;
    QLineEdit* UNTxt;
    QCheckBox* SSLChk;
    QPushButton* AddNewBtn;
    QPushButton* DeleteBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLineEdit* ProxyServerTxt;
    QSpinBox* PortEdit;
    QLineEdit* ProxyUNTxt;
    QLineEdit* ProxyPwdTxt;
    QCheckBox* ProxyBAChk;

    // The working copy; an entry is kept on OK only while Valid.
    QList<TKWProfileItem> WorkItems;

    void ProfileLBClick();
    void AddNewBtnClick();
    void DeleteBtnClick();
    void ServerTxtChange();
    void DBTxtChange();
    void UNTxtChange();
    void SSLChkClick();
    void OKBtnClick();
    void CancelBtnClick();
    void ValidateItem();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void FormShow();
    TKWProfileItem* SelectedItem();
    bool SelectedIsDeleted() const;
    void ShowFields(const TKWProfileItem& Item, bool Editable);
    void EnableListing(bool Enabled);
    bool TakeProxy();
    void KeepValidItems();

    bool loading_ = false;
};
