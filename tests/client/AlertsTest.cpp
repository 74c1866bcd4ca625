/*
 * Tests the alerts window, its pop-up, the alert editor and the texts and files they share. The
 * fixture joins a real window and pop-up to a fake server, with in-memory saved searches and a
 * clock held in a variable. A test adds searches, loads the alerts and gives the timer ticks
 * itself; a due alert calls ExecuteForAlert, which sends a query, and the reply updates the alert,
 * its file and the pop-up. Executed runs, shown results and sounds are collected in lists for the
 * checks. Searches have to be added before LoadAlerts for their rows to be listed.
 */
#include "AlertFrm.h"
#include "AlertsFrm.h"
#include "LoadCommentsAlert.h"
#include "NotificationFrm.h"

#include "CommaText.h"
#include "SVTKWProfiles.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "Sound.h"

#include "Activation.h"
#include "CaseName.h"
#include "FakeServer.h"
#include "ClientTest.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <chrono>
#include <deque>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
const TDateTime kNow = EncodeDate(QDate(2026, 3, 10)) + EncodeTime(QTime(9, 0, 0));
// These times count in days, so a minute is 1/1440 and kNow - 60 * kMinute is one hour before
// kNow.
constexpr double kMinute = 1.0 / 1440;

// Builds an alert that is due at kNow: it started an hour earlier and LastRun is left at its
// default. Condition 1 reports changed results, 0 reports each run whatever it finds.
TKWAlert DailyAlert(int Index, int Minutes, std::uint8_t Condition = 1)
{
    TKWAlert alert;
    alert.Index = Index;
    alert.Description = QStringLiteral("Alert %1").arg(Index);
    alert.Condition = Condition;
    alert.Kind = AlertKindDaily;
    alert.Start = kNow - 60 * kMinute;
    alert.RepeatUnit = AlertRepeatMinutes;
    alert.RepeatEvery = Minutes;
    return alert;
}

// The alerts window and its pop-up over the fake server, with a clock the test moves and saved
// searches whose alert runs send the record query the way the saved-search unit does.
class AlertsTest : public ClientTest {
protected:
    // Builds both windows and wires them as the client would, with the fixture's variables in
    // place of clock, sounds and saved searches. The base class goes first because the folder
    // helpers and the profile depend on it.
    void SetUp() override
    {
        ClientTest::SetUp();
        // The closing slash matters: the tests build file names by plain joining, as in folder +
        // "Invoices.svssa".
        folder = makeFolder(QStringLiteral("Saved Searches")) + u'/';
        CurrentProfile.SavedSearchDir = folder;
        CurrentProfile.PersonID = QStringLiteral("42");
        // CommentsAlert is a global, so it is reset here to keep one test's alert from running in
        // the next. A default alert is disabled, which leaves the built-in one quiet unless a test
        // sets it up.
        CommentsAlert = TKWAlert();
        CommentsAlert.Index = kCommentsAlertIndex;
        platform::SetSoundPlayer([this](const QString& id) { sounds << id; });
        alerts = std::make_unique<TAlertsFrm>();
        popup = std::make_unique<TNotificationFrm>();
        // Both windows read the same variable, so setting now moves the schedule and the snooze
        // together.
        alerts->CurrentTime = popup->CurrentTime = [this] { return now; };
        // The tests give the ticks themselves: the window's own timer, started as the alerts are
        // loaded, would start the next due alert during a test's wait on a loaded machine.
        alerts->Timer->setInterval(std::chrono::hours(24));
        alerts->Notification = popup.get();
        popup->OnOpenResults = [this](const QList<int>& indexes) { alerts->OpenNotifications(indexes); };
        alerts->TP->Server.Server = QStringLiteral("127.0.0.1");
        alerts->TP->Server.Port = server.port();
        alerts->TP->Login.UN = QStringLiteral("ann");
        // The list hands out pointers into searches, so what the window changes in an alert can be
        // read back through alertOf.
        alerts->SavedSearches.List = [this] {
            QList<TAlertSavedSearch> list;
            for (auto& [name, alert] : searches)
                list << TAlertSavedSearch{alert.Index, name, &alert};
            return list;
        };
        // Returning false says that no request went out and no reply will come. Otherwise the
        // query goes through the window's own TP, whose end frees the window again.
        alerts->SavedSearches.ExecuteForAlert = [this](int index) {
            executed << index;
            if (!sendsQuery)
                return false;
            alerts->TP->ID = index;
            alerts->TP->Server.Method = TKWMethod::MethodGetRecordsList;
            alerts->TP->Server.RequestHeaders = {QStringLiteral("Alert: 1")};
            alerts->TP->PostParams = {QStringLiteral("query")};
            alerts->TP->GetData();
            return true;
        };
        alerts->SavedSearches.ShowResults = [this](int index) { shown << index; };
        alerts->SavedSearches.ShowComments = [this] { shown << kCommentsAlertIndex; };
    }

