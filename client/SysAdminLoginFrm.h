#pragma once

#include "MainReplies.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TSVTP;

// What the system administration commands need of the main window.
class TSysAdminWindow {
public:
    virtual ~TSysAdminWindow() = default;

    virtual QWidget* SysAdminOwner() = 0;
    virtual QLabel* MainStatusLbl() = 0;
    virtual QProgressBar* MainStatusPB() = 0;
};

// Changes the system administrator's own login; frees itself when closed.
class TSysAdminLoginFrm : public QDialog {
    Q_OBJECT

public:
    TSysAdminLoginFrm(TSVTP& TP, TSysAdminWindow& Window);

    QLineEdit* UNTxt;
    QLineEdit* PwdTxt;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void UNTxtChange();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TSVTP& TP;
    TSysAdminWindow& Window;
};

// Administration > Modify System Administrator Login and Create New Database, and their replies.
class TSysAdminCommands {
public:
    TSysAdminCommands(TSVTP& TP, TSysAdminWindow& Window);

    void RegisterReplies(TMainReplies& Replies);

    void MenuAdministrationModifyStavlinSystemAdministratorLoginClick();
    void MenuAdministrationCreateNewDatabaseClick();

    TMainReplyEnd ModifySystemAdministratorLoginReply(const TMainReply& Reply);
    TMainReplyEnd CreateDatabaseReply(const TMainReply& Reply);

private:
    TSVTP& TP;
    TSysAdminWindow& Window;
};
