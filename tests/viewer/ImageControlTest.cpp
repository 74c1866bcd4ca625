#include "ImageControl.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using viewer::ReduceForScreen;
using viewer::ReduceRowsForScreen;

// A 1-bit page of 80 x 40, white with its first 25 columns set (black on a MinIsWhite page).
QImage quarterSet()
{
    QImage page(80, 40, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < 25; ++x)
            page.setPixel(x, y, 1);
    return page;
}

TEST(ImageControlTest, AReducedBilevelPageAveragesEachTargetPixelsShare)
{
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
    ReduceRowsForScreen(page, source, bands, 4, 11);
    ReduceRowsForScreen(page, source, bands, 0, 4);
    EXPECT_EQ(bands, ReduceForScreen(page, source, size));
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
