/*
 * Saves small generated images through SaveIconToFile and checks the resulting .ico bytes, from
 * the depth chosen for the colours down to single palette entries and mask bits. Pixel functions
 * feed MakeImage, the fixture's save() writes the image and reads the file back, and U16 and U32
 * pick little-endian fields out of the bytes. One test reads the icons with Qt's own reader
 * instead, so the format is not judged by this code's arithmetic alone. The last two tests cover
 * refused and failed saves, which must leave neither a new file nor a damaged old one.
 */
#include "IconsToFile.h"

#include "FileSizeLimit.h"
#include "StavlinTest.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>


namespace {

using PixelAt = std::function<QRgb(int x, int y)>;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kClear = 0x00000000;

// ARGB32 is not premultiplied, so setPixel keeps each colour and alpha exactly as pixelAt gave
// them, even where the alpha is low.
QImage MakeImage(int width, int height, const PixelAt& pixelAt)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, pixelAt(x, y));
    return image;
}

// Colours that are neither black, white, standard nor system colours: the blue of 3 sees to it.
QRgb OwnColour(int n)
{
    // Red runs through 250 values before green steps on, so different n give different colours:
    // 249 gives (250, 2, 3) and 250 gives (1, 3, 3).
    return qRgb(1 + n % 250, 2 + n / 250, 3);
}

// The order matters: a colour's position here is its palette index in the 4-bit icons, such as 9
// for 0xFFFF0000.
const QRgb kStandardColours[] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

// Numbers the pixels row by row and wraps at colours: with width 33 and 16 colours, pixel (0, 1)
// is number 33 and takes colour 1. The image needs at least that many pixels for every colour to
// occur. The lambda captures by value, so it holds its own copy of colour and may outlive the
// argument.
PixelAt Cycle(int colours, int width, const std::function<QRgb(int)>& colour)
{
    return [=](int x, int y) { return colour((y * width + x) % colours); };
}

// Reads straight from the byte array, aligned or not, without a range check; the caller must know
// that offset + 2 bytes exist.
quint16 U16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 U32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

class IconsToFileTest : public StavlinTest {
protected:
    QString iconPath() const { return filePath(QStringLiteral("icon.ico")); }

    // On success SaveIconToFile returns the number of bytes written, which must match the real
    // file. A mismatch is only an EXPECT, so the bytes still come back for the test to examine.
    QByteArray save(const QImage& image)
    {
        const int written = SaveIconToFile(iconPath(), image);
        const QByteArray bytes = readFile(iconPath());
        EXPECT_EQ(written, bytes.size());
        return bytes;
    }

    // Hidden files are listed too, so a temporary file left under a dot name would also show up.
    QStringList filesLeft() const { return files().entryList(QDir::Files | QDir::Hidden); }
};

struct DepthCase {
    const char* name;
    int width;
    int height;
    PixelAt pixelAt;
    int bits;
    int fileSize;  // 22 + header with palette + colour rows + mask rows
};

// Each size adds 22 bytes of directory and entry, a 40-byte header, 4 bytes per palette entry, and
// rows padded to 4 bytes. For 16x16 at 4 bits that is 22 + (40 + 64) + 16 * 8 + 16 * 4 = 318. The
// cases also fix where the depth changes: 237 own colours still fit 8 bits and 238 need 24. Fully
// transparent pixels leave the depth at 4, while a single half-transparent one among whites forces
// 32.
const DepthCase kDepthCases[] = {
    {"black and white", 16, 16, [](int x, int y) { return (x + y) % 2 ? kWhite : 0xFF000000; }, 1, 22 + 48 + 64 + 64},
    {"standard colours", 16, 16, Cycle(16, 16, [](int n) { return kStandardColours[n]; }), 4, 318},
    {"standard colours, transparent corner", 16, 16,
     [](int x, int y) { return x < 4 && y < 4 ? kClear : kStandardColours[(x + y) % 16]; }, 4, 318},
    {"odd width padded", 33, 3, Cycle(16, 33, [](int n) { return kStandardColours[n]; }), 4, 22 + 104 + 3 * 20 + 3 * 8},
    {"a system colour", 16, 16, [](int x, int) { return x ? kWhite : 0xFFC0DCC0; }, 8, 22 + 1064 + 256 + 64},
    {"200 own colours", 16, 16, Cycle(200, 16, OwnColour), 8, 22 + 1064 + 256 + 64},
    {"237 own colours", 16, 16, Cycle(237, 16, OwnColour), 8, 22 + 1064 + 256 + 64},
    {"238 own colours", 16, 16, Cycle(238, 16, OwnColour), 24, 22 + 40 + 16 * 48 + 64},
    {"300 own colours", 32, 32, Cycle(300, 32, OwnColour), 24, 22 + 40 + 32 * 96 + 128},
    {"partial alpha", 32, 32, [](int x, int y) { return x == 31 && y == 0 ? 0x80FF0000 : kWhite; }, 32,
     22 + 40 + 32 * 128 + 128},
};

