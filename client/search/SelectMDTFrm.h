#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class TMainContext;
class TSVLUS;

// The pick of one master-document record for the records the main window changes to it. The
// caller captions it, shows it modally and reads the first ID of MDTLUS's Value after OK; an OK
// without a chosen record is the caller's to refuse. Created at program start, kept to the end.
class TSelectMDTFrm : public QDialog {
    Q_OBJECT

public:
    explicit TSelectMDTFrm(QWidget* Owner = nullptr);

    // The main window it opens centred on when it has another owner; set when it is made.
    TMainContext* Context = nullptr;
    TSVLUS* MDTLUS;  // its TP is the main request component, set by the caller
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Closes with OK unless the user cancels the choice among records that share the typed name.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;
};

extern QPointer<TSelectMDTFrm> SelectMDTFrm;
