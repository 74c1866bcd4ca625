#include "SVTP.h"

#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "AnsiCodePage.h"
#include "SVTKWText.h"
#include "SVTPThread.h"
#include "SVTPUI.h"
#include "WindowHandles.h"

#include "CaseName.h"
#include "FakeServer.h"
#include "FileSizeLimit.h"
#include "HeapInUse.h"
#include "LogCatcher.h"
#include "OpenRecorder.h"
#include "StavlinTest.h"
#include "TlsServer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure

struct RequestEvent {
    enum class Kind { Complete, Failure, Cancelled } kind;
    QString text;
    QStringList headers;
    int code = 0;
    int id = 0;
};

// The header lines a request carried beyond the ones libcurl writes itself, as "Name: Value".
QStringList OwnHeaderLines(const FakeRequest& request)
{
    static const QStringList kTransportHeaders = {"Host", "User-Agent", "Accept", "Content-Length",
                                                  "Authorization"};
    QStringList lines;
    for (const FakeHeaderLine& header : request.headers) {
        if (!kTransportHeaders.contains(header.name, Qt::CaseInsensitive))
            lines.append(header.name + QStringLiteral(": ") + header.value);
    }
    return lines;
}

class SVTPTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        tp = std::make_unique<TSVTP>();
        Connect(*tp, server.port());
        tp->UI.Display = false;
        tp->DatabaseRetryDelay = 10ms;
        tp->FileWaitTime = 50ms;
        Record(*tp);
    }

    void TearDown() override
    {
        tp.reset();
        EXPECT_TRUE(WorkersEnded());
        StavlinTest::TearDown();
    }

    static void Connect(TSVTP& component, std::uint16_t port)
    {
        component.Server.Server = QStringLiteral("127.0.0.1");
        component.Server.Port = port;
        component.Server.DocPort = port;
        component.Server.Method = TKWMethod::MethodGetRecord;
        component.Server.MethodText = QStringLiteral("Get Record");
    }

    void Record(TSVTP& component)
    {
        component.OnComplete = [this](const QString& text, const QStringList& headers, int id) {
            events.append({RequestEvent::Kind::Complete, text, headers, 0, id});
        };
        component.OnFailure = [this](const QString& text, int code, int id) {
            events.append({RequestEvent::Kind::Failure, text, {}, code, id});
        };
        component.OnCancelled = [this](int id) { events.append({RequestEvent::Kind::Cancelled, {}, {}, 0, id}); };
    }

    bool WaitForEvents(qsizetype count = 1)
    {
        return QTest::qWaitFor([&] { return events.size() >= count; }, kWait);
    }

    // Every worker has ended and freed itself; events it could still raise have been raised.
    static bool WorkersEnded()
    {
        return QTest::qWaitFor([] { return TSVTPThread::LiveCount() == 0; }, kWait);
    }

    RequestEvent RunToEvent()
    {
        EXPECT_TRUE(WaitForEvents());
        EXPECT_TRUE(WorkersEnded());
        EXPECT_EQ(events.size(), 1);
        return events.isEmpty() ? RequestEvent{} : events.first();
    }

    RequestEvent FailureOf(const FakeReply& reply)
    {
        server.reply(TKWMethod::MethodGetRecord, reply);
        tp->GetData();
        return RunToEvent();
    }

    FakeServer server;
    std::unique_ptr<TSVTP> tp;
    QList<RequestEvent> events;
};

// --- What a fresh component sends --------------------------------------------------------------

TEST_F(SVTPTest, FreshComponentSendsToItsDefaultPortsWithItsDefaultIdentity)
{
    std::unique_ptr<FakeServer> dataServer;
    std::unique_ptr<FakeServer> docServer;
    try {
        dataServer = std::make_unique<FakeServer>(9479);
        docServer = std::make_unique<FakeServer>(9480);
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "ports 9479 and 9480 are taken on this machine";
    }
    TSVTP fresh;
    fresh.Server.Server = QStringLiteral("127.0.0.1");
    fresh.Server.Method = TKWMethod::MethodGetRecord;
    fresh.UI.Display = false;
    Record(fresh);
    EXPECT_EQ(fresh.Proxy.Port, 1080);

    fresh.GetData();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(fresh.Server.DocServer, u"127.0.0.1");  // sticks for later requests
    const QString upload = writeFile(QStringLiteral("up.txt"), "x");
    fresh.PostFile(upload);
    ASSERT_TRUE(WaitForEvents(2));

    ASSERT_EQ(dataServer->requests().size(), 1);
    const FakeRequest request = dataServer->requests().first();
    EXPECT_EQ(request.verb, "POST");
    EXPECT_EQ(request.path, "/4");
    EXPECT_EQ(request.httpVersion, 11);
    EXPECT_EQ(request.header(u"User-Agent"), u"Stavlin Standard Client");
    EXPECT_EQ(OwnHeaderLines(request), QStringList({"DB: ", "LOID: 0"}));
    ASSERT_EQ(docServer->requests().size(), 1);
    EXPECT_EQ(docServer->requests().first().body, "x");
    for (const RequestEvent& event : events) {
        EXPECT_EQ(event.kind, RequestEvent::Kind::Complete);
        EXPECT_EQ(event.id, -1);
    }
}

// --- Header lines and body ---------------------------------------------------------------------

struct HeaderCase {
    const char* name;
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
    QStringList requestHeaders;
    bool portal;
    bool sentinel;
    bool upload;
    QStringList expected;
};

class SVTPHeaderTest : public SVTPTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(SVTPHeaderTest, HeaderLinesGoInTheirFixedOrder)
{
    const HeaderCase& c = GetParam();
    tp->Server.RequestHeaders = c.requestHeaders;
    tp->Login.DB = QStringLiteral("Main");
    tp->LayoutID = 3;
    tp->Portal = c.portal;
    tp->LocalKey = QStringLiteral("k");
    tp->Company = QStringLiteral("c");
    tp->LocalDB = QStringLiteral("l");
    if (c.sentinel)
        tp->Login.Pwd = kBuiltInWindowsLoginSentinel.toString();
    if (c.upload)
        tp->PostFile(writeFile(QStringLiteral("x.tmp"), "scan"), QStringLiteral("C:\\scans\\Scan 01.tif"));
    else
        tp->GetData();
    RunToEvent();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(OwnHeaderLines(server.requests().first()), c.expected);
}

const HeaderCase kHeaderCases[] = {
    {"Plain", {"CRC: 7", "IDs: 1,2"}, false, false, false, {"CRC: 7", "IDs: 1,2", "DB: Main", "LOID: 3"}},
    {"Portal",
     {"CRC: 7"},
     true,
     false,
     false,
     {"CRC: 7", "DB: Main", "LOID: 3", "LocalKey: k", "Company: c", "LocalDB: l"}},
    {"Sentinel", {}, false, true, false, {"DB: Main", "LOID: 3", "WAuth: 1"}},
    {"PortalSentinelUpload",
     {"CRC: 7"},
     true,
     true,
     true,
     {"CRC: 7", "DB: Main", "LOID: 3", "LocalKey: k", "Company: c", "LocalDB: l", "WAuth: 1",
      "Filename: Scan 01.tif"}},
    // A line break in a value cannot start a header line of its own.
    {"LineBreakInValue", {"Note: a\r\nX-Injected: 1"}, false, false, false, {"Note: aX-Injected: 1", "DB: Main", "LOID: 3"}},
};
INSTANTIATE_TEST_SUITE_P(Order, SVTPHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A window that borrows the main window's connection reaches its server and database as the main
// window would; only a window that keeps its user agent speaks as itself, and neither takes the
// caller's header lines.
TEST_F(SVTPTest, ABorrowedConnectionKeepsTheUserAgentOnlyWhenAskedTo)
{
    tp->UserAgent = QStringLiteral("Main Window");
    tp->Login.DB = QStringLiteral("Main");
    tp->Server.RequestHeaders = {QStringLiteral("CRC: 7")};
    for (const bool keep : {false, true}) {
        TSVTP window;
        window.UserAgent = QStringLiteral("Check-In Window");
        window.Server.Method = TKWMethod::MethodGetRecord;
        window.UI.Display = false;
        Record(window);
        if (keep)
            CopyConnectionKeepingUserAgent(*tp, window);
        else
            CopyConnection(*tp, window);
        window.GetData();
        ASSERT_TRUE(WaitForEvents(events.size() + 1));
    }
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).header(u"User-Agent"), u"Main Window");
    EXPECT_EQ(server.requests().at(1).header(u"User-Agent"), u"Check-In Window");
    for (const FakeRequest& request : server.requests())
        EXPECT_EQ(OwnHeaderLines(request), QStringList({"DB: Main", "LOID: 0"}));
}

