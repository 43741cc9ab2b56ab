#pragma once
// TVoiceMixer: the sound device of an export. The voice decoders of playback open their streams on it as on a
// speaker; every block written lands on one 48 kHz mono timeline at the export's current time (or right after
// the stream's previous block, as on a device that is still playing it), resampled and added to what the other
// talkers say there. Blocks count as played once the export's time has passed their end, so the decoders' slots
// fill and drop exactly as they would on a real device.
//
// Threads: any, one call at a time in practice (the export runs on one thread); the state is under one lock and
// BlockDone runs outside it.

#include "platform/audio/AudioBackend.h"

#include <deque>
#include <mutex>
#include <vector>

namespace exporting {

class TVoiceMixer : public platform::AudioBackend {
public:
    static constexpr int kSampleRate = 48000;

    TVoiceMixer();
    ~TVoiceMixer() override;

    /// The export's time moved on to this sample: later blocks start no earlier, and blocks that end by then
    /// have been played.
    void advanceTo(std::int64_t sample);
    /// The mixed samples up to (not including) `upTo`, in [-1, 1]; each sample is taken once. Nothing written
    /// later can land before the current time, so everything before it is final.
    std::vector<float> take(std::int64_t upTo);
    /// The end of the last sample any block reaches.
    std::int64_t end() const;

    std::string name() const override { return "export"; }
    std::vector<std::string> captureDevices() override { return {}; }
    std::vector<std::string> playbackDevices() override { return {"Export mix"}; }
    std::optional<std::uint16_t> speakerVolume(int) override { return 65535; }
    bool setSpeakerVolume(int, std::uint16_t) override { return true; }
    std::optional<std::uint16_t> micLevel(int) override { return std::nullopt; }
    bool setMicLevel(int, std::uint16_t) override { return false; }
    std::optional<std::int32_t> micBoost(int) override { return std::nullopt; }
    bool setMicBoost(int, std::int32_t) override { return false; }
    platform::DeviceResult openCapture(int, const platform::PcmFormat&, std::size_t, int, const std::string&,
                                       platform::CaptureSink, std::unique_ptr<platform::CaptureStream>&) override {
        return platform::DeviceResult::BadDeviceId;
    }
    platform::DeviceResult openPlayback(int deviceId, const platform::PcmFormat& format, const std::string& streamName,
                                        platform::BlockDone done,
                                        std::unique_ptr<platform::PlaybackStream>& stream) override;

private:
    class TStream;
    friend class TStream;

    /// Adds samples at a position (at or after the current time); returns where they end.
    std::int64_t mixAt(std::int64_t start, std::span<const float> samples);
    void forget(TStream* stream);

    mutable std::mutex m_lock; ///< guards everything below
    std::int64_t m_now = 0;
    std::int64_t m_end = 0;
    std::int64_t m_taken = 0; ///< sample number of m_mix.front()
    std::deque<float> m_mix;  ///< from m_taken on
    std::vector<TStream*> m_streams;
};

} // namespace exporting
