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

/// Writes the desktop entry (handler of the aur7join, aur7url and al7 schemes and of the session file type, with
/// a "Play Session" action), the MIME type of the recorded sessions and the program's icons into dataHome (the
/// user's data folder, normally ~/.local/share), and makes the entry the default for them in
/// configHome/mimeapps.list. The texts and icons are the package's own, with the program's path. An installed
/// program writes nothing and removes an entry a build folder left there, which would hide the package's.
/// Idempotent. Returns false when a file could not be written (the caller skips the step silently).
bool registerShellTypes(const ShellRegistration& reg, const QString& dataHome, const QString& configHome);

/// The package's icon at one of its sizes (16, 22, 24, 32, 48, 64, 128, 256) as PNG bytes; empty for another size.
QByteArray programIconPng(int size);
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

/// The user's data and config folders (XDG_DATA_HOME / XDG_CONFIG_HOME or their defaults).
QString userDataHome();
QString userConfigHome();

} // namespace platform
