/*
 * Builds the dialog that edits the schedule of one alert. The constructor creates the controls and
 * ends in FormShow, which copies the record into them; ApplySchedule then shows the controls that
 * fit the chosen kind. Save goes the other way: it reads the controls into a copy of the record,
 * checks them, works out the next run, writes the alert file and then assigns the copy to the
 * owner. A refused value or a failed write leaves the owner's record as it was and the dialog
 * open. The kind is kept in the "tag" property of ScheduleGB, not read from the radio buttons, so
 * a change of kind has to go through ApplySchedule.
 */
#include "AlertFrm.h"

#include "Dialogs.h"
#include "SVFamilyForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// The developer build shows every schedule.
extern bool DevMode;

namespace {

// Box n takes caption n, so flag 0 of the record's weekday arrays stands for Sunday.
const QStringList kWeekdays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const QStringList kMonths{"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
// "Last" is a check box and a record field of its own, which is why this list stops at four.
const QStringList kOrdinals{"First", "Second", "Third", "Fourth"};

enum SelectAction { SelectAll, DeselectAll, InvertSelection };

// Fills the grid row by row: box n goes to row n / Columns, column n % Columns, so weekday 5 in a
// grid of four columns lands in row 1, column 1. A caption missing from the list falls back to the
// number n + 1.
template <std::size_t N>
void makeChecks(std::array<QCheckBox*, N>& Checks, QWidget* Group, QGridLayout* Grid, const QString& Prefix,
                const QStringList& Captions, int Columns)
{
    for (std::size_t n = 0; n < N; ++n) {
        Checks[n] = new QCheckBox(Captions.value(qsizetype(n), QString::number(n + 1)), Group);
        // Object names count from 1 while the array counts from 0: TS4DaysChk[0] is named
        // "TS4DaysChk1".
        Checks[n]->setObjectName(Prefix + QString::number(n + 1));
        Grid->addWidget(Checks[n], int(n) / Columns, int(n) % Columns);
    }
}

// Boxes and flags share N, so a record array of another length than its boxes does not compile.
template <std::size_t N>
void loadChecks(const std::array<QCheckBox*, N>& Checks, const std::array<bool, N>& Flags)
{
    for (std::size_t n = 0; n < N; ++n)
        Checks[n]->setChecked(Flags[n]);
}

// Copies the boxes into Flags and tells whether at least one is checked. Save needs both results
// from the one call.
template <std::size_t N>
bool readChecks(const std::array<QCheckBox*, N>& Checks, std::array<bool, N>& Flags)
{
    bool any = false;
    // The assignment stands to the left of the || so that it runs for every box. With any first,
    // the || would stop short after the first checked box and leave the later flags at their old
    // values.
    for (std::size_t n = 0; n < N; ++n)
        any = (Flags[n] = Checks[n]->isChecked()) || any;
    return any;
}

// A positive whole number, as the interval and repeat edits must hold.
std::optional<int> positive(const QString& Text)
{
    // toInt clears ok for an empty text, for letters and for a number too large for an int. "0"
    // and "-3" convert but fail the test for being above zero, and " 12 " gives 12.
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

QString notPositive(const QString& Text) { return u'\'' + Text + QStringLiteral("' is not a valid positive integer"); }

}  // namespace

// Owner is kept as a reference and written to by Save, so the record must outlive the dialog.
TAlertFrm::TAlertFrm(TKWAlert& Owner, const QString& Name, const QString& SavedSearchFolder, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(Owner), name_(Name), folder_(SavedSearchFolder)
{
    setObjectName(QStringLiteral("AlertFrm"));
    setWindowTitle(QStringLiteral("Alert"));
    // PUMModifyClick in the alerts window creates this dialog on the stack, so Qt must not delete
    // it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(624, 519);

    DescripLE = Named(new QLineEdit(this), "DescripLE");
    ConditionGB = Named(new QGroupBox(QStringLiteral("Condition"), this), "ConditionGB");
    ConditionNoneChk = Named(new QRadioButton(QStringLiteral("&None"), ConditionGB), "ConditionNoneChk");
    ConditionResultsChangedChk =
        Named(new QRadioButton(QStringLiteral("Results have &changed"), ConditionGB), "ConditionResultsChangedChk");
    auto* conditionLayout = new QHBoxLayout(ConditionGB);
    conditionLayout->addWidget(ConditionNoneChk);
    conditionLayout->addWidget(ConditionResultsChangedChk);

    ScheduleGB = Named(new QGroupBox(QStringLiteral("Schedule"), this), "ScheduleGB");
    auto* scheduleLayout = new QVBoxLayout(ScheduleGB);
    // The kind is stored on the button, for FormShow to compare with the record, and is also
    // captured for the click, which hands it to ApplySchedule.
    const auto scheduleButton = [&](const char* Caption, const char* ObjectName, int Tag) {
        auto* button = Named(new QRadioButton(QString::fromLatin1(Caption), ScheduleGB), ObjectName);
        button->setProperty("tag", Tag);
        scheduleLayout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, [this, Tag] { ApplySchedule(Tag); });
        return button;
    };
    SchedDisabledRB = scheduleButton("&Disabled", "SchedDisabledRB", AlertKindDisabled);
    SchedOneTimeRB = scheduleButton("One &Time", "SchedOneTimeRB", AlertKindOneTime);
    SchedDailyRB = scheduleButton("D&aily", "SchedDailyRB", AlertKindDaily);
    SchedWeeklyRB = scheduleButton("&Weekly", "SchedWeeklyRB", AlertKindWeekly);
    SchedMonthlyRB = scheduleButton("&Monthly", "SchedMonthlyRB", AlertKindMonthly);
    // Hiding a button does not rule out its kind: a weekly or monthly record still loads and shows
    // its page.
    SchedWeeklyRB->setVisible(DevMode);
    SchedMonthlyRB->setVisible(DevMode);

    StartLbl = Named(new QLabel(QStringLiteral("&Start:"), this), "StartLbl");
    StartDateDTP = Named(new QDateEdit(this), "StartDateDTP");
    StartDateDTP->setCalendarPopup(true);
    StartTimeDTP = Named(new QTimeEdit(this), "StartTimeDTP");
    StartTimeDTP->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
    StartLbl->setBuddy(StartDateDTP);
    RepeatLE = Named(new QLineEdit(QStringLiteral("1"), this), "RepeatLE");
    RepeatCB = Named(new QComboBox(this), "RepeatCB");
    // FormShow and Save count on this order, with index 0 for minutes and 1 for hours.
    RepeatCB->addItems({QStringLiteral("Minutes"), QStringLiteral("Hours")});
    RepeatCB->setCurrentIndex(AlertRepeatHours);

    PC = Named(new QStackedWidget(this), "PC");
    TS2 = Named(new QWidget(PC), "TS2");
    TS2RecurLE = Named(new QLineEdit(TS2), "TS2RecurLE");
    auto* dailyLayout = new QHBoxLayout(TS2);
    dailyLayout->addWidget(new QLabel(QStringLiteral("Recur every:"), TS2));
    dailyLayout->addWidget(TS2RecurLE);
    dailyLayout->addWidget(new QLabel(QStringLiteral("days"), TS2));
    dailyLayout->addStretch();

    TS3 = Named(new QWidget(PC), "TS3");
    TS3RecurLE = Named(new QLineEdit(TS3), "TS3RecurLE");
    auto* weeklyLayout = new QGridLayout(TS3);
    weeklyLayout->addWidget(new QLabel(QStringLiteral("Recur every:"), TS3), 0, 0);
    weeklyLayout->addWidget(TS3RecurLE, 0, 1);
    weeklyLayout->addWidget(new QLabel(QStringLiteral("weeks on:"), TS3), 0, 2);
    auto* weekdayGrid = new QGridLayout;
    weeklyLayout->addLayout(weekdayGrid, 1, 0, 1, 4);
    makeChecks(TS3Chk, TS3, weekdayGrid, QStringLiteral("TS3Chk"), kWeekdays, 4);

    TS4 = Named(new QWidget(PC), "TS4");
    TS4MonthsGB = Named(new QGroupBox(QStringLiteral("Months"), TS4), "TS4MonthsGB");
    makeChecks(TS4MonthsChk, TS4MonthsGB, new QGridLayout(TS4MonthsGB), QStringLiteral("TS4MonthsChk"), kMonths, 6);
    TS4DaysRB = Named(new QRadioButton(QStringLiteral("Days"), TS4), "TS4DaysRB");
    TS4DaysGB = Named(new QGroupBox(TS4), "TS4DaysGB");
    auto* daysGrid = new QGridLayout(TS4DaysGB);
    // The empty caption list makes makeChecks number these boxes 1 to 31.
    makeChecks(TS4DaysChk, TS4DaysGB, daysGrid, QStringLiteral("TS4DaysChk"), {}, 8);
    TS4DaysChkLast = Named(new QCheckBox(QStringLiteral("Last"), TS4DaysGB), "TS4DaysChkLast");
    // Day 31 has index 30 and sits in row 3, column 6 of the eight-column grid, so this cell is
    // free.
    daysGrid->addWidget(TS4DaysChkLast, 3, 7);
    TS4OnRB = Named(new QRadioButton(QStringLiteral("On"), TS4), "TS4OnRB");
    TS4OnGB = Named(new QGroupBox(TS4), "TS4OnGB");
    TS4OnGB1 = Named(new QGroupBox(TS4OnGB), "TS4OnGB1");
    auto* ordinalGrid = new QGridLayout(TS4OnGB1);
    makeChecks(TS4OnGB1Chk, TS4OnGB1, ordinalGrid, QStringLiteral("TS4OnGB1Chk"), kOrdinals, 5);
    TS4OnGB1ChkLast = Named(new QCheckBox(QStringLiteral("Last"), TS4OnGB1), "TS4OnGB1ChkLast");
    // The four ordinals take columns 0 to 3; the grid was given five columns so that this box ends
    // the same row.
    ordinalGrid->addWidget(TS4OnGB1ChkLast, 0, 4);
    TS4OnGB2 = Named(new QGroupBox(TS4OnGB), "TS4OnGB2");
    makeChecks(TS4OnGB2Chk, TS4OnGB2, new QGridLayout(TS4OnGB2), QStringLiteral("TS4OnGB2Chk"), kWeekdays, 7);
    auto* onLayout = new QVBoxLayout(TS4OnGB);
    onLayout->addWidget(TS4OnGB1);
    onLayout->addWidget(TS4OnGB2);
    auto* monthlyLayout = new QVBoxLayout(TS4);
    monthlyLayout->addWidget(TS4MonthsGB);
    monthlyLayout->addWidget(TS4DaysRB);
    monthlyLayout->addWidget(TS4DaysGB);
    monthlyLayout->addWidget(TS4OnRB);
    monthlyLayout->addWidget(TS4OnGB);
    // The two radio buttons share the parent TS4, so checking one unchecks the other and a single
    // handler covers both directions.
    connect(TS4DaysRB, &QRadioButton::toggled, this, [this](bool byDays) {
        TS4DaysGB->setVisible(byDays);
        TS4OnGB->setVisible(!byDays);
    });
    PC->addWidget(TS2);
    PC->addWidget(TS3);
    PC->addWidget(TS4);

    LastRunLbl = Named(new QLabel(QStringLiteral("Last Run:"), this), "LastRunLbl");
    LastRunDateDTP = Named(new QDateEdit(this), "LastRunDateDTP");
    LastRunTimeDTP = Named(new QTimeEdit(this), "LastRunTimeDTP");
    LastRunTimeDTP->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
    CalcNextRunBtn = Named(new QPushButton(QStringLiteral("Calc Next Run"), this), "CalcNextRunBtn");
    // Runs the whole of Save, alert file and owner's record included, but leaves the dialog open.
    // The result can be dropped because Refuse has already shown the reason for a failure.
    connect(CalcNextRunBtn, &QPushButton::clicked, this, [this] { (void)Save(); });
    for (QWidget* developer : {static_cast<QWidget*>(LastRunLbl), static_cast<QWidget*>(LastRunDateDTP),
                               static_cast<QWidget*>(LastRunTimeDTP), static_cast<QWidget*>(CalcNextRunBtn)})
        developer->setVisible(DevMode);
    OKBtn = Named(new QPushButton(QStringLiteral("&OK"), this), "OKBtn");
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    PUM = Named(new QMenu(this), "PUM");
    const QList<std::pair<QString, int>> selections{{QStringLiteral("&Select All (Ctrl+A)"), SelectAll},
                                                     {QStringLiteral("D&eselect All (Ctrl+E)"), DeselectAll},
                                                     {QStringLiteral("&Invert Selection (Ctrl+I)"), InvertSelection}};
    // One menu serves several groups, so the action reads menuGroup_ when it is triggered rather
    // than capturing a group here.
    for (const auto& [caption, action] : selections)
        connect(PUM->addAction(caption), &QAction::triggered, this,
                [this, action = action] { SelectInGroup(menuGroup_, action); });
    // GroupUnderMouse recognises these groups by the policy set here. Any other widget in the
    // dialog given the same policy would become a target of Ctrl+A, Ctrl+E and Ctrl+I.
    for (QWidget* group : {TS3, static_cast<QWidget*>(TS4MonthsGB), static_cast<QWidget*>(TS4DaysGB),
                           static_cast<QWidget*>(TS4OnGB1), static_cast<QWidget*>(TS4OnGB2)}) {
        group->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(group, &QWidget::customContextMenuRequested, this, [this, group](const QPoint& at) {
            // Must be set before the menu opens, since the menu's actions work on this group.
            menuGroup_ = group;
            PUM->popup(group->mapToGlobal(at));
        });
    }

    auto* form = new QFormLayout;
    auto* descripLbl = new QLabel(QStringLiteral("&Description:"), this);
    descripLbl->setBuddy(DescripLE);
    form->addRow(descripLbl, DescripLE);
    auto* start = new QHBoxLayout;
    start->addWidget(StartLbl);
    start->addWidget(StartDateDTP);
    start->addWidget(StartTimeDTP);
    start->addWidget(RepeatLE);
    start->addWidget(RepeatCB);
    start->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LastRunLbl);
    buttons->addWidget(LastRunDateDTP);
    buttons->addWidget(LastRunTimeDTP);
    buttons->addWidget(CalcNextRunBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ScheduleGB);
    middle->addWidget(PC, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ConditionGB);
    layout->addLayout(start);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    // FormShow writes to most of the controls, so it has to come after they have all been created.
    FormShow();
}

// Loads from the owner's record, so calling it again throws away edits that have not been saved.
void TAlertFrm::FormShow()
{
    const TKWAlert& alert = owner_;
    const bool builtIn = alert.Index == kCommentsAlertIndex;
    setWindowTitle(QStringLiteral("Alert - ") + (builtIn ? QStringLiteral("My Open Comments") : name_));
    // The built-in alert keeps its condition: with both buttons disabled, Save reads back the
    // choice loaded here.
    ConditionNoneChk->setEnabled(!builtIn);
    ConditionResultsChangedChk->setEnabled(!builtIn);
    DescripLE->setText(alert.Description);
    (alert.Condition == 1 ? ConditionResultsChangedChk : ConditionNoneChk)->setChecked(true);
    // setChecked emits no clicked signal, so this only marks the button; the kind itself is set by
    // ApplySchedule further down.
    for (QRadioButton* button : {SchedDisabledRB, SchedOneTimeRB, SchedDailyRB, SchedWeeklyRB, SchedMonthlyRB})
        button->setChecked(button->property("tag").toInt() == alert.Kind);
    // An alert without a file has not been saved yet, so the dialog proposes the current time as
    // its start. The built-in alert skips the file test and shows its stored start.
    const bool fileExists = builtIn || QFileInfo::exists(AlertFileName(folder_, alert.Index, name_));
    const TDateTime start = fileExists ? alert.Start : CurrentTime();
    StartDateDTP->setDate(DateTimeToQDate(start));
    StartTimeDTP->setTime(DateTimeToQTime(start));
    LastRunDateDTP->setDate(DateTimeToQDate(alert.LastRun));
    LastRunTimeDTP->setTime(DateTimeToQTime(alert.LastRun));
    RepeatCB->setCurrentIndex(alert.RepeatUnit == AlertRepeatMinutes ? 0 : 1);
    RepeatLE->setText(QString::number(alert.RepeatEvery));
    TS2RecurLE->setText(QString::number(alert.EveryNDays));
    TS3RecurLE->setText(QString::number(alert.EveryNWeeks));
    loadChecks(TS3Chk, alert.Weekdays);
    loadChecks(TS4MonthsChk, alert.Months);
    loadChecks(TS4DaysChk, alert.MonthDays);
    TS4DaysChkLast->setChecked(alert.LastDayOfMonth);
    loadChecks(TS4OnGB1Chk, alert.WeekOrdinals);
    TS4OnGB1ChkLast->setChecked(alert.LastWeek);
    loadChecks(TS4OnGB2Chk, alert.OnWeekdays);
    TS4DaysRB->setChecked(alert.MonthlyMode == AlertMonthlyByDays);
    TS4OnRB->setChecked(alert.MonthlyMode == AlertMonthlyByWeekdays);
    // The toggled handler runs only when a button changes state. Setting the visibility here
    // covers a load that changes neither button.
    TS4DaysGB->setVisible(TS4DaysRB->isChecked());
    TS4OnGB->setVisible(TS4OnRB->isChecked());
    ApplySchedule(alert.Kind);
    // Has to follow ApplySchedule, which moves the focus to a field of the schedule.
    DescripLE->setFocus();
}

int TAlertFrm::Kind() const { return ScheduleGB->property("tag").toInt(); }

// Makes Kind the current schedule and shows its controls. A one-time alert gets the start fields
// alone, a recurring one also its page and the repeat fields, a disabled one none of these.
void TAlertFrm::ApplySchedule(int Kind)
{
    ScheduleGB->setProperty("tag", Kind);
    // The range test needs weekly to keep its place between daily and monthly in the enumeration.
    const bool recurring = Kind >= AlertKindDaily && Kind <= AlertKindMonthly;
    PC->setVisible(recurring);
    if (Kind == AlertKindDaily)
        PC->setCurrentWidget(TS2);
    else if (Kind == AlertKindWeekly)
        PC->setCurrentWidget(TS3);
    else if (Kind == AlertKindMonthly)
        PC->setCurrentWidget(TS4);
    for (QWidget* start : {static_cast<QWidget*>(StartLbl), static_cast<QWidget*>(StartDateDTP),
                           static_cast<QWidget*>(StartTimeDTP)})
        start->setVisible(Kind != AlertKindDisabled);
    RepeatLE->setVisible(recurring);
    RepeatCB->setVisible(recurring);
    if (Kind == AlertKindOneTime)
        StartDateDTP->setFocus();
    else if (Kind == AlertKindDaily)
        TS2RecurLE->setFocus();
    else if (Kind == AlertKindWeekly)
        TS3RecurLE->setFocus();
}

void TAlertFrm::ShowAllSchedules()
{
    SchedWeeklyRB->setVisible(true);
    SchedMonthlyRB->setVisible(true);
}

void TAlertFrm::SelectInGroup(QWidget* Group, int Action)
{
    // GroupUnderMouse returns null when the mouse is over no group, and the shortcut then does
    // nothing.
    if (!Group)
        return;
    // Only direct children are touched, so boxes of a nested group stay as they are. DeselectAll
    // has no test of its own: both halves of the condition are false for it, which clears the
    // boxes.
    for (QCheckBox* check : Group->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
        check->setChecked(Action == SelectAll || (Action == InvertSelection && !check->isChecked()));
}

// Returns false in every case, so that a caller can refuse and leave in one statement. Page and
// Focus may be null when there is nothing to lead the user to.
bool TAlertFrm::Refuse(QWidget* Page, QWidget* Focus, const QString& Text)
{
    if (Page)
        PC->setCurrentWidget(Page);
    // The page is switched first, because a field on a page that is not shown counts as invisible
    // and would not get the focus. A hidden field is passed over, but the message still appears.
    if (Focus && Focus->isVisible())
        Focus->setFocus();
    platform::Dialogs::warnTopMost(Text);
    return false;
}

// The checks run from top to bottom and the first failure ends the save, so the user gets one
// message at a time.
bool TAlertFrm::Save()
{
    TKWAlert alert = owner_;
    alert.Description = DescripLE->text();
    alert.Condition = ConditionResultsChangedChk->isChecked() ? 1 : 0;
    alert.Kind = std::uint8_t(Kind());
    // A TDateTime counts days, so the date and the time of day simply add up: 6 PM adds 0.75.
    alert.Start = EncodeDate(StartDateDTP->date()) + EncodeTime(StartTimeDTP->time());
    const auto repeat = positive(RepeatLE->text());
    if (!repeat)
        return Refuse(nullptr, RepeatLE, notPositive(RepeatLE->text()));
    alert.RepeatUnit = RepeatCB->currentIndex() == 0 ? AlertRepeatMinutes : AlertRepeatHours;
    alert.RepeatEvery = *repeat;
    // 4 minutes is refused and 5 passes. The limit does not concern hours, where 1 is enough.
    if (alert.RepeatUnit == AlertRepeatMinutes && *repeat <= 4)
        return Refuse(nullptr, RepeatLE, QStringLiteral("Alerts cannot repeat more often than once every 5 minutes"));
    // An interval of a schedule that is not chosen is not the user's concern: it becomes 1.
    const auto interval = [&](QLineEdit* Edit, QWidget* Page, int OwnKind, int& Value) {
        if (const auto read = positive(Edit->text())) {
            Value = *read;
            return true;
        }
        // With a daily schedule an empty TS2RecurLE is refused and its page shown, while an empty
        // TS3RecurLE lets the save go on.
        if (alert.Kind == OwnKind)
            return Refuse(Page, Edit, notPositive(Edit->text()));
        // The edit is changed along with the value, so the dialog shows what is being stored if it
        // stays open.
        Edit->setText(QStringLiteral("1"));
        Value = 1;
        return true;
    };
    // The || stops at the first refusal, so the second edit is not looked at and no second message
    // follows.
    if (!interval(TS2RecurLE, TS2, AlertKindDaily, alert.EveryNDays)
        || !interval(TS3RecurLE, TS3, AlertKindWeekly, alert.EveryNWeeks))
        return false;
    const bool weekly = alert.Kind == AlertKindWeekly;
    const bool monthly = alert.Kind == AlertKindMonthly;
    // readChecks stands to the left of the && so that the flags are stored whatever the kind. The
    // kind only decides whether an empty choice is refused; the checks below work the same way.
    if (!readChecks(TS3Chk, alert.Weekdays) && weekly)
        return Refuse(TS3, nullptr, QStringLiteral("At least one day must be selected"));
    if (!readChecks(TS4MonthsChk, alert.Months) && monthly)
        return Refuse(TS4, nullptr, QStringLiteral("At least one month must be selected"));
    alert.MonthlyMode = TS4OnRB->isChecked() ? AlertMonthlyByWeekdays : AlertMonthlyByDays;
    const bool byDays = monthly && alert.MonthlyMode == AlertMonthlyByDays;
    const bool byWeekdays = monthly && alert.MonthlyMode == AlertMonthlyByWeekdays;
    // Read before the test below, because "Last" alone is enough: no numbered day has to be
    // checked with it.
    alert.LastDayOfMonth = TS4DaysChkLast->isChecked();
    if (!readChecks(TS4DaysChk, alert.MonthDays) && !alert.LastDayOfMonth && byDays)
        return Refuse(TS4, nullptr, QStringLiteral("At least one day of the month must be selected"));
    alert.LastWeek = TS4OnGB1ChkLast->isChecked();
    if (!readChecks(TS4OnGB1Chk, alert.WeekOrdinals) && !alert.LastWeek && byWeekdays)
        return Refuse(TS4, nullptr, QStringLiteral("At least one iteration within the month must be selected"));
    if (!readChecks(TS4OnGB2Chk, alert.OnWeekdays) && byWeekdays)
        return Refuse(TS4, nullptr, QStringLiteral("At least one day of the week must be selected"));
    // In other builds the fields are hidden and the copy keeps the last run it had.
    if (DevMode)
        alert.LastRun = EncodeDate(LastRunDateDTP->date()) + EncodeTime(LastRunTimeDTP->time());
    // TPComplete in the alerts window counts results as new when they are not in this list. If the
    // condition is later set back to changed results, the next run starts from an empty list and
    // counts all its results as new.
    if (alert.Condition == 0)
        alert.ResultIDs.clear();
    // TPComplete passes the time of a run in the second place; saving a schedule is no run, hence
    // NeverDateTime. The call comes before the write so that the file and the owner get the same
    // computed alert.
    ComputeAlertNextRun(alert, NeverDateTime, CurrentTime());
    if (const QString error = WriteAlertFile(alert, folder_, name_); !error.isEmpty())
        return Refuse(nullptr, nullptr, error);
    owner_ = alert;
    return true;
}

void TAlertFrm::OKBtnClick()
{
    if (Save())
        accept();
}

// Climbs from the widget under the mouse to the nearest one with the custom menu policy and stops
// at the dialog. Over a weekday box of TS3 it goes from the box to TS3 and returns that.
QWidget* TAlertFrm::GroupUnderMouse() const
{
    for (QWidget* at = QApplication::widgetAt(QCursor::pos()); at && at != this; at = at->parentWidget())
        if (at->contextMenuPolicy() == Qt::CustomContextMenu)
            return at;
    return nullptr;
}

void TAlertFrm::keyPressEvent(QKeyEvent* Event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+A goes on to QDialog.
    if (Event->modifiers() == Qt::ControlModifier) {
        switch (Event->key()) {
        case Qt::Key_D:
            ShowAllSchedules();
            return;
        case Qt::Key_A:
            // A focused line edit uses Ctrl+A for its own text, so the key gets here only when the
            // focused widget leaves it.
            SelectInGroup(GroupUnderMouse(), SelectAll);
            return;
        case Qt::Key_E:
            SelectInGroup(GroupUnderMouse(), DeselectAll);
            return;
        case Qt::Key_I:
            SelectInGroup(GroupUnderMouse(), InvertSelection);
            return;
        default:
            break;
        }
    }
    // QDialog needs the remaining keys, among them Escape to cancel.
    QDialog::keyPressEvent(Event);
}
