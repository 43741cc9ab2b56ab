/*
 * Encodes and decodes the fixed frame header field by field, always in the same order: command (2
 * bytes), userId (4), room (2), sentAt (8), length (4) and status (2), which makes 22 bytes, or
 * kSize. read and write must keep this order in step. buildHeader and buildFrame assemble outgoing
 * messages from these pieces.
 */
#include "wire/MessageHeader.h"

#include "wire/OleDate.h"

#include <algorithm>

namespace wire {

MessageHeader MessageHeader::read(ByteReader& r) {
    MessageHeader h;
    h.command = r.u16();
    h.userId = r.i32();
    h.room = r.i16();
    h.sentAt = r.f64();
    h.length = r.i32();
    h.status = r.u16();
    return h;
}

void MessageHeader::write(ByteWriter& w) const {
    w.u16(command);
    w.i32(userId);
    w.i16(room);
    w.f64(sentAt);
    w.i32(length);
    w.u16(status);
}

MessageHeader MessageHeader::parse(std::span<const std::uint8_t> bytes) {
    // A longer span is cut to its first kSize bytes; a shorter span is passed on whole.
    ByteReader r(bytes.first(std::min(bytes.size(), kSize)));
    return read(r);
}

Bytes MessageHeader::bytes() const {
    ByteWriter w(kSize);
    write(w);
    return w.take();
}

MessageHeader buildHeader(std::uint16_t command, std::int32_t userId, std::int16_t room) {
    MessageHeader h;
    h.command = command;
    h.userId = userId;
    h.room = room;
    h.sentAt = oleNow();
    return h;
}

Bytes buildFrame(const MessageHeader& header, std::span<const std::uint8_t> payload, std::size_t count) {
    ByteWriter w(MessageHeader::kSize + count);
    header.write(w);
    // When the payload is shorter than count, only payload.size() bytes are written after the
    // header.
    w.bytes(payload.first(std::min(count, payload.size())));
    return w.take();
}

} // namespace wire
