#pragma once

#include <QImage>
#include <QString>

// A document of pages as the image frame reads it: TIFF through libtiff (every page, each read on
// its own when shown), JPEG through Qt's reader as one page. A page comes as it is stored: 1-bit
// pages straight into a Format_Mono image, every other page as Format_RGB32.

namespace viewer {

// What a TIFF file without a resolution, or a JPEG without a density, is taken to have.
inline constexpr double kDefaultResolution = 96.0;

struct TPage {
    QImage Image;
    double XResolution = kDefaultResolution;  // dots per inch
    double YResolution = kDefaultResolution;
    int BitsPerPixel = 0;  // as stored: 1, 8, 24 ...
};

class TPageDocument {
public:
    // Opens the document (TIFF when IsTIFF, else JPEG); false with the reason in Error when it is
    // not one the frame can show.
    bool Open(const QString& Path, bool IsTIFF, QString& Error);

    int PageCount() const { return PageCount_; }
    // Of the first page.
    int BitsPerPixel() const { return BitsPerPixel_; }

    // The page (from 0); false with the reason in Error when it cannot be read.
    bool LoadPage(int Index, TPage& Page, QString& Error) const;

private:
    QString Path_;
    bool IsTIFF_ = false;
    int PageCount_ = 0;
    int BitsPerPixel_ = 0;
};

// Replaces page Index (from 0) of the TIFF file with Page, written uncompressed as 24-bit RGB at
// the given resolution; every other page keeps its compressed strips byte for byte. The new file
// is written beside the old one and renamed over it only when whole, so a failure leaves the
// document as it was.
bool ReplaceTiffPage(const QString& Path, int Index, const QImage& Page, double XResolution, double YResolution,
                     QString& Error);

}  // namespace viewer
