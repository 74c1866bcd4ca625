/*
 * Runs the exports of the main window's results tree against a fake server and checks the files,
 * requests, status texts and message boxes they produce. The fixture builds the window, its
 * columns and a small viewer program; a test adds rows, calls the exporter or a menu command, and
 * waits for the closing box or for the finished folder to be opened. Downloads go on after the
 * starting call has returned, so results are read only after such a wait. Gates hold a reply back
 * where a test must look at the middle of a download.
 */
#include "MainFrmFixture.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "ExportAllData.h"
#include "ExportFolder.h"
#include "ExportFrm.h"
#include "MainFeatures.h"
#include "MainSearch.h"
#include "OtherExports.h"
#include "ResultsPopup.h"
#include "ResultsTypeIcons.h"
#include "TreeArchiveExport.h"

#include "CommaText.h"
#include "FakeServer.h"
#include "MailRecorder.h"
#include "ModalWindows.h"
#include "OpenRecorder.h"
#include "RequestsSettled.h"
#include "SampleDocuments.h"
#include "SampleExports.h"
#include "SampleSearchData.h"
#include "SampleTreeExport.h"
#include "SearchFixture.h"
#include "SVEntryForm.h"
#include "SVTKWCodes.h"
#include "SVTKWCipher.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVTP.h"
#include "SVTPUI.h"
#include "TreeGrid.h"
#include "TreeGridView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFileSystemModel>
#include <QTreeView>
#include <QTest>

