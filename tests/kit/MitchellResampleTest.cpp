#include "MitchellResample.h"

#include "HeapInUse.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

QImage filled(const QSize& Size, QRgb Colour)
{
    QImage image(Size, QImage::Format_ARGB32);
    image.fill(Colour);
    return image;
}

QList<int> redRow(const QImage& Image, int Y)
{
    QList<int> row;
    for (int x = 0; x < Image.width(); ++x)
        row << qRed(Image.pixel(x, Y));
    return row;
}

TEST(MitchellResampleTest, AFlatPictureStaysFlatWhetherShrunkOrGrown)
{
    const QRgb colour = qRgb(37, 100, 200);
    for (const QSize& size : {QSize(3, 2), QSize(24, 24), QSize(16, 40)}) {
        const QImage scaled = ResampleMitchell(filled(QSize(5, 7), colour), size);
        ASSERT_EQ(scaled.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(scaled.pixel(x, y), colour) << size.width() << "x" << size.height() << " at " << x << "," << y;
        }
    }
}

// Halving a row 0 0 0 0 255 255 255 255: the filter, widened to four source pixels, weighs the
// pixels at distances 0.25, 0.75, 1.25 and 1.75 with 0.782118, 0.256076, -0.023438 and
// -0.014757 (twice each, summing to 2). Target pixel 1 sees the 255s at 0.75, 1.25 and 1.75:
// 255 * 0.217882 / 2 = 27.8; pixel 2 sees them at 0.25 (twice), 0.75, 1.25 and 1.75 (twice, the
// edge repeated): 255 * 1.782118 / 2 = 227.2. The outer pixels overshoot and are clamped.
TEST(MitchellResampleTest, HalvingAStepGivesTheFiltersHandComputedValues)
{
    QImage step(8, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x)
            step.setPixel(x, y, x < 4 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    const QImage half = ResampleMitchell(step, QSize(4, 1));
    ASSERT_EQ(half.size(), QSize(4, 1));
    EXPECT_EQ(redRow(half, 0), (QList<int>{0, 28, 227, 255}));
    EXPECT_EQ(qAlpha(half.pixel(1, 0)), 255);
}

// A picture small enough to decode may be one column of millions of pixels (a saved search's
// button picture from a shared folder, say): shrunk to a button, it takes memory of the button's
// size, not of the column's length times the button's width.
TEST(MitchellResampleTest, AColumnMillionsOfPixelsTallShrinksToAButtonInLittleMemory)
{
    const QRgb colour = qRgb(37, 100, 200);
    const QImage column = filled(QSize(1, 2'686'977), colour);
    HeapPeak peak;
    const QImage button = ResampleMitchell(column, QSize(24, 24));
    EXPECT_LT(peak.growth(), qint64(64) << 20);
    ASSERT_EQ(button.size(), QSize(24, 24));
    for (const QPoint at : {QPoint(0, 0), QPoint(23, 0), QPoint(12, 12), QPoint(23, 23)})
        EXPECT_EQ(button.pixel(at), colour);
}

TEST(MitchellResampleTest, NothingToScaleGivesNoPicture)
{
    EXPECT_TRUE(ResampleMitchell(QImage(), QSize(24, 24)).isNull());
    EXPECT_TRUE(ResampleMitchell(filled(QSize(2, 2), qRgb(1, 2, 3)), QSize(0, 24)).isNull());
}

}  // namespace
