/*
 * Encodes and decodes PNG straight through libpng with all I/O in memory: readBytes takes bytes
 * from a span at a cursor, writeBytes appends to a byte vector. Each direction keeps its libpng
 * structs and buffers in a heap state that the public function creates before runEncode or
 * runDecode sets the jump point. A libpng error jumps back to that point, which destroys the
 * structs and returns false, and the unique_ptr then frees the state. Decoding expands every PNG
 * type to 32-bit pixels in QImage's ARGB32 byte order, records the tRNS colour after the same
 * expansion, and then flattens to opaque RGB32.
 */
#include "whiteboard/PngCodec.h"

#include "whiteboard/PictureLimits.h"

#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace whiteboard {

namespace {

// libpng reports fatal errors by jumping back to the setjmp of the running call. Everything that outlives the
// jump lives in a heap state made before setjmp, so no destructor is skipped.
[[noreturn]] void onError(png_structp png, png_const_charp) {
    // Lands in the setjmp branch of runEncode or runDecode.
    png_longjmp(png, 1);
}

// Warnings are ignored; only errors stop a call.
void onWarning(png_structp, png_const_charp) {}

struct Input {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    // pos only advances after this check, so pos <= size and the subtraction cannot wrap; short
    // input becomes a libpng error and the decode fails.
    if (n > in->data.size() - in->pos)
        png_error(png, "truncated");
    std::memcpy(out, in->data.data() + in->pos, n);
    in->pos += n;
}

void writeBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<wire::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

struct EncodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QImage rgb;
    wire::Bytes out;
};

// Expects s.rgb in RGB888, whose scanlines are exactly the 8-bit RGB rows declared below.
bool runEncode(EncodeState& s, int level, std::optional<QRgb> transparent) {
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        png_destroy_write_struct(&s.png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(s.png))) {
        png_destroy_write_struct(&s.png, &s.info);
        return false;
    }
    png_set_write_fn(s.png, &s.out, writeBytes, flushNothing);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(s.rgb.width()), static_cast<png_uint_32>(s.rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(s.png, level);
    if (transparent) {
        // An RGB image's tRNS holds one 16-bit colour; the 8-bit channels fit it unscaled.
        png_color_16 c{};
        c.red = static_cast<png_uint_16>(qRed(*transparent));
        c.green = static_cast<png_uint_16>(qGreen(*transparent));
        c.blue = static_cast<png_uint_16>(qBlue(*transparent));
        // No alpha table and a count of 0, since only palette images use those.
        png_set_tRNS(s.png, s.info, nullptr, 0, &c);
    }
    png_write_info(s.png, s.info);
    for (int y = 0; y < s.rgb.height(); ++y)
        png_write_row(s.png, s.rgb.constScanLine(y));
    // Writes the closing chunk; no extra info is added.
    png_write_end(s.png, nullptr);
    png_destroy_write_struct(&s.png, &s.info);
    return true;
}

struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Input in;
    QImage image;
    std::vector<png_bytep> rows;
    std::optional<QRgb> transparent;
};

// 16-bit keeps its top byte (0xABCD gives 0xAB); lower depths are stretched, so 2-bit 2 gives 2 x
// 255 / 3 = 170 and 1-bit 1 gives 255.
int scaleSample(int v, int depth) {
    if (depth == 16)
        return v >> 8;
    return depth < 8 ? v * 255 / ((1 << depth) - 1) : v;
}

// The colour a tRNS chunk makes transparent, after the same expansion the pixels get.
std::optional<QRgb> trnsColor(png_structp png, png_infop info, int type, int depth) {
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p color = nullptr;
    if (!png_get_tRNS(png, info, &alpha, &count, &color))
        return std::nullopt;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int entries = 0;
        if (!alpha || !png_get_PLTE(png, info, &palette, &entries))
            return std::nullopt;
        // The first palette entry with alpha 0 is the colour; partly transparent entries never
        // count, and with none fully transparent there is no colour.
        for (int i = 0; i < count && i < entries; ++i) {
            if (alpha[i] == 0)
                return qRgb(palette[i].red, palette[i].green, palette[i].blue);
        }
        return std::nullopt;
    }
    if (!color)
        return std::nullopt;
    if (type == PNG_COLOR_TYPE_GRAY) {
        const int g = scaleSample(color->gray, depth);
        return qRgb(g, g, g);
    }
    return qRgb(scaleSample(color->red, depth), scaleSample(color->green, depth), scaleSample(color->blue, depth));
}

