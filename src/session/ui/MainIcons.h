#pragma once
// Pictures of the main window, drawn with QPainter at 1x and 2x so they stay sharp on high-DPI screens.

#include <QIcon>

namespace session::ui::mainicons {

/// Images of the microphone button: 0 active, 1 failed, 2 muted, 3 disabled or not broadcasting.
inline constexpr int kMicActive = 0;
inline constexpr int kMicFailed = 1;
inline constexpr int kMicMuted = 2;
inline constexpr int kMicOff = 3;
QIcon microphoneButton(int image);

QIcon chatPage();
QIcon notesPage();
QIcon microphoneLevel();
QIcon speakerLevel();

} // namespace session::ui::mainicons
