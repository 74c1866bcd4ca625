#pragma once

#include <QPixmap>
#include <QWidget>

class QAbstractButton;

// What the MDT windows whose fields the server defines share: the band inside the scroll box
// that holds the run-time field controls, the glyph of their lookup buttons, and Shift+Enter.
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

// Shift+Enter anywhere in Window clicks Button while it is enabled.
void ClickOnShiftEnter(QWidget* Window, QAbstractButton* Button);
