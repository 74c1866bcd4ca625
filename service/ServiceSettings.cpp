/*
 * Loads and saves the login values as strings in the current user's settings, below a key made
 * from the title, and handles the password apart from them. Flags are stored as "1" or "0" and
 * read back through NumberSetting, which supplies the default for a missing one. The password
 * comes from a credential file first and from the secret store second, and is written only to the
 * latter.
 */
#include "ServiceSettings.h"

#include "Keyring.h"
#include "SVTKWRegistry.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace service {

Q_LOGGING_CATEGORY(lcServiceSettings, "stavlin.service.settings")

namespace {

// One name serves the credential file, the secret store entry and the settings value that
// SaveLoginValues deletes, so changing it would lose sight of passwords already kept.
const QString kPasswordKey = QStringLiteral("Pwd");

QString Read(const QString& Key, const char* Name)
{
    return TKWRegGetValueString(platform::RegistryRoot::CurrentUser, Key, QString::fromLatin1(Name));
}

void Write(const QString& Key, const char* Name, const QString& Value)
{
    TKWRegSetValueString(platform::RegistryRoot::CurrentUser, Key, QString::fromLatin1(Name), Value);
}

}  // namespace

QString TitleKey(const QString& Title)
{
    return QStringLiteral("Software\\Tolvaine\\") + Title;
}

int NumberSetting(const QString& Key, const QString& Name, int Default)
{
    bool isNumber = false;
    // toInt also refuses a number too large for an int, which then gives Default as well.
    const int value = TKWRegGetValueString(platform::RegistryRoot::CurrentUser, Key, Name).toInt(&isNumber);
    return isNumber ? value : Default;
}

int StoredCount(const QString& Key, int Most, const std::function<bool(int)>& Exists)
{
    const int stored = std::max(NumberSetting(Key, QStringLiteral("Count"), 0), 0);
    int count = 0;
    // With Count 5 and entries 1 to 3 present, Exists(4) ends the loop at 3 and the difference is
    // logged. Exists is not asked about numbers above the stored count or Most.
    while (count < std::min(stored, Most) && Exists(count + 1))
        ++count;
    if (count != stored)
        qCWarning(lcServiceSettings).noquote() << "The count" << stored << "below" << Key << "is damaged: there are"
                                               << count << "entries, and the next save writes that count";
    return count;
}

TLoginValues LoadLoginValues(const QString& Title)
{
    const QString key = TitleKey(Title);
    TLoginValues values;
    values.Server = Read(key, "Server");
    values.SSL = NumberSetting(key, QStringLiteral("SSL"), 0) == 1;
    values.DB = Read(key, "DB");
    values.UN = Read(key, "UN");
    // A missing value means on here but off for SSL, matching the defaults in TLoginValues.
    values.AutoLaunch = NumberSetting(key, QStringLiteral("AutoLaunch"), 1) == 1;
    return values;
}

void SaveLoginValues(const QString& Title, const TLoginValues& Values)
{
    const QString key = TitleKey(Title);
    Write(key, "Server", Values.Server);
    Write(key, "SSL", Values.SSL ? QStringLiteral("1") : QStringLiteral("0"));
    Write(key, "DB", Values.DB);
    Write(key, "UN", Values.UN);
    Write(key, "AutoLaunch", Values.AutoLaunch ? QStringLiteral("1") : QStringLiteral("0"));
    // A password kept here by an older version was readable by anyone who can read the store.
    TKWRegDeleteValue(platform::RegistryRoot::CurrentUser, key, kPasswordKey);
}

QString ServicePassword(const QString& Title)
{
    const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (!credentials.isEmpty()) {
        QFile file(QDir(credentials).filePath(kPasswordKey));
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray secret = file.readAll();
            // Only one line break is dropped, the one a text editor leaves at the end; other white
            // space counts as part of the password. An empty credential falls through to the
            // secret store.
            if (secret.endsWith('\n'))
                secret.chop(1);
            if (!secret.isEmpty())
                return QString::fromUtf8(secret);
        }
    }
    return platform::secretStore().read(Title, kPasswordKey).secret;
}

QString StoreServicePassword(const QString& Title, const QString& Password)
{
    const platform::KeyringResult result = platform::secretStore().store(Title, kPasswordKey, Password);
    return result.ok() ? QString() : result.message;
}

}  // namespace service