TEST_F(SVTPTest, SentinelPasswordStillGoesAsTheBasicAuthenticationPassword)
{
    tp->Login.UN = QStringLiteral("me");
    tp->Login.Pwd = kBuiltInWindowsLoginSentinel.toString();
    tp->Login.BasicAuthentication = true;
    tp->GetData();
    RunToEvent();
    const QByteArray credentials = "me:" + kBuiltInWindowsLoginSentinel.toString().toLatin1();
    EXPECT_EQ(server.requests().first().header(u"Authorization"),
              QStringLiteral("Basic ") + QString::fromLatin1(credentials.toBase64()));
    EXPECT_EQ(server.requests().first().header(u"WAuth"), u"1");
}

TEST_F(SVTPTest, AdministratorsSentinelReplacesTheBuiltInWord)
{
    ASSERT_TRUE(TKWRegSetValueString(platform::RegistryRoot::CurrentUser, kWindowsLoginSentinelKey.toString(),
                                     kWindowsLoginSentinelValue.toString(), QStringLiteral("Sesame")));
    TSVTP configured;
    Connect(configured, server.port());
    configured.UI.Display = false;
    Record(configured);
    configured.Login.Pwd = QStringLiteral("Sesame");
    configured.GetData();
    ASSERT_TRUE(WaitForEvents(1));
    configured.Login.Pwd = kBuiltInWindowsLoginSentinel.toString();
    configured.GetData();
    ASSERT_TRUE(WaitForEvents(2));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].header(u"WAuth"), u"1");
    EXPECT_FALSE(server.requests()[1].header(u"WAuth"));
}

TEST_F(SVTPTest, PostParamsGoAsWindows1252CommaTextWithoutFormTypeOrExpect)
{
    tp->PostParams = {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("Caf\u00e9"), QString()};
    tp->GetData();
    RunToEvent();
    const FakeRequest request = server.requests().first();
    EXPECT_EQ(request.body, "a,\"b c\",Caf\xe9,");
    EXPECT_FALSE(request.header(u"Content-Type"));
    EXPECT_FALSE(request.header(u"Expect"));
}

TEST_F(SVTPTest, CallerChangingItsListsAfterTheCallDoesNotChangeTheRequest)
{
    const FakeGate gate;
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok().heldUntil(gate));
    tp->PostParams = {QStringLiteral("1")};
    tp->Server.RequestHeaders = {QStringLiteral("CRC: 1")};
    tp->GetData();
    tp->PostParams = {QStringLiteral("2")};
    tp->Server.RequestHeaders = {QStringLiteral("CRC: 2")};
    gate.open();
    RunToEvent();
    EXPECT_EQ(server.requests().first().postParams(), QStringList{"1"});
    EXPECT_EQ(server.requests().first().header(u"CRC"), u"1");
}

// --- One request at a time, and its one event ---------------------------------------------------

TEST_F(SVTPTest, SecondRequestSilencesTheFirstAndOnlyTheSecondRaisesAnEvent)
{
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("first").stalledAfter(0));
    server.reply(TKWMethod::MethodGetDocument, FakeReply::ok("second"));
    tp->ID = 1;
    tp->GetData();
    ASSERT_TRUE(server.waitForRequests(1));
    tp->Server.Method = TKWMethod::MethodGetDocument;
    tp->ID = 2;
    tp->GetData();
    ASSERT_TRUE(WaitForEvents());
    ASSERT_TRUE(WorkersEnded());
    QTest::qWait(0);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].text, u"second");
    EXPECT_EQ(events[0].id, 2);
}

TEST_F(SVTPTest, AbortGivesNoEventAndLeavesTheActiveText)
{
    QLabel label;
    tp->UI.Parent.StatusLabel = &label;
    tp->UI.Parent.ActiveMsg = QStringLiteral("Waiting on Reply...");
    tp->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("never").stalledAfter(0));
    tp->GetData();
    ASSERT_TRUE(server.waitForRequests(1));
    tp->Abort();
    ASSERT_TRUE(WorkersEnded());
    QTest::qWait(0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(label.text(), u"Waiting on Reply...");
}

TEST_F(SVTPTest, StatusOutputsChangeWithoutATransferWindow)
{
    QWidget bar;
    auto* panel = new QLabel(&bar);
    auto* label = new QLabel(&bar);
    auto* progress = new QProgressBar(&bar);
    progress->setRange(0, 7);
    progress->setValue(5);
    tp->UI.Parent = {label, panel, QStringLiteral("Busy"), QStringLiteral("Idle..."), progress, -1, -1};
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("body"));
    tp->GetData();
    EXPECT_EQ(panel->text(), u"Busy");
    EXPECT_EQ(label->text(), u"Busy");
    EXPECT_EQ(label->toolTip(), u"Idle...");
    EXPECT_EQ(progress->maximum(), 100);
    RunToEvent();
    EXPECT_EQ(panel->text(), u"Idle...");
    EXPECT_EQ(label->text(), u"Idle...");
    EXPECT_EQ(progress->value(), 100);
    EXPECT_EQ(tp->TransferWindow(), nullptr);
}

TEST_F(SVTPTest, HandlerReadsAReplyHeaderByName)
{
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("body").header("Filename", "Scan 01.tif"));
    tp->GetData();
    const RequestEvent event = RunToEvent();
    EXPECT_TRUE(event.headers.contains(u"Filename:Scan 01.tif"));
    EXPECT_EQ(ResponseHeaderValue(event.headers, u"filename"), u"Scan 01.tif");
    EXPECT_EQ(event.text, u"body");
}

TEST_F(SVTPTest, HandlerStartsTheNextRequestFromInsideOnComplete)
{
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("1"));
    server.reply(TKWMethod::MethodGetDocument, FakeReply::ok("2"));
    QStringList replies;
    tp->OnComplete = [&](const QString& text, const QStringList&, int) {
        replies.append(text);
        if (replies.size() == 1) {
            tp->Server.Method = TKWMethod::MethodGetDocument;
            tp->GetData();
        }
    };
    tp->GetData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return replies.size() == 2; }, kWait));
    EXPECT_EQ(replies, QStringList({"1", "2"}));
}

TEST_F(SVTPTest, OnCompleteMessageIsPostedToTheNamedWindow)
{
    struct Receiver : QObject {
        QList<quint32> messages;
        void customEvent(QEvent* event) override
        {
            if (event->type() == platform::WindowMessageEvent::eventType())
                messages.append(static_cast<platform::WindowMessageEvent*>(event)->message());
        }
    } receiver;
    tp->UI.Parent.OnCompleteMsg = 1234;
    tp->UI.Parent.OnCompleteMsgHwnd = platform::handleOf(&receiver);
    tp->GetData();
    RunToEvent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.messages.isEmpty(); }, kWait));
    EXPECT_EQ(receiver.messages, QList<quint32>{1234});
}

// --- Failures ------------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
    const char* statusLine;
    int code;
    QString text;
};

class SVTPFailureTest : public SVTPTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SVTPFailureTest, ReplyFailsWithItsText)
{
    const FailureCase& c = GetParam();
    const RequestEvent event = FailureOf(FakeReply::status(c.statusLine).body("server detail"));
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(event.text, c.text);
    EXPECT_EQ(event.code, c.code);
}

