#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

class QRubberBand;

namespace viewer {

// How the control paints its bitmap. Its size is the frame's business: the frame sizes it to the
// scroll box (BestFit, Band), to the width rule (FitWidth) or to the zoomed bitmap (Zoom).
enum class TPaintMode {
    BestFit,   // the whole bitmap fitted into the control, its proportions kept
    FitWidth,  // the whole bitmap across the control
    Zoom,      // the whole bitmap across the control, which is the zoomed bitmap's size
    Band,      // the rectangle of the last rubber band fitted into the control
};

// The image control of the frame: paints the displayed bitmap in a display mode, maps between
// bitmap and control coordinates, draws a rubber band, and lets a caller paint over the page in
// bitmap coordinates (the annotation tools' preview).
class TImageControl : public QWidget {
    Q_OBJECT

public:
    explicit TImageControl(QWidget* Parent);

    const QImage& Bitmap() const { return Bitmap_; }
    void SetBitmap(const QImage& Bitmap);

    TPaintMode Mode() const { return Mode_; }
    void SetMode(TPaintMode Mode);
    // Shows this rectangle of the bitmap (bitmap coordinates), in Band mode.
    void ZoomToRect(const QRectF& Rect);

    // The part of the bitmap shown and where it lands in the control.
    QRectF SourceRect() const;
    QRectF TargetRect() const;
    // Bitmap pixels per control pixel.
    double Scale() const;
    // The display zoom in whole percent.
    int EffectiveZoom() const;
    QPointF BitmapPoint(const QPointF& ControlPoint) const;
    QPointF ControlPoint(const QPointF& BitmapPoint) const;

    // Drawing a band with the left button reports it (bitmap coordinates) while this is on.
    bool RubberBandOn = true;
    std::function<void(const QRectF& BitmapRect)> OnRubberBand;
    // Runs after the bitmap is painted, the painter set to bitmap coordinates.
    std::function<void(QPainter& Painter)> OnPaintOverlay;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    const QImage& ReducedBitmap(const QSize& Size, int FirstRow, int EndRow);

    QImage Bitmap_;
    TPaintMode Mode_ = TPaintMode::FitWidth;
    QRectF Band_;
    QRubberBand* RubberBand = nullptr;
    QPoint BandOrigin;
    // The bitmap scaled down for painting, made once per size.
    QImage Reduced;
    QSize ReducedSize;
    QRectF ReducedSource;
    qint64 ReducedKey = 0;
    std::vector<bool> ReducedBands;
};

// A reduced copy of a bitmap for the screen. A 1-bit page is averaged straight from its bits into
// grey, so a page of a few million pixels is ready in a few milliseconds.
QImage ReduceForScreen(const QImage& Bitmap, const QRect& Source, const QSize& Size);
// Whether ReduceRowsForScreen can make the reduced copy a band of rows at a time (a 1-bit bitmap
// made smaller).
bool IsReducedByRows(const QImage& Bitmap, const QRect& Source, const QSize& Size);
// Fills rows FirstRow to EndRow of Reduced (already of the reduced size) from the bitmap.
void ReduceRowsForScreen(const QImage& Bitmap, const QRect& Source, QImage& Reduced, int FirstRow, int EndRow);

}  // namespace viewer
