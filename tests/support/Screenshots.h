#pragma once
// Pictures of windows for a look by eye: saved only when AULORA_SCREENSHOT_DIR names a folder.

#include <QString>

class QWidget;

namespace testing_support {

/// Saves the widget's own picture as `name` in the folder; the whole screen when `widget` is null (to show
/// several windows, notices and menus together). Does nothing without AULORA_SCREENSHOT_DIR.
void saveScreenshot(QWidget* widget, const QString& name);

} // namespace testing_support
