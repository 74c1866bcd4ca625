/*
 * Checks how an export folder is read and shown, by writing a small export to disk, loading it and
 * comparing the result with exact values. Some tests call LoadExportFolder and inspect the
 * returned data, while others open the viewer window and look at its tree, message boxes and
 * labels. Both ways start with writeExport, which fills the fixture's exportFolder, and any damage
 * must be done before the load. A table of damaged exports drives one parameterized test, which
 * expects a single message box and as much of the export as can still be read. The last tests
 * cover document paths, the choice of folder and closing the windows.
 */
#include "ViewerTest.h"

#include "ExportFolder.h"
#include "ImageFrame.h"
#include "SVTKWCipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QHeaderView>
#include <QAction>
#include <QLabel>

#include <sys/stat.h>

using viewer::LoadExportFolder;
using viewer::TExportData;

namespace {

class ExportFolderTest : public ViewerTest {};

TEST_F(ExportFolderTest, ThreeRecordsLoadWithTheirColumnsValuesIconsAndIdentifierIntact)
{
    writeExport(rows(3), QStringLiteral("45123.5.987654\r\n"));
    // Exports made on Windows may spell the list's name in another case.
    ASSERT_TRUE(QFile::rename(QDir(exportFolder).filePath("UDFs.dat"), QDir(exportFolder).filePath("UDFs.DAT")));

    const TExportData data = LoadExportFolder(exportFolder);

    EXPECT_TRUE(data.Problems.isEmpty()) << data.Problems.join('\n').toStdString();
    EXPECT_EQ(data.Captions, (QStringList{"DT", "ID", "Title", "Document Filename", "Record Created", "Customer",
                                          "Amount", "Due", "Paid"}));
    // The client's own five columns carry negative codes, and the export's own fields count up
    // from 0. Captions, Codes and ValueLists run in parallel, so index 5 is Customer in each of
    // them.
    EXPECT_EQ(data.Codes, (QList<int>{-1, -2, -3, -4, -5, 0, 1, 2, 3}));
    EXPECT_EQ(data.RecordIDs, (QList<qint64>{100, 101, 102}));
    EXPECT_EQ(data.ValueLists.at(5), (QStringList{"Bakery", "Café", "Bakery"}));
    EXPECT_EQ(data.ValueLists.at(8), (QStringList{"0", "0", "0"}));
    EXPECT_TRUE(data.ValueLists.at(2).isEmpty()) << "the client's own columns keep no value list";
    EXPECT_EQ(data.Titles, (QStringList{"Invoice", "Invoice", "Invoice"}));
    EXPECT_EQ(data.FileNames, (QStringList{"doc0.tif", "doc1.tif", "doc2.tif"}));
    EXPECT_EQ(data.Created, (QStringList{"3/1/2024", "3/2/2024", "3/3/2024"}));
    // These column numbers are one higher than the index in Captions, because the tree has an
    // extra column 0 without a caption. DT is caption 0 and column 1, Title is caption 2 and
    // column 3.
    EXPECT_EQ(data.DTColumn, 1);
    EXPECT_EQ(data.TitleColumn, 3);
    EXPECT_EQ(data.DocumentFilenameColumn, 4);
    EXPECT_EQ(data.IconIDs, (QStringList{"1", "2"}));
    EXPECT_EQ(data.DTIL.size(), 2);
    // The identifier is kept byte for byte, with its line ending, so trimming it on load would
    // fail here.
    EXPECT_EQ(data.ExportID, QStringLiteral("45123.5.987654\r\n"));
}

TEST_F(ExportFolderTest, TheWindowShowsTheColumnsAtTheirWidthsAndTheRowsByRecordID)
{
    writeExport(rows(3));
    viewer::TMainFrm& main = openViewer();

    EXPECT_TRUE(main.Loaded());
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // Nine captions and the blank column 0 make ten.
    ASSERT_EQ(tree().columnCount(), 10);
    EXPECT_EQ(tree().columnCaption(0), QString());
    EXPECT_EQ(tree().columnCaption(9), QStringLiteral("Paid"));
    const QHeaderView* header = main.FTV->header();
    EXPECT_EQ((QList<int>{header->sectionSize(1), header->sectionSize(2), header->sectionSize(3), header->sectionSize(4),
                          header->sectionSize(5)}),
              (QList<int>{137, 41, 189, 137, 84}));
    EXPECT_EQ(shownRows(), (QList<int>{0, 1, 2}));
    const QModelIndex second = tree().index(1, 0);
    EXPECT_EQ(tree().cell(second, 0), QStringLiteral("0"));
    // The leading spaces belong to the displayed text, seven before the document type and six
    // before the file name, and the comparison is exact.
    EXPECT_EQ(tree().data(second.siblingAtColumn(1)).toString(), QStringLiteral("       Letter"));
    EXPECT_EQ(tree().data(second.siblingAtColumn(4)).toString(), QStringLiteral("      doc1.tif"));
    EXPECT_EQ(tree().data(second.siblingAtColumn(6)).toString(), QStringLiteral("Café"));
    EXPECT_GE(tree().row(second).stateIndex, 1) << "the row carries the file type's icon";
    // The check mark, both document-type icons and the file icons.
    EXPECT_GE(main.FTV->images().size(), 1 + 2 + 1);
    EXPECT_EQ(main.StatusLbl->text(), QStringLiteral("Idle..."));
    EXPECT_TRUE(main.windowTitle().startsWith(QStringLiteral("Tutorvale Viewer ")));
    EXPECT_EQ(main.ImageFrame->ToolForms().size(), 7) << "the load hands the tool forms to the image frame";
}

// One way to damage an export and what must survive it. The undamaged export gives 3 rows, 10
// columns and 2 icons, so a smaller number shows which part was lost. The column count includes
// the blank column 0, which is why 1 means that no column was read from the export.
struct ProblemCase {
    const char* name;
    std::function<void(const QString& folder)> spoil;
    // A UTF-8 fragment that the box text must contain, not the whole message.
    const char* namedInBox;
    int rowsLoaded;
    int columnsLoaded;
    int iconsLoaded;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProblemCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ProblemCase& c, std::ostream* os)
{
    *os << c.name;
}

// Deciphers the list, cuts its text and enciphers what is left, as a copy broken off would leave it.
void cutList(const QString& path, const std::function<QString(const QString&)>& cut)
{
    QString text;
    ASSERT_TRUE(LoadEncryptedText(text, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(cut(text).toLatin1());
    // Closing flushes the plain text to disk, which has to happen before the file is enciphered
    // through its path.
    file.close();
    ASSERT_TRUE(EncryptFileInPlace(path));
}

// Moves the entry of the export folder out of it and leaves a link to it in its place.
void linkOut(const QString& folder, const QString& entry)
{
    // The target lands beside the export folder under a name built from the entry's last part:
    // Images/3.ico becomes outside-3.ico. The moved data stays intact and reachable through the
    // link, so a refusal can only come from the entry being a link.
    const QString path = QDir(folder).filePath(entry);
    const QString outside = QFileInfo(folder).absolutePath() + "/outside-" + QFileInfo(path).fileName();
    ASSERT_TRUE(QFile::rename(path, outside));
    ASSERT_TRUE(QFile::link(outside, path));
}

// Puts a pipe without a writer in the entry's place: opened as a file, it would never answer.
void pipeIn(const QString& folder, const QString& entry)
{
    const QString path = QDir(folder).filePath(entry);
    // mkfifo fails if the path already exists, so the regular file has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

class ExportProblemTest : public ExportFolderTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(ExportProblemTest, TheBoxNamesWhatCouldNotBeReadAndTheRestLoads)
{
    const ProblemCase& c = GetParam();
    writeExport(rows(3));
    c.spoil(exportFolder);

    openViewer();

    const QStringList boxes = dialogs.messageTexts();
    // Exactly one box is expected, even where several records are bad, so problems must be
    // gathered into one message.
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.first().contains(QString::fromUtf8(c.namedInBox))) << boxes.first().toStdString();
    EXPECT_EQ(tree().rowCount(), c.rowsLoaded);
    EXPECT_EQ(tree().columnCount(), c.columnsLoaded);
    EXPECT_EQ(forms->Main()->Export().IconIDs.size(), c.iconsLoaded);
}

const ProblemCase kProblems[] = {
    {"MissingRecs", [](const QString& f) { QFile::remove(QDir(f).filePath("Recs.dat")); }, "Recs.Dat", 0, 10, 2},
    {"OneLineUDFs",
     [](const QString& f) { SaveEncryptedList({"DT,ID,Title"}, QDir(f).filePath("UDFs.dat")); },
     "'UDFs.Dat' is not in the expected form", 0, 1, 2},
    {"BadRows",
     [](const QString& f) {
         QStringList lines;
         LoadEncryptedList(lines, QDir(f).filePath("Recs.dat"));
         lines.insert(1, "x,1\x01Invoice,x,Bad,bad.tif,3/1/2024,A,1,3/1/2024,0");
         lines.append(lines.at(0) + ",one too many");
         SaveEncryptedList(lines, QDir(f).filePath("Recs.dat"));
     },
     "2 records of 'Recs.Dat' could not be read and were skipped.", 3, 10, 2},
    // A second line of a record, next to the first or after others, before and after the IDs
    // leave ascending order.
    {"RepeatedRecordIDs",
     [](const QString& f) {
         QStringList lines;
         LoadEncryptedList(lines, QDir(f).filePath("Recs.dat"));
         // Replaces the three digits of ID 102. The list then runs 100, 101, 101, 102, 100, 103,
         // 103: the second 101, 100 and 103 are skipped, which leaves 4 rows from 7 lines.
         const QString record103 = QStringLiteral("103") + lines.at(2).mid(3);
         lines = {lines.at(0), lines.at(1), lines.at(1), lines.at(2), lines.at(0), record103, record103};
         SaveEncryptedList(lines, QDir(f).filePath("Recs.dat"));
     },
     "3 records of 'Recs.Dat' could not be read and were skipped.", 4, 10, 2},
    {"TextFileInImages",
     [](const QString& f) {
         QFile file(QDir(f).filePath("Images/0.ico"));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write("not an icon");
     },
     "'0.ico'", 3, 10, 2},
    {"MissingExportID", [](const QString& f) { QFile::remove(QDir(f).filePath("Export.ID")); }, "Export.ID", 3, 10, 2},
    // Inside the last record's quoted type cell, and between its CR and LF.
    {"RecsCutInAQuotedField",
     [](const QString& f) {
         cutList(QDir(f).filePath("Recs.dat"), [](const QString& text) {
             // Searching back from -3 passes over the final CR LF and finds the one before the
             // last record. Adding 2 reaches that record's start, and the 8 characters kept from
             // it end inside the open quote. The case after this one drops only the final line
             // feed, and the last record is still left out, because a line counts only with its
             // full ending.
             return text.left(text.lastIndexOf("\r\n", -3) + 2 + QStringLiteral("102,\"1\x01I").size());
         });
     },
     "The last line of the export list 'Recs.Dat' is cut short and was left out.", 2, 10, 2},
    {"RecsCutBeforeTheLastLineFeed",
     [](const QString& f) { cutList(QDir(f).filePath("Recs.dat"), [](const QString& text) { return text.chopped(1); }); },
     "The last line of the export list 'Recs.Dat' is cut short", 2, 10, 2},
    {"IconOfAPageSize",
     [](const QString& f) { ASSERT_TRUE(QImage(300, 300, QImage::Format_RGB32).save(QDir(f).filePath("Images/3.ico"), "PNG")); },
     "'3.ico' in '", 3, 10, 2},
    // An export holds no links: one may lead to a private file, a device without end or a pipe.
    {"RecsLinkedOut",
     [](const QString& f) { linkOut(f, "Recs.dat"); },
     "Recs.dat' cannot be read: it is a link, and links are not followed.", 0, 10, 2},
    {"RecsIsAPipe", [](const QString& f) { pipeIn(f, "Recs.dat"); }, "Recs.dat' cannot be read: it is not a regular file.",
     0, 10, 2},
    // A sparse file: its size costs no disk, and it is refused on its size before it is read.
    {"RecsOverItsBound",
     [](const QString& f) {
         QFile file(QDir(f).filePath("Recs.dat"));
         // 256 shifted by 20 is 268435456 bytes, and the one added byte is the smallest size over
         // the bound.
         ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize((qint64(256) << 20) + 1));
     },
     "Recs.dat' cannot be read: it is larger than 256 MB, the most it may be.", 0, 10, 2},
    {"ExportIDLinkedOut",
     [](const QString& f) { linkOut(f, "Export.ID"); },
     "Export.ID' cannot be read: it is a link, and links are not followed, so the search form cannot be customised.",
     3, 10, 2},
    {"ExportIDOfAMegabyte",
     [](const QString& f) {
         QFile file(QDir(f).filePath("Export.ID"));
         // Closing happens when the lambda ends, so the 1048576 bytes are on disk before the
         // viewer opens. The records still load, since only the search form depends on this file.
         ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(1 << 20, '7')) == 1 << 20);
     },
     "Export.ID' is longer than 1024 bytes, so the search form cannot be customised.", 3, 10, 2},
    {"IconLinkedOut",
     [](const QString& f) {
         // A well-formed third icon is written first, so that being a link is the only reason to
         // refuse it. The count stays at the 2 icons already there.
         ASSERT_TRUE(exportwriter::WriteIcon(f, "3", Qt::red));
         linkOut(f, "Images/3.ico");
     },
     "3.ico' cannot be read: it is a link, and links are not followed.", 3, 10, 2},
    {"ImagesLinkedOut", [](const QString& f) { linkOut(f, "Images"); },
     "Images' is a link or not a plain file and was not read.", 3, 10, 0},
};

