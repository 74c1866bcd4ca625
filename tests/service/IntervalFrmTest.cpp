// The interval fields of the Interval and File Mover windows.

#include "FileMoverFrm.h"
#include "IntervalFrm.h"

#include "SVInt.h"

#include "StavlinTest.h"

#include <QComboBox>
#include <QCoreApplication>

using namespace service;

namespace {

// Where each field's input starts inside Window.
QList<int> InputLefts(QWidget& Window)
{
    Window.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<int> lefts;
    for (const char* name : {"HoursInt", "MinutesInt", "SecondsInt"}) {
        const auto* field = Window.findChild<TSVInt*>(QString::fromLatin1(name));
        lefts.append(field->findChild<QComboBox*>()->mapTo(&Window, QPoint(0, 0)).x());
    }
    return lefts;
}

class IntervalFieldsTest : public StavlinTest {};

TEST_F(IntervalFieldsTest, TheInputsStartAtOneLeftEdge)
{
    TIntervalFrm interval(3725);
    TFileMoverFrm mover(TKWHopperly_FileMover{});
    for (QWidget* window : {static_cast<QWidget*>(&interval), static_cast<QWidget*>(&mover)}) {
        const QList<int> lefts = InputLefts(*window);
        EXPECT_EQ(lefts, QList<int>(3, lefts.first())) << window->objectName().toStdString();
    }
}

}  // namespace
