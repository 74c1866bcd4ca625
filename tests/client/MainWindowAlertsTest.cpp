// A saved search's alert in the real client: logged in to the sample server, the user saves a
// search, gives it a schedule, the alerts window's timer runs it and its pop-up leads to the
// results.

#include "MainFrmFixture.h"

#include "AlertFrm.h"
#include "AlertsFrm.h"
#include "CSsFrm.h"
#include "CSFFrm.h"
#include "LoginFrm.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "NotificationFrm.h"
#include "SavedSearches.h"
#include "SearchQuery.h"
#include "Sound.h"

#include "CommaText.h"
#include "SVTKWFiles.h"
#include "SVTKWProfiles.h"
#include "SVTP.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include "DialogRecorder.h"
#include "FakeServer.h"
#include "LogCatcher.h"
#include "ModalWindows.h"
#include "SampleAlerts.h"
#include "SampleCommentSheets.h"
#include "SampleLayouts.h"
#include "SampleSavedSearches.h"
#include "SampleSearchData.h"
#include "SampleSession.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace mainfrmtest;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
constexpr double kMinute = 1.0 / 1440;

// The sample server in this process, so the test sees what the client sent and sets how long
// the server has run (its alert queries find one record more each minute).
class MainWindowAlertsTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        const auto item33 = ServeSampleLayouts(server);
        server.respond(TKWMethod::MethodGetClientDetails, [item33, port = server.port()](const FakeRequest&) {
            QStringList items = SampleSessionItems(port);
            items[33] = item33(items.at(33));
            return SampleSessionReply(items);
        });
        // Alert queries and open comment sheets on the test's clock.
        const SampleUptime uptime = [this] { return std::chrono::minutes(serverMinutes.load()); };
        ServeSampleSearchData(server, uptime);
        ServeSampleSavedSearches(server);
        ServeSampleCommentSheets(server, uptime);
        platform::SetSoundPlayer([this](const QString& id) { sounds << id; });
        alerts = std::make_unique<TAlertsFrm>();
        popup = std::make_unique<TNotificationFrm>();
        alerts->CurrentTime = popup->CurrentTime = [this] { return now; };
        // The tests give the ticks themselves: the window's own timer, started at each login, would
        // run a due alert whenever a wait lets the loop run long enough, as a loaded machine does.
        alerts->Timer->setInterval(std::chrono::hours(24));
        AlertsFrm = alerts.get();
        NotificationFrm = popup.get();

        TKWProfileItem profile;
        profile.Server = QStringLiteral("127.0.0.1:%1/").arg(server.port());
        profile.DB = QStringLiteral("Records");
        profile.UN = QStringLiteral("ann");
        Profiles.Items.append(profile);
        Profiles.Count = int(Profiles.Items.size()) - 1;
        Profiles.CProfile = Profiles.Count;
        ASSERT_TRUE(SaveProfiles().ok());
    }

    void TearDown() override
    {
        window.reset();
        form.reset();
        alerts.reset();
        popup.reset();
        platform::SetSoundPlayer({});
        CommentsAlert = TKWAlert();
        MainFrmTest::TearDown();
    }

    // Logs in through the login dialog of the window made before, or of a new one.
    TMainFrm& logIn()
    {
        TMainFrm& main = window ? *window : createWindow(Login::Opens);
        main.show();
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return main.LoginDialog().isVisible(); }, kWait)); }();
        main.LoginDialog().PwdTxt->setText(QStringLiteral("secret"));
        main.LoginDialog().LoginBtn->click();
        [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentProfile.LoggedIn && !main.LoginDialog().isVisible(); },
                                        kWait));
        }();
        // The built-in alert made at the login starts then.
        now = Now() + kMinute;
        return main;
    }

    // One tick of the alerts window's timer and the end of the run it started.
    void tick()
    {
        alerts->TimerTimer();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts->Busy(); }, kWait));
    }

    // A keyword search, then "Create Saved Search" on the saved-search toolbar's popup.
    int saveSearch(TMainFrm& main, const QString& Name)
    {
        main.KeyWordSearchTxt->setText(QStringLiteral("Audit 2025"));
        QTest::keyClick(main.KeyWordSearchTxt, Qt::Key_Return);
        [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return main.FTV->grid()->rowCount() > 0; }, kWait)); }();
        DialogRecorder dialogs;
        dialogs.enterText(Name);
        TSavedSearches& saved = main.Features().SavedSearches();
        saved.SSPUMCreateSavedSearchClick(SavedSearchKindSearch);
        if (QWidget* settings = VisibleWindow(QStringLiteral("FieldFilterFrm")))
            settings->close();
        return saved.ToolbarIndexOf(Name);
    }

    // "&Modify Alert" on the saved search's schedule row: changed results, daily, every 5 minutes.
    void scheduleEveryFiveMinutes(int Index)
    {
        alerts->show();
        alerts->PC->setCurrentWidget(alerts->TS1);
        QTreeWidgetItem* row = alerts->ScheduleRow(Index);
        ASSERT_NE(row, nullptr);
        alerts->FTV->setCurrentItem(row);
        WhenReady([] { return VisibleWindow(QStringLiteral("AlertFrm")) != nullptr; },
                  [] {
                      auto* editor = dynamic_cast<TAlertFrm*>(VisibleWindow(QStringLiteral("AlertFrm")));
                      editor->ConditionResultsChangedChk->click();
                      editor->SchedDailyRB->click();
                      editor->RepeatLE->setText(QStringLiteral("5"));
                      editor->RepeatCB->setCurrentText(QStringLiteral("Minutes"));
                      editor->OKBtn->click();
                  });
        alerts->PUMModifyClick();
        alerts->hide();
    }

    // A logged-in window with a custom search form and the saved search "Quinn's Files", which
    // looks its records up first and has an alert every five minutes; its toolbar index.
    int saveLookupSearch(TMainFrm& main)
    {
        form = std::make_unique<TCSFFrm>();
        form->Context = &main.Context();
        form->Query = &main.Search().Query;
        CSFFrm = form.get();
        logIn();
        CommentsAlert.Kind = AlertKindDisabled;
        const int index = saveSearch(main, QStringLiteral("Quinn's Files"));
        if (index < 0)
            return index;
        TKWTBSS& entry = main.Features().SavedSearches().SavedSearchButtons[index];
        entry.MDTQuery = {FieldBlock(21, kBlockText, QStringLiteral("Quinn"))};
        scheduleEveryFiveMinutes(index);
        return index;
    }

    // Before the server, whose thread reads it until the server is gone.
    std::atomic<int> serverMinutes = 0;
    FakeServer server;
    TDateTime now = Now();
    QStringList sounds;
    std::unique_ptr<TAlertsFrm> alerts;
    std::unique_ptr<TNotificationFrm> popup;
    std::unique_ptr<TCSFFrm> form;
};

