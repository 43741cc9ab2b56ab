#pragma once
// TDM: the hub of a session. Owns the main connection with its writer and reader, the dispatcher, the
// settings and the session state (own user record, room record, service record). Subsystems register their
// handlers in its dispatch table, send through send(), and reach each other through its hooks.
// Main thread only, except where a method says otherwise.

#include "net/Proxy.h"
#include "net/TcpClient.h"
#include "protocol/Dispatcher.h"
#include "protocol/LoginHandshake.h"
#include "protocol/PlaybackSupport.h"
#include "protocol/ReaderThread.h"
#include "protocol/Settings.h"
#include "protocol/SettingsStore.h"
#include "protocol/StartupArgs.h"
#include "protocol/UserPrompt.h"
#include "protocol/WindowMessages.h"
#include "protocol/WorkingFolders.h"
#include "wire/LoginRecords.h"

#include <QCursor>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace protocol {

class TReaderThread;
class TVCRWriterThread;

/// A subsystem object owned by the hub; destroyed in reverse order of creation.
class Subsystem {
public:
    virtual ~Subsystem() = default;
};

/// A participant as other subsystems see it.
struct ParticipantInfo {
    std::int32_t id = 0;
    QString displayName;
    std::int32_t role = 0;
};

/// What subsystems offer each other through the hub. Each is set by the subsystem that owns it; an unset hook
/// does nothing.
/// Files for the presentation library: page pictures in order and their index file (an INI file with the section
/// "Presentation").
struct PresentationUpload {
    QString key;   ///< names the upload in the library
    QString group; ///< the library group (tag) it goes into
    QString indexFile;
    QStringList pages;
};

struct SessionHooks {
    /// A system line on the public chat page: label (may be empty), text, colour 0x00BBGGRR.
    std::function<void(const QString& label, const QString& text, std::uint32_t colour)> addSystemChatLine;
    std::function<void()> clearWhiteboards;
    std::function<void()> resetParticipants; ///< list and own permission flags
    std::function<void()> applyRoleActions;
    std::function<int()> startVoice; ///< returns a status code, 0 when the voice connection is up
    std::function<void()> stopVoice;
    /// Voice transmission on or off (the microphone is granted or given back).
    std::function<void(bool on)> setTransmitting;
    /// Runs "Speak" when it is checked, which gives the microphone back (before moving to another room).
    std::function<void()> releaseMicrophone;
    /// Clears every acknowledgement mark of the participant list before something new asks for them.
    std::function<void()> clearAcknowledgements;
    /// The own board permission may have changed; the boards read ownPermissions() again.
    std::function<void()> boardPermissionChanged;
    std::function<void()> closeVideoWindows;
    std::function<void()> stopSharing;
    std::function<void(int frequencyHz, int durationMs)> beep;
    /// The participant list: one participant, or everybody (the own user included).
    std::function<std::optional<ParticipantInfo>(std::int32_t id)> participant;
    std::function<std::vector<ParticipantInfo>()> participants;
    /// A participant's typing state (code 151).
    std::function<void(std::int32_t id, int state)> setTyping;
    /// Shows the board that holds a page of a presentation and tells the room (code 82); false when no board
    /// holds it.
    std::function<bool(std::int32_t presentationId, std::int32_t page)> showSlideBoard;
    /// Hands a one-page or longer presentation to the presentation library's uploader; `done` runs on the main
    /// thread when the upload has ended. Unset while this program has no presentation library.
    std::function<void(const PresentationUpload& upload, std::function<void(bool ok)> done)> uploadPresentation;
};

/// The own user's permission flags, derived from the roles and changed by moderators.
struct OwnPermissions {
    bool maySpeak = false;
    bool mayWriteBoards = false;
    bool webcamAllowed = false;
    bool microphoneOn = false;
    bool thirdFlag = false; ///< moderator rights and the room's flag at 1099
};

/// Colours of system chat lines, 0x00BBGGRR.
inline constexpr std::uint32_t kColourRed = 0x000000FF;
inline constexpr std::uint32_t kColourGrey = 0x00808080;
inline constexpr std::uint32_t kColourMaroon = 0x00000080;
inline constexpr std::uint32_t kColourBlue = 0x00FF0000;

