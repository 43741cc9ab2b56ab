// The PulseAudio backend over one threaded mainloop. Every call locks the mainloop, runs its operation and
// waits for the answer; stream callbacks run on the mainloop thread with the lock held.

#include "platform/audio/AlsaMixer.h"
#include "platform/audio/AudioBackend.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace platform {
namespace {

// Interval between playback-clock polls while blocks are pending, in microseconds (20 ms); also
// the slack by which a block may count as played early.
constexpr pa_usec_t kPlayedPollUsec = 20000;
// Target playback latency in milliseconds, turned into a byte count for each format in
// openPlayback.
constexpr std::size_t kPlaybackLatencyMs = 60;

// Holds the mainloop lock for a scope.
class LoopLock {
public:
    // Every backend call and stream write takes this lock, because the mainloop thread runs
    // callbacks with it held; pa_threaded_mainloop_wait releases it while waiting.
    explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// A missing entity or lost server becomes BadDeviceId, contention or refused access becomes
// Allocated, and every unlisted code becomes Error.
DeviceResult resultOf(int paError) {
    switch (paError) {
    case PA_ERR_NOENTITY:
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_TIMEOUT:
        return DeviceResult::BadDeviceId;
    case PA_ERR_ACCESS:
    case PA_ERR_BUSY:
    case PA_ERR_EXIST:
        return DeviceResult::Allocated;
    case PA_ERR_NOTSUPPORTED:
        return DeviceResult::BadFormat;
    case PA_ERR_INVALID:
        return DeviceResult::InvalidParam;
    default:
        return DeviceResult::Error;
    }
}

// The 0..65535 level scale is linear amplitude; PulseAudio volumes are cubic.
std::uint16_t toLevel(pa_volume_t v) {
    // Volumes above the server's normal level give a linear factor above 1, which is clamped so
    // the level stays within 0..65535. Full scale 65535 maps to the linear factor 1.0 and back.
    return std::uint16_t(std::lround(std::clamp(pa_sw_volume_to_linear(v), 0.0, 1.0) * 65535.0));
}
pa_volume_t fromLevel(std::uint16_t level) {
    return pa_sw_volume_from_linear(level / 65535.0);
}

pa_sample_spec pulseSampleFormat(const PcmFormat& format) {
    // Only 8 and 16 bits pass PcmFormat::valid, so any format other than 8-bit is taken as signed
    // 16-bit little-endian.
    return {format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE, format.sampleRate,
            std::uint8_t(format.channels)};
}

// Used as the state callback of contexts, operations and streams, so every state change wakes the
// thread waiting in pa_threaded_mainloop_wait.
void signalLoop(void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

enum class Kind { Capture, Playback };

// A snapshot of one sink or source as the list queries report it. name and index address it in
// later calls, and alsaCard is set only for capture devices whose properties name an ALSA card.
struct DeviceInfo {
    std::string name;
    std::string description;
    std::uint32_t index = 0;
    bool monitor = false;
    std::optional<int> alsaCard;
    pa_cvolume volume{};
};

template <typename Info>
DeviceInfo deviceInfo(const Info& i, bool monitor, const char* card) {
    // A device without a description is shown by its internal name.
    DeviceInfo d{i.name, i.description ? i.description : i.name, i.index, monitor, std::nullopt, i.volume};
    if (card)
        d.alsaCard = std::atoi(card);
    return d;
}

// Collects info records until the end-of-list call, then wakes the waiting caller.
struct InfoQuery {
    pa_threaded_mainloop* loop;
    std::vector<DeviceInfo> devices;

    static void onSink(pa_context*, const pa_sink_info* i, int eol, void* self) {
        auto* q = static_cast<InfoQuery*>(self);
        // Any call that is not a record, the end-of-list call or a failed query, wakes the waiting
        // caller; finish then decides from the operation's state whether the list is complete.
        if (eol == 0 && i)
            q->devices.push_back(deviceInfo(*i, false, nullptr));
        else
            signalLoop(q->loop);
    }
    static void onSource(pa_context*, const pa_source_info* i, int eol, void* self) {
        auto* q = static_cast<InfoQuery*>(self);
        if (eol == 0 && i) {
            // The card's microphone boost belongs to its microphones, not to the monitor of its output.
            const bool monitor = i->monitor_of_sink != PA_INVALID_INDEX;
            q->devices.push_back(
                deviceInfo(*i, monitor, monitor ? nullptr : pa_proplist_gets(i->proplist, "alsa.card")));
        } else
            signalLoop(q->loop);
    }
};

class PulseCapture final : public CaptureStream {
public:
    PulseCapture(pa_threaded_mainloop* loop, pa_stream* stream, std::size_t bufferBytes, CaptureSink sink)
        : m_loop(loop), m_stream(stream), m_bufferBytes(bufferBytes), m_sink(std::move(sink)) {
        // Installed while openCapture holds the mainloop lock, so no read arrives before the
        // callback is set.
        pa_stream_set_read_callback(m_stream, &PulseCapture::onRead, this);
    }
    ~PulseCapture() override {
        // Clearing the callbacks under the lock means no onRead runs once the destructor returns.
        // The stream is disconnected only while still connected, and the reference taken at
        // creation is then dropped.
        LoopLock lock(m_loop);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }

private:
    static void onRead(pa_stream* s, std::size_t, void* self) { static_cast<PulseCapture*>(self)->read(s); }

    void read(pa_stream* s) {
        const void* data = nullptr;
        std::size_t n = 0;
        // Each peek returns one fragment. A null pointer with a nonzero size marks a gap, which is
        // stored as zero bytes so later audio keeps its timing.
        while (pa_stream_peek(s, &data, &n) == 0 && n > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            if (bytes)
                m_pending.insert(m_pending.end(), bytes, bytes + n);
            else
                m_pending.insert(m_pending.end(), n, 0); // a hole in the recording
            pa_stream_drop(s);
        }
        // Hands out only whole buffers and keeps the rest for the next read. Example: with
        // 1000-byte buffers and 2500 pending bytes the sink gets two calls and 500 bytes stay.
        std::size_t used = 0;
        for (; m_pending.size() - used >= m_bufferBytes; used += m_bufferBytes)
            m_sink(std::span<const std::uint8_t>(m_pending.data() + used, m_bufferBytes));
        m_pending.erase(m_pending.begin(), m_pending.begin() + used);
    }

    pa_threaded_mainloop* m_loop;
    pa_stream* m_stream;
    const std::size_t m_bufferBytes;
    const CaptureSink m_sink;
    std::vector<std::uint8_t> m_pending; // mainloop thread only
};

// A block counts as played once the stream's playback clock, which excludes what still sits in the
// sink's buffer, has passed its last byte. The clock is polled while blocks are pending.
class PulsePlayback final : public PlaybackStream {
public:
    PulsePlayback(pa_threaded_mainloop* loop, pa_stream* stream, BlockDone done)
        : m_loop(loop), m_stream(stream), m_done(std::move(done)) {
        // Created while openPlayback holds the mainloop lock; write arms it, and the destructor
        // frees it under the lock.
        m_timer = api()->time_new(api(), nullptr, &PulsePlayback::onTimer, this);
    }
    ~PulsePlayback() override {
        LoopLock lock(m_loop);
        api()->time_free(m_timer);
        // The answer to a pending query could arrive after this object is gone; cancelling drops it.
        if (m_timingQuery) {
            pa_operation_cancel(m_timingQuery);
            pa_operation_unref(m_timingQuery);
        }
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }

    DeviceResult write(std::span<const std::uint8_t> pcm) override {
        LoopLock lock(m_loop);
        // A stream that the server failed or dropped is reported as BadDeviceId, the same code as
        // a missing device.
        if (pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return DeviceResult::BadDeviceId;
        if (pa_stream_write(m_stream, pcm.data(), pcm.size(), nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return resultOf(pa_context_errno(pa_stream_get_context(m_stream)));
        // m_written counts every byte ever written, so each pending entry is the stream offset
        // where its block ends.
        m_written += pcm.size();
        m_pendingEnds.push_back(m_written);
        // Each write restarts the poll timer 20 ms ahead.
        arm();
        return DeviceResult::Ok;
    }

private:
    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(m_loop); }

    void arm() {
        timeval tv;
        pa_timeval_add(pa_gettimeofday(&tv), kPlayedPollUsec);
        api()->time_restart(m_timer, &tv);
    }

    static void onTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* p = static_cast<PulsePlayback*>(self);
        // With nothing pending the timer is not rearmed, and polling stops until the next write.
        if (p->m_pendingEnds.empty())
            return;
        // At most one timing query is in flight; a tick that finds one still running only rearms.
        if (!p->m_timingQuery)
            p->m_timingQuery = pa_stream_update_timing_info(p->m_stream, &PulsePlayback::onTiming, p);
        p->arm();
    }

    static void onTiming(pa_stream* s, int success, void* self) {
        auto* p = static_cast<PulsePlayback*>(self);
        if (p->m_timingQuery) {
            pa_operation_unref(p->m_timingQuery);
            p->m_timingQuery = nullptr;
        }
        pa_usec_t played = 0;
        // A failed query leaves the blocks pending, and the next tick asks again.
        if (!success || pa_stream_get_time(s, &played) < 0)
            return;
        // Within one poll of the end counts as played: near the end the clock lags by the sink's own
        // buffering, which some sinks never bring to zero while nothing plays.
        const std::uint64_t playedBytes = pa_usec_to_bytes(played + kPlayedPollUsec, pa_stream_get_sample_spec(s));
        while (!p->m_pendingEnds.empty() && p->m_pendingEnds.front() <= playedBytes) {
            p->m_pendingEnds.pop_front();
            p->m_done();
        }
    }

    pa_threaded_mainloop* m_loop;
    pa_stream* m_stream;
    const BlockDone m_done;
    pa_time_event* m_timer = nullptr;
    // Guarded by the mainloop lock.
    pa_operation* m_timingQuery = nullptr;
    std::uint64_t m_written = 0;
    std::deque<std::uint64_t> m_pendingEnds;
};

class PulseBackend final : public AudioBackend {
public:
    // The mainloop thread starts at once; the server connection waits for the first call that
    // needs it.
    explicit PulseBackend(std::string server) : m_server(std::move(server)), m_loop(pa_threaded_mainloop_new()) {
        pa_threaded_mainloop_start(m_loop);
    }
    ~PulseBackend() override {
        {
            LoopLock lock(m_loop);
            dropContext();
        }
        // The lock is released first, as pa_threaded_mainloop_stop must not be called with it
        // held.
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    std::string name() const override { return "pulse"; }
    std::vector<std::string> captureDevices() override { return descriptions(Kind::Capture); }
    std::vector<std::string> playbackDevices() override { return descriptions(Kind::Playback); }

    std::optional<std::uint16_t> speakerVolume(int id) override { return volume(Kind::Playback, id); }
    bool setSpeakerVolume(int id, std::uint16_t v) override { return setVolume(Kind::Playback, id, v); }
    std::optional<std::uint16_t> micLevel(int id) override { return volume(Kind::Capture, id); }
    bool setMicLevel(int id, std::uint16_t v) override { return setVolume(Kind::Capture, id, v); }

    std::optional<std::int32_t> micBoost(int id) override {
        // Boost needs the ALSA card of the capture device. Monitors and sources without an ALSA
        // card have none and give nullopt or false.
        const auto card = alsaCard(id);
        return card ? alsa::micBoost(*card) : std::nullopt;
    }
    bool setMicBoost(int id, std::int32_t value) override {
        const auto card = alsaCard(id);
        return card && alsa::setMicBoost(*card, value);
    }

    DeviceResult openCapture(int deviceId, const PcmFormat& format, std::size_t bufferBytes, int bufferCount,
                             const std::string& streamName, CaptureSink sink,
                             std::unique_ptr<CaptureStream>& stream) override {
        // The format is validated only later, in connectStream, so a zero frame size is taken as 1
        // here to avoid dividing by zero.
        if (bufferBytes == 0 || bufferBytes % std::max<std::size_t>(format.bytesPerFrame(), 1) != 0)
            return DeviceResult::InvalidParam;
        pa_buffer_attr attr{};
        // fragsize asks the server for reads of one buffer, and maxlength caps what it may hold
        // for a slow reader at bufferCount buffers, at least two. Example: 1764-byte buffers with
        // a count of 4 give 7056 bytes. The -1 fields are left to the server.
        attr.maxlength = std::uint32_t(bufferBytes * std::max(bufferCount, 2));
        attr.fragsize = std::uint32_t(bufferBytes);
        attr.tlength = attr.prebuf = attr.minreq = std::uint32_t(-1);
        LoopLock lock(m_loop);
        pa_stream* s = nullptr;
        const auto r = connectStream(Kind::Capture, deviceId, format, streamName, attr, s);
        if (r == DeviceResult::Ok)
            stream = std::make_unique<PulseCapture>(m_loop, s, bufferBytes, std::move(sink));
        return r;
    }

    DeviceResult openPlayback(int deviceId, const PcmFormat& format, const std::string& streamName, BlockDone done,
                              std::unique_ptr<PlaybackStream>& stream) override {
        // Playback starts with the first frame written and stops when the queue runs dry, so each block
        // is heard whole and at once, however long the pause before it. A short target latency keeps the
        // sink from buffering seconds ahead, which would delay every block by as much.
        pa_buffer_attr attr{};
        attr.maxlength = attr.minreq = attr.fragsize = std::uint32_t(-1);
        // Example: 16-bit stereo at 44100 Hz is 176400 bytes per second, so the target is 10584
        // bytes.
        attr.tlength = std::uint32_t(format.bytesPerSecond() * kPlaybackLatencyMs / 1000);
        // A prebuffer of one frame starts playback as soon as any audio is queued.
        attr.prebuf = std::uint32_t(std::max<std::size_t>(format.bytesPerFrame(), 1));
        LoopLock lock(m_loop);
        pa_stream* s = nullptr;
        const auto r = connectStream(Kind::Playback, deviceId, format, streamName, attr, s);
        if (r == DeviceResult::Ok)
            stream = std::make_unique<PulsePlayback>(m_loop, s, std::move(done));
        return r;
    }

private:
    // Mainloop locked. Connects (again) when there is no ready context; false when no server answers.
    bool connected() {
        // A context that failed or was terminated is dropped and replaced; this is how the backend
        // reconnects after the server went away.
        if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
            return true;
        dropContext();
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Aulora Live");
        if (!m_context)
            return false;
        pa_context_set_state_callback(
            m_context, [](pa_context*, void* loop) { signalLoop(loop); }, m_loop);
        // PA_CONTEXT_NOAUTOSPAWN keeps the library from starting a server; a null server name uses
        // the default lookup.
        if (pa_context_connect(m_context, m_server.empty() ? nullptr : m_server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr) < 0) {
            dropContext();
            return false;
        }
        // The state callback wakes this wait on each change until the context is ready or has
        // failed.
        for (;;) {
            const auto state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                return true;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                dropContext();
                return false;
            }
            pa_threaded_mainloop_wait(m_loop);
        }
    }

    void dropContext() {
        if (!m_context)
            return;
        // The callback is cleared first so no signal comes from a context being torn down.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    // Mainloop locked. Waits until the operation ends; true when it completed.
    bool finish(pa_operation* op) {
        // A null operation means the request could not be issued.
        if (!op)
            return false;
        pa_operation_set_state_callback(
            op, [](pa_operation*, void* loop) { signalLoop(loop); }, m_loop);
        // The operation's own result callback may signal as well; the loop tests the state on each
        // wake, so an extra wake only repeats the test.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

    // Mainloop locked. The devices of one kind, the server's default first, monitors of outputs last.
    std::vector<DeviceInfo> devices(Kind kind) {
        if (!connected())
            return {};
        struct ServerQuery {
            pa_threaded_mainloop* loop;
            std::string defaultSink, defaultSource;
        } server{m_loop, {}, {}};
        auto onServer = [](pa_context*, const pa_server_info* i, void* self) {
            auto* q = static_cast<ServerQuery*>(self);
            if (i) {
                q->defaultSink = i->default_sink_name ? i->default_sink_name : "";
                q->defaultSource = i->default_source_name ? i->default_source_name : "";
            }
            signalLoop(q->loop);
        };
        InfoQuery query{m_loop, {}};
        // Two queries in sequence: the server info supplies the default names, then the list of
        // sinks or sources follows.
        const bool ok =
            finish(pa_context_get_server_info(m_context, onServer, &server)) &&
            finish(kind == Kind::Playback ? pa_context_get_sink_info_list(m_context, &InfoQuery::onSink, &query)
                                          : pa_context_get_source_info_list(m_context, &InfoQuery::onSource, &query));
        if (!ok)
            return {};
        const std::string& preferred = kind == Kind::Playback ? server.defaultSink : server.defaultSource;
        std::stable_sort(query.devices.begin(), query.devices.end(), [&](const DeviceInfo& a, const DeviceInfo& b) {
            // Rank 0 goes to the server's default, 2 to monitors and 1 to the rest, with ties
            // broken by index. Example: sources 3 (monitor), 5 and 7 (default) give id 0 = 7, id 1
            // = 5, id 2 = 3.
            auto rank = [&](const DeviceInfo& d) { return d.name == preferred ? 0 : d.monitor ? 2 : 1; };
            return std::pair(rank(a), a.index) < std::pair(rank(b), b.index);
        });
        return query.devices;
    }

    // Mainloop locked.
    std::optional<DeviceInfo> device(Kind kind, int id) {
        auto list = devices(kind);
        // A negative id selects id 0, the default device; the list is queried afresh, so ids
        // follow the devices present now.
        id = std::max(id, 0);
        if (std::size_t(id) >= list.size())
            return std::nullopt;
        return std::move(list[id]);
    }

    std::vector<std::string> descriptions(Kind kind) {
        LoopLock lock(m_loop);
        std::vector<std::string> names;
        for (auto& d : devices(kind))
            names.push_back(d.description);
        return names;
    }

    std::optional<std::uint16_t> volume(Kind kind, int id) {
        LoopLock lock(m_loop);
        const auto d = device(kind, id);
        // A device that reports no channels has no volume to read or write.
        if (!d || d->volume.channels == 0)
            return std::nullopt;
        return toLevel(d->volume.values[0]);
    }

    bool setVolume(Kind kind, int id, std::uint16_t level) {
        LoopLock lock(m_loop);
        const auto d = device(kind, id);
        if (!d || d->volume.channels == 0)
            return false;
        pa_cvolume v;
        // Every channel gets the same value, and the channel count comes from the device's current
        // volume.
        pa_cvolume_set(&v, d->volume.channels, fromLevel(level));
        struct Result {
            pa_threaded_mainloop* loop;
            bool ok = false;
        } result{m_loop};
        auto onDone = [](pa_context*, int success, void* self) {
            auto* r = static_cast<Result*>(self);
            r->ok = success != 0;
            signalLoop(r->loop);
        };
        const auto op = kind == Kind::Playback
                            ? pa_context_set_sink_volume_by_index(m_context, d->index, &v, onDone, &result)
                            : pa_context_set_source_volume_by_index(m_context, d->index, &v, onDone, &result);
        // True only when the operation completed and the server reported success.
        return finish(op) && result.ok;
    }

    std::optional<int> alsaCard(int captureId) {
        LoopLock lock(m_loop);
        const auto d = device(Kind::Capture, captureId);
        return d ? d->alsaCard : std::nullopt;
    }

    // Mainloop locked. Creates and connects a stream and waits until it is ready.
    DeviceResult connectStream(Kind kind, int deviceId, const PcmFormat& format, const std::string& streamName,
                               const pa_buffer_attr& attr, pa_stream*& stream) {
        // The format is checked before the device lookup, so a bad format is reported even when no
        // server answers.
        if (!format.valid())
            return DeviceResult::BadFormat;
        const auto d = device(kind, deviceId);
        if (!d)
            return DeviceResult::BadDeviceId;
        const pa_sample_spec ss = pulseSampleFormat(format);
        pa_stream* s = pa_stream_new(m_context, streamName.c_str(), &ss, nullptr);
        if (!s)
            return resultOf(pa_context_errno(m_context));
        pa_stream_set_state_callback(
            s, [](pa_stream*, void* loop) { signalLoop(loop); }, m_loop);
        // The default device is left to the server, which then follows the user's choice of default.
        const char* name = deviceId > 0 ? d->name.c_str() : nullptr;
        // PA_STREAM_ADJUST_LATENCY asks the server to set the device latency according to the
        // buffer attributes.
        const int rc = kind == Kind::Playback
                           ? pa_stream_connect_playback(s, name, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr)
                           : pa_stream_connect_record(s, name, &attr, PA_STREAM_ADJUST_LATENCY);
        // A failed connect call skips the wait; otherwise the state callback wakes the wait until
        // the stream leaves the creating states.
        pa_stream_state_t state = rc < 0 ? PA_STREAM_FAILED : pa_stream_get_state(s);
        while (state == PA_STREAM_CREATING || state == PA_STREAM_UNCONNECTED) {
            pa_threaded_mainloop_wait(m_loop);
            state = pa_stream_get_state(s);
        }
        if (state != PA_STREAM_READY) {
            const auto r = resultOf(pa_context_errno(m_context));
            pa_stream_set_state_callback(s, nullptr, nullptr);
            pa_stream_unref(s);
            // A context error code of 0 would map to Ok, so it is reported as Error instead.
            return r == DeviceResult::Ok ? DeviceResult::Error : r;
        }
        stream = s;
        return DeviceResult::Ok;
    }

    const std::string m_server;
    pa_threaded_mainloop* const m_loop;
    pa_context* m_context = nullptr; // guarded by the mainloop lock
};

} // namespace

std::unique_ptr<AudioBackend> makePulseAudioBackend(const std::string& server) {
    return std::make_unique<PulseBackend>(server);
}

} // namespace platform
