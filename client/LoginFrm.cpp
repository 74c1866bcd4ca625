/*
 * Turns a stored profile, a preset or the portal settings into a login request on the shared
 * component TP. Showing the dialog drives this: the show event fills the fields and, for an
 * automatic login, a preset or a refresh, presses the Login button itself, so those logins take
 * the same path as a user's click. That click settles CurrentProfile first, then copies it to TP,
 * sets the headers and starts the request. The owner window is disabled while the dialog is up and
 * enabled again when it hides. When a secure login fails on its certificate, the certificate is
 * fetched and shown, and its key is pinned if the user accepts it.
 */
#include "LoginFrm.h"

#include "ClientConfig.h"
#include "ManageProfilesFrm.h"

#include "Dialogs.h"
#include "Keyring.h"
#include "SVTKWCipher.h"
#include "SVTKWFiles.h"
#include "SVTKWPlacement.h"
#include "SVTKWReadOnlyLook.h"
#include "SVTKWRegistry.h"
#include "SVTKWText.h"
#include "SVTP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QPushButton>
#include <QSslKey>
#include <QSslSocket>
#include <QVBoxLayout>

#include <utility>

Q_LOGGING_CATEGORY(lcLogin, "stavlin.client.login")

namespace {

using platform::RegistryRoot;

// Serves twice: as the port a server text is given before it is split, and as the port that is
// left out when a command-line server is written as text.
constexpr int kDefaultServerPort = 9479;
constexpr int kVisibleProfileLines = 16;

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// The display name is part of the key, so programs that run under different display names keep
// separate profiles and settings.
QString TitleKey()
{
    return QStringLiteral("Software\\Tolvaine\\") + ApplicationTitle();
}

QString ProfilesKey()
{
    return TitleKey() + QStringLiteral("\\Profiles");
}

// The keyring entry is filed under the profiles' registry path; changing that path also makes a
// stored password unfindable.
QString LoginPasswordService()
{
    return ProfilesKey();
}

const QString kLoginPasswordKey = QStringLiteral("Pwd");

// Host and port of a profile's server text; the path part is not used for requests.
void SplitServer(TKWProfileItem& Profile)
{
    QString path;
    // Set before the split, so a port left from an earlier split of the same profile cannot carry
    // over.
    Profile.Port = kDefaultServerPort;
    SplitServerAddress(Profile.Server, Profile.Host, path, Profile.Port, false);
}

// Host "dms" and port 9479 give "dms:9479", the text by which the trust dialog names the server.
QString PinValueName(const QString& Host, int Port)
{
    return Host + u':' + QString::number(Port);
}

}  // namespace

// The password is kept in the secret store, while the user name cached with it is kept in the
// registry.
platform::KeyringSecret CachedLoginPassword()
{
    return platform::secretStore().read(LoginPasswordService(), kLoginPasswordKey);
}

platform::KeyringResult CacheLoginPassword(const QString& Pwd)
{
    return platform::secretStore().store(LoginPasswordService(), kLoginPasswordKey, Pwd);
}

// Reads the value CacheLoginUserName writes; the two must keep the same value name and matching
// encryption, or the cached name is lost.
QString CachedLoginUserName()
{
    return DecryptString(TKWRegGetValueString(RegistryRoot::CurrentUser, ProfilesKey(), QStringLiteral("UN")));
}

bool CacheLoginUserName(const QString& UN)
{
    return TKWRegSetValueString(RegistryRoot::CurrentUser, ProfilesKey(), QStringLiteral("UN"), EncryptString(UN));
}

// User "ann", database "Docs" and server "dms/" give "ann on Docs@dms/".
QString ProfileListText(const TKWProfileItem& Profile)
{
    return Profile.UN + QStringLiteral(" on ") + Profile.DB + u'@' + Profile.Server;
}

