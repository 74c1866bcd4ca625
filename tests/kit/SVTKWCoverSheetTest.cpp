/*
 * Checks the cover sheet from the bar widths of single Code 39 characters up to whole printed
 * pages. The encoder is compared with patterns written out by hand; the page tests then draw on an
 * image, ask the layout function for the same sheet and compare its rectangles with the pixels. A
 * small decoder reads the barcodes back from one pixel row. The last test prints two sheets to a
 * PDF and counts its pages.
 */
#include "SVTKWCoverSheet.h"

#include "LogCatcher.h"
#include "StavlinTest.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The 43 characters a code may hold. The asterisk is left out because it is the start and stop
// mark and is refused inside a code.
const QString kCode39Alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");

// A symbol in the standard's notation: bars "B"/"b", spaces "W"/"w", upper case wide.
QList<int> SymbolWidths(const char* notation)
{
    QList<int> widths;
    // "BwbwbWbwB" becomes 3, 1, 1, 1, 1, 3, 1, 1, 3: a wide element is three times a narrow one.
    for (const char* element = notation; *element != '\0'; ++element)
        widths.append(QChar(*element).isUpper() ? 3 : 1);
    return widths;
}

QList<int> JoinedSymbols(std::initializer_list<const char*> symbols)
{
    QList<int> widths;
    for (const char* symbol : symbols) {
        // A narrow gap goes between symbols but not before the first or after the last, so three
        // symbols give 9 + 1 + 9 + 1 + 9 = 29 widths.
        if (!widths.isEmpty())
            widths.append(1);
        widths.append(SymbolWidths(symbol));
    }
    return widths;
}

// The nine elements of one character, cut out of the barcode "*c*".
QList<int> CharacterWidths(QChar character)
{
    // The start mark takes elements 0 to 8 and the gap element 9, so the character begins at 10.
    // The result is dereferenced unchecked: the character must be one that Code39Widths accepts,
    // which rules out the asterisk.
    return Code39Widths(QString(character))->mid(10, 9);
}

TEST(Code39, EncodesTheStandardPatternsBetweenStartAndStop)
{
    const char* star = "bWbwBwBwb";
    struct EncodingCase {
        const char* code;
        QList<int> widths;
    };
    // The expected patterns are spelled out here and not taken from the encoder. An empty code
    // still gives the start and stop marks with a gap between them.
    const EncodingCase kCases[] = {
        {"", JoinedSymbols({star, star})},
        {"A", JoinedSymbols({star, "BwbwbWbwB", star})},
        {"01", JoinedSymbols({star, "bwbWBwBwb", "BwbWbwbwB", star})},
        {"-$%", JoinedSymbols({star, "bWbwbwBwB", "bWbWbWbwb", "bwbWbWbWb", star})},
        {"Z. ", JoinedSymbols({star, "bWBwBwbwb", "BWbwbwBwb", "bWBwbwBwb", star})},
    };
    for (const auto& c : kCases) {
        const auto widths = Code39Widths(c.code);
        ASSERT_TRUE(widths.has_value()) << c.code;
        EXPECT_EQ(*widths, c.widths) << c.code;
    }
}

TEST(Code39, EveryCharacterHasThreeWideOfNineAndItsOwnPattern)
{
    QList<QList<int>> seen;
    for (QChar character : kCode39Alphabet + u'*') {
        // The asterisk cannot be passed as a code, so its pattern is taken from the start mark of
        // an empty barcode.
        const QList<int> widths =
            character == u'*' ? Code39Widths("")->mid(0, 9) : CharacterWidths(character);
        EXPECT_EQ(widths.size(), 9) << character.toLatin1();
        EXPECT_EQ(std::count(widths.begin(), widths.end(), 3), 3) << character.toLatin1();
        // Two characters with the same pattern could not be told apart by a reader, nor by
        // DecodeCode39Row, which takes the first match.
        EXPECT_FALSE(seen.contains(widths)) << character.toLatin1();
        seen.append(widths);
    }
}

