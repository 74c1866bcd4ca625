#pragma once

#include "AnnotationProps.h"

#include <functional>

namespace viewer {

// The colour of the note and the font of its text.
class TAttachaNoteFrm : public TAnnotationPropsFrm {
    Q_OBJECT

public:
    TAttachaNoteFrm();
    void DrawPreview() override;
    void FontBtnClick();

    QColor NoteColour = Qt::yellow;
    TAnnFont NoteFont = DefaultAnnotationFont(Qt::black);
    // Runs after each change, so that an open note takes the new colour and font.
    std::function<void()> OnNoteChanged;

    QPushButton* PaletteBtn = nullptr;
    QFrame* NoteColourShp = nullptr;
    QPushButton* FontBtn = nullptr;
    QFrame* TextColourShp = nullptr;

protected:
    QWidget* FocusOnShow() const override;
};

}  // namespace viewer
