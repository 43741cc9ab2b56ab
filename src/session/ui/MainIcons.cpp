/*
 * Paints the main window's pictures as vector shapes. Each public function hands a lambda to
 * render, which paints it twice, at ratio 1 and 2, into transparent pixmaps collected in one
 * QIcon. Every coordinate is a fraction of the box side s, so one drawing serves any size. The
 * microphone-button states are built by layering the disc, microphone and slash helpers in a fixed
 * order, with later shapes painted over earlier ones.
 */
#include "session/ui/MainIcons.h"

#include "session/ui/IconPalette.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace session::ui::mainicons {
namespace {

using namespace palette;

// Paints into a box of `size` logical pixels.
using Paint = std::function<void(QPainter&, qreal size)>;

// With the device pixel ratio set, the painter keeps working in logical units. For size 40 this
// gives a 40x40 and an 80x80 pixmap, both painted with s = 40.
QIcon render(int size, const Paint& paint) {
    QIcon icon;
    for (int ratio : {1, 2}) {
        QPixmap pixmap(size * ratio, size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The logical size is passed, not the pixel size, so the lambda's fractions land in the
        // same place in both pixmaps.
        paint(p, size);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Round caps and joins keep short strokes and line ends soft at small sizes.
QPen pen(const QColor& c, qreal width) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A microphone centred in a box of side s: capsule, cradle and stand.
void microphone(QPainter& p, qreal s, const QColor& c) {
    // The capsule is a rounded rectangle whose corner radius is half its width, which makes a pill
    // shape. For s = 40 it is 10.4 wide and 16 tall, starting at y = 6.4.
    const qreal w = s * 0.26;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF((s - w) / 2, s * 0.16, w, s * 0.40), w / 2, w / 2);
    p.setPen(pen(c, s * 0.07));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
    // 180 degrees with a 180-degree span draws the lower half of the circle, the cradle under the
    // capsule.
    p.drawArc(QRectF(s * 0.30, s * 0.30, s * 0.40, s * 0.40), 180 * 16, 180 * 16);
    p.drawLine(QPointF(s / 2, s * 0.70), QPointF(s / 2, s * 0.82));
    p.drawLine(QPointF(s * 0.38, s * 0.82), QPointF(s * 0.62, s * 0.82));
}

void disc(QPainter& p, qreal s, const QColor& c) {
    // The gradient centre sits up and left of the middle, so the highlight of the lighter colour
    // falls on the upper left of the disc.
    QRadialGradient g(QPointF(s * 0.4, s * 0.35), s * 0.7);
    g.setColorAt(0, c.lighter(125));
    g.setColorAt(1, c);
    p.setPen(pen(c.darker(125), s * 0.03));
    p.setBrush(g);
    // The 0.04 inset keeps the 0.03-wide outline inside the box instead of clipped at the edges.
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
}

void slash(QPainter& p, qreal s, const QColor& c) {
    // A wide white stroke is drawn first and the narrower coloured one over it, leaving a white
    // border that separates the slash from the disc and the microphone beneath.
    p.setPen(pen(Qt::white, s * 0.13));
    p.drawLine(QPointF(s * 0.27, s * 0.27), QPointF(s * 0.73, s * 0.73));
    p.setPen(pen(c, s * 0.07));
    p.drawLine(QPointF(s * 0.27, s * 0.27), QPointF(s * 0.73, s * 0.73));
}

} // namespace

QIcon microphoneButton(int image) {
    constexpr int kSize = 40;
    // The default branch draws the slashed grey disc for kMicOff and for any value outside the
    // four constants.
    switch (image) {
    case kMicActive:
        return render(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kGreen);
            microphone(p, s, Qt::white);
        });
    case kMicFailed:
        return render(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kRed);
            microphone(p, s, Qt::white);
            // The failed state adds a white badge at the top right carrying a red exclamation
            // mark: a short line with a dot below it.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(s * 0.62, s * 0.10, s * 0.28, s * 0.28));
            p.setPen(pen(kRed, s * 0.06));
            p.drawLine(QPointF(s * 0.76, s * 0.15), QPointF(s * 0.76, s * 0.26));
            p.drawPoint(QPointF(s * 0.76, s * 0.32));
        });
    case kMicMuted:
        return render(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kAmber);
            microphone(p, s, Qt::white);
        });
    default:
        return render(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kGrey);
            microphone(p, s, Qt::white);
            slash(p, s, kRed);
        });
    }
}

QIcon chatPage() {
    return render(20, [](QPainter& p, qreal s) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.56), s * 0.14, s * 0.14);
        QPainterPath tail;
        tail.moveTo(s * 0.28, s * 0.66);
        tail.lineTo(s * 0.22, s * 0.90);
        tail.lineTo(s * 0.48, s * 0.68);
        p.setPen(pen(kBlue.darker(130), s * 0.06));
        p.setBrush(kBlue);
        // Uniting the tail with the bubble gives one outline, so the pen draws no seam where they
        // overlap.
        p.drawPath(bubble.united(tail));
        p.setPen(pen(Qt::white, s * 0.07));
        p.drawLine(QPointF(s * 0.24, s * 0.34), QPointF(s * 0.76, s * 0.34));
        p.drawLine(QPointF(s * 0.24, s * 0.50), QPointF(s * 0.60, s * 0.50));
    });
}

QIcon notesPage() {
    return render(20, [](QPainter& p, qreal s) {
        p.setPen(pen(QColor(0xb8, 0x8a, 0x00), s * 0.06));
        p.setBrush(QColor(0xff, 0xd9, 0x4a));
        QPainterPath note;
        note.moveTo(s * 0.14, s * 0.10);
        note.lineTo(s * 0.86, s * 0.10);
        note.lineTo(s * 0.86, s * 0.66);
        // The bottom-right corner is cut diagonally, giving the note a folded corner.
        note.lineTo(s * 0.62, s * 0.90);
        note.lineTo(s * 0.14, s * 0.90);
        note.closeSubpath();
        p.drawPath(note);
        p.setPen(pen(kSlate, s * 0.06));
        // The last line, at y = 0.64, stops at 0.52 instead of 0.72, so it stays clear of the cut
        // corner.
        for (qreal y : {0.32, 0.48, 0.64})
            p.drawLine(QPointF(s * 0.28, s * y), QPointF(s * (y > 0.6 ? 0.52 : 0.72), s * y));
    });
}

QIcon microphoneLevel() {
    return render(18, [](QPainter& p, qreal s) { microphone(p, s, kSlate); });
}

QIcon speakerLevel() {
    return render(18, [](QPainter& p, qreal s) {
        QPainterPath cone;
        cone.moveTo(s * 0.12, s * 0.38);
        cone.lineTo(s * 0.30, s * 0.38);
        cone.lineTo(s * 0.52, s * 0.18);
        cone.lineTo(s * 0.52, s * 0.82);
        cone.lineTo(s * 0.30, s * 0.62);
        cone.lineTo(s * 0.12, s * 0.62);
        cone.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kSlate);
        p.drawPath(cone);
        p.setPen(pen(kSlate, s * 0.07));
        p.setBrush(Qt::NoBrush);
        // Both arcs span -50 to +50 degrees around three o'clock, opening to the right of the cone
        // as two sound waves of growing size.
        p.drawArc(QRectF(s * 0.40, s * 0.30, s * 0.30, s * 0.40), -50 * 16, 100 * 16);
        p.drawArc(QRectF(s * 0.40, s * 0.16, s * 0.50, s * 0.68), -50 * 16, 100 * 16);
    });
}

} // namespace session::ui::mainicons
