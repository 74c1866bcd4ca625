#pragma once

class FakeServer;

// What the exports of the results ask the server about the sample records (see SampleSearchData):
// the total size in bytes of the documents of the posted record IDs (91); an ID without a
// document adds nothing; the export by MDT the server makes (268) names its folder,
// "/srv/exports/by-mdt/<number of records>"; the event chains (334) are two events a record,
// grouped by the record ID's parity, "Merged" answered as asked.
void ServeSampleExports(FakeServer& Server);
