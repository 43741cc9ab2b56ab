#pragma once
// JPEG through libjpeg-turbo, called directly for the exact quality the board uses.

#include "wire/Bytes.h"

#include <QImage>

#include <span>

namespace whiteboard {

/// Encodes an image as baseline JPEG at the given quality (1..100); empty on failure.
wire::Bytes encodeJpeg(const QImage& image, int quality);
/// Decodes a JPEG into an RGB32 image; a null image for anything that is not a JPEG within the picture limits.
QImage decodeJpeg(std::span<const std::uint8_t> data);

} // namespace whiteboard
