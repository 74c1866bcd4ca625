#include "WindowMessages.h"

#include "DescriptorsUsedUp.h"
#include "HeapInUse.h"
#include "LogCatcher.h"
#include "SecondProcess.h"
#include "StavlinTest.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>
#include <QtNetwork/QLocalSocket>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using platform::decodeWindowMessage;
using platform::encodeWindowMessage;
using platform::sendWindowMessage;
using platform::sendWindowMessageForAnswer;
using platform::WindowMessage;
using platform::WindowMessageAnswer;
using platform::WindowMessageEndpoint;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 10'000;
constexpr auto kCategory = "stavlin.windowmessages";

constexpr auto kSenderTest = "SecondProcess.DISABLED_SendsTheMessageOfItsEnvironment";
constexpr auto kIdleSendersTest = "SecondProcess.DISABLED_HoldsAlmostWholeFramesUntilDropped";

WindowMessage checkInMessage()
{
    WindowMessage message{1031, -7, 1LL << 40, {}};
    message.values.insert(u"MSOFilename"_s, u"a.docx,\"b c.xlsx\""_s);
    message.values.insert(u"Empty"_s, u""_s);
    message.values.insert(u"Lines"_s, u"x\r\ny \u00e9\u20ac"_s);
    return message;
}

QByteArray payloadOf(const WindowMessage& message)
{
    return encodeWindowMessage(message).mid(4);
}

QByteArray framed(const QByteArray& payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

// Payload bytes written field by field, to forge what our encoder never writes.
template <typename... Fields>
QByteArray forgedPayload(const Fields&... fields)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    (out << ... << fields);
    return payload;
}

constexpr quint32 kTag = 0x53564D31;

class WindowMessagesTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        endpoint.OnMessage = [this](const WindowMessage& message) { received.append(message); };
        ASSERT_TRUE(endpoint.listen(u"Tutorvale-client"_s));
    }

    // Sends from a process of its own, as another program of the user would: this test program,
    // running only the sender below. -1 when it does not end normally.
    static int sendFromSecondProcess(const QString& endpointName, const WindowMessage& message,
                                     const QByteArray& asUser = {})
    {
        return runSecondProcess(kSenderTest, {{u"STAVLIN_SEND_TO"_s, endpointName},
                                              {u"STAVLIN_SEND_FRAME"_s,
                                               QString::fromLatin1(encodeWindowMessage(message).toBase64())},
                                              {u"STAVLIN_SEND_AS_USER"_s, QString::fromLatin1(asUser)}});
    }

    // Runs one of the second processes below with these variables; -1 when it does not end
    // normally. Each Step runs while it waits.
    static int runSecondProcess(const char* test, const QList<std::pair<QString, QString>>& variables,
                                const std::function<void()>& Step = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        QProcess sender;
        sender.setProcessEnvironment(environment);
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start(QCoreApplication::applicationFilePath(),
                     {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter="_s + QLatin1String(test)});
        // The endpoint answers on this thread, so the sender is waited for with the loop running.
        const bool ended = QTest::qWaitFor(
            [&] {
                if (Step)
                    Step();
                return sender.state() == QProcess::NotRunning;
            },
            kSecondProcessWait);
        if (!ended) {
            sender.kill();
            sender.waitForFinished(kWait);
            return -1;
        }
        return sender.exitStatus() == QProcess::NormalExit ? sender.exitCode() : -1;
    }

    // Writes raw bytes the way a careless or hostile program of the user could.
    void writeRaw(const QList<QByteArray>& pieces)
    {
        QLocalSocket socket;
        socket.connectToServer(endpoint.endpointName());
        ASSERT_TRUE(socket.waitForConnected(kWait));
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            ASSERT_TRUE(socket.waitForBytesWritten(kWait));
            QCoreApplication::processEvents();
        }
        socket.disconnectFromServer();
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, kWait));
    }

    WindowMessageEndpoint endpoint;
    QList<WindowMessage> received;
};

