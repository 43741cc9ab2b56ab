/*
 * Decodes the leading fields of client request payloads with wire::ByteReader and returns plain
 * values or small structs. Their spans point into the caller's payload, so the payload must
 * outlive them. Bytes past what a reader needs are ignored.
 */
#include "server/protocol/Requests.h"

namespace roomd {

std::int32_t readRoomEntry(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    return r.i32();
}

std::int32_t readTimeZoneBias(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    return r.i32();
}

std::span<const std::uint8_t> leading(std::span<const std::uint8_t> payload, std::size_t n) {
    if (payload.size() < n)
        throw wire::WireError("payload too short");
    return payload.first(n);
}

std::int32_t readI32(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    return r.i32();
}

std::uint8_t readAwayState(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    return r.u8();
}

TKickRequest readKick(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    TKickRequest k;
    k.target = r.i32();
    // The notice starts at offset 0, so it repeats the target's four bytes before the 50-byte
    // reason. A payload under 54 bytes throws here even after the target was read.
    k.notice = leading(payload, TKickRequest::kSize);
    return k;
}

TRoleChange readRoleChange(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    TRoleChange c;
    c.target = r.i32();
    c.roleValue = r.i32();
    return c;
}

TConnectionSpeed readConnectionSpeed(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    TConnectionSpeed s;
    s.bytesPerSec = r.i32();
    s.outgoingLimit = r.i32();
    return s;
}

TChatLine readChatLine(std::span<const std::uint8_t> payload) {
    wire::ByteReader r(payload);
    TChatLine line;
    line.fromId = r.i32();
    line.toId = r.i32();
    r.skip(2); // room
    line.kind = r.u16();
    const std::uint16_t textBytes = r.u16();
    r.skip(4); // reserved
    if (textBytes > 0)
        r.skip(std::size_t(textBytes) + 1); // the text and its padding byte
    // The span covers exactly what the reader consumed: 18 fixed bytes, plus text and padding. A
    // 5-byte text gives 18 + 6 = 24.
    line.record = payload.first(r.pos());
    return line;
}

} // namespace roomd