const FailureCase kFailureCases[] = {
    {"Http10", "HTTP/1.0 200 OK", 200, "HTTP/1.0 200 OK"},
    {"OtherReasonOf200", "HTTP/1.1 200 Fine", 200, "Fine"},
    {"NoContent", "HTTP/1.1 204 No Content", 204, "HTTP/1.1 204 No Content"},
    {"InvalidDB", "HTTP/1.1 499 Invalid DB", 499, kSVTPErrorInvalidDB.toString()},
    {"AccessDenied", "HTTP/1.1 499 Access Denied", 499, kSVTPErrorAccessDenied.toString()},
    {"Other499", "HTTP/1.1 499 Record Locked", 499, "The server has reported an error - 'Record Locked'"},
    {"DatabaseUnavailable", "HTTP/1.1 497 Unavailable", 497,
     "The Database Server is currently unavailable.  Please contact your Administrator or Customer Support."},
    {"NotFound", "HTTP/1.1 404 Not Found", 404,
     "The local system or socket has reported an error - 'HTTP/1.1 404 Not Found'"},
};
INSTANTIATE_TEST_SUITE_P(StatusLines, SVTPFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SVTPTest, RefusedConnectionFailsWithoutAStatusCode)
{
    std::uint16_t closedPort = 0;
    {
        FakeServer gone;
        closedPort = gone.port();
    }
    tp->Server.Port = closedPort;
    tp->GetData();
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.text, kSVTPErrorConnectionRefused);
    EXPECT_EQ(event.code, -1);
}

TEST_F(SVTPTest, SecureRequestToAPlainServerFailsAsAnSSLConnectionError)
{
    tp->Server.SSL = true;
    tp->GetData();
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.text, u"The local system or socket has reported an error - 'Error connecting with SSL.'");
    EXPECT_EQ(event.code, -1);
}

TEST_F(SVTPTest, DroppedConnectionIsALocalError)
{
    const RequestEvent event = FailureOf(FakeReply::drop());
    EXPECT_TRUE(event.text.startsWith(u"The local system or socket has reported an error - '")) << event.text.toStdString();
    EXPECT_EQ(event.code, -1);
}

TEST_F(SVTPTest, EmptyReplyCompletesWithEmptyText)
{
    const RequestEvent event = FailureOf(FakeReply::ok());
    EXPECT_EQ(event.kind, RequestEvent::Kind::Complete);
    EXPECT_TRUE(event.text.isEmpty());
}

TEST_F(SVTPTest, DatabaseRetrySendsAgainUntilTheDatabaseAnswers)
{
    server.replyOnce(TKWMethod::MethodGetRecord, FakeReply::status("HTTP/1.1 497 Unavailable"));
    server.replyOnce(TKWMethod::MethodGetRecord, FakeReply::status("HTTP/1.1 497 Unavailable"));
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("at last"));
    tp->DatabaseRetry = true;
    tp->PostParams = {QStringLiteral("7")};
    tp->GetData();
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.text, u"at last");
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().last().postParams(), QStringList{"7"});
}

// A worker that can no longer deliver its result must not go on asking.
TEST_F(SVTPTest, AbortAndDestructionEndTheWaitBetweenDatabaseRetries)
{
    server.reply(TKWMethod::MethodGetRecord, FakeReply::status("HTTP/1.1 497 Unavailable"));
    tp->DatabaseRetry = true;
    tp->DatabaseRetryDelay = 1h;
    tp->GetData();
    ASSERT_TRUE(server.waitForRequests(1));
    tp->Abort();
    ASSERT_TRUE(WorkersEnded());

    tp->GetData();
    ASSERT_TRUE(server.waitForRequests(2));
    tp.reset();
    ASSERT_TRUE(WorkersEnded());
    QTest::qWait(0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(SVTPTest, DestroyingTheComponentDuringATransferRaisesNothing)
{
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok(QByteArray(1 << 20, 'x')).stalledAfter(100'000));
    tp->UI.Display = true;
    tp->GetData();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const TSVTPUIFrm* window = tp->TransferWindow();
            const auto* done = window ? window->findChild<QLabel*>(QStringLiteral("BytesCompletedLbl")) : nullptr;
            return done && done->text() == u"100,000";
        },
        kWait));
    tp.reset();
    ASSERT_TRUE(WorkersEnded());
    QTest::qWait(0);
    EXPECT_TRUE(events.isEmpty());
}

// A program whose event loop has ended still lets a request it broke off end, and frees its
// worker; one that cannot end in time is reported, not waited for.
TEST_F(SVTPTest, TheLastWorkersAreLetEndAndFreedAfterTheEventLoop)
{
    const FakeGate gate;
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok().heldUntil(gate));
    tp->GetData();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(TSVTPThread::LetLastWorkersEnd(50ms));

    tp.reset();
    EXPECT_EQ(TSVTPThread::LiveCount(), 1);
    EXPECT_TRUE(TSVTPThread::LetLastWorkersEnd(std::chrono::milliseconds(kWait)));
    EXPECT_EQ(TSVTPThread::LiveCount(), 0);
    EXPECT_TRUE(events.isEmpty());
}

// --- Bounds on time and size ---------------------------------------------------------------------

// A server that stops sending is given up after the stall time (1 s here, two minutes by
// default), whether it stopped in the middle of the body or never began to answer. libcurl
// averages the speed over its last five seconds, so bytes that came before the stall count for
// that long.
struct StallCase {
    const char* name;
    friend void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }
    FakeReply reply;
};

class SVTPStallTest : public SVTPTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(SVTPStallTest, FailsAsALostConnectionAfterTheStallTime)
{
    tp->StallTime = 1s;
    const RequestEvent event = FailureOf(GetParam().reply);
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(event.text, SVTPStalledText(1s));
}

