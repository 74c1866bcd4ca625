#pragma once

#include "SVFormats.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks how long documents published by e-mail stay available, to whose account they go and
// whether a new password is generated. It sends nothing: the main window reads its controls once
// "&Publish" closed it.
class TP2PostrelFrm : public QDialog {
    Q_OBJECT

public:
    explicit TP2PostrelFrm(QWidget* Owner = nullptr);

    QComboBox* DaysCB;
    QComboBox* WeeksCB;
    QComboBox* MonthsCB;
    QLabel* ExpireLbl;
    QRadioButton* MDTRB;
    QRadioButton* ThirdPartyRB;
    QLineEdit* ThirdPartyEMailTxt;
    QCheckBox* NewPwdChk;
    QPushButton* PublishBtn;
    QPushButton* CancelBtn;

    // The clock the expiry counts from.
    std::function<TDateTime()> CurrentTime = Now;

    // The expiry the label shows, without its leading "...on ".
    QString ExpiryText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateExpiryGroup();
    QWidget* CreateAccountGroup();
    void AccountTypeClick();
    void Recompute();
};

// The dialog of the run, created in the start order; nullptr before and after.
extern QPointer<TP2PostrelFrm> P2PostrelFrm;
