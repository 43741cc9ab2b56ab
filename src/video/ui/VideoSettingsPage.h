#pragma once
// TVideoSettingsPage: the video page of the settings: the camera, the picture size a broadcast sends, and the
// camera test. showVideoSettings() shows it in a dialog of its own and stores what OK confirms. Main thread
// only.

#include "platform/camera/Camera.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace protocol {
class TDM;
struct Settings;
} // namespace protocol

namespace video::ui {

class TVideoSettingsPage : public QWidget {
    Q_OBJECT
public:
    /// The sizes the page offers, in box order.
    static constexpr QSize kFrameSizes[] = {{160, 120}, {176, 144}, {320, 240}};

    explicit TVideoSettingsPage(std::shared_ptr<platform::CameraBackend> cameras = platform::cameraBackend(),
                                QWidget* parent = nullptr);

    /// Fills the page from the settings. broadcasting: the own webcam is sending, so changes wait for the next
    /// broadcast and the camera test is off. A stored camera that is absent gives way to the first one, which
    /// becomes the stored camera.
    void load(protocol::Settings& settings, bool broadcasting);
    /// The chosen camera and frame size into the settings.
    void apply(protocol::Settings& settings) const;

    QComboBox* cameraList() const { return m_cameras; }
    QComboBox* sizeBox() const { return m_sizes; }
    QPushButton* testButton() const { return m_test; }
    bool noCameraShown() const;
    bool missingCodecShown() const;
    bool broadcastNoteShown() const;

private:
    std::shared_ptr<platform::CameraBackend> m_backend;
    QWidget* m_choices;
    QLabel* m_noCamera;
    QLabel* m_missingCodec;
    QLabel* m_broadcastNote;
    QComboBox* m_cameras;
    QComboBox* m_sizes;
    QPushButton* m_test;
};

/// The "Settings" dialog on its video page: reads the settings, and on OK stores the camera and size and saves
/// all settings. Returns whether OK was pressed.
bool showVideoSettings(protocol::TDM& tdm, bool broadcasting, QWidget* parent);

} // namespace video::ui
