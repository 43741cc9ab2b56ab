/*
 * Runs a session's voice channel: set-up of formats, encoder, capture and players at construction,
 * then connection and join on demand, then two flows. Capture buffers reach OnCaptureBuffer, which
 * measures, may turn down, filters silence, compresses and writes one packet per buffer, while the
 * keep-alive timer writes a bare header when nothing is sent. The reader thread loops over
 * incoming frames and hands voice to the players until terminated or disconnected.
 * StartVoiceChannel keeps the needed order (construct, check set-up, connect, resume) and
 * StopVoiceChannel stops before destroying.
 */
#include "audio/VoiceThread.h"

#include "audio/VoicePacket.h"
#include "wire/LoginRecords.h"

#include <algorithm>
#include <array>

namespace audio {

namespace {

// Used when the configured divisor is 0 or less.
constexpr int kDefaultCaptureDivisor = 2;
constexpr int kCaptureBuffers = 2;

// m_config is const once built, so the default backend has to be filled in before it is stored.
TVoiceChannelConfig withBackend(TVoiceChannelConfig config) {
    if (!config.backend)
        config.backend = platform::audioBackend();
    return config;
}

} // namespace

int captureBufferBytes(const WaveFormat& pcm, const WaveFormat& codec, int divisor) {
    // 16-bit 8 kHz PCM is 16000 bytes a second; a divisor of 2 gives 8000.
    const std::int64_t bytes = pcm.avgBytesPerSec / std::uint32_t(divisor > 0 ? divisor : kDefaultCaptureDivisor);
    // Without a codec byte rate no block size can be derived, so the unrounded size is kept.
    if (codec.avgBytesPerSec == 0)
        return int(bytes);
    // PCM bytes that one codec block stands for: blockAlign 55 at 1375 bytes a second against
    // 16000 PCM bytes gives 55 * 16000 / 1375 = 640.
    const std::int64_t block = std::int64_t(codec.blockAlign) * pcm.avgBytesPerSec / codec.avgBytesPerSec;
    if (block <= 0)
        return int(bytes);
    // 8000 - 8000 % 640 = 7680, twelve blocks; max keeps one whole block when the divided size is
    // smaller than a block.
    return int(std::max(block, bytes - bytes % block));
}

TVoiceThread::TVoiceThread(TVoiceChannelConfig config, TVoiceDelegate delegate, QObject* parent)
    : QObject(parent), m_config(withBackend(std::move(config))), m_delegate(std::move(delegate)),
      m_suppressSilence(m_config.suppressSilence), m_silenceThreshold(m_config.silenceThreshold),
      m_autoAdjust(m_config.autoAdjust) {
    // The timer is only configured here; connectChannel starts it after a successful join.
    m_tmrKeepAlive.setInterval(kVoiceKeepAliveIntervalMs);
    connect(&m_tmrKeepAlive, &QTimer::timeout, this, [this] { keepAlive(); });
    m_setupSucceeded = setUp();
}

TVoiceThread::~TVoiceThread() {
    // The reader thread is stopped first so it no longer reads the socket or plays on players that
    // are freed below.
    stop();
    m_tmrKeepAlive.stop();
    m_capture.reset();
    m_players.clear();
    net::releaseIOHandler(m_socket);
}

bool TVoiceThread::setUp() {
    // Read before any device is opened, so the levels applied further down are the stored ones
    // from before opening.
    const TStoredLevels levels = m_delegate.refreshLevelControls ? m_delegate.refreshLevelControls() : TStoredLevels{};

    auto codec = BuildVoiceFormat(m_config.codecIndex);
    auto pcm = codec ? BuildPcmFormat(codec->bitsPerSample, codec->samplesPerSec) : std::nullopt;
    if (!codec || !pcm)
        return false;
    m_codecFormat = *codec;
    m_pcmFormat = *pcm;
    // An encoder that does not open fails the set-up before any device is opened.
    if (!m_encoder.open(m_pcmFormat, m_codecFormat, true))
        return false;

    // Without a microphone the channel still listens.
    try {
        auto capture = std::make_unique<TACMIn>(m_config.backend);
        // Size, count and callback are set before open; the callback runs OnCaptureBuffer on this
        // object.
        capture->SetBufferSize(captureBufferBytes(m_pcmFormat, m_codecFormat, m_config.captureDivisor));
        capture->SetNumBuffers(kCaptureBuffers);
        capture->OnBufferFull = [this](TACMIn&, std::span<std::uint8_t> data) { OnCaptureBuffer(data); };
        capture->open(m_pcmFormat, m_config.audioInDeviceId);
        // Kept only after open succeeded; a throw leaves m_capture null and m_captureReady false.
        m_capture = std::move(capture);
        m_captureReady = true;
    } catch (const std::exception&) {
        m_captureReady = false;
    }

    m_players = makeVoicePlayers(m_config.codecIndex, clampTalkerLimit(m_config.talkerLimit),
                                 m_config.playbackBufferCount, m_config.audioOutDeviceId, m_config.backend);

    // Built once; buildVoicePacket only rewrites its length for each packet.
    m_sendHeader = voicePacketHeader(m_config.userId, m_config.room);
    m_channelReady = true;

    // Opening devices may have moved their levels; the session's stored ones win.
    if (levels.speakerVolume >= 0)
        SetSpeakerVolume(m_config.audioOutDeviceId, std::uint16_t(levels.speakerVolume), *m_config.backend);
    if (levels.micLevel >= 0)
        SetMicLevel(m_config.audioInDeviceId, std::uint16_t(levels.micLevel), *m_config.backend);
    // Read again so the session's stored values reflect the levels just applied.
    if (m_delegate.refreshLevelControls)
        m_delegate.refreshLevelControls();
    return true;
}

int TVoiceThread::connectChannel() {
    // Starts as a failure so an exception before the version check still returns
    // kVoiceConnectFailed.
    int code = kVoiceConnectFailed;
    try {
        net::attachIOHandler(m_socket, m_config.proxy, false);
        m_socket.setHost(m_config.host);
        m_socket.setPort(m_config.port);
        m_socket.connect(kVoiceConnectTimeoutMs);
        // A refusing HTTP proxy leaves the client unconnected without throwing.
        if (!m_socket.connected())
            return kVoiceConnectFailed;
        // A nonzero code from the version check is returned as it stands.
        code = m_delegate.checkVersion(m_socket, wire::VoiceChannel);
        if (code == 0) {
            // The signed room is sent by its bit pattern: -1 goes out as 65535.
            const wire::Bytes join = voiceJoinBytes(m_config.userId, m_config.password, std::uint16_t(m_config.room));
            m_socket.writeAll(join.data(), join.size());
            // A server that never answers must not hold the main thread for ever.
            m_socket.setReadTimeout(kVoiceJoinAnswerTimeoutMs);
            std::array<std::uint8_t, wire::MessageHeader::kSize> answer;
            // Only the answer's header is read; its status decides whether the join counts.
            m_socket.readExact(answer.data(), answer.size());
            // From here the reader waits for a frame to begin without limit, and for the rest of it with one.
            m_socket.setReadTimeout(kVoiceFrameSilenceMs);
            // A refused join is answered with a status and a closed connection: not a working channel.
            if (wire::MessageHeader::parse(answer).status != 0)
                code = kVoiceConnectFailed;
        }
    } catch (const std::exception&) {
        code = kVoiceConnectFailed;
    }
    // The keep-alive timer runs only for a joined channel; every failure disconnects the socket.
    if (code == 0)
        m_tmrKeepAlive.start();
    else
        m_socket.disconnect();
    return code;
}

void TVoiceThread::resume() {
    // A second call while the reader is joinable starts no second thread.
    if (!m_reader.joinable())
        m_reader = std::thread([this] { readerLoop(); });
}

void TVoiceThread::stop() {
    // The flag is set before disconnecting, so the loop ends once the pending read fails.
    m_terminated = true;
    m_socket.disconnect();
    if (m_reader.joinable())
        m_reader.join();
}

void TVoiceThread::SetTransmitting(std::uint8_t on) {
    std::lock_guard lock(m_lock);
    m_transmitting = on;
}

void TVoiceThread::post(VoiceStatus status) {
    if (m_delegate.post)
        m_delegate.post(protocol::WM::AudioDisconnected, static_cast<int>(status), 0);
}

void TVoiceThread::OnCaptureBuffer(std::span<std::uint8_t> data) {
    // Loaded once, so the value tested and the value posted are the same.
    const std::uint8_t transmitting = m_transmitting.load();
    if (data.empty() || transmitting == 0)
        return;
    try {
        const int bits = m_pcmFormat.bitsPerSample;
        const std::int32_t peak = PeakLevel(data, bits);
        if (m_delegate.post)
            m_delegate.post(protocol::WM::InputLevel, peak, transmitting);
        if (m_autoAdjust && peak > kAutoAdjustPeak) {
            // The reduction changes data in place, so the encoded audio is the turned-down one: a
            // peak of 30000 exceeds 29490 and loses 10 percent.
            ApplyGainPercent(data, bits, kAutoAdjustPercent);
            if (m_delegate.post)
                m_delegate.post(protocol::WM::MicGainStep, peak, kAutoAdjustPercent);
        }
        // The test uses the peak measured before any reduction.
        if (m_suppressSilence && peak <= m_silenceThreshold)
            return;
        // A conversion that yields no bytes sends nothing.
        if (!m_encoder.convert(data, m_compressed) || m_compressed.empty())
            return;
        buildVoicePacket(m_sendHeader, m_compressed, m_packet);
        m_socket.writeAll(m_packet.data(), m_packet.size());
    } catch (const std::exception&) {
        // A failed send is only reported; the channel stays as it is and nothing escapes the
        // handler.
        post(VoiceStatus::PacketSendFailed);
    }
}

void TVoiceThread::keepAlive() {
    // Nothing is sent while disconnected or while transmitting is nonzero.
    if (!m_socket.connected() || m_transmitting.load() != 0)
        return;
    try {
        const wire::Bytes header = voiceKeepAliveBytes(m_config.userId, m_config.room);
        m_socket.writeAll(header.data(), header.size());
    } catch (const std::exception&) {
        post(VoiceStatus::KeepAliveFailed);
    }
}

void TVoiceThread::readerLoop() {
    wire::MessageHeader header;
    wire::Bytes payload;
    // Reads go through the socket, so the read timeout set after the join applies to each frame's
    // bytes.
    const ReadExact read = [this](void* buffer, std::size_t n) { m_socket.readExact(buffer, n); };
    while (!m_terminated && m_socket.connected()) {
        // Errors are caught per frame: framing and timeout errors disconnect so the loop ends,
        // other errors leave it running while the socket stays connected.
        try {
            m_socket.waitReadable(-1);
            if (!readVoiceFrame(read, header, payload))
                continue;
            // A level is posted only when a player took the packet.
            if (const auto peak = playVoicePacket(m_players, header.userId, payload); peak && m_delegate.post)
                m_delegate.post(protocol::WM::OutputLevel, *peak, 0);
        } catch (const wire::WireError&) {
            // The stream can no longer be cut into frames.
            m_socket.disconnect();
        } catch (const net::NetTimeoutError&) {
            // A frame stalled halfway: what follows could not be cut into frames either.
            m_socket.disconnect();
        } catch (const std::exception&) {
        }
    }
    // Posted from the voice thread on every end of the loop, including one caused by stop.
    post(VoiceStatus::ReaderEnded);
}

int StartVoiceChannel(std::unique_ptr<TVoiceThread>& slot, const TVoiceChannelConfig& config,
                      const TVoiceDelegate& delegate) {
    StopVoiceChannel(slot);
    slot = std::make_unique<TVoiceThread>(config, delegate);
    // A failed set-up gives kVoiceAudioFailed and destroys the half-built channel.
    if (!slot->setupSucceeded()) {
        slot.reset();
        return kVoiceAudioFailed;
    }
    const int code = slot->connectChannel();
    if (code != 0) {
        // connectChannel has already disconnected the socket on failure.
        slot.reset();
        return code;
    }
    // The reader starts only after a successful join, then Started is posted.
    slot->resume();
    if (delegate.post)
        delegate.post(protocol::WM::AudioDisconnected, static_cast<int>(VoiceStatus::Started), 0);
    return 0;
}

void StopVoiceChannel(std::unique_ptr<TVoiceThread>& slot) {
    if (!slot)
        return;
    try {
        // Exceptions from stop are swallowed so the slot is always emptied.
        slot->stop();
    } catch (const std::exception&) {
    }
    slot.reset();
}

} // namespace audio
