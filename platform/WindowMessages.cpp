/*
 * Carries messages between processes of one user over local sockets, each as a frame: a length
 * prefix, then a QDataStream payload. A sender connects, writes one frame and may wait for an
 * answering frame. On the receiving side an accepted descriptor joins a waiting queue, moves to a
 * reading place when one is free, and has its frames gathered within a byte budget shared by the
 * connections being read. A finished frame or a dropped socket schedules a resume, which fills
 * free places and tries again the frames held back for room. The receiving side runs on timers and
 * socket signals, so its thread needs an event loop.
 */
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

Q_LOGGING_CATEGORY(lcWindowMessages, "stavlin.windowmessages")

namespace {

// Marks a payload as one of ours, so a stray writer's bytes read as malformed, not as a message.
constexpr quint32 kFrameTag = 0x53564D31;  // "SVM1"
// The same frame from a sender that waits for the answer.
constexpr quint32 kAnswerWantedTag = 0x53564D32;  // "SVM2"
// The name under which answer puts its refusal text and sendWindowMessageForAnswer looks for it,
// so both ends have to agree on it.
constexpr auto kRefusalValue = "Refusal";
constexpr int kLengthPrefixBytes = 4;
// Applies to each wait on its own: connecting, each wait for bytes to go out, and the answer. A
// whole send can therefore take longer than this.
constexpr int kSendTimeoutMs = 5000;
// Fixed so that two programs built with different Qt versions still read each other's payloads.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

std::atomic<int> endpointCounter{0};

QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// Asks the kernel, not the peer, who is at the other end. An empty result equals no user id, so
// the caller's comparison refuses it as well.
std::optional<uid_t> peerUserId(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool readValues(QDataStream& in, QMap<QString, QString>& values)
{
    quint32 count = 0;
    in >> count;
    // Checked before anything is read, so a forged count cannot make us reserve memory.
    if (in.status() != QDataStream::Ok || count > kWindowMessageMaxValues)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        QString text;
        in >> name >> text;
        if (in.status() != QDataStream::Ok)
            return false;
        // A name sent twice keeps its last text.
        values.insert(name, text);
    }
    return true;
}

}  // namespace

// The prefix counts the payload alone, not itself: a payload of 40 bytes makes a frame of 44 whose
// first four bytes hold 40, big-endian.
QByteArray encodeWindowMessage(const WindowMessage& message)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << (message.wantsAnswer ? kAnswerWantedTag : kFrameTag) << message.message << message.wParam << message.lParam << quint32(message.values.size());
    for (auto value = message.values.cbegin(); value != message.values.cend(); ++value)
        out << value.key() << value.value();

    QByteArray frame(kLengthPrefixBytes, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

std::optional<WindowMessage> decodeWindowMessage(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint32 tag = 0;
    WindowMessage message;
    in >> tag >> message.message >> message.wParam >> message.lParam;
    // Bytes left over after the last value make the payload malformed, as do a short read and an
    // unknown tag. The order matters: the values are read only once the tag is known to be ours.
    if (in.status() != QDataStream::Ok || (tag != kFrameTag && tag != kAnswerWantedTag)
        || !readValues(in, message.values) || !in.atEnd())
        return std::nullopt;
    message.wantsAnswer = tag == kAnswerWantedTag;
    return message;
}

namespace {

// Connects and writes the whole frame; false (and logged) when it did not go out.
bool handOver(QLocalSocket& socket, const QString& endpointName, const WindowMessage& message)
{
    if (endpointName.isEmpty()) {
        qCInfo(lcWindowMessages) << "Message" << message.message << "not sent: no endpoint is published";
        return false;
    }
    socket.connectToServer(endpointName, message.wantsAnswer ? QIODevice::ReadWrite : QIODevice::WriteOnly);
    if (!socket.waitForConnected(kSendTimeoutMs)) {
        qCInfo(lcWindowMessages) << "Message" << message.message << "not sent to" << endpointName << ":"
                                 << socket.errorString();
        return false;
    }
    socket.write(encodeWindowMessage(message));
    // One wait may see only part of the frame go out, so this goes on until nothing is left to
    // write.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kSendTimeoutMs)) {
            qCWarning(lcWindowMessages) << "Message" << message.message << "not handed over to" << endpointName
                                        << ":" << socket.errorString();
            return false;
        }
    }
    return true;
}

