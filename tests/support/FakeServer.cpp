/*
 * Runs a scripted HTTP server on the loopback interface, in a thread of its own, for tests of HTTP
 * clients. Impl accepts connections and starts a Session for each; the session reads a request,
 * escapes its header lines for Beast's parser, and passes the result to ServerState, which records
 * it and picks the reply. The session then sends that reply whole, cut short, in pieces, without
 * end or not at all. The script and the record are shared with the test's thread under a mutex. A
 * reply is chosen once its request has arrived in full, so it must be scripted before then.
 */
#include "FakeServer.h"

#include "MethodNumber.h"

#include "AnsiCodePage.h"
#include "CommaText.h"

#include <QLoggingCategory>
#include <QTest>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffer_traits.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

Q_LOGGING_CATEGORY(lcFakeServer, "stavlin.test.fakeserver")

// Request headers can carry long ID lists; Beast's default limit of 8 KB is too small for them.
constexpr std::uint32_t kHeaderLimit = 16 * 1024 * 1024;

// The view owns nothing and lasts only as long as the parsed message, so callers copy or decode it
// at once.
QByteArrayView viewOf(beast::string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

// Collects a request body straight into a QByteArray, so an upload of hundreds of MB is held once.
struct ByteArrayBody {
    using value_type = QByteArray;

    // Beast builds a reader over the message's body, calls init once the header is known, put for
    // each piece that arrives, and finish at the end.
    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : body_(body)
        {
        }

        void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec)
        {
            // A chunked request announces no length; the array then grows as the pieces come.
            if (length)
                body_.reserve(static_cast<qsizetype>(*length));
            ec = {};
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, beast::error_code& ec)
        {
            for (const auto buffer : beast::buffers_range_ref(buffers))
                body_.append(static_cast<const char*>(buffer.data()), static_cast<qsizetype>(buffer.size()));
            ec = {};
            // Reports every byte as taken; Beast keeps bytes that a reader does not count and
            // offers them again.
            return beast::buffer_bytes(buffers);
        }

        void finish(beast::error_code& ec) { ec = {}; }

    private:
        value_type& body_;
    };
};

using Message = http::request<ByteArrayBody>;

// The client's own server takes any byte but CR and LF in a header line (the login's user agent
// carries 0x01), while the HTTP parser refuses control characters; so the header lines are
// percent-escaped before parsing (control characters and "%" itself) and unescaped on record.
QByteArray escapedHeaderLines(QByteArrayView lines)
{
    QByteArray escaped;
    escaped.reserve(lines.size());
    for (const char c : lines) {
        const auto byte = static_cast<unsigned char>(c);
        // CR and LF must pass as they are, since they divide the lines. Bytes from 0x80 up pass
        // too. A value of "a%" followed by 0x01 becomes "a%25%01".
        const bool plain = c == '\r' || c == '\n' || c == '\t' || (byte >= 0x20 && byte != 0x7F && c != '%');
        if (plain)
            escaped.append(c);
        else
            escaped.append('%').append(QByteArray::number(byte, 16).rightJustified(2, '0').toUpper());
    }
    return escaped;
}

// Undoes escapedHeaderLines exactly because "%" itself was escaped: a client's literal "%41"
// reaches the parser as "%2541" and comes back as "%41", not as "A".
QByteArray unescapedHeader(QByteArrayView text)
{
    return QByteArray::fromPercentEncoding(text.toByteArray());
}

// Copies out of the message what the record needs and moves the body, which may be large. Header
// bytes are unescaped before they are decoded from ANSI, as the escapes stand for bytes, not
// characters. The version is ten times the major number plus the minor, so HTTP/1.1 gives 11.
FakeRequest toFakeRequest(Message&& message, int connection)
{
    FakeRequest request;
    request.connection = connection;
    request.verb = viewOf(message.method_string()).toByteArray();
    request.path = viewOf(message.target()).toByteArray();
    request.method = MethodNumberOf(request.path);
    request.httpVersion = static_cast<int>(message.version());
    for (const auto& field : message)
        request.headers.append({platform::FromAnsi(unescapedHeader(viewOf(field.name_string()))),
                                platform::FromAnsi(unescapedHeader(viewOf(field.value())))});
    request.body = std::move(message.body());
    return request;
}