const StallCase kStalls[] = {
    {"StopsInTheMiddleOfTheBody", FakeReply::ok(QByteArray(100'000, 'x')).stalledAfter(50'000)},
    {"AnswersTooLate", FakeReply::ok("late").delay(30s)},
};
INSTANTIATE_TEST_SUITE_P(Servers, SVTPStallTest, ::testing::ValuesIn(kStalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a transfer that stands still is cut short: one that keeps moving, however slowly, may take
// longer than the stall time. (libcurl samples the speed once a second, so the stall time here is
// two of its samples.)
TEST_F(SVTPTest, ASlowReplyThatKeepsMovingCompletes)
{
    tp->StallTime = 2s;
    const RequestEvent event = FailureOf(FakeReply::ok("a slow line").paced(1, 250ms));
    EXPECT_EQ(event.kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(event.text, u"a slow line");
}

// A data request keeps its reply in memory: more than the reply limit fails the request instead
// of taking the memory (a reply without end once took all of it and ended the program).
struct TooLargeCase {
    const char* name;
    friend void PrintTo(const TooLargeCase& c, std::ostream* os) { *os << c.name; }
    FakeReply reply;
};

class SVTPTooLargeTest : public SVTPTest, public ::testing::WithParamInterface<TooLargeCase> {};

TEST_P(SVTPTooLargeTest, FailsAsTooLarge)
{
    tp->ReplyLimit = 1 << 20;
    const RequestEvent event = FailureOf(GetParam().reply);
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(event.text, u"The reply is too large: the server sent more than 1 MB, the most a request takes.  "
                          u"Please narrow the request (search with more criteria) and try again.");
}

const TooLargeCase kTooLarge[] = {
    {"EndlessChunks", FakeReply::ok(QByteArray(64 * 1024, 'x')).endlessChunks()},
    {"OneByteOver", FakeReply::ok(QByteArray((1 << 20) + 1, 'x'))},
    // Announced larger than the limit, it fails before the body is waited for (this one never
    // comes, and the stall time is the default two minutes).
    {"DeclaredLength", FakeReply::ok("x").header("Content-Length", QString::number(1 << 21)).stalledAfter(0)},
    {"DeclaredLengthPastAnyNumber",
     FakeReply::ok("x").header("Content-Length", QStringLiteral("99999999999999999999999")).stalledAfter(0)},
};
INSTANTIATE_TEST_SUITE_P(Replies, SVTPTooLargeTest, ::testing::ValuesIn(kTooLarge),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SVTPTest, AReplyOfExactlyTheLimitCompletes)
{
    tp->ReplyLimit = 1 << 20;
    const RequestEvent event = FailureOf(FakeReply::ok(QByteArray(1 << 20, 'x')));
    EXPECT_EQ(event.kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(event.text.size(), 1 << 20);
}

// A reply kept in memory costs at most its text, twice its size: its bytes are not held beside a
// copy of them as text, nor in room grown far past them.
TEST_F(SVTPTest, AReplyOfDeclaredLengthTakesNoMoreMemoryThanItsText)
{
    constexpr qsizetype kSize = 64 * 1024 * 1024;
    QByteArray body(kSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < kSize; ++i)
        body[i] = char(i % 256);
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok(body));
    HeapPeak heap;
    tp->GetData();
    const RequestEvent event = RunToEvent();
    const qint64 growth = heap.growth();

    ASSERT_EQ(event.kind, RequestEvent::Kind::Complete);
    EXPECT_LE(growth, 2 * kSize + kSize / 8);
    EXPECT_TRUE(event.text == platform::FromAnsi(body));
}

// A reply without end is let go when it reaches the bound, not first decoded as text.
TEST_F(SVTPTest, AnEndlessReplyTakesNoMoreMemoryThanTheTextOfTheBound)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "The sanitizer's realloc copies: a growing reply holds its old and new room at once.";
#endif
    constexpr qsizetype kLimit = 64 * 1024 * 1024;
    tp->ReplyLimit = kLimit;
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok(QByteArray(64 * 1024, 'x')).endlessChunks());
    HeapPeak heap;
    tp->GetData();
    const RequestEvent event = RunToEvent();
    const qint64 growth = heap.growth();

    EXPECT_TRUE(event.text.startsWith(u"The reply is too large")) << event.text.toStdString();
    EXPECT_LE(growth, 2 * kLimit + kLimit / 8);
}

// A length that is not a number is a malformed reply, not a large one.
TEST_F(SVTPTest, ALengthThatIsNoNumberFailsAsAMalformedReply)
{
    tp->ReplyLimit = 1 << 20;
    const RequestEvent event = FailureOf(FakeReply::ok("x").header("Content-Length", QStringLiteral("twelve")));
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_FALSE(event.text.contains(u"too large")) << event.text.toStdString();
}

// --- Downloads -------------------------------------------------------------------------------

class SVTPDownloadTest : public SVTPTest {
protected:
    void SetUp() override
    {
        SVTPTest::SetUp();
        target = writeFile(QStringLiteral("out/a.pdf"), "old copy");
        tp->SaveAs.Filename = target;
    }

    // Files left in the download's folder.
    QStringList Folder() const { return QDir(filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden); }

    QString target;
};

TEST_F(SVTPDownloadTest, WholeDownloadReplacesTheTargetAndIsOpened)
{
    OpenRecorder desktop;
    tp->SaveAs.ExecuteOnComplete = true;
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("%PDF new"));
    tp->GetFile();
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.kind, RequestEvent::Kind::Complete);
    EXPECT_TRUE(event.text.isEmpty());
    EXPECT_EQ(readFile(target), "%PDF new");
    EXPECT_EQ(Folder(), QStringList{"a.pdf"});
    EXPECT_EQ(desktop.opened, QStringList{target});
}

// A download goes to the disk, not to memory: the reply limit does not bound it.
TEST_F(SVTPDownloadTest, ADownloadLargerThanTheReplyLimitCompletes)
{
    tp->ReplyLimit = 1024;
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok(QByteArray(100'000, 'd')));
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(readFile(target), QByteArray(100'000, 'd'));
}

// A downloaded file is the user's like any other: a new one gets the mode the user's new files
// get, one it replaces keeps that file's mode; never the temporary file's owner-only mode.
TEST_F(SVTPDownloadTest, ADownloadedFileTakesTheModeOfTheUsersFiles)
{
    const mode_t mask = ::umask(022);
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("%PDF new"));
    tp->SaveAs.Filename = filePath(QStringLiteral("out/new.pdf"));
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(QFile::permissions(tp->SaveAs.Filename),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    events.clear();
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                  | QFileDevice::WriteUser | QFileDevice::ReadGroup
                                                  | QFileDevice::WriteGroup));
    tp->SaveAs.Filename = target;
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_TRUE(QFile::permissions(target) & QFileDevice::WriteGroup);
    EXPECT_FALSE(QFile::permissions(target) & QFileDevice::ReadOther);
    ::umask(mask);
}

TEST_F(SVTPDownloadTest, DownloadWithoutContentLengthCompletesButIsNeitherRenamedNorOpened)
{
    OpenRecorder desktop;
    tp->SaveAs.ExecuteOnComplete = true;
    tp->SaveAs.RenameFromResponseHeader = QStringLiteral("Filename");
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("%PDF new").header("Filename", "b.pdf").withoutContentLength());
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(readFile(target), "%PDF new");
    EXPECT_EQ(Folder(), QStringList{"a.pdf"});
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(SVTPDownloadTest, ProgramFileIsOpenedOnlyAfterTheUsersYes)
{
    OpenRecorder desktop;
    tp->SaveAs.Filename = filePath(QStringLiteral("out/setup.sh"));
    tp->SaveAs.ExecuteOnComplete = true;
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("#!/bin/sh\necho hi\n"));
    dialogs.answer(platform::Answer::No);
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

struct RenameCase {
    const char* name;
    friend void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }
    const char* header;
    const char* result;  // the file that holds the download, in the download's folder
};

class SVTPRenameTest : public SVTPDownloadTest, public ::testing::WithParamInterface<RenameCase> {};

// The name comes from the server: only its last part is used, and nothing outside the folder is
// ever touched.
TEST_P(SVTPRenameTest, ReplyHeaderNamesTheDownloadedFile)
{
    const RenameCase& c = GetParam();
    tp->SaveAs.RenameFromResponseHeader = QStringLiteral("Filename");
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("new").header("Filename", c.header));
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(readFile(filePath(QStringLiteral("out/") + c.result)), "new");
    EXPECT_FALSE(QFile::exists(filePath(QStringLiteral("up.pdf"))));
}

