/*
 * Builds the property windows of the annotation tools and the font, colour, pen and brush helpers
 * they draw with. TAnnotationPropsFrm lays out the preview and the colour rows; a derived window
 * adds its controls and implements DrawPreview, which reads the current settings and hands a
 * finished image to SetPreview. ShowFor records the tool in Tag before showing the window, because
 * showEvent and the drawing depend on it. In TPenPropsFrm the spin box PenWidthUD holds the
 * accepted width, and the text field is kept in step with it through their change signals.
 */
#include "AnnotationProps.h"

#include "SVButtonRow.h"
#include "ViewerNumbers.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>

namespace viewer {
namespace {

// Caps both the arrows of the spin box and the width typed into the text field.
constexpr int kMaxPenWidth = 50;

// The preview's rectangle, from (26, 26) to (293, 82).
const QRect kPreviewShape(QPoint(26, 26), QPoint(292, 81));

}  // namespace

// Absolute distances make the triangle the same whichever way the drag goes. A drag from (100,
// 100) to (140, 130) has dx 40 and dy 30, giving the apex (100, 70) and the base corners (80, 130)
// and (120, 130). An odd dx loses a pixel: 41 gives 20 on either side.
QPolygon TriangleOf(const QPoint& Start, const QPoint& End)
{
    const int dx = std::abs(End.x() - Start.x());
    const int dy = std::abs(End.y() - Start.y());
    return QPolygon({QPoint(Start.x(), Start.y() - dy), QPoint(Start.x() - dx / 2, Start.y() + dy),
                     QPoint(Start.x() + dx / 2, Start.y() + dy)});
}

// The size is set in pixels, so FontPixelHeight returns 13 directly, whatever the screen's
// resolution.
TAnnFont DefaultAnnotationFont(const QColor& Colour)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return {font, Colour};
}

// QFont reports a pixel size of -1 when its size was set in points; QFontInfo then gives the size
// of the font really used.
int FontPixelHeight(const QFont& Font)
{
    return Font.pixelSize() > 0 ? Font.pixelSize() : QFontInfo(Font).pixelSize();
}

std::optional<QColor> ChooseAnnotationColour(const QColor& Current, QWidget* Parent)
{
    QColorDialog dialog(Current, Parent);
    dialog.setObjectName(QStringLiteral("ColorDlg"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.currentColor();
}

// Qt's font dialog has no colour: the colour of the text is a swatch button beside it.
std::optional<TAnnFont> ChooseAnnotationFont(const TAnnFont& Current, int MaxPointSize, QWidget* Parent)
{
    QDialog dialog(Parent);
    dialog.setObjectName(QStringLiteral("FontDlg"));
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(&dialog);
    fonts->setObjectName(QStringLiteral("FontDlgFonts"));
    // QFontDialog is a window of its own by default; as a plain widget it can sit in this dialog's
    // layout.
    fonts->setWindowFlags(Qt::Widget);
    // Without its own buttons, font and colour are accepted or cancelled together by the one row
    // below.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setCurrentFont(Current.Font);
    layout->addWidget(fonts);
    // A working copy: the lambdas below change it by reference while exec() runs, and Current
    // stays untouched if the dialog is cancelled.
    QColor colour = Current.Colour;
    auto* colourBtn = new QPushButton(QStringLiteral("&Color..."), &dialog);
    colourBtn->setObjectName(QStringLiteral("FontDlgColorBtn"));
    const auto paint = [&colour, colourBtn] {
        QPixmap swatch(16, 16);
        swatch.fill(colour);
        colourBtn->setIcon(QIcon(swatch));
    };
    paint();
    QObject::connect(colourBtn, &QPushButton::clicked, &dialog, [&] {
        if (const std::optional<QColor> chosen = ChooseAnnotationColour(colour, &dialog)) {
            colour = *chosen;
            paint();
        }
    });
    layout->addWidget(colourBtn, 0, Qt::AlignLeft);
    layout->addLayout(MakeOKCancelRow(&dialog, [&dialog] { dialog.accept(); }).Row);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QFont font = fonts->currentFont();
    // A font sized in pixels reports a point size of -1, so it passes this limit unchanged.
    if (font.pointSize() > MaxPointSize)
        font.setPointSize(MaxPointSize);
    return TAnnFont{font, colour};
}

// The table follows the order of the items in PenStyleCB, so both must change together. An index
// outside it, such as the -1 of a combo box with no selection, gives a solid line.
Qt::PenStyle PenStyleOf(int StyleIndex)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    return StyleIndex >= 0 && StyleIndex < int(std::size(styles)) ? styles[StyleIndex] : Qt::SolidLine;
}

// "Downward left-to-right" falls as it goes right ("\"), Qt's forward diagonal; "upward" rises
// ("/"), its backward one.
Qt::BrushStyle BrushStyleOf(int StyleIndex)
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::HorPattern,   Qt::VerPattern,        Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // An index outside the table falls back to a solid fill.
    return StyleIndex >= 0 && StyleIndex < int(std::size(styles)) ? styles[StyleIndex] : Qt::SolidPattern;
}

