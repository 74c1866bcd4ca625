// Other processes of the user send window messages as frames on a local socket: frames of any
// length and content must be taken apart without a fault, each well-formed one delivered whole.

#include "FuzzSupport.h"

#include "WindowMessages.h"

#include <QLocalSocket>

#include <cstddef>
#include <cstdint>

namespace {

constexpr quint32 kSentinel = 0xFFFFFFF0u;

platform::WindowMessageEndpoint& endpoint(bool& sentinelArrived)
{
    static platform::WindowMessageEndpoint* listening = [] {
        auto* created = new platform::WindowMessageEndpoint;
        if (!created->listen(QStringLiteral("fuzz")))
            __builtin_trap();
        return created;
    }();
    listening->OnMessage = [&sentinelArrived](const platform::WindowMessage& message) {
        if (message.message == kSentinel)
            sentinelArrived = true;
    };
    return *listening;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The payload alone: a message that reads must write back to the same frame.
    if (const auto message = platform::decodeWindowMessage(bytes)) {
        const QByteArray frame = platform::encodeWindowMessage(*message);
        if (platform::decodeWindowMessage(frame.mid(4)) != message)
            __builtin_trap();
    }

    // The bytes as a peer sends them, then a well-formed message on a connection of its own.
    bool sentinelArrived = false;
    platform::WindowMessageEndpoint& receiver = endpoint(sentinelArrived);
    QLocalSocket peer;
    peer.connectToServer(receiver.endpointName());
    if (!peer.waitForConnected(5000))
        __builtin_trap();
    peer.write(bytes);
    peer.waitForBytesWritten(5000);
    peer.disconnectFromServer();
    if (!platform::sendWindowMessage(receiver.endpointName(), {kSentinel, 0, 0, {}}) ||
        !RunEventsUntil([&] { return sentinelArrived; }))
        __builtin_trap();
    receiver.OnMessage = {};
    RunPendingEvents();
    return 0;
}
