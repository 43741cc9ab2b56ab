#pragma once
// "Take a Screen Snapshot": the dialog that asks what to capture and where the picture goes, and TAreaPicker, the
// full-screen rubber band over a still picture of the desktop with which the user cuts out an area. Main thread
// only.

#include "whiteboard/ScreenSnapshot.h"

#include <QDialog>
#include <QImage>
#include <QRect>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

namespace whiteboard::ui {

class TfrmScreenSnapshot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScreenSnapshot(const TCaptureChoice& initial, QWidget* parent = nullptr);

    TCaptureChoice choice() const;
    QCheckBox* newBoardBox() const { return m_newBoard; }
    /// The title and the quality only matter for a new board.
    QWidget* newBoardPanel() const { return m_newBoardPanel; }

private:
    QButtonGroup* m_types = nullptr;
    QCheckBox* m_hide = nullptr;
    QCheckBox* m_wait = nullptr;
    QCheckBox* m_newBoard = nullptr;
    QWidget* m_newBoardPanel = nullptr;
    QLineEdit* m_title = nullptr;
    QSlider* m_quality = nullptr;
};

/// A full-screen window showing a desktop picture: the user drags a rectangle; Escape or a click without a drag
/// cancels.
class TAreaPicker : public QDialog {
    Q_OBJECT
public:
    explicit TAreaPicker(const QImage& desktop, QWidget* parent = nullptr);

    /// Shows the picker over the whole desktop and returns the area dragged, in the picture's pixels.
    static std::optional<QRect> pick(const QImage& desktop);
    std::optional<QRect> area() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect selection() const;

    QImage m_desktop;
    QPoint m_from;
    QPoint m_to;
    bool m_dragging = false;
};

} // namespace whiteboard::ui
