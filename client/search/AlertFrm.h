#pragma once

#include "SVTKWAlerts.h"

#include <QDialog>

#include <array>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;

// The schedule editor of one alert. It edits a copy; a valid OK writes the alert file and gives
// the edited schedule back to its owner, the saved search's alert or the built-in alert.
class TAlertFrm : public QDialog {
public:
    TAlertFrm(TKWAlert& Owner, const QString& Name, const QString& SavedSearchFolder, QWidget* Parent = nullptr);

    std::function<TDateTime()> CurrentTime = Now;

    QLineEdit* DescripLE;
    QGroupBox* ConditionGB;
    QRadioButton* ConditionNoneChk;
    QRadioButton* ConditionResultsChangedChk;
    QGroupBox* ScheduleGB;
    QRadioButton* SchedDisabledRB;
    QRadioButton* SchedOneTimeRB;
    QRadioButton* SchedDailyRB;
    QRadioButton* SchedWeeklyRB;
    QRadioButton* SchedMonthlyRB;
    QLabel* StartLbl;
    QDateEdit* StartDateDTP;
    QTimeEdit* StartTimeDTP;
    QLineEdit* RepeatLE;
    QComboBox* RepeatCB;
    QStackedWidget* PC;
    QWidget* TS2;
    QLineEdit* TS2RecurLE;
    QWidget* TS3;
    QLineEdit* TS3RecurLE;
    std::array<QCheckBox*, 7> TS3Chk{};
    QWidget* TS4;
    QGroupBox* TS4MonthsGB;
    std::array<QCheckBox*, 12> TS4MonthsChk{};
    QRadioButton* TS4DaysRB;
    QGroupBox* TS4DaysGB;
    std::array<QCheckBox*, 31> TS4DaysChk{};
    QCheckBox* TS4DaysChkLast;
    QRadioButton* TS4OnRB;
    QGroupBox* TS4OnGB;
    QGroupBox* TS4OnGB1;
    std::array<QCheckBox*, 4> TS4OnGB1Chk{};
    QCheckBox* TS4OnGB1ChkLast;
    QGroupBox* TS4OnGB2;
    std::array<QCheckBox*, 7> TS4OnGB2Chk{};
    // The developer build's own: the last run to try schedules with, and a save that stays open.
    QLabel* LastRunLbl;
    QDateEdit* LastRunDateDTP;
    QTimeEdit* LastRunTimeDTP;
    QPushButton* CalcNextRunBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QMenu* PUM;

    // Loads the record into the controls (also on show).
    void FormShow();
    // Validates and saves; false, with the reason shown, when a value is refused.
    bool Save();
    void OKBtnClick();
    // Shows the weekly and monthly schedules (Ctrl+D).
    void ShowAllSchedules();
    // The select-all menu works on the check boxes of this group.
    void SelectInGroup(QWidget* Group, int Action);

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    int Kind() const;
    QWidget* GroupUnderMouse() const;
    void ApplySchedule(int Kind);
    bool Refuse(QWidget* Page, QWidget* Focus, const QString& Text);

    TKWAlert& owner_;
    QString name_;
    QString folder_;
    QWidget* menuGroup_ = nullptr;
};
