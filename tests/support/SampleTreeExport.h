#pragma once

class FakeServer;

// The export by tree of the sample records (see SampleSearchData): 326 arranges the documents of
// the posted record IDs into "<type>\MDT <master record>\<file name>" lines, header "DocCount" the
// number of lines (records without a document left out); 327 hands out a record's document, "499
// Document Not Found" for a record without one.
void ServeSampleTreeExport(FakeServer& Server);
