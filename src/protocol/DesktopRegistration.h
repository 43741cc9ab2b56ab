#pragma once
// The program on the desktop: its icon, drawn rather than shipped (a board on a blue tile with the green "live"
// dot; shapes only, so it draws without a display), and its registration as the handler of recorded sessions and
// join links.

#include <QImage>
#include <QString>

namespace protocol {

/// The icon at size x size pixels, with a transparent background.
QImage programIcon(int size);

/// Registers the program at executablePath with the user's desktop: the desktop entry, the MIME type of recorded
/// sessions and the icon in the user's data folder, and the entry as the default handler. False when a file could
/// not be written.
bool registerProgram(const QString& executablePath);

} // namespace protocol
