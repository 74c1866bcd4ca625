#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The settings of a saved search, its field-filter file "<name>.ssff7". Older versions (".ssff6"
// down to ".ssff") carry fewer head lines before the field IDs; the newest that exists is read,
// and saving always writes ".ssff7" and deletes the older ones.
struct TFieldFilterFile {
    int Version = 7;  // 1 for ".ssff"
    bool MyDocs = false;
    bool ListOnly = false;
    QString Layout = QStringLiteral("-1");  // "-1" keeps the current layout, "0" none
    bool SelectDynafolderContents = false;
    bool ModifySelectedRecords = false;
    bool MissingDocs = false;
    bool EmailReport = false;
    // The dynamic dates, one item a date in each (lines 7 to 10).
    QStringList DateComparisons;
    QStringList DatePositions;
    QStringList DateDays;
    QStringList DateModes;
    QList<QPair<QString, QString>> Recipients;  // person ID and name
    QStringList FieldIDs;                        // the lines after the head lines, as stored

    // How many head lines a version has.
    static int HeadLines(int Version);
    // Whether the version holds line Line of the newest layout.
    bool HasLine(int Line) const { return Line < HeadLines(Version); }
};

// "<folder><name>.ssff7" ... ".ssff" (Version 1).
QString FieldFilterFileName(const QString& Folder, const QString& Name, int Version);
// The newest version that exists, or nothing when none does or it cannot be read.
std::optional<TFieldFilterFile> ReadFieldFilterFile(const QString& Folder, const QString& Name);
// Writes ".ssff7" whole (lines 0 to 11, then the field IDs) and deletes ".ssff" to ".ssff6";
// "" or why it could not be written.
QString WriteFieldFilterFile(const QString& Folder, const QString& Name, const TFieldFilterFile& File);
// Deletes ".ssff" to ".ssff6", keeping ".ssff7".
void DeleteOlderFieldFilterFiles(const QString& Folder, const QString& Name);