namespace {

using mainfrmtest::MainFrmTest;

// Milliseconds. A wait ends as soon as its condition holds, so the long limit costs time only when
// a test fails.
constexpr int kWait = 20'000;
// Separates the parts inside one cell. A cell that holds nothing but this mark counts as empty in
// the exports.
const QChar kMark(0x01);

// A type cell as the server sends it: ID, the quoted name, who has it checked out, the marks and
// the font flags.
QString TypeCell(const QString& Name)
{
    // The six parts for Memo are 3, "Memo", "", 0, 0 and "0000". The export for the viewer keeps
    // the first two, as 3, the mark and Memo; the metadata and the report keep the name alone.
    return QStringLiteral("3") + kMark + u'"' + Name + u'"' + kMark + "\"\"" + kMark + "0" + kMark + "0" + kMark
        + "\"0000\"";
}

// Returns a value, so a failed load can be recorded with EXPECT but cannot end the test from here.
QStringList Deciphered(const QString& FileName)
{
    QStringList lines;
    EXPECT_TRUE(LoadEncryptedList(lines, FileName)) << FileName.toStdString();
    return lines;
}

// Latin-1 turns each byte into one character and the file is not opened as text, so line ends and
// all other bytes compare exactly. A file that cannot be opened reads as empty, the same as an
// empty one.
QString FileText(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The main window over the fake server with a results tree of two user-defined fields ("Client"
// text, "Colour" a lookup set): documents (5) come back as "document <ID>".
class ExportsTest : public MainFrmTest {
protected:
    void SetUp() override
    {
        MainFrmTest::SetUp();
        TMainFrm& main = createWindowOn(server.port());
        // The reply repeats the record's ID, the first parameter, so the content of an exported
        // file proves which record it was fetched for.
        server.respond(TKWMethod::MethodGetDocument, [](const FakeRequest& Request) {
            return FakeReply::ok("document " + Request.postParams().value(0).toLatin1());
        });
        // Each field is itself a comma text of format and caption, nested as one item of the outer
        // list. The window must exist by now, as its columns are rebuilt here.
        main.Search().Results.RebuildUDFColumns(
            WriteCommaText({WriteCommaText({"0", "Client"}), WriteCommaText({"4", "Colour"})}));
        // The exporter copies its viewer from this path, so a tiny script stands there. Its text
        // is 10 bytes long, a size the disk space estimate counts on.
        exporter().ViewerSource = makeFolder("install") + "/Tutorvale_Viewer";
        QFile viewer(exporter().ViewerSource);
        ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\n");
        // The order given here is the order of captions and codes in a whole export, so the tests
        // that read one back depend on it.
        arrange({ResultsColumn::DocumentType, ResultsColumn::ID, ResultsColumn::Title, ResultsColumn::Filename,
                 ResultsColumn::RecordCreated, ResultsColumn::FirstUDF, ResultsColumn::FirstUDF + 1});
    }

    // The tree shows the check column, then these columns in this order, and hides the others.
    void arrange(const QList<int>& Order)
    {
        QHeaderView& header = *tree().header();
        // Starts at 1 because column 0, the check column, always stays visible.
        for (int column = 1; column < header.count(); ++column)
            tree().setColumnVisible(column, false);
        for (int at = 0; at < Order.size(); ++at) {
            tree().setColumnVisible(Order.at(at), true);
            // moveSection works with positions on screen, so the column is first translated by
            // visualIndex. Position 0 belongs to the check column, hence at + 1. Filling from left
            // to right leaves the columns already placed where they are, since each later one
            // comes from further right.
            header.moveSection(header.visualIndex(Order.at(at)), at + 1);
        }
    }

    TExportAllData& exporter() { return window->Features().ExportAllData(); }
    TDocumentRetrieval& retrieval() { return window->Features().Retrieval(); }
    TreeGridView& tree() { return *window->FTV; }
    TreeGridModel& grid() { return *window->FTV->grid(); }

    // Adds a record at the top level of the tree. The title has a comma in it, "Title, 11" for ID
    // 11, so that list output has to quote it; an empty File stands for a record without a
    // document.
    QModelIndex addRecord(qint64 ID, const QString& File, const QString& Client = {}, bool Checked = false)
    {
        // Long enough for the two user-defined fields, which take the last two cells. Cells not
        // set below stay empty.
        QStringList cells(ResultsColumn::FirstUDF + 2);
        cells[ResultsColumn::Check] = "0";
        cells[ResultsColumn::DocumentType] = TypeCell("Memo");
        cells[ResultsColumn::ID] = QString::number(ID);
        cells[ResultsColumn::Title] = "Title, " + QString::number(ID);
        cells[ResultsColumn::Filename] = File;
        cells[ResultsColumn::RecordCreated] = "1/2/2026";
        cells[ResultsColumn::FirstUDF] = Client;
        cells[ResultsColumn::FirstUDF + 1] = "Red";
        // The record's ID is the row's tag, which is what find looks up later.
        const QModelIndex row = grid().addRow({}, ID, cells);
        if (Checked)
            grid().setChecked(row, true);
        return row;
    }

    // A row that is no record, titled Box. Exports of records must leave it out even when it is
    // checked.
    QModelIndex addContainer(qint64 ID, bool Checked = false)
    {
        QStringList cells(ResultsColumn::FirstUDF + 2);
        cells[ResultsColumn::Check] = "0";
        cells[ResultsColumn::DocumentType] = "0";
        cells[ResultsColumn::ID] = QString::number(ID);
        cells[ResultsColumn::Title] = "Box";
        // The offset keeps a container's tag apart from a record's, so container 5 is not taken
        // for record 5.
        const QModelIndex row = grid().addRow({}, ID + kContainerTagOffset, cells);
        if (Checked)
            grid().setChecked(row, true);
        return row;
    }

    // The documents folder of the desktop, where the documents export writes.
    QString useDocumentsFolder()
    {
        const QString documents = makeDocumentsFolder("documents");
        // Host and database name the last two folders of the export path, here srv/db1.
        CurrentProfile.Host = "srv";
        CurrentProfile.DB = "db1";
        return documents;
    }

    // The text the active status label shows once it starts with Start.
    QString activeStatusOnceItShows(const QString& Start)
    {
        QLabel* label = window->Context().ActiveStatusLabel();
        // On a timeout the label's actual text goes into the failure message, and the caller still
        // gets it to compare.
        EXPECT_TRUE(QTest::qWaitFor([&] { return label->text().startsWith(Start); }, kWait)) << label->text().toStdString();
        return label->text();
    }

    // Runs the export by tree into a chosen folder, the export window (seen by Look first)
    // answered with Export.
    QString exportByTree(const std::function<void(TExportFrm&)>& Look = {})
    {
        const QString chosen = makeFolder("chosen");
        // Set up before the command is invoked, since that command opens the window to be
        // answered. The folder and Look are captured by value, so the answer does not depend on
        // this function's own variables.
        WhenReady([] { return VisibleWindow<QDialog>("ExportFrm") != nullptr; }, [chosen, Look] {
            auto& form = static_cast<TExportFrm&>(*VisibleWindow<QDialog>("ExportFrm"));
            if (Look)
                Look(form);
            form.SelectFolder(chosen);
            form.GenerateBtn->click();
        });
        window->Context().Commands().Invoke("PUMExport2Tree");
        // The path ends in a slash, so tests add names to it directly, and adding ".." gives the
        // chosen folder itself.
        return chosen + "/Document Tree/";
    }

    // Count is the total since the test began, not the number of new boxes. Callers add to a count
    // they took before the export.
    bool waitForBoxes(qsizetype Count)
    {
        return QTest::qWaitFor([&] { return dialogs.messageTexts().size() >= Count; }, kWait);
    }

    // Runs the export into a new folder and waits for its closing box.
    QString generate(const QString& Title = "Export")
    {
        const QString folder = makeFolder("target");
        // Counted before the export starts, because its box may already be there when Generate
        // returns.
        const qsizetype boxes = dialogs.messageTexts().size();
        // True means the export has started, not that it is finished: documents may still be
        // downloading, so the closing box is what marks the end.
        EXPECT_TRUE(exporter().Generate(folder, Title));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));
        return folder + "/" + Title;
    }

    FakeServer server;
};

// The client looks for the viewer an export carries beside its program, as the build folder has it,
// then in the helper folder where an installation puts it, off the PATH.
class ViewerProgramTest : public StavlinTest {};

// Files are only added, so three states follow one another: neither program there, only the
// installed one, then both. With both, the one beside the program wins; with neither, that same
// path is still given.
TEST_F(ViewerProgramTest, IsFoundBesideTheProgramElseInTheInstalledHelperFolder)
{
    const QString name = QGuiApplication::applicationDisplayName() + "_Viewer";
    const QString program = makeFolder("usr/bin");
    const QString beside = program + "/" + name;
    // cleanPath resolves any ".." in the helper folder's relative path, so the result can be
    // compared as text and the check below can tell that it lies outside the programs' folder.
    const QString installed = QDir::cleanPath(program + "/" STAVLIN_VIEWER_FOLDER "/" + name);
    ASSERT_FALSE(installed.startsWith(program + "/")) << "the helper folder lies off the programs' folder";

    EXPECT_EQ(ViewerProgramIn(program).toStdString(), beside.toStdString()) << "neither: the place beside the program";
    writeFile(installed, "#!/bin/sh\n");  // an absolute path stays as it is
    EXPECT_EQ(ViewerProgramIn(program).toStdString(), installed.toStdString());
    writeFile("usr/bin/" + name, "#!/bin/sh\n");
    EXPECT_EQ(ViewerProgramIn(program).toStdString(), beside.toStdString());
}

// Checks the two lists of an export without writing files: UDFsLines describes the columns,
// RecsLines gives the rows. Both follow the order on screen, and a hidden column such as Record
// Created appears in neither.
TEST_F(ExportsTest, ListsKeepTheShownColumnsInDisplayOrderAndTheRowsTheRuleTakes)
{
    addRecord(11, "Report.pdf <abc>", "Acme");
    addContainer(5, true);
    // The client cell is just the mark, and so must come out as empty text.
    addRecord(12, "", QString(kMark));
    addRecord(13, "scan.tif <2 KB>", "Bolt, Inc.");
    arrange({ResultsColumn::Title, ResultsColumn::DocumentType, ResultsColumn::ID, ResultsColumn::Filename,
             ResultsColumn::FirstUDF, ResultsColumn::FirstUDF + 1});

    const QList<TExportColumn> columns = ExportColumns(tree(), window->UDFNames, window->UDFFormats);
    // The second line gives a code for the caption at the same place in the first: Title is -3, DT
    // is -1, and both user-defined fields are 0.
    EXPECT_EQ(UDFsLines(columns),
              (QStringList{"Title,DT,ID,\"Document Filename\",Client,Colour", "-3,-1,-2,-4,0,0"}));

    const QString dt = QStringLiteral("3") + kMark + "Memo";
    // A line starts with the record's ID and then has the shown columns, so the ID comes twice
    // here, as its own column is shown too. The file name loses its tail: "Report.pdf <abc>"
    // becomes Report.pdf.
    const QStringList all{WriteCommaText({"11", "Title, 11", dt, "11", "Report.pdf", "Acme", "Red"}),
                          WriteCommaText({"12", "Title, 12", dt, "12", "", "", "Red"}),
                          WriteCommaText({"13", "Title, 13", dt, "13", "scan.tif", "Bolt, Inc.", "Red"})};
    EXPECT_EQ(RecsLines(tree(), ExportedRows(tree()), columns), all) << "no record checked: every record row";

    // Container 5 has been checked from the start, yet the list above still held every record.
    // Only a checked record narrows the choice, here to record 13.
    grid().setChecked(grid().find(13), true);
    EXPECT_EQ(RecsLines(tree(), ExportedRows(tree()), columns), QStringList{all.at(2)})
        << "a checked record: only checked records, never the checked container";
}

// Writes an export and loads it again with the viewer's own reader, so the two sides are checked
// against each other as well as against the files on disk.
TEST_F(ExportsTest, AWholeExportIsWhatTheViewerReads)
{
    addRecord(21, "Report.pdf <12 KB>", "Acme");
    addContainer(5);
    addRecord(22, "", "Bolt");
    addRecord(23, "scan.TIF", "Crane");

    const QString folder = generate();

    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("Export successfully generated at '%1'.").arg(folder));
    // A document is stored under its record's ID with the extension of its file name, whose case
    // is kept: scan.TIF becomes 23.TIF. Record 22 has no file name and gets no file.
    EXPECT_EQ(QDir(folder + "/Docs").entryList(QDir::Files), (QStringList{"21.pdf", "23.TIF"}));
    EXPECT_EQ(FileText(folder + "/Autorun.inf"), "[autorun]\r\nOPEN=Tutorvale_Viewer\r\nicon=Tutorvale.ico\r\n");
    const QFileInfo viewer(folder + "/Tutorvale_Viewer");
    EXPECT_TRUE(viewer.isExecutable());
    // The mask keeps two bits, so equality with ExeOther says both things at once: others may run
    // the viewer, and others may not write to it.
    EXPECT_EQ(viewer.permissions() & (QFileDevice::ExeOther | QFileDevice::WriteOther), QFileDevice::ExeOther);

