#pragma once
// Drawing of paint objects with QPainter, following GDI's rules where the look depends on them (inside-frame
// pens, exclusive right and bottom edges, LineTo leaving out its end pixel). Also used by the paint box for its
// rubber bands. Main thread only.

#include "whiteboard/PaintObject.h"

#include <QColor>
#include <QImage>

#include <optional>

namespace whiteboard {

/// Screen coordinates are kept within this bound so that hostile board values cannot overflow QRect arithmetic
/// or the rasteriser; nothing that far out is visible anyway.
inline constexpr int kScreenLimit = 1 << 21;

/// Pens and fonts wider than any screen are drawn at this many pixels; a received object cannot make the
/// rasteriser or the font engine work on absurd sizes.
inline constexpr int kMaxPenPixels = 4096;

/// Opacity (of 255) of highlighter strokes, drawn or being drawn.
inline constexpr int kHighlighterAlpha = 100;
/// The cell of a coordinate system, in board units.
inline constexpr int kGridCell = 25;

/// round(s × penWidth) within [0, kMaxPenPixels].
int penPixels(int penWidth, double s);
/// round((offset + v) × s), bounded by kScreenLimit.
int toScreen(int v, int offset, double s);

/// Screen rectangle of an object: X1, Y1, X2, Y2 as the object's edges map, not reordered.
TRect screenRect(const TPaintObjectData& d, QPoint offset, double sx, double sy);

/// The cached pieces of an object's drawing at one scale.
struct TPaintObject::DrawCache {
    double sx = 0;
    double sy = 0;
    int strokeStyle = -1;
    QPolygonF polyline; ///< stroke points on screen (pixel centres)
    QRect clip;         ///< the area a smooth stroke is confined to
    bool needsClip = false;
    QRect strokeBounds;
    QImage picture; ///< picture scaled to the object's screen size, transparent colour as alpha
    QRect bounds;
    bool boundsValid = false;
};

namespace paint {

/// The part of the painter's logical plane it can change: its device under its transform, within its clip.
QRect paintableArea(const QPainter& p);
/// GDI Rectangle with an inside-frame pen: the outline band lies within [Left, Right) × [Top, Bottom); a width
/// below 1 draws 1 pixel. The corners may come in any order.
void rectangle(QPainter& p, TRect r, const QColor& pen, int width, const std::optional<QColor>& fill);
/// GDI Ellipse with an inside-frame pen.
void ellipse(QPainter& p, TRect r, const QColor& pen, int width, const std::optional<QColor>& fill);
/// GDI RoundRect with an inside-frame pen; corner is the corner ellipse's width and height in pixels.
void roundRect(QPainter& p, TRect r, int corner, const QColor& pen, int width, const std::optional<QColor>& fill);
/// A one-pixel line from a to b, end pixel left out (GDI LineTo); wider pens with round ends.
void line(QPainter& p, QPoint a, QPoint b, const QColor& pen, int width);
/// The coordinate-system grid: whole cells only, inner lines light grey, frame maroon and blue.
void coordGrid(QPainter& p, TRect r, int cell);
/// The red dotted one-pixel frame of selections and drags.
void dottedRect(QPainter& p, TRect r, const QColor& color);

} // namespace paint

} // namespace whiteboard
