#pragma once

class FakeServer;

// The sample records' documents (see SampleSearchData) as the server hands them out: the document
// itself (5, reply header "Filename"), checked out into a drawer (167: the request's headers "ID"
// and "WT"; reply headers "WT", "ID", "DT" with the requesting user as the one who has it checked
// out, "Title", "Filename", "MDTUDF") and made a PDF for a PDF tray (213: headers "ID" and
// "PDFT"; reply headers "TID", "DT" the type's name, "Filename" the PDF's name). An unknown record
// or one without a document gets "499 Document Not Found".
void ServeSampleDocuments(FakeServer& Server);