// The one frame the receiver answers with, once it is whole; nothing while it is not, or when it
// announces more than a frame may hold.
std::optional<WindowMessage> answerFrame(const QByteArray& buffer)
{
    if (buffer.size() < kLengthPrefixBytes)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // The length is held against the maximum first, so an absurd one is not waited for here. A
    // length of 20 needs 24 bytes in the buffer, and 23 are still too few.
    if (length > kWindowMessageMaxFrameBytes || buffer.size() < kLengthPrefixBytes + qsizetype(length))
        return std::nullopt;
    return decodeWindowMessage(buffer.mid(kLengthPrefixBytes, length));
}

}  // namespace

bool sendWindowMessage(const QString& endpointName, const WindowMessage& message)
{
    QLocalSocket socket;
    if (!handOver(socket, endpointName, message))
        return false;
    socket.disconnectFromServer();
    return true;
}

// Waits in a nested event loop, so other events of the calling thread, handlers included, can run
// before this returns.
std::optional<WindowMessageAnswer> sendWindowMessageForAnswer(const QString& endpointName, WindowMessage message)
{
    message.wantsAnswer = true;
    QLocalSocket socket;
    if (!handOver(socket, endpointName, message))
        return std::nullopt;
    QByteArray buffer;
    std::optional<WindowMessage> answer;
    QEventLoop loop;
    // The loop is the timer's context: once it is gone after an early answer, the timer has
    // nothing left to quit.
    QTimer::singleShot(kSendTimeoutMs, &loop, &QEventLoop::quit);
    const auto take = [&] {
        buffer += socket.readAll();
        answer = answerFrame(buffer);
        // More bytes than the largest frame can have will never become a valid answer, so the wait
        // ends without one.
        if (answer || buffer.size() > kLengthPrefixBytes + qsizetype(kWindowMessageMaxFrameBytes))
            loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, take);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    // The answer may have come in while handOver was still waiting for its writes, and its
    // readyRead is then already past. Quitting a loop that has not started does nothing, hence the
    // test before exec.
    take();
    if (!answer && socket.state() == QLocalSocket::ConnectedState)
        loop.exec();
    socket.disconnectFromServer();
    // A timeout, a hang-up and a malformed answer all end here. None of them tells whether the
    // receiver acted on the message.
    if (!answer) {
        qCWarning(lcWindowMessages) << "Message" << message.message << "got no answer from" << endpointName;
        return std::nullopt;
    }
    return WindowMessageAnswer{answer->wParam == 1, answer->values.value(QLatin1String(kRefusalValue))};
}

namespace {

// A socket whose process ended refuses every connection. Asking disturbs no listening endpoint: it
// sees a connection that brings nothing, and a busy one is counted as listening.
bool nobodyListensAt(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // The path needs room for its closing zero too. One that does not fit cannot be asked about,
    // and like the other failures here it counts as listening, so that its socket is not removed.
    if (size_t(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    // Non-blocking, so an endpoint whose queue of connections is full fails the connect at once
    // with another error than a refusal, rather than holding up the caller.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (probe == -1)
        return false;
    // errno is read in the same expression, before close can change it.
    const bool refused =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == -1 && errno == ECONNREFUSED;
    ::close(probe);
    return refused;
}

bool isOwnSocket(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a link to a socket is not taken for one.
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode)
           && status.st_uid == geteuid();
}

}  // namespace

// Returns full socket paths, the most recently modified first, and clears away the sockets of
// ended programs as it goes.
QStringList listeningEndpoints(const QString& baseName)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    // The base name is escaped to match literally, and the two numbers are those listen appends.
    // For "app", "app-1234-1" matches but "app-x-1234-1" does not.
    const QRegularExpression ownName(QRegularExpression::anchoredPattern(QRegularExpression::escape(baseName) +
                                                                         QStringLiteral("-\\d+-\\d+")));
    QFileInfoList candidates;
    int removed = 0;
    // Without QDir::System the listing would leave sockets out.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!ownName.match(entry.fileName()).hasMatch() || !isOwnSocket(entry.filePath()))
            continue;
        if (!nobodyListensAt(entry.filePath()))
            candidates.append(entry);
        else if (QFile::remove(entry.filePath()))
            ++removed;
        else
            qCWarning(lcWindowMessages) << "Cannot remove the socket" << entry.filePath() << "left by a program that ended";
    }
    if (removed > 0)
        qCInfo(lcWindowMessages) << "Removed" << removed << "socket(s) in" << folder << "left by programs that ended";
    std::stable_sort(candidates.begin(), candidates.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList names;
    for (const QFileInfo& entry : std::as_const(candidates))
        names.append(entry.filePath());
    return names;
}

