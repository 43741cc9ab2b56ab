#include "whiteboard/BoardScene.h"

#include "whiteboard/ObjectPainter.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace whiteboard {

namespace {

// Past this many separate rectangles a region costs more to clip against than its bounding box to repaint.
constexpr int kMaxDirtyRects = 32;

QImage scaleBackground(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty())
        return {};
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

// The work of drawing an object, in the units of kWorkPerUpdate: about a stroke pixel each. Measured, not exact:
// it only decides how many tiles one update draws.
std::int64_t drawCost(const TPaintObject& o, const QRect& bounds, double sx) {
    if (isFreehand(o.Kind()))
        return static_cast<std::int64_t>(o.Points().size()) * (penPixels(o.PenWidth(), sx) + 4);
    const std::int64_t area = static_cast<std::int64_t>(bounds.width()) * bounds.height();
    return 200 + std::min<std::int64_t>(area / 16, TBoardScene::kWorkPerUpdate);
}

} // namespace

// Settings ----------------------------------------------------------------------------------------------------------

void TBoardScene::setSize(QSize size) {
    if (size == m_size)
        return;
    m_size = size;
    m_scaledBackground = QImage();
    invalidateAll();
}

void TBoardScene::setScale(double sx, double sy) {
    if (sx == m_sx && sy == m_sy)
        return;
    m_sx = sx;
    m_sy = sy;
    invalidateAll();
}

void TBoardScene::setBackColor(TColor color) {
    if (color == m_backColor)
        return;
    m_backColor = color;
    invalidateAll();
}

void TBoardScene::setBackground(const QImage& picture) {
    m_background = picture;
    m_scaledBackground = QImage();
    invalidateAll();
}

void TBoardScene::setObjectsVisible(bool visible) {
    if (visible == m_objectsVisible)
        return;
    m_objectsVisible = visible;
    invalidateAll();
}

void TBoardScene::invalidateAll() {
    m_full = true;
    m_dirty = QRegion();
}

void TBoardScene::markDirty(const QRect& r) {
    if (m_full || r.isEmpty())
        return;
    m_dirty += r;
    if (m_dirty.rectCount() > kMaxDirtyRects)
        m_dirty = m_dirty.boundingRect();
}

void TBoardScene::objectInvalidated(const TPaintObject& object) {
    m_touched = true;
    if (object.sceneState.drawn)
        markDirty(object.sceneState.bounds);
    object.sceneState.drawn = false;
}

void TBoardScene::objectRemoved(const TPaintObject& object) {
    objectInvalidated(object);
}

void TBoardScene::release() {
    m_image = QImage();
    m_scaledBackground = QImage();
    m_tilePending.clear();
    m_pendingCount = 0;
    m_queue.clear();
    m_queued = false;
    invalidateAll();
}

// Painting ----------------------------------------------------------------------------------------------------------

void TBoardScene::prepareBackground() {
    if (!m_background.isNull() && m_scaledBackground.size() != m_size)
        m_scaledBackground = scaleBackground(m_background, m_size);
}

void TBoardScene::paintBackground(QPainter& p, const QRect& area) const {
    if (m_background.isNull())
        p.fillRect(area, toQColor(m_backColor));
    else
        p.drawImage(area.topLeft(), m_scaledBackground, area);
}

void TBoardScene::paintBoard(QPainter& p, QSize size, const QImage& background, TColor backColor,
                             const TPaintObjectList* objects, double sx, double sy) {
    const QRect all(QPoint(), size);
    if (background.isNull())
        p.fillRect(all, toQColor(backColor));
    else
        p.drawImage(0, 0, scaleBackground(background, size));
    if (!objects)
        return;
    for (const auto& o : *objects) {
        if (all.intersects(o->ScreenBounds(sx, sy)))
            o->Draw(p, QPoint(), sx, sy);
    }
}

