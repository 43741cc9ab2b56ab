/*
 * Keeps one paint function per index and renders it on demand into a transparent pixmap sized for
 * a device pixel ratio. Results are cached by index and ratio. add replaces an icon and drops its
 * cached pixmaps, and draw goes through pixmap using the target device's ratio.
 */
#include "session/ui/ImageList.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace session::ui {

void TImageList::add(int index, PaintFn paint) {
    m_icons[index] = std::move(paint);
    // Drops every cached pixmap of this index, for every ratio, so the next pixmap call repaints
    // with the new function instead of returning the old picture.
    std::erase_if(m_cache, [index](const auto& entry) { return entry.first.first == index; });
}

QPixmap TImageList::pixmap(int index, qreal devicePixelRatio) const {
    const auto icon = m_icons.find(index);
    if (icon == m_icons.end())
        return {};
    // The ratio is part of the key, so each distinct ratio, such as 1.0 and 1.25, gets its own
    // cached pixmap.
    const auto key = std::make_pair(index, devicePixelRatio);
    if (const auto cached = m_cache.find(key); cached != m_cache.end())
        return cached->second;

    // The side is rounded up so a fractional ratio never crops the icon: for example, 16 * 1.25 =
    // 20 and 16 * 1.5 = 24.
    const int side = int(std::ceil(kIconSize * devicePixelRatio));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    icon->second(painter);
    painter.end();
    m_cache.emplace(key, pixmap);
    return pixmap;
}

void TImageList::draw(QPainter& painter, const QPoint& topLeft, int index) const {
    const QPixmap icon = pixmap(index, painter.device()->devicePixelRatioF());
    if (!icon.isNull())
        painter.drawPixmap(topLeft, icon);
}

} // namespace session::ui