    const viewer::TExportData data = viewer::LoadExportFolder(folder);
    EXPECT_TRUE(data.Problems.isEmpty()) << data.Problems.join("; ").toStdString();
    EXPECT_EQ(data.Captions, (QStringList{"DT", "ID", "Title", "Document Filename", "Record Created", "Client", "Colour"}));
    EXPECT_EQ(data.Codes, (QList<int>{-1, -2, -3, -4, -5, 0, 0}));
    EXPECT_EQ(data.RecordIDs, (QList<qint64>{21, 22, 23}));
    EXPECT_EQ(data.Titles, (QStringList{"Title, 21", "Title, 22", "Title, 23"}));
    EXPECT_EQ(data.FileNames, (QStringList{"Report.pdf", "", "scan.TIF"}));
    EXPECT_EQ(data.Rows.value(0).value(data.DTColumn), QStringLiteral("3") + kMark + "Memo")
        << "the type as its icon's ID and its name";
    EXPECT_EQ(FileText(data.DocumentPath(21, data.FileName(0))), "document 21");
    // A record without a file name gives an empty path, not a path to a file that is absent.
    EXPECT_TRUE(data.DocumentPath(22, data.FileName(1)).isEmpty());
    EXPECT_EQ(FileText(data.DocumentPath(23, data.FileName(2))), "document 23");
    // The line end belongs to the ID: the loaded value equals the whole text of Export.ID, with
    // nothing trimmed.
    EXPECT_TRUE(data.ExportID.endsWith("\r\n"));
    EXPECT_EQ(FileText(folder + "/Export.ID"), data.ExportID);
}

TEST_F(ExportsTest, ThePopupItemAsksForTheFolderAndTitleAndGeneratesOnlyWithBoth)
{
    addRecord(25, "a.pdf");
    const QString chosen = makeFolder("chosen");
    // Starts as true, so the test fails if the window is never answered.
    bool enabledWithoutTitle = true;
    QString shownTitle;
    WhenReady([] { return VisibleWindow<QDialog>("ExportFrm") != nullptr; }, [&] {
        auto& form = static_cast<TExportFrm&>(*VisibleWindow<QDialog>("ExportFrm"));
        shownTitle = form.windowTitle();
        form.SelectFolder(chosen);
        // Blanks alone do not count as a title, so the button must stay disabled although a folder
        // is chosen.
        form.TitleTxt->setText("  ");
        enabledWithoutTitle = form.GenerateBtn->isEnabled();
        form.TitleTxt->setText("Mine");
        form.GenerateBtn->click();
    });
    const qsizetype boxes = dialogs.messageTexts().size();
    window->Context().Commands().Invoke("PUMExportAllData");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));

    EXPECT_EQ(shownTitle, "Export All Data");
    EXPECT_FALSE(enabledWithoutTitle);
    EXPECT_EQ(dialogs.messageTexts().last(),
              QStringLiteral("Export successfully generated at '%1'.").arg(chosen + "/Mine"));
}

// The path under the tree follows the chosen folder, cannot be typed over, and is where the
// export goes.
TEST_F(ExportsTest, TheChosenFoldersPathShowsUnderTheTreeAndIsWhereTheExportGoes)
{
    addRecord(26, "a.pdf");
    const QString first = makeFolder("first");
    const QString second = makeFolder("second");
    QStringList shown;
    bool readOnly = false;
    WhenReady([] { return VisibleWindow<QDialog>("ExportFrm") != nullptr; }, [&] {
        QDialog& form = *VisibleWindow<QDialog>("ExportFrm");
        auto* path = form.findChild<QLineEdit*>("FolderTxt");
        // An ASSERT inside the lambda leaves only the lambda, so the checks after the wait still
        // decide the test.
        ASSERT_NE(path, nullptr);
        readOnly = path->isReadOnly();
        auto& tree = *form.findChild<QTreeView*>("STV");
        // The cast gives access to index(path), which turns a folder's path into the tree's index
        // for it.
        const auto* folders = static_cast<const QFileSystemModel*>(tree.model());
        // Two folders are picked one after the other to show that the path follows the choice. The
        // second stays chosen and is therefore where the export must go.
        for (const QString& folder : {first, second}) {
            tree.setCurrentIndex(folders->index(folder));
            shown.append(path->text());
        }
        form.findChild<QLineEdit*>("TitleTxt")->setText("Mine");
        form.findChild<QPushButton*>("GenerateBtn")->click();
    });
    const qsizetype boxes = dialogs.messageTexts().size();
    window->Context().Commands().Invoke("PUMExportAllData");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));

    EXPECT_TRUE(readOnly);
    EXPECT_EQ(shown, (QStringList{first, second}));
    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("Export successfully generated at '%1'.").arg(second + "/Mine"));
}

// A failure in one part does not stop the export. The other documents are still fetched, and the
// closing box says what is absent instead of reporting success.
TEST_F(ExportsTest, WhatCouldNotBeWrittenIsSkippedAndNamedAtTheEnd)
{
    server.respond(TKWMethod::MethodGetDocument, [](const FakeRequest& Request) {
        if (Request.postParams().value(0) == u"32")
            return FakeReply::status("HTTP/1.1 499 Missing File");
        return FakeReply::ok("document " + Request.postParams().value(0).toLatin1());
    });
    addRecord(31, "a.pdf");
    addRecord(32, "b.pdf");
    addRecord(33, "c.pdf");
    // The folder is new and has no such file in it, so copying the viewer must fail.
    exporter().ViewerSource = makeFolder("nowhere") + "/Tutorvale_Viewer";

    const QString folder = generate();

    EXPECT_EQ(QDir(folder + "/Docs").entryList(QDir::Files), (QStringList{"31.pdf", "33.pdf"}));
    // The list keeps all three records. A document that could not be fetched does not take its
    // record's row with it.
    EXPECT_EQ(Deciphered(folder + "/Recs.dat").size(), 3);
    const QString box = dialogs.messageTexts().last();
    EXPECT_TRUE(box.startsWith(QStringLiteral("Export generated at '%1', but").arg(folder))) << box.toStdString();
    EXPECT_TRUE(box.contains("the viewer program")) << box.toStdString();
    EXPECT_TRUE(box.contains("1 document(s) that could not be downloaded")) << box.toStdString();
    EXPECT_FALSE(box.contains("successfully"));
}

