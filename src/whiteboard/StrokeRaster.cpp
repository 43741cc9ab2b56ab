/*
 * Rasterises a wide round-capped polyline into an 8-bit coverage mask and composites it once.
 * paintRoundStroke clips the stroke's bounding box to the limit and the paintable area, covers
 * each segment into the mask by maximum, maps coverage through a 256-entry table to premultiplied
 * colour and draws one image. Segment::row gives the span of pixel centres within a radius on one
 * row; coverSegment calls it with radius + 0.5 for the edge and radius - 0.5 for the fully covered
 * core, computing exact distance only for edge pixels. Mask and pixel buffers are per thread,
 * reused and resized on each call.
 */
#include "whiteboard/StrokeRaster.h"

#include "whiteboard/ObjectPainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace whiteboard {

namespace {

// No device is larger than this; keeps the mask's arithmetic within int.
constexpr int kMaxMaskSide = 1 << 15;

// One segment of the stroke, with what every row needs precomputed.
struct Segment {
    double ax, ay, bx, by, dx, dy, lengthSq = 0, length = 0;

    Segment(QPointF a, QPointF b) : ax(a.x()), ay(a.y()), bx(b.x()), by(b.y()), dx(bx - ax), dy(by - ay) {
        lengthSq = dx * dx + dy * dy;
        length = std::sqrt(lengthSq);
    }

    // The pixel centres of row py within distance r of the segment: one interval, since the set is convex.
    bool row(double r, double py, double& left, double& right) const {
        // left > right marks an empty row until a cap or the band widens it.
        left = 1e300;
        right = -1e300;
        const double ya = py - ay, yb = py - by;
        // The end caps: a circle row meets a disc in a chord of half-width h; r = 5 and ya = 3
        // give h = 4, so ax - 4 to ax + 4.
        if (std::abs(ya) <= r) {
            const double h = std::sqrt(r * r - ya * ya);
            left = ax - h;
            right = ax + h;
        }
        if (std::abs(yb) <= r) {
            const double h = std::sqrt(r * r - yb * yb);
            left = std::min(left, bx - h);
            right = std::max(right, bx + h);
        }
        // A zero-length segment is only its caps.
        if (lengthSq > 1e-12) {
            // The band between the end caps: 0 <= (x - ax)·dx + ya·dy <= |d|² and |(x - ax)·dy - ya·dx| <= r·|d|.
            double bandLeft = -1e300, bandRight = 1e300;
            const double along = ya * dy, across = ya * dx, reach = r * length;
            if (dx != 0) {
                // The along condition solved for x; a negative dx flips the bounds, hence the
                // swap.
                double x1 = ax - along / dx, x2 = ax + (lengthSq - along) / dx;
                if (x1 > x2)
                    std::swap(x1, x2);
                bandLeft = x1;
                bandRight = x2;
            } else if (along < 0 || along > lengthSq) {
                return left <= right;
            }
            if (dy != 0) {
                // The across condition |(x - ax)·dy - ya·dx| <= r·|d| solved for x.
                double x1 = ax + (across - reach) / dy, x2 = ax + (across + reach) / dy;
                if (x1 > x2)
                    std::swap(x1, x2);
                bandLeft = std::max(bandLeft, x1);
                bandRight = std::min(bandRight, x2);
            } else if (std::abs(across) > reach) {
                return left <= right;
            }
            // The caps and band overlap, so their union is still one interval.
            if (bandLeft <= bandRight) {
                left = std::min(left, bandLeft);
                right = std::max(right, bandRight);
            }
        }
        return left <= right;
    }

