#pragma once
// TfrmNewAppShareSettings, "Share Screen": what to share and how. The left side holds the choices (desktop or an
// area, the task bar, the cursor, translucent windows, the quality level, the area's border); the right side a
// live 320 x 240 preview of the screen, on which an area is chosen by dragging a rectangle. Start builds the
// session record and hands it on. Kept on top. Main thread.

#include "appshare/ShareSettings.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace platform {
class ScreenGrabber;
}

namespace appshare::ui {

/// The preview with its rubber band: a red rectangle over a light red fill follows the drag.
class TSharePreview : public QWidget {
    Q_OBJECT
public:
    explicit TSharePreview(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    /// Dragging selects only in area mode.
    void setSelecting(bool on);
    /// The drag kept last, as begun and ended; empty when none (or it was narrower or lower than 20 pixels).
    std::optional<std::pair<QPoint, QPoint>> selection() const { return m_selection; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_selecting = false;
    bool m_dragging = false;
    QPoint m_from;
    QPoint m_to;
    std::optional<std::pair<QPoint, QPoint>> m_selection;
};

class TfrmNewAppShareSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewRefreshMs = 1000;

    TfrmNewAppShareSettings(std::shared_ptr<platform::ScreenGrabber> grabber, int quality, QWidget* parent = nullptr);
    ~TfrmNewAppShareSettings() override;

    /// The choices as they stand.
    TShareChoice choice() const;
    TSharePreview* preview() const { return m_preview; }
    /// Start: the record goes out, or the area is too small and the dialog says so and stays.
    void start();
    /// The sharer's id and display name (UTF-8) that Start puts in the record.
    void setSharer(std::int32_t id, const std::string& name);

signals:
    void startRequested(const wire::ShareInfo& info, const appshare::TShareChoice& choice);
    /// The quality level changed; it is stored at once.
    void qualityChanged(int level);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshPreview();
    void updateControls();

    std::shared_ptr<platform::ScreenGrabber> m_grabber;
    std::int32_t m_sharerId = 0;
    std::string m_sharerName;
    QRadioButton* m_desktop;
    QRadioButton* m_area;
    QCheckBox* m_taskbar;
    QCheckBox* m_cursor;
    QCheckBox* m_dragContent;
    QCheckBox* m_translucent;
    QCheckBox* m_border;
    QComboBox* m_quality;
    TSharePreview* m_preview;
    QTimer m_tmrPreview;
    bool m_placed = false;
};

} // namespace appshare::ui
