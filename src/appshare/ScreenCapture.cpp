/*
 * Shrinks BGRX pictures by area averaging in two separable fixed-point passes, blends
 * premultiplied cursor pictures, and drives TScreenCapture. Each capture grabs into m_grab and
 * builds m_canvas from it, either swapped in, scaled, or placed on a gray field. The cursor is
 * then drawn into m_canvas, and finish converts m_canvas into the frame bitmap. The scratch
 * pictures and m_scaleRows are members, so their storage is reused across captures.
 */
#include "appshare/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace appshare {
namespace {

// For each target pixel of an axis: the first source pixel it covers and the share of each covered pixel,
// in 1/65536, summing to 65536 (the remainder of the rounding goes to the last).
struct Taps {
    // first[j] and count[j] give the run of source pixels that target j covers; offset[j] is where
    // its count[j] weights begin in the flat weights vector.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::uint32_t> weights;
    std::vector<int> offset;
};

Taps areaTaps(int sourceLength, int targetLength) {
    Taps t;
    const double step = double(sourceLength) / targetLength;
    for (int j = 0; j < targetLength; ++j) {
        const double start = j * step, end = std::min((j + 1) * step, double(sourceLength));
        const int first = std::min(int(start), sourceLength - 1);
        const int last = std::max(first, std::min(int(std::ceil(end)) - 1, sourceLength - 1));
        t.first.push_back(first);
        t.count.push_back(last - first + 1);
        t.offset.push_back(int(t.weights.size()));
        std::uint32_t given = 0;
        for (int i = first; i <= last; ++i) {
            const double cover = std::min(end, double(i + 1)) - std::max(start, double(i));
            // The last tap takes the remainder, so each target's weights sum to exactly 65536 and
            // a flat colour comes out unchanged.
            const auto w = i == last ? 65536 - given : std::uint32_t(std::lround(cover / (end - start) * 65536));
            t.weights.push_back(w);
            given += w;
        }
    }
    return t;
}

} // namespace

void scaleBgrx(const platform::BgrxImage& source, platform::BgrxImage& target, int w, int h,
               std::vector<std::uint16_t>& scratch) {
    target.reset(w, h);
    if (w <= 0 || h <= 0 || source.width <= 0 || source.height <= 0)
        return;
    // Enlarging in either direction switches both axes to nearest sampling: target x reads source
    // x x sourceWidth / w, truncated.
    if (w > source.width || h > source.height) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(target.row(y) + std::size_t(x) * 4,
                            source.row(y * source.height / h) + std::size_t(x * source.width / w) * 4, 4);
        return;
    }
    const Taps across = areaTaps(source.width, w), down = areaTaps(source.height, h);
    // Across first: every source row into w pixels of three channels with 8 bits of fraction.
    scratch.resize(std::size_t(source.height) * w * 3);
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint16_t* d = scratch.data() + std::size_t(y) * w * 3;
        for (int j = 0; j < w; ++j, d += 3) {
            std::uint32_t b = 0, g = 0, r = 0;
            const std::uint32_t* wt = across.weights.data() + across.offset[j];
            const std::uint8_t* p = s + std::size_t(across.first[j]) * 4;
            for (int k = 0; k < across.count[j]; ++k, p += 4) {
                b += wt[k] * p[0];
                g += wt[k] * p[1];
                r += wt[k] * p[2];
            }
            // Weights sum to 65536, so a sum is at most 255 x 65536. Dropping 8 bits with rounding
            // leaves 8 fraction bits, at most 65280, which fits in 16 bits. The fourth byte of
            // each source pixel is never read.
            d[0] = std::uint16_t((b + 128) >> 8);
            d[1] = std::uint16_t((g + 128) >> 8);
            d[2] = std::uint16_t((r + 128) >> 8);
        }
    }
    // Then down: the rows of each target row, weighted, back to 8 bits.
    std::vector<std::uint32_t> sums(std::size_t(w) * 3);
    // In the second pass sums reach at most 65536 x 65280, just below 2^32. Adding 2^23 and
    // shifting by 24 removes the 16 weight bits and the 8 fraction bits, with rounding.
    for (int i = 0; i < h; ++i) {
        std::fill(sums.begin(), sums.end(), 0);
        const std::uint32_t* wt = down.weights.data() + down.offset[i];
        for (int k = 0; k < down.count[i]; ++k) {
            const std::uint16_t* row = scratch.data() + std::size_t(down.first[i] + k) * w * 3;
            for (std::size_t c = 0; c < sums.size(); ++c)
                sums[c] += wt[k] * row[c];
        }
        std::uint8_t* d = target.row(i);
        for (int j = 0; j < w; ++j, d += 4) {
            for (int c = 0; c < 3; ++c)
                d[c] = std::uint8_t(std::min<std::uint32_t>(255, (sums[std::size_t(j) * 3 + c] + (1u << 23)) >> 24));
            d[3] = 0;
        }
    }
}

void drawCursor(platform::BgrxImage& image, const platform::CursorImage& cursor, int x, int y) {
    // Each loop starts at the first row or column that falls inside the image and stops at the
    // image's far edge, so a negative x or y cuts off the cursor's left or top.
    for (int row = std::max(0, -y); row < cursor.height && y + row < image.height; ++row) {
        std::uint8_t* d = image.row(y + row);
        for (int col = std::max(0, -x); col < cursor.width && x + col < image.width; ++col) {
            const std::uint32_t px = cursor.argb[std::size_t(row) * cursor.width + col];
            const std::uint32_t a = px >> 24;
            if (a == 0)
                continue;
            std::uint8_t* p = d + std::size_t(x + col) * 4;
            // Premultiplied: the cursor's colour plus what shows through it.
            for (int c = 0; c < 3; ++c) {
                // Bytes 0, 1 and 2 of the ARGB word are blue, green and red, the same order as a
                // BGRX pixel. Example with alpha 128, cursor 100 and screen 200: 200 x 127 + 127 =
                // 25527, divided by 255 gives 100, so the result is 100 + 100 = 200.
                const std::uint32_t src = (px >> (8 * c)) & 0xFF;
                p[c] = std::uint8_t(std::min<std::uint32_t>(255, src + (p[c] * (255 - a) + 127) / 255));
            }
        }
    }
}