// The titles are "..", ".", one with a slash and one that climbs out of the folder. Each is
// refused before anything is written or fetched, which the checks after the loop confirm for all
// of them together.
TEST_F(ExportsTest, ATitleIsOneFolderNameInsideTheChosenFolder)
{
    addRecord(41, "a.pdf");
    const QString folder = makeFolder("chosen");
    for (const QString title : {"..", ".", "a/b", "../escape"}) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_FALSE(exporter().Generate(folder, title));
        EXPECT_EQ(dialogs.messageTexts().last(),
                  QStringLiteral("The directory, '%1', could not be created.  Please verify that invalid characters "
                                 "have not been used.")
                      .arg(title));
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + "/../escape"));
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetDocument).isEmpty());
}

// A folder the system refuses (read-only, or a file in the way as here, which holds for root too)
// is told with the system's reason after the text that blames the title.
TEST_F(ExportsTest, AFolderTheSystemRefusesIsToldWithItsReason)
{
    addRecord(41, "a.pdf");
    // A plain file is passed where a folder is expected, so creating a folder below it fails with
    // the system's own error.
    const QString notAFolder = writeFile("chosen", "a file");

    EXPECT_FALSE(exporter().Generate(notAFolder, "Export"));

    EXPECT_EQ(dialogs.messageTexts().last(),
              "The directory, 'Export', could not be created.  Please verify that invalid characters have not been "
              "used.  The system's reason: Not a directory.");
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetDocument).isEmpty());
}

TEST_F(ExportsTest, TheEstimateAddsTheCopiedViewerInSixtyFourBitsAndLeavesTheWindowItsWidth)
{
    // 3LL makes the whole product 64 bits wide. The result, 3221225472, is above 2147483647, the
    // largest signed 32-bit number, so a narrower sum anywhere on the way would show.
    constexpr qint64 threeGB = 3LL * 1024 * 1024 * 1024;
    server.reply(TKWMethod::MethodGetDocumentFileSize, FakeReply::ok(QByteArray::number(threeGB)));
    addRecord(51, "a.pdf", {}, true);
    addRecord(52, "", {}, true);
    addRecord(53, "c.pdf");

    TExportFrm form;
    form.MainTP = window->TP;
    // The window is used on its own here, so the exporter's part is supplied by two callbacks: the
    // size of the copied files and the IDs to ask about.
    form.CopiedSize = [this] { return CopiedFilesSize(exporter().ViewerSource); };
    form.DocumentIDs = [] { return QStringList{"51"}; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Taken once the window is on screen, so that it is the real width the estimate must not
    // change.
    const int width = form.width();
    form.EstimateRequiredDiskSpaceBtn->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.EstimateRequiredDiskSpaceLbl->text().isEmpty(); }, kWait));

    // The server's size for document 51 plus the 10 bytes of the viewer script from SetUp.
    EXPECT_EQ(form.EstimateRequiredDiskSpaceLbl->text(), EstimateText(threeGB + 10));
    EXPECT_TRUE(form.EstimateRequiredDiskSpaceLbl->text().startsWith("3.00 GB ("));
    // The estimate finds room in the window as it is: it does not widen it.
    form.layout()->activate();
    EXPECT_EQ(form.width(), width);
    EXPECT_LE(form.minimumSizeHint().width(), width);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodGetDocumentFileSize).value(0).postParams(), QStringList{"51"});
}

// Metadata and report use the same shown columns but treat cells differently from the viewer's
// lists: the type is its plain name, and the file name keeps its size in angle brackets. The
// container is left out of both.
TEST_F(ExportsTest, MetadataAndTheReportShowTheShownColumnsAfterTheCheckColumnWithTheTypesName)
{
    addRecord(61, "a.pdf <1 KB>", "Acme \"Tools\" <b>&</b>");
    addContainer(6);
    addRecord(62, "", QString(kMark));
    arrange({ResultsColumn::Title, ResultsColumn::DocumentType, ResultsColumn::Filename, ResultsColumn::FirstUDF});

    // Quotes and commas are left to the comma text. The client cell that holds only the mark
    // becomes an empty item.
    EXPECT_EQ(MetadataLines(tree(), window->UDFNames),
              (QStringList{"Title,DT,\"Document Filename\",Client",
                           WriteCommaText({"Title, 61", "Memo", "a.pdf <1 KB>", "Acme \"Tools\" <b>&</b>"}),
                           WriteCommaText({"Title, 62", "Memo", "", ""})}));

    const QString cell = "<TD NoWrap BGColor=\"#D9FFFF\">";
    // Markup characters in a cell are escaped, so <b>&</b> is shown as text and does not change
    // the table. Empty cells are filled with &nbsp;.
    EXPECT_EQ(ReportHtml(tree(), window->UDFNames, "Tutorvale"),
              "<HTML><Head><Title>Tutorvale Report</Title></Head><Body><BR><BR><Table Style=\"Font-Family: Verdana; "
              "Font-Size: 12\" CellPadding=\"1\" CellSpacing=\"0\" Border=\"1\" Align=Center><TR Style=\"Font-Size: 8PT\" "
              "BGColor=\"#F4F4F4\"><TH NoWrap>Title<TH NoWrap>DT<TH NoWrap>Document Filename<TH NoWrap>Client</TR>"
              "<TR Align=Middle>" + cell + "Title, 61</TD>" + cell + "Memo</TD>" + cell + "a.pdf &lt;1 KB&gt;</TD>" + cell
                  + "Acme &quot;Tools&quot; &lt;b&gt;&amp;&lt;/b&gt;</TD></TR>"
              "<TR Align=Middle>" + cell + "Title, 62</TD>" + cell + "Memo</TD>" + cell + "&nbsp;</TD>" + cell
                  + "&nbsp;</TD></TR></Table></Body></HTML>");

    // The recorder takes the place of the mail program before the command runs, so the call can be
    // examined and no mail is composed.
    ASSERT_TRUE(mailrecorder::UseMailProgram());
    window->Search().Query.State.EmailReportAddresses = "boss@example.com";
    window->Context().Commands().Invoke("PUMEmailReport");
    ASSERT_EQ(mailrecorder::Calls().size(), 1);
    const mailrecorder::MailCall mail = mailrecorder::Calls().front();
    EXPECT_EQ(mail.values("--subject"), QStringList{"Tutorvale Report"});
    ASSERT_EQ(mail.values("--attach").size(), 1);
    EXPECT_EQ(QFileInfo(mail.values("--attach").front()).fileName(), "Report.html");
    EXPECT_EQ(mail.recipients(), QStringList{"boss@example.com"});
}

