#pragma once
// TFrameBitmap: a picture in one of the share pixel formats (8-bit palette indices, 16-bit RGB 5:6:5, 24-bit
// blue-green-red), the form the frame codec reads and writes and the viewer shows. Both ends make their
// bitmaps the same way, so sharer and viewer agree on the palette and the bit layout:
//
// - 8 bits: one shared palette of 256 colours: indices 0..215 are the 6 x 6 x 6 colour cube (each channel
//   0, 51, 102, 153, 204 or 255; index = 36 r + 6 g + b), indices 216..255 forty greys filling the gaps between
//   the cube's six greys, eight in each gap (51 j + round(51 (m + 1) / 9) for j = 0..4, m = 0..7). Screens are
//   mostly greys, so 46 grey levels keep text and window frames clean where a plain cube would band.
// - 16 bits: little-endian RGB 5:6:5, red in the high five bits.
// - 24 bits: blue, green, red.
//
// Rows are top first and padded to a multiple of 4 bytes, so a QImage can show the bytes without copying.
// Not thread-safe; each bitmap belongs to one thread at a time.

#include "wire/Bytes.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <span>

namespace appshare {

/// A colour as 0x00RRGGBB.
using TRgb = std::uint32_t;

/// The shared palette of 8-bit frames.
const std::array<TRgb, 256>& sharePalette();
/// The palette index nearest to a colour.
std::uint8_t paletteIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b);

class TFrameBitmap {
public:
    /// Gives the bitmap a format code (wire::kPixels8/16/24) and a size; the pixels are zero. A size the share
    /// records refuse, or an unknown format, throws std::invalid_argument and leaves the bitmap empty.
    void reset(int format, int width, int height);
    /// Frees the pixels.
    void clear();

    bool empty() const { return m_width == 0; }
    int format() const { return m_format; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerPixel() const { return m_bytesPerPixel; }
    /// Bytes from one row to the next (the row's pixels, padded to 4 bytes).
    std::size_t stride() const { return m_stride; }
    bool sameShape(const TFrameBitmap& other) const {
        return m_format == other.m_format && m_width == other.m_width && m_height == other.m_height;
    }

    std::uint8_t* row(int y) { return m_pixels.data() + std::size_t(y) * m_stride; }
    const std::uint8_t* row(int y) const { return m_pixels.data() + std::size_t(y) * m_stride; }
    std::span<const std::uint8_t> bytes() const { return m_pixels; }

    /// Makes this bitmap an exact copy, reusing its memory when the shape matches.
    void copyFrom(const TFrameBitmap& other);
    /// Exclusive-ors a bitmap of the same shape into this one, byte by byte (std::invalid_argument otherwise).
    void xorWith(const TFrameBitmap& other);
    /// Every pixel set to one colour.
    void fill(TRgb colour);
    /// The colour of one pixel as shown (for tests and checks).
    TRgb pixel(int x, int y) const;

    /// Converts 32-bit blue-green-red-unused pixels into this bitmap's format: `width` x `height` source pixels
    /// from rows `stride` bytes apart, written at (x, y). The caller keeps the block inside the bitmap.
    void putBgrx(int x, int y, const std::uint8_t* source, std::size_t stride, int width, int height);

private:
    int m_format = 0;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerPixel = 0;
    std::size_t m_stride = 0;
    wire::Bytes m_pixels;
};

/// A QImage over a frame bitmap's bytes (no copy): 8-bit with the shared palette, RGB 5:6:5, or BGR 8:8:8. Valid
/// while the bitmap keeps its shape.
QImage frameImage(const TFrameBitmap& bitmap);

} // namespace appshare
