/*
 * Draws icons with a paint callback instead of loading them. The same callback paints a 1x and a
 * 2x pixmap, so it always works in logical units.
 */
#include "ui/DrawnIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace ui {

QIcon drawnIcon(int size, const IconPaint& paint) {
    QIcon icon;
    for (int ratio : {1, 2}) {
        QPixmap pixmap(size * ratio, size * ratio);
        // With ratio 2, a size-16 icon gets a 32×32 pixmap, while the painter's coordinates still
        // run from 0 to 16.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p, size);
        // Painting is ended before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPen roundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void paintCamera(QPainter& p, const QColor& fill, const QColor& line, const QColor& lens) {
    p.setPen(roundPen(line));
    p.setBrush(fill);
    // Fixed coordinates in the 16-unit box: a 10×8 body, a cone from x 11 to 15, and the lens
    // centred in the body.
    p.drawRoundedRect(QRectF(1, 4.5, 10, 8), 1.5, 1.5);
    p.drawPolygon(QPolygonF({{11, 7.5}, {15, 5.5}, {15, 11.5}, {11, 9.5}}));
    p.setBrush(lens);
    p.drawEllipse(QPointF(6, 8.5), 2.2, 2.2);
}

} // namespace ui
