#include <QGuiApplication>

#include <gtest/gtest.h>

// Camera pictures, connection results and frames reach the cores through the event loop (offscreen: no display
// is needed).
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
