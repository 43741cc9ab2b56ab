/*
 * Plays a decoded WAVE sound by writing all of it to a backend playback stream at once, in blocks
 * of about 100 ms. It then counts the device's per-block reports back down to zero to learn when
 * the sound has ended. The backend's callback only posts each report to this object's thread as a
 * queued call to blockPlayed, tagged with the generation current when play began. stop() and every
 * new play() raise the generation, so reports from an earlier sound are ignored.
 */
#include "audio/WavePlayer.h"

#include <QFile>

#include <algorithm>

// Resources of a static library are registered by hand; outside any namespace, as the macro needs.
static void initAudioSounds() {
    Q_INIT_RESOURCE(AudioSounds);
}

namespace audio {

namespace {

constexpr std::size_t kBlockMs = 100;

} // namespace

// The function-local static is built once, on the first call; a missing resource or a failed parse
// leaves an empty WavAudio, which play() refuses because its data is empty.
const platform::WavAudio& sampleSound() {
    static const platform::WavAudio sound = [] {
        initAudioSounds();
        QFile file(QStringLiteral(":/audio/sounds/sample.wav"));
        if (!file.open(QIODevice::ReadOnly))
            return platform::WavAudio{};
        const QByteArray bytes = file.readAll();
        return platform::parseWav(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            .value_or(platform::WavAudio{});
    }();
    return sound;
}

TWavePlayer::TWavePlayer(std::shared_ptr<platform::AudioBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)) {}

TWavePlayer::~TWavePlayer() {
    stop();
}

bool TWavePlayer::play(const platform::WavAudio& sound, int deviceId) {
    stop();
    const std::size_t frame = sound.format.bytesPerFrame();
    if (sound.data.empty() || frame == 0)
        return false;
    const unsigned generation = ++m_generation;
    std::unique_ptr<platform::PlaybackStream> stream;
    // The callback may run on the device layer's thread, so it touches nothing itself and queues
    // blockPlayed onto this object's thread with the generation it was created for.
    const auto done = [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { blockPlayed(generation); }, Qt::QueuedConnection);
    };
    if (m_backend->openPlayback(deviceId, sound.format, "Aulora Live audio test", done, stream) !=
        platform::DeviceResult::Ok)
        return false;
    // In blocks, so the end is known to within one of them.
    const std::size_t block =
        std::max<std::size_t>(frame, sound.format.bytesPerSecond() * kBlockMs / 1000 / frame * frame);
    // Block size is bytesPerSecond × 100 / 1000, rounded down to whole frames, and at least one
    // frame: 44100 Hz stereo 16-bit gives 176400 × 100 / 1000 = 17640 bytes, already a multiple of
    // the 4-byte frame.
    int blocks = 0;
    // The last block is shorter: 40000 bytes in 17640-byte blocks are written as 17640, 17640 and
    // 4720, so blocks ends at 3; on a failed write the local stream is destroyed and m_stream
    // stays empty.
    for (std::size_t at = 0; at < sound.data.size(); at += block, ++blocks)
        if (stream->write(std::span(sound.data).subspan(at, std::min(block, sound.data.size() - at))) !=
            platform::DeviceResult::Ok)
            return false;
    // The count is set only after every write; reports are queued, so none reaches blockPlayed
    // before play() has returned and set it.
    m_blocksLeft = blocks;
    m_stream = std::move(stream);
    return true;
}

void TWavePlayer::stop() {
    ++m_generation;
    m_stream.reset();
    m_blocksLeft = 0;
}

// Each report for the current generation takes one block off the count; when it reaches zero the
// stream is released and finished() is emitted. Stale reports, and reports arriving after the
// stream is gone, change nothing.
void TWavePlayer::blockPlayed(unsigned generation) {
    if (generation != m_generation || !m_stream || --m_blocksLeft > 0)
        return;
    m_stream.reset();
    emit finished();
}

} // namespace audio
