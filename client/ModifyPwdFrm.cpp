/*
 * Lets the user change the login password and carries the accepted change through the running
 * session. MenuFileModifyPasswordClick shows the form until NewPasswordProblem finds nothing wrong
 * or the user cancels, then SendNewPassword posts the password on the main request component. The
 * answer arrives later in ModifyPwdReply, which RegisterReplies must have registered beforehand.
 * Only then do the profile and the session's components take the new password, so until the server
 * answers they go on with the old one.
 */
#include "ModifyPwdFrm.h"

#include "LoginFrm.h"

#include "Dialogs.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The message in NewPasswordProblem spells this number out, so the two have to be changed
// together.
constexpr qsizetype kShortestPassword = 4;

}  // namespace

TModifyPwdFrm::TModifyPwdFrm(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("ModifyPwdFrm"));
    setWindowTitle(QStringLiteral("Modify Login Password"));
    NewPwdTxt = new QLineEdit(this);
    NewPwdTxt->setObjectName(QStringLiteral("NewPwdTxt"));
    NewPwdTxt->setEchoMode(QLineEdit::Password);
    ConfirmNewPwdTxt = new QLineEdit(this);
    ConfirmNewPwdTxt->setObjectName(QStringLiteral("ConfirmNewPwdTxt"));
    ConfirmNewPwdTxt->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Without this, Cancel would become the button that Enter presses whenever it has the focus.
    CancelBtn->setAutoDefault(false);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("New Password:"), NewPwdTxt);
    fields->addRow(QStringLiteral("Confirm New Password:"), ConfirmNewPwdTxt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // OK closes the form without checking the fields; the check is made by
    // MenuFileModifyPasswordClick after exec() returns.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Each showing starts with empty fields, so after a rejected attempt both entries are typed again.
// The texts stay readable between the form's closing and its next showing, and that is when the
// caller takes them.
void TModifyPwdFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    NewPwdTxt->clear();
    ConfirmNewPwdTxt->clear();
    NewPwdTxt->setFocus();
}

QPointer<TModifyPwdFrm> ModifyPwdFrm;

// The first failing test decides the message. "abc" with "abd" is reported as a mismatch, although
// both are too short; "abc" twice gives the length message, and so do two empty fields. Four
// matching characters that equal the current password reach the last test.
QString NewPasswordProblem(const QString& NewPwd, const QString& ConfirmNewPwd, const QString& CurrentPwd)
{
    if (NewPwd != ConfirmNewPwd)
        return QStringLiteral("The Passwords entered do not match");
    if (NewPwd.size() < kShortestPassword)
        return QStringLiteral("Passwords must be at least 4 characters");
    if (NewPwd == CurrentPwd)
        return QStringLiteral("Password must differ from the previous Password");
    return {};
}

// All four are kept as references and the registered reply handler keeps this object's address, so
// all of them must live until no reply can arrive.
TPasswordChange::TPasswordChange(TSVTP& TP, TModifyPwdFrm& Form, TLoginFrm& LoginFrm, TPasswordWindow& Window)
    : TP(TP), Form(Form), LoginFrm(LoginFrm), Window(Window)
{
}

void TPasswordChange::RegisterReplies(TMainReplies& Replies)
{
    Replies.Register(TKWMethod::MethodModifyPwd, [this](const TMainReply& Reply) { return ModifyPwdReply(Reply); });
}

void TPasswordChange::MenuFileModifyPasswordClick()
{
    // A problem is told and the form is shown again; the loop ends with an acceptable password, or
    // the method returns when the user cancels.
    for (;;) {
        if (Form.exec() != QDialog::Accepted)
            return;
        const QString problem =
            NewPasswordProblem(Form.NewPwdTxt->text(), Form.ConfirmNewPwdTxt->text(), CurrentProfile.Pwd);
        if (problem.isEmpty())
            break;
        platform::Dialogs::tellTopMost(platform::DialogIcon::Critical, problem);
    }
    SendNewPassword(Form.NewPwdTxt->text());
}

void TPasswordChange::SendNewPassword(const QString& NewPwd)
{
    TP.Server.Method = TKWMethod::MethodModifyPwd;
    TP.Server.MethodText = QStringLiteral("ModifyPwd");
    TP.UI.Display = false;
    TP.UI.Parent.StatusLabel = Window.ActiveStatusLabel();
    TP.UI.Parent.StatusPanel = nullptr;
    TP.UI.Parent.PB = Window.ActiveStatusBar();
    TP.UI.Parent.ActiveMsg = QStringLiteral("Requesting Password Modification - Waiting on Reply...");
    TP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    // The new password must stay the first parameter, because ModifyPwdReply reads it back from
    // there when the reply names none.
    TP.PostParams = {NewPwd};
    TP.GetData();
}

TMainReplyEnd TPasswordChange::ModifyPwdReply(const TMainReply& Reply)
{
    // A reply that does not name the password the server stored leaves the one just sent: an
    // empty password taken from it would lock every later request of the session out.
    const QString stored = Reply.Items.value(0);
    // value(0) gives an empty string for an empty list, so a reply without items takes the same
    // path as one with an empty first item.
    const QString pwd = stored.isEmpty() ? TP.PostParams.value(0) : stored;
    TakeNewPassword(pwd);
    if (Window.AutoLogin()) {
        const platform::KeyringResult cached = CacheLoginPassword(pwd);
        // A password that could not be cached is only a warning: the server has changed it
        // already, so the method carries on.
        if (!cached.ok())
            platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, cached.message);
    }
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                   QStringLiteral("Your Password has been successfully modified."));
    // A change forced by an expired password at login finishes that login.
    if (LoginFrm.isVisible()) {
        LoginFrm.PwdTxt->setText(pwd);
        // click() has no effect on a disabled button, so it is enabled first; the password is
        // filled in before that because the click starts the login with it.
        LoginFrm.LoginBtn->setEnabled(true);
        LoginFrm.LoginBtn->click();
    }
    return TMainReplyEnd::SharedEnd;
}

// The profile's copy is also the one that the next change is compared with, so it has to move
// together with the logins of the request components.
void TPasswordChange::TakeNewPassword(const QString& Pwd)
{
    CurrentProfile.Pwd = Pwd;
    TP.Login.Pwd = Pwd;
    for (TSVTP* component : Window.SessionComponents())
        component->Login.Pwd = Pwd;
}
