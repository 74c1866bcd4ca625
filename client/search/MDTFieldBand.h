#pragma once

#include "SVFamilyForm.h"

#include <QPixmap>
#include <QWidget>

class QLayout;
class QPushButton;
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

// Three dots on the lookup-set fields' buttons.
QPixmap MDTLookupGlyph();

// The window of a master-document-type form whose fields the server defines: the band in its
// scroll box SB, the button that sends the fields (disabled until a form has arrived; Shift+Enter
// anywhere in the window clicks it) beside Cancel, the status panel under them, and the placement
// saved as the window closes.
class TMDTFieldWindow : public TSVFamilyForm {
public:
    QScrollArea* SB;
    QPushButton* CancelBtn = nullptr;

    void done(int result) override;
    void reject() override;

protected:
    TMDTFieldWindow(const QString& Name, const QString& Caption);
    ~TMDTFieldWindow() override;

    // The sending button Name captioned Caption, then Cancel: made in this order, the order the
    // focus takes.
    QPushButton* MakeButtons(const char* Name, const QString& Caption);
    // The band taking the spare height, the row Bottom of the buttons under it, then the status
    // panel.
    void LayOut(QLayout* Bottom);

    TMDTFieldBand* fields_ = nullptr;
};
