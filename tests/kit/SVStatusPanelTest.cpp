#include "SVStatusPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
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
    const int width = window.width();

    status.Label->setText(QStringLiteral("Uploading /srv/scans/") + QString(300, u'x') + QStringLiteral(".pdf..."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    EXPECT_EQ(window.width(), width);
}

}  // namespace
