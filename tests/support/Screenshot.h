#pragma once
// Window tests save what they draw for a look when AULORA_SCREENSHOT_DIR names a folder; without it, nothing.
// Header only: the support library itself links no widget library.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testing_support {

inline void saveShot(QWidget& w, const QString& name) {
    const QString folder = qEnvironmentVariable("AULORA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(name));
}

} // namespace testing_support
