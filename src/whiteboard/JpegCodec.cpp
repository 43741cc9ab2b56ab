/*
 * Encodes QImages to JPEG bytes and decodes JPEG bytes into RGB32 QImages with libjpeg. Each
 * public function puts a heap state on the stack as a unique_ptr, holding the libjpeg struct, the
 * error manager and the buffers, then hands it to a run function. That function arms setjmp, so
 * any fatal libjpeg error long-jumps back, destroys the libjpeg struct and returns false; the
 * state is released normally afterwards. Decoding also refuses pictures outside the picture limits
 * and JPEGs with too many scans, and converts CMYK and YCCK row by row.
 */
#include "whiteboard/JpegCodec.h"

#include "whiteboard/PictureLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

namespace whiteboard {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the caller's setjmp.
// Everything that outlives the jump lives in a heap state made before setjmp, so no destructor is skipped.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Jumps with value 1, so the setjmp in runEncode or runDecode returns nonzero and takes its
// cleanup branch.
[[noreturn]] void onError(j_common_ptr c) {
    std::longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1);
}

// Drops libjpeg warnings and trace messages instead of printing them.
void onMessage(j_common_ptr) {}

// A progressive JPEG can hold thousands of tiny scans that cost time without adding pixels.
constexpr int kMaxScans = 500;

// libjpeg calls this while decoding; past kMaxScans the decode is abandoned through the same jump
// as a fatal libjpeg error.
void onProgress(j_common_ptr c) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->is_decompressor && d->input_scan_number > kMaxScans)
        onError(c);
}

// jpeg_std_error fills in the default handlers, and two of them are then replaced. Casting c->err
// back to ErrorManager works because pub is its first member.
void installErrors(ErrorManager& err, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
}

// libjpeg-turbo's extended spaces match QImage RGB32 memory: bytes B,G,R,X on little-endian and
// X,R,G,B on big-endian. The X byte is ignored.
constexpr J_COLOR_SPACE kRgb32Space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct EncodeState {
    jpeg_compress_struct c{};
    ErrorManager err{};
    // jpeg_mem_dest allocates this buffer; encodeJpeg frees it with std::free however runEncode
    // ends.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    QImage image;
    wire::Bytes result;
};

bool runEncode(EncodeState& s, int quality) {
    installErrors(s.err, s.c.err);
    if (setjmp(s.err.jump)) {
        jpeg_destroy_compress(&s.c);
        return false;
    }
    jpeg_create_compress(&s.c);
    jpeg_mem_dest(&s.c, &s.out, &s.outSize);
    s.c.image_width = static_cast<JDIMENSION>(s.image.width());
    s.c.image_height = static_cast<JDIMENSION>(s.image.height());
    // Four bytes per pixel, one RGB32 word.
    s.c.input_components = 4;
    s.c.in_color_space = kRgb32Space;
    jpeg_set_defaults(&s.c);
    // TRUE limits the quantisation tables to baseline (8-bit) values.
    jpeg_set_quality(&s.c, quality, TRUE);
    jpeg_start_compress(&s.c, TRUE);
    while (s.c.next_scanline < s.c.image_height) {
        // libjpeg's row type is non-const, so the const scan line is cast.
        JSAMPROW row = const_cast<JSAMPROW>(s.image.constScanLine(static_cast<int>(s.c.next_scanline)));
        jpeg_write_scanlines(&s.c, &row, 1);
    }
    jpeg_finish_compress(&s.c);
    // The output is copied before jpeg_destroy_compress; s.out itself stays allocated until
    // encodeJpeg frees it.
    s.result.assign(s.out, s.out + s.outSize);
    jpeg_destroy_compress(&s.c);
    return true;
}

struct DecodeState {
    jpeg_decompress_struct d{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    std::span<const std::uint8_t> data;
    QImage image;
    // Scratch row of width × 4 CMYK samples, allocated only for CMYK or YCCK input.
    std::unique_ptr<JSAMPLE[]> cmykRow;
};

// Photoshop writes CMYK inverted (marked by its Adobe segment); others write it straight.
void cmykToRgb32(const JSAMPLE* in, QRgb* out, int width, bool inverted) {
    // Example in straight mode: CMYK (0,255,255,0) inverts to (255,0,0,255) and gives
    // qRgb(255,0,0), which is red.
    for (int x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool runDecode(DecodeState& s) {
    installErrors(s.err, s.d.err);
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&s.d);
        return false;
    }
    jpeg_create_decompress(&s.d);
    s.progress.progress_monitor = onProgress;
    s.d.progress = &s.progress;
    // libjpeg reads straight from the caller's span, which decodeJpeg keeps alive for the whole
    // decode.
    jpeg_mem_src(&s.d, s.data.data(), static_cast<unsigned long>(s.data.size()));
    // The size is checked after the header and before any pixel memory is allocated, so oversized
    // pictures cost nothing.
    if (jpeg_read_header(&s.d, TRUE) != JPEG_HEADER_OK || !pictureSizeAllowed(s.d.image_width, s.d.image_height)) {
        jpeg_destroy_decompress(&s.d);
        return false;
    }
    // libjpeg converts YCCK to CMYK when asked for CMYK output, so both kinds take the CMYK path.
    const bool cmyk = s.d.jpeg_color_space == JCS_CMYK || s.d.jpeg_color_space == JCS_YCCK;
    s.d.out_color_space = cmyk ? JCS_CMYK : kRgb32Space;
    jpeg_start_decompress(&s.d);
    const int width = static_cast<int>(s.d.output_width);
    s.image = QImage(width, static_cast<int>(s.d.output_height), QImage::Format_RGB32);
    // A failed image allocation or an output that is not four bytes per pixel is routed through
    // onError, so the struct is destroyed and false returned.
    if (s.image.isNull() || s.d.output_components != 4)
        onError(reinterpret_cast<j_common_ptr>(&s.d));
    if (cmyk)
        s.cmykRow.reset(new JSAMPLE[static_cast<std::size_t>(width) * 4]);
    while (s.d.output_scanline < s.d.output_height) {
        const int y = static_cast<int>(s.d.output_scanline);
        // RGB output decodes straight into the image's scan line; CMYK goes through the scratch
        // row and is converted into the same line.
        JSAMPROW row = cmyk ? s.cmykRow.get() : s.image.scanLine(y);
        jpeg_read_scanlines(&s.d, &row, 1);
        if (cmyk)
            cmykToRgb32(row, reinterpret_cast<QRgb*>(s.image.scanLine(y)), width, s.d.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&s.d);
    jpeg_destroy_decompress(&s.d);
    return true;
}

} // namespace

wire::Bytes encodeJpeg(const QImage& image, int quality) {
    // A null image gives empty bytes without starting libjpeg.
    if (image.isNull())
        return {};
    auto s = std::make_unique<EncodeState>();
    // Conversion gives the four-byte layout that kRgb32Space describes.
    s->image = image.convertToFormat(QImage::Format_RGB32);
    const bool ok = runEncode(*s, quality);
    std::free(s->out);
    return ok ? std::move(s->result) : wire::Bytes{};
}

QImage decodeJpeg(std::span<const std::uint8_t> data) {
    // Too short to hold even the start marker and one more marker, so libjpeg is never started.
    if (data.size() < 4)
        return {};
    auto s = std::make_unique<DecodeState>();
    s->data = data;
    return runDecode(*s) ? std::move(s->image) : QImage();
}

} // namespace whiteboard
