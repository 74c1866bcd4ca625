/*
 * Lays out and resizes field controls whose number is known only at run time, and gives their
 * window its sending button, Cancel and closing behaviour. A derived window calls MakeButtons and
 * then LayOut, and fills the band through Place after ClearFields has emptied it.
 */
#include "MDTFieldBand.h"

#include "SVMDTRecs.h"
#include "SVTP.h"

#include <QLabel>
#include <QPushButton>
#include <QKeySequence>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

TMDTFieldBand* TMDTFieldBand::InScrollBox(QWidget* Window, QScrollArea*& Box)
{
    Box = new QScrollArea(Window);
    Box->setObjectName(QStringLiteral("SB"));
    Box->setWidgetResizable(true);
    Box->setFrameShape(QFrame::StyledPanel);
    auto* band = new TMDTFieldBand;
    // The band is created without a parent; setWidget makes the scroll box its owner.
    Box->setWidget(band);
    return band;
}

void TMDTFieldBand::Place(QWidget* Field, int Top, int Height)
{
    // A band 300 wide gives fields of 270, leaving 15 free on both sides; below 30 the width stays
    // at 0. The show() is needed because a child added to a visible parent starts hidden.
    Field->setGeometry(kFieldLeft, Top, qMax(0, width() - kFieldMargin), Height);
    Field->show();
}

void TMDTFieldBand::ClearFields()
{
    // Direct children only: deleting a field also deletes its own children, which would otherwise
    // be in the list as dangling pointers.
    for (QWidget* field : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete field;
}

void TMDTFieldBand::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* field : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        field->resize(qMax(0, width() - kFieldMargin), field->height());
}

QPixmap MDTLookupGlyph()
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int x : {3, 7, 11})
        painter.drawRect(x, 10, 2, 2);
    return glyph;
}

TMDTFieldWindow::TMDTFieldWindow(const QString& Name, const QString& Caption)
    : TSVFamilyForm(MDTRecordsFamily(), Name, QSize(305, 276))
{
    setWindowTitle(Caption);
    setAttribute(Qt::WA_QuitOnClose, false);
    SetMinimumWindowSize(QSize(0, 276));
    fields_ = TMDTFieldBand::InScrollBox(this, SB);
}

TMDTFieldWindow::~TMDTFieldWindow()
{
    // Stops a request still running before the window it reports to is gone.
    TP->Abort();
}

QPushButton* TMDTFieldWindow::MakeButtons(const char* Name, const QString& Caption)
{
    auto* send = new QPushButton(Caption, this);
    send->setObjectName(QLatin1String(Name));
    send->setToolTip(QStringLiteral("(Shift-Enter)"));
    send->setFixedSize(78, 25);
    send->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setFixedSize(78, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    for (const QKeySequence& keys : {QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, send, [send] {
            if (send->isEnabled())
                send->click();
        });
    }
    return send;
}

void TMDTFieldWindow::LayOut(QLayout* Bottom)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 8, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SB, 1);
    layout->addLayout(Bottom);
    layout->addWidget(StatusPanel);
    StatusLbl->setText(QStringLiteral("Idle..."));
}

// Goes through done(), so cancelling saves the placement too.
void TMDTFieldWindow::reject()
{
    done(mrCancel);
}

void TMDTFieldWindow::done(int result)
{
    // Has to come before the base done(), which hides the window and would make isVisible() false.
    if (RemembersPlacement() && isVisible())
        SavePlacement();
    TSVFamilyForm::done(result);
}
