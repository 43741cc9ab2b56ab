/*
 * Opens a capture stream whose sink, on the device layer's thread, copies each buffer and posts it
 * to this object's thread with runOnMain; deliver then hands it to OnBufferFull. m_waiting counts
 * posted buffers, and the sink drops a buffer once NumBuffers already wait. Each post carries the
 * generation taken at open, so deliver ignores posts from an earlier open or arriving after close.
 */
#include "audio/ACMIn.h"

#include "protocol/MainThreadGate.h"

#include <algorithm>

namespace audio {

TACMIn::TACMIn(std::shared_ptr<platform::AudioBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)) {}

TACMIn::~TACMIn() {
    close();
}

void TACMIn::SetBufferSize(int bytes) {
    // Ignored while active, because the open stream keeps the size it was opened with.
    if (!active())
        m_bufferSize = bytes;
}

void TACMIn::SetNumBuffers(int count) {
    if (!active())
        m_numBuffers = std::clamp(count, kMinBuffers, kMaxBuffers);
}

void TACMIn::open(const WaveFormat& format, int deviceId) {
    if (active())
        return;
    const platform::PcmFormat sampleFormat = format.pcmFormat();
    if (!format.isPcm() || !sampleFormat.valid())
        throw TACMInError("WaveIn-Open", int(platform::DeviceResult::BadFormat));
    // Whole frames only: a buffer ending inside a sample would shift every later one.
    const std::size_t bytes = std::max(m_bufferSize, 0) / sampleFormat.bytesPerFrame() * sampleFormat.bytesPerFrame();
    if (bytes == 0)
        throw TACMInError("WaveIn-Open", int(platform::DeviceResult::InvalidParam));

    const unsigned generation = ++m_generation;
    const int limit = m_numBuffers;
    auto sink = [this, generation, limit](std::span<const std::uint8_t> pcm) {
        // fetch_add returns the count before this buffer; when the limit already wait, the buffer
        // is dropped and the count is undone.
        if (m_waiting.fetch_add(1) >= limit) {
            --m_waiting;
            return;
        }
        protocol::runOnMain(this,
                            [this, generation, data = std::vector<std::uint8_t>(pcm.begin(), pcm.end())]() mutable {
                                deliver(generation, data);
                            });
    };
    std::unique_ptr<platform::CaptureStream> stream;
    const auto r = m_backend->openCapture(deviceId, sampleFormat, bytes, m_numBuffers, "Microphone", sink, stream);
    if (r != platform::DeviceResult::Ok)
        throw TACMInError("WaveIn-Open", int(r));
    m_format = format;
    m_stream = std::move(stream);
}

void TACMIn::close() {
    // Destroying the stream waits for a running sink call, so none runs after this.
    m_stream.reset();
}

void TACMIn::deliver(unsigned generation, std::vector<std::uint8_t>& data) {
    // Decremented before any check, so a delivery that is ignored still frees its place.
    --m_waiting;
    if (!active() || generation != m_generation || !OnBufferFull)
        return;
    OnBufferFull(*this, data);
}

} // namespace audio
