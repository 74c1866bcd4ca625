#pragma once

#include "ClientConfig.h"
#include "MainFrm.h"

#include "Keyring.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include "StavlinTest.h"

#include <QGuiApplication>
#include <QMap>

#include <memory>

namespace mainfrmtest {

// Keeps secrets in memory, as the desktop keyring would.
class MemorySecrets final : public platform::SecretStore {
public:
    platform::KeyringResult store(const QString& service, const QString& key, const QString& secret) override
    {
        secrets[service + u'|' + key] = secret;
        return {};
    }
    platform::KeyringSecret read(const QString& service, const QString& key) override
    {
        if (!secrets.contains(service + u'|' + key))
            return {{platform::KeyringStatus::NotFound, QStringLiteral("none")}, {}};
        return {{}, secrets.value(service + u'|' + key)};
    }
    platform::KeyringResult remove(const QString& service, const QString& key) override
    {
        secrets.remove(service + u'|' + key);
        return {};
    }

    QMap<QString, QString> secrets;
};

// A run of the client under the title Tutorvale, with its settings, data folder and keyring of
// its own, and a session record and preset as a fresh start has them.
class MainFrmTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        savedTitle_ = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
        platform::setSecretStore(&secrets);
        CurrentProfile = {};
        CommandLineProfile = {};
        PortalProfile = {};
        Profiles = {};
        ClientConfig = {};
        DevMode = false;
    }

    void TearDown() override
    {
        window.reset();
        platform::setSecretStore(nullptr);
        CurrentProfile = {};
        CommandLineProfile = {};
        PortalProfile = {};
        Profiles = {};
        ClientConfig = {};
        QGuiApplication::setApplicationDisplayName(savedTitle_);
        StavlinTest::TearDown();
    }

    // A test that is not about the login keeps the login dialog shut when the window shows.
    enum class Login { Shut, Opens };
    TMainFrm& createWindow(Login login = Login::Shut)
    {
        window = std::make_unique<TMainFrm>();
        if (login == Login::Shut)
            window->ShowLogin = {};
        return *window;
    }

    // The window talking to the server on this loopback port, its reply handler wired and the
    // window enabled, as after a login.
    TMainFrm& createWindowOn(int port)
    {
        TMainFrm& main = createWindow();
        main.TP->Server.Server = QStringLiteral("127.0.0.1");
        main.TP->Server.Port = port;
        main.TP->Server.DocPort = port;
        main.LoginDialog();
        main.setEnabled(true);
        return main;
    }

    static QString setting(const QString& subKey, const QString& name)
    {
        return TKWRegGetValueString(platform::RegistryRoot::CurrentUser,
                                    QStringLiteral("Software\\Tolvaine\\Tutorvale\\") + subKey, name);
    }

    static void setSetting(const QString& subKey, const QString& name, const QString& value)
    {
        ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser,
                                         QStringLiteral("Software\\Tolvaine\\Tutorvale\\") + subKey, name, value));
    }

    MemorySecrets secrets;
    std::unique_ptr<TMainFrm> window;

private:
    QString savedTitle_;
};

}  // namespace mainfrmtest
