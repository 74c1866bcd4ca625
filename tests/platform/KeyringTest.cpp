/*
 * Checks what Keyring does when no secret service can be reached: store, read and remove each
 * report Unavailable, and the secret must turn up neither in a file nor in the log. The fixture
 * changes the environment in SetUp() through save(), which notes the old values, and TearDown()
 * puts them back.
 */
#include "Keyring.h"

#include "LogCatcher.h"
#include "StavlinTest.h"

#include <QDirIterator>
#include <QFile>

#include <optional>

using platform::Keyring;
using platform::KeyringStatus;

namespace {

const QString kService = QStringLiteral("Software\\Tolvaine\\KeyringTest");
const QString kKey = QStringLiteral("Pwd");
const QString kSecret = QStringLiteral("s3cret-Proxy-Pwd-7f1c");

// A desktop without a keyring: no session bus to find a secret service on, and no display a bus
// could be started for.
class KeyringWithoutDesktopTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        // Set to a socket nobody listens on rather than unset, since D-Bus libraries look for a
        // default bus when the variable is missing.
        save("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(filePath("no-bus")));
        save("DISPLAY", std::nullopt);
        save("WAYLAND_DISPLAY", std::nullopt);
    }

    void TearDown() override
    {
        // Restores in the order of saving, which is right as long as each name is saved once.
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        StavlinTest::TearDown();
    }

    // Every file below the test's folder (settings, data, cache, runtime, temp) that holds `text`.
    QStringList filesHolding(const QString& text) const
    {
        QStringList holders;
        QDirIterator it(files().absoluteFilePath(".."), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray bytes = readFile(path);
            // Looks for the text as UTF-8 and as UTF-16 in memory order: on a little-endian
            // machine "s3" is 73 33 or 73 00 33 00. An empty text would match every file.
            if (bytes.contains(text.toUtf8()) || bytes.contains(QByteArray::fromRawData(
                                                     reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
                holders << path;
        }
        return holders;
    }

private:
    void save(const char* name, const std::optional<QByteArray>& value)
    {
        // qgetenv() gives the same empty result for an unset and an empty variable, so the two are
        // told apart here.
        saved_.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    QList<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST_F(KeyringWithoutDesktopTest, StoreFailsWithAMessageForTheUserAndWritesNoPlainText)
{
    LogCatcher log("stavlin.keyring");
    Keyring keyring;

    const platform::KeyringResult result = keyring.store(kService, kKey, kSecret);

    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.status, KeyringStatus::Unavailable) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("keyring"))) << result.message.toStdString();
    EXPECT_TRUE(filesHolding(kSecret).isEmpty()) << filesHolding(kSecret).join(", ").toStdString();
    // Something was logged, so the check below does not pass on an empty log.
    EXPECT_FALSE(log.texts().isEmpty());
    EXPECT_FALSE(log.texts().join("\n").contains(kSecret));
}

TEST_F(KeyringWithoutDesktopTest, ReadAndRemoveFailTheSameWay)
{
    Keyring keyring;

    const platform::KeyringSecret read = keyring.read(kService, kKey);
    const platform::KeyringResult removed = keyring.remove(kService, kKey);

    EXPECT_EQ(read.result.status, KeyringStatus::Unavailable) << read.result.message.toStdString();
    EXPECT_TRUE(read.secret.isEmpty());
    EXPECT_EQ(removed.status, KeyringStatus::Unavailable) << removed.message.toStdString();
    EXPECT_FALSE(removed.message.isEmpty());
}

}  // namespace
