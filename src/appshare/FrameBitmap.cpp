/*
 * Builds the 8-bit share palette and the pixel storage that frames are encoded from and decoded
 * into. palette() computes once the 216 cube colours and 40 extra greys, a 65536-entry
 * nearest-colour table keyed by 5:6:5 colour, and an exact table for the 256 greys. paletteIndex
 * picks between the two tables. TFrameBitmap keeps its rows padded to 4 bytes in one buffer.
 * putBgrx converts captured 32-bit pixels into the bitmap's format, pixel() reads them back as
 * RGB, and frameImage wraps the buffer in a QImage without copying it.
 */
#include "appshare/FrameBitmap.h"

#include "wire/ShareRecords.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace appshare {
namespace {

constexpr int kCubeLevels = 6;
constexpr int kCubeStep = 51;
// 6 x 6 x 6 = 216 cube colours, so the extra greys start at index 216.
constexpr int kCubeColours = kCubeLevels * kCubeLevels * kCubeLevels;

// Built once by palette() and shared by every bitmap, so sharer and viewer index the same colours.
struct Palette {
    std::array<TRgb, 256> colours{};
    /// Every grey of the palette, ascending, with its index.
    std::vector<std::pair<int, std::uint8_t>> greys;
    /// Nearest index for each colour cut to 5:6:5 bits.
    std::vector<std::uint8_t> nearest;
    /// Nearest index of each exact grey: the cut above would merge neighbouring greys of the palette.
    std::array<std::uint8_t, 256> nearestGrey{};
};

TRgb rgb(int r, int g, int b) {
    return (TRgb(r) << 16) | (TRgb(g) << 8) | TRgb(b);
}

int square(int v) {
    return v * v;
}

// Compares the nearest cube colour with the nearest grey. For (128, 64, 0), the cube indices round
// as (128+25)/51 = 3, (64+25)/51 = 1 and 0, giving the cube colour (153, 51, 0) at distance 625 +
// 169 + 0 = 794. The mean is 64, so the nearest grey is 68, at distance 3600 + 16 + 4624 = 8240,
// and the cube index 3*36 + 1*6 + 0 = 114 wins.
std::uint8_t nearestIndex(const Palette& p, int r, int g, int b) {
    const int ri = (r + kCubeStep / 2) / kCubeStep, gi = (g + kCubeStep / 2) / kCubeStep,
              bi = (b + kCubeStep / 2) / kCubeStep;
    const int cubeDistance = square(r - ri * kCubeStep) + square(g - gi * kCubeStep) + square(b - bi * kCubeStep);
    // The grey nearest to a colour is the one nearest to the mean of its channels.
    const int mean = (r + g + b + 1) / 3;
    auto it = std::lower_bound(p.greys.begin(), p.greys.end(), std::pair<int, std::uint8_t>(mean, 0));
    // Moves to the lower grey when the end was reached or when the lower grey is strictly closer;
    // a tie keeps the upper grey.
    if (it == p.greys.end() || (it != p.greys.begin() && mean - std::prev(it)->first < it->first - mean))
        it = std::prev(it);
    const int greyDistance = square(r - it->first) + square(g - it->first) + square(b - it->first);
    // Strictly less, so a tie between grey and cube goes to the cube index.
    if (greyDistance < cubeDistance)
        return it->second;
    return static_cast<std::uint8_t>(ri * 36 + gi * 6 + bi);
}

const Palette& palette() {
    static const Palette p = [] {
        Palette p;
        for (int i = 0; i < kCubeColours; ++i) {
            // Decomposes the index as i = 36 r + 6 g + b; only the six indices with equal channels
            // also enter the grey list.
            const int r = i / 36 * kCubeStep, g = i / 6 % 6 * kCubeStep, b = i % 6 * kCubeStep;
            p.colours[i] = rgb(r, g, b);
            if (r == g && g == b)
                p.greys.emplace_back(r, static_cast<std::uint8_t>(i));
        }
        int index = kCubeColours;
        for (int j = 0; j < kCubeLevels - 1; ++j)
            for (int m = 0; m < 8; ++m, ++index) {
                // Integer rounding of 51 (m+1) / 9: for m = 0, (102 + 9) / 18 = 6; for j = 4, m =
                // 7, 204 + 825 / 18 = 249.
                const int v = j * kCubeStep + (kCubeStep * (m + 1) * 2 + 9) / 18;
                p.colours[index] = rgb(v, v, v);
                p.greys.emplace_back(v, static_cast<std::uint8_t>(index));
            }
        // The extra greys were appended after the cube greys, so sorting is needed before
        // nearestIndex can binary-search the list.
        std::sort(p.greys.begin(), p.greys.end());
        p.nearest.resize(1 << 16);
        for (int key = 0; key < (1 << 16); ++key) {
            const int r5 = key >> 11, g6 = (key >> 5) & 63, b5 = key & 31;
            // Widens each cut channel by repeating its top bits: r5 = 31 gives 248 | 7 = 255, and
            // r5 = 0 gives 0, so the extremes stay exact.
            p.nearest[key] = nearestIndex(p, (r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2));
        }
        for (int v = 0; v < 256; ++v)
            p.nearestGrey[v] = nearestIndex(p, v, v, v);
        return p;
    }();
    return p;
}

std::uint16_t rgb565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Keeps the top 5, 6 and 5 bits: (255, 128, 0) gives 0xF800 | 0x0400 | 0 = 0xFC00.
    return static_cast<std::uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

} // namespace

const std::array<TRgb, 256>& sharePalette() {
    return palette().colours;
}

