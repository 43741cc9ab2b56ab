#pragma once
// A camera whose pictures come from a producer at a steady rate, on a thread of its own: the test pattern and
// video files. Internal to the camera layer.

#include "platform/camera/Camera.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class PacedCameraStream final : public CameraStream {
public:
    /// Fills the picture (R, G, B, rows of width * 3 bytes) with frame `index`; false when the source has ended.
    using Producer = std::function<bool(std::uint64_t index, std::uint8_t* rgb, int stride)>;

    PacedCameraStream(CameraFormat format, Producer produce, CameraFrameSink sink, CameraStoppedSink stopped);
    ~PacedCameraStream() override;

    CameraFormat format() const override { return m_format; }

private:
    void run();

    const CameraFormat m_format;
    const Producer m_produce;
    const CameraFrameSink m_sink;
    const CameraStoppedSink m_stopped;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace platform