TEST_F(MainWindowAlertsTest, ASavedSearchsAlertRunsOnItsScheduleAndItsPopUpShowsTheResults)
{
    TMainFrm& main = logIn();
    // The built-in alert is due at once on a first login; its announcement is put away.
    tick();
    ASSERT_TRUE(popup->isVisible());
    popup->DismissClick();

    const int index = saveSearch(main, QStringLiteral("Audit Files"));
    ASSERT_GE(index, 0);
    scheduleEveryFiveMinutes(index);
    const TKWAlert& alert = main.Features().SavedSearches().SavedSearchButtons[index].Alert;
    ASSERT_EQ(alert.Kind, AlertKindDaily);
    TKWAlert stored;
    stored.Index = index;
    ASSERT_EQ(ReadAlertFile(stored, CurrentProfile.SavedSearchDir, QStringLiteral("Audit Files")), QString());
    EXPECT_EQ(stored.RepeatEvery, 5);
    EXPECT_EQ(stored.RepeatUnit, AlertRepeatMinutes);

    now += kMinute;
    tick();
    const QList<FakeRequest> runs = server.requestsFor(TKWMethod::MethodGetRecordsList);
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.last().header(u"Alert").value_or(QString()).trimmed(), "1");
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->AlertNameLbl->text(), "1 New Item in 'Audit Files'");
    EXPECT_EQ(sounds.size(), 2);
    EXPECT_FALSE(alert.Seen);
    EXPECT_EQ(alert.ResultCount, 1);

    // Not acknowledged: the timer leaves it alone, however long the wait.
    now += 30 * kMinute;
    serverMinutes = 3;
    const qsizetype runsBefore = server.requestsFor(TKWMethod::MethodGetRecordsList).size();
    tick();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetRecordsList).size(), runsBefore);

    main.FTV->grid()->clear();
    const qsizetype before = server.requests().size();
    QTest::mouseClick(popup->AlertNameLbl, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.FTV->grid()->rowCount() > 0; }, kWait));
    // The saved search ran as a search of the main window that says it shows an alert's results.
    const QList<FakeRequest> sent = server.requests().mid(before);
    const auto shown = std::find_if(sent.cbegin(), sent.cend(),
                                    [](const FakeRequest& request) { return request.header(u"AlertResultsSearch"); });
    ASSERT_NE(shown, sent.cend());
    EXPECT_EQ(shown->header(u"AlertResultsSearch")->trimmed(), "1");
    EXPECT_FALSE(shown->header(u"Alert").has_value());
    EXPECT_GT(main.FTV->grid()->rowCount(), 0);
    EXPECT_TRUE(alert.Seen);
    EXPECT_FALSE(alerts->isVisible());

    // Seen again: the next run finds the records the server added meanwhile.
    tick();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->AlertNameLbl->text(), "3 New Items in 'Audit Files' (4 Total)");
}

