#pragma once
// Where the program's file dialogs open: in the user's own folders, never in whatever folder the program happened
// to be started from.

#include <QString>

namespace ui {

/// The user's documents folder when it exists, else the home folder.
QString startFolder();
/// A proposed file name in startFolder(), for a save dialog.
QString inStartFolder(const QString& fileName);

} // namespace ui
