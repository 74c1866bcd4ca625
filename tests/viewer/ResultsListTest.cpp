/*
 * Drives the main window's results list from an export written to disk: sorting, file icons, check
 * marks, the popup, row hints, mailing and viewing. A test writes the records and the document
 * files first and then opens the viewer on them, since the list is built from what the export
 * holds at that moment. Rows are then selected or checked and a command is run, and the outcome is
 * read from the window, from the recorded dialogs or from the recorded mails. Selecting and
 * checking are separate states: a command works on the current row until several rows are checked.
 * Answers to message boxes are queued before the command that raises them.
 */
#include "ViewerTest.h"

#include "ImageFrame.h"
#include "MailRecorder.h"
#include "SVTKWShellIcons.h"
#include "SVTxt.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

constexpr int kWait = 20'000;  // ms; a guard against a hang, never a measure
// The tree's Document Filename column: the check column comes first.
constexpr int kFileColumn = 4;

class ResultsListTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // Puts a recording program in the place of the mail program, so that composed mails can be
        // read back by mails() and none is sent.
        ASSERT_TRUE(mailrecorder::UseMailProgram());
    }

    // Five records: rows 0 to 4 of the fixture, with documents for rows 0 to 2 only.
    viewer::TMainFrm& openFive()
    {
        writeExport(rows(5));
        // A document is stored under its record number, 100 plus the row, whereas the list shows
        // the name in the record: row 1 is "doc1.tif" on screen and "101.tif" on disk.
        for (int i = 0; i < 3; ++i)
            writeFile(QStringLiteral("export/Docs/%1.tif").arg(100 + i), "II*\0");
        return openViewer();
    }

    // Makes the row current without touching its check mark.
    void select(int row) const { forms->Main()->FTV->setCurrentIndex(tree().index(row, 1)); }
    // Column 0 holds the check marks. This leaves the current row as it is, and a second call on
    // the same row keeps it checked.
    void check(int row) const { tree().setChecked(tree().index(row, 0), true); }
    // Finds the popup's action by its object name. An unknown name gives a null pointer, which the
    // callers use without a test.
    QAction* action(const char* name) const { return forms->Main()->PUM->findChild<QAction*>(QString::fromLatin1(name)); }

    // The picture the results tree draws in the row's Document Filename cell: none for an image
    // its list does not hold.
    QImage filePicture(int row) const
    {
        const TreeGridView& view = *forms->Main()->FTV;
        return view.images().value(view.cellImage(tree().index(row, kFileColumn))).toImage();
    }
    // The tree's image of the file type, kept after the check mark and the two document-type
    // icons at the place the shared list of file icons gives it; none before that list has it.
    QImage typeIcon(const QString& extension) const
    {
        // Position 0 stands for a type the shared list does not have yet. A type at position 3 is
        // image 1 + 2 + 3 = 6 of the tree. The two added numbers must follow the images the tree
        // puts in front of the file icons.
        const int position = ShellIcons.Position(extension);
        return position > 0 ? forms->Main()->FTV->images().value(1 + 2 + position).toImage() : QImage();
    }

    // The attachments' display names of every mail composed, one list per mail.
    static QList<QStringList> mails()
    {
        QList<QStringList> result;
        for (const mailrecorder::MailCall& call : mailrecorder::Calls()) {
            QStringList attachments;
            // The attachment is a copy at a path of its own, so just its file name is compared,
            // the one the recipient sees.
            for (const QString& copy : call.values(QStringLiteral("--attach")))
                attachments.append(QFileInfo(copy).fileName());
            result.append(attachments);
        }
        return result;
    }
};