// Only shows the certificate and collects the answer. It stores nothing: AskToTrust pins the key
// once the dialog is accepted.
TUntrustedCertificateFrm::TUntrustedCertificateFrm(const QSslCertificate& Certificate, const QString& Server,
                                                   QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("UntrustedCertificateFrm"));
    setWindowTitle(ApplicationTitle());
    // The login dialog stays on top too, and could otherwise cover this one.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* intro = new QLabel(QStringLiteral("The server %1 showed a certificate that no authority trusted by this "
                                            "computer has signed.  Trust it only when its fingerprint is the one "
                                            "your System Administrator gave you.")
                                 .arg(Server),
                             this);
    intro->setWordWrap(true);
    SubjectLbl = new QLabel(Certificate.subjectDisplayName(), this);
    SubjectLbl->setObjectName(QStringLiteral("SubjectLbl"));
    IssuerLbl = new QLabel(Certificate.issuerDisplayName(), this);
    IssuerLbl->setObjectName(QStringLiteral("IssuerLbl"));
    ValidityLbl = new QLabel(QStringLiteral("%1 to %2").arg(Certificate.effectiveDate().toString(Qt::ISODate),
                                                             Certificate.expiryDate().toString(Qt::ISODate)),
                             this);
    ValidityLbl->setObjectName(QStringLiteral("ValidityLbl"));
    // The digest covers the whole certificate and is written as 32 pairs of capital hex digits
    // with colons between them, such as "0A:FF:...", so it can be compared pair by pair.
    FingerprintLbl =
        new QLabel(QString::fromLatin1(Certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper()), this);
    FingerprintLbl->setObjectName(QStringLiteral("FingerprintLbl"));
    // Lets the user copy the fingerprint to compare it with the one received.
    FingerprintLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TrustChk = new QCheckBox(QStringLiteral("I have checked this certificate and &trust it for this server"), this);
    TrustChk->setObjectName(QStringLiteral("TrustChk"));
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Stays off until the box is ticked, and goes off again if the tick is removed.
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Enter therefore refuses the certificate unless the user has moved to another button.
    CancelBtn->setDefault(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Issued to:"), SubjectLbl);
    fields->addRow(QStringLiteral("Issued by:"), IssuerLbl);
    fields->addRow(QStringLiteral("Valid:"), ValidityLbl);
    fields->addRow(QStringLiteral("SHA-256 fingerprint:"), FingerprintLbl);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(TrustChk);
    layout->addLayout(buttons);

    connect(TrustChk, &QCheckBox::toggled, OKBtn, &QPushButton::setEnabled);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The customised window hints leave a title but no close button. The dialog has no parent, so
// blocking the owner window is done by hand in FormCreate, FormShow and hideEvent.
TLoginFrm::TLoginFrm(TSVTP& TP, TLoginWindow& Window)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      TP(TP),
      Window(Window)
{
    setObjectName(QStringLiteral("LoginFrm"));
    ProfileCB = new QComboBox(this);
    ProfileCB->setObjectName(QStringLiteral("ProfileCB"));
    ProfileCB->setMaxVisibleItems(kVisibleProfileLines);
    // The box is as wide as the longest profile each time the profiles are filled in.
    ProfileCB->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The password edit starts read-only as well; ProfileCBClick or ShowPreset opens it for typing
    // once there is something to log in to.
    const auto makeEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        // Server, database and user come from the profile: the user changes them in Manage
        // Profiles, and the edits look it.
        KeepReadOnlyLook(edit);
        return edit;
    };
    ServerTxt = makeEdit("ServerTxt");
    DBTxt = makeEdit("DBTxt");
    UNTxt = makeEdit("UNTxt");
    PwdTxt = makeEdit("PwdTxt");
    PwdTxt->setEchoMode(QLineEdit::Password);
    WindowsLoginLbl = new QLabel(QStringLiteral("Logging in as your desktop user: the server takes this user name "
                                                "on trust and checks no password."),
                                 this);
    WindowsLoginLbl->setObjectName(QStringLiteral("WindowsLoginLbl"));
    WindowsLoginLbl->setWordWrap(true);
    WindowsLoginLbl->setVisible(false);
    // Made in the order they stand, left to right, which is the order Tab visits them.
    ManageProfilesBtn = new QPushButton(QStringLiteral("&Manage Profiles"), this);
    ManageProfilesBtn->setObjectName(QStringLiteral("ManageProfilesBtn"));
    // A dialog's push button otherwise becomes the default when it has the focus; turned off here
    // and on Cancel, so that Enter keeps meaning Login.
    ManageProfilesBtn->setAutoDefault(false);
    LoginBtn = new QPushButton(QStringLiteral("&Login"), this);
    LoginBtn->setObjectName(QStringLiteral("LoginBtn"));
    LoginBtn->setDefault(true);
    LoginBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    StatusLbl = new QLabel(QStringLiteral("Idle..."), this);
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    StatusPB = new QProgressBar(this);
    StatusPB->setObjectName(QStringLiteral("StatusPB"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Profile:"), ProfileCB);
    fields->addRow(QStringLiteral("Server:"), ServerTxt);
    fields->addRow(QStringLiteral("Database:"), DBTxt);
    fields->addRow(QStringLiteral("Username:"), UNTxt);
    fields->addRow(QStringLiteral("Password:"), PwdTxt);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ManageProfilesBtn);
    buttons->addStretch();
    buttons->addWidget(LoginBtn);
    buttons->addWidget(CancelBtn);
    auto* status = new QHBoxLayout;
    status->addWidget(StatusLbl, 1);
    status->addWidget(StatusPB);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(WindowsLoginLbl);
    layout->addLayout(buttons);
    layout->addLayout(status);

    // The activated signal comes from a user's choice and not from setCurrentIndex, which is why
    // FillProfiles calls ProfileCBClick itself, with false.
    connect(ProfileCB, &QComboBox::activated, this, [this] { ProfileCBClick(true); });
    // The password is not watched, since an empty one does not stop a login from being tried.
    for (QLineEdit* edit : {ServerTxt, DBTxt, UNTxt})
        connect(edit, &QLineEdit::textChanged, this, &TLoginFrm::UpdateLoginBtn);
    connect(ManageProfilesBtn, &QPushButton::clicked, this, &TLoginFrm::ManageProfilesBtnClick);
    connect(LoginBtn, &QPushButton::clicked, this, &TLoginFrm::LoginBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TLoginFrm::CancelBtnClick);
    FormCreate();
    // The dialog stays on top of every window: the boxes it leads to (a failed login) must show
    // above it, not under it.
    platform::Dialogs::setForemostWindow(this);
}

TManageProfilesFrm* TLoginFrm::ProfileManager() const
{
    return manageProfilesFrm_;
}

void TLoginFrm::FormCreate()
{
    // The desktop puts the application's name after the title.
    setWindowTitle(QStringLiteral("Client ") + ExeVersionText() + QStringLiteral(" Login"));
    KeepTitleWhole(*this);
    // A failed load is reported but does not stop the dialog, which goes on with whatever profiles
    // there are.
    const platform::KeyringResult loaded = LoadProfiles();
    if (!loaded.ok())
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, loaded.message, this);
    // Has to follow the load, because it appends to the loaded list and then saves that list.
    AddCommandLineProfile();
    Window.LoginOwner()->setEnabled(false);
}

