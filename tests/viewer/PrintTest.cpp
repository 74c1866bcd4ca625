/*
 * Checks how a page is laid out on printer sheets and how the print options carry a job through.
 * The table of cases calls the layout function directly and compares rectangles, so scale and
 * paging are tested without a printer. The remaining tests press the image frame's Print button,
 * act in the options form through a callback, and count the pages of the resulting PDF. The
 * dialog's path and the callback must be in place before the button is pressed, because the checks
 * that follow rely on the whole job being over when the click returns.
 */
#include "ImageFrameFixture.h"
#include "ModalWindows.h"

#include "Print.h"
#include "Save.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <functional>

using platform::DialogCall;
using viewer::TPrinterMetrics;
using viewer::TPrintFrm;
using viewer::TPrintScale;
using viewer::TPrintSheet;

namespace {

// Source rectangles count page pixels and Target rectangles count printer dots. At 300 dpi, 2400
// pixels are 8 inches, which take 4800 dots at 600 dpi.
struct SheetsCase {
    const char* name;
    TPrinterMetrics printer;
    QSize page;
    double xResolution;
    double yResolution;
    TPrintScale scale;
    QList<TPrintSheet> sheets;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of a dump of its bytes.
void PrintTo(const SheetsCase& c, std::ostream* os)
{
    *os << c.name;
}

// A 600 dpi printer printing 8 x 11 inches of each sheet.
const TPrinterMetrics kPrinter{600, 600, {4800, 6600}};

// At full size a 300 dpi pixel takes two dots of kPrinter, so a sheet of 6600 dots holds 3300
// rows; at half size it takes one dot and the sheet holds 6600 rows. With 9000 rows, full size
// ends after row 6600 and the last 2400 rows are not printed, while half size puts those 2400 on
// the second sheet. In ToPageGrows the width decides: one inch grows to 8 inches, or 4800 dots,
// both ways.
const SheetsCase kSheets[] = {
    {"OwnSizeFits", kPrinter, {2400, 3000}, 300, 300, TPrintScale::Full,
     {{{0, 0, 2400, 3000}, {0, 0, 4800, 6000}}}},
    {"HalfSize", kPrinter, {2400, 3000}, 300, 300, TPrintScale::Half, {{{0, 0, 2400, 3000}, {0, 0, 2400, 3000}}}},
    // 14 inches: the second sheet goes on from row 3300, 11 inches down, at the same scale.
    {"OwnSizeTooTall", kPrinter, {2400, 4200}, 300, 300, TPrintScale::Full,
     {{{0, 0, 2400, 3300}, {0, 0, 4800, 6600}}, {{0, 3300, 2400, 900}, {0, 0, 4800, 1800}}}},
    {"CutAfterTheSecondSheet", kPrinter, {2400, 9000}, 300, 300, TPrintScale::Full,
     {{{0, 0, 2400, 3300}, {0, 0, 4800, 6600}}, {{0, 3300, 2400, 3300}, {0, 0, 4800, 6600}}}},
    {"HalfSizeTooTall", kPrinter, {2400, 9000}, 300, 300, TPrintScale::Half,
     {{{0, 0, 2400, 6600}, {0, 0, 2400, 6600}}, {{0, 6600, 2400, 2400}, {0, 0, 2400, 2400}}}},
    // 10 x 20 inches into 8 x 11: the height decides, 0.55.
    {"ToPageShrinks", kPrinter, {3000, 6000}, 300, 300, TPrintScale::ToPage, {{{0, 0, 3000, 6000}, {0, 0, 3300, 6600}}}},
    {"ToPageGrows", kPrinter, {300, 300}, 300, 300, TPrintScale::ToPage, {{{0, 0, 300, 300}, {0, 0, 4800, 4800}}}},
    // A page resampled to other resolutions across and down prints at its size in inches.
    {"ResolutionsDiffer", kPrinter, {200, 100}, 100, 50, TPrintScale::Full, {{{0, 0, 200, 100}, {0, 0, 1200, 1200}}}},
    // 2.5 to 2 and 3.5 to 4.
    {"HalvesToEven", {100, 100, {1000, 1000}}, {5, 7}, 200, 200, TPrintScale::Full, {{{0, 0, 5, 7}, {0, 0, 2, 4}}}},
};

class PrintSheetsTest : public ::testing::TestWithParam<SheetsCase> {};

TEST_P(PrintSheetsTest, PlacesThePageOnAtMostTwoSheets)
{
    const SheetsCase& c = GetParam();
    const QList<TPrintSheet> sheets = viewer::PrintSheets(c.scale, c.printer, c.page, c.xResolution, c.yResolution);
    // Stops on a different count, since the loop indexes both lists with the same n.
    ASSERT_EQ(sheets.size(), c.sheets.size());
    for (qsizetype n = 0; n < sheets.size(); ++n) {
        EXPECT_EQ(sheets.at(n).Source, c.sheets.at(n).Source) << "sheet " << n + 1;
        EXPECT_EQ(sheets.at(n).Target, c.sheets.at(n).Target) << "sheet " << n + 1;
    }
}

// The names become part of the test names, so they must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrintSheetsTest, ::testing::ValuesIn(kSheets),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the page objects by their type entry. The lookahead leaves out "/Type /Pages", the node
// of the page tree, which would add one or more to the count. Latin-1 turns each byte into one
// character, so the binary parts of the file do no harm.
int pdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

class PrintTest : public ImageFrameTest {
protected:
    void SetUp() override
    {
        ImageFrameTest::SetUp();
        frame->SetToolForms({&printForm, &saveForm});
        pdf = filePath("printed.pdf");
    }