TEST_F(MainWindowAlertsTest, ASavedSearchThatLooksRecordsUpFirstRunsItsLookupAndQueryAsAnAlert)
{
    TMainFrm& main = createWindow(Login::Opens);
    const int index = saveLookupSearch(main);
    ASSERT_GE(index, 0);
    TKWTBSS& entry = main.Features().SavedSearches().SavedSearchButtons[index];
    DialogRecorder dialogs;
    LogCatcher log("stavlin.alerts");

    // Students without documents: the run finds nothing new, and no pop-up waits on it.
    server.replyOnce(TKWMethod::MethodGetMDTRecords,
                     FakeReply::ok(WriteCommaText({WriteCommaText({"1004", "Ada Byron"}), WriteCommaText({"1005", "Alan Turing"})})));
    now += kMinute;
    tick();
    ASSERT_EQ(server.requestsFor(TKWMethod::MethodGetMDTRecords).size(), 1);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetMDTRecords).first().postParams(), entry.MDTQuery);
    const QList<FakeRequest> runs = server.requestsFor(TKWMethod::MethodGetRecordsList);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().header(u"Alert").value_or(QString()).trimmed(), "1");
    EXPECT_EQ(runs.first().postParams().value(14), "1004,1005");
    EXPECT_EQ(entry.Alert.LastRun, now);

    // A lookup that finds nothing ends the run as a reply with nothing new.
    now += 6 * kMinute;
    server.replyOnce(TKWMethod::MethodGetMDTRecords, FakeReply::ok("\x01"));
    tick();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetRecordsList).size(), 1);
    EXPECT_EQ(entry.Alert.LastRun, now);
    EXPECT_EQ(entry.Alert.NewCount, 0);

    // A failing lookup is the run's failure: silent for the timer, and the alert waits a minute.
    now += 6 * kMinute;
    const TDateTime lastRun = entry.Alert.LastRun;
    server.replyOnce(TKWMethod::MethodGetMDTRecords, FakeReply::status("HTTP/1.1 500 Server Error"));
    tick();
    EXPECT_EQ(entry.Alert.LastRun, lastRun);
    EXPECT_TRUE(log.texts().join(u'\n').contains(QLatin1String("failed"))) << log.texts().join(u'\n').toStdString();
    const qsizetype lookups = server.requestsFor(TKWMethod::MethodGetMDTRecords).size();
    tick();
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetMDTRecords).size(), lookups);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join(u'|').toStdString();

    // The user's own run of the saved search silences an alert lookup still out on the form's
    // component: the alert run ends and the next alert may run.
    now += 60 * kMinute;
    // Never opened: the alert's lookup is still out when the user runs the search.
    server.replyOnce(TKWMethod::MethodGetMDTRecords, FakeReply::ok("\x01").heldUntil(FakeGate()));
    alerts->TimerTimer();
    ASSERT_TRUE(alerts->Busy());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server.requestsFor(TKWMethod::MethodGetMDTRecords).size() == lookups + 1; }, kWait));
    main.Features().SavedSearches().ExecuteSavedSearchClick(TSavedSearchSender::Toolbar, index);
    EXPECT_FALSE(alerts->Busy());
    EXPECT_TRUE(log.texts().join(u'\n').contains(QLatin1String("sent no query")));
    CSFFrm = nullptr;
}

