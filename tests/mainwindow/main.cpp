// Widget tests run offscreen on a 1280 x 1024 screen at 96 dpi, so the first showing raises no screen warning;
// the X11 tests start this program again with QT_QPA_PLATFORM=xcb.

#include "app/Application.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"windowFrameMargins": true, "screens": [{"name": "offscreen", "x": 0, "y": 0,
                          "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    }
    // The program's own application object, with its guard around every event handler.
    app::TAuloraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aulora Live Virtual Room"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
