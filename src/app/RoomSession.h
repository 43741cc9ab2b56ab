#pragma once
// TRoomSession: puts a session together. Creates the subsystems on the hub, the feature windows, and connects
// them to the main window's actions, panels and views. Everything here is wiring; the behaviour lives in the
// subsystems and windows. Main thread only.

#include "session/ui/ImageList.h"

#include <QObject>

#include <memory>

namespace protocol {
class TDM;
}
namespace app {
class TfAuloraMain;
class TSettingsWiring;
class TSharingWiring;
} // namespace app
namespace session {
enum class SettingsPage : int;
}
namespace session {
class TParticipants;
class TPictureFetcher;
class TRoomView;
class TUserNode;
namespace ui {
class TfrmUserControl;
class TfrmUserList;
} // namespace ui
} // namespace session
namespace protocol::ui {
class TfrmWelcome;
}
namespace whiteboard::ui {
class TfrmXBoard;
}
namespace platform {
class KeyboardHook;
}
namespace audio {
class TAudioSession;
class TPushToTalk;
namespace ui {
class TAudioControls;
class TfrmRemoteAudioControl;
} // namespace ui
} // namespace audio
namespace polls {
class TBreakoutRooms;
class TPollSession;
namespace ui {
class TPollWindows;
}
} // namespace polls
namespace recording {
class TPlayback;
class TRecorderControl;
namespace ui {
class TfrmPlayer;
class TRecordingPanel;
} // namespace ui
} // namespace recording
namespace chat {
class TChatSession;
namespace ui {
class TChatPanel;
class TNotesList;
class TPostItBoard;
} // namespace ui
} // namespace chat

class TVideoWiring;

class TRoomSession : public QObject {
    Q_OBJECT
public:
    TRoomSession(protocol::TDM& tdm, app::TfAuloraMain& window);
    ~TRoomSession() override;

    /// The "Settings" dialog on a page (locked: no other page may be chosen); whether OK was pressed.
    bool showSettings(session::SettingsPage page, bool locked);

private:
    void createParticipants();
    void createChat();
    void createAudio();
    void createRemoteAudioControl();
    void createPushToTalk();
    void runAudioWizard();
    void openRemoteAudioControl(session::TUserNode* entry);
    void createBoards();
    void createSharing();
    void createPolls();
    /// The poll and breakout-room commands follow the own rights and the room's answer to code 140.
    void updatePollActions();
    /// The recorder panel in a live session; the playback engine and the player window in playback.
    void createRecording();
    void createVideo();
    /// The settings dialog's openings and side effects, once every part it reaches exists.
    void createSettings();
    void connectActions();
    void connectListMenu();
    void createWelcome();
    void runUserCommand(int command, session::TUserNode* entry);
    void showProfile(std::int32_t userId);

    protocol::TDM& m_tdm;
    app::TfAuloraMain& m_window;
    session::TParticipants* m_participants = nullptr;
    session::TRoomView* m_roomView = nullptr;
    chat::TChatSession* m_chat = nullptr;
    audio::TAudioSession* m_audio = nullptr;
    polls::TPollSession* m_polls = nullptr;
    polls::TBreakoutRooms* m_breakout = nullptr;
    std::unique_ptr<polls::ui::TPollWindows> m_pollWindows;
    recording::TRecorderControl* m_recorder = nullptr;
    recording::TPlayback* m_playback = nullptr;
    std::unique_ptr<recording::ui::TRecordingPanel> m_recordingPanel;
    std::unique_ptr<recording::ui::TfrmPlayer> m_player;
    std::unique_ptr<session::TPictureFetcher> m_pictures;
    session::ui::TImageList m_icons;
    std::unique_ptr<session::ui::TfrmUserList> m_userList;
    std::unique_ptr<session::ui::TfrmUserControl> m_profile;
    std::unique_ptr<chat::ui::TChatPanel> m_chatPanel;
    std::unique_ptr<chat::ui::TNotesList> m_notesList;
    std::unique_ptr<chat::ui::TPostItBoard> m_postIts;
    std::unique_ptr<audio::ui::TAudioControls> m_audioControls;
    std::unique_ptr<audio::ui::TfrmRemoteAudioControl> m_remoteAudio;
    std::unique_ptr<audio::TPushToTalk> m_pushToTalk;
    std::unique_ptr<platform::KeyboardHook> m_keyboardHook;
    std::unique_ptr<protocol::ui::TfrmWelcome> m_welcome;
    // Destroyed with the session, before the hub whose board collection it shows.
    std::unique_ptr<whiteboard::ui::TfrmXBoard> m_boardWindow;
    std::unique_ptr<app::TSharingWiring> m_sharing;
    // Destroyed with the session, before the hub whose video subsystem its windows use.
    std::unique_ptr<TVideoWiring> m_video;
    std::unique_ptr<app::TSettingsWiring> m_settings;
};
