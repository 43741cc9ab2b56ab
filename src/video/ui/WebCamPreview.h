#pragma once
// TfrmWebCamPreview: the camera test of the video settings. It opens the named camera at 320 x 240 and 30
// frames per second and shows it live, or says that it did not respond or stopped. Closing it closes the
// camera. Main thread only.

#include "video/CameraFeed.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace video::ui {

class TVideoPicture;

class TfrmWebCamPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kPreviewSize{320, 240};
    static constexpr int kFramesPerSecond = 30;

    explicit TfrmWebCamPreview(std::shared_ptr<platform::CameraBackend> cameras = platform::cameraBackend(),
                               QWidget* parent = nullptr);
    ~TfrmWebCamPreview() override;

    /// Opens the named camera (closing another one first) and shows its pictures.
    void preview(const QString& camera);
    bool previewing() const { return m_feed.isOpen(); }
    /// The text on the black panel; empty while the live picture shows.
    QString statusText() const;
    QString cameraName() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showStatus(const QString& text, bool alert);

    TCameraFeed m_feed;
    QLabel* m_name;
    QStackedWidget* m_screen;
    QLabel* m_status;
    TVideoPicture* m_picture;
};

} // namespace video::ui
