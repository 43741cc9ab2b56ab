#pragma once
// The frame codec of screen sharing. An EncodedFrame is one zlib stream (RFC 1950) holding the pixel format,
// the width, the height and the segments per row (n), then one record per written row segment: row, segment
// index, width in pixels, and the segment's pixel bytes. Row y is cut into n segments of W div n pixels, the
// last one W div n + W mod n wide. The first frame of a session carries every segment; later frames are the
// exclusive-or of the new capture with the previous one, and only their non-zero segments travel.
//
// Compression level 9 for 16- and 24-bit frames, zlib's default level (6) for 8-bit frames. Either zlib or
// libdeflate writes the stream; both produce RFC 1950 streams that any inflater reads.
//
// An encoder and a decoder each keep their scratch memory between frames; one object per thread.

#include "appshare/FrameBitmap.h"

#include <memory>
#include <stdexcept>

namespace appshare {

/// Raised when a frame cannot be applied: a decompression error, a stream that ends early or runs beyond any
/// frame of the picture's size, a header that does not match the picture, or a segment outside it. The
/// segments before the fault stay applied.
class TFrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TDeflater { Zlib, Libdeflate };

/// The compressor the sharer uses: libdeflate, which writes the same streams faster (bench_appshare compares).
inline constexpr TDeflater kDefaultDeflater = TDeflater::Libdeflate;

/// Width in pixels of segment s of a row W pixels wide cut into n segments.
constexpr int segmentWidth(int width, int n, int s) {
    return s == n - 1 ? width / n + width % n : width / n;
}
/// First pixel of segment s.
constexpr int segmentStart(int width, int n, int s) {
    return s * (width / n);
}

/// Bytes of the EncodedFrame header once inflated: format, W, H, n.
inline constexpr std::size_t kFrameHeadBytes = 13;
/// Bytes of a segment record before its pixels: row, segment index, width.
inline constexpr std::size_t kSegmentHeadBytes = 12;

class TFrameEncoder {
public:
    explicit TFrameEncoder(TDeflater deflater = kDefaultDeflater);
    ~TFrameEncoder();
    TFrameEncoder(const TFrameEncoder&) = delete;
    TFrameEncoder& operator=(const TFrameEncoder&) = delete;

    /// EncodeFrame: appends one EncodedFrame of the bitmap to out; with differenceMode, all-zero segments are
    /// left out. Writes nothing when the bitmap's format is not pixelFormat, or n is below 1. Returns the
    /// segment records written.
    int encode(int pixelFormat, const TFrameBitmap& bitmap, bool differenceMode, int n, wire::Bytes& out);

private:
    void deflate(int level, wire::Bytes& out);

    TDeflater m_deflater;
    wire::Bytes m_raw;
    struct Compressors;
    std::unique_ptr<Compressors> m_compressors;
};

class TFrameDecoder {
public:
    TFrameDecoder();
    ~TFrameDecoder();
    TFrameDecoder(const TFrameDecoder&) = delete;
    TFrameDecoder& operator=(const TFrameDecoder&) = delete;

    /// DecodeFrame: applies one EncodedFrame to the bitmap, exclusive-oring each segment into it (xorMode) or
    /// replacing it. The frame must have the bitmap's format and size: a frame never resizes the picture. Returns
    /// the segment records applied; throws TFrameError as described above.
    int decode(int pixelFormat, TFrameBitmap& bitmap, std::span<const std::uint8_t> frame, bool xorMode);

private:
    wire::Bytes m_raw; ///< the window of inflated bytes
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
};

} // namespace appshare
