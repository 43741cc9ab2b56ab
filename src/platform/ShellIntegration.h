#pragma once
// Registration of the recorded-session file type and the link schemes with the desktop, and opening
// documents and addresses with the desktop's default programs.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace platform {

struct ShellRegistration {
    QString executablePath;
    QString extension = QStringLiteral(".al7"); ///< recorded sessions
    /// The description of the recorded-session type, and the verb that opens one.
    QString typeName = QStringLiteral("Aulora Live 7 Recorded Session");
    QString openVerb = QStringLiteral("&Play Session");
    /// The program's own entry.
    QString genericName = QStringLiteral("Virtual Classroom Client");
    QString comment = QStringLiteral("Take part in live virtual-classroom sessions and play recorded ones");
    /// The program's icon as PNG files, by size in pixels (installed as "aulora-live" in the hicolor theme).
    std::vector<std::pair<int, QByteArray>> iconPngs;
};

/// The name of the icon and of the desktop entry (without ".desktop").
inline const QString kShellName = QStringLiteral("aulora-live");

/// Writes the desktop entry (handler of the aur7join, aur7url and al7 schemes and of the session file type, with a
/// "Play Session" action), the program's icon and the MIME type of the extension into dataHome (the user's data
/// folder, normally ~/.local/share), and makes the entry the default for them in configHome/mimeapps.list.
/// Idempotent. Returns false when a file could not be written (the caller skips the step silently).
bool registerShellTypes(const ShellRegistration& reg, const QString& dataHome, const QString& configHome);

/// True for a program installed where programs are installed (/usr, /usr/local, /opt, ~/.local/bin): only such a
/// program registers itself at start, so a build tree or a copy that is tried out never becomes the desktop's
/// handler of the links.
bool isInstalledProgram(const QString& executablePath);

/// The user's data and config folders (XDG_DATA_HOME / XDG_CONFIG_HOME or their defaults).
QString userDataHome();
QString userConfigHome();

} // namespace platform
