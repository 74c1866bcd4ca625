/*
 * Turns two codes and their texts into a page of Code 39 barcodes in three stages: measure, place,
 * draw. Each code becomes a list of element widths, which is scaled to whole device pixels, and
 * each text is measured with the font it is later drawn in. Placement then moves the measured
 * rectangles without changing their size, and drawing only reads the finished layout. Printing
 * computes that layout against the canvas's own device, so measured and painted pixels agree. No
 * state is kept between sheets.
 */
#include "SVTKWCoverSheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

Q_LOGGING_CATEGORY(lcCoverSheet, "stavlin.coversheet")

namespace {

struct Code39Symbol {
    char16_t character;
    // Nine elements, bar first, "1" where the element is wide.
    const char* wide;
};

// Each pattern has three wide and six narrow elements, so every character takes 3 * 3 + 6 = 15
// units. A changed entry must keep that count, as the symbology requires it.
constexpr std::array<Code39Symbol, 44> kCode39 = {{
    {u'0', "000110100"}, {u'1', "100100001"}, {u'2', "001100001"}, {u'3', "101100000"},
    {u'4', "000110001"}, {u'5', "100110000"}, {u'6', "001110000"}, {u'7', "000100101"},
    {u'8', "100100100"}, {u'9', "001100100"}, {u'A', "100001001"}, {u'B', "001001001"},
    {u'C', "101001000"}, {u'D', "000011001"}, {u'E', "100011000"}, {u'F', "001011000"},
    {u'G', "000001101"}, {u'H', "100001100"}, {u'I', "001001100"}, {u'J', "000011100"},
    {u'K', "100000011"}, {u'L', "001000011"}, {u'M', "101000010"}, {u'N', "000010011"},
    {u'O', "100010010"}, {u'P', "001010010"}, {u'Q', "000000111"}, {u'R', "100000110"},
    {u'S', "001000110"}, {u'T', "000010110"}, {u'U', "110000001"}, {u'V', "011000001"},
    {u'W', "111000000"}, {u'X', "010010001"}, {u'Y', "110010000"}, {u'Z', "011010000"},
    {u'-', "010000101"}, {u'.', "110000100"}, {u' ', "011000100"}, {u'$', "010101000"},
    {u'/', "010100010"}, {u'+', "010001010"}, {u'%', "000101010"}, {u'*', "010010100"},
}};

constexpr char16_t kStartStop = u'*';
constexpr int kNarrow = 1;
// 3:1 reads reliably on every scanner; Code 39 allows 2:1 to 3:1.
constexpr int kWide = 3;
// Nine elements begin and end with a bar, so this gap is the space that keeps bars and spaces
// alternating across characters. Without it the next character's first bar would be drawn as a
// space.
constexpr int kCharacterGap = kNarrow;

constexpr int kBarcodePointSize = 48;
// The bars fill one em of the 48-point barcode size in height; a narrow bar is 1/32 em (1.5 pt,
// about 0.02 in), so a character of 16 units is half an em wide.
constexpr int kNarrowUnitsPerEm = 32;
constexpr double kPointsPerInch = 72.0;

constexpr int kTextPointSize = 12;
// This gap and the next are device pixels that PlaceBlock adds as they stand, not points.
constexpr int kBarcodeToCaption = 64;
constexpr int kCaptionToValue = 32;

// Matches exactly, so lower case gives null. It also finds "*", which callers must refuse as data
// themselves. The pointer leads into the constant table and never expires.
const Code39Symbol* FindSymbol(QChar character)
{
    const auto found = std::find_if(kCode39.begin(), kCode39.end(), [character](const Code39Symbol& symbol) {
        return symbol.character == character.unicode();
    });
    return found == kCode39.end() ? nullptr : &*found;
}

void AppendSymbol(QList<int>& widths, const Code39Symbol& symbol)
{
    for (const char* element = symbol.wide; *element != '\0'; ++element)
        widths.append(*element == '1' ? kWide : kNarrow);
}

// LayoutCoverSheet measures with this font and DrawLayout paints with it; a font changed in only
// one of them would no longer fit its rectangle.
QFont CaptionFont()
{
    return QFont(QStringLiteral("Verdana"), kTextPointSize, QFont::Bold);
}

QFont ValueFont()
{
    return QFont(QStringLiteral("Verdana"), kTextPointSize);
}

int PointsToPixels(double points, int dotsPerInch)
{
    return static_cast<int>(std::lround(points * dotsPerInch / kPointsPerInch));
}

// Whole device pixels per narrow unit keep every bar the same width, which is what a scanner
// measures.
int ModulePixels(const QPaintDevice& page)
{
    // The cast matters: 48 / 32 in integers would give 1 instead of 1.5 points.
    const double modulePoints = static_cast<double>(kBarcodePointSize) / kNarrowUnitsPerEm;
    // At 600 dpi 1.5 points are 12.5 pixels, rounded to 13; at 300 dpi they are 6.25, rounded to
    // 6. The lower limit of 1 keeps bars from vanishing on a very coarse device.
    return std::max(1, PointsToPixels(modulePoints, page.logicalDpiX()));
}

int BarcodeHeight(const QPaintDevice& page)
{
    return PointsToPixels(kBarcodePointSize, page.logicalDpiY());
}

std::optional<TKWCoverSheetBarcode> MeasureBarcode(const QPaintDevice& page, const QString& code)
{
    auto widths = Code39Widths(code);
    if (!widths)
        return std::nullopt;
    TKWCoverSheetBarcode barcode;
    barcode.Text = QString(kStartStop) + code + kStartStop;
    barcode.Module = ModulePixels(page);
    int units = 0;
    for (int width : *widths)
        units += width;
    // Only the size is set here; PlaceBlock gives the position. Code "12" has four symbols of 15
    // units and three gaps, 63 units, so at 13 pixels each the barcode is 819 pixels wide.
    barcode.Rect.setSize(QSize(units * barcode.Module, BarcodeHeight(page)));
    barcode.Widths = std::move(*widths);
    return barcode;
}

// The metrics are bound to the page, so sizes come out in its pixels and not the screen's. The
// rectangle stays at 0, 0 until PlaceBlock moves it.
TKWCoverSheetText MeasureText(const QPaintDevice& page, const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font, &page);
    return {text, QRect(0, 0, metrics.horizontalAdvance(text), metrics.height())};
}

