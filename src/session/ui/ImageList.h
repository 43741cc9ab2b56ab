#pragma once
// TImageList: the shared list of 16-pixel icons, addressed by the image indexes the protocol's states use.
// Icons are vector drawings rendered on demand for each device pixel ratio, so they stay sharp on high-DPI
// screens. Main thread only (the cache is not locked).

#include <QPixmap>

#include <functional>
#include <map>
#include <utility>

class QPainter;

namespace session::ui {

class TImageList {
public:
    static constexpr int kIconSize = 16;
    /// Draws one icon into a 16 x 16 logical box at the origin; the painter is antialiased.
    using PaintFn = std::function<void(QPainter&)>;

    void add(int index, PaintFn paint);
    bool contains(int index) const { return m_icons.count(index) != 0; }
    /// The icon for a device pixel ratio; a null pixmap for indexes the list does not hold.
    QPixmap pixmap(int index, qreal devicePixelRatio) const;
    /// Draws the icon with its top-left corner at `topLeft`; nothing for indexes the list does not hold.
    void draw(QPainter& painter, const QPoint& topLeft, int index) const;

private:
    std::map<int, PaintFn> m_icons;
    mutable std::map<std::pair<int, qreal>, QPixmap> m_cache;
};

} // namespace session::ui