void TBoardScene::paintRegion(const TPaintObjectList& objects, const QRegion& region) {
    QPainter p(&m_image);
    p.setClipRegion(region);
    paintBackground(p, region.boundingRect() & m_image.rect());
    if (!m_objectsVisible)
        return;
    for (const auto& o : objects) {
        if (region.intersects(o->ScreenBounds(m_sx, m_sy)))
            o->Draw(p, QPoint(), m_sx, m_sy);
    }
}

// A full redraw begins: every tile waits, and shows meanwhile what the scene showed before, scaled to its new size.
void TBoardScene::startOver() {
    prepareBackground();
    if (m_image.size() != m_size) {
        const QImage old = m_image;
        m_image = QImage(m_size, QImage::Format_RGB32);
        QPainter p(&m_image);
        if (old.isNull()) {
            paintBackground(p, m_image.rect());
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(m_image.rect(), old);
        }
    }
    m_tileColumns = (m_size.width() + kTileSize - 1) / kTileSize;
    m_tileRows = (m_size.height() + kTileSize - 1) / kTileSize;
    m_tilePending.assign(static_cast<std::size_t>(m_tileColumns) * m_tileRows, 1);
    m_pendingCount = static_cast<int>(m_tilePending.size());
    m_full = false;
    m_dirty = QRegion();
}

// Objects never drawn at the end of the list go on top of what is there; any other change repaints the area it
// touches, with everything in it, in list order.
void TBoardScene::updateChanged(const TPaintObjectList& objects) {
    if (!m_objectsVisible) {
        if (!m_dirty.isEmpty())
            paintRegion(objects, m_dirty);
        return;
    }
    std::size_t tail = objects.size();
    while (tail > 0 && !objects[tail - 1]->sceneState.drawn)
        --tail;
    for (std::size_t i = 0; i < tail; ++i) {
        if (!objects[i]->sceneState.drawn)
            markDirty(objects[i]->ScreenBounds(m_sx, m_sy));
    }
    if (!m_dirty.isEmpty()) {
        for (std::size_t i = tail; i < objects.size(); ++i)
            markDirty(objects[i]->ScreenBounds(m_sx, m_sy));
        paintRegion(objects, m_dirty);
    } else if (tail < objects.size()) {
        QPainter p(&m_image);
        for (std::size_t i = tail; i < objects.size(); ++i)
            objects[i]->Draw(p, QPoint(), m_sx, m_sy);
    }
}

// The waiting tiles, each with the objects that reach into it in drawing order and what drawing them costs.
void TBoardScene::queuePendingTiles(const TPaintObjectList& objects) {
    m_queue.clear();
    std::vector<int> queued(m_tilePending.size(), -1);
    for (int row = 0; row < m_tileRows; ++row) {
        for (int column = 0; column < m_tileColumns; ++column) {
            const auto index = static_cast<std::size_t>(tileIndexAt(column, row));
            if (!m_tilePending[index])
                continue;
            const QRect r = QRect(column * kTileSize, row * kTileSize, kTileSize, kTileSize) & QRect(QPoint(), m_size);
            queued[index] = static_cast<int>(m_queue.size());
            m_queue.push_back(Tile{r, {}, r.width() * r.height() / 64});
        }
    }
    m_queued = true;
    if (!m_objectsVisible)
        return;
    const QRect all(QPoint(), m_size);
    for (const auto& o : objects) {
        const QRect b = o->sceneState.bounds & all;
        if (b.isEmpty())
            continue;
        const std::int64_t cost = drawCost(*o, b, m_sx);
        for (int row = b.top() / kTileSize; row <= b.bottom() / kTileSize; ++row) {
            for (int column = b.left() / kTileSize; column <= b.right() / kTileSize; ++column) {
                const int t = queued[static_cast<std::size_t>(tileIndexAt(column, row))];
                if (t < 0)
                    continue;
                m_queue[static_cast<std::size_t>(t)].objects.push_back(o.get());
                m_queue[static_cast<std::size_t>(t)].cost += cost;
            }
        }
    }
}

