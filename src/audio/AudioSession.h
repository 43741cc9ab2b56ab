#pragma once
// TAudioSession: the session's side of voice. It owns the current voice channel, opens it once a room is
// entered, restores it on request and after a forced codec change, switches transmission when the microphone
// is granted or given back, and handles the room's audio settings (codes 124 and 125). It owns the session's
// levels (TAudioLevels) and remote audio control (TRemoteAudio, code 122).
// Main thread only.

#include "audio/AudioLevels.h"
#include "audio/RemoteAudio.h"
#include "audio/VoiceThread.h"
#include "protocol/TDM.h"

#include <QObject>
#include <QTimer>

namespace audio {

inline constexpr char kAudioConnectedLine[] = QT_TRANSLATE_NOOP("Messages", "The audio is now connected.");
inline constexpr char kRestoreOrReconnectText[] =
    "Aulora is unable to restore your audio. Do you want to try to reconnect to the session instead?";
inline constexpr char kRestoreConnectionLostText[] =
    "Aulora is unable to restore your audio.\r\nYour connection to the server was lost.\r\nThis may be because you "
    "have temporarily lost your Internet connection. \r\nDo you want to try to reconnect to the session?";
inline constexpr char kRestoreTryAgainText[] =
    "Aulora is unable to restore your audio.\r\nThis may be because you have temporaryly lost your Internet "
    "connection. \r\nPlease wait for a few seconds and try again. ";

/// Where and as whom a session's voice channel connects (the main connection's server, proxy, user, sign-in
/// password and room), with this codec; everything else keeps its defaults.
TVoiceChannelConfig sessionChannelConfig(protocol::TDM& tdm, std::int32_t codecIndex);

class TAudioSession : public QObject, public protocol::Subsystem {
    Q_OBJECT
public:
    /// Registers the handlers of 122, 124 and 125, installs the hub's voice hooks and follows window message 1084.
    explicit TAudioSession(protocol::TDM& tdm,
                           std::shared_ptr<platform::AudioBackend> backend = platform::audioBackend());
    ~TAudioSession() override;

    /// The room's voice codec and talker limit as the room record holds them (room entry, room updates, 124,
    /// 125); the channel takes them when it next opens.
    std::int32_t codecIndex() const { return m_tdm.room().codecIndex(); }
    std::int32_t talkerLimit() const { return m_tdm.room().talkerLimit(); }
    /// Playback slots per player: 3 unless the room sets another value; kept as InputAudioBuffer.
    int playbackBufferCount() const { return m_tdm.settings().InputAudioBuffer; }
    void setPlaybackBufferCount(int count) { m_tdm.settings().InputAudioBuffer = count; }
    /// Capture buffers per second: 2 unless the room sets another value.
    int captureDivisor() const { return m_captureDivisor; }

    TVoiceThread* voiceThread() const { return m_voice.get(); }
    /// The voice channel exists and its socket is connected.
    bool audioConnected() const { return m_voice && m_voice->connected(); }
    /// A voice channel exists but its capture did not open: the microphone indicator shows the failure.
    bool microphoneFailed() const { return m_voice && !m_voice->captureReady(); }
    TAudioLevels& levels() { return m_levels; }
    TRemoteAudio& remote() { return m_remote; }

    /// Opens the voice channel with this codec and the session's server, user and room; 0 or the failure code.
    int StartVoiceChannel(std::int32_t codecIndex);
    void StopVoiceChannel();
    /// Gives a held microphone back, then stops and starts the channel with the current codec; a failure is
    /// reported to the main window and the user is asked what to do. Returns the start's code.
    int RestoreVoiceChannel();
    /// The first start after room entry: the room's voice-connection values where it sets them, then the start.
    int startAfterRoomEntry();
    /// After the audio setup wizard: the level controls read the devices again, the settings are saved and the
    /// voice channel is restored.
    void finishAudioSetup();
    /// Silence handling from the settings onto the running channel (at start and when the settings change).
    void applySilenceSettings();

    /// Moderators: code 124 with a new room codec, code 125 with a new talker limit (kept to 1..5).
    void SetCodecIndex(std::int32_t codecIndex);
    void SetTalkerLimit(std::int32_t count);

signals:
    /// microphoneFailed() changed (a channel opened or closed).
    void microphoneFailedChanged(bool failed);

private:
    TVoiceChannelConfig channelConfig(std::int32_t codecIndex) const;
    TVoiceDelegate delegate();
    void channelChanged();
    void setTransmitting(bool on);
    void releaseSpeak();
    void askAfterFailedRestore(int code);
    void onCodecIndex(const protocol::Message& m);
    void onTalkerLimit(const protocol::Message& m);

    protocol::TDM& m_tdm;
    const std::shared_ptr<platform::AudioBackend> m_backend;
    TAudioLevels m_levels;
    TRemoteAudio m_remote;
    std::unique_ptr<TVoiceThread> m_voice;
    bool m_microphoneFailed = false;
    int m_captureDivisor = 2;
    QTimer m_tmrCodecRestore; // one restore for a burst of codec changes
};

} // namespace audio
