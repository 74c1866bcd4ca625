#pragma once

#include <QString>
#include <QStringList>

class FakeServer;

// The sample server's check-in: three document types, an entry form with a field of every kind
// on two tabs, a record created with its results row, its document and contents accepted, and a
// small folder tree on the server's drives.
void AddSampleCheckInReplies(FakeServer& Server);

// Building blocks of the same replies, for tests.
QString SampleEntryForm();
QString SampleCreateRecordReply(const QString& RecordID, const QString& Title, const QString& FileName);
