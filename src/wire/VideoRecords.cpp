/*
 * Decodes video-connection payloads. Each reader rejects any payload whose length differs from
 * what its records require, returning nothing rather than a partial result.
 */
#include "wire/VideoRecords.h"

namespace wire {

std::optional<VideoFrameView> readVideoFrame(std::span<const std::uint8_t> payload) {
    if (payload.size() <= VideoFrameRecord::kSize)
        return std::nullopt;
    VideoFrameView view;
    ByteReader r(payload);
    view.record.read(r);
    const std::int32_t n = view.record.dataSize();
    // Both trailing and missing bytes cause rejection: 13 + 500 bytes with dataSize 500 pass, 13 +
    // 501 do not. The returned span points into payload, which must outlive it.
    if (n <= 0 || n > kMaxVideoFrameBytes || std::size_t(n) != r.remaining())
        return std::nullopt;
    view.data = r.bytes(std::size_t(n));
    return view;
}

std::optional<VideoJoin> readVideoJoin(std::span<const std::uint8_t> payload) {
    if (payload.size() != std::size_t(kVideoJoinLength))
        return std::nullopt;
    VideoJoin join;
    ByteReader r(payload);
    join.record.read(r);
    join.room = r.u16();
    join.role = r.i32();
    return join;
}

} // namespace wire
