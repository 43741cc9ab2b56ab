/*
 * Runs a producer on its own thread at the format's frame rate and hands each filled picture to
 * the sink. It stops when the destructor sets the stop flag or the producer reports the end of its
 * source. The thread member is declared last, so it starts only after every other member is
 * initialised.
 */
#include "platform/camera/PacedCamera.h"

#include <algorithm>
#include <vector>

namespace platform {

PacedCameraStream::PacedCameraStream(CameraFormat format, Producer produce, CameraFrameSink sink,
                                     CameraStoppedSink stopped)
    : m_format(format), m_produce(std::move(produce)), m_sink(std::move(sink)), m_stopped(std::move(stopped)),
      m_thread([this] { run(); }) {}

// Setting the flag under the mutex before notifying means the wake cannot fall between run's check
// and its wait.
PacedCameraStream::~PacedCameraStream() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void PacedCameraStream::run() {
    using Clock = std::chrono::steady_clock;
    const int stride = m_format.width * 3;
    std::vector<std::uint8_t> picture(std::size_t(stride) * m_format.height);
    // At 30 fps the period is about 33.3 ms; a rate of zero or less falls back to 30.
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / (m_format.framesPerSecond > 0 ? m_format.framesPerSecond : 30)));
    auto due = Clock::now();
    std::unique_lock lock(m_mutex);
    for (std::uint64_t index = 0;; ++index) {
        if (m_wake.wait_until(lock, due, [this] { return m_stop; }))
            return;
        // A machine that fell behind does not catch up in a burst.
        due = std::max(due + period, Clock::now());
        // Producer and sinks run unlocked, so the destructor can set m_stop meanwhile; the next
        // wait sees it.
        lock.unlock();
        const bool produced = m_produce(index, picture.data(), stride);
        if (produced)
            m_sink(CameraFrame{m_format.width, m_format.height, stride, picture.data()});
        else if (m_stopped)
            m_stopped();
        lock.lock();
        if (!produced)
            return;
    }
}

} // namespace platform
