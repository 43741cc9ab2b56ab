#pragma once
// The 22-byte header in front of every framed message, and the frame limits.

#include "wire/Bytes.h"

#include <cstdint>

namespace wire {

/// Largest payload a reader accepts in one frame. The largest messages are whole screen frames
/// (a 2560 x 1600 true-colour frame that deflate could not shrink is about 16 MB) and library uploads,
/// which travel in pieces on their own channels; 64 MiB leaves room for both. A larger length is refused
/// and the connection is treated as broken, since the stream can no longer be cut into frames.
inline constexpr std::int32_t kMaxFrameLength = 64 * 1024 * 1024;

struct MessageHeader {
    static constexpr std::size_t kSize = 22;

    std::uint16_t command = 0;
    std::int32_t userId = 0;
    std::int16_t room = 0;
    double sentAt = 0;
    std::int32_t length = 0;
    std::uint16_t status = 0;

    static MessageHeader read(ByteReader& r);
    void write(ByteWriter& w) const;
    /// Reads a header from exactly kSize bytes.
    static MessageHeader parse(std::span<const std::uint8_t> bytes);
    Bytes bytes() const;
};

/// A header for a message this client sends: sentAt = now, length and status 0.
MessageHeader buildHeader(std::uint16_t command, std::int32_t userId, std::int16_t room);
/// The header bytes followed by the first count bytes of payload; header.length is left as the caller set it.
Bytes buildFrame(const MessageHeader& header, std::span<const std::uint8_t> payload, std::size_t count);
inline Bytes buildFrame(const MessageHeader& header, std::span<const std::uint8_t> payload) {
    return buildFrame(header, payload, payload.size());
}

} // namespace wire
