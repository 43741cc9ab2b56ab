#pragma once
// Reads YUV4MPEG2 video ("YUV4MPEG2 W320 H240 F10:1 C420jpeg", then "FRAME" and raw planes per frame) and
// converts each frame to R, G, B bytes. Every length is bounded; anything else is refused, never trusted.
// Plain C++; one thread at a time.

#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

namespace platform {

struct Y4mInfo {
    enum class Chroma { C420, C422, C444, Mono };

    int width = 0;
    int height = 0;
    int rateNumerator = 25;
    int rateDenominator = 1;
    Chroma chroma = Chroma::C420;

    /// Bytes of one frame's planes.
    std::size_t frameBytes() const;
    /// Frames per second, rounded, kept within 1..60.
    int framesPerSecond() const;
};

class Y4mReader {
public:
    static constexpr int kMaxSide = 4096;
    static constexpr std::size_t kMaxLineBytes = 1024;

    explicit Y4mReader(std::istream& in) : m_in(in) {}

    /// Reads the stream header; nothing when it is not a YUV4MPEG2 stream this reader supports (progressive,
    /// 8-bit 4:2:0, 4:2:2, 4:4:4 or mono, sides 1..kMaxSide).
    std::optional<Y4mInfo> readHeader();
    /// Reads the next frame into rgb (rows of stride bytes, at least width * 3); false at the end of the
    /// stream or on a broken frame.
    bool readFrame(std::uint8_t* rgb, int stride);
    /// Back to the first frame (for looping); false when the stream cannot seek.
    bool rewind();

private:
    bool readLine(std::string& line);

    std::istream& m_in;
    Y4mInfo m_info;
    bool m_open = false;
    std::streampos m_firstFrame = -1;
    std::vector<std::uint8_t> m_planes;
};

} // namespace platform