// The script and the record, shared by the test's thread and the server's.
class ServerState {
public:
    // Records the request and picks its reply under one lock: a queued reply for the method comes
    // first, then the method's responder, then the default reply. The responder and the observer
    // are copied, so the test may replace them while they run.
    FakeReply receive(const FakeRequest& request)
    {
        std::unique_lock lock(mutex_);
        requests_.append(request);
        std::optional<FakeReply> queued = takeQueued(request.method);
        const FakeServer::Responder responder = responderFor(request.method);
        const std::function<void(const FakeRequest&)> observer = observer_;
        lock.unlock();

        // Outside the lock: a responder or observer may well read the record.
        FakeReply reply = queued ? *queued : responder(request);
        // Runs after the reply is made but before any of it is sent, so the observer can act while
        // the client is still waiting. It runs on the server's thread and holds up all connections
        // until it returns.
        if (observer)
            observer(request);
        return reply;
    }

    void setResponder(int method, FakeServer::Responder responder)
    {
        const std::lock_guard lock(mutex_);
        responders_[method] = std::move(responder);
    }

    FakeServer::Responder responderOf(int method) const
    {
        const std::lock_guard lock(mutex_);
        return responderFor(method);
    }

    void queueReply(int method, FakeReply reply)
    {
        const std::lock_guard lock(mutex_);
        queued_[method].push_back(std::move(reply));
    }

    void setDefaultReply(FakeReply reply)
    {
        const std::lock_guard lock(mutex_);
        defaultReply_ = std::move(reply);
    }

    void setObserver(std::function<void(const FakeRequest&)> observer)
    {
        const std::lock_guard lock(mutex_);
        observer_ = std::move(observer);
    }

    QList<FakeRequest> requests() const
    {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

    qsizetype requestCount() const
    {
        const std::lock_guard lock(mutex_);
        return requests_.size();
    }

private:
    // The caller must hold the mutex. A queued reply serves one request; once the queue is empty
    // the method falls back to its responder.
    std::optional<FakeReply> takeQueued(int method)
    {
        const auto queue = queued_.find(method);
        if (queue == queued_.end() || queue->second.empty())
            return std::nullopt;
        FakeReply reply = std::move(queue->second.front());
        queue->second.pop_front();
        return reply;
    }

    // The caller must hold the mutex, which is not recursive, so locking here would deadlock. The
    // default reply is captured by value: a responder handed out earlier keeps the old default
    // after setDefaultReply.
    FakeServer::Responder responderFor(int method) const
    {
        const auto scripted = responders_.find(method);
        if (scripted != responders_.end())
            return scripted->second;
        return [reply = defaultReply_](const FakeRequest&) { return reply; };
    }

    mutable std::mutex mutex_;
    QList<FakeRequest> requests_;
    std::map<int, std::deque<FakeReply>> queued_;
    std::map<int, FakeServer::Responder> responders_;
    FakeReply defaultReply_ = FakeReply::ok();
    std::function<void(const FakeRequest&)> observer_;
};

// Where the header of a request ends. Bytes that cannot begin a request (a TLS hello, say) end it
// at once, so the HTTP parser refuses them instead of the server waiting for a blank line.
struct HeaderEnd {
    template <typename Iterator>
    std::pair<Iterator, bool> operator()(Iterator begin, Iterator end) const
    {
        // A TLS hello starts with the byte 0x16, which matches here with a length of one. Method
        // names start with a capital letter.
        if (begin != end && (*begin < 'A' || *begin > 'Z'))
            return {std::next(begin), true};
        static constexpr std::string_view kBlankLine = "\r\n\r\n";
        const Iterator found = std::search(begin, end, kBlankLine.begin(), kBlankLine.end());
        // Asio resumes the search at the iterator returned with false. Returning begin finds a
        // blank line split over two reads, and keeps the check above on the request's first byte
        // instead of one in the middle of the header.
        if (found == end)
            return {begin, false};
        return {std::next(found, kBlankLine.size()), true};
    }
};

}  // namespace