TEST(Code39, RefusesCharactersOutsideTheSet)
{
    // Lower case is refused and not turned into capitals, and an asterisk is refused even on its
    // own.
    for (const char16_t* code : {u"abc", u"A*B", u"*", u"12_3", u"\u00c9", u"A\tB"})
        EXPECT_FALSE(Code39Widths(QString::fromUtf16(code)).has_value()) << QString::fromUtf16(code).toStdString();
}

TEST(CoverSheetText, DocumentTypeTakesItsExtraAfterADash)
{
    EXPECT_EQ(CoverSheetDocTypeText("Transcript", "2024"), u"Transcript - 2024");
    EXPECT_EQ(CoverSheetDocTypeText("Transcript", ""), u"Transcript");
}

// Reads the Code 39 text across one pixel row: dark runs are bars, a run over twice the narrowest
// is wide, and every character is nine elements followed by a gap.
QString DecodeCode39Row(const QImage& image, int y, int left, int right)
{
    auto dark = [&](int x) { return qGray(image.pixel(x, y)) < 128; };
    // Trims the white margins so that the first and last runs are bars. On a row without ink left
    // meets right, no runs are collected and the result is an empty text.
    while (left < right && !dark(left))
        ++left;
    while (right > left && !dark(right - 1))
        --right;
    QList<int> runs;
    // Each pass takes one whole run of equal colour, so bars and spaces alternate in the list,
    // starting with a bar.
    for (int x = left; x < right;) {
        const bool bar = dark(x);
        const int start = x;
        while (x < right && dark(x) == bar)
            ++x;
        runs.append(x - start);
    }
    if (runs.isEmpty())
        return {};
    // The narrowest run stands for one unit. If it is 3 pixels, a run of 9 is over 6 and counts as
    // wide, while one of 4 still counts as narrow.
    const int narrow = *std::min_element(runs.begin(), runs.end());
    QList<int> units;
    for (int run : runs)
        units.append(run > 2 * narrow ? 3 : 1);

    QString text;
    // Ten runs per step: nine elements and the gap. The last symbol has no gap after it, hence the
    // test for nine; 29 runs are read at 0, 10 and 20.
    for (int first = 0; first + 9 <= units.size(); first += 10) {
        const QList<int> symbol = units.mid(first, 9);
        if (symbol == Code39Widths("")->mid(0, 9)) {
            text += u'*';
            continue;
        }
        // The lookup goes through the encoder's own patterns, so reading a barcode back proves the
        // drawing, not the table; the table is pinned by the Code39 tests above. A pattern that
        // matches nothing shows as a question mark.
        const auto found = std::find_if(kCode39Alphabet.begin(), kCode39Alphabet.end(),
                                        [&](QChar c) { return CharacterWidths(c) == symbol; });
        text += found == kCode39Alphabet.end() ? u'?' : *found;
    }
    return text;
}

class CoverSheetTest : public StavlinTest {
protected:
    // A letter page at 150 dpi, so fonts and bars take the sizes they take on a printer.
    static QImage blankPage()
    {
        // 8.5 by 11 inches at 150 dots: 1275 by 1650 pixels.
        QImage page(1275, 1650, QImage::Format_RGB32);
        // QImage keeps its resolution in dots per metre; 150 / 0.0254 rounds to 5906. Fonts and
        // layout take their sizes from it.
        const int dotsPerMeter = qRound(150 / 0.0254);
        page.setDotsPerMeterX(dotsPerMeter);
        page.setDotsPerMeterY(dotsPerMeter);
        // A new QImage holds undefined pixels, which could pass for ink.
        page.fill(Qt::white);
        return page;
    }

    static bool hasInk(const QImage& page, const QRect& area)
    {
        // Clipped to the page, since reading a pixel outside the image is not valid.
        const QRect inside = area.intersected(page.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    }

    // True when every dark pixel lies inside one of the areas.
    static bool inkOnlyWithin(const QImage& page, const QList<QRect>& areas)
    {
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128
                    && std::none_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(x, y); }))
                    return false;
        return true;
    }

    // Glyphs can reach slightly beyond the box that the font metrics give, so texts get three
    // pixels on each side. Barcodes are checked without this allowance.
    static QRect withSlack(const QRect& rect) { return rect.adjusted(-3, -3, 3, 3); }
};

