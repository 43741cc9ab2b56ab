#pragma once
// Microphone boost through the ALSA mixer of a sound card: the sound server has no such switch, the card's
// mixer does ("Mic Boost", "Front Mic Boost", ...). Internal to the PulseAudio backend.

#include <cstdint>
#include <optional>

namespace platform::alsa {

/// 1 when the card's first microphone boost control is on, 0 when off; nullopt without such a control.
std::optional<std::int32_t> micBoost(int card);
/// Switches it on (value != 0) or off; false without such a control or when the card refuses.
bool setMicBoost(int card, std::int32_t value);

} // namespace platform::alsa
