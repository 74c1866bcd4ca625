#pragma once

#include <QLoggingCategory>
#include <QString>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcKeyring)

enum class KeyringStatus {
    Ok,
    NotFound,     // nothing is kept under that service and key
    Unavailable,  // no keyring on this desktop (no secret service on the session bus)
    Denied,       // the user or the keyring refused access
    Busy,         // called again while a call of this thread is still waiting for the keyring
    Failed,
};

// What a keyring call gives back: on failure a sentence the caller can show the user as it is.
struct KeyringResult {
    KeyringStatus status = KeyringStatus::Ok;
    QString message;

    bool ok() const { return status == KeyringStatus::Ok; }
};

struct KeyringSecret {
    KeyringResult result;
    QString secret;  // empty unless result is Ok
};

// Where the few secrets the programs must remember are kept: never the settings store, never a
// file in plain text.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual KeyringResult store(const QString& service, const QString& key, const QString& secret) = 0;
    virtual KeyringSecret read(const QString& service, const QString& key) = 0;
    // Removing a secret that is not there succeeds.
    virtual KeyringResult remove(const QString& service, const QString& key) = 0;
};

// The desktop keyring (the secret service, KWallet) through QtKeychain. Each call waits for the
// keyring in a local event loop that ignores user input, so the caller gets its answer at once
// and the keyring's own unlock prompt can still be answered. Without a keyring a call fails with
// Unavailable: the secret is then not kept anywhere, since the plain-text fallback stays off.
class Keyring final : public SecretStore {
public:
    KeyringResult store(const QString& service, const QString& key, const QString& secret) override;
    KeyringSecret read(const QString& service, const QString& key) override;
    KeyringResult remove(const QString& service, const QString& key) override;
};

// The store every caller uses: the desktop keyring unless a test put its own in place.
SecretStore& secretStore();
// Puts `store` in place of the desktop keyring (the caller keeps ownership); nullptr restores it.
void setSecretStore(SecretStore* store);

}  // namespace platform
