/*
 * Draws the eight board pointer pictures and prepares one for drawing over a board. The first four
 * are filled arrows and the next four target rings, each set in red, blue, green and black.
 * maskedPointer turns pure white into full transparency and returns the result premultiplied.
 */
#include "whiteboard/PointerImages.h"

#include <QPainter>

namespace whiteboard {

QList<QImage> boardPointerImages() {
    const QColor colours[] = {Qt::red, Qt::blue, QColor(0, 160, 0), Qt::black};
    QList<QImage> images;
    for (int shape = 0; shape < 2; ++shape) {
        for (const QColor& c : colours) {
            QImage image(24, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(QPen(c, 2));
            if (shape == 0) {
                // An arrow whose tip is the picked point.
                p.setBrush(c);
                // The first vertex, the arrow's tip, is the centre (12, 12).
                p.drawPolygon(QPolygon({{12, 12}, {12, 22}, {15, 19}, {18, 23}, {20, 22}, {17, 18}, {21, 18}}));
            } else {
                p.drawEllipse(QPoint(12, 12), 9, 9);
                p.drawEllipse(QPoint(12, 12), 4, 4);
                p.drawPoint(12, 12);
            }
            images << image;
        }
    }
    return images;
}

// Pointer pictures are drawn as 24-bit pictures with white transparent.
QImage maskedPointer(const QImage& picture) {
    // Through RGB32 first, so every pixel starts fully opaque before white is cleared.
    QImage masked = picture.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            // Only the colour bits are tested, so any pure white pixel is cleared whatever its
            // alpha.
            if ((px[x] & 0xFFFFFF) == 0xFFFFFF)
                px[x] = 0;
        }
    }
    // Cleared pixels are 0, which is the same in premultiplied form.
    return masked.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace whiteboard
