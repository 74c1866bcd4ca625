#pragma once

class FakeServer;

// What the exports of the results ask the server about the sample records (see SampleSearchData):
// the total size in bytes of the documents of the posted record IDs (91); an ID without a
// document adds nothing; the export by MDT the server makes (268) names its folder,
// "/srv/exports/by-mdt/<number of records>"; the event chains (334) are two events a record,
// grouped by the record ID's parity, "Merged" answered as asked.
void ServeSampleExports(FakeServer& Server);

// The size of what the server took for a record: after an upload (1), a replacement (75) or a
// revision (78) it accepted, the size of a record's documents (91) is the size of that upload, for
// records the service makes as for the sample records. Registered after every sample that answers
// an upload, which it hands each upload on to.
void KeepSampleUploadSizes(FakeServer& Server);
