/*
 * Draws the two navigation-pane page icons by handing ::ui::drawnIcon a base size of 20 and a
 * painting lambda. Every coordinate, radius and pen width is a fraction of the side s the lambda
 * receives, so the same drawing serves any size it is asked for.
 */
#include "app/MainIcons.h"

#include "ui/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace app::mainicons {

using namespace ::ui::palette;
using ::ui::roundPen;

QIcon chatPage() {
    return ::ui::drawnIcon(20, [](QPainter& p, qreal s) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.56), s * 0.14, s * 0.14);
        QPainterPath tail;
        tail.moveTo(s * 0.28, s * 0.66);
        tail.lineTo(s * 0.22, s * 0.90);
        tail.lineTo(s * 0.48, s * 0.68);
        p.setPen(roundPen(kBlue.darker(130), s * 0.06));
        p.setBrush(kBlue);
        // Uniting the bubble and the tail before drawing gives one outline around the joined
        // shape, with no border line where the tail meets the bubble.
        p.drawPath(bubble.united(tail));
        p.setPen(roundPen(Qt::white, s * 0.07));
        p.drawLine(QPointF(s * 0.24, s * 0.34), QPointF(s * 0.76, s * 0.34));
        p.drawLine(QPointF(s * 0.24, s * 0.50), QPointF(s * 0.60, s * 0.50));
    });
}

QIcon notesPage() {
    return ::ui::drawnIcon(20, [](QPainter& p, qreal s) {
        p.setPen(roundPen(QColor(0xb8, 0x8a, 0x00), s * 0.06));
        p.setBrush(QColor(0xff, 0xd9, 0x4a));
        QPainterPath note;
        note.moveTo(s * 0.14, s * 0.10);
        note.lineTo(s * 0.86, s * 0.10);
        note.lineTo(s * 0.86, s * 0.66);
        note.lineTo(s * 0.62, s * 0.90);
        note.lineTo(s * 0.14, s * 0.90);
        note.closeSubpath();
        p.drawPath(note);
        p.setPen(roundPen(kSlate, s * 0.06));
        // The three lines sit at 0.32, 0.48 and 0.64 of s. Only the last one (y > 0.6) stops at
        // 0.52 instead of 0.72; for s = 20 it runs from 5.6 to 10.4.
        for (qreal y : {0.32, 0.48, 0.64})
            p.drawLine(QPointF(s * 0.28, s * y), QPointF(s * (y > 0.6 ? 0.52 : 0.72), s * y));
    });
}

} // namespace app::mainicons
