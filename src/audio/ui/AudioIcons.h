#pragma once
// Pictures of the audio controls: the microphone button in its states and the two level sliders.

#include <QIcon>

namespace audio::ui::icons {

/// Images of the microphone button: 0 active, 1 failed, 2 muted, 3 disabled or not broadcasting.
inline constexpr int kMicActive = 0;
inline constexpr int kMicFailed = 1;
inline constexpr int kMicMuted = 2;
inline constexpr int kMicOff = 3;
QIcon microphoneButton(int image);

QIcon microphoneLevel();
QIcon speakerLevel();

} // namespace audio::ui::icons
