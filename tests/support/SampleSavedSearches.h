#pragma once

#include <QStringList>

class FakeServer;

// The login user whose saved searches the server keeps (login reply item 64 on); the sample
// server hands that user two saved searches at login.
inline constexpr char kServerSideSavedSearchesUser[] = "shared";

// The sample session with the server-side saved searches turned on.
QStringList ServerSideSavedSearchesSession(QStringList SampleSession);

// The custom search form and saved searches of the sample server: the form's definition (166,
// none until the first 165 stores one), the master-document-type lookup (114: records 1001 and
// 1002), each layout's dynasubfolder levels (269, 270, kept per layout), publications of saved
// searches (341: a name published before answers with its ID negated until the upload names
// that ID) and the download of the published ones (342).
void ServeSampleSavedSearches(FakeServer& Server);
