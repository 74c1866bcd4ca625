#pragma once

#include "SVTKWAlerts.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TMainContext;
class TNotificationFrm;
class TSVTP;

// A saved search as the alerts see it: its place among the saved-search buttons, its name and its
// alert, which the alerts window edits in place.
struct TAlertSavedSearch {
    int Index = 0;
    QString Name;
    TKWAlert* Alert = nullptr;
};

// What the alerts window asks of the saved searches; the main window connects them.
struct TAlertSavedSearchHooks {
    // The saved searches of the search kind, in index order.
    std::function<QList<TAlertSavedSearch>()> List;
    // Runs the saved search as an alert on the alerts window's request component (the alerts window
    // as sender); false when no request went out.
    std::function<bool(int Index)> ExecuteForAlert;
    // Shows the saved search's results as a normal run that says it shows an alert's results.
    std::function<void(int Index)> ShowResults;
    // Shows the comment sheets assigned to the user (the built-in alert's results).
    std::function<void()> ShowComments;
};

// The texts of an alert's "Schedules" row; the weekly and monthly schedules have none.
QString AlertScheduleText(const TKWAlert& Alert);
// The hint of a schedules row: a line for each column that says something, "caption:  value".
QString AlertRowHint(const QTreeWidgetItem& Row);
// "Result" of a notification row.
QString AlertResultText(const TKWAlert& Alert);

// The alerts window: every alert schedule of the session with its notifications, and the timer
// that runs the first due alert each second, one run at a time, on the window's own request
// component.
class TAlertsFrm : public QWidget {
public:
    explicit TAlertsFrm(QWidget* Owner = nullptr);
    ~TAlertsFrm() override;

    std::function<TDateTime()> CurrentTime = Now;
    TAlertSavedSearchHooks SavedSearches;
    // The main window: its connection, its place and whether it is collapsed to its toolbar.
    TMainContext* Context = nullptr;
    QPointer<TNotificationFrm> Notification;

    QTabWidget* PC;
    QWidget* TS1;
    QWidget* TS2;
    QTreeWidget* FTV;
    QTreeWidget* NFTV;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    QMenu* PUM;
    QAction* PUMModify;
    QAction* PUMExecute;
    TSVTP* TP;
    QTimer* Timer;

    // Lists every alert; true when an enabled alert has a notification the user has not seen.
    bool LoadAlerts();
    // The pop-up again for each notification LoadAlerts found unacknowledged; the window itself
    // stays where the user left it.
    void RemindPending();
    bool ShowAlertRow(TKWAlert& Alert, const QString& Name, int Tag);

    void TimerTimer();
    // The user's run of the focused row of the page shown.
    void PUMExecuteClick();
    void PUMModifyClick();
    // Runs the alert; a user run from the notifications shows its results instead.
    void ExecuteAlert(int Index, bool ByUser, bool FromNotifications = false);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    // The run of this alert ended before its query went out (its lookup found records, but the
    // query could not be built).
    void RunSentNothing(int ID);

    // The saved search's rows follow it: shown anew (made or renamed), or gone (deleted).
    void RefreshRows(int Index);
    void RemoveAlertRows(int Index);
    // The saved searches were read anew and their indices may have moved: a saved search's run in
    // progress is given up (its reply would name another), and an open window lists them again.
    void SavedSearchesReloaded();

    bool Busy() const { return busy_; }
    QTreeWidgetItem* ScheduleRow(int Index) const;
    QTreeWidgetItem* NotificationRow(int Index) const;
    // Shows the notifications page with the alert's row focused (the pop-up's click).
    void OpenNotifications(const QList<int>& Indexes);

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct TOwnedAlert {
        TKWAlert* Alert = nullptr;
        QString Name;
    };
    struct TBackoff {
        TDateTime RetryAt = NeverDateTime;
        qint64 DelayMs = 0;
    };

    std::optional<TOwnedAlert> Find(int Index) const;
    std::optional<int> DueAlert(TDateTime Now) const;
    bool IsDue(const TKWAlert& Alert, TDateTime Now) const;
    void RunQuery(int Index, const TOwnedAlert& Owned);
    void Acknowledge(int Index, const TOwnedAlert& Owned);
    void ShowResultsOf(int Index);
    void BackOff(int Index, const TKWAlert& Alert, const QString& Why);
    void ClearBusy();
    void PreparePopup();
    int FocusedIndex() const;
    QString SavedSearchFolder() const;

    bool loaded_ = false;
    bool listing_ = false;  // LoadAlerts is listing every alert
    QList<int> pending_;    // the alerts LoadAlerts found with a notification not yet acknowledged
    bool busy_ = false;
    bool userRun_ = false;
    bool timerRun_ = false;
    int runningIndex_ = -1;
    std::optional<std::pair<int, bool>> queuedUserRun_;  // index, from the notifications
    QHash<int, TBackoff> backoff_;
    std::optional<QPoint> hintAt_;  // where the shown row hint was built
};
extern QPointer<TAlertsFrm> AlertsFrm;

// The alerts window reaches the main window through its context and hands what it finds to the
// pop-up, whose click leads back to the notifications. The built-in alert's results show in the
// comment sheets window until the toolbar has its own button for them.
void ConnectAlertWindows(TAlertsFrm& Alerts, TNotificationFrm* Notification, TMainContext& Context);
