// TActivePaintBox input: mouse, keyboard, rubber bands, live strokes, the text editor and paste.

#include "whiteboard/ui/ActivePaintBox.h"

#include "whiteboard/ObjectPainter.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

namespace whiteboard::ui {

namespace {

using Kind = TPaintObjectKind;

constexpr int kDragMargin = 4;
constexpr int kBandCorner = 15;
constexpr int kGridCell = 25;
constexpr int kHighlighterAlpha = 100;
constexpr int kArrowStep = 10;

bool isShapeTool(Kind k) {
    return k != Kind::pkLine && k != Kind::pkText && !isFreehand(k);
}

Qt::CursorShape handleCursor(int handle) {
    switch (handle) {
    case 0:
    case 4:
        return Qt::SizeFDiagCursor;
    case 1:
    case 5:
        return Qt::SizeVerCursor;
    case 2:
    case 6:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

QRect segmentRect(QPoint a, QPoint b, int grow) {
    return QRect(a, b).normalized().adjusted(-grow, -grow, grow + 1, grow + 1);
}

QMouseEvent* syntheticClick(QEvent::Type type, QWidget* target, QPoint pos) {
    const QPointF local(pos);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    return new QMouseEvent(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
}

} // namespace

// Mouse -----------------------------------------------------------------------------------------------------------

TMouseMode TActivePaintBox::handleTest(QPoint screen) {
    const QPoint b = toBoard(screen);
    TPaintObject* hit = ObjectAt(b.x(), b.y());
    if (!hit) {
        setCursor(Qt::ArrowCursor);
        return TMouseMode::mmNone;
    }
    const int h = hit->HandleAt(b.x(), b.y());
    if (h < 0) {
        setCursor(Qt::SizeAllCursor);
        return TMouseMode::mmPosit;
    }
    setCursor(handleCursor(h));
    m_grabbedHandle = h;
    return TMouseMode::mmSize;
}

void TActivePaintBox::mousePressEvent(QMouseEvent* event) {
    if (Readonly)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    m_pressed = true;
    m_down = m_currentPoint = pos;
    switch (m_mode) {
    case TMode::tmPointer:
        ShowPointer(pos.x() - kPointerHotspot, pos.y() - kPointerHotspot, PointerIndex);
        emit OnPointer(this, PointerIndex, boardX(pos.x()), boardY(pos.y()), true);
        break;
    case TMode::tmMultipleEraser:
        if (left) {
            if (TPaintObject* hit = ObjectAt(boardX(pos.x()), boardY(pos.y())))
                deleteWithNotify(hit);
        }
        break;
    case TMode::tmPaint:
        if (left && isFreehand(m_tool)) {
            m_live.assign(1, pos);
            update(segmentRect(pos, pos, bandPenWidth()));
        }
        break;
    case TMode::tmBrowse: {
        if (!m_markupVisible)
            break;
        TPaintObject* hit = ObjectAt(boardX(pos.x()), boardY(pos.y()));
        SetSelectedObject(hit);
        if (event->button() == Qt::RightButton && hit && ItemPopupMenu) {
            const auto actions = ItemPopupMenu->actions();
            if (!actions.isEmpty())
                actions.front()->setText(
                    QStringLiteral("ObjectId: %1, UID: %2").arg(hit->ObjectId()).arg(hit->UserId()));
            ItemPopupMenu->popup(event->globalPosition().toPoint());
            break;
        }
        m_drag = handleTest(pos);
        if (!m_selected && left)
            Redraw();
        break;
    }
    }
}

void TActivePaintBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit OnMouseMove(event->modifiers(), pos.x(), pos.y());
    if (Readonly)
        return;
    const bool held = event->buttons() & Qt::LeftButton;
    switch (m_mode) {
    case TMode::tmPaint:
        if (!held || !m_pressed)
            break;
        if (isFreehand(m_tool)) {
            if (m_live.empty())
                break;
            update(segmentRect(m_live.back(), pos, bandPenWidth() / 2 + 2));
            m_live.push_back(pos);
        } else {
            const QRect old = m_bandShown ? bandRect() : QRect();
            m_currentPoint = pos;
            m_bandModifiers = event->modifiers();
            m_bandShown = m_tool != Kind::pkText;
            update(old.united(bandRect()));
        }
        break;
    case TMode::tmPointer:
        if (held) {
            ShowPointer(pos.x() - kPointerHotspot, pos.y() - kPointerHotspot, PointerIndex);
            emit OnPointer(this, PointerIndex, boardX(pos.x()), boardY(pos.y()), true);
        }
        break;
    case TMode::tmMultipleEraser:
        if (held) {
            if (TPaintObject* hit = ObjectAt(boardX(pos.x()), boardY(pos.y())))
                deleteWithNotify(hit);
        }
        break;
    case TMode::tmBrowse:
        if (!m_markupVisible)
            break;
        // During a drag only the dotted rectangle follows the mouse; the board is redrawn once, at mouse-up.
        if (held && m_drag != TMouseMode::mmNone && m_selected) {
            const QRect old = m_dragShown;
            applyDrag(pos, event->modifiers());
            m_down = pos;
            m_dragShown = dragRect();
            update(old.united(m_dragShown).adjusted(-1, -1, 1, 1));
        } else {
            handleTest(pos);
        }
        break;
    }
}

void TActivePaintBox::applyDrag(QPoint screen, Qt::KeyboardModifiers mods) {
    if (m_drag == TMouseMode::mmSize) {
        resizeSelected(toBoard(screen), mods);
        return;
    }
    int dx = boardX(screen.x()) - boardX(m_down.x());
    int dy = boardY(screen.y()) - boardY(m_down.y());
    if (!isFreehand(m_selected->Kind())) {
        if (mods & Qt::ShiftModifier)
            dy = 0;
        else if (mods & Qt::ControlModifier)
            dx = 0;
    }
    m_selected->MoveBy(dx, dy);
}

void TActivePaintBox::resizeSelected(QPoint b, Qt::KeyboardModifiers mods) {
    TPaintObject* o = m_selected;
    int l = o->Left(), t = o->Top(), r = o->Right(), bottom = o->Bottom();
    const int h = m_grabbedHandle;
    if (h == 0 || h == 6 || h == 7)
        l = b.x();
    if (h == 2 || h == 3 || h == 4)
        r = b.x();
    if (h == 0 || h == 1 || h == 2)
        t = b.y();
    if (h == 4 || h == 5 || h == 6)
        bottom = b.y();
    const bool shift = mods & Qt::ShiftModifier;
    const auto height = std::int64_t{bottom} - t;
    if (o->Kind() == Kind::pkLine) {
        // A line has handles 0 (start) and 4 (end): Shift makes it horizontal, Ctrl vertical.
        if (shift && h == 0)
            t = bottom;
        else if (shift)
            bottom = t;
        if ((mods & Qt::ControlModifier) && h == 0)
            l = r;
        else if (mods & Qt::ControlModifier)
            r = l;
    } else if (shift && (h == 0 || h == 6)) {
        l = saturate(r - height);
    } else if (shift && (h == 2 || h == 4)) {
        r = saturate(l + height);
    }
    o->SetRect(l, t, r, bottom);
    o->Normalise();
}

QRect TActivePaintBox::dragRect() const {
    if (!m_selected)
        return QRect();
    const TPaintObject& o = *m_selected;
    const int l = toScreen(std::min(o.Left(), o.Right()) - kDragMargin, 0, m_sx);
    const int t = toScreen(std::min(o.Top(), o.Bottom()) - kDragMargin, 0, m_sy);
    const int r = toScreen(std::max(o.Left(), o.Right()) + kDragMargin, 0, m_sx);
    const int b = toScreen(std::max(o.Top(), o.Bottom()) + kDragMargin, 0, m_sy);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

void TActivePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (Readonly)
        return;
    const QPoint pos = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    const TMouseMode drag = m_drag;
    m_drag = TMouseMode::mmNone;
    if (!m_dragShown.isNull()) {
        update(m_dragShown.adjusted(-1, -1, 1, 1));
        m_dragShown = QRect();
    }
    if (m_bandShown) {
        update(bandRect());
        m_bandShown = false;
    }
    if (m_mode == TMode::tmPaint && left && m_pressed) {
        finishObject(pos, event->modifiers(), drag);
    } else if (m_mode == TMode::tmPointer && left) {
        ShowPointer(pos.x() - kPointerHotspot, pos.y() - kPointerHotspot, PointerIndex);
        emit OnPointer(this, PointerIndex, boardX(pos.x()), boardY(pos.y()), true);
    } else if (m_mode == TMode::tmBrowse && left && drag != TMouseMode::mmNone && m_selected) {
        // A plain click on an object counts as a change too.
        Redraw();
        emit OnPaintObject(m_index, m_selected, TMode::tmBrowse, drag);
    }
    if (!m_live.empty()) {
        update();
        m_live.clear();
    }
    m_pressed = false;
}

void TActivePaintBox::finishObject(QPoint pos, Qt::KeyboardModifiers mods, TMouseMode drag) {
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    const Kind kind = m_tool;
    // Without a tool, or a stroke without points, there is nothing to make.
    if (kind == Kind::pkNone || (isFreehand(kind) && m_live.empty()))
        return;
    // The object joins the list only once it is complete: a picture dialog runs a nested event loop in which
    // received messages may clear the board.
    auto o = newObject(DefaultPenWidth);
    o->InitStyle(DefaultPenWidth, DefaultPenColor, DefaultBackColor);
    o->SetKind(kind);
    o->SetFontData(DefaultFont);
    const int x1 = m_down.x(), y1 = m_down.y();
    int endX = pos.x(), endY = pos.y();
    if (kind == Kind::pkLine) {
        endX = ctrl ? x1 : pos.x();
        endY = shift ? y1 : pos.y();
    } else if (shift && isShapeTool(kind)) {
        endX = saturate(std::int64_t{x1} + pos.y() - y1);
    }
    o->SetRect(boardX(x1), boardY(y1), boardX(endX), boardY(endY));
    if (isFreehand(kind)) {
        std::vector<QPoint> points;
        points.reserve(m_live.size());
        for (const QPoint& p : m_live)
            points.push_back(toBoard(p));
        o->SetPoints(std::move(points));
        if (kind == Kind::pkPencil && !m_enablePencilWidth)
            o->InitStyle(1, o->PenColor(), o->FillColor());
    }
    if (kind == Kind::pkHighlighter)
        o->InitStyle(DefaultHighliteSize, DefaultHighliteColor, o->FillColor());
    o->Normalise();
    if (o->PenWidth() == 0)
        o->InitStyle(1, o->PenColor(), o->FillColor());
    if (kind == Kind::pkImage) {
        o->InitStyle(0, o->PenColor(), o->FillColor());
        const QString file = m_chooseImageFile ? m_chooseImageFile() : QString();
        const bool loaded = !file.isEmpty() && o->LoadImage(file, ctrl);
        if (!file.isEmpty() && !loaded)
            emit ErrorMessage(TPaintObject::loadImageError(file));
        SetMode(TMode::tmBrowse);
        if (!loaded)
            return;
    }
    TPaintObject* added = append(std::move(o));
    SetSelectedObject(nullptr);
    if (kind == Kind::pkText) {
        added->SetWordWrap(false);
        SetSelectedObject(added);
        added->SetText(QString());
        const QFontMetrics fm(DefaultFont.toQFont(DefaultFont.Size));
        const QPoint b = toBoard(pos);
        added->SetRect(b.x(), b.y(), saturate(std::int64_t{b.x()} + fm.horizontalAdvance(QStringLiteral("Text"))),
                       saturate(std::int64_t{b.y()} + fm.height()));
        openTextEditor(added);
        return;
    }
    emit OnPaintObject(m_index, added, TMode::tmPaint, drag);
    if (ReturnToBrowse && m_mode == TMode::tmPaint)
        SetMode(TMode::tmBrowse);
    Redraw();
}

// Rubber bands and live strokes -----------------------------------------------------------------------------------

int TActivePaintBox::bandPenWidth() const {
    return roundEven((m_tool == Kind::pkHighlighter ? DefaultHighliteSize : DefaultPenWidth) * m_sx);
}

TRect TActivePaintBox::bandCorners() const {
    const int x1 = m_down.x(), y1 = m_down.y();
    int x2 = m_currentPoint.x(), y2 = m_currentPoint.y();
    const bool shift = m_bandModifiers & Qt::ShiftModifier;
    if (m_tool == Kind::pkLine) {
        if (shift)
            y2 = y1;
        if (m_bandModifiers & Qt::ControlModifier)
            x2 = x1;
    } else if (shift) {
        x2 = saturate(std::int64_t{x1} + y2 - y1);
    }
    return TRect{x1, y1, x2, y2};
}

QRect TActivePaintBox::bandRect() const {
    const TRect c = bandCorners();
    const int grow = std::max(bandPenWidth(), 1) + 2;
    return segmentRect(QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom), grow);
}

void TActivePaintBox::paintBand(QPainter& p) const {
    const TRect c = bandCorners();
    const QColor pen = toQColor(DefaultPenColor);
    const int width = bandPenWidth();
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    switch (m_tool) {
    case Kind::pkLine:
        paint::line(p, QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom), pen, width);
        break;
    case Kind::pkImage:
        paint::rectangle(p, c, Qt::black, 1, std::nullopt);
        break;
    case Kind::pkEllipse:
    case Kind::pkFilledEllipse:
        paint::ellipse(p, c, pen, width, std::nullopt);
        break;
    case Kind::pkRoundRect:
        paint::roundRect(p, c, kBandCorner, pen, width, std::nullopt);
        break;
    case Kind::pkCoordSystem:
        paint::coordGrid(p, c, roundEven(kGridCell * m_sx));
        break;
    case Kind::pkText:
        break;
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
        if (line.size() == 1)
            path.lineTo(line.front());
        QPainterPathStroker stroker;
        stroker.setWidth(DefaultHighliteSize * m_sx);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        QColor fill = toQColor(DefaultHighliteColor);
        fill.setAlpha(kHighlighterAlpha);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.fillPath(stroker.createStroke(path), fill);
        p.setRenderHint(QPainter::Antialiasing, false);
        return;
    }
    const int width = bandPenWidth();
    p.setPen(QPen(toQColor(DefaultPenColor), width > 1 ? width : 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (m_live.size() == 1)
        p.drawPoint(m_live.front());
    else
        p.drawPolyline(m_live.data(), static_cast<int>(m_live.size()));
}

// Keyboard --------------------------------------------------------------------------------------------------------

void TActivePaintBox::keyPressEvent(QKeyEvent* event) {
    if (Readonly) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (m_mode == TMode::tmPaint && event->key() == Qt::Key_Escape) {
        SetMode(TMode::tmBrowse);
        return;
    }
    if (m_mode != TMode::tmBrowse) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        DeleteSelected(true);
        return;
    case Qt::Key_Escape:
        SetSelectedObject(nullptr);
        Redraw();
        return;
    case Qt::Key_V:
        if (ctrl) {
            Paste(0, 0);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!m_selected)
            return;
        const int step = ctrl ? 1 : kArrowStep;
        const int dx = event->key() == Qt::Key_Left ? -boardX(step) : event->key() == Qt::Key_Right ? boardX(step) : 0;
        const int dy = event->key() == Qt::Key_Up ? -boardY(step) : event->key() == Qt::Key_Down ? boardY(step) : 0;
        m_selected->MoveBy(dx, dy);
        emit OnPaintObject(m_index, m_selected, TMode::tmBrowse, TMouseMode::mmPosit);
        Redraw();
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Paste -----------------------------------------------------------------------------------------------------------

void TActivePaintBox::Paste(int x, int y) {
    if (Readonly || m_mode == TMode::tmPaint)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // A blank text would be stored empty and announced as an invisible object.
    if (text.trimmed().isEmpty())
        return;
    auto o = newObject(DefaultPenWidth);
    o->SetKind(Kind::pkText);
    o->SetWordWrap(true);
    o->SetFontData(DefaultFont);
    const QPoint b = toBoard(QPoint(x, y));
    o->SetRect(b.x(), b.y(), saturate(std::int64_t{b.x()} + boardX(roundEven(width() * 0.6))), b.y());
    TPaintObject* added = append(std::move(o));
    SetSelectedObject(added);
    added->SetText(text);
    Redraw();
    emit OnPaintObject(m_index, added, TMode::tmPaint, TMouseMode::mmNone);
}

// Text entry ------------------------------------------------------------------------------------------------------

void TActivePaintBox::openTextEditor(TPaintObject* object) {
    m_editing = object;
    m_editor->setFont(DefaultFont.toQFont(roundEven(DefaultFont.Size * m_sx)));
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, toQColor(m_backColor));
    palette.setColor(QPalette::Text, toQColor(DefaultFont.Color));
    m_editor->setPalette(palette);
    m_editor->move(toScreen(object->Left(), 0, m_sx), toScreen(object->Top(), 0, m_sy));
    m_editor->clear();
    resizeTextEditor();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TActivePaintBox::resizeTextEditor() {
    const QFontMetrics fm(m_editor->font());
    const int size = roundEven(DefaultFont.Size * m_sx);
    const QString text = m_editor->text();
    if (text.isEmpty())
        m_editor->resize(size + 5, size + 7);
    else
        m_editor->resize(size + fm.horizontalAdvance(text) + 5, fm.height() + 2);
}

void TActivePaintBox::closeTextEditor(bool commit, bool startNextLine) {
    TPaintObject* o = m_editing;
    if (!o)
        return;
    m_editing = nullptr;
    const QString text = m_editor->text();
    const QPoint editorPos = m_editor->pos();
    const int h = QFontMetrics(m_editor->font()).boundingRect(QStringLiteral("Text")).height();
    m_editor->hide();
    // A text is announced only when committed, and never when blank.
    if (commit && !text.trimmed().isEmpty()) {
        o->SetText(text);
        emit OnPaintObject(m_index, o, TMode::tmPaint, TMouseMode::mmNone);
    } else {
        removeObject(o);
    }
    if (ReturnToBrowse && m_mode == TMode::tmPaint)
        SetMode(TMode::tmBrowse);
    Redraw();
    if (startNextLine) {
        // A click one line lower: with the text tool still active it starts the next line as a new text.
        const QPoint next(editorPos.x(), editorPos.y() + h + roundEven(0.3 * h));
        QCoreApplication::postEvent(this, syntheticClick(QEvent::MouseButtonPress, this, next));
        QCoreApplication::postEvent(this, syntheticClick(QEvent::MouseButtonRelease, this, next));
    }
}

bool TActivePaintBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_editor || !m_editing)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            closeTextEditor(true, true);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeTextEditor(false, false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The editor's own context menu takes the focus for a moment; that is not leaving the text.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            closeTextEditor(true, false);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace whiteboard::ui
