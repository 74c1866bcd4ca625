/*
 * Checks what the print commands put on paper without needing a printer. The fixture swaps the
 * printer chooser for one that hands out a forwarding device; the painting code draws on that, and
 * a recording paint engine files each text under the current page of the current job. The tests
 * cover which records and columns are printed, which document types are sent for barcodes, page
 * breaks and one job for each student. The last test puts the real chooser back and inspects the
 * PDF it writes.
 */
#include "SearchFixture.h"

#include "PrintCommands.h"

#include "ModalWindows.h"
#include "SVDTs.h"

#include <QFile>
#include <QHeaderView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

using namespace searchtest;

namespace {

// Pages as a printer at 600 dots an inch would get them, keeping the text of each page and the
// number of jobs begun.
class RecordingPages final : public QPaintDevice, public TPrintDevice {
public:
    // At this resolution the page below is 8.5 × 600 = 5100 dots wide and 11 × 600 = 6600 dots
    // high.
    static constexpr int kDpi = 600;
    QSize Page{5100, 6600};  // 8.5 by 11 inches
    // An entry is one text item as the painter draws it, so a wrapped value makes several. The
    // tests therefore join a page's entries or search them.
    QList<QList<QStringList>> Jobs;  // per job, the texts of each page

    // The job and its first, empty page are added before the painter starts, because the engine
    // appends to the last page of the last job and needs one to be there.
    bool BeginJob(QPainter& Canvas) override
    {
        Jobs.append(QList<QStringList>{QStringList()});
        return Canvas.begin(this);
    }
    // Valid only after BeginJob, since it adds to the job begun last.
    bool NewPage() override
    {
        Jobs.last().append(QStringList());
        return true;
    }
    // The override must be const yet return a pointer through which the painter changes the
    // engine, which is why the member is mutable.
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth: return Page.width();
        case PdmHeight: return Page.height();
        // Dots to millimetres in whole numbers, with 25.4 mm to the inch: 5100 × 254 / 6000 gives
        // 215.9, cut to 215. The height comes to 279.
        case PdmWidthMM: return Page.width() * 254 / (10 * kDpi);
        case PdmHeightMM: return Page.height() * 254 / (10 * kDpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kDpi;
        case PdmDepth: return 1;
        case PdmNumColors: return 2;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale to get the fractional pixel ratio, so returning
        // the bare scale means a ratio of 1.0.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Keeps text and discards all other drawing. Declaring all features stops QPainter from
    // emulating what an engine lacks, so that text arrives as text. Several of the empty overrides
    // are pure virtual in QPaintEngine and have to exist.
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(RecordingPages& Pages) : QPaintEngine(AllFeatures), pages_(Pages) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Files the text under whichever page is current, so the order of the entries is the order
        // of drawing.
        void drawTextItem(const QPointF&, const QTextItem& Text) override { pages_.Jobs.last().last().append(Text.text()); }
        void drawRects(const QRectF*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

    private:
        RecordingPages& pages_;
    };
    // The engine only stores the reference while it is constructed, so passing the unfinished
    // device is allowed.
    mutable Engine engine_{*this};
};

class PrintCommandsTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        print = std::make_unique<TPrintCommands>(*context);
        // Takes the place of the print dialog. The count lets a test show that no printer was
        // asked for when there is nothing to print.
        print->ChoosePrinter = [this](const QString&) -> std::unique_ptr<TPrintDevice> {
            ++dialogsShown;
            return std::make_unique<ForwardingDevice>(pages);
        };
    }

    // The commands own the device they are given; the recording outlives it.
    struct ForwardingDevice final : TPrintDevice {
        explicit ForwardingDevice(RecordingPages& Pages) : pages(Pages) {}
        bool BeginJob(QPainter& Canvas) override { return pages.BeginJob(Canvas); }
        bool NewPage() override { return pages.NewPage(); }
        // A reference, because the commands destroy the device when they are done while the
        // recorded pages are still to be examined.
        RecordingPages& pages;
    };

    // Declared before the commands, so it outlives them and any device they still hold.
    RecordingPages pages;
    std::unique_ptr<TPrintCommands> print;
    int dialogsShown = 0;
};

