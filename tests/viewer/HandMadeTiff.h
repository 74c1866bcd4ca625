#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstdint>

// TIFF files written byte by byte, for pages no library would write: a page that claims a size,
// a strip or a resolution its few bytes do not hold.
namespace handmade {

enum TiffType : std::uint16_t { Short = 3, Long = 4, Rational = 5 };

// One directory entry: a value of one SHORT or LONG, or one RATIONAL (numerator / denominator).
struct TiffEntry {
    std::uint16_t tag;
    TiffType type;
    std::uint32_t value;
    std::uint32_t denominator = 1;
};

// Little-endian, each page's directory in the order given (tags must rise), the bytes of every
// page's strip (`Strip`) right after the header: a page points at them with a StripOffsets of 8.
inline QByteArray Tiff(const QList<QList<TiffEntry>>& Pages, const QByteArray& Strip = QByteArray(512, '\0'))
{
    QByteArray file("II*\0\0\0\0\0", 8);
    file += Strip;
    const auto put16 = [&](std::uint16_t value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        file.append(bytes, 2);
    };
    const auto put32 = [&](std::uint32_t value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        file.append(bytes, 4);
    };
    qsizetype link = 4;  // where the offset of the next directory goes
    for (const QList<TiffEntry>& entries : Pages) {
        // The rationals go before the directory that points at them.
        QList<std::uint32_t> rationalAt;
        for (const TiffEntry& entry : entries) {
            if (entry.type == Rational) {
                rationalAt.append(std::uint32_t(file.size()));
                put32(entry.value);
                put32(entry.denominator);
            }
        }
        qToLittleEndian(std::uint32_t(file.size()), file.data() + link);
        put16(std::uint16_t(entries.size()));
        qsizetype rational = 0;
        for (const TiffEntry& entry : entries) {
            put16(entry.tag);
            put16(entry.type);
            put32(1);
            if (entry.type == Rational) {
                put32(rationalAt.at(rational++));
            } else if (entry.type == Long) {
                put32(entry.value);
            } else {
                put16(std::uint16_t(entry.value));
                put16(0);
            }
        }
        link = file.size();
        put32(0);
    }
    return file;
}

// A page of one strip at offset 8: width, height, bits per sample, compression, the strip's byte
// count and the resolution (dots per inch as numerator / denominator).
inline QList<TiffEntry> Page(std::uint32_t Width, std::uint32_t Height, std::uint16_t Bits = 1,
                             std::uint16_t Compression = 1, std::uint32_t StripBytes = 512,
                             std::uint32_t Dpi = 300, std::uint32_t DpiDenominator = 1)
{
    return {{256, Long, Width},
            {257, Long, Height},
            {258, Short, Bits},
            {259, Short, Compression},
            {262, Short, Bits == 1 ? 0U : 1U},
            {273, Long, 8},
            {278, Long, Height},
            {279, Long, StripBytes},
            {282, Rational, Dpi, DpiDenominator},
            {283, Rational, Dpi, DpiDenominator},
            {296, Short, 2}};
}

}  // namespace handmade
