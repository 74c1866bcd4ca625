/*
 * Keeps the login profiles, the proxy settings and the pinned server keys in the user's registry
 * store, and the proxy password in the keyring. LoadProfiles builds a new set and replaces the
 * global Profiles only at its end; AppendProfile extends that global and the save functions write
 * it out. Profiles are numbered from 1 in the store and in Items alike; entry 0 of Items is never
 * saved, so Count is one less than the number of entries. SaveProfiles runs SaveProfileList first
 * and then adds the proxy. Keyring trouble is returned to the caller after the profiles were dealt
 * with.
 */
#include "SVTKWProfiles.h"

#include "SVTKWRegistry.h"
#include "SVTKWText.h"

#include "Registry.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QSslKey>

#include <algorithm>

Q_LOGGING_CATEGORY(lcProfiles, "stavlin.profiles")

TKWProfiles Profiles;
TKWProfileItem CurrentProfile;
TKWProfileItem CommandLineProfile;
TKWSVCC ClientConfig;
TKWProfileItemPortal PortalProfile;

namespace {

using platform::KeyringResult;
using platform::KeyringStatus;
using platform::RegistryRoot;

const QString kProxyPasswordKey = QStringLiteral("Pwd");

// Far more than a person keeps, and few enough that the login list stays usable: a damaged
// "Count" must not keep the loader (and the list) going for billions of rounds.
constexpr int kMostProfiles = 1000;

QString profilesKey(const QString& title)
{
    const QString applicationTitle = title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
    return QStringLiteral("Software\\Tolvaine\\%1\\Profiles").arg(applicationTitle);
}

// Pins lie under the running application's own title, whatever Title the profiles were loaded
// with.
QString pinnedKeysKey()
{
    return profilesKey(QString()) + QStringLiteral("\\PinnedKeys");
}

QString pinValueName(const QString& Host, int Port)
{
    return Host + u':' + QString::number(Port);
}

QString profileKey(const QString& profiles, int number)
{
    return QStringLiteral("%1\\Profile%2").arg(profiles).arg(number);
}

QString proxyKey(const QString& profiles)
{
    return profiles + QStringLiteral("\\Proxy");
}

// Failed writes are logged by the store and, as ever, not reported further.
void write(const QString& key, const QString& name, const QString& value)
{
    TKWRegSetValueString(RegistryRoot::CurrentUser, key, name, value);
}

QString flagOf(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

TKWProfileItem loadProfile(const QString& key)
{
    TKWProfileItem item;
    item.Server = TKWRegGetUserString(key, QStringLiteral("Server"));
    item.SSL = TextToIntDef(TKWRegGetUserString(key, QStringLiteral("SSL")), 0) == 1;
    item.DB = TKWRegGetUserString(key, QStringLiteral("DB"));
    item.UN = TKWRegGetUserString(key, QStringLiteral("UN"));
    // A profile stored without this value counts as on, and "1" is written back at once, so
    // loading can also write to the store. A value other than "1" means off.
    const QString useServerDT = TKWRegGetUserString(key, QStringLiteral("UseServerDT"));
    if (useServerDT.isEmpty())
        write(key, QStringLiteral("UseServerDT"), QStringLiteral("1"));
    item.UseServerDT = useServerDT.isEmpty() || useServerDT == QLatin1String("1");
    return item;
}

void saveProfile(const QString& key, const TKWProfileItem& item)
{
    write(key, QStringLiteral("Server"), item.Server);
    write(key, QStringLiteral("SSL"), flagOf(item.SSL));
    write(key, QStringLiteral("DB"), item.DB);
    write(key, QStringLiteral("UN"), item.UN);
    write(key, QStringLiteral("UseServerDT"), flagOf(item.UseServerDT));
}

KeyringResult explained(KeyringResult result, const QString& what)
{
    result.message = what + QLatin1Char(' ') + result.message;
    return result;
}

// A proxy without a server needs no password, and asking the keyring for one would only prompt
// the user or report a missing keyring for nothing.
KeyringResult loadProxyPassword(const QString& key, TKWProfileProxy& proxy)
{
    // Cleared first, so that no early return below leaves an old password in the proxy.
    proxy.Pwd.clear();
    if (proxy.Server.isEmpty())
        return {};
    platform::KeyringSecret kept = platform::secretStore().read(key, kProxyPasswordKey);
    if (kept.result.status == KeyringStatus::NotFound)
        return {};
    if (!kept.result.ok())
        return explained(std::move(kept.result), QStringLiteral("The proxy password could not be read."));
    proxy.Pwd = std::move(kept.secret);
    return {};
}

// Without a keyring no earlier password can have been kept, so clearing it has nothing to report.
KeyringResult saveProxyPassword(const QString& key, const QString& password)
{
    if (!password.isEmpty()) {
        const KeyringResult stored = platform::secretStore().store(key, kProxyPasswordKey, password);
        return stored.ok() ? stored : explained(stored, QStringLiteral("The proxy password was not saved."));
    }
    // An empty password removes the kept one; otherwise the next load would bring the old password
    // back.
    const KeyringResult removed = platform::secretStore().remove(key, kProxyPasswordKey);
    if (removed.ok() || removed.status == KeyringStatus::Unavailable)
        return {};
    return explained(removed, QStringLiteral("The earlier proxy password could not be removed."));
}

}  // namespace

int AppendProfile(const TKWProfileItem& Profile)
{
    Profiles.Items.append(Profile);
    // With entries 0 to 2 present, the new profile becomes Items[3], and 3 is both the new Count
    // and the number returned.
    Profiles.Count = int(Profiles.Items.size()) - 1;
    return Profiles.Count;
}

KeyringResult LoadProfiles(const QString& Title)
{
    const QString key = profilesKey(Title);
    TKWProfiles loaded;
    const int storedCount = std::max(0, TextToIntDef(TKWRegGetUserString(key, QStringLiteral("Count")), 0));
    // Every saved profile has its key, so the first missing one ends the list.
    for (int number = 1; number <= std::min(storedCount, kMostProfiles); ++number) {
        const QString profile = profileKey(key, number);
        if (!platform::Registry::user().keyExists(RegistryRoot::CurrentUser, profile))
            break;
        loaded.Items.append(loadProfile(profile));
    }
    // If "Count" says 5 but only Profile1 to Profile3 have keys, the loop stops at 4 and Count
    // becomes 3. A stored count above kMostProfiles is cut down in the same way, and either case
    // is logged.
    loaded.Count = int(loaded.Items.size()) - 1;
    if (loaded.Count != storedCount)
        qCWarning(lcProfiles) << "the stored profile count" << storedCount << "is damaged; there are"
                              << loaded.Count << "profiles, and the next save writes that count";
    // A selection beyond the last profile becomes the last one: 7 with three profiles gives 3.
    loaded.CProfile = std::min(TextToIntDef(TKWRegGetUserString(key, QStringLiteral("CProfile")), 0), loaded.Count);

    const QString proxy = proxyKey(key);
    loaded.Proxy.Server = TKWRegGetUserString(proxy, QStringLiteral("Server"));
    loaded.Proxy.Port = TextToIntDef(TKWRegGetUserString(proxy, QStringLiteral("Port")), 1080);
    loaded.Proxy.UN = TKWRegGetUserString(proxy, QStringLiteral("UN"));
    loaded.Proxy.BA = TKWRegGetUserString(proxy, QStringLiteral("BA")) == QLatin1String("1");
    KeyringResult result = loadProxyPassword(proxy, loaded.Proxy);

    // Reached even when the keyring failed: the profiles and the other proxy settings are in use,
    // and only the password is empty.
    Profiles = std::move(loaded);
    return result;
}

void SaveProfileList(const QString& Title)
{
    const QString key = profilesKey(Title);
    const platform::Registry::Batch batch;
    write(key, QStringLiteral("Count"), QString::number(Profiles.Count));
    write(key, QStringLiteral("CProfile"), QString::number(Profiles.CProfile));
    // Keys above Count stay in the store: after a change from five profiles to three, Profile4 and
    // Profile5 remain, but the loader stops at the stored count of 3.
    for (int number = 1; number <= Profiles.Count; ++number)
        saveProfile(profileKey(key, number), Profiles.Items.value(number));
}

KeyringResult SaveProfiles(const QString& Title)
{
    SaveProfileList(Title);
    const QString key = profilesKey(Title);
    const QString proxy = proxyKey(key);
    write(proxy, QStringLiteral("Server"), Profiles.Proxy.Server);
    write(proxy, QStringLiteral("Port"), QString::number(Profiles.Proxy.Port));
    write(proxy, QStringLiteral("UN"), Profiles.Proxy.UN);
    write(proxy, QStringLiteral("BA"), flagOf(Profiles.Proxy.BA));
    // The password goes to the keyring and not to the registry, and the result speaks of it alone;
    // a failed write above does not show in it.
    return saveProxyPassword(proxy, Profiles.Proxy.Pwd);
}

QString PublicKeyPin(const QSslCertificate& Certificate)
{
    // Only the public key is hashed, so a renewed certificate with the same key keeps its pin. The
    // 32 bytes of the digest give 44 Base64 characters, 52 with the prefix.
    const QByteArray digest = QCryptographicHash::hash(Certificate.publicKey().toDer(), QCryptographicHash::Sha256);
    return QStringLiteral("sha256//") + QString::fromLatin1(digest.toBase64());
}

QString PinnedPublicKeyFor(const QString& Host, int Port)
{
    return TKWRegGetUserString(pinnedKeysKey(), pinValueName(Host, Port));
}

void PinPublicKey(const QString& Host, int Port, const QString& Pin)
{
    // Unlike write, TKWRegSaveSetting tells the user when the pin could not be stored.
    TKWRegSaveSetting(RegistryRoot::CurrentUser, pinnedKeysKey(), pinValueName(Host, Port), Pin);
}
