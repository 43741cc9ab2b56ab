#pragma once
// The first frame of a GIF through giflib, for pictures placed from files.

#include <QImage>

#include <cstdint>
#include <span>

namespace whiteboard {

/// The first frame laid on a white canvas of the GIF's screen size (transparent pixels stay white); a null image
/// for anything that is not a GIF within the picture limits.
QImage decodeGifFirstFrame(std::span<const std::uint8_t> data);

} // namespace whiteboard