bool becomeUser(const QByteArray& uidText)
{
    bool ok = false;
    const uid_t uid = uidText.toUInt(&ok);
    return ok && setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0;
}

// Not a test of its own: the second process of the tests below. STAVLIN_SEND_AS_USER (root only)
// makes it a process of someone else.
TEST(SecondProcess, DISABLED_SendsTheMessageOfItsEnvironment)
{
    const std::optional<WindowMessage> message =
        decodeWindowMessage(QByteArray::fromBase64(qgetenv("STAVLIN_SEND_FRAME")).mid(4));
    ASSERT_TRUE(message.has_value());
    if (const QByteArray user = qgetenv("STAVLIN_SEND_AS_USER"); !user.isEmpty()) {
        ASSERT_TRUE(becomeUser(user));
    }
    if (message->wantsAnswer) {
        const std::optional<WindowMessageAnswer> answer =
            sendWindowMessageForAnswer(qEnvironmentVariable("STAVLIN_SEND_TO"), *message);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->taken);
    } else {
        EXPECT_TRUE(sendWindowMessage(qEnvironmentVariable("STAVLIN_SEND_TO"), *message));
    }
}

// A connection to the endpoint that has sent the first 3 bytes of a frame; -1 when none is made.
int connectAndSendThreeBytes(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A connect waits while the endpoint's queue of unaccepted connections is full: not forever.
    const timeval bound{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::send(connection, "\0\0\0", 3, MSG_NOSIGNAL) != 3) {
        ::close(connection);
        return -1;
    }
    return connection;
}

// Not a test of its own either: STAVLIN_IDLE_SENDERS connections that each send 3 bytes and hold,
// as a stuck or hostile program of the user would; with STAVLIN_RECONNECT each one let go
// connects again at once. It writes "holding" once all are made, and holds until it is ended.
TEST(SecondProcess, DISABLED_HoldsConnectionsAfterThreeBytes)
{
    const QByteArray path = QFile::encodeName(qEnvironmentVariable("STAVLIN_SEND_TO"));
    const bool reconnect = qEnvironmentVariableIsSet("STAVLIN_RECONNECT");
    std::vector<pollfd> held(size_t(qEnvironmentVariableIntValue("STAVLIN_IDLE_SENDERS")), pollfd{-1, POLLIN, 0});
    for (pollfd& connection : held)
        connection.fd = connectAndSendThreeBytes(path);
    std::fputs("holding\n", stdout);
    std::fflush(stdout);
    const QDeadlineTimer bound(kSecondProcessWait);
    while (!bound.hasExpired()) {
        if (::poll(held.data(), held.size(), 100) <= 0)
            continue;
        // The endpoint writes nothing to a sender of no whole frame: whatever comes is its hang-up.
        for (pollfd& connection : held) {
            if (connection.revents == 0)
                continue;
            ::close(connection.fd);
            connection.fd = reconnect ? connectAndSendThreeBytes(path) : -1;
        }
    }
}

// Not a test of its own either: STAVLIN_IDLE_SENDERS connections, each writing all but the last
// byte of the largest frame and then sending nothing more, as a stuck or hostile program of the
// user would. It ends once the endpoint has let every one of them go.
TEST(SecondProcess, DISABLED_HoldsAlmostWholeFramesUntilDropped)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(platform::kWindowMessageMaxFrameBytes, frame.data());
    frame += QByteArray(qsizetype(platform::kWindowMessageMaxFrameBytes) - 1, 'x');
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    for (int i = 0; i < qEnvironmentVariableIntValue("STAVLIN_IDLE_SENDERS"); ++i) {
        QLocalSocket& sender = *senders.emplace_back(std::make_unique<QLocalSocket>());
        sender.connectToServer(qEnvironmentVariable("STAVLIN_SEND_TO"));
        if (sender.waitForConnected(kWait))
            sender.write(frame);
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(senders.cbegin(), senders.cend(),
                               [](const auto& sender) { return sender->state() == QLocalSocket::UnconnectedState; });
        },
        2 * kWait));
}

