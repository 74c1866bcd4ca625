#pragma once

#include <QStringList>

#include <optional>

struct FakeRequest;
class FakeServer;

// The sample server's side of "Sync Document" and "Transfer to FTP". Every document a sync names
// is queued (311). A transfer (324) copies the documents with an even record ID to the session's
// FTP site and refuses the others with one error text each.
void ServeSampleDocumentSync(FakeServer& Server);

// The login's items for the user "transfer": an administrator whose session has the FTP site
// "Sample FTP Site"; nothing for any other login.
std::optional<QStringList> SampleDocumentSyncSession(const FakeRequest& Login, QStringList Items);
