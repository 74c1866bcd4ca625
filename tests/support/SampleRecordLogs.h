#pragma once

class FakeServer;

// The sample server's answers to the record's log windows and the account's own changes:
// - a record's history (64): created, modified and viewed, and for a record with a document its
//   upload and a revision; every sample record has the same few events under its own IDs;
// - a record's audit log (258): two field changes, the title's and a user-defined field's;
// - a document's revisions (77): the original and two revisions by name, for a record with a
//   document (SampleSearchData); each revision's file (82) is the record's document; a deleted
//   revision (299) is answered with its ID and a new order (298) taken, neither kept;
// - a new login password (174) and a new system administrator login (151) are taken as sent and
//   given back, as the document server confirms them, and a new database (62) is answered with
//   its name.
void ServeSampleRecordLogs(FakeServer& Server);
