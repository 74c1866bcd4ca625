#pragma once

#include <QString>
#include <QStringList>

class FakeServer;

// The sample records the fake server program serves to the client's searches: four document types
// with their search forms and icons, ten fields, some three hundred records in cabinets and drawers
// (some without a document, some held or checked out, fields that do not apply to a type). It
// answers the document-type list (47, 97) and the types' icons (6, 7), the field list (10), the
// search forms (54), every result and folder search (71 to 74, 83, 104, 105, 184), the
// source-documents chain (257, 115, 188) and the records' documents (5: two-page PDFs, three-page
// Group 4 TIFFs and text files, each made the first time it is asked for). What a query asks that
// the sample does not look at is printed.
void ServeSampleSearchData(FakeServer& Server);

// Drill-downs into the sample records. Slot 13 holds the path, "code=value" entries of the folders
// chosen so far: the subfolders (175) end it with the field to group by, a subfolder's records (176)
// name the expanded folder last; slot 9 names the row the records go under.
QString SampleSubfolders(const QStringList& Params);
QString SampleSubfolderContents(const QStringList& Params);
