/*
 * Draws one picture for each Settings page in a 16-unit box. settingsPageIcon hands a painting
 * lambda to ::ui::drawnIcon. The lambda scales the box to the side it is given and picks the
 * page's helper in a switch. Voice and Video reuse the shared microphone and camera painters.
 */
#include "session/ui/SettingsIcons.h"

#include "session/ui/SessionIcons.h"
#include "ui/DrawnIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace session::ui {

namespace {

using namespace ::ui::palette;
using ::ui::roundPen;

// Every icon is drawn in a 16-unit box.

void connection(QPainter& p) {
    // A globe: the outline, a narrow ellipse as a meridian, and three parallels.
    p.setPen(roundPen(kSteelDark, 1.1));
    p.setBrush(QColor(0xd8, 0xe6, 0xf7));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(2.8, 4.5), QPointF(13.2, 4.5));
    p.drawLine(QPointF(2.8, 11.5), QPointF(13.2, 11.5));
}

// The speaker body is one closed polygon. Two arcs from -60 to 60 degrees draw sound waves to its
// right.
void speaker(QPainter& p) {
    QPainterPath body;
    body.moveTo(1.5, 6);
    body.lineTo(4.5, 6);
    body.lineTo(8.5, 2.5);
    body.lineTo(8.5, 13.5);
    body.lineTo(4.5, 10);
    body.lineTo(1.5, 10);
    body.closeSubpath();
    p.setPen(roundPen(kSlate));
    p.setBrush(kSteel);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(kBlue, 1.3));
    p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(6.5, 2.5, 8, 11), -60 * 16, 120 * 16);
}

void voice(QPainter& p) {
    paintMicrophone(p, kGreen, kSlate);
    p.setPen(roundPen(kGreenDark, 1.1));
    p.drawArc(QRectF(11, 3, 4, 6), -70 * 16, 140 * 16);
    p.drawArc(QRectF(1, 3, 4, 6), 110 * 16, 140 * 16);
}

// A baseline with an amber block on it and ticks on both sides. Left ticks, where x is below 8,
// reach 1.5 units: x 3 runs from 6.5 to 9.5. Right ticks reach 3: x 12.5 runs from 5 to 11.
void silence(QPainter& p) {
    p.setPen(roundPen(kGreyDark, 1.4));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    p.setPen(roundPen(kSlate));
    p.setBrush(kAmber);
    p.drawRoundedRect(QRectF(7, 4, 3.5, 8), 1.2, 1.2);
    p.setPen(roundPen(kGreyDark, 1.0));
    for (qreal x : {3.0, 5.0, 12.5, 14.0}) {
        const qreal h = x < 8 ? 1.5 : 3.0;
        p.drawLine(QPointF(x, 8 - h), QPointF(x, 8 + h));
    }
}

// The bell body is two mirrored cubic curves closed along the bottom at y 12. The clapper below
// and the stem on top use the same pen.
void bell(QPainter& p) {
    QPainterPath body;
    body.moveTo(3, 12);
    body.cubicTo(4.5, 10, 4, 4, 8, 3);
    body.cubicTo(12, 4, 11.5, 10, 13, 12);
    body.closeSubpath();
    p.setPen(roundPen(kAmberDark));
    p.setBrush(kAmber);
    p.drawPath(body);
    p.drawEllipse(QRectF(6.8, 12, 2.4, 2.4));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 3));
}

void recorder(QPainter& p) {
    p.setPen(roundPen(kRedDark, 1.1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(kRed);
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
}

void whiteboard(QPainter& p) {
    p.setPen(roundPen(kGreyDark));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 9.5));
    p.drawLine(QPointF(5, 12), QPointF(3.5, 15));
    p.drawLine(QPointF(11, 12), QPointF(12.5, 15));
    QPainterPath stroke;
    stroke.moveTo(3.5, 9.5);
    stroke.cubicTo(5.5, 4, 7, 11, 9, 6);
    stroke.cubicTo(10, 4, 11.5, 6, 12.5, 5);
    p.setPen(roundPen(kBlue, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stroke);
}

void video(QPainter& p) {
    ::ui::paintCamera(p, kSteel, kSteelDark, Qt::white);
}

// The pen stays slate from the axis, so each bar has a slate edge. Each bar reaches down to the
// axis at 14.5, so its height is 14.5 minus its top: the blue bar at top 3 is 11.5 units tall.
void pollsChart(QPainter& p) {
    p.setPen(roundPen(kSlate, 1.0));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
    const struct {
        qreal x, top;
        QColor fill;
    } bars[] = {{2.5, 8, kGreen}, {6.5, 3, kBlue}, {10.5, 10, kAmber}};
    for (const auto& b : bars) {
        p.setBrush(b.fill);
        p.drawRect(QRectF(b.x, b.top, 3, 14.5 - b.top));
    }
}

} // namespace

QIcon settingsPageIcon(SettingsPage page, int size) {
    return ::ui::drawnIcon(size, [page](QPainter& p, qreal side) {
        // The helpers draw in 16 units, so a side of 20 scales them by 1.25.
        p.scale(side / 16.0, side / 16.0);
        // Each case returns the helper's void call. One case exists for each page value listed.
        switch (page) {
        case SettingsPage::Connection:
            return connection(p);
        case SettingsPage::Audio:
            return speaker(p);
        case SettingsPage::Voice:
            return voice(p);
        case SettingsPage::Silence:
            return silence(p);
        case SettingsPage::Alerts:
            return bell(p);
        case SettingsPage::Recorder:
            return recorder(p);
        case SettingsPage::Whiteboard:
            return whiteboard(p);
        case SettingsPage::Video:
            return video(p);
        case SettingsPage::Polls:
            return pollsChart(p);
        }
    });
}

} // namespace session::ui