std::uint8_t paletteIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const Palette& p = palette();
    // Exact greys skip the 5:6:5 table: (6, 6, 6) cuts to key 0, the key of black, but
    // nearestGrey[6] gives the palette grey 6 at index 216.
    if (r == g && g == b)
        return p.nearestGrey[r];
    return p.nearest[((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)];
}

void TFrameBitmap::reset(int format, int width, int height) {
    const int bytes = wire::sharePixelBytes(format);
    // An unknown format yields 0 bytes per pixel; either refusal leaves the bitmap empty before
    // the exception.
    if (bytes == 0 || !wire::shareFrameSizeAllowed(width, height)) {
        clear();
        throw std::invalid_argument("no frame bitmap of this format or size");
    }
    m_format = format;
    m_width = width;
    m_height = height;
    m_bytesPerPixel = bytes;
    // Rounds each row up to 4 bytes: width 5 at 3 bytes per pixel gives 15, padded to 16.
    m_stride = (std::size_t(width) * bytes + 3) & ~std::size_t(3);
    // Padding is zeroed with the pixels, which xorWith relies on.
    m_pixels.assign(m_stride * std::size_t(height), 0);
}

void TFrameBitmap::clear() {
    m_format = m_width = m_height = m_bytesPerPixel = 0;
    m_stride = 0;
    // Swapping with an empty buffer releases the memory rather than only the size.
    wire::Bytes().swap(m_pixels);
}

void TFrameBitmap::copyFrom(const TFrameBitmap& other) {
    m_format = other.m_format;
    m_width = other.m_width;
    m_height = other.m_height;
    m_bytesPerPixel = other.m_bytesPerPixel;
    m_stride = other.m_stride;
    // assign reuses the existing capacity when it is large enough.
    m_pixels.assign(other.m_pixels.begin(), other.m_pixels.end());
}

void TFrameBitmap::xorWith(const TFrameBitmap& other) {
    if (!sameShape(other))
        throw std::invalid_argument("exclusive-or of bitmaps of different shapes");
    // Whole 64-bit words; rows are contiguous, so the padding takes part harmlessly (it is zero on both).
    std::uint8_t* d = m_pixels.data();
    const std::uint8_t* s = other.m_pixels.data();
    const std::size_t n = m_pixels.size();
    std::size_t i = 0;
    // Whole 8-byte words go through memcpy to avoid unaligned access; the loop below handles a
    // tail of up to 7 bytes.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, d + i, 8);
        std::memcpy(&b, s + i, 8);
        a ^= b;
        std::memcpy(d + i, &a, 8);
    }
    for (; i < n; ++i)
        d[i] ^= s[i];
}

void TFrameBitmap::fill(TRgb colour) {
    // Laid out as one blue-green-red-unused pixel, so fill converts colours exactly as captured
    // pixels are.
    const std::uint8_t bgrx[4] = {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16), 0};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            putBgrx(x, y, bgrx, 4, 1, 1);
}

TRgb TFrameBitmap::pixel(int x, int y) const {
    const std::uint8_t* p = row(y) + std::size_t(x) * m_bytesPerPixel;
    switch (m_format) {
    case wire::kPixels8:
        return sharePalette()[p[0]];
    case wire::kPixels16: {
        // Stored low byte first; the channels are then widened by repeating their top bits, as in
        // the nearest-colour table.
        const int v = p[0] | (p[1] << 8);
        const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return rgb((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
    }
    default:
        // 24-bit pixels are stored blue, green, red, so red is at offset 2.
        return rgb(p[2], p[1], p[0]);
    }
}

void TFrameBitmap::putBgrx(int x, int y, const std::uint8_t* source, std::size_t stride, int width, int height) {
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* s = source + std::size_t(row) * stride;
        std::uint8_t* d = this->row(y + row) + std::size_t(x) * m_bytesPerPixel;
        switch (m_format) {
        case wire::kPixels8:
            for (int i = 0; i < width; ++i, s += 4)
                d[i] = paletteIndex(s[2], s[1], s[0]);
            break;
        case wire::kPixels16:
            for (int i = 0; i < width; ++i, s += 4, d += 2) {
                const std::uint16_t v = rgb565(s[2], s[1], s[0]);
                d[0] = static_cast<std::uint8_t>(v);
                // Written low byte first, the little-endian 5:6:5 layout that pixel() and
                // Format_RGB16 read.
                d[1] = static_cast<std::uint8_t>(v >> 8);
            }
            break;
        default:
            for (int i = 0; i < width; ++i, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            break;
        }
    }
}

QImage frameImage(const TFrameBitmap& bitmap) {
    // An empty bitmap gives a null QImage rather than one over a null buffer.
    if (bitmap.empty())
        return {};
    const uchar* bytes = bitmap.bytes().data();
    const auto stride = qsizetype(bitmap.stride());
    switch (bitmap.format()) {
    case wire::kPixels8: {
        QImage image(bytes, bitmap.width(), bitmap.height(), stride, QImage::Format_Indexed8);
        // Built once from the shared palette, with alpha forced opaque, since palette colours
        // carry none.
        static const QList<QRgb> table = [] {
            QList<QRgb> t;
            for (TRgb c : sharePalette())
                t.append(0xFF000000u | c);
            return t;
        }();
        image.setColorTable(table);
        return image;
    }
    case wire::kPixels16:
        return QImage(bytes, bitmap.width(), bitmap.height(), stride, QImage::Format_RGB16);
    default:
        return QImage(bytes, bitmap.width(), bitmap.height(), stride, QImage::Format_BGR888);
    }
}

} // namespace appshare
