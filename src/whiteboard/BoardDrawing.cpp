// TBoardModel's local drawing: objects made from the tools' gestures, pasted texts and inserted pictures, the
// same whether the paint box's mouse or a caller without windows makes them.

#include "whiteboard/BoardDrawing.h"

#include "whiteboard/BoardModel.h"

#include <QFontMetrics>

namespace whiteboard {

namespace {

using Kind = TPaintObjectKind;

bool isShapeTool(Kind k) {
    return k != Kind::pkLine && k != Kind::pkText && !isFreehand(k);
}

} // namespace

QPoint constrainedEnd(TPaintObjectKind kind, QPoint down, QPoint end, bool shift, bool ctrl) {
    if (kind == Kind::pkLine)
        return QPoint(ctrl ? down.x() : end.x(), shift ? down.y() : end.y());
    if (shift && isShapeTool(kind))
        return QPoint(saturate(std::int64_t{down.x()} + end.y() - down.y()), end.y());
    return end;
}

std::unique_ptr<TPaintObject> TBoardModel::NewObject(int penWidth, TColor penColor) {
    m_counter = saturate(std::int64_t{m_counter} + 1);
    auto o = std::make_unique<TPaintObject>(this, m_counter, m_localUserId);
    // Defaults are stored silently: an object that is not yet on the board must not be announced as changed.
    o->InitStyle(penWidth, penColor, m_backColor);
    return o;
}

std::unique_ptr<TPaintObject> TBoardModel::MakeObject(const TDrawGesture& g, const TDrawDefaults& d) {
    const Kind kind = g.kind;
    // Without a tool, or a stroke without points, there is nothing to make.
    if (kind == Kind::pkNone || (isFreehand(kind) && g.points.empty()))
        return nullptr;
    const auto toBoard = [&g](QPoint p) { return QPoint(roundEven(p.x() / g.sx), roundEven(p.y() / g.sy)); };
    auto o = NewObject(d.DefaultPenWidth, d.DefaultPenColor);
    o->InitStyle(d.DefaultPenWidth, d.DefaultPenColor, d.DefaultBackColor);
    o->SetKind(kind);
    o->SetFontData(d.DefaultFont);
    const QPoint start = toBoard(g.down);
    const QPoint end = toBoard(constrainedEnd(kind, g.down, g.up, g.shift, g.ctrl));
    o->SetRect(start.x(), start.y(), end.x(), end.y());
    if (isFreehand(kind)) {
        std::vector<QPoint> points;
        points.reserve(g.points.size());
        for (const QPoint& p : g.points)
            points.push_back(toBoard(p));
        o->SetPoints(std::move(points));
        if (kind == Kind::pkPencil && !m_enablePencilWidth)
            o->InitStyle(1, o->PenColor(), o->FillColor());
    }
    if (kind == Kind::pkHighlighter)
        o->InitStyle(d.DefaultHighliteSize, d.DefaultHighliteColor, o->FillColor());
    o->Normalise();
    if (o->PenWidth() == 0)
        o->InitStyle(1, o->PenColor(), o->FillColor());
    if (kind == Kind::pkImage) {
        o->InitStyle(0, o->PenColor(), o->FillColor());
        if (!o->LoadImage(g.pictureFile, g.ctrl)) {
            if (!g.pictureFile.isEmpty())
                emit ErrorMessage(TPaintObject::loadImageError(g.pictureFile));
            return nullptr;
        }
    }
    if (kind == Kind::pkText) {
        o->SetWordWrap(false);
        o->SetText(QString());
        const QFontMetrics fm(d.DefaultFont.toQFont(d.DefaultFont.Size));
        const QPoint at = toBoard(g.up);
        o->SetRect(at.x(), at.y(), saturate(std::int64_t{at.x()} + fm.horizontalAdvance(QStringLiteral("Text"))),
                   saturate(std::int64_t{at.y()} + fm.height()));
    }
    return o;
}

TPaintObject* TBoardModel::AddObject(std::unique_ptr<TPaintObject> object) {
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

void TBoardModel::Announce(TPaintObject* object, TMode mode, TMouseMode updateType) {
    emit OnPaintObject(m_index, object, mode, updateType);
}

TPaintObject* TBoardModel::Draw(const TDrawGesture& gesture, const TDrawDefaults& defaults, TMouseMode updateType) {
    auto o = MakeObject(gesture, defaults);
    if (!o)
        return nullptr;
    if (gesture.kind == Kind::pkText) {
        // A text is announced only with its text, and never when blank.
        if (gesture.text.trimmed().isEmpty())
            return nullptr;
        o->SetText(gesture.text);
    }
    TPaintObject* added = AddObject(std::move(o));
    Announce(added, TMode::tmPaint, updateType);
    emit changed();
    return added;
}

TPaintObject* TBoardModel::PasteText(const QString& text, QPoint at, int width, const TDrawDefaults& defaults) {
    // A blank text would be stored empty and announced as an invisible object.
    if (text.trimmed().isEmpty())
        return nullptr;
    auto o = NewObject(defaults.DefaultPenWidth, defaults.DefaultPenColor);
    o->SetKind(Kind::pkText);
    o->SetWordWrap(true);
    o->SetFontData(defaults.DefaultFont);
    o->SetRect(at.x(), at.y(), saturate(std::int64_t{at.x()} + width), at.y());
    TPaintObject* added = AddObject(std::move(o));
    // Measured once on the board, at the scale its editor shows it.
    added->SetText(text);
    emit changed();
    Announce(added, TMode::tmPaint, TMouseMode::mmNone);
    return added;
}

TPaintObject* TBoardModel::InsertImage(const QString& fileName, TRect rect, bool naturalSize,
                                       const TDrawDefaults& defaults) {
    auto o = NewObject(0, defaults.DefaultPenColor);
    o->SetKind(Kind::pkImage);
    o->SetWordWrap(false);
    o->SetFontData(defaults.DefaultFont);
    o->SetRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (!o->LoadImage(fileName, naturalSize)) {
        emit ErrorMessage(TPaintObject::loadImageError(fileName));
        emit changed();
        return nullptr;
    }
    TPaintObject* added = AddObject(std::move(o));
    Announce(added, TMode::tmPaint, TMouseMode::mmNone);
    emit changed();
    return added;
}

} // namespace whiteboard
