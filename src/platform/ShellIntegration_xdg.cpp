#include "platform/ShellIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {
namespace {

const QString kDesktopFile = kShellName + QStringLiteral(".desktop");
const QStringList kSchemes = {QStringLiteral("aur7join"), QStringLiteral("aur7url"), QStringLiteral("al7")};

QString sessionMimeType(const ShellRegistration& reg) {
    return QStringLiteral("application/x-") + reg.extension.mid(1) + QStringLiteral("session");
}

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content);
    return f.commit();
}

QByteArray desktopEntry(const ShellRegistration& reg) {
    QStringList mimeTypes{sessionMimeType(reg)};
    for (const QString& s : kSchemes)
        mimeTypes << QStringLiteral("x-scheme-handler/") + s;
    QString verb = reg.openVerb;
    verb.remove(u'&');
    // %u passes the link or file as one argument, quoted by the launcher.
    const QString exec = QStringLiteral("\"%1\" %u").arg(reg.executablePath);
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Aulora Live\nGenericName=%1\n"
                                         "Comment=%2\nIcon=%3\nExec=%4\nTerminal=false\n"
                                         "Categories=Education;Network;\nMimeType=%5;\nActions=PlaySession;\n")
                              .arg(reg.genericName, reg.comment, kShellName, exec, mimeTypes.join(u';'));
    const QString play =
        QStringLiteral("\n[Desktop Action PlaySession]\nName=%1\nExec=\"%2\" %f\n").arg(verb, reg.executablePath);
    return (entry + play).toUtf8();
}

QByteArray mimePackage(const ShellRegistration& reg) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n    <comment>%2</comment>\n"
                          "    <glob pattern=\"*%3\"/>\n  </mime-type>\n</mime-info>\n")
        .arg(sessionMimeType(reg), reg.typeName, reg.extension)
        .toUtf8();
}

// Sets key=value lines in one section of a desktop-style list file, keeping every other line as it is.
QByteArray withDefaults(const QByteArray& existing, const QString& section, const QStringList& keys,
                        const QString& value) {
    QStringList lines = QString::fromUtf8(existing).split(u'\n');
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QString header = u'[' + section + u']';
    qsizetype start = lines.indexOf(header);
    if (start < 0) {
        lines << header;
        start = lines.size() - 1;
    }
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].startsWith(u'['))
        ++end;
    for (const QString& key : keys) {
        const QString line = key + u'=' + value;
        bool found = false;
        for (qsizetype i = start + 1; i < end; ++i)
            if (lines[i].startsWith(key + u'=')) {
                lines[i] = line;
                found = true;
            }
        if (!found)
            lines.insert(end++, line);
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

} // namespace

bool registerShellTypes(const ShellRegistration& reg, const QString& dataHome, const QString& configHome) {
    bool ok = writeFile(dataHome + QStringLiteral("/applications/") + kDesktopFile, desktopEntry(reg));
    ok = writeFile(dataHome + QStringLiteral("/mime/packages/aulora-live.xml"), mimePackage(reg)) && ok;
    for (const auto& [size, png] : reg.iconPngs)
        ok = writeFile(QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png").arg(dataHome).arg(size).arg(kShellName),
                       png) &&
             ok;

    QStringList keys{sessionMimeType(reg)};
    for (const QString& s : kSchemes)
        keys << QStringLiteral("x-scheme-handler/") + s;
    const QString listPath = configHome + QStringLiteral("/mimeapps.list");
    QFile list(listPath);
    const QByteArray existing = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
    list.close();
    return writeFile(listPath, withDefaults(existing, QStringLiteral("Default Applications"), keys, kDesktopFile)) &&
           ok;
}

bool isInstalledProgram(const QString& executablePath) {
    const QString path = QFileInfo(executablePath).canonicalFilePath();
    if (path.isEmpty())
        return false;
    const QString localBin = QDir::homePath() + QStringLiteral("/.local/bin/");
    for (const QString& prefix : {QStringLiteral("/usr/bin/"), QStringLiteral("/usr/local/bin/"),
                                  QStringLiteral("/usr/games/"), QStringLiteral("/opt/"), localBin})
        if (path.startsWith(prefix))
            return true;
    return false;
}

QString userDataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
QString userConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace platform