QPen AnnotationPen(const QColor& Colour, int Width, int StyleIndex)
{
    return QPen(QBrush(Colour), Width, PenStyleOf(StyleIndex), Qt::RoundCap, Qt::RoundJoin);
}

// The gaps of a hatch are white, as on the drawing surfaces the annotations were first made for:
// under the mask pen they leave the page as it is, under the copy pen they whiten it. Left
// transparent, the mask pen would black them out.
void PrepareHatchBackground(QPainter& Painter)
{
    // Both calls are needed: in Qt's default transparent mode the background brush is ignored and
    // the gaps stay unpainted.
    Painter.setBackgroundMode(Qt::OpaqueMode);
    Painter.setBackground(Qt::white);
}

// The window has no parent, so its creator must destroy it. It starts with a cleared preview
// because DrawPreview is still pure virtual while this constructor runs; the first real one is
// drawn in showEvent.
TAnnotationPropsFrm::TAnnotationPropsFrm(const QString& Name, const QString& Caption)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    Layout = new QVBoxLayout(this);
    PreviewImg = new QLabel(this);
    PreviewImg->setObjectName(QStringLiteral("PreviewImg"));
    PreviewImg->setFixedSize(kPreviewWidth, kPreviewHeight);
    PreviewImg->setFrameShape(QFrame::NoFrame);
    Layout->addWidget(PreviewImg);
    SetPreview(ClearedPreview());
}

QImage TAnnotationPropsFrm::ClearedPreview() const
{
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    return image;
}

// The image is kept for Preview() beside the pixmap that the label shows, so the two must be set
// together here.
void TAnnotationPropsFrm::SetPreview(const QImage& Image)
{
    Preview_ = Image;
    PreviewImg->setPixmap(QPixmap::fromImage(Image));
}

void TAnnotationPropsFrm::PaintSwatch(QFrame* Swatch, const QColor& Colour)
{
    Swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(Colour.name()));
}

// Colour is kept by reference in the click handler, so it must be a field that lives as long as
// the window. Swatch is filled in for the caller.
QPushButton* TAnnotationPropsFrm::AddColourRow(const QString& Caption, const QString& ButtonName, QColor& Colour,
                                               QFrame*& Swatch)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Caption, this));
    Swatch = new QFrame(this);
    // The swatch's name is derived from the button's: "PenPaletteBtn" gives "PenColourShp".
    Swatch->setObjectName(QString(ButtonName).replace(QStringLiteral("PaletteBtn"), QStringLiteral("ColourShp")));
    Swatch->setFixedSize(40, 20);
    PaintSwatch(Swatch, Colour);
    row->addWidget(Swatch);
    auto* button = new QPushButton(QStringLiteral("&Palette"), this);
    button->setObjectName(ButtonName);
    row->addWidget(button);
    row->addStretch(1);
    Layout->addLayout(row);
    QFrame* swatch = Swatch;
    // The new colour is stored before DrawPreview runs, since the preview reads it from the
    // caller's field. A cancelled dialog changes nothing.
    connect(button, &QPushButton::clicked, this, [this, &Colour, swatch] {
        if (const std::optional<QColor> chosen = ChooseAnnotationColour(Colour, this)) {
            Colour = *chosen;
            PaintSwatch(swatch, Colour);
            DrawPreview();
        }
    });
    return button;
}

void TAnnotationPropsFrm::ShowFor(int Tool, const QString& ToolCaption, const QRect& Box)
{
    setWindowTitle(ToolCaption + QStringLiteral(" Properties"));
    // Must be set before show(): showEvent draws the preview, and TPenPropsFrm picks its visible
    // controls by this value.
    Tag = Tool;
    // The position below is computed from the window's size, so the size has to be settled first.
    adjustSize();
    // Keeps 21 pixels between the window and the box's right and bottom edges. With a box at left
    // 100, 800 wide, and a window 340 wide, x is 100 + 800 - 340 - 21 = 539, so the window ends at
    // 879 and the box at 900.
    move(Box.left() + Box.width() - width() - 21, Box.top() + Box.height() - height() - 21);
    show();
    raise();
}

