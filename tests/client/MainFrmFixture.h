#pragma once

#include "ClientConfig.h"
#include "MainFrm.h"

#include "Keyring.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include "ClientTest.h"
#include "MemorySecretStore.h"

#include <QGuiApplication>

#include <memory>

namespace mainfrmtest {

// A run of the client under the title Tutorvale, with its settings, data folder and keyring of
// its own, and a session record and preset as a fresh start has them.
class MainFrmTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        platform::setSecretStore(&secrets);
        DevMode = false;
    }

    void TearDown() override
    {
        window.reset();
        platform::setSecretStore(nullptr);
        ClientTest::TearDown();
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

    MemorySecretStore secrets;
    std::unique_ptr<TMainFrm> window;
};

}  // namespace mainfrmtest
