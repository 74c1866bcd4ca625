/*
 * Keeps secrets in a map keyed by service and key together. The three operations check the
 * availability flag before they touch the map, so secrets stored earlier survive a spell of
 * unavailability.
 */
#include "MemorySecretStore.h"

platform::KeyringResult MemorySecretStore::store(const QString& service, const QString& key, const QString& secret)
{
    if (!available)
        return unavailable();
    // Replaces a secret already kept under the same pair.
    secrets[{service, key}] = secret;
    return {};
}

platform::KeyringSecret MemorySecretStore::read(const QString& service, const QString& key)
{
    if (!available)
        return {unavailable(), {}};
    const auto found = secrets.constFind({service, key});
    if (found == secrets.cend())
        return {{platform::KeyringStatus::NotFound, QStringLiteral("none")}, {}};
    return {{}, *found};
}

platform::KeyringResult MemorySecretStore::remove(const QString& service, const QString& key)
{
    if (!available)
        return unavailable();
    // A pair that is not there gives the same result as one removed.
    secrets.remove({service, key});
    return {};
}

QString MemorySecretStore::only() const
{
    return secrets.size() == 1 ? secrets.first() : QStringLiteral("<none or many>");
}

platform::KeyringResult MemorySecretStore::unavailable() const
{
    return {platform::KeyringStatus::Unavailable, unavailableText_};
}