// A configuration file names its server every time the program starts with it, so each start
// adds the profile again and makes it the current one.
void TLoginFrm::AddCommandLineProfile()
{
    // An empty server means that no configuration file named one, so the list stays as it is.
    if (CommandLineProfile.Server.isEmpty())
        return;
    TKWProfileItem profile;
    // Host "dms" with port 9479 becomes "dms/", and with port 8080 "dms:8080/". This is the same
    // form of text that SplitServer takes apart at login.
    profile.Server = CommandLineProfile.Port == kDefaultServerPort
                         ? CommandLineProfile.Host + u'/'
                         : CommandLineProfile.Host + u':' + QString::number(CommandLineProfile.Port) + u'/';
    profile.SSL = CommandLineProfile.SSL;
    profile.DB = CommandLineProfile.DB;
    profile.UN = CommandLineProfile.UN;
    profile.UseServerDT = true;
    // The number AppendProfile returns becomes the current profile, which FillProfiles then
    // selects.
    Profiles.CProfile = AppendProfile(profile);
    const platform::KeyringResult saved = SaveProfiles();
    if (!saved.ok())
        platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, saved.message, this);
}

void TLoginFrm::FillProfiles()
{
    // Up to 16 profiles the list shows 16 lines; above that it shows one fewer than there are, so
    // 20 profiles give 19 lines.
    ProfileCB->setMaxVisibleItems(Profiles.Count > kVisibleProfileLines ? Profiles.Count - 1 : kVisibleProfileLines);
    ProfileCB->clear();
    // Without this, an emptied profile list would leave the old values on show and the Login
    // button enabled.
    for (QLineEdit* edit : {ServerTxt, DBTxt, UNTxt, PwdTxt})
        edit->clear();
    // Profiles are numbered from 1 while the combo box counts from 0; the code that goes between
    // the two adds or takes away one.
    for (int i = 1; i <= Profiles.Count; ++i)
        ProfileCB->addItem(ProfileListText(Profiles.Items[i]));
    // The dialog took its size before the profiles were known: it grows until the longest shows.
    layout()->activate();
    // The dialog can only grow here: a shorter list does not shrink it or undo a size that is
    // already larger.
    resize(size().expandedTo(sizeHint()));
    if (ProfileCB->count() == 0)
        return;
    // With three profiles, a current number of 0 selects the last one (index 2), 2 selects index
    // 1, and 7 is cut to 3 and selects index 2.
    ProfileCB->setCurrentIndex(Profiles.CProfile < 1 ? ProfileCB->count() - 1
                                                     : qMin(Profiles.CProfile, ProfileCB->count()) - 1);
    ProfileCBClick(false);
}