    double distance(double px, double py) const {
        // The projection clamped to [0, 1] gives the nearest point of the segment; a zero-length
        // segment uses point a.
        double t = lengthSq > 1e-12 ? ((px - ax) * dx + (py - ay) * dy) / lengthSq : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
        return std::sqrt(ex * ex + ey * ey);
    }
};

struct Scratch {
    std::vector<std::uint8_t> mask;
    std::vector<std::uint32_t> pixels;
};

Scratch& scratch() {
    // Each thread has its own buffers, whose capacity outlives the call.
    static thread_local Scratch s;
    return s;
}

// Coverage of one segment, merged into the mask by maximum (the union of the segments).
void coverSegment(const Segment& s, double radius, const QRect& area, std::uint8_t* mask) {
    // A centre half a pixel beyond the stroke's edge still gives partial coverage: coverage =
    // outer - distance, so a centre at exactly the radius gets 0.5.
    const double outer = radius + 0.5, inner = radius - 0.5;
    // Rows are clipped to the area, whose bottom is inclusive.
    const int y0 = std::max(area.top(), static_cast<int>(std::floor(std::min(s.ay, s.by) - outer)));
    const int y1 = std::min(area.bottom(), static_cast<int>(std::ceil(std::max(s.ay, s.by) + outer)));
    const int stride = area.width();
    for (int y = y0; y <= y1; ++y) {
        const double py = y + 0.5;
        double ol = 0, orr = 0;
        if (!s.row(outer, py, ol, orr))
            continue;
        // Pixel x has its centre at x + 0.5, so it is inside when x >= ol - 0.5.
        const int xs = std::max(area.left(), static_cast<int>(std::ceil(ol - 0.5)));
        const int xe = std::min(area.right(), static_cast<int>(std::floor(orr - 0.5)));
        if (xs > xe)
            continue;
        // Pixels whose centre lies at least half a pixel inside the edge are fully covered.
        int fullStart = xe + 1, fullEnd = xe;
        double il = 0, ir = 0;
        if (inner > 0 && s.row(inner, py, il, ir)) {
            fullStart = std::max(xs, static_cast<int>(std::ceil(il - 0.5)));
            fullEnd = std::min(xe, static_cast<int>(std::floor(ir - 0.5)));
            if (fullStart > fullEnd) {
                fullStart = xe + 1;
                fullEnd = xe;
            }
        }
        // Offset by -left so that the row is indexed by absolute x.
        std::uint8_t* row = mask + static_cast<std::ptrdiff_t>(y - area.top()) * stride - area.left();
        const auto edge = [&](int x) {
            const double coverage = outer - s.distance(x + 0.5, py);
            if (coverage <= 0)
                return;
            // A centre at radius + 0.25 has coverage 0.25, stored as 64.
            const int v = coverage >= 1 ? 255 : static_cast<int>(coverage * 255 + 0.5);
            // Merging by maximum: overlapping segments never add coverage.
            if (v > row[x])
                row[x] = static_cast<std::uint8_t>(v);
        };
        for (int x = xs; x < fullStart; ++x)
            edge(x);
        if (fullStart <= fullEnd)
            std::memset(row + fullStart, 255, static_cast<std::size_t>(fullEnd - fullStart + 1));
        for (int x = std::max(fullEnd + 1, fullStart); x <= xe; ++x)
            edge(x);
    }
}

} // namespace

void paintRoundStroke(QPainter& p, const QPolygonF& points, double width, const QColor& colour, const QRect& limit) {
    // Nothing is drawn for no points, no width or a fully transparent colour.
    if (points.isEmpty() || width <= 0 || colour.alpha() == 0)
        return;
    const double radius = width / 2;
    QRectF extent = points.boundingRect();
    // One pixel beyond the radius holds the half-pixel antialiased fringe.
    extent.adjust(-radius - 1, -radius - 1, radius + 1, radius + 1);
    QRect area = extent.toAlignedRect() & limit & paint::paintableArea(p);
    if (area.isEmpty() || area.width() > kMaxMaskSide || area.height() > kMaxMaskSide)
        return;
    Scratch& s = scratch();
    const std::size_t count = static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height());
    // Cleared on every call, since the buffer is shared across calls on the thread.
    s.mask.assign(count, 0);
    // A single point is a zero-length segment: a dot as wide as the stroke.
    if (points.size() == 1)
        coverSegment(Segment(points.front(), points.front()), radius, area, s.mask.data());
    for (qsizetype i = 1; i < points.size(); ++i)
        coverSegment(Segment(points[i - 1], points[i]), radius, area, s.mask.data());

    // Coverage to premultiplied colour through a table, then one composite of the whole stroke.
    std::uint32_t table[256];
    const QRgb rgb = colour.rgb();
    for (int m = 0; m < 256; ++m) {
        // Coverage scales the colour's alpha: at alpha 128, coverage 255 gives 128 and coverage
        // 128 gives (16384 + 127) / 255 = 64.
        const int a = (m * colour.alpha() + 127) / 255;
        table[m] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
    }
    s.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        s.pixels[i] = table[s.mask[i]];
    // Wraps the scratch pixels without copying; drawImage uses them before the next call on this
    // thread can reuse them.
    const QImage image(reinterpret_cast<const uchar*>(s.pixels.data()), area.width(), area.height(), area.width() * 4,
                       QImage::Format_ARGB32_Premultiplied);
    p.drawImage(area.topLeft(), image);
}

} // namespace whiteboard
