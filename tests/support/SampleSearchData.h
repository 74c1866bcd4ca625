#pragma once

#include "SampleAlerts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class FakeServer;

// The sample records the fake server program serves to the client's searches: four document types
// with their search forms and icons, ten fields, some three hundred records in cabinets and drawers
// (some without a document, some held or checked out, fields that do not apply to a type). It
// answers the types' icons (6, 7), the field list (10; a list of master-document-type fields
// names the students' fields of SampleMDTDefinition), the search forms (54), every result and
// folder search (71 to 74, 83, 104, 105, 184), the records a request names (4) and the
// source-documents chain (257, 115, 188).
// What a query asks that the sample does not look at is printed. The records' documents are
// served by SampleDocuments, the document-type lists by SampleDocumentTypes. Alert queries find
// more of their records the longer the server has run (Uptime; see SampleAlerts).
void ServeSampleSearchData(FakeServer& Server, SampleUptime Uptime = SampleUptimeFromNow());

// A large data set for trying the client's speed by hand: the searches find Count records, the
// first three hundred as above and the rest at the root, numbered from 1,000,000. Only before the
// first request; false (and nothing changed) for fewer than three hundred or more than a million.
bool SetSampleRecordCount(int Count);

// The four document types of the sample records: ID and name.
QList<std::pair<int, QString>> SampleDocumentTypeNames();
// The type cell of a new record's row as the server writes it: nothing checked out or marked.
QString SampleTypeCell(int TypeID, const QString& Name);
// The ten fields as the field list sends them: ID, name, format, minimum, maximum, default.
QList<QStringList> SampleFieldRows();
// The fields that apply to one of the four types, in their order; none for another type.
QList<int> SampleDocumentTypeFields(int TypeID);

// A sample record's document: two-page PDFs, three-page Group 4 TIFFs and text files, each made
// the first time it is asked for; AsPdf gives the PDF the server makes of any of them. Nothing for
// an unknown record or one without a document.
struct SampleDocument {
    QString FileName;
    QString TypeName;
    QString Title;
    QString MDTValue;
    // The check-out drawers' column, which the sample session names "Due Back": the date the
    // checked-out document is due back, in the session's date format.
    QString DueBack;
    QByteArray Bytes;
};
std::optional<SampleDocument> SampleRecordDocument(const QString& RecordID, bool AsPdf = false);
// The record's type cell, its document checked out by CheckedOutBy.
QString SampleCheckedOutTypeCell(const QString& RecordID, const QString& CheckedOutBy);
// The sample records change as the sample server's commands change them, and the searches serve
// them changed from then on. On the server's thread only.
// Change gets the record's result row (ID, type cell, title, file name, ...); false when no
// record has that ID.
bool ChangeSampleRecord(qint64 ID, const std::function<void(QStringList& Row)>& Change);
// The record's result row; empty when there is none.
QStringList SampleRecordRow(qint64 ID);
// Where a result row keeps the record's title.
inline constexpr int kResultTitle = 2;
// The container the record is in; 0 at the root or when there is no such record.
int SampleRecordContainer(qint64 ID);
// The record's document type and the student its documents are filed under; 0 when there is no
// such record.
int SampleRecordType(qint64 ID);
int SampleRecordStudent(qint64 ID);
// The record's value of one of the ten fields; "" when the field does not apply to its type or
// there is no such record.
QString SampleRecordFieldValue(qint64 ID, int FieldID);
void RemoveSampleRecord(qint64 ID);
// The field columns every result reply names.
QString SampleResultConfig();

// Drill-downs into the sample records. Slot 13 holds the path, "code=value" entries of the folders
// chosen so far: the subfolders (175) end it with the field to group by, a subfolder's records (176)
// name the expanded folder last; slot 9 names the row the records go under.
QString SampleSubfolders(const QStringList& Params);
QString SampleSubfolderContents(const QStringList& Params);

// The sample records and containers themselves, for the commands that add, move and remove them.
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