    // The alerts window goes first because it holds a plain pointer to the pop-up; the members'
    // own order of destruction would be the reverse. The sound player is cleared because it
    // captured this fixture.
    void TearDown() override
    {
        alerts.reset();
        popup.reset();
        platform::SetSoundPlayer({});
        CommentsAlert = TKWAlert();
        ClientTest::TearDown();
    }

    // The alert's Index has to equal its place in searches, since alertOf finds it by position:
    // the first search added takes index 0, the next 1.
    void addSearch(const QString& name, const TKWAlert& alert)
    {
        searches.emplace_back(name, alert);
        ASSERT_EQ(WriteAlertFile(alert, folder, name), QString());
    }

    TKWAlert& alertOf(int index) { return searches.at(std::size_t(index)).second; }

    // One tick of the timer and, when it started a run, the run's end.
    void tick()
    {
        alerts->TimerTimer();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts->Busy(); }, kWait));
    }

    FakeServer server;
    QString folder;
    TDateTime now = kNow;
    // A deque, because adding at its end leaves references to the elements valid, and the window
    // is given pointers to these alerts.
    std::deque<std::pair<QString, TKWAlert>> searches;
    QList<int> executed;
    // Indexes whose results were opened; the comments alert enters with kCommentsAlertIndex.
    QList<int> shown;
    QStringList sounds;
    // Set to false, ExecuteForAlert still records the call but sends nothing.
    bool sendsQuery = true;
    std::unique_ptr<TAlertsFrm> alerts;
    std::unique_ptr<TNotificationFrm> popup;
};

// One run at a time: a tick starts the due alert with the lowest index and the other has to wait
// for a later tick. Both searches get the reply "1,2" with no earlier results, so each counts two
// new items.
TEST_F(AlertsTest, TwoAlertsDueTogetherRunInIndexOrderOnTwoTicks)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok("1,2"));
    addSearch(QStringLiteral("Invoices"), DailyAlert(0, 5));
    addSearch(QStringLiteral("Orders"), DailyAlert(1, 5));
    alerts->LoadAlerts();
    // TimerTimer is called directly, as tick() would wait for the end of the run and the busy
    // state could not be seen.
    alerts->TimerTimer();
    EXPECT_EQ(alerts->windowTitle(), "Alerts - Tue, Mar 10, 2026 9:00:00 AM");
    EXPECT_TRUE(alerts->Busy());
    alerts->TimerTimer();  // busy: nothing more starts
    EXPECT_EQ(executed, QList<int>{0});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts->Busy(); }, kWait));
    tick();
    EXPECT_EQ(executed, (QList<int>{0, 1}));
    EXPECT_EQ(alertOf(0).NewCount, 2);
    EXPECT_FALSE(alertOf(0).Seen);
    EXPECT_EQ(popup->AlertNameLbl->text(), "You have 2 Notifications");
    EXPECT_TRUE(popup->AlertImg->toolTip().contains("2 New Items in 'Invoices'"));
    EXPECT_TRUE(popup->AlertImg->toolTip().contains("2 New Items in 'Orders'"));
    EXPECT_EQ(sounds.size(), 2);
    // The run is kept in the saved search's alert file.
    const QStringList lines = LinesOfText(QString::fromLatin1(readFile(folder + "Invoices.svssa")));
    EXPECT_EQ(lines.value(kAlertLineSeen), "0");
    EXPECT_EQ(lines.value(kAlertLineResultIDs), "1,2");
}

// The alert is due, with its last run 10 minutes back and a repeat of 5. The reply holds the IDs
// it already had, so the total is 2, none are new, and it stays seen.
TEST_F(AlertsTest, TheSameIDsAsBeforeCountNoneNewAndRaiseNoPopup)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok("1,2"));
    TKWAlert alert = DailyAlert(0, 5);
    alert.ResultIDs = {QStringLiteral("1"), QStringLiteral("2")};
    alert.LastRun = kNow - 10 * kMinute;
    addSearch(QStringLiteral("Invoices"), alert);
    alerts->LoadAlerts();
    tick();
    EXPECT_EQ(executed, QList<int>{0});
    EXPECT_EQ(alertOf(0).NewCount, 0);
    EXPECT_EQ(alertOf(0).ResultCount, 2);
    EXPECT_TRUE(alertOf(0).Seen);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(sounds.isEmpty());
}

// Ten minutes since the last run make the alert due, yet it is held back while its earlier change
// is unseen. The clock stands still between the ticks, so setting Seen is what lets the second one
// run it.
TEST_F(AlertsTest, AnUnseenChangedResultsAlertWaitsUntilItIsSeen)
{
    TKWAlert alert = DailyAlert(0, 5);
    alert.LastRun = kNow - 10 * kMinute;
    alert.Seen = false;
    addSearch(QStringLiteral("Invoices"), alert);
    alerts->LoadAlerts();
    tick();
    EXPECT_TRUE(executed.isEmpty());
    alertOf(0).Seen = true;
    tick();
    EXPECT_EQ(executed, QList<int>{0});
}

