#include <QApplication>

#include <gtest/gtest.h>

// Camera pictures, connection results and frames reach the cores through the event loop; the windows run
// offscreen unless the caller picked a platform.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
