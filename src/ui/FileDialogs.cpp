/*
 * Save and open dialogs start in the documents folder. The home folder is used instead when the
 * documents location is unknown or is not a directory.
 */
#include "ui/FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui {

QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString inStartFolder(const QString& fileName) {
    return QDir(startFolder()).filePath(fileName);
}

} // namespace ui
