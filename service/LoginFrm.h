#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace service {

// The service's login window: server, SSL, database, user name and password. Login is enabled
// only while the four texts, trimmed, are all filled in.
class TLoginFrm : public QDialog {
    Q_OBJECT

public:
    explicit TLoginFrm(QWidget* Parent = nullptr);

    QLineEdit* ServerTxt = nullptr;
    QCheckBox* SSLChk = nullptr;
    QLineEdit* DBTxt = nullptr;
    QLineEdit* UNTxt = nullptr;
    QLineEdit* PwdTxt = nullptr;
    // Whether the program starts with the desktop (an autostart entry); hidden until the window
    // shows it outside systemd, whose unit starts the service.
    QCheckBox* AutoLaunchChk = nullptr;
    QPushButton* LoginBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Set around an automatic login: the window is skipped when Login is enabled.
    bool Auto = false;

private:
    void UpdateLoginBtn();
};

}  // namespace service
