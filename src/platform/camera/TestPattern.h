#pragma once
// The synthetic camera's picture: smooth colour bands drifting to the right, a box sliding across, and along
// the top a code of black and white cells carrying the frame number. The code survives lossy compression, so a
// viewer can tell which pattern frame a decoded picture came from, draw that frame itself and compare.
// Plain C++; any thread.

#include <cstdint>
#include <optional>

namespace platform {

/// Frames the code can tell apart; the pattern repeats after this many frames.
inline constexpr std::uint32_t kTestPatternPeriod = 65536;

/// Draws frame `index` (taken modulo kTestPatternPeriod) as R, G, B bytes, top row first. Pictures narrower
/// than 48 or lower than 24 pixels carry no code.
void drawTestPattern(std::uint32_t index, int width, int height, std::uint8_t* rgb, int stride);

/// The frame number a picture of the pattern carries, or nothing when its top rows hold no valid code.
/// bytesPerPixel is 3 or 4; the channel order does not matter (cells are black or white).
std::optional<std::uint32_t> readTestPatternIndex(const std::uint8_t* pixels, int width, int height, int stride,
                                                  int bytesPerPixel);

} // namespace platform