const RenameCase kRenameCases[] = {
    {"PlainName", "b.pdf", "b.pdf"},
    {"ParentPath", "../up.pdf", "up.pdf"},
    {"WindowsPath", "..\\..\\up.pdf", "up.pdf"},
    {"Empty", "", "a.pdf"},
    {"Dot", ".", "a.pdf"},
    {"DotDot", "..", "a.pdf"},
};
INSTANTIATE_TEST_SUITE_P(Names, SVTPRenameTest, ::testing::ValuesIn(kRenameCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadDownloadCase {
    const char* name;
    friend void PrintTo(const BadDownloadCase& c, std::ostream* os) { *os << c.name; }
    FakeReply reply;
    QString text;  // the start of the failure text
};

class SVTPBadDownloadTest : public SVTPDownloadTest, public ::testing::WithParamInterface<BadDownloadCase> {};

// Whatever goes wrong, the file that was there before stays as it was, and with DeleteOnError no
// partial copy is left behind.
TEST_P(SVTPBadDownloadTest, FailedDownloadKeepsThePreviousFile)
{
    const BadDownloadCase& c = GetParam();
    server.reply(TKWMethod::MethodGetRecord, c.reply);
    tp->GetFile();
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_TRUE(event.text.startsWith(c.text)) << event.text.toStdString();
    EXPECT_EQ(readFile(target), "old copy");
    EXPECT_EQ(Folder(), QStringList{"a.pdf"});
}

const BadDownloadCase kBadDownloadCases[] = {
    {"ZeroBytes", FakeReply::ok(),
     "The specified file could not be downloaded because the server did not respond with a valid resource"},
    {"Truncated", FakeReply::ok(QByteArray(5000, 'x')).truncatedTo(1000),
     "The local system or socket has reported an error - '"},
    {"Http10", FakeReply::status("HTTP/1.0 200 OK").body("new"), "HTTP/1.0 200 OK"},
    {"InvalidDB", FakeReply::status("HTTP/1.1 499 Invalid DB").body("new"), kSVTPErrorInvalidDB.toString()},
};
INSTANTIATE_TEST_SUITE_P(Replies, SVTPBadDownloadTest, ::testing::ValuesIn(kBadDownloadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A full disk (a file-size limit stands in for it) refuses the bytes in the middle of the reply,
// or only the last ones, which wait in the file's buffer until the reply has ended: either way
// the user learns that the file could not be written, not that the server sent nothing.
TEST_F(SVTPDownloadTest, ADiskThatRefusesTheBytesSaysTheFileCouldNotBeWritten)
{
    const struct {
        const char* name;
        qsizetype bytes;
    } kReplies[] = {{"last bytes", 10'000}, {"middle", 2'000'000}};
    const QString expected = "The download could not be written to '" + target
                             + "': File too large.  Any earlier file of that name is kept as it was.";
    for (const auto& c : kReplies) {
        SCOPED_TRACE(c.name);
        events.clear();
        server.reply(TKWMethod::MethodGetRecord, FakeReply::ok(QByteArray(c.bytes, 'x')));
        RequestEvent event{};
        {
            const FileSizeLimit full(4096);
            tp->GetFile();
            event = RunToEvent();
        }
        EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
        EXPECT_EQ(event.text, expected);
        EXPECT_EQ(readFile(target), "old copy");
        EXPECT_EQ(Folder(), QStringList{"a.pdf"});
    }
}

TEST_F(SVTPDownloadTest, PartialCopyStaysWhenDeleteOnErrorIsOff)
{
    tp->SaveAs.DeleteOnError = false;
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok(QByteArray(5000, 'x')).truncatedTo(1000));
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(readFile(target), "old copy");
    EXPECT_EQ(Folder().size(), 2);
}

TEST_F(SVTPDownloadTest, MissingFoldersAreCreatedAndDoubledSeparatorsCollapse)
{
    tp->SaveAs.Filename = files().path() + QStringLiteral("//new//deep//b.pdf");
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("content"));
    tp->GetFile();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(readFile(filePath(QStringLiteral("new/deep/b.pdf"))), "content");
}

TEST_F(SVTPDownloadTest, FolderThatCannotBeCreatedFailsTheRequest)
{
    writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    tp->SaveAs.Filename = filePath(QStringLiteral("blocker/sub/b.pdf"));
    tp->GetFile();
    const RequestEvent event = RunToEvent();
    const QString expected = QStringLiteral("Failed to recursively create folder path '") + filePath("blocker/sub") + "':  ";
    EXPECT_TRUE(event.text.startsWith(expected)) << event.text.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

// --- Uploads -------------------------------------------------------------------------------------

TEST_F(SVTPTest, UploadSendsTheFileUnderItsUploadName)
{
    const QByteArray bytes = QByteArray("scan\0data", 9).repeated(1000);
    const QString file = writeFile(QStringLiteral("x.tmp"), bytes);
    tp->PostFile(file, QStringLiteral("Scan 01.tif"));
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    const FakeRequest request = server.requests().first();
    EXPECT_EQ(request.header(u"Filename"), u"Scan 01.tif");
    EXPECT_EQ(request.body, bytes);
    EXPECT_TRUE(QFile::exists(file));
}

// The progress bar is kept up to date by the main thread whenever it gets to it: the upload goes on
// while the main thread is busy, and the bar shows the whole file once it is done.
TEST_F(SVTPTest, UploadWithProgressDoesNotWaitForTheMainThread)
{
    QProgressBar progress;
    tp->UI.Parent.PB = &progress;
    std::mutex arrivedMutex;
    std::condition_variable arrivedChanged;
    bool arrived = false;
    server.onRequest([&](const FakeRequest&) {
        std::lock_guard lock(arrivedMutex);
        arrived = true;
        arrivedChanged.notify_all();
    });
    const QByteArray bytes(4 * 1024 * 1024, 's');
    tp->PostFile(writeFile(QStringLiteral("scan.tif"), bytes));
    {
        // No event of the main thread runs meanwhile.
        std::unique_lock lock(arrivedMutex);
        arrivedChanged.wait_for(lock, std::chrono::milliseconds(kWait), [&] { return arrived; });
        EXPECT_TRUE(arrived);
    }
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(server.requests().first().body.size(), bytes.size());
    EXPECT_EQ(progress.value(), 100);
}

TEST_F(SVTPTest, EmptyUploadIsRefusedBeforeAnythingIsSent)
{
    OpenRecorder desktop;
    const QString file = writeFile(QStringLiteral("empty.tif"), {});
    tp->PostFile(file);
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.text, QStringLiteral("The specified file '") + file + QStringLiteral("' is empty.  Please verify the file."));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(desktop.opened, QStringList{files().path()});
}

TEST_F(SVTPTest, UploadThatCannotBeOpenedFailsAtOnceWithTheSystemsReason)
{
    tp->PostFile(filePath(QStringLiteral("gone.tif")));
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.text, QStringLiteral("The local system or socket has reported an error - 'No such file or directory'"));
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// A file swapped for a pipe, a link or another file after the caller checked it is refused at
// once and nothing is sent: a pipe with no writer held the upload (and the import behind it) for
// good.
struct SwappedUploadCase {
    const char* name;
    friend void PrintTo(const SwappedUploadCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(const QString& path, const QString& elsewhere)> swapIn;
    QString reason;
};

class SVTPSwappedUploadTest : public SVTPTest, public ::testing::WithParamInterface<SwappedUploadCase> {};

TEST_P(SVTPSwappedUploadTest, IsNotSent)
{
    const QString file = writeFile(QStringLiteral("watched/scan.tif"), "scan");
    const QString elsewhere = writeFile(QStringLiteral("private.txt"), "not for the server");
    struct stat checked {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &checked), 0);
    ASSERT_TRUE(QFile::remove(file));
    GetParam().swapIn(file, elsewhere);
    tp->UploadIdentity = {quint64(checked.st_dev), quint64(checked.st_ino)};
    tp->PostFile(file);
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.text, QStringLiteral("The local system or socket has reported an error - '") + GetParam().reason + u'\'');
    EXPECT_TRUE(server.requests().isEmpty());
}

const SwappedUploadCase kSwappedUploads[] = {
    {"Pipe", [](const QString& path, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
     QStringLiteral("It is not a regular file")},
    {"Link", [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, path)); },
     QStringLiteral("It is a link, and links are not followed")},
    {"AnotherFile", [](const QString& path, const QString& elsewhere) { ASSERT_TRUE(QFile::rename(elsewhere, path)); },
     QStringLiteral("It is no longer the file that was checked")},
};
INSTANTIATE_TEST_SUITE_P(Swaps, SVTPSwappedUploadTest, ::testing::ValuesIn(kSwappedUploads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SVTPTest, UploadOfAPipeNobodyCheckedFailsAtOnce)
{
    const QString pipe = filePath(QStringLiteral("scan.tif"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    tp->PostFile(pipe);
    EXPECT_EQ(RunToEvent().text, QStringLiteral("The local system or socket has reported an error - 'It is not a regular file'"));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A file the user chose is reached through a link as any program would reach it: only a file
// checked earlier must still be the very file checked.
TEST_F(SVTPTest, UploadOfAFileTheUserChoseThroughALinkSendsTheFileLinkedTo)
{
    const QString file = writeFile(QStringLiteral("scans/scan.tif"), "scan");
    const QString link = filePath(QStringLiteral("scan-link.tif"));
    ASSERT_TRUE(QFile::link(file, link));
    tp->PostFile(link);
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].body.contains("scan"));
}

// A second program holding the file open for writing makes it in use: the user is asked to close
// it, and the upload goes up once the writer has let go within the wait, or fails.
class UploadInUseTest : public SVTPTest {
protected:
    void SetUp() override
    {
        SVTPTest::SetUp();
        file = writeFile(QStringLiteral("scan.tif"), "scan");
        writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$1\"; echo open; exec sleep 60"),
                                            QStringLiteral("sh"), file});
        ASSERT_TRUE(writer.waitForReadyRead(kWait));
    }
    void TearDown() override
    {
        writer.kill();
        writer.waitForFinished(kWait);
        SVTPTest::TearDown();
    }
    QString file;
    QProcess writer;
};

TEST_F(UploadInUseTest, IsWaitedForWhileAnotherProgramWritesItThenFails)
{
    tp->PostFile(file);
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(event.text,
              "The file is still in use by another program and was not uploaded.  Close it and try again.");
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith(u"The file is currently in use"));
    EXPECT_TRUE(server.requests().isEmpty());
}

