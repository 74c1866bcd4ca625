#include "TlsServer.h"

#include "MethodNumber.h"

#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// Made once with the openssl tool (EC P-256, a century of validity, subjectAltName IP:127.0.0.1).
const char kRequestHostCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBpjCCAUygAwIBAgIUUOPECSqJcLO3bwGlN27Y8h0HZI4wCgYIKoZIzj0EAwIw\n"
    "HzEdMBsGA1UEAwwUU3RhdmxpbiBSZXF1ZXN0IEhvc3QwIBcNMjYxMjE0MDk1NzA4\n"
    "WhgPMjEyNjExMjAwOTU3MDhaMB8xHTAbBgNVBAMMFFN0YXZsaW4gUmVxdWVzdCBI\n"
    "b3N0MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEGr04VVHs36+W7UEG6m02OgT0\n"
    "UaKa8MqpL6hRCICTbEMr1HIDaOB3a6xarJzViiZI8I16DrG4n6FUoQuHYi47oKNk\n"
    "MGIwHQYDVR0OBBYEFM48BL7eLlI+Hf2sVg/AfwcPDj6YMB8GA1UdIwQYMBaAFM48\n"
    "BL7eLlI+Hf2sVg/AfwcPDj6YMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocE\n"
    "fwAAATAKBggqhkjOPQQDAgNIADBFAiEA0NqUoZnfHRqSQUnHHg7TPaFXZKlJuVFp\n"
    "jJXBOi2zFaoCIDNfihog2sZeBpF0WQsxYsY5A34WSLvRTG5PyBEeaBPT\n"
    "-----END CERTIFICATE-----\n";
const char kRequestHostKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg/ULfuc+9TJwLjx5x\n"
    "PUDLtCWL0cQmoqCibQPPdBL1HcehRANCAAQavThVUezfr5btQQbqbTY6BPRRoprw\n"
    "yqkvqFEIgJNsQyvUcgNo4HdrrFqsnNWKJkjwjXoOsbifoVShC4diLjug\n"
    "-----END PRIVATE KEY-----\n";
const char kUploadHostCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBpTCCAUqgAwIBAgIUFAufZG4riFNXZcDOqXLIh/XTG6EwCgYIKoZIzj0EAwIw\n"
    "HjEcMBoGA1UEAwwTU3RhdmxpbiBVcGxvYWQgSG9zdDAgFw0yNjEyMTQwOTU3MDha\n"
    "GA8yMTI2MTEyMDA5NTcwOFowHjEcMBoGA1UEAwwTU3RhdmxpbiBVcGxvYWQgSG9z\n"
    "dDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABMsQ+3USwSLPupyHg54B67TZNxlP\n"
    "EpnZD6jv7/6TroPlIDDKUGScWjdOLx7GYJG4yJ1l0cuQ+YCp39XIOuI3DoujZDBi\n"
    "MB0GA1UdDgQWBBTZXnH2GtN+eveyJkwUxgwvNAvvSDAfBgNVHSMEGDAWgBTZXnH2\n"
    "GtN+eveyJkwUxgwvNAvvSDAPBgNVHRMBAf8EBTADAQH/MA8GA1UdEQQIMAaHBH8A\n"
    "AAEwCgYIKoZIzj0EAwIDSQAwRgIhAJYvEusaUME075+sYyfb0AX3vouk5LYozsFN\n"
    "IXzk/rq/AiEA1V+V3lljnc93vsBIL+Ky/WYWrB+sKUN0VjM2iK1IE08=\n"
    "-----END CERTIFICATE-----\n";
const char kUploadHostKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgzmDHHiLCWPbE8CXg\n"
    "wG9zeQtlAk5yyBs/ODZsh2tW7GehRANCAATLEPt1EsEiz7qch4OeAeu02TcZTxKZ\n"
    "2Q+o7+/+k66D5SAwylBknFo3Ti8exmCRuMidZdHLkPmAqd/VyDriNw6L\n"
    "-----END PRIVATE KEY-----\n";

// The length the request's head announces for its body; 0 without one.
qsizetype ContentLength(const QByteArray& Head)
{
    for (const QByteArray& line : Head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

// The number the request line's path names ("POST /103 HTTP/1.1" is 103); -1 for any other path.
int MethodOf(const QByteArray& Head)
{
    return MethodNumberOf(Head.left(Head.indexOf("\r\n")).split(' ').value(1));
}

}  // namespace

TlsServer::TlsServer(TlsIdentity Identity, QByteArray Body)
    : body_(std::move(Body))
{
    const bool request = Identity == TlsIdentity::RequestHost;
    certificate_ = QSslCertificate(QByteArray(request ? kRequestHostCertificate : kUploadHostCertificate));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate_);
    configuration.setPrivateKey(QSslKey(QByteArray(request ? kRequestHostKey : kUploadHostKey), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(configuration);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            Serve(socket);
        }
    });
    server_.listen(QHostAddress::LocalHost);
}

QString TlsServer::fingerprint() const
{
    return QString::fromLatin1(certificate_.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

void TlsServer::Serve(QTcpSocket* Socket)
{
    QObject::connect(Socket, &QTcpSocket::disconnected, Socket, [this, Socket] {
        received_.remove(Socket);
        Socket->deleteLater();
    });
    QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket] { AnswerWholeRequests(Socket); });
}

// A kept connection may bring the start of the next request with the end of this one.
void TlsServer::AnswerWholeRequests(QTcpSocket* Socket)
{
    QByteArray& received = received_[Socket];
    received += Socket->readAll();
    for (;;) {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = received.left(headEnd);
        const qsizetype length = headEnd + 4 + ContentLength(head);
        if (received.size() < length)
            return;
        received.remove(0, length);
        const QByteArray body = bodies_.value(MethodOf(head), body_);
        ++answered_;
        Socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
}
