#include "BlockedWindows.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// The windows of these tests are real X windows, which a window manager stacks: unlike the other
// test programs, this one runs on the xcb platform, on the display the lane gives it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists every program's tests in every lane, those without a display too.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "wm_tests needs an X display without a window manager: run it under xvfb-run\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // As in the programs: a modal window stays above the windows it blocks.
    platform::KeepModalWindowsAboveBlockedWindows();
    return RUN_ALL_TESTS();
}
