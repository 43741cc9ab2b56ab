#pragma once
// TBoardScene: the picture of a board without selection marks, overlays or the loading text (background and
// objects at the current scale), kept between paints and brought up to date from what changed: appended objects
// are drawn on top, changed and removed objects repaint only the area they covered, everything else reuses
// the pixels.
//
// A full redraw (a new scale or size, another background, a restyle) is done in square tiles, several at once on
// the global thread pool, and one portion per update: the tiles on screen first, the others later. Until a tile is
// drawn it shows the scene's old pixels, scaled to the new size, so a scale change on a board of thousands of
// strokes shows its new picture at once and sharpens over a few frames, and the window stays responsive.
//
// Main thread only; the tile workers run inside update() while the main thread waits, and read the objects only
// after they were prepared for the scale (TPaintObject::Prepare).

#include "whiteboard/PaintObject.h"

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <vector>

namespace whiteboard {

using TPaintObjectList = std::vector<std::unique_ptr<TPaintObject>>;

class TBoardScene {
public:
    /// Side of the square tiles of a full redraw, in pixels.
    static constexpr int kTileSize = 128;
    /// How much of a full redraw one update does, in units of stroke pixels (see drawCost). A count rather than
    /// a time, so that a board always draws in the same steps, however loaded the machine: about 20 ms of work
    /// on each of two cores.
    static constexpr std::int64_t kWorkPerUpdate = 500'000;

    void setSize(QSize size);
    void setScale(double sx, double sy);
    void setBackColor(TColor color);
    /// A null image means no background picture.
    void setBackground(const QImage& picture);
    /// Objects are hidden in browse mode while the markup is hidden.
    void setObjectsVisible(bool visible);
    /// The part of the scene on screen; its tiles are drawn first. Empty: no part comes first.
    void setVisibleRect(const QRect& rect) { m_visible = rect; }

    QSize size() const { return m_size; }
    double scaleX() const { return m_sx; }
    double scaleY() const { return m_sy; }

    /// Everything is drawn again, over the next updates.
    void invalidateAll();
    /// The object's look changed: the area it covered is drawn again, and the object with it.
    void objectInvalidated(const TPaintObject& object);
    /// The object leaves the board: the area it covered is drawn again without it.
    void objectRemoved(const TPaintObject& object);

    /// Brings the scene up to date with the objects (in drawing order) and returns it; a full redraw goes one
    /// portion further (see pending).
    const QImage& update(const TPaintObjectList& objects);
    /// Tiles of a full redraw still show older pixels: update again, from the event loop.
    bool pending() const { return m_pendingCount > 0; }
    /// Updates until nothing is pending.
    const QImage& updateAll(const TPaintObjectList& objects);
    const QImage& image() const { return m_image; }
    /// Frees the pixels (a hidden board keeps no buffers); the next update draws everything.
    void release();

    /// Draws background and objects onto any painter of the given size, without using or touching a cache.
    static void paintBoard(QPainter& p, QSize size, const QImage& background, TColor backColor,
                           const TPaintObjectList* objects, double sx, double sy);

private:
    struct Tile {
        QRect rect;
        std::vector<const TPaintObject*> objects;
        std::int64_t cost = 0;
    };

    void startOver();
    void updateChanged(const TPaintObjectList& objects);
    void drawPendingTiles(const TPaintObjectList& objects);
    void queuePendingTiles(const TPaintObjectList& objects);
    void orderQueue();
    void paintTile(uchar* base, const Tile& tile) const;
    void paintRegion(const TPaintObjectList& objects, const QRegion& region);
    void paintBackground(QPainter& p, const QRect& area) const;
    void prepareBackground();
    void markDirty(const QRect& r);
    int tileIndexAt(int column, int row) const { return row * m_tileColumns + column; }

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
    QRect m_visible;
    int m_tileColumns = 0;
    int m_tileRows = 0;
    std::vector<char> m_tilePending; ///< per tile, row by row
    int m_pendingCount = 0;
    std::vector<Tile> m_queue; ///< the waiting tiles with their objects, while nothing changes
    bool m_queued = false;
};

} // namespace whiteboard
