// Whatever a server sends back (status line, headers, body, a connection that ends anywhere)
// reaches the request component through the real transfer on loopback, and the request ends in
// exactly one of its events.

#include "FuzzSupport.h"

#include "SVTP.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>

namespace {

// Answers each request, once it has arrived whole, with the input's bytes and closes.
class RawServer {
public:
    RawServer()
    {
        if (!server_.listen(QHostAddress::LocalHost))
            __builtin_trap();
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                Serve(socket);
        });
    }

    quint16 Port() const { return server_.serverPort(); }
    QByteArray Reply;

private:
    void Serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& request = requests_[socket];
            request += socket->readAll();
            if (!RequestIsWhole(request))
                return;
            requests_.remove(socket);
            socket->write(Reply);
            socket->disconnectFromHost();
        });
    }

    static bool RequestIsWhole(const QByteArray& request)
    {
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        qsizetype bodyLength = 0;
        for (const QByteArray& line : request.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
        }
        return request.size() >= headEnd + 4 + bodyLength;
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> requests_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    static RawServer server;
    server.Reply = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));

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