// Asio accepts a class as a match condition only with this trait, and it has to be specialised
// before Session calls async_read_until.
template <>
struct boost::asio::is_match_condition<HeaderEnd> : std::true_type {};

namespace {

// One client connection: reads requests one after another and answers each as scripted.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, ServerState& state, int connection)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), state_(state), connection_(connection)
    {
    }

    // Starts one round of the session: header, body, reply, then back here or close. The pending
    // handler's shared pointer is what keeps the session alive, so a path that starts no further
    // operation ends it.
    void readRequest()
    {
        // The HTTP parser may already hold the start of this request, read with the last one.
        const auto early = buffer_.data();
        received_.assign(static_cast<const char*>(early.data()), early.size());
        // These bytes are now in received_ and return to the buffer escaped; left in place they
        // would be parsed twice.
        buffer_.consume(buffer_.size());
        // The search covers what received_ already holds before it reads more. The match may end
        // before the data does; the surplus is the start of the body or of another request.
        asio::async_read_until(socket_, asio::dynamic_buffer(received_), HeaderEnd{},
                               [self = shared_from_this()](beast::error_code ec, std::size_t headerBytes) {
                                   ec ? self->close(ec) : self->parseHeader(headerBytes);
                               });
    }

private:
    void parseHeader(std::size_t headerBytes)
    {
        escapeHeaderLines(headerBytes);
        // A Beast parser handles a single message, so each request gets a new one.
        parser_.emplace();
        // No limit: uploads run to hundreds of MB. Boost 1.74 misreads boost::none as a limit
        // every length exceeds, so the largest length stands for none.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        parser_->header_limit(kHeaderLimit);
        http::async_read_header(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    // Hands the parser the header lines (after the request line) escaped, and the body bytes
    // that arrived with them as they came.
    void escapeHeaderLines(std::size_t headerBytes)
    {
        const QByteArrayView all(received_.data(), qsizetype(received_.size()));
        // For "GET /7 HTTP/1.1" the line break is at 15 and the header lines start at 17. Refused
        // input may have no line break at all or one past the match, and the clamp then keeps the
        // split within headerBytes.
        const qsizetype requestLineEnd = std::clamp(all.indexOf("\r\n") + 2, qsizetype(0), qsizetype(headerBytes));
        const QByteArray rewritten = all.first(requestLineEnd).toByteArray() +
                                     escapedHeaderLines(all.sliced(requestLineEnd, qsizetype(headerBytes) - requestLineEnd)) +
                                     all.sliced(qsizetype(headerBytes)).toByteArray();
        // The view named all points into received_, so clearing has to wait until rewritten holds
        // its own copy.
        received_.clear();
        const auto target = buffer_.prepare(std::size_t(rewritten.size()));
        std::memcpy(target.data(), rewritten.constData(), std::size_t(rewritten.size()));
        buffer_.commit(std::size_t(rewritten.size()));
    }

    void onHeader(beast::error_code ec)
    {
        if (ec)
            return close(ec);
        // A client that sent this header may wait for the interim response before it sends the
        // body, so reading on without answering could leave both sides waiting.
        if (beast::iequals(parser_->get()[http::field::expect], "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(socket_, asio::buffer(kContinue),
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  ec ? self->close(ec) : self->readBody();
                              });
            return;
        }
        readBody();
    }

    void readBody()
    {
        http::async_read(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRequest(ec); });
    }

    void onRequest(beast::error_code ec)
    {
        if (ec)
            return close(ec);
        // Has to be read before release() moves the message out of the parser.
        clientKeepsConnection_ = parser_->get().keep_alive();
        reply_ = state_.receive(toFakeRequest(parser_->release(), connection_));
        // The gate is looked at first, so a delay set on a gated reply has no effect.
        if (reply_.gate())
            return holdUntilOpen(*reply_.gate());
        if (reply_.delayBeforeReply().count() <= 0)
            return answer();
        timer_.expires_after(reply_.delayBeforeReply());
        timer_.async_wait(
            [self = shared_from_this()](beast::error_code ec) { ec ? self->close(ec) : self->answer(); });
    }