namespace {

// Qt's server hands over each accepted descriptor rather than wrapping it in a socket that would
// read whatever its sender writes: a connection is read only once the endpoint has a place for it.
class DescriptorServer : public QLocalServer {
public:
    using QLocalServer::QLocalServer;
    // Has to be set before the server listens, since incomingConnection calls it without a test.
    std::function<void(qintptr)> OnDescriptor;

protected:
    void incomingConnection(quintptr descriptor) override { OnDescriptor(qintptr(descriptor)); }
};

// What the socket of one connection reads ahead of the frame it is taking; the rest waits with the
// sender.
constexpr qint64 kReadAheadBytes = 64 * 1024;
// How often the endpoint makes sure its server still listens: Qt's server says nothing when it
// stops.
constexpr int kListenWatchMs = 1000;
// A connection whose sender's bytes came in this recently is under way, not idle.
constexpr int kUnderWayMs = 250;
// Lines of one kind about senders: the first in full, then a count once each this long.
constexpr int kCountEveryMs = 1000;

// What the sender has written that the endpoint has not read yet.
enum class Unread { Nothing, HungUp, PartOfAFrame, WholeFrame };

// Peeks, so the bytes stay in the kernel for whoever reads the connection later. With a prefix
// announcing 100 bytes, 104 unread bytes are a whole frame and 103 are part of one.
Unread unreadOn(qintptr descriptor)
{
    uchar prefix[kLengthPrefixBytes];
    const ssize_t peeked = ::recv(int(descriptor), prefix, sizeof prefix, MSG_PEEK | MSG_DONTWAIT);
    if (peeked == 0)
        return Unread::HungUp;
    // This covers the usual case of an open connection with no bytes yet, and other receive errors
    // as well.
    if (peeked < 0)
        return Unread::Nothing;
    int unread = 0;
    if (peeked < kLengthPrefixBytes || ::ioctl(int(descriptor), FIONREAD, &unread) != 0)
        return Unread::PartOfAFrame;
    const quint32 length = qFromBigEndian<quint32>(prefix);
    // A frame announced as larger than allowed never counts as whole, so it gains its sender no
    // extra time.
    return length <= kWindowMessageMaxFrameBytes && unread >= kLengthPrefixBytes + qint64(length)
               ? Unread::WholeFrame
               : Unread::PartOfAFrame;
}

// How each kind of line is counted once its first one was told in full.
const char* countedAs(int kind)
{
    // Indexed by the number of a Told value, so the texts have to stay in that enum's order and a
    // new kind needs its text here.
    static constexpr const char* texts[] = {
        "connection(s) brought no whole frame in time",
        "idle connection(s) were let go for newer ones",
        "connection(s) were turned away while every place held one bringing a frame",
        "connection(s) hung up in the middle of a frame",
        "connection(s) announced a frame larger than allowed",
        "malformed frame(s) were dropped",
        "connection(s) of another user were refused",
        "message(s) were refused",
    };
    return texts[kind];
}

}  // namespace