TEST_F(CoverSheetTest, BarcodesOnThePageReadBackAsTheirCodes)
{
    QImage page = blankPage();
    {
        // The painter lives in its own block so that drawing has ended before the pixels are read.
        QPainter canvas(&page);
        ASSERT_TRUE(PrintCoverSheet(canvas, "12345", "Ada Lovelace", "TR-2024", "Transcript", "2024"));
    }
    // Must get the same page and texts as the print call, or the rectangles would not describe
    // what was drawn.
    const auto layout = LayoutCoverSheet(page, "12345", "Ada Lovelace", "TR-2024", "Transcript", "2024");
    ASSERT_TRUE(layout.has_value());

    EXPECT_EQ(layout->StudentBarcode.Text, u"*12345*");
    EXPECT_EQ(layout->DocTypeBarcode.Text, u"*TR-2024*");
    // Left of the caption column only the bars are on the barcode's middle row.
    EXPECT_EQ(DecodeCode39Row(page, layout->StudentBarcode.Rect.center().y(), 0, layout->StudentCaption.Rect.left()),
              u"*12345*");
    EXPECT_EQ(DecodeCode39Row(page, layout->DocTypeBarcode.Rect.center().y(), 0, layout->DocTypeCaption.Rect.left()),
              u"*TR-2024*");
}

TEST_F(CoverSheetTest, BlocksAreCentredAndTextsSitWhereTheLayoutPutsThem)
{
    QImage page = blankPage();
    {
        QPainter canvas(&page);
        ASSERT_TRUE(PrintCoverSheet(canvas, "12345", "Ada Lovelace", "TR-2024", "Transcript", "2024"));
    }
    const auto layout = LayoutCoverSheet(page, "12345", "Ada Lovelace", "TR-2024", "Transcript", "2024");
    ASSERT_TRUE(layout.has_value());
    const auto& l = *layout;

    // 48 points at 150 dpi; the captions and values are Verdana 12 point at the page's resolution.
    EXPECT_EQ(l.StudentBarcode.Rect.height(), 100);
    EXPECT_EQ(l.StudentBarcode.Module, 3);
    // Built on the page and not on the screen, so that 12 points are measured at 150 dots per
    // inch.
    const QFontMetrics captionMetrics(QFont("Verdana", 12, QFont::Bold), &page);
    const QFontMetrics valueMetrics(QFont("Verdana", 12), &page);
    EXPECT_EQ(l.StudentCaption.Rect.size(),
              QSize(captionMetrics.horizontalAdvance("Student Name"), captionMetrics.height()));
    EXPECT_EQ(l.DocTypeValue.Rect.width(), valueMetrics.horizontalAdvance("Transcript - 2024"));

    EXPECT_EQ(l.StudentCaption.Text, u"Student Name");
    EXPECT_EQ(l.StudentValue.Text, u"Ada Lovelace");
    EXPECT_EQ(l.DocTypeCaption.Text, u"Document Type");
    EXPECT_EQ(l.DocTypeValue.Text, u"Transcript - 2024");

    // (1650 - 300) / 2 puts the first barcode at row 675.
    EXPECT_EQ(l.StudentBarcode.Rect.top(), (page.height() - 3 * 100) / 2);
    // The second block is measured from the top of the student's value text, not from the first
    // barcode.
    EXPECT_EQ(l.DocTypeBarcode.Rect.top(), l.StudentValue.Rect.top() + 2 * 100);

    struct Block {
        const char* name;
        // References into the layout, which outlives the loop; nothing is copied.
        const TKWCoverSheetBarcode& barcode;
        const TKWCoverSheetText& caption;
        const TKWCoverSheetText& value;
    };
    for (const Block& b : {Block{"student", l.StudentBarcode, l.StudentCaption, l.StudentValue},
                           Block{"document type", l.DocTypeBarcode, l.DocTypeCaption, l.DocTypeValue}}) {
        // QRect::right() is the last column inside the rectangle, so the + 1 steps to the first
        // column after it; the caption starts 64 pixels further on. bottom() below works the same
        // way, with a gap of 32.
        EXPECT_EQ(b.caption.Rect.topLeft(), QPoint(b.barcode.Rect.right() + 1 + 64, b.barcode.Rect.top())) << b.name;
        EXPECT_EQ(b.value.Rect.topLeft(), QPoint(b.caption.Rect.left(), b.caption.Rect.bottom() + 1 + 32)) << b.name;
        // The wider of the two texts sets the right edge of the block.
        const int blockRight = b.caption.Rect.left() + std::max(b.caption.Rect.width(), b.value.Rect.width());
        const int leftMargin = b.barcode.Rect.left();
        const int rightMargin = page.width() - blockRight;
        // When the free width is odd, the spare pixel goes to the right: 501 would split into 250
        // and 251.
        EXPECT_GE(rightMargin - leftMargin, 0) << b.name;
        EXPECT_LE(rightMargin - leftMargin, 1) << b.name;
        EXPECT_TRUE(hasInk(page, b.caption.Rect)) << b.name;
        EXPECT_TRUE(hasInk(page, b.value.Rect)) << b.name;
    }

    // The ink checks in the loop prove that the texts are there; this one proves that nothing was
    // drawn anywhere else.
    EXPECT_TRUE(inkOnlyWithin(page, {l.StudentBarcode.Rect, withSlack(l.StudentCaption.Rect),
                                     withSlack(l.StudentValue.Rect), l.DocTypeBarcode.Rect,
                                     withSlack(l.DocTypeCaption.Rect), withSlack(l.DocTypeValue.Rect)}));
}