// Places one block (barcode, then caption over value in a column to its right) centred across the
// page on its own width, with the barcode and the caption at the top y; gives the value's top.
int PlaceBlock(int pageWidth, int y, TKWCoverSheetBarcode& barcode, TKWCoverSheetText& caption,
               TKWCoverSheetText& value)
{
    const int barcodeWidth = barcode.Rect.width();
    const int columnWidth = std::max(caption.Rect.width(), value.Rect.width());
    // On a page 5000 wide, an 819 barcode and a 517 column with the 64 gap take 1400, so x is 1800
    // and the column starts at 2683.
    const int x = (pageWidth - (columnWidth + barcodeWidth + kBarcodeToCaption)) / 2;
    barcode.Rect.moveTopLeft(QPoint(x, y));
    const int column = x + barcodeWidth + kBarcodeToCaption;
    caption.Rect.moveTopLeft(QPoint(column, y));
    const int valueTop = y + caption.Rect.height() + kCaptionToValue;
    value.Rect.moveTopLeft(QPoint(column, valueTop));
    return valueTop;
}

void DrawBarcode(QPainter& canvas, const TKWCoverSheetBarcode& barcode)
{
    int x = barcode.Rect.left();
    bool bar = true;
    for (int width : barcode.Widths) {
        const int pixels = width * barcode.Module;
        // fillRect paints exactly these pixels with no pen outline, which would widen the bars.
        // Spaces are not painted, they only advance x.
        if (bar)
            canvas.fillRect(QRect(x, barcode.Rect.top(), pixels, barcode.Rect.height()), Qt::black);
        x += pixels;
        bar = !bar;
    }
}

// Text goes in with its cell's top-left corner where the layout put it, not its baseline.
void DrawText(QPainter& canvas, const QFont& font, const TKWCoverSheetText& text)
{
    canvas.setFont(font);
    const QFontMetrics metrics(font, canvas.device());
    canvas.drawText(text.Rect.left(), text.Rect.top() + metrics.ascent(), text.Text);
}

