#pragma once
// PNG through libpng, called directly for the exact compression level the board uses.

#include "wire/Bytes.h"

#include <QImage>

#include <optional>
#include <span>

namespace whiteboard {

/// Encodes an image as 8-bit RGB PNG at zlib level 0..9, with a tRNS chunk when a transparent colour is given;
/// empty on failure.
wire::Bytes encodePng(const QImage& image, int level, std::optional<QRgb> transparent = std::nullopt);

struct DecodedPng {
    QImage image; ///< RGB32; fully transparent pixels take the transparent colour, others are laid over white
    std::optional<QRgb> transparent; ///< from tRNS, else white when asked for
};

/// Decodes a PNG; a null image for anything that is not a PNG within the picture limits.
DecodedPng decodePng(std::span<const std::uint8_t> data, bool whiteWhenNoTransparency);

} // namespace whiteboard
