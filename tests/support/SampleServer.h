#pragma once

#include <QByteArray>
#include <QString>

class FakeServer;

// The whole sample server as the program tools/fake_server serves it (its opening comment says
// what each user and sample gives). A test whose road crosses many samples, as a person trying
// the client by hand takes it, runs it in its own process and reads what the client sent.

// The one user whose login is refused, and the status line that refuses it.
inline constexpr char kSampleDeniedUser[] = "denied";
inline const QByteArray kSampleAccessDenied = QByteArrayLiteral("HTTP/1.1 499 Access Denied");

// A method no sample names gets an empty "200 OK". ArchiveRoot is the local archive folder the
// archive export names. Some replies (icons, documents) are painted on the main thread, which the
// server's thread waits for: in a test, no request may be under way when the server goes.
void ServeSampleServer(FakeServer& Server, const QString& ArchiveRoot);
