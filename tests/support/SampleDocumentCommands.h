#pragma once

class FakeServer;

// The sample server's document commands on the sample records: insert (1), replace (75), delete
// (76), revise (78), move (261, 282), rename (200), physical location (81, with the locations of
// 42), the contents (79, 80), the revision properties (340) and the barcode cover sheets (281).
// Each change stays in the sample records, so the next search or refresh shows it.
void AddSampleDocumentCommandReplies(FakeServer& Server);