void DrawLayout(QPainter& canvas, const TKWCoverSheetLayout& layout)
{
    // Pairs with the restore below, so the caller's pen and font survive the sheet.
    canvas.save();
    canvas.setPen(Qt::black);
    DrawBarcode(canvas, layout.StudentBarcode);
    DrawText(canvas, CaptionFont(), layout.StudentCaption);
    DrawText(canvas, ValueFont(), layout.StudentValue);
    DrawBarcode(canvas, layout.DocTypeBarcode);
    DrawText(canvas, CaptionFont(), layout.DocTypeCaption);
    DrawText(canvas, ValueFont(), layout.DocTypeValue);
    canvas.restore();
}

}  // namespace

std::optional<QList<int>> Code39Widths(const QString& Code)
{
    // Dereferenced without a test below, so "*" must stay in the table.
    const Code39Symbol* startStop = FindSymbol(kStartStop);
    QList<int> widths;
    AppendSymbol(widths, *startStop);
    for (QChar character : Code) {
        // "*" is in the table but would read as the end of the barcode, so it is refused inside a
        // code. An empty code passes and gives just the start and stop symbols.
        const Code39Symbol* symbol = character == kStartStop ? nullptr : FindSymbol(character);
        if (!symbol)
            return std::nullopt;
        widths.append(kCharacterGap);
        AppendSymbol(widths, *symbol);
    }
    widths.append(kCharacterGap);
    AppendSymbol(widths, *startStop);
    return widths;
}

QString CoverSheetDocTypeText(const QString& DocTypeName, const QString& DocTypeExtra)
{
    return DocTypeExtra.isEmpty() ? DocTypeName : DocTypeName + QStringLiteral(" - ") + DocTypeExtra;
}

std::optional<TKWCoverSheetLayout> LayoutCoverSheet(const QPaintDevice& Page, const QString& StudentCode,
                                                    const QString& StudentName, const QString& DocTypeCode,
                                                    const QString& DocTypeName, const QString& DocTypeExtra)
{
    auto studentBarcode = MeasureBarcode(Page, StudentCode);
    auto docTypeBarcode = MeasureBarcode(Page, DocTypeCode);
    if (!studentBarcode || !docTypeBarcode)
        return std::nullopt;

    // The values are matched to the fields by order, so this list must follow the declaration of
    // TKWCoverSheetLayout.
    TKWCoverSheetLayout layout{
        *studentBarcode,
        MeasureText(Page, CaptionFont(), QStringLiteral("Student Name")),
        MeasureText(Page, ValueFont(), StudentName),
        *docTypeBarcode,
        MeasureText(Page, CaptionFont(), QStringLiteral("Document Type")),
        MeasureText(Page, ValueFont(), CoverSheetDocTypeText(DocTypeName, DocTypeExtra)),
    };

    // The first block starts where three barcode heights would sit centred on the page.
    int y = (Page.height() - 3 * layout.StudentBarcode.Rect.height()) / 2;
    // y becomes the top of the first block's value, not the block's bottom. With a page height of
    // 6600, bars of 400 and a caption of 120, it goes from 2700 to 2852, and the second block
    // starts at 3652.
    y = PlaceBlock(Page.width(), y, layout.StudentBarcode, layout.StudentCaption, layout.StudentValue);
    y += 2 * layout.DocTypeBarcode.Rect.height();
    PlaceBlock(Page.width(), y, layout.DocTypeBarcode, layout.DocTypeCaption, layout.DocTypeValue);
    return layout;
}

bool PrintCoverSheet(QPainter& Canvas, const QString& StudentCode, const QString& StudentName,
                     const QString& DocTypeCode, const QString& DocTypeName, const QString& DocTypeExtra)
{
    // Must come before the layout, because an inactive painter's device() is null and is
    // dereferenced there.
    if (!Canvas.isActive()) {
        qCWarning(lcCoverSheet) << "Cover sheet not printed: the printer is not printing";
        return false;
    }
    const auto layout =
        LayoutCoverSheet(*Canvas.device(), StudentCode, StudentName, DocTypeCode, DocTypeName, DocTypeExtra);
    if (!layout) {
        qCWarning(lcCoverSheet) << "Cover sheet not printed: Code 39 cannot write the code" << StudentCode
                                << "or" << DocTypeCode;
        return false;
    }
    DrawLayout(Canvas, *layout);
    return true;
}