// The report's recipients come from the search's reply: one that is a mail link would have the
// mail program attach a file of the server's choosing.
TEST_F(ExportsTest, AReportRecipientTheServerSentAsAMailLinkIsNamedInABoxAndNothingIsComposed)
{
    ASSERT_TRUE(mailrecorder::UseMailProgram());
    const QString link = "mailto:x@y?attach=/etc/passwd";
    // The address comes in through a result reply's header line, the way a search would bring it,
    // and not by setting the state directly.
    window->Search().Results.ResultReply(TKWMethod::MethodGetRecordsList,
                                         searchtest::ResultsReply("0", {}, {searchtest::RecordRow("7", "Memo", "One")}),
                                         {"EMailReportAddies:" + link});
    // The address is stored exactly as it was sent, so the refusal checked below belongs to the
    // mailing step.
    ASSERT_EQ(window->Search().Query.State.EmailReportAddresses, link);

    window->Context().Commands().Invoke("PUMEmailReport");

    EXPECT_TRUE(mailrecorder::Calls().isEmpty());
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("The report could not be handed to the mail program.  \"" + link
                                                     + "\" is not a mail address.\n\n"))
        << dialogs.messageTexts()[0].toStdString();
}

TEST_F(ExportsTest, TheCsvFilesAreWrittenWhereTheUserChose)
{
    addRecord(71, "a.pdf");
    addContainer(7);
    const QString target = makeFolder("csv") + "/names.csv";
    // Supplies the answer to the file dialog in advance, because the command asks where to save.
    dialogs.choosePaths({target});
    window->Context().Commands().Invoke("PUMExportDynafolderNames");
    // The file has a line for the container and none for the record, and it has no heading.
    EXPECT_EQ(FileText(target), "Box\r\n");
    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("Export successfully generated at '%1'.").arg(target));
}

TEST_F(ExportsTest, ServerNamesStayOneFolderEachUnderTheExportedDocuments)
{
    EXPECT_EQ(ExportedDocsFolder("/home/u/Documents", "Tutorvale", "srv", "db1"),
              "/home/u/Documents/Tutorvale/Exported Docs/srv/db1");
    // A host or database must be one plain, non-empty folder name. "..", "../x", "a/b" and an
    // empty name each make the whole result empty, so there is no path to write to.
    for (const auto& [host, db] : {std::pair{"..", "db"}, {"srv", "../x"}, {"a/b", "db"}, {"srv", ""}})
        EXPECT_TRUE(ExportedDocsFolder("/d", "T", host, db).isEmpty()) << host << " " << db;
}

// Records 81 and 83 are checked and 82 is not, so two files are expected. They keep their own
// names here, where a whole export names them by ID.
TEST_F(ExportsTest, DocumentsGoIntoTheFolderOfTheServerAndDatabaseWhichThenOpens)
{
    const QString documents = useDocumentsFolder();
    OpenRecorder opener;
    addRecord(81, "a.pdf", {}, true);
    addRecord(82, "b.pdf");
    addRecord(83, "c.pdf", {}, true);

    window->Context().Commands().Invoke("PUMExportDocuments");
    // The folder is opened once the export is done, so its opening serves as the end mark.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, kWait));

    const QString folder = documents + "/Tutorvale/Exported Docs/srv/db1";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.pdf", "c.pdf"}));
    // Compared as QDir, so a slash at the end of the opened path makes no difference.
    EXPECT_EQ(QDir(opener.opened.front()), QDir(folder));
}

