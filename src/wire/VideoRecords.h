#pragma once
// The records and codes of the video connections (channel marker 252): the picture description a broadcaster
// announces, and the record in front of every compressed frame. The join record is the voice connection's
// (VoiceRecords.h) with the user name in its second text.

#include "wire/FixedRecord.h"
#include "wire/MessageCodes.h"
#include "wire/VoiceRecords.h"

#include <optional>
#include <span>

namespace wire {

/// The codes of the message list as the video connection uses them; 107 and 108 travel on the main connection.
inline constexpr std::uint16_t VideoJoinCode = code(Msg::msgVideo106);
inline constexpr std::uint16_t VideoStartedCode = code(Msg::msgVideoNotice107);
inline constexpr std::uint16_t VideoStoppedCode = code(Msg::msgVideoNotice108);
inline constexpr std::uint16_t VideoInfoCode = code(Msg::msgVideo109);
inline constexpr std::uint16_t VideoInfoRequestCode = code(Msg::msgVideo110);
inline constexpr std::uint16_t VideoFrameCode = code(Msg::msgVideo111);
inline constexpr std::uint16_t VideoFrameRequestCode = code(Msg::msgVideo112);

/// Roles a video connection joins in.
enum VideoRole : std::int32_t { VideoBroadcaster = 0, VideoViewer = 1 };

/// Statuses of a video connection's answers (indices of the status texts).
inline constexpr std::uint16_t kVideoBroadcastEnded = 47;
inline constexpr std::uint16_t kVideoFrameNotAvailable = 48;
inline constexpr std::uint16_t kVideoNotAllowed = 49;

/// "DIB " order of a FOURCC: the first character in the lowest byte ("H264" = 0x34363248).
constexpr std::uint32_t fourcc(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | (std::uint32_t(std::uint8_t(code[1])) << 8) |
           (std::uint32_t(std::uint8_t(code[2])) << 16) | (std::uint32_t(std::uint8_t(code[3])) << 24);
}

/// A picture format as the codec layer and the wire describe it (the 40-byte BITMAPINFOHEADER). Compression 0
/// is uncompressed RGB; positive heights are bottom-up pictures.
struct BitmapInfoHeader : FixedRecord<40> {
    static constexpr std::uint32_t kUncompressed = 0;

    std::uint32_t structSize() const { return u32At(0); }
    std::int32_t width() const { return i32At(4); }
    std::int32_t height() const { return i32At(8); }
    std::uint16_t planes() const { return u16At(12); }
    std::uint16_t bitCount() const { return u16At(14); }
    std::uint32_t compression() const { return u32At(16); }
    std::uint32_t imageSize() const { return u32At(20); }
    std::uint32_t coloursUsed() const { return u32At(32); }

    void setStructSize(std::uint32_t v) { setU32At(0, v); }
    void setWidth(std::int32_t v) { setI32At(4, v); }
    void setHeight(std::int32_t v) { setI32At(8, v); }
    void setPlanes(std::uint16_t v) { setU16At(12, v); }
    void setBitCount(std::uint16_t v) { setU16At(14, v); }
    void setCompression(std::uint32_t v) { setU32At(16, v); }
    void setImageSize(std::uint32_t v) { setU32At(20, v); }
    void setColoursUsed(std::uint32_t v) { setU32At(32, v); }

    /// Bytes of one row of a 24-bit picture of this width: rows are padded to whole 32-bit words.
    static std::uint32_t rowBytes24(std::int32_t width) { return (std::uint32_t(width) * 24 + 31) / 32 * 4; }
    /// An uncompressed 24-bit picture of this size: struct size 40, 1 plane, image size from the padded rows.
    static BitmapInfoHeader rgb24(std::int32_t width, std::int32_t height) {
        BitmapInfoHeader h;
        h.setStructSize(kSize);
        h.setWidth(width);
        h.setHeight(height);
        h.setPlanes(1);
        h.setBitCount(24);
        h.setCompression(kUncompressed);
        h.setImageSize(rowBytes24(width) * std::uint32_t(height < 0 ? -height : height));
        return h;
    }
};

/// What a broadcaster announces (code 109) and a viewer receives (code 110): the compressed stream's picture
/// header, whose image size holds the uncompressed 24-bit picture's size, the frame rate and the key-frame
/// interval.
struct VideoInfoRecord : FixedRecord<46> {
    BitmapInfoHeader header() const {
        BitmapInfoHeader h;
        std::copy_n(raw().begin(), BitmapInfoHeader::kSize, h.raw().begin());
        return h;
    }
    std::uint16_t framesPerSecond() const { return u16At(40); }
    std::int32_t keyFrameInterval() const { return i32At(42); }

    void setHeader(const BitmapInfoHeader& h) { std::copy(h.raw().begin(), h.raw().end(), raw().begin()); }

    /// The description of a stream: its compressed header with the image size of the uncompressed 24-bit
    /// picture, its rate and its key-frame interval.
    static VideoInfoRecord describe(BitmapInfoHeader stream, std::uint16_t framesPerSecond,
                                    std::int32_t keyFrameInterval) {
        stream.setImageSize(BitmapInfoHeader::rgb24(stream.width(), stream.height()).imageSize());
        VideoInfoRecord info;
        info.setHeader(stream);
        info.setFramesPerSecond(framesPerSecond);
        info.setKeyFrameInterval(keyFrameInterval);
        return info;
    }
    void setFramesPerSecond(std::uint16_t v) { setU16At(40, v); }
    void setKeyFrameInterval(std::int32_t v) { setI32At(42, v); }
};

/// In front of every compressed frame (codes 111 and 112): the key flag, the byte count of the frame that
/// follows, four bytes without meaning, and the broadcaster's sequence number, which receivers ignore.
struct VideoFrameRecord : FixedRecord<13> {
    bool keyFrame() const { return u8At(0) == 1; }
    std::int32_t dataSize() const { return i32At(1); }
    std::int32_t sequence() const { return i32At(9); }

    void setKeyFrame(bool v) { setU8At(0, v ? 1 : 0); }
    void setDataSize(std::int32_t v) { setI32At(1, v); }
    void setSequence(std::int32_t v) { setI32At(9, v); }
};

/// The payload of a join (code 106): the join record, the 2-byte room and the 4-byte role.
inline constexpr std::int32_t kVideoJoinLength = 106 + 2 + 4;

/// Largest compressed frame a video connection carries: a 640 x 480 key frame of the most generous codec is
/// far below it. Longer frames end the connection, since the stream cannot be trusted any more.
inline constexpr std::int32_t kMaxVideoFrameBytes = 4 * 1024 * 1024;

/// A frame as codes 111 and 112 carry it.
struct VideoFrameView {
    VideoFrameRecord record;
    std::span<const std::uint8_t> data; ///< inside the payload it was read from
};
/// A frame record followed by exactly as many bytes as it counts (1 .. kMaxVideoFrameBytes); nothing for any
/// other payload.
std::optional<VideoFrameView> readVideoFrame(std::span<const std::uint8_t> payload);

/// A join (code 106).
struct VideoJoin {
    VoiceJoinRecord record;
    std::uint16_t room = 0;
    std::int32_t role = 0;
};
/// Exactly kVideoJoinLength bytes; nothing for any other payload.
std::optional<VideoJoin> readVideoJoin(std::span<const std::uint8_t> payload);

} // namespace wire
