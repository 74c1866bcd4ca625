/*
 * Runs the record history window against an in-process fake server and checks what it sends,
 * shows, sorts and stores. The fixture prepares a session profile, a date format and a caller
 * connection aimed at the fake server, then builds the window. Each test first queues the server's
 * replies, then asks for a history, and has to wait for the status line or the grid to change
 * before it reads rows. Expected orders and texts all come from one shared list of four events.
 */
#include "RHFrm.h"

#include "Activation.h"
#include "CommaText.h"
#include "FakeServer.h"
#include "MainFrmFixture.h"
#include "ModalWindows.h"
#include "SVCC.h"
#include "SVFormats.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

constexpr auto kWait = 20000;
const QString kTitle = QStringLiteral("Tutorvale");
// Spells out the server, database and user that SetUp puts in CurrentProfile, so a change there
// must be repeated here. The port is only text in the key; requests go to the fake server's own
// port.
const QString kPlacementKey =
    QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\127.0.0.1:9500/\\Main\\alice\\RHFrm\\Win");

// Header lines the request component adds for every request of the suite, whatever the caller set.
QList<FakeHeaderLine> OwnHeaderLines(const FakeRequest& request)
{
    // Compared without regard to case, as HTTP header names are case-insensitive.
    static const QStringList transport = {"Host", "User-Agent", "Accept", "Content-Length", "Content-Type",
                                          "Expect", "Authorization"};
    QList<FakeHeaderLine> lines;
    for (const FakeHeaderLine& line : request.headers) {
        if (!transport.contains(line.name, Qt::CaseInsensitive))
            lines.append(line);
    }
    return lines;
}

class RecordHistoryTest : public mainfrmtest::MainFrmTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the session values below are laid over its setup.
        MainFrmTest::SetUp();
        CurrentProfile.Server = QStringLiteral("127.0.0.1:9500/");
        CurrentProfile.DB = QStringLiteral("Main");
        CurrentProfile.UN = QStringLiteral("alice");
        // Day first, so that only a reading in the session's format puts the dates in order.
        TFormatSettings formats;
        formats.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        SetFormatSettings(formats);

        caller.Server.Server = QStringLiteral("127.0.0.1");
        caller.Server.Port = server.port();
        caller.Server.DocPort = 9612;
        // This header, the user agent and the post parameter are markers: the first test expects
        // none of them in the request, while the login and ports must carry over.
        caller.Server.RequestHeaders = {QStringLiteral("Caller: own")};
        caller.Login = {QStringLiteral("Main"), QStringLiteral("alice"), QStringLiteral("secret"), true};
        caller.UserAgent = QStringLiteral("Caller Agent");
        caller.PostParams = {QStringLiteral("caller's")};
        // Built last, so the window never sees a half-prepared session.
        window = std::make_unique<TRHFrm>();
    }

    void TearDown() override
    {
        // Destroyed here because a member would otherwise outlive the base fixture's TearDown.
        window.reset();
        MainFrmTest::TearDown();
    }

    // Opens the history of a record as the results tree's History command does, and waits for
    // the reply to be shown.
    void OpenHistory(const QString& recordID)
    {
        // Counted beforehand so that the helper also works for a second or third opening in one
        // test.
        const qsizetype before = server.requests().size();
        window->RecordID = recordID;
        window->show();
        window->GetRecordHistory(caller);
        ASSERT_TRUE(server.waitForRequests(before + 1));
        // The request replaces the status text at once, so an "Idle..." left from an earlier
        // opening can't end this wait early. A failed request gets back to "Idle..." too. A failed
        // assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->StatusLbl->text() == "Idle..."; }, kWait));
    }

    TreeGridModel& grid() { return *window->FTV->grid(); }

    QStringList Shown(int column)
    {
        QStringList texts;
        for (int row = 0; row < grid().rowCount(); ++row)
            texts.append(grid().index(row, column).data().toString());
        return texts;
    }

    // Reads under alice's key, whichever user CurrentProfile names at the time.
    static QString Setting(const QString& name)
    {
        return TKWRegGetValueString(platform::RegistryRoot::CurrentUser, kPlacementKey, name);
    }

    FakeServer server;
    TSVTP caller;
    std::unique_ptr<TRHFrm> window;
};

// Columns are event number, time, user, event code and text. The rows are picked to expose wrong
// sorting: 11 and 13 share a day and differ only in time, "Bob" would sort before "alice" by raw
// character codes, and "x" can't be read as a number.
const QList<QStringList> kHistory = {
    {"11", "02/03/2026 09:00:00", "alice", "1", "Created from scan"},
    {"12", "10/01/2026 17:30:00", "Bob", "0", ""},
    {"13", "02/03/2026 08:15:00", "carol", "99", "future event"},
    {"14", "15/12/2025 23:59:59", "dave", "x", "garbled"},
};