WindowMessageEndpoint::WindowMessageEndpoint(QObject* parent) : QObject(parent) {}

WindowMessageEndpoint::~WindowMessageEndpoint()
{
    // The waiting descriptors are plain numbers that no QObject parent would close, so they have
    // to be closed here.
    close();
}

bool WindowMessageEndpoint::listen(const QString& baseName)
{
    close();
    const QString folder = runtimeFolder();
    if (folder.isEmpty()) {
        qCWarning(lcWindowMessages) << "No runtime folder to listen in";
        return false;
    }
    // The process id and the counter keep names apart between programs and within one: the first
    // endpoint of process 1234 for "app" is "app-1234-1". Listening again takes a new number.
    path_ = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3").arg(baseName).arg(QCoreApplication::applicationPid()).arg(++endpointCounter));
    if (!startServer()) {
        // Clears the path as well, so endpointName gives nothing after a failed start.
        close();
        return false;
    }
    listenWatch_ = new QTimer(this);
    listenWatch_->setInterval(kListenWatchMs);
    connect(listenWatch_, &QTimer::timeout, this, &WindowMessageEndpoint::keepListening);
    listenWatch_->start();
    return true;
}

// Used for the first start and for each restart. It keeps path_ as it is, so senders that know the
// name find a restarted server under it.
bool WindowMessageEndpoint::startServer()
{
    // The old server goes first: as it is deleted it removes the socket it listened at.
    delete server_;
    auto* server = new DescriptorServer(this);
    server_ = server;
    server->OnDescriptor = [this](qintptr descriptor) { takeConnection(descriptor); };
    // The option takes effect only when set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file still lying at this path would make listen fail.
    QLocalServer::removeServer(path_);
    if (server->listen(path_))
        return true;
    // While restarts keep failing, keepListening comes here about once a second, and only the
    // first failure is logged.
    if (!toldNotListening_)
        qCWarning(lcWindowMessages) << "Cannot listen at" << path_ << ":" << server->errorString();
    delete server_;
    server_ = nullptr;
    return false;
}

// Replaces only the server. Connections already taken belong to the endpoint and are read on
// across a restart.
void WindowMessageEndpoint::keepListening()
{
    if (server_ != nullptr && server_->isListening() && server_->socketDescriptor() != -1)
        return;
    // A null server means the last restart failed, which has been logged already.
    if (server_ != nullptr)
        qCWarning(lcWindowMessages) << "Stopped listening at" << path_ << ":" << server_->errorString()
                                    << "; listening there again";
    if (startServer()) {
        if (toldNotListening_)
            qCInfo(lcWindowMessages) << "Listening at" << path_ << "again";
        toldNotListening_ = false;
    } else {
        toldNotListening_ = true;
    }
}

void WindowMessageEndpoint::close()
{
    delete listenWatch_;
    listenWatch_ = nullptr;
    delete waitingWatch_;
    waitingWatch_ = nullptr;
    // dropSocket erases the entry it is given, so the first one is fetched anew each round and no
    // iterator is kept across the call.
    while (!reading_.empty())
        dropSocket(reading_.begin()->first);
    for (const Waiting& waiting : waiting_)
        ::close(int(waiting.descriptor));
    waiting_.clear();
    delete server_;
    server_ = nullptr;
    path_.clear();
    toldNotListening_ = false;
}

QString WindowMessageEndpoint::endpointName() const
{
    return path_;
}

// Connections already taken get the full new idle time from now. Lower connection counts close
// nothing: they only hold back promotion until enough readers have gone.
void WindowMessageEndpoint::setLimits(const WindowMessageEndpointLimits& limits)
{
    limits_ = limits;
    for (const auto& [socket, connection] : reading_)
        connection.idle->start(limits_.idleMs);
    for (Waiting& waiting : waiting_)
        waiting.due.setRemainingTime(limits_.idleMs);
    watchWaiting();
}

