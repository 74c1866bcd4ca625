#pragma once

#include "AnnotationProps.h"

#include <QBrush>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTransform>

#include <functional>

class QMouseEvent;

namespace viewer {

class TAnnFrm;
class TImageFrameFrm;

// The width a pen of PenWidth screen pixels draws on the bitmap at Scale bitmap pixels per screen
// pixel: a dashed 1-pixel pen stays 1 pixel, or it would turn solid.
int BitmapPenWidth(int PenWidth, int StyleIndex, double Scale);

// The image frame's annotation mode: strokes of the mouse on the image become shapes burned into
// the page on release, drawn on the screen while they are dragged; Text and Attach-a-Note type
// into a memo laid over the image and burned when it is left.
//
// Points are taken in the displayed bitmap (turned and resampled as the view shows it) and drawn
// into the page through the frame's mapping back to the page, so the page keeps its own geometry.
class TAnnotationDrawing : public QObject {
    Q_OBJECT

public:
    TAnnotationDrawing(TImageFrameFrm& Frame, TAnnFrm& Palette);
    ~TAnnotationDrawing() override;

    // Burns the open memo (nothing when its text is blank) and hides it when asked.
    void DrawMemoAnnotation(bool Hide);
    // Burns and frees the open memo: before the page, the tool or the document changes.
    void CommitAndFreeMemo();
    void FreeMemo();
    void BeginTextAnnotation(const QPoint& At, const QString& Text);
    void BeginNoteAnnotation(const QPoint& At, const QString& Text);
    QPlainTextEdit* Memo() const { return Memo_; }

    // Bitmap pixels per screen pixel, from the display's zoom in whole percent.
    double Scale() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ImageMouseDown(QMouseEvent* Event);
    void ImageMouseMove(QMouseEvent* Event);
    void ImageMouseUp(QMouseEvent* Event);
    bool MemoEvent(QEvent* Event);
    void PreparePens();
    void PaintPreview(QPainter& Painter) const;
    void DrawShape(QPainter& Painter, const QPoint& Start, const QPoint& End, const QList<QPoint>& Path,
                   double CornerScale) const;
    QRect StrokeBounds(const QPoint& Start, const QPoint& End, const QList<QPoint>& Path, const QPen& Pen) const;
    void Paint(QPainter& Target, const QRect& Area, const QTransform& ToTarget,
               const std::function<void(QPainter&)>& Draw) const;
    QPoint BitmapPointOf(const QPoint& ControlPoint) const;
    // A painter on a copy of the page, set to draw in the displayed bitmap's coordinates.
    QImage PageToDrawOn() const;
    void Burned(const QImage& Page);
    void BeginMemo(const QPoint& At, const QString& Text, bool Note);
    QFont MemoFont() const;
    int MemoLineHeight() const;
    void FitMemoWidth();
    void SetMemoHeight(int Lines);

    TImageFrameFrm& Frame;
    TAnnFrm& Palette;
    // The palette may go before the frame when the program ends.
    QPointer<TAnnFrm> PaletteAlive;

    // The stroke.
    int Tool = FreehandLineTool;
    bool Drawing = false;
    bool MemoClick = false;
    bool Moved = false;
    QPoint StartBitmap;
    QPoint StartScreen;
    QPoint CurrentBitmap;
    QPoint CurrentScreen;
    QList<QPoint> PathBitmap;
    QList<QPoint> PathScreen;
    QPen BitmapPen;
    QPen ScreenPen;
    QBrush ShapeBrush = Qt::NoBrush;
    bool MaskPen = false;
    bool Rounded = false;

    // The open memo and where it lies on the bitmap.
    QPointer<QPlainTextEdit> Memo_;
    bool NoteMemo = false;
    QPoint Anchor;
    bool MemoPressed = false;
    bool MemoDragging = false;
    QPoint MemoPressAt;
};

}  // namespace viewer