// Nobody reads a box in an unattended request (the import service's): it fails at once, however
// long the file wait, and the caller tries the file again at its own pace.
TEST_F(UploadInUseTest, FailsAtOnceWithoutABoxWhenUnattended)
{
    tp->Unattended = true;
    tp->FileWaitTime = 1h;
    tp->PostFile(file);
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(event.text,
              "The file is still in use by another program and was not uploaded.  Close it and try again.");
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UploadInUseTest, GoesUpOnceTheWriterClosedItWithinTheWait)
{
    tp->FileWaitTime = 10s;
    tp->PostFile(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messageTexts().isEmpty(); }, kWait));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(kWait));
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().body, "scan");
}

struct DeleteCase {
    const char* name;
    friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
    const char* statusLine;
    bool deleted;
};

class SVTPDeleteTest : public SVTPTest, public ::testing::WithParamInterface<DeleteCase> {};

// The local copy goes only when the server took the upload.
TEST_P(SVTPDeleteTest, DeleteAfterUploadOnlyAfterSuccess)
{
    const DeleteCase& c = GetParam();
    const QString file = writeFile(QStringLiteral("x.tmp"), "bytes");
    const QString other = writeFile(QStringLiteral("original.tif"), "original");
    server.reply(TKWMethod::MethodGetRecord, FakeReply::status(c.statusLine));
    tp->DeleteAfterUpload = true;
    tp->DeleteFilename = other;
    tp->PostFile(file);
    RunToEvent();
    EXPECT_EQ(!QFile::exists(other), c.deleted);
    EXPECT_TRUE(QFile::exists(file));
}

const DeleteCase kDeleteCases[] = {
    {"Accepted", "HTTP/1.1 200 OK", true},
    {"Http10", "HTTP/1.0 200 OK", false},
    {"OtherReason", "HTTP/1.1 200 Stored Elsewhere", false},
    {"Refused", "HTTP/1.1 499 Access Denied", false},
};
INSTANTIATE_TEST_SUITE_P(Replies, SVTPDeleteTest, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SVTPTest, UndeletableUploadedFileIsReportedAndTheUploadStillSucceeds)
{
    const QString file = writeFile(QStringLiteral("kept/x.tmp"), "bytes");
    const QString folder = QFileInfo(file).absolutePath();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    tp->DeleteAfterUpload = true;
    tp->PostFile(file);
    const RequestEvent event = RunToEvent();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFile::exists(file))
        GTEST_SKIP() << "running with rights that delete any file";
    EXPECT_EQ(event.kind, RequestEvent::Kind::Complete);
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_EQ(dialogs.messageTexts().first(),
              u'\'' + file
                  + QStringLiteral("' has been marked for deletion.  However, the file is either currently in use or "
                                   "is read-only and cannot be deleted.  After closing this message, attempts to "
                                   "delete the file will continue for the next 10 seconds.  Please close the file or "
                                   "remove the read-only attribute within the allotted time to allow deletion."));
}

// An unattended request shows no box and waits for nobody, however long the file wait: an uploaded
// file that cannot be deleted is tried once and left to the caller, which learns why it stayed; an
// empty upload opens no folder.
TEST_F(SVTPTest, AnUnattendedUploadShowsNothingAndWaitsForNobody)
{
    OpenRecorder desktop;
    tp->Unattended = true;
    tp->FileWaitTime = 1h;
    tp->DeleteAfterUpload = true;
    // A file nobody may delete, root included.
    tp->DeleteFilename = QStringLiteral("/proc/version");
    tp->PostFile(writeFile(QStringLiteral("x.tmp"), "bytes"));
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
    EXPECT_FALSE(tp->DeleteFailure.isEmpty());

    events.clear();
    tp->DeleteFilename.clear();
    tp->PostFile(writeFile(QStringLiteral("empty.tif"), {}));
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Failure);
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// The tries go on ten times a second before the warning and after it; the log keeps the first
// failure and the last, with the count between.
TEST_F(SVTPTest, UndeletableUploadedFileIsLoggedAtItsFirstAndLastFailureOnly)
{
    // A file nobody may delete, root included.
    const QString undeletable = QStringLiteral("/proc/version");
    ASSERT_TRUE(QFile::exists(undeletable));
    tp->DeleteAfterUpload = true;
    tp->DeleteFilename = undeletable;
    tp->FileWaitTime = 500ms;
    {
        LogCatcher files("stavlin.files");
        tp->PostFile(writeFile(QStringLiteral("x.tmp"), "bytes"));
        EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);
        EXPECT_EQ(files.texts().filter(undeletable).join(u'\n').toStdString(), "") << "a line for each try";
    }
    events.clear();
    LogCatcher log("stavlin.request");
    tp->PostFile(writeFile(QStringLiteral("y.tmp"), "bytes"));

    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Complete);

    const QStringList lines = log.texts().filter(undeletable);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.at(0).contains(u"Cannot delete the uploaded file yet")) << lines.at(0).toStdString();
    const QRegularExpressionMatch last =
        QRegularExpression(QStringLiteral("could not be deleted in (\\d+) tries")).match(lines.at(1));
    ASSERT_TRUE(last.hasMatch()) << lines.at(1).toStdString();
    EXPECT_GT(last.captured(1).toInt(), 4);
}

// A caller that must never send the file again learns, as the upload's event comes, that the file
// stayed and why; an upload whose file went leaves nothing to learn.
TEST_F(SVTPTest, TheCallerLearnsWhyTheFileToDeleteAfterTheUploadStayed)
{
    QStringList seen;
    tp->OnComplete = [&](const QString&, const QStringList&, int) { seen.append(tp->DeleteFailure); };
    tp->DeleteAfterUpload = true;
    // A file nobody may delete, root included.
    tp->DeleteFilename = QStringLiteral("/proc/version");
    tp->PostFile(writeFile(QStringLiteral("x.tmp"), "bytes"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, kWait));
    tp->DeleteFilename.clear();
    const QString deletable = writeFile(QStringLiteral("y.tmp"), "bytes");
    tp->PostFile(deletable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, kWait));

    EXPECT_FALSE(seen[0].isEmpty());
    EXPECT_EQ(seen[1], QString());
    EXPECT_FALSE(QFile::exists(deletable));
}

// --- Kept connections -------------------------------------------------------------------------

// Requests in a row, of every kind and from any component, reach the server over one connection:
// one TCP connection and, over HTTPS, one handshake for a whole run of them.
TEST_F(SVTPTest, RequestsInARowTravelOverOneKeptConnection)
{
    server.setDefaultReply(FakeReply::ok("reply"));
    TSVTP other;
    Connect(other, server.port());
    other.UI.Display = false;
    Record(other);
    tp->SaveAs.Filename = filePath(QStringLiteral("down.txt"));
    const QString upload = writeFile(QStringLiteral("up.txt"), "x");
    const std::function<void()> requests[] = {[&] { tp->GetData(); }, [&] { tp->PostFile(upload); },
                                              [&] { tp->GetFile(); }, [&] { other.GetData(); }};
    for (const auto& request : requests) {
        request();
        ASSERT_TRUE(WaitForEvents(events.size() + 1));
    }
    for (const RequestEvent& event : events)
        EXPECT_EQ(event.kind, RequestEvent::Kind::Complete) << event.text.toStdString();
    ASSERT_EQ(server.requests().size(), 4);
    for (const FakeRequest& request : server.requests())
        EXPECT_EQ(request.connection, 1);
}

// A reply whose headers open with a folded line (the continuation of no header) comes after a
// reply that filled libcurl's header store, on a kept connection: nothing the reply before it left
// there may be touched, on the next request or on a request's own retry. The sanitizer lane sees
// the fault this guards against.
struct FoldedAfterCase {
    const char* name;
    friend void PrintTo(const FoldedAfterCase& c, std::ostream* os) { *os << c.name; }
    bool retried;  // the earlier reply is the database's refusal of the same request
};