void WindowMessageEndpoint::takeConnection(qintptr descriptor)
{
    const std::optional<uid_t> peer = peerUserId(descriptor);
    if (peer != geteuid()) {
        tell(Told::OtherUser, peer ? QStringLiteral("Refused a connection from user id %1").arg(*peer)
                                   : QStringLiteral("Refused a connection whose user cannot be told"));
        ::close(int(descriptor));
        return;
    }
    // Full means that both the reading places and the queue are taken. A free place in either lets
    // the connection in without another having to go.
    const bool full = reading_.size() >= size_t(limits_.readConnections)
                      && waiting_.size() >= size_t(limits_.waitingConnections);
    if (full && !letOldestIdleGo()) {
        tell(Told::TurnedAway, QStringLiteral("Turned a connection away: %1 are being read and %2 wait, each bringing a frame")
                                   .arg(reading_.size())
                                   .arg(waiting_.size()));
        ::close(int(descriptor));
        return;
    }
    // Its time runs from now, while it waits too: a sender gives up after a few seconds.
    waiting_.push_back({descriptor, ++accepted_, QDeadlineTimer(limits_.idleMs)});
    // When a reader made way, the queue stands one over its limit until this moves its oldest on.
    // With 4 places and 8 waiting, the newcomer makes 9 beside 3 readers, and promotion brings
    // that back to 8 and 4.
    promoteWaiting();
    watchWaiting();
}

// The oldest connection that brings nothing now: read ones are older than waiting ones, and one
// holding a whole frame unread is never idle.
bool WindowMessageEndpoint::letOldestIdleGo()
{
    QLocalSocket* oldestReader = nullptr;
    quint64 readerOrder = 0;
    for (const auto& [socket, connection] : reading_) {
        // The clock runs only once bytes have come in, so a reader that has received nothing
        // counts as idle from the start.
        const bool underWay = connection.sinceBytes.isValid() && !connection.sinceBytes.hasExpired(kUnderWayMs);
        if (!underWay && (oldestReader == nullptr || connection.order < readerOrder)) {
            oldestReader = socket;
            readerOrder = connection.order;
        }
    }
    // The queue is in order of arrival, so the first match is also the oldest.
    const auto idleWaiting = std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& waiting) {
        return unreadOn(waiting.descriptor) != Unread::WholeFrame;
    });
    // The lower order number is the older connection. If readers 3 and 5 and waiting 9 are all
    // idle, 3 goes; if both readers are under way, 9 does.
    if (idleWaiting != waiting_.end() && (oldestReader == nullptr || idleWaiting->order < readerOrder)) {
        ::close(int(idleWaiting->descriptor));
        waiting_.erase(idleWaiting);
    } else if (oldestReader != nullptr) {
        dropSocket(oldestReader);
    } else {
        // Everything held is bringing a frame, so the caller turns the newcomer away instead.
        return false;
    }
    tell(Told::LetGoForNewer, QStringLiteral("Let the oldest idle connection go for a newer one: %1 are being read and %2 wait")
                                  .arg(reading_.size())
                                  .arg(waiting_.size()));
    return true;
}

void WindowMessageEndpoint::promoteWaiting()
{
    // startReading may drop a late connection instead of giving it a place, so this goes on until
    // the places are filled or the queue is empty.
    while (!waiting_.empty() && reading_.size() < size_t(limits_.readConnections)) {
        const Waiting waiting = waiting_.front();
        // Off the queue before startReading, which can reach a message handler whose nested event
        // loop changes the queue.
        waiting_.pop_front();
        startReading(waiting);
    }
}

