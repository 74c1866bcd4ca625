#pragma once

// A bare HTTP/1.1 server on loopback for the transfer benchmarks: it sends from memory and throws
// uploads away, so that it never sets the pace of the client it measures. Also the process's
// resident memory, for the benchmarks' flat-peak goals.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline constexpr qint64 kBulkMB = 1024 * 1024;
inline constexpr qint64 kBulkLargeSize = 256 * kBulkMB;
inline constexpr qint64 kBulkMediumSize = 64 * kBulkMB;

// Peak resident memory since the last reset, in bytes.
inline qint64 PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

inline qint64 Resident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

inline void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Reads one request's head; false when the client closed the connection.
inline bool ReadHead(int socket, QByteArray& pending, QByteArray& head)
{
    char buffer[64 * 1024];
    qsizetype end;
    while ((end = pending.indexOf("\r\n\r\n")) < 0) {
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        pending.append(buffer, got);
    }
    head = pending.left(end + 4);
    pending.remove(0, end + 4);
    return true;
}

inline qint64 ContentLength(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            return line.mid(15).trimmed().toLongLong();
    }
    return 0;
}

inline bool SendAll(int socket, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t sent = send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// One connection of the bulk server: discards request bodies, answers the download methods (5, 6)
// with their size in bytes, a record creation (53) with a new record, anything else "stored".
inline void ServeBulk(int socket)
{
    static const QByteArray block(4 * kBulkMB, 'd');
    std::vector<char> sink(4 * kBulkMB);
    QByteArray pending;
    QByteArray head;
    while (ReadHead(socket, pending, head)) {
        qint64 body = ContentLength(head) - pending.size();
        pending.clear();
        while (body > 0) {
            const ssize_t got = recv(socket, sink.data(), size_t(std::min<qint64>(body, qint64(sink.size()))), 0);
            if (got <= 0)
                return;
            body -= got;
        }
        // A record creation (53) gets a new record's ID; the download methods their size in bytes.
        const bool create = head.startsWith("POST /53 ");
        const QByteArray shortBody = create ? QByteArray("0,1000") : QByteArray("stored");
        const qint64 size = head.startsWith("POST /5 ") ? kBulkLargeSize
                            : head.startsWith("POST /6 ") ? kBulkMediumSize
                                                          : shortBody.size();
        const bool bulk = size != shortBody.size();
        const QByteArray status = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n";
        if (!SendAll(socket, status.constData(), status.size()))
            return;
        if (!bulk && !SendAll(socket, shortBody.constData(), shortBody.size()))
            return;
        for (qint64 left = bulk ? size : 0; left > 0; left -= block.size()) {
            if (!SendAll(socket, block.constData(), std::min<qint64>(left, block.size())))
                return;
        }
    }
    close(socket);
}

inline int StartBulkServer()
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 16) != 0)
        return 0;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread([listener] {
        for (;;) {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection >= 0)
                std::thread(ServeBulk, connection).detach();
        }
    }).detach();
    return ntohs(address.sin_port);
}


// A file of Size bytes at Path, written once and kept for the next run of the same size.
inline QString MakeBulkFile(const QString& Path, qint64 Size)
{
    if (QFile(Path).size() != Size) {
        QFile file(Path);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(kBulkMB, 'u');
        for (qint64 written = 0; written < Size; written += block.size())
            file.write(block);
    }
    return Path;
}
