#pragma once

#include "ExportFolderWriter.h"
#include "StavlinTest.h"

#include "Main.h"
#include "StavlinViewer.h"
#include "TreeGridView.h"

#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The viewer's tests share one export layout: the client's five columns and one user-defined
// column of each format.
//   k: 0 DT, 1 ID, 2 Title, 3 Document Filename, 4 Record Created, 5 Customer (text),
//      6 Amount (integer), 7 Due (date), 8 Paid (yes/no)
// The default search panel names its fields TxtTitle, TxtDocumentFilename, DTPRecordCreated,
// Txt3 (Customer), Int1 (Amount), DTP2 (Due) and Bool1 (Paid).
class ViewerTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
        exportFolder = makeFolder(QStringLiteral("export"));
    }

    static QList<exportwriter::Column> columns()
    {
        return {{"DT", "-1"},        {"ID", "-2"},     {"Title", "-3"}, {"Document Filename", "-4"},
                {"Record Created", "-5"}, {"Customer", "0"}, {"Amount", "1"}, {"Due", "2"},
                {"Paid", "3"}};
    }

    // Row i of the twelve-row export: record 100 + i. Titles "Invoice" on rows 0, 1, 2 and 10,
    // "invoice" on row 3; Customer "Café" on odd rows; Amount i % 3; Due "4/1/2024" before row 6,
    // "5/1/2024" from it; Paid on rows 4 and 5; created "3/<i + 1>/2024"; documents "doc<i>.tif".
    static QStringList row(int i)
    {
        const bool invoice = i == 0 || i == 1 || i == 2 || i == 10;
        return {QString::number(100 + i),
                exportwriter::DTCell(i % 2 ? "2" : "1", i % 2 ? "Letter" : "Invoice"),
                QString::number(100 + i),
                invoice ? QStringLiteral("Invoice") : i == 3 ? QStringLiteral("invoice") : QStringLiteral("Letter %1").arg(i),
                QStringLiteral("doc%1.tif").arg(i),
                QStringLiteral("3/%1/2024").arg(i + 1),
                i % 2 ? QStringLiteral("Café") : QStringLiteral("Bakery"),
                QString::number(i % 3),
                i < 6 ? QStringLiteral("4/1/2024") : QStringLiteral("5/1/2024"),
                i == 4 || i == 5 ? QStringLiteral("1") : QStringLiteral("0")};
    }

    static QList<QStringList> rows(int count)
    {
        QList<QStringList> all;
        for (int i = 0; i < count; ++i)
            all.append(row(i));
        return all;
    }

    // The lists, two icons and the identifier.
    void writeExport(const QList<QStringList>& records, const QString& id = QStringLiteral("45123.5.987654\r\n"))
    {
        ASSERT_TRUE(exportwriter::WriteLists(exportFolder, columns(), records));
        ASSERT_TRUE(exportwriter::WriteIcon(exportFolder, "1", Qt::blue));
        ASSERT_TRUE(exportwriter::WriteIcon(exportFolder, "2", Qt::green));
        ASSERT_TRUE(exportwriter::WriteExportID(exportFolder, id));
    }

    // The viewer's forms over the export folder, the main window shown (which loads it).
    viewer::TMainFrm& openViewer()
    {
        forms = std::make_unique<viewer::TViewerForms>(viewer::CreateForms(exportFolder));
        forms->Main()->show();
        return *forms->Main();
    }

    TreeGridModel& tree() const { return *forms->Main()->FTV->grid(); }

    // The record IDs of the tree's rows, top to bottom, less 100: the fixture's row numbers.
    QList<int> shownRows() const
    {
        QList<int> shown;
        for (int r = 0; r < tree().rowCount(); ++r)
            shown.append(int(tree().tag(tree().index(r, 0))) - 100);
        return shown;
    }

    template <typename Field>
    Field* field(const char* name) const
    {
        return forms->Main()->findChild<Field*>(QString::fromLatin1(name));
    }

    QString exportFolder;
    std::unique_ptr<viewer::TViewerForms> forms;
};
