#include "protocol/WorkingFolders.h"

#include "platform/ShellIntegration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace protocol {
namespace {

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

bool writable(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

WorkingFolders WorkingFolders::prepare(const QString& executablePath, const QString& baseOverride) {
    WorkingFolders f;
    f.program = withSlash(QFileInfo(executablePath).absolutePath());
    QString base = baseOverride.isEmpty() ? qEnvironmentVariable("AULORA_DATA_DIR") : baseOverride;
    // An installed program never keeps its data beside itself, even when it could (run as root).
    if (base.isEmpty())
        base = writable(f.program) && !platform::isInstalledProgram(executablePath)
                   ? f.program
                   : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/aulora");
    f.base = withSlash(base);
    f.localData = f.base + QStringLiteral("LocalData/");
    f.userPictures = f.base + QStringLiteral("UserImages/");
    f.boardTemplates = f.base + QStringLiteral("WbTemplates/");
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // One folder per running program: two clients of one user must not empty each other's files.
    f.temp = withSlash(runtime) + QStringLiteral("AuloraTemp/%1/").arg(QCoreApplication::applicationPid());
    for (const QString& dir : {f.localData, f.userPictures, f.temp})
        QDir().mkpath(dir);
    return f;
}

void WorkingFolders::emptyTemp() const {
    removeTemp();
    QDir().mkpath(temp);
}

void WorkingFolders::removeTemp() const {
    // Guard against ever removing a root or a short system path.
    if (temp.size() <= 3 || !temp.contains(QStringLiteral("/AuloraTemp/")))
        return;
    QDir(temp).removeRecursively();
    // The shared parent goes too once no other running client keeps a folder in it (rmdir fails while not empty).
    QDir parent(temp);
    if (parent.cdUp())
        QDir().rmdir(parent.absolutePath());
}

void writeVersionIni(const QString& folder) {
    QSettings ini(withSlash(folder) + QStringLiteral("Version7.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ProductVersion"));
    ini.setValue(QStringLiteral("Version"), QString::fromLatin1(kProductVersion));
    ini.setValue(QStringLiteral("Released"), QString::fromLatin1(kReleaseDate));
}

} // namespace protocol