TEST_F(IconsToFileTest, DepthFollowsTheColoursAndTheHeadersDescribeIt)
{
    for (const DepthCase& c : kDepthCases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = save(MakeImage(c.width, c.height, c.pixelAt));
        // Fatal on purpose: the reads below use fixed offsets and rely on the file having its full
        // length.
        ASSERT_EQ(bytes.size(), c.fileSize);
        // Depths up to 8 bits carry a full palette of 2^bits entries, however few colours are
        // used; 24 and 32 bits carry none.
        const int paletteSize = c.bits <= 8 ? 1 << c.bits : 0;
        // Rounds a row up to whole 32-bit words: 33 pixels at 4 bits are 132 bits, so (132 + 31) /
        // 32 = 5 words or 20 bytes.
        const int rowBytes = (c.width * c.bits + 31) / 32 * 4;
        // Directory and its one entry, with the depth over the colour count and reserved bytes.
        EXPECT_EQ(U16(bytes, 0), 0);
        EXPECT_EQ(U16(bytes, 2), 1);
        EXPECT_EQ(U16(bytes, 4), 1);
        EXPECT_EQ(quint8(bytes[6]), c.width);
        EXPECT_EQ(quint8(bytes[7]), c.height);
        EXPECT_EQ(U16(bytes, 8), c.bits);
        EXPECT_EQ(U16(bytes, 10), 0);
        EXPECT_EQ(U16(bytes, 12), 0);
        // Everything after the 22 bytes of directory and entry belongs to the image, which
        // therefore also starts at offset 22.
        EXPECT_EQ(U32(bytes, 14), quint32(c.fileSize - 22));
        EXPECT_EQ(U32(bytes, 18), 22u);
        // Bitmap header: the height covers colour and mask; the image size only the colour rows.
        EXPECT_EQ(U32(bytes, 22), 40u);
        EXPECT_EQ(U32(bytes, 26), quint32(c.width));
        EXPECT_EQ(U32(bytes, 30), quint32(2 * c.height));
        EXPECT_EQ(U16(bytes, 34), 1);
        EXPECT_EQ(U16(bytes, 36), c.bits);
        EXPECT_EQ(U32(bytes, 38), 0u);
        EXPECT_EQ(U32(bytes, 42), quint32(rowBytes * c.height));
        EXPECT_EQ(U32(bytes, 54), quint32(paletteSize));
        EXPECT_EQ(U32(bytes, 58), quint32(paletteSize));
    }
}

TEST_F(IconsToFileTest, StandardColourIconIsWrittenByteForByte)
{
    const QImage image = MakeImage(16, 16, [](int x, int y) {
        if (x == 0 && y == 0)
            return 0xFFFF0000;  // red, palette index 9
        if (x == 1 && y == 0)
            return kClear;
        if (x == 15 && y == 15)
            return 0xFF800000;  // maroon, palette index 1
        return kWhite;
    });

    // fromHex skips the spaces. The numbers are little-endian: 28010000 is 296, the 318 bytes less
    // 22, and the height 20000000 is 32, twice the icon's. Palette entries are stored blue, green,
    // red, zero, so 0000ff00 is red.
    QByteArray expected = QByteArray::fromHex(
        "0000 0100 0100"
        "10 10 0400 0000 0000 28010000 16000000"
        "28000000 10000000 20000000 0100 0400 00000000 80000000 00000000 00000000 10000000 10000000"
        "00000000 00008000 00800000 00808000 80000000 80008000 80800000 c0c0c000"
        "80808000 0000ff00 00ff0000 00ffff00 ff000000 ff00ff00 ffff0000 ffffff00");
    // Two pixels share a byte, the left one in the high half, so 0xFF is two whites of index 15. A
    // row of 16 pixels takes 8 bytes.
    QByteArray colourRows(16 * 8, char(0xFF));
    colourRows[7] = char(0xF1);  // bottom row first: its last pixel is maroon
    colourRows[15 * 8] = char(0x90);  // top row: red, then the transparent pixel as black
    QByteArray maskRows(16 * 4, '\0');
    // Mask bits run from the highest down, so 0x40 is x = 1. Each row has 2 bytes of bits and 2 of
    // padding, and the top row is again the last.
    maskRows[15 * 4] = char(0x40);
    expected += colourRows + maskRows;

    EXPECT_EQ(save(image).toHex(' '), expected.toHex(' '));
}