// Redraws at each showing, so the preview matches the tool in Tag and settings changed while the
// window was hidden.
void TAnnotationPropsFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    DrawPreview();
    if (QWidget* focus = FocusOnShow())
        focus->setFocus();
}

TPenPropsFrm::TPenPropsFrm(const QString& Name, const QString& Caption) : TAnnotationPropsFrm(Name, Caption)
{
    auto* width = new QHBoxLayout;
    auto* widthLbl = new QLabel(QStringLiteral("Pen &Width:"), this);
    width->addWidget(widthLbl);
    PenWidthTxt = new QLineEdit(QStringLiteral("3"), this);
    widthLbl->setBuddy(PenWidthTxt);
    PenWidthTxt->setObjectName(QStringLiteral("PenWidthTxt"));
    PenWidthTxt->setMaximumWidth(50);
    PenWidthUD = new QSpinBox(this);
    PenWidthUD->setObjectName(QStringLiteral("PenWidthUD"));
    PenWidthUD->setRange(1, kMaxPenWidth);
    // The arrows run round: up from 50 gives 1, down from 1 gives 50.
    PenWidthUD->setWrapping(true);
    PenWidthUD->setValue(3);
    PenWidthUD->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    PenWidthUD->setMaximumWidth(20);
    // Only its arrows show; the width is typed into PenWidthTxt, so Tab passes the box by.
    PenWidthUD->setFocusPolicy(Qt::NoFocus);
    PenWidthUnitsLbl = new QLabel(QStringLiteral("Pixels"), this);
    PenWidthUnitsLbl->setObjectName(QStringLiteral("PenWidthUnitsLbl"));
    width->addWidget(PenWidthTxt);
    width->addWidget(PenWidthUD);
    width->addWidget(PenWidthUnitsLbl);
    width->addStretch(1);
    Layout->addLayout(width);
    PenPaletteBtn = AddColourRow(QStringLiteral("Pen Color:"), QStringLiteral("PenPaletteBtn"), PenColour, PenColourShp);
    PenStyleCB = new QComboBox(this);
    PenStyleCB->setObjectName(QStringLiteral("PenStyleCB"));
    // The position of an item is the index that PenStyleOf turns into a Qt pen style.
    PenStyleCB->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                          QStringLiteral("Dash - Dot"), QStringLiteral("Dash - Dot - Dot")});
    PenStyleCB->setCurrentIndex(0);
    // The starting width is 3, and styles other than solid are open only to a 1-pixel pen.
    PenStyleCB->setEnabled(false);
    auto* style = new QHBoxLayout;
    auto* styleLbl = new QLabel(QStringLiteral("Pen &Style:"), this);
    styleLbl->setBuddy(PenStyleCB);
    style->addWidget(styleLbl);
    style->addWidget(PenStyleCB, 1);
    Layout->addLayout(style);
    // Holds a place between the pen style and the check boxes for the controls of a derived
    // window.
    Extra = new QVBoxLayout;
    Layout->addLayout(Extra);
    TransparentChk = new QCheckBox(QStringLiteral("&Transparent"), this);
    TransparentChk->setObjectName(QStringLiteral("TransparentChk"));
    TransparentChk->setChecked(true);
    RoundedCornersChk = new QCheckBox(QStringLiteral("&Rounded Corners"), this);
    RoundedCornersChk->setObjectName(QStringLiteral("RoundedCornersChk"));
    Layout->addWidget(TransparentChk);
    Layout->addWidget(RoundedCornersChk);

    // Signals are connected only after the initial values are set, since a handler run from this
    // constructor would call DrawPreview, which this class leaves pure virtual. The comparison
    // leaves the text and its cursor alone when the change came from typing, and setting an equal
    // value in the spin box emits nothing, so the two handlers do not chase each other.
    connect(PenWidthUD, &QSpinBox::valueChanged, this, [this](int Value) {
        if (PenWidthTxt->text() != QString::number(Value))
            PenWidthTxt->setText(QString::number(Value));
    });
    connect(PenWidthTxt, &QLineEdit::textChanged, this, &TPenPropsFrm::PenWidthTxtChange);
    connect(PenWidthTxt, &QLineEdit::editingFinished, this, &TPenPropsFrm::PenWidthTxtExit);
    connect(PenStyleCB, &QComboBox::currentIndexChanged, this, [this] { DrawPreview(); });
    connect(TransparentChk, &QCheckBox::toggled, this, [this] { DrawPreview(); });
    connect(RoundedCornersChk, &QCheckBox::toggled, this, [this] { DrawPreview(); });
}