bool runDecode(DecodeState& s) {
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        png_destroy_read_struct(&s.png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(s.png))) {
        png_destroy_read_struct(&s.png, &s.info, nullptr);
        return false;
    }
    png_set_read_fn(s.png, &s.in, readBytes);
    // Larger sides fail inside png_read_info; ancillary chunks are capped at 256 cached and 8 MiB
    // each.
    png_set_user_limits(s.png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_cache_max(s.png, 256);
    png_set_chunk_malloc_max(s.png, 8u << 20);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
    // Also catches the pixel count: 16384 x 16384 passes the side limit but is 268 million pixels,
    // over 40 million.
    if (!pictureSizeAllowed(width, height))
        png_error(s.png, "too large");
    s.transparent = trnsColor(s.png, s.info, type, depth);
    // Taken before the transforms: expansion turns tRNS into an alpha channel, so such images need
    // no filler.
    const bool hasAlpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(s.png, s.info, PNG_INFO_tRNS);
    // After these three, every type is 8-bit RGB, with alpha when it had alpha or tRNS.
    png_set_expand(s.png);
    png_set_strip_16(s.png);
    png_set_gray_to_rgb(s.png);
    // ARGB32 is B,G,R,A in memory on little-endian and A,R,G,B on big-endian, hence BGR with
    // filler after, or alpha swapped to the front with filler before.
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(s.png);
        if (!hasAlpha)
            png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    } else {
        png_set_swap_alpha(s.png);
        if (!hasAlpha)
            png_set_filler(s.png, 0xFF, PNG_FILLER_BEFORE);
    }
    // Lets png_read_image run every interlace pass into the full rows.
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    // Anything other than 4 bytes per pixel after the transforms is refused before writing into
    // the QImage.
    if (png_get_rowbytes(s.png, s.info) != static_cast<png_size_t>(width) * 4)
        png_error(s.png, "unexpected layout");
    // A failed allocation gives a null image, turned into a libpng error.
    s.image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (s.image.isNull())
        png_error(s.png, "out of memory");
    // Row pointers into the QImage's scanlines, so libpng decodes in place.
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.image.scanLine(static_cast<int>(y));
    png_read_image(s.png, s.rows.data());
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    return true;
}

// Makes the picture opaque: fully transparent pixels take the transparent colour, partly transparent ones are laid
// over white.
void flatten(QImage& image, QRgb transparent) {
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(px[x]);
            if (a == 255)
                continue;
            if (a == 0) {
                // The colour is forced to full alpha.
                px[x] = transparent | 0xFF000000u;
                continue;
            }
            // Alpha blend over white with rounding: black at alpha 128 gives (0 + 255 x 127 + 127)
            // / 255 = 127.
            auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            px[x] = qRgb(over(qRed(px[x])), over(qGreen(px[x])), over(qBlue(px[x])));
        }
    }
    // Every alpha is now 255, so the same bytes read as RGB32 without a copy.
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

} // namespace

wire::Bytes encodePng(const QImage& image, int level, std::optional<QRgb> transparent) {
    if (image.isNull())
        return {};
    auto s = std::make_unique<EncodeState>();
    // Converted so that the rows match the 8-bit RGB that runEncode declares.
    s->rgb = image.convertToFormat(QImage::Format_RGB888);
    return runEncode(*s, level, transparent) ? std::move(s->out) : wire::Bytes{};
}

DecodedPng decodePng(std::span<const std::uint8_t> data, bool whiteWhenNoTransparency) {
    auto s = std::make_unique<DecodeState>();
    s->in.data = data;
    if (!runDecode(*s))
        return {};
    DecodedPng result;
    result.transparent = s->transparent;
    // Asked for by file loading; the stream decoder keeps the absence.
    if (!result.transparent && whiteWhenNoTransparency)
        result.transparent = qRgb(255, 255, 255);
    // Without a transparent colour, fully transparent pixels become white like the rest of the
    // background.
    flatten(s->image, result.transparent.value_or(qRgb(255, 255, 255)));
    result.image = std::move(s->image);
    return result;
}

} // namespace whiteboard
