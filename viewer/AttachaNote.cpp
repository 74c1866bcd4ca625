/*
 * Lets the user choose the colour of a note and the font and colour of its text, with a sample
 * note as preview. Each choice is stored in NoteColour or NoteFont and followed by DrawPreview,
 * which paints the sample and then runs OnNoteChanged. The callback therefore also runs whenever
 * the window is shown, not only after a change.
 */
#include "AttachaNote.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace viewer {
namespace {

// The largest size the font dialog offers for a note.
constexpr int kLargestNotePointSize = 68;

}  // namespace

TAttachaNoteFrm::TAttachaNoteFrm()
    : TAnnotationPropsFrm(QStringLiteral("AttachaNoteFrm"), QStringLiteral("Attach-a-Note Props"))
{
    // NoteColour already has its initial value here, as field initializers run before the
    // constructor's body, so the swatch starts in the right colour.
    PaletteBtn = AddColourRow(QStringLiteral("Note Color:"), QStringLiteral("PaletteBtn"), NoteColour, NoteColourShp);
    auto* font = new QHBoxLayout;
    font->addWidget(new QLabel(QStringLiteral("Text Color:"), this));
    TextColourShp = new QFrame(this);
    TextColourShp->setObjectName(QStringLiteral("TextColourShp"));
    TextColourShp->setFixedSize(40, 20);
    // This swatch has no palette button: the text colour is picked inside the font dialog.
    PaintSwatch(TextColourShp, NoteFont.Colour);
    font->addWidget(TextColourShp);
    FontBtn = new QPushButton(QStringLiteral("&Font"), this);
    FontBtn->setObjectName(QStringLiteral("FontBtn"));
    font->addWidget(FontBtn);
    font->addStretch(1);
    Layout->addLayout(font);
    connect(FontBtn, &QPushButton::clicked, this, &TAttachaNoteFrm::FontBtnClick);
}

QWidget* TAttachaNoteFrm::FocusOnShow() const
{
    return PaletteBtn;
}

void TAttachaNoteFrm::FontBtnClick()
{
    if (const std::optional<TAnnFont> chosen = ChooseAnnotationFont(NoteFont, kLargestNotePointSize, this)) {
        // The choice is stored first, because the swatch, the preview and the callback all read
        // NoteFont. Cancelling leaves it as it was.
        NoteFont = *chosen;
        PaintSwatch(TextColourShp, NoteFont.Colour);
        DrawPreview();
    }
}

void TAttachaNoteFrm::DrawPreview()
{
    QImage preview = ClearedPreview();
    QPainter painter(&preview);
    painter.setPen(AnnotationPen(Qt::black, 1, 0));
    painter.setBrush(NoteColour);
    painter.drawRect(QRect(QPoint(1, 1), QPoint(316, 105)));
    painter.drawLine(317, 5, 317, 106);
    painter.drawLine(5, 106, 318, 106);
    painter.setFont(NoteFont.Font);
    // Text is drawn with the pen's colour, so the black outline pen has to be replaced first.
    painter.setPen(NoteFont.Colour);
    painter.drawText(preview.rect(), Qt::AlignCenter, QStringLiteral("Sample"));
    // The painter must be finished with the image before it is copied into the preview.
    painter.end();
    SetPreview(preview);
    // Comes last, and may be unset.
    if (OnNoteChanged)
        OnNoteChanged();
}

}  // namespace viewer
