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

std::optional<uid_t> peerUserId(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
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
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3").arg(baseName).arg(QCoreApplication::applicationPid()).arg(++endpointCounter));
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &WindowMessageEndpoint::acceptConnections);
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        qCWarning(lcWindowMessages) << "Cannot listen at" << path << ":" << server_->errorString();
        close();
        return false;
    }
    return true;
}

void WindowMessageEndpoint::close()
{
    for (QLocalSocket* socket : pending_.keys())
        dropSocket(socket);
    delete server_;
    server_ = nullptr;
}

QString WindowMessageEndpoint::endpointName() const
{
    return server_ != nullptr && server_->isListening() ? server_->fullServerName() : QString();
}

void WindowMessageEndpoint::acceptConnections()
{
    while (server_ != nullptr && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        const std::optional<uid_t> peer = peerUserId(*socket);
        if (peer != geteuid()) {
            if (peer)
                qCWarning(lcWindowMessages) << "Refused a connection from user id" << *peer;
            else
                qCWarning(lcWindowMessages) << "Refused a connection whose user cannot be told";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        pending_.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrames(socket);
            dropSocket(socket);
        });
        readFrames(socket);
    }
}

void WindowMessageEndpoint::readFrames(QLocalSocket* socket)
{
    // A handler may run a nested event loop, in which this socket can go away.
    const QPointer<QLocalSocket> guard(socket);
    while (guard && pending_.contains(socket)) {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        if (buffer.size() < kLengthPrefixBytes)
            return;
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        if (length > kWindowMessageMaxFrameBytes) {
            qCWarning(lcWindowMessages) << "Dropped a connection announcing a frame of" << length << "bytes";
            dropSocket(socket);
            return;
        }
        if (buffer.size() < kLengthPrefixBytes + qsizetype(length))
            return;
        const QByteArray payload = buffer.mid(kLengthPrefixBytes, length);
        buffer.remove(0, kLengthPrefixBytes + length);
        const std::optional<WindowMessage> message = decodeWindowMessage(payload);
        if (!message)
            qCWarning(lcWindowMessages) << "Dropped a malformed frame of" << length << "bytes";
        else if ((!message->wantsAnswer || answer(socket, *message)) && OnMessage)
            OnMessage(*message);
    }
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
    const auto pending = pending_.constFind(socket);
    if (pending == pending_.cend())
        return;
    if (!pending->isEmpty())
        qCWarning(lcWindowMessages) << "Dropped an incomplete frame of" << pending->size() << "bytes";
    pending_.erase(pending);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace platform
