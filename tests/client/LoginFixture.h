#pragma once

#include "ClientConfig.h"
#include "LoginFrm.h"
#include "MainReplies.h"
#include "ModifyPwdFrm.h"
#include "SysAdminLoginFrm.h"

#include "Keyring.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"

#include "FakeServer.h"
#include "ClientTest.h"
#include "MemorySecretStore.h"
#include "ModalWindows.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace logintest {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

// The main window as the login, the reply handler and the session commands see it.
class FakeMainWindow : public TLoginWindow,
                       public TMainReplyWindow,
                       public TPasswordWindow,
                       public TSysAdminWindow {
public:
    QWidget widget;
    QLabel statusLbl;
    QProgressBar statusPB;
    TLoginPreferences preferences;
    bool sessionExists = false;
    int searchOptionsSaved = 0;
    bool leftPanel = true;
    bool mainStatusPanel = false;
    bool dynaSubfolderPathPanel = false;
    int pendingWorkForgotten = 0;
    int droppedFileForgotten = 0;
    int sessionCommandsHidden = 0;
    bool drive = false;
    std::function<void()> modifyPassword = [] {};
    QList<TSVTP*> components;

    QWidget* LoginOwner() override { return &widget; }
    TLoginPreferences LoginPreferences() const override { return preferences; }
    bool SessionExists() const override { return sessionExists; }
    void SaveSearchOptions() override { ++searchOptionsSaved; }

    QWidget* ReplyOwner() override { return &widget; }
    bool LeftPanelVisible() const override { return leftPanel; }
    void ShowMainStatusPanel(bool Visible) override { mainStatusPanel = Visible; }
    void ShowDynaSubfolderPathPanel(bool Visible) override { dynaSubfolderPathPanel = Visible; }
    void ForgetPendingWork() override { ++pendingWorkForgotten; }
    void ForgetDroppedFile() override { ++droppedFileForgotten; }
    void HideSessionCommands() override { ++sessionCommandsHidden; }
    bool DownloadsToDrive() const override { return drive; }
    void ModifyPassword() override { modifyPassword(); }

    QLabel* ActiveStatusLabel() override { return &statusLbl; }
    QProgressBar* ActiveStatusBar() override { return &statusPB; }
    bool AutoLogin() const override { return preferences.AutoLogin; }
    QList<TSVTP*> SessionComponents() override { return components; }

    QWidget* SysAdminOwner() override { return &widget; }
    QLabel* MainStatusLbl() override { return &statusLbl; }
    QProgressBar* MainStatusPB() override { return &statusPB; }
};

// A main request component wired to the reply handler, the login dialog and the session
// commands, talking to the fake server.
class LoginTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        platform::setSecretStore(&keyring);
        ExeVersion = {7, 2, 15, 3001};
        TP = std::make_unique<TSVTP>();
    }

    void TearDown() override
    {
        replies.reset();
        passwordChange.reset();
        modifyPwdFrm.reset();
        login.reset();
        TP.reset();
        platform::setSecretStore(nullptr);
        ClientTest::TearDown();
    }

    // A saved profile on the fake server.
    void SaveProfile(const QString& UN, const QString& DB, bool SSL = false)
    {
        TKWProfileItem profile;
        profile.UN = UN;
        profile.DB = DB;
        profile.Server = QStringLiteral("127.0.0.1:%1/").arg(server.port());
        profile.SSL = SSL;
        Profiles.Items.append(profile);
        Profiles.Count = int(Profiles.Items.size()) - 1;
        Profiles.CProfile = Profiles.Count;
        SaveProfiles();
    }

    // The dialog, the reply handler and the password change, wired as the main window wires them.
    void CreateLogin()
    {
        login = std::make_unique<TLoginFrm>(*TP, window);
        replies = std::make_unique<TMainReplies>(*TP, window, *login);
        replies->Install();
        modifyPwdFrm = std::make_unique<TModifyPwdFrm>();
        passwordChange = std::make_unique<TPasswordChange>(*TP, *modifyPwdFrm, *login, window);
        passwordChange->RegisterReplies(*replies);
        window.modifyPassword = [this] { passwordChange->MenuFileModifyPasswordClick(); };
        window.components = {TP.get()};
    }

    // Runs `act` on the top-level widget named `name` once it shows (inside a modal loop too).
    template <typename Form>
    void WhenShown(const QString& name, std::function<void(Form&)> act)
    {
        WhenReady([name] { return VisibleWindow<Form>(name) != nullptr; },
                  [name, act] { act(*VisibleWindow<Form>(name)); });
    }

    bool WaitForRequests(qsizetype count) { return server.waitForRequests(count); }

    // Waits until the login has ended one way or the other.
    bool WaitForLoginEnd()
    {
        return QTest::qWaitFor([] { return !CurrentProfile.LoginPending; }, kWait);
    }

    MemorySecretStore keyring;
    FakeServer server;
    FakeMainWindow window;
    std::unique_ptr<TSVTP> TP;
    std::unique_ptr<TLoginFrm> login;
    std::unique_ptr<TMainReplies> replies;
    std::unique_ptr<TModifyPwdFrm> modifyPwdFrm;
    std::unique_ptr<TPasswordChange> passwordChange;
};

}  // namespace logintest