    // The timer, set never to expire, keeps the session alive while the gate is shut; opening the
    // gate cancels it on the server's thread.
    void holdUntilOpen(const FakeGate& gate)
    {
        timer_.expires_at(asio::steady_timer::time_point::max());
        // The error code is ignored because cancelling is the expected way out of this wait;
        // released_ tells an opened gate from any other end.
        timer_.async_wait([self = shared_from_this()](beast::error_code) {
            self->released_ ? self->answer() : self->close({});
        });
        // The gate holds only a weak pointer, so a session that is gone is skipped when it opens.
        // The gate may be opened on the test's thread, while the timer belongs to the server's,
        // hence the post. If the gate is already open the callback runs at once, but the posted
        // cancel still comes after the wait was set.
        gate.whenOpen([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                asio::post(self->timer_.get_executor(), [self] {
                    self->released_ = true;
                    self->timer_.cancel();
                });
            }
        });
    }

    void answer()
    {
        // Cleared for the next request on this connection, whose reply may have a gate of its own.
        released_ = false;
        if (reply_.dropsConnection())
            return close({});
        // The write goes on after this method returns, so the head lives in a member; the body
        // view likewise points into reply_.
        head_ = reply_.head();
        // Endless replies are handled first, so a pace set on one is not applied.
        if (reply_.endless())
            return sendHeadThen(&Session::sendChunk);
        if (reply_.paceBytes() > 0)
            return sendHeadThen(&Session::sendPacedPiece);
        const QByteArrayView body = reply_.bodyToSend();
        const std::array buffers{asio::buffer(head_.constData(), static_cast<std::size_t>(head_.size())),
                                 asio::buffer(body.data(), static_cast<std::size_t>(body.size()))};
        asio::async_write(socket_, buffers, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->onReplySent(ec);
        });
    }

    // Writes the head alone, then continues with the given member function. A failed write means
    // that the client has left, and the session closes.
    void sendHeadThen(void (Session::*next)())
    {
        sent_ = 0;
        asio::async_write(socket_, asio::buffer(head_.constData(), static_cast<std::size_t>(head_.size())),
                          [self = shared_from_this(), next](beast::error_code ec, std::size_t) {
                              ec ? self->close({}) : ((*self).*next)();
                          });
    }

    // One chunk after another until the client hangs up (the write fails).
    void sendChunk()
    {
        const QByteArrayView body = reply_.bodyToSend();
        // A chunk is its length in hexadecimal, the data and a line break: 26 bytes are announced
        // as "1a". The body must not be empty, because a chunk of length zero ends the response.
        chunk_ = QByteArray::number(body.size(), 16) + "\r\n" + body.toByteArray() + "\r\n";
        asio::async_write(socket_, asio::buffer(chunk_.constData(), static_cast<std::size_t>(chunk_.size())),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              ec ? self->close({}) : self->sendChunk();
                          });
    }

    void sendPacedPiece()
    {
        const QByteArrayView body = reply_.bodyToSend();
        // Pauses before each piece, the first included: ten bytes at a pace of four go out as 4, 4
        // and 2. Once all are sent, onReplySent decides what becomes of the connection.
        if (sent_ >= body.size())
            return onReplySent({});
        timer_.expires_after(reply_.pace());
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return self->close(ec);
            const QByteArrayView all = self->reply_.bodyToSend();
            const QByteArrayView piece = all.sliced(self->sent_, qMin(self->reply_.paceBytes(), all.size() - self->sent_));
            self->sent_ += piece.size();
            asio::async_write(self->socket_, asio::buffer(piece.data(), static_cast<std::size_t>(piece.size())),
                              [self](beast::error_code ec, std::size_t) {
                                  ec ? self->close({}) : self->sendPacedPiece();
                              });
        });
    }

    // A stalled reply keeps the socket open and silent. Otherwise the connection is used again
    // only if both the client and the reply allow it; a truncated reply does not, so the client
    // sees the connection close before the promised length.
    void onReplySent(beast::error_code ec)
    {
        if (ec)
            return close(ec);
        if (reply_.stalls())
            return holdUntilClientLeaves();
        if (clientKeepsConnection_ && reply_.keepsConnection())
            return readRequest();
        close({});
    }

    // Whatever the client still sends is thrown away; the session ends when the client hangs up.
    void holdUntilClientLeaves()
    {
        // The pending read is how the server notices that the client hung up, as nothing more is
        // written.
        socket_.async_read_some(asio::buffer(discarded_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    ec ? self->close({}) : self->holdUntilClientLeaves();
                                });
    }

    void close(beast::error_code reason)
    {
        // A client that hangs up between requests is the ordinary end of a connection.
        if (reason && reason != http::error::end_of_stream && reason != asio::error::operation_aborted)
            qCDebug(lcFakeServer) << "connection ends:" << reason.message().c_str();
        // Errors are ignored because the other side may already have closed the socket. With no
        // new operation started, the last handler to finish releases the session.
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    ServerState& state_;
    const int connection_;
    std::string received_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<ByteArrayBody>> parser_;
    bool clientKeepsConnection_ = false;
    bool released_ = false;  // the gate of the reply in hand opened
    FakeReply reply_ = FakeReply::ok();
    QByteArray head_;
    QByteArray chunk_;
    qsizetype sent_ = 0;  // of a paced body
    std::array<char, 4096> discarded_{};
};

}  // namespace

