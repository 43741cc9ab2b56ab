#pragma once
// TVideoWiring: webcam video in the main window. Creates the video subsystem and the list of video windows,
// runs the "Webcam" and "View Participant's Web Cam" actions and keeps them enabled only when they can work, asks
// for the settings' video page ("Video Settings", a video window's settings), opens a participant's video from the
// participant list, and turns window message 1063 into the camera mark, the chat line and the notice. Wiring only; main
// thread only.

#include <QObject>

#include <memory>

namespace protocol {
class TDM;
}
namespace app {
class TfAuloraMain;
}
namespace session {
class TParticipants;
class TUserNode;
namespace ui {
class TfrmUserList;
class TImageList;
} // namespace ui
} // namespace session
namespace video {
class TVideoSession;
namespace ui {
class TVideoWindows;
}
} // namespace video

class TVideoWiring : public QObject {
    Q_OBJECT
public:
    TVideoWiring(protocol::TDM& tdm, app::TfAuloraMain& window, session::TParticipants& participants,
                 session::ui::TfrmUserList& userList, const session::ui::TImageList& icons);
    ~TVideoWiring() override;

    video::ui::TVideoWindows& windows() { return *m_windows; }
    /// Opens (or brings up) the video of a participant other than the own user.
    void viewWebcam(const session::TUserNode* entry);
    /// The own camera is broadcasting.
    bool webcamSending() const;
    /// The camera test window for a camera, over whichever window is modal now.
    void testWebcam(const QString& camera);

signals:
    /// The settings should open on their video page.
    void settingsWanted();

private:
    void connectActions();
    void refreshActions();
    void onWebcamNotice(std::int32_t userId, bool started);

    protocol::TDM& m_tdm;
    app::TfAuloraMain& m_window;
    session::TParticipants& m_participants;
    const session::ui::TImageList& m_icons;
    video::TVideoSession* m_session = nullptr;
    std::unique_ptr<video::ui::TVideoWindows> m_windows;
};
