/*
 * Produces a folder of exported records for tests: two enciphered lists, an identifier, icons, and
 * documents as TIFF, JPEG and PDF. The TIFF writers share one path: a page is drawn or handed in,
 * converted to the pixel layout of its kind, tagged, written row by row through writeScanlines and
 * finished with TIFFWriteDirectory, after which the next page starts. A page's tags have to be set
 * before its first row. A failure is printed where it is noticed and handed up as false, and files
 * written before it stay on disk.
 */
#include "ExportFolderWriter.h"

#include "CommaText.h"
#include "SVTKWCipher.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace exportwriter {
namespace {

// Returns false in every case, so a writer can report and leave in one statement.
bool fail(const QString& what)
{
    std::fprintf(stderr, "export writer: %s\n", qPrintable(what));
    return false;
}

// Creates the missing folders first, because QFile does not. A short write counts as a failure
// just as a failed open does.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return fail(path + ": " + file.errorString());
    return true;
}

// Lets a unique_ptr own the libtiff handle, so the file is also closed when a page fails and the
// writer returns early.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// The result is null when libtiff cannot create the file; callers test it before setting any tag.
TiffFile openForWriting(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return TiffFile(TIFFOpen(QFile::encodeName(path).constData(), "w"));
}

// A page with something to see on it: a frame, its number in large type and lines of "text".
QImage drawnPage(const PageSize& size, int number)
{
    QImage page(size.width, size.height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Line widths, margins and spacing derive from a fortieth of the width: 2480 pixels give a
    // unit of 62 and a frame 15 pixels thick. The lower bounds keep very small pages from getting
    // a zero pen or font size.
    const int unit = std::max(1, size.width / 40);
    painter.setPen(QPen(Qt::black, std::max(1, unit / 4)));
    painter.drawRect(unit, unit, size.width - 2 * unit, size.height - 2 * unit);
    QFont font;
    font.setPixelSize(std::max(6, size.width / 8));
    painter.setFont(font);
    painter.drawText(QRect(0, 2 * unit, size.width, size.height / 4), Qt::AlignCenter,
                     QStringLiteral("Page %1").arg(number));
    // The bars stand for lines of text and differ in length by a remainder of y, so the page looks
    // the same on every run. With a width of 2480 and y at 1169, 8183 % 620 is 123, and the bar is
    // 2480 - 372 - 123 = 1985 pixels long.
    for (int y = size.height / 3; y < size.height - 3 * unit; y += 2 * unit)
        painter.fillRect(3 * unit, y, size.width - 6 * unit - (y * 7 % (10 * unit)), std::max(1, unit / 2),
                         QColor(60, 60, 60));
    // The one coloured mark, which shows whether a colour page kept its colour. Its grey value is
    // 95, below the threshold of 128, so it turns black on a 1-bit page.
    painter.fillRect(QRect(size.width / 2, 3 * unit, size.width / 3, unit), QColor(200, 40, 40));
    return page;
}

// TIFFSetField takes variable arguments, so the compiler converts nothing to the type a tag
// expects; the casts do that and must stay. The tags belong to the current page only and are set
// again for each one.
void setPageTags(TIFF* tiff, const PageSize& size, int bits, int samples, int photometric, int compression)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(size.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(size.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(photometric));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, static_cast<uint16_t>(compression));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, static_cast<uint16_t>(RESUNIT_INCH));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(size.dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(size.dpi));
}

// Calls row for each line from the top down, the order in which compressed strips have to be
// written. One buffer serves all rows and is not cleared between them, so row must fill all of
// rowBytes, which has to match the scanline size that the tags imply.
bool writeScanlines(TIFF* tiff, const QString& path, int height, const std::function<void(int, uint8_t*)>& row,
                    tmsize_t rowBytes)
{
    std::vector<uint8_t> line(static_cast<size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
        row(y, line.data());
        if (TIFFWriteScanline(tiff, line.data(), static_cast<uint32_t>(y), 0) < 0)
            return fail(path + ": a row could not be written");
    }
    return true;
}

}  // namespace

bool WriteLists(const QString& folder, const QList<Column>& columns, const QList<QStringList>& rows)
{
    QStringList captions;
    QStringList codes;
    for (const Column& column : columns) {
        captions.append(column.caption);
        codes.append(column.code);
    }
    QDir().mkpath(folder);
    const QDir dir(folder);
    if (TKWCipherResult saved = SaveEncryptedList({WriteCommaText(captions), WriteCommaText(codes)},
                                                  dir.filePath(QStringLiteral("UDFs.dat")));
        !saved)
        return fail(saved.Error);
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(WriteCommaText(row));
    if (TKWCipherResult saved = SaveEncryptedList(lines, dir.filePath(QStringLiteral("Recs.dat"))); !saved)
        return fail(saved.Error);
    return true;
}

