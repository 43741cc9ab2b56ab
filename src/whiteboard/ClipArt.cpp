/*
 * Finds the clip-art folders and picture files on disk with QDir, and works out where an inserted
 * picture lands next to the selected object.
 */
#include "whiteboard/ClipArt.h"

#include "whiteboard/PaintObject.h"

#include <QDir>
#include <QFileInfo>

namespace whiteboard {

QString clipArtRoot(const QString& configured, const QString& programFolder) {
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return QDir(configured).absolutePath();
    return QDir(programFolder).filePath(QStringLiteral("ClipArt"));
}

QStringList clipArtGroups(const QString& root) {
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name | QDir::IgnoreCase);
}

QStringList clipArtPictures(const QString& root, const QString& group) {
    // Only a group of this root: a stored group name must not lead anywhere else.
    if (group.isEmpty() || group.contains(u'/') || group.contains(u'\\') || group == QLatin1String("..") ||
        !clipArtGroups(root).contains(group))
        return {};
    const QDir dir(QDir(root).filePath(group));
    QStringList files;
    // The name filters pick the picture types; entries come back sorted by name ignoring case,
    // each as an absolute path.
    const QStringList filters = {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                 QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.ico")};
    for (const QFileInfo& f : dir.entryInfoList(filters, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase))
        files << f.absoluteFilePath();
    return files;
}

QPoint clipArtPlacement(const TPaintObject* selected, int designWidth, double sx) {
    if (!selected)
        return {};
    // Widened to 64 bits before adding, so Right()+5 cannot overflow int. Example at sx 1 with
    // designWidth 800: Right() 780 gives x 785, which passes 770, so the picture goes to (0,
    // Bottom()+5); Right() 600 gives (605, Top()).
    const int x = roundEven((std::int64_t{selected->Right()} + 5) * sx);
    if (x > roundEven((std::int64_t{designWidth} - 30) * sx))
        return {0, roundEven((std::int64_t{selected->Bottom()} + 5) * sx)};
    return {x, roundEven(selected->Top() * sx)};
}

} // namespace whiteboard
