#pragma once

#include <QList>
#include <QStringList>

class FakeReply;
class FakeServer;
struct FakeRequest;

// What the import service's client-number and client-lookup sources ask of the server: the
// client's master record by a field value, a new master record, the lookup-set item of an alias,
// the record to revise, and the revision upload (printed as one line, as uploads are).
//   clients (any lookup field): "12345" master record 901, "20450" and "Vendor100" 902, "ABC" 903;
//     with the header "Hopperly_IgnoreDashes: 1" "12-345" finds 901 too; a new master record is 950, 951 ...
//   aliases (any lookup-set field): "17AB" "2017 AB Return", "17A" "2017 A Return",
//     "ENG00001" "Engagement 1"; other aliases name no item
//   records to revise: client 901's "2017 AB Return" and "Engagement 1" records, 7001 and 7002
//   the Upload source: client 901's record 7101 of the document type 3 (the service data's
//     Invoices; Memo among the sample server program's types); record workflows
//     1 "Intake" and 2 "Review"; a master record asked for with "ReturnID: 1" is answered by its ID
// The sample server program registers SampleMDTRecords (master records, from 1008) and
// SampleDocumentCommands later: they answer 110 and 78 for every caller, the latter with these
// revisions for records outside the sample searches.
void ServeSampleClientSources(FakeServer& server);
// Its answers to a master-record lookup (162) and a revision lookup (214), for a sample that
// serves other lookups of the same methods and hands these on.
FakeReply SampleClientLookup(const FakeRequest& Request);
FakeReply SampleClientRecordToRevise(const FakeRequest& Request);
// Its answer to a revision upload (78) of a record the sample searches do not hold.
FakeReply SampleClientRevision(const FakeRequest& Request);

// The definition lists the import tests load: record fields 41 "Tax Year", 42 "Form Code",
// 43 "Engagement" (lookup set), 44 "Filing Year" (integer); master fields 31 "Client Number",
// 32 "Client Number 2".
QList<QStringList> SampleClientRecordFields();
QList<QStringList> SampleClientMasterFields();
