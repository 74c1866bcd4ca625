// Whatever a server sends back (status line, headers, body, a connection that ends anywhere)
// reaches the request component through the real transfer on loopback, and the request ends in
// exactly one of its events.

#include "FuzzSupport.h"

#include "SVTP.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    static FuzzServer server;
    server.SetReply(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    int events = 0;
    {
        TSVTP tp;
        tp.Server.Server = QStringLiteral("127.0.0.1");
        tp.Server.Port = server.Port();
        tp.Server.Method = TKWMethod::MethodGetRecord;
        tp.Server.MethodText = QStringLiteral("Get Record");
        tp.UI.Display = false;
        tp.PostParams = {QStringLiteral("1"), QStringLiteral("two")};
        tp.OnComplete = [&events](const QString&, const QStringList&, int) { ++events; };
        tp.OnFailure = [&events](const QString&, int, int) { ++events; };
        tp.OnCancelled = [&events](int) { ++events; };
        tp.GetData();
        if (!RunEventsUntil([&events] { return events > 0; }))
            __builtin_trap();
    }
    RunPendingEvents();
    if (events != 1)
        __builtin_trap();
    return 0;
}
