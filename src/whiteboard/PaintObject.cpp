/*
 * Keeps one board object's fields in a TPaintObjectData and changes them through setters, most of
 * which end in changed() or edited(). changed() drops the drawing cache and tells the owner to
 * invalidate; edited() also reports the edit to the owner in browse mode. Geometry (normalising,
 * moving, text measuring, stroke bounds) widens to 64 bits and saturates back to int. Handles,
 * HitTest and HandleAt serve the mouse. Streaming goes through ObjectStream, and ReadFrom commits
 * only a completely read copy.
 */
#include "whiteboard/PaintObject.h"

#include "whiteboard/ObjectPainter.h"
#include "whiteboard/ObjectStream.h"
#include "wire/Bytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>

#include <cmath>

namespace whiteboard {

namespace {

// Pencil, highlighter and "no tool" never have handles, and neither does the unassigned code 9. A
// text has handles only with word wrap on.
bool hasNoHandles(const TPaintObjectData& d) {
    switch (d.Kind) {
    case TPaintObjectKind::pkPencil:
    case TPaintObjectKind::pkHighlighter:
    case TPaintObjectKind::pkNone:
        return true;
    case TPaintObjectKind::pkText:
        return !d.WordWrap;
    default:
        return static_cast<int>(d.Kind) == 9;
    }
}

// A kHandleSize square whose top-left corner is (x, y), so handleAt(93, 93) gives {93, 93, 99,
// 99}; saturate keeps far-off edges inside int.
TRect handleAt(std::int64_t x, std::int64_t y) {
    return TRect{saturate(x), saturate(y), saturate(x + TPaintObject::kHandleSize),
                 saturate(y + TPaintObject::kHandleSize)};
}

// The line rule measures in steps of 10 units, halves to even.
std::int64_t roundedDistance(double x1, double y1, double x2, double y2) {
    // With the default rounding mode, nearbyint sends ties to even: a length of 25 gives 2.5 → 2 →
    // 20, while 35 gives 3.5 → 4 → 40.
    return static_cast<std::int64_t>(std::nearbyint(std::hypot(x2 - x1, y2 - y1) / 10.0)) * 10;
}

} // namespace

// Without an owner, BoardIndex stays 0 and the font keeps the TObjectFont defaults.
TPaintObject::TPaintObject(TPaintObjectOwner* owner, int objectId, int userId) : m_owner(owner) {
    m_d.ObjectId = objectId;
    m_d.UserId = userId;
    if (owner) {
        m_d.BoardIndex = owner->ownerIndex();
        m_d.Font = owner->ownerCanvasFont();
    }
}

// Only MeasureText uses these; scale 1 without an owner.
double TPaintObject::scaleX() const {
    return m_owner ? m_owner->ownerScaleX() : 1.0;
}

double TPaintObject::scaleY() const {
    return m_owner ? m_owner->ownerScaleY() : 1.0;
}

// The cache reset comes first, so a draw started from the owner's callback rebuilds from the new
// fields.
void TPaintObject::changed() {
    m_cache.reset();
    if (m_owner)
        m_owner->objectInvalidated(*this);
}

// Invalidates as changed() does, then reports the edit (with notify) only while the board browses.
void TPaintObject::edited(bool notify) {
    changed();
    if (m_owner && m_owner->ownerMode() == TMode::tmBrowse)
        m_owner->objectEdited(*this, notify);
}

void TPaintObject::SetKind(TPaintObjectKind kind) {
    m_d.Kind = kind;
    changed();
}

void TPaintObject::SetLeft(int v) {
    m_d.Left = v;
    changed();
}

void TPaintObject::SetTop(int v) {
    m_d.Top = v;
    changed();
}

void TPaintObject::SetRight(int v) {
    m_d.Right = v;
    changed();
}

void TPaintObject::SetBottom(int v) {
    m_d.Bottom = v;
    changed();
}

// Sets all four edges under a single changed() call, so the owner sees one invalidation rather
// than four.
void TPaintObject::SetRect(int left, int top, int right, int bottom) {
    m_d.Left = left;
    m_d.Top = top;
    m_d.Right = right;
    m_d.Bottom = bottom;
    changed();
}

void TPaintObject::SetPenWidth(int v) {
    m_d.PenWidth = v;
    edited(true);
}

void TPaintObject::SetPenColor(TColor v) {
    m_d.PenColor = v;
    edited(true);
}

void TPaintObject::SetFillColor(TColor v) {
    m_d.FillColor = v;
    edited(true);
}

// Uses changed(), not edited(), so the owner gets no objectEdited call even in browse mode.
void TPaintObject::InitStyle(int penWidth, TColor penColor, TColor fillColor) {
    m_d.PenWidth = penWidth;
    m_d.PenColor = penColor;
    m_d.FillColor = fillColor;
    changed();
}

// setSize also recomputes Height (12 points gives -16). Measuring runs before edited(), so the
// owner is told about the new rectangle.
void TPaintObject::SetFont(const QString& name, TColor color, int size, bool notify) {
    m_d.Font.Name = name;
    m_d.Font.Color = color;
    m_d.Font.setSize(size);
    MeasureText();
    edited(notify);
}

void TPaintObject::SetFontData(const TObjectFont& font) {
    m_d.Font = font;
    MeasureText();
    changed();
}

// A blank text is cleared without re-measuring, so the rectangle keeps its last size.
void TPaintObject::SetText(const QString& text) {
    if (text.trimmed().isEmpty()) {
        m_d.Text.clear();
    } else {
        m_d.Text = text;
        MeasureText();
    }
    changed();
}

void TPaintObject::SetWordWrap(bool v) {
    m_d.WordWrap = v;
    changed();
}

// Ids are not drawn, so neither of these setters calls changed().
void TPaintObject::SetUserId(int id) {
    m_d.UserId = id;
}

void TPaintObject::setIds(int userId, int objectId) {
    m_d.UserId = userId;
    m_d.ObjectId = objectId;
}

void TPaintObject::SetFramed(bool v) {
    m_d.Framed = v;
    changed();
}

// An empty list leaves the rectangle as it was. Points (5,9) and (2,14) give Left 2, Top 9, Right
// 5, Bottom 14.
void TPaintObject::SetPoints(std::vector<QPoint> points) {
    m_d.Points = std::move(points);
    if (!m_d.Points.empty()) {
        int l = m_d.Points.front().x(), r = l, t = m_d.Points.front().y(), b = t;
        for (const QPoint& p : m_d.Points) {
            l = std::min(l, p.x());
            r = std::max(r, p.x());
            t = std::min(t, p.y());
            b = std::max(b, p.y());
        }
        m_d.Left = l;
        m_d.Top = t;
        m_d.Right = r;
        m_d.Bottom = b;
    }
    changed();
}

void TPaintObject::SetPicture(TPicture picture, int imageFormat) {
    m_d.Image = std::move(picture);
    m_d.ImageFormat = imageFormat;
    changed();
}

// The picture is cleared and announced before any check, so a failed load leaves no picture
// behind. ImageFormat is taken from the file name before decoding and stays set even when decoding
// fails.
bool TPaintObject::LoadImage(const QString& fileName, bool naturalSize) {
    m_d.Image = {};
    changed();
    if (!QFile::exists(fileName))
        return false;
    m_d.ImageFormat = imageFormatOfFile(fileName);
    auto picture = loadPictureFile(fileName);
    if (!picture)
        return false;
    m_d.Image = std::move(*picture);
    if (naturalSize) {
        m_d.Right = saturate(std::int64_t{m_d.Left} + m_d.Image.image.width());
        m_d.Bottom = saturate(std::int64_t{m_d.Top} + m_d.Image.image.height());
    }
    changed();
    return true;
}

QString TPaintObject::loadImageError(const QString& fileName) {
    return QCoreApplication::translate("Messages", "Error loading the file %1.").arg(fileName);
}

// Lines and strokes keep their edge order. For the rest, Left 50 and Right 10 are swapped to 10
// and 50, and a zero width such as Left = Right = 30 grows to Right 50.
void TPaintObject::Normalise() {
    if (m_d.Kind == TPaintObjectKind::pkLine || isFreehand(m_d.Kind))
        return;
    if (m_d.Right < m_d.Left)
        std::swap(m_d.Left, m_d.Right);
    if (m_d.Bottom < m_d.Top)
        std::swap(m_d.Top, m_d.Bottom);
    if (m_d.Left >= m_d.Right)
        m_d.Right = saturate(std::int64_t{m_d.Left} + kMinExtent);
    if (m_d.Top >= m_d.Bottom)
        m_d.Bottom = saturate(std::int64_t{m_d.Top} + kMinExtent);
    changed();
}

// Each edge and point saturates on its own, so a move past the int range can shrink the object.
void TPaintObject::MoveBy(int dx, int dy) {
    m_d.Left = saturate(std::int64_t{m_d.Left} + dx);
    m_d.Right = saturate(std::int64_t{m_d.Right} + dx);
    m_d.Top = saturate(std::int64_t{m_d.Top} + dy);
    m_d.Bottom = saturate(std::int64_t{m_d.Bottom} + dy);
    if (isFreehand(m_d.Kind)) {
        for (QPoint& p : m_d.Points)
            p = QPoint(saturate(std::int64_t{p.x()} + dx), saturate(std::int64_t{p.y()} + dy));
    }
    changed();
}

// Word wrap is measured against the current width scaled by the owner. The measured size is added
// to Left and Top without unscaling, and the font is built at the object's own point size.
void TPaintObject::MeasureText() {
    if (m_d.Kind != TPaintObjectKind::pkText || m_d.Text.isEmpty())
        return;
    const int width = roundEven(std::abs(double(m_d.Right) - m_d.Left) * scaleX());
    const int height = roundEven(std::abs(double(m_d.Bottom) - m_d.Top) * scaleY());
    const int flags = Qt::TextExpandTabs | (m_d.WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    const QRect r =
        QFontMetrics(m_d.Font.toQFont(m_d.Font.Size)).boundingRect(QRect(0, 0, width, height), flags, m_d.Text);
    m_d.Right = saturate(std::int64_t{m_d.Left} + r.width());
    m_d.Bottom = saturate(std::int64_t{m_d.Top} + r.height());
    changed();
}

// Indices run clockwise from top-left: 0 top-left, 1 top-middle, 2 top-right, 3 right-middle, 4
// bottom-right, 5 bottom-middle, 6 bottom-left, 7 left-middle. Each handle sits one unit outside
// its edge; for Left 100 it spans 93 to 99. The centre minus 3 centres a 6-unit handle.
std::array<TRect, 8> TPaintObject::Handles() const {
    std::array<TRect, 8> h{};
    if (hasNoHandles(m_d))
        return h;
    const std::int64_t l = m_d.Left, t = m_d.Top, r = m_d.Right, b = m_d.Bottom;
    const std::int64_t cx = l + (r - l) / 2 - 3;
    const std::int64_t cy = t + (b - t) / 2 - 3;
    h[0] = handleAt(l - 7, t - 7);
    h[4] = handleAt(r + 1, b + 1);
    // A line keeps only its two end handles, 0 and 4.
    if (m_d.Kind == TPaintObjectKind::pkLine)
        return h;
    h[1] = handleAt(cx, t - 7);
    h[2] = handleAt(r + 1, t - 7);
    h[3] = handleAt(r + 1, cy);
    h[5] = handleAt(cx, b + 1);
    h[6] = handleAt(l - 7, b + 1);
    h[7] = handleAt(l - 7, cy);
    return h;
}

bool TPaintObject::HitTest(int x, int y) const {
    if (m_d.Kind == TPaintObjectKind::pkLine) {
        const double ax = double(m_d.Left) - 4, ay = double(m_d.Top) - 4;
        const double bx = double(m_d.Right) + 4, by = double(m_d.Bottom) + 4;
        // P hits when the rounded lengths A→P and P→B add up to A→B; the ends are pushed 4 units
        // out. With A=(0,0), B=(100,0) and P=(50,3): 50 = 100 - 50, a hit.
        return roundedDistance(x, y, bx, by) == roundedDistance(ax, ay, bx, by) - roundedDistance(ax, ay, x, y);
    }
    // Any other kind tests its bounding box in either edge order, widened by kHitMargin on every
    // side, with right and bottom exclusive.
    const std::int64_t l = std::min(m_d.Left, m_d.Right) - std::int64_t{kHitMargin};
    const std::int64_t r = std::max(m_d.Left, m_d.Right) + std::int64_t{kHitMargin};
    const std::int64_t t = std::min(m_d.Top, m_d.Bottom) - std::int64_t{kHitMargin};
    const std::int64_t b = std::max(m_d.Top, m_d.Bottom) + std::int64_t{kHitMargin};
    return x >= l && x < r && y >= t && y < b;
}

int TPaintObject::HandleAt(int x, int y) const {
    const auto handles = Handles();
    for (int i = 0; i < 8; ++i) {
        // Absent handles are all-zero and are skipped; the lowest index wins where handles
        // overlap.
        if (!handles[i].isZero() && handles[i].contains(x, y))
            return i;
    }
    return -1;
}

bool TPaintObject::IsLink() const {
    // The match is case-insensitive and ignores surrounding blanks.
    const QString t = m_d.Text.trimmed().toLower();
    for (const char* prefix : {"http:", "https:", "www.", "ftp:", "mailto:"}) {
        if (t.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

void TPaintObject::WriteTo(wire::ByteWriter& w, bool includeImage, int imageFormat) const {
    ObjectStream::write(w, m_d, includeImage, imageFormat);
}

wire::Bytes TPaintObject::toStream(bool includeImage, int imageFormat) const {
    // Reserves 256 bytes plus 8 per point, that is, two i32 values for each point.
    wire::ByteWriter w(256 + m_d.Points.size() * 8);
    WriteTo(w, includeImage, imageFormat);
    return w.take();
}

void TPaintObject::SetData(const TPaintObjectData& data) {
    // The board index belongs to the owner, not to the saved data, so it survives the copy.
    const int board = m_d.BoardIndex;
    m_d = data;
    m_d.BoardIndex = board;
    changed();
}

// BoardIndex is deliberately left out of the comparison.
bool sameObject(const TPaintObjectData& a, const TPaintObjectData& b) {
    return a.ObjectId == b.ObjectId && a.UserId == b.UserId && a.Kind == b.Kind && a.Left == b.Left && a.Top == b.Top &&
           a.Right == b.Right && a.Bottom == b.Bottom && a.Reserved1 == b.Reserved1 && a.PenWidth == b.PenWidth &&
           a.Text == b.Text && a.Font == b.Font && a.CornerRadius == b.CornerRadius && a.Framed == b.Framed &&
           a.PenColor == b.PenColor && a.Points == b.Points && a.WordWrap == b.WordWrap && a.FillColor == b.FillColor &&
           a.Image.image.cacheKey() == b.Image.image.cacheKey() && a.Image.transparent == b.Image.transparent &&
           a.Reserved2 == b.Reserved2 && a.ImageFormat == b.ImageFormat;
}

void TPaintObject::ReadFrom(wire::ByteReader& r, bool redraw) {
    // The copy starts from the current data, which is why points and a picture carry over when the
    // stream has none.
    TPaintObjectData next = m_d;
    ObjectStream::read(r, next);
    m_d = std::move(next);
    changed();
    if (redraw && m_owner)
        m_owner->drawObjectNow(*this);
}

} // namespace whiteboard
