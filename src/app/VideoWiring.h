#pragma once
// TVideoWiring: webcam video in the main window. Creates the video subsystem and the list of video windows,
// runs the "Webcam", "View Participant's Web Cam" and "Video Settings" actions and keeps them enabled only when
// they can work, opens a participant's video from the participant list, and turns window message 1063 into the
// camera mark, the chat line and the notice. Wiring only; main thread only.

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

private:
    void connectActions();
    void refreshActions();
    void onWebcamNotice(std::int32_t userId, bool started);
    void showSettings();

    protocol::TDM& m_tdm;
    app::TfAuloraMain& m_window;
    session::TParticipants& m_participants;
    const session::ui::TImageList& m_icons;
    video::TVideoSession* m_session = nullptr;
    std::unique_ptr<video::ui::TVideoWindows> m_windows;
};
