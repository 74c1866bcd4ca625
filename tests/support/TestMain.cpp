#include "BlockedWindows.h"
#include "SVTPThread.h"

#include <QApplication>

#include <gtest/gtest.h>

// One QApplication per test program, on the offscreen platform, so widgets can be created and
// driven without a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As in the programs: a modal window stays above the windows it blocks.
    platform::KeepModalWindowsAboveBlockedWindows();
    const int result = RUN_ALL_TESTS();
    // A test may end with a request out: its component stopped the worker, which ends once its
    // transfer notices, after the test. Left to the end of the program, a worker that ended is
    // never deleted, and the leak checker counts it against the test that ran last.
    constexpr std::chrono::seconds kLastWorkersGuard{60};  // a guard against a hang, never a measure
    TSVTPThread::LetLastWorkersEnd(kLastWorkersGuard);
    return result;
}
