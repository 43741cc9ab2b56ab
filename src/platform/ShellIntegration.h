#pragma once
// Registration of the recorded-session file type and the link schemes with the desktop, and opening
// documents and addresses with the desktop's default programs.

#include <QString>

namespace platform {

struct ShellRegistration {
    QString executablePath;
};

/// True when the program runs from an installed tree: the package's desktop entry lies in ../share/applications
/// beside the program's folder. The package then registers the program for every user.
bool isInstalledProgram(const QString& executablePath);

/// Writes the desktop entry (handler of the aur7join, aur7url and al7 schemes and of the session file type)
/// and the MIME type of the recorded sessions into dataHome (the user's data folder, normally ~/.local/share),
/// and makes the entry the default for them in configHome/mimeapps.list. The texts are the package's own, with
/// the program's path. An installed program writes nothing and removes an entry a build folder left there, which
/// would hide the package's. Idempotent; run at every start. Returns false when a file could not be written (the
/// caller skips the step silently).
bool registerShellTypes(const ShellRegistration& reg, const QString& dataHome, const QString& configHome);

/// The user's data and config folders (XDG_DATA_HOME / XDG_CONFIG_HOME or their defaults).
QString userDataHome();
QString userConfigHome();

} // namespace platform
