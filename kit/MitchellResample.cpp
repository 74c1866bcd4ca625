#include "MitchellResample.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kSupport = 2.0;

// The cubic of Mitchell and Netravali with B = C = 1/3.
double mitchell(double X)
{
    constexpr double B = 1.0 / 3.0;
    constexpr double C = 1.0 / 3.0;
    X = std::abs(X);
    if (X < 1.0)
        return ((12 - 9 * B - 6 * C) * X * X * X + (-18 + 12 * B + 6 * C) * X * X + (6 - 2 * B)) / 6;
    if (X < 2.0)
        return ((-B - 6 * C) * X * X * X + (6 * B + 30 * C) * X * X + (-12 * B - 48 * C) * X + (8 * B + 24 * C)) / 6;
    return 0.0;
}

struct TTap {
    int Index;
    double Weight;
};

// For each target position the source positions it reads and their weights, which sum to 1 so a
// flat area stays flat.
QList<QList<TTap>> contributions(int SourceLength, int TargetLength)
{
    const double scale = double(TargetLength) / SourceLength;
    const double widen = scale < 1.0 ? 1.0 / scale : 1.0;
    const double support = kSupport * widen;
    QList<QList<TTap>> taps(TargetLength);
    for (int target = 0; target < TargetLength; ++target) {
        const double center = (target + 0.5) / scale - 0.5;
        double sum = 0.0;
        for (int source = int(std::floor(center - support)); source <= int(std::ceil(center + support)); ++source) {
            const double weight = mitchell((source - center) / widen);
            if (weight == 0.0)
                continue;
            taps[target].append({std::clamp(source, 0, SourceLength - 1), weight});
            sum += weight;
        }
        for (TTap& tap : taps[target])
            tap.Weight /= sum;
    }
    return taps;
}

// How many times the target a source may be, in either direction, when the filter starts. A
// larger one is first brought down to that by Qt's area-averaging scale: the filter's taps and its
// buffer between the two directions grow with the source's length, and a picture small enough to
// decode may still be one column of millions of pixels, which would take gigabytes.
constexpr qint64 kMostReduction = 8;

QImage withinReduction(const QImage& Source, const QSize& Size)
{
    const QSize most(int(std::min<qint64>(Source.width(), kMostReduction * Size.width())),
                     int(std::min<qint64>(Source.height(), kMostReduction * Size.height())));
    if (most == Source.size())
        return Source;
    return Source.scaled(most, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

using TPixel = std::array<double, 4>;  // premultiplied alpha, red, green, blue

TPixel pixelOf(QRgb Value)
{
    return {double(qAlpha(Value)), double(qRed(Value)), double(qGreen(Value)), double(qBlue(Value))};
}

// The negative lobes can overshoot; a premultiplied colour never exceeds its alpha.
QRgb rgbOf(const TPixel& Pixel)
{
    const int alpha = std::clamp(int(std::lround(Pixel[0])), 0, 255);
    const auto channel = [alpha](double Value) { return std::clamp(int(std::lround(Value)), 0, alpha); };
    return qRgba(channel(Pixel[1]), channel(Pixel[2]), channel(Pixel[3]), alpha);
}

}  // namespace

QImage ResampleMitchell(const QImage& Source, const QSize& Size)
{
    if (Source.isNull() || Size.isEmpty())
        return {};
    // Shrunk first: a large picture is not copied whole into the filter's format.
    const QImage source = withinReduction(Source, Size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const QList<QList<TTap>> across = contributions(sourceWidth, Size.width());
    const QList<QList<TTap>> down = contributions(sourceHeight, Size.height());

    // Across first, into a buffer of the target's width and the source's height.
    QList<TPixel> wide(qsizetype(Size.width()) * sourceHeight);
    for (int y = 0; y < sourceHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < Size.width(); ++x) {
            TPixel sum{};
            for (const TTap& tap : across[x]) {
                const TPixel pixel = pixelOf(line[tap.Index]);
                for (int c = 0; c < 4; ++c)
                    sum[c] += pixel[c] * tap.Weight;
            }
            wide[qsizetype(y) * Size.width() + x] = sum;
        }
    }
    QImage target(Size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < Size.width(); ++x) {
            TPixel sum{};
            for (const TTap& tap : down[y]) {
                const TPixel& pixel = wide[qsizetype(tap.Index) * Size.width() + x];
                for (int c = 0; c < 4; ++c)
                    sum[c] += pixel[c] * tap.Weight;
            }
            line[x] = rgbOf(sum);
        }
    }
    return target;
}
