#pragma once

#include "SVTKWProfiles.h"

#include <QDialog>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSslSocket;
class TManageProfilesFrm;
class TSVTP;

// The main window's preferences the login reads: whether it logs in by itself with the cached
// password, and the ones it tells the server (a preset overrides the two upload ones).
struct TLoginPreferences {
    bool AutoLogin = false;
    bool EnumMDT = false;
    bool DeleteLocalCopyOnUpload = false;
    bool SendToRecycleBin = false;
    bool OSCCR = false;
};

// What the login dialog needs of the main window.
class TLoginWindow {
public:
    virtual ~TLoginWindow() = default;

    // Disabled while the dialog shows.
    virtual QWidget* LoginOwner() = 0;
    virtual TLoginPreferences LoginPreferences() const = 0;
    // A session exists while File > Refresh Login is offered.
    virtual bool SessionExists() const = 0;
    virtual void SaveSearchOptions() = 0;
};

// The login password kept for AutoLogin, in the desktop keyring; never in the settings.
platform::KeyringSecret CachedLoginPassword();
platform::KeyringResult CacheLoginPassword(const QString& Pwd);

// The user name a preset with our own authentication offers again, enciphered in the settings.
QString CachedLoginUserName();
bool CacheLoginUserName(const QString& UN);

// How a profile reads in lists: "<UN> on <DB>@<Server>".
QString ProfileListText(const TKWProfileItem& Profile);

// The certificate a server showed that no authority the system trusts has signed. The user may
// trust it after reading who it names and its fingerprint; its public key is then pinned.
class TUntrustedCertificateFrm : public QDialog {
    Q_OBJECT

public:
    TUntrustedCertificateFrm(const QSslCertificate& Certificate, const QString& Server, QWidget* Parent = nullptr);

    QLabel* SubjectLbl;
    QLabel* IssuerLbl;
    QLabel* ValidityLbl;
    QLabel* FingerprintLbl;
    QCheckBox* TrustChk;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// The login dialog: chooses a saved profile, the administrator's preset (ClientConfig) or the portal, fills the session record
// and the main request component, and sends the login.
class TLoginFrm : public QDialog {
    Q_OBJECT

public:
    TLoginFrm(TSVTP& TP, TLoginWindow& Window);

    bool NoAutoLogin = false;
    bool RefreshMode = false;
    bool PortalMode = false;
    bool TransferPending = false;

    QComboBox* ProfileCB;
    QLineEdit* ServerTxt;
    QLineEdit* DBTxt;
    QLineEdit* UNTxt;
    QLineEdit* PwdTxt;
    // The desktop login proves nothing to the server: the dialog says so while it is used.
    QLabel* WindowsLoginLbl;
    QPushButton* LoginBtn;
    QPushButton* CancelBtn;
    QPushButton* ManageProfilesBtn;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;

    void FillProfiles();
    void ProfileCBClick(bool FromCombo);
    void ManageProfilesBtnClick();
    void LoginBtnClick();
    void CancelBtnClick();

    // File > Login and File > Refresh Login.
    void MenuFileLoginClick();
    void MenuFileRefreshLoginClick();

    // When a failed login refused the server's certificate: shows it, and logs in again once the
    // user trusts it. False when the failure was of another kind, for the caller to report.
    bool OfferToTrustCertificate(const QString& StatusText);

    // The profile manager while it is open; nullptr otherwise.
    TManageProfilesFrm* ProfileManager() const;

protected:
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void FormCreate();
    void FormShow();
    // What the shown dialog does once its profiles are listed: a login by itself where asked.
    void LogInAsShown();
    void ResetProgress();
    void AddCommandLineProfile();
    void ShowPreset();
    void UpdateLoginBtn();
    void TakeSessionFromPreset();
    void TakeSessionFromProfile();
    void ConnectMainComponent();
    void SetRequestHeaders();
    void AskToTrust(const QSslCertificate& Certificate, const QString& Host, int Port);

    TSVTP& TP;
    TLoginWindow& Window;
    QPointer<TManageProfilesFrm> manageProfilesFrm_;
    QPointer<QSslSocket> certificateProbe_;
    bool painted_ = false;
};
