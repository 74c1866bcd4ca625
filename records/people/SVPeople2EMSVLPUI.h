#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The start-up preferences written into the login profiles the server makes. The people window
// keeps one for its lifetime, so the choices are offered again the next time.
class TSVPeople2EMSVLPUIFrm : public QDialog {
    Q_OBJECT

public:
    explicit TSVPeople2EMSVLPUIFrm(QWidget* Parent);

    QCheckBox* UseInternalImageViewerChk;
    QCheckBox* ContextMenuShellExtChk;
    QCheckBox* AutoLaunchChk;
    QCheckBox* AutoHideChk;
    QCheckBox* AutoLoginChk;
    QLabel* CloseBtnBehaviorLbl;
    QComboBox* CloseBtnBehaviorCB;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The first six parameters of the profile requests: "1" or "0" for each box in order, then the
    // close-button behaviour's item index.
    QStringList Options() const;
};
