#pragma once

#include <QString>
#include <QStringList>

class FakeServer;

// The archive export by master document type (287) over the sample records (see SampleSearchData).
// Root is the local archive folder the server names to a hosted session (reply header "Root"),
// where the client downloads; the server does not create it. To a hosted request ("Hosted: 1") the
// reply has one line per posted record with a document, its file in "<Root>/MDT <MDT value>/",
// and for every record whose ID divides by 3 a second line, its revision 2 (flag "1") as
// "<name> (Revision 2)<ext>" in "<Root>/MDT <MDT value>/Revisions/". Unless hosted, the server
// writes those files itself into "<Root>/Server Archive/", skips the ones already there, and names
// that folder with the counts "DocCount" and "RevCount" of what it wrote. A document (288, the
// record ID) or a revision (325, the record ID and the revision) is the record's document; an
// unknown record or one without a document gets "499 Document Not Found".
void ServeSampleArchiveExport(FakeServer& Server, const QString& Root);

// The sample session with the right to export to an archive (item 44), hosted (item 57) or not.
QStringList ArchiveSession(QStringList SampleSession, bool Hosted);
// The user names that get those sessions from the sample server program.
inline constexpr char kHostedArchiveUser[] = "archive";
inline constexpr char kServerArchiveUser[] = "archive-server";
