#include "ImageControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>
#include <cmath>
#include <vector>

namespace viewer {
namespace {

// A band smaller than this is a click, not a zoom.
constexpr int kSmallestBand = 4;

QImage reduceBilevel(const QImage& Bitmap, const QRect& Source, const QSize& Size)
{
    QImage reduced(Size, QImage::Format_RGB32);
    const int width = Size.width();
    // The target column of every source column of the rectangle.
    std::vector<int> columnOf(size_t(Source.width()));
    for (int x = 0; x < Source.width(); ++x)
        columnOf[size_t(x)] = std::min(width - 1, int(qint64(x) * width / Source.width()));
    std::vector<int> area(size_t(width), 0);
    for (int x = 0; x < Source.width(); ++x)
        ++area[size_t(columnOf[size_t(x)])];
    const QRgb zero = Bitmap.color(0);
    const QRgb one = Bitmap.color(1);
    std::vector<int> ones(static_cast<size_t>(width), 0);
    int sourceRow = Source.top();
    for (int y = 0; y < Size.height(); ++y) {
        const int rowEnd = Source.top() + int(qint64(y + 1) * Source.height() / Size.height());
        std::fill(ones.begin(), ones.end(), 0);
        const int rows = std::max(1, rowEnd - sourceRow);
        for (; sourceRow < rowEnd; ++sourceRow) {
            const uchar* bits = Bitmap.constScanLine(sourceRow);
            for (int x = 0; x < Source.width();) {
                const int sourceX = Source.left() + x;
                const uchar byte = bits[sourceX >> 3];
                // Most of a page is one colour: a byte without a set bit is passed over whole.
                if (byte == 0 && (sourceX & 7) == 0) {
                    x += 8;
                    continue;
                }
                if (byte & (0x80 >> (sourceX & 7)))
                    ++ones[size_t(columnOf[size_t(x)])];
                ++x;
            }
        }
        auto* line = reinterpret_cast<QRgb*>(reduced.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int total = std::max(1, area[size_t(x)] * rows);
            const int set = ones[size_t(x)];
            const auto mix = [total, set](int a, int b) { return (a * (total - set) + b * set) / total; };
            line[x] = qRgb(mix(qRed(zero), qRed(one)), mix(qGreen(zero), qGreen(one)), mix(qBlue(zero), qBlue(one)));
        }
    }
    return reduced;
}

}  // namespace

QImage ReduceForScreen(const QImage& Bitmap, const QRect& Source, const QSize& Size)
{
    if (Size.isEmpty() || Source.isEmpty())
        return {};
    if (Bitmap.format() == QImage::Format_Mono && Bitmap.colorCount() == 2 && Size.width() <= Source.width() &&
        Size.height() <= Source.height())
        return reduceBilevel(Bitmap, Source, Size);
    return Bitmap.copy(Source).scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

const QPixmap& TImageControl::ReducedBitmap(const QSize& Size)
{
    const QRectF source = SourceRect();
    if (Reduced.isNull() || ReducedSize != Size || ReducedSource != source || ReducedKey != Bitmap_.cacheKey()) {
        Reduced = QPixmap::fromImage(ReduceForScreen(Bitmap_, source.toAlignedRect(), Size));
        ReducedSize = Size;
        ReducedSource = source;
        ReducedKey = Bitmap_.cacheKey();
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
        // Reduced: one averaged copy per size, painted as it is.
        painter.drawPixmap(target.topLeft(), ReducedBitmap(target.size().toSize()));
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
