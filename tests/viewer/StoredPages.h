/*
 * Reads a TIFF file into plain values, one entry per page in file order, so that tests can compare
 * tags and still-compressed strip data without decoding the image. A file that can't be opened
 * gives an empty list.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSize>
#include <QString>

#include <tiffio.h>

#include <memory>

// Every page of a TIFF file as libtiff reads it: its tags and its raw strips.
struct StoredPage {
    int compression = 0;
    int bitsPerPixel = 0;
    // Stays -1 when the page has no such tag, because 0 is a valid photometric value.
    int photometric = -1;
    QSize size;
    float xResolution = 0;
    float yResolution = 0;
    QList<QByteArray> strips;
};

inline QList<StoredPage> readStoredPages(const QString& path)
{
    struct TiffCloser {
        void operator()(TIFF* tiff) const { TIFFClose(tiff); }
    };
    QList<StoredPage> pages;
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff)
        return pages;
    do {
        StoredPage page;
        // TIFFGetField() writes through untyped variadic pointers, so these widths must match what
        // libtiff stores for each tag; the int fields can't be passed directly.
        uint16_t compression = 0, bits = 0, samples = 1, photometric = 0;
        uint32_t width = 0, height = 0;
        TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
        if (TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric))
            page.photometric = photometric;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &page.xResolution);
        TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &page.yResolution);
        page.compression = compression;
        // For example, 8 bits in 3 samples give 24.
        page.bitsPerPixel = bits * samples;
        page.size = QSize(int(width), int(height));
        for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tiff.get()); ++strip) {
            QByteArray bytes(TIFFRawStripSize(tiff.get(), strip), Qt::Uninitialized);
            TIFFReadRawStrip(tiff.get(), strip, bytes.data(), bytes.size());
            page.strips.append(bytes);
        }
        // Opening the file has already read the first directory, so the loop advances only after
        // storing a page.
        pages.append(page);
    } while (TIFFReadDirectory(tiff.get()));
    return pages;
}