// Tiles on screen first, then by their distance from it.
void TBoardScene::orderQueue() {
    const QPoint centre = m_visible.isEmpty() ? QPoint() : m_visible.center();
    const auto rank = [this, centre](const Tile& t) {
        const QPoint d = t.rect.center() - centre;
        const bool onScreen = m_visible.isEmpty() || m_visible.intersects(t.rect);
        return std::pair(onScreen ? 0 : 1, std::int64_t{d.x()} * d.x() + std::int64_t{d.y()} * d.y());
    };
    std::stable_sort(m_queue.begin(), m_queue.end(), [&](const Tile& a, const Tile& b) { return rank(a) < rank(b); });
}

// Runs on a pool thread: the tile's pixels belong to this call alone, and the objects were prepared.
void TBoardScene::paintTile(uchar* base, const Tile& tile) const {
    const qsizetype stride = m_image.bytesPerLine();
    QImage pixels(base + tile.rect.y() * stride + tile.rect.x() * 4, tile.rect.width(), tile.rect.height(), stride,
                  m_image.format());
    QPainter p(&pixels);
    p.translate(-tile.rect.topLeft());
    p.setClipRect(tile.rect);
    paintBackground(p, tile.rect);
    for (const TPaintObject* o : tile.objects)
        o->Draw(p, QPoint(), m_sx, m_sy);
}

void TBoardScene::drawPendingTiles(const TPaintObjectList& objects) {
    if (!m_queued)
        queuePendingTiles(objects);
    orderQueue();
    std::size_t count = 0;
    std::int64_t work = 0;
    while (count < m_queue.size() && (count == 0 || work + m_queue[count].cost <= kWorkPerUpdate))
        work += m_queue[count++].cost;
    const std::vector<Tile> tiles(std::make_move_iterator(m_queue.begin()),
                                  std::make_move_iterator(m_queue.begin() + static_cast<std::ptrdiff_t>(count)));
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
    // Everything the workers read is made here first: the objects' drawing caches, the background at this size and
    // the image's own pixels (bits() would copy shared pixels, which only this thread may do).
    for (const Tile& t : tiles) {
        for (const TPaintObject* o : t.objects)
            o->Prepare(m_sx, m_sy);
    }
    prepareBackground();
    uchar* base = m_image.bits();
    QtConcurrent::blockingMap(tiles, [this, base](const Tile& t) { paintTile(base, t); });
    for (const Tile& t : tiles) {
        m_tilePending[static_cast<std::size_t>(tileIndexAt(t.rect.x() / kTileSize, t.rect.y() / kTileSize))] = 0;
        --m_pendingCount;
    }
}

const QImage& TBoardScene::update(const TPaintObjectList& objects) {
    if (m_size.isEmpty()) {
        m_image = QImage();
        return m_image;
    }
    // Every change reaches the scene as a notice or as another object count: without either, the pixels stand,
    // and only the tiles of a full redraw may still be waiting.
    const bool unchanged = !m_full && !m_touched && objects.size() == m_objectCount && m_image.size() == m_size;
    if (unchanged && !pending())
        return m_image;
    if (!unchanged) {
        if (m_full || m_image.size() != m_size)
            startOver();
        else
            updateChanged(objects);
        m_touched = false;
        m_objectCount = objects.size();
        m_dirty = QRegion();
        m_queued = false;
        // What is drawn, or will be when its tile comes, is where a later change must repaint.
        for (const auto& o : objects) {
            o->sceneState.drawn = m_objectsVisible;
            o->sceneState.bounds = m_objectsVisible ? o->ScreenBounds(m_sx, m_sy) : QRect();
        }
    }
    if (pending())
        drawPendingTiles(objects);
    return m_image;
}

const QImage& TBoardScene::updateAll(const TPaintObjectList& objects) {
    update(objects);
    while (pending())
        update(objects);
    return m_image;
}

} // namespace whiteboard
