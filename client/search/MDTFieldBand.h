#pragma once

#include <QPixmap>
#include <QWidget>

// What the MDT windows whose fields the server defines share: the band inside the scroll box
// that holds the run-time field controls, and the glyph of their lookup buttons.
class TMDTFieldBand : public QWidget {
public:
    // The fields end this much short of the band's width.
    static constexpr int kFieldMargin = 30;

    using QWidget::QWidget;

    // Deletes the field controls of the previous reply.
    void ClearFields();

protected:
    // The fields follow the scroll box's width, as anchored controls do.
    void resizeEvent(QResizeEvent* event) override;
};

// Three dots on the lookup-set fields' buttons.
QPixmap MDTLookupGlyph();
