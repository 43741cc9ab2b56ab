#pragma once
// TVoiceThread: a session's voice connection, a TCP connection of its own to the room server. It captures the
// microphone, measures, thins out silence, compresses and sends one packet per capture buffer while the own
// user holds a microphone, and it reads the other talkers' packets, decodes them and queues them on one
// player per talker.
//
// Threads: create, connect, stop and destroy on the main thread, which also handles capture buffers (the
// capture component delivers them there), compresses, sends and runs the keep-alive timer. The voice thread
// runs only the reader loop: read, decode, queue. The socket is written by the main thread and read by the
// voice thread; stop() disconnects it from the main thread, which ends a pending read.

#include "audio/ACMIn.h"
#include "audio/VoicePlayer.h"
#include "net/TcpClient.h"
#include "protocol/WindowMessages.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

namespace audio {

/// Stored device levels on the 0..65535 scale; -1 = none to apply.
struct TStoredLevels {
    int speakerVolume = -1;
    int micLevel = -1;
};

/// What the channel asks of its session and reports to it.
struct TVoiceDelegate {
    /// Posts a window message to the main window; called from the main thread and from the voice thread.
    std::function<void(protocol::WM message, qintptr wParam, qintptr lParam)> post;
    /// The unframed version check and channel marker on a freshly connected socket, without dialogs; returns
    /// the result code (0 accepted).
    std::function<std::uint16_t(net::TcpClient& connection, std::uint32_t marker)> checkVersion;
    /// Reads the device levels into the session's stored values and returns them. Optional.
    std::function<TStoredLevels()> refreshLevelControls;
};

/// Everything a channel is made from: where and as whom it connects, the room's audio values, the devices and
/// the silence handling.
struct TVoiceChannelConfig {
    std::string host;
    int port = 0;
    net::ProxySettings proxy;
    std::int32_t userId = 0;
    std::string password; ///< 8-bit, as the user logged in
    std::int16_t room = 0;

    std::int32_t codecIndex = 0;
    std::int32_t talkerLimit = 1; ///< players to create, kept to 1..kMaxTalkerLimit
    int playbackBufferCount = 3;
    int captureDivisor = 2; ///< capture buffers per second; 0 or less counts as 2

    int audioInDeviceId = 0;
    int audioOutDeviceId = 0;
    bool suppressSilence = true;
    int silenceThreshold = 20;
    bool autoAdjust = true;
    std::shared_ptr<platform::AudioBackend> backend; ///< null: the program's
};

/// Result codes of starting a channel (the status-text numbers).
inline constexpr int kVoiceAudioFailed = 35;   ///< local audio set-up failed
inline constexpr int kVoiceConnectFailed = 13; ///< connection or join failed
inline constexpr int kVoiceConnectTimeoutMs = 7000;
inline constexpr int kVoiceJoinAnswerTimeoutMs = 10000;
inline constexpr int kVoiceKeepAliveIntervalMs = 60000;
/// A louder capture buffer (90 % of full scale) is turned down by kAutoAdjustPercent.
inline constexpr std::int32_t kAutoAdjustPeak = 29490;
inline constexpr std::int32_t kAutoAdjustPercent = -10;

/// Reasons of window message 1070.
enum class VoiceStatus : int {
    Started = 0,
    PacketSendFailed = 1,
    KeepAliveFailed = 2,
    ReaderEnded = 3,
    RestoreFailed = 4,
    SpeakSendFailed = 5,
};

/// Capture buffer bytes: a second of PCM divided by the divisor, rounded down to whole codec blocks (at least
/// one), since every buffer is converted on its own and a partial block at its end would be lost.
int captureBufferBytes(const WaveFormat& pcm, const WaveFormat& codec, int divisor);

class TVoiceThread : public QObject {
public:
    /// The set-up: formats, encoder, capture, players, send header. A capture device that fails leaves a
    /// channel that only listens; a codec that does not build or open fails the set-up.
    TVoiceThread(TVoiceChannelConfig config, TVoiceDelegate delegate, QObject* parent = nullptr);
    ~TVoiceThread() override;

    bool setupSucceeded() const { return m_setupSucceeded; }
    bool captureReady() const { return m_captureReady; }
    bool channelReady() const { return m_channelReady; }
    const TVoiceChannelConfig& config() const { return m_config; }
    const WaveFormat& codecFormat() const { return m_codecFormat; }
    const WaveFormat& pcmFormat() const { return m_pcmFormat; }

    /// Connects with the proxy settings and Nagle off, runs the version check with marker 251, joins, and
    /// starts the keep-alive timer. 0, kVoiceConnectFailed, or the version check's code.
    int connectChannel();
    /// Starts the reader loop on the voice thread.
    void resume();
    /// Ends the reader loop (disconnecting the socket) and waits for the voice thread.
    void stop();
    bool connected() const { return m_socket.connected(); }

    /// Voice is measured and sent only while on (1). Any thread; written under the lock.
    void SetTransmitting(std::uint8_t on);
    std::uint8_t transmitting() const { return m_transmitting.load(); }
    void SetSuppressSilence(bool on) { m_suppressSilence = on; }
    void SetSilenceThreshold(std::int32_t peak) { m_silenceThreshold = peak; }
    void SetAutoAdjust(bool on) { m_autoAdjust = on; }
    bool suppressSilence() const { return m_suppressSilence; }
    std::int32_t silenceThreshold() const { return m_silenceThreshold; }
    bool autoAdjust() const { return m_autoAdjust; }

    /// One filled capture buffer (a private copy, changed in place by the gain step): level, automatic
    /// reduction, silence test, compression and one packet. Main thread; never throws.
    void OnCaptureBuffer(std::span<std::uint8_t> data);
    /// The keep-alive timer's work: a code-100 header while connected and not transmitting. Main thread.
    void keepAlive();

    /// The players, one per talker slot; not changed while the voice thread runs.
    TVoicePlayerList& players() { return m_players; }

private:
    bool setUp();
    void readerLoop();
    void post(VoiceStatus status);

    const TVoiceChannelConfig m_config;
    const TVoiceDelegate m_delegate;

    WaveFormat m_codecFormat;
    WaveFormat m_pcmFormat;
    TAcmLiveConverter m_encoder;
    std::unique_ptr<TACMIn> m_capture;
    TVoicePlayerList m_players;
    wire::MessageHeader m_sendHeader;
    wire::Bytes m_compressed;
    wire::Bytes m_packet; // reused for every outgoing packet
    net::TcpClient m_socket;
    QTimer m_tmrKeepAlive;

    bool m_setupSucceeded = false;
    bool m_captureReady = false;
    bool m_channelReady = false;
    bool m_suppressSilence = true;
    std::int32_t m_silenceThreshold = 20;
    bool m_autoAdjust = true;

    std::mutex m_lock; // guards writes of m_transmitting; readers take the byte without it
    std::atomic<std::uint8_t> m_transmitting{0};
    std::atomic<bool> m_terminated{false};
    std::thread m_reader;
};

/// Creates the channel into slot (stopping one already there) and connects it: 0 and a running reader (window
/// message 1070 with 0), or the failure code with slot emptied. Main thread.
int StartVoiceChannel(std::unique_ptr<TVoiceThread>& slot, const TVoiceChannelConfig& config,
                      const TVoiceDelegate& delegate);
/// Stops and frees the channel in slot, if any; slot is empty afterwards. Main thread.
void StopVoiceChannel(std::unique_ptr<TVoiceThread>& slot);

} // namespace audio
