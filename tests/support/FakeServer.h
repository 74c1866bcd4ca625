#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// One header line as it crossed the wire, Windows-1252 decoded.
struct FakeHeaderLine {
    QString name;
    QString value;

    friend bool operator==(const FakeHeaderLine&, const FakeHeaderLine&) = default;
};

// One request as the server received it.
struct FakeRequest {
    int method = -1;  // the decimal number the path names ("/4" is 4); -1 for any other path
    QByteArray verb;  // "POST", "GET" ...
    QByteArray path;
    int httpVersion = 11;  // 10 or 11
    QList<FakeHeaderLine> headers;  // in the order received, names spelled as sent
    QByteArray body;
    int connection = 0;  // which of the server's connections carried it, counted from 1 as accepted

    // The value of the first header line of that name (compared without regard to case), or
    // nothing when the request has none.
    std::optional<QString> header(QStringView name) const;
    // The header lines a caller chose, as "Name: value" in order: without the transport's lines and
    // the database and login lines the request component adds to every request.
    QStringList callerHeaderLines() const;
    // The user name of the request's basic authentication; "" without one.
    QString basicUserName() const;

    // The body read as the comma text of Windows-1252 post parameters. Decoded on each call, so
    // recording a large upload costs no decoding.
    QStringList postParams() const;
};

// Holds the replies scripted with it until the test opens it, however long that takes: a test acts
// while a request is surely still out, with no stretch of time a loaded machine could overrun. A
// copy is the same gate. Once open, it stays open. A gate never opened holds its replies until the
// server stops.
class FakeGate {
public:
    FakeGate();
    void open() const;
    // Runs `then` at once when the gate is open, else on the thread that opens it.
    void whenOpen(std::function<void()> then) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// What the server answers to one request; build it like a sentence:
//   FakeReply::ok("body").header("CRC", "7")
//   FakeReply::status("HTTP/1.1 499 Invalid DB")
//   FakeReply::ok(bytes).truncatedTo(10)
//   FakeReply::drop().delay(50ms)
// Unless the script sets Content-Length itself (or asks for none), the server adds the header
// after the scripted ones, giving the body's full length.
class FakeReply {
public:
    // The status line is sent verbatim, so any version and reason phrase can be scripted.
    static FakeReply status(QByteArray statusLine);
    static FakeReply ok(QByteArray body = {});
    static FakeReply ok(const char* body);
    static FakeReply ok(const QString& text);  // sent as Windows-1252
    // The connection is closed once the request has arrived, without a byte of reply.
    static FakeReply drop();

    // Each of the following gives a changed copy. truncatedTo, stalledAfter and
    // withoutContentLength exclude one another: the last one chosen holds.

    // Header lines go out in the order they were added, converted to Windows-1252.
    FakeReply header(const QString& name, const QString& value) const;
    FakeReply body(QByteArray bytes) const;
    FakeReply body(const char* bytes) const;
    FakeReply body(const QString& text) const;  // sent as Windows-1252
    // Waits this long after the request has arrived before answering (or dropping).
    FakeReply delay(std::chrono::milliseconds wait) const;
    // Answers (or drops) only once the gate is open.
    FakeReply heldUntil(FakeGate gate) const;
    // Sends only the first `bytes` bytes of the body, still announcing its full length, then
    // closes the connection: a transfer that ends prematurely.
    FakeReply truncatedTo(qsizetype bytes) const;
    // Sends only the first `bytes` bytes of the body, then sends nothing more and holds the
    // connection open until the client gives up: a transfer to cancel halfway.
    FakeReply stalledAfter(qsizetype bytes) const;
    // Sends no Content-Length and closes the connection after the body to mark its end.
    FakeReply withoutContentLength() const;
    // Sends the body in pieces of `bytes`, waiting `pause` before each: a slow line that keeps
    // moving. Combines with the endings above.
    FakeReply paced(qsizetype bytes, std::chrono::milliseconds pause) const;
    // A chunked reply whose chunks, each the body, never end: the server sends until the client
    // hangs up.
    FakeReply endlessChunks() const;

