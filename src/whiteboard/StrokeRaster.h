#pragma once
// Wide freehand strokes without a path stroker: the stroke is the union of round-ended segments, rasterised row by
// row into a coverage mask (antialiased by distance at the edges) and composited once in one colour. A stroke
// that crosses itself is therefore never darker where it overlaps, which a translucent highlighter needs, and a
// board of thousands of strokes draws several times faster than by filling stroker outlines.
//
// Thread-safe: every call works on its own painter and a per-thread scratch buffer, so tiles of one scene may be
// drawn on several threads at once.

#include <QColor>
#include <QPolygonF>
#include <QRect>

class QPainter;

namespace whiteboard {

/// Paints the stroke through `points` (logical pixels, pixel centres at .5) with round caps and joins, `width`
/// pixels wide, in `colour` (its alpha is the stroke's opacity). Only what lies inside `limit`, the painter's clip
/// and its device is rasterised.
void paintRoundStroke(QPainter& p, const QPolygonF& points, double width, const QColor& colour, const QRect& limit);

} // namespace whiteboard
