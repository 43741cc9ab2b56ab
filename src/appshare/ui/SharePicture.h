#pragma once
// TSharePicture: the picture control of the viewer. It draws the session picture either fitted (aspect kept,
// anchored at the top left, gray beside or below it) or at its own size, and, while remote control is on,
// turns the mouse over the displayed frame into input records. Main thread.

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace wire {
struct InputRecord;
}

namespace appshare {
class TFrameBitmap;
}

namespace appshare::ui {

class TSharePicture : public QWidget {
    Q_OBJECT
public:
    explicit TSharePicture(QWidget* parent = nullptr);

    /// The picture to show (null: gray only); the control draws it again on repaintPicture().
    void setPicture(const TFrameBitmap* picture);
    /// RepaintViewer: the picture changed.
    void repaintPicture();
    /// Where the frame is drawn: (0, 0) and the fitted size, or the picture's own size at 1 : 1.
    QSize displayedSize() const;
    /// Input records from the mouse go to this sink while set.
    void setForwarding(std::function<void(const wire::InputRecord&)> sink);
    bool forwarding() const { return static_cast<bool>(m_sink); }

signals:
    /// A click on the picture: the keyboard focus goes to the viewer.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void forward(const QPoint& at, std::int32_t flags);

    const TFrameBitmap* m_picture = nullptr;
    QImage m_scaled; ///< the picture at the displayed size, when that differs from its own
    bool m_scaledValid = false;
    std::function<void(const wire::InputRecord&)> m_sink;
};

} // namespace appshare::ui
