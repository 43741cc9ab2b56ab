// The browser needs an X server: under one (DISPLAY set) the tests run on xcb; without one the cases that show
// a page are left out and the rest run offscreen.
#include "webtour/ui/LazyWebView.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        qputenv("QT_QPA_PLATFORM", "xcb");
    webtour::ui::prepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_FLAG_SET(filter, "SharedAddress.*");
    return RUN_ALL_TESTS();
}
