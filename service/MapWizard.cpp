#include "MapWizard.h"

#include "MainFrm.h"
#include "SVTP.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace service {

TMapWizard::TMapWizard(TMainFrm& Main, const QString& Name, QSize Minimum, QWidget* Parent)
    : QDialog(Parent), main_(Main), title_(QGuiApplication::applicationDisplayName())
{
    setObjectName(Name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setMinimumSize(Minimum);

    PC = new QStackedWidget(this);
    PC->setObjectName(QStringLiteral("PC"));
    CancelBtn = new QPushButton(QStringLiteral("C&ancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    BackBtn = new QPushButton(QStringLiteral("&Back"), this);
    BackBtn->setObjectName(QStringLiteral("BackBtn"));
    NextBtn = new QPushButton(QStringLiteral("&Next"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setDefault(true);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtnClick(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(BackBtn);
    buttons->addWidget(NextBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PC, 1);
    layout->addLayout(buttons);

    TP = new TSVTP(this);
    TP->setObjectName(QStringLiteral("TP"));
    TP->OnFailure = [this](const QString& Text, int Code, int ID) { ShowRequestFailure(this, Text, Code, ID); };
}

void TMapWizard::TakeSession()
{
    if (main_.TP)
        CopyConnection(*main_.TP, *TP);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
}

void TMapWizard::ShowTitleOf(const QWidget* Page)
{
    // Each page's title starts with its own " - ", so one dash stands between the two.
    setWindowTitle(title_ + Page->property("Title").toString());
}

}  // namespace service