void TLoginFrm::ProfileCBClick(bool FromCombo)
{
    // With nothing selected the index is -1, which becomes 0 and fails the range test below, so
    // the edits keep their text.
    const int index = ProfileCB->currentIndex() + 1;
    if (index >= 1 && index <= Profiles.Count) {
        const TKWProfileItem& profile = Profiles.Items[index];
        ServerTxt->setText(profile.Server);
        DBTxt->setText(profile.DB);
        UNTxt->setText(profile.UN);
    }
    // A password typed for the previous profile must not be sent to the one just chosen.
    if (FromCombo)
        PwdTxt->clear();
    PwdTxt->setReadOnly(false);
    PwdTxt->setFocus();
    UpdateLoginBtn();
}

// Text of nothing but blanks counts as missing. A disabled button also ignores click(), so this
// test holds for the automatic logins as well.
void TLoginFrm::UpdateLoginBtn()
{
    LoginBtn->setEnabled(!ServerTxt->text().trimmed().isEmpty() && !DBTxt->text().trimmed().isEmpty() &&
                         !UNTxt->text().trimmed().isEmpty());
}

void TLoginFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FormShow();
}

void TLoginFrm::paintEvent(QPaintEvent* Event)
{
    QDialog::paintEvent(Event);
    // The start's end as a person sees it; the start benchmark times the program to this line.
    if (!std::exchange(painted_, true))
        qCDebug(lcLogin) << "The login window is painted";
}

void TLoginFrm::hideEvent(QHideEvent* Event)
{
    QDialog::hideEvent(Event);
    // A spontaneous hide comes from the window system, for example on minimising; the login is
    // still open then, so the owner stays disabled.
    if (!Event->spontaneous())
        Window.LoginOwner()->setEnabled(true);
}

// Prepares the form afresh for each show, then lets LogInAsShown decide whether to log in without
// the user.
void TLoginFrm::FormShow()
{
    // While a request is running, a new show must not reset its progress, refill the fields or
    // start a second login.
    if (CurrentProfile.LoginPending)
        return;
    ResetProgress();
    // Needed again on later shows, because the previous hide enabled the owner.
    Window.LoginOwner()->setEnabled(false);
    WindowsLoginLbl->setVisible(ClientConfig.Active && ClientConfig.AuthMode == 1);
    // With neither a profile nor a preset there is nothing to log in with, so the profile manager
    // is opened first.
    if (Profiles.Count == 0 && !ClientConfig.Active) {
        // A modal window run inside the show event runs before the window system shows this one,
        // which then keeps the platform's first size (640 x 480 on X11): it opens once this is up.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call is queued, so the dialog may have been hidden again before it runs.
                if (!isVisible())
                    return;
                ManageProfilesBtnClick();
                // The manager has closed and the fields are refilled by now, so a profile just
                // added can be logged in with at once.
                LogInAsShown();
            },
            Qt::QueuedConnection);
        // The queued call does the filling and the login itself; going on here would run them too
        // early, with no profiles.
        return;
    }
    FillProfiles();
    LogInAsShown();
}