// The request carries the user's PersonID and the IDs known so far. ID 7 was known and the reply
// is "7,8", which makes one new comment of two in total.
TEST_F(AlertsTest, TheBuiltInAlertAsksForTheUsersOpenCommentSheets)
{
    server.reply(TKWMethod::MethodEnumCSs, FakeReply::ok("7,8"));
    CommentsAlert = DefaultCommentsAlert(kNow);
    CommentsAlert.ResultIDs = {QStringLiteral("7")};
    alerts->LoadAlerts();
    tick();
    const QList<FakeRequest> requests = server.requestsFor(TKWMethod::MethodEnumCSs);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].postParams(), QStringList{"42"});
    EXPECT_EQ(requests[0].callerHeaderLines(), (QStringList{"Filter: 2", "Alert: 1", "ACResultsChanged: 7"}));
    EXPECT_EQ(CommentsAlert.NewCount, 1);
    EXPECT_EQ(popup->AlertNameLbl->text(), "1 New Open Comment (2 Total)");
    EXPECT_EQ(popup->AlertImg->toolTip(), "Click here to view My Open Comments\nRight-click to Dismiss or Snooze");
    alerts->show();  // a hidden window's rows wait for it to show
    ASSERT_TRUE(alerts->NotificationRow(kCommentsAlertIndex));
    EXPECT_EQ(alerts->NotificationRow(kCommentsAlertIndex)->text(4), "1 new (2 total)");
    EXPECT_EQ(sounds, QStringList{"message-new-instant"});
}

// A run started from the menu has to answer the user even when it finds nothing: a message
// appears, while the results and the pop-up stay closed.
TEST_F(AlertsTest, AUserRunThatFindsNothingSaysSoAndLeavesTheResultsAlone)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok("\x01"));
    addSearch(QStringLiteral("Invoices"), DailyAlert(0, 5));
    alerts->LoadAlerts();
    alerts->FTV->setCurrentItem(alerts->ScheduleRow(0));
    alerts->PUMExecuteClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts->Busy(); }, kWait));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"There are no new records"});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(popup->isVisible());
}

// A user's run asked for during another run is kept and started when that one ends, without a
// further tick. Only the user's run opens its results; the timer's run does not.
TEST_F(AlertsTest, AUserRunWhileBusyFollowsTheRunningOne)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok("3"));
    addSearch(QStringLiteral("Invoices"), DailyAlert(0, 5));
    addSearch(QStringLiteral("Orders"), DailyAlert(1, 5));
    alerts->LoadAlerts();
    alerts->TimerTimer();
    alerts->ExecuteAlert(1, true);
    EXPECT_EQ(executed, QList<int>{0});
    ASSERT_TRUE(QTest::qWaitFor([this] { return executed.size() == 2 && !alerts->Busy(); }, kWait));
    EXPECT_EQ(executed, (QList<int>{0, 1}));
    EXPECT_EQ(shown, QList<int>{1});  // the user's run shows its results
}

// The wait after a failure doubles from one minute: a failure at 0 allows the next run at 1, one
// at 1.1 the next at 3.1, one at 3.2 the next at 7.2. After the failure at 7.3 the wait would be
// eight minutes but is capped at the repeat interval of five, so the next run is due at 12.3.
TEST_F(AlertsTest, AFailingTimerRunBacksOffDoublingUpToTheRepeatInterval)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::status("HTTP/1.1 500 Internal Server Error"));
    addSearch(QStringLiteral("Invoices"), DailyAlert(0, 5));
    alerts->LoadAlerts();
    // Sets the clock to this many minutes after kNow, not after the previous call, gives one tick
    // and tells whether it started a run.
    const auto runsAfter = [this](double minutes) {
        now = kNow + minutes * kMinute;
        const qsizetype before = executed.size();
        tick();
        return executed.size() > before;
    };
    EXPECT_TRUE(runsAfter(0));
    // A failure of a timer run shows no message; the user did not ask for the run.
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    EXPECT_FALSE(runsAfter(0.5));
    EXPECT_TRUE(runsAfter(1.1));  // one minute
    EXPECT_FALSE(runsAfter(2.5));
    EXPECT_TRUE(runsAfter(3.2));  // two more
    EXPECT_FALSE(runsAfter(6.9));
    EXPECT_TRUE(runsAfter(7.3));  // four more
    EXPECT_FALSE(runsAfter(12.0));
    EXPECT_TRUE(runsAfter(12.4));  // five, the repeat interval, not eight
    // A failed run does not count as the last run.
    EXPECT_EQ(alertOf(0).LastRun, NeverDateTime);
}

