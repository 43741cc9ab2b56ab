/*
 * Draws the participant-list pictures with QPainter in a 16-unit box and registers them in a
 * TImageList under their image indexes. The helpers in the unnamed namespace each paint one
 * picture or one overlay. Several pictures are built from others: applause paints the hand twice,
 * contentReceived paints a shrunken check disc, and remoteControl paints the monitor first.
 * addSessionIcons binds each index to a helper, or to a lambda that puts a badge or stroke over
 * the shared microphone or camera. Later strokes cover earlier ones, so the order of calls inside
 * a picture decides what stays visible.
 */
#include "session/ui/SessionIcons.h"

#include "session/UserNode.h"

#include "ui/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace session::ui {

// The capsule is drawn filled, then a U-shaped holder, a stem and a base. Qt arc angles are in
// sixteenths of a degree, so start 180 and span 180 is the lower half of the 9 by 8 ellipse.
void paintMicrophone(QPainter& p, const QColor& fill, const QColor& line) {
    using ::ui::roundPen;
    p.setPen(roundPen(line));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8.5), 2.5, 2.5);
    p.setPen(roundPen(line, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3.5, 4, 9, 8), 180 * 16, 180 * 16);
    p.drawLine(QPointF(8, 12), QPointF(8, 14.3));
    p.drawLine(QPointF(5.5, 14.5), QPointF(10.5, 14.5));
}

namespace {

using namespace ::ui::palette;
using ::ui::roundPen;

// A small blue "?" in the top-right corner: the state waits for a moderator.
void questionBadge(QPainter& p) {
    // A 6.6-unit circle from x 9.2 to 15.8 holds the badge inside the 16-unit box at the top
    // right.
    p.setPen(roundPen(Qt::white, 0.8));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(9.2, 0.2, 6.6, 6.6));
    p.setPen(roundPen(Qt::white, 1.1));
    p.setBrush(Qt::NoBrush);
    // The curl of the question mark is two cubic curves. The dot is a separate point below it at y
    // 5.7.
    QPainterPath hook;
    hook.moveTo(11.2, 2.6);
    hook.cubicTo(11.2, 1.2, 13.8, 1.2, 13.8, 2.6);
    hook.cubicTo(13.8, 3.6, 12.5, 3.5, 12.5, 4.4);
    p.drawPath(hook);
    p.drawPoint(QPointF(12.5, 5.7));
}