TEST_F(IconsToFileTest, MaskMarksFullyTransparentPixelsInPaddedRows)
{
    // One clear pixel per row, each in another mask byte: x = 0 is the top bit of byte 0, x = 8 of
    // byte 1 and x = 32 of byte 4. The last needs a second 32-bit word, so 33 pixels take 8 bytes
    // a row.
    const auto transparentAt = [](int x, int y) { return (x == 0 && y == 0) || (x == 8 && y == 1) || (x == 32 && y == 2); };
    const PixelAt opaque[] = {
        [](int, int) { return kWhite; },  // 1 bit
        [](int x, int) { return 0x40FF0000 | QRgb(x); },  // 32 bits: partly transparent elsewhere
    };
    for (const PixelAt& pixelAt : opaque) {
        const QByteArray bytes = save(MakeImage(33, 3, [&](int x, int y) { return transparentAt(x, y) ? kClear : pixelAt(x, y); }));
        // The mask is the last part of the file, so it can be cut from the end whatever the depth
        // before it.
        const QByteArray mask = bytes.right(3 * 8);
        EXPECT_EQ(mask.toHex(' '), QByteArray::fromHex("00000000 80000000"  // bottom row: x = 32
                                                       "00800000 00000000"  // x = 8
                                                       "80000000 00000000")  // top row: x = 0
                                       .toHex(' '));
    }
}

// Entries 0 to 9 and 246 to 255 hold system colours, and own colours fill up from 10 in the order
// the stored rows meet them. As the bottom row is stored first, the colour at y = 15 gets entry 10
// and the one at y = 0 gets 11.
TEST_F(IconsToFileTest, EightBitPaletteTakesOwnColoursInStoredOrderBetweenTheSystemColours)
{
    const QRgb first = OwnColour(0);
    const QRgb second = OwnColour(1);
    const QImage image = MakeImage(16, 16, [&](int x, int y) {
        if (y == 15 && x == 0)
            return first;  // the bottom row is stored, and met, first
        if (y == 15 && x == 1)
            return 0xFFC0DCC0;  // a system colour takes no own entry
        if (y == 0 && x == 0)
            return second;
        return kWhite;
    });
    const QByteArray bytes = save(image);
    ASSERT_EQ(U16(bytes, 36), 8);
    // The palette starts at 22 + 40 = 62. An entry stored blue, green, red, zero reads back as
    // 0x00RRGGBB, hence the alpha masked off the expected colours below.
    const auto entry = [&](int index) { return U32(bytes, 62 + 4 * index); };
    EXPECT_EQ(entry(0), 0x000000u);
    EXPECT_EQ(entry(8), 0xC0DCC0u);
    EXPECT_EQ(entry(9), 0xA6CAF0u);
    EXPECT_EQ(entry(10), first & 0xFFFFFF);
    EXPECT_EQ(entry(11), second & 0xFFFFFF);
    EXPECT_EQ(entry(246), 0xFFFBF0u);
    EXPECT_EQ(entry(255), 0xFFFFFFu);

    // 1064 is the 40-byte header plus 256 entries of 4 bytes. Rows are 16 bytes without padding,
    // so the top row starts 15 * 16 further on.
    const int rows = 22 + 1064;
    EXPECT_EQ(quint8(bytes[rows]), 10);
    EXPECT_EQ(quint8(bytes[rows + 1]), 8);
    EXPECT_EQ(quint8(bytes[rows + 15 * 16]), 11);
    // Looks white up through its index, so the test does not depend on which entry the writer
    // picked for it.
    EXPECT_EQ(entry(quint8(bytes[rows + 2])), 0xFFFFFFu);
}

