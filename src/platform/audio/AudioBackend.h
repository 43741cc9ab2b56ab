#pragma once
// The sound device layer: capture and playback devices, their volumes, microphone boost, and PCM streams.
// Plain C++, no Qt. Backends: PulseAudio (the desktop) and WAV files (tests and the headless bot).
//
// Device ids are positions in the device lists, the default device first (id 0); a negative id means the
// default device too. Lists are read anew on every call, so ids follow the devices present at that moment.
//
// Threads: every method may be called from any thread. Stream callbacks run on a thread of the backend; they
// must be short and must not call back into the backend or close their own stream.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

/// Results of the device layer, numbered as the driver results that the audio components' error texts explain.
enum class DeviceResult : int {
    Ok = 0,
    Error = 1,       ///< a failure without a better code
    BadDeviceId = 2, ///< no such device (or no sound server at all)
    Allocated = 4,   ///< the device is in use or access is refused
    InvalidParam = 11,
    BadFormat = 32, ///< the device cannot take this sample format
};

/// Interleaved little-endian PCM: unsigned 8-bit or signed 16-bit samples.
struct PcmFormat {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;

    std::size_t bytesPerFrame() const { return std::size_t(channels) * bitsPerSample / 8; }
    std::size_t bytesPerSecond() const { return bytesPerFrame() * sampleRate; }
    /// 8 or 16 bits, 1 or 2 channels, 1000..192000 samples per second.
    bool valid() const;
    bool operator==(const PcmFormat&) const = default;
};

/// Receives each filled capture buffer on a backend thread; the bytes are valid during the call only.
using CaptureSink = std::function<void(std::span<const std::uint8_t> pcm)>;
/// Called on a backend thread once per written block, in write order, when the block has been played.
using BlockDone = std::function<void()>;

/// An open capture stream; destroying it stops the capture, and no sink call runs after the destructor.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
};

/// An open playback stream; destroying it drops what is still queued, and no BlockDone runs after the
/// destructor. write() may be called from any one thread at a time.
class PlaybackStream {
public:
    virtual ~PlaybackStream() = default;
    /// Copies the block and queues it after the blocks already queued.
    virtual DeviceResult write(std::span<const std::uint8_t> pcm) = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string name() const = 0;
    /// Device descriptions, default device first; empty when there are none or no sound server answers.
    virtual std::vector<std::string> captureDevices() = 0;
    virtual std::vector<std::string> playbackDevices() = 0;

    /// Volumes on the 0..65535 scale, read from the first channel and written to every channel.
    virtual std::optional<std::uint16_t> speakerVolume(int playbackDeviceId) = 0;
    virtual bool setSpeakerVolume(int playbackDeviceId, std::uint16_t volume) = 0;
    virtual std::optional<std::uint16_t> micLevel(int captureDeviceId) = 0;
    virtual bool setMicLevel(int captureDeviceId, std::uint16_t level) = 0;
    /// The microphone boost switch (1 on, 0 off); nullopt / false when the device has no boost control.
    virtual std::optional<std::int32_t> micBoost(int captureDeviceId) = 0;
    virtual bool setMicBoost(int captureDeviceId, std::int32_t value) = 0;

    /// Starts capturing; the sink receives buffers of exactly bufferBytes (a whole number of frames).
    /// bufferCount bounds how much the backend may keep when the reader falls behind.
    virtual DeviceResult openCapture(int deviceId, const PcmFormat& format, std::size_t bufferBytes, int bufferCount,
                                     const std::string& streamName, CaptureSink sink,
                                     std::unique_ptr<CaptureStream>& stream) = 0;
    virtual DeviceResult openPlayback(int deviceId, const PcmFormat& format, const std::string& streamName,
                                      BlockDone done, std::unique_ptr<PlaybackStream>& stream) = 0;
};

/// The PulseAudio backend (also PipeWire's pulse server). server empty = the usual lookup (PULSE_SERVER,
/// the user's runtime folder). It connects on first use, never spawns a server, and reconnects after the
/// server went away.
std::unique_ptr<AudioBackend> makePulseAudioBackend(const std::string& server = {});

/// One entry per backend this build has, highest priority first.
struct AudioBackendEntry {
    std::string name;
    int priority = 0;
    std::function<std::unique_ptr<AudioBackend>()> create;
};
const std::vector<AudioBackendEntry>& audioBackendEntries();

/// The backend the program uses, created from the highest-priority entry on first use unless one was set.
/// Shared, so that a holder (the tone generator) keeps it alive until the holder goes.
std::shared_ptr<AudioBackend> audioBackend();
/// Replaces the program's backend (start-up, the bot, tests). Call it while no stream of the old one is open.
void setAudioBackend(std::shared_ptr<AudioBackend> backend);

} // namespace platform
