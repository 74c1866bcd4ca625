#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Lookup Item Name": the name and alias of one lookup item. The lookup-set editor creates it,
// fills it and reads it.
class TSVUDFLUSItemUIFrm : public QDialog {
    Q_OBJECT

public:
    explicit TSVUDFLUSItemUIFrm(QWidget* Owner);

    QLabel* NameLbl;
    QLineEdit* NameTxt;
    QLabel* AliasLbl;
    QLineEdit* AliasTxt;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Escape and the close box cancel as the cancel button does.
    void reject() override;
};
