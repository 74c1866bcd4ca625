#pragma once

#include "ViewerNumbers.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <memory>

// A document of pages as the image frame reads it: TIFF through libtiff (every page, each read on
// its own when shown, from the file opened once and kept open across page turns), JPEG through
// Qt's reader as one page. A page comes as it is stored: 1-bit pages straight into a Format_Mono
// image, every other page as Format_RGB32.

namespace viewer {

// What a TIFF file without a resolution, or a JPEG without a density, is taken to have.
inline constexpr double kDefaultResolution = 96.0;

// The most pixels a page may have: 256 megapixels (16384 x 16384), and once read it takes at most
// the kit's kMaxDecodedImageBytes (256 MB): a colour page, four bytes a pixel, stops at 64
// megapixels (8192 x 8192), a 1-bit page at the pixels. Both are read from the file (the TIFF tags,
// the JPEG header) before any of the page's memory is taken, so a small file cannot claim
// gigabytes; each copy the frame shows (turned, resampled) is bounded again.
inline constexpr qint64 kPagePixelLimit = qint64(256) << 20;

struct TPage {
    QImage Image;
    double XResolution = kDefaultResolution;  // dots per inch
    double YResolution = kDefaultResolution;
    int BitsPerPixel = 0;  // as stored: 1, 8, 24 ...
};

class TPageDocument {
public:
    TPageDocument();
    ~TPageDocument();
    TPageDocument(const TPageDocument&) = delete;
    TPageDocument& operator=(const TPageDocument&) = delete;

    // Opens the document (TIFF when IsTIFF, else JPEG); false with the reason in Error when it is
    // not one the frame can show.
    bool Open(const QString& Path, bool IsTIFF, QString& Error);

    int PageCount() const { return PageCount_; }
    // Of the first page.
    int BitsPerPixel() const { return BitsPerPixel_; }

    // The page (from 0); false with the reason in Error when it cannot be read. A TIFF page is
    // read from the file kept open, unless the path has come to name another file since (a page
    // written back, the document saved over itself): that one is opened in its place.
    bool LoadPage(int Index, TPage& Page, QString& Error);

private:
    struct TOpenTiff;
    // Opens the file the path names now, with its stamp, in place of the one kept open.
    bool OpenTiff(QString& Error);
    // The TIFF file the path named when it was opened; null while none is open.
    std::unique_ptr<TOpenTiff> Tiff_;
    QString Path_;
    bool IsTIFF_ = false;
    int PageCount_ = 0;
    int BitsPerPixel_ = 0;
};

// The formats a page is saved in, numbered as the save options have always named them.
enum class TSaveFormat : int {
    TiffNone = 3,  // TIFF, uncompressed
    TiffRle = 87,  // TIFF, run-length encoded (PackBits, valid at every depth)
    TiffG4 = 29,   // TIFF, CCITT group 4; always 1 bit per pixel
    Jpeg = 10,     // JPEG/JFIF, one page
};

// The quality factor of a JPEG save (2 the best quality, 255 the smallest file) as the percentage
// of Qt's JPEG writer: 2 gives 100, 255 gives 1, in even steps between.
int JpegQuality(int QualityFactor);

// Writes pages into a new file: the first page starts it, each later one is appended (TIFF only:
// a JPEG file holds one page). The pages go to a temporary file beside the target, which takes
// the target's place only at Commit, whole; until then, and after any failure, the target is as it
// was. So the pages may come from the target itself.
//
// Depths: 1 bit (black and white, threshold at mid grey), 4 and 8 bits (a palette: greys for a
// grey page, else the 16 standard colours or up to 256 of the page's own), 24 bits (RGB). JPEG
// takes 8 (grey) or 24.
class TPageFileWriter {
public:
    TPageFileWriter(const QString& Path, TSaveFormat Format, int BitsPerPixel, int QualityFactor);
    ~TPageFileWriter();
    TPageFileWriter(const TPageFileWriter&) = delete;
    TPageFileWriter& operator=(const TPageFileWriter&) = delete;

    bool AddPage(const QImage& Page, double XResolution, double YResolution, QString& Error);
    bool Commit(QString& Error);

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// Replaces page Index (from 0) of the TIFF file with Page, written uncompressed as 24-bit RGB at
// the given resolution; every other page keeps its compressed strips byte for byte. The new file
// is written beside the old one and renamed over it only when whole, so a failure leaves the
// document as it was.
bool ReplaceTiffPage(const QString& Path, int Index, const QImage& Page, double XResolution, double YResolution,
                     QString& Error);

}  // namespace viewer
