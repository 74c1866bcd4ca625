#pragma once

#include "MainReplies.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TLoginFrm;
class TSVTP;

// Asks for the new login password twice.
class TModifyPwdFrm : public QDialog {
    Q_OBJECT

public:
    explicit TModifyPwdFrm(QWidget* Parent = nullptr);

    QLineEdit* NewPwdTxt;
    QLineEdit* ConfirmNewPwdTxt;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* Event) override;
};

// The password form of the run, created in the start order; nullptr before and after.
extern QPointer<TModifyPwdFrm> ModifyPwdFrm;

// Why the new password cannot be sent, checked in the order the user is told; "" when it can.
QString NewPasswordProblem(const QString& NewPwd, const QString& ConfirmNewPwd, const QString& CurrentPwd);

// What the password change needs of the main window.
class TPasswordWindow {
public:
    virtual ~TPasswordWindow() = default;

    virtual QLabel* ActiveStatusLabel() = 0;
    virtual QProgressBar* ActiveStatusBar() = 0;
    virtual bool AutoLogin() const = 0;
    // Every request component that carries the session's login, the main one included: each
    // must go on with the new password.
    virtual QList<TSVTP*> SessionComponents() = 0;
};

// File > Modify Password and the server's answer to it.
class TPasswordChange {
public:
    TPasswordChange(TSVTP& TP, TModifyPwdFrm& Form, TLoginFrm& LoginFrm, TPasswordWindow& Window);

    void RegisterReplies(TMainReplies& Replies);

    void MenuFileModifyPasswordClick();
    TMainReplyEnd ModifyPwdReply(const TMainReply& Reply);

private:
    void SendNewPassword(const QString& NewPwd);
    void TakeNewPassword(const QString& Pwd);

    TSVTP& TP;
    TModifyPwdFrm& Form;
    TLoginFrm& LoginFrm;
    TPasswordWindow& Window;
};