TEST_F(RecordHistoryTest, AsksForTheRecordWithTheCallersConnectionAndNothingLeftOver)
{
    server.reply(TKWMethod::MethodGetRecordHistory, FakeReply::ok(WriteListReply(kHistory)));
    // Left on the window's own component to show that a new request replaces old headers instead
    // of adding to them.
    window->TP->Server.RequestHeaders = {QStringLiteral("Stale: 1")};
    window->RecordID = QStringLiteral("4711");
    window->GetRecordHistory(caller);
    // Read before any waiting, while the reply can't have been handled yet.
    EXPECT_EQ(window->StatusLbl->text(), "Requesting Record History for Record #4711 - Waiting on Reply...");
    ASSERT_TRUE(server.waitForRequests(1));

    const FakeRequest request = server.requests().value(0);
    EXPECT_EQ(request.method, 64);
    EXPECT_EQ(request.postParams(), QStringList{"4711"});
    EXPECT_EQ(OwnHeaderLines(request), (QList<FakeHeaderLine>{{"DB", "Main"}, {"LOID", "0"}}));
    EXPECT_EQ(request.header(u"User-Agent"), "Stavlin Standard Client");
    EXPECT_EQ(request.header(u"Authorization"), "Basic " + QByteArray("alice:secret").toBase64());
    EXPECT_EQ(window->TP->Server.DocPort, 9612);
    // Lets the reply arrive before TearDown destroys the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->StatusLbl->text() == "Idle..."; }, kWait));
}

TEST_F(RecordHistoryTest, ShowsOneRowPerEventWithTheEventsText)
{
    server.reply(TKWMethod::MethodGetRecordHistory, FakeReply::ok(WriteListReply(kHistory)));
    OpenHistory("4711");

    EXPECT_EQ(grid().rowCount(), 4);
    // A row's tag is its event number, which the sort test uses to identify rows.
    EXPECT_EQ(grid().tag(grid().index(2, 0)), 13);
    EXPECT_EQ(Shown(0), (QStringList{"11", "12", "13", "14"}));
    EXPECT_EQ(Shown(1), (QStringList{"02/03/2026 09:00:00", "10/01/2026 17:30:00", "02/03/2026 08:15:00",
                                      "15/12/2025 23:59:59"}));
    EXPECT_EQ(Shown(2), (QStringList{"alice", "Bob", "carol", "dave"}));
    // An unknown code and a code that is no number show nothing, but the row keeps its code.
    EXPECT_EQ(Shown(3), (QStringList{"Document Created", "Document Viewed", "", ""}));
    EXPECT_EQ(grid().cell(grid().index(2, 0), 3), "99");
    EXPECT_EQ(Shown(4), (QStringList{"Created from scan", "", "future event", "garbled"}));
}

TEST_F(RecordHistoryTest, AnotherRecordKeepsTheRowsUntilItsReplyAndAnEmptyReplyEmptiesTheList)
{
    server.replyOnce(TKWMethod::MethodGetRecordHistory, FakeReply::ok(WriteListReply(kHistory)));
    // This one-byte body is accepted as a successful reply holding no rows.
    server.replyOnce(TKWMethod::MethodGetRecordHistory, FakeReply::ok(QByteArray("\x01")));
    OpenHistory("4711");

    window->RecordID = QStringLiteral("4712");
    window->GetRecordHistory(caller);
    // The rows of 4711 are still there, as no events have been processed since the second request.
    EXPECT_EQ(grid().rowCount(), 4);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid().rowCount() == 0; }, kWait));
    EXPECT_EQ(server.requests().value(1).postParams(), QStringList{"4712"});
}

struct SortCase {
    int column;
    // Event numbers from top to bottom after each click.
    QList<qint64> firstClick;
    QList<qint64> secondClick;
};