int TPenPropsFrm::PenWidth() const
{
    return PenWidthUD->value();
}

int TPenPropsFrm::PenStyle() const
{
    return PenStyleCB->currentIndex();
}

bool TPenPropsFrm::Transparent() const
{
    return TransparentChk->isChecked();
}

bool TPenPropsFrm::RoundedCorners() const
{
    return RoundedCornersChk->isChecked();
}

// Only a 1-pixel pen can be dashed: a wider one goes back to "Solid".
void TPenPropsFrm::PenWidthTxtChange()
{
    // Text that is not a number, such as a field emptied for retyping, leaves the last width in
    // force.
    const std::optional<int> typed = WholeNumber(PenWidthTxt->text());
    if (!typed)
        return;
    // Setting the text re-enters this method with 50, and that inner call updates the label, style
    // and preview. The text is set explicitly because a spin box already at 50 emits no change:
    // typing "500" there would otherwise stay in the field.
    if (*typed > kMaxPenWidth) {
        PenWidthUD->setValue(kMaxPenWidth);
        PenWidthTxt->setText(QString::number(kMaxPenWidth));
        return;
    }
    // A number below 1 is not passed on: the spin box would clamp it to 1 and overwrite the text
    // during typing. It stays in the field until PenWidthTxtExit.
    if (*typed >= 1)
        PenWidthUD->setValue(*typed);
    // Read back from the spin box, so the label and style follow the accepted width even when the
    // typed number was refused.
    const int width = PenWidth();
    PenWidthUnitsLbl->setText(width == 1 ? QStringLiteral("Pixel") : QStringLiteral("Pixels"));
    if (width >= 2)
        PenStyleCB->setCurrentIndex(0);
    PenStyleCB->setEnabled(width == 1);
    DrawPreview();
}

// Runs on Return or when the field loses focus, and puts back the accepted width: with 7 in force,
// an empty field or "0" becomes "7".
void TPenPropsFrm::PenWidthTxtExit()
{
    const std::optional<int> typed = WholeNumber(PenWidthTxt->text());
    if (!typed || *typed != PenWidth())
        PenWidthTxt->setText(QString::number(PenWidth()));
}

QPen TPenPropsFrm::PreviewPen() const
{
    return AnnotationPen(PenColour, PenWidth(), PenStyle());
}

void TPenPropsFrm::DrawPreviewShape(QPainter& Painter, int Shape) const
{
    // Shapes without a case here, such as the highlighter and the text tools, draw nothing.
    switch (Shape) {
    case FreehandLineTool:
    case StraightLineTool:
        Painter.drawLine(26, 54, 293, 54);
        break;
    case HollowRectangleTool:
    case FilledRectangleTool:
        // A rectangle's outline lies one pixel past the QRect's last column and row, so the shape
        // ending at (292, 81) is stroked through (293, 82).
        if (RoundedCorners())
            Painter.drawRoundedRect(kPreviewShape, 7.5, 7.5);
        else
            Painter.drawRect(kPreviewShape);
        break;
    case HollowEllipseTool:
    case FilledEllipseTool:
        Painter.drawEllipse(kPreviewShape);
        break;
    case HollowTriangleTool:
    case FilledTriangleTool:
        // The same triangle as TriangleOf gives for a drag from (160, 54) to (216, 82): dx 56 and
        // dy 28.
        Painter.drawPolygon(QPolygon({QPoint(160, 26), QPoint(132, 82), QPoint(188, 82)}));
        break;
    default:
        break;
    }
}

QWidget* TPenPropsFrm::FocusOnShow() const
{
    return PenWidthTxt;
}

void TPenPropsFrm::showEvent(QShowEvent* Event)
{
    // Only rectangles have corners to round. This comes before the base class draws the preview
    // and gives out the focus.
    RoundedCornersChk->setVisible(Tag == HollowRectangleTool || Tag == FilledRectangleTool);
    TAnnotationPropsFrm::showEvent(Event);
}

}  // namespace viewer
