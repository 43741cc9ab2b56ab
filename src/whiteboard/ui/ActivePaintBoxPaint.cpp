// TActivePaintBox painting: the scale, the board's scene, and what is drawn over it (selection marks, the loading
// text, rubber bands, live strokes, the drag rectangle, the pointer).

#include "whiteboard/ui/ActivePaintBox.h"

#include "whiteboard/ObjectPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTimer>

namespace whiteboard::ui {

namespace {

using Kind = TPaintObjectKind;

// Corner size, in screen pixels, of the round-rectangle rubber band.
constexpr int kBandCorner = 15;
// Margin in board units added on every side of the selected object's box before dragRect scales it
// to the screen.
constexpr int kDragMargin = 4;

// Rounding the scale makes small size changes keep the same value: 1000 pixels over a 1024 design
// gives 0.9765625, stored as 0.9766, so updateScale reports no change unless the fourth decimal
// moves.
double roundTo4Places(double v) {
    return roundEven(v * 10000.0) / 10000.0;
}

} // namespace

// Corners may come in any order; right and bottom grow by one more pixel than left and top, so a
// single point with grow 3 gives an 8 by 8 rectangle from 7,7.
QRect TActivePaintBox::segmentRect(QPoint a, QPoint b, int grow) {
    return QRect(a, b).normalized().adjusted(-grow, -grow, grow + 1, grow + 1);
}

// Scale and scene -------------------------------------------------------------------------------------------------

bool TActivePaintBox::updateScale() {
    // Returns true only when the scale changes; without scaling, or with an empty design size,
    // both factors are 1.
    const QSize design = m_board->DesignSize();
    double sx = 1.0, sy = 1.0;
    if (m_scale && design.width() > 0 && design.height() > 0) {
        sx = roundTo4Places(double(width()) / design.width());
        // With the aspect ratio kept, the width alone decides: a 512 by 300 box over a 1024 by 768
        // design gets 0.5 for both, otherwise sy would be 0.3906.
        sy = m_keepAspectRatio ? sx : roundTo4Places(double(height()) / design.height());
    }
    // Both values pass through the same rounding, so exact comparison finds real changes only.
    if (sx == m_sx && sy == m_sy)
        return false;
    m_sx = sx;
    m_sy = sy;
    return true;
}

// Hidden markup only hides objects in browse mode; while drawing, pointing or erasing they stay
// visible.
bool TActivePaintBox::objectsShown() const {
    return m_mode != TMode::tmBrowse || m_board->MarkupVisible();
}

void TActivePaintBox::syncScene() {
    m_scene.setSize(size());
    m_scene.setScale(m_sx, m_sy);
    m_scene.setBackColor(m_board->BackColor());
    m_scene.setObjectsVisible(objectsShown());
}

void TActivePaintBox::Redraw() {
    if (m_updateLock || !m_buffers)
        return;
    // The scene is brought up to date when the next frame is painted, so a burst of received objects costs one
    // re-rasterisation of their areas instead of one each.
    m_sceneStale = true;
    update();
}

void TActivePaintBox::refreshScene() {
    // Several Redraw calls before a paint bring the scene up to date only once.
    if (!m_sceneStale)
        return;
    m_sceneStale = false;
    updateScale();
    syncScene();
    // Only the part of the box that is visible is rasterised.
    m_scene.setVisibleRect(visibleRegion().boundingRect());
    m_scene.update(m_board->Objects());
    // A full redraw goes on from the event loop, a portion at a time, so that input is handled in between.
    if (m_scene.pending() && !m_continuing) {
        // m_continuing keeps a single timer pending; when it fires, Redraw marks the scene stale
        // again and the next paint renders the next portion.
        m_continuing = true;
        QTimer::singleShot(0, this, [this] {
            m_continuing = false;
            Redraw();
        });
    }
}

// The scene and every overlay state are dropped together, so nothing drawn from them stays for a
// later paint.
void TActivePaintBox::releaseBuffers() {
    m_scene.release();
    m_live.clear();
    m_bandShown = false;
    m_dragShown = QRect();
}

void TActivePaintBox::resizeEvent(QResizeEvent*) {
    updateScale();
    Redraw();
}

void TActivePaintBox::paintEvent(QPaintEvent* event) {
    // The scale can change between a resize and its paint; Redraw runs first so refreshScene below
    // applies the new scale within this same paint.
    if (updateScale())
        Redraw();
    if (!m_updateLock && m_buffers)
        refreshScene();
    QPainter p(this);
    const QImage& scene = m_scene.image();
    // A null scene image, before any frame is built or after releaseBuffers, is painted as the
    // plain back colour.
    if (scene.isNull())
        p.fillRect(event->rect(), toQColor(m_board->BackColor()));
    else
        p.drawImage(event->rect().topLeft(), scene, event->rect());
    // Overlays are not part of the scene image and are drawn over it on every paint.
    paintOverlays(p);
}

void TActivePaintBox::RenderTo(QImage& target) const {
    // The board renders its objects into the target at the current scale, not from the cached
    // scene image.
    m_board->RenderTo(target, m_sx, m_sy, objectsShown());
}

// Overlays --------------------------------------------------------------------------------------------------------

void TActivePaintBox::paintOverlays(QPainter& p) {
    // Selection marks show only where the selection can be acted on: in browse mode with markup
    // visible.
    if (m_mode == TMode::tmBrowse && m_board->MarkupVisible() && m_selected)
        m_selected->DrawSelection(p, m_sx, m_sy);
    if (!m_board->BoardLoaded()) {
        p.setPen(Qt::black);
        p.setFont(font());
        p.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignTop, tr("Loading Board..."));
    }
    if (m_bandShown)
        paintBand(p);
    if (!m_live.empty())
        paintLiveStroke(p);
    if (!m_dragShown.isNull()) {
        // The raster operation combines the dotted lines with the pixels beneath instead of
        // covering them with plain red.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        // dragRect stored r - 1 and b - 1 as QRect's inclusive corner; adding 1 gives back the
        // edges computed there.
        paint::dottedRect(
            p, TRect{m_dragShown.left(), m_dragShown.top(), m_dragShown.right() + 1, m_dragShown.bottom() + 1},
            Qt::red);
        // The normal composition mode is restored so the pointer image is drawn as it is.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // An index of -1 or one beyond the loaded pointer images draws no pointer.
    if (m_pointerIndexShown >= 0 && m_pointerIndexShown < m_maskedPointers.size())
        p.drawImage(m_pointerPos, m_maskedPointers[m_pointerIndexShown]);
}

QRect TActivePaintBox::dragRect() const {
    if (!m_selected)
        return QRect();
    const TPaintObject& o = *m_selected;
    // The min and max make the box right even for objects whose Left lies beyond Right or whose
    // Top lies below Bottom, such as lines.
    const int l = toScreen(std::min(o.Left(), o.Right()) - kDragMargin, 0, m_sx);
    const int t = toScreen(std::min(o.Top(), o.Bottom()) - kDragMargin, 0, m_sy);
    const int r = toScreen(std::max(o.Left(), o.Right()) + kDragMargin, 0, m_sx);
    const int b = toScreen(std::max(o.Top(), o.Bottom()) + kDragMargin, 0, m_sy);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Rubber bands and live strokes -----------------------------------------------------------------------------------

int TActivePaintBox::bandPenWidth() const {
    // The rubber band and live stroke use the default width for the tool scaled to the screen: a
    // pen width of 4 at a scale of 0.75 gives 3 pixels.
    return roundEven((m_tool == Kind::pkHighlighter ? DefaultHighliteSize : DefaultPenWidth) * m_sx);
}

TRect TActivePaintBox::bandCorners() const {
    // The end point is constrained by the modifiers recorded at the last mouse move, so painting
    // and repainting use the same corners.
    const QPoint end = constrainedEnd(m_tool, m_down, m_currentPoint, m_bandModifiers & Qt::ShiftModifier,
                                      m_bandModifiers & Qt::ControlModifier);
    return TRect{m_down.x(), m_down.y(), end.x(), end.y()};
}

QRect TActivePaintBox::bandRect() const {
    const TRect c = bandCorners();
    // The margin is at least 3 pixels, so even a band drawn with zero width repaints a little
    // around it.
    const int grow = std::max(bandPenWidth(), 1) + 2;
    return segmentRect(QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom), grow);
}

void TActivePaintBox::paintBand(QPainter& p) const {
    const TRect c = bandCorners();
    const QColor pen = toQColor(DefaultPenColor);
    const int width = bandPenWidth();
    // The raster operation combines the band with the pixels beneath, and the normal mode is
    // restored at the end.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    switch (m_tool) {
    case Kind::pkLine:
        paint::line(p, QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom), pen, width);
        break;
    case Kind::pkImage:
        paint::rectangle(p, c, Qt::black, 1, std::nullopt);
        break;
    case Kind::pkEllipse:
    // Both ellipse tools show an unfilled outline while dragging.
    case Kind::pkFilledEllipse:
        paint::ellipse(p, c, pen, width, std::nullopt);
        break;
    case Kind::pkRoundRect:
        paint::roundRect(p, c, kBandCorner, pen, width, std::nullopt);
        break;
    case Kind::pkCoordSystem:
        // The grid cell is scaled like everything else on screen.
        paint::coordGrid(p, c, roundEven(kGridCell * m_sx));
        break;
    case Kind::pkText:
        break;
    // Every other kind, including the rectangles, shows a plain rectangle.
    default:
        paint::rectangle(p, c, pen, width, std::nullopt);
        break;
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TActivePaintBox::paintLiveStroke(QPainter& p) const {
    if (m_tool == Kind::pkHighlighter) {
        QPolygonF line;
        for (const QPoint& pt : m_live)
            line << QPointF(pt) + QPointF(0.5, 0.5);
        // The whole stroke is filled again over the saved board each time, so its translucency stays even.
        QPainterPath path;
        path.addPolygon(line);
        // A single point makes no segment; the zero-length lineTo makes one whose round caps fill
        // a dot.
        if (line.size() == 1)
            path.lineTo(line.front());
        QPainterPathStroker stroker;
        stroker.setWidth(DefaultHighliteSize * m_sx);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QColor fill = toQColor(DefaultHighliteColor);
        fill.setAlpha(kHighlighterAlpha);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Filling the stroke's outline, rather than drawing it with a pen, covers each pixel once
        // where the stroke crosses itself.
        p.fillPath(stroker.createStroke(path), fill);
        p.setRenderHint(QPainter::Antialiasing, false);
        return;
    }
    const int width = bandPenWidth();
    // Qt draws a pen of width 0 as one pixel wide, used here for widths of 1 or less.
    p.setPen(QPen(toQColor(DefaultPenColor), width > 1 ? width : 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (m_live.size() == 1)
        p.drawPoint(m_live.front());
    else
        p.drawPolyline(m_live.data(), static_cast<int>(m_live.size()));
}

// Pointer ---------------------------------------------------------------------------------------------------------

QRect TActivePaintBox::pointerRect() const {
    // With no pointer shown the rectangle is empty, and updating it repaints nothing.
    if (m_pointerIndexShown < 0 || m_pointerIndexShown >= m_maskedPointers.size())
        return QRect();
    return QRect(m_pointerPos, m_maskedPointers[m_pointerIndexShown].size());
}

void TActivePaintBox::ShowPointer(int x, int y, int index) {
    // The old area is repainted first to erase the pointer there, then the new one to draw it in
    // its new place.
    update(pointerRect());
    m_pointerPos = QPoint(x, y);
    m_pointerIndexShown = index;
    update(pointerRect());
}

void TActivePaintBox::HidePointer() {
    update(pointerRect());
    m_pointerPos = QPoint();
    // With the index at -1, the repaint of the old area draws no pointer.
    m_pointerIndexShown = -1;
}

} // namespace whiteboard::ui