TEST(WindowMessageFrameTest, MessageRoundTripsWithItsValues)
{
    const WindowMessage message = checkInMessage();
    const QByteArray frame = encodeWindowMessage(message);

    EXPECT_EQ(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
    const std::optional<WindowMessage> decoded = decodeWindowMessage(frame.mid(4));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, message);
    EXPECT_TRUE(decoded->values.contains(u"Empty"_s));
    EXPECT_FALSE(decoded->values.contains(u"Filename"_s));
}

TEST(WindowMessageFrameTest, MalformedPayloadsAreRefused)
{
    const QByteArray whole = payloadOf(checkInMessage());
    struct Case {
        const char* what;
        QByteArray payload;
    };
    const Case cases[] = {
        {"empty", {}},
        {"cut short", whole.left(whole.size() - 1)},
        {"trailing byte", whole + '\0'},
        {"foreign tag", forgedPayload(quint32(0x12345678), quint32(1026), qint64(0), qint64(0), quint32(0))},
        {"no value count", forgedPayload(kTag, quint32(1026), qint64(0), qint64(0))},
        {"too many values", forgedPayload(kTag, quint32(1026), qint64(0), qint64(0), quint32(0xFFFFFFFF))},
        {"value without text", forgedPayload(kTag, quint32(1026), qint64(0), qint64(0), quint32(1), u"Filename"_s)},
        {"string longer than the frame",
         forgedPayload(kTag, quint32(1026), qint64(0), qint64(0), quint32(1), quint32(0x7FFFFFFE))},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decodeWindowMessage(c.payload).has_value()) << c.what;
}

TEST_F(WindowMessagesTest, EndpointIsAPrivateSocketInTheRuntimeFolder)
{
    const QFileInfo socket(endpoint.endpointName());
    EXPECT_EQ(socket.absolutePath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    EXPECT_TRUE(socket.fileName().startsWith(u"Tutorvale-client-"_s));
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(WindowMessagesTest, MessageFromAnotherProcessArrivesWhole)
{
    ASSERT_EQ(sendFromSecondProcess(endpoint.endpointName(), checkInMessage()), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, kWait));
    EXPECT_EQ(received.first(), checkInMessage());
}

TEST_F(WindowMessagesTest, MalformedFrameIsDroppedAndTheNextStillArrives)
{
    LogCatcher log(kCategory);
    const QByteArray first = encodeWindowMessage({1033, 0, 0, {}});
    const QByteArray second = encodeWindowMessage(checkInMessage());
    // The second frame comes in pieces, its length prefix split in two.
    writeRaw({first + framed("not a message") + second.left(2), second.mid(2, 9), second.mid(11)});

    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, kWait));
    EXPECT_EQ(received.at(0).message, 1033u);
    EXPECT_EQ(received.at(1), checkInMessage());
    EXPECT_TRUE(log.texts().join(u'\n').contains(u"malformed frame"_s)) << log.texts().join(u'\n').toStdString();
}

TEST_F(WindowMessagesTest, HandlerRunningANestedLoopGetsTheNextMessageOnceAndInOrder)
{
    // A check-in form shown modally from a handler runs its own loop, in which the sender's next
    // frame and its hang-up arrive.
    endpoint.OnMessage = [this](const WindowMessage& message) {
        received.append(message);
        if (received.size() == 1) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return received.size() > 1; }, kWait));
        }
    };
    LogCatcher log(kCategory);
    QLocalSocket socket;
    socket.connectToServer(endpoint.endpointName());
    ASSERT_TRUE(socket.waitForConnected(kWait));
    socket.write(encodeWindowMessage({1026, 0, 0, {}}) + encodeWindowMessage(checkInMessage()));
    ASSERT_TRUE(socket.waitForBytesWritten(kWait));
    socket.disconnectFromServer();

    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 2; }, kWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (QList<WindowMessage>{{1026, 0, 0, {}}, checkInMessage()}));
    EXPECT_TRUE(log.texts().isEmpty()) << log.texts().join(u'\n').toStdString();
}

