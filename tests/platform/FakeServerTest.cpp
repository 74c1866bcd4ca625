/*
 * Drives FakeServer with real libcurl transfers and checks both ends: what the server records of a
 * request, and what a client gets from a scripted reply. CurlClient carries out a CurlRequest, and
 * its callbacks gather the header lines and body that exchange() returns as a CurlReply. A test
 * scripts the replies first, then calls exchange(), then compares. Where the server must stop, or
 * a gate open, while a request is pending, the client runs on a thread of its own and
 * waitForRequests() tells when the request has arrived.
 */
#include "FakeServer.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

// Goes out as a POST even with an empty body, since exchange() sets the post fields every time.
struct CurlRequest {
    QByteArray url;
    QByteArray body{};
    QList<QByteArray> headerLines{};
    long httpVersion = CURL_HTTP_VERSION_1_1;
    // The client gives up once this much of the reply body has arrived: a user's cancel.
    qsizetype cancelAfterBytes = -1;
};

struct CurlReply {
    CURLcode code = CURLE_OK;
    QList<QByteArray> headerLines;  // the status line first; without line ends
    QByteArray body;
    // 0 means the request went over a connection the handle still had open.
    long newConnections = 0;
};

// A plain libcurl client, one easy handle, so requests in a row can share its connection.
class CurlClient {
public:
    // A libcurl handle keeps its options from one transfer to the next, so each request sets them
    // all again and inherits nothing from the one before.
    CurlReply exchange(const CurlRequest& request)
    {
        CurlReply reply;
        cancelAfterBytes_ = request.cancelAfterBytes;
        // libcurl keeps just the pointer to this list, so the list has to outlive
        // curl_easy_perform(). With no header lines it is null, which also clears the list of the
        // request before.
        const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList(request),
                                                                                 &curl_slist_free_all);
        curl_easy_setopt(handle_.get(), CURLOPT_URL, request.url.constData());
        // Some tests run the client outside the main thread, where libcurl must not rely on
        // signals.
        curl_easy_setopt(handle_.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle_.get(), CURLOPT_HTTP_VERSION, request.httpVersion);
        curl_easy_setopt(handle_.get(), CURLOPT_POSTFIELDS, request.body.constData());
        // The size is given because libcurl would otherwise take strlen() of the body. The 64 MiB
        // upload below begins with a zero byte and would count as empty.
        curl_easy_setopt(handle_.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(handle_.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(handle_.get(), CURLOPT_HEADERFUNCTION, &CurlClient::onHeader);
        curl_easy_setopt(handle_.get(), CURLOPT_HEADERDATA, &reply);
        curl_easy_setopt(handle_.get(), CURLOPT_WRITEFUNCTION, &CurlClient::onBody);
        curl_easy_setopt(handle_.get(), CURLOPT_WRITEDATA, this);
        // Points at a local, so it is good just until this method returns; onBody() needs it set
        // before the transfer starts.
        reply_ = &reply;
        reply.code = curl_easy_perform(handle_.get());
        curl_easy_getinfo(handle_.get(), CURLINFO_NUM_CONNECTS, &reply.newConnections);
        return reply;
    }

private:
    static curl_slist* headerList(const CurlRequest& request)
    {
        curl_slist* list = nullptr;
        for (const QByteArray& line : request.headerLines)
            list = curl_slist_append(list, line.constData());
        return list;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* reply)
    {
        // libcurl hands over one whole header line per call: "CRC: 7" comes as 8 bytes and is kept
        // as 6. The blank line that ends the headers becomes empty and is left out.
        const QByteArray line = QByteArray(data, qsizetype(size * count)).chopped(2);  // CR LF
        if (!line.isEmpty())
            static_cast<CurlReply*>(reply)->headerLines.append(line);
        return size * count;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* client)
    {
        auto* self = static_cast<CurlClient*>(client);
        QByteArray& body = self->reply_->body;
        body.append(data, qsizetype(size * count));
        // The chunk is added before the limit is checked, so the reply keeps the bytes that
        // reached it. With a limit of 4, "0123" gives 4 >= 4, and the returned 0 makes libcurl
        // stop with CURLE_WRITE_ERROR.
        const bool cancelled = self->cancelAfterBytes_ >= 0 && body.size() >= self->cancelAfterBytes_;
        return cancelled ? 0 : size * count;
    }

    // The handle owns the open connections, so they can be reused for as long as the client lives.
    // It may serve one thread at a time.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle_{curl_easy_init(), &curl_easy_cleanup};
    CurlReply* reply_ = nullptr;
    qsizetype cancelAfterBytes_ = -1;
};

// What a request carries is recorded as it crossed the wire, over either protocol version.
struct RecordCase {
    const char* name;
    // Printed as its name, so the test list reads like the table.
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
    long curlVersion;
    int httpVersion;
};

class FakeServerRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(FakeServerRecords, MethodHeaderLinesInOrderAndDecodedParams)
{
    FakeServer server;
    CurlClient client;
    // Windows-1252 on the wire: 0x80 is the euro sign, 0xE9 an e with an acute accent.
    const QByteArray body = "a,\"b c\",\x80,";
    // The Agent literal is in two pieces because a hex escape takes in every hex digit after it
    // and would swallow the 100.
    const CurlReply reply
        = client.exchange({.url = server.url(2),
                           .body = body,
                           .headerLines = {"DB: Main", "LocalKey: k1", "Filename: Caf\xE9 01.tif", "LOID: 7",
                                           "Agent: \"Client\x01" "100%\""},
                           .httpVersion = GetParam().curlVersion});
    ASSERT_EQ(reply.code, CURLE_OK);