// Returns the first line of that name in any case; a header that is present but empty gives an
// empty string rather than nullopt.
std::optional<QString> FakeRequest::header(QStringView name) const
{
    for (const FakeHeaderLine& line : headers) {
        if (line.name.compare(name, Qt::CaseInsensitive) == 0)
            return line.value;
    }
    return std::nullopt;
}

QStringList FakeRequest::callerHeaderLines() const
{
    // Header names left out of the result. They are compared without regard to case, and the
    // remaining lines keep the order in which they arrived.
    static const QStringList own = {"Host",  "User-Agent",    "Accept", "Content-Length", "Content-Type",
                                    "Expect", "Authorization", "DB",     "LOID"};
    QStringList lines;
    for (const FakeHeaderLine& line : headers) {
        if (!own.contains(line.name, Qt::CaseInsensitive))
            lines.append(line.name + QStringLiteral(": ") + line.value);
    }
    return lines;
}

QString FakeRequest::basicUserName() const
{
    const QString authorization = header(u"Authorization").value_or(QString());
    const QString scheme = QStringLiteral("Basic ");
    if (!authorization.startsWith(scheme, Qt::CaseInsensitive))
        return {};
    // Decodes what follows the scheme and keeps the part before the first colon: "user:pw" gives
    // "user".
    const QByteArray credentials = QByteArray::fromBase64(authorization.mid(scheme.size()).trimmed().toLatin1());
    return QString::fromLatin1(credentials.left(credentials.indexOf(':')));
}

QStringList FakeRequest::postParams() const
{
    return ReadCommaText(platform::FromAnsi(body));
}

FakeReply::FakeReply(QByteArray statusLine) : statusLine_(std::move(statusLine)) {}

FakeReply FakeReply::status(QByteArray statusLine)
{
    return FakeReply(std::move(statusLine));
}

FakeReply FakeReply::ok(QByteArray body)
{
    return status("HTTP/1.1 200 OK").body(std::move(body));
}

FakeReply FakeReply::ok(const char* body)
{
    return ok(QByteArray(body));
}

FakeReply FakeReply::ok(const QString& text)
{
    return ok(platform::ToAnsi(text));
}

// The status line may be empty because answer() closes the connection before it would ask for the
// head.
FakeReply FakeReply::drop()
{
    FakeReply reply{QByteArray()};
    reply.ending_ = Ending::Drop;
    return reply;
}

// Like the other modifiers it changes a copy and leaves the original as it was, so one reply can
// be the base of several. Lines are appended, not replaced, so a repeated name is sent twice.
FakeReply FakeReply::header(const QString& name, const QString& value) const
{
    FakeReply reply = *this;
    reply.headers_.append({platform::ToAnsi(name), platform::ToAnsi(value)});
    return reply;
}

