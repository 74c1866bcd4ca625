#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class FakeServer;

// The sample user's result layouts, kept while the server runs: "Student View" (the default,
// grouped by document type and then by program), "Finance" and "Auditors" (locked: only an
// administrator changes it). The server answers the layout requests (203 to 206, 212) on them, the
// drill-downs into the sample records (175, 176) and each layout's dynasubfolder levels (269, 270),
// which are the levels the login's item 33 gives the layout.
//
// Gives the login's item 33 as the layouts stand at the time of the call, followed by the
// address-list entries of Item33 (the layout entries of Item33 are left out).
std::function<QString(const QString& Item33)> ServeSampleLayouts(FakeServer& Server);