class SVTPFoldedReplyTest : public SVTPTest, public ::testing::WithParamInterface<FoldedAfterCase> {};

TEST_P(SVTPFoldedReplyTest, AReplyOpeningWithAFoldedLineAfterAnotherOnAKeptConnectionFailsCleanly)
{
    const FakeReply earlier = GetParam().retried ? FakeReply::status("HTTP/1.1 497 Unavailable")
                                                 : FakeReply::ok("first");
    server.replyOnce(TKWMethod::MethodGetRecord, earlier.header("X-Kept", "a value"));
    server.replyOnce(TKWMethod::MethodGetRecord, FakeReply::status("HTTP/1.1 200 OK\r\n folded: on nothing"));
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("after"));
    tp->DatabaseRetry = GetParam().retried;
    const int requests = GetParam().retried ? 2 : 3;
    for (int sent = 0; sent < requests; ++sent) {
        tp->GetData();
        ASSERT_TRUE(WaitForEvents(sent + 1));
    }
    ASSERT_TRUE(WorkersEnded());

    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[1].connection, server.requests()[0].connection);
    EXPECT_EQ(events[requests - 2].kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(events[requests - 1].kind, RequestEvent::Kind::Complete) << events[requests - 1].text.toStdString();
    EXPECT_EQ(events.last().text, u"after");
}

const FoldedAfterCase kFoldedAfterCases[] = {{"NextRequest", false}, {"DatabaseRetry", true}};
INSTANTIATE_TEST_SUITE_P(KeptConnections, SVTPFoldedReplyTest, ::testing::ValuesIn(kFoldedAfterCases),
                         PrintedCaseName());

struct LostReplyCase {
    const char* name;
    friend void PrintTo(const LostReplyCase& c, std::ostream* os) { *os << c.name; }
    bool upload;
};

class SVTPLostReplyTest : public SVTPTest, public ::testing::WithParamInterface<LostReplyCase> {
protected:
    void Send()
    {
        if (GetParam().upload)
            tp->PostFile(writeFile(QStringLiteral("up.txt"), "document"));
        else
            tp->GetData();
    }
};

// The worst moment: the server took the whole request on a kept connection, acted on it, and
// closed the connection without a word. Sent again, a record or a document would be made twice;
// so it goes once, and the caller hears what a fresh connection closed the same way tells it.
TEST_P(SVTPLostReplyTest, APostWhoseKeptConnectionClosesWithoutAReplyGoesOnceAndFailsAsALostReply)
{
    server.reply(TKWMethod::MethodGetRecord, FakeReply::ok("made"));
    Send();
    ASSERT_TRUE(WaitForEvents(1));
    server.replyOnce(TKWMethod::MethodGetRecord, FakeReply::drop());
    Send();
    ASSERT_TRUE(WaitForEvents(2));
    // The same on a fresh connection, which libcurl never sends on again.
    server.replyOnce(TKWMethod::MethodGetRecord, FakeReply::drop());
    Send();
    ASSERT_TRUE(WaitForEvents(3));
    ASSERT_TRUE(WorkersEnded());

    const QList<FakeRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_NE(requests[2].connection, requests[1].connection);
    EXPECT_EQ(events[0].kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(events[1].kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(events[1].code, -1);
    EXPECT_EQ(events[1].text, events[2].text);
    EXPECT_EQ(events[2].kind, RequestEvent::Kind::Failure);
}

const LostReplyCase kLostReplyCases[] = {{"DataRequest", false}, {"Upload", true}};
INSTANTIATE_TEST_SUITE_P(Posts, SVTPLostReplyTest, ::testing::ValuesIn(kLostReplyCases), PrintedCaseName());

// A GET only reads: libcurl sends it again on a new connection, and the download completes.
TEST_F(SVTPTest, ADownloadWhoseKeptConnectionClosesWithoutAReplyGoesAgainAndCompletes)
{
    const QString target = filePath(QStringLiteral("a.pdf"));
    tp->SaveAs.Filename = target;
    // A document's path goes to the host as named, its port with it.
    tp->Server.Server = QStringLiteral("127.0.0.1:") + QString::number(server.port());
    tp->Server.MethodDoc = QStringLiteral("docs/a.pdf");
    constexpr int kNoMethod = -1;  // what the server records for a path that is no method number
    server.reply(kNoMethod, FakeReply::ok("%PDF"));
    tp->GetFile();
    ASSERT_TRUE(WaitForEvents(1));
    QFile::remove(target);
    server.replyOnce(kNoMethod, FakeReply::drop());
    tp->GetFile();
    ASSERT_TRUE(WaitForEvents(2));

    const QList<FakeRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_NE(requests[2].connection, requests[1].connection);
    for (const FakeRequest& request : requests)
        EXPECT_EQ(request.verb, "GET");
    EXPECT_EQ(events[1].kind, RequestEvent::Kind::Complete) << events[1].text.toStdString();
    EXPECT_EQ(readFile(target), "%PDF");
}

// --- TLS ------------------------------------------------------------------------------------------

// One component whose requests go to one loopback TLS server and whose uploads go to another,
// each with a certificate no authority signed and a key of its own. The pins are kept as the
// login keeps them, per host and port.
class SVTPTlsTest : public SVTPTest {
protected:
    void SetUp() override
    {
        SVTPTest::SetUp();
        tp->Server.SSL = true;
        tp->Server.Port = requestHost.port();
        tp->Server.DocServer = QStringLiteral("127.0.0.1");
        tp->Server.DocPort = uploadHost.port();
    }

    RequestEvent Run(bool Upload)
    {
        events.clear();
        if (Upload)
            tp->PostFile(writeFile(QStringLiteral("up.txt"), "upload"));
        else
            tp->GetData();
        return RunToEvent();
    }

    TlsServer requestHost{TlsIdentity::RequestHost};
    TlsServer uploadHost{TlsIdentity::UploadHost};
};

struct PinCase {
    const char* name;
    friend void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }
    bool requestHostPinned;
    bool uploadHostPinned;
};

class SVTPPinTest : public SVTPTlsTest, public ::testing::WithParamInterface<PinCase> {};

// A connection is trusted through the key pinned for its own host and port, or else by the trust
// store, which refuses both servers and names the certificate it refused: never through the key
// of the component's other host.
TEST_P(SVTPPinTest, EachConnectionIsCheckedAgainstItsOwnHostsPin)
{
    const PinCase& c = GetParam();
    if (c.requestHostPinned)
        PinPublicKey(QStringLiteral("127.0.0.1"), requestHost.port(), PublicKeyPin(requestHost.certificate()));
    if (c.uploadHostPinned)
        PinPublicKey(QStringLiteral("127.0.0.1"), uploadHost.port(), PublicKeyPin(uploadHost.certificate()));

    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "request");
        const TlsServer& host = upload ? uploadHost : requestHost;
        const RequestEvent event = Run(upload);
        if (upload ? c.uploadHostPinned : c.requestHostPinned) {
            EXPECT_EQ(event.kind, RequestEvent::Kind::Complete) << event.text.toStdString();
            EXPECT_EQ(event.text, u"over TLS");
        } else {
            EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
            EXPECT_EQ(event.code, -1);
            EXPECT_TRUE(event.text.contains(host.fingerprint())) << event.text.toStdString();
            // The trust store refused it: no pin was checked against its key.
            EXPECT_FALSE(event.text.contains(u"pinned public key")) << event.text.toStdString();
        }
    }
    EXPECT_EQ(requestHost.answered(), c.requestHostPinned ? 1 : 0);
    EXPECT_EQ(uploadHost.answered(), c.uploadHostPinned ? 1 : 0);
}

const PinCase kPinCases[] = {
    {"NeitherPinned", false, false},
    {"RequestHostPinned", true, false},
    {"UploadHostPinned", false, true},
    {"BothPinned", true, true},
};
INSTANTIATE_TEST_SUITE_P(Hosts, SVTPPinTest, ::testing::ValuesIn(kPinCases), PrintedCaseName());

