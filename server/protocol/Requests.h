#pragma once
// Readers of request payloads. Each throws wire::WireError when the payload is too short, which drops the frame.

#include "wire/Bytes.h"

#include <cstdint>
#include <span>

namespace roomd {

/// Code 75: the room to enter.
std::int32_t readRoomEntry(std::span<const std::uint8_t> payload);
/// Code 114: the client's time-zone bias in minutes.
std::int32_t readTimeZoneBias(std::span<const std::uint8_t> payload);
/// Payloads that start with one i32: a target user, a motion, a setting, a board index, an amount.
std::int32_t readI32(std::span<const std::uint8_t> payload);
/// Code 64: the sender's away state.
std::uint8_t readAwayState(std::span<const std::uint8_t> payload);

/// Code 60: the participant to remove and the reason (a FixedText(49) in 50 bytes), forwarded as they came.
struct TKickRequest {
    static constexpr std::size_t kSize = 4 + 50;
    std::int32_t target = 0;
    /// The payload's first kSize bytes: what the removed participant gets.
    std::span<const std::uint8_t> notice;
};
TKickRequest readKick(std::span<const std::uint8_t> payload);

/// Code 99: a participant's new role value.
struct TRoleChange {
    std::int32_t target = 0;
    std::int32_t roleValue = 0;
};
TRoleChange readRoleChange(std::span<const std::uint8_t> payload);

/// The first n bytes of a payload: what is relayed of a message whose size is fixed. WireError when shorter.
std::span<const std::uint8_t> leading(std::span<const std::uint8_t> payload, std::size_t n);

/// A fixed-size record at the start of a payload (the request record of 15, the board records); bytes after
/// it are not part of the message.
template <typename TRecord>
TRecord readRecord(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    TRecord record;
    record.read(r);
    return record;
}

/// Code 154.
struct TConnectionSpeed {
    std::int32_t bytesPerSec = 0;
    std::int32_t outgoingLimit = 0;
};
TConnectionSpeed readConnectionSpeed(std::span<const std::uint8_t> payload);

/// The addressing of a chat line (codes 130, 131). The whole text record must be present; its text is relayed
/// as it came and never read here.
struct TChatLine {
    std::int32_t fromId = 0;
    std::int32_t toId = 0;
    std::uint16_t kind = 0;
    /// The text record as it stands in the payload: what is relayed; bytes after it are not part of it.
    std::span<const std::uint8_t> record;
};
TChatLine readChatLine(std::span<const std::uint8_t> payload);

} // namespace roomd
