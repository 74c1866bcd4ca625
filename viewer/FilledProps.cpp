/*
 * Extends the pen form with a brush colour and a hatch style and previews a shape drawn with both.
 * The constructor fits the two rows among the inherited ones; each preview then reads pen and
 * brush afresh from the form's current values.
 */
#include "FilledProps.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace viewer {

TFilledPropsFrm::TFilledPropsFrm() : TPenPropsFrm(QStringLiteral("FilledPropsFrm"), QStringLiteral("Filled Props"))
{
    // AddColourRow takes no layout, so Layout and Extra trade places for the call to put the brush
    // colour row into Extra; the second swap restores them.
    std::swap(Layout, Extra);
    BrushPaletteBtn =
        AddColourRow(QStringLiteral("Brush Color:"), QStringLiteral("BrushPaletteBtn"), BrushColour, BrushColourShp);
    std::swap(Layout, Extra);
    BrushStyleCB = new QComboBox(this);
    BrushStyleCB->setObjectName(QStringLiteral("BrushStyleCB"));
    BrushStyleCB->addItems({QStringLiteral("Solid (no hatch)"), QStringLiteral("Horizontal hatch"),
                            QStringLiteral("Vertical hatch"), QStringLiteral("45-degree downward left-to-right hatch"),
                            QStringLiteral("45-degree upward left-to-right hatch"),
                            QStringLiteral("Horizontal and vertical crosshatch"), QStringLiteral("45-degree crosshatch")});
    BrushStyleCB->setCurrentIndex(0);
    auto* style = new QHBoxLayout;
    auto* styleLbl = new QLabel(QStringLiteral("&Brush Style:"), this);
    styleLbl->setBuddy(BrushStyleCB);
    style->addWidget(styleLbl);
    style->addWidget(BrushStyleCB, 1);
    Extra->addLayout(style);
    // The brush rows stand between the pen style and the check boxes, but were made after them.
    setTabOrder(PenStyleCB, BrushPaletteBtn);
    setTabOrder(BrushPaletteBtn, BrushStyleCB);
    setTabOrder(BrushStyleCB, TransparentChk);
    setTabOrder(TransparentChk, RoundedCornersChk);
    // Connected after the list is filled, as filling it changes the index and would draw a preview
    // during construction.
    connect(BrushStyleCB, &QComboBox::currentIndexChanged, this, [this] { DrawPreview(); });
}

int TFilledPropsFrm::BrushStyle() const
{
    // The position in the list is the style's number, so the items' order matters: 0 is solid, 3
    // the downward 45-degree hatch.
    return BrushStyleCB->currentIndex();
}

QBrush TFilledPropsFrm::Brush() const
{
    return QBrush(BrushColour, BrushStyleOf(BrushStyle()));
}

void TFilledPropsFrm::DrawPreview()
{
    QImage preview = ClearedPreview();
    QPainter painter(&preview);
    painter.setPen(PreviewPen());
    painter.setBrush(Brush());
    PrepareHatchBackground(painter);
    DrawPreviewShape(painter, Tag);
    painter.end();
    SetPreview(preview);
}

}  // namespace viewer