bool WriteExportID(const QString& folder, const QString& id)
{
    return writeBytes(QDir(folder).filePath(QStringLiteral("Export.ID")), id.toLatin1());
}

bool WriteIcon(const QString& folder, const QString& iconId, const QColor& colour)
{
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // written. The square from 2 to 13 leaves a transparent border two pixels wide.
    QPainter(&icon).fillRect(2, 2, 12, 12, colour);
    const QString path = QDir(folder).filePath(QStringLiteral("Images/%1.ico").arg(iconId));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "ico");
    if (!writer.write(icon))
        return fail(path + ": " + writer.errorString());
    return true;
}

QString DTCell(const QString& iconId, const QString& name)
{
    return iconId + QChar(0x01) + name;
}

namespace {

// The number counts from zero while the drawn text counts from one: the first of three pages is
// tagged 0 of 3 and shows "Page 1".
void setPageNumber(TIFF* tiff, int number, int total)
{
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, static_cast<uint32_t>(FILETYPE_PAGE));
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(number), static_cast<uint16_t>(total));
}

// Packs eight pixels into a byte with the leftmost in the highest bit. Under MINISWHITE a set bit
// is black, so dark pixels set bits. Rows are padded to whole bytes: 2480 pixels take 310 bytes
// and 1275 take 160.
bool writeBilevelPage(TIFF* tiff, const QString& path, const QImage& image, int dpi, int rowsPerStrip)
{
    // Pages handed in by WriteG4TiffImages may have any format; the row lambda reads pixels as
    // QRgb, which needs 32 bits each.
    const QImage page = image.convertToFormat(QImage::Format_RGB32);
    const PageSize size{page.width(), page.height(), dpi};
    setPageTags(tiff, size, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, static_cast<uint16_t>(FILLORDER_MSB2LSB));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rowsPerStrip));
    const auto row = [&page, &size](int y, uint8_t* bits) {
        // The shared line buffer still holds the previous row and the loop below only sets bits,
        // so without this fill black would smear downwards.
        std::fill(bits, bits + (size.width + 7) / 8, 0);
        const auto* pixels = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < size.width; ++x) {
            // For x = 10 the byte is 1 and the mask 0x80 >> 2, which is 0x20.
            if (qGray(pixels[x]) < 128)
                bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    };
    return writeScanlines(tiff, path, size.height, row, (size.width + 7) / 8);
}

// The image must be as large as size says, since size.width bytes are read from each row. Qt pads
// its rows to four bytes, 1275 to 1276, and copying by width leaves the padding out.
bool writeGreyPage(TIFF* tiff, const QString& path, const QImage& image, const PageSize& size)
{
    setPageTags(tiff, size, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(32));
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const auto row = [&grey, &size](int y, uint8_t* bytes) { std::copy_n(grey.constScanLine(y), size.width, bytes); };
    return writeScanlines(tiff, path, size.height, row, size.width);
}

bool writeJpegPage(TIFF* tiff, const QString& path, const QImage& image, const PageSize& size)
{
    setPageTags(tiff, size, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG);
    // JPEG codes blocks of eight rows, so libtiff wants a strip height that is a multiple of
    // eight.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(16));
    // The quality belongs to the JPEG codec and is known to libtiff only after setPageTags has
    // chosen that compression, so this line cannot move above it.
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 80);
    const QImage colour = image.convertToFormat(QImage::Format_RGB888);
    const auto row = [&colour, &size](int y, uint8_t* bytes) {
        std::copy_n(colour.constScanLine(y), size.width * 3, bytes);
    };
    return writeScanlines(tiff, path, size.height, row, size.width * 3);
}

// Eight shades from red to white as the palette, LZW compressed.
bool writePalettePage(TIFF* tiff, const QString& path, const QImage& image, const PageSize& size)
{
    setPageTags(tiff, size, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(32));
    // A palette for 8-bit pixels has 256 entries per channel even though only the first eight are
    // used here. Entries are 16 bits wide: level 3 gets full red and 3 * 65535 / 7 = 28086 for
    // green and blue.
    std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    for (int level = 0; level < 8; ++level) {
        red[size_t(level)] = uint16_t(65535);
        green[size_t(level)] = blue[size_t(level)] = uint16_t(level * 65535 / 7);
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const auto row = [&grey, &size](int y, uint8_t* bytes) {
        const uchar* levels = grey.constScanLine(y);
        // Scales grey to a palette index from 0 to 7, rounding down: 95 becomes 2, 128 becomes 3,
        // and only pure white reaches 7.
        for (int x = 0; x < size.width; ++x)
            bytes[x] = uint8_t(levels[x] * 7 / 255);
    };
    return writeScanlines(tiff, path, size.height, row, size.width);
}

}  // namespace