// The wide white stroke goes first and the narrower red one goes on top. With widths of 3.2 and
// 1.7, this leaves a 0.75-unit white edge on each side, so the red line stands out from the
// microphone beneath.
void slash(QPainter& p) {
    p.setPen(roundPen(Qt::white, 3.2));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
    p.setPen(roundPen(kRed, 1.7));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

// The palm and four fingers are rounded rectangles that overlap. simplified() merges them into one
// outline, so the pen draws no seams where a finger meets the palm.
QPainterPath handPath() {
    QPainterPath hand;
    hand.addRoundedRect(QRectF(4.5, 7.5, 7.5, 7), 2.5, 2.5);
    hand.addRoundedRect(QRectF(4.6, 2.5, 1.9, 7), 0.95, 0.95);
    hand.addRoundedRect(QRectF(6.6, 1.3, 1.9, 8), 0.95, 0.95);
    hand.addRoundedRect(QRectF(8.6, 1.8, 1.9, 7.5), 0.95, 0.95);
    hand.addRoundedRect(QRectF(10.4, 3.4, 1.7, 6), 0.85, 0.85);
    QPainterPath thumb;
    // The thumb is built around the origin so that rotate(-40) turns it about its own centre
    // before the translation moves it to the palm.
    thumb.addRoundedRect(QRectF(-1, -3, 2, 6), 1, 1);
    QTransform t;
    t.translate(3.6, 10.2);
    t.rotate(-40);
    hand.addPath(t.map(thumb));
    return hand.simplified();
}

void hand(QPainter& p) {
    p.setPen(roundPen(QColor(0xa0, 0x65, 0x2a), 0.8));
    p.setBrush(QColor(0xf5, 0xc4, 0x8a));
    p.drawPath(handPath());
}

// The loop draws one hand per side. For side -1 the hand is moved to x 5.6, turned -18 degrees and
// scaled by 0.75. For side 1 it is moved to x 10.4, turned 18 degrees and mirrored by a scale of
// -0.75. translate(-8, -8) first puts the hand's centre at the origin, so these steps act about
// that centre. save/restore keep each hand's transform out of the next hand and out of the strokes
// drawn afterwards.
void applause(QPainter& p) {
    for (const qreal side : {-1.0, 1.0}) {
        p.save();
        p.translate(8 + side * 2.4, 9);
        p.rotate(side * 18);
        p.scale(-side * 0.75, 0.75);
        p.translate(-8, -8);
        hand(p);
        p.restore();
    }
    // Three short amber strokes over the hands, drawn after restore() so they use the
    // untransformed box.
    p.setPen(roundPen(kAmber, 1.1));
    p.drawLine(QPointF(8, 0.6), QPointF(8, 2.2));
    p.drawLine(QPointF(4.4, 1.2), QPointF(5.3, 2.6));
    p.drawLine(QPointF(11.6, 1.2), QPointF(10.7, 2.6));
}

void smile(QPainter& p) {
    p.setPen(roundPen(QColor(0xc9, 0x94, 0x00)));
    p.setBrush(QColor(0xff, 0xd2, 0x3f));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6b, 0x46, 0x00));
    p.drawEllipse(QPointF(5.6, 6.2), 0.95, 1.2);
    p.drawEllipse(QPointF(10.4, 6.2), 0.95, 1.2);
    p.setPen(roundPen(QColor(0x6b, 0x46, 0x00), 1.2));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 210 to 330 degrees, the lower part of the ellipse, which gives the mouth.
    p.drawArc(QRectF(4.5, 5, 7, 6), 210 * 16, 120 * 16);
}

// The disc is left with a white 1.8 pen and no brush, so positive and negative can draw their mark
// straight away.
void answerDisc(QPainter& p, const QColor& fill, const QColor& line) {
    p.setPen(roundPen(line));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(roundPen(Qt::white, 1.8));
    p.setBrush(Qt::NoBrush);
}

void positive(QPainter& p) {
    answerDisc(p, kGreen, kGreenDark);
    p.drawPolyline(QPolygonF({{4.4, 8.3}, {7, 10.8}, {11.8, 5.3}}));
}

void negative(QPainter& p) {
    answerDisc(p, kRed, kRedDark);
    p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
    p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
}

// A page with a small check: the pushed content reached the participant.
void contentReceived(QPainter& p) {
    p.setPen(roundPen(QColor(0x7a, 0x7a, 0x7a)));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{2.5, 1.5}, {9, 1.5}, {12, 4.5}, {12, 14.5}, {2.5, 14.5}}));
    p.drawPolyline(QPolygonF({{9, 1.5}, {9, 4.5}, {12, 4.5}}));
    p.setPen(roundPen(QColor(0xb0, 0xb0, 0xb0)));
    for (const qreal y : {6.5, 8.5, 10.5})
        p.drawLine(QPointF(4.5, y), QPointF(8, y));
    // Scaling by 9/16 shrinks the 16-unit check disc to 9 units. Placed at (7, 7), it fills the
    // lower-right corner from 7 to 16.
    p.save();
    p.translate(7, 7);
    p.scale(9.0 / 16, 9.0 / 16);
    positive(p);
    p.restore();
}

// The pencil is drawn in a frame turned -45 degrees about (8.5, 7.5): body, then the pink end,
// then the tip at negative x. The baseline is drawn after restore() so it stays horizontal.
void typing(QPainter& p) {
    p.save();
    p.translate(8.5, 7.5);
    p.rotate(-45);
    p.setPen(roundPen(QColor(0x9c, 0x6b, 0x00), 0.8));
    p.setBrush(QColor(0xf7, 0xc0, 0x2b));
    p.drawRect(QRectF(-5, -1.8, 8.5, 3.6));
    p.setBrush(QColor(0xe8, 0x8a, 0x9a));
    p.drawRect(QRectF(3.5, -1.8, 2.5, 3.6));
    p.setBrush(QColor(0xf3, 0xd9, 0xb1));
    p.drawPolygon(QPolygonF({{-5, -1.8}, {-7.8, 0}, {-5, 1.8}}));
    p.restore();
    p.setPen(roundPen(kSlate, 1.1));
    p.drawLine(QPointF(1, 15), QPointF(8, 15));
}

