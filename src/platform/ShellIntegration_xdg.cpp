/*
 * Installs the program's desktop entry, MIME description and icons into the user's data folder and
 * points mimeapps.list at the entry, all from copies compiled into the program as Qt resources.
 * registerShellTypes drives the work. It rewrites the Exec and TryExec lines of the bundled entry
 * with the running program's path and writes each file through writeFile, which leaves an
 * unchanged file alone. It then merges the entry's MimeType list into the Default Applications
 * section. When the program runs from an installed tree the function only deletes a user-level
 * entry of the same name.
 */
#include "platform/ShellIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

// The package's desktop files, built into the program.
static QByteArray packagedDesktopFile(const QString& name) {
    // Registers the DesktopFiles resource so the :/platform/ paths resolve. A missing resource
    // gives an empty array, which is how programIconPng reports a size it has no icon for.
    Q_INIT_RESOURCE(DesktopFiles);
    QFile f(QStringLiteral(":/platform/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace platform {
namespace {

const QString kDesktopFile = QStringLiteral("aulora-live.desktop");
const QString kMimeFile = QStringLiteral("aulora-live.xml");

bool writeFile(const QString& path, const QByteArray& content) {
    // The parent folder is created first, so a fresh data folder needs no setup; if creating it
    // fails, the open below fails too.
    QDir().mkpath(QFileInfo(path).path());
    QFile existing(path);
    // Identical content is left untouched, so repeated registration neither rewrites the file nor
    // changes its time.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees a
    // half-written entry or list.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(content);
    return f.commit();
}

// The package's entry, started by its full path: a build folder is not on the path.
QStringList desktopEntryLines(const ShellRegistration& reg) {
    QStringList lines = QString::fromUtf8(packagedDesktopFile(kDesktopFile)).split(u'\n');
    for (QString& line : lines) {
        // The program's name becomes its quoted path; the launcher's argument (%u, %f) stays.
        if (line.startsWith(QStringLiteral("Exec=")))
            line = QStringLiteral("Exec=\"%1\"").arg(reg.executablePath) + line.mid(line.indexOf(u' '));
        else if (line.startsWith(QStringLiteral("TryExec=")))
            line = QStringLiteral("TryExec=") + reg.executablePath;
    }
    return lines;
}

QStringList handledTypes(const QStringList& entryLines) {
    for (const QString& line : entryLines)
        if (line.startsWith(QStringLiteral("MimeType=")))
            return line.mid(9).split(u';', Qt::SkipEmptyParts);
    return {};
}

// Sets key=value lines in one section of a desktop-style list file, keeping every other line as it is.
QByteArray withDefaults(const QByteArray& existing, const QString& section, const QStringList& keys,
                        const QString& value) {
    QStringList lines = QString::fromUtf8(existing).split(u'\n');
    // Trailing blank lines are dropped so a new section or key lands right after the last content
    // line and the output ends in exactly one newline.
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const QString header = u'[' + section + u']';
    qsizetype start = lines.indexOf(header);
    if (start < 0) {
        lines << header;
        start = lines.size() - 1;
    }
    // The section runs until the next line starting with '['; a header appended above has no such
    // line after it, so end becomes the list's size.
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].startsWith(u'['))
        ++end;
    for (const QString& key : keys) {
        const QString line = key + u'=' + value;
        bool found = false;
        // Every existing line for the key in this section is overwritten, and a key the section
        // lacks is inserted at its end; end++ keeps later inserts in order after it. Example: with
        // [Default Applications] followed by [Added Associations], a new key b goes just before
        // [Added Associations].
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

bool isInstalledProgram(const QString& executablePath) {
    const QString program = QFileInfo(executablePath).absolutePath();
    // Example: /usr/bin/aulora-live checks /usr/bin/../share/applications/aulora-live.desktop.
    return QFileInfo::exists(program + QStringLiteral("/../share/applications/") + kDesktopFile);
}

bool registerShellTypes(const ShellRegistration& reg, const QString& dataHome, const QString& configHome) {
    const QString entryPath = dataHome + QStringLiteral("/applications/") + kDesktopFile;
    if (isInstalledProgram(reg.executablePath)) {
        // A user-level entry of the same name would take precedence over the package's own, so it
        // is deleted; a file that is not there is no failure.
        QFile::remove(entryPath);
        return true;
    }
    const QStringList entry = desktopEntryLines(reg);
    bool ok = writeFile(entryPath, entry.join(u'\n').toUtf8());
    // Each write runs before "&& ok", so a failed write does not skip the later ones; ok only
    // records that one of them failed.
    ok = writeFile(dataHome + QStringLiteral("/mime/packages/") + kMimeFile, packagedDesktopFile(kMimeFile)) && ok;
    for (int size : kProgramIconSizes)
        ok = writeFile(QStringLiteral("%1/icons/hicolor/%2x%2/apps/aulora-live.png").arg(dataHome).arg(size),
                       programIconPng(size)) &&
             ok;

    const QString listPath = configHome + QStringLiteral("/mimeapps.list");
    QFile list(listPath);
    // A missing or unreadable mimeapps.list counts as empty, and the file is then written with a
    // fresh Default Applications section.
    const QByteArray existing = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
    list.close();
    return writeFile(listPath, withDefaults(existing, QStringLiteral("Default Applications"), handledTypes(entry),
                                            kDesktopFile)) &&
           ok;
}

QByteArray programIconPng(int size) {
    // Example: size 48 reads :/platform/icons/48.png.
    return packagedDesktopFile(QStringLiteral("icons/%1.png").arg(size));
}

QString userDataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
QString userConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace platform
