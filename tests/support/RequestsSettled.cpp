#include "RequestsSettled.h"

#include "SVTPThread.h"

#include <QCoreApplication>
#include <QTest>

bool RequestsSettled()
{
    constexpr int kGuardMs = 20'000;
    QCoreApplication::processEvents();
    return QTest::qWaitFor(
        [] {
            if (TSVTPThread::LiveCount() > 0)
                return false;
            // The last reply's handler may have left a request to a zero-time timer.
            QCoreApplication::processEvents();
            return TSVTPThread::LiveCount() == 0;
        },
        kGuardMs);
}
