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
// whole, its body included, with "HTTP/1.1 200 OK" and Body, then closes the connection.
class TlsServer {
public:
    explicit TlsServer(TlsIdentity Identity, QByteArray Body = "over TLS");

    quint16 port() const { return server_.serverPort(); }
    QSslCertificate certificate() const { return certificate_; }
    // The SHA-256 fingerprint as a request's failure names it ("AB:CD:...").
    QString fingerprint() const;
    // Requests answered so far.
    int answered() const { return answered_; }

private:
    void Serve(QTcpSocket* Socket);

    QSslServer server_;
    QSslCertificate certificate_;
    QByteArray body_;
    QHash<QTcpSocket*, QByteArray> received_;
    int answered_ = 0;
};
