/*
 * Packs a frame bitmap into a zlib stream of segment records and unpacks such a stream into a
 * bitmap. The encoder writes a header (format, width, height, segment count) and one record per
 * row segment (row, segment, width, pixels), then deflates the whole buffer with libdeflate or
 * zlib. In difference mode it leaves out all-zero segments. The decoder inflates into a fixed
 * window and checks the header against the target bitmap. It then copies or XORs each record into
 * place as soon as it is whole. Both sides split rows with segmentStart and segmentWidth, so they
 * must agree on those.
 */
#include "appshare/FrameCodec.h"

#include "wire/ShareRecords.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>

namespace appshare {
namespace {

int levelFor(int pixelFormat) {
    // Z_DEFAULT_COMPRESSION for 8-bit frames, level 9 for 16- and 24-bit frames.
    return pixelFormat == wire::kPixels8 ? Z_DEFAULT_COMPRESSION : 9;
}

// Little-endian, the order getI32 reads back and the decoder expects.
void putI32(wire::Bytes& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
    out.insert(out.end(), b, b + 4);
}

std::int32_t getI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24));
}

// ORs whole words together, so one pass detects any non-zero byte without branching per byte.
bool allZero(const std::uint8_t* p, std::size_t n) {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, p + i, 8);
        any |= v;
    }
    for (; i < n; ++i)
        any |= p[i];
    return any == 0;
}

