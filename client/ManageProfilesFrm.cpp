/*
 * Runs the dialog that edits the connection profiles and the proxy. FormShow copies Profiles into
 * WorkItems, whose index equals the row in ProfileLB. Edits go into that copy and through
 * ValidateItem, which decides whether the list, Add New and OK can be used. Deleting only marks a
 * row, so index and row stay in step. OK checks the proxy, rebuilds Profiles from the valid items
 * and saves them, while Cancel leaves Profiles alone. The loading_ flag keeps texts set by the
 * program from being taken for the user's input.
 */
#include "ManageProfilesFrm.h"

#include "LoginFrm.h"

#include "Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kNewEntry = QStringLiteral("[New]");
// More than a caption: the row's text is what SelectedIsDeleted and ValidateItem compare to find
// out whether a row was deleted.
const QString kDeletedEntry = QStringLiteral("[Deleted]");
constexpr int kFirstPort = 1;
constexpr int kLastPort = 65535;
constexpr int kDefaultProxyPort = 1080;

}  // namespace

QString NormaliseProfileServer(const QString& Server)
{
    QString server = Server.trimmed();
    if (server.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        server.remove(0, 7);
    else if (server.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        server.remove(0, 8);
    if (!server.endsWith(u'/'))
        server.append(u'/');
    return server;
}

TManageProfilesFrm::TManageProfilesFrm(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("ManageProfilesFrm"));
    setWindowTitle(QStringLiteral("Profiles"));
    ProfileLB = new QListWidget(this);
    ProfileLB->setObjectName(QStringLiteral("ProfileLB"));
    const auto makeEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    const auto makeButton = [this](const QString& caption, const char* name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        // In a dialog Qt makes a focused auto-default button the default one. Turning this off
        // keeps Enter in a text field with OK.
        button->setAutoDefault(false);
        return button;
    };
    // Made from top to bottom as the window lays them out, which is the order Tab visits them.
    AddNewBtn = makeButton(QStringLiteral("&Add New"), "AddNewBtn");
    DeleteBtn = makeButton(QStringLiteral("De&lete"), "DeleteBtn");
    ServerTxt = makeEdit("ServerTxt");
    DBTxt = makeEdit("DBTxt");
    UNTxt = makeEdit("UNTxt");
    SSLChk = new QCheckBox(QStringLiteral("This Server Requires a Secure Connection (SSL)"), this);
    SSLChk->setObjectName(QStringLiteral("SSLChk"));

    auto* proxyGroup = new QGroupBox(QStringLiteral("Proxy Server"), this);
    ProxyServerTxt = makeEdit("ProxyServerTxt");
    PortEdit = new QSpinBox(this);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    // Five digits may be typed; OK tells the user when they are no TCP port.
    PortEdit->setRange(0, 99999);
    PortEdit->setValue(kDefaultProxyPort);
    ProxyUNTxt = makeEdit("ProxyUNTxt");
    ProxyPwdTxt = makeEdit("ProxyPwdTxt");
    ProxyPwdTxt->setEchoMode(QLineEdit::Password);
    ProxyBAChk = new QCheckBox(QStringLiteral("This server uses &Basic Authentication"), this);
    ProxyBAChk->setObjectName(QStringLiteral("ProxyBAChk"));
    OKBtn = makeButton(QStringLiteral("OK"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = makeButton(QStringLiteral("Cancel"), "CancelBtn");

    auto* portLbl = new QLabel(QStringLiteral("Por&t"), this);
    portLbl->setBuddy(PortEdit);
    auto* proxyFields = new QFormLayout(proxyGroup);
    proxyFields->addRow(QStringLiteral("Server:"), ProxyServerTxt);
    proxyFields->addRow(portLbl, PortEdit);
    proxyFields->addRow(QStringLiteral("Username:"), ProxyUNTxt);
    proxyFields->addRow(QStringLiteral("Password:"), ProxyPwdTxt);
    proxyFields->addRow(ProxyBAChk);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Server:"), ServerTxt);
    fields->addRow(QStringLiteral("Database:"), DBTxt);
    fields->addRow(QStringLiteral("Username:"), UNTxt);
    fields->addRow(SSLChk);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(AddNewBtn);
    listButtons->addWidget(DeleteBtn);
    listButtons->addStretch();
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(OKBtn);
    closeButtons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProfileLB);
    layout->addLayout(listButtons);
    layout->addLayout(fields);
    layout->addWidget(proxyGroup);
    layout->addLayout(closeButtons);

    // Connected after the widgets are filled, so building the window calls no handler. The text
    // fields report changes made by code too, which is why loading_ exists; clicked on the check
    // box reports only the user's.
    connect(ProfileLB, &QListWidget::currentRowChanged, this, &TManageProfilesFrm::ProfileLBClick);
    connect(AddNewBtn, &QPushButton::clicked, this, &TManageProfilesFrm::AddNewBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TManageProfilesFrm::DeleteBtnClick);
    connect(ServerTxt, &QLineEdit::textChanged, this, &TManageProfilesFrm::ServerTxtChange);
    connect(DBTxt, &QLineEdit::textChanged, this, &TManageProfilesFrm::DBTxtChange);
    connect(UNTxt, &QLineEdit::textChanged, this, &TManageProfilesFrm::UNTxtChange);
    connect(SSLChk, &QCheckBox::clicked, this, &TManageProfilesFrm::SSLChkClick);
    connect(OKBtn, &QPushButton::clicked, this, &TManageProfilesFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TManageProfilesFrm::CancelBtnClick);
}

void TManageProfilesFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

// Rebuilds the working copy whenever the dialog is shown, so edits dropped by Cancel do not come
// back. Profiles.Items counts from 1 and WorkItems from 0: profile 1 lands in row 0.
void TManageProfilesFrm::FormShow()
{
    loading_ = true;
    WorkItems.clear();
    ProfileLB->clear();
    for (int i = 1; i <= Profiles.Count; ++i) {
        const TKWProfileItem& profile = Profiles.Items[i];
        TKWProfileItem item;
        item.Server = profile.Server;
        item.SSL = profile.SSL;
        item.DB = profile.DB;
        item.UN = profile.UN;
        item.Valid = true;
        WorkItems.append(item);
        ProfileLB->addItem(ProfileListText(item));
    }
    ProxyServerTxt->setText(Profiles.Proxy.Server);
    PortEdit->setValue(Profiles.Proxy.Port);
    ProxyUNTxt->setText(Profiles.Proxy.UN);
    ProxyPwdTxt->setText(Profiles.Proxy.Pwd);
    ProxyBAChk->setChecked(Profiles.Proxy.BA);
    loading_ = false;
    if (WorkItems.isEmpty()) {
        AddNewBtnClick();
    } else {
        ProfileLB->setCurrentRow(0);
        // Called directly as well, because currentRowChanged is not sent if row 0 is already the
        // current one.
        ProfileLBClick();
    }
}

// Returns null when no row is selected. The pointer leads into WorkItems, so it must not be kept
// across an append.
TKWProfileItem* TManageProfilesFrm::SelectedItem()
{
    const int row = ProfileLB->currentRow();
    return row >= 0 && row < WorkItems.size() ? &WorkItems[row] : nullptr;
}

bool TManageProfilesFrm::SelectedIsDeleted() const
{
    const QListWidgetItem* item = ProfileLB->currentItem();
    return item && item->text() == kDeletedEntry;
}

// The earlier value of loading_ is put back instead of false, so a call made during a larger load
// does not end that load's protection.
void TManageProfilesFrm::ShowFields(const TKWProfileItem& Item, bool Editable)
{
    const bool wasLoading = loading_;
    loading_ = true;
    ServerTxt->setText(Item.Server);
    DBTxt->setText(Item.DB);
    UNTxt->setText(Item.UN);
    SSLChk->setChecked(Item.SSL);
    loading_ = wasLoading;
    for (QLineEdit* edit : {ServerTxt, DBTxt, UNTxt})
        edit->setReadOnly(!Editable);
    SSLChk->setEnabled(Editable);
}

void TManageProfilesFrm::ProfileLBClick()
{
    const TKWProfileItem* item = SelectedItem();
    if (!item)
        return;
    const bool deleted = SelectedIsDeleted();
    // A deleted row shows blank, locked fields. Its item still holds the old texts, so an edit
    // reaching ValidateItem would make it valid again.
    ShowFields(deleted ? TKWProfileItem{} : *item, !deleted);
    DeleteBtn->setEnabled(!deleted);
}

void TManageProfilesFrm::EnableListing(bool Enabled)
{
    ProfileLB->setEnabled(Enabled);
    AddNewBtn->setEnabled(Enabled);
    OKBtn->setEnabled(Enabled);
}

// The item is appended before the row is selected, because selecting calls ProfileLBClick, which
// looks it up. With three profiles the new one gets row 3. The list, Add New and OK then stay
// disabled until the entry is complete or deleted.
void TManageProfilesFrm::AddNewBtnClick()
{
    WorkItems.append(TKWProfileItem{});
    ProfileLB->addItem(kNewEntry);
    ProfileLB->setCurrentRow(int(WorkItems.size()) - 1);
    ShowFields(TKWProfileItem{}, true);
    EnableListing(false);
    DeleteBtn->setEnabled(true);
    ServerTxt->setFocus();
}

void TManageProfilesFrm::DeleteBtnClick()
{
    TKWProfileItem* item = SelectedItem();
    if (!item)
        return;
    const QString profile = ProfileLB->currentItem()->text();
    if (!platform::Dialogs::askYesNo(
            QStringLiteral("Are you sure you want to delete this profile:  '%1'?").arg(profile), this))
        return;
    // Deleting an unfinished entry is a way out of it, so the controls that AddNewBtnClick
    // disabled are released here.
    EnableListing(true);
    item->Valid = false;
    ProfileLB->currentItem()->setText(kDeletedEntry);
    // Has to follow the change of text, since it reads the deleted state from the row.
    ProfileLBClick();
}

void TManageProfilesFrm::ServerTxtChange()
{
    if (TKWProfileItem* item = SelectedItem(); item && !loading_) {
        item->Server = ServerTxt->text();
        ValidateItem();
    }
}

void TManageProfilesFrm::DBTxtChange()
{
    if (TKWProfileItem* item = SelectedItem(); item && !loading_) {
        item->DB = DBTxt->text();
        ValidateItem();
    }
}

void TManageProfilesFrm::UNTxtChange()
{
    if (TKWProfileItem* item = SelectedItem(); item && !loading_) {
        item->UN = UNTxt->text();
        ValidateItem();
    }
}

void TManageProfilesFrm::SSLChkClick()
{
    if (TKWProfileItem* item = SelectedItem(); item && !loading_) {
        item->SSL = SSLChk->isChecked();
        ValidateItem();
    }
}

// A profile is complete when server, database and user name each hold more than blanks. Emptying
// one of them turns the row back into "[New]" and locks the list and OK, so an incomplete entry
// cannot be left behind unnoticed.
void TManageProfilesFrm::ValidateItem()
{
    TKWProfileItem* item = SelectedItem();
    if (!item)
        return;
    QListWidgetItem* line = ProfileLB->currentItem();
    if (!item->UN.trimmed().isEmpty() && !item->DB.trimmed().isEmpty() && !item->Server.trimmed().isEmpty()) {
        line->setText(ProfileListText(*item));
        item->Valid = true;
        EnableListing(true);
        return;
    }
    item->Valid = false;
    const bool deleted = line->text() == kDeletedEntry;
    if (!deleted)
        line->setText(kNewEntry);
    EnableListing(deleted);
    DeleteBtn->setEnabled(!deleted);
}

// A bad port stops here with the dialog open and Profiles unchanged. A failed save is told, but
// the dialog still closes as accepted and Profiles keeps the new values in memory.
void TManageProfilesFrm::OKBtnClick()
{
    if (!TakeProxy())
        return;
    KeepValidItems();
    const platform::KeyringResult saved = SaveProfiles();
    if (!saved.ok())
        platform::Dialogs::tellTopMost(platform::DialogIcon::Critical, saved.message, this);
    accept();
}

// Nothing is stored until the port has passed. An empty field fails as no number, while 0 and
// 70000 fail the range check. Only the server is trimmed; blanks in the user name and password are
// kept.
bool TManageProfilesFrm::TakeProxy()
{
    const QString portText = PortEdit->text();
    bool isNumber = false;
    const int port = portText.toInt(&isNumber);
    QString problem;
    if (!isNumber) {
        problem = QStringLiteral("'%1' is not a valid Port.  Please enter a valid Integer between 1 and 65,535.")
                      .arg(portText);
    } else if (port < kFirstPort || port > kLastPort) {
        problem = QStringLiteral("'%1' falls outside the range of valid TCP Ports.  Please enter a Port between 1 "
                                 "and 65,535.")
                      .arg(portText);
    }
    if (!problem.isEmpty()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Critical, problem, this);
        PortEdit->setFocus();
        return false;
    }
    Profiles.Proxy.Server = ProxyServerTxt->text().trimmed();
    Profiles.Proxy.Port = port;
    Profiles.Proxy.UN = ProxyUNTxt->text();
    Profiles.Proxy.Pwd = ProxyPwdTxt->text();
    Profiles.Proxy.BA = ProxyBAChk->isChecked();
    return true;
}

// Slot 0 is a blank filler, since profiles count from 1. If two of three items are valid, Items
// has 3 entries, Count is 2 and the last kept profile becomes the current one; with none valid
// both numbers are 0.
void TManageProfilesFrm::KeepValidItems()
{
    Profiles.Items = QList<TKWProfileItem>(1);
    for (const TKWProfileItem& item : std::as_const(WorkItems)) {
        if (!item.Valid)
            continue;
        TKWProfileItem profile;
        profile.Server = NormaliseProfileServer(item.Server);
        profile.SSL = item.SSL;
        profile.DB = item.DB.trimmed();
        profile.UN = item.UN.trimmed();
        profile.UseServerDT = true;
        Profiles.Items.append(profile);
    }
    Profiles.Count = int(Profiles.Items.size()) - 1;
    Profiles.CProfile = Profiles.Count;
}

void TManageProfilesFrm::CancelBtnClick()
{
    reject();
}
