#pragma once
// The audio wizard's microphone test: the own voice through the room's codec and back to the speakers. Capture
// buffers of 200 ms are measured and compressed on the main thread and put into a one-slot mailbox; the loopback
// thread (TWizPlayThread) takes the newest block and plays it on an output opened with the codec format, which
// decodes it. A slow output drops blocks instead of falling behind.
//
// Threads: TAudioLoopback lives on the main thread, which also runs the capture callback and the encoder. The
// loopback thread only waits for and plays blocks; the mailbox's lock guards the block between them.

#include "audio/ACMIn.h"
#include "audio/ACMOut.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>

namespace audio {

/// One block of compressed bytes between the capture side and the loopback thread. A block put while the
/// previous one waits replaces it; a signal given while the taker is busy is kept until it waits again.
class TLoopbackMailbox {
public:
    /// Capture side: keeps a copy of the block, dropping one not yet taken, and wakes the taker.
    void put(std::span<const std::uint8_t> block);
    /// Loopback thread: waits up to timeout for a block; the block (moved out), or nullopt after the time-out or
    /// once closed.
    std::optional<wire::Bytes> take(std::chrono::milliseconds timeout);
    /// Wakes a waiting taker for good: every later take returns nullopt at once.
    void close();
    /// Opens it again, empty (a new test).
    void reset();

private:
    std::mutex m_lock; // guards everything below
    std::condition_variable m_event;
    wire::Bytes m_block;
    bool m_signalled = false;
    bool m_closed = false;
};

/// The loopback thread: until stopped, waits for the mailbox's blocks and plays each on the output.
class TWizPlayThread {
public:
    static constexpr std::chrono::milliseconds kWait{2000};

    TWizPlayThread(TLoopbackMailbox& mailbox, TACMOut& output);
    /// Terminates the thread and waits for it.
    ~TWizPlayThread();
    TWizPlayThread(const TWizPlayThread&) = delete;
    TWizPlayThread& operator=(const TWizPlayThread&) = delete;

private:
    TLoopbackMailbox& m_mailbox;
    TACMOut& m_output;
    std::atomic<bool> m_terminated{false};
    std::thread m_thread;
};

/// What the test runs with.
struct TLoopbackConfig {
    std::int32_t codecIndex = 0;
    int audioInDeviceId = 0;
    int audioOutDeviceId = 0;
    /// DoNotSuppressSilence: every buffer is looped back, however quiet.
    bool doNotSuppressSilence = false;
    /// SilenceSuppressionLevel, compared here with the per-mille peak.
    int silenceThreshold = 96;
    std::shared_ptr<platform::AudioBackend> backend; ///< null: the program's
};

class TAudioLoopback : public QObject {
    Q_OBJECT
public:
    static constexpr int kCaptureBuffers = 2;

    explicit TAudioLoopback(QObject* parent = nullptr);
    ~TAudioLoopback() override;

    /// Capture buffer bytes: 200 ms of the PCM format.
    static int captureBufferBytes(const WaveFormat& pcm) { return int(pcm.avgBytesPerSec / 5); }
    /// Whether a buffer of this per-mille level is looped back.
    static bool audible(int levelPerMille, const TLoopbackConfig& config) {
        return config.doNotSuppressSilence || levelPerMille >= config.silenceThreshold;
    }

    /// Builds the formats, opens the encoder, the capture, the output, starts the loopback thread and the
    /// capture. False (and nothing running) when any step fails. Does nothing while running.
    bool start(const TLoopbackConfig& config);
    /// Closes the capture, ends the loopback thread, frees the output, the capture and the encoder.
    void stop();
    bool running() const { return m_running; }
    const WaveFormat& pcmFormat() const { return m_pcm; }
    /// Blocks put into the mailbox since the test started.
    int loopedBlocks() const { return m_loopedBlocks; }

    /// One filled capture buffer (main thread): measured, compressed and posted when audible; then level().
    void OnCaptureBuffer(std::span<const std::uint8_t> data);

signals:
    /// The per-mille peak of each capture buffer (0..1000).
    void level(int perMille);

private:
    TLoopbackConfig m_config;
    WaveFormat m_codec;
    WaveFormat m_pcm;
    TAcmLiveConverter m_encoder;
    wire::Bytes m_compressed;
    TLoopbackMailbox m_mailbox;
    std::unique_ptr<TACMOut> m_output;
    std::unique_ptr<TACMIn> m_capture;
    std::unique_ptr<TWizPlayThread> m_player;
    bool m_running = false;
    int m_loopedBlocks = 0;
};

} // namespace audio
