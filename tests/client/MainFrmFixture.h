#pragma once

#include "ClientConfig.h"
#include "LoginFrm.h"
#include "MainFrm.h"

#include "Keyring.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include "ClientTest.h"
#include "FakeServer.h"
#include "MemorySecretStore.h"
#include "RequestsSettled.h"
#include "SampleServer.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

    // A connection profile to the server at port, saved as the one the login dialog offers.
    void saveProfile(int port, const QString& DB, const QString& UN = QStringLiteral("ann"))
    {
        TKWProfileItem profile;
        profile.Server = QStringLiteral("127.0.0.1:%1/").arg(port);
        profile.DB = DB;
        profile.UN = UN;
        Profiles.Items.append(profile);
        Profiles.Count = int(Profiles.Items.size()) - 1;
        Profiles.CProfile = Profiles.Count;
        ASSERT_TRUE(SaveProfiles().ok());
    }

    // Shows the window as the program does and logs in with the saved profile once the login
    // dialog is up.
    TMainFrm& showAndLogIn()
    {
        TMainFrm& main = createWindow(Login::Opens);
        main.show();
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return main.LoginDialog().isVisible(); }, kLoginWait)); }();
        TLoginFrm& login = main.LoginDialog();
        login.PwdTxt->setText(QStringLiteral("secret"));
        login.LoginBtn->click();
        return main;
    }

    static bool waitForSession()
    {
        return QTest::qWaitFor([] { return CurrentProfile.LoggedIn; }, kLoginWait);
    }

    // Logs in again through the File menu item and waits until the new session is applied.
    static bool logInAgain(TMainFrm& main, QAction* item, FakeServer& server)
    {
        const qsizetype before = server.requestsFor(TKWMethod::MethodGetClientDetails).size();
        item->trigger();
        TLoginFrm& login = main.LoginDialog();
        if (item == main.MenuFileLogin) {
            login.PwdTxt->setText(QStringLiteral("secret"));
            login.LoginBtn->click();
        }
        return QTest::qWaitFor(
            [&] {
                return server.requestsFor(TKWMethod::MethodGetClientDetails).size() > before &&
                       CurrentProfile.LoggedIn && !login.isVisible();
            },
            kLoginWait);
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

    static constexpr int kLoginWait = 20'000;  // ms; a guard against a hang, never a measure

    MemorySecretStore secrets;
    std::unique_ptr<TMainFrm> window;
};

// The window against the whole sample server in this process, as a person tries the client by
// hand, logged in through the login dialog; the test reads what the client sent.
class SampleServerWindowTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        ServeSampleServer(server, filePath(QStringLiteral("archive")));
    }

    // The sample paints some replies on the main thread: a request still under way when the
    // server goes would leave its thread waiting for the main thread, which waits for it.
    void TearDown() override
    {
        EXPECT_TRUE(RequestsSettled());
        MainFrmTest::TearDown();
    }

    TMainFrm& logInAs(const QString& User)
    {
        saveProfile(server.port(), QStringLiteral("Records"), User);
        TMainFrm& main = showAndLogIn();
        [] { ASSERT_TRUE(waitForSession()); }();
        return main;
    }

    FakeServer server;
};

}  // namespace mainfrmtest