TEST_F(ResultsListTest, TheDocumentTypeHeaderSortsByNameDescendingThenAscending)
{
    // Emitting the header's signal stands for a click on the caption and needs no pixel position.
    // The second click on the same section turns the order round.
    viewer::TMainFrm& main = openFive();
    Q_EMIT main.FTV->header()->sectionClicked(1);
    // Letter (rows 1, 3) before Invoice (rows 0, 2, 4).
    const QList<int> descending = shownRows();
    EXPECT_EQ(descending.mid(0, 2), (QList<int>{1, 3}));
    Q_EMIT main.FTV->header()->sectionClicked(1);
    EXPECT_EQ(shownRows().mid(0, 3), (QList<int>{0, 2, 4}));

    // Another column starts out descending again, whatever the order of the previous one: doc4.tif
    // comes first and doc0.tif last.
    Q_EMIT main.FTV->header()->sectionClicked(4);
    EXPECT_EQ(shownRows(), (QList<int>{4, 3, 2, 1, 0}));
}

TEST_F(ResultsListTest, EachRecordShowsTheIconOfItsFileTypeAndOneWithoutAFileNone)
{
    // A record has one value in front of its columns, so the file name is value 4. Rows 0 and 4
    // keep their .tif names. This test writes no documents, which shows that the icon follows from
    // the name's extension alone.
    QList<QStringList> records = rows(5);
    records[1][4] = QStringLiteral("notes.txt");
    records[2][4] = QString();
    records[3][4] = QStringLiteral("report.pdf");
    writeExport(records);
    openViewer();

    // A type first met while the rows are drawn shows once the view has taken its new image.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !filePicture(0).isNull() && !filePicture(1).isNull() && !filePicture(3).isNull() && !filePicture(4).isNull();
    }, kWait));
    EXPECT_EQ(filePicture(0), typeIcon("tif"));
    EXPECT_EQ(filePicture(1), typeIcon("txt"));
    // The wait above leaves row 2 out, because a record without a file name never gets a picture
    // and waiting for one would run into the time limit.
    EXPECT_TRUE(filePicture(2).isNull());
    EXPECT_EQ(filePicture(3), typeIcon("pdf"));
    EXPECT_EQ(filePicture(4), typeIcon("tif"));
}

TEST_F(ResultsListTest, ARecordFarDownTheListGetsItsFileIconWhenScrolledTo)
{
    // A file type no other test meets (nor a repeat of this one), so that its icon is made here.
    static int runs = 0;
    // The counter gives a new extension to a repeat within the same process, far1 and then far2,
    // as the shared icon list would still know the first one.
    const QString farType = QStringLiteral("far%1").arg(++runs);
    constexpr int kFar = 299;
    QList<QStringList> records = rows(kFar + 1);
    records[kFar][4] = QStringLiteral("last.") + farType;
    writeExport(records);
    viewer::TMainFrm& main = openViewer();
    // The row's rectangle and the viewport mean something only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.FTV));
    const QModelIndex far = tree().index(kFar, kFileColumn);
    // A precondition of the test: if the row were in view already, its icon would have been made
    // without scrolling.
    ASSERT_FALSE(main.FTV->viewport()->rect().intersects(main.FTV->visualRect(far)));
    EXPECT_EQ(ShellIcons.Position(farType), 0) << "no icon is made for a record not shown";

    main.FTV->scrollTo(far);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShellIcons.Position(farType) > 0; }, kWait)) << "drawing the row makes it";
    // A second wait, because the shared list has the icon before the view has taken the image
    // over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !filePicture(kFar).isNull(); }, kWait));
    EXPECT_EQ(filePicture(kFar), typeIcon(farType));
}

