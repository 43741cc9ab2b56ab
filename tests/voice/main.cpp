#include <QGuiApplication>

#include <gtest/gtest.h>

// Capture buffers and window messages travel through the event loop; restoring the channel shows the
// hourglass, which needs a GUI application (offscreen: no display is needed).
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
