/*
 * Serves as the export's audio backend: each playback stream resamples its PCM blocks with
 * libswresample to mono float at kSampleRate and adds them into one shared deque whose front is
 * sample m_taken. A write places its block at the later of the stream's previous end and the
 * mixer's current time. advanceTo moves that time and calls each stream's BlockDone once for every
 * block whose end it passed, and take hands out the samples before it. Streams register in
 * openPlayback and unregister in their destructor, so advanceTo only walks live streams.
 */
#include "export/VoiceMixer.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace exporting {

// One decoder's stream: its own resampler (voices come at the codec's rate), and where its last block ends.
class TVoiceMixer::TStream : public platform::PlaybackStream {
public:
    TStream(TVoiceMixer& mixer, const platform::PcmFormat& format, platform::BlockDone done)
        : m_mixer(mixer), m_bytesPerFrame(format.bytesPerFrame()), m_done(std::move(done)) {
        AVChannelLayout in{}, out = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_default(&in, format.channels);
        // Eight-bit input is read as unsigned, any other width as signed 16-bit.
        const AVSampleFormat sampleFormat = format.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        // On any setup failure the context is freed to null, which valid() reports so openPlayback
        // refuses the format.
        if (swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_FLT, kSampleRate, &in, sampleFormat,
                                int(format.sampleRate), 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0)
            swr_free(&m_resampler);
        av_channel_layout_uninit(&in);
    }

    ~TStream() override {
        m_mixer.forget(this);
        swr_free(&m_resampler);
    }

    bool valid() const { return m_resampler != nullptr; }

    platform::DeviceResult write(std::span<const std::uint8_t> pcm) override {
        // Bytes of a trailing partial frame are left out by the integer division.
        const int frames = int(pcm.size() / m_bytesPerFrame);
        // Sized to swresample's upper bound for these input frames plus anything it still holds
        // back.
        m_samples.resize(std::size_t(std::max(0, swr_get_out_samples(m_resampler, frames))));
        auto* out = reinterpret_cast<std::uint8_t*>(m_samples.data());
        const std::uint8_t* in = pcm.data();
        const int made = swr_convert(m_resampler, &out, int(m_samples.size()), &in, frames);
        if (made < 0)
            return platform::DeviceResult::Error;
        std::lock_guard lock(m_mixer.m_lock);
        // A block starts no earlier than its stream's previous end nor than the current time.
        // Example: now 48000, previous end 48960, a 960-sample block lands at 48960..49920.
        m_end = m_mixer.mixAt(std::max(m_end, m_mixer.m_now), std::span(m_samples).first(std::size_t(made)));
        m_pending.push_back(m_end);
        return platform::DeviceResult::Ok;
    }

    /// Under the mixer's lock: how many blocks ended by `now` (they are forgotten).
    int playedBy(std::int64_t now) {
        int played = 0;
        // The ends are increasing, since each block starts at or after the previous end, so
        // stopping at the first unpassed end is enough.
        while (!m_pending.empty() && m_pending.front() <= now) {
            m_pending.pop_front();
            ++played;
        }
        return played;
    }

    const platform::BlockDone& done() const { return m_done; }

private:
    TVoiceMixer& m_mixer;
    const std::size_t m_bytesPerFrame;
    const platform::BlockDone m_done;
    SwrContext* m_resampler = nullptr;
    std::vector<float> m_samples;
    std::int64_t m_end = 0;             ///< under the mixer's lock
    std::deque<std::int64_t> m_pending; ///< ends of the blocks not yet played; under the mixer's lock
};

TVoiceMixer::TVoiceMixer() = default;
TVoiceMixer::~TVoiceMixer() = default;

platform::DeviceResult TVoiceMixer::openPlayback(int deviceId, const platform::PcmFormat& format, const std::string&,
                                                 platform::BlockDone done,
                                                 std::unique_ptr<platform::PlaybackStream>& stream) {
    if (deviceId > 0)
        return platform::DeviceResult::BadDeviceId;
    if (!format.valid())
        return platform::DeviceResult::BadFormat;
    auto made = std::make_unique<TStream>(*this, format, std::move(done));
    if (!made->valid())
        return platform::DeviceResult::BadFormat;
    std::lock_guard lock(m_lock);
    // Registered under the lock before ownership passes to the caller.
    m_streams.push_back(made.get());
    stream = std::move(made);
    return platform::DeviceResult::Ok;
}

void TVoiceMixer::forget(TStream* stream) {
    std::lock_guard lock(m_lock);
    std::erase(m_streams, stream);
}

std::int64_t TVoiceMixer::mixAt(std::int64_t start, std::span<const float> samples) {
    const std::int64_t end = start + std::int64_t(samples.size());
    // start is never below m_taken: take never moves m_taken past m_now, and writes start at m_now
    // or later. The deque grows with silence to reach the block's end.
    if (end - m_taken > std::int64_t(m_mix.size()))
        m_mix.resize(std::size_t(end - m_taken), 0.0f);
    auto at = m_mix.begin() + (start - m_taken);
    for (float s : samples)
        *at++ += s;
    // The furthest sample reached; the exporter extends the video to it.
    m_end = std::max(m_end, end);
    return end;
}

void TVoiceMixer::advanceTo(std::int64_t sample) {
    std::vector<std::pair<platform::BlockDone, int>> played;
    {
        std::lock_guard lock(m_lock);
        m_now = std::max(m_now, sample);
        for (TStream* stream : m_streams)
            if (const int n = stream->playedBy(m_now))
                played.emplace_back(stream->done(), n);
    }
    // Were they called under the lock, a callback that writes the next block would block on the
    // same non-recursive mutex.
    for (const auto& [done, n] : played)
        for (int i = 0; i < n && done; ++i)
            done();
}

std::vector<float> TVoiceMixer::take(std::int64_t upTo) {
    std::lock_guard lock(m_lock);
    // Samples after the current time may still receive voices, so they are held back; missing ones
    // come out as silence.
    upTo = std::min(upTo, m_now);
    std::vector<float> out(std::size_t(std::max<std::int64_t>(0, upTo - m_taken)), 0.0f);
    const std::size_t mixed = std::min(out.size(), m_mix.size());
    // Only the copy is clamped; the stored sums stay unclamped. Example: m_taken 0, now 4800, 6000
    // mixed: 4800 samples come out and the remaining 1200 start at 4800.
    std::transform(m_mix.begin(), m_mix.begin() + std::ptrdiff_t(mixed), out.begin(),
                   [](float s) { return std::clamp(s, -1.0f, 1.0f); });
    m_mix.erase(m_mix.begin(), m_mix.begin() + std::ptrdiff_t(mixed));
    m_taken += std::int64_t(out.size());
    return out;
}

std::int64_t TVoiceMixer::end() const {
    std::lock_guard lock(m_lock);
    return m_end;
}

} // namespace exporting