TEST_F(ResultsListTest, SelectDeselectAndInvertKeepTheCheckedCount)
{
    viewer::TMainFrm& main = openFive();
    check(1);
    EXPECT_EQ(main.CheckedCount(), 1);
    // One of five was checked, so inverting checks the other four and clears row 1.
    action("PUMInvertSelection")->trigger();
    EXPECT_EQ(main.CheckedCount(), 4);
    EXPECT_EQ(tree().cell(tree().index(1, 0), 0), QStringLiteral("0"));
    action("PUMDeselectAll")->trigger();
    EXPECT_EQ(main.CheckedCount(), 0);
    action("PUMSelectAll")->trigger();
    EXPECT_EQ(main.CheckedCount(), 5);

    // A new search starts unchecked, and Invert then checks what it listed.
    main.findChild<TSVTxt*>("TxtTitle")->SetText("Invoice");
    // The search lists the three invoices, rows 0, 2 and 4, so the count after inverting is 3 and
    // not 5.
    main.SearchBtn->click();
    EXPECT_EQ(main.CheckedCount(), 0);
    QTest::keyClick(main.FTV, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(main.CheckedCount(), 3);
}

TEST_F(ResultsListTest, ThePopupNamesTheSelectedDocumentOrTheCheckedCount)
{
    viewer::TMainFrm& main = openFive();
    // Sets the texts and the enabled states of the actions as it does before the menu shows, so it
    // has to be called again after a change of selection or check marks.
    main.PUMPopup();
    EXPECT_FALSE(action("PUMViewDocument")->isEnabled());
    EXPECT_FALSE(action("PUMEMail")->isEnabled());

    // One checked row does not outweigh the selected one: with row 2 selected and row 0 checked,
    // both texts name doc2.tif. With rows 0, 3 and 4 checked the mail text turns to the count.
    select(2);
    check(0);
    main.PUMPopup();
    EXPECT_EQ(action("PUMViewDocument")->text(), QStringLiteral("&View Document 'doc2.tif'"));
    EXPECT_EQ(action("PUMEMail")->text(), QStringLiteral("&E-Mail Document 'doc2.tif'"));

    check(3);
    check(4);
    main.PUMPopup();
    EXPECT_EQ(action("PUMEMail")->text(), QStringLiteral("&E-Mail 3 Selected Documents"));
    EXPECT_TRUE(action("PUMEMail")->isEnabled());
}

TEST_F(ResultsListTest, AnExportWithoutFileNamesOffersNeitherCommand)
{
    // The column list lacks the value that leads each record, so column 3 and value 4 are the same
    // field. Both must go, or the later values would slide under the wrong captions.
    QList<exportwriter::Column> noFiles = columns();
    noFiles.removeAt(3);
    QList<QStringList> records = rows(3);
    for (QStringList& record : records)
        record.removeAt(4);
    ASSERT_TRUE(exportwriter::WriteLists(exportFolder, noFiles, records));
    viewer::TMainFrm& main = openViewer();
    // A selected row and two checked ones would enable both commands if the export had file names.
    select(0);
    check(0);
    check(1);
    main.PUMPopup();
    EXPECT_FALSE(action("PUMViewDocument")->isEnabled());
    EXPECT_FALSE(action("PUMEMail")->isEnabled());
}

TEST_F(ResultsListTest, TheRowHintListsTheFilledCellsUnderTheirCaptions)
{
    QList<QStringList> records = rows(1);
    // Value 7 is empty and value 8 holds just the character 0x01. Neither gets a line in the hint,
    // whereas a 0x01 between two parts of a value stays, as the DT line shows. A "0" counts as
    // filled.
    records[0][7] = QString();
    records[0][8] = QString(QChar(0x01));
    writeExport(records);
    viewer::TMainFrm& main = openViewer();

    EXPECT_EQ(main.RowHint(0), QStringLiteral("Record #100\nDT:  1\x01Invoice\nID:  100\nTitle:  Invoice\n"
                                              "Document Filename:  doc0.tif\nRecord Created:  3/1/2024\n"
                                              "Customer:  Bakery\nPaid:  0"));
}

TEST_F(ResultsListTest, AButtonReleaseOverARowShowsItsHintUntilTheMouseMovesAway)
{
    viewer::TMainFrm& main = openFive();
    main.resize(900, 500);
    // Mouse events go to the viewport, while the hint is set on the view itself. The name hides
    // the fixture's rows() for the rest of this test.
    QWidget* rows = main.FTV->viewport();
    const QPoint onRow = main.FTV->visualRect(tree().index(2, 3)).center();

    QTest::mouseClick(rows, Qt::LeftButton, {}, onRow);
    EXPECT_EQ(main.FTV->toolTip(), main.RowHint(2));
    EXPECT_TRUE(main.FTV->toolTip().startsWith(QStringLiteral("Record #102\n")));

    // Nine pixels to the side keep the hint; ten pixels down from the same point remove it.
    QTest::mouseMove(rows, onRow + QPoint(9, 0));
    EXPECT_FALSE(main.FTV->toolTip().isEmpty());
    QTest::mouseMove(rows, onRow + QPoint(0, 10));
    EXPECT_TRUE(main.FTV->toolTip().isEmpty());
}

TEST_F(ResultsListTest, EveryHintStaysUpAMinuteTheSearchFieldsIncluded)
{
    viewer::TMainFrm& main = openFive();
    // Makes sure that the loop below really meets a search field; otherwise it would pass without
    // having looked at one.
    ASSERT_NE(main.findChild<QWidget*>(QStringLiteral("TxtTitle")), nullptr);
    for (const QWidget* control : main.findChildren<QWidget*>())
        EXPECT_EQ(control->toolTipDuration(), 60'000) << control->objectName().toStdString();
}

TEST_F(ResultsListTest, MailingOneRowAttachesItsDocumentOrSaysItIsMissing)
{
    viewer::TMainFrm& main = openFive();
    // Nothing is checked, so the current row alone is mailed.
    select(1);
    main.PUMEMailClick();
    EXPECT_EQ(mails(), (QList<QStringList>{{"doc1.tif"}}));

    // Row 3 is one of the two rows without a document. The message names the stored file by its
    // full path, not the name in the list, and the count of mails stays at 1.
    select(3);
    main.PUMEMailClick();
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{QStringLiteral("'%1' could not be located for attaching.")
                              .arg(QDir(exportFolder).absoluteFilePath("Docs/103.tif"))});
    EXPECT_EQ(mails().size(), 1);
}

TEST_F(ResultsListTest, AMailTheMailProgramCannotTakeIsToldWithTheFilesToAttachByHand)
{
    // Replaces the recorder chosen in SetUp with a path where no program exists, so handing over
    // the mail fails.
    ASSERT_TRUE(mailrecorder::UseMailProgram(filePath("no-such-mail-program")));
    viewer::TMainFrm& main = openFive();
    select(1);
    main.PUMEMailClick();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().startsWith("The documents could not be handed to the mail program.  "))
        << dialogs.messageTexts().first().toStdString();
    // The beginning and the end are compared and the part between them is left open. The end gives
    // the stored path to attach from together with the name the recipient should see.
    EXPECT_TRUE(dialogs.messageTexts().first().endsWith(
        "\n\nThe mail, to pass on by hand:\n\nSubject: " + QGuiApplication::applicationDisplayName()
        + " Documents\nAttach: " + QDir(exportFolder).absoluteFilePath("Docs/101.tif") + " as doc1.tif"))
        << dialogs.messageTexts().first().toStdString();
}

