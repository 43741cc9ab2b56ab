/*
 * Lets a window be moved by dragging one of its child widgets, through an event filter on that
 * widget. A left press records where the pointer sits relative to the window's top-left corner.
 * Each later move places the window so that this offset stays the same, and a release ends the
 * drag.
 */
#include "ui/DragHandle.h"

#include <QMouseEvent>
#include <QWidget>

namespace ui {

TDragHandle::TDragHandle(QWidget* handle) : QObject(handle), m_handle(handle) {
    handle->installEventFilter(this);
}

bool TDragHandle::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_handle)
        return false;
    QWidget* window = m_handle->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        // For example, a press at (500,300) on a window at (400,250) stores (100,50), so a move to
        // (520,310) puts the window at (420,260).
        m_grab = e->globalPosition().toPoint() - window->pos();
        m_dragging = true;
        // Returning true consumes the press, so the handle widget itself never acts on it.
        return true;
    }
    case QEvent::MouseMove:
        if (!m_dragging)
            return false;
        window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_grab);
        return true;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        // The release is not consumed, so the handle still receives it.
        return false;
    default:
        return false;
    }
}

} // namespace ui