void WindowMessageEndpoint::startReading(const Waiting& waiting)
{
    // Looked at before the socket reads anything: a whole frame there is under way, however late.
    const Unread unread = unreadOn(waiting.descriptor);
    if (waiting.due.hasExpired() && unread != Unread::WholeFrame) {
        // A sender that has already hung up is let go without a line in the log.
        if (unread != Unread::HungUp)
            tell(Told::Late, QStringLiteral("Dropped a connection that brought no whole frame in %1 ms").arg(limits_.idleMs));
        ::close(int(waiting.descriptor));
        return;
    }
    auto* socket = new QLocalSocket(this);
    // Set before the socket reads anything, so that it never holds more than this of a sender's bytes.
    socket->setReadBufferSize(kReadAheadBytes);
    if (!socket->setSocketDescriptor(waiting.descriptor)) {
        qCWarning(lcWindowMessages) << "Cannot read a connection:" << socket->errorString();
        delete socket;
        return;
    }
    // A child of the socket, so it goes when the socket does.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, this, [this, socket] {
        tell(Told::Late, QStringLiteral("Dropped a connection that brought no whole frame in %1 ms").arg(limits_.idleMs));
        dropSocket(socket);
    });
    Connection& connection = reading_[socket];
    connection.idle = idle;
    connection.order = waiting.order;
    // A whole frame already there gets the full time for being read. Otherwise only the rest of
    // the original time is left: after 3000 ms in the queue, a limit of 5000 ms leaves 2000.
    if (unread == Unread::WholeFrame) {
        connection.sinceBytes.start();
        idle->start(limits_.idleMs);
    } else {
        idle->start(int(std::max<qint64>(0, waiting.due.remainingTime())));
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        // The last bytes can arrive together with the hang-up, so they are read before the
        // connection is judged to be gone.
        readFrames(socket);
        dropIfGone(socket);
    });
    readFrames(socket);
}

void WindowMessageEndpoint::readFrames(QLocalSocket* socket)
{
    // A handler may run a nested event loop, in which this socket can go away.
    const QPointer<QLocalSocket> guard(socket);
    while (guard) {
        // Looked up again each round, since the handler called at the end of the last one may have
        // dropped this connection.
        const auto found = reading_.find(socket);
        if (found == reading_.end())
            return;
        Connection& connection = found->second;
        if (socket->bytesAvailable() > 0)
            connection.sinceBytes.start();
        // Zero means that no frame has been let in yet: its prefix is incomplete or it waits for
        // room.
        if (connection.reserved == 0 && !reserveFrame(connection, socket))
            return;
        // Reads no further than the end of this frame, so the bytes of the next stay in the socket
        // until that frame is let in itself.
        connection.buffer += socket->read(connection.reserved - connection.buffer.size());
        if (connection.buffer.size() < connection.reserved)
            return;
        const QByteArray payload = connection.buffer.mid(kLengthPrefixBytes);
        // The connection is back at a frame boundary, with its reserved bytes given up, before any
        // handler runs. A nested event loop can then read the next frame without finding a
        // half-cleared state.
        connection.buffer.clear();
        connection.reserved = 0;
        connection.idle->start(limits_.idleMs);
        scheduleResume();
        const std::optional<WindowMessage> message = decodeWindowMessage(payload);
        if (!message)
            tell(Told::Malformed, QStringLiteral("Dropped a malformed frame of %1 bytes").arg(payload.size()));
        else if ((!message->wantsAnswer || answer(socket, *message)) && OnMessage)
            OnMessage(*message);
    }
}

// Collects the prefix and lets the frame in when the budget has room. After an oversized frame the
// connection is erased, so the caller must not touch its reference once this returns false.
bool WindowMessageEndpoint::reserveFrame(Connection& connection, QLocalSocket* socket)
{
    connection.buffer += socket->read(kLengthPrefixBytes - connection.buffer.size());
    if (connection.buffer.size() < kLengthPrefixBytes)
        return false;
    const quint32 length = qFromBigEndian<quint32>(connection.buffer.constData());
    const qint64 whole = kLengthPrefixBytes + qint64(length);
    // A frame larger than the whole budget would wait for room forever, so it is dropped rather
    // than held back.
    if (length > kWindowMessageMaxFrameBytes || whole > limits_.bufferedBytes) {
        tell(Told::Oversized, QStringLiteral("Dropped a connection announcing a frame of %1 bytes").arg(length));
        dropSocket(socket);
        return false;
    }
    // With a budget of 1000 and 700 reserved, an announced length of 296 makes 300 with its prefix
    // and fits, while 297 has to wait. The four prefix bytes stay in the buffer with nothing
    // reserved, which is how resumeWaiting knows such a connection.
    if (reservedBytes() + whole > limits_.bufferedBytes) {
        // The wait for room is not the sender's: its time starts again once the frame is let in.
        connection.idle->stop();
        return false;
    }
    // The whole frame counts against the budget from here on, however few of its bytes have
    // arrived.
    connection.reserved = whole;
    // Room for the whole frame at once: the bytes held are then the bytes reserved, never a
    // grown buffer's spare room.
    connection.buffer.reserve(whole);
    if (!connection.idle->isActive())
        connection.idle->start(limits_.idleMs);
    return true;
}

