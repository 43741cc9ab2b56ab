#pragma once
// Microphone capture: fills buffers of BufferSize bytes from a capture device and hands each one, as a private
// copy, to OnBufferFull on the thread that opened the component (the main thread for the voice channel).
//
// Threads: create, open, close, the setters and destruction on one thread with a Qt event loop; OnBufferFull
// runs there too. The device layer's thread only copies buffers and posts them.

#include "audio/AudioDeviceError.h"
#include "audio/SoundUtils.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

namespace audio {

class TACMIn : public QObject {
public:
    /// The buffer is the handler's to change; it lives until the handler returns. The handler runs from the
    /// event loop and must not throw.
    using TBufferFullEvent = std::function<void(TACMIn& sender, std::span<std::uint8_t> data)>;

    static constexpr int kMinBuffers = 2;
    static constexpr int kMaxBuffers = 64;

    explicit TACMIn(std::shared_ptr<platform::AudioBackend> backend = platform::audioBackend(),
                    QObject* parent = nullptr);
    ~TACMIn() override;

    /// Bytes per buffer (default 8192), used as whole frames: a partial frame at the end is left out.
    int BufferSize() const { return m_bufferSize; }
    /// How many buffers may wait for the handler (2..64, default 4); a buffer filled while that many wait is
    /// lost, as with a device that has no free buffer.
    int NumBuffers() const { return m_numBuffers; }
    /// Both are kept for the next open while the component is active.
    void SetBufferSize(int bytes);
    void SetNumBuffers(int count);

    TBufferFullEvent OnBufferFull;

    /// Starts capturing from the device in the PCM format; does nothing while active. Throws TACMInError
    /// ("WaveIn-Open" and the reason) when the device cannot be opened.
    void open(const WaveFormat& format, int deviceId);
    /// Stops capturing; buffers not yet handed over are dropped.
    void close();
    bool active() const { return m_stream != nullptr; }
    const WaveFormat& format() const { return m_format; }

private:
    void deliver(unsigned generation, std::vector<std::uint8_t>& data);

    const std::shared_ptr<platform::AudioBackend> m_backend;
    int m_bufferSize = 8192;
    int m_numBuffers = 4;
    WaveFormat m_format;
    std::unique_ptr<platform::CaptureStream> m_stream;
    // Each open counts up, so buffers still posted from an earlier open are recognised and dropped.
    unsigned m_generation = 0;
    // Buffers posted to this thread and not yet handled; written by both threads.
    std::atomic<int> m_waiting{0};
};

} // namespace audio