// With no request sent, no reply would arrive to end the run, so the window must not stay busy or
// later alerts would be blocked.
TEST_F(AlertsTest, ARunThatSendsNothingLeavesTheWindowFreeForTheNextAlert)
{
    sendsQuery = false;
    addSearch(QStringLiteral("Gone"), DailyAlert(0, 5));
    alerts->LoadAlerts();
    alerts->TimerTimer();
    EXPECT_FALSE(alerts->Busy());
    EXPECT_EQ(executed, QList<int>{0});
}

// The click closes the pop-up, marks the alert as seen in memory and in its file, and opens the
// results already at hand without a new run.
TEST_F(AlertsTest, AClickOnAPopupWithOneAlertAcknowledgesItAndShowsItsResults)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok("5"));
    addSearch(QStringLiteral("Invoices"), DailyAlert(0, 5));
    alerts->LoadAlerts();
    tick();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->AlertNameLbl->text(), "1 New Item in 'Invoices'");
    popup->AlertNameLblClick();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(alertOf(0).Seen);
    EXPECT_EQ(shown, QList<int>{0});
    EXPECT_FALSE(alerts->Busy());
    const QStringList lines = LinesOfText(QString::fromLatin1(readFile(folder + "Invoices.svssa")));
    EXPECT_EQ(lines.value(kAlertLineSeen), "1");
}

// Covers two ways an alert can go: the pop-up is told through RemoveAlertRows, or it is not told
// and must find out when clicked. The record stays in searches with an empty name, so the other
// indexes do not shift.
TEST_F(AlertsTest, ThePopupDropsTheAlertOfADeletedSavedSearchAndAStaleClickLeadsNowhere)
{
    server.reply(TKWMethod::MethodGetRecordsList, FakeReply::ok("5"));
    addSearch(QStringLiteral("Invoices"), DailyAlert(0, 5));
    addSearch(QStringLiteral("Orders"), DailyAlert(1, 5));
    alerts->LoadAlerts();
    tick();
    tick();
    ASSERT_EQ(popup->AlertNameLbl->text(), "You have 2 Notifications");

    // Deleting a saved search leaves its record without a name.
    searches.at(0).first.clear();
    alerts->RemoveAlertRows(0);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->AlertIndexes(), QList<int>{1});
    EXPECT_EQ(popup->AlertNameLbl->text(), "1 New Item in 'Orders'");
    EXPECT_EQ(popup->AlertDescripLbl->text(), "Alert 1");
    EXPECT_TRUE(popup->AlertImg->toolTip().startsWith("Click to view results of 'Orders'"));

    // Saved searches read anew took the other one away without a word to the pop-up.
    searches.at(1).first.clear();
    popup->AlertNameLblClick();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(alerts->isVisible()) << "no window opens for an alert that is gone";
    // Still the two runs from the ticks: the stale click started no third one.
    EXPECT_EQ(executed, (QList<int>{0, 1}));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(alerts->Busy());

    // The only alert shown goes: the pop-up closes.
    popup->ShowNotification(alertOf(1), QStringLiteral("Orders"), false, QRect());
    alerts->RemoveAlertRows(1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(popup->AlertIndexes().isEmpty());
    EXPECT_FALSE(popup->Timer->isActive());
}

// A search without a name is a deleted one and gets no row, while the built-in alert is listed in
// any case. The next run in the hint equals kNow because the alert has not run and is due.
TEST_F(AlertsTest, OnlyNamedSearchesAreListed)
{
    addSearch(QString(), DailyAlert(0, 5));
    addSearch(QStringLiteral("Orders"), DailyAlert(1, 5));
    alerts->LoadAlerts();
    EXPECT_EQ(alerts->FTV->topLevelItemCount(), 2);  // the built-in alert and "Orders"
    EXPECT_FALSE(alerts->ScheduleRow(0));
    EXPECT_EQ(alerts->ScheduleRow(kCommentsAlertIndex)->text(1), "My Open Comments");
    EXPECT_EQ(alerts->ScheduleRow(kCommentsAlertIndex)->text(5), "Never");
    EXPECT_EQ(AlertRowHint(*alerts->ScheduleRow(1)),
              "Saved Search:  Orders\nDescription:  Alert 1\nCondition:  Results changed\nSchedule:  Every 5 minutes\n"
              "Next Run Time:  3/10/2026 9:00:00 AM\nLast Run Time:  Never");
}

