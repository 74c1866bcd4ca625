#include "MDTFieldBand.h"

#include <QAbstractButton>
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
    Box->setWidget(band);
    return band;
}

void TMDTFieldBand::Place(QWidget* Field, int Top, int Height)
{
    Field->setGeometry(kFieldLeft, Top, qMax(0, width() - kFieldMargin), Height);
    Field->show();
}

void LayOutFieldWindow(QWidget* Window, QScrollArea* Box, QLayout* Bottom, QWidget* StatusPanel)
{
    auto* layout = new QVBoxLayout(Window);
    layout->setContentsMargins(7, 8, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Box, 1);
    layout->addLayout(Bottom);
    layout->addWidget(StatusPanel);
}

void TMDTFieldBand::ClearFields()
{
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

void ClickOnShiftEnter(QWidget* Window, QAbstractButton* Button)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, Window);
        QObject::connect(shortcut, &QShortcut::activated, Button, [Button] {
            if (Button->isEnabled())
                Button->click();
        });
    }
}