    const QList<FakeRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const FakeRequest& request = requests.first();
    EXPECT_EQ(request.method, 2);
    EXPECT_EQ(request.verb, "POST");
    EXPECT_EQ(request.path, "/2");
    EXPECT_EQ(request.httpVersion, GetParam().httpVersion);
    EXPECT_EQ(request.body, body);
    // The quotes around b c go, byte 0x80 becomes U+20AC, and the comma at the end yields a
    // fourth, empty parameter.
    EXPECT_EQ(request.postParams(), QStringList({"a", "b c", QString(QChar(0x20AC)), ""}));

    // libcurl adds header lines of its own, such as Host, so just the five sent above are
    // compared, in the order they came.
    QList<FakeHeaderLine> ours;
    for (const FakeHeaderLine& line : request.headers) {
        if (QStringList({"DB", "LocalKey", "Filename", "LOID", "Agent"}).contains(line.name))
            ours.append(line);
    }
    EXPECT_THAT(ours, ElementsAre(FakeHeaderLine{"DB", "Main"}, FakeHeaderLine{"LocalKey", "k1"},
                                  FakeHeaderLine{"Filename", QString::fromUtf16(u"Caf\u00e9 01.tif")},
                                  FakeHeaderLine{"LOID", "7"},
                                  FakeHeaderLine{"Agent", QStringLiteral("\"Client\x01" "100%\"")}));
    EXPECT_EQ(request.header(u"localkey"), "k1");
    EXPECT_EQ(request.header(u"WAuth"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Versions, FakeServerRecords,
                         ::testing::Values(RecordCase{"http_1_1", CURL_HTTP_VERSION_1_1, 11},
                                           RecordCase{"http_1_0", CURL_HTTP_VERSION_1_0, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FakeServer, RecordsAPathThatIsNoMethodNumberAsMinusOne)
{
    FakeServer server;
    CurlClient client;
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.port()) + "/Login/doc.asp";
    ASSERT_EQ(client.exchange({.url = url}).code, CURLE_OK);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, -1);
    EXPECT_EQ(server.requests().first().path, "/Login/doc.asp");
}

// What the client sees of a scripted reply: status line and header lines verbatim, and how the
// transfer ends.
struct ReplyCase {
    const char* name;
    // Printed as its name, so the test list reads like the table.
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
    std::optional<FakeReply> script;  // none: the default reply
    qsizetype cancelAfterBytes;
    CURLcode code;
    QList<QByteArray> headerLines;
    QByteArray body;
};

class FakeServerReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FakeServerReplies, AsScripted)
{
    const ReplyCase& c = GetParam();
    FakeServer server;
    if (c.script)
        server.reply(347, *c.script);
    CurlClient client;

    const CurlReply reply
        = client.exchange({.url = server.url(347), .body = "x", .cancelAfterBytes = c.cancelAfterBytes});

