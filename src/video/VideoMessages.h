#pragma once
// The frames of a video connection as this client writes and reads them: the join, the stream description, a
// frame, the requests of a viewer, and the checked reading of the server's answers. Every length is bounded
// before anything is allocated. No state; any thread.

#include "wire/MessageHeader.h"
#include "wire/VideoRecords.h"
#include "wire/VoiceRecords.h"

#include <optional>
#include <span>
#include <string_view>

namespace video {

/// Who joins: the own user id, the 8-bit password the user signed in with, the user name (UTF-8) and the room.
struct TVideoJoin {
    std::int32_t userId = 0;
    std::string password;
    std::string userName;
    std::int16_t room = 0;
};

/// Code 106: the header (length 112), the join record, the room as two bytes and the role as four.
wire::Bytes videoJoinBytes(const TVideoJoin& join, std::int32_t role);
/// Code 109: the broadcaster's description (length 46).
wire::Bytes videoInfoBytes(std::int32_t userId, std::int16_t room, const wire::VideoInfoRecord& info);
/// Code 110: a viewer asks for the description of viewedUser's stream (length 4).
wire::Bytes videoInfoRequestBytes(std::int32_t userId, std::int16_t room, std::int32_t viewedUser);
/// Code 112: a viewer asks for the next frame (length 0).
wire::Bytes videoFrameRequestBytes(std::int32_t userId, std::int16_t room);
/// Code 111: refills out (reused by the caller) with the header, the frame record and the frame's bytes.
void buildVideoFrame(std::int32_t userId, std::int16_t room, bool keyFrame, std::int32_t sequence,
                     std::span<const std::uint8_t> data, wire::Bytes& out);

/// A frame on the video connection may carry at most this payload: a frame record and the largest frame.
inline constexpr std::int32_t kMaxVideoPayload = wire::kMaxVideoFrameBytes + wire::VideoFrameRecord::kSize;

/// The description in an answer to 110; nothing when the status is not 0 or the payload is short.
std::optional<wire::VideoInfoRecord> parseVideoInfoAnswer(const wire::MessageHeader& header,
                                                          std::span<const std::uint8_t> payload);

/// The frame in an answer to 112; nothing when the status is not 0, or when the record's byte count does not
/// match what follows it (the frame is then dropped and the connection goes on).
std::optional<wire::VideoFrameView> parseVideoFrameAnswer(const wire::MessageHeader& header,
                                                          std::span<const std::uint8_t> payload);

} // namespace video