    // Opens the print options with the frame's Print button and acts in them once they show.
    void inPrintOptions(std::function<void(TPrintFrm&)> act)
    {
        // Registered before the click, as the form appears while the click is still being handled.
        WhenReady([] { return VisibleWindow<TPrintFrm>("PrintFrm") != nullptr; },
                  [act] { act(*VisibleWindow<TPrintFrm>("PrintFrm")); });
        click("PrintBtn");
    }

    // Prints with the scale chosen by the radio button of that name, to `pdf`.
    void printAt(const char* scale)
    {
        // Answers the print dialog that OK brings up; without a queued path that dialog counts as
        // cancelled.
        dialogs.choosePaths({pdf});
        inPrintOptions([scale](TPrintFrm& form) {
            form.findChild<QRadioButton*>(QString::fromLatin1(scale))->click();
            form.OKBtn->click();
        });
    }

    TPrintFrm printForm;
    viewer::TSaveFrm saveForm;
    // Read when printAt is called, so a test can point it elsewhere first.
    QString pdf;
};

TEST_F(PrintTest, APageThatFitsPrintsOneSheetAndATallOneTwo)
{
    // An A4 page and one of 8.5 x 30 inches, both at 300 dpi.
    const QString path = filePath("docs/pages.tif");
    ASSERT_TRUE(exportwriter::WriteG4Tiff(path, {{2480, 3508, 300}, {2550, 9000, 300}}));
    open(path);
    EXPECT_TRUE(printForm.ScaleToPageOB->isChecked());

    printAt("ScaleToPageOB");
    // Each print goes to the same file, so a page count belongs to the print just before it.
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
    EXPECT_EQ(pdfPageCount(readFile(pdf)), 1);
    EXPECT_FALSE(printForm.isVisible());

    click("NextPageBtn");
    printAt("Scale100OB");
    EXPECT_EQ(pdfPageCount(readFile(pdf)), 2);
    printAt("Scale50OB");
    EXPECT_EQ(pdfPageCount(readFile(pdf)), 2) << "15 inches are still too tall for one sheet";
    printAt("ScaleToPageOB");
    EXPECT_EQ(pdfPageCount(readFile(pdf)), 1);
    EXPECT_TRUE(dialogs.messageTexts().isEmpty()) << dialogs.messageTexts().join('|').toStdString();
}

TEST_F(PrintTest, CancellingThePrintDialogPrintsNothingAndClosesTheOptions)
{
    open(threePages());
    // No path is queued here, which makes the print dialog return as cancelled.
    inPrintOptions([](TPrintFrm& form) { form.OKBtn->click(); });

    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().at(0).kind, DialogCall::Kind::PrintDialog);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(printForm.isVisible());
}

TEST_F(PrintTest, AJobThatCannotStartIsReportedAndGivenUp)
{
    open(threePages());
    // The folder does not exist, so the PDF cannot be created and the job fails at its start.
    pdf = filePath("no such folder/printed.pdf");
    printAt("Scale100OB");

    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"An unexpected error has occurred while printing:  'The printer could not start the print job.'"});
    EXPECT_EQ(dialogs.calls().last().messageBox.icon, platform::DialogIcon::Information);
    EXPECT_EQ(dialogs.calls().last().messageBox.title, QStringLiteral("Tutorvale"));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

}  // namespace
