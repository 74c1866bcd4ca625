#include "Keyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QStringList>

#include <qt6keychain/keychain.h>

namespace platform {

Q_LOGGING_CATEGORY(lcKeyring, "stavlin.keyring")

namespace {

// A second call from inside the wait of the first (a timer or a queued event of the caller's
// window) would start a second wait nested in the first; it is refused instead.
thread_local bool waitingForKeyring = false;

SecretStore* substitute = nullptr;

class WaitGuard {
public:
    WaitGuard() { waitingForKeyring = true; }
    ~WaitGuard() { waitingForKeyring = false; }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;
};

// The bus names under which a keyring answers (the secret service, KWallet).
const QStringList kKeyringServices = {QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
                                      QStringLiteral("org.kde.kwalletd6")};

// The libsecret backend reports a missing secret service as an error like any other, so a failed
// call asks the session bus whether a keyring runs or could be started at all.
bool desktopHasKeyring()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface* names = bus.interface();
    const QDBusReply<QStringList> activatable = names->call(QStringLiteral("ListActivatableNames"));
    for (const QString& service : kKeyringServices) {
        if (names->isServiceRegistered(service) || (activatable.isValid() && activatable.value().contains(service)))
            return true;
    }
    return false;
}

KeyringResult unavailable()
{
    return {KeyringStatus::Unavailable,
            QStringLiteral("No desktop keyring is available, so passwords cannot be kept. Start and unlock the "
                           "desktop's keyring (for example GNOME Keyring or KWallet) to keep them.")};
}

KeyringResult resultOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return {};
    case QKeychain::EntryNotFound:
        return {KeyringStatus::NotFound, QStringLiteral("The keyring holds no such password.")};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return unavailable();
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return {KeyringStatus::Denied, QStringLiteral("The keyring refused access: %1").arg(job.errorString())};
    case QKeychain::OtherError:
        if (!desktopHasKeyring())
            return unavailable();
        break;
    case QKeychain::CouldNotDeleteEntry:
        break;
    }
    return {KeyringStatus::Failed, QStringLiteral("The keyring failed: %1").arg(job.errorString())};
}

// Runs the job to its end and tells how it went; the job's secret, if any, stays in the job.
KeyringResult run(QKeychain::Job& job, const char* action, const QString& key)
{
    if (waitingForKeyring) {
        qCWarning(lcKeyring).noquote() << "Refused to" << action << key << "of" << job.service()
                                       << "while another keyring call waits";
        return {KeyringStatus::Busy, QStringLiteral("The keyring is busy with another request; try again.")};
    }
    const WaitGuard guard;
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    KeyringResult result = resultOf(job);
    if (!result.ok() && result.status != KeyringStatus::NotFound)
        qCWarning(lcKeyring).noquote() << "Could not" << action << key << "of" << job.service() << "-"
                                       << job.errorString();
    return result;
}

}  // namespace

KeyringResult Keyring::store(const QString& service, const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setTextData(secret);
    return run(job, "store", key);
}

KeyringSecret Keyring::read(const QString& service, const QString& key)
{
    QKeychain::ReadPasswordJob job(service);
    KeyringResult result = run(job, "read", key);
    if (!result.ok())
        return {std::move(result), QString()};
    return {std::move(result), job.textData()};
}

KeyringResult Keyring::remove(const QString& service, const QString& key)
{
    QKeychain::DeletePasswordJob job(service);
    KeyringResult result = run(job, "remove", key);
    if (result.status == KeyringStatus::NotFound)
        return {};
    return result;
}

SecretStore& secretStore()
{
    static Keyring desktopKeyring;
    return substitute ? *substitute : desktopKeyring;
}

void setSecretStore(SecretStore* store)
{
    substitute = store;
}

}  // namespace platform
