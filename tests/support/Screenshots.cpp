/*
 * Saves a picture only when AULORA_SCREENSHOT_DIR is set and the folder can be created; a null
 * widget grabs the whole primary screen.
 */
#include "support/Screenshots.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace testing_support {

void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("AULORA_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString file = QDir(folder).filePath(name);
    if (widget)
        widget->grab().save(file);
    else
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

} // namespace testing_support
