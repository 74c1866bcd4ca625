/*
 * Bounds a picture's decoded size by arithmetic on its dimensions, before its pixels are read.
 */
#include "DecodedImage.h"

#include <QImageReader>

namespace {

// The bytes of one row, or more than the bound when even one row would not fit.
qint64 rowBytes(qint64 Width, int BitsPerPixel)
{
    // Stopping here keeps the product below within 64 bits.
    if (Width > kMaxDecodedImageBytes)
        return kMaxDecodedImageBytes + 1;
    // Rounds up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, hence 3 words or 12 bytes.
    return (Width * BitsPerPixel + 31) / 32 * 4;
}

}  // namespace

bool DecodedImageFits(qint64 Width, qint64 Height, int BitsPerPixel)
{
    if (Width < 0 || Height < 0 || BitsPerPixel < 0)
        return false;
    const qint64 row = rowBytes(Width, BitsPerPixel);
    // Dividing the bound avoids an overflowing product, and testing for zero first protects the
    // division. At 32 bits, width 8192 gives 32768-byte rows, so 8192 rows still fit.
    return row == 0 || Height <= kMaxDecodedImageBytes / row;
}

qint64 DecodedImageMegabytes(qint64 Width, qint64 Height, int BitsPerPixel)
{
    return qint64(double(rowBytes(Width, BitsPerPixel)) * double(Height) / double(1 << 20) + 0.5);
}

QImage ReadBoundedImage(const QString& Path, QString& Error)
{
    QImageReader reader(Path);
    // An invalid size means the reader cannot tell it beforehand; this check is then skipped.
    if (const QSize size = reader.size(); size.isValid() && !DecodedImageFits(size.width(), size.height(), 32)) {
        Error = QStringLiteral("The picture \"%1\" is %2 x %3 pixels: %4 MB once read, more than the %5 MB a picture may take.")
                    .arg(Path)
                    .arg(size.width())
                    .arg(size.height())
                    .arg(DecodedImageMegabytes(size.width(), size.height(), 32))
                    .arg(kMaxDecodedImageBytes >> 20);
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        Error = QStringLiteral("The picture \"%1\" cannot be read: %2.").arg(Path, reader.errorString());
    return image;
}