FakeReply FakeReply::body(QByteArray bytes) const
{
    FakeReply reply = *this;
    reply.body_ = std::move(bytes);
    return reply;
}

FakeReply FakeReply::body(const char* bytes) const
{
    return body(QByteArray(bytes));
}

FakeReply FakeReply::body(const QString& text) const
{
    return body(platform::ToAnsi(text));
}

FakeReply FakeReply::delay(std::chrono::milliseconds wait) const
{
    FakeReply reply = *this;
    reply.delay_ = wait;
    return reply;
}

// Copies of a gate share this state, so opening the test's copy releases the session that holds
// another.
struct FakeGate::State {
    std::mutex mutex;
    bool open = false;
    std::vector<std::function<void()>> waiting;
};

FakeGate::FakeGate() : state_(std::make_shared<State>()) {}

void FakeGate::open() const
{
    std::vector<std::function<void()>> waiting;
    {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
        // The callbacks are taken out under the lock and run after it is released, so they may use
        // the gate themselves. Each runs once; a second open() finds none waiting.
        waiting.swap(state_->waiting);
    }
    for (const auto& then : waiting)
        then();
}

// The check and the entry into the list happen under one lock, so an open() in between cannot be
// missed. The callback runs on the opener's thread, or on the caller's if the gate is already
// open.
void FakeGate::whenOpen(std::function<void()> then) const
{
    {
        const std::lock_guard lock(state_->mutex);
        if (!state_->open) {
            state_->waiting.push_back(std::move(then));
            return;
        }
    }
    then();
}

FakeReply FakeReply::heldUntil(FakeGate gate) const
{
    FakeReply reply = *this;
    reply.gate_ = std::move(gate);
    return reply;
}

// The ending is a single field, so of truncatedTo, stalledAfter, endlessChunks and
// withoutContentLength the last one called decides, whatever was set before.
FakeReply FakeReply::truncatedTo(qsizetype bytes) const
{
    FakeReply reply = *this;
    reply.ending_ = Ending::Truncate;
    reply.bytesToSend_ = bytes;
    return reply;
}

FakeReply FakeReply::stalledAfter(qsizetype bytes) const
{
    FakeReply reply = *this;
    reply.ending_ = Ending::Stall;
    reply.bytesToSend_ = bytes;
    return reply;
}

// A pace of zero bytes or less means no pacing, and the body is then written in one go.
FakeReply FakeReply::paced(qsizetype bytes, std::chrono::milliseconds pause) const
{
    FakeReply reply = *this;
    reply.paceBytes_ = bytes;
    reply.pace_ = pause;
    return reply;
}

FakeReply FakeReply::endlessChunks() const
{
    FakeReply reply = *this;
    reply.ending_ = Ending::Endless;
    return reply;
}

FakeReply FakeReply::withoutContentLength() const
{
    FakeReply reply = *this;
    reply.ending_ = Ending::CloseToEndBody;
    return reply;
}

// The length announced is that of the whole body, even if less is sent: 100 bytes truncated to 40
// still promise 100, which is how the client can tell that some are lacking. A Content-Length
// header set by the test takes the place of the computed one.
QByteArray FakeReply::head() const
{
    QByteArray head = statusLine_ + "\r\n";
    for (const auto& [name, value] : headers_)
        head += name + ": " + value + "\r\n";
    if (ending_ == Ending::Endless)
        head += "Transfer-Encoding: chunked\r\n";
    else if (ending_ != Ending::CloseToEndBody && !hasHeader("Content-Length"))
        head += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
    return head + "\r\n";
}

QByteArrayView FakeReply::bodyToSend() const
{
    const bool cutShort = ending_ == Ending::Truncate || ending_ == Ending::Stall;
    // The bound keeps the cut within the body: 500 of a 100-byte body gives 100, and a negative
    // count gives 0. The view points into this reply and is valid only while the reply lives
    // unchanged.
    return QByteArrayView(body_).first(cutShort ? qBound<qsizetype>(0, bytesToSend_, body_.size()) : body_.size());
}