TEST_F(SVTPTlsTest, UntrustedCertificateNamesItsSubject)
{
    const RequestEvent event = Run(false);
    EXPECT_TRUE(event.text.contains(u"Stavlin Request Host")) << event.text.toStdString();
}

// Both servers on one host: the pin of the upload port is no pin of the request port.
TEST_F(SVTPTlsTest, PinOfAnotherKeyIsRefused)
{
    PinPublicKey(QStringLiteral("127.0.0.1"), requestHost.port(), PublicKeyPin(uploadHost.certificate()));
    const RequestEvent event = Run(false);
    EXPECT_TRUE(event.text.startsWith(u"The local system or socket has reported an error - '")) << event.text.toStdString();
    EXPECT_EQ(event.code, -1);
    EXPECT_EQ(requestHost.answered(), 0);
}

// A record window copies its caller's connection; the key trusted for the server is found again
// by the host and port it goes to.
TEST_F(SVTPTlsTest, ACopiedConnectionReachesThePinnedServer)
{
    PinPublicKey(QStringLiteral("127.0.0.1"), requestHost.port(), PublicKeyPin(requestHost.certificate()));
    TSVTP copy;
    CopyConnection(*tp, copy);
    copy.Server.Method = TKWMethod::MethodGetRecord;
    copy.UI.Display = false;
    Record(copy);
    copy.GetData();
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.kind, RequestEvent::Kind::Complete) << event.text.toStdString();
}

// A connection the pinned key let through is never lent to a request the trust store must judge.
TEST_F(SVTPTlsTest, AConnectionTrustedThroughAPinServesNoRequestMadeWithoutIt)
{
    PinPublicKey(QStringLiteral("127.0.0.1"), requestHost.port(), PublicKeyPin(requestHost.certificate()));
    ASSERT_EQ(Run(false).kind, RequestEvent::Kind::Complete);
    PinPublicKey(QStringLiteral("127.0.0.1"), requestHost.port(), QString());
    const RequestEvent event = Run(false);
    EXPECT_EQ(event.kind, RequestEvent::Kind::Failure);
    EXPECT_TRUE(event.text.contains(requestHost.fingerprint())) << event.text.toStdString();
    EXPECT_EQ(requestHost.answered(), 1);
}

// --- The transfer window ---------------------------------------------------------------------

class SVTPWindowTest : public SVTPTest {
protected:
    void SetUp() override
    {
        SVTPTest::SetUp();
        tp->UI.Display = true;
        tp->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\Test\\TP");
    }

    template <class T>
    T* Control(const char* name) const
    {
        return tp->TransferWindow() ? tp->TransferWindow()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // Starts a download that stops after its first 100,000 of 1,000,000 bytes, and waits until the
    // window shows them.
    void StartStalledDownload()
    {
        server.reply(TKWMethod::MethodGetRecord, FakeReply::ok(QByteArray(1'000'000, 'x')).stalledAfter(100'000));
        tp->SaveAs.Filename = filePath(QStringLiteral("big.bin"));
        tp->GetFile();
        ASSERT_NE(tp->TransferWindow(), nullptr);
        EXPECT_TRUE(tp->TransferWindow()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Control<QLabel>("BytesCompletedLbl")->text() == u"100,000"; }, kWait));
    }
};

TEST_F(SVTPWindowTest, WindowShowsTheStatisticsOfARunningTransfer)
{
    StartStalledDownload();
    EXPECT_EQ(Control<QLabel>("FilenameLbl")->text(), u"big.bin");
    EXPECT_EQ(Control<QLabel>("FilesizeLbl")->text(), FormatByteSize(1'000'000));
    EXPECT_EQ(Control<QLabel>("PctCompletedLbl")->text(), u"10%");
    EXPECT_EQ(Control<QLabel>("BytesRemainingLbl")->text(), u"900,000");
    EXPECT_EQ(Control<QProgressBar>("TransferPB")->value(), 10);
    EXPECT_EQ(Control<QLabel>("TransferTypeLbl")->text(), u"Download:");
    tp->Abort();
    EXPECT_EQ(Control<QPushButton>("CancelBtn")->text(), u"&Close");
}

TEST_F(SVTPWindowTest, CancelInTheWindowGivesOnCancelledOnlyAndLeavesNoPartialFile)
{
    tp->ID = 42;
    tp->SaveAs.DeleteOnCancel = true;
    TKWRegSaveSetting(platform::RegistryRoot::CurrentUser, tp->UI.Settings.RegKeyPath, QStringLiteral("CloseOnComplete"),
                      QStringLiteral("1"));
    StartStalledDownload();
    Control<QPushButton>("CancelBtn")->click();
    const RequestEvent event = RunToEvent();
    EXPECT_EQ(event.kind, RequestEvent::Kind::Cancelled);
    EXPECT_EQ(event.id, 42);
    EXPECT_TRUE(tp->TransferWindow()->isVisible()) << "a cancel keeps the window though CloseChk is ticked";
    EXPECT_EQ(Control<QPushButton>("CancelBtn")->text(), u"&Close");
    EXPECT_TRUE(QDir(QFileInfo(filePath(QStringLiteral("big.bin"))).absolutePath())
                    .entryList({QStringLiteral("*big.bin*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(SVTPWindowTest, ClosingTheWindowDuringATransferCancelsIt)
{
    StartStalledDownload();
    tp->TransferWindow()->close();
    EXPECT_EQ(RunToEvent().kind, RequestEvent::Kind::Cancelled);
}

// "Close This Window When Transfer Completes" closes the window of a completed request only: a
// failed one keeps it open with "&Close", so what the transfer reached stays in view.
TEST_F(SVTPWindowTest, TheWindowClosesAtTheEndOnlyOfACompletedRequestWhenAskedTo)
{
    struct Case {
        const char* name;
        const char* statusLine;
        bool ticked;
        RequestEvent::Kind kind;
        bool closes;
    };
    const Case cases[] = {
        {"completed, ticked", "HTTP/1.1 200 OK", true, RequestEvent::Kind::Complete, true},
        {"completed, unticked", "HTTP/1.1 200 OK", false, RequestEvent::Kind::Complete, false},
        {"failed, ticked", "HTTP/1.1 499 Invalid DB", true, RequestEvent::Kind::Failure, false},
        {"failed, unticked", "HTTP/1.1 499 Invalid DB", false, RequestEvent::Kind::Failure, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        server.reply(TKWMethod::MethodGetRecord, FakeReply::status(c.statusLine));
        TKWRegSaveSetting(platform::RegistryRoot::CurrentUser, tp->UI.Settings.RegKeyPath, QStringLiteral("CloseOnComplete"),
                          c.ticked ? QStringLiteral("1") : QStringLiteral("0"));
        tp->GetData();
        EXPECT_EQ(RunToEvent().kind, c.kind);
        EXPECT_EQ(tp->TransferWindow()->isVisible(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(Control<QPushButton>("CancelBtn")->text(), u"&Close");
        }
    }
}

// A failure handler that tries again shows the window for its new request; closing the window of
// the empty upload must not cancel that one.
TEST_F(SVTPWindowTest, EmptyUploadClosesItsWindowBeforeTheHandlerRuns)
{
    OpenRecorder desktop;
    server.reply(TKWMethod::MethodGetDocument, FakeReply::ok("retried"));
    const QString empty = writeFile(QStringLiteral("empty.tif"), {});
    tp->OnFailure = [&](const QString& text, int code, int id) {
        events.append({RequestEvent::Kind::Failure, text, {}, code, id});
        tp->Server.Method = TKWMethod::MethodGetDocument;
        tp->GetData();
    };
    tp->PostFile(empty);
    ASSERT_TRUE(WaitForEvents(2));
    ASSERT_TRUE(WorkersEnded());
    EXPECT_EQ(events[0].kind, RequestEvent::Kind::Failure);
    EXPECT_EQ(events[1].kind, RequestEvent::Kind::Complete);
    EXPECT_EQ(events[1].text, u"retried");
}

}  // namespace

