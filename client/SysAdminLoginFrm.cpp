/*
 * Sends the system administrator's two requests, a change of that account's own login and the
 * creation of a database, and handles their replies. Both commands fill the same request
 * component, TP, with method, status display and parameters, and call GetData last, so everything
 * must be set before that call. The replies come back through the handlers that RegisterReplies
 * enters under the same method values. The login kept in TP changes in the reply handler, not in
 * the dialog, which starts from that login each time it is shown.
 */
#include "SysAdminLoginFrm.h"

#include "Dialogs.h"
#include "InputBoxes.h"
#include "SVTP.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holds for both boxes, and for text set by showEvent as well as typed text: QLineEdit cuts what
// is longer.
constexpr int kLongestLoginText = 100;

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// TP keeps these settings between requests, so each command sets them anew before GetData;
// clearing StatusPanel drops a panel that another request may have left there.
void ShowStatusOn(TSVTP& TP, TSysAdminWindow& Window, const QString& ActiveMsg)
{
    TP.UI.Display = false;
    TP.UI.Parent.StatusLabel = Window.MainStatusLbl();
    TP.UI.Parent.StatusPanel = nullptr;
    TP.UI.Parent.PB = Window.MainStatusPB();
    TP.UI.Parent.ActiveMsg = ActiveMsg;
    TP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
}

}  // namespace

TSysAdminLoginFrm::TSysAdminLoginFrm(TSVTP& TP, TSysAdminWindow& Window)
    : QDialog(Window.SysAdminOwner()), TP(TP), Window(Window)
{
    setObjectName(QStringLiteral("SysAdminLoginFrm"));
    setWindowTitle(QStringLiteral("Modify Stavlin System Administrator Login"));
    // The dialog deletes itself when it closes, so it must be made with new, and its pointer must
    // not be used once exec() has returned.
    setAttribute(Qt::WA_DeleteOnClose);
    UNTxt = new QLineEdit(this);
    UNTxt->setObjectName(QStringLiteral("UNTxt"));
    UNTxt->setMaxLength(kLongestLoginText);
    PwdTxt = new QLineEdit(this);
    PwdTxt->setObjectName(QStringLiteral("PwdTxt"));
    PwdTxt->setMaxLength(kLongestLoginText);
    PwdTxt->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OKBtn = buttons->button(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = buttons->button(QDialogButtonBox::Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Username:"), UNTxt);
    fields->addRow(QStringLiteral("&Password: "), PwdTxt);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    connect(UNTxt, &QLineEdit::textChanged, this, &TSysAdminLoginFrm::UNTxtChange);
    connect(PwdTxt, &QLineEdit::textChanged, this, &TSysAdminLoginFrm::UNTxtChange);
    connect(OKBtn, &QPushButton::clicked, this, &TSysAdminLoginFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSysAdminLoginFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    UNTxt->setText(TP.Login.UN);
    PwdTxt->setText(TP.Login.Pwd);
    // setText reports a change only when the text differs. With an empty login neither box would
    // report one, and OK would stay enabled, so its state is set here in any case.
    UNTxtChange();
    UNTxt->setFocus();
}

void TSysAdminLoginFrm::UNTxtChange()
{
    // Trimming serves the test alone: a box of blanks counts as empty, but " ab " is sent with its
    // blanks.
    OKBtn->setEnabled(!UNTxt->text().trimmed().isEmpty() && !PwdTxt->text().trimmed().isEmpty());
}

void TSysAdminLoginFrm::OKBtnClick()
{
    TP.Server.Method = TKWMethod::MethodModifySystemAdministratorLogin;
    TP.Server.MethodText = QStringLiteral("ModifySystemAdministratorLogin");
    ShowStatusOn(TP, Window,
                 QStringLiteral("Modifying ") + ApplicationTitle() +
                     QStringLiteral(" System Administrator Login - Waiting on Reply..."));
    TP.UI.Hourglass = false;
    // Name first, then password: the reply handler reads its items in the same order.
    TP.PostParams = {UNTxt->text(), PwdTxt->text()};
    TP.GetData();
    // Comes after the boxes have been read, because closing ends the dialog and its boxes with it.
    accept();
}

TSysAdminCommands::TSysAdminCommands(TSVTP& TP, TSysAdminWindow& Window)
    : TP(TP), Window(Window)
{
}

void TSysAdminCommands::RegisterReplies(TMainReplies& Replies)
{
    // The handlers hold this object's address, so it must live as long as Replies can call them.
    Replies.Register(TKWMethod::MethodModifySystemAdministratorLogin,
                     [this](const TMainReply& Reply) { return ModifySystemAdministratorLoginReply(Reply); });
    Replies.Register(TKWMethod::MethodCreateDatabase,
                     [this](const TMainReply& Reply) { return CreateDatabaseReply(Reply); });
}

void TSysAdminCommands::MenuAdministrationModifyStavlinSystemAdministratorLoginClick()
{
    auto* form = new TSysAdminLoginFrm(TP, Window);
    form->exec();
}

void TSysAdminCommands::MenuAdministrationCreateNewDatabaseClick()
{
    const std::optional<QString> name =
        AskForText(QStringLiteral("Please enter a name for the new database:"), Window.SysAdminOwner());
    // Without an answer the command ends before TP is touched, so the settings of an earlier
    // request stay as they were.
    if (!name)
        return;
    TP.Server.Method = TKWMethod::MethodCreateDatabase;
    TP.Server.MethodText = QStringLiteral("CreateDatabase");
    ShowStatusOn(TP, Window,
                 QStringLiteral("Relaying Request for Database Creation (This operation may require a considerable "
                                "amount of time to complete) - Waiting on Reply..."));
    TP.UI.Hourglass = true;
    TP.PostParams = {*name};
    TP.GetData();
}

// The session record keeps the login it started with; only the main component goes on with
// the new one.
TMainReplyEnd TSysAdminCommands::ModifySystemAdministratorLoginReply(const TMainReply& Reply)
{
    // The login is taken from the reply's items, and the next dialog starts with it.
    TP.Login.UN = Reply.Items.value(0);
    TP.Login.Pwd = Reply.Items.value(1);
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information, QStringLiteral("The ") + ApplicationTitle() +
                  QStringLiteral(" System Administrator Login has been successfully modified."));
    return TMainReplyEnd::SharedEnd;
}

TMainReplyEnd TSysAdminCommands::CreateDatabaseReply(const TMainReply& Reply)
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Information, QStringLiteral("The new database, '") + Reply.Text +
                  QStringLiteral("', has been successfully created.  A default Administrator account has been "
                                 "created in the new database and has inherited your System Administrator login."));
    return TMainReplyEnd::SharedEnd;
}
