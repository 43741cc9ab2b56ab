/*
 * Turns beep requests into 48 kHz mono 16-bit sine blocks played through the audio backend. beep()
 * only checks a tone, queues it under the mutex and wakes a worker thread. The worker pops tones,
 * opens the playback stream for the first one and writes each synthesized block. It counts the
 * blocks in flight through the callback it gives to openPlayback, and closes the stream once that
 * count is zero and no tone has come for a second. toneGenerator() builds a process-wide device
 * generator on first use, and setToneGenerator() replaces it, for example with a
 * CountingToneGenerator.
 */
#include "platform/audio/ToneGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <numbers>
#include <thread>

namespace platform {
namespace {

// Mono 16-bit at 48000 Hz makes each frame two bytes, and it is why beep() rejects frequencies at
// or above 24000 Hz.
constexpr PcmFormat kToneFormat{48000, 1, 16};
// Requests beyond eight waiting tones are dropped, and longer durations are cut to ten seconds,
// which caps one block at 480000 frames (960000 bytes).
constexpr std::size_t kMaxQueuedTones = 8;
constexpr int kMaxDurationMs = 10000;
constexpr auto kIdleClose = std::chrono::seconds(1);
// A quarter of full scale, about 8192, so the samples stay well inside the int16 range.
constexpr double kAmplitude = 0.25 * 32767;

// A sine with short raised-cosine edges, so the tone starts and ends without a click.
std::vector<std::uint8_t> sine(int frequencyHz, int durationMs) {
    // Example: 440 Hz for 100 ms gives 4800 frames and an edge of min(240, 1200) = 240 frames (5
    // ms). For very short tones the edge shrinks to a quarter of the frames, so the two ramps
    // never overlap.
    const std::size_t frames = std::size_t(kToneFormat.sampleRate) * durationMs / 1000;
    const std::size_t edge = std::min<std::size_t>(kToneFormat.sampleRate / 200, frames / 4);
    std::vector<std::uint8_t> pcm;
    pcm.reserve(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = 1;
        // Distance to the nearer end, so the ramp rises over the first edge frames and falls the
        // same way over the last ones. The gain is 0 at an end and nears 1 at edge frames in.
        const std::size_t fromEdge = std::min(i, frames - 1 - i);
        if (fromEdge < edge)
            gain = 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / edge);
        const double t = double(i) / kToneFormat.sampleRate;
        const auto v = std::int16_t(std::lround(kAmplitude * gain * std::sin(2 * std::numbers::pi * frequencyHz * t)));
        // Little-endian sample order, low byte first.
        pcm.push_back(std::uint8_t(v));
        pcm.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    }
    return pcm;
}

class DeviceToneGenerator final : public ToneGenerator {
public:
    // m_thread is declared last, so the worker starts only after every other member is
    // initialized.
    DeviceToneGenerator(std::shared_ptr<AudioBackend> backend, int deviceId)
        : m_backend(std::move(backend)), m_deviceId(deviceId), m_thread([this] { run(); }) {}

    // Setting m_stop under the lock before notifying keeps the worker from missing the wakeup. The
    // worker closes the stream before join returns, and tones still queued are not played.
    ~DeviceToneGenerator() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Ignores zero or negative values, frequencies at or above 24000 Hz, and any request made
    // while eight tones are already waiting.
    void beep(int frequencyHz, int durationMs) override {
        if (frequencyHz <= 0 || frequencyHz >= int(kToneFormat.sampleRate / 2) || durationMs <= 0)
            return;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.size() >= kMaxQueuedTones)
                return;
            m_queue.push_back({frequencyHz, std::min(durationMs, kMaxDurationMs)});
        }
        m_wake.notify_all();
    }

private:
    using Tone = CountingToneGenerator::Tone;

    // The worker owns the stream: it opens it for the first tone and closes it once the device has played
    // everything and no tone came for a while.
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_queue.empty()) {
                const Tone tone = m_queue.front();
                m_queue.pop_front();
                // The lock is released while playing so that beep() and the stream callback can
                // take it during the open and the write.
                lock.unlock();
                play(tone);
                lock.lock();
            } else if (m_stream && m_playing == 0) {
                if (!m_wake.wait_for(lock, kIdleClose, [this] { return m_stop || !m_queue.empty(); }))
                    closeStream(lock);
            } else {
                // Either blocks are still playing or there is no stream: sleep until a tone
                // arrives, a stop is asked for, or the callback brings m_playing to 0 while a
                // stream exists.
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty() || (m_stream && m_playing == 0); });
            }
        }
        closeStream(lock);
    }

    // Runs on the worker without the lock held. If the stream cannot be opened the tone is
    // dropped, and the next tone tries the open again.
    void play(const Tone& tone) {
        if (!m_stream) {
            // Called when a written block is done; decrementing and notifying lets run() see that
            // the device has gone quiet.
            auto done = [this] {
                {
                    std::lock_guard lock(m_mutex);
                    --m_playing;
                }
                m_wake.notify_all();
            };
            std::unique_ptr<PlaybackStream> stream;
            if (m_backend->openPlayback(m_deviceId, kToneFormat, "Beep", done, stream) != DeviceResult::Ok)
                return;
            std::lock_guard lock(m_mutex);
            m_stream = std::move(stream);
        }
        {
            std::lock_guard lock(m_mutex);
            ++m_playing;
        }
        if (m_stream->write(sine(tone.frequencyHz, tone.durationMs)) != DeviceResult::Ok) {
            std::lock_guard lock(m_mutex);
            --m_playing;
        }
    }

    // Closes outside the lock: the stream's last callbacks take it.
    void closeStream(std::unique_lock<std::mutex>& lock) {
        // Moving the stream out under the lock leaves m_stream null before destruction. Afterwards
        // m_playing restarts at 0, so the next stream begins with a fresh count.
        auto stream = std::move(m_stream);
        lock.unlock();
        stream.reset();
        lock.lock();
        m_playing = 0;
    }

    const std::shared_ptr<AudioBackend> m_backend;
    const int m_deviceId;
    std::mutex m_mutex; // guards the queue, the stream pointer, the count of blocks playing and m_stop
    std::condition_variable m_wake;
    std::deque<Tone> m_queue;
    std::unique_ptr<PlaybackStream> m_stream;
    // Blocks written to the stream and not yet reported done by its callback.
    int m_playing = 0;
    bool m_stop = false;
    std::thread m_thread;
};

// Guards the creation and the replacement of the process-wide generator.
std::mutex g_generatorMutex;
std::unique_ptr<ToneGenerator> g_generator;

} // namespace

std::unique_ptr<ToneGenerator> makeDeviceToneGenerator(std::shared_ptr<AudioBackend> backend, int deviceId) {
    return std::make_unique<DeviceToneGenerator>(std::move(backend), deviceId);
}

// The returned reference is valid only until setToneGenerator replaces the generator.
ToneGenerator& toneGenerator() {
    std::lock_guard lock(g_generatorMutex);
    if (!g_generator)
        g_generator = makeDeviceToneGenerator(audioBackend());
    return *g_generator;
}

void setToneGenerator(std::unique_ptr<ToneGenerator> generator) {
    std::lock_guard lock(g_generatorMutex);
    // The previous generator is destroyed here, which joins its worker and closes its stream.
    // After passing null, the next toneGenerator() call builds a device generator again.
    g_generator = std::move(generator);
}

} // namespace platform
