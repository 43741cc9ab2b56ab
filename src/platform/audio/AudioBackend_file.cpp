/*
 * Emulates sound devices with WAV files and a clock. Capture streams deliver the samples of one
 * WAV file, converted to the requested format, followed by silence or by the file again. Playback
 * streams append every block to their own WAV file and report each block played when its audio
 * would have ended. Each stream runs one thread that waits on a condition variable until its next
 * due time, scaled by paceFactor. The backend keeps per-device volume, level and boost values in
 * memory, indexed like the configured device names.
 */
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Wall time that a number of bytes of audio lasts on this backend's clock.
Clock::duration audioDuration(std::size_t bytes, const PcmFormat& format, double paceFactor) {
    // Example: 16-bit stereo at 44100 Hz is 176400 bytes per second, so 17640 bytes last 0.1 s, or
    // 50 ms with a paceFactor of 0.5.
    const double seconds = double(bytes) / double(format.bytesPerSecond()) * paceFactor;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Delivers the source (then silence, or the source again) one buffer per buffer duration.
class FileCaptureStream final : public CaptureStream {
public:
    FileCaptureStream(std::vector<std::uint8_t> source, bool loop, std::size_t bufferBytes, Clock::duration period,
                      CaptureSink sink)
        : m_source(std::move(source)), m_loop(loop && !m_source.empty()), m_bufferBytes(bufferBytes), m_period(period),
          m_sink(std::move(sink)), m_thread([this] { run(); }) {}

    ~FileCaptureStream() override {
        {
            std::lock_guard lock(m_mutex);
            // m_stop is set under the mutex so the run thread cannot miss the wake between testing
            // it and waiting. join then ensures no sink call runs after the destructor.
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void run() {
        std::vector<std::uint8_t> buffer(m_bufferBytes);
        // Due times advance by a fixed period from the start rather than from each delivery, so
        // time spent in the sink does not add up as drift.
        auto due = Clock::now();
        std::unique_lock lock(m_mutex);
        for (;;) {
            due += m_period;
            if (m_wake.wait_until(lock, due, [this] { return m_stop; }))
                return;
            fill(buffer);
            // The lock is released around the sink so the destructor can set m_stop meanwhile; the
            // flag is seen at the next wait.
            lock.unlock();
            m_sink(buffer);
            lock.lock();
        }
    }

    void fill(std::vector<std::uint8_t>& buffer) {
        std::size_t done = 0;
        while (done < buffer.size()) {
            // Example: a 3000-byte source with 1000-byte buffers fills three buffers; the fourth
            // is all zeros, or starts the source again at byte 0 when looping.
            if (m_pos >= m_source.size()) {
                if (!m_loop) {
                    std::fill(buffer.begin() + done, buffer.end(), 0);
                    return;
                }
                m_pos = 0;
            }
            const std::size_t n = std::min(buffer.size() - done, m_source.size() - m_pos);
            std::copy_n(m_source.begin() + m_pos, n, buffer.begin() + done);
            m_pos += n;
            done += n;
        }
    }

    const std::vector<std::uint8_t> m_source;
    const bool m_loop;
    const std::size_t m_bufferBytes;
    const Clock::duration m_period;
    const CaptureSink m_sink;
    std::size_t m_pos = 0;
    std::mutex m_mutex; // guards m_stop
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// Writes every block to its WAV file at once and reports it played when its audio would have ended.
class FilePlaybackStream final : public PlaybackStream {
public:
    FilePlaybackStream(const PcmFormat& format, const std::string& path, double paceFactor, BlockDone done)
        : m_format(format), m_paceFactor(paceFactor), m_done(std::move(done)) {
        // An empty path means no output folder, and the stream only keeps time. A file that cannot
        // be created leaves the writer closed, which ready reports.
        if (!path.empty())
            m_writer.open(path, format);
        // The thread starts in the body, after the writer is opened, so run never sees a
        // half-built stream.
        m_thread = std::thread([this] { run(); });
    }

    ~FilePlaybackStream() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    /// False when the stream was to write a file and could not create it.
    bool ready(const std::string& path) {
        std::lock_guard lock(m_mutex);
        return path.empty() || m_writer.isOpen();
    }

    DeviceResult write(std::span<const std::uint8_t> pcm) override {
        std::lock_guard lock(m_mutex);
        if (m_writer.isOpen() && !m_writer.append(pcm))
            return DeviceResult::Error;
        // Blocks are scheduled back to back: two 100 ms blocks written at once end at now+100 ms
        // and now+200 ms, while a block written after an idle gap is timed from now.
        m_lastEnd = std::max(Clock::now(), m_lastEnd) + audioDuration(pcm.size(), m_format, m_paceFactor);
        m_pending.push_back(m_lastEnd);
        m_wake.notify_all();
        return DeviceResult::Ok;
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Sleeps until a block is pending, then until that block's end time. Either wait ends
            // early when the destructor sets m_stop, and the blocks still pending are dropped
            // unreported.
            m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
            if (m_stop)
                return;
            const auto end = m_pending.front();
            if (m_wake.wait_until(lock, end, [this] { return m_stop; }))
                return;
            m_pending.pop_front();
            lock.unlock();
            // m_done runs without the lock so a write from another thread is not held up by the
            // callback.
            m_done();
            lock.lock();
        }
    }

    const PcmFormat m_format;
    const double m_paceFactor;
    const BlockDone m_done;
    std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    WavWriter m_writer;
    std::deque<Clock::time_point> m_pending;
    Clock::time_point m_lastEnd;
    bool m_stop = false;
    std::thread m_thread;
};

class FileBackend final : public FileAudioBackend {
public:
    explicit FileBackend(const FileAudioOptions& options)
        : m_options(options), m_speaker(options.playbackDeviceNames.size(), 65535),
          m_mic(options.captureDeviceNames.size(), 65535), m_boost(options.captureDeviceNames.size(), 0) {
        // A pace factor of zero or below would make every duration zero, and the capture thread
        // would deliver buffers without pause, so the factor is raised to at least 0.001.
        m_options.paceFactor = std::max(m_options.paceFactor, 0.001);
    }

    std::string name() const override { return "file"; }
    std::vector<std::string> captureDevices() override { return m_options.captureDeviceNames; }
    std::vector<std::string> playbackDevices() override { return m_options.playbackDeviceNames; }

    std::optional<std::uint16_t> speakerVolume(int id) override { return get(m_speaker, id); }
    bool setSpeakerVolume(int id, std::uint16_t v) override { return set(m_speaker, id, v); }
    std::optional<std::uint16_t> micLevel(int id) override { return get(m_mic, id); }
    bool setMicLevel(int id, std::uint16_t v) override { return set(m_mic, id, v); }
    std::optional<std::int32_t> micBoost(int id) override {
        // With micBoostControl off the devices act as if they had no boost control; set stores 1
        // for any non-zero value.
        return m_options.micBoostControl ? get(m_boost, id) : std::nullopt;
    }
    bool setMicBoost(int id, std::int32_t v) override {
        return m_options.micBoostControl && set(m_boost, id, std::int32_t(v != 0));
    }

    DeviceResult openCapture(int deviceId, const PcmFormat& format, std::size_t bufferBytes, int, const std::string&,
                             CaptureSink sink, std::unique_ptr<CaptureStream>& stream) override {
        // check also maps a negative device id to 0, the default device.
        if (const auto r = check(m_options.captureDeviceNames, deviceId, format); r != DeviceResult::Ok)
            return r;
        // Example: 16-bit stereo has 4-byte frames, so a 1000-byte buffer is accepted and 1002
        // gives InvalidParam.
        if (bufferBytes == 0 || bufferBytes % format.bytesPerFrame() != 0)
            return DeviceResult::InvalidParam;
        std::vector<std::uint8_t> source;
        // A missing or unreadable capture file leaves the source empty, and the stream then
        // delivers silence only.
        if (auto wav = readWavFile(m_options.captureFile))
            source = convertPcm(wav->data, wav->format, format);
        stream = std::make_unique<FileCaptureStream>(std::move(source), m_options.loopCapture, bufferBytes,
                                                     audioDuration(bufferBytes, format, m_options.paceFactor),
                                                     std::move(sink));
        return DeviceResult::Ok;
    }

    DeviceResult openPlayback(int deviceId, const PcmFormat& format, const std::string&, BlockDone done,
                              std::unique_ptr<PlaybackStream>& stream) override {
        if (const auto r = check(m_options.playbackDeviceNames, deviceId, format); r != DeviceResult::Ok)
            return r;
        std::string path;
        if (!m_options.outputFolder.empty()) {
            std::lock_guard lock(m_mutex);
            // Output files are numbered by one counter for all streams of this backend
            // (playback-1.wav, playback-2.wav, ...); a number is used up even when its file cannot
            // be created.
            path = m_options.outputFolder + "/playback-" + std::to_string(++m_playbackStreams) + ".wav";
        }
        auto file = std::make_unique<FilePlaybackStream>(format, path, m_options.paceFactor, std::move(done));
        if (!file->ready(path))
            return DeviceResult::Error;
        if (!path.empty()) {
            std::lock_guard lock(m_mutex);
            // Only files that were opened are listed for outputFiles.
            m_outputs.push_back(path);
        }
        stream = std::move(file);
        return DeviceResult::Ok;
    }

    std::vector<std::string> outputFiles() const override {
        std::lock_guard lock(m_mutex);
        return m_outputs;
    }

private:
    // Takes id by reference so the caller goes on with the mapped id. The device test comes first,
    // so an invalid format on a missing device reports BadDeviceId.
    static DeviceResult check(const std::vector<std::string>& devices, int& id, const PcmFormat& format) {
        id = std::max(id, 0);
        if (std::size_t(id) >= devices.size())
            return DeviceResult::BadDeviceId;
        return format.valid() ? DeviceResult::Ok : DeviceResult::BadFormat;
    }

    template <typename T>
    std::optional<T> get(const std::vector<T>& values, int id) {
        std::lock_guard lock(m_mutex);
        // Negative ids read the default device, id 0.
        id = std::max(id, 0);
        return std::size_t(id) < values.size() ? std::optional<T>(values[id]) : std::nullopt;
    }

    template <typename T>
    bool set(std::vector<T>& values, int id, T value) {
        std::lock_guard lock(m_mutex);
        id = std::max(id, 0);
        if (std::size_t(id) >= values.size())
            return false;
        values[id] = value;
        return true;
    }

    FileAudioOptions m_options;
    mutable std::mutex m_mutex; // guards the values, the output list and the stream count
    // One value per configured device, starting at full scale for volumes and at off for boost.
    std::vector<std::uint16_t> m_speaker;
    std::vector<std::uint16_t> m_mic;
    std::vector<std::int32_t> m_boost;
    std::vector<std::string> m_outputs;
    int m_playbackStreams = 0;
};

} // namespace

std::unique_ptr<FileAudioBackend> makeFileAudioBackend(const FileAudioOptions& options) {
    return std::make_unique<FileBackend>(options);
}

} // namespace platform
