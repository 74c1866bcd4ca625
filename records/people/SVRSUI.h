#pragma once

#include "SVRecordUI.h"

class QComboBox;
class QRadioButton;
class QTabWidget;
class TSVBool;
class TSVDTP;
class TSVInt;
class TSVLUS;
class TSVTxt;

// Field 3 of a schedule's reply: the client writes "1" or "0", and a server may answer "YES" or
// "TRUE"; any of the three, in any letter case, is a schedule never to be destroyed.
bool NeverDestroyedFromReply(const QString& Field);

// The retention schedule's editor: its names, the period and what it is counted from, and the
// two dispositions, on three pages. The schedule's name is a field with a history of its own, in
// place of the plain name edit of other record windows.
class TSVRSUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVRSUIFrm();

    QTabWidget* PC;
    QWidget* GeneralTS;
    QWidget* TriggersTS;
    QWidget* DispositionTS;
    TSVTxt* NameTxt;  // in place of the plain name edit of the base window, kept out of sight
    TSVTxt* NumberTxt;
    TSVTxt* SourceTxt;
    TSVBool* NDChk;
    TSVInt* OccursYearsInt;
    TSVInt* OccursMonthsInt;
    TSVInt* OccursDaysInt;
    QRadioButton* OccursAfterRecordCreatedRB;
    QRadioButton* OccursAfterFixedDateRB;
    QRadioButton* OccursAfterUDFRB;
    TSVDTP* OccursAfterDTP;
    TSVLUS* OccursAfterUDFLUS;
    QComboBox* PRDCB;
    QComboBox* AEDDCB;

    void OccursAfterRecordCreatedRBClick();
    void OccursAfterFixedDateRBClick();
    void OccursAfterUDFRBClick();

    // Field 7: what the period is counted from.
    QString TriggerWireText() const;
    void LoadTrigger(const QString& Field);

protected:
    bool CheckInput() override;
    QStringList WireFields() const override;
    void LoadReply(const QStringList& Fields) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateGeneralPage();
    void CreateTriggersPage();
    void CreateDispositionPage();
    void SetTriggerFieldsEnabled(bool FixedDate, bool UDF);
    void FocusOnTriggersPage(QWidget* Field);
    bool CheckName();
    bool CheckPeriod();
    bool CheckTrigger();
    bool CheckMinimumOffset();
    bool CheckDispositions();
    void SaveHistories();
};
