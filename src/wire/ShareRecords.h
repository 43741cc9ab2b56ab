#pragma once
// Records of screen sharing: the session record of code 141, the frame header in front of every encoded frame
// (144), the control grant (145) and the input record of remote control (147). Shared by the client's sharing
// session and the room server, which checks what it relays.

#include "wire/FixedRecord.h"
#include "wire/MessageHeader.h"

namespace wire {

/// Pixel formats as their one-byte code travels.
enum SharePixelFormat : std::uint8_t { kPixels8 = 3, kPixels16 = 5, kPixels24 = 6 };

/// Bytes per pixel of a format code; 0 for a code that is no format.
constexpr int sharePixelBytes(int code) {
    return code == kPixels8 ? 1 : code == kPixels16 ? 2 : code == kPixels24 ? 3 : 0;
}

/// Every client makes a picture of the announced size, so a size beyond what a screen has is refused rather
/// than allocated: at most 8192 pixels a side and 5120 x 3200 pixels in all (48 MB at 24 bits).
inline constexpr std::int32_t kMaxShareSide = 8192;
inline constexpr std::int64_t kMaxSharePixels = 5120LL * 3200;
constexpr bool shareFrameSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxShareSide && height <= kMaxShareSide &&
           width * height <= kMaxSharePixels;
}

/// Sessions cut rows into 5 segments; a record or frame with more than this many is refused.
inline constexpr std::int32_t kMaxShareSegments = 64;

/// The largest EncodedFrame a share may send: every segment of the largest picture at 24 bits, with its record
/// heads, as a zlib stream that could not shrink it (zlib's compressBound of that).
constexpr std::size_t deflateBound(std::size_t n) {
    return n + (n >> 12) + (n >> 14) + (n >> 25) + 13;
}
inline constexpr std::size_t kMaxEncodedFrameBytes =
    deflateBound(13 + std::size_t(kMaxShareSide) * kMaxShareSegments * 12 + std::size_t(kMaxSharePixels) * 3);

/// Share states as the byte after a relayed ShareInfo and the payload of code 149 carry them.
enum ShareStateValue : std::uint8_t { kShareNone = 0, kShareRunning = 1, kSharePaused = 2 };

/// Code 141: what is shared, how, and by whom.
struct ShareInfo : FixedRecord<519> {
    enum Type : std::int32_t { Desktop = 0, Area = 1, Window = 2 };
    static constexpr std::size_t kNameCapacity = 200;
    static constexpr std::size_t kTitleCapacity = 255;

    /// A record with the fields the sharer always writes the same way (the uninterpreted 1.0, 1.0 and 9, five
    /// segments a row, 250 ms between frames).
    static ShareInfo withDefaults();

    std::int32_t shareType() const { return i32At(0); }
    std::int32_t sharerId() const { return i32At(4); }
    std::uint8_t pixelFormat() const { return u8At(8); }
    std::int32_t captureLeft() const { return i32At(9); }
    std::int32_t captureTop() const { return i32At(13); }
    std::int32_t captureWidth() const { return i32At(17); }
    std::int32_t captureHeight() const { return i32At(21); }
    std::int32_t frameWidth() const { return i32At(25); }
    std::int32_t frameHeight() const { return i32At(29); }
    std::int32_t segmentsPerRow() const { return i32At(53); }
    bool showCursor() const { return u8At(57) != 0; }
    std::int32_t frameIntervalMs() const { return i32At(58); }
    /// UTF-8.
    std::string sharerName() const { return textAt(62, kNameCapacity); }
    /// 8-bit code page.
    std::string title() const { return textAt(263, kTitleCapacity); }

    void setShareType(std::int32_t v) { setI32At(0, v); }
    void setSharerId(std::int32_t v) { setI32At(4, v); }
    void setPixelFormat(std::uint8_t v) { setU8At(8, v); }
    void setCapture(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void setFrameSize(std::int32_t width, std::int32_t height);
    void setSegmentsPerRow(std::int32_t v) { setI32At(53, v); }
    void setShowCursor(bool v) { setU8At(57, v ? 1 : 0); }
    void setFrameIntervalMs(std::int32_t v) { setI32At(58, v); }
    void setSharerName(std::string_view utf8) { setTextAt(62, kNameCapacity, utf8); }
    void setTitle(std::string_view text) { setTextAt(263, kTitleCapacity, text); }

    /// What every peer needs to show the share without harm: a known pixel format, a frame size within the
    /// bounds above, 1..frame width segments a row (at most kMaxShareSegments) and a frame interval of at least
    /// 1 ms.
    bool usable() const;
};

/// The 14 bytes in front of each EncodedFrame in code 144.
struct FrameHeader : FixedRecord<14> {
    std::int32_t frameNumber() const { return i32At(0); }
    bool keyFrame() const { return u8At(4) != 0; }
    bool differenceFrame() const { return u8At(5) != 0; }
    /// Bytes of the EncodedFrame that follows.
    std::int32_t bodyBytes() const { return i32At(6); }
    std::int32_t timingMs() const { return i32At(10); }

    void setFrameNumber(std::int32_t v) { setI32At(0, v); }
    void setKeyFrame(bool v) { setU8At(4, v ? 1 : 0); }
    void setDifferenceFrame(bool v) { setU8At(5, v ? 1 : 0); }
    void setBodyBytes(std::int32_t v) { setI32At(6, v); }
    void setTimingMs(std::int32_t v) { setI32At(10, v); }
};

static_assert(FrameHeader::kSize + kMaxEncodedFrameBytes <= std::size_t(kMaxFrameLength),
              "the largest screen frame fits in one message");

/// Code 145: control of the shared screen given to (state 1) or taken back from (state 0) a participant.
struct ControlGrantRecord : FixedRecord<8> {
    enum State : std::int32_t { TakeBack = 0, Give = 1 };

    std::int32_t userId() const { return i32At(0); }
    std::int32_t state() const { return i32At(4); }
    void setUserId(std::int32_t v) { setI32At(0, v); }
    void setState(std::int32_t v) { setI32At(4, v); }
};

/// Code 147: one mouse or keyboard event of the participant in control. The flags are the Windows
/// mouse_event / keybd_event flags, which is what peers speak.
struct InputRecord : FixedRecord<23> {
    enum Kind : std::uint8_t { Keyboard = 0, Mouse = 1 };
    enum MouseFlags : std::int32_t {
        kMouseMove = 0x0001,
        kLeftDown = 0x0002,
        kLeftUp = 0x0004,
        kRightDown = 0x0008,
        kRightUp = 0x0010,
        kMiddleDown = 0x0020,
        kMiddleUp = 0x0040,
        kAbsolute = 0x8000,
    };
    enum KeyFlags : std::int32_t { kKeyDown = 0, kKeyUp = 2 };
    /// Mouse coordinates span 0..65535 over the primary screen.
    static constexpr std::int32_t kCoordinateRange = 65535;

    static InputRecord mouse(std::int32_t flags, std::int32_t x, std::int32_t y);
    static InputRecord key(std::int32_t flags, std::uint8_t virtualKey, std::uint8_t scanCode);

    std::uint8_t kind() const { return u8At(0); }
    std::int32_t flags() const { return i32At(1); }
    std::int32_t x() const { return i32At(5); }
    std::int32_t y() const { return i32At(9); }
    std::int32_t wheel() const { return i32At(13); }
    std::int32_t extraInfo() const { return i32At(17); }
    std::uint8_t virtualKey() const { return u8At(21); }
    std::uint8_t scanCode() const { return u8At(22); }
};

} // namespace wire