TEST_F(MainWindowAlertsTest, AnAlertDueWhileTheUsersLookupIsOutWaitsForItAndRunsAtALaterTick)
{
    TMainFrm& main = createWindow(Login::Opens);
    const int index = saveLookupSearch(main);
    ASSERT_GE(index, 0);
    TKWTBSS& entry = main.Features().SavedSearches().SavedSearchButtons[index];
    const TDateTime neverRun = entry.Alert.LastRun;
    const auto lookups = [&] { return server.requestsFor(TKWMethod::MethodGetMDTRecords).size(); };

    // The user runs the saved search; its lookup is held while the alert falls due.
    const FakeGate looked;
    server.replyOnce(TKWMethod::MethodGetMDTRecords,
                     FakeReply::ok(WriteCommaText({WriteCommaText({"1001", "A"})})).heldUntil(looked));
    main.Features().SavedSearches().ExecuteSavedSearchClick(TSavedSearchSender::Toolbar, index);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookups() == 1; }, kWait));
    now += kMinute;
    alerts->TimerTimer();
    EXPECT_FALSE(alerts->Busy());
    EXPECT_EQ(entry.Alert.LastRun, neverRun) << "the alert stays due";
    looked.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->StatusLbl->text() == QLatin1String("Idle..."); }, kWait));
    EXPECT_EQ(lookups(), 1);
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetRecordsList).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<FakeRequest> sent = server.requests();
            return std::any_of(sent.cbegin(), sent.cend(),
                               [](const FakeRequest& Request) { return Request.postParams().value(14) == u"1001"; });
        },
        kWait))
        << "the user's lookup ran on to its query";

    // The next tick runs the alert.
    tick();
    EXPECT_EQ(lookups(), 2);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetRecordsList).size(), 1);
    EXPECT_EQ(entry.Alert.LastRun, now);
    CSFFrm = nullptr;
}

TEST_F(MainWindowAlertsTest, RenamingOrDeletingASavedSearchChangesItsRowsInTheOpenAlertsWindow)
{
    TMainFrm& main = logIn();
    CommentsAlert.Kind = AlertKindDisabled;
    const int index = saveSearch(main, QStringLiteral("Audit Files"));
    ASSERT_GE(index, 0);
    scheduleEveryFiveMinutes(index);
    now += kMinute;
    tick();
    ASSERT_TRUE(popup->isVisible());
    alerts->show();
    ASSERT_NE(alerts->NotificationRow(index), nullptr);

    TSavedSearches& saved = main.Features().SavedSearches();
    saved.PopupSavedSearchIndex = index;
    {
        DialogRecorder dialogs;
        dialogs.enterText(QStringLiteral("Audits"));
        saved.SSPUMModifySavedSearchNameClick();
    }
    ASSERT_NE(alerts->ScheduleRow(index), nullptr);
    EXPECT_EQ(alerts->ScheduleRow(index)->text(1), "Audits");
    EXPECT_EQ(alerts->NotificationRow(index)->text(1), "Audits");

    {
        DialogRecorder dialogs;
        dialogs.answer(platform::Answer::Yes);
        saved.SSPUMDeleteSavedSearchClick();
    }
    EXPECT_EQ(alerts->ScheduleRow(index), nullptr);
    EXPECT_EQ(alerts->NotificationRow(index), nullptr);
    EXPECT_NE(alerts->ScheduleRow(kCommentsAlertIndex), nullptr);
    EXPECT_FALSE(popup->isVisible()) << "the pop-up held only the deleted search's alert";
}

TEST_F(MainWindowAlertsTest, SavedSearchesReadAnewAtALoginGiveUpTheRunningAlert)
{
    TMainFrm& main = logIn();
    CommentsAlert.Kind = AlertKindDisabled;
    const int first = saveSearch(main, QStringLiteral("Audit Files"));
    const int second = saveSearch(main, QStringLiteral("Audits Too"));
    ASSERT_EQ(second, first + 1);
    scheduleEveryFiveMinutes(second);
    {
        DialogRecorder dialogs;
        dialogs.answer(platform::Answer::Yes);
        main.Features().SavedSearches().PopupSavedSearchIndex = first;
        main.Features().SavedSearches().SSPUMDeleteSavedSearchClick();
    }
    alerts->show();
    now += kMinute;
    // Never opened: the alert's run is still out when the login is refreshed.
    server.replyOnce(TKWMethod::MethodGetRecordsList, FakeReply::ok("1").heldUntil(FakeGate()));
    alerts->TimerTimer();
    ASSERT_TRUE(alerts->Busy());

    // "Refresh Login" reads the folder again: "Audits Too" moves up to the deleted entry's place.
    const qsizetype logins = server.requestsFor(TKWMethod::MethodGetClientDetails).size();
    main.MenuFileRefreshLogin->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return server.requestsFor(TKWMethod::MethodGetClientDetails).size() > logins && CurrentProfile.LoggedIn
                   && !main.LoginDialog().isVisible() && alerts->ScheduleRow(second) == nullptr;
        },
        kWait));
    EXPECT_FALSE(alerts->Busy());
    ASSERT_NE(alerts->ScheduleRow(first), nullptr);
    EXPECT_EQ(alerts->ScheduleRow(first)->text(1), "Audits Too");
    EXPECT_EQ(main.Features().SavedSearches().SavedSearchButtons[first].Alert.LastRun, NeverDateTime);
}

