#pragma once
// Every value the client keeps between runs, with its default and limits. Loaded once at start-up and saved
// once at shutdown; a few are written when they change (see Settings.cpp).

#include <QString>

#include <cstdint>

namespace protocol {

class SettingsStore;

inline constexpr int kDefaultConnectionSpeed = 262144;
inline constexpr std::uint32_t kFourccH264 = 0x34363248; // "H264"

struct Settings {
    // Loaded at start-up and saved at shutdown.
    bool ShowModeratorTips = true;
    int ColorTheme = 0;
    int PushToTalkKey = 17;
    int ImageObjectCompression = -1;
    int MaxChatSize = 20480;
    int AudioOutDeviceID = 0;
    int AudioInDeviceID = 0;
    int DefaultVideoCaptureDriver = 0;
    QString DefaultVideoCamera = QStringLiteral("Default");
    std::uint32_t DefaultVideoCompressor = kFourccH264;
    int VideoFrameRate = 10;
    int VideoFrame_Width = 160;
    int VideoFrame_Height = 120;
    int VideoKeyFrameRate = 2;
    int VideoBPS = 7168;
    QString RecSessionsFolder;
    QString RecorderUserName = QStringLiteral("Session Recorder (Robot)");
    QString RecorderPassword;
    bool UseProxy = false;
    int SocksVersion = 0;
    QString ProxyHost;
    int ProxyPort = 1080;
    bool ProxyAuthentication = false;
    QString ProxyUserName;
    QString ProxyPassword;
    QString TextBoxFont = QStringLiteral("Arial");
    std::uint32_t TextBoxFontColor = 0x000000;
    int TextBoxFontSize = 12;
    bool BlockPopups = false;
    bool BeepOnUserConnect = false;
    bool BeepOnUserDisconnect = false;
    bool BeepOnNewMessage = false;
    bool FlashOnActions = false;
    bool DonPopUpChatMessages = false;
    bool BeepOnUserMotions = false;
    bool HideSystemMessagesInChat = false;
    bool NoPopUpsOnPostIt = false;
    int AppShare_QualityLevel = 1;
    int DefPenWidth = 2;
    std::uint32_t DefPenColor = 0x000000;
    int DefBrushWidth = 15;
    std::uint32_t DefBrushColor = 0x00FFFF;
    bool SmoothingDisabled = false;
    bool TurnOffAero = false;
    int Room_LeftSplitter = 290;
    int Room_MidSplitter = 325;
    bool ShowMe = false;
    bool DoNotSuppressSilence = false;
    int SilenceSuppressionLevel = 96;
    int StoredMicVolume = -1;
    int StoredWavVolume = -1;
    bool AutomaticMicAdjustment = false;
    int WBScaleState = 0; ///< loaded only
    bool ShowRecReminder = false;

    // Loaded at start-up, written when the user changes them.
    bool ShowChatTiming = false;
    int ChatFontSize = 8;
    int ConnectionSpeedBytesPerSec = kDefaultConnectionSpeed;
    /// Set when the stored speed was missing or invalid; the room entry then shows a note once.
    bool connectionSpeedDefaulted = false;

    // Written at shutdown only.
    int InputAudioBuffer = 3;

    // Sign-in values.
    QString ServerIP;
    int ServerPort = 9910;
    QString UserName;
    QString Password;
    int UserID = 0;
    bool RememberMe = false;
    QString HelpURL;

    // Addresses that complete messages and links; not in the settings dialog. The tips and the help have no
    // address until one is configured: the program then shows its own texts instead of a page that does not exist.
    QString MakerWebAddress = QStringLiteral("https://www.aulora-live.example");
    QString SupportEMail = QStringLiteral("support@aulora-live.example");
    QString DownloadURL = QStringLiteral("https://www.aulora-live.example/download");
    QString ModeratorTipsURL;

    int DebugLevel = 0; ///< machine-wide, read only
};

/// Applies every default and limit; RecSessionsFolder falls back to programFolder + "Sessions" (created).
Settings loadSettings(SettingsStore& store, const QString& programFolder);
/// Only what a connection needs (the proxy values, ServerIP and ServerPort), with the same rules and without
/// the side effects of a full load: for the connection check run from the command line.
Settings loadConnectionSettings(SettingsStore& store);
/// Writes the values saved at shutdown, and InputAudioBuffer and PencilWidthDisabled.
void saveSettings(SettingsStore& store, const Settings& s);

/// Writes one of the values stored when they change (ShowChatTiming, ChatFontSize, ConnectionSpeedBytesPerSec,
/// RememberMe, ServerIP, ServerPort, UserName, Password, UserID, the start-up version values).
void writeSettingNow(SettingsStore& store, const QString& name, const QVariant& value);

} // namespace protocol
