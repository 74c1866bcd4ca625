#pragma once

#include <QStringList>

#include <optional>

struct FakeRequest;
class FakeServer;

// The sample server as the document server of a Postrel user and as the Postrel service itself
// (the run command makes it the hosted servers too).
// - The user "postrel" publishes through the client: the server names the Postrel user
//   "sample-postrel-user" (263), hands out each document to a request that names that user in
//   "PQUN" (264), takes each upload that names its "SessionID" and "RecID" (265) and publishes the
//   session's documents (266).
// - The user "postrel-hosted" has a hosted session: the document server publishes (267).
// Either publish answers the mail with the link, to the third party of "ThirdPartyEMail" (or
// "you@example.org"), and with "NewPwd: 1" a second mail with the password.
// The login's items for these users; nothing for any other login.
std::optional<QStringList> SamplePostrelSession(const FakeRequest& Login, QStringList Items);
void ServeSamplePostrel(FakeServer& Server);
