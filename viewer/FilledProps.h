#pragma once

#include "AnnotationProps.h"

namespace viewer {

// The pen and the brush of the filled shapes.
class TFilledPropsFrm : public TPenPropsFrm {
    Q_OBJECT

public:
    TFilledPropsFrm();
    void DrawPreview() override;

    QColor BrushColour = Qt::blue;
    int BrushStyle() const;
    QBrush Brush() const;

    QPushButton* BrushPaletteBtn = nullptr;
    QFrame* BrushColourShp = nullptr;
    QComboBox* BrushStyleCB = nullptr;
};

}  // namespace viewer
