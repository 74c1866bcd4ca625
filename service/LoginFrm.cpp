/*
 * Builds the login dialog and keeps its Login button in step with the text fields. The constructor
 * creates and wires the widgets, and each later text change runs UpdateLoginBtn. Nothing is stored
 * or sent from here: the main window fills the fields, reads the button's enabled state to decide
 * whether an automatic login may skip the dialog, and takes the values back from the fields.
 */
#include "LoginFrm.h"

#include "ServiceDecs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace service {

namespace {

// The parent owns the edit, so callers keep a plain pointer and never delete it.
QLineEdit* NamedEdit(QWidget* Parent, const char* Name)
{
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    return edit;
}

}  // namespace

TLoginFrm::TLoginFrm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(kProductName + QStringLiteral(" - Login"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ServerTxt = NamedEdit(this, "ServerTxt");
    DBTxt = NamedEdit(this, "DBTxt");
    UNTxt = NamedEdit(this, "UNTxt");
    PwdTxt = NamedEdit(this, "PwdTxt");
    PwdTxt->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Server:"), ServerTxt);
    SSLChk = new QCheckBox(QStringLiteral("This Server Requires a Secure Connection (SSL)"), this);
    SSLChk->setObjectName(QStringLiteral("SSLChk"));
    form->addRow(QString(), SSLChk);
    form->addRow(QStringLiteral("Database:"), DBTxt);
    form->addRow(QStringLiteral("&Username:"), UNTxt);
    form->addRow(QStringLiteral("P&assword:"), PwdTxt);
    layout->addLayout(form);
    AutoLaunchChk = new QCheckBox(QStringLiteral("Automatically &Launch when you log in to the desktop"), this);
    AutoLaunchChk->setObjectName(QStringLiteral("AutoLaunchChk"));
    AutoLaunchChk->setVisible(false);
    layout->addWidget(AutoLaunchChk);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    LoginBtn = new QPushButton(QStringLiteral("&Login"), this);
    LoginBtn->setObjectName(QStringLiteral("LoginBtn"));
    LoginBtn->setDefault(true);
    // Matches the four still empty edits, since textChanged has not fired yet; Enter does nothing
    // while the default button is disabled.
    LoginBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(LoginBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    const QList<QWidget*> order = {ServerTxt, SSLChk, DBTxt, UNTxt, PwdTxt, AutoLaunchChk, LoginBtn, CancelBtn};
    // Starts at 1 because each call links a widget to its predecessor: eight widgets take seven
    // calls, made front to back so that the chain holds.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (QLineEdit* edit : {ServerTxt, DBTxt, UNTxt, PwdTxt})
        connect(edit, &QLineEdit::textChanged, this, &TLoginFrm::UpdateLoginBtn);
    connect(LoginBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoginFrm::UpdateLoginBtn()
{
    bool filled = true;
    // Trimming is for the test only: "  " counts as empty, but " db " passes and stays in the
    // field with its spaces.
    for (QLineEdit* edit : {ServerTxt, DBTxt, UNTxt, PwdTxt})
        filled = filled && !edit->text().trimmed().isEmpty();
    LoginBtn->setEnabled(filled);
}

}  // namespace service
