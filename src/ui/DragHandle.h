#pragma once
// Lets a borderless window be dragged by one of its child widgets (a caption panel or header).

#include <QObject>
#include <QPoint>

class QWidget;

namespace ui {

class TDragHandle : public QObject {
    Q_OBJECT
public:
    /// Dragging handle with the left button moves handle->window(). Owned by handle.
    explicit TDragHandle(QWidget* handle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_handle;
    QPoint m_grab; ///< pointer position relative to the window's top-left at the press
    bool m_dragging = false;
};

} // namespace ui