TScreenCapture::TScreenCapture(std::shared_ptr<platform::ScreenGrabber> grabber) : m_grabber(std::move(grabber)) {}

TScreenCapture::~TScreenCapture() {
    removeAreaMarks();
}

bool TScreenCapture::captureDesktop(TFrameBitmap& bitmap, const QRect& source, const QSize& destination,
                                    int pixelFormat, bool translucent, bool drawCursor) {
    (void)translucent;
    // The canvas and the bitmap are built even when the grab fails; only the return value reports
    // the failure.
    const bool ok = m_grabber->grab(source, m_grab);
    // Equal sizes swap the buffers instead of copying; m_grab then holds the former canvas until
    // the next grab.
    if (destination == source.size())
        std::swap(m_canvas, m_grab);
    else
        scaleBgrx(m_grab, m_canvas, destination.width(), destination.height(), m_scaleRows);
    if (drawCursor && !source.isEmpty())
        drawCursorAt(double(destination.width()) / source.width(), double(destination.height()) / source.height(),
                     source.topLeft());
    finish(bitmap, pixelFormat);
    return ok;
}

bool TScreenCapture::captureArea(TFrameBitmap& bitmap, const QRect& area, const QSize& bitmapSize, int pixelFormat,
                                 bool translucent, bool drawCursor, bool markArea) {
    (void)translucent;
    const QRect screen = m_grabber->screen();
    const bool ok = m_grabber->grab(area, m_grab);
    m_canvas.reset(bitmapSize.width(), bitmapSize.height());
    m_canvas.fill(kAreaBackground);
    // The scale never exceeds 1, so the area only shrinks, by the bitmap-to-screen ratio. With a
    // 1920 x 1080 screen and a 960 x 540 bitmap the scale is 0.5 each way, so area (100, 200, 300
    // x 100) lands at (50, 100, 150 x 50).
    const double sx = screen.width() > 0 ? std::min(1.0, double(bitmapSize.width()) / screen.width()) : 1.0;
    const double sy = screen.height() > 0 ? std::min(1.0, double(bitmapSize.height()) / screen.height()) : 1.0;
    const platform::BgrxImage* placed = &m_grab;
    QRect target = area;
    if (sx < 1.0 || sy < 1.0) {
        target = QRect(int(std::nearbyint(area.x() * sx)), int(std::nearbyint(area.y() * sy)),
                       std::max(1, int(std::nearbyint(area.width() * sx))),
                       std::max(1, int(std::nearbyint(area.height() * sy))));
        scaleBgrx(m_grab, m_areaScaled, target.width(), target.height(), m_scaleRows);
        placed = &m_areaScaled;
    }
    // Only the part of the placed area inside the bitmap is copied; the read starts as far into
    // the placed picture as the cut.
    const QRect inside = target & QRect(QPoint(0, 0), bitmapSize);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(m_canvas.row(y) + std::size_t(inside.left()) * 4,
                    placed->row(y - target.top()) + std::size_t(inside.left() - target.left()) * 4,
                    std::size_t(inside.width()) * 4);
    // The cursor gets the same scale and origin as the area, so it stays over the same content.
    if (drawCursor)
        drawCursorAt(sx, sy, QPoint(0, 0));
    if (markArea) {
        m_marksShown = !m_marksShown;
        m_grabber->showAreaMarks(m_marksShown ? std::optional<QRect>(area) : std::nullopt);
    }
    finish(bitmap, pixelFormat);
    return ok;
}

void TScreenCapture::removeAreaMarks() {
    // exchange clears the flag and returns its old value, so the grabber is told only when marks
    // were shown, and a second call does nothing.
    if (std::exchange(m_marksShown, false))
        m_grabber->showAreaMarks(std::nullopt);
}

void TScreenCapture::drawCursorAt(double scaleX, double scaleY, const QPoint& origin) {
    const auto cursor = m_grabber->cursor();
    if (!cursor)
        return;
    // The position scales but the hotspot does not, because the cursor picture is drawn at its own
    // size. Cursor (1000, 500), origin (0, 0), scale 0.5 and hotspot (3, 4) give (497, 246).
    const int x = int(std::nearbyint((cursor->x - origin.x()) * scaleX)) - cursor->hotX;
    const int y = int(std::nearbyint((cursor->y - origin.y()) * scaleY)) - cursor->hotY;
    drawCursor(m_canvas, *cursor, x, y);
}

void TScreenCapture::finish(TFrameBitmap& bitmap, int pixelFormat) {
    // Resetting only when the format or size changes lets an unchanged bitmap keep its storage.
    if (bitmap.format() != pixelFormat || bitmap.width() != m_canvas.width || bitmap.height() != m_canvas.height)
        bitmap.reset(pixelFormat, m_canvas.width, m_canvas.height);
    bitmap.putBgrx(0, 0, m_canvas.pixels.data(), m_canvas.stride, m_canvas.width, m_canvas.height);
}

} // namespace appshare
