// The real page engine behind the Browser tab's view: a page of the sample server loads, and back
// and forward step through the history with the view's command states following.

#include "BrowserViewFactory.h"

#include "FakeServer.h"
#include "SampleBrowser.h"
#include "StavlinTest.h"

#include <QTest>
#include <QWidget>

namespace {

constexpr int kWait = 60'000;  // ms; the engine's first start is slow under Xvfb

class WebEngineSmokeTest : public StavlinTest {};

TEST_F(WebEngineSmokeTest, LoadsAServerPageThenGoesBackAndForward)
{
    FakeServer server;
    ServeSampleBrowser(server);
    // Stops the test with the engine's own reason when it cannot run, instead of letting a later
    // wait time out.
    ASSERT_EQ(PageEngineUnavailableReason(), QString()) << "the test's environment lets the engine run";
    QWidget tab;
    tab.resize(800, 600);
    QString why;
    std::unique_ptr<TBrowserView> view = MakeBrowserView(&tab, why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    bool canGoBack = false;
    bool canGoForward = false;
    int navigations = 0;
    QString failed;
    // The conditional picks the variable to assign to: NavigateBack sets canGoBack, and any other
    // command sets canGoForward.
    view->OnCommandStateChange = [&](TBrowserCommand Command, bool Enabled) {
        (Command == TBrowserCommand::NavigateBack ? canGoBack : canGoForward) = Enabled;
    };
    view->OnBeforeNavigate = [&](const QUrl&) { ++navigations; };
    view->OnFailed = [&](const QString& Why) { failed = Why; };
    view->Widget()->resize(tab.size());
    tab.show();
    const QString welcome = SamplePageAddress(server.port(), QStringLiteral("welcome.html"));
    const QString policies = SamplePageAddress(server.port(), QStringLiteral("policies.html"));
    // Waits for the address but also ends at the first failure, so a broken load is reported at
    // once and not after the full minute.
    const auto at = [&](const QString& Address) {
        return QTest::qWaitFor([&] { return view->LocationURL() == Address || !failed.isEmpty(); }, kWait)
            && failed.isEmpty();
    };

    view->Navigate(QUrl(welcome));
    ASSERT_TRUE(at(welcome)) << failed.toStdString();
    view->Navigate(QUrl(policies));
    ASSERT_TRUE(at(policies)) << failed.toStdString();
    // The command state may follow the address a little later, so it is waited for. Forward must
    // still be off, as no step back has been made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return canGoBack; }, kWait));
    EXPECT_FALSE(canGoForward);

    view->GoBack();
    ASSERT_TRUE(at(welcome)) << failed.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return canGoForward; }, kWait));
    view->GoForward();
    ASSERT_TRUE(at(policies)) << failed.toStdString();

    EXPECT_GE(navigations, 2) << "the tab hears of every navigation";
    // The two Navigate calls must reach the server; a step through the history need not ask it
    // again, so no exact count is expected.
    EXPECT_GE(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().front().path == "/pages/welcome.html");
}

}  // namespace
