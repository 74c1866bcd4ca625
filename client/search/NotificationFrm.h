#pragma once

#include "SVTKWAlerts.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QTimer;

// What the pop-up says of one alert: its new and total results, the saved search's name.
QString NotificationText(const TKWAlert& Alert, const QString& Name);

// The alert pop-up: a small window at the bottom right of the work area that announces the alerts
// that found something, blinks, plays the desktop's message sound, can be snoozed, and leads to
// the results when clicked. It gathers the alerts announced until it is closed.
class TNotificationFrm : public QWidget {
public:
    explicit TNotificationFrm(QWidget* Owner = nullptr);

    std::function<TDateTime()> CurrentTime = Now;
    // A click: the alerts shown (one leads to its results, several to the alerts window).
    std::function<void(const QList<int>& AlertIndexes)> OnOpenResults;

    QWidget* AlertPanel;
    QLabel* AlertImg;
    QLabel* AlertNameLbl;
    QLabel* AlertDescripLbl;
    QMenu* PUM;
    QTimer* Timer;        // the blink
    QTimer* SnoozeTimer;  // the end of a snooze, whether or not the texts still blink

    // Announces the alert, or renews its text when it is shown already. The main window's place
    // keeps the pop-up off a main window collapsed to its toolbar.
    void ShowNotification(const TKWAlert& Alert, const QString& Name, bool MainCollapsed, const QRect& MainRect);

    void TimerTimer();
    void SnoozeTimerTimer();
    void Snooze(int Minutes);
    void DismissClick();
    void AlertNameLblClick();
    // The alert's saved search is gone: the pop-up no longer shows the alert, and closes when it
    // was the only one.
    void DropAlert(int Index);
    // The mouse over the picture: the blinking stops and the hint shows.
    void AlertImgMouseEnter();

    const QList<int>& AlertIndexes() const { return alertIndexes_; }
    const QStringList& AlertTexts() const { return alertTexts_; }
    TDateTime SnoozeUntil() const { return snoozeUntil_; }

    // The snooze items: caption and minutes.
    static const QList<std::pair<QString, int>>& SnoozeItems();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowTexts();
    void FitAndPlace(bool MainCollapsed, const QRect& MainRect);
    void Announce();
    void EndSnoozeIfDue();
    void SetLabelColor(const QColor& Color);

    QList<int> alertIndexes_;
    QStringList alertTexts_;
    QStringList alertDescriptions_;  // shown with a single alert, as its hint is
    QStringList alertHints_;
    TDateTime snoozeUntil_ = NeverDateTime;
    bool blinkOn_ = false;
    bool mainCollapsed_ = false;
    QRect mainRect_;
};
extern QPointer<TNotificationFrm> NotificationFrm;
