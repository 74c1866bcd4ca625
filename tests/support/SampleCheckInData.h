#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class FakeServer;

// The sample server's check-in: three document types, an entry form with a field of every kind
// on two tabs (among them the student, the session's master record, whose drop-down lists three
// students, and a status whose lookup set has three items), a record created with its results
// row (5001, 5002 ...), its document and contents accepted, and a small folder tree on the server's drives.
void AddSampleCheckInReplies(FakeServer& Server);

// Building blocks of the same replies, for tests.
// A new record's form has no student yet; a record's form (MDTRecordID set) names its student,
// and its title when one is given.
QString SampleEntryForm(const QString& MDTRecordID = {}, const QString& Title = {});
// The master records: [ID, name, second display value].
QList<QStringList> SampleStudents();
QString SampleStudentName(const QString& RecordID);
// The reply to a create (53): the new record's row, of the type of that ID, under the column
// "Document Status".
QString SampleCreateRecordReply(const QString& RecordID, const QString& Title, const QString& FileName,
                                const QString& TypeID = QStringLiteral("5"));