    // What the server reads to send the reply.
    // The status line, header block and the blank line that ends it.
    QByteArray head() const;
    // The part of the body that goes out; valid while this reply lives.
    QByteArrayView bodyToSend() const;
    std::chrono::milliseconds delayBeforeReply() const { return delay_; }
    const std::optional<FakeGate>& gate() const { return gate_; }
    bool dropsConnection() const { return ending_ == Ending::Drop; }
    bool stalls() const { return ending_ == Ending::Stall; }
    bool endless() const { return ending_ == Ending::Endless; }
    qsizetype paceBytes() const { return paceBytes_; }
    std::chrono::milliseconds pace() const { return pace_; }
    // Whether the connection can carry another request after this reply.
    bool keepsConnection() const;

private:
    enum class Ending { Complete, Truncate, Stall, Drop, CloseToEndBody, Endless };

    explicit FakeReply(QByteArray statusLine);
    bool hasHeader(const QByteArray& name) const;

    QByteArray statusLine_;
    QList<std::pair<QByteArray, QByteArray>> headers_;
    QByteArray body_;
    std::chrono::milliseconds delay_{0};
    std::optional<FakeGate> gate_;
    Ending ending_ = Ending::Complete;
    qsizetype bytesToSend_ = 0;  // for Truncate and Stall
    qsizetype paceBytes_ = 0;  // 0: the body goes out at once
    std::chrono::milliseconds pace_{0};
};

// Method numbers are ints here; the kit's method enumeration converts directly.
template <typename T>
concept FakeMethodNumber = std::is_integral_v<T> || std::is_enum_v<T>;

// A real HTTP server on an ephemeral loopback port, serving on a thread of its own. A test
// scripts the reply to each method number and reads back every request that arrived. Every
// request is recorded before its reply is sent, so once a client has its reply, requests()
// already holds the request.
class FakeServer {
public:
    // Listens on 127.0.0.1 at `port` (0: a free port the system picks); throws a
    // std::runtime_error when the port cannot be bound.
    explicit FakeServer(std::uint16_t port = 0);
    // Stops at once, breaking off any connection, delayed reply or stalled transfer.
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>/<method>"
    QByteArray url(FakeMethodNumber auto method) const { return urlFor(static_cast<int>(method)); }

    using Responder = std::function<FakeReply(const FakeRequest&)>;

    // Every request for `method` gets this reply from now on (after any replies queued with
    // replyOnce).
    void reply(FakeMethodNumber auto method, FakeReply reply)
    {
        respond(method, [reply](const FakeRequest&) { return reply; });
    }
    // Builds the reply from the request, for replies that depend on what was sent; called on the
    // server's thread.
    void respond(FakeMethodNumber auto method, Responder responder)
    {
        setResponder(static_cast<int>(method), std::move(responder));
    }
    // The responder `method` has now (one giving the default reply when none is scripted), so that
    // a later script can answer some requests itself and hand the others on.
    Responder responderOf(FakeMethodNumber auto method) const { return currentResponder(static_cast<int>(method)); }
    // Queues a reply for the next request for `method`; queued replies are served in the order
    // they were queued, before the standing reply: "first 497, then 200".
    void replyOnce(FakeMethodNumber auto method, FakeReply reply)
    {
        queueReply(static_cast<int>(method), std::move(reply));
    }
    // The reply to methods without a script; at first FakeReply::ok() with an empty body.
    void setDefaultReply(FakeReply reply);

    // Called on the server's thread for every request, after it was recorded.
    void onRequest(std::function<void(const FakeRequest&)> observer);

    QList<FakeRequest> requests() const;
    QList<FakeRequest> requestsFor(FakeMethodNumber auto method) const
    {
        return requestsForMethod(static_cast<int>(method));
    }
    // Waits until at least `count` requests have arrived, letting the calling thread's Qt events
    // run meanwhile (a client may need the main thread to get its request out). False when the
    // time ran out first.
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    struct Impl;

    QByteArray urlFor(int method) const;
    void setResponder(int method, Responder responder);
    Responder currentResponder(int method) const;
    void queueReply(int method, FakeReply reply);
    QList<FakeRequest> requestsForMethod(int method) const;

    std::unique_ptr<Impl> impl_;
};