TEST_F(WindowMessagesTest, OversizedOrUnfinishedFramesAreDroppedWithALogLine)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* logged;
    };
    QByteArray oversized(4, Qt::Uninitialized);
    qToBigEndian(platform::kWindowMessageMaxFrameBytes + 1, oversized.data());
    const Case cases[] = {
        {"oversized", oversized + QByteArray(64, 'x'), "announcing a frame of"},
        {"unfinished", encodeWindowMessage(checkInMessage()).chopped(1), "incomplete frame"},
    };
    for (const Case& c : cases) {
        LogCatcher log(kCategory);
        writeRaw({c.bytes});
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.texts().join(u'\n').contains(QLatin1String(c.logged)); }, kWait))
            << c.what;
        EXPECT_TRUE(received.isEmpty()) << c.what;
    }
}

TEST_F(WindowMessagesTest, ProcessOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "playing another user needs root";
    // Opened up on purpose: the peer check must hold even where the file system lets others in.
    const QFile::Permissions open = QFile::Permissions(0x7777);
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(endpoint.endpointName()).absolutePath(), open));
    ASSERT_TRUE(QFile::setPermissions(endpoint.endpointName(), open));
    for (QString folder = QFileInfo(endpoint.endpointName()).absolutePath(); folder != u"/"_s;
         folder = QFileInfo(folder).absolutePath())
        QFile::setPermissions(folder, QFileInfo(folder).permissions() | QFile::ExeOther);
    LogCatcher log(kCategory);

    sendFromSecondProcess(endpoint.endpointName(), {1033, 0, 0, {}}, "65534");

    EXPECT_TRUE(QTest::qWaitFor([&] { return log.texts().join(u'\n').contains(u"user id 65534"_s); }, kWait))
        << log.texts().join(u'\n').toStdString();
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(WindowMessagesTest, ClosingAnOlderEndpointLeavesTheNewerReachable)
{
    WindowMessageEndpoint newer;
    QList<WindowMessage> receivedByNewer;
    newer.OnMessage = [&](const WindowMessage& message) { receivedByNewer.append(message); };
    ASSERT_TRUE(newer.listen(u"Tutorvale-client"_s));
    ASSERT_NE(newer.endpointName(), endpoint.endpointName());
    const QString olderName = endpoint.endpointName();

    endpoint.close();

    EXPECT_EQ(endpoint.endpointName(), QString());
    EXPECT_FALSE(sendWindowMessage(olderName, {1032, 0, 0, {}}));
    ASSERT_TRUE(sendWindowMessage(newer.endpointName(), {1032, 0, 0, {}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return receivedByNewer.size() == 1; }, kWait));
}

// The sockets processes that ended left behind refuse every connection: the listing removes them,
// says so in one line, and lists only the endpoint that listens.
TEST_F(WindowMessagesTest, ListingRemovesTheSocketsOfProcessesThatEnded)
{
    const QString folder = QFileInfo(endpoint.endpointName()).absolutePath();
    QStringList left;
    for (int pid = 90001; pid <= 90003; ++pid) {
        left.append(QDir(folder).filePath(u"Tutorvale-client-%1-1"_s.arg(pid)));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(left.last());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int bound = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(bound);
    }
    LogCatcher log(kCategory);

    EXPECT_EQ(platform::listeningEndpoints(u"Tutorvale-client"_s).join(u'\n').toStdString(),
              endpoint.endpointName().toStdString());

    for (const QString& socket : std::as_const(left)) {
        EXPECT_FALSE(QFileInfo::exists(socket)) << socket.toStdString();
    }
    // The listing's knock on the endpoint that listens leaves it untroubled and silent.
    ASSERT_TRUE(sendWindowMessage(endpoint.endpointName(), checkInMessage()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, kWait));
    const QStringList lines = log.texts();
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(u"Removed 3 socket(s) in"_s)) << lines.first().toStdString();
}

