#pragma once
// The notices threads and handlers post to the main window. The numbers are the window-message numbers the
// program has always used (WM_USER + n); handlers run on the main thread in posting order.

#include <QEvent>
#include <QObject>

namespace protocol {

enum class WM : int {
    None = 0,
    PictureLoaded = 1025,   ///< user id / 0 on success
    MicrophoneTaken = 1026, ///< user id / 1 took, 0 released
    PresentationDeleted = 1027,
    StatusText = 1029,         ///< — / status code
    ShowChatPage = 1030,       ///< low word of wParam: chat kind / addressee
    DocumentDownloaded = 1032, ///< pusher / 0
    Kicked = 1035,             ///< remover / —
    MicrophoneRights = 1037,   ///< 0 give, 1 take away / user id
    Poll = 1039,
    AwayState = 1040,   ///< user id / away state
    TourClosed = 1042,  ///< user id / —
    RoomEntered = 1044, ///< status / —
    RoomList = 1045,    ///< status / —
    Ignored1046 = 1046,
    BoardLoading = 1048, ///< board / item count
    Flash = 1049,        ///< 1 start, 0 stop
    Ignored1052 = 1052,
    RoleChanged = 1055, ///< user id / role value
    Recording = 1059,   ///< state / code
    MotionCounters = 1060,
    Webcam = 1063, ///< user id / 1 started, 0 stopped
    PresentationsChanged = 1066,
    AudioDisconnected = 1070, ///< reason / —
    ConnectionLost = 1071,    ///< reason / —
    Ignored1072 = 1072,
    AudioSettingsRefused = 1073,
    PlaybackStep = 1074,
    ChatPermission = 1077, ///< mode / —
    Ignored1078 = 1078,
    BreakoutUserLeft = 1079,  ///< user id / room left: the breakout-room tree drops that participant there
    BreakoutRoomAdded = 1080, ///< room number / —: the breakout-room tree asks for its members
    NotesSwitch = 1081,       ///< 1 notes disabled / —
    InputLevel = 1082,        ///< level / transmitting
    OutputLevel = 1083,       ///< level / —
    MicGainStep = 1084,       ///< — / step
    Ignored1085 = 1085,
    PushToTalkKey = 32819, ///< virtual key / key data
};

/// Reasons of the connection-lost notice.
enum class LossReason : int { Cleared = 0, Reader = 1, KeepAlive = 2, AudioRestore = 3, RoomRefused = 4, Writer = 5 };

/// The queue into the main window. post() may be called from any thread; windowMessage is emitted on the
/// bridge's (main) thread in posting order.
class EventBridge : public QObject {
    Q_OBJECT
public:
    explicit EventBridge(QObject* parent = nullptr);
    void post(WM message, qintptr wParam = 0, qintptr lParam = 0);

signals:
    void windowMessage(protocol::WM message, qintptr wParam, qintptr lParam);

protected:
    void customEvent(QEvent* event) override;
};

} // namespace protocol
