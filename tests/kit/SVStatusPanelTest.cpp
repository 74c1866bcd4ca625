/*
 * Checks that status text cannot push a window wider, first with the complete status panel and
 * then with a row made from a label and a progress bar. Each test shows the window, records its
 * size, sets an overlong text and delivers the pending layout requests before measuring again.
 */
#include "SVStatusPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(StatusPanel, ALongStatusTextLeavesTheWindowItsWidth)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    const TSVStatusPanel status = MakeStatusPanel(&window);
    layout->addWidget(status.Panel);
    window.show();
    // Read after show(), which settles the window's first size.
    const int width = window.width();

    status.Label->setText(QStringLiteral("Uploading /srv/scans/") + QString(300, u'x') + QStringLiteral(".pdf..."));
    // Changing the text only posts a layout request. With no event loop running, it must be sent
    // by hand, or the width would be compared before the layout had reacted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    EXPECT_EQ(window.width(), width);
}

TEST(StatusPanel, AStatusRowGivesTheLabelItsTextAndTheBarWhatIsLeft)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("3 Results Returned in 0.532s"), &window);
    auto* bar = new QProgressBar(&window);
    layout->addLayout(MakeStatusRow(label, bar));
    // Room for the text and a short bar, less than the bar would ask for.
    window.resize(label->sizeHint().width() + 80, 60);
    window.show();
    // Recorded after show(), since the layout's minimum may have enlarged the size asked for
    // above.
    const QSize size = window.size();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    EXPECT_GE(label->width(), label->sizeHint().width());
    // The label gets its full hint first, and the bar must still keep part of the 80 spare pixels.
    EXPECT_GT(bar->width(), 0);
    EXPECT_LE(label->width() + bar->width(), window.width());

    // A text longer than the row is cut at the window's edge instead of widening it.
    label->setText(QStringLiteral("Uploading /srv/scans/") + QString(300, u'x') + QStringLiteral(".pdf..."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(window.size(), size);
}

}  // namespace