void applySegment(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, bool xorMode) {
    // Key frames overwrite the segment; difference frames XOR it onto the previous picture.
    if (!xorMode) {
        std::memcpy(dst, src, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        dst[i] ^= src[i];
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Encoder

struct TFrameEncoder::Compressors {
    // libdeflate keeps one compressor per level; each holds about a megabyte of tables, so they are made once.
    libdeflate_compressor* level6 = nullptr;
    libdeflate_compressor* level9 = nullptr;
    // Frees both lazily made compressors when the encoder goes away.
    ~Compressors() {
        libdeflate_free_compressor(level6);
        libdeflate_free_compressor(level9);
    }
};

TFrameEncoder::TFrameEncoder(TDeflater deflater)
    : m_deflater(deflater), m_compressors(std::make_unique<Compressors>()) {}

TFrameEncoder::~TFrameEncoder() = default;

int TFrameEncoder::encode(int pixelFormat, const TFrameBitmap& bitmap, bool differenceMode, int n, wire::Bytes& out) {
    // A mismatch returns 0 and leaves out as it was.
    if (bitmap.empty() || bitmap.format() != pixelFormat || n < 1)
        return 0;
    const int width = bitmap.width(), bpp = bitmap.bytesPerPixel();
    // m_raw is reused across calls, so its capacity survives between frames.
    m_raw.clear();
    m_raw.push_back(static_cast<std::uint8_t>(pixelFormat));
    putI32(m_raw, width);
    putI32(m_raw, bitmap.height());
    putI32(m_raw, n);
    int written = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.row(y);
        for (int s = 0; s < n; ++s) {
            const int w = segmentWidth(width, n, s);
            const std::uint8_t* pixels = row + std::size_t(segmentStart(width, n, s)) * bpp;
            const std::size_t bytes = std::size_t(w) * bpp;
            // After an XOR with the previous frame, an unchanged segment is all zero, so it is
            // left out; the decoder then leaves that part of the picture as it is.
            if (differenceMode && allZero(pixels, bytes))
                continue;
            putI32(m_raw, y);
            putI32(m_raw, s);
            putI32(m_raw, w);
            m_raw.insert(m_raw.end(), pixels, pixels + bytes);
            ++written;
        }
    }
    // Even with nothing written, a header-only stream is still appended, and the decoder accepts
    // it with zero records.
    deflate(levelFor(pixelFormat), out);
    return written;
}

void TFrameEncoder::deflate(int level, wire::Bytes& out) {
    // Appends after whatever out already holds, so a caller can put bytes in front.
    const std::size_t start = out.size();
    if (m_deflater == TDeflater::Libdeflate) {
        // zlib's default level maps to 6 for libdeflate, which takes only explicit levels.
        const int effective = level == Z_DEFAULT_COMPRESSION ? 6 : level;
        libdeflate_compressor*& c = effective == 9 ? m_compressors->level9 : m_compressors->level6;
        // Allocated on first use per level and kept in m_compressors, so the large tables are
        // built only once.
        if (!c)
            c = libdeflate_alloc_compressor(effective);
        if (!c)
            throw std::bad_alloc();
        // Sized to the worst case first, then trimmed to the bytes actually produced.
        out.resize(start + libdeflate_zlib_compress_bound(c, m_raw.size()));
        const std::size_t n =
            libdeflate_zlib_compress(c, m_raw.data(), m_raw.size(), out.data() + start, out.size() - start);
        out.resize(start + n);
        return;
    }
    // The zlib path: compressBound gives the worst case, and compress2 reports the real size back
    // through size.
    uLongf size = compressBound(static_cast<uLong>(m_raw.size()));
    out.resize(start + size);
    if (compress2(out.data() + start, &size, m_raw.data(), static_cast<uLong>(m_raw.size()), level) != Z_OK)
        throw std::runtime_error("zlib could not compress a frame");
    out.resize(start + size);
}

// ---------------------------------------------------------------------------------------------------------------
// Decoder. The stream is inflated a window at a time and each record applied as soon as it is whole, so a
// decoder needs a small fixed buffer whatever the picture's size, and a fault leaves the records before it
// applied.

namespace {

// Holds a whole segment record of the widest segment a frame may have (8192 pixels, 3 bytes each).
constexpr std::size_t kWindowBytes = 64 * 1024;
static_assert(kWindowBytes >= kSegmentHeadBytes + std::size_t(wire::kMaxShareSide) * 3);

} // namespace

struct TFrameDecoder::Inflater {
    z_stream stream{};
    bool ready = false;
    ~Inflater() {
        if (ready)
            inflateEnd(&stream);
    }
};

TFrameDecoder::TFrameDecoder() : m_inflater(std::make_unique<Inflater>()) {}

TFrameDecoder::~TFrameDecoder() = default;

int TFrameDecoder::decode(int pixelFormat, TFrameBitmap& bitmap, std::span<const std::uint8_t> frame, bool xorMode) {
    z_stream& z = m_inflater->stream;
    // The stream is set up once and reset for each later frame, which keeps its allocations.
    if (!m_inflater->ready) {
        if (inflateInit(&z) != Z_OK)
            throw std::bad_alloc();
        m_inflater->ready = true;
    } else {
        inflateReset(&z);
    }
    m_raw.resize(kWindowBytes);
    // zlib's input pointer is not const; inflate only reads through it.
    z.next_in = const_cast<Bytef*>(frame.data());
    z.avail_in = static_cast<uInt>(frame.size());

    std::size_t have = 0;                // inflated bytes waiting in m_raw
    std::size_t total = 0;               // inflated bytes in all
    std::size_t bound = kFrameHeadBytes; // more than this many is no frame of the picture
    bool ended = false;
    int error = Z_OK;
    // Inflates until the window holds need bytes or the stream ends or fails; it returns whether
    // need was reached.
    auto fill = [&](std::size_t need) {
        while (have < need && !ended && error == Z_OK) {
            z.next_out = m_raw.data() + have;
            z.avail_out = static_cast<uInt>(m_raw.size() - have);
            const int rc = ::inflate(&z, Z_NO_FLUSH);
            const std::size_t got = m_raw.size() - have - z.avail_out;
            have += got;
            total += got;
            if (rc == Z_STREAM_END)
                ended = true;
            else if (rc != Z_OK)
                error = rc; // Z_BUF_ERROR here means the input ran out: a truncated frame
        }
        // False means the stream ended or failed with fewer bytes than asked.
        return have >= need;
    };

    if (!fill(kFrameHeadBytes))
        throw TFrameError("frame too short for its header");
    const std::uint8_t* p = m_raw.data();
    // Header: format byte at 0, then width, height and segment count as little-endian i32 at 1, 5
    // and 9.
    const int width = getI32(p + 1), height = getI32(p + 5), n = getI32(p + 9);
    if (p[0] != pixelFormat || bitmap.format() != pixelFormat || width != bitmap.width() || height != bitmap.height() ||
        n < 1 || n > std::min(width, wire::kMaxShareSegments))
        throw TFrameError("frame does not match the picture");
    const int bpp = bitmap.bytesPerPixel();
    // Adds the largest honest frame on top of the header: height × n segment heads plus every
    // pixel byte. Anything inflated beyond this is refused.
    bound += std::size_t(height) * std::size_t(n) * kSegmentHeadBytes + std::size_t(height) * width * bpp;

    std::size_t at = kFrameHeadBytes;
    int applied = 0;
    for (;;) {
        // Keep the unread tail at the front of the window, so a whole record always fits behind it.
        if (have - at < kSegmentHeadBytes + std::size_t(width) * bpp) {
            std::memmove(m_raw.data(), m_raw.data() + at, have - at);
            have -= at;
            at = 0;
        }
        if (total > bound)
            throw TFrameError("frame larger than any frame of its picture");
        // Running out exactly at a record boundary is the normal end of the frame; the check after
        // the loop tells it apart from a cut.
        if (!fill(at + kSegmentHeadBytes))
            break;
        const std::uint8_t* h = m_raw.data() + at;
        const int row = getI32(h), s = getI32(h + 4), w = getI32(h + 8);
        // The segment's width may not run past the row's end from its start, so each write stays
        // inside its row.
        if (row < 0 || row >= height || s < 0 || s >= n || w < 0 || w > width - segmentStart(width, n, s))
            throw TFrameError("segment outside the picture");
        const std::size_t bytes = std::size_t(w) * bpp;
        if (!fill(at + kSegmentHeadBytes + bytes))
            break;
        applySegment(bitmap.row(row) + std::size_t(segmentStart(width, n, s)) * bpp,
                     m_raw.data() + at + kSegmentHeadBytes, bytes, xorMode);
        at += kSegmentHeadBytes + bytes;
        ++applied;
    }
    // Any inflate error, or bytes left after the last whole record, throws; records applied before
    // it stay in the bitmap.
    if (error != Z_OK || have != at)
        throw TFrameError(error == Z_DATA_ERROR ? "corrupt frame" : "frame cut short");
    return applied;
}

} // namespace appshare
