#include "platform/ShellIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {
namespace {

const QString kDesktopFile = QStringLiteral("aulora-live.desktop");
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
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Aulora Live\nGenericName=%1\nComment=%2\n"
                          "Exec=%3\nTerminal=false\nCategories=Education;Network;\nMimeType=%4;\n")
        .arg(reg.typeName, verb, exec, mimeTypes.join(u';'))
        .toUtf8();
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

QString userDataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
QString userConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace platform
