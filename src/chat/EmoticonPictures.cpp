/*
 * Draws the 16 emoticon faces in code with QPainter, into transparent images at any device pixel
 * ratio. Face is a small drawing kit over one painter that works in a 19 x 19 logical space
 * centred on (9.5, 9.5). Each face function draws the head first and then its features on top, so
 * later shapes cover earlier ones. emoticonPicture picks the function by picture index from
 * kDrawers, whose order matches the indices in the emoticon text table: 0 is angry, 11 is smile
 * and 15 is wink.
 */
#include "chat/EmoticonPictures.h"

#include "chat/Emoticons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace chat {
namespace {

// Dark brown ink for eyes, mouths, brows and other features.
const QColor kInk(0x4A, 0x2C, 0x0A);
// Colour of the head outline.
const QColor kRim(0xA8, 0x6A, 0x00);

// The two ends of a head's radial gradient: light at the highlight, dark at the rim.
struct FaceColours {
    QColor light, dark;
};

const FaceColours kYellow{QColor(0xFF, 0xF3, 0x8A), QColor(0xF7, 0xBE, 0x22)};
const FaceColours kRed{QColor(0xFF, 0xB0, 0x80), QColor(0xE5, 0x3E, 0x2A)};
const FaceColours kGreen{QColor(0xDC, 0xF0, 0xB0), QColor(0x8C, 0xBF, 0x3F)};

// Draws in the picture's logical 19 x 19 space; the painter already carries the device pixel ratio.
class Face {
public:
    explicit Face(QPainter& p) : m_p(p) {}

    // The gradient centre sits 0.35r left of and 0.4r above the head centre, with radius 1.5r,
    // giving a top-left highlight. At the default r of 8.6 with its 0.9 pen, the outline reaches
    // 9.5 + 8.6 + 0.45 = 18.55, which is inside the 19-pixel side.
    void head(const FaceColours& c, QPointF centre = {9.5, 9.5}, qreal r = 8.6) {
        QRadialGradient g(centre.x() - r * 0.35, centre.y() - r * 0.4, r * 1.5);
        g.setColorAt(0, c.light);
        g.setColorAt(1, c.dark);
        m_p.setPen(QPen(kRim, 0.9));
        m_p.setBrush(g);
        m_p.drawEllipse(centre, r, r);
    }
    // Eyes at x 6.6 and 12.4, that is 9.5 ± 2.9, mirrored about the centre line.
    void eyes(qreal y = 7.4, qreal rx = 1.05, qreal ry = 1.6) {
        dot({6.6, y}, rx, ry);
        dot({12.4, y}, rx, ry);
    }
    // No pen, so the dot is exactly rx by ry with no outline added.
    void dot(QPointF c, qreal rx, qreal ry, const QColor& colour = kInk) {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(colour);
        m_p.drawEllipse(c, rx, ry);
    }
    // A quadratic stroke, for mouths, brows and closed eyes.
    void curve(QPointF from, QPointF control, QPointF to, qreal width = 1.3, const QColor& colour = kInk) {
        QPainterPath path(from);
        path.quadTo(control, to);
        stroke(path, width, colour);
    }
    void line(QPointF from, QPointF to, qreal width = 1.3, const QColor& colour = kInk) {
        QPainterPath path(from);
        path.lineTo(to);
        stroke(path, width, colour);
    }
    // Round caps and joins soften the stroke ends. The brush is cleared so an open path is never
    // filled.
    void stroke(const QPainterPath& path, qreal width, const QColor& colour = kInk) {
        m_p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawPath(path);
    }
    // Filled shapes have no outline unless a pen is passed.
    void fill(const QPainterPath& path, const QColor& colour, const QPen& pen = Qt::NoPen) {
        m_p.setPen(pen);
        m_p.setBrush(colour);
        m_p.drawPath(path);
    }
    // The control point lies depth below the ends, and the curve's lowest point is half of that.
    // With the default 4.2 it sits at (11.2 + 2 × 15.4 + 11.2) / 4 = 13.3.
    void smile(qreal depth = 4.2) { curve({5.4, 11.2}, {9.5, 11.2 + depth}, {13.6, 11.2}); }
    // Control above the ends, so the mouth peaks at (14.4 × 2 + 2 × 10.6) / 4 = 12.5.
    void frown() { curve({5.8, 14.4}, {9.5, 10.6}, {13.2, 14.4}); }
    void cheeks(const QColor& colour) {
        dot({4.9, 11.0}, 1.9, 1.2, colour);
        dot({14.1, 11.0}, 1.9, 1.2, colour);
    }

