#include "WindowMessages.h"

#include <QCoreApplication>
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

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace platform {

Q_LOGGING_CATEGORY(lcWindowMessages, "stavlin.windowmessages")

namespace {

// Marks a payload as one of ours, so a stray writer's bytes read as malformed, not as a message.
constexpr quint32 kFrameTag = 0x53564D31;  // "SVM1"
// The same frame from a sender that waits for the answer.
constexpr quint32 kAnswerWantedTag = 0x53564D32;  // "SVM2"
constexpr auto kRefusalValue = "Refusal";
constexpr int kLengthPrefixBytes = 4;
constexpr int kSendTimeoutMs = 5000;
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

std::atomic<int> endpointCounter{0};

QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool isSocket(const QString& path)
{
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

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
        values.insert(name, text);
    }
    return true;
}

}  // namespace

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

std::optional<WindowMessageAnswer> sendWindowMessageForAnswer(const QString& endpointName, WindowMessage message)
{
    message.wantsAnswer = true;
    QLocalSocket socket;
    if (!handOver(socket, endpointName, message))
        return std::nullopt;
    QByteArray buffer;
    std::optional<WindowMessage> answer;
    QEventLoop loop;
    QTimer::singleShot(kSendTimeoutMs, &loop, &QEventLoop::quit);
    const auto take = [&] {
        buffer += socket.readAll();
        answer = answerFrame(buffer);
        if (answer || buffer.size() > kLengthPrefixBytes + qsizetype(kWindowMessageMaxFrameBytes))
            loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, take);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    take();
    if (!answer && socket.state() == QLocalSocket::ConnectedState)
        loop.exec();
    socket.disconnectFromServer();
    if (!answer) {
        qCWarning(lcWindowMessages) << "Message" << message.message << "got no answer from" << endpointName;
        return std::nullopt;
    }
    return WindowMessageAnswer{answer->wParam == 1, answer->values.value(QLatin1String(kRefusalValue))};
}

QStringList listeningEndpoints(const QString& baseName)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    const QRegularExpression ownName(QRegularExpression::anchoredPattern(QRegularExpression::escape(baseName) +
                                                                         QStringLiteral("-\\d+-\\d+")));
    QFileInfoList candidates;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (ownName.match(entry.fileName()).hasMatch() && isSocket(entry.filePath()))
            candidates.append(entry);
    }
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

}  // namespace

WindowMessageEndpoint::WindowMessageEndpoint(QObject* parent) : QObject(parent) {}

WindowMessageEndpoint::~WindowMessageEndpoint()
{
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
    path_ = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3").arg(baseName).arg(QCoreApplication::applicationPid()).arg(++endpointCounter));
    if (!startServer()) {
        close();
        return false;
    }
    listenWatch_ = new QTimer(this);
    listenWatch_->setInterval(kListenWatchMs);
    connect(listenWatch_, &QTimer::timeout, this, &WindowMessageEndpoint::keepListening);
    listenWatch_->start();
    return true;
}

bool WindowMessageEndpoint::startServer()
{
    // The old server goes first: as it is deleted it removes the socket it listened at.
    delete server_;
    auto* server = new DescriptorServer(this);
    server_ = server;
    server->OnDescriptor = [this](qintptr descriptor) { takeConnection(descriptor); };
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path_);
    if (server->listen(path_))
        return true;
    if (!toldNotListening_)
        qCWarning(lcWindowMessages) << "Cannot listen at" << path_ << ":" << server->errorString();
    delete server_;
    server_ = nullptr;
    return false;
}