// The case name becomes part of the test name, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExportProblemTest, ::testing::ValuesIn(kProblems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportFolderTest, ADocumentIsTheRecordsIDWithThePlainNamesExtensionInsideDocs)
{
    writeExport({row(0)});
    const TExportData data = LoadExportFolder(exportFolder);
    const QString docs = QDir(data.Folder).filePath("Docs");

    EXPECT_EQ(data.DocumentPath(7, "Report.PDF"), docs + "/7.PDF");
    // Only the extension is taken from the stored name, so directory parts with either kind of
    // slash cannot lead out of Docs. A name without an extension gives the bare ID, and an empty
    // name or two dots give no path.
    EXPECT_EQ(data.DocumentPath(7, "../../etc/passwd"), docs + "/7");
    EXPECT_EQ(data.DocumentPath(7, "..\\..\\x.sh"), docs + "/7.sh");
    EXPECT_EQ(data.DocumentPath(7, ".."), QString());
    EXPECT_EQ(data.DocumentPath(7, ""), QString());
    // A folder spelt in another case is found.
    ASSERT_TRUE(QDir(exportFolder).mkdir("DOCS"));
    EXPECT_EQ(data.DocumentPath(7, "a.tif"), QDir(data.Folder).filePath("DOCS") + "/7.tif");
}

TEST_F(ExportFolderTest, TheFolderIsTheOneNamedOnTheCommandLineElseTheProgramsOwn)
{
    EXPECT_EQ(viewer::ExportFolderOf({"stavlin_viewer"}, "/media/export"), QStringLiteral("/media/export"));
    // The first argument is the program itself, so the folder is the second, and its trailing "/."
    // is cleaned away.
    EXPECT_EQ(viewer::ExportFolderOf({"stavlin_viewer", exportFolder + "/."}, "/media/export"), exportFolder);
}

TEST_F(ExportFolderTest, ExitClosesTheFloatingDocumentWindowWithTheMainWindow)
{
    writeExport({row(0)});
    viewer::TMainFrm& main = openViewer();
    // With Qt::Window the frame becomes a top-level window still owned by main. setParent hides
    // the widget, so show has to follow it.
    main.ImageFrame->setParent(&main, Qt::Window);
    main.ImageFrame->show();

    // The action is found by its object name, and both windows must be hidden by the time trigger
    // returns, as no event loop runs before the checks.
    main.findChild<QAction*>("MenuFileExit")->trigger();

    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.ImageFrame->isVisible());
}

}  // namespace