    // Raw painter for shapes the kit does not cover, such as the angel's halo.
    QPainter& painter() { return m_p; }

private:
    QPainter& m_p;
};

void angry(Face& f) {
    f.head(kRed);
    // Brows slant down toward the nose.
    f.line({4.6, 5.0}, {8.2, 6.6}, 1.4);
    f.line({14.4, 5.0}, {10.8, 6.6}, 1.4);
    f.eyes(8.3, 1.0, 1.2);
    f.curve({6.0, 14.2}, {9.5, 11.4}, {13.0, 14.2}, 1.4);
}

void cool(Face& f) {
    f.head(kYellow);
    QPainterPath glasses;
    // Two rounded lenses in one path, filled together.
    glasses.addRoundedRect(QRectF(3.6, 5.9, 5.4, 3.6), 1.4, 1.4);
    glasses.addRoundedRect(QRectF(10.0, 5.9, 5.4, 3.6), 1.4, 1.4);
    f.fill(glasses, QColor(0x22, 0x22, 0x2A));
    // One bar across the face from 1.4 to 18.0 draws the bridge and both arms.
    f.line({1.4, 6.6}, {18.0, 6.6}, 0.9, QColor(0x22, 0x22, 0x2A));
    // Translucent white strokes as glints on the lenses.
    f.line({4.8, 6.9}, {6.4, 6.9}, 0.6, QColor(255, 255, 255, 170));
    f.line({11.2, 6.9}, {12.8, 6.9}, 0.6, QColor(255, 255, 255, 170));
    f.smile(3.6);
}

void crying(Face& f) {
    f.head(kYellow);
    f.curve({5.0, 7.4}, {6.6, 8.8}, {8.2, 7.4}, 1.1);
    f.curve({10.8, 7.4}, {12.4, 8.8}, {14.0, 7.4}, 1.1);
    f.frown();
    // Two cubic halves that start and end at the tip (13.4, 8.6) and meet at the rounded bottom
    // near y 12.7.
    QPainterPath tear({13.4, 8.6});
    tear.cubicTo(14.9, 11.0, 15.2, 12.6, 13.4, 12.7);
    tear.cubicTo(11.6, 12.6, 11.9, 11.0, 13.4, 8.6);
    f.fill(tear, QColor(0x3D, 0x9B, 0xF0), QPen(QColor(0x1F, 0x6F, 0xC0), 0.5));
}

void blush(Face& f) {
    f.head(kYellow);
    f.cheeks(QColor(0xFF, 0x5A, 0x7A, 150));
    f.curve({5.0, 8.0}, {6.6, 6.0}, {8.2, 8.0}, 1.1);
    f.curve({10.8, 8.0}, {12.4, 6.0}, {14.0, 8.0}, 1.1);
    f.curve({7.2, 12.4}, {9.5, 14.2}, {11.8, 12.4}, 1.2);
}

void sick(Face& f) {
    f.head(kGreen);
    f.eyes(7.4, 1.0, 1.4);
    QPainterPath wave({5.2, 13.0});
    for (int i = 0; i < 4; ++i)
        wave.quadTo(6.275 + i * 2.15, i % 2 ? 14.6 : 11.4, 7.35 + i * 2.15, 13.0);
    f.stroke(wave, 1.2);
}

void sad(Face& f) {
    f.head(kYellow);
    f.eyes();
    f.frown();
}

void angel(Face& f) {
    // A smaller head moved down leaves room for the halo: its top is at 10.6 − 7.8 = 2.8, just
    // below the halo's centre at 2.1.
    f.head(kYellow, {9.5, 10.6}, 7.8);
    f.painter().setPen(QPen(QColor(0xE0, 0xA8, 0x00), 1.3));
    f.painter().setBrush(Qt::NoBrush);
    // The halo is an unfilled flat ellipse outline.
    f.painter().drawEllipse(QPointF(9.5, 2.1), 5.2, 1.45);
    f.eyes(8.6, 1.0, 1.45);
    f.curve({6.0, 12.2}, {9.5, 15.8}, {13.0, 12.2});
}

void kiss(Face& f) {
    f.head(kYellow);
    // Closed left eye as an arc, open right eye as a dot.
    f.curve({5.0, 7.8}, {6.6, 6.2}, {8.2, 7.8}, 1.1);
    f.dot({12.4, 7.4}, 1.05, 1.6);
    QPainterPath lips;
    // Two stacked ellipses in one path form the pucker.
    lips.addEllipse(QPointF(9.6, 12.0), 1.7, 1.3);
    lips.addEllipse(QPointF(9.6, 14.2), 1.9, 1.3);
    f.fill(lips, QColor(0xE0, 0x1E, 0x4A), QPen(QColor(0xA0, 0x10, 0x30), 0.5));
}

void grin(Face& f) {
    f.head(kYellow);
    f.eyes(6.9, 1.05, 1.5);
    // Flat top edge, then a cubic back to the start, which closes the mouth shape.
    QPainterPath mouth({4.8, 10.2});
    mouth.lineTo(14.2, 10.2);
    mouth.cubicTo(14.2, 16.6, 4.8, 16.6, 4.8, 10.2);
    f.fill(mouth, QColor(0x6A, 0x12, 0x12), QPen(kInk, 0.9));
    QPainterPath teeth;
    teeth.addPolygon(QPolygonF({{5.4, 10.7}, {13.6, 10.7}, {13.3, 12.0}, {5.7, 12.0}}));
    f.fill(teeth, Qt::white);
    f.dot({9.5, 14.5}, 2.2, 0.9, QColor(0xF0, 0x60, 0x70));
}

void embarrassed(Face& f) {
    f.head(kYellow);
    f.dot({7.6, 7.4}, 1.0, 1.5);
    f.dot({13.2, 7.4}, 1.0, 1.5);
    const QColor red(0xE8, 0x30, 0x30, 200);
    // Two short red slants on each cheek.
    for (qreal x : {3.6, 5.2, 12.8, 14.4})
        f.line({x, 11.6}, {x + 0.9, 10.2}, 0.8, red);
    QPainterPath zigzag({6.0, 13.4});
    // Five segments 1.4 wide alternating between y 12.2 and 13.4, ending at x 13.0.
    for (int i = 1; i <= 5; ++i)
        zigzag.lineTo(6.0 + i * 1.4, i % 2 ? 12.2 : 13.4);
    f.stroke(zigzag, 1.1);
}

void sealed(Face& f) {
    f.head(kYellow);
    f.eyes();
    // A flat mouth with an X drawn over it.
    f.line({5.6, 12.8}, {13.4, 12.8}, 1.2);
    f.line({7.6, 11.0}, {11.4, 14.6}, 1.2);
    f.line({11.4, 11.0}, {7.6, 14.6}, 1.2);
}

void smile(Face& f) {
    f.head(kYellow);
    f.eyes();
    f.smile();
}

void surprised(Face& f) {
    f.head(kYellow);
    f.curve({5.0, 4.6}, {6.6, 3.4}, {8.2, 4.6}, 0.9);
    f.curve({10.8, 4.6}, {12.4, 3.4}, {14.0, 4.6}, 0.9);
    // Larger eyes and a tall round mouth than the other faces.
    f.dot({6.6, 7.6}, 1.45, 1.75);
    f.dot({12.4, 7.6}, 1.45, 1.75);
    f.dot({9.5, 13.3}, 2.0, 2.4);
}

void tongue(Face& f) {
    f.head(kYellow);
    f.eyes();
    QPainterPath t({8.6, 12.0});
    t.lineTo(12.8, 12.0);
    t.cubicTo(12.8, 16.6, 8.6, 16.6, 8.6, 12.0);
    f.fill(t, QColor(0xF0, 0x5A, 0x6E), QPen(QColor(0xB0, 0x28, 0x3C), 0.6));
    f.curve({5.2, 11.4}, {9.5, 13.4}, {13.8, 11.4});
}

void undecided(Face& f) {
    f.head(kYellow);
    f.eyes();
    // A slanted mouth, higher on the right.
    f.line({5.8, 13.8}, {13.2, 11.6});
}

void wink(Face& f) {
    f.head(kYellow);
    f.dot({6.6, 7.4}, 1.05, 1.6);
    // Closed right eye; the smile's right end rises higher than its left.
    f.curve({10.8, 7.8}, {12.4, 6.4}, {14.0, 7.8}, 1.2);
    f.curve({5.4, 11.6}, {10.0, 15.6}, {13.8, 10.8});
}

using Drawer = void (*)(Face&);
// Entry n draws picture index n.
constexpr Drawer kDrawers[kEmoticonCount] = {angry, cool,        crying, blush, sick,      sad,    angel,     kiss,
                                             grin,  embarrassed, sealed, smile, surprised, tongue, undecided, wink};

} // namespace

QImage emoticonPicture(int index, qreal devicePixelRatio) {
    if (index < 0 || index >= kEmoticonCount || devicePixelRatio <= 0)
        return {};
    // Rounded up so the whole logical square fits: 19 × 1.25 = 23.75 becomes 24 pixels.
    const int side = static_cast<int>(std::ceil(kEmoticonSize * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, a painter on the image scales, so the faces draw in logical units.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage's pixels are uninitialised, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Face face(p);
    kDrawers[index](face);
    return image;
}

} // namespace chat