// A notification never acknowledged comes back at the next login as its pop-up; the alerts window
// stays shut.
TEST_F(MainWindowAlertsTest, AnUnacknowledgedNotificationBringsBackOnlyItsPopUpAtTheNextLogin)
{
    TMainFrm& main = logIn();
    serverMinutes = 2;
    tick();
    ASSERT_TRUE(popup->isVisible());
    popup->DismissClick();
    ASSERT_FALSE(CommentsAlert.Seen);

    const qsizetype logins = server.requestsFor(TKWMethod::MethodGetClientDetails).size();
    main.MenuFileRefreshLogin->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return server.requestsFor(TKWMethod::MethodGetClientDetails).size() > logins && CurrentProfile.LoggedIn
                   && !main.LoginDialog().isVisible();
        },
        kWait));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->AlertNameLbl->text(), "2 New Open Comments (2 Total)");
    EXPECT_FALSE(alerts->isVisible());
}

// A comments alert file that reads only in part is told at the login, which goes on with the
// alert as read: the alerts window lists it.
TEST_F(MainWindowAlertsTest, AMalformedCommentsAlertIsToldAndTheLoginGoesOnWithWhatWasRead)
{
    TMainFrm& main = logIn();
    const QString file = CurrentProfile.SavedSearchDir + QStringLiteral("Comments_svssa");
    QStringList lines = QString::fromLatin1(readFile(file)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 20);
    lines[0] = QStringLiteral("Mine");
    lines[2] = QStringLiteral("daily");
    QFile rewritten(file);
    ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rewritten.write(lines.join(QStringLiteral("\r\n")).toLatin1());
    rewritten.close();
    alerts->show();

    const qsizetype boxes = dialogs.calls().size();
    const qsizetype logins = server.requestsFor(TKWMethod::MethodGetClientDetails).size();
    main.MenuFileRefreshLogin->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return server.requestsFor(TKWMethod::MethodGetClientDetails).size() > logins && CurrentProfile.LoggedIn
                   && !main.LoginDialog().isVisible();
        },
        kWait));

    ASSERT_EQ(dialogs.calls().size(), boxes + 1);
    const platform::MessageBoxRequest box = dialogs.calls().last().messageBox;
    EXPECT_EQ(box.icon, platform::DialogIcon::Critical);
    EXPECT_EQ(box.title, "Tutorvale");
    EXPECT_EQ(box.text, QStringLiteral("Line 3 of the alert file \"%1\" is not valid; the alert keeps its value there.").arg(file));
    EXPECT_EQ(CommentsAlert.Description, "Mine");
    EXPECT_EQ(CommentsAlert.Kind, AlertKindDaily);
    ASSERT_NE(alerts->ScheduleRow(kCommentsAlertIndex), nullptr);
    EXPECT_EQ(alerts->ScheduleRow(kCommentsAlertIndex)->text(1), "My Open Comments");
    EXPECT_EQ(alerts->ScheduleRow(kCommentsAlertIndex)->text(2), "Mine");
}

TEST_F(MainWindowAlertsTest, TheBuiltInAlertsPopUpLeadsToTheOpenCommentSheetsItFound)
{
    const auto sheets = std::make_unique<TCSsFrm>();
    CSsFrm = sheets.get();
    logIn();
    serverMinutes = 2;
    tick();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->AlertNameLbl->text(), "2 New Open Comments (2 Total)");
    QTest::mouseClick(popup->AlertNameLbl, Qt::LeftButton);
    EXPECT_TRUE(CommentsAlert.Seen);
    ASSERT_TRUE(sheets->isVisible());
    EXPECT_EQ(sheets->windowTitle(), "Comment Sheets");
    // "Comments Assigned to Me": the user's sheets with comments not cleared.
    const TreeGridModel& grid = *sheets->FTV->grid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.rowTotal() == 2; }, kWait));
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodEnumCSs).last().header(u"Filter").value_or(QString()).trimmed(), "2");
    EXPECT_EQ(grid.cell(grid.find(5001), 1), "Comment sheet 5001");
    EXPECT_EQ(grid.cell(grid.find(5002), 1), "Comment sheet 5002");
    CSsFrm = nullptr;
}

}  // namespace
