#pragma once
// Bounds on decoded pictures: any picture arriving in a board message or read from a file is refused beyond them
// before its pixels are allocated.

#include <cstdint>

namespace whiteboard {

inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 40'000'000;

inline bool pictureSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

} // namespace whiteboard
