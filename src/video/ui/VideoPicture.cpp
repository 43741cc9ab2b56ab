/*
 * Paints the last picture set, stretched over a filled ground, and the label on top when it is
 * visible and not empty; each setter repaints.
 */
#include "video/ui/VideoPicture.h"

#include <QPainter>

namespace video::ui {

TVideoPicture::TVideoPicture(QWidget* parent) : QWidget(parent) {
    // The paint event fills every pixel itself, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVideoPicture::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void TVideoPicture::setLabel(const QString& text) {
    m_label = text;
    update();
}

void TVideoPicture::setLabelVisible(bool visible) {
    m_labelVisible = visible;
    update();
}

void TVideoPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(kBackground));
    if (!m_picture.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), m_picture);
    }
    if (m_labelVisible && !m_label.isEmpty()) {
        QFont small = font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
        p.setFont(small);
        // The label wraps inside the widget less a 4 and 3 pixel margin, and its box behind
        // reaches 2 and 1 pixels beyond the text.
        const QRect text = p.fontMetrics().boundingRect(rect().adjusted(4, 3, -4, -3), Qt::TextWordWrap, m_label);
        p.fillRect(text.adjusted(-2, -1, 2, 1), QColor(0, 0, 0, 110));
        p.setPen(Qt::white);
        p.drawText(text, Qt::TextWordWrap, m_label);
    }
}

} // namespace video::ui