TEST_F(WindowMessagesTest, NothingIsDeliveredWithoutAnEndpoint)
{
    EXPECT_FALSE(sendWindowMessage(QString(), {1026, 0, 0, {}}));
    EXPECT_FALSE(sendWindowMessage(filePath(u"nobody-listens"_s), {1026, 0, 0, {}}));
    EXPECT_FALSE(sendWindowMessageForAnswer(filePath(u"nobody-listens"_s), {1026, 0, 0, {}}).has_value());
}

// A sender that waits hears whether the message was taken, and why not; only a taken one reaches
// the handler. The receiver runs on the sender's thread here: the wait keeps its events going.
TEST_F(WindowMessagesTest, ASenderWaitingForTheAnswerHearsTakenOrRefusedAndWhy)
{
    endpoint.Refusal = [](const WindowMessage& message) { return message.wParam == 1 ? u"not now"_s : QString(); };

    const std::optional<WindowMessageAnswer> taken = sendWindowMessageForAnswer(endpoint.endpointName(), checkInMessage());
    const std::optional<WindowMessageAnswer> refused =
        sendWindowMessageForAnswer(endpoint.endpointName(), {1026, 1, 0, {}});

    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->taken);
    EXPECT_TRUE(taken->refusal.isEmpty());
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->taken);
    EXPECT_EQ(refused->refusal, u"not now"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, kWait));
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1);
    WindowMessage expected = checkInMessage();
    expected.wantsAnswer = true;
    EXPECT_EQ(received.first(), expected);
}

}  // namespace

namespace {

// Qt's server closes itself and removes its socket when an accept fails, as it does while the
// process has no descriptor left; the endpoint listens at the same place again once it can.
TEST_F(WindowMessagesTest, EndpointOutOfDescriptorsIsReachedAtTheSameNameOnceTheyAreFree)
{
    if (kTypeChecksNeedDescriptors)
        GTEST_SKIP() << "the sanitizer's type check cannot run while the whole program has no descriptor";
    const QString name = endpoint.endpointName();
    LogCatcher log(kCategory);

    ASSERT_TRUE(KnockWithoutDescriptors(name, kWait));

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(name); }, kWait));
    EXPECT_EQ(endpoint.endpointName(), name);
    ASSERT_EQ(sendFromSecondProcess(name, checkInMessage()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, kWait));
    EXPECT_EQ(received.first(), checkInMessage());
    EXPECT_TRUE(log.texts().join(u'\n').contains(u"Stopped listening"_s)) << log.texts().join(u'\n').toStdString();
}

// Many senders that stop short of a whole frame: the endpoint holds a few connections and the
// room for a few frames, lets the oldest idle one go for each newer one, lets each idle one go in
// the end, and still answers the next sender.
TEST_F(WindowMessagesTest, IdleSendersAreBoundedAndLetGo)
{
    constexpr int kSenders = 64;
    const qint64 frameRoom = 4 + qint64(platform::kWindowMessageMaxFrameBytes);
    platform::WindowMessageEndpointLimits limits{.readConnections = 4, .waitingConnections = 4, .bufferedBytes = 2 * frameRoom};
    // No sender is let go for being late before one was let go for a newer one, however slowly a
    // loaded machine lets them knock; then the idle ones go quickly.
    limits.idleMs = 3 * kWait;
    endpoint.setLimits(limits);
    LogCatcher log(kCategory);
    const qint64 before = heapBytesInUse();
    qint64 most = before;

    const int sent = runSecondProcess(kIdleSendersTest,
                                      {{u"STAVLIN_SEND_TO"_s, endpoint.endpointName()},
                                       {u"STAVLIN_IDLE_SENDERS"_s, QString::number(kSenders)}},
                                      [&] {
                                          most = std::max(most, heapBytesInUse());
                                          if (limits.idleMs > 300 && log.texts().join(u'\n').contains(u"Let the oldest idle connection go"_s)) {
                                              limits.idleMs = 300;
                                              endpoint.setLimits(limits);
                                          }
                                      });

    EXPECT_EQ(sent, 0);
    // Held whole, the senders' frames would take 64 MB: the endpoint holds no more than the frames
    // it let in and a little read ahead from each connection it reads.
    EXPECT_LE(most - before, limits.bufferedBytes + limits.readConnections * 128 * 1024);
    const QString logged = log.texts().join(u'\n');
    EXPECT_TRUE(logged.contains(u"Let the oldest idle connection go"_s)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"brought no whole frame"_s)) << logged.toStdString();
    const std::optional<WindowMessageAnswer> answer =
        sendWindowMessageForAnswer(endpoint.endpointName(), checkInMessage());
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->taken);
}