// Draws and writes the pages in list order, each in the encoding of its kind. It stops at the
// first page that fails; the handle's owner then closes the file.
bool WriteTiff(const QString& path, const QList<TiffPage>& pages)
{
    const TiffFile tiff = openForWriting(path);
    if (!tiff)
        return fail(path + ": cannot be created");
    for (int number = 0; number < pages.size(); ++number) {
        const TiffPage& page = pages.at(number);
        const QImage image = drawnPage(page.size, number + 1);
        setPageNumber(tiff.get(), number, int(pages.size()));
        // Stays false for a kind that no case handles, so such a page is reported as a failure.
        bool written = false;
        switch (page.kind) {
        case PageKind::G4:
            written = writeBilevelPage(tiff.get(), path, image, page.size.dpi, page.rowsPerStrip);
            break;
        case PageKind::Grey:
            written = writeGreyPage(tiff.get(), path, image, page.size);
            break;
        case PageKind::Jpeg:
            written = writeJpegPage(tiff.get(), path, image, page.size);
            break;
        case PageKind::PaletteLzw:
            written = writePalettePage(tiff.get(), path, image, page.size);
            break;
        }
        // Finishes the page and lets the next round start with an empty set of tags; without it
        // all pages would land in one directory.
        if (!written || !TIFFWriteDirectory(tiff.get()))
            return fail(path + ": a page could not be written");
    }
    return true;
}

bool WriteG4Tiff(const QString& path, const QList<PageSize>& pages, int rowsPerStrip)
{
    QList<TiffPage> g4;
    for (const PageSize& size : pages)
        g4.append({PageKind::G4, size, rowsPerStrip});
    return WriteTiff(path, g4);
}

// Differs from WriteTiff in drawing nothing: the page size comes from each image, and dpi only
// goes into the resolution tags.
bool WriteG4TiffImages(const QString& path, const QList<QImage>& pages, int dpi, int rowsPerStrip)
{
    const TiffFile tiff = openForWriting(path);
    if (!tiff)
        return fail(path + ": cannot be created");
    for (int number = 0; number < pages.size(); ++number) {
        setPageNumber(tiff.get(), number, int(pages.size()));
        if (!writeBilevelPage(tiff.get(), path, pages.at(number), dpi, rowsPerStrip) || !TIFFWriteDirectory(tiff.get()))
            return fail(path + ": a page could not be written");
    }
    return true;
}

QImage TextPage()
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font;
    font.setPixelSize(42);  // 10 points at 300 dpi
    painter.setFont(font);
    const QString words = QStringLiteral(
        "Dear customer, we thank you for your order of the third of March and confirm the delivery of the goods "
        "listed below. Payment is due within thirty days of the invoice date; please quote the invoice number. ");
    int line = 0;
    // Baselines run from 300 in steps of 60 and stay below 3208, which makes 49 lines. Each line
    // starts 17 characters further into the text, wrapping at 90 (0, 17, 34, 51, 68, 85, 12), so
    // neighbours differ. The last possible start, 89, still leaves 95 characters to draw.
    for (int y = 300; y < 3508 - 300; y += 60, ++line)
        painter.drawText(QPoint(300, y), words.mid((line * 17) % 90, 95));
    return page;
}

bool WriteGreyTiff(const QString& path, const PageSize& page)
{
    return WriteTiff(path, {{PageKind::Grey, page}});
}

bool WriteJpegTiff(const QString& path, const PageSize& page)
{
    return WriteTiff(path, {{PageKind::Jpeg, page}});
}

bool WriteJfif(const QString& path, int width, int height)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage photo = drawnPage({width, height, 96}, 1);
    // 96 dots per inch divided by 0.0254 metres per inch is 3779.5, rounded to 3780. The 96 passed
    // to drawnPage does not affect the drawing.
    photo.setDotsPerMeterX(3780);
    photo.setDotsPerMeterY(3780);
    QImageWriter writer(path, "jpeg");
    if (!writer.write(photo))
        return fail(path + ": " + writer.errorString());
    return true;
}

