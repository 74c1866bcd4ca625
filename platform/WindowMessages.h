#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Window messages between processes of the same user. A receiving window listens on a local
// socket in the user's runtime folder; the socket's full path is the "handle" it publishes for
// senders to find. A message is one frame: a number, wParam, lParam and named text values, so the
// data a request needs travels with it instead of waiting in shared settings for anyone to
// overwrite.
namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcWindowMessages)

struct WindowMessage {
    quint32 message = 0;
    qint64 wParam = 0;
    qint64 lParam = 0;
    // A name that is absent differs from one that carries "".
    QMap<QString, QString> values;
    // The sender waits for the receiver to say whether it takes the message (see
    // sendWindowMessageForAnswer); it travels in the frame.
    bool wantsAnswer = false;

    friend bool operator==(const WindowMessage&, const WindowMessage&) = default;
};

// The largest frame a receiver takes, length prefix excluded, and the most named values in one.
inline constexpr quint32 kWindowMessageMaxFrameBytes = 1024 * 1024;
inline constexpr quint32 kWindowMessageMaxValues = 256;

// The whole frame as it goes on the wire: a 32-bit big-endian length, then the payload.
QByteArray encodeWindowMessage(const WindowMessage& message);
// The message in one frame's payload (no length prefix); nothing when the payload is not exactly
// one well-formed message.
std::optional<WindowMessage> decodeWindowMessage(const QByteArray& payload);

// Sends one message to the endpoint of that name and waits only until it is handed over, as a
// posted message would be; false (and logged) when no endpoint answers or the frame did not go out.
bool sendWindowMessage(const QString& endpointName, const WindowMessage& message);

// The receiver's word on a message sent for an answer: taken, or refused and why.
struct WindowMessageAnswer {
    bool taken = false;
    QString refusal;
};

// Sends the message as sendWindowMessage does, then waits for the receiver's answer, running the
// calling thread's events meanwhile (a receiver on the same thread answers too). Nothing (and
// logged) when no endpoint answers, the frame did not go out or no answer came in time.
std::optional<WindowMessageAnswer> sendWindowMessageForAnswer(const QString& endpointName, WindowMessage message);

// The names of the endpoints of that base name listening in the user's runtime folder, newest
// first: where a sender looks when no endpoint is published, or the published one is gone. A
// socket of the user's left there by a process that ended (it refuses connections) is removed,
// not listed; one line tells how many went.
QStringList listeningEndpoints(const QString& baseName);

// What one endpoint holds for the senders it is reading, whatever they send: a sender that stops
// sending keeps no memory or descriptor past the time bound.
struct WindowMessageEndpointLimits {
    // Connections read at once, and more waiting unread behind them. When all places are taken, the
    // oldest connection that brings nothing is let go for the newest; only when every one of them
    // is bringing a frame is the newest turned away.
    int readConnections = 8;
    int waitingConnections = 64;
    // Bytes of unfinished frames held for all connections together: a frame is read only once the
    // room for the whole of it is there, so frames under way always complete.
    qint64 bufferedBytes = 4 * qint64(kWindowMessageMaxFrameBytes);
    // How long a connection may take from its accept, waiting or read, to bring its first whole
    // frame, and after each frame its next one; one that does not is let go. Well within the 5 s a
    // sender waits, as a sender writes its frame at once.
    int idleMs = 2'000;
};

// The receiving end. Messages are handed to OnMessage on the endpoint's thread in arrival order.
// Only processes of the same user get through: the socket and its folder are the user's alone,
// and the peer's user id is checked on every connection. A refused peer and a malformed frame
// are dropped with a log line; such lines are told at a bounded rate, the first of each kind in
// full and the rest as a count each second, so a burst of senders cannot flood the log.
class WindowMessageEndpoint : public QObject {
    Q_OBJECT

public:
    explicit WindowMessageEndpoint(QObject* parent = nullptr);
    ~WindowMessageEndpoint() override;

    // Listens at "<runtime folder>/<baseName>-<process id>-<n>": every endpoint has a place of
    // its own, so one that closes never removes a newer one's socket. The newest instance takes
    // over by publishing its name where senders look. A socket a crashed process left at that
    // place is replaced. False (and logged) when the socket cannot be created. Should the socket
    // stop listening later (Qt's server closes itself and removes the socket when accepting a
    // connection fails, as when the process has no descriptor left), the endpoint listens again
    // at the same place as soon as it can, so the published name stays good.
    bool listen(const QString& baseName);
    void close();

    // What senders pass to sendWindowMessage: the place it listens at, also while it waits to
    // listen there again; "" once closed or when listen failed.
    QString endpointName() const;

    // For tests: other bounds than the defaults, for the connections that come after; the idle
    // bound starts again at once for the connections held.
    void setLimits(const WindowMessageEndpointLimits& limits);

    std::function<void(const WindowMessage&)> OnMessage;
    // Asked first for a message whose sender waits for an answer: why it is refused, "" when it is
    // taken. A refused message is answered and never reaches OnMessage. Unset: every message is
    // taken.
    std::function<QString(const WindowMessage&)> Refusal;

private:
    // A connection being read: the frame under way, and the room taken for the whole of it (0
    // until its length is known and fits).
    struct Connection {
        QByteArray buffer;
        qint64 reserved = 0;
        QTimer* idle = nullptr;
        // The order of its accept: the lower, the older.
        quint64 order = 0;
        // Since its sender's bytes last came in; not started while none came.
        QElapsedTimer sinceBytes;
    };
    // A connection accepted and not read yet: its bytes stay with the sender.
    struct Waiting {
        qintptr descriptor = -1;
        quint64 order = 0;
        QDeadlineTimer due;
    };
    // What a log line tells about a sender; each kind is told at a bounded rate.
    enum class Told { Late, LetGoForNewer, TurnedAway, HungUpInAFrame, Oversized, Malformed, OtherUser, Refused, Count };

    bool startServer();
    void keepListening();
    void takeConnection(qintptr descriptor);
    bool letOldestIdleGo();
    void promoteWaiting();
    void startReading(const Waiting& waiting);
    void readFrames(QLocalSocket* socket);
    bool reserveFrame(Connection& connection, QLocalSocket* socket);
    qint64 reservedBytes() const;
    void resumeWaiting();
    void scheduleResume();
    void dropLateWaiting();
    void watchWaiting();
    void dropIfGone(QLocalSocket* socket);
    bool answer(QLocalSocket* socket, const WindowMessage& message);
    void dropSocket(QLocalSocket* socket);
    void tell(Told kind, const QString& line);
    void tellCounts();

    WindowMessageEndpointLimits limits_;
    QString path_;
    QLocalServer* server_ = nullptr;
    QTimer* listenWatch_ = nullptr;
    QTimer* waitingWatch_ = nullptr;
    QTimer* countsWatch_ = nullptr;
    bool toldNotListening_ = false;
    bool resumeScheduled_ = false;
    quint64 accepted_ = 0;
    std::unordered_map<QLocalSocket*, Connection> reading_;
    std::deque<Waiting> waiting_;
    std::array<int, size_t(Told::Count)> untold_{};
    std::array<QDeadlineTimer, size_t(Told::Count)> quietUntil_{};
};

}  // namespace platform
