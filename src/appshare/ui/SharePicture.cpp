/*
 * Draws the viewer picture and forwards mouse input. setPicture and repaintPicture mark the scaled
 * copy stale and schedule a paint. paintEvent fills the area gray, then draws the frame at (0, 0):
 * unscaled when displayedSize equals the image size, otherwise from a cached smooth-scaled copy.
 * Mouse events go through forward, which turns a point and the displayed size into an input record
 * with mouseRecord and passes it to the sink.
 */
#include "appshare/ui/SharePicture.h"

#include "appshare/FrameBitmap.h"
#include "appshare/RemoteControl.h"
#include "appshare/ScreenCapture.h"

#include <QMouseEvent>
#include <QPainter>

namespace appshare::ui {

TSharePicture::TSharePicture(QWidget* parent) : QWidget(parent) {
    // The gray fill in paintEvent covers every pixel, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSharePicture::setPicture(const TFrameBitmap* picture) {
    m_picture = picture;
    repaintPicture();
}

void TSharePicture::repaintPicture() {
    m_scaledValid = false;
    update();
}

QSize TSharePicture::displayedSize() const {
    if (!m_picture || m_picture->empty())
        return {};
    return fittedSize(QSize(m_picture->width(), m_picture->height()), size());
}

void TSharePicture::setForwarding(std::function<void(const wire::InputRecord&)> sink) {
    m_sink = std::move(sink);
    // Without tracking, move events arrive only while a button is held; clearing the sink turns
    // tracking off again.
    setMouseTracking(static_cast<bool>(m_sink));
}

void TSharePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The gray stays visible beside or below a fitted frame.
    p.fillRect(rect(), QColor::fromRgb(kAreaBackground));
    if (!m_picture || m_picture->empty())
        return;
    const QImage image = frameImage(*m_picture);
    const QSize target = displayedSize();
    if (target == image.size()) {
        p.drawImage(0, 0, image);
        return;
    }
    // Area-averaged, like half-tone stretching; made again only when the picture or the size changed.
    if (!m_scaledValid || m_scaled.size() != target) {
        m_scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledValid = true;
    }
    p.drawImage(0, 0, m_scaled);
}

void TSharePicture::forward(const QPoint& at, std::int32_t flags) {
    if (!m_sink)
        return;
    // When mouseRecord yields no record for the point, nothing is sent.
    if (const auto record = mouseRecord(at, displayedSize(), flags))
        m_sink(*record);
}

void TSharePicture::mouseMoveEvent(QMouseEvent* event) {
    forward(event->position().toPoint(), wire::InputRecord::kAbsolute | wire::InputRecord::kMouseMove);
}

void TSharePicture::mousePressEvent(QMouseEvent* event) {
    // Emitted on every press, whether or not forwarding is on.
    emit clicked();
    forward(event->position().toPoint(), buttonFlags(event->button(), true));
}

void TSharePicture::mouseReleaseEvent(QMouseEvent* event) {
    forward(event->position().toPoint(), buttonFlags(event->button(), false));
}

void TSharePicture::wheelEvent(QWheelEvent* event) {
    event->accept(); // the wheel does nothing here, not even scroll the 1 : 1 view
}

} // namespace appshare::ui
