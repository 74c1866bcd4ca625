#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

// The most memory one picture may take once decoded, a viewer's page and a toolbar picture alike:
// 256 MB, the bound Qt's own image reader keeps by default (QImageReader::allocationLimit), so
// pictures read through libtiff and through Qt stop at the same size. A file's header says the
// size before any of its memory is taken, and a few bytes of a file can claim gigabytes.
inline constexpr qint64 kMaxDecodedImageBytes = qint64(256) << 20;

// The bytes a picture of that size takes at that depth, rows padded to 32 bits as a QImage pads
// them; whether they stay within kMaxDecodedImageBytes.
bool DecodedImageFits(qint64 Width, qint64 Height, int BitsPerPixel);

// The megabytes a picture of that size takes at that depth, for a message.
qint64 DecodedImageMegabytes(qint64 Width, qint64 Height, int BitsPerPixel);

// Reads a picture through Qt's reader when it fits at 32 bits a pixel (the depth a picture is
// drawn and resampled at); a null picture with the reason in Error otherwise.
QImage ReadBoundedImage(const QString& Path, QString& Error);