// With condition 0 the notification stays although its run found nothing, and its text is "None".
// Showing and hiding the window twice checks that the row survives the list being rebuilt.
TEST_F(AlertsTest, AConditionNoneNotificationWithoutResultsIsListedAgainWhenTheWindowReopens)
{
    TKWAlert alert = DailyAlert(0, 5, 0);
    alert.LastRun = kNow - 10 * kMinute;
    addSearch(QStringLiteral("Invoices"), alert);
    alerts->LoadAlerts();
    ASSERT_TRUE(alerts->NotificationRow(0));
    EXPECT_EQ(alerts->NotificationRow(0)->text(4), "None");
    // This shown is the loop's counter and hides the fixture's list of the same name.
    for (int shown = 0; shown < 2; ++shown) {
        alerts->show();
        alerts->hide();
    }
    ASSERT_TRUE(alerts->NotificationRow(0));
    EXPECT_EQ(alerts->NotificationRow(0)->text(4), "None");
    // A login while the window is hidden lists them too.
    alerts->LoadAlerts();
    EXPECT_TRUE(alerts->NotificationRow(0));
}

TEST_F(AlertsTest, ThePopupNamesTheFocusedAlertAndOffersExecuteOnlyWhenItIsEnabled)
{
    addSearch(QStringLiteral("Invoices"), DailyAlert(0, 5));
    alerts->LoadAlerts();
    alerts->FTV->setCurrentItem(alerts->ScheduleRow(0));
    // The menu's texts and visibility are brought up to date when it is about to show, so sending
    // the signal is enough and no menu has to open.
    Q_EMIT alerts->PUM->aboutToShow();
    EXPECT_EQ(alerts->PUMModify->text(), "&Modify Alert 'Invoices' (Enter)");
    EXPECT_EQ(alerts->PUMExecute->text(), "&Execute 'Invoices'");
    EXPECT_TRUE(alerts->PUMExecute->isVisible());
    alerts->FTV->setCurrentItem(alerts->ScheduleRow(kCommentsAlertIndex));  // disabled
    Q_EMIT alerts->PUM->aboutToShow();
    EXPECT_TRUE(alerts->PUMModify->isVisible());
    EXPECT_FALSE(alerts->PUMExecute->isVisible());
}

struct ScheduleCase {
    const char* name;
    TKWAlert alert;
    const char* text;
};

// Takes the alert by value, so the change is made to a copy and the table's rows can all start
// from the same daily alert.
TKWAlert With(TKWAlert alert, const std::function<void(TKWAlert&)>& change)
{
    change(alert);
    return alert;
}

// An interval of one drops the number ("Every minute"), two days read "every other day", and three
// read "every 3 days". A one-time alert shows NextRun until it has a LastRun, then says when it
// ran. A weekly one gives an empty text.
TEST(AlertTexts, TheScheduleColumn)
{
    // A plain TEST has no fixture to set the formats, and the expected texts depend on them.
    SetFormatSettings({});
    const TKWAlert daily = DailyAlert(0, 5);
    const TDateTime at = EncodeDate(QDate(2026, 3, 10)) + EncodeTime(QTime(14, 5, 0));
    const ScheduleCase cases[] = {
        {"disabled", With(daily, [](TKWAlert& a) { a.Kind = AlertKindDisabled; }), "Disabled"},
        {"every five minutes", daily, "Every 5 minutes"},
        {"every minute", With(daily, [](TKWAlert& a) { a.RepeatEvery = 1; }), "Every minute"},
        {"every hour", With(daily, [](TKWAlert& a) { a.RepeatUnit = AlertRepeatHours; a.RepeatEvery = 1; }),
         "Every hour"},
        {"every other day", With(daily, [](TKWAlert& a) { a.RepeatUnit = AlertRepeatHours; a.RepeatEvery = 2; a.EveryNDays = 2; }),
         "Every 2 hours on every other day"},
        {"every third day", With(daily, [](TKWAlert& a) { a.EveryNDays = 3; }), "Every 5 minutes on every 3 days"},
        {"once", With(daily, [at](TKWAlert& a) { a.Kind = AlertKindOneTime; a.NextRun = at; }),
         "Once on 3/10/2026 2:05:00 PM"},
        {"ran once", With(daily, [at](TKWAlert& a) { a.Kind = AlertKindOneTime; a.LastRun = at; }),
         "Ran once on 3/10/2026 2:05:00 PM"},
        {"weekly", With(daily, [](TKWAlert& a) { a.Kind = AlertKindWeekly; }), ""},
    };
    for (const ScheduleCase& c : cases)
        EXPECT_EQ(AlertScheduleText(c.alert), c.text) << c.name;
}

struct PopupCase {
    const char* name;
    int index;
    std::uint8_t condition;
    int newCount, total;
    const char* text;
};

