#pragma once

#include <QImage>
#include <QString>

// Writes an image as a one-image .ico file (used to put the application's own icon beside an
// export). The depth is the smallest that holds the image's colours: 1 bit for black and white,
// 4 bits for the standard sixteen colours, 8 bits for fewer than 238 others, 24 bits above that
// and 32 bits when a pixel is partly transparent. Fully transparent pixels go into the 1-bit
// mask and are black in the colour image, so a 1- to 24-bit file shows them as transparent too.
//
// The directory entry is not the usual one: its colour-count and reserved bytes hold the depth
// as a 16-bit number and its planes and bit count are 0; readers take the depth from the bitmap
// header, whose height is doubled to cover the mask.

// Error results of SaveIconToFile; a result of 0 or more is the number of bytes written.
inline constexpr int kIconFileNameTooShort = -1;  // 3 characters or fewer; nothing is done
inline constexpr int kIconFileNoImage = -2;
inline constexpr int kIconFileNoParts = -4;  // the image could not be converted for writing
inline constexpr int kIconFileCannotCreate = -6;
inline constexpr int kIconFileWriteFailed = -7;  // no partial file is left behind

// Writes Icon into FileName, replacing an existing file only once the new one is whole (it is
// written to a temporary file beside it first). Failures are logged under "stavlin.iconfile".
int SaveIconToFile(const QString& FileName, const QImage& Icon);
