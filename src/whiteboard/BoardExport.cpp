/*
 * Turns board titles and file extensions into file names and formats. It also writes a board as a
 * one-slide library presentation: the JPEG slide, an INI index describing it, and the upload
 * record that names both files.
 */
#include "whiteboard/BoardExport.h"

#include "whiteboard/BoardModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace whiteboard {

QString boardFileBaseName(const QString& title) {
    QString name = title;
    // For example, the title "a.b/c" becomes "a_b_c".
    for (QChar c : {u'.', u'/', u'\\'})
        name.replace(c, u'_');
    return name;
}

std::optional<int> boardFileFormat(const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return 0;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return 1;
    if (ext == QLatin1String("png"))
        return 2;
    return std::nullopt;
}

std::optional<protocol::PresentationUpload> exportForLibrary(const TBoardModel& board, const QString& folder,
                                                             const QString& name, int ownUserId, int room,
                                                             qint64 tickCount) {
    const QDir dir(folder);
    const QString slide = dir.filePath(QStringLiteral("Slide_1.jpg"));
    // The index is named after the "document", which for a board is its picture.
    const QString index = dir.filePath(boardFileBaseName(name) + QStringLiteral(".jpg"));
    // Old files are removed first, so QSettings does not read keys from an earlier index and no
    // stale slide is left behind.
    QFile::remove(slide);
    QFile::remove(index);
    // If the slide cannot be saved, the index is never written.
    if (!board.SaveToFile(slide, 1))
        return std::nullopt;
    {
        QSettings ini(index, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Presentation"));
        ini.setValue(QStringLiteral("Name"), name);
        ini.setValue(QStringLiteral("FileName"), name);
        ini.setValue(QStringLiteral("SlidesCount"), 1);
        ini.endGroup();
        ini.beginGroup(QStringLiteral("Slides"));
        ini.setValue(QStringLiteral("1"), QStringLiteral("Slide_1.jpg"));
        ini.endGroup();
        // sync() writes the file now, so status() reports a write error here. The slide is then
        // removed again, so a failed export leaves neither file.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            QFile::remove(slide);
            return std::nullopt;
        }
    }
    protocol::PresentationUpload upload;
    // For user 7 in room 3 at tick count 1200, the key is "wbrd7_r3_tc1200".
    upload.key = QStringLiteral("wbrd%1_r%2_tc%3").arg(ownUserId).arg(room).arg(tickCount);
    upload.group = kStoredBoardsGroup;
    upload.indexFile = index;
    upload.pages = {slide};
    return upload;
}

} // namespace whiteboard
