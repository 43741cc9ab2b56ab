/*
 * Runs the microphone test's loopback. The capture callback measures each buffer, compresses the
 * audible ones and drops the result into a one-slot mailbox, and a dedicated thread takes blocks
 * from it and plays them. start opens the encoder, the output and the player thread before the
 * capture, so no buffer arrives before its consumers exist. stop closes the capture first and ends
 * the thread before freeing the output that thread plays on.
 */
#include "audio/AudioLoopback.h"

namespace audio {

void TLoopbackMailbox::put(std::span<const std::uint8_t> block) {
    {
        std::lock_guard lock(m_lock);
        m_block.assign(block.begin(), block.end());
        m_signalled = true;
    }
    m_event.notify_one();
}

std::optional<wire::Bytes> TLoopbackMailbox::take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    // The predicate lets a put made before this wait count. A close wins over a waiting block, so
    // shutdown never plays one more block.
    if (!m_event.wait_for(lock, timeout, [this] { return m_signalled || m_closed; }) || m_closed)
        return std::nullopt;
    m_signalled = false;
    // Moving the block out leaves the slot empty for the next put without a copy.
    return std::exchange(m_block, {});
}

void TLoopbackMailbox::close() {
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
    }
    m_event.notify_all();
}

void TLoopbackMailbox::reset() {
    std::lock_guard lock(m_lock);
    m_block.clear();
    m_signalled = false;
    m_closed = false;
}

TWizPlayThread::TWizPlayThread(TLoopbackMailbox& mailbox, TACMOut& output)
    : m_mailbox(mailbox), m_output(output), m_thread([this] {
          // m_terminated is only checked between takes. The destructor's close wakes a waiting
          // take, so the loop sees the flag without waiting out kWait.
          while (!m_terminated)
              if (auto block = m_mailbox.take(kWait))
                  m_output.play(*block);
      }) {}

TWizPlayThread::~TWizPlayThread() {
    m_terminated = true;
    m_mailbox.close();
    m_thread.join();
}

TAudioLoopback::TAudioLoopback(QObject* parent) : QObject(parent) {}

TAudioLoopback::~TAudioLoopback() {
    stop();
}

bool TAudioLoopback::start(const TLoopbackConfig& config) {
    if (m_running)
        return true;
    m_config = config;
    if (!m_config.backend)
        m_config.backend = platform::audioBackend();
    const auto codec = BuildVoiceFormat(config.codecIndex);
    const auto pcm = codec ? BuildPcmFormat(codec->bitsPerSample, codec->samplesPerSec) : std::nullopt;
    if (!codec || !pcm || !m_encoder.open(*pcm, *codec, true))
        return false;
    m_codec = *codec;
    m_pcm = *pcm;
    try {
        auto capture = std::make_unique<TACMIn>(m_config.backend);
        capture->SetBufferSize(captureBufferBytes(m_pcm));
        capture->SetNumBuffers(kCaptureBuffers);
        capture->OnBufferFull = [this](TACMIn&, std::span<std::uint8_t> data) { OnCaptureBuffer(data); };
        auto output = std::make_unique<TACMOut>(m_config.backend);
        output->open(m_codec, config.audioOutDeviceId);
        m_mailbox.reset();
        m_loopedBlocks = 0;
        m_output = std::move(output);
        m_player = std::make_unique<TWizPlayThread>(m_mailbox, *m_output);
        m_capture = std::move(capture);
        m_capture->open(m_pcm, config.audioInDeviceId);
    } catch (const std::exception&) {
        stop();
        m_encoder.close();
        return false;
    }
    m_running = true;
    return true;
}

void TAudioLoopback::stop() {
    if (m_capture)
        m_capture->close();
    m_player.reset();
    m_output.reset();
    m_capture.reset();
    m_encoder.close();
    m_running = false;
}

void TAudioLoopback::OnCaptureBuffer(std::span<const std::uint8_t> data) {
    const int perMille = PeakPerMille(data, m_pcm.bitsPerSample);
    // Quiet buffers are neither encoded nor posted unless silence suppression is off. A conversion
    // that yields no bytes posts nothing. The level is still emitted for every buffer.
    if (audible(perMille, m_config) && m_encoder.convert(data, m_compressed) && !m_compressed.empty()) {
        m_mailbox.put(m_compressed);
        ++m_loopedBlocks;
    }
    emit level(perMille);
}

} // namespace audio