// A burst of the user's connections that send 3 bytes and hold, or that connect again each time
// they are let go, keeps no check-in out: the real sender's message is taken within the sender's
// own few seconds, with the endpoint's usual bounds, and the log tells of the burst in a few lines
// a second rather than one a connection.
TEST_F(WindowMessagesTest, CheckInGetsThroughABurstOfIdleConnections)
{
    struct Case {
        const char* name;
        bool reconnect;
    };
    for (const Case& c : {Case{"holding", false}, Case{"reconnecting", true}}) {
        WindowMessageEndpoint receiver;
        QList<WindowMessage> checkIns;
        receiver.OnMessage = [&](const WindowMessage& message) { checkIns.append(message); };
        ASSERT_TRUE(receiver.listen(u"Tutorvale-burst"_s)) << c.name;
        LogCatcher log(kCategory);
        QElapsedTimer elapsed;
        elapsed.start();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"STAVLIN_SEND_TO"_s, receiver.endpointName());
        environment.insert(u"STAVLIN_IDLE_SENDERS"_s, u"200"_s);
        if (c.reconnect)
            environment.insert(u"STAVLIN_RECONNECT"_s, u"1"_s);
        QProcess burst;
        burst.setProcessEnvironment(environment);
        burst.setProcessChannelMode(QProcess::SeparateChannels);
        burst.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=SecondProcess.DISABLED_HoldsConnectionsAfterThreeBytes"_s});
        QByteArray output;
        const auto holding = [&] {
            output += burst.readAllStandardOutput();
            return output.contains("holding\n");
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return holding() || burst.state() == QProcess::NotRunning; },
                                    kSecondProcessWait))
            << c.name;
        ASSERT_TRUE(holding()) << c.name << output.toStdString();

        WindowMessage checkIn = checkInMessage();
        checkIn.wantsAnswer = true;
        const int sent = runSecondProcess(kSenderTest, {{u"STAVLIN_SEND_TO"_s, receiver.endpointName()},
                                                        {u"STAVLIN_SEND_FRAME"_s,
                                                         QString::fromLatin1(encodeWindowMessage(checkIn).toBase64())}});
        burst.kill();
        burst.waitForFinished(kWait);

        EXPECT_EQ(sent, 0) << c.name;
        ASSERT_EQ(checkIns.size(), 1) << c.name;
        EXPECT_EQ(checkIns.first(), checkIn) << c.name;
        // Each kind of line at most once as it first comes and then once a second as a count.
        const qint64 kindsOfLines = 7;
        const QStringList lines = log.texts();
        EXPECT_LE(lines.size(), kindsOfLines * (2 + elapsed.elapsed() / 1000))
            << c.name << "\n" << lines.mid(0, 20).join(u'\n').toStdString();
        EXPECT_TRUE(lines.join(u'\n').contains(u"Let the oldest idle connection go"_s)) << c.name;
    }
}

}  // namespace
