/*
 * Offers the highlighter's single colour and previews it as a rectangle whose outline and filling
 * share that colour.
 */
#include "Highlighter.h"

#include <QPainter>
#include <QPushButton>

namespace viewer {

THighlighterFrm::THighlighterFrm()
    : TAnnotationPropsFrm(QStringLiteral("HighlighterFrm"), QStringLiteral("Highlighter Props"))
{
    PaletteBtn = AddColourRow(QStringLiteral("Color:"), QStringLiteral("PaletteBtn"), Colour, ColourShp);
}

QWidget* THighlighterFrm::FocusOnShow() const
{
    return PaletteBtn;
}

void THighlighterFrm::DrawPreview()
{
    QImage preview = ClearedPreview();
    QPainter painter(&preview);
    painter.setPen(AnnotationPen(Colour, 1, 0));
    painter.setBrush(Colour);
    // QRect counts both corners in, so this one is 267 by 56 pixels.
    painter.drawRect(QRect(QPoint(26, 26), QPoint(292, 81)));
    painter.end();
    SetPreview(preview);
}

}  // namespace viewer
