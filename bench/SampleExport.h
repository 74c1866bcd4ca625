#pragma once

// The export folder the viewer's benchmarks open, written as the client writes it (the tests'
// export writer, the viewer tests' nine columns), and the least an opening of it has to do
// (bench/ExportReading.h).

#include "ExportFolderWriter.h"
#include "ExportReading.h"

#include <QString>
#include <QStringList>

namespace bench {

inline QList<exportwriter::Column> SampleExportColumns()
{
    return {{"DT", "-1"},        {"ID", "-2"},     {"Title", "-3"}, {"Document Filename", "-4"},
            {"Record Created", "-5"}, {"Customer", "0"}, {"Amount", "1"}, {"Due", "2"},
            {"Paid", "3"}};
}

// Record i: a title and a document of its own, a customer among 500, a few document types.
inline QStringList SampleExportRecord(int i)
{
    static const char* const kExtensions[] = {".tif", ".tif", ".pdf", ".jpg", ".docx"};
    return {QString::number(100'000 + i),
            exportwriter::DTCell(QString::number(1 + i % 3), i % 3 == 0 ? "Invoice" : i % 3 == 1 ? "Letter" : "Contract"),
            QString::number(100'000 + i),
            QStringLiteral("Invoice %1 for account %2").arg(i * 7919 % 1'000'000).arg(i % 9000),
            i % 9 == 4 ? QString() : QStringLiteral("doc%1%2").arg(i).arg(QLatin1String(kExtensions[i % 5])),
            QStringLiteral("%1/%2/2024").arg(1 + i % 12).arg(1 + i % 28),
            QStringLiteral("Caf\u00e9 \"%1\", Ltd").arg(i % 500),
            QString::number(i % 1000),
            QStringLiteral("%1/1/2025").arg(1 + i % 12),
            i % 4 == 0 ? QStringLiteral("1") : QStringLiteral("0")};
}

inline bool WriteSampleExport(const QString& Folder, int Records)
{
    QList<QStringList> rows;
    rows.reserve(Records);
    for (int i = 0; i < Records; ++i)
        rows.append(SampleExportRecord(i));
    return exportwriter::WriteLists(Folder, SampleExportColumns(), rows) &&
           exportwriter::WriteIcon(Folder, "1", Qt::blue) && exportwriter::WriteIcon(Folder, "2", Qt::green) &&
           exportwriter::WriteIcon(Folder, "3", Qt::red) &&
           exportwriter::WriteExportID(Folder, QStringLiteral("46000.5.%1\r\n").arg(Records));
}

}  // namespace bench
