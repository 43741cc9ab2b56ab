#pragma once
// TfrmVideo: the small always-on-top window in which a participant broadcasts the own webcam (it previews the
// picture being sent, with a red camera) or watches another participant's (with a blue camera). A 10-pixel
// border holds the picture or a message; the bar below shows the name, the "Window Size" link (or "Stop") and
// the camera button. The window draws what its core (video/VideoBroadcast or video/VideoViewer) reports, and
// closes itself 2.5 s after the core asks. It frees itself when closed. Main thread only.

#include "video/VideoBroadcast.h"
#include "video/VideoViewer.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace video::ui {

class TVideoPicture;

class TfrmVideo : public QWidget {
    Q_OBJECT
public:
    enum class Mode { None = -1, Broadcaster = 0, Viewer = 1 };
    static constexpr int kCloseDelayMs = 2500;
    /// Client size = picture size plus the border (10 on each side) and the bar (30).
    static constexpr int kExtraWidth = 20;
    static constexpr int kExtraHeight = 50;

    explicit TfrmVideo(QWidget* parent = nullptr);
    ~TfrmVideo() override;

    void setNameLabel(const QString& name);
    QString nameLabel() const;
    /// Shows the own camera through the broadcaster core, which the window then owns.
    void StartBroadcast(std::unique_ptr<TVideoBroadcast> broadcast);
    /// Shows another participant's camera through the viewer core, which the window then owns.
    void StartViewing(std::unique_ptr<TVideoViewer> viewer);
    /// Kinds: 0 a white text, 1 a red text (the message panel comes to the front), 2 the picture with the text
    /// in its corner label, 3 the picture without the label.
    void ShowVideoMessage(int kind, const QString& text = {});

    Mode mode() const { return m_mode; }
    /// The watched participant; 0 for the own camera.
    std::int32_t viewedUser() const { return m_viewer ? m_viewer->viewedUser() : 0; }
    TVideoBroadcast* broadcast() const { return m_broadcast.get(); }
    TVideoViewer* viewer() const { return m_viewer.get(); }

    /// What the window shows (tests and screenshots).
    bool messageShown() const;
    QString messageText() const;
    bool messageIsAlert() const { return m_alert; }
    TVideoPicture* picture() const { return m_picture; }
    QString linkText() const;
    QMenu* sizeMenu() const { return m_sizeMenu; }
    QMenu* cameraMenu() const { return m_cameraMenu; }
    QToolButton* cameraButton() const { return m_camera; }
    bool closing() const { return m_tmrClose.isActive(); }
    /// Sets the client area (the picture scales with it).
    void setClientSize(QSize size);

signals:
    /// The video settings should be shown (the red camera's "Settings", or a codec is missing).
    void settingsRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void attach(TVideoEndpoint& endpoint);
    void originalSize();
    void openMenuAtLink(QMenu* menu);

    Mode m_mode = Mode::None;
    std::unique_ptr<TVideoBroadcast> m_broadcast;
    std::unique_ptr<TVideoViewer> m_viewer;
    TVideoEndpoint* m_endpoint = nullptr;

    QStackedWidget* m_stage;
    TVideoPicture* m_picture;
    QLabel* m_message;
    QLabel* m_name;
    QLabel* m_link;
    QToolButton* m_camera;
    QMenu* m_sizeMenu;
    QActionGroup* m_sizes;
    QMenu* m_cameraMenu;
    bool m_alert = false;
    QTimer m_tmrClose;
};

} // namespace video::ui
