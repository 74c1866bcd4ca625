#include <QApplication>

#include <gtest/gtest.h>

// The page engine's test program: on the display the environment names (Xvfb), with OpenGL
// contexts shared as the client shares them. Listing the tests needs no display.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
