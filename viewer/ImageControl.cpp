#include "ImageControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <vector>

namespace viewer {
namespace {

// A band smaller than this is a click, not a zoom.
constexpr int kSmallestBand = 4;

// Each byte value spread over the eight byte lanes of a word, its leftmost pixel in the lowest
// lane: adding the spread bytes of several rows counts the set pixels of each column in its lane.
constexpr auto kSpread = [] {
    std::array<quint64, 256> table{};
    for (int value = 0; value < 256; ++value) {
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (0x80 >> bit))
                table[size_t(value)] |= quint64(1) << (8 * bit);
        }
    }
    return table;
}();

// A lane holds at most this many rows' counts, and the eight lanes of a word at most 255 in all,
// so a word's lanes can be summed by one multiplication.
constexpr int kRowsPerSum = 31;
constexpr quint64 kLaneOnes = 0x0101010101010101ULL;

// A target column that the pixels of one source byte fall into, with the lanes of those pixels.
struct ColumnPart {
    int column = -1;
    quint64 lanes = 0;
};
constexpr int kPartsPerByte = 8;

// Averages the 1-bit rectangle into Size: each target pixel mixes the two colours of the page by
// the share of its source pixels that are set. The rows of a target row are added up a byte at a
// time as lane counts (a table look-up per set byte), and only then split into the target
// columns; bytes (and whole 64-bit words) without a set bit, most of a page, are passed over.
void reduceBilevel(const QImage& Bitmap, const QRect& Source, QImage& Reduced, int FirstRow, int EndRow)
{
    const QSize Size = Reduced.size();
    const int width = Size.width();
    const int left = Source.left();
    const int right = Source.right();  // inclusive
    const int firstByte = left / 8;
    const int bytes = right / 8 - firstByte + 1;
    std::vector<ColumnPart> parts(size_t(bytes) * kPartsPerByte);
    std::vector<int> area(size_t(width), 0);
    for (int x = left; x <= right; ++x) {
        const int column = std::min(width - 1, int(qint64(x - left) * width / Source.width()));
        ++area[size_t(column)];
        ColumnPart* byteParts = &parts[size_t(x / 8 - firstByte) * kPartsPerByte];
        int slot = 0;
        while (byteParts[slot].column >= 0 && byteParts[slot].column != column)
            ++slot;
        byteParts[slot].column = column;
        byteParts[slot].lanes |= quint64(0xFF) << (8 * (x % 8));
    }
    // The colour of every share of set pixels, in 256ths.
    const QRgb zero = Bitmap.color(0);
    const QRgb one = Bitmap.color(1);
    QRgb shades[256];
    for (int share = 0; share < 256; ++share) {
        const auto mix = [share](int a, int b) { return (a * (255 - share) + b * share) / 255; };
        shades[share] = qRgb(mix(qRed(zero), qRed(one)), mix(qGreen(zero), qGreen(one)), mix(qBlue(zero), qBlue(one)));
    }
    std::vector<quint64> counts(size_t(bytes), 0);
    std::vector<int> ones(size_t(width), 0);
    const auto addRow = [&](const uchar* bits) {
        for (int byte = 0; byte < bytes; ++byte) {
            if ((byte & 7) == 0 && byte + 8 <= bytes) {
                quint64 word;
                std::memcpy(&word, bits + byte, sizeof word);
                if (word == 0) {
                    byte += 7;
                    continue;
                }
            }
            if (const uchar value = bits[byte])
                counts[size_t(byte)] += kSpread[value];
        }
    };
    const auto splitIntoColumns = [&] {
        for (int byte = 0; byte < bytes; ++byte) {
            const quint64 lanes = counts[size_t(byte)];
            if (lanes == 0)
                continue;
            counts[size_t(byte)] = 0;
            const ColumnPart* part = &parts[size_t(byte) * kPartsPerByte];
            for (const ColumnPart* end = part + kPartsPerByte; part < end && part->column >= 0; ++part)
                ones[size_t(part->column)] += int(((lanes & part->lanes) * kLaneOnes) >> 56);
        }
    };
    int sourceRow = Source.top() + int(qint64(FirstRow) * Source.height() / Size.height());
    for (int y = FirstRow; y < EndRow; ++y) {
        const int rowEnd = Source.top() + int(qint64(y + 1) * Source.height() / Size.height());
        std::fill(ones.begin(), ones.end(), 0);
        const int rows = std::max(1, rowEnd - sourceRow);
        for (int summed = 0; sourceRow < rowEnd; ++sourceRow) {
            addRow(Bitmap.constScanLine(sourceRow) + firstByte);
            if (++summed == kRowsPerSum) {
                splitIntoColumns();
                summed = 0;
            }
        }
        splitIntoColumns();
        auto* line = reinterpret_cast<QRgb*>(Reduced.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int total = std::max(1, area[size_t(x)] * rows);
            line[x] = shades[std::min(255, ones[size_t(x)] * 255 / total)];
        }
    }
}

}  // namespace

