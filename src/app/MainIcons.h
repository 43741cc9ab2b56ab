#pragma once
// Pictures of the main window's own controls: the pages of the navigation pane.

#include <QIcon>

namespace app::mainicons {

QIcon chatPage();
QIcon notesPage();

} // namespace app::mainicons
