#pragma once
// The pixel size of a JPEG picture, read from its frame header without decoding it: a slide's board takes the
// size of its page picture, and the server never re-encodes pictures. Pure; survives any input.

#include <cstdint>
#include <optional>
#include <span>

namespace roomd {

struct TPictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/// The size in the first start-of-frame marker; nothing when the bytes are not a JPEG or it has no size.
std::optional<TPictureSize> jpegSize(std::span<const std::uint8_t> jpeg);

} // namespace roomd
