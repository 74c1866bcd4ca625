#pragma once

#include <QPixmap>
#include <QWidget>

class QAbstractButton;
class QLayout;
class QScrollArea;

// What the MDT windows whose fields the server defines share: the band inside the scroll box
// that holds the run-time field controls, the window's layout around it, the glyph of their
// lookup buttons, and Shift+Enter.
class TMDTFieldBand : public QWidget {
public:
    // The fields start this far from the band's left and end this much short of its width.
    static constexpr int kFieldLeft = 15;
    static constexpr int kFieldMargin = 30;

    using QWidget::QWidget;

    // A new band in a new scroll box "SB" of Window, which Box gets.
    static TMDTFieldBand* InScrollBox(QWidget* Window, QScrollArea*& Box);

    // Deletes the field controls of the previous reply.
    void ClearFields();
    // Shows a field control of the band at Top, Height high, across the band's width.
    void Place(QWidget* Field, int Top, int Height);

protected:
    // The fields follow the scroll box's width, as anchored controls do.
    void resizeEvent(QResizeEvent* event) override;
};

// Window's layout: the scroll box Box taking the spare height, the row Bottom of its buttons under
// it, then the status panel.
void LayOutFieldWindow(QWidget* Window, QScrollArea* Box, QLayout* Bottom, QWidget* StatusPanel);

// Three dots on the lookup-set fields' buttons.
QPixmap MDTLookupGlyph();

// Shift+Enter anywhere in Window clicks Button while it is enabled.
void ClickOnShiftEnter(QWidget* Window, QAbstractButton* Button);
