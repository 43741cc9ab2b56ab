/*
 * Helpers around the recording file: checkRecord judges each record header a player reaches,
 * restampedHeader builds the header the recorder writes in front of a relayed payload, and
 * readRecordingHeader decodes the fixed block at the start of the file.
 */
#include "wire/RecordingFile.h"

#include <algorithm>
#include <bit>

namespace wire {

RecordCheck checkRecord(const MessageHeader& header) {
    // Command 0 is tested before the length, so an all-zero header reports NotYet even though a
    // length test would also pass it.
    if (header.command == 0)
        return RecordCheck::NotYet;
    if (header.length < 0 || header.length > kMaxFrameLength)
        return RecordCheck::Damaged;
    return RecordCheck::Usable;
}

std::array<std::uint8_t, MessageHeader::kSize> restampedHeader(std::span<const std::uint8_t> frame, double sentAt) {
    std::array<std::uint8_t, MessageHeader::kSize> out{};
    // A frame shorter than the 22-byte header leaves the remaining bytes zero; anything past 22
    // bytes is never copied.
    std::copy_n(frame.begin(), std::min(frame.size(), out.size()), out.begin());
    const auto bits = std::bit_cast<std::uint64_t>(sentAt);
    // sentAt is stored little-endian: the lowest byte of the double's bit pattern goes to
    // kSentAtOffset.
    for (std::size_t i = 0; i < 8; ++i)
        out[kSentAtOffset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return out;
}

std::optional<RecordingHeader> readRecordingHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kRecordingHeaderSize)
        return std::nullopt;
    ByteReader r(bytes);
    RecordingHeader h;
    h.read(r);
    return h;
}

} // namespace wire
