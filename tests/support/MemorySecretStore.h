#pragma once

#include "Keyring.h"

#include <QMap>
#include <QString>

#include <utility>

// Keeps secrets in memory, as the desktop keyring would, or behaves as a desktop without a
// keyring while `available` is false: every call then fails with Unavailable and UnavailableText.
class MemorySecretStore final : public platform::SecretStore {
public:
    explicit MemorySecretStore(QString UnavailableText = QStringLiteral("No desktop keyring is available."))
        : unavailableText_(std::move(UnavailableText))
    {
    }

    platform::KeyringResult store(const QString& service, const QString& key, const QString& secret) override;
    platform::KeyringSecret read(const QString& service, const QString& key) override;
    platform::KeyringResult remove(const QString& service, const QString& key) override;

    // The one secret kept, or "<none or many>".
    QString only() const;

    bool available = true;
    QMap<std::pair<QString, QString>, QString> secrets;

private:
    platform::KeyringResult unavailable() const;

    QString unavailableText_;
};
