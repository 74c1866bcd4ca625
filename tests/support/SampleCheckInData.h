#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FakeServer;

// The sample server's check-in: three document types, an entry form with a field of every kind
// on two tabs (among them the student, the session's master record, whose drop-down lists three
// students, and a status whose lookup set has three items), a record created with its results
// row (5001, 5002 ...), its document and contents accepted, and a small folder tree on the server's drives.
// The entry forms (52, 90: of a document type; 70: of a record) of the sample searches' types and
// records are their own: the fields that apply to the type, a record's values and student; every
// other type and record gets the form above.
void AddSampleCheckInReplies(FakeServer& Server);

// Building blocks of the same replies, for tests.
// A new record's form has no student yet; a record's form (MDTRecordID set) names its student,
// and its title when one is given.
QString SampleEntryForm(const QString& MDTRecordID = {}, const QString& Title = {});
// The master records: [ID, name, second display value].
QList<QStringList> SampleStudents();
// The reply to a create (53): the new record's row, of the type of that ID, under the column
// "Document Status".
QString SampleCreateRecordReply(const QString& RecordID, const QString& Title, const QString& FileName,
                                const QString& TypeID = QStringLiteral("5"));