TEST_F(ExportsTest, TheServerExportsTheCheckedDocumentsByMDTAndNamesItsFolder)
{
    ServeSampleExports(server);
    addRecord(91, "a.pdf", {}, true);
    addRecord(92, "", {}, true);
    addRecord(93, "c.pdf", {}, true);
    addRecord(94, "d.pdf");
    const qsizetype boxes = dialogs.messageTexts().size();
    window->Context().Commands().Invoke("PUMExportDocumentsbyMDT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messageTexts().size() > boxes; }, kWait));
    // Record 92 is checked but has no document, and 94 has a document but is not checked, so just
    // 91 and 93 are sent.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodExportDocsByMDT).value(0).postParams(), (QStringList{"91", "93"}));
    EXPECT_EQ(dialogs.messageTexts().last(), "Documents successfully exported to '/srv/exports/by-mdt/2'");
}

// The rows of one reply are split over files by their group. Group A comes, is interrupted by B,
// and comes again, which must add to the first file and not start or overwrite one.
TEST_F(ExportsTest, AnEventChainByMDTWritesAFileAGroupAppendingAGroupMetAgain)
{
    const QString heading = WriteCommaText({"Key", "Group", "Event"});
    // The heading has three columns, while each row has a fourth item, the event's code, which is
    // written out as text. The second row has no group, a cell with only the mark, and a code that
    // is no number.
    const QStringList rows{heading,
                           WriteCommaText({"1", "A", "say \"hi\"", "1"}),
                           WriteCommaText({"", "", QString(kMark), "x"}),
                           WriteCommaText({"2", "B/..", "b", ""}),
                           WriteCommaText({"3", "A", "again", "2"})};
    server.reply(TKWMethod::MethodExportEventChain,
                 FakeReply::ok(WriteCommaText(rows).toLatin1()).header("Merged", "0"));
    OpenRecorder opener;
    addRecord(95, "", {}, true);
    const QString folder = makeFolder("chains");
    // The chosen path gives only the folder and the base name. The files themselves are named
    // after their group, as in "A chain [".
    dialogs.choosePaths({folder + "/chain.csv"});
    window->Context().Commands().Invoke("PUMExportEventChainByMDT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, kWait));

    EXPECT_EQ(server.requestsFor(TKWMethod::MethodExportEventChain).value(0).header(u"Merged"), "0");
    // Sorted by name, so the file of A comes before that of B in the checks below.
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(" | ").toStdString();
    EXPECT_TRUE(files.at(0).startsWith("A chain [")) << files.at(0).toStdString();
    // The slash of group B/.. would split the file name into folders, so it becomes an underscore.
    // Inside the file the group keeps its original text.
    EXPECT_TRUE(files.at(1).startsWith("B_.. chain [")) << files.at(1).toStdString();
    const QString code1 = AuditEventText(1), code2 = AuditEventText(2), none = AuditEventText(-1);
    // The row without a group stays with the group before it, and its unreadable code gets the
    // text for -1. Quotes inside a value are doubled, and there is no line end after the last row.
    EXPECT_EQ(FileText(folder + "/" + files.at(0)),
              heading + "\r\n\"1\",\"A\",\"say \"\"hi\"\"\",\"" + code1 + "\"" + "\r\n\"\",\"\",\"\",\"" + none
                  + "\"" + "\r\n\"3\",\"A\",\"again\",\"" + code2 + "\"");
    // An empty code stays empty, unlike one that is not a number.
    EXPECT_EQ(FileText(folder + "/" + files.at(1)), heading + "\r\n\"2\",\"B/..\",\"b\",\"\"");
    EXPECT_EQ(dialogs.messageTexts().last(),
              QStringLiteral("Export of Event Chain successfully generated at '%1/'.").arg(folder));
}

// The sample server's records, as a search shows them, exported and read back by the viewer.
TEST_F(ExportsTest, TheViewerReadsTheExportOfTheSampleServersRecords)
{
    ServeSampleDocuments(server);
    ServeSampleExports(server);
    window->Search().Results.RebuildUDFColumns(SampleResultConfig());
    QList<int> order{ResultsColumn::DocumentType, ResultsColumn::ID, ResultsColumn::Title, ResultsColumn::Filename,
                     ResultsColumn::RecordCreated};
    // The rebuilt columns come from the sample configuration, so their number is read from the
    // window and not assumed.
    for (int field = 0; field < window->UDFNames.size(); ++field)
        order.append(ResultsColumn::FirstUDF + field);
    arrange(order);
    QList<qint64> IDs;
    // Takes the eight records from 1000 to 1007; the loop ends on the number collected, and an ID
    // without a sample row stops the test.
    for (qint64 ID = 1000; IDs.size() < 8; ++ID) {
        const QStringList fields = SampleRecordRow(ID);
        ASSERT_FALSE(fields.isEmpty());
        // The grid's row starts with the check cell and then has the sample row's first two fields
        // in reverse order; the others follow as they are.
        QStringList cells{"0", fields.at(1), fields.at(0)};
        cells += fields.mid(2);
        window->Search().Results.AddRow({}, ID, cells, false);
        IDs.append(ID);
    }

    const QString folder = generate("Sample");

    const viewer::TExportData data = viewer::LoadExportFolder(folder);
    EXPECT_TRUE(data.Problems.isEmpty()) << data.Problems.join("; ").toStdString();
    EXPECT_EQ(data.Captions, (QStringList{"DT", "ID", "Title", "Document Filename", "Record Created"} + window->UDFNames));
    EXPECT_EQ(data.RecordIDs, IDs);
    int documents = 0;
    for (int row = 0; row < IDs.size(); ++row) {
        const QModelIndex shown = grid().find(IDs.at(row));
        EXPECT_EQ(data.Titles.value(row), grid().cell(shown, ResultsColumn::Title));
        const auto document = SampleRecordDocument(QString::number(IDs.at(row)));
        // A file name is exported exactly for those records that have a sample document.
        EXPECT_EQ(document.has_value(), !data.FileName(row).isEmpty());
        if (!document)
            continue;
        ++documents;
        QFile file(data.DocumentPath(IDs.at(row), data.FileName(row)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.readAll(), document->Bytes);
    }
    // Keeps the test from passing without having compared a single document, as records without
    // one are skipped above.
    EXPECT_GT(documents, 0);
    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("Export successfully generated at '%1'.").arg(folder));
}

TEST_F(ExportsTest, TheDocumentsExportOfTheFocusedRowNamesItsRecordWithoutCounting)
{
    useDocumentsFolder();
    // Holds the download back so that the status text can be read while it is still showing.
    const FakeGate fetched;
    server.reply(TKWMethod::MethodGetDocument, FakeReply::ok("document").heldUntil(fetched));
    OpenRecorder opener;
    addRecord(84, "a.pdf <1 KB>");
    // No record is checked, so the command falls back on the current row.
    tree().setCurrentIndex(grid().find(84));

    window->Context().Commands().Invoke("PUMExportDocuments");

    // For a single focused row the text names the record by title and ID and has no "1 / n". The
    // size after the file name is dropped.
    EXPECT_EQ(activeStatusOnceItShows("Downloading"), "Downloading Document 'a.pdf' For Record 'Title, 84' (#84)...");
    fetched.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, kWait));
}

// Without a document to fetch the export ends once the lists and icons are written, the status
// having counted every row and icon.
TEST_F(ExportsTest, TheExportWritesEveryTypeIconAndCountsTheRowsAndIconsItWrites)
{
    CurrentProfile.Host = "127.0.0.1";
    CurrentProfile.DB = "Records";
    ServeSampleSearchData(server);
    TSVIcons& icons = *window->Search().Behaviour.TypeIcons->DTIcons;
    window->Search().Behaviour.TypeIcons->Synchronize();
    // Icons arrive separately from the list of types. They count as loaded when nothing is under
    // way, there is at least one type, and each type has an image; before that the comparison with
    // the written files would have nothing to compare.
    const auto loaded = [&] {
        const TreeGridModel* items = icons.Items();
        if (icons.Busy() || !items || items->rowCount() == 0)
            return false;
        for (int at = 0; at < items->rowCount(); ++at) {
            if (items->row(items->index(at, 0)).imageIndex < 0)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(loaded, kWait));
    const TreeGridModel& items = *icons.Items();
    addRecord(101, "");
    addRecord(102, "");

    const QString folder = generate();

    for (int at = 0; at < items.rowCount(); ++at) {
        // Each icon file is named by its type's tag, the ID that the type column of an export
        // refers to.
        const QImage written(folder + "/Images/" + QString::number(items.tag(items.index(at, 0))) + ".ico");
        EXPECT_EQ(written.size(), icons.Icons().at(items.row(items.index(at, 0)).imageIndex).size());
    }
    EXPECT_EQ(QDir(folder + "/Images").entryList(QDir::Files).size(), items.rowCount());
    EXPECT_TRUE(QImage(folder + "/Tutorvale.ico").width() > 0);
    // arg fills both places with the same number, as the count must have reached its total: two
    // records plus the icons, so four icons would give "6 / 6".
    EXPECT_EQ(window->Context().ActiveStatusLabel()->text(), QStringLiteral("%1 / %1").arg(2 + items.rowCount()));
    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("Export successfully generated at '%1'.").arg(folder));
    EXPECT_TRUE(server.requestsFor(TKWMethod::MethodGetDocument).isEmpty());
}

TEST_F(ExportsTest, TheDriveLoopCountsTheRecordsItFetches)
{
    const FakeGate firstFetched, secondFetched;
    server.respond(TKWMethod::MethodGetDocument, [firstFetched, secondFetched](const FakeRequest& Request) {
        const QString ID = Request.postParams().value(0);
        // Record 111 waits for the first gate and any other for the second, so the test decides
        // when the status moves on.
        return FakeReply::ok("document " + ID.toLatin1()).heldUntil(ID == u"111" ? firstFetched : secondFetched);
    });
    addRecord(111, "a.pdf <2 KB>");
    addRecord(112, "");
    addRecord(113, "c.pdf");

    const QString folder = makeFolder("target");
    // Called directly and not through generate, which would wait for the closing box while both
    // gates are still shut.
    ASSERT_TRUE(exporter().Generate(folder, "Export"));

    EXPECT_EQ(activeStatusOnceItShows("Downloading"),
              "Downloading Document 'a.pdf' For Record 1 / 3:  'Title, 111' (#111)...");
    firstFetched.open();
    // Waits for the second file's name, since the label may still show the first for a moment.
    // Record 113 is the third row but the second document fetched, so it counts as 2, while the
    // total of 3 takes in the record without a document.
    EXPECT_EQ(activeStatusOnceItShows("Downloading Document 'c.pdf'"),
              "Downloading Document 'c.pdf' For Record 2 / 3:  'Title, 113' (#113)...");
    secondFetched.open();
    ASSERT_TRUE(waitForBoxes(1));
}

