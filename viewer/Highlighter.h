/*
 * Declares a form that holds one colour, yellow at first, and gives its base the preview and the
 * focus widget.
 */
#pragma once

#include "AnnotationProps.h"

namespace viewer {

// The colour of the highlighter.
class THighlighterFrm : public TAnnotationPropsFrm {
    Q_OBJECT

public:
    THighlighterFrm();
    void DrawPreview() override;

    QColor Colour = Qt::yellow;
    QPushButton* PaletteBtn = nullptr;
    QFrame* ColourShp = nullptr;

protected:
    QWidget* FocusOnShow() const override;
};

}  // namespace viewer