TEST_F(RecordHistoryTest, HeaderClicksSortLargestFirstThenReverse)
{
    server.reply(TKWMethod::MethodGetRecordHistory, FakeReply::ok(WriteListReply(kHistory)));
    OpenHistory("4711");
    const SortCase cases[] = {
        // Dates in the session's day-first format, times within a day.
        {1, {11, 13, 12, 14}, {14, 12, 13, 11}},
        // Upper-cased names.
        {2, {14, 13, 12, 11}, {11, 12, 13, 14}},
        // Codes as numbers, an unknown one included; a text that is no number stays where it is.
        {3, {13, 11, 12, 14}, {12, 11, 13, 14}},
    };
    const auto tags = [&] {
        QList<qint64> order;
        for (int row = 0; row < grid().rowCount(); ++row)
            order.append(grid().tag(grid().index(row, 0)));
        return order;
    };
    // The cases share one window, so each starts from the order the previous one left. Column 2
    // ends as 11, 12, 13, 14, which puts 14 in the last row; sorting codes 99, 1, 0 then gives 13,
    // 11, 12 above it, and "x" keeps its place.
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.column);
        Q_EMIT window->FTV->header()->sectionClicked(c.column);
        EXPECT_EQ(tags(), c.firstClick);
        Q_EMIT window->FTV->header()->sectionClicked(c.column);
        EXPECT_EQ(tags(), c.secondClick);
    }
}

TEST_F(RecordHistoryTest, AFailedRequestShowsTheFailureBoxAndKeepsTheRows)
{
    server.replyOnce(TKWMethod::MethodGetRecordHistory, FakeReply::ok(WriteListReply(kHistory)));
    server.replyOnce(TKWMethod::MethodGetRecordHistory, FakeReply::status("HTTP/1.1 500 Server Error"));
    OpenHistory("4711");
    OpenHistory("4712");

    ASSERT_EQ(dialogs.calls().size(), 1);
    const platform::MessageBoxRequest& box = dialogs.calls().value(0).messageBox;
    // Only the start is fixed; the rest of the message is left open.
    EXPECT_TRUE(box.text.startsWith("500 (-1):  ")) << box.text.toStdString();
    EXPECT_EQ(box.title, kTitle);
    EXPECT_TRUE(box.topMost);
    EXPECT_EQ(box.icon, platform::DialogIcon::Warning);
    EXPECT_EQ(grid().rowCount(), 4);
}

TEST_F(RecordHistoryTest, PlacementIsKeptPerServerDatabaseAndUser)
{
    server.reply(TKWMethod::MethodGetRecordHistory, FakeReply::ok(QByteArray("\x01")));

    // The first show for this session centres the window at its designed size.
    OpenHistory("4711");
    EXPECT_EQ(window->frameGeometry().size(), QSize(532, 640));
    // Showing the window stores nothing by itself.
    EXPECT_TRUE(Setting("WS").isEmpty());
    window->move(40, 50);
    window->resize(600, 500);
    QTest::mouseClick(window->OKBtn, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(Setting("WS"), "0");
    EXPECT_EQ(Setting("L"), QString::number(frame.left()));
    EXPECT_EQ(Setting("T"), QString::number(frame.top()));
    EXPECT_EQ(Setting("W"), QString::number(frame.width()));
    EXPECT_EQ(Setting("H"), QString::number(frame.height()));

    // The same session gets it back; a state that is no number maximises.
    window->move(0, 0);
    window->resize(200, 200);
    OpenHistory("4711");
    EXPECT_EQ(window->frameGeometry(), frame);
    window->close();
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kPlacementKey, "WS", "max"));
    OpenHistory("4711");
    EXPECT_TRUE(window->isMaximized());
    window->close();

    // Another user of the same server and database starts centred again.
    CurrentProfile.UN = QStringLiteral("bob");
    // A size other than the designed one, so that the check below can't pass on leftovers.
    window->resize(200, 200);
    OpenHistory("4711");
    EXPECT_EQ(window->frameGeometry().size(), QSize(532, 640));
}

TEST_F(RecordHistoryTest, TheActiveWindowsMenuOpensTheColumnChooserUnderTheWindowsName)
{
    server.reply(TKWMethod::MethodGetRecordHistory, FakeReply::ok(WriteListReply(kHistory)));
    OpenHistory("4711");
    ASSERT_TRUE(ActivateNow(*window));
    Q_EMIT window->FTV->popupRequested(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(window->PUM->isVisible());
    EXPECT_EQ(window->PUM->actions(), QList<QAction*>{window->PUMCustomizeColumns});
    EXPECT_EQ(window->PUMCustomizeColumns->text(), "C&ustomize Columns");
    window->PUM->hide();

    // Set up before the trigger, because a modal dialog would keep trigger() from returning until
    // something accepts it.
    WhenReady([] { return VisibleWindow("SVCCUIFrm") != nullptr; },
              [] { VisibleWindow<QDialog>("SVCCUIFrm")->accept(); });
    window->PUMCustomizeColumns->trigger();
    // Unlike the placement key, this path holds no server, database or user.
    EXPECT_EQ(window->CC->UI.Settings.RegKeyPath, "Software\\Tolvaine\\Tutorvale\\RHFrm\\CC");
}

}  // namespace
