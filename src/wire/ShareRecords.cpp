/*
 * Builds and checks screen-sharing records: withDefaults and the setters fill a ShareInfo at fixed
 * byte offsets, usable decides whether a received one may be shown, and mouse and key build
 * remote-control input records.
 */
#include "wire/ShareRecords.h"

#include <algorithm>

namespace wire {

ShareInfo ShareInfo::withDefaults() {
    ShareInfo info;
    info.setF64At(33, 1.0);
    info.setF64At(41, 1.0);
    info.setI32At(49, 9);
    info.setSegmentsPerRow(5);
    info.setFrameIntervalMs(250);
    return info;
}

void ShareInfo::setCapture(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    setI32At(9, left);
    setI32At(13, top);
    setI32At(17, width);
    setI32At(21, height);
}

void ShareInfo::setFrameSize(std::int32_t width, std::int32_t height) {
    setI32At(25, width);
    setI32At(29, height);
}

bool ShareInfo::usable() const {
    // The segment count is bounded by both the frame width and kMaxShareSegments: a frame 40
    // pixels wide allows 1..40 segments, one 1920 wide allows 1..64.
    return sharePixelBytes(pixelFormat()) != 0 && shareFrameSizeAllowed(frameWidth(), frameHeight()) &&
           segmentsPerRow() >= 1 && segmentsPerRow() <= std::min(frameWidth(), kMaxShareSegments) &&
           frameIntervalMs() >= 1;
}

InputRecord InputRecord::mouse(std::int32_t flags, std::int32_t x, std::int32_t y) {
    InputRecord r;
    r.setU8At(0, Mouse);
    r.setI32At(1, flags);
    r.setI32At(5, x);
    r.setI32At(9, y);
    return r;
}

// Only kind, flags and the two key bytes are written; x, y, wheel and extraInfo keep whatever the
// default-constructed record holds.
InputRecord InputRecord::key(std::int32_t flags, std::uint8_t virtualKey, std::uint8_t scanCode) {
    InputRecord r;
    r.setU8At(0, Keyboard);
    r.setI32At(1, flags);
    r.setU8At(21, virtualKey);
    r.setU8At(22, scanCode);
    return r;
}

} // namespace wire
