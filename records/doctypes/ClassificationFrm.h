#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The small dialog that takes a classification's name or its module ID: one edit over "&OK" and
// "&Cancel". Each use sets its own caption.
class TClassificationFrm : public QDialog {
    Q_OBJECT

public:
    explicit TClassificationFrm(QWidget* Owner);

    QLineEdit* NameTxt;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void reject() override;
};
