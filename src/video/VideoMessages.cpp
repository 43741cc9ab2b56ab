/*
 * Builds each outgoing video message as a message header followed by a payload whose size the
 * header's length carries. It reads the server's answers only after checking their command and
 * status. The helpers keep no state between calls.
 */
#include "video/VideoMessages.h"

#include <algorithm>

namespace video {
namespace {

// Every builder here except buildVideoFrame goes through this, so in their messages the header
// length is the payload size.
wire::Bytes frameBytes(std::uint16_t command, std::int32_t userId, std::int16_t room,
                       std::span<const std::uint8_t> payload) {
    wire::MessageHeader h = wire::buildHeader(command, userId, room);
    h.length = static_cast<std::int32_t>(payload.size());
    return wire::buildFrame(h, payload);
}

} // namespace

wire::Bytes videoJoinBytes(const TVideoJoin& join, std::int32_t role) {
    wire::VideoJoin j;
    j.record.setUserId(join.userId);
    j.record.setPassword(join.password);
    j.record.setUserName(join.userName);
    // The record, then the room as two bytes and the role as four, are written in this order into
    // a writer sized for the join length.
    wire::ByteWriter w(wire::kVideoJoinLength);
    j.record.write(w);
    // A negative room keeps its bit pattern in the two bytes.
    w.u16(static_cast<std::uint16_t>(join.room));
    w.i32(role);
    return frameBytes(wire::VideoJoinCode, join.userId, join.room, w.buffer());
}

wire::Bytes videoInfoBytes(std::int32_t userId, std::int16_t room, const wire::VideoInfoRecord& info) {
    return frameBytes(wire::VideoInfoCode, userId, room, info.raw());
}

wire::Bytes videoInfoRequestBytes(std::int32_t userId, std::int16_t room, std::int32_t viewedUser) {
    wire::ByteWriter w(4);
    w.i32(viewedUser);
    return frameBytes(wire::VideoInfoRequestCode, userId, room, w.buffer());
}

wire::Bytes videoFrameRequestBytes(std::int32_t userId, std::int16_t room) {
    // An empty payload: the header alone, with length 0.
    return frameBytes(wire::VideoFrameRequestCode, userId, room, {});
}

void buildVideoFrame(std::int32_t userId, std::int16_t room, bool keyFrame, std::int32_t sequence,
                     std::span<const std::uint8_t> data, wire::Bytes& out) {
    wire::MessageHeader h = wire::buildHeader(wire::VideoFrameCode, userId, room);
    // The length counts the frame record and the data but not the header; with 1000 data bytes it
    // is the record size plus 1000.
    h.length = static_cast<std::int32_t>(wire::VideoFrameRecord::kSize + data.size());
    wire::VideoFrameRecord record;
    record.setKeyFrame(keyFrame);
    record.setDataSize(static_cast<std::int32_t>(data.size()));
    record.setSequence(sequence);
    // out is resized and overwritten in place, so a reused buffer keeps its capacity. The header
    // and record go to its front, and the data follows them.
    out.resize(wire::MessageHeader::kSize + wire::VideoFrameRecord::kSize + data.size());
    wire::ByteWriter w(wire::MessageHeader::kSize + wire::VideoFrameRecord::kSize);
    h.write(w);
    record.write(w);
    std::copy(w.buffer().begin(), w.buffer().end(), out.begin());
    std::copy(data.begin(), data.end(), out.begin() + std::ptrdiff_t(w.size()));
}

std::optional<wire::VideoInfoRecord> parseVideoInfoAnswer(const wire::MessageHeader& header,
                                                          std::span<const std::uint8_t> payload) {
    // A short payload is refused here, so info.read never runs past its end.
    if (header.command != wire::VideoInfoRequestCode || header.status != 0 ||
        payload.size() < wire::VideoInfoRecord::kSize)
        return std::nullopt;
    wire::VideoInfoRecord info;
    wire::ByteReader r(payload);
    info.read(r);
    return info;
}

std::optional<wire::VideoFrameView> parseVideoFrameAnswer(const wire::MessageHeader& header,
                                                          std::span<const std::uint8_t> payload) {
    if (header.command != wire::VideoFrameRequestCode || header.status != 0)
        return std::nullopt;
    // Checking the frame's byte count is left to readVideoFrame.
    return wire::readVideoFrame(payload);
}

} // namespace video
