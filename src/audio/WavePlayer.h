#pragma once
// TWavePlayer: plays a WAVE sound on a chosen playback device and tells when it has finished, for the audio
// wizard's test sound. The program's own test sound is sampleSound(). Main thread; the device layer reports
// played blocks on its own thread, and the end reaches the main thread through the event loop.

#include "platform/audio/AudioBackend.h"
#include "platform/audio/WavFile.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace audio {

/// The test sound shipped with the program (the resource "sample": a short chime).
const platform::WavAudio& sampleSound();

class TWavePlayer : public QObject {
    Q_OBJECT
public:
    explicit TWavePlayer(std::shared_ptr<platform::AudioBackend> backend = platform::audioBackend(),
                         QObject* parent = nullptr);
    ~TWavePlayer() override;

    /// Starts playing the sound on the device; false when the device cannot play it (nothing plays then). A
    /// sound already playing is stopped first.
    bool play(const platform::WavAudio& sound, int deviceId);
    /// Stops at once; finished() is not emitted for a stopped sound.
    void stop();
    bool playing() const { return m_stream != nullptr; }

signals:
    /// The whole sound has been played.
    void finished();

private:
    void blockPlayed(unsigned generation);

    const std::shared_ptr<platform::AudioBackend> m_backend;
    std::unique_ptr<platform::PlaybackStream> m_stream;
    // Each play counts up, so a report that arrives after a stop or a new play is recognised and dropped.
    unsigned m_generation = 0;
    int m_blocksLeft = 0;
};

} // namespace audio
