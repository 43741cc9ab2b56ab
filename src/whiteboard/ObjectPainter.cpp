/*
 * Draws paint objects with QPainter at a scale sx, sy from board units to screen pixels, and works
 * out their screen bounds. Every coordinate goes through toScreen, which scales, rounds and clamps
 * to kScreenLimit. Each object keeps one DrawCache for the last scale it was asked about; cacheFor
 * replaces it whenever the scale changes. Prepare fills the cache ahead of drawing: the stroke
 * polyline, the scaled picture and the bounds. Draw uses the cache only at zero offset and
 * otherwise works in a scratch cache. The paint namespace holds the GDI-like primitives the
 * objects are built from.
 */
#include "whiteboard/ObjectPainter.h"

#include "whiteboard/StrokeRaster.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace whiteboard {

namespace {

using Kind = TPaintObjectKind;

// Margin in board units around a stroke's rectangle, scaled per axis; the grown rectangle is the
// clip for smooth strokes.
constexpr int kStrokeMargin = 10;
constexpr QRgb kGridLineColor = 0xE8E8E8;

// Stored in DrawCache::strokeStyle, where -1 means no stroke has been built yet.
enum StrokeStyle { kPlain, kEdge, kThinSegments, kFilledOutline };

// Opaque strokes up to this width are drawn segment by segment, which the rasteriser does without building an
// outline; the square ends of the segments are too small to show.
constexpr double kMaxThinSegmentWidth = 3.0;

// Example: Left 50, Right 10 gives x 10 and width 40; the right and bottom edges are exclusive.
QRect ordered(TRect r) {
    const int l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
    return QRect(l, t, std::max(r.Left, r.Right) - l, std::max(r.Top, r.Bottom) - t);
}

QRectF insideFrame(const QRect& r, int width) {
    const qreal half = width / 2.0;
    return QRectF(r).adjusted(half, half, -half, -half);
}

// Widths below 1 still give a one-pixel pen; miter joins keep the frame's corners square.
QPen framePen(const QColor& color, int width) {
    QPen pen(color, std::max(width, 1));
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Kind 7 without smoothing is drawn with straight segments; with smoothing (and always for kind 8) antialiased,
// either as a one-pixel edge or as round-ended segments half the pen width on each side. A wide stroke and the
// translucent highlighter are rasterised as one union of segments, so that where the stroke crosses itself it is
// not darker.
int strokeStyleOf(const TPaintObjectData& d, bool smoothing, bool pencilWidth, double sx) {
    if (d.Kind == Kind::pkHighlighter)
        return kFilledOutline;
    if (!smoothing)
        return kPlain;
    if (d.PenWidth == 1 || !pencilWidth)
        return kEdge;
    return sx * d.PenWidth <= kMaxThinSegmentWidth ? kThinSegments : kFilledOutline;
}

// Rebuilds the polyline, clip and bounds for one style; prepareStroke calls it only when the style
// changes.
void buildStroke(const TPaintObjectData& d, TPaintObject::DrawCache& c, int style) {
    c.strokeStyle = style;
    c.polyline.clear();
    c.polyline.reserve(static_cast<qsizetype>(d.Points.size()));
    // Rounded points on pixel centres, so that a one-pixel stroke along a row stays one pixel wide.
    const qreal centre = style == kPlain ? 0.0 : 0.5;
    for (const QPoint& pt : d.Points)
        c.polyline << QPointF(toScreen(pt.x(), 0, c.sx) + centre, toScreen(pt.y(), 0, c.sy) + centre);
    const TRect r = screenRect(d, QPoint(), c.sx, c.sy);
    // The margin scales with the zoom, e.g. sx 2 gives about 20 pixels on each side.
    const int mx = roundEven(kStrokeMargin * c.sx), my = roundEven(kStrokeMargin * c.sy);
    c.clip = QRect(r.Left - mx, r.Top - my, std::abs(r.Right - r.Left) + 2 * mx, std::abs(r.Bottom - r.Top) + 2 * my);
    QRectF extent = c.polyline.boundingRect();
    // How far ink can reach past the points: plain adds half its pen plus one, thin segments the
    // full width plus one, and filled outlines half the clamped width plus one. The edge style
    // adds one.
    const qreal half = style == kPlain           ? std::max(penPixels(d.PenWidth, c.sx), 1) / 2.0 + 1
                       : style == kThinSegments  ? c.sx * d.PenWidth + 1
                       : style == kFilledOutline ? std::clamp(c.sx * d.PenWidth, 0.0, double(kMaxPenPixels)) / 2 + 1
                                                 : 1;
    extent.adjust(-half, -half, half, half);
    // Plain strokes are never clipped; the other styles are clipped only when their ink could pass
    // the clip.
    c.needsClip = style != kPlain && !QRectF(c.clip).contains(extent);
    // Bounds are the clip when clipping applies, and otherwise the extent rounded outward to whole
    // pixels.
    c.strokeBounds = c.needsClip ? c.clip : extent.toAlignedRect();
}

void drawStroke(QPainter& p, const TPaintObjectData& d, const TPaintObject::DrawCache& c) {
    if (c.polyline.isEmpty())
        return;
    const QColor color = toQColor(d.PenColor);
    // Plain strokes are aliased. A width of 1 or less becomes a cosmetic 0 pen of one pixel.
    if (c.strokeStyle == kPlain) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const int width = penPixels(d.PenWidth, c.sx);
        QPen pen(color, width > 1 ? width : 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        // A single point cannot form a polyline, so it is drawn as a point.
        if (c.polyline.size() == 1)
            p.drawPoint(c.polyline.front());
        else
            p.drawPolyline(c.polyline);
        return;
    }
    // A zero-size scratch area draws nothing, as the stroke renderer stops there.
    if (c.clip.isEmpty())
        return;
    // IntersectClip keeps any clip the caller already set; Draw wraps this call in save and
    // restore so the clip does not leak.
    if (c.needsClip)
        p.setClipRect(c.clip, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (c.strokeStyle == kEdge) {
        p.setPen(QPen(color, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (c.polyline.size() == 1)
            p.drawPoint(c.polyline.front());
        else
            p.drawPolyline(c.polyline);
    } else if (c.strokeStyle == kThinSegments) {
        p.setPen(QPen(color, std::max(c.sx * d.PenWidth, 0.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        if (c.polyline.size() == 1) {
            p.drawPoint(c.polyline.front());
        } else {
            // The thread-local buffer is reused across calls instead of allocating a new vector
            // for every draw.
            static thread_local std::vector<QLineF> segments;
            segments.clear();
            for (qsizetype i = 1; i < c.polyline.size(); ++i)
                segments.emplace_back(c.polyline[i - 1], c.polyline[i]);
            p.drawLines(segments.data(), static_cast<int>(segments.size()));
        }
    } else {
        QColor fill = color;
        if (d.Kind == Kind::pkHighlighter)
            fill.setAlpha(kHighlighterAlpha);
        // The width passed is clamped to kMaxPenPixels; the highlighter's fill carries its reduced
        // alpha.
        paintRoundStroke(p, c.polyline, std::clamp(c.sx * d.PenWidth, 0.0, double(kMaxPenPixels)), fill, c.clip);
    }
    // Reset, so shapes drawn after the stroke stay aliased.
    p.setRenderHint(QPainter::Antialiasing, false);
}

// The picture at the object's screen size; a transparent colour becomes alpha so the board shows through.
const QImage& scaledPicture(const TPicture& picture, QSize size, TPaintObject::DrawCache& c) {
    // The scaled image is rebuilt only when the requested size differs from the cached one.
    if (c.picture.size() != size) {
        QImage source = picture.image;
        if (picture.transparent) {
            source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // The key is forced opaque so it matches pixels of exactly that colour after
            // conversion; matching pixels become 0, which is fully transparent when premultiplied.
            const QRgb key = *picture.transparent | 0xFF000000u;
            for (int y = 0; y < source.height(); ++y) {
                auto* px = reinterpret_cast<QRgb*>(source.scanLine(y));
                for (int x = 0; x < source.width(); ++x) {
                    if (px[x] == key)
                        px[x] = 0;
                }
            }
        }
        // Scaling comes after keying, so smooth scaling blends the edges into the transparency.
        c.picture = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return c.picture;
}

// A picture stretched far beyond any screen is not cached at that size; the painter scales what is visible.
bool cachesPicture(QRect r) {
    // The product is taken in 64 bits, so huge sides cannot overflow; e.g. 4000 × 4000 is cached
    // and 4001 × 4000 is not.
    return !r.isEmpty() && static_cast<qint64>(r.width()) * r.height() <= 16'000'000;
}

void drawPicture(QPainter& p, const TPaintObjectData& d, QRect r, TPaintObject::DrawCache& cache) {
    if (d.Image.isNull() || r.isEmpty())
        return;
    // Uncached pictures are scaled from the source on every paint.
    if (!cachesPicture(r)) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(r, d.Image.image);
        return;
    }
    p.drawImage(r.topLeft(), scaledPicture(d.Image, r.size(), cache));
}

QString singleLineText(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return t;
}

// Word-wrapped text inside the rectangle; when it does not fit, the last line that does ends in an ellipsis.
void drawWrappedText(QPainter& p, const QRect& r, const QString& text, const QFont& font) {
    QString t = text;
    // Both CRLF and bare LF become line separators, so QTextLayout breaks lines there.
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(t, font, p.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // Every line is laid out at the rectangle's width and stacked downward, with no height limit;
    // cutting to the rectangle happens while drawing.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(r.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    p.save();
    p.setFont(font);
    p.setClipRect(r, Qt::IntersectClip);
    const int count = layout.lineCount();
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        // The first line is always drawn, even if it is taller than the rectangle; the clip cuts
        // it.
        const bool lastVisible = i == 0 || line.y() + line.height() <= r.height();
        const bool nextFits = i + 1 < count && layout.lineAt(i + 1).y() + layout.lineAt(i + 1).height() <= r.height();
        if (!lastVisible)
            break;
        // When the next line would not fit, this line shows all the remaining text on one row,
        // elided at the right, e.g. the second line of three when the third overflows.
        if (i + 1 < count && !nextFits) {
            QString rest = t.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString elided = QFontMetrics(font).elidedText(rest, Qt::ElideRight, r.width());
            // Adding the ascent puts the elided text's baseline where the laid-out line would have
            // had it.
            p.drawText(QPointF(r.left(), r.top() + line.y() + line.ascent()), elided);
            break;
        }
        line.draw(&p, r.topLeft());
    }
    p.restore();
}

void drawText(QPainter& p, const TPaintObjectData& d, const TRect& sr, double sx, bool isLink) {
    // The font size scales with sx only.
    QFont font = d.Font.toQFont(roundEven(sx * d.Font.Size));
    QColor color = toQColor(d.Font.Color);
    if (d.WordWrap) {
        p.setPen(color);
        drawWrappedText(p, ordered(sr), d.Text, font);
        return;
    }
    // Links turn blue and underlined only as single-line text; wrapped text keeps its own colour.
    if (isLink) {
        color = Qt::blue;
        font.setUnderline(true);
    }
    p.setFont(font);
    p.setPen(color);
    // A huge rectangle with TextDontClip lets the single line run freely from the object's
    // top-left.
    p.drawText(QRect(sr.Left, sr.Top, kScreenLimit, kScreenLimit),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextDontClip,
               singleLineText(d.Text));
}

QRect singleLineTextRect(const TPaintObjectData& d, const TRect& sr, double sx) {
    const QFont font = d.Font.toQFont(roundEven(sx * d.Font.Size));
    // Measured at the origin; only the width and height are used, placed at sr's corner.
    const QRect measured = QFontMetrics(font).boundingRect(
        QRect(0, 0, kScreenLimit, kScreenLimit), Qt::TextSingleLine | Qt::TextExpandTabs, singleLineText(d.Text));
    return QRect(sr.Left, sr.Top, measured.width(), measured.height());
}

} // namespace

int penPixels(int penWidth, double s) {
    // Example: a pen of 10000 at sx 1 draws at 4096 pixels.
    return std::clamp(roundEven(s * penWidth), 0, kMaxPenPixels);
}

int toScreen(int v, int offset, double s) {
    // The offset is added in double before scaling, so large board values cannot overflow int.
    return std::clamp(roundEven((static_cast<double>(offset) + v) * s), -kScreenLimit, kScreenLimit);
}

TRect screenRect(const TPaintObjectData& d, QPoint o, double sx, double sy) {
    return TRect{toScreen(d.Left, o.x(), sx), toScreen(d.Top, o.y(), sy), toScreen(d.Right, o.x(), sx),
                 toScreen(d.Bottom, o.y(), sy)};
}

namespace paint {

QRect paintableArea(const QPainter& p) {
    QRect area;
    // The device rectangle is mapped back through the inverse transform into logical coordinates;
    // with no device the area stays empty.
    if (const QPaintDevice* device = p.device())
        area = p.transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (p.hasClipping())
        area &= p.clipBoundingRect().toAlignedRect();
    return area;
}

void rectangle(QPainter& p, TRect tr, const QColor& pen, int width, const std::optional<QColor>& fill) {
    const QRect r = ordered(tr);
    if (r.isEmpty())
        return;
    const int w = std::max(width, 1);
    if (fill)
        p.fillRect(r, *fill);
    // A band as thick as half a side fills everything, e.g. width 5 on a 9 × 20 rectangle (10 ≥ 9)
    // is solid pen colour.
    if (2 * w >= r.width() || 2 * w >= r.height()) {
        p.fillRect(r, pen);
        return;
    }
    // Top and bottom bands span the full width, and the side bands fit between them, so no pixel
    // is painted twice. QRect's bottom() is top + height − 1, hence the +1.
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), pen);
    p.fillRect(QRect(r.left(), r.bottom() + 1 - w, r.width(), w), pen);
    p.fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), pen);
    p.fillRect(QRect(r.right() + 1 - w, r.top() + w, w, r.height() - 2 * w), pen);
}

// Sets the painter up for an outlined shape; the shape's rectangle inside its frame, or nothing to draw.
std::optional<QRectF> framedShape(QPainter& p, TRect tr, const QColor& pen, int width,
                                  const std::optional<QColor>& fill) {
    const QRect r = ordered(tr);
    if (r.isEmpty())
        return std::nullopt;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(framePen(pen, width));
    p.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    return insideFrame(r, std::max(width, 1));
}

void ellipse(QPainter& p, TRect tr, const QColor& pen, int width, const std::optional<QColor>& fill) {
    if (const auto r = framedShape(p, tr, pen, width, fill))
        p.drawEllipse(*r);
}

void roundRect(QPainter& p, TRect tr, int corner, const QColor& pen, int width, const std::optional<QColor>& fill) {
    // GDI's corner is the corner ellipse's width, and Qt wants a radius, hence the halving; the
    // clamp bounds received values.
    const qreal radius = std::clamp(corner, 0, 1 << 16) / 2.0;
    if (const auto r = framedShape(p, tr, pen, width, fill))
        p.drawRoundedRect(*r, radius, radius);
}

void line(QPainter& p, QPoint a, QPoint b, const QColor& pen, int width) {
    p.setRenderHint(QPainter::Antialiasing, false);
    // Wide lines draw their end pixel too, covered by the round cap.
    if (width > 1) {
        p.setPen(QPen(pen, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(a, b);
        return;
    }
    p.setPen(QPen(pen, 0));
    // A zero-length one-pixel line draws nothing, as in GDI LineTo.
    if (a == b)
        return;
    // LineTo leaves out the end pixel: stop one step short along the major axis.
    const QPointF d = QPointF(b - a);
    const qreal steps = std::max(std::abs(d.x()), std::abs(d.y()));
    // Example: a = (0,0), b = (10,4) gives 10 steps, so the line ends at (9, 3.6) and x runs over
    // 0..9.
    p.drawLine(QPointF(a), QPointF(a) + d * ((steps - 1) / steps));
}

void coordGrid(QPainter& p, TRect tr, int cell) {
    if (cell <= 0)
        return;
    const QRect r = ordered(tr);
    // Only whole cells: width 110 with cell 25 gives 4 cells spanning 100 pixels.
    const int nx = r.width() / cell, ny = r.height() / cell;
    const int x1 = r.left(), y1 = r.top(), x2 = x1 + cell * nx, y2 = y1 + cell * ny;
    const QColor grid{QRgb(kGridLineColor)};
    // Only the inner lines that can land on the device: a received grid may be far larger than any board.
    const QRect area = paintableArea(p);
    // The first index is taken from the paintable area, at least 1 so the frame line is skipped;
    // e.g. area left 500, x1 0, cell 25 starts at 20. The loop stops before nx, whose line is the
    // frame.
    for (int i = std::max(1, (area.left() - x1) / cell); i < nx && x1 + i * cell <= area.right(); ++i)
        p.fillRect(QRect(x1 + i * cell, y1, 1, y2 - y1), grid);
    for (int i = std::max(1, (area.top() - y1) / cell); i < ny && y1 + i * cell <= area.bottom(); ++i)
        p.fillRect(QRect(x1, y1 + i * cell, x2 - x1, 1), grid);
    // The frame as one path from the top-left, each LineTo leaving out its end pixel for the next edge.
    const QColor maroon = toQColor(kColorMaroon), blue = toQColor(kColorBlue);
    // Top covers x1..x2−1, right y1..y2−1, bottom x1+1..x2 and left y1+1..y2, so each corner pixel
    // is painted exactly once.
    p.fillRect(QRect(x1, y1, x2 - x1, 1), maroon);
    p.fillRect(QRect(x2, y1, 1, y2 - y1), blue);
    p.fillRect(QRect(x1 + 1, y2, x2 - x1, 1), maroon);
    p.fillRect(QRect(x1, y1 + 1, 1, y2 - y1), blue);
}

void dottedRect(QPainter& p, TRect tr, const QColor& color) {
    const QRect r = ordered(tr);
    if (r.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    // A cosmetic pen with a 1-on, 1-off dash gives one-pixel dots.
    QPen pen(color, 0);
    pen.setDashPattern({1, 1});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawRect with a cosmetic pen covers one pixel past the width and height, so shrinking by one
    // keeps the right and bottom edges exclusive.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace paint

TPaintObject::~TPaintObject() = default;

void TPaintObject::forgetDrawing() const {
    // Drops the whole cache; the next draw or bounds query rebuilds it.
    m_cache.reset();
}

// Builds the stroke, the scaled picture for the kinds that draw one, and the bounds at this scale,
// so a later Draw at zero offset finds them ready.
void TPaintObject::Prepare(double sx, double sy) const {
    DrawCache& c = cacheFor(sx, sy);
    if (isFreehand(m_d.Kind))
        prepareStroke(c);
    const bool framesPicture = m_d.Kind == Kind::pkRectangle || m_d.Kind == Kind::pkImage ||
                               m_d.Kind == Kind::pkFilledRectangle || m_d.Kind == Kind::pkRoundRect;
    const QRect r = ordered(screenRect(m_d, QPoint(), sx, sy));
    if (framesPicture && !m_d.Image.isNull() && cachesPicture(r))
        scaledPicture(m_d.Image, r.size(), c);
    ScreenBounds(sx, sy);
}

void TPaintObject::Draw(QPainter& p, QPoint offset, double sx, double sy) const {
    const TPaintObjectData& d = m_d;
    const TRect sr = screenRect(d, offset, sx, sy);
    const QColor pen = toQColor(d.PenColor);
    const int width = penPixels(d.PenWidth, sx);
    // Cached pieces are computed at zero offset, so a draw at any other offset builds them afresh
    // in scratch each time.
    const bool cached = offset.isNull();
    DrawCache scratch;
    scratch.sx = sx;
    scratch.sy = sy;
    DrawCache& c = cached ? cacheFor(sx, sy) : scratch;
    switch (d.Kind) {
    case Kind::pkLine:
        paint::line(p, QPoint(sr.Left, sr.Top), QPoint(sr.Right, sr.Bottom), pen, width);
        break;
    case Kind::pkRectangle:
    case Kind::pkImage:
    case Kind::pkFilledRectangle: {
        const bool filled = d.Kind == Kind::pkFilledRectangle;
        // Images without a pen skip the first frame. The fill and frame go under the picture, and
        // a Framed object gets its frame again on top.
        if (d.Kind != Kind::pkImage || d.PenWidth > 0)
            paint::rectangle(p, sr, pen, width, filled ? std::optional(toQColor(d.FillColor)) : std::nullopt);
        drawPicture(p, d, ordered(sr), c);
        if (d.Framed)
            paint::rectangle(p, sr, pen, width, std::nullopt);
        break;
    }
    case Kind::pkEllipse:
    case Kind::pkFilledEllipse:
        paint::ellipse(p, sr, pen, width,
                       d.Kind == Kind::pkFilledEllipse ? std::optional(toQColor(d.FillColor)) : std::nullopt);
        break;
    case Kind::pkText:
        drawText(p, d, sr, sx, IsLink());
        break;
    case Kind::pkRoundRect:
        paint::roundRect(p, sr, d.CornerRadius, pen, width, std::nullopt);
        drawPicture(p, d, ordered(sr), c);
        if (d.Framed)
            paint::roundRect(p, sr, d.CornerRadius, pen, width, std::nullopt);
        break;
    case Kind::pkFrame: {
        // A highlight shifted one pixel down and right, then the shadow over it, gives the etched
        // look.
        const TRect shifted{sr.Left + 1, sr.Top + 1, sr.Right + 1, sr.Bottom + 1};
        paint::rectangle(p, shifted, toQColor(kSysBtnHighlight), 1, std::nullopt);
        paint::rectangle(p, sr, toQColor(kSysBtnShadow), 1, std::nullopt);
        break;
    }
    case Kind::pkPencil:
    case Kind::pkHighlighter: {
        prepareStroke(c);
        // save and restore remove the clip that drawStroke intersects in.
        if (c.needsClip) {
            p.save();
            drawStroke(p, d, c);
            p.restore();
        } else {
            drawStroke(p, d, c);
        }
        break;
    }
    case Kind::pkCoordSystem:
        // The cell is 25 board units scaled by sx only.
        paint::coordGrid(p, sr, roundEven(kGridCell * sx));
        break;
    default:
        break;
    }
}

void TPaintObject::DrawSelection(QPainter& p, double sx, double sy) const {
    const TPaintObjectData& d = m_d;
    const QColor red = toQColor(kColorRed);
    // Freehand strokes and wrapped text get a dotted frame around their rectangle; single-line
    // text gets one around its measured text, grown by 4 board units.
    if (isFreehand(d.Kind) || (d.Kind == Kind::pkText && d.WordWrap)) {
        paint::dottedRect(p, screenRect(d, QPoint(), sx, sy), red);
    } else if (d.Kind == Kind::pkText) {
        const QRect text = singleLineTextRect(d, TRect{}, sx);
        const int l = toScreen(saturate(std::int64_t{d.Left} - 4), 0, sx);
        const int t = toScreen(saturate(std::int64_t{d.Top} - 4), 0, sy);
        const int r = toScreen(saturate(std::int64_t{d.Left} + 4), 0, sx);
        const int b = toScreen(saturate(std::int64_t{d.Top} + 4), 0, sy);
        paint::dottedRect(p, TRect{l, t, text.width() + r, text.height() + b}, red);
    }
    // Each remaining handle is drawn as a one-pixel red frame filled white.
    for (const TRect& h : Handles()) {
        if (h.isZero() || h.Left <= 0)
            continue;
        const TRect s{toScreen(h.Left, 0, sx), toScreen(h.Top, 0, sy), toScreen(h.Right, 0, sx),
                      toScreen(h.Bottom, 0, sy)};
        paint::rectangle(p, s, red, 1, QColor(Qt::white));
    }
}

void TPaintObject::DrawWithSelection(QPainter& p, const TPaintObject* selected, double sx, double sy) const {
    Draw(p, QPoint(), sx, sy);
    if (selected == this)
        DrawSelection(p, sx, sy);
}

// Cached until the scale changes or forgetDrawing is called.
QRect TPaintObject::ScreenBounds(double sx, double sy) const {
    DrawCache& c = cacheFor(sx, sy);
    if (c.boundsValid)
        return c.bounds;
    const TPaintObjectData& d = m_d;
    const TRect sr = screenRect(d, QPoint(), sx, sy);
    switch (d.Kind) {
    case Kind::pkLine: {
        // Grows by half the pen plus 2, and by one more on the right and bottom for the exclusive
        // edges.
        const int grow = std::max(penPixels(d.PenWidth, sx), 1) / 2 + 2;
        c.bounds = ordered(sr).adjusted(-grow, -grow, grow + 1, grow + 1);
        break;
    }
    case Kind::pkText:
        c.bounds = d.WordWrap ? ordered(sr) : singleLineTextRect(d, sr, sx).adjusted(-4, -4, 4, 4);
        break;
    case Kind::pkPencil:
    case Kind::pkHighlighter:
        prepareStroke(c);
        c.bounds = c.strokeBounds;
        break;
    case Kind::pkRectangle:
    case Kind::pkEllipse:
    case Kind::pkRoundRect:
    case Kind::pkImage:
    case Kind::pkFrame:
    case Kind::pkFilledRectangle:
    case Kind::pkFilledEllipse:
    case Kind::pkCoordSystem:
        // Two pixels of slack on every side for the other shapes.
        c.bounds = ordered(sr).adjusted(-2, -2, 2, 2);
        break;
    default:
        // Unknown kinds have empty bounds and draw nothing.
        c.bounds = QRect();
        break;
    }
    c.boundsValid = true;
    return c.bounds;
}

TPaintObject::DrawCache& TPaintObject::cacheFor(double sx, double sy) const {
    // Scales are compared exactly; any change discards the whole cache, the scaled picture
    // included.
    if (!m_cache || m_cache->sx != sx || m_cache->sy != sy) {
        m_cache = std::make_unique<DrawCache>();
        m_cache->sx = sx;
        m_cache->sy = sy;
    }
    return *m_cache;
}

void TPaintObject::prepareStroke(DrawCache& c) const {
    // With no owner, smoothing and pencil width are treated as on.
    const bool smoothing = m_owner ? m_owner->ownerUseSmoothing() : true;
    const bool pencilWidth = m_owner ? m_owner->ownerEnablePencilWidth() : true;
    const int style = strokeStyleOf(m_d, smoothing, pencilWidth, c.sx);
    // A fresh cache starts at style -1, so the first call always builds the stroke; after that the
    // points are reused until the style changes or the cache is dropped.
    if (c.strokeStyle != style)
        buildStroke(m_d, c, style);
}

} // namespace whiteboard
