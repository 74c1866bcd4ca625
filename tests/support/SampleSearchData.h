#pragma once

#include <QList>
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

// The sample records and containers the searches serve. The sample commands change them in place,
// on the server's one thread, so the next search shows what a command did.
struct SampleStoredRecord {
    int ID = 0;
    int Container = 0;  // 0: at the root
    int Type = 0;
    int MDT = 0;
    QStringList Fields;  // as a result row sends them
};

struct SampleStoredContainer {
    int ID = 0;
    int Parent = 0;
    QString Name;
};

struct SampleStore {
    QList<SampleStoredContainer> Containers;
    QList<SampleStoredRecord> Records;
};
SampleStore& SampleSearchStore();
// The user-defined-field columns a result reply names.
QString SampleResultConfig();