// The sample server arranges the checked records' documents by type and master record.
TEST_F(ExportsTest, TheExportByTreeFetchesEveryDocumentIntoTheServersFoldersAndOpensThem)
{
    ServeSampleTreeExport(server);
    OpenRecorder opener;
    QStringList IDs;
    // Goes on until six records with a document are found. Those without one are added and checked
    // as well, but their IDs are not collected, so the request below must leave them out.
    for (qint64 ID = 1000; IDs.size() < 6; ++ID) {
        const QStringList fields = SampleRecordRow(ID);
        ASSERT_FALSE(fields.isEmpty());
        addRecord(ID, fields.at(3), {}, true);
        if (!fields.at(3).isEmpty())
            IDs.append(QString::number(ID));
    }
    QString caption, button;
    bool titleShown = true;

    // The window is looked at while it is open, and its values are copied for the checks that
    // follow once it has closed.
    const QString folder = exportByTree([&](TExportFrm& Form) {
        caption = Form.windowTitle();
        button = Form.GenerateBtn->text();
        titleShown = Form.TitleTxt->isVisible() || Form.StatusPanel->isVisible();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, kWait));

    EXPECT_EQ(caption, "Export Documents by Tree");
    EXPECT_EQ(button, "&Export");
    EXPECT_FALSE(titleShown);
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodExport2ArchiveByTree).value(0).postParams(), IDs);
    for (const QString& ID : IDs) {
        const auto document = SampleRecordDocument(ID);
        // The server's folders appear below the tree as type name, then "MDT " with its value,
        // then the file under its own name.
        QFile file(folder + document->TypeName + "/MDT " + document->MDTValue + "/" + document->FileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.readAll(), document->Bytes);
    }
    EXPECT_EQ(dialogs.messageTexts().last(),
              QStringLiteral("%1 Documents successfully exported to '%2'").arg(IDs.size()).arg(folder));
    EXPECT_EQ(QDir(opener.opened.front()), QDir(folder));
    // The loop must have ended, or a later command would find an export still running.
    EXPECT_FALSE(window->Features().Retrieval().Loop.AnyRunning());
}

TEST_F(ExportsTest, TwoDocumentsOfOneNameInOneFolderTheSecondNamedByItsRecord)
{
    // Each line of the reply has a record's ID, a folder with backslashes and a file name; the
    // header gives the number of documents. Both lines lead to the same path here.
    server.reply(TKWMethod::MethodExport2ArchiveByTree,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"121", "Memo\\2026\\", "a.pdf"}),
                                               WriteCommaText({"122", "Memo\\2026\\", "a.pdf"})})
                                   .toLatin1())
                     .header("DocCount", "2"));
    const FakeGate fetched;
    server.respond(TKWMethod::MethodExport2ArchiveByTree_GetDocument, [fetched](const FakeRequest& Request) {
        return FakeReply::ok("tree " + Request.postParams().value(0).toLatin1()).heldUntil(fetched);
    });
    OpenRecorder opener;
    addRecord(121, "a.pdf", {}, true);
    addRecord(122, "a.pdf", {}, true);

    const QString folder = exportByTree();

    EXPECT_EQ(activeStatusOnceItShows("Downloading"), "Downloading Document 'a.pdf' For Record 1 / 2 (#121)...");
    fetched.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, kWait));
    EXPECT_EQ(FileText(folder + "Memo/2026/a.pdf"), "tree 121");
    // The first document keeps its name. The second gets its record's ID before the extension, so
    // a.pdf becomes a_122.pdf and neither overwrites the other.
    EXPECT_EQ(FileText(folder + "Memo/2026/a_122.pdf"), "tree 122");
    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("2 Documents successfully exported to '%1'").arg(folder));
}

// Names from the server stay inside the chosen folder: a line whose folder or file is no plain
// name is refused, counted, and the rest fetched.
TEST_F(ExportsTest, TheExportByTreeRefusesNamesThatLeaveItsFolder)
{
    struct Line { const char* ID; const char* Folder; const char* File; bool Fetched; };
    // Seven lines are refused: "..", even where the path would end inside the folder as in 132,
    // slashes in a folder or file, an empty file name, and an ID that is no number. Two are
    // fetched: the doubled backslash of 137 counts as one, and the empty folder of 138 means the
    // top of the tree.
    const Line lines[] = {
        {"131", "..\\..\\x\\", "a.pdf", false},  {"132", "a\\..\\b\\", "b.pdf", false},
        {"133", "ok\\", "../x", false},          {"134", "ok\\", "/etc/x", false},
        {"135", "/etc/x\\", "e.pdf", false},     {"136", "ok\\", "", false},
        {"x", "ok\\", "f.pdf", false},            {"137", "ok\\\\deep\\", "g.pdf", true},
        {"138", "", "h.pdf", true},
    };
    QStringList reply, fetched;
    for (const Line& line : lines) {
        reply.append(WriteCommaText({line.ID, line.Folder, line.File}));
        if (line.Fetched)
            fetched.append(line.ID);
    }
    server.reply(TKWMethod::MethodExport2ArchiveByTree, FakeReply::ok(WriteCommaText(reply).toLatin1()).header("DocCount", "9"));
    server.respond(TKWMethod::MethodExport2ArchiveByTree_GetDocument, [](const FakeRequest& Request) {
        return FakeReply::ok("tree " + Request.postParams().value(0).toLatin1());
    });
    OpenRecorder opener;
    addRecord(139, "a.pdf", {}, true);

    const QString folder = exportByTree();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, kWait));

    QStringList asked;
    for (const FakeRequest& request : server.requestsFor(TKWMethod::MethodExport2ArchiveByTree_GetDocument))
        asked.append(request.postParams().value(0));
    // The refused lines are never requested at all, so nothing is downloaded that would then have
    // no place to go.
    EXPECT_EQ(asked, fetched);
    EXPECT_EQ(FileText(folder + "ok/deep/g.pdf"), "tree 137");
    EXPECT_EQ(FileText(folder + "h.pdf"), "tree 138");
    const auto entries = [](const QString& Folder) {
        // Hidden entries are listed too, so a leftover temporary file would be noticed.
        return QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };
    EXPECT_EQ(entries(folder + ".."), QStringList{"Document Tree"});
    EXPECT_EQ(entries(folder), (QStringList{"h.pdf", "ok"}));
    EXPECT_EQ(entries(folder + "ok"), QStringList{"deep"});
    // The place that the first line's folder would have led to if it had been followed.
    EXPECT_FALSE(QFileInfo::exists(folder + "../../x"));
    EXPECT_EQ(dialogs.messageTexts().last(),
              QStringLiteral("2 Documents successfully exported to '%1'.  7 Documents not exported, as the server "
                             "named a folder or file that cannot be used on this computer.")
                  .arg(folder));
}

