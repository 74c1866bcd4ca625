/*
 * Checks how a page is shrunk for the screen and how the control lays it out and paints it. 1-bit
 * pages go through ReduceForScreen, or band by band through ReduceRowsForScreen, and the result is
 * compared with greys worked out by hand or with countedReduction, a slow reference that visits
 * the source pixels one by one. The parameterised cases compare whole images for equality, so
 * reference and reduction must round in the same way. The last tests cover the BestFit layout, a
 * colour page and an enlargement.
 */
#include "ImageControl.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using viewer::ReduceForScreen;
using viewer::ReduceRowsForScreen;

// A 1-bit page of 80 x 40, white with its first 25 columns set (black on a MinIsWhite page).
QImage quarterSet()
{
    QImage page(80, 40, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // A new QImage has uninitialised pixels, so the page is cleared before its columns are set.
    page.fill(0);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < 25; ++x)
            page.setPixel(x, y, 1);
    return page;
}

TEST(ImageControlTest, AReducedBilevelPageAveragesEachTargetPixelsShare)
{
    // Each target pixel covers 10 x 10 source pixels. Target column 2 takes source columns 20 to
    // 29, of which 20 to 24 are set: 50 of 100, a share of 127 in 255, which leaves grey 128.
    const QImage reduced = ReduceForScreen(quarterSet(), QRect(0, 0, 80, 40), QSize(8, 4));
    ASSERT_EQ(reduced.size(), QSize(8, 4));
    EXPECT_EQ(qGray(reduced.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(reduced.pixel(1, 3)), 0);
    EXPECT_NEAR(qGray(reduced.pixel(2, 0)), 128, 1) << "half of its pixels set";
    EXPECT_EQ(qGray(reduced.pixel(3, 0)), 255);
    EXPECT_EQ(qGray(reduced.pixel(7, 3)), 255);
}

TEST(ImageControlTest, BandsOfRowsMakeTheSameImageAsTheWhole)
{
    const QImage page = quarterSet();
    const QRect source(3, 5, 70, 33);
    const QSize size(23, 11);
    QImage bands(size, QImage::Format_RGB32);
    // The end row is exclusive, so the two calls cover target rows 4 to 10 and 0 to 3. Drawing the
    // lower band first shows that no band relies on the one above it.
    ReduceRowsForScreen(page, source, bands, 4, 11);
    ReduceRowsForScreen(page, source, bands, 0, 4);
    EXPECT_EQ(bands, ReduceForScreen(page, source, size));
}

// Every target pixel's share of set source pixels, counted pixel by pixel.
QImage countedReduction(const QImage& page, const QRect& source, const QSize& size)
{
    QImage reduced(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Rows are split by rounding the source boundary down: 257 rows onto 85 give target row 0
        // the source rows 0 to 2. The product is taken in 64 bits so that it cannot overflow.
        const int top = source.top() + int(qint64(y) * source.height() / size.height());
        const int bottom = source.top() + int(qint64(y + 1) * source.height() / size.height());
        for (int x = 0; x < size.width(); ++x) {
            int set = 0;
            int area = 0;
            for (int px = source.left(); px <= source.right(); ++px) {
                // Columns are split the other way, each source column choosing its target: with
                // 301 onto 100, columns 0 to 3 go to target 0 and column 4 to target 1.
                if (std::min(size.width() - 1, int(qint64(px - source.left()) * size.width() / source.width())) != x)
                    continue;
                ++area;
                for (int py = top; py < bottom; ++py)
                    set += page.pixelIndex(px, py);
            }
            // The division truncates: 8 set pixels of 12 give 170, hence grey 85. The inner limits
            // of 1 avoid a division by zero where a target pixel has no source pixels.
            const int share = std::min(255, set * 255 / std::max(1, area * std::max(1, bottom - top)));
            reduced.setPixel(x, y, qRgb(255 - share, 255 - share, 255 - share));
        }
    }
    return reduced;
}

struct ReductionCase {
    const char* name;
    QRect source;
    QSize size;
};

// GoogleTest finds this overload through the namespace of its argument and prints the name instead
// of the raw bytes of the case.
void PrintTo(const ReductionCase& c, std::ostream* os)
{
    *os << c.name;
}

class BilevelReductionTest : public ::testing::TestWithParam<ReductionCase> {};

// Many rows per target row go past what one word's lanes can hold; a source rectangle off the
// byte grid leaves out the neighbouring pixels of its first and last bytes.
const ReductionCase kReductions[] = {
    {"AThird", {0, 0, 301, 257}, {100, 85}},
    {"OffTheByteGrid", {5, 3, 283, 240}, {50, 41}},
    {"ManyRowsPerTargetRow", {0, 0, 301, 257}, {7, 3}},
    {"OneColumn", {3, 0, 290, 257}, {1, 2}},
};

TEST_P(BilevelReductionTest, CountsEverySetPixelOfTheRectangle)
{
    QImage page(301, 257, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // The fixed seed gives the same page on every run, with about two thirds of its pixels set.
    std::mt19937 random(7);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, random() % 3 != 0 ? 1 : 0);
    const ReductionCase& c = GetParam();
    EXPECT_EQ(ReduceForScreen(page, c.source, c.size), countedReduction(page, c.source, c.size));
}

INSTANTIATE_TEST_SUITE_P(Cases, BilevelReductionTest, ::testing::ValuesIn(kReductions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageControlTest, APageFittedWholeIsPaintedWithBlackAroundIt)
{
    QImage page(400, 200, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    viewer::TImageControl control(nullptr);
    control.resize(100, 100);
    control.SetBitmap(page);
    control.SetMode(viewer::TPaintMode::BestFit);

    // grab() paints the control without it being shown. 400 x 200 fitted into 100 x 100 is scaled
    // by a quarter to 100 x 50, leaving 25 black rows above and below, so (0, 25) and (99, 74) are
    // the page's outermost corners.
    const QImage shown = control.grab().toImage();

    EXPECT_EQ(control.TargetRect(), QRectF(0, 25, 100, 50));
    EXPECT_EQ(shown.pixel(50, 10), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(0, 25), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(99, 74), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(50, 90), qRgb(0, 0, 0));
}

TEST(ImageControlTest, ColourPagesAndEnlargementsAreScaledWhole)
{
    QImage colour(40, 20, QImage::Format_RGB32);
    colour.fill(Qt::red);
    const QImage reduced = ReduceForScreen(colour, colour.rect(), QSize(10, 5));
    EXPECT_EQ(reduced.size(), QSize(10, 5));
    EXPECT_EQ(reduced.pixel(5, 2), qRgb(255, 0, 0));
    EXPECT_FALSE(viewer::IsReducedByRows(quarterSet(), QRect(0, 0, 80, 40), QSize(160, 80)));
}

}  // namespace
