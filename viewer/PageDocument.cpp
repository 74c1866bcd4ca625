/*
 * Reads the pages of TIFF and JPEG documents into QImages and writes QImages out as TIFF or JPEG
 * files. TPageDocument::Open must succeed before LoadPage is of use; a TIFF file then stays open
 * between pages, while a JPEG file is opened afresh for each load. TPageFileWriter takes pages
 * through AddPage and puts the file in place at Commit, and ReplaceTiffPage rewrites a document
 * with one page exchanged. Both build a temporary file beside the target and rename it over the
 * target once it is complete. Reasons for libtiff's failures travel through the thread's
 * lastTiffError, which the callers turn into their Error text.
 */
#include "PageDocument.h"

#include "DecodedImage.h"
#include "RegularFile.h"
#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QTemporaryFile>

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPages, "stavlin.viewer.pages")

namespace viewer {
namespace {

// libtiff reports through process-wide handlers; the last error of this thread becomes the
// reason the caller shows.
thread_local QString lastTiffError;

// libtiff is C: no exception may leave its handlers. A reason that cannot be kept (memory ran out)
// is lost, never the failure itself, which libtiff reports on its own.
void keepTiffError(const char* module, const char* format, va_list arguments) noexcept
{
    // vsnprintf cuts a longer message to 511 characters and still ends it with a null, so no
    // length from libtiff can overrun the buffer.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    try {
        lastTiffError = module ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module), QString::fromLocal8Bit(text))
                               : QString::fromLocal8Bit(text);
    } catch (...) {
        // Without this, the text of an earlier failure would stay and be shown as the reason for
        // this one.
        lastTiffError.clear();
    }
}

void logTiffWarning(const char* module, const char* format, va_list arguments) noexcept
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    try {
        qCDebug(lcPages) << (module ? module : "") << text;
    } catch (...) {
        // A warning that cannot be logged is only a warning: the page reads on.
    }
}

// TIFFClose also writes out whatever a file opened for writing still holds back, so the moment a
// TiffFile is destroyed matters to the writers below.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

QString cannotBeRead(const QString& Refusal)
{
    return QStringLiteral("The document cannot be read: %1.").arg(Refusal);
}

// A document to be read is one of the export's: opened once, without following a link or waiting
// on a pipe, and libtiff reads that descriptor (a copy of it, which TIFFClose closes). A file to be
// written is the viewer's own temporary file.
TIFF* openTiffFile(const QString& Path, const char* Mode, TIFFOpenOptions* Options, QString& Refusal)
{
    const QByteArray name = QFile::encodeName(Path);
    // Only mode "r" takes the checked path below; for any other mode libtiff opens the name
    // itself, and Refusal stays as the caller passed it.
    if (std::strcmp(Mode, "r") != 0)
        return TIFFOpenExt(name.constData(), Mode, Options);
    QFile file;
    Refusal = platform::openRegularFile(file, Path);
    if (!Refusal.isEmpty())
        return nullptr;
    // The QFile closes its own descriptor when this function returns, so libtiff needs one that
    // outlives it. F_DUPFD_CLOEXEC also keeps the copy from being inherited by programs the viewer
    // starts.
    const int fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        Refusal = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // When this fails, libtiff has not taken over the descriptor, so it is closed here. Refusal is
    // empty then, and openTiff falls back on libtiff's own message.
    TIFF* const tiff = TIFFFdOpenExt(fd, name.constData(), Mode, Options);
    if (!tiff)
        ::close(fd);
    return tiff;
}

TiffFile openTiff(const QString& Path, const char* Mode, QString& Error)
{
    // A static's initialiser runs once even when several threads arrive together, so the
    // process-wide handlers are set a single time, before the first file is opened.
    static const bool handlersSet = [] {
        TIFFSetErrorHandler(keepTiffError);
        TIFFSetWarningHandler(logTiffWarning);
        return true;
    }();
    Q_UNUSED(handlersSet);
    // Cleared before each open, so that a message left by another file cannot be taken for this
    // one's.
    lastTiffError.clear();
    // libtiff sizes its own buffers by what the file claims; none needs more than a page may take.
    const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                                   TIFFOpenOptionsFree);
    // The limit holds for each single allocation, not for their sum. The options are needed only
    // during the open and are freed when this function returns.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(kMaxDecodedImageBytes));
    QString refusal;
    TiffFile tiff(openTiffFile(Path, Mode, options.get(), refusal));
    // A refusal comes from the checks made before libtiff saw the file, so it goes ahead of
    // anything libtiff said.
    if (!refusal.isEmpty())
        Error = cannotBeRead(refusal);
    else if (!tiff)
        Error = lastTiffError.isEmpty() ? QStringLiteral("The file cannot be opened.") : lastTiffError;
    return tiff;
}