bool IsReducedByRows(const QImage& Bitmap, const QRect& Source, const QSize& Size)
{
    return Bitmap.format() == QImage::Format_Mono && Bitmap.colorCount() == 2 && Size.width() <= Source.width() &&
           Size.height() <= Source.height();
}

void ReduceRowsForScreen(const QImage& Bitmap, const QRect& Source, QImage& Reduced, int FirstRow, int EndRow)
{
    if (!Source.isEmpty() && !Reduced.isNull() && FirstRow < EndRow)
        reduceBilevel(Bitmap, Source, Reduced, FirstRow, EndRow);
}

QImage ReduceForScreen(const QImage& Bitmap, const QRect& Source, const QSize& Size)
{
    if (Size.isEmpty() || Source.isEmpty())
        return {};
    if (!IsReducedByRows(Bitmap, Source, Size))
        return Bitmap.copy(Source).scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage reduced(Size, QImage::Format_RGB32);
    reduceBilevel(Bitmap, Source, reduced, 0, Size.height());
    return reduced;
}

TImageControl::TImageControl(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("Image"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

void TImageControl::SetBitmap(const QImage& Bitmap)
{
    Bitmap_ = Bitmap;
    Reduced = {};
    update();
}

void TImageControl::SetMode(TPaintMode Mode)
{
    Mode_ = Mode;
    update();
}

void TImageControl::ZoomToRect(const QRectF& Rect)
{
    Band_ = Rect.intersected(QRectF(Bitmap_.rect()));
    Mode_ = TPaintMode::Band;
    update();
}

QRectF TImageControl::SourceRect() const
{
    if (Mode_ == TPaintMode::Band && !Band_.isEmpty())
        return Band_;
    return QRectF(Bitmap_.rect());
}

QRectF TImageControl::TargetRect() const
{
    const QRectF source = SourceRect();
    if (source.isEmpty() || width() <= 0 || height() <= 0)
        return {};
    if (Mode_ == TPaintMode::FitWidth || Mode_ == TPaintMode::Zoom)
        return QRectF(rect());
    // Fitted whole, proportions kept, centred.
    const double factor = std::min(width() / source.width(), height() / source.height());
    const QSizeF size(source.width() * factor, source.height() * factor);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

double TImageControl::Scale() const
{
    const QRectF target = TargetRect();
    return target.width() > 0 ? SourceRect().width() / target.width() : 1.0;
}

int TImageControl::EffectiveZoom() const
{
    return int(std::nearbyint(100.0 / Scale()));
}

QPointF TImageControl::BitmapPoint(const QPointF& Point) const
{
    const QRectF source = SourceRect();
    const QRectF target = TargetRect();
    if (target.isEmpty())
        return {};
    return {source.left() + (Point.x() - target.left()) * source.width() / target.width(),
            source.top() + (Point.y() - target.top()) * source.height() / target.height()};
}

QPointF TImageControl::ControlPoint(const QPointF& Point) const
{
    const QRectF source = SourceRect();
    const QRectF target = TargetRect();
    if (source.isEmpty())
        return {};
    return {target.left() + (Point.x() - source.left()) * target.width() / source.width(),
            target.top() + (Point.y() - source.top()) * target.height() / source.height()};
}

// A 1-bit page is reduced in bands of rows as they are first painted: the screen shows a part of a
// page across its width, and paging on should not wait for the rest.
const QImage& TImageControl::ReducedBitmap(const QSize& Size, int FirstRow, int EndRow)
{
    constexpr int kBandRows = 64;
    const QRectF source = SourceRect();
    const QRect sourceRect = source.toAlignedRect();
    if (Reduced.isNull() || ReducedSize != Size || ReducedSource != source || ReducedKey != Bitmap_.cacheKey()) {
        ReducedSize = Size;
        ReducedSource = source;
        ReducedKey = Bitmap_.cacheKey();
        ReducedBands.clear();
        if (!IsReducedByRows(Bitmap_, sourceRect, Size)) {
            Reduced = ReduceForScreen(Bitmap_, sourceRect, Size);
            return Reduced;
        }
        // The next page of a document is usually reduced to the same size: its memory is reused.
        if (Reduced.size() != Size || Reduced.format() != QImage::Format_RGB32)
            Reduced = QImage(Size, QImage::Format_RGB32);
        ReducedBands.assign(size_t((Size.height() + kBandRows - 1) / kBandRows), false);
    }
    for (int band = std::max(0, FirstRow / kBandRows);
         band < int(ReducedBands.size()) && band * kBandRows < EndRow; ++band) {
        if (ReducedBands[size_t(band)])
            continue;
        ReduceRowsForScreen(Bitmap_, sourceRect, Reduced, band * kBandRows,
                            std::min(Size.height(), (band + 1) * kBandRows));
        ReducedBands[size_t(band)] = true;
    }
    return Reduced;
}

void TImageControl::paintEvent(QPaintEvent* Event)
{
    QPainter painter(this);
    painter.fillRect(Event->rect(), Qt::black);
    const QRectF target = TargetRect();
    if (Bitmap_.isNull() || target.isEmpty())
        return;
    const QRectF source = SourceRect();
    if (target.width() <= source.width() && target.height() <= source.height()) {
        // Reduced: one averaged copy per size, made where it is first painted.
        const QRect exposed = Event->rect().intersected(target.toAlignedRect());
        const QRect rows = exposed.translated(-target.topLeft().toPoint());
        const QImage& reduced = ReducedBitmap(target.size().toSize(), rows.top(), rows.bottom() + 1);
        painter.drawImage(exposed.topLeft(), reduced, rows);
    } else {
        // Enlarged: only the exposed part, pixels kept square and sharp.
        const QRectF exposed = QRectF(Event->rect()).intersected(target);
        const QRectF from(BitmapPoint(exposed.topLeft()), BitmapPoint(exposed.bottomRight()));
        painter.drawImage(exposed, Bitmap_, from);
    }
    if (OnPaintOverlay) {
        painter.save();
        painter.translate(target.topLeft());
        painter.scale(target.width() / source.width(), target.height() / source.height());
        painter.translate(-source.topLeft());
        OnPaintOverlay(painter);
        painter.restore();
    }
}

void TImageControl::mousePressEvent(QMouseEvent* Event)
{
    if (!RubberBandOn || Event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Event);
        return;
    }
    if (!RubberBand)
        RubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    BandOrigin = Event->position().toPoint();
    RubberBand->setGeometry(QRect(BandOrigin, QSize()));
    RubberBand->show();
}

void TImageControl::mouseMoveEvent(QMouseEvent* Event)
{
    if (RubberBand && RubberBand->isVisible())
        RubberBand->setGeometry(QRect(BandOrigin, Event->position().toPoint()).normalized());
    QWidget::mouseMoveEvent(Event);
}

void TImageControl::mouseReleaseEvent(QMouseEvent* Event)
{
    if (!RubberBand || !RubberBand->isVisible() || Event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(Event);
        return;
    }
    RubberBand->hide();
    const QRect band = QRect(BandOrigin, Event->position().toPoint()).normalized();
    if (band.width() < kSmallestBand || band.height() < kSmallestBand || !OnRubberBand)
        return;
    OnRubberBand(QRectF(BitmapPoint(band.topLeft()), BitmapPoint(band.bottomRight())).normalized());
}

}  // namespace viewer
