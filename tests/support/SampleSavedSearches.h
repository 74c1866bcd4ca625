#pragma once

#include <QStringList>

class FakeServer;

// The login user whose saved searches the server keeps (login reply item 64 on, and the role that
// may publish); the sample server hands that user two saved searches at login, and those published
// since.
inline constexpr char kServerSideSavedSearchesUser[] = "shared";

// The sample session with the server-side saved searches turned on.
QStringList ServerSideSavedSearchesSession(QStringList SampleSession);

// The custom search form and saved searches of the sample server: the form's definition (166,
// none until the first 165 stores one), the master-document-type lookup (114: records 1001 and
// 1002), publications of saved searches (341: a name published before answers with its ID negated until the upload names
// that ID; the archive is kept, so the two samples are there from the start) and the download (342:
// every archive kept).
void ServeSampleSavedSearches(FakeServer& Server);
