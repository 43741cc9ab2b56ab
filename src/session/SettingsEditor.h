#pragma once
// TSettingsEditor: everything of the "Settings" dialog that is not a widget. It turns the settings and the room's
// audio values into what the controls show (TSettingsForm), decides which pages may be chosen, and on OK writes the
// controls back in a fixed order with their side effects: the room's talker limit (125) and codec (124) when they
// changed, the voice channel restored when a device changed, smoothing and silence handling applied at once, then
// everything saved. The effects that need the session's live objects go through TSettingsDelegate, so the editor
// runs without windows. Main thread only.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace protocol {
class TDM;
struct Settings;
} // namespace protocol

namespace session {

/// The pages in the order of the dialog's page tree.
enum class SettingsPage : int { Connection, Audio, Voice, Silence, Alerts, Recorder, Whiteboard, Video, Polls };
inline constexpr int kSettingsPageCount = int(SettingsPage::Polls) + 1;

/// The proxy type box: "No Proxy Server (Direct connection)", "SOCKS4", "SOCKS4A", "SOCKS5", "HTTPS"; the position
/// is the stored SocksVersion.
inline constexpr int kProxyTypeCount = 5;
/// The push-to-talk box's virtual-key codes: "<Disabled>", "Ctrl", "Shift", "Esc".
inline constexpr std::array<int, 4> kPushToTalkKeys = {0, 17, 16, 27};
/// The image compression box's stored values: "Inteligent (Default)", JPG, PNG.
inline constexpr std::array<int, 3> kImageCompressions = {-1, 1, 2};
/// The sensitivity slider shows the silence threshold divided by this.
inline constexpr int kSensitivityStep = 32;
inline constexpr int kSensitivityMax = 32;

/// What the dialog's controls hold: list positions (-1: nothing selected), check marks and texts.
struct TSettingsForm {
    // Connection
    int proxyType = 0;
    QString proxyHost;
    int proxyPort = 1080;
    bool proxyAuthentication = false;
    QString proxyUserName;
    QString proxyPassword;
    // Audio
    int playbackDevice = -1;
    int captureDevice = -1;
    int pushToTalk = -1;
    // Voice
    int qualityLevel = -1; ///< 0 low, 1 normal, 2 high
    int talkers = 0;       ///< the talker limit - 1
    // Silence suppression
    bool sensitivityControl = true;
    int sensitivity = 3;
    bool automaticMicAdjustment = false;
    // Alerts and notifications
    bool beepOnUserConnect = false;
    bool beepOnUserDisconnect = false;
    bool hideSystemMessages = false;
    bool beepOnNewMessage = false;
    bool beepOnUserMotions = false;
    bool rollOutNotes = true;
    bool rollOutChat = true;
    bool blockPopups = false;
    bool showMe = false;
    bool showTips = true;
    bool bringToFront = false;
    // Recorder
    bool recordingReminder = false;
    QString recorderName;
    // Whiteboard
    bool smoothHandwriting = true;
    bool turnOffAero = false;
    int imageCompression = 0;
    // Video
    QString camera;
    int frameSize = 0; ///< 160 x 120, 176 x 144, 320 x 240

    bool operator==(const TSettingsForm&) const = default;
};

/// The frame sizes of the video page's box, in box order.
struct FrameSize {
    int width;
    int height;
};
inline constexpr std::array<FrameSize, 3> kFrameSizes = {{{160, 120}, {176, 144}, {320, 240}}};

/// The controls' values from the settings, the room's codec index and talker limit and the device counts.
TSettingsForm formFromSettings(const protocol::Settings& s, std::int32_t codecIndex, std::int32_t talkerLimit,
                               int playbackDevices, int captureDevices);
/// The values the controls own into the settings. accountModerator: the recording reminder is kept only for an
/// account role of 1000 or more. A list with nothing selected leaves its setting alone.
void formToSettings(const TSettingsForm& form, bool accountModerator, protocol::Settings& s);

/// The proxy fields' enabled state on the Connection page: host, port and the authentication box with any type
/// but the first; user name and password only when authentication is on as well.
struct ProxyFieldsEnabled {
    bool server;
    bool credentials;
};
ProxyFieldsEnabled proxyFieldsEnabled(const TSettingsForm& form);

/// The warning shown when the quality box moves to a level, in the user's language; empty for the normal level.
QString qualityWarning(int level);

inline constexpr char kReconnectAudioQuestion[] =
    QT_TRANSLATE_NOOP("Messages", "Do you want to reset your audio connection?");
inline constexpr char kDevicesChangedNotice[] =
    QT_TRANSLATE_NOOP("Messages", "The modifications you made require re-establishing your audio connection.\r\n"
                                  "Aulora will now reconnect your audio.");

/// What the dialog needs of the session's live objects: the side effects of OK (each may throw; the editor goes
/// on) and the windows its buttons open.
class TSettingsDelegate {
public:
    virtual ~TSettingsDelegate() = default;
    /// Codes 125 and 124 to the room (moderators).
    virtual void sendTalkerLimit(std::int32_t count) = 0;
    virtual void sendCodecIndex(std::int32_t codecIndex) = 0;
    /// Re-establishes the voice channel (also "Reconnect Audio").
    virtual void restoreVoiceChannel() = 0;
    /// Smooth handwriting on every board, now.
    virtual void applySmoothing(bool on) = 0;
    /// The silence settings onto a running voice capture.
    virtual void applySilenceSettings() = 0;

    /// "Run the Audio Test": the audio setup wizard, modal.
    virtual void runAudioTest() {}
    /// "Test Web Cam": the camera preview for that camera.
    virtual void testWebcam(const QString& camera) { (void)camera; }
    /// The own webcam is broadcasting now.
    virtual bool webcamSending() const { return false; }
};

class TSettingsEditor {
public:
    TSettingsEditor(protocol::TDM& tdm, TSettingsDelegate& delegate);

    /// The opening: the page to show and whether the user may move to other pages.
    void open(SettingsPage page, bool locked);
    SettingsPage page() const { return m_page; }
    bool locked() const { return m_locked; }

    /// Whether a page can be chosen at all now (room entered; Voice for moderators; Recorder for an account role
    /// of 1000 or more), and whether moving to it from the current page is allowed (not in a locked dialog).
    bool pageEnabled(SettingsPage page) const;
    bool mayChangeTo(SettingsPage page) const;
    /// Moves to the page when allowed; returns whether the page is now the current one.
    bool changePage(SettingsPage page);

    /// On show: the controls' values from the settings in memory (which hold this run's unsaved changes too) and
    /// the room, remembered so that OK can tell what changed.
    TSettingsForm load(int playbackDevices, int captureDevices);
    const TSettingsForm& shown() const { return m_shown; }
    /// The audio test chose these devices and reconnected the voice with them: OK has nothing to redo for them.
    void rememberDevices(int playbackDevice, int captureDevice) {
        m_shown.playbackDevice = playbackDevice;
        m_shown.captureDevice = captureDevice;
    }

    /// "Reconnect Audio": asks first.
    void reconnectAudio();

    /// OK: the steps in their order; a failing step does not stop the others, and the settings are saved in
    /// any case.
    void accept(const TSettingsForm& form);

    TSettingsDelegate& delegate() const { return m_delegate; }

    /// Favourite polls stored on this computer, and deleting them.
    QStringList favouritePolls() const;
    void deleteFavouritePoll(const QString& question);

private:
    protocol::TDM& m_tdm;
    TSettingsDelegate& m_delegate;
    SettingsPage m_page = SettingsPage::Connection;
    bool m_locked = false;
    TSettingsForm m_shown;
};

} // namespace session
