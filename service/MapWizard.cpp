/*
 * Builds the frame the map wizards have in common and places it over its parent window. The
 * constructor makes the page stack, the buttons and the request component, and leaves the pages
 * and the reactions to Next and Back to the derived class. TakeSession copies the connection and
 * reads the parent's position as they are when it is called. ShowTitleOf reads the page's
 * property, which must be set before the call.
 */
#include "MapWizard.h"

#include "MainFrm.h"
#include "SVTP.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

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
    // Called through a lambda, the virtual method is looked up at the click, when the derived
    // class is fully built.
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
    if (!parentWidget())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(parentWidget()->frameGeometry().center());
    // A wizard larger than the window would leave the screen, its buttons out of reach.
    if (const QScreen* screen = parentWidget()->screen()) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside the area, hence the + 1. With an area from 0 to 1919, a
        // frame 800 wide at 1500 moves to 1120. One 2000 wide would get -80, and the outer max
        // puts it at 0, so the left edge wins.
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}

void TMapWizard::ShowTitleOf(const QWidget* Page)
{
    // Each page's title starts with its own " - ", so one dash stands between the two.
    setWindowTitle(title_ + Page->property("Title").toString());
}

}  // namespace service