// Condition 1 counts new items, condition 0 the items found. For a search the total is added only
// when it differs from the new count: 4 of 4 shows no total, 1 of 9 shows "(9 Total)". The
// comments alert shows its total even for 1 of 1.
TEST(AlertTexts, ThePopupLine)
{
    const PopupCase cases[] = {
        {"comments, one", kCommentsAlertIndex, 1, 1, 1, "1 New Open Comment (1 Total)"},
        {"comments, several", kCommentsAlertIndex, 1, 3, 10, "3 New Open Comments (10 Total)"},
        {"changed, all new", 2, 1, 4, 4, "4 New Items in 'Invoices'"},
        {"changed, one of many", 2, 1, 1, 9, "1 New Item in 'Invoices' (9 Total)"},
        {"every run, one", 2, 0, 1, 1, "1 Item in 'Invoices'"},
        {"every run, none", 2, 0, 0, 0, "0 Items in 'Invoices'"},
    };
    for (const PopupCase& c : cases) {
        TKWAlert alert;
        alert.Index = c.index;
        alert.Condition = c.condition;
        alert.NewCount = c.newCount;
        alert.ResultCount = c.total;
        EXPECT_EQ(NotificationText(alert, QStringLiteral("Invoices")), c.text) << c.name;
    }
}

// Blinking and snoozing have separate timers, so the mouse stopping the first must not lose the
// snooze. Snooze takes minutes: at 119 the pop-up is still hidden, at 120 it returns. The two
// sounds are the first showing and the return.
TEST_F(AlertsTest, ASnoozeEndsOnItsOwnTimerEvenAfterTheMouseStoppedTheBlinking)
{
    TKWAlert alert = DailyAlert(3, 5);
    alert.NewCount = alert.ResultCount = 2;
    popup->ShowNotification(alert, QStringLiteral("Invoices"), false, QRect());
    EXPECT_TRUE(popup->Timer->isActive());
    popup->AlertImgMouseEnter();
    EXPECT_FALSE(popup->Timer->isActive());
    popup->Snooze(120);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(popup->SnoozeTimer->isActive());
    now = kNow + 119 * kMinute;
    popup->SnoozeTimerTimer();
    EXPECT_FALSE(popup->isVisible());
    now = kNow + 120 * kMinute;
    popup->SnoozeTimerTimer();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->AlertIndexes(), QList<int>{3});
    EXPECT_EQ(sounds.size(), 2);
}

// Another window has the focus, as if the user were typing there, and must keep both focus and
// activation while the hint is up. The Enter event is sent to the picture itself, so the way from
// the event to the handler is tested too.
TEST_F(AlertsTest, TheMouseOverThePictureShowsItsHintWithoutTakingTheFocusFromTheUsersTyping)
{
    QLineEdit typing;
    typing.show();
    ASSERT_TRUE(ActivateNow(typing));
    typing.setFocus();
    TKWAlert alert = DailyAlert(3, 5);
    alert.NewCount = alert.ResultCount = 2;
    popup->ShowNotification(alert, QStringLiteral("Invoices"), false, QRect());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(popup->AlertImg, &enter);
    EXPECT_FALSE(popup->Timer->isActive());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Click to view results of 'Invoices'\nRight-click to Dismiss or Snooze");
    EXPECT_EQ(QApplication::focusWidget(), &typing);
    EXPECT_EQ(QApplication::activeWindow(), &typing);
    // The tooltip is shared by the whole application and would otherwise stay up into the next
    // test.
    QToolTip::hideText();
}

// The main window's rectangle counts only when it is said to be collapsed; the first call passes
// false and an empty one, and the pop-up takes the corner of the work area.
TEST_F(AlertsTest, ThePopupSitsAtTheWorkAreasCornerAboveACollapsedMainWindow)
{
    TKWAlert alert = DailyAlert(3, 5);
    alert.NewCount = alert.ResultCount = 2;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    popup->ShowNotification(alert, QStringLiteral("Invoices"), false, QRect());
    EXPECT_EQ(popup->geometry().bottomRight(), area.bottomRight());
    // QRect's bottom is its last row, so a height of 41 from bottom - 40 ends exactly at the work
    // area's edge. With a bottom of 599 the strip covers 559 to 599 and the pop-up must end at
    // 558.
    const QRect strip(area.left(), area.bottom() - 40, area.width(), 41);
    popup->ShowNotification(alert, QStringLiteral("Invoices"), true, strip);
    EXPECT_EQ(popup->geometry().bottom(), strip.top() - 1);
    EXPECT_EQ(popup->AlertTexts().size(), 1);  // the same alert renews its text
}