TEST_F(CoverSheetTest, DocumentTypeWithoutExtraPrintsItsNameAlone)
{
    const auto layout = LayoutCoverSheet(blankPage(), "12345", "Ada Lovelace", "TR", "Transcript", "");
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->DocTypeValue.Text, u"Transcript");
}

TEST_F(CoverSheetTest, NothingIsDrawnWhenACodeIsNotCode39OrTheCanvasIsIdle)
{
    LogCatcher log("stavlin.coversheet");
    QImage page = blankPage();
    {
        QPainter canvas(&page);
        EXPECT_FALSE(PrintCoverSheet(canvas, "12345", "Ada Lovelace", "tr-2024", "Transcript", ""));
        // Here the student code is the bad one, while above it was the document type's. The page
        // must stay blank in both cases, so both codes have to be checked before the first bar is
        // drawn.
        EXPECT_FALSE(PrintCoverSheet(canvas, "12*45", "Ada Lovelace", "TR", "Transcript", ""));
    }
    EXPECT_FALSE(hasInk(page, page.rect()));
    EXPECT_FALSE(LayoutCoverSheet(page, "12345", "Ada", "tr", "Transcript", "").has_value());

    // Never begun on a device, so there is nothing to draw on.
    QPainter idle;
    EXPECT_FALSE(PrintCoverSheet(idle, "12345", "Ada Lovelace", "TR", "Transcript", ""));
    // Four calls are refused above, but three messages are expected; a change in which refusals
    // are logged shows up here.
    EXPECT_EQ(log.texts().size(), 3);
}

TEST_F(CoverSheetTest, SheetsPrintToPdfOnePerPage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = filePath("covers.pdf");
    // Set before the painter begins, as that is when the printer opens its output.
    printer.setOutputFileName(path);
    {
        QPainter canvas;
        ASSERT_TRUE(canvas.begin(&printer));
        EXPECT_TRUE(PrintCoverSheet(canvas, "12345", "Ada Lovelace", "TR-2024", "Transcript", "2024"));
        // The caller moves to the next page; PrintCoverSheet draws on the current one.
        ASSERT_TRUE(printer.newPage());
        EXPECT_TRUE(PrintCoverSheet(canvas, "12345", "Ada Lovelace", "ID", "Identity card", ""));
        // Ending the painter finishes the file, which is read straight afterwards.
        ASSERT_TRUE(canvas.end());
    }
    const QByteArray pdf = readFile(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // Each page object is marked /Type /Page, and the end of the pattern keeps out the /Pages node
    // that groups them. Latin-1 maps every byte to a character, so the binary parts of the file do
    // no harm.
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page\\b(?!s)")), 2);
}

}  // namespace
