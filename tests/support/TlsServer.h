#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>

class QTcpSocket;

// Which of two certificates a TlsServer shows: each is self-signed for 127.0.0.1 with a key of its
// own, so no authority of the system's trust store vouches for either and a key pinned for one
// never fits the other.
enum class TlsIdentity { RequestHost, UploadHost };

// An HTTPS server on an ephemeral loopback port, served by the event loop of the thread that
// made it (a test waiting with QTest::qWaitFor serves it). It answers every request that arrived
// whole, its body included, with "HTTP/1.1 200 OK" and the body set for its method number (Body
// for any other), and keeps the connection open for the next request.
class TlsServer {
public:
    explicit TlsServer(TlsIdentity Identity, QByteArray Body = "over TLS");

    quint16 port() const { return server_.serverPort(); }
    QSslCertificate certificate() const { return certificate_; }
    // The SHA-256 fingerprint as a request's failure names it ("AB:CD:...").
    QString fingerprint() const;
    // The body of the replies to the method numbered Method ("/103").
    void reply(int Method, QByteArray Body) { bodies_.insert(Method, std::move(Body)); }
    // Requests answered so far.
    int answered() const { return answered_; }
    // Connections accepted so far.
    int connections() const { return connections_; }

private:
    void Serve(QTcpSocket* Socket);
    void AnswerWholeRequests(QTcpSocket* Socket);

    // Before the server: the connections still open when it goes are deleted with it, and each
    // leaves this as it goes.
    QHash<QTcpSocket*, QByteArray> received_;
    QSslServer server_;
    QSslCertificate certificate_;
    QByteArray body_;
    QHash<int, QByteArray> bodies_;
    int answered_ = 0;
    int connections_ = 0;
};
