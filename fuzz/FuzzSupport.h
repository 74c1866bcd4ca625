#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QTcpSocket;
class QWidget;
class TSVTP;

// What every fuzz target shares: one offscreen application whose settings store, data, runtime and
// temporary folders lie in a private folder, boxes that give their default answer without showing,
// no keyring, no log output, and any modal window closed as soon as its loop runs, so that no
// input can wait for a person.
void StartFuzzApplication();

// Runs the application's pending events, deferred deletions included, so the work an input
// queued is done (and freed) before the next input.
void RunPendingEvents();

// Runs events until `done` holds; false when the guard time ran out first (a hang the caller
// reports by crashing).
bool RunEventsUntil(const std::function<bool()>& done);

// The session of an administrator of "Tutorvale": every right the record windows check.
void StartAdministratorSession();

// The window that owns the components under test, named as the main window is.
std::unique_ptr<QWidget> NewOwnerWindow();

// Wraps the component's events so that each end of its request (complete, failed, cancelled)
// counts in Ends before the component's own handler runs. Ends must outlive the component.
void CountRequestEnds(TSVTP& TP, int& Ends);

// The input cut at the first "\r\n\r\n" into header lines and the body, as a reply arrives.
struct FuzzReply {
    QStringList Headers;
    QString Text;
};
FuzzReply SplitReply(const std::uint8_t* data, std::size_t size);

// The input read as Windows-1252 text.
QString FuzzText(const std::uint8_t* data, std::size_t size);

// The path of a file in the private folder.
QString FuzzFilePath(const QString& name);
// Writes the bytes to the file, replacing it.
void WriteFuzzFile(const QString& path, QByteArrayView bytes);

// A server on loopback that answers every request, once it has arrived whole, with the bytes set
// last and then closes the connection: what a real server, a broken one or a dropped connection
// would send.
class FuzzServer {
public:
    FuzzServer();

    quint16 Port() const { return server_.serverPort(); }
    // The whole reply: status line, header lines, body, as they go on the wire.
    void SetReply(QByteArray Raw) { reply_ = std::move(Raw); }
    // "HTTP/1.1 200 OK" with the body and its length.
    void SetBody(const QByteArray& Body);
    int Served() const { return served_; }

private:
    void Serve(QTcpSocket* Socket);

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> requests_;
    QByteArray reply_;
    int served_ = 0;
};

// Connects the component to the server, without a transfer window.
void ConnectTo(TSVTP& TP, const FuzzServer& Server);