// Fallback serves the failures of which libtiff has said nothing, such as a page index that the
// caller itself turned down.
QString tiffFailure(const QString& Fallback)
{
    return lastTiffError.isEmpty() ? Fallback : lastTiffError;
}

// T has to be the very type libtiff stores for the tag, for instance uint32_t for a width,
// uint16_t for bits per sample and float for a resolution. TIFFGetField writes through an untyped
// variable argument, so the compiler cannot catch a mismatch, which would corrupt memory or leave
// the value half set.
template <typename T>
T tiffField(TIFF* Tiff, uint32_t Tag, T Default)
{
    T value = Default;
    return TIFFGetField(Tiff, Tag, &value) ? value : Default;
}

// Below one dot per inch a page of a few pixels would be yards across, and shown or printed at a
// chosen resolution it would take more pixels than any page may have.
double takenResolution(double DotsPerInch)
{
    return std::isfinite(DotsPerInch) && DotsPerInch >= 1.0 ? DotsPerInch : kDefaultResolution;
}

// A missing resolution reads as 0 and so ends as kDefaultResolution; a missing unit counts as
// inches. For example, 118.11 dots per centimetre times 2.54 gives 300 dots per inch.
double dotsPerInch(TIFF* Tiff, uint32_t Tag)
{
    const double value = tiffField<float>(Tiff, Tag, 0.0F);
    return takenResolution(
        tiffField<uint16_t>(Tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == RESUNIT_CENTIMETER ? value * 2.54 : value);
}

bool readBilevel(TIFF* Tiff, uint32_t Width, uint32_t Height, QImage& Image)
{
    Image = QImage(int(Width), int(Height), QImage::Format_Mono);
    if (Image.isNull())
        return false;
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // The bits stay as the file has them, and only the colour table follows the photometric tag:
    // for "0 is white", index 0 is white. That saves inverting every row.
    const bool zeroIsWhite = tiffField<uint16_t>(Tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == PHOTOMETRIC_MINISWHITE;
    Image.setColorTable(zeroIsWhite ? QList<QRgb>{white, black} : QList<QRgb>{black, white});
    for (uint32_t y = 0; y < Height; ++y) {
        // Each row is decoded straight into the image. QImage pads rows to four bytes, so there is
        // room enough: 1700 pixels need 213 bytes and the row has 216.
        if (TIFFReadScanline(Tiff, Image.scanLine(int(y)), y, 0) < 0)
            return false;
    }
    return true;
}

bool readAnyDepth(TIFF* Tiff, uint32_t Width, uint32_t Height, QImage& Image)
{
    // libtiff's RGBA pixels are bytes R, G, B, A in memory: exactly Format_RGBA8888 rows.
    Image = QImage(int(Width), int(Height), QImage::Format_RGBA8888);
    // libtiff fills one unbroken block of Width x Height pixels, so padding at the end of the rows
    // would shift every row after the first.
    if (Image.isNull() || Image.bytesPerLine() != qsizetype(Width) * 4)
        return false;
    // Without the orientation argument libtiff would put the bottom row first. The last argument,
    // 0, lets it go on past an error in the data instead of stopping there.
    if (!TIFFReadRGBAImageOriented(Tiff, Width, Height, reinterpret_cast<uint32_t*>(Image.bits()), ORIENTATION_TOPLEFT, 0))
        return false;
    // Drops the alpha channel, so that a page from here has the same format as one loaded from a
    // JPEG file.
    Image.convertTo(QImage::Format_RGB32);
    return true;
}

// Decides between readBilevel and readAnyDepth. Tiled pages are left out because TIFFReadScanline
// works on strips only, and 1-bit palette pages because readBilevel knows just black and white.
// Missing tags count as 1 bit and one sample.
bool isBilevel(TIFF* Tiff)
{
    const uint16_t photometric = tiffField<uint16_t>(Tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    return tiffField<uint16_t>(Tiff, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
           tiffField<uint16_t>(Tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 && !TIFFIsTiled(Tiff) &&
           (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
}

// For example, 8 bits in 3 samples make 24, and a fourth sample for alpha makes 32.
int bitsPerPixel(TIFF* Tiff)
{
    return tiffField<uint16_t>(Tiff, TIFFTAG_BITSPERSAMPLE, 1) * tiffField<uint16_t>(Tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
}

// The tags a page keeps when its strips are copied unchanged.
template <typename T>
void copyTag(TIFF* In, TIFF* Out, uint32_t Tag)
{
    // A tag that the source page lacks is left unset in the copy, too. T is bound by the same rule
    // as in tiffField.
    T value{};
    if (TIFFGetField(In, Tag, &value))
        TIFFSetField(Out, Tag, value);
}

// The string belongs to In; TIFFSetField makes its own copy, so Out does not depend on In staying
// on this page.
void copyText(TIFF* In, TIFF* Out, uint32_t Tag)
{
    const char* value = nullptr;
    if (TIFFGetField(In, Tag, &value) && value)
        TIFFSetField(Out, Tag, value);
}

void copyPageTags(TIFF* In, TIFF* Out)
{
    // The tags are grouped by the C type libtiff passes them in, so a new tag must join the group
    // of its own type.
    for (uint32_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP, TIFFTAG_SUBFILETYPE,
                         TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH, TIFFTAG_T4OPTIONS, TIFFTAG_T6OPTIONS})
        copyTag<uint32_t>(In, Out, tag);
    for (uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC,
                         TIFFTAG_FILLORDER, TIFFTAG_ORIENTATION, TIFFTAG_PLANARCONFIG, TIFFTAG_RESOLUTIONUNIT,
                         TIFFTAG_PREDICTOR, TIFFTAG_SAMPLEFORMAT})
        copyTag<uint16_t>(In, Out, tag);
    for (uint32_t tag : {TIFFTAG_XRESOLUTION, TIFFTAG_YRESOLUTION})
        copyTag<float>(In, Out, tag);
    for (uint32_t tag : {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_PAGENAME, TIFFTAG_SOFTWARE,
                         TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_MAKE, TIFFTAG_MODEL})
        copyText(In, Out, tag);
    uint16_t page = 0;
    uint16_t pages = 0;
    if (TIFFGetField(In, TIFFTAG_PAGENUMBER, &page, &pages))
        TIFFSetField(Out, TIFFTAG_PAGENUMBER, page, pages);
    // The three arrays belong to In and are copied by TIFFSetField. It works out their length from
    // the bits per sample of Out, which is why that tag is copied earlier.
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (TIFFGetField(In, TIFFTAG_COLORMAP, &red, &green, &blue))
        TIFFSetField(Out, TIFFTAG_COLORMAP, red, green, blue);
    uint16_t horizontal = 0;
    uint16_t vertical = 0;
    if (TIFFGetField(In, TIFFTAG_YCBCRSUBSAMPLING, &horizontal, &vertical))
        TIFFSetField(Out, TIFFTAG_YCBCRSUBSAMPLING, horizontal, vertical);
    // libtiff checks the count against the samples per pixel of Out, so this too has to follow the
    // tags copied above.
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(In, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
        TIFFSetField(Out, TIFFTAG_EXTRASAMPLES, extraCount, extra);
    // Strips packed as JPEG may leave their quantisation and Huffman tables to this one tag, and
    // copied without it they could not be decoded.
    uint32_t tablesSize = 0;
    void* tables = nullptr;
    if (TIFFGetField(In, TIFFTAG_JPEGTABLES, &tablesSize, &tables))
        TIFFSetField(Out, TIFFTAG_JPEGTABLES, tablesSize, tables);
}

uint64_t fileSize(TIFF* Tiff)
{
    return uint64_t(TIFFGetSizeProc(Tiff)(TIFFClientdata(Tiff)));
}

// The strip (or tile) lies within the file: its byte count, which sizes the copy's buffer, is
// taken from the file and so may claim anything.
bool partInFile(TIFF* In, uint32_t Part)
{
    const uint64_t size = fileSize(In);
    const uint64_t offset = TIFFGetStrileOffset(In, Part);
    const uint64_t count = TIFFGetStrileByteCount(In, Part);
    // Written as a subtraction because offset + count could wrap round in 64 bits and look small.
    // With a size of 1000, an offset of 900 and a count of 200, 200 <= 100 is false and the part
    // is refused.
    return offset <= size && count <= size - offset;
}

bool copyRawPage(TIFF* In, TIFF* Out)
{
    // The tags go first, since libtiff needs the size and strip layout of the page before it takes
    // raw data.
    copyPageTags(In, Out);
    const bool tiled = TIFFIsTiled(In);
    // For pages with separate colour planes these counts cover the strips or tiles of all planes,
    // so one loop copies everything.
    const uint32_t count = tiled ? TIFFNumberOfTiles(In) : TIFFNumberOfStrips(In);
    std::vector<uint8_t> buffer;
    for (uint32_t part = 0; part < count; ++part) {
        if (!partInFile(In, part)) {
            lastTiffError = QStringLiteral("Page %1 of the document is damaged: it claims more data than the file holds.")
                                .arg(TIFFCurrentDirectory(In) + 1);
            return false;
        }
        // partInFile has just held this count to the size of the file, so a damaged count cannot
        // ask for an enormous buffer.
        buffer.resize(TIFFGetStrileByteCount(In, part));
        // Raw reads and writes skip decoding and packing, so the page's pixel data passes through
        // byte for byte and loses no quality.
        const tmsize_t got = tiled ? TIFFReadRawTile(In, part, buffer.data(), tmsize_t(buffer.size()))
                                   : TIFFReadRawStrip(In, part, buffer.data(), tmsize_t(buffer.size()));
        if (got < 0)
            return false;
        const tmsize_t written = tiled ? TIFFWriteRawTile(Out, part, buffer.data(), got)
                                       : TIFFWriteRawStrip(Out, part, buffer.data(), got);
        if (written != got)
            return false;
    }
    return true;
}

// Evenly spaced from black to white. Count must be at least 2, because Count - 1 divides: with 16
// levels, level 5 becomes 5 * 255 / 15 = 85.
QList<QRgb> greys(int Count)
{
    QList<QRgb> table;
    for (int level = 0; level < Count; ++level) {
        const int grey = level * 255 / (Count - 1);
        table.append(qRgb(grey, grey, grey));
    }
    return table;
}

// The sixteen colours a 16-colour display has always had.
QList<QRgb> standardColours()
{
    // A colour's place here becomes the pixel value in a 4-bit page, so the table cannot grow
    // beyond sixteen entries.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// Black and white, written as "0 is white": a set bit has to be the darker of the two colours.
QImage bilevelPage(const QImage& Page)
{
    // ThresholdDither sets each pixel by its own brightness and spreads no dots, which keeps the
    // edges of text sharp.
    QImage mono = Page.format() == QImage::Format_Mono
                      ? Page
                      : Page.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    // With the table {black, white} a set bit means white. Inverting the bits and swapping the
    // colours leaves the picture as it was, but now a set bit means black, as writePage declares.
    // Page itself is untouched, because QImage copies its shared pixels before changing them.
    if (mono.colorCount() == 2 && qGray(mono.color(0)) < qGray(mono.color(1))) {
        const QRgb darker = mono.color(0);
        mono.invertPixels();
        mono.setColorTable({mono.color(1), darker});
    }
    return mono;
}

QImage palettePage(const QImage& Page, int Bits)
{
    const QImage rgb = Page.convertToFormat(QImage::Format_RGB32);
    // A page without colour gets an even grey ramp, 16 steps for 4 bits and 256 for 8, in place of
    // a palette chosen for colours.
    if (rgb.allGray())
        return rgb.convertToFormat(QImage::Format_Indexed8, greys(1 << Bits));
    if (Bits == 4)
        return rgb.convertToFormat(QImage::Format_Indexed8, standardColours());
    // The page's own colours when there are at most 256, else a colour cube, dithered.
    return rgb.convertToFormat(QImage::Format_Indexed8);
}

void setColourMap(TIFF* Out, const QImage& Image, int Bits)
{
    // libtiff reads exactly 1 << Bits entries from each array, so they have that size even when
    // the image uses fewer colours; the rest stay 0. Bits must match the bits per sample already
    // set on Out.
    std::vector<uint16_t> red(size_t(1) << Bits), green(red.size()), blue(red.size());
    for (int index = 0; index < Image.colorCount() && size_t(index) < red.size(); ++index) {
        const QRgb colour = Image.color(index);
        // TIFF colour maps are 16 bits deep, and 257 stretches 0..255 over the whole range: 255 *
        // 257 = 65535.
        red[size_t(index)] = uint16_t(qRed(colour) * 257);
        green[size_t(index)] = uint16_t(qGreen(colour) * 257);
        blue[size_t(index)] = uint16_t(qBlue(colour) * 257);
    }
    TIFFSetField(Out, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

uint16_t tiffCompression(TSaveFormat Format)
{
    switch (Format) {
    case TSaveFormat::TiffRle:
        return COMPRESSION_PACKBITS;
    case TSaveFormat::TiffG4:
        return COMPRESSION_CCITTFAX4;
    default:
        return COMPRESSION_NONE;
    }
}

// Writes one page into the current directory of Out at the depth asked for (G4 is always 1 bit),
// packed with Compression.
bool writePage(TIFF* Out, const QImage& Page, TSaveFormat Format, uint16_t Compression, int BitsPerPixel,
               double XResolution, double YResolution)
{
    const int bits = Format == TSaveFormat::TiffG4 ? 1 : BitsPerPixel;
    // The depths handled below; anything else is refused before a tag is set. The reason goes
    // through lastTiffError, where the callers look for it.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        lastTiffError = QStringLiteral("A page cannot be written at %1 bits per pixel.").arg(bits);
        return false;
    }
    const QImage image = bits == 1    ? bilevelPage(Page)
                         : bits == 24 ? Page.convertToFormat(QImage::Format_RGB888)
                                      : palettePage(Page, bits);
    TIFFSetField(Out, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(Out, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    // TIFF counts bits for each sample, so 24 bits per pixel are written as 3 samples of 8.
    TIFFSetField(Out, TIFFTAG_BITSPERSAMPLE, uint16_t(bits == 24 ? 8 : bits));
    TIFFSetField(Out, TIFFTAG_SAMPLESPERPIXEL, uint16_t(bits == 24 ? 3 : 1));
    TIFFSetField(Out, TIFFTAG_PHOTOMETRIC, uint16_t(bits == 1    ? PHOTOMETRIC_MINISWHITE
                                                    : bits == 24 ? PHOTOMETRIC_RGB
                                                                 : PHOTOMETRIC_PALETTE));
    if (bits == 4 || bits == 8)
        setColourMap(Out, image, bits);
    TIFFSetField(Out, TIFFTAG_COMPRESSION, Compression);
    // The predictor stores each pixel as its difference from the one to its left, which Deflate
    // packs smaller. The tag belongs to the codec, so it can be set only after the compression.
    if (Compression == COMPRESSION_ADOBE_DEFLATE && bits >= 8)
        TIFFSetField(Out, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    TIFFSetField(Out, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(Out, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
    TIFFSetField(Out, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(Out, TIFFTAG_XRESOLUTION, float(XResolution));
    TIFFSetField(Out, TIFFTAG_YRESOLUTION, float(YResolution));
    // libtiff derives the strip height from the length of a row, so width, depth and samples must
    // be set by now.
    TIFFSetField(Out, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(Out, 0));
    // Two pixels share a byte and an odd last one takes a byte of its own: a width of 5 needs (5 +
    // 1) / 2 = 3 bytes.
    std::vector<uchar> packed(bits == 4 ? size_t(image.width() + 1) / 2 : 0);
    for (int y = 0; y < image.height(); ++y) {
        // libtiff takes a non-const row; the codecs work on copies of it.
        uchar* row = const_cast<uchar*>(image.constScanLine(y));
        if (bits == 4) {
            // The loop only adds bits with |=, so the previous row has to be wiped first.
            std::fill(packed.begin(), packed.end(), uchar(0));
            // The left pixel of a pair goes into the high half of the byte: indices 3 and 10 make
            // 0x3A.
            for (int x = 0; x < image.width(); ++x)
                packed[size_t(x / 2)] |= uchar((row[x] & 0x0F) << (x % 2 ? 0 : 4));
            row = packed.data();
        }
        if (TIFFWriteScanline(Out, row, uint32_t(y), 0) < 0)
            return false;
    }
    return true;
}

bool syncFile(const QString& Path)
{
    // fsync covers the file's data whichever descriptor wrote it, so a fresh one will do.
    // ReadWrite matters: WriteOnly alone would empty the file.
    QFile file(Path);
    return file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
}

// Puts the whole temporary file in the target's place.
bool replaceWithTemporary(QTemporaryFile& Reserved, const QString& Target, QString& Error)
{
    const QString temporary = Reserved.fileName();
    // The data has to reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing contents.
    if (!syncFile(temporary)) {
        Error = QStringLiteral("The new file could not be written to the disk.");
        return false;
    }
    // Done while Target still names the old file, before the rename takes it away.
    platform::giveTargetPermissions(temporary, Target);
    // Both names are in one directory, so the rename is a single step: other programs find the old
    // file or the new one, not a part of it.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(Target).constData()) != 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The temporary name is gone by now. On the failures above, automatic removal stays on and the
    // temporary file is deleted along with Reserved.
    Reserved.setAutoRemove(false);
    return true;
}

// Whether a page of that size fits as the frame holds it: 1-bit pages at one bit a pixel, every
// other page at four bytes.
bool fitsInMemory(qint64 Width, qint64 Height, int BitsPerPixel)
{
    // Dividing the limit avoids multiplying two sizes from the file, as two 32-bit values near
    // their maximum overflow qint64. Width == 0 is tested first to keep it out of the division.
    return Width >= 0 && Height >= 0 && (Width == 0 || Height <= kPagePixelLimit / Width) &&
           DecodedImageFits(Width, Height, BitsPerPixel);
}

QString tooLarge(int Index, qint64 Width, qint64 Height, int BitsPerPixel)
{
    return QStringLiteral("Page %1 is %2 x %3 pixels, %4 MB once read: more than a page may have, which is %5 "
                          "megapixels and %6 MB.")
        .arg(Index + 1)
        .arg(Width)
        .arg(Height)
        .arg(DecodedImageMegabytes(Width, Height, BitsPerPixel))
        .arg(kPagePixelLimit >> 20)
        .arg(kMaxDecodedImageBytes >> 20);
}

// What tells one file from another at a path: a file written over the path's one is another.
struct FileStamp {
    // Device and inode tell a file that was renamed into place; size and time of change tell one
    // that was rewritten where it stood.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0;  // nanoseconds

    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOfStatus(const struct stat& Status)
{
    // Seconds and nanoseconds are joined in one number; present-day times, about 1.7e18, fit well
    // within qint64.
    return FileStamp{Status.st_dev, Status.st_ino, Status.st_size,
                     qint64(Status.st_mtim.tv_sec) * 1'000'000'000 + Status.st_mtim.tv_nsec};
}

std::optional<FileStamp> stampOf(const QString& Path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(Path).constData(), &status) != 0)
        return std::nullopt;
    return stampOfStatus(status);
}

// Of the file libtiff reads, not of whatever the path names by now.
std::optional<FileStamp> stampOf(TIFF* Tiff)
{
    struct stat status {};
    if (::fstat(TIFFFileno(Tiff), &status) != 0)
        return std::nullopt;
    return stampOfStatus(status);
}

// The export's JPEG document, opened as openTiffFile opens a TIFF one; why not, or "".
QString openImage(QFile& File, const QString& Path)
{
    const QString refusal = platform::openRegularFile(File, Path);
    return refusal.isEmpty() ? QString() : cannotBeRead(refusal);
}

}  // namespace

// The TIFF file kept open between pages, with the stamp it had when opened. An empty Stamp differs
// from every stamp of the path, so LoadPage then reopens the file each time.
struct TPageDocument::TOpenTiff {
    TiffFile File;
    std::optional<FileStamp> Stamp;
};

// Defined here and not in the header because destroying Tiff_ needs the complete TOpenTiff.
TPageDocument::TPageDocument() = default;
TPageDocument::~TPageDocument() = default;

bool TPageDocument::Open(const QString& Path, bool IsTIFF, QString& Error)
{
    // The state of an earlier document is dropped first, so a failed Open leaves a page count of
    // 0.
    Path_ = Path;
    IsTIFF_ = IsTIFF;
    PageCount_ = 0;
    BitsPerPixel_ = 0;
    Tiff_.reset();
    if (!IsTIFF) {
        QFile file;
        if (const QString refusal = openImage(file, Path); !refusal.isEmpty()) {
            Error = refusal;
            return false;
        }
        // Only whether the image can be read is tested here; its pixels are decoded in LoadPage,
        // so damage further into the file shows up there.
        QImageReader reader(&file, QFileInfo(Path).suffix().toLatin1());
        if (!reader.canRead()) {
            Error = reader.errorString();
            return false;
        }
        PageCount_ = 1;
        BitsPerPixel_ = reader.imageFormat() == QImage::Format_Grayscale8 ? 8 : 24;
        return true;
    }
    if (!OpenTiff(Error))
        return false;
    PageCount_ = TIFFNumberOfDirectories(Tiff_->File.get());
    // The first page is current right after the open, so this is its depth; LoadPage reports the
    // depth of each page separately.
    BitsPerPixel_ = bitsPerPixel(Tiff_->File.get());
    if (PageCount_ < 1) {
        Tiff_.reset();
        Error = QStringLiteral("The file holds no page.");
        return false;
    }
    return true;
}

bool TPageDocument::OpenTiff(QString& Error)
{
    // If the open fails, Tiff_ stays empty and the next LoadPage tries again.
    Tiff_.reset();
    auto tiff = std::make_unique<TOpenTiff>();
    tiff->File = openTiff(Path_, "r", Error);
    if (!tiff->File)
        return false;
    // Taken from the open descriptor, so a file put at the path in the meantime cannot lend its
    // stamp to the one being read.
    tiff->Stamp = stampOf(tiff->File.get());
    Tiff_ = std::move(tiff);
    return true;
}

bool TPageDocument::LoadPage(int Index, TPage& Page, QString& Error)
{
    if (!IsTIFF_) {
        QFile file;
        if (const QString refusal = openImage(file, Path_); !refusal.isEmpty()) {
            Error = refusal;
            return false;
        }
        QImageReader reader(&file, QFileInfo(Path_).suffix().toLatin1());
        // The header gives the size, so an oversized page is refused before memory is taken for
        // it. The depth is 32 because the page ends up as RGB32.
        if (const QSize size = reader.size(); size.isValid() && !fitsInMemory(size.width(), size.height(), 32)) {
            Error = tooLarge(Index, size.width(), size.height(), 32);
            return false;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            Error = reader.errorString();
            return false;
        }
        Page.BitsPerPixel = image.format() == QImage::Format_Grayscale8 ? 8 : 24;
        // Qt counts dots per metre, and an inch is 0.0254 m: 11811 * 0.0254 gives about 300.
        Page.XResolution = takenResolution(image.dotsPerMeterX() * 0.0254);
        Page.YResolution = takenResolution(image.dotsPerMeterY() * 0.0254);
        Page.Image = image.convertToFormat(QImage::Format_RGB32);
        return true;
    }
    // A path that names no file any more leaves the file kept open as the document.
    const std::optional<FileStamp> now = stampOf(Path_);
    // Reopens the file when none is open or when the path now names another one, as it does after
    // ReplaceTiffPage has renamed a new file into place.
    if ((!Tiff_ || (now && now != Tiff_->Stamp)) && !OpenTiff(Error))
        return false;
    TIFF* const tiff = Tiff_->File.get();
    // A negative index is caught first, since the cast to the unsigned tdir_t would turn it into a
    // large page number. On success the page becomes current, and all the tag reads below refer to
    // it.
    if (Index < 0 || !TIFFSetDirectory(tiff, tdir_t(Index))) {
        Error = tiffFailure(QStringLiteral("The document has no page %1.").arg(Index + 1));
        return false;
    }
    const uint32_t width = tiffField<uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0);
    const uint32_t height = tiffField<uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0);
    const bool bilevel = isBilevel(tiff);
    if (const int depth = bilevel ? 1 : 32; !fitsInMemory(width, height, depth)) {
        Error = tooLarge(Index, width, height, depth);
        return false;
    }
    const bool read = bilevel ? readBilevel(tiff, width, height, Page.Image) : readAnyDepth(tiff, width, height, Page.Image);
    if (!read || width == 0 || height == 0) {
        Error = tiffFailure(QStringLiteral("Page %1 cannot be read.").arg(Index + 1));
        return false;
    }
    Page.BitsPerPixel = bitsPerPixel(tiff);
    Page.XResolution = dotsPerInch(tiff, TIFFTAG_XRESOLUTION);
    Page.YResolution = dotsPerInch(tiff, TIFFTAG_YRESOLUTION);
    return true;
}

bool ReplaceTiffPage(const QString& Path, int Index, const QImage& Page, double XResolution, double YResolution,
                     QString& Error)
{
    // The temporary file is made in the document's own directory because a rename cannot cross
    // file systems.
    QTemporaryFile reserved(QFileInfo(Path).absolutePath() + QStringLiteral("/.XXXXXX.tif"));
    if (!reserved.open()) {
        Error = reserved.errorString();
        return false;
    }
    // Kept outside the block below, whose end closes both files. The new file is thus fully
    // written out before replaceWithTemporary syncs and renames it.
    bool whole = false;
    {
        const TiffFile in = openTiff(Path, "r", Error);
        const TiffFile out = in ? openTiff(reserved.fileName(), "w", Error) : nullptr;
        if (!out)
            return false;
        const int pages = TIFFNumberOfDirectories(in.get());
        // An index outside the document skips the loop, and the document stays as it is.
        whole = Index >= 0 && Index < pages;
        for (int page = 0; whole && page < pages; ++page) {
            if (!TIFFSetDirectory(in.get(), tdir_t(page))) {
                whole = false;
            } else if (page == Index) {
                // Pages are numbered from 0 in this tag, followed by the total. The tags of the
                // old page are not copied; writePage sets those of the new one.
                TIFFSetField(out.get(), TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pages));
                // The annotated page keeps its colours; Deflate keeps them without loss at a size
                // near the page's own, where raw pixels would make a scanned page many megabytes.
                whole = writePage(out.get(), Page, TSaveFormat::TiffNone, COMPRESSION_ADOBE_DEFLATE, 24, XResolution,
                                  YResolution);
            } else {
                whole = copyRawPage(in.get(), out.get());
            }
            // Finishes this page and starts an empty directory, so no tag carries over to the next
            // page.
            whole = whole && TIFFWriteDirectory(out.get());
        }
        if (!whole)
            Error = tiffFailure(QStringLiteral("Page %1 could not be written.").arg(Index + 1));
    }
    return whole && replaceWithTemporary(reserved, Path, Error);
}

// Turns a factor where 2 is best and 255 worst into Qt's quality, where 100 is best. 2 gives 100,
// 128 gives 51 and 255 gives 1; values outside the range are clamped first, so 0 also gives 100.
int JpegQuality(int QualityFactor)
{
    const int factor = std::clamp(QualityFactor, 2, 255);
    return int(std::lround(100.0 - (factor - 2) * 99.0 / 253.0));
}

// Members are destroyed in reverse order, so Tiff, declared after Reserved, is closed before the
// temporary file is deleted.
struct TPageFileWriter::TState {
    QString Path;
    TSaveFormat Format;
    int BitsPerPixel;
    int QualityFactor;
    QTemporaryFile Reserved;
    TiffFile Tiff;
    int Pages = 0;
};

// Nothing is created on disk yet: the first AddPage opens the temporary file.
TPageFileWriter::TPageFileWriter(const QString& Path, TSaveFormat Format, int BitsPerPixel, int QualityFactor)
    : State(new TState{Path, Format, BitsPerPixel, QualityFactor,
                       QTemporaryFile(QFileInfo(Path).absolutePath() + QStringLiteral("/.XXXXXX.part")), nullptr})
{
}

// A writer destroyed without a successful Commit removes its temporary file and leaves the target
// untouched.
TPageFileWriter::~TPageFileWriter() = default;

bool TPageFileWriter::AddPage(const QImage& Page, double XResolution, double YResolution, QString& Error)
{
    TState& state = *State;
    if (state.Pages == 0 && !state.Reserved.open()) {
        Error = state.Reserved.errorString();
        return false;
    }
    if (state.Format == TSaveFormat::Jpeg) {
        if (state.Pages > 0) {
            Error = QStringLiteral("A JPEG file holds one page only.");
            return false;
        }
        QImage image = Page.convertToFormat(state.BitsPerPixel == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        image.setDotsPerMeterX(int(std::lround(XResolution / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(YResolution / 0.0254)));
        // The format is named outright because the temporary file's suffix, .part, names none.
        QImageWriter writer(&state.Reserved, "jpeg");
        writer.setQuality(JpegQuality(state.QualityFactor));
        if (!writer.write(image)) {
            Error = writer.errorString();
            return false;
        }
        state.Reserved.flush();
        ++state.Pages;
        return true;
    }
    // The first page opens the TIFF file over the reserved name; later pages go into the same open
    // file, one directory each.
    if (!state.Tiff)
        state.Tiff = openTiff(state.Reserved.fileName(), "w", Error);
    if (!state.Tiff)
        return false;
    lastTiffError.clear();
    if (!writePage(state.Tiff.get(), Page, state.Format, tiffCompression(state.Format), state.BitsPerPixel,
                   XResolution, YResolution) ||
        !TIFFWriteDirectory(state.Tiff.get())) {
        Error = tiffFailure(QStringLiteral("Page %1 could not be written.").arg(state.Pages + 1));
        return false;
    }
    ++state.Pages;
    return true;
}

bool TPageFileWriter::Commit(QString& Error)
{
    TState& state = *State;
    if (state.Pages == 0) {
        Error = QStringLiteral("No page was written.");
        return false;
    }
    // Closing lets libtiff write out its last data, so it must come before the sync and the
    // rename. For a JPEG file there is nothing open here.
    state.Tiff.reset();
    // Closing a QTemporaryFile does not delete it, and its name stays known for the rename.
    state.Reserved.close();
    return replaceWithTemporary(state.Reserved, state.Path, Error);
}

}  // namespace viewer
