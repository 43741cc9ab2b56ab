#pragma once
// Window tests save what they draw for a look when AULORA_SCREENSHOT_DIR names a folder; without it, nothing.
// Header only: the support library itself links no widget library.

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace testing_support {

/// The path to save a picture called `name` at, or an empty string when no pictures are wanted.
inline QString screenshotPath(const QString& name) {
    const QString folder = qEnvironmentVariable("AULORA_SCREENSHOT_DIR");
    return folder.isEmpty() || !QDir().mkpath(folder) ? QString() : QDir(folder).filePath(name);
}

inline void saveShot(QWidget& w, const QString& name) {
    if (const QString path = screenshotPath(name); !path.isEmpty())
        w.grab().save(path);
}

/// The whole screen: several windows, notices and menus together.
inline void saveScreenShot(const QString& name) {
    if (const QString path = screenshotPath(name); !path.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace testing_support