bool WritePdf(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QPdfWriter pdf(path);
    // Declared after the PDF writer and so destroyed before it, which completes the document. The
    // painter is inactive when the file could not be opened.
    QPainter painter(&pdf);
    if (!painter.isActive())
        return fail(path + ": cannot be created");
    painter.drawText(QPointF(200, 400), QStringLiteral("A document the viewer hands to the desktop."));
    return true;
}

bool WriteSampleExport(const QString& folder)
{
    const QList<Column> columns = {
        {QStringLiteral("DT"), QStringLiteral("-1")},
        {QStringLiteral("ID"), QStringLiteral("-2")},
        {QStringLiteral("Title"), QStringLiteral("-3")},
        {QStringLiteral("Document Filename"), QStringLiteral("-4")},
        {QStringLiteral("Record Created"), QStringLiteral("-5")},
        {QStringLiteral("Customer"), QStringLiteral("0")},
        {QStringLiteral("Invoice Number"), QStringLiteral("1")},
        {QStringLiteral("Due Date"), QStringLiteral("2")},
        {QStringLiteral("Paid"), QStringLiteral("3")},
    };
    const QString invoice = DTCell(QStringLiteral("1"), QStringLiteral("Invoice"));
    const QString contract = DTCell(QStringLiteral("2"), QStringLiteral("Contract"));
    const QString photo = DTCell(QStringLiteral("3"), QStringLiteral("Site Photo"));
    // Each row has ten items: the record ID, then one for each of the nine columns. A document's
    // file in Docs is named after the record ID, not after the filename column; record 107 has a
    // blank filename and gets no file.
    const QList<QStringList> rows = {
        {"101", contract, "101", "Supply contract", "Supply contract.tif", "3/2/2024", "Brightwater Café", "", "", "0"},
        {"102", invoice, "102", "Invoice March", "Invoice March.tif", "3/14/2024", "Brightwater Café", "1040",
         "4/14/2024", "1"},
        {"103", photo, "103", "Roof, north side", "Roof north.tif", "3/20/2024", "Hallam & Sons", "", "", "0"},
        {"104", photo, "104", "Roof, south side", "Roof south.jpg", "3/20/2024", "Hallam & Sons", "", "", "0"},
        {"105", invoice, "105", "Invoice April", "Invoice April.tif", "4/12/2024", "Hallam & Sons", "1041",
         "5/12/2024", "0"},
        {"106", contract, "106", "Terms and conditions", "Terms.pdf", "4/15/2024", "Brightwater Café", "", "", "0"},
        {"107", invoice, "107", "Credit note", "", "4/30/2024", "Orchard Lane", "1042", "5/30/2024", "1"},
        {"108", invoice, "108", "Invoice May", "Invoice May.tif", "5/10/2024", "Orchard Lane", "1043",
         "6/10/2024", "0"},
    };
    const PageSize a4{2480, 3508, 300};
    const PageSize small{1275, 1650, 150};
    const QDir docs(QDir(folder).filePath(QStringLiteral("Docs")));
    // The chain runs from left to right and stops at the first writer that fails. The identifier
    // is the current time in days plus 25569, with ten decimals, then a dot and a random number:
    // half a day after the Unix epoch would give 25569.5000000000. Two exports made in the same
    // instant therefore still differ in all likelihood.
    return WriteLists(folder, columns, rows) &&
           WriteExportID(folder, QStringLiteral("%1.%2\r\n")
                                     .arg(QDateTime::currentMSecsSinceEpoch() / 86'400'000.0 + 25'569.0, 0, 'f', 10)
                                     .arg(QRandomGenerator::global()->bounded(2'000'000'000))) &&
           WriteIcon(folder, QStringLiteral("1"), QColor(40, 110, 200)) &&
           WriteIcon(folder, QStringLiteral("2"), QColor(200, 140, 30)) &&
           WriteIcon(folder, QStringLiteral("3"), QColor(40, 160, 70)) &&
           WriteG4Tiff(docs.filePath(QStringLiteral("101.tif")), {a4, a4, a4}) &&
           WriteG4Tiff(docs.filePath(QStringLiteral("102.tif")), {a4}) &&
           WriteJpegTiff(docs.filePath(QStringLiteral("103.tif")), small) &&
           WriteJfif(docs.filePath(QStringLiteral("104.jpg")), 1024, 768) &&
           WriteGreyTiff(docs.filePath(QStringLiteral("105.tif")), small) &&
           WritePdf(docs.filePath(QStringLiteral("106.pdf"))) &&
           WriteG4Tiff(docs.filePath(QStringLiteral("108.tif")), {a4, a4});
}

}  // namespace exportwriter
