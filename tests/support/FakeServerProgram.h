#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// The sample server program (tools/fake_server) on a port of its own, as a person starts it to try
// the suite by hand; stopped when this goes.
class FakeServerProgram {
public:
    explicit FakeServerProgram(const QStringList& options = {});
    ~FakeServerProgram();
    FakeServerProgram(const FakeServerProgram&) = delete;
    FakeServerProgram& operator=(const FakeServerProgram&) = delete;

    // 0 when the program did not start or did not say its port in time.
    int port() const { return port_; }
    // The program's first line ("listening on 127.0.0.1:PORT"), for a failure's message.
    const QByteArray& firstLine() const { return firstLine_; }

private:
    QProcess program_;
    QByteArray firstLine_;
    int port_ = 0;
};
