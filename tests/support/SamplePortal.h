#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct FakeRequest;
class FakeServer;

// The sample server as the web portal, both ways: the local portal of the document server, and a
// remote portal reached on the same port under the database "Portal".
// - The user "publisher" may publish to and remove from the local portal (240 and 241 on TP).
// - The user "remote-publisher" has a remote portal: the server itself, database "Portal", user
//   "portal-user". A publish then asks for the records (254), downloads the documents, makes portal
//   records 9001, 9002 ... (255), uploads into them and publishes them on the portal (240 under
//   "Portal", which answers the portal's key "RemoteKey" and "Company"), then tells the document
//   server which records belong together (240 with "PortalRecIDs"). Removing a remotely published
//   document names its portal record, which the client deletes on the portal (69; a record the
//   portal does not hold is refused, and deletes under any other database are the record
//   commands').
// - A login to the database "Portal" (File > "Login to Portal") is a portal session with the same
//   rights, whose "Transfer to DMS" files each document as a revision of its own record (256).
// The login's items for these users; nothing for any other login.
std::optional<QStringList> SamplePortalSession(const FakeRequest& Login, QStringList Items, std::uint16_t Port);
void ServeSamplePortal(FakeServer& Server);
// The portal record that carries a sample record's remote publication, "0" when it has none, as
// the revision replies name it: a new revision of a published document goes there too. On the
// server's thread only.
QString SamplePortalRecordOf(const QString& RecordID);
// Whether the request goes to the remote portal (the database "Portal").
bool IsSamplePortalRequest(const FakeRequest& Request);