TEST_F(ResultsListTest, MailingCheckedRowsSkipsAMissingFileOnOkAndSendsNothingOnCancel)
{
    viewer::TMainFrm& main = openFive();
    check(0);
    check(2);
    check(3);

    // Answers the box about row 3, whose document is missing. Rows 0 and 2 then go out together in
    // one mail.
    dialogs.answer(platform::Answer::Ok);
    main.PUMEMailClick();
    ASSERT_EQ(mails(), (QList<QStringList>{{"doc0.tif", "doc2.tif"}}));
    EXPECT_EQ(dialogs.calls().last().messageBox.buttons, platform::DialogButton::Ok | platform::DialogButton::Cancel);

    // The same rows again, now cancelled: a second box is shown, but the mail from the first
    // attempt remains the single one.
    dialogs.answer(platform::Answer::Cancel);
    main.PUMEMailClick();
    EXPECT_EQ(mails().size(), 1);
    EXPECT_EQ(dialogs.messageTexts().size(), 2);
}

TEST_F(ResultsListTest, MailingCheckedRowsWhoseFilesAreAllMissingSaysSo)
{
    viewer::TMainFrm& main = openFive();
    check(3);
    check(4);
    // Three boxes appear: one for row 3, one for row 4, and a last one saying that nothing is left
    // to attach. No mail is composed.
    main.PUMEMailClick();
    EXPECT_TRUE(mails().isEmpty());
    EXPECT_EQ(dialogs.messageTexts().last(), QStringLiteral("None of the selected documents could be located for attaching."));
    EXPECT_EQ(dialogs.messageTexts().size(), 3);
}

