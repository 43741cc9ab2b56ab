#pragma once
// The program's beeps: a short sine through the sound device layer.

#include "platform/audio/AudioBackend.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class ToneGenerator {
public:
    virtual ~ToneGenerator() = default;
    /// Starts a tone and returns at once; a tone asked for while another plays follows it. Without a device
    /// that can play it, nothing happens and nothing is reported. Any thread.
    virtual void beep(int frequencyHz, int durationMs) = 0;
};

/// Plays tones on a playback device of the backend, opening a stream for a run of tones and closing it after
/// a second without any.
std::unique_ptr<ToneGenerator> makeDeviceToneGenerator(std::shared_ptr<AudioBackend> backend, int deviceId = 0);

/// Test backend: keeps the tones it was asked for.
class CountingToneGenerator final : public ToneGenerator {
public:
    struct Tone {
        int frequencyHz = 0;
        int durationMs = 0;
        bool operator==(const Tone&) const = default;
    };
    void beep(int frequencyHz, int durationMs) override {
        std::lock_guard lock(m_mutex);
        m_tones.push_back({frequencyHz, durationMs});
    }
    std::vector<Tone> tones() const {
        std::lock_guard lock(m_mutex);
        return m_tones;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Tone> m_tones;
};

/// The program's tone generator: a device generator on the program's backend unless one was set.
ToneGenerator& toneGenerator();
void setToneGenerator(std::unique_ptr<ToneGenerator> generator);

} // namespace platform