class TDM : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString executablePath;
        QStringList arguments; ///< command-line arguments after the program name
        SettingsStore::Locations settings = SettingsStore::defaultLocations();
        QString dataFolder; ///< base of the working folders; empty: beside the program or per user
        /// At start, an installed program removes a per-user desktop entry that would hide its package's (off in
        /// tests).
        bool registerShell = true;
        int roomEntryDelayMs = 1000; ///< join links wait this long before asking for the room

        /// A hub that keeps everything in `folder` and never touches the user's settings or desktop: the bot,
        /// an export, tests. `program` names the executable (in that folder); `arguments` its command line.
        static Options privateTo(const QString& folder, const QString& program, QStringList arguments) {
            Options options;
            options.executablePath = folder + u'/' + program;
            options.arguments = std::move(arguments);
            options.settings = SettingsStore::privateLocations(folder);
            options.dataFolder = folder;
            options.registerShell = false;
            return options;
        }
        /// How long a begun frame may stall before the connection counts as lost.
        int frameSilenceMs = TReaderThread::kDefaultFrameSilenceMs;
    };

    TDM(Options options, UserPrompt& prompt, EventBridge& bridge, QObject* parent = nullptr);
    ~TDM() override;

    // --- settings and environment
    Settings& settings() { return m_settings; }
    SettingsStore& store() { return *m_store; }
    const WorkingFolders& folders() const { return m_folders; }
    const StartupArgs& startup() const { return m_startup; }
    bool playback() const { return m_playback; }
    /// The whiteboard cursors that were found, by number 1..9.
    const std::map<int, QCursor>& cursors() const { return m_cursors; }
    net::ProxySettings proxySettings() const;

    // --- connection and session flow (Connection.cpp, Session.cpp)
    net::TcpClient& vcrClient() { return m_vcrClient; }
    /// The unframed version check and channel marker on a freshly connected socket; returns the result code.
    /// Any thread when silent; the messages of a failure need the main thread.
    std::uint16_t checkVersion(net::TcpClient& connection, std::uint32_t marker, bool silent);
    /// Connects, checks the version, logs in and reads the startup information on a worker while the main
    /// thread's event loop keeps running (the progress window offers Cancel); then starts the reader and the
    /// writer. False when it failed (the user has been told) or was cancelled.
    bool connectAndLogin();
    /// The connection check window for a server and its ports (with the default fallbacks when it has none).
    /// Applies the settings the user chose there and returns them; nullopt when none were applied.
    std::optional<RecommendedSettings> checkConnection(const QString& host, int port, int fallback1 = 0,
                                                       int fallback2 = 0);
    /// The check's target for the server of this session, with the proxy of the settings.
    CheckTarget connectionCheckTarget() const;
    /// Classifies the command line, signs in and asks for the rooms or the linked room. False: end the program.
    /// In playback there is no server to sign in to: false at once, with nothing sent.
    bool startSession();
    void requestRoomList();
    void enterRoom(int room);
    void reconnect();
    void teardownSession();
    /// Playback's start-up: no room, no permissions; the panels say "Playback mode", " Server: Local" and
    /// " Room: Not selected"; the progress window goes.
    void enterPlaybackDisplay();
    /// The main window should close (ask: with the exit question); closing it ends the program.
    void requestClose(bool ask) { emit closeRequested(ask); }
    void applyConnectionSpeed(int speedBytesPerSec, bool announce);
    int outgoingLimit() const { return m_outgoingLimit; }
    int connectionSpeed() const { return m_connectionSpeed; }

    // --- sending
    bool connected() const;
    /// The one way to send on the main connection: nothing when the connection is down; header with the own id
    /// and room (or roomOverride); the parts appended under one writer lock.
    void send(std::uint16_t code, std::initializer_list<std::span<const std::uint8_t>> parts = {});
    void sendWithRoom(std::uint16_t code, std::int16_t room,
                      std::initializer_list<std::span<const std::uint8_t>> parts);
    void sendI32(std::uint16_t code, std::int32_t value);
    TVCRWriterThread* writer() { return m_writer.get(); }

    // --- handling
    Dispatcher& dispatcher() { return m_dispatcher; }
    const Message* currentMessage() const { return m_dispatcher.current(); }
    EventBridge& bridge() { return m_bridge; }
    void post(WM message, qintptr wParam = 0, qintptr lParam = 0) { m_bridge.post(message, wParam, lParam); }
    UserPrompt& prompt() { return m_prompt; }
    SessionHooks& hooks() { return m_hooks; }

    // --- session state
    wire::UserRecord& ownUser() { return m_ownUser; }
    /// The password as the user signed in with it (the server's own user record does not carry it back).
    const QString& signInPassword() const { return m_password; }
    wire::RoomRecord& room() { return m_room; }
    const wire::ServiceRecord& serviceRecord() const { return m_serviceRecord; }
    std::int32_t ownUserId() const { return m_ownUser.userId(); }
    std::int16_t ownRoom() const { return static_cast<std::int16_t>(m_ownUser.room()); }
    bool roomEntered() const { return m_roomEntered; }
    bool moderator() const { return m_ownUser.isModerator(); }
    int mainRoom() const { return m_mainRoom; }
    OwnPermissions& ownPermissions() { return m_own; }
    /// True when the push-to-talk keyboard hook is installed.
    bool keyboardHookActive() const { return m_keyboardHookActive; }
    void setKeyboardHookActive(bool active) { m_keyboardHookActive = active; }
    /// The reason of the connection loss being shown; 0 when none.
    int lossReason() const { return m_lossReason; }
    /// True while the kill-session timer runs (a loss that was not repaired).
    bool killSessionPending() const { return m_tmrKillSession.isActive(); }

    // --- what playback needs of the subsystems (PlaybackSupport.h)
    void addStateKeeper(StateKeeper keeper) { m_stateKeepers.push_back(std::move(keeper)); }
    const std::vector<StateKeeper>& stateKeepers() const { return m_stateKeepers; }
    /// One reader per code; a later one for the same code replaces it.
    void addSearchTextReader(std::uint16_t code, SearchTextReader reader) { m_searchTexts[code] = std::move(reader); }
    const std::map<std::uint16_t, SearchTextReader>& searchTextReaders() const { return m_searchTexts; }

    // --- subsystems
    template <class T, class... Args>
    T& addSubsystem(Args&&... args) {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        m_subsystems.push_back(std::move(p));
        return ref;
    }

    /// Handles the notices this core owns (room list, room entry, connection lost, status texts).
    void handleWindowMessage(WM message, qintptr wParam, qintptr lParam);

    /// Something in the room wants the user's eye (a line or note from someone else, a newcomer, a raised hand, a
    /// request): with FlashOnActions on and outside playback, the task-bar button flashes (window message 1049).
    void noticeActivity();
    /// The own role changed (code 99 for the own user): the tools that depend on it follow (ownRoleChanged, the
    /// recorder tool, the moderator-only actions).
    void applyOwnRole(bool moderator);