// With no file, the default alert is written and loaded and the returned text is empty. The whole
// file is compared because its lines are read by position.
TEST_F(AlertsTest, TheDefaultCommentsAlertFileAndItsDueTime)
{
    ASSERT_EQ(LoadCommentsAlert(folder, kNow), QString());
    const QString expected = QStringLiteral(
        "Built-in Comments Alert\r\n1\r\n2\r\n3/10/2026 9:00:00 AM\r\n1,1\r\n1\r\n1\r\n0,0,0,0,0,0,0\r\n"
        "0,0,0,0,0,0,0,0,0,0,0,0\r\n0\r\n0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n0\r\n"
        "0,0,0,0\r\n0\r\n0,0,0,0,0,0,0\r\n12/30/1899\r\n1\r\n\r\n0\r\n0\r\n");
    EXPECT_EQ(QString::fromLatin1(readFile(folder + "Comments_svssa")), expected);
    EXPECT_EQ(CommentsAlert.Index, kCommentsAlertIndex);
    EXPECT_EQ(CommentsAlert.NextRun, kNow);  // a first login's alert is due at once

    // An empty file is replaced the same way; a malformed one keeps what reads.
    writeFile(QStringLiteral("Saved Searches/Comments_svssa"), QByteArray());
    ASSERT_EQ(LoadCommentsAlert(folder, kNow), QString());
    EXPECT_EQ(QString::fromLatin1(readFile(folder + "Comments_svssa")), expected);
    QString malformed = expected;
    malformed.replace(QStringLiteral("Built-in Comments Alert\r\n1\r\n2\r\n"), QStringLiteral("Mine\r\n1\r\nx\r\n"));
    malformed.replace(QStringLiteral("12/30/1899"), QStringLiteral("garbage"));
    writeFile(QStringLiteral("Saved Searches/Comments_svssa"), malformed.toLatin1());
    EXPECT_TRUE(LoadCommentsAlert(folder, kNow).startsWith("Line 3 "));
    EXPECT_EQ(CommentsAlert.Description, "Mine");
    EXPECT_EQ(CommentsAlert.Kind, AlertKindDaily);
    EXPECT_EQ(CommentsAlert.LastRun, NeverDateTime);
}

// A login whose folder of saved searches could not be made leaves the alert in memory: its file
// would otherwise land in whatever folder the client was started in.
TEST_F(AlertsTest, WithoutAFolderTheBuiltInAlertIsKeptInMemoryOnly)
{
    // Puts the working directory back when the test ends, also when an ASSERT leaves it early;
    // otherwise later tests would run in the wrong folder.
    struct StartedIn {
        ~StartedIn() { QDir::setCurrent(folder); }
        const QString folder = QDir::currentPath();
    } restore;
    const QString elsewhere = makeFolder(QStringLiteral("Started Here"));
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    // A file placed where a bare file name would lead. If the empty folder were simply joined with
    // the name, this file would be read or overwritten, and the checks below would show it.
    writeFile(QStringLiteral("Started Here/Comments_svssa"), "Mine\r\n");

    EXPECT_FALSE(LoadCommentsAlert(QString(), kNow).isEmpty());
    EXPECT_EQ(CommentsAlert.Description, "Built-in Comments Alert");  // the stray file is not read
    EXPECT_EQ(CommentsAlert.NextRun, kNow);
    // Writing is refused with a message as well, and the stray file keeps its content.
    EXPECT_FALSE(UpdateAlertFile(CommentsAlert, QString(), QString(), true, true, true).isEmpty());
    EXPECT_EQ(readFile(elsewhere + QStringLiteral("/Comments_svssa")), "Mine\r\n");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("Comments_svssa")});
}

// The editor: what OK accepts, and what it refuses with which message.
struct EditorCase {
    const char* name;
    std::function<void(TAlertFrm&)> edit;
    const char* refusal;  // "" when saved
};

// GoogleTest finds this by its name and shows the case's name in messages, instead of the raw
// bytes of the struct.
void PrintTo(const EditorCase& Case, std::ostream* Out) { *Out << Case.name; }

class AlertEditorTest : public AlertsTest, public ::testing::WithParamInterface<EditorCase> {};

