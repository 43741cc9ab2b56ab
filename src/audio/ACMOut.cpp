/*
 * Plays blocks through a playback stream, bounded by slots: play takes a slot before writing, and
 * the stream's done callback returns one and then calls OnBufferPlayed. m_streamMutex guards the
 * stream and the decoder for open, play, close and active; m_slotMutex guards the two counts that
 * the callback also touches. For a non-PCM format, open sets up the decoder to 16-bit PCM at the
 * same rate, and play converts each block before writing it.
 */
#include "audio/ACMOut.h"

#include <algorithm>

namespace audio {

TACMOut::TACMOut(std::shared_ptr<platform::AudioBackend> backend) : m_backend(std::move(backend)) {}

TACMOut::~TACMOut() {
    close();
}

std::uint8_t TACMOut::NumBuffers() const {
    std::lock_guard lock(m_slotMutex);
    return m_numBuffers;
}

void TACMOut::SetNumBuffers(std::uint8_t count) {
    std::lock_guard lock(m_slotMutex);
    // Computed in int, so it can go negative before clamping. With 4 slots and 1 free, setting 2
    // gives 1 + 2 - 4 = -1, clamped to 0; setting 6 gives 3.
    m_numBuffersLeft = std::uint8_t(std::max(0, m_numBuffersLeft + count - m_numBuffers));
    m_numBuffers = count;
}

std::uint8_t TACMOut::NumBuffersLeft() const {
    std::lock_guard lock(m_slotMutex);
    return m_numBuffersLeft;
}

bool TACMOut::active() const {
    std::lock_guard lock(m_streamMutex);
    return m_stream != nullptr;
}

void TACMOut::open(const WaveFormat& format, int deviceId) {
    std::lock_guard lock(m_streamMutex);
    if (m_stream)
        return;
    WaveFormat pcm = format;
    if (!format.isPcm()) {
        pcm = WaveFormat::pcm(16, format.samplesPerSec);
        if (!m_decoder.open(format, pcm))
            throw TACMOutError("WaveOutOpen", int(platform::DeviceResult::BadFormat));
    } else {
        m_decoder.close();
    }
    // Takes only the slot lock, never m_streamMutex, so close can wait for a running callback
    // while holding the stream lock.
    auto done = [this] {
        returnSlot();
        if (OnBufferPlayed)
            OnBufferPlayed(*this);
    };
    {
        std::lock_guard slotLock(m_slotMutex);
        // All slots are freed before the stream exists, so no callback can return a slot
        // concurrently.
        m_numBuffersLeft = m_numBuffers;
    }
    std::unique_ptr<platform::PlaybackStream> stream;
    const auto r = m_backend->openPlayback(deviceId, pcm.pcmFormat(), "Voice", done, stream);
    if (r != platform::DeviceResult::Ok)
        throw TACMOutError("WaveOutOpen", int(r));
    m_stream = std::move(stream);
}

void TACMOut::play(std::span<const std::uint8_t> data) {
    std::lock_guard lock(m_streamMutex);
    if (data.empty() || !m_stream || !takeSlot())
        return;
    if (m_decoder.isOpen()) {
        // A block that fails to decode never reaches the device, so its slot is returned here.
        if (!m_decoder.convert(data, m_decoded)) {
            returnSlot();
            return;
        }
        data = m_decoded;
    }
    // A refused write never plays and never triggers the done callback, so its slot is returned
    // here.
    if (m_stream->write(data) != platform::DeviceResult::Ok)
        returnSlot();
}

void TACMOut::close() {
    // Destroying the stream waits for a running block-done call, which takes only the slot lock.
    std::lock_guard lock(m_streamMutex);
    m_stream.reset();
}

bool TACMOut::takeSlot() {
    std::lock_guard lock(m_slotMutex);
    if (m_numBuffersLeft == 0)
        return false;
    --m_numBuffersLeft;
    return true;
}

void TACMOut::returnSlot() {
    std::lock_guard lock(m_slotMutex);
    // Capped at NumBuffers, so a slot returned after SetNumBuffers has shrunk the count cannot
    // push the free count past the total.
    if (m_numBuffersLeft < m_numBuffers)
        ++m_numBuffersLeft;
}

} // namespace audio
