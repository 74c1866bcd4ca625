#pragma once

class FakeReply;
class FakeServer;
struct FakeRequest;

// The sample server's answers to the record, container and records-management commands of the
// results popup: containers made, renamed and deleted (65 to 67), records deleted (69) and copied
// (84), put on and off a hold (121, 122), given a retention schedule (128, with the schedules'
// list 123), their destruction validated (131), their document type (187), font (260), master
// record (297) and security flag (338) changed, and a comment sheet made from a record (189).
// Every change is kept in the sample records, so the next search shows it.
void AddSampleRecordCommands(FakeServer& Server);
// Its answer to a delete of records (69): the sample records named go, and the reply lists them;
// a record it does not hold refuses the request whole (SampleDeletes).
FakeReply SampleDeleteRecords(const FakeRequest& Request);
