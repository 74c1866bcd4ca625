#pragma once

class FakeServer;

// The sample records the fake server program serves to the client's searches: four document types
// with their search forms, ten fields, some three hundred records in cabinets and drawers (some
// without a document, some held or checked out, fields that do not apply to a type). It answers
// the document-type list (47, 97), the field list (10), the search forms (54), every result and
// folder search (71 to 74, 83, 104, 105, 184) and the source-documents chain (257, 115, 188).
void ServeSampleSearchData(FakeServer& Server);