signals:
    void serverPanelChanged(const QString& text);
    void roomPanelChanged(const QString& text);
    void titleChanged(const QString& title);
    void resetConnectionVisible(bool visible);
    void roomEnteredChanged(bool entered);
    void sessionStarted(); ///< the room was entered; the session timer starts
    void bringToFront();
    void closeRequested(bool ask); ///< the main window should close (ask: with the exit question)
    void refreshRequested();
    void moderatorOnlyActions(bool visible);
    void recorderToolVisible(bool visible);
    void welcomePage(const QString& address);
    void moderatorTips(const QString& address);
    void recordingReminderEnabled(bool enabled);
    /// The own role changed during the session; moderator: role value 1000 or more. The shared browser's buttons
    /// and the recorder tool subscribe.
    void ownRoleChanged(bool moderator);

private:
    void prepare();
    void registerOwnHandlers();
    void startReader();
    void stopReader();
    void startWriter();
    void stopWriter();
    void onConnectionLost(int reason);
    void onRoomListMessage(int status);
    void onRoomEnteredMessage(int status);
    void afterRoomEntered();
    enum class SignInResult { SignedIn, Failed, Cancelled };
    SignInResult signIn();
    std::optional<HandshakeOutcome> runHandshake(const std::vector<int>& ports);
    std::optional<std::vector<int>> explainConnectFailure(const HandshakeOutcome& outcome,
                                                          const std::vector<int>& ports);
    void reportVersionFailure(std::uint16_t result, const std::string& serverVersion);
    void applySignInDefaults();
    std::optional<bool> signInOnce();
    bool afterSignIn();
    std::int32_t systemTimeZoneBias() const;

    Options m_options;
    UserPrompt& m_prompt;
    EventBridge& m_bridge;
    std::unique_ptr<SettingsStore> m_store;
    Settings m_settings;
    WorkingFolders m_folders;
    StartupArgs m_startup;
    bool m_playback = false;
    std::map<int, QCursor> m_cursors;

    net::TcpClient m_vcrClient;
    std::unique_ptr<TVCRWriterThread> m_writer;
    std::unique_ptr<TReaderThread> m_reader;
    Dispatcher m_dispatcher;
    SessionHooks m_hooks;

    // Sign-in values.
    QString m_host;
    int m_port = 9910;
    int m_fallback1 = 0;
    int m_fallback2 = 0;
    QString m_userName;
    QString m_password;
    int m_linkRoom = 0;
    std::optional<LoginFormResult> m_lastLoginForm;

    wire::UserRecord m_ownUser;
    wire::RoomRecord m_room;
    wire::ServiceRecord m_serviceRecord;
    RoomListContent m_roomList;
    bool m_roomEntered = false;
    OwnPermissions m_own;
    bool m_keyboardHookActive = false;
    int m_mainRoom = 0;
    int m_lossReason = 0;
    int m_connectionSpeed = kDefaultConnectionSpeed;
    int m_outgoingLimit = 0;
    bool m_tipsShown = false;

    QTimer m_tmrHeartBeat;
    QTimer m_tmrKillSession;
    std::vector<StateKeeper> m_stateKeepers;
    std::map<std::uint16_t, SearchTextReader> m_searchTexts;
    std::vector<std::unique_ptr<Subsystem>> m_subsystems;
};

} // namespace protocol