void TLoginFrm::LogInAsShown()
{
    // NoAutoLogin is set by both menu commands, so a login asked for from the menu does not fall
    // into the automatic one.
    const bool autoLogin = Window.LoginPreferences().AutoLogin && !NoAutoLogin;
    // Presets are left out because ShowPreset makes its own decision about the cached password.
    if (autoLogin && !ClientConfig.Active) {
        PwdTxt->setText(CachedLoginPassword().secret);
        LoginBtn->click();
    }
    if (ClientConfig.Active)
        ShowPreset();
    if (RefreshMode) {
        // Cleared before the click, so one refresh request leads to one login and a later show
        // does not repeat it.
        RefreshMode = false;
        // CurrentProfile still holds the user and password of the last login, which is what lets a
        // refresh run without asking for them.
        UNTxt->setText(CurrentProfile.UN);
        PwdTxt->setText(CurrentProfile.Pwd);
        LoginBtn->click();
    }
}

// A form shown again must not report the last login's progress beside "Idle...".
void TLoginFrm::ResetProgress()
{
    StatusLbl->setText(QStringLiteral("Idle..."));
    StatusPB->reset();
}

void TLoginFrm::ShowPreset()
{
    ServerTxt->setText(ClientConfig.Server);
    DBTxt->setText(ClientConfig.DB);
    PwdTxt->setReadOnly(false);
    if (ClientConfig.AuthMode == 1) {
        // In this mode the user name comes from the desktop and cannot be edited. The texts set
        // here are for show and to enable the button: TakeSessionFromPreset fetches both values
        // again.
        UNTxt->setReadOnly(true);
        UNTxt->setText(GetWindowsUserName());
        PwdTxt->setText(WindowsLoginSentinel());
        LoginBtn->click();
        return;
    }
    UNTxt->setReadOnly(false);
    UNTxt->setText(CachedLoginUserName());
    // FillProfiles has emptied the password edit before this point, so without automatic login it
    // stays empty and the user has to type.
    if (Window.LoginPreferences().AutoLogin && !NoAutoLogin)
        PwdTxt->setText(CachedLoginPassword().secret);
    // Logs in only with both values present; otherwise the focus goes to the password if a user
    // name is known, and to the user name if not.
    if (!UNTxt->text().isEmpty() && !PwdTxt->text().isEmpty())
        LoginBtn->click();
    else if (!UNTxt->text().isEmpty())
        PwdTxt->setFocus();
    else
        UNTxt->setFocus();
}

void TLoginFrm::ManageProfilesBtnClick()
{
    delete manageProfilesFrm_;
    manageProfilesFrm_ = new TManageProfilesFrm(this);
    manageProfilesFrm_->exec();
    delete manageProfilesFrm_;
    // Done however the manager was closed, since its result is not looked at and the profiles may
    // have changed.
    FillProfiles();
}

void TLoginFrm::LoginBtnClick()
{
    TP.Portal = PortalMode;
    // A portal login leaves the server, database and user in CurrentProfile alone, so the
    // session's own values survive it.
    if (!PortalMode) {
        if (ClientConfig.Active)
            TakeSessionFromPreset();
        else
            TakeSessionFromProfile();
    }
    // Comes after the session is taken, because it copies CurrentProfile to TP; the other way
    // round, the previous login's values would be sent.
    ConnectMainComponent();
    SetRequestHeaders();
    TP.UI.Display = false;
    TP.UI.Parent.StatusLabel = StatusLbl;
    TP.UI.Parent.StatusPanel = nullptr;
    TP.UI.Parent.PB = StatusPB;
    TP.UI.Parent.ActiveMsg = QStringLiteral("Authenticating Login...");
    TP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    // Set before the request starts, so that FormShow already sees a login in progress.
    CurrentProfile.LoginPending = true;
    // Keeps a second click from starting another request on the same component.
    LoginBtn->setEnabled(false);
    // The log names server, port and database but leaves out the user and the password.
    qCInfo(lcLogin) << "Logging in to" << TP.Server.Server << TP.Server.Port << "database" << TP.Login.DB
                    << (TP.Server.SSL ? "with SSL" : "without SSL");
    TP.GetData();
}

void TLoginFrm::TakeSessionFromPreset()
{
    CurrentProfile.UseServerDT = true;
    CurrentProfile.Server = ClientConfig.Server;
    // A preset names no secure connection: it connects as it always has.
    CurrentProfile.SSL = false;
    CurrentProfile.DB = ClientConfig.DB;
    // With AuthMode 1 the user and password come from the desktop and the sentinel, whatever the
    // edits hold; otherwise they are taken as typed.
    if (ClientConfig.AuthMode == 1) {
        CurrentProfile.UN = GetWindowsUserName();
        CurrentProfile.Pwd = WindowsLoginSentinel();
    } else {
        CurrentProfile.UN = UNTxt->text();
        CurrentProfile.Pwd = PwdTxt->text();
    }
    // Fills Host and Port from the Server text just set; ConnectMainComponent reads those two and
    // not the text.
    SplitServer(CurrentProfile);
}

