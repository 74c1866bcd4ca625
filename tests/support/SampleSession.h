#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class FakeReply;
class TSVTP;

// The session the fake server program gives every login, and that the login benchmark applies: an
// ordinary user with the everyday rights, dates as "m/d/yyyy" and times as "h:nn AMPM".

// The 73 items of the login reply, numbered from 0; Port is the server's own, where uploads go.
QStringList SampleSessionItems(std::uint16_t Port);

// The reply's header lines, "Name: Value": password not expired, record caching on, and the
// search options (Dynafolder mode by document type, sorted by "Record Created", dates descending).
QStringList SampleSessionHeaders();

// The login reply of these items with the sample's header lines.
FakeReply SampleSessionReply(const QStringList& Items);

// The profile the login dialog would have made current for the sample session on 127.0.0.1 at
// Port, and TP, the main component, connected to that server.
void SelectSampleSessionProfile(std::uint16_t Port, TSVTP& TP);