void typingBubble(QPainter& p) {
    p.setPen(roundPen(QColor(0x1f, 0x4f, 0x9a)));
    p.setBrush(kBlue);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1, 2, 14, 9.5), 3, 3);
    bubble.addPolygon(QPolygonF({{4, 10}, {4, 14.5}, {8, 10}}));
    // simplified() joins the tail triangle and the rounded body into one outline with no line
    // between them.
    p.drawPath(bubble.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // y 6.75 is the vertical centre of the bubble body (2 + 9.5 / 2), so the three dots sit in its
    // middle.
    for (const qreal x : {4.8, 8.0, 11.2})
        p.drawEllipse(QPointF(x, 6.75), 1.1, 1.1);
}

void monitor(QPainter& p) {
    p.setPen(roundPen(kSlate));
    p.setBrush(kSlate);
    p.drawRoundedRect(QRectF(1, 2, 14, 9.5), 1, 1);
    p.drawPolygon(QPolygonF({{6.5, 11.5}, {9.5, 11.5}, {11, 14}, {5, 14}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4f, 0x9d, 0xe8));
    p.drawRect(QRectF(2.4, 3.4, 11.2, 6.7));
}

// The monitor comes first, then a white arrow pointer with a black edge over its lower right.
void remoteControl(QPainter& p) {
    monitor(p);
    p.setPen(roundPen(Qt::black, 0.8));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{9, 6.5}, {9, 15.2}, {11, 13.4}, {12.3, 15.8}, {13.6, 15.2}, {12.4, 12.8}, {15, 12.8}}));
}

} // namespace

// The microphone states share one drawing and differ in colours and overlay. Speaking adds waves,
// a request adds the question badge, and forbidden adds the slash.
void addSessionIcons(TImageList& list) {
    list.add(images::kHand, hand);
    list.add(images::kClap, applause);
    list.add(images::kSmile, smile);
    list.add(images::kPositive, positive);
    list.add(images::kNegative, negative);
    list.add(images::kContentReceived, contentReceived);
    list.add(images::kTyping, typing);
    list.add(images::kTypingSecond, typingBubble);
    list.add(images::kSharing, monitor);
    list.add(images::kRemoteControl, remoteControl);
    list.add(icons::kMikeGranted, [](QPainter& p) { paintMicrophone(p, kSteel, kSteelDark); });
    list.add(icons::kMikeSpeak, [](QPainter& p) {
        paintMicrophone(p, kGreen, kGreenDark);
        p.setPen(roundPen(kGreen, 1.1));
        // The arcs run from 120 to 240 degrees on the left and from -60 to 60 on the right, giving
        // sound waves on both sides of the capsule.
        p.drawArc(QRectF(0.6, 2.5, 4, 6), 120 * 16, 120 * 16);
        p.drawArc(QRectF(11.4, 2.5, 4, 6), -60 * 16, 120 * 16);
    });
    list.add(icons::kMikeRequest, [](QPainter& p) {
        paintMicrophone(p, kAmber, kAmberDark);
        questionBadge(p);
    });
    list.add(icons::kMikeForbidden, [](QPainter& p) {
        paintMicrophone(p, kGrey, kGreyDark);
        slash(p);
    });
    list.add(icons::kCamRequest, [](QPainter& p) {
        ::ui::paintCamera(p, kAmber, kAmberDark, Qt::white);
        questionBadge(p);
    });
    list.add(icons::kCamBroadcast, [](QPainter& p) {
        ::ui::paintCamera(p, kSlate, Qt::black, QColor(0xe5, 0x39, 0x35));
        // The red dot in the top-left corner uses the same red that is passed to paintCamera for
        // the broadcast camera.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe5, 0x39, 0x35));
        p.drawEllipse(QPointF(2.6, 2.2), 1.6, 1.6);
    });
}

} // namespace session::ui
