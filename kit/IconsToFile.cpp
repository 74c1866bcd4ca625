#include "IconsToFile.h"

#include "WholeFile.h"

#include <QDataStream>
#include <QIODevice>
#include <QHash>
#include <QList>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <limits>

Q_LOGGING_CATEGORY(lcIconFile, "stavlin.iconfile")

namespace {

constexpr int kDirectorySize = 6 + 16;
constexpr int kBitmapHeaderSize = 40;

// The colour analysis names the depth by a code; the header turns it into bits per pixel.
enum DepthCode { MonoCode = 0, StandardCode = 1, PaletteCode = 2, TrueColourCode = 3, AlphaCode = 4 };

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

// The work area of the colour analysis: the upper ten static system colours, then the 256-entry
// palette of an 8-bit image. Colours are 0x00RRGGBB, which in memory is a palette entry.
constexpr int kUpperStatics = 10;
constexpr int kPaletteEntries = 256;
constexpr int kStaticColours = 20;  // both tens, at the start of the work area
constexpr int kOwnColoursStart = 10;
constexpr int kOwnColoursRoom = 236;
constexpr int kOwnColoursForTrueColour = 238;
using PaletteWorkArea = std::array<QRgb, kUpperStatics + kPaletteEntries>;

constexpr std::array<QRgb, 10> kLowerStaticColours = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                                      0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
constexpr std::array<QRgb, 10> kUpperStaticColours = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                                      0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The palette of 4-bit images, in the order the system gives it.
constexpr std::array<QRgb, 16> kStandardPalette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr std::array<QRgb, 2> kMonoPalette = {kBlack, kWhite};

// Entries 10 to 245 before the image's own colours replace them: a 6x6x6 colour cube and a
// ramp of 20 greys between its levels, so that an image with few colours of its own still maps
// the rest of its pixels closely.
std::array<QRgb, kOwnColoursRoom> DefaultOwnColours()
{
    std::array<QRgb, kOwnColoursRoom> colours{};
    int next = 0;
    for (int red = 0; red < 6; ++red)
        for (int green = 0; green < 6; ++green)
            for (int blue = 0; blue < 6; ++blue)
                colours[next++] = qRgb(red * 51, green * 51, blue * 51) & kWhite;
    for (int grey = 1; grey <= 20; ++grey) {
        const int level = (grey * 255 + 10) / 21;
        colours[next++] = qRgb(level, level, level) & kWhite;
    }
    return colours;
}

PaletteWorkArea InitialWorkArea()
{
    PaletteWorkArea area{};
    const auto own = DefaultOwnColours();
    auto out = std::copy(kUpperStaticColours.begin(), kUpperStaticColours.end(), area.begin());
    out = std::copy(kLowerStaticColours.begin(), kLowerStaticColours.end(), out);
    out = std::copy(own.begin(), own.end(), out);
    std::copy(kUpperStaticColours.begin(), kUpperStaticColours.end(), out);
    return area;
}

bool IsPartlyTransparent(QRgb pixel)
{
    const int alpha = qAlpha(pixel);
    return alpha != 0 && alpha != 255;
}

// What the colour image holds below 32 bits: a transparent pixel is black there, so that the
// screen shows through where the mask lets it.
QRgb VisibleColour(QRgb pixel)
{
    return qAlpha(pixel) == 0 ? kBlack : pixel & kWhite;
}

bool IsStandardColour(QRgb colour)
{
    const int channels[] = {qRed(colour), qGreen(colour), qBlue(colour)};
    const auto eachOneOf = [&channels](int off, int on) {
        return std::all_of(std::begin(channels), std::end(channels),
                           [=](int channel) { return channel == off || channel == on; });
    };
    return eachOneOf(0, 255) || eachOneOf(0, 128) || colour == 0xC0C0C0;
}

// Rows are stored bottom-up.
const QRgb* StoredRow(const QImage& argb, int row)
{
    return reinterpret_cast<const QRgb*>(argb.constScanLine(argb.height() - 1 - row));
}

// Gives the depth code and, for 8 bits, leaves the image's own colours in the work area: the
// first 236 met (bottom-up, left to right) that are not system colours.
DepthCode ChooseIconColorDepth(const QImage& argb, PaletteWorkArea& workArea)
{
    DepthCode code = MonoCode;
    int collected = 0;
    for (int row = 0; row < argb.height(); ++row) {
        const QRgb* pixels = StoredRow(argb, row);
        for (int x = 0; x < argb.width(); ++x) {
            if (IsPartlyTransparent(pixels[x]))
                return AlphaCode;
            const QRgb colour = VisibleColour(pixels[x]);
            if (colour == kBlack || colour == kWhite)
                continue;
            code = std::max(code, StandardCode);
            if (IsStandardColour(colour))
                continue;
            code = PaletteCode;
            const auto known = workArea.begin() + kStaticColours + collected;
            if (std::find(workArea.begin(), known, colour) != known)
                continue;
            // A colour past the palette's room is not kept, so it counts again each time it is met.
            if (collected < kOwnColoursRoom)
                workArea[kUpperStatics + kOwnColoursStart + collected] = colour;
            if (++collected == kOwnColoursForTrueColour)
                return TrueColourCode;
        }
    }
    return code;
}

struct BitmapHeader {
    qint32 width = 0;
    qint32 height = 0;
    quint16 bitCount = 0;
    quint32 imageSize = 0;
    quint32 coloursUsed = 0;
};

int BitsPerPixel(DepthCode code)
{
    switch (code) {
    case MonoCode: return 1;
    case StandardCode: return 4;
    case PaletteCode: return 8;
    case AlphaCode: return 32;
    case TrueColourCode: break;
    }
    return 24;
}

int RowBytes(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

BitmapHeader FillIconBitmapHeader(int width, int height, DepthCode code)
{
    BitmapHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = quint16(BitsPerPixel(code));
    header.imageSize = quint32(RowBytes(width, header.bitCount) * height);
    header.coloursUsed = header.bitCount <= 8 ? 1u << header.bitCount : 0;
    return header;
}

struct IconPart {
    BitmapHeader header;
    QList<QRgb> palette;
    QByteArray bits;

    int HeaderSize() const { return kBitmapHeaderSize + 4 * int(palette.size()); }
};

int NearestIndex(const QList<QRgb>& palette, QRgb colour)
{
    const auto distance = [colour](QRgb entry) {
        const int red = qRed(entry) - qRed(colour);
        const int green = qGreen(entry) - qGreen(colour);
        const int blue = qBlue(entry) - qBlue(colour);
        return red * red + green * green + blue * blue;
    };
    int nearest = 0;
    int nearestDistance = std::numeric_limits<int>::max();
    for (int index = 0; index < palette.size() && nearestDistance > 0; ++index) {
        const int candidate = distance(palette[index]);
        if (candidate < nearestDistance) {
            nearest = index;
            nearestDistance = candidate;
        }
    }
    return nearest;
}

// Packs 1-, 4- or 8-bit values, leftmost pixel in the high bits, into padded bottom-up rows.
template <typename ValueOf>
QByteArray PackIndexedRows(const QImage& argb, int bits, ValueOf valueOf)
{
    const int stride = RowBytes(argb.width(), bits);
    QByteArray rows(qsizetype(stride) * argb.height(), '\0');
    for (int row = 0; row < argb.height(); ++row) {
        const QRgb* pixels = StoredRow(argb, row);
        auto* out = reinterpret_cast<uchar*>(rows.data()) + qsizetype(stride) * row;
        for (int x = 0; x < argb.width(); ++x) {
            const int bit = x * bits;
            out[bit / 8] |= uchar(valueOf(pixels[x]) << (8 - bits - bit % 8));
        }
    }
    return rows;
}

// 24 bits are blue, green, red; 32 bits add the alpha byte.
QByteArray PackDirectRows(const QImage& argb, int bits)
{
    const int stride = RowBytes(argb.width(), bits);
    QByteArray rows(qsizetype(stride) * argb.height(), '\0');
    for (int row = 0; row < argb.height(); ++row) {
        const QRgb* pixels = StoredRow(argb, row);
        auto* out = reinterpret_cast<uchar*>(rows.data()) + qsizetype(stride) * row;
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = bits == 32 ? pixels[x] : VisibleColour(pixels[x]);
            *out++ = uchar(qBlue(pixel));
            *out++ = uchar(qGreen(pixel));
            *out++ = uchar(qRed(pixel));
            if (bits == 32)
                *out++ = uchar(qAlpha(pixel));
        }
    }
    return rows;
}

QList<QRgb> PaletteFor(DepthCode code, const PaletteWorkArea& workArea)
{
    switch (code) {
    case MonoCode: return {kMonoPalette.begin(), kMonoPalette.end()};
    case StandardCode: return {kStandardPalette.begin(), kStandardPalette.end()};
    case PaletteCode: return {workArea.begin() + kUpperStatics, workArea.end()};
    case TrueColourCode:
    case AlphaCode: break;
    }
    return {};
}

IconPart BuildColorPart(const QImage& argb)
{
    PaletteWorkArea workArea = InitialWorkArea();
    const DepthCode code = ChooseIconColorDepth(argb, workArea);
    IconPart part;
    part.header = FillIconBitmapHeader(argb.width(), argb.height(), code);
    part.palette = PaletteFor(code, workArea);
    const int bits = part.header.bitCount;
    if (part.palette.isEmpty()) {
        part.bits = PackDirectRows(argb, bits);
        return part;
    }
    // Pixels repeat a lot in icons; each colour is looked up in the palette once.
    QHash<QRgb, int> indexOf;
    part.bits = PackIndexedRows(argb, bits, [&](QRgb pixel) {
        const QRgb colour = VisibleColour(pixel);
        const auto known = indexOf.constFind(colour);
        return known != indexOf.cend() ? *known : *indexOf.insert(colour, NearestIndex(part.palette, colour));
    });
    return part;
}

// A set bit lets the screen show through.
QByteArray BuildMaskPart(const QImage& argb)
{
    return PackIndexedRows(argb, 1, [](QRgb pixel) { return qAlpha(pixel) == 0 ? 1 : 0; });
}

QByteArray IconFileBytes(const IconPart& colour, const QByteArray& mask)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const BitmapHeader& header = colour.header;
    out << quint16(0) << quint16(1) << quint16(1);
    out << quint8(header.width & 0xFF) << quint8(header.height & 0xFF) << quint16(header.bitCount) << quint16(0)
        << quint16(0) << quint32(colour.HeaderSize() + colour.bits.size() + mask.size()) << quint32(kDirectorySize);
    out << quint32(kBitmapHeaderSize) << header.width << qint32(header.height * 2) << quint16(1) << header.bitCount
        << quint32(0) << header.imageSize << qint32(0) << qint32(0) << header.coloursUsed << header.coloursUsed;
    for (const QRgb entry : colour.palette)
        out << quint32(entry & kWhite);
    bytes += colour.bits;
    bytes += mask;
    return bytes;
}

int WriteIconFile(const QString& fileName, const QByteArray& bytes)
{
    if (const auto failure = platform::writeWholeFile(fileName, bytes)) {
        qCWarning(lcIconFile) << "Cannot write" << fileName << ":" << failure->reason;
        return failure->stage == platform::WholeFileFailure::Stage::Create ? kIconFileCannotCreate
                                                                           : kIconFileWriteFailed;
    }
    return int(bytes.size());
}

}  // namespace

int SaveIconToFile(const QString& FileName, const QImage& Icon)
{
    if (FileName.size() <= 3)
        return kIconFileNameTooShort;
    if (Icon.isNull())
        return kIconFileNoImage;
    const QImage argb = Icon.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) {
        qCWarning(lcIconFile) << "Cannot convert a" << Icon.size() << "image for" << FileName;
        return kIconFileNoParts;
    }
    return WriteIconFile(FileName, IconFileBytes(BuildColorPart(argb), BuildMaskPart(argb)));
}