void TLoginFrm::TakeSessionFromProfile()
{
    // No selection gives 0; the range test then fails and CurrentProfile keeps what it had.
    Profiles.CProfile = ProfileCB->currentIndex() + 1;
    if (Profiles.CProfile >= 1 && Profiles.CProfile <= Profiles.Count)
        CurrentProfile = Profiles.Items[Profiles.CProfile];
    // Writes just the number of the chosen profile, not the whole list.
    TKWRegSetValueString(RegistryRoot::CurrentUser, ProfilesKey(), QStringLiteral("CProfile"),
                         QString::number(Profiles.CProfile));
    SplitServer(CurrentProfile);
    // Must come after the copy of the profile, which replaces every field, the password included.
    CurrentProfile.Pwd = PwdTxt->text();
}

void TLoginFrm::ConnectMainComponent()
{
    // The portal profile already has its server and port apart, while a session's come from the
    // split of its server text.
    if (PortalMode) {
        TP.Server.Server = PortalProfile.Server;
        TP.Server.Port = PortalProfile.Port;
        // Never switched off on the way: the portal is reached as securely as the DMS.
        TP.Server.SSL = CurrentProfile.SSL;
        TP.Login.DB = PortalProfile.DB;
        TP.Login.UN = PortalProfile.UN;
        TP.Login.Pwd = PortalProfile.Pwd;
    } else {
        TP.Server.Server = CurrentProfile.Host;
        TP.Server.Port = CurrentProfile.Port;
        TP.Server.SSL = CurrentProfile.SSL;
        TP.Login.DB = CurrentProfile.DB;
        TP.Login.UN = CurrentProfile.UN;
        TP.Login.Pwd = CurrentProfile.Pwd;
    }
    TP.Server.Method = TKWMethod::MethodGetClientDetails;
    TP.Server.MethodText = QStringLiteral("GetClientDetails");
    // The login goes to the method's own path, whatever the last request on the component used.
    TP.Server.URL.clear();
    TP.Server.MethodDoc.clear();
    // The last request's parameters (after a password change, the new password) are not the
    // login's to send.
    TP.PostParams.clear();
    if (!Profiles.Proxy.Server.isEmpty()) {
        TP.Proxy.Server = Profiles.Proxy.Server;
        TP.Proxy.Port = Profiles.Proxy.Port;
        TP.Proxy.UN = Profiles.Proxy.UN;
        TP.Proxy.Pwd = Profiles.Proxy.Pwd;
        TP.Proxy.BasicAuthentication = Profiles.Proxy.BA;
    }
    TP.Login.BasicAuthentication = true;
    // The quoted name and the version are joined by the character with code 1, not by a blank.
    TP.UserAgent = QStringLiteral("\"Stavlin Standard Client\"") + QChar(1) + ExeVersionText();
}

void TLoginFrm::SetRequestHeaders()
{
    const TLoginPreferences preferences = Window.LoginPreferences();
    // A preset fixes the upload preferences for everyone who logs in with it.
    const bool deleteLocalCopy = ClientConfig.Active ? ClientConfig.DLCoUD : preferences.DeleteLocalCopyOnUpload;
    const bool sendToRecycleBin = ClientConfig.Active ? ClientConfig.StRB : preferences.SendToRecycleBin;
    QStringList& headers = TP.Server.RequestHeaders;
    // The component is reused, so without this a second login would send the headers twice.
    headers.clear();
    // Each entry is a whole "Name: value" line. EnumMDT and OSCCR follow the user's own
    // preferences even under a preset.
    headers << QStringLiteral("EnumMDT: ") + BoolToFlag(preferences.EnumMDT)
            << QStringLiteral("DLCoUD: ") + BoolToFlag(deleteLocalCopy)
            << QStringLiteral("StRB: ") + BoolToFlag(sendToRecycleBin)
            << QStringLiteral("OSCCR: ") + BoolToFlag(preferences.OSCCR);
    const QString glimsaveFolder = TKWRegGetValueString(
        RegistryRoot::CurrentUser, TitleKey() + QStringLiteral("\\Client\\Glimsave\\Instances\\2"),
        QStringLiteral("Dir"));
    // With no folder configured the header is left out altogether instead of being sent empty.
    if (!glimsaveFolder.isEmpty())
        headers << QStringLiteral("GSPath: ") + glimsaveFolder;
}