void WindowMessageEndpoint::keepListening()
{
    if (server_ != nullptr && server_->isListening() && server_->socketDescriptor() != -1)
        return;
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
    while (!reading_.empty())
        dropSocket(reading_.begin()->first);
    for (const qintptr descriptor : waiting_)
        ::close(int(descriptor));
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

void WindowMessageEndpoint::setLimits(const WindowMessageEndpointLimits& limits)
{
    limits_ = limits;
    for (const auto& [socket, connection] : reading_) {
        connection.idle->setInterval(limits_.idleMs);
        connection.idle->start();
    }
}

void WindowMessageEndpoint::takeConnection(qintptr descriptor)
{
    const std::optional<uid_t> peer = peerUserId(descriptor);
    if (peer != geteuid()) {
        if (peer)
            qCWarning(lcWindowMessages) << "Refused a connection from user id" << *peer;
        else
            qCWarning(lcWindowMessages) << "Refused a connection whose user cannot be told";
        ::close(int(descriptor));
    } else if (reading_.size() < size_t(limits_.readConnections)) {
        startReading(descriptor);
    } else if (waiting_.size() < size_t(limits_.waitingConnections)) {
        waiting_.push_back(descriptor);
    } else {
        qCWarning(lcWindowMessages) << "Turned a connection away:" << reading_.size() << "are being read and"
                                    << waiting_.size() << "wait";
        ::close(int(descriptor));
    }
}

void WindowMessageEndpoint::startReading(qintptr descriptor)
{
    auto* socket = new QLocalSocket(this);
    // Set before the socket reads anything, so that it never holds more than this of a sender's bytes.
    socket->setReadBufferSize(kReadAheadBytes);
    if (!socket->setSocketDescriptor(descriptor)) {
        qCWarning(lcWindowMessages) << "Cannot read a connection:" << socket->errorString();
        delete socket;
        return;
    }
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(limits_.idleMs);
    connect(idle, &QTimer::timeout, this, [this, socket] {
        qCWarning(lcWindowMessages) << "Dropped a connection that brought no whole frame in" << limits_.idleMs << "ms";
        dropSocket(socket);
    });
    reading_[socket].idle = idle;
    idle->start();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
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
        const auto found = reading_.find(socket);
        if (found == reading_.end())
            return;
        Connection& connection = found->second;
        if (connection.reserved == 0 && !reserveFrame(connection, socket))
            return;
        connection.buffer += socket->read(connection.reserved - connection.buffer.size());
        if (connection.buffer.size() < connection.reserved)
            return;
        const QByteArray payload = connection.buffer.mid(kLengthPrefixBytes);
        connection.buffer.clear();
        connection.reserved = 0;
        connection.idle->start();
        scheduleResume();
        const std::optional<WindowMessage> message = decodeWindowMessage(payload);
        if (!message)
            qCWarning(lcWindowMessages) << "Dropped a malformed frame of" << payload.size() << "bytes";
        else if ((!message->wantsAnswer || answer(socket, *message)) && OnMessage)
            OnMessage(*message);
    }
}

bool WindowMessageEndpoint::reserveFrame(Connection& connection, QLocalSocket* socket)
{
    connection.buffer += socket->read(kLengthPrefixBytes - connection.buffer.size());
    if (connection.buffer.size() < kLengthPrefixBytes)
        return false;
    const quint32 length = qFromBigEndian<quint32>(connection.buffer.constData());
    const qint64 whole = kLengthPrefixBytes + qint64(length);
    if (length > kWindowMessageMaxFrameBytes || whole > limits_.bufferedBytes) {
        qCWarning(lcWindowMessages) << "Dropped a connection announcing a frame of" << length << "bytes";
        dropSocket(socket);
        return false;
    }
    if (reservedBytes() + whole > limits_.bufferedBytes) {
        // The wait for room is not the sender's: its time starts again once the frame is let in.
        connection.idle->stop();
        return false;
    }
    connection.reserved = whole;
    // Room for the whole frame at once: the bytes held are then the bytes reserved, never a
    // grown buffer's spare room.
    connection.buffer.reserve(whole);
    if (!connection.idle->isActive())
        connection.idle->start();
    return true;
}

qint64 WindowMessageEndpoint::reservedBytes() const
{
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
    QTimer::singleShot(0, this, &WindowMessageEndpoint::resumeWaiting);
}

void WindowMessageEndpoint::resumeWaiting()
{
    resumeScheduled_ = false;
    while (!waiting_.empty() && reading_.size() < size_t(limits_.readConnections)) {
        const qintptr descriptor = waiting_.front();
        waiting_.pop_front();
        startReading(descriptor);
    }
    QList<QPointer<QLocalSocket>> waitingForRoom;
    for (const auto& [socket, connection] : reading_) {
        if (connection.reserved == 0 && connection.buffer.size() == kLengthPrefixBytes)
            waitingForRoom.append(socket);
    }
    for (const QPointer<QLocalSocket>& socket : std::as_const(waitingForRoom)) {
        if (socket)
            readFrames(socket);
        if (socket && socket->state() == QLocalSocket::UnconnectedState)
            dropIfGone(socket);
    }
}

void WindowMessageEndpoint::dropIfGone(QLocalSocket* socket)
{
    // Bytes still unread wait for room; the socket keeps them after its sender hung up.
    if (socket->bytesAvailable() == 0)
        dropSocket(socket);
}

bool WindowMessageEndpoint::answer(QLocalSocket* socket, const WindowMessage& message)
{
    const QString refusal = Refusal ? Refusal(message) : QString();
    WindowMessage reply{message.message, refusal.isEmpty() ? 1 : 0, 0, {}};
    if (!refusal.isEmpty()) {
        reply.values.insert(QLatin1String(kRefusalValue), refusal);
        qCInfo(lcWindowMessages) << "Refused message" << message.message << ":" << refusal;
    }
    socket->write(encodeWindowMessage(reply));
    socket->flush();
    return refusal.isEmpty();
}

void WindowMessageEndpoint::dropSocket(QLocalSocket* socket)
{
    const auto found = reading_.find(socket);
    if (found == reading_.end())
        return;
    if (!found->second.buffer.isEmpty())
        qCWarning(lcWindowMessages) << "Dropped an incomplete frame of" << found->second.buffer.size() << "bytes";
    found->second.idle->stop();
    reading_.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    scheduleResume();
}

}  // namespace platform
