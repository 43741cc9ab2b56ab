/*
 * Builds each player and recorder icon by handing ::ui::drawnIcon a nominal size and a painting
 * lambda. The lambda receives the painter and the side length s, and places every shape and stroke
 * width as a fraction of s, so each drawing depends only on s. Colours come from the shared
 * ::ui::palette and round-capped pens from roundPen. Each function builds a new QIcon on every
 * call.
 */
#include "recording/ui/RecordingIcons.h"

#include "ui/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace recording::ui::icons {

namespace {

using namespace ::ui::palette;
using ::ui::roundPen;

// The nominal side handed to drawnIcon; it matches the 16 by 16 icon size the recorder panel gives
// its buttons.
constexpr int kSize = 16;

} // namespace

QIcon record() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        // The gradient centre sits up and left of the disc's centre (0.42 and 0.38 against 0.5),
        // which gives the disc a lighter spot; the disc itself spans 0.18 to 0.82 of s.
        QRadialGradient g(QPointF(s * 0.42, s * 0.38), s * 0.5);
        g.setColorAt(0, kRed.lighter(135));
        g.setColorAt(1, kRed);
        p.setPen(roundPen(kRedDark, s * 0.06));
        p.setBrush(g);
        p.drawEllipse(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64));
    });
}

QIcon pause() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        p.setPen(Qt::NoPen);
        p.setBrush(kSlate);
        // Each bar is 0.18·s wide: the first spans 0.24 to 0.42, the second 0.58 to 0.76, leaving
        // a 0.16·s gap and equal 0.24·s margins on both sides.
        p.drawRoundedRect(QRectF(s * 0.24, s * 0.2, s * 0.18, s * 0.6), s * 0.04, s * 0.04);
        p.drawRoundedRect(QRectF(s * 0.58, s * 0.2, s * 0.18, s * 0.6), s * 0.04, s * 0.04);
    });
}

QIcon stop() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        p.setPen(Qt::NoPen);
        p.setBrush(kSlate);
        // A 0.52·s square centred in the icon: 0.24 + 0.52 = 0.76 leaves 0.24·s on every side.
        p.drawRoundedRect(QRectF(s * 0.24, s * 0.24, s * 0.52, s * 0.52), s * 0.06, s * 0.06);
    });
}

QIcon settings() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        const QPointF c(s / 2, s / 2);
        p.setPen(roundPen(kSteelDark, s * 0.14));
        // Eight teeth, one every 45 degrees (π/4), each a radial stroke from 0.26·s to 0.4·s out
        // from the centre; the white hub is drawn after them with a thinner pen.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * s * 0.26,
                       c + QPointF(std::cos(a), std::sin(a)) * s * 0.4);
        }
        p.setPen(roundPen(kSteelDark, s * 0.1));
        p.setBrush(Qt::white);
        p.drawEllipse(c, s * 0.22, s * 0.22);
    });
}

QIcon play() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        QPainterPath triangle;
        // A right-pointing triangle: its upright edge stands at x = 0.3·s from y = 0.2·s to 0.8·s,
        // and its tip is at (0.8·s, 0.5·s).
        triangle.moveTo(s * 0.3, s * 0.2);
        triangle.lineTo(s * 0.8, s * 0.5);
        triangle.lineTo(s * 0.3, s * 0.8);
        triangle.closeSubpath();
        p.setPen(roundPen(kGreenDark, s * 0.06));
        p.setBrush(kGreen);
        p.drawPath(triangle);
    });
}

QIcon fullScreen() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        p.setPen(roundPen(kSlate, s * 0.1));
        const qreal a = s * 0.18, b = s * 0.82, l = s * 0.22;
        // Each entry is a corner point and the signs that point its two arms inward; for example
        // {b, a, -1, 1} is the top-right corner, whose arms run left and down by l = 0.22·s.
        for (const auto& [x, y, dx, dy] :
             {std::array<qreal, 4>{a, a, 1, 1}, {b, a, -1, 1}, {a, b, 1, -1}, {b, b, -1, -1}}) {
            p.drawLine(QPointF(x, y), QPointF(x + dx * l, y));
            p.drawLine(QPointF(x, y), QPointF(x, y + dy * l));
        }
    });
}

QIcon search() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        p.setPen(roundPen(kSlate, s * 0.11));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.16, s * 0.16, s * 0.46, s * 0.46));
        // The handle starts at 0.56·s, inside the lens's bounds of 0.16 to 0.62, so it meets the
        // ring.
        p.drawLine(QPointF(s * 0.56, s * 0.56), QPointF(s * 0.84, s * 0.84));
    });
}

QIcon close() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        p.setPen(roundPen(Qt::white, s * 0.12));
        p.drawLine(QPointF(s * 0.3, s * 0.3), QPointF(s * 0.7, s * 0.7));
        p.drawLine(QPointF(s * 0.7, s * 0.3), QPointF(s * 0.3, s * 0.7));
    });
}

// A strip of film with a play mark.
QIcon exportVideo() {
    return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
        p.setPen(roundPen(kSteelDark, s * 0.06));
        p.setBrush(kSlate);
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.22, s * 0.8, s * 0.56), s * 0.06, s * 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i) {
            // Four sprocket holes along the top and along the bottom, 0.18·s apart: they start at
            // x = 0.17, 0.35, 0.53 and 0.71·s, so the last ends at 0.80, inside the strip's right
            // edge at 0.9.
            p.drawRect(QRectF(s * (0.17 + i * 0.18), s * 0.26, s * 0.09, s * 0.07));
            p.drawRect(QRectF(s * (0.17 + i * 0.18), s * 0.67, s * 0.09, s * 0.07));
        }
        // The play mark uses the same white brush and no pen, and sits between the two rows of
        // holes (0.38 to 0.62 of s, against holes ending at 0.33 and starting at 0.67).
        p.drawPolygon(QPolygonF({{s * 0.42, s * 0.38}, {s * 0.42, s * 0.62}, {s * 0.62, s * 0.5}}));
    });
}

} // namespace recording::ui::icons