void TLoginFrm::CancelBtnClick()
{
    // Rejecting hides the dialog, and hideEvent then gives the owner window back to the user.
    reject();
}

void TLoginFrm::MenuFileLoginClick()
{
    // Saved while the present session is still the current one; before a first login there is
    // nothing to save.
    if (Window.SessionExists())
        Window.SaveSearchOptions();
    RefreshMode = false;
    NoAutoLogin = true;
    PortalMode = false;
    show();
}

void TLoginFrm::MenuFileRefreshLoginClick()
{
    Window.SaveSearchOptions();
    NoAutoLogin = true;
    // Makes LogInAsShown log in again with the last user and password. There is no test for a
    // session here, so one must already exist.
    RefreshMode = true;
    show();
}

// True means the failure is dealt with here, later and from a signal: either the user is asked to
// trust the certificate or the failure is shown. False leaves reporting it to the caller.
bool TLoginFrm::OfferToTrustCertificate(const QString& StatusText)
{
    // The offer hangs on this exact wording, two blanks included; if the failure text is reworded,
    // it no longer appears.
    if (!TP.Server.SSL || !StatusText.contains(QStringLiteral(".  Certificate of ")))
        return false;
    delete certificateProbe_;
    // The key pinned must be the key the user read, so the certificate is fetched whole rather
    // than taken from the failure's text.
    auto* probe = new QSslSocket(this);
    certificateProbe_ = probe;
    // With verification on, the handshake would fail here just as the login did, and the
    // certificate could not be shown. The probe sends no request and disconnects once the
    // certificate is read.
    probe->setPeerVerifyMode(QSslSocket::VerifyNone);
    if (Profiles.Proxy.Server.isEmpty()) {
        // Said outright, because a socket otherwise follows the application's proxy setting.
        probe->setProxy(QNetworkProxy::NoProxy);
    } else {
        probe->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, Profiles.Proxy.Server, quint16(Profiles.Proxy.Port),
                                      Profiles.Proxy.UN, Profiles.Proxy.Pwd));
    }
    // Copied now, since TP is shared and could point at another server by the time the probe
    // answers.
    const QString host = TP.Server.Server;
    const int port = TP.Server.Port;
    connect(probe, &QSslSocket::encrypted, this, [this, probe, host, port, StatusText] {
        const QSslCertificate certificate = probe->peerCertificate();
        probe->disconnectFromHost();
        // Deleted later because its own signal is still being handled at this point.
        probe->deleteLater();
        // A key the user trusted already failed for another reason, such as a host name the
        // certificate does not name: asking again would only go round in circles.
        if (PublicKeyPin(certificate) == PinnedPublicKeyFor(host, port))
            ShowRequestFailure(this, StatusText, -1, TP.ID);
        else
            AskToTrust(certificate, host, port);
    });
    // The user sees the login's original failure; the probe's own error goes to the log.
    connect(probe, &QAbstractSocket::errorOccurred, this, [this, probe, StatusText] {
        qCWarning(lcLogin) << "Could not fetch the server's certificate:" << probe->errorString();
        probe->deleteLater();
        ShowRequestFailure(this, StatusText, -1, TP.ID);
    });
    probe->connectToHostEncrypted(host, quint16(port));
    return true;
}

void TLoginFrm::AskToTrust(const QSslCertificate& Certificate, const QString& Host, int Port)
{
    TUntrustedCertificateFrm trust(Certificate, PinValueName(Host, Port), this);
    // Refusing pins nothing and starts no login, so the dialog stays open as it was.
    if (trust.exec() != QDialog::Accepted)
        return;
    // The pin has to be stored before the click below, so that the new attempt can find it.
    PinPublicKey(Host, Port, PublicKeyPin(Certificate));
    qCInfo(lcLogin) << "The user trusted the certificate of" << Host << Port;
    LoginBtn->click();
}
