#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The CSV text of an export: every field between double quotes with its inner quotes doubled, a
// field that is the empty-list byte 0x01 written empty, rows joined by CR LF and no line end after
// the last row.
QString CSVText(const QList<QStringList>& Rows);

class QWidget;

// Asks for the CSV file an export goes to (the save dialog confirms replacing a file); empty when
// the user cancelled.
QString ChooseCSVExportFile(QWidget* Owner, const QString& Title, const QString& Filter, const QString& LastPath);
// The information box of a written export.
void ReportCSVExport(QWidget* Owner, const QString& Path);

// Writes the rows as a CSV file in Windows-1252, replacing the file only once it is written whole;
// tells the user why when it cannot be written. True when it was written.
bool WriteCSVExport(QWidget* Owner, const QString& Path, const QList<QStringList>& Rows);