qint64 WindowMessageEndpoint::reservedBytes() const
{
    // Added up afresh each time, so dropping a connection gives its bytes back with no separate
    // count to keep in step.
    qint64 reserved = 0;
    for (const auto& [socket, connection] : reading_)
        reserved += connection.reserved;
    return reserved;
}

void WindowMessageEndpoint::scheduleResume()
{
    if (resumeScheduled_)
        return;
    resumeScheduled_ = true;
    // Runs from the event loop and not inside the caller, which may still hold a reference into
    // reading_. Requests made before it runs share the one call.
    QTimer::singleShot(0, this, &WindowMessageEndpoint::resumeWaiting);
}

void WindowMessageEndpoint::resumeWaiting()
{
    // Cleared first, so that room freed during this run schedules another.
    resumeScheduled_ = false;
    promoteWaiting();
    watchWaiting();
    // Gathered before any of them is read, because a handler may add or drop connections and upset
    // a walk over reading_. The guarded pointers turn null for sockets deleted meanwhile.
    QList<QPointer<QLocalSocket>> waitingForRoom;
    for (const auto& [socket, connection] : reading_) {
        if (connection.reserved == 0 && connection.buffer.size() == kLengthPrefixBytes)
            waitingForRoom.append(socket);
    }
    for (const QPointer<QLocalSocket>& socket : std::as_const(waitingForRoom)) {
        if (socket)
            readFrames(socket);
        // Its disconnected signal came while it was held back and will not come again, so this is
        // where it is dropped once its bytes are read.
        if (socket && socket->state() == QLocalSocket::UnconnectedState)
            dropIfGone(socket);
    }
}

// Waiting connections past their time that hold no whole frame go; one that does is read as soon
// as a place is free, which is soon: every connection before it is older and so due earlier.
void WindowMessageEndpoint::dropLateWaiting()
{
    for (auto waiting = waiting_.begin(); waiting != waiting_.end();) {
        // A connection still within its time is entered as holding a whole frame merely to keep
        // it, which spares looking at its socket.
        const Unread unread = waiting->due.hasExpired() ? unreadOn(waiting->descriptor) : Unread::WholeFrame;
        if (unread == Unread::WholeFrame) {
            ++waiting;
            continue;
        }
        if (unread != Unread::HungUp)
            tell(Told::Late, QStringLiteral("Dropped a waiting connection that brought no whole frame in %1 ms").arg(limits_.idleMs));
        ::close(int(waiting->descriptor));
        waiting = waiting_.erase(waiting);
    }
    watchWaiting();
}

// One timer serves the whole queue, set for the first connection whose time is not yet up. Those
// past it are left out, since one kept for its whole frame would otherwise set the timer off over
// and over.
void WindowMessageEndpoint::watchWaiting()
{
    if (waitingWatch_ == nullptr) {
        waitingWatch_ = new QTimer(this);
        waitingWatch_->setSingleShot(true);
        connect(waitingWatch_, &QTimer::timeout, this, &WindowMessageEndpoint::dropLateWaiting);
    }
    const auto next = std::find_if(waiting_.cbegin(), waiting_.cend(), [](const Waiting& waiting) { return !waiting.due.hasExpired(); });
    if (next == waiting_.cend())
        waitingWatch_->stop();
    else
        waitingWatch_->start(int(std::max<qint64>(1, next->due.remainingTime())));
}

