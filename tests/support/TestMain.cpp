#include <QApplication>

#include <gtest/gtest.h>

// One QApplication per test program, on the offscreen platform, so widgets can be created and
// driven without a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
