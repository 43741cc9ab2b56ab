/*
 * Builds the outgoing voice frames as byte buffers and reads incoming frames one at a time. The
 * join and keep-alive helpers return a fresh buffer each, while buildVoicePacket writes into a
 * header and packet the caller keeps, so repeated sends reuse storage. readVoiceFrame consumes one
 * whole frame through the supplied reader whether it keeps the payload or discards it, except when
 * the length check throws.
 */
#include "audio/VoicePacket.h"

#include <algorithm>
#include <array>

namespace audio {

wire::Bytes voiceJoinBytes(std::int32_t userId, std::string_view password, std::uint16_t room) {
    wire::VoiceJoinRecord join;
    join.setUserId(userId);
    join.setPassword(password);
    // Sized for the record plus the room's bytes, which are appended right after the record.
    wire::ByteWriter w(wire::VoiceJoinRecord::kSize + wire::VoiceJoinRecord::kRoomBytes);
    w.bytes(join.raw());
    w.u16(room);
    return w.take();
}

wire::MessageHeader voicePacketHeader(std::int32_t userId, std::int16_t room) {
    wire::MessageHeader h;
    h.command = wire::VoicePacketCode;
    h.userId = userId;
    h.room = room;
    return h;
}

void buildVoicePacket(wire::MessageHeader& header, std::span<const std::uint8_t> audio, wire::Bytes& packet) {
    // The length is set before the header is serialized, so the written header describes exactly
    // the audio copied after it.
    header.length = static_cast<std::int32_t>(audio.size());
    packet.resize(wire::MessageHeader::kSize + audio.size());
    // The header is serialized into its own writer and then copied to the front of packet.
    wire::ByteWriter w(wire::MessageHeader::kSize);
    header.write(w);
    std::copy(w.buffer().begin(), w.buffer().end(), packet.begin());
    std::copy(audio.begin(), audio.end(), packet.begin() + wire::MessageHeader::kSize);
}

wire::Bytes voiceKeepAliveBytes(std::int32_t userId, std::int16_t room) {
    return wire::buildHeader(wire::VoiceKeepAliveCode, userId, room).bytes();
}

bool readVoiceFrame(const ReadExact& read, wire::MessageHeader& header, wire::Bytes& payload) {
    std::array<std::uint8_t, wire::MessageHeader::kSize> head;
    read(head.data(), head.size());
    header = wire::MessageHeader::parse(head);
    // Checked before the length is used for any read.
    if (header.length > wire::kMaxFrameLength)
        throw wire::WireError("voice frame length " + std::to_string(header.length) + " beyond the frame limit");
    // A zero or negative length reads no payload and gives false.
    if (header.length <= 0)
        return false;
    if (header.command == wire::ForwardedVoiceCode && header.status == 0 && header.length <= kMaxVoicePacketBytes) {
        payload.resize(static_cast<std::size_t>(header.length));
        read(payload.data(), payload.size());
        return true;
    }
    // Every other frame is drained in chunks of at most 4096 bytes; a 10000-byte payload is read
    // as 4096, 4096 and 1808.
    std::array<std::uint8_t, 4096> scratch;
    for (std::size_t left = static_cast<std::size_t>(header.length); left > 0;) {
        const std::size_t n = std::min(left, scratch.size());
        read(scratch.data(), n);
        left -= n;
    }
    return false;
}

} // namespace audio
