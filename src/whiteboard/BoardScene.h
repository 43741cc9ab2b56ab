#pragma once
// TBoardScene: the picture of a board without selection marks, overlays or the loading text (background and
// objects at the current scale), kept between paints and brought up to date from what changed: appended objects
// are drawn on top, changed and removed objects repaint only the area they covered, everything else reuses
// the pixels. Main thread only.

#include "whiteboard/PaintObject.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <vector>

namespace whiteboard {

using TPaintObjectList = std::vector<std::unique_ptr<TPaintObject>>;

class TBoardScene {
public:
    void setSize(QSize size);
    void setScale(double sx, double sy);
    void setBackColor(TColor color);
    /// A null image means no background picture.
    void setBackground(const QImage& picture);
    /// Objects are hidden in browse mode while the markup is hidden.
    void setObjectsVisible(bool visible);

    QSize size() const { return m_size; }
    double scaleX() const { return m_sx; }
    double scaleY() const { return m_sy; }

    /// Everything is drawn again at the next update.
    void invalidateAll();
    /// The object's look changed: the area it covered is drawn again, and the object with it.
    void objectInvalidated(const TPaintObject& object);
    /// The object leaves the board: the area it covered is drawn again without it.
    void objectRemoved(const TPaintObject& object);

    /// Brings the scene up to date with the objects (in drawing order) and returns it.
    const QImage& update(const TPaintObjectList& objects);
    const QImage& image() const { return m_image; }
    /// Frees the pixels (a hidden board keeps no buffers); the next update draws everything.
    void release();

    /// Draws background and objects onto any painter of the given size, without using or touching a cache.
    static void paintBoard(QPainter& p, QSize size, const QImage& background, TColor backColor,
                           const TPaintObjectList* objects, double sx, double sy);

private:
    void paintAll(const TPaintObjectList& objects);
    void paintRegion(const TPaintObjectList& objects, const QRegion& region);
    void paintBackground(QPainter& p, const QRect& area);
    void markDirty(const QRect& r);

    QSize m_size;
    double m_sx = 1.0;
    double m_sy = 1.0;
    TColor m_backColor = kColorWhite;
    QImage m_background;
    QImage m_scaledBackground;
    bool m_objectsVisible = true;
    QImage m_image;
    bool m_full = true;
    QRegion m_dirty;
    bool m_touched = false;        ///< an object was invalidated since the last update
    std::size_t m_objectCount = 0; ///< objects at the last update
};

} // namespace whiteboard
