// TActivePaintBox input: the mouse and the keyboard. What a drawing tool makes is decided by the board (TBoardModel
// MakeObject and Draw); this file turns the mouse into the gesture it is made from, and drags and keys into
// changes of the selected object.

#include "whiteboard/ui/ActivePaintBox.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace whiteboard::ui {

namespace {

using Kind = TPaintObjectKind;

// Screen pixels per arrow-key press without Ctrl; moveSelectedByKey turns it into board units with
// boardX and boardY before moving.
constexpr int kArrowStep = 10;

// Handles are numbered clockwise from the top-left corner, as resizeSelected reads them: 0 and 4
// are the top-left and bottom-right corners, 1 and 5 the top and bottom edges, 2 and 6 the
// top-right and bottom-left corners, and 3, 7 and any other number fall to the horizontal cursor.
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

} // namespace

// Mouse -----------------------------------------------------------------------------------------------------------

TMouseMode TActivePaintBox::handleTest(QPoint screen) {
    // Decides what a press or hover at this point would drag and shows the matching cursor;
    // mousePressEvent stores the result in m_drag, while mouseMoveEvent calls it only for the
    // cursor when no drag is running.
    TPaintObject* hit = objectAt(screen);
    if (!hit) {
        setCursor(Qt::ArrowCursor);
        return TMouseMode::mmNone;
    }
    // HandleAt works in board coordinates, so the screen point is converted first; a negative
    // result means the point is on the object but on none of its handles, which starts a move.
    const QPoint b = toBoard(screen);
    const int h = hit->HandleAt(b.x(), b.y());
    if (h < 0) {
        setCursor(Qt::SizeAllCursor);
        return TMouseMode::mmPosit;
    }
    setCursor(handleCursor(h));
    // Only the resize case records the handle; resizeSelected reads m_grabbedHandle on every move
    // of the drag, so it must be set here, before the drag starts.
    m_grabbedHandle = h;
    return TMouseMode::mmSize;
}

void TActivePaintBox::mousePressEvent(QMouseEvent* event) {
    if (Readonly)
        return;
    // Taking the focus on a press lets Delete, Escape, Ctrl+V and the arrow keys reach
    // keyPressEvent afterwards.
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    // m_pressed makes move and release in paint mode act only on a gesture that began with a press
    // in this box; m_down is where rubber bands and drags start, and m_currentPoint equal to it
    // gives a band of zero size.
    m_pressed = true;
    m_down = m_currentPoint = pos;
    switch (m_mode) {
    case TMode::tmPointer:
        // ShowPointer takes the image's top-left corner, so the hotspot is subtracted, while
        // OnPointer carries the point itself in board coordinates.
        ShowPointer(pos.x() - kPointerHotspot, pos.y() - kPointerHotspot, PointerIndex);
        emit OnPointer(this, PointerIndex, boardX(pos.x()), boardY(pos.y()), true);
        break;
    case TMode::tmMultipleEraser:
        // Only the left button erases; the object under the point is removed at once, and
        // mouseMoveEvent keeps removing objects while the button is held.
        if (TPaintObject* hit = left ? objectAt(pos) : nullptr)
            m_board->RemoveObject(hit, true);
        break;
    case TMode::tmPaint:
        // A freehand stroke starts as a single point, repainted with the full pen width so the dot
        // shows before the mouse moves; the other tools show nothing until the first move.
        if (left && isFreehand(m_tool)) {
            m_live.assign(1, pos);
            update(segmentRect(pos, pos, bandPenWidth()));
        }
        break;
    case TMode::tmBrowse: {
        // With markup hidden a browse click neither selects nor drags anything.
        if (!m_board->MarkupVisible())
            break;
        TPaintObject* hit = objectAt(pos);
        // The selection is set first, possibly to null, so the popup menu's actions apply to the
        // object just clicked.
        SetSelectedObject(hit);
        // A right click on an object opens the menu and starts no drag; the first menu entry is
        // relabelled with the object's ids.
        if (event->button() == Qt::RightButton && hit && ItemPopupMenu) {
            const auto actions = ItemPopupMenu->actions();
            if (!actions.isEmpty())
                actions.front()->setText(tr("ObjectId: %1, UID: %2").arg(hit->ObjectId()).arg(hit->UserId()));
            ItemPopupMenu->popup(event->globalPosition().toPoint());
            break;
        }
        m_drag = handleTest(pos);
        // A left click on empty space leaves nothing selected, and the redraw takes away the
        // previous selection marks.
        if (!m_selected && left)
            Redraw();
        break;
    }
    }
}

void TActivePaintBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Mouse movement is reported in screen coordinates before the Readonly check, so read-only
    // boxes still report it.
    emit OnMouseMove(event->modifiers(), pos.x(), pos.y());
    if (Readonly)
        return;
    // buttons() gives the buttons held during the move, unlike button(), which is empty for move
    // events.
    const bool held = event->buttons() & Qt::LeftButton;
    switch (m_mode) {
    case TMode::tmPaint:
        if (!held || !m_pressed)
            break;
        if (isFreehand(m_tool)) {
            // An empty stroke means the press was not a left-button freehand press, so the move
            // draws nothing.
            if (m_live.empty())
                break;
            // Only the newest segment is repainted, with half the pen width plus 2 pixels of
            // margin around it.
            update(segmentRect(m_live.back(), pos, bandPenWidth() / 2 + 2));
            m_live.push_back(pos);
        } else {
            // The old band area is taken before m_currentPoint changes, so the union repainted
            // below erases the old band and shows the new one.
            const QRect old = m_bandShown ? bandRect() : QRect();
            m_currentPoint = pos;
            m_bandModifiers = event->modifiers();
            // The text tool never shows a band; its object is placed at the release point.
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
        if (TPaintObject* hit = held ? objectAt(pos) : nullptr)
            m_board->RemoveObject(hit, true);
        break;
    case TMode::tmBrowse:
        if (!m_board->MarkupVisible())
            break;
        // During a drag only the dotted rectangle follows the mouse; the board is redrawn once, at mouse-up.
        if (held && m_drag != TMouseMode::mmNone && m_selected) {
            // applyDrag measures from m_down, so m_down moves to this point afterwards and each
            // move applies only the step since the previous one.
            const QRect old = m_dragShown;
            applyDrag(pos, event->modifiers());
            m_down = pos;
            m_dragShown = dragRect();
            // The one pixel added on each side covers the dotted border drawn along the
            // rectangle's edge.
            update(old.united(m_dragShown).adjusted(-1, -1, 1, 1));
        } else {
            // Without a drag the move only updates the cursor for whatever lies under the mouse.
            handleTest(pos);
        }
        break;
    }
}

// A resize works from the absolute board point; a move uses the difference between this and the
// previous mouse point, each converted to board coordinates.
void TActivePaintBox::applyDrag(QPoint screen, Qt::KeyboardModifiers mods) {
    if (m_drag == TMouseMode::mmSize) {
        resizeSelected(toBoard(screen), mods);
        return;
    }
    int dx = boardX(screen.x()) - boardX(m_down.x());
    int dy = boardY(screen.y()) - boardY(m_down.y());
    // For shapes, Shift keeps the move horizontal and Ctrl vertical, with Shift winning when both
    // are held; freehand strokes always move freely.
    if (!isFreehand(m_selected->Kind())) {
        if (mods & Qt::ShiftModifier)
            dy = 0;
        else if (mods & Qt::ControlModifier)
            dx = 0;
    }
    m_selected->MoveBy(dx, dy);
}

// The grabbed handle decides which edges follow the mouse: handle 4, for example, sets r and
// bottom to the board point and leaves l and t.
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
    // The height is taken after the edges move, in 64 bits so that the subtraction cannot
    // overflow; Shift uses it below to make the width equal the height.
    const auto height = std::int64_t{bottom} - t;
    if (o->Kind() == Kind::pkLine) {
        // A line has handles 0 (start) and 4 (end): Shift makes it horizontal, Ctrl vertical.
        if (shift && h == 0)
            t = bottom;
        else if (shift)
            bottom = t;
        // Ctrl equalises the x coordinates the same way, moving the dragged end onto the other
        // end's x.
        if ((mods & Qt::ControlModifier) && h == 0)
            l = r;
        else if (mods & Qt::ControlModifier)
            r = l;
    } else if (shift && (h == 0 || h == 6)) {
        // Shift on the left-hand corners keeps r and moves l: with t 10, bottom 60 and r 100, l
        // becomes 50; saturate turns the 64-bit result into an int.
        l = saturate(r - height);
    } else if (shift && (h == 2 || h == 4)) {
        r = saturate(l + height);
    }
    // Dragging past the opposite edge can leave l above r or t above bottom, and SetRect receives
    // them so, before Normalise is called.
    o->SetRect(l, t, r, bottom);
    o->Normalise();
}

void TActivePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (Readonly)
        return;
    const QPoint pos = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    // The drag mode is copied before m_drag is cleared, because finishObject and Announce still
    // need it below.
    const TMouseMode drag = m_drag;
    m_drag = TMouseMode::mmNone;
    // Each overlay is repainted away and its state cleared before the object is finished, so none
    // stays on screen.
    if (!m_dragShown.isNull()) {
        update(m_dragShown.adjusted(-1, -1, 1, 1));
        m_dragShown = QRect();
    }
    if (m_bandShown) {
        update(bandRect());
        m_bandShown = false;
    }
    // Only a left release that ends a gesture begun by a press here makes an object.
    if (m_mode == TMode::tmPaint && left && m_pressed) {
        finishObject(pos, event->modifiers(), drag);
    } else if (m_mode == TMode::tmPointer && left) {
        ShowPointer(pos.x() - kPointerHotspot, pos.y() - kPointerHotspot, PointerIndex);
        emit OnPointer(this, PointerIndex, boardX(pos.x()), boardY(pos.y()), true);
    } else if (m_mode == TMode::tmBrowse && left && drag != TMouseMode::mmNone && m_selected) {
        // A plain click on an object counts as a change too.
        Redraw();
        // The drag mode tells the board whether the object was moved (mmPosit) or resized
        // (mmSize).
        m_board->Announce(m_selected, TMode::tmBrowse, drag);
    }
    // m_live is cleared only after finishObject has built its gesture from it; the whole box is
    // repainted because the stroke's area is not tracked.
    if (!m_live.empty()) {
        update();
        m_live.clear();
    }
    m_pressed = false;
}

void TActivePaintBox::finishObject(QPoint pos, Qt::KeyboardModifiers mods, TMouseMode drag) {
    // The gesture carries the tool, the press and release points, the freehand points, the
    // modifiers and the current scale; the board decides from it what object to make.
    TDrawGesture gesture{.kind = m_tool,
                         .down = m_down,
                         .up = pos,
                         .points = m_live,
                         .shift = mods.testFlag(Qt::ShiftModifier),
                         .ctrl = mods.testFlag(Qt::ControlModifier),
                         .sx = m_sx,
                         .sy = m_sy};
    if (m_tool == Kind::pkImage) {
        // The picture dialog runs a nested event loop in which received messages may clear the board: the object
        // is made only once its picture is chosen.
        gesture.pictureFile = m_chooseImageFile ? m_chooseImageFile() : QString();
        // The box returns to browse mode whether or not a picture was chosen; an empty file name,
        // as when no chooser is set, makes no object.
        SetMode(TMode::tmBrowse);
        if (gesture.pictureFile.isEmpty())
            return;
    }
    if (m_tool == Kind::pkText) {
        // A text joins the board now and is announced once it is typed.
        std::unique_ptr<TPaintObject> text = m_board->MakeObject(gesture, *this);
        // AddObject takes ownership and returns the object as it sits on the board, which the
        // editor then fills in.
        TPaintObject* added = m_board->AddObject(std::move(text));
        SetSelectedObject(added);
        openTextEditor(added);
        return;
    }
    // When Draw makes nothing, the selection and mode are left as they are.
    if (!m_board->Draw(gesture, *this, drag))
        return;
    SetSelectedObject(nullptr);
    // ReturnToBrowse takes effect only if the box is still in paint mode.
    if (ReturnToBrowse && m_mode == TMode::tmPaint)
        SetMode(TMode::tmBrowse);
    Redraw();
}

// Keyboard --------------------------------------------------------------------------------------------------------

void TActivePaintBox::keyPressEvent(QKeyEvent* event) {
    // A read-only box hands every key to QWidget unhandled.
    if (Readonly) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Escape leaves any paint tool for browse mode.
    if (m_mode == TMode::tmPaint && event->key() == Qt::Key_Escape) {
        SetMode(TMode::tmBrowse);
        return;
    }
    // Pointer and eraser modes handle no keys of their own.
    if (m_mode != TMode::tmBrowse) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
        DeleteSelected(true);
        return;
    case Qt::Key_Escape:
        // Escape in browse mode clears the selection and redraws to take away its marks.
        SetSelectedObject(nullptr);
        Redraw();
        return;
    case Qt::Key_V:
        if (ctrl) {
            // Ctrl+V pastes at the box's top-left screen corner, which Paste converts to board
            // coordinates.
            Paste(0, 0);
            return;
        }
        break;
    default:
        // Arrow keys count as handled even with nothing selected, so they never reach the parent
        // widget.
        if (moveSelectedByKey(event->key(), ctrl))
            return;
        break;
    }
    QWidget::keyPressEvent(event);
}

// The arrow keys move the selected object by 10 pixels, 1 with Ctrl, and announce the move.
bool TActivePaintBox::moveSelectedByKey(int key, bool ctrl) {
    // Any key other than the four arrows is left to keyPressEvent, which passes it on to QWidget.
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    if (!m_selected)
        return true;
    const int step = ctrl ? 1 : kArrowStep;
    // The step is in screen pixels and converted to board units; up and left are negative.
    const int dx = key == Qt::Key_Left ? -boardX(step) : key == Qt::Key_Right ? boardX(step) : 0;
    const int dy = key == Qt::Key_Up ? -boardY(step) : key == Qt::Key_Down ? boardY(step) : 0;
    m_selected->MoveBy(dx, dy);
    // A key move is announced like the end of a mouse move, with mmPosit.
    m_board->Announce(m_selected, TMode::tmBrowse, TMouseMode::mmPosit);
    Redraw();
    return true;
}

} // namespace whiteboard::ui