TEST_F(ExportsTest, AServerErrorEndsTheExportByTreeWithTheDownloadWarning)
{
    server.reply(TKWMethod::MethodExport2ArchiveByTree,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"141", "T\\", "a.pdf"}), WriteCommaText({"142", "T\\", "b.pdf"}),
                                               WriteCommaText({"143", "T\\", "c.pdf"})})
                                   .toLatin1())
                     .header("DocCount", "3"));
    // The first document arrives and the second fails, which leaves the third to show whether the
    // loop goes on.
    server.respond(TKWMethod::MethodExport2ArchiveByTree_GetDocument, [](const FakeRequest& Request) {
        if (Request.postParams().value(0) == u"142")
            return FakeReply::status("HTTP/1.1 499 Document Not Found");
        return FakeReply::ok("tree");
    });
    addRecord(144, "a.pdf", {}, true);
    const qsizetype boxes = dialogs.messageTexts().size();

    const QString folder = exportByTree();
    ASSERT_TRUE(waitForBoxes(boxes + 1));
    // Requests must have settled before they are counted, or a third one on its way would be
    // missed.
    ASSERT_TRUE(RequestsSettled());

    // Exactly one box is expected, the warning with the failed record's ID, and none that reports
    // success.
    EXPECT_EQ(dialogs.messageTexts().mid(boxes),
              QStringList{"An error occurred while attempting to download the requested document - 499 (142):  The "
                          "server has reported an error - 'Document Not Found'"});
    // Two requests, for 141 and 142. The error ends the loop before 143 is asked for, and the file
    // already fetched stays.
    EXPECT_EQ(server.requestsFor(TKWMethod::MethodExport2ArchiveByTree_GetDocument).size(), 2);
    EXPECT_EQ(QDir(folder + "T").entryList(QDir::Files | QDir::Hidden), QStringList{"a.pdf"});
    EXPECT_FALSE(window->Features().Retrieval().Loop.AnyRunning());

    // TP's failures are the reply handler's again.
    server.reply(TKWMethod::MethodExport2ArchiveByTree, FakeReply::status("HTTP/1.1 499 Invalid DB"));
    // This time the list itself is refused, so no download has begun and the message must not be
    // the one for a failed download.
    exportByTree();
    ASSERT_TRUE(waitForBoxes(boxes + 2));
    EXPECT_FALSE(dialogs.messageTexts().last().startsWith("An error occurred while attempting to download"))
        << dialogs.messageTexts().last().toStdString();
}

TEST_F(ExportsTest, ACancelledDownloadEndsTheExportByTreeQuietly)
{
    server.reply(TKWMethod::MethodExport2ArchiveByTree,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"151", "T\\", "a.pdf"}), WriteCommaText({"152", "T\\", "b.pdf"})})
                                   .toLatin1())
                     .header("DocCount", "2"));
    // Never opened: the download is still out when it is cancelled.
    server.reply(TKWMethod::MethodExport2ArchiveByTree_GetDocument, FakeReply::ok("tree").heldUntil(FakeGate()));
    addRecord(153, "a.pdf", {}, true);
    const qsizetype boxes = dialogs.messageTexts().size();

    const QString folder = exportByTree();
    // The cancel button can be clicked only once the transfer window is showing, which also means
    // that the download is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->TP->TransferWindow() && window->TP->TransferWindow()->isVisible(); },
                                kWait));
    window->TP->TransferWindow()->findChild<QPushButton*>("CancelBtn")->click();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Features().Retrieval().Loop.AnyRunning(); }, kWait));
    // The user ended the download, so there is neither a warning nor a closing box.
    EXPECT_EQ(dialogs.messageTexts().size(), boxes);
    // The partial file goes once the worker notices.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(folder + "T").entryList(QDir::Files | QDir::Hidden).isEmpty(); },
                                kWait));
}

TEST_F(ExportsTest, AnExportByTreeWithoutDocumentsTellsNoneWereExported)
{
    // The empty reply has no lines and no count header, which must end the export with a total of
    // 0 and not leave it waiting.
    server.reply(TKWMethod::MethodExport2ArchiveByTree, FakeReply::ok(""));
    addRecord(161, "a.pdf", {}, true);
    const qsizetype boxes = dialogs.messageTexts().size();

    const QString folder = exportByTree();

    ASSERT_TRUE(waitForBoxes(boxes + 1));
    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("0 Documents successfully exported to '%1'").arg(folder));
    EXPECT_FALSE(window->Features().Retrieval().Loop.AnyRunning());
}

// A command that sends on TP without asking the loop to end first still ends it, visibly.
TEST_F(ExportsTest, ARequestSentOnTPMidwayEndsTheExportByTree)
{
    server.reply(TKWMethod::MethodExport2ArchiveByTree,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"171", "T\\", "a.pdf"}), WriteCommaText({"172", "T\\", "b.pdf"})})
                                   .toLatin1())
                     .header("DocCount", "2"));
    // Never opened: the download is still out when the other command is sent.
    server.reply(TKWMethod::MethodExport2ArchiveByTree_GetDocument, FakeReply::ok("tree").heldUntil(FakeGate()));
    server.reply(TKWMethod::MethodGetRecord, FakeReply::status("HTTP/1.1 499 Record Not Found"));
    addRecord(173, "a.pdf", {}, true);
    const qsizetype boxes = dialogs.messageTexts().size();
    exportByTree();
    // Two waits place the next request in the middle of the export: first the list must have been
    // asked for, then the loop must be running on its reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(TKWMethod::MethodExport2ArchiveByTree).isEmpty(); },
                                kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Features().Retrieval().Loop.AnyRunning(); }, kWait));

    TSVTP& tp = *window->TP;
    // The method and parameters are set first because GetData sends whatever TP holds at that
    // moment.
    tp.Server.Method = TKWMethod::MethodGetRecord;
    tp.PostParams = {"173"};
    tp.GetData();

    // Two boxes come in a fixed order: first the notice that the download was stopped, then the
    // failure of the new command, which the server was told to refuse.
    ASSERT_TRUE(waitForBoxes(boxes + 2));
    EXPECT_FALSE(window->Features().Retrieval().Loop.AnyRunning());
    // The count is 0 of 2 because the first document is still held by its gate and so has not been
    // finished.
    EXPECT_EQ(dialogs.messageTexts().at(boxes),
              "The download of documents was stopped after 0 of 2, because another command was started.");
    EXPECT_FALSE(dialogs.messageTexts().at(boxes + 1).startsWith("An error occurred while attempting to download"))
        << "the command's failure is the reply handler's again";
}

}  // namespace