TEST_F(PrintCommandsTest, PrintRecordTakesTheCheckedOrSelectedRecordsAndTheColumnsAfterTheFirstThreeShown)
{
    // A cell that holds just this character counts as not applicable; the last checks of this test
    // rely on it.
    const QChar na(1);
    // Two documents and a container, with two extra columns, C17 and C18, in which the documents
    // have different cells filled.
    deliver(TKWMethod::MethodGetRootRecordsFull,
            ResultsReply("0", {{"0", "C17"}, {"0", "C18"}},
                         {RecordRow("12", "Memo", "Alpha", "a.pdf", {"x", QString(na)}),
                                   RecordRow("13", "Invoice", "Beta", "", {"", "y"}), {"300", "Box"}}));
    // The title moved to the front is not printed; the type moved back is.
    QHeaderView& header = *context->tree->header();
    // moveSection works with visual positions, and the first move shifts the others, so the second
    // position is looked up only after it. Title ends up among the first three columns and is
    // skipped, while the document type lands behind them and is printed.
    header.moveSection(header.visualIndex(ResultsColumn::Title), 0);
    header.moveSection(header.visualIndex(ResultsColumn::DocumentType), 4);
    struct PrintoutCase {
        const char* name;
        QList<qint64> checked;
        qint64 selected;
        QStringList headings;
    };
    // The cases run in this order on one tree. The last one selects a container and leaves nothing
    // checked, and the check after the loop depends on that state.
    const PrintoutCase kCases[] = {
        {"selected record", {}, 12, {"12 (Memo)"}},
        {"checked records win over the selection", {12, 13}, 13, {"12 (Memo)", "13 (Invoice)"}},
        {"a selected container", {}, 300 + kContainerTagOffset, {}},
    };
    for (const PrintoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Checks from the previous case would win over the selection, so they are cleared first.
        context->tree->deselectAllChecks();
        for (qint64 tag : c.checked)
            grid().setChecked(grid().find(tag), true);
        // Set even when records are checked, so that the second case can show the selection being
        // ignored.
        context->tree->setCurrentIndex(grid().find(c.selected));
        const TRecordPrintout printout = RecordPrintout(*context->tree);
        QStringList headings;
        for (const TPrintedRecord& record : printout.Records)
            headings << record.Heading;
        EXPECT_EQ(headings, c.headings);
        EXPECT_FALSE(printout.Labels.contains("C3:  "));
        EXPECT_TRUE(printout.Labels.contains("C1:  "));
    }
    const TRecordPrintout both = RecordPrintout(*context->tree);  // nothing qualifies now
    EXPECT_TRUE(both.Records.isEmpty());
    // With nothing to print, the command must return before it asks for a printer or begins a job.
    print->PUMPrintRecordClick();
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_TRUE(pages.Jobs.isEmpty());

    // Record 12 has "x" in C17 and the mark in C18, so it shows a printed and an omitted cell side
    // by side.
    context->tree->setCurrentIndex(grid().find(12));
    const TRecordPrintout one = RecordPrintout(*context->tree);
    QStringList values;
    for (const TPrintedValue& value : one.Records.first().Values)
        values << value.Label + value.Value;
    EXPECT_TRUE(values.contains("C17:  x"));
    EXPECT_FALSE(values.join(u'|').contains("C18:  "));  // the not-applicable cell is left out
    EXPECT_TRUE(values.contains("C4:  a.pdf"));
}

// Goes through the document type picker: the types ticked there travel as the post parameters of
// one request, and the selected record's id goes in the RecID header.
TEST_F(PrintCommandsTest, PrintBarcodesAsksForTheCheckedDocumentTypesOfTheSelectedRecord)
{
    deliver(TKWMethod::MethodGetRecordsList, ResultsReply("0", {}, {RecordRow("12", "Memo", "Alpha")}));
    context->tree->setCurrentIndex(grid().find(12));
    // Classifications and document types share one list. An id of -3 stands for classification 3,
    // as the row lookup below shows, and positive ids are document types.
    server.reply(TKWMethod::MethodEnumDTsByClassification,
                 FakeReply::ok(WriteCommaText({WriteCommaText({"-3", "Admissions", ""}), WriteCommaText({"5", "Invoice", "INV"}),
                                               WriteCommaText({"6", "Transcript", "TR"})})));
    server.reply(TKWMethod::MethodTutorvale_GetCoverSheetData, FakeReply::ok(WriteCommaText({""})));
    struct PickCase {
        const char* name;
        QList<qint64> checked;  // document types
        bool classificationFocused;
        bool confirm;
        QStringList sent;  // nothing sent when empty
    };
    const PickCase kCases[] = {
        {"two checked", {5, 6}, false, true, {"5", "6"}},
        {"picker cancelled", {5}, false, false, {}},
        {"a classification and nothing checked", {}, true, true, {}},
    };
    for (const PickCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The server keeps the requests of all cases, so only those after this count belong to the
        // current one.
        const qsizetype before = server.requestsFor(TKWMethod::MethodTutorvale_GetCoverSheetData).size();
        // Registered before the click, because the picker opens while the command is running and
        // the callback must be waiting for it. A case with confirm off leaves CloseBtn unpressed,
        // so its ticked row must not be sent.
        WhenGridLoaded(QStringLiteral("SVDTsUIFrm"), [&c](QWidget& window, TreeGridView& types) {
            TreeGridModel& rows = *types.grid();
            for (qint64 id : c.checked)
                rows.setChecked(FindDTRow(rows, {TSVDTRowKind::DocumentType, id}), true);
            if (c.classificationFocused)
                types.setCurrentIndex(FindDTRow(rows, {TSVDTRowKind::Classification, 3}));
            if (c.confirm)
                window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
        });
        print->PUMPrintBarcodesClick();
        // Asks the server afresh on each call, which lets the wait below notice a request that
        // arrives late.
        const auto sentSince = [&] { return server.requestsFor(TKWMethod::MethodTutorvale_GetCoverSheetData).mid(before); };
        // A sent request reaches the server through the request thread, so it is awaited; a case
        // that must send nothing is checked once the click's own events have run.
        if (c.sent.isEmpty())
            QCoreApplication::processEvents();
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sentSince().isEmpty(); }, 10000));
        const QList<FakeRequest> sent = sentSince();
        ASSERT_EQ(sent.size(), c.sent.isEmpty() ? 0 : 1);
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(sent.first().postParams(), c.sent);
            EXPECT_EQ(sent.first().header(u"RecID").value_or(""), "12");
        }
    }
}