TEST_F(IconsToFileTest, QtsIcoReaderReadsTheSamePixelsBack)
{
    // The 4-bit case is 33 wide so that padded rows are read back too. In the 32-bit case the
    // alpha takes all 256 values, from 0 at (0, 0) to 255 at (7, 31).
    const struct {
        const char* name;
        int width;
        int height;
        PixelAt pixelAt;
    } cases[] = {
        {"1 bit", 16, 16, [](int x, int y) { return x == y ? kClear : (x + y) % 3 ? kWhite : 0xFF000000; }},
        {"4 bits", 33, 7, [](int x, int y) { return x == y ? kClear : kStandardColours[(x * y) % 16]; }},
        {"8 bits", 16, 16, [](int x, int y) { return x == y ? kClear : OwnColour((x + 3 * y) % 40); }},
        // Qt reads 24 bits as 32 without the mask, so only an opaque image comes back the same.
        {"24 bits", 32, 32, [](int x, int y) { return OwnColour(y * 32 + x); }},
        {"32 bits", 32, 32, [](int x, int y) { return qRgba(x * 8, y * 8, 77, (x * 32 + y) % 256); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage written = MakeImage(c.width, c.height, c.pixelAt);
        ASSERT_GT(SaveIconToFile(iconPath(), written), 0);
        QImageReader reader(iconPath(), "ico");
        const QImage read = reader.read();
        // A failed read gives a null image of size 0x0, so it stops here with the reader's
        // message, before any pixel is compared.
        ASSERT_EQ(read.size(), written.size()) << qPrintable(reader.errorString());
        // Compared premultiplied, as Qt keeps them: a transparent pixel's colour is not kept below
        // 32 bits, and that is all premultiplying drops.
        const QImage got = read.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = written.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
    }
}

TEST_F(IconsToFileTest, RefusedIconsWriteNothing)
{
    const QImage icon = MakeImage(16, 16, [](int, int) { return kWhite; });
    EXPECT_EQ(SaveIconToFile(QStringLiteral("a.i"), icon), kIconFileNameTooShort);
    // This name is relative to the working directory, which filesLeft() does not list, so it is
    // checked by itself.
    EXPECT_FALSE(QFile::exists(QStringLiteral("a.i")));
    EXPECT_EQ(SaveIconToFile(iconPath(), QImage()), kIconFileNoImage);
    // The folder does not exist, and saving must report that instead of creating it.
    EXPECT_EQ(SaveIconToFile(filePath(QStringLiteral("missing/icon.ico")), icon), kIconFileCannotCreate);
    EXPECT_TRUE(filesLeft().isEmpty()) << qPrintable(filesLeft().join(u' '));
}

TEST_F(IconsToFileTest, FailedWriteLeavesNoPartialFileAndKeepsTheOldOne)
{
    // 1024 different colours make this a 24-bit icon of 22 + 40 + 32 * 96 + 128 = 3262 bytes, well
    // over the 1024 allowed below, so the write breaks off midway.
    const QImage large = MakeImage(32, 32, [](int x, int y) { return OwnColour(y * 32 + x); });
    {
        // The inner braces end the limit's lifetime before the folder is examined and the old icon
        // written.
        const FileSizeLimit limit(1024);
        EXPECT_EQ(SaveIconToFile(iconPath(), large), kIconFileWriteFailed);
    }
    EXPECT_TRUE(filesLeft().isEmpty()) << qPrintable(filesLeft().join(u' '));

    writeFile(QStringLiteral("icon.ico"), "old icon");
    {
        const FileSizeLimit limit(1024);
        EXPECT_EQ(SaveIconToFile(iconPath(), large), kIconFileWriteFailed);
    }
    // The old content must survive a failed overwrite, so the target may not be truncated before
    // the new icon is complete.
    EXPECT_EQ(readFile(iconPath()), "old icon");
    EXPECT_EQ(filesLeft(), QStringList{QStringLiteral("icon.ico")});
}

}  // namespace
