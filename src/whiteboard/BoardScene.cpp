#include "whiteboard/BoardScene.h"

#include <QPainter>

namespace whiteboard {

namespace {

// Past this many separate rectangles a region costs more to clip against than its bounding box to repaint.
constexpr int kMaxDirtyRects = 32;

QImage scaleBackground(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty())
        return {};
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace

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
    invalidateAll();
}

void TBoardScene::paintBackground(QPainter& p, const QRect& area) {
    if (m_background.isNull()) {
        p.fillRect(area, toQColor(m_backColor));
        return;
    }
    if (m_scaledBackground.size() != m_size)
        m_scaledBackground = scaleBackground(m_background, m_size);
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

void TBoardScene::paintAll(const TPaintObjectList& objects) {
    QPainter p(&m_image);
    paintBackground(p, m_image.rect());
    if (!m_objectsVisible)
        return;
    const QRect all = m_image.rect();
    for (const auto& o : objects) {
        const QRect b = o->ScreenBounds(m_sx, m_sy);
        if (all.intersects(b))
            o->Draw(p, QPoint(), m_sx, m_sy);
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

const QImage& TBoardScene::update(const TPaintObjectList& objects) {
    if (m_size.isEmpty()) {
        m_image = QImage();
        return m_image;
    }
    // Every change reaches the scene as a notice or as another object count: without either, the pixels stand.
    if (!m_full && !m_touched && objects.size() == m_objectCount && m_image.size() == m_size)
        return m_image;
    if (m_image.size() != m_size) {
        m_image = QImage(m_size, QImage::Format_RGB32);
        m_full = true;
    }
    if (m_full) {
        paintAll(objects);
    } else if (m_objectsVisible) {
        // Objects never drawn at the end of the list go on top of what is there; any other change repaints the
        // area it touches, with everything in it, in list order.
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
    } else if (!m_dirty.isEmpty()) {
        paintRegion(objects, m_dirty);
    }
    m_full = false;
    m_touched = false;
    m_objectCount = objects.size();
    m_dirty = QRegion();
    for (const auto& o : objects) {
        o->sceneState.drawn = m_objectsVisible;
        o->sceneState.bounds = m_objectsVisible ? o->ScreenBounds(m_sx, m_sy) : QRect();
    }
    return m_image;
}

} // namespace whiteboard
