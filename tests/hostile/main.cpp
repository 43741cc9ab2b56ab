#include <QApplication>

#include <gtest/gtest.h>

// The window tests need a display (Xvfb in the test command); the core tests run on any platform plugin.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
