#pragma once
// The pictures of the settings dialog's page tree, drawn like every other icon of the program. Main thread only.

#include "session/SettingsEditor.h"

#include <QIcon>

namespace session::ui {

/// The icon of a page at `size` logical pixels.
QIcon settingsPageIcon(SettingsPage page, int size);

} // namespace session::ui
