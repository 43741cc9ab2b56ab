/*
 * Paints the audio panel's icons with QPainter through drawnIcon, using coordinates given as
 * fractions of the box side s so each shape scales to any size. microphoneButton draws a tinted
 * disc with a white microphone on it, then adds a mark for some states. The two level pictures are
 * plain slate shapes at size 18.
 */
#include "audio/ui/AudioIcons.h"

#include "ui/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace audio::ui::icons {
namespace {

using namespace ::ui::palette;
using ::ui::roundPen;

// A microphone centred in a box of side s: capsule, cradle and stand.
void microphone(QPainter& p, qreal s, const QColor& c) {
    // The capsule is 26% of the side wide and 40% tall: at s = 40 it is 10.4 by 16, and a corner
    // radius of w/2 makes its ends fully round.
    const qreal w = s * 0.26;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF((s - w) / 2, s * 0.16, w, s * 0.40), w / 2, w / 2);
    p.setPen(roundPen(c, s * 0.07));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree, counter-clockwise from three o'clock; starting at
    // 180° and spanning 180° draws the lower half, the cradle under the capsule.
    p.drawArc(QRectF(s * 0.30, s * 0.30, s * 0.40, s * 0.40), 180 * 16, 180 * 16);
    p.drawLine(QPointF(s / 2, s * 0.70), QPointF(s / 2, s * 0.82));
    p.drawLine(QPointF(s * 0.38, s * 0.82), QPointF(s * 0.62, s * 0.82));
}

void disc(QPainter& p, qreal s, const QColor& c) {
    // The gradient's centre sits up and to the left of the middle, giving a lighter highlight
    // there that fades to the plain colour at the rim.
    QRadialGradient g(QPointF(s * 0.4, s * 0.35), s * 0.7);
    g.setColorAt(0, c.lighter(125));
    g.setColorAt(1, c);
    p.setPen(roundPen(c.darker(125), s * 0.03));
    p.setBrush(g);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
}

void slash(QPainter& p, qreal s, const QColor& c) {
    // A wide white stroke under the narrower red line gives the slash a white edge that separates
    // it from the microphone behind it.
    p.setPen(roundPen(Qt::white, s * 0.13));
    p.drawLine(QPointF(s * 0.27, s * 0.27), QPointF(s * 0.73, s * 0.73));
    p.setPen(roundPen(c, s * 0.07));
    p.drawLine(QPointF(s * 0.27, s * 0.27), QPointF(s * 0.73, s * 0.73));
}

} // namespace

QIcon microphoneButton(int image) {
    constexpr int kSize = 40;
    // Any image number other than the three named cases gets the grey slashed picture, the same
    // one kMicOff selects.
    switch (image) {
    case kMicActive:
        return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kGreen);
            microphone(p, s, Qt::white);
        });
    case kMicFailed:
        return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kRed);
            microphone(p, s, Qt::white);
            // A white badge in the upper right with a red bar and a dot below it marks the failed
            // state.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(s * 0.62, s * 0.10, s * 0.28, s * 0.28));
            p.setPen(roundPen(kRed, s * 0.06));
            p.drawLine(QPointF(s * 0.76, s * 0.15), QPointF(s * 0.76, s * 0.26));
            p.drawPoint(QPointF(s * 0.76, s * 0.32));
        });
    case kMicMuted:
        return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kAmber);
            microphone(p, s, Qt::white);
        });
    default:
        return ::ui::drawnIcon(kSize, [](QPainter& p, qreal s) {
            disc(p, s, kGrey);
            microphone(p, s, Qt::white);
            slash(p, s, kRed);
        });
    }
}

QIcon microphoneLevel() {
    return ::ui::drawnIcon(18, [](QPainter& p, qreal s) { microphone(p, s, kSlate); });
}

QIcon speakerLevel() {
    return ::ui::drawnIcon(18, [](QPainter& p, qreal s) {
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
        p.setPen(roundPen(kSlate, s * 0.07));
        p.setBrush(Qt::NoBrush);
        // Both arcs run from -50° to +50° around three o'clock, two growing sound waves to the
        // right of the cone.
        p.drawArc(QRectF(s * 0.40, s * 0.30, s * 0.30, s * 0.40), -50 * 16, 100 * 16);
        p.drawArc(QRectF(s * 0.40, s * 0.16, s * 0.50, s * 0.68), -50 * 16, 100 * 16);
    });
}

} // namespace audio::ui::icons
