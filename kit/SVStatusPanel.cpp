#include "SVStatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

TSVStatusPanel MakeStatusPanel(QWidget* Owner)
{
    auto* panel = new QWidget(Owner);
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setFixedHeight(42);
    auto* label = new QLabel(QStringLiteral("Idle..."), panel);
    label->setObjectName(QStringLiteral("StatusLbl"));
    // The status names files, paths and servers as a request goes on: a long text is cut at the
    // window's edge instead of widening the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* bar = new QProgressBar(panel);
    bar->setObjectName(QStringLiteral("StatusPB"));
    bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label);
    layout->addWidget(bar);
    return {panel, label, bar};
}

QHBoxLayout* MakeStatusRow(QLabel* Label, QProgressBar* PB)
{
    Label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // An explicit minimum stands in for the text's width as the least the row needs.
    Label->setMinimumWidth(1);
    PB->setSizePolicy(QSizePolicy::Ignored, PB->sizePolicy().verticalPolicy());
    auto* row = new QHBoxLayout;
    row->addWidget(Label);
    row->addWidget(PB, 1);
    return row;
}