// A value that does not fit under what is already on the page is not split: it moves to the next
// page together with its label. The first page must therefore hold the title and no trace of the
// notes.
TEST_F(PrintCommandsTest, AValuePastTheBottomMarginMovesToANewPage)
{
    TRecordPrintout printout;
    printout.Labels = {"Notes:  ", "Title:  "};
    // 4000 × 5 + 3 = 20,003 characters, too much for the space left on the first page. The closing
    // END shows that the text was drawn to its last word.
    const QString longValue = QStringLiteral("word ").repeated(4000) + QStringLiteral("END");
    printout.Records = {{"12 (Memo)", {{"Title:  ", "Short"}, {"Notes:  ", longValue}}}};
    QPainter canvas;
    // The test begins the job itself, since PaintRecordPrintout draws on a canvas that is already
    // active and asks the device only for further pages.
    ASSERT_TRUE(pages.BeginJob(canvas));
    PaintRecordPrintout(canvas, pages, printout);
    canvas.end();

    ASSERT_EQ(pages.Jobs.size(), 1);
    ASSERT_EQ(pages.Jobs.first().size(), 2);
    const QString first = pages.Jobs.first().at(0).join(u'|');
    const QString second = pages.Jobs.first().at(1).join(u'|');
    EXPECT_TRUE(first.startsWith("Record ID:"));
    EXPECT_TRUE(first.contains("12 (Memo)") && first.contains("Short"));
    EXPECT_FALSE(first.contains("Notes"));
    EXPECT_TRUE(second.startsWith("Notes:"));
    EXPECT_TRUE(second.contains("END"));
}

// Three sheets are requested for two students. Code 39 has no lower-case letters, so "tr-low" is
// dropped, which leaves two pages in each of two jobs. The message names the code once, not once
// for each student.
TEST_F(PrintCommandsTest, EachStudentGetsAJobOfTheSameSheetsAndAnUnwritableCodeIsNamedOnce)
{
    const TCoverSheetData data = ReadCoverSheetData(
        {WriteCommaText({WriteCommaText({"S-20100", "Ada Lovelace"}), WriteCommaText({"S-20101", "Alan Turing"})}),
         WriteCommaText({"TRANSCRIPT", "Transcript", "2025"}), WriteCommaText({"tr-low", "Lower", ""}),
         WriteCommaText({"INVOICE", "Invoice", ""})});
    PrintCoverSheets(data, print->ChoosePrinter);

    ASSERT_EQ(pages.Jobs.size(), 2);
    for (const QList<QStringList>& job : pages.Jobs) {
        ASSERT_EQ(job.size(), 2);
        // The third field of a sheet, when filled, follows the title after a dash; the invoice has
        // none and shows its title alone.
        EXPECT_TRUE(job.at(0).contains("Transcript - 2025"));
        EXPECT_TRUE(job.at(1).contains("Invoice"));
    }
    EXPECT_TRUE(pages.Jobs.at(1).at(0).contains("Alan Turing"));
    EXPECT_EQ(dialogs.messageTexts(),
              (QStringList{"These codes cannot be printed as Code 39 barcodes, so their cover sheets were left out:  "
                           "tr-low"}));
}

TEST_F(PrintCommandsTest, TheCoverSheetsPrintToOnePdfThroughTheSystemPrinter)
{
    // Replaces the fixture's object, and with it the recording chooser.
    print = std::make_unique<TPrintCommands>(*context);  // the real print dialog and printer
    const QString pdf = filePath("sheets.pdf");
    // Queued before the reply is handled, because the dialog is asked for during that call. The
    // answer names the file to print to.
    dialogs.push({platform::Answer::Ok, {}, {pdf}});

    // Handed over directly, as if the server had just answered, so this test sends no request of
    // its own.
    print->CoverSheetReply({QString(),
                            {WriteCommaText({WriteCommaText({"S-20100", "Ada Lovelace"})}),
                             WriteCommaText({"TRANSCRIPT", "Transcript", ""}), WriteCommaText({"INVOICE", "Invoice", ""})},
                            {},
                            0});

    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().first().kind, platform::DialogCall::Kind::PrintDialog);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts the page objects in the PDF. The final class excludes "/Pages", the node that groups
    // them, so one student with two sheets gives 2.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), 2);
}

}  // namespace