// Only a complete reply leaves the client able to tell where the next one starts, so any other
// ending closes the connection even without a "Connection: close" header.
bool FakeReply::keepsConnection() const
{
    const bool askedToClose = std::any_of(headers_.begin(), headers_.end(), [](const auto& line) {
        return line.first.compare("Connection", Qt::CaseInsensitive) == 0
            && line.second.trimmed().compare("close", Qt::CaseInsensitive) == 0;
    });
    return ending_ == Ending::Complete && !askedToClose;
}

bool FakeReply::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers_.begin(), headers_.end(),
                       [&name](const auto& line) { return line.first.compare(name, Qt::CaseInsensitive) == 0; });
}

struct FakeServer::Impl {
    explicit Impl(std::uint16_t port)
        : acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), port))
    {
        // The first accept has to be pending before the thread starts, since io.run() returns as
        // soon as it has no work. A port that cannot be bound makes the acceptor's constructor
        // throw before this.
        acceptNext();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl()
    {
        // Stopping abandons every pending read, write and delay; destroying the io_context then
        // releases the sessions, whose sockets close.
        io.stop();
        thread.join();
    }

    void acceptNext()
    {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted)
                return;
            // A failed accept is logged and the next one is started, so it does not end the
            // server.
            if (ec)
                qCWarning(lcFakeServer) << "accepting a connection failed:" << ec.message().c_str();
            else
                std::make_shared<Session>(std::move(socket), state, ++connections)->readRequest();
            acceptNext();
        });
    }

    ServerState state;  // first in, last out: sessions released with the io_context still refer to it
    asio::io_context io;
    tcp::acceptor acceptor;
    int connections = 0;  // accepted so far; the server's thread alone counts them
    std::thread thread;
};

FakeServer::FakeServer(std::uint16_t port) : impl_(std::make_unique<Impl>(port)) {}

FakeServer::~FakeServer() = default;

// Asks the bound socket rather than the constructor's argument, so it is also right for port 0,
// where the system picks a free one.
std::uint16_t FakeServer::port() const
{
    return impl_->acceptor.local_endpoint().port();
}

void FakeServer::setDefaultReply(FakeReply reply)
{
    impl_->state.setDefaultReply(std::move(reply));
}

void FakeServer::onRequest(std::function<void(const FakeRequest&)> observer)
{
    impl_->state.setObserver(std::move(observer));
}

// Returns a copy of the record, which does not grow with later requests.
QList<FakeRequest> FakeServer::requests() const
{
    return impl_->state.requests();
}

// Runs the calling thread's event loop while waiting, so a Qt client living in that thread can
// send its requests. The count covers all requests since the server started, not since this call;
// the result is false when the time runs out.
bool FakeServer::waitForRequests(qsizetype count, std::chrono::milliseconds timeout) const
{
    return QTest::qWaitFor([this, count] { return impl_->state.requestCount() >= count; },
                           static_cast<int>(timeout.count()));
}

QByteArray FakeServer::urlFor(int method) const
{
    return "http://127.0.0.1:" + QByteArray::number(port()) + '/' + QByteArray::number(method);
}

void FakeServer::setResponder(int method, Responder responder)
{
    impl_->state.setResponder(method, std::move(responder));
}

FakeServer::Responder FakeServer::currentResponder(int method) const
{
    return impl_->state.responderOf(method);
}

void FakeServer::queueReply(int method, FakeReply reply)
{
    impl_->state.queueReply(method, std::move(reply));
}

QList<FakeRequest> FakeServer::requestsForMethod(int method) const
{
    QList<FakeRequest> matching;
    for (const FakeRequest& request : requests()) {
        if (request.method == method)
            matching.append(request);
    }
    return matching;
}

// Turns "/12" into 12; "/", "12" and "/12a" give -1. At most nine digits are accepted, so the
// largest result, 999999999, fits an int.
int MethodNumberOf(QByteArrayView Path)
{
    // An empty path is sliced at 0 instead of 1, which would lie past its end.
    const QByteArrayView number = Path.sliced(qMin<qsizetype>(1, Path.size()));
    const bool isNumber = Path.startsWith('/') && !number.isEmpty() && number.size() <= 9
        && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    return isNumber ? number.toInt() : -1;
}
