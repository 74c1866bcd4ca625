#pragma once

#include "CommaText.h"

#include <QIcon>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

namespace viewer {

// The export column codes of "UDFs.Dat": the client's own columns are negative, a user-defined
// field's column carries its field format.
enum TExportCode : int {
    ECRecordCreated = -5,
    ECDocumentFilename = -4,
    ECTitle = -3,
    ECID = -2,
    ECDT = -1,
    ECText = 0,
    ECInteger = 1,
    ECDate = 2,
    ECYesNo = 3,
};

// The tree's default width of a column with this code; 0 leaves the tree's own default.
int ExportColumnWidth(int Code);

// The records of "Recs.Dat" as read: the list's text kept whole and each loaded record's fields as
// views into it. Never changed once read; shared by every copy of the data and by the tree's rows.
struct TExportRecords {
    ListReply Lines;
    // The loaded records' lines, in file order.
    std::vector<ListReplyRow> Rows;
};

// Each record's fields: the record ID, then one per exported column; a short record reads empty
// past its end. Row number = position here.
class TExportRows {
public:
    TExportRows() = default;
    explicit TExportRows(std::shared_ptr<const TExportRecords> Records) : Records_(std::move(Records)) {}

    qsizetype size() const { return Records_ ? qsizetype(Records_->Rows.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const ListReplyRow& at(qsizetype Row) const { return Records_->Rows[std::size_t(Row)]; }
    // No fields for a row there is not.
    ListReplyRow value(qsizetype Row) const { return Row >= 0 && Row < size() ? at(Row) : ListReplyRow(); }
    // What the fields' views point into, for cells that keep them.
    const std::shared_ptr<const TExportRecords>& Records() const { return Records_; }

private:
    std::shared_ptr<const TExportRecords> Records_;
};

// One exported column's values in row order, as views into the records; none for a column that
// keeps no value list.
class TExportValues {
public:
    TExportValues() = default;
    // Field counts as the records' fields do: 0 is the record ID, 1 the first exported column.
    TExportValues(TExportRows Rows, int Field) : Rows_(std::move(Rows)), Field_(Field) {}

    qsizetype size() const { return Field_ > 0 ? Rows_.size() : 0; }
    bool isEmpty() const { return size() == 0; }
    // Empty for a row there is not.
    QStringView at(qsizetype Row) const { return Row >= 0 && Row < size() ? Rows_.at(Row).value(Field_) : QStringView(); }
    QString value(qsizetype Row) const { return at(Row).toString(); }
    QStringList toList() const;

    friend bool operator==(const TExportValues& Values, const QStringList& List);

private:
    TExportRows Rows_;
    int Field_ = 0;
};

// An export folder as the viewer holds it for the whole run: read once, never changed.
struct TExportData {
    QString Folder;
    // Lines 1 and 2 of "UDFs.Dat": one caption and one code per exported column.
    QStringList Captions;
    QList<int> Codes;
    TExportRows Rows;
    QList<qint64> RecordIDs;
    // Per exported column, the values of the rows in row order; empty for the client's own columns.
    QList<TExportValues> ValueLists;
    TExportValues Titles;
    TExportValues FileNames;
    TExportValues Created;
    // Column numbers count the exported columns from 1 (the tree's check column is 0); -1 is none.
    int DTColumn = -1;
    int TitleColumn = -1;
    int DocumentFilenameColumn = -1;
    int RecordCreatedColumn = -1;
    // The document-type icons of "Images", by their ids, at the same positions.
    QStringList IconIDs;
    QList<QIcon> DTIL;
    // The whole text of "Export.ID", line break included.
    QString ExportID;

    // What could not be read, one sentence each, for the user.
    QStringList Problems;

    // The row's Document Filename value; "" without one.
    QString FileName(int Row) const;
    // "<folder>/Docs/<record id><extension>" of a record's document, its names found without
    // regard to case; "" when the file name names no document. The extension is that of the file
    // name's last component, so a name from the export can never point outside "Docs".
    QString DocumentPath(qint64 RecordID, const QString& FileName) const;
    // Why the record's document at Path is neither opened nor attached: it is a link, no regular
    // file, or not inside the folder's own "Docs" (a "Docs" that is a link leads elsewhere); ""
    // when it may be used or does not exist (the commands name a missing document their own way).
    QString DocumentRefusal(qint64 RecordID, const QString& Path) const;
};

// Reports the loading of record `Done` of `Total`.
using TExportProgress = std::function<void(int Done, int Total)>;

// Reads the export folder: the icons, both lists deciphered in memory, the identifier. What
// cannot be read is left out and named in Problems; the rest loads.
TExportData LoadExportFolder(const QString& Folder, const TExportProgress& Progress = {});

// The entry of that name in Folder, found without regard to case (an export made on Windows may
// spell it either way); "" when there is none.
QString FindEntry(const QString& Folder, const QString& Name);

// Whether Folder holds an export: its list of records is there.
bool HoldsExport(const QString& Folder);

}  // namespace viewer
