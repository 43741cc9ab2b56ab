#include "server/documents/JpegSize.h"

namespace roomd {

std::optional<TPictureSize> jpegSize(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return std::nullopt;
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        // Markers without a length: restart markers and the standalone ones.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, or scan data before any frame header
            return std::nullopt;
        const std::size_t length = (std::size_t(b[i + 2]) << 8) | b[i + 3];
        if (length < 2)
            return std::nullopt;
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || i + 9 > b.size())
                return std::nullopt;
            const std::int32_t height = (std::int32_t(b[i + 5]) << 8) | b[i + 6];
            const std::int32_t width = (std::int32_t(b[i + 7]) << 8) | b[i + 8];
            if (width == 0 || height == 0)
                return std::nullopt;
            return TPictureSize{width, height};
        }
        i += 2 + length;
    }
    return std::nullopt;
}

} // namespace roomd
