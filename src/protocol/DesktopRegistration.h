#pragma once
// The program's registration with the user's desktop as the handler of recorded sessions and join links.

#include <QString>

namespace protocol {

/// Registers the program at executablePath with the user's desktop: the desktop entry, the MIME type of recorded
/// sessions and the icons in the user's data folder, and the entry as the default handler (an installed program
/// leaves that to its package). False when a file could not be written.
bool registerProgram(const QString& executablePath);

} // namespace protocol
