#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// What the property windows of the annotation tools share: the window itself (always on top,
// placed by the palette, captioned after its tool), the preview and the colour swatches; and the
// pen settings of the hollow and filled tools.

namespace viewer {

// The tools of the palette, by the index of their buttons.
enum TAnnTool : int {
    FreehandLineTool = 0,
    HighlighterTool = 1,
    StraightLineTool = 2,
    HollowRectangleTool = 3,
    FilledRectangleTool = 4,
    HollowEllipseTool = 5,
    FilledEllipseTool = 6,
    HollowTriangleTool = 7,
    FilledTriangleTool = 8,
    TextTool = 9,
    AttachaNoteTool = 10,
};
inline constexpr int kToolCount = 11;

inline constexpr bool IsFilledTool(int Tool)
{
    return Tool == FilledRectangleTool || Tool == FilledEllipseTool || Tool == FilledTriangleTool;
}

// The triangle a drag from Start to End spans: its apex above the start by the drag's height, its
// base below it, as wide as the drag.
QPolygon TriangleOf(const QPoint& Start, const QPoint& End);

// The size of every preview.
inline constexpr int kPreviewWidth = 319;
inline constexpr int kPreviewHeight = 108;

// A font as the font dialog picks it: the face and its effects, and the colour the text takes.
struct TAnnFont {
    QFont Font;
    QColor Colour;
};
// Arial, 13 pixels high, in the colour given.
TAnnFont DefaultAnnotationFont(const QColor& Colour);
// The height of a font in pixels, as its text is measured on the page.
int FontPixelHeight(const QFont& Font);

// The colour dialog, opened fully on the current colour; nothing when cancelled.
std::optional<QColor> ChooseAnnotationColour(const QColor& Current, QWidget* Parent);
// The font dialog with the colour of the text; sizes above MaxPointSize come back as that size.
std::optional<TAnnFont> ChooseAnnotationFont(const TAnnFont& Current, int MaxPointSize, QWidget* Parent);

// The pen styles of the style list ("Solid" ... "Dash - Dot - Dot") and the brush styles
// ("Solid (no hatch)" and the six hatches), by their index in the list.
Qt::PenStyle PenStyleOf(int StyleIndex);
Qt::BrushStyle BrushStyleOf(int StyleIndex);
QPen AnnotationPen(const QColor& Colour, int Width, int StyleIndex);
// Sets a painter to fill the gaps of hatched brushes (and of dashed pens) white.
void PrepareHatchBackground(QPainter& Painter);

class TAnnotationPropsFrm : public QWidget {
    Q_OBJECT

public:
    TAnnotationPropsFrm(const QString& Name, const QString& Caption);

    // The tool the window serves.
    int Tag = 0;
    // Caption "<tool caption> Properties", the tool, placed at the bottom-right of the box (a
    // rectangle on the screen), shown.
    void ShowFor(int Tool, const QString& ToolCaption, const QRect& Box);

    const QImage& Preview() const { return Preview_; }
    virtual void DrawPreview() = 0;

    QLabel* PreviewImg = nullptr;

protected:
    // The preview cleared with the window's background.
    QImage ClearedPreview() const;
    void SetPreview(const QImage& Image);
    // A "&Palette" button beside a swatch of the colour; a chosen colour redraws the preview.
    QPushButton* AddColourRow(const QString& Caption, const QString& ButtonName, QColor& Colour, QFrame*& Swatch);
    void PaintSwatch(QFrame* Swatch, const QColor& Colour);
    // The control that takes the focus when the window shows.
    virtual QWidget* FocusOnShow() const = 0;
    void showEvent(QShowEvent* Event) override;

    QVBoxLayout* Layout = nullptr;

private:
    QImage Preview_;
};

// The pen of the hollow and filled tools: width (1 to 50), colour, style, "&Transparent" and
// "&Rounded Corners".
class TPenPropsFrm : public TAnnotationPropsFrm {
    Q_OBJECT

public:
    TPenPropsFrm(const QString& Name, const QString& Caption);

    int PenWidth() const;
    QColor PenColour = Qt::red;
    int PenStyle() const;
    bool Transparent() const;
    bool RoundedCorners() const;

    void PenWidthTxtChange();
    void PenWidthTxtExit();

    QLineEdit* PenWidthTxt = nullptr;
    QSpinBox* PenWidthUD = nullptr;
    QLabel* PenWidthUnitsLbl = nullptr;
    QPushButton* PenPaletteBtn = nullptr;
    QFrame* PenColourShp = nullptr;
    QComboBox* PenStyleCB = nullptr;
    QCheckBox* TransparentChk = nullptr;
    QCheckBox* RoundedCornersChk = nullptr;

protected:
    // The preview's pen: copy mode, the chosen style, width and colour.
    QPen PreviewPen() const;
    // Draws the tool's shape in the preview's rectangle (26, 26)-(293, 82).
    void DrawPreviewShape(QPainter& Painter, int Shape) const;
    QWidget* FocusOnShow() const override;
    void showEvent(QShowEvent* Event) override;
    // Controls that come after the pen's (the filled tools' brush).
    QVBoxLayout* Extra = nullptr;
};

}  // namespace viewer
