// Screen-sharing bytes from the network: a StartShare record and the frames that follow it, applied by a viewer
// as the frame handler applies them. The first byte chooses how the rest is used: as the wire bytes of frames
// (mostly refused by the inflater), or as the segment records of frames whose head fits the share, deflated here
// first. Each frame must apply, be dropped as out of order, or fail cleanly; nothing may
// crash, read beyond its input or write beyond the picture.

#include "appshare/ShareViewer.h"

#include <zlib.h>

#include <cstdint>

namespace {

// An EncodedFrame whose head fits the share and whose segment records are the input's bytes. One deflater for
// the whole run: setting one up costs far more than deflating a short frame, and inputs hold hundreds of frames.
wire::Bytes encodedFrame(const wire::ShareInfo& info, std::span<const std::uint8_t> records) {
    static z_stream* deflater = [] {
        auto* z = new z_stream{};
        deflateInit(z, 1);
        return z;
    }();
    wire::ByteWriter plain;
    plain.u8(info.pixelFormat());
    plain.i32(info.frameWidth());
    plain.i32(info.frameHeight());
    plain.i32(info.segmentsPerRow());
    plain.bytes(records);
    deflateReset(deflater);
    wire::Bytes out(deflateBound(deflater, static_cast<uLong>(plain.size())));
    deflater->next_in = const_cast<Bytef*>(plain.buffer().data());
    deflater->avail_in = static_cast<uInt>(plain.size());
    deflater->next_out = out.data();
    deflater->avail_out = static_cast<uInt>(out.size());
    deflate(deflater, Z_FINISH);
    out.resize(out.size() - deflater->avail_out);
    return out;
}

// A small share picked by the input: format, width 1..300, height 1..40, 1..8 segments a row.
wire::ShareInfo shareFrom(wire::ByteReader& r) {
    static constexpr std::uint8_t kFormats[] = {wire::kPixels8, wire::kPixels16, wire::kPixels24};
    wire::ShareInfo info = wire::ShareInfo::withDefaults();
    info.setPixelFormat(kFormats[r.u8() % 3]);
    const int width = 1 + r.u16() % 300;
    info.setFrameSize(width, 1 + r.u8() % 40);
    info.setSegmentsPerRow(1 + r.u8() % std::min(8, width));
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wire::ByteReader r(std::span(data, size));
    try {
        // The record as it arrives: any bytes either are a share a viewer can show or are refused.
        if (size >= wire::ShareInfo::kSize) {
            wire::ShareInfo received;
            wire::ByteReader whole(std::span(data, size));
            received.read(whole);
            (void)received.usable();
        }
        const bool plain = r.u8() & 1;
        const wire::ShareInfo info = shareFrom(r);
        appshare::TShareViewer viewer(info);
        // Frames: a 14-byte frame header (its byte count taken from the input, bounded by what is left), then
        // the body.
        while (r.remaining() >= wire::FrameHeader::kSize) {
            wire::FrameHeader header;
            header.read(r);
            const std::size_t bytes = std::min<std::size_t>(r.remaining(), std::uint32_t(header.bodyBytes()) % 4096);
            const auto body = r.bytes(bytes);
            if (plain)
                viewer.apply(header, encodedFrame(info, body));
            else
                viewer.apply(header, body);
        }
    } catch (const wire::WireError&) {
    }
    return 0;
}