// Runs one edit on a valid alert and presses on to Save. A refusal must show exactly the expected
// message and leave the file untouched; a success must leave the file equal to the alert in
// memory.
TEST_P(AlertEditorTest, SavesOrRefuses)
{
    TKWAlert alert = DailyAlert(0, 5);
    addSearch(QStringLiteral("Invoices"), alert);
    TKWAlert& owner = alertOf(0);
    const QStringList before = LinesOfText(QString::fromLatin1(readFile(folder + "Invoices.svssa")));
    TAlertFrm editor(owner, QStringLiteral("Invoices"), folder);
    editor.CurrentTime = [this] { return now; };
    EXPECT_EQ(editor.windowTitle(), "Alert - Invoices");
    // The edits reach into controls of several schedule pages, so the pages are shown before the
    // edit runs.
    editor.ShowAllSchedules();
    GetParam().edit(editor);
    const bool saved = editor.Save();
    const QString refusal = QString::fromLatin1(GetParam().refusal);
    EXPECT_EQ(saved, refusal.isEmpty());
    EXPECT_EQ(dialogs.messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    const QStringList after = LinesOfText(QString::fromLatin1(readFile(folder + "Invoices.svssa")));
    if (!saved)
        EXPECT_EQ(after, before);
    else
        EXPECT_EQ(after, AlertFileLines(owner));
}

// The repeat is checked for a disabled alert too, and the limit of five applies to minutes: 4
// minutes are refused, 4 hours are accepted. Other fields are checked for the chosen schedule, so
// each refusal case leaves out or spoils a single thing.
const EditorCase kEditorCases[] = {
    {"every_5_minutes", [](TAlertFrm& e) { e.RepeatLE->setText("5"); }, ""},
    {"every_4_minutes", [](TAlertFrm& e) { e.RepeatLE->setText("4"); },
     "Alerts cannot repeat more often than once every 5 minutes"},
    {"every_4_hours", [](TAlertFrm& e) { e.RepeatLE->setText("4"); e.RepeatCB->setCurrentIndex(1); }, ""},
    {"repeat_minus_1", [](TAlertFrm& e) { e.RepeatLE->setText("-1"); }, "'-1' is not a valid positive integer"},
    {"disabled_checks_repeat", [](TAlertFrm& e) { e.SchedDisabledRB->click(); e.RepeatLE->setText("0"); },
     "'0' is not a valid positive integer"},
    {"daily_bad_interval", [](TAlertFrm& e) { e.TS2RecurLE->setText("x"); }, "'x' is not a valid positive integer"},
    {"weekly_without_day", [](TAlertFrm& e) { e.SchedWeeklyRB->click(); }, "At least one day must be selected"},
    {"weekly_with_bad_daily_interval",
     [](TAlertFrm& e) {
         // The bad daily interval does not matter here, because the weekly schedule is chosen and
         // has a day.
         e.SchedWeeklyRB->click();
         e.TS3Chk[2]->setChecked(true);
         e.TS2RecurLE->setText("x");
     },
     ""},
    {"monthly_without_month", [](TAlertFrm& e) { e.SchedMonthlyRB->click(); }, "At least one month must be selected"},
    {"monthly_only_last",
     [](TAlertFrm& e) {
         // The "last" box alone is enough as a day of the month.
         e.SchedMonthlyRB->click();
         e.TS4MonthsChk[0]->setChecked(true);
         e.TS4DaysRB->setChecked(true);
         e.TS4DaysChkLast->setChecked(true);
     },
     ""},
    {"monthly_without_day",
     [](TAlertFrm& e) {
         e.SchedMonthlyRB->click();
         e.TS4MonthsChk[0]->setChecked(true);
         e.TS4DaysRB->setChecked(true);
     },
     "At least one day of the month must be selected"},
    {"monthly_weekday_without_iteration",
     [](TAlertFrm& e) {
         // A weekday is chosen but not which one of the month, so the message is about the
         // iteration; the next case is the reverse.
         e.SchedMonthlyRB->click();
         e.TS4MonthsChk[0]->setChecked(true);
         e.TS4OnRB->setChecked(true);
         e.TS4OnGB2Chk[1]->setChecked(true);
     },
     "At least one iteration within the month must be selected"},
    {"monthly_weekday_without_weekday",
     [](TAlertFrm& e) {
         e.SchedMonthlyRB->click();
         e.TS4MonthsChk[0]->setChecked(true);
         e.TS4OnRB->setChecked(true);
         e.TS4OnGB1ChkLast->setChecked(true);
     },
     "At least one day of the week must be selected"},
};

// The case names become part of the test names, where GoogleTest accepts letters, digits and
// underscores, and they have to be unique.
INSTANTIATE_TEST_SUITE_P(Checks, AlertEditorTest, ::testing::ValuesIn(kEditorCases),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.name); });

// An unreadable interval on the unused daily page is replaced by "1" on saving, not refused.
// Choosing condition none drops the stored result IDs.
TEST_F(AlertsTest, TheEditorReplacesABadDailyIntervalWhileWeeklyAndClearsResultsOfConditionNone)
{
    TKWAlert alert = DailyAlert(0, 5);
    alert.ResultIDs = {QStringLiteral("1")};
    addSearch(QStringLiteral("Invoices"), alert);
    TAlertFrm editor(alertOf(0), QStringLiteral("Invoices"), folder);
    editor.ShowAllSchedules();
    editor.SchedWeeklyRB->click();
    editor.TS3Chk[0]->setChecked(true);
    editor.TS2RecurLE->setText("x");
    editor.ConditionNoneChk->setChecked(true);
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(editor.TS2RecurLE->text(), "1");
    EXPECT_EQ(alertOf(0).Kind, AlertKindWeekly);
    EXPECT_TRUE(alertOf(0).ResultIDs.isEmpty());
    // Day 0 was the one ticked above, so after inverting it is clear and day 6 is set.
    editor.SelectInGroup(editor.TS3, 2);  // invert
    EXPECT_FALSE(editor.TS3Chk[0]->isChecked());
    EXPECT_TRUE(editor.TS3Chk[6]->isChecked());
}

}  // namespace