void WindowMessageEndpoint::dropIfGone(QLocalSocket* socket)
{
    // Bytes still unread wait for room; the socket keeps them after its sender hung up.
    if (socket->bytesAvailable() != 0)
        return;
    const auto found = reading_.find(socket);
    // A non-empty buffer means the sender left in the middle of a frame, since a finished frame
    // empties it.
    if (found != reading_.end() && !found->second.buffer.isEmpty())
        tell(Told::HungUpInAFrame,
             QStringLiteral("Dropped an incomplete frame of %1 bytes: its sender hung up").arg(found->second.buffer.size()));
    dropSocket(socket);
}

bool WindowMessageEndpoint::answer(QLocalSocket* socket, const WindowMessage& message)
{
    // With no Refusal set, every message that wants an answer is accepted.
    const QString refusal = Refusal ? Refusal(message) : QString();
    // The answer repeats the message number and carries 1 in wParam for accepted or 0 for refused,
    // which is what the sender tests.
    WindowMessage reply{message.message, refusal.isEmpty() ? 1 : 0, 0, {}};
    if (!refusal.isEmpty()) {
        reply.values.insert(QLatin1String(kRefusalValue), refusal);
        tell(Told::Refused, QStringLiteral("Refused message %1: %2").arg(message.message).arg(refusal));
    }
    socket->write(encodeWindowMessage(reply));
    // Pushed out now, because OnMessage runs next and may keep the event loop from sending it for
    // a while.
    socket->flush();
    return refusal.isEmpty();
}

void WindowMessageEndpoint::dropSocket(QLocalSocket* socket)
{
    const auto found = reading_.find(socket);
    // Dropping a socket a second time does nothing, so callers need not know whether a handler has
    // done it already.
    if (found == reading_.end())
        return;
    found->second.idle->stop();
    reading_.erase(found);
    // Before abort, whose disconnected signal would otherwise lead back into readFrames and
    // dropIfGone.
    socket->disconnect(this);
    socket->abort();
    // Deleted later, since this can be running inside one of the socket's own signals.
    socket->deleteLater();
    scheduleResume();
}

// Keeps a flood of bad connections from flooding the log. Of 50 malformed frames in one burst, the
// first is logged in full and the other 49 are only counted, for tellCounts to report.
void WindowMessageEndpoint::tell(Told kind, const QString& line)
{
    const auto index = size_t(kind);
    if (quietUntil_[index].hasExpired()) {
        // A refused message is the receiver's choice, not a fault of the sender.
        if (kind == Told::Refused)
            qCInfo(lcWindowMessages).noquote() << line;
        else
            qCWarning(lcWindowMessages).noquote() << line;
        quietUntil_[index].setRemainingTime(kCountEveryMs);
        return;
    }
    ++untold_[index];
    if (countsWatch_ == nullptr) {
        countsWatch_ = new QTimer(this);
        countsWatch_->setInterval(kCountEveryMs);
        connect(countsWatch_, &QTimer::timeout, this, &WindowMessageEndpoint::tellCounts);
    }
    if (!countsWatch_->isActive())
        countsWatch_->start();
}

void WindowMessageEndpoint::tellCounts()
{
    bool told = false;
    for (size_t index = 0; index < untold_.size(); ++index) {
        if (untold_[index] == 0)
            continue;
        qCWarning(lcWindowMessages).noquote()
            << QStringLiteral("In the last second %1 more %2").arg(untold_[index]).arg(QLatin1String(countedAs(int(index))));
        untold_[index] = 0;
        // The quiet time starts again with each count, so a lasting flood goes on giving counts
        // rather than full lines.
        quietUntil_[index].setRemainingTime(kCountEveryMs);
        told = true;
    }
    // A round with nothing to report ends the timer, and tell starts it again with the next line
    // it holds back.
    if (!told)
        countsWatch_->stop();
}

}  // namespace platform