TEST_F(ResultsListTest, ViewingATiffOpensTheFloatingImageFrame)
{
    QList<QStringList> records = rows(1);
    writeExport(records);
    // Two real pages, so that the frame has something to decode and count.
    ASSERT_TRUE(exportwriter::WriteG4Tiff(QDir(exportFolder).filePath("Docs/100.tif"), {{100, 150, 300}, {100, 150, 300}}));
    viewer::TMainFrm& main = openViewer();
    select(0);
    QTest::keyClick(main.FTV, Qt::Key_Return);

    EXPECT_TRUE(main.ImageFrame->isVisible());
    // A top-level window of its own, not a panel inside the main window.
    EXPECT_TRUE(main.ImageFrame->isWindow());
    EXPECT_EQ(main.ImageFrame->size(), QSize(800, 600));
    EXPECT_EQ(main.ImageFrame->PageCount(), 2);
    EXPECT_TRUE(main.ImageFrame->TIFF);
    // The frame gets the name from the record, although the file on disk is 100.tif.
    EXPECT_EQ(main.ImageFrame->DocumentFileName, QStringLiteral("doc0.tif"));
    EXPECT_FALSE(main.ImageFrame->CheckInMenuItem->isVisible());
}

TEST_F(ResultsListTest, TheMenuKeyOpensThePopupAndADoubleClickViews)
{
    writeExport(rows(1));
    ASSERT_TRUE(exportwriter::WriteG4Tiff(QDir(exportFolder).filePath("Docs/100.tif"), {{100, 150, 300}}));
    viewer::TMainFrm& main = openViewer();
    select(0);

    // The reason Keyboard marks the event as coming from the menu key instead of a right click.
    // sendEvent delivers it before returning, so the popup can be checked on the next line.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), main.FTV->viewport()->mapToGlobal(QPoint()));
    QApplication::sendEvent(main.FTV->viewport(), &menuKey);
    EXPECT_TRUE(main.PUM->isVisible());
    EXPECT_EQ(action("PUMViewDocument")->text(), QStringLiteral("&View Document 'doc0.tif'"));
    // An open popup grabs the mouse in Qt and would take the clicks meant for the list.
    main.PUM->close();

    const QPoint onRow = main.FTV->visualRect(tree().index(0, 3)).center();
    // A double-click is a press and release and then the second press.
    QTest::mouseClick(main.FTV->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mousePress(main.FTV->viewport(), Qt::LeftButton, {}, onRow);
    QTest::mouseDClick(main.FTV->viewport(), Qt::LeftButton, {}, onRow);
    EXPECT_TRUE(main.ImageFrame->isVisible());
    EXPECT_EQ(main.ImageFrame->PageCount(), 1);
}

struct LinkedDocumentCase {
    const char* name;
    // Leaves the document of record 100 in the export folder reachable only through a link.
    std::function<void(const QString& folder)> link;
};

void PrintTo(const LinkedDocumentCase& c, std::ostream* os)
{
    *os << c.name;
}

// Record 100's document "Docs/100.tif" as the loader names it, and the box that refuses it.
QString refusalOfRecord100(const QString& folder)
{
    return QStringLiteral("The document of record #100, '%1', is a link or not a plain file in the export's \"Docs\" "
                          "folder, so it is neither opened nor attached.")
        .arg(QDir(folder).absoluteFilePath("Docs/100.tif"));
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one ResultsListTest already has.
class LinkedDocumentTest : public ResultsListTest, public ::testing::WithParamInterface<LinkedDocumentCase> {
protected:
    // Two records whose documents would open as TIFF pages, record 100's through the case's link.
    viewer::TMainFrm& openLinked(const LinkedDocumentCase& c)
    {
        writeExport(rows(2));
        // Written before the case's link step, which may move these files. "../secret.tif" lies
        // beside the export folder, outside it. EXPECT is used because an ASSERT cannot return
        // from a function that has a result.
        for (const char* document : {"Docs/101.tif", "../secret.tif"})
            EXPECT_TRUE(exportwriter::WriteG4Tiff(QDir(exportFolder).filePath(document), {{100, 150, 300}}));
        c.link(exportFolder);
        return openViewer();
    }
};

TEST_P(LinkedDocumentTest, IsNeitherViewedNorMailedAndTheRecordIsNamed)
{
    viewer::TMainFrm& main = openLinked(GetParam());
    select(0);

    QTest::keyClick(main.FTV, Qt::Key_Return);
    EXPECT_FALSE(main.ImageFrame->isVisible());
    main.PUMEMailClick();
    EXPECT_TRUE(mails().isEmpty());
    // The same refusal twice, once for viewing and once for mailing. The texts are compared in
    // full, so a different reason for refusing would fail the test.
    EXPECT_EQ(dialogs.messageTexts(), QStringList(2, refusalOfRecord100(exportFolder)));
}

// The first two cases make the document itself a link. The target "101.tif" is relative and
// resolves inside "Docs", so a link is refused even when it stays within the folder.
const LinkedDocumentCase kLinkedDocuments[] = {
    {"ToAFileOutside", [](const QString& f) { ASSERT_TRUE(QFile::link(f + "/../secret.tif", f + "/Docs/100.tif")); }},
    {"ToAnotherDocument", [](const QString& f) { ASSERT_TRUE(QFile::link("101.tif", f + "/Docs/100.tif")); }},
    {"DocsToAFolderOutside",
     [](const QString& f) {
         // Here the document is a plain file and the folder above it is the link: "Docs" moves out
         // of the export, the outside file becomes 100.tif in it, and a link takes the folder's
         // old name. Looking at the file alone would not reveal this.
         ASSERT_TRUE(QFile::rename(f + "/Docs", f + "/../OutsideDocs"));
         ASSERT_TRUE(QFile::rename(f + "/../secret.tif", f + "/../OutsideDocs/100.tif"));
         ASSERT_TRUE(QFile::link(f + "/../OutsideDocs", f + "/Docs"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinkedDocumentTest, ::testing::ValuesIn(kLinkedDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkedDocumentTest, AmongCheckedRowsIsSkippedOnOkWithTheOthersMailed)
{
    // A TEST_F has no parameter and GetParam() would fail in it, so a case is taken from the table
    // directly.
    openLinked(kLinkedDocuments[0]);
    check(0);
    check(1);

    // Accepts the box that refuses row 0. Row 1 has a plain file and is mailed alone.
    dialogs.answer(platform::Answer::Ok);
    forms->Main()->PUMEMailClick();

    EXPECT_EQ(mails(), (QList<QStringList>{{"doc1.tif"}}));
    ASSERT_EQ(dialogs.messageTexts(), QStringList{refusalOfRecord100(exportFolder)});
    EXPECT_EQ(dialogs.calls().last().messageBox.buttons, platform::DialogButton::Ok | platform::DialogButton::Cancel);
}

struct ProgramCase {
    const char* name;
    const char* fileName;
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramDocumentTest : public ResultsListTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramDocumentTest, IsOpenedOnlyAfterTheUserSaidYes)
{
    QList<QStringList> records = rows(1);
    records[0][4] = QString::fromLatin1(GetParam().fileName);
    writeExport(records);
    // The stored file keeps the extension of the listed name: "setup.sh" is looked for as 100.sh.
    const QString extension = QFileInfo(GetParam().fileName).suffix();
    writeFile(QStringLiteral("export/Docs/100.%1").arg(extension), "#!/bin/sh\necho hello\n");
    viewer::TMainFrm& main = openViewer();
    select(0);
    main.PUMPopup();

    main.PUMViewDocumentClick();

    // One dialog and no more: the question. Its default is No, so a hasty Enter does not start the
    // program.
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().first().contains(QStringLiteral("can run a program")));
    EXPECT_EQ(dialogs.calls().first().messageBox.defaultAnswer, platform::Answer::No);
}

const ProgramCase kPrograms[] = {{"ShellScript", "setup.sh"}, {"Launcher", "start.desktop"}};

INSTANTIATE_TEST_SUITE_P(Cases, ProgramDocumentTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