    EXPECT_EQ(reply.code, c.code) << curl_easy_strerror(reply.code);
    EXPECT_EQ(reply.headerLines, c.headerLines);
    EXPECT_EQ(reply.body, c.body);
}

// How a transfer ends depends on the length announced. "truncated" promises 10 bytes and sends 4,
// hence CURLE_PARTIAL_FILE; without a Content-Length the closing connection ends the body, and
// that is CURLE_OK. A drop sends no byte at all. The stalled case would not end by itself, so its
// client cancels at the 4 bytes it gets. In "windows_1252_text" the euro sign and the 5 take one
// byte each, so the length is 2. A scripted Content-Length replaces the automatic one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeServerReplies,
    ::testing::Values(
        ReplyCase{"unscripted", std::nullopt, -1, CURLE_OK, {"HTTP/1.1 200 OK", "Content-Length: 0"}, ""},
        ReplyCase{"reason_of_its_own",
                  FakeReply::status("HTTP/1.1 499 Invalid DB").header("CRC", "7").header("Key", "a b").body("no"),
                  -1, CURLE_OK, {"HTTP/1.1 499 Invalid DB", "CRC: 7", "Key: a b", "Content-Length: 2"}, "no"},
        ReplyCase{"http_1_0", FakeReply::status("HTTP/1.0 200 OK"), -1, CURLE_OK,
                  {"HTTP/1.0 200 OK", "Content-Length: 0"}, ""},
        ReplyCase{"odd_reason", FakeReply::status("HTTP/1.1 200 Something"), -1, CURLE_OK,
                  {"HTTP/1.1 200 Something", "Content-Length: 0"}, ""},
        ReplyCase{"windows_1252_text",
                  FakeReply::ok(QString::fromUtf16(u"\u20ac5")).header("Name", QString::fromUtf16(u"Caf\u00e9")),
                  -1, CURLE_OK, {"HTTP/1.1 200 OK", "Name: Caf\xE9", "Content-Length: 2"}, "\x80" "5"},
        ReplyCase{"delayed", FakeReply::ok("late").delay(20ms), -1, CURLE_OK,
                  {"HTTP/1.1 200 OK", "Content-Length: 4"}, "late"},
        ReplyCase{"own_content_length", FakeReply::ok("abc").header("Content-Length", "3"), -1, CURLE_OK,
                  {"HTTP/1.1 200 OK", "Content-Length: 3"}, "abc"},
        ReplyCase{"without_content_length", FakeReply::ok("to the end").withoutContentLength(), -1, CURLE_OK,
                  {"HTTP/1.1 200 OK"}, "to the end"},
        ReplyCase{"truncated", FakeReply::ok("0123456789").truncatedTo(4), -1, CURLE_PARTIAL_FILE,
                  {"HTTP/1.1 200 OK", "Content-Length: 10"}, "0123"},
        ReplyCase{"stalled_then_cancelled", FakeReply::ok("0123456789").stalledAfter(4), 4, CURLE_WRITE_ERROR,
                  {"HTTP/1.1 200 OK", "Content-Length: 10"}, "0123"},
        ReplyCase{"dropped", FakeReply::drop(), -1, CURLE_GOT_NOTHING, {}, ""},
        ReplyCase{"dropped_after_a_delay", FakeReply::drop().delay(20ms), -1, CURLE_GOT_NOTHING, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FakeServer, ServesQueuedRepliesInOrderThenTheStandingOneOnOneConnection)
{
    FakeServer server;
    server.replyOnce(5, FakeReply::status("HTTP/1.1 497 Database unavailable"));
    server.replyOnce(5, FakeReply::status("HTTP/1.1 499 Access Denied"));
    server.reply(5, FakeReply::ok("done"));
    CurlClient client;

    QList<QByteArray> statusLines;
    QList<long> newConnections;
    // Method 6 has no script and gets the default 200 without taking anything from the queue of 5,
    // which yields 497, then 499, then the standing reply twice.
    for (const int method : {5, 6, 5, 5, 5}) {
        const CurlReply reply = client.exchange({.url = server.url(method)});
        ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
        statusLines.append(reply.headerLines.value(0));
        newConnections.append(reply.newConnections);
    }

    EXPECT_THAT(statusLines, ElementsAre("HTTP/1.1 497 Database unavailable", "HTTP/1.1 200 OK",
                                         "HTTP/1.1 499 Access Denied", "HTTP/1.1 200 OK", "HTTP/1.1 200 OK"));
    EXPECT_THAT(newConnections, ElementsAre(1, 0, 0, 0, 0));
    EXPECT_EQ(server.requestsFor(5).size(), 4);
}

TEST(FakeServer, CarriesBodiesOfManyMegabytesBothWays)
{
    FakeServer server;
    server.respond(3, [](const FakeRequest& request) { return FakeReply::ok(request.body); });
    QByteArray upload(64 * 1024 * 1024, Qt::Uninitialized);
    // The pattern runs 0, 2, 4, 7, 9 and repeats after 768 bytes. No power of two is a multiple of
    // 768, so a block of such a size that is lost or moved shows up.
    for (qsizetype i = 0; i < upload.size(); ++i)
        upload[i] = char(i * 7 / 3);
    CurlClient client;

    const CurlReply reply
        = client.exchange({.url = server.url(3), .body = upload, .headerLines = {"Filename: scan.tif"}});

    ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
    ASSERT_EQ(server.requests().size(), 1);
    // Compared as a bool, so a failure does not print the bodies.
    EXPECT_TRUE(server.requests().first().body == upload);
    EXPECT_TRUE(reply.body == upload);
}

// The server's end breaks off whatever a client is waiting for, and does not wait for it.
struct StopCase {
    const char* name;
    // Printed as its name, so the test list reads like the table.
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
    FakeReply script;
    CURLcode code;
};

class FakeServerStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(FakeServerStops, WhileAClientWaits)
{
    auto server = std::make_unique<FakeServer>();
    server->reply(9, GetParam().script);
    const QByteArray url = server->url(9);
    CURLcode code = CURLE_OK;
    std::thread clientThread([&] { code = CurlClient().exchange({.url = url}).code; });

    // Without this wait the server could be gone before the client connects, which would end in
    // another code. The result is checked after the join, because an ASSERT returning here would
    // destroy a joinable thread and terminate the program.
    const bool requestArrived = server->waitForRequests(1);
    // Comes before the join: the client waits for a reply that is a day away or never due, so
    // joining first would hang.
    server.reset();
    clientThread.join();

    EXPECT_TRUE(requestArrived);
    EXPECT_EQ(code, GetParam().code) << curl_easy_strerror(code);
}

// In the first two cases no byte of the reply has left, so libcurl got nothing. The stalled one
// has announced 10 bytes and delivered 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeServerStops,
    ::testing::Values(StopCase{"delayed_reply", FakeReply::ok().delay(24h), CURLE_GOT_NOTHING},
                      StopCase{"reply_held_by_a_shut_gate", FakeReply::ok().heldUntil(FakeGate()), CURLE_GOT_NOTHING},
                      StopCase{"stalled_transfer", FakeReply::ok("0123456789").stalledAfter(4),
                               CURLE_PARTIAL_FILE}),
    [](const auto& info) { return std::string(info.param.name); });

// A held reply goes out only once the gate opens, and the connection carries the next request.
TEST(FakeServerGate, HoldsTheReplyUntilItOpens)
{
    FakeServer server;
    const FakeGate gate;
    server.replyOnce(9, FakeReply::ok("held").heldUntil(gate));
    server.reply(9, FakeReply::ok("next"));
    CurlClient client;
    std::atomic<bool> answered = false;
    CurlReply held;
    std::thread clientThread([&] {
        held = client.exchange({.url = server.url(9)});
        answered = true;
    });

    ASSERT_TRUE(server.waitForRequests(1));
    // The request has arrived by now, so false means held back and not merely unsent.
    EXPECT_FALSE(answered);
    gate.open();
    clientThread.join();

    EXPECT_EQ(held.code, CURLE_OK);
    EXPECT_EQ(held.body, "held");
    // The join came first, so the handle is still used by one thread at a time.
    const CurlReply next = client.exchange({.url = server.url(9)});
    EXPECT_EQ(next.body, "next");
    EXPECT_EQ(next.newConnections, 0);
}

}  // namespace
