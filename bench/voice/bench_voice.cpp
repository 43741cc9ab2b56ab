// End-to-end voice latency through a real aulora-roomd on loopback: from a capture buffer handed to the
// talker's channel (measuring, encoding, sending) to its decoded PCM queued on the listener's player (server
// relay, voice thread read, decoding). The capture buffer's own 480-500 ms of filling and the playback queue
// come on top; what is measured here is what the program adds to them.

#include "audio/AudioSession.h"
#include "audio/VoiceThread.h"
#include "platform/audio/FileAudio.h"
#include "protocol/MessageCatalogue.h"
#include "session/Participants.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::SessionClient;

// Counts the blocks queued on any playback stream and stamps the latest one.
class QueueStamp final : public platform::AudioBackend {
public:
    std::atomic<int> queued{0};
    std::atomic<Clock::rep> lastQueuedAt{0};

    std::string name() const override { return "stamp"; }
    std::vector<std::string> captureDevices() override { return m_inner->captureDevices(); }
    std::vector<std::string> playbackDevices() override { return m_inner->playbackDevices(); }
    std::optional<std::uint16_t> speakerVolume(int id) override { return m_inner->speakerVolume(id); }
    bool setSpeakerVolume(int id, std::uint16_t v) override { return m_inner->setSpeakerVolume(id, v); }
    std::optional<std::uint16_t> micLevel(int id) override { return m_inner->micLevel(id); }
    bool setMicLevel(int id, std::uint16_t v) override { return m_inner->setMicLevel(id, v); }
    std::optional<std::int32_t> micBoost(int id) override { return m_inner->micBoost(id); }
    bool setMicBoost(int id, std::int32_t v) override { return m_inner->setMicBoost(id, v); }
    platform::DeviceResult openCapture(int id, const platform::PcmFormat& f, std::size_t bytes, int count,
                                       const std::string& name, platform::CaptureSink sink,
                                       std::unique_ptr<platform::CaptureStream>& stream) override {
        return m_inner->openCapture(id, f, bytes, count, name, std::move(sink), stream);
    }
    platform::DeviceResult openPlayback(int id, const platform::PcmFormat& f, const std::string& name,
                                        platform::BlockDone done,
                                        std::unique_ptr<platform::PlaybackStream>& stream) override {
        std::unique_ptr<platform::PlaybackStream> inner;
        const auto r = m_inner->openPlayback(id, f, name, std::move(done), inner);
        if (r == platform::DeviceResult::Ok)
            stream = std::make_unique<Stream>(*this, std::move(inner));
        return r;
    }

private:
    struct Stream final : platform::PlaybackStream {
        Stream(QueueStamp& owner, std::unique_ptr<platform::PlaybackStream> inner)
            : m_owner(owner), m_inner(std::move(inner)) {}
        platform::DeviceResult write(std::span<const std::uint8_t> pcm) override {
            const auto r = m_inner->write(pcm);
            m_owner.lastQueuedAt = Clock::now().time_since_epoch().count();
            ++m_owner.queued;
            return r;
        }
        QueueStamp& m_owner;
        std::unique_ptr<platform::PlaybackStream> m_inner;
    };

    // Blocks finish at once, so every packet finds a free slot.
    std::unique_ptr<platform::AudioBackend> m_inner = platform::makeFileAudioBackend({.paceFactor = 0.0001});
};

struct Room {
    testing_support::RoomServerProcess server;
    std::unique_ptr<SessionClient> talker, listener;
    bool granted = false;

    Room() {
        if (!server.ok())
            return;
        talker = std::make_unique<SessionClient>(server.joinLink(0));
        listener = std::make_unique<SessionClient>(server.joinLink(1));
        auto& participants = talker->tdm().addSubsystem<session::TParticipants>(talker->tdm());
        talker->tdm().hooks().setTransmitting = [this](bool on) { granted = on; };
        if (!listener->enterRoom() || !talker->enterRoom())
            return;
        participants.toggleSpeak();
        testing_support::waitUntil([this] { return granted; });
    }

    static audio::TVoiceChannelConfig config(SessionClient& c, std::int32_t codecIndex,
                                             std::shared_ptr<platform::AudioBackend> backend) {
        audio::TVoiceChannelConfig cfg = audio::sessionChannelConfig(c.tdm(), codecIndex);
        cfg.suppressSilence = false;
        // The stand-in device returns slots on a thread of its own, which a loaded machine may hold back
        // while packets come back to back; the queue is not what is measured.
        cfg.playbackBufferCount = 200;
        cfg.audioInDeviceId = 9; // no microphone: the benchmark hands the buffers over
        cfg.backend = std::move(backend);
        return cfg;
    }

    static audio::TVoiceDelegate delegate(SessionClient& c) {
        audio::TVoiceDelegate d;
        d.checkVersion = [&c](net::TcpClient& s, std::uint32_t marker) {
            return c.tdm().checkVersion(s, marker, true);
        };
        return d;
    }
};

// Made in main, inside the application's lifetime: the client cores need it while they exist.
Room* g_room = nullptr;

Room& room() {
    return *g_room;
}

std::vector<std::uint8_t> toneBuffer(const audio::WaveFormat& pcm, int bytes) {
    std::vector<std::uint8_t> b(std::size_t(bytes), 0);
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        const auto s = std::int16_t(12000 * std::sin(2 * std::numbers::pi * 440 * double(i / 2) / pcm.samplesPerSec));
        b[i] = std::uint8_t(s);
        b[i + 1] = std::uint8_t(std::uint16_t(s) >> 8);
    }
    return b;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Argument: the codec index (0 GSM, 2 and 7 Speex wideband and ultra-wideband, 20 PCM).
void BM_CaptureToPlaybackQueued(benchmark::State& state) {
    Room& r = room();
    if (!r.granted) {
        state.SkipWithError("the room or the microphone grant failed");
        return;
    }
    const auto codecIndex = std::int32_t(state.range(0));
    // The server sizes its voice queues by the room's codec.
    r.talker->tdm().sendI32(code(protocol::Msg::msgAudioSettings124), codecIndex);
    testing_support::waitUntil([] { return false; }, 300);
    auto stamp = std::make_shared<QueueStamp>();
    std::unique_ptr<audio::TVoiceThread> listening, talking;
    if (audio::StartVoiceChannel(listening, Room::config(*r.listener, codecIndex, stamp),
                                 Room::delegate(*r.listener)) ||
        audio::StartVoiceChannel(talking, Room::config(*r.talker, codecIndex, stamp), Room::delegate(*r.talker))) {
        state.SkipWithError("a voice channel did not start");
        return;
    }
    talking->SetTransmitting(1);
    const auto& pcm = talking->pcmFormat();
    const auto buffer = toneBuffer(pcm, audio::captureBufferBytes(pcm, talking->codecFormat(), 2));

    std::vector<double> totalMs, sendMs;
    int lost = 0;
    for (auto _ : state) {
        // A packet the listener never gets counts as lost, and the buffer is sent again.
        bool arrived = false;
        for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
            auto copy = buffer;
            const int before = stamp->queued;
            const auto start = Clock::now();
            talking->OnCaptureBuffer(copy);
            const auto sent = Clock::now();
            const auto deadline = start + std::chrono::milliseconds(500);
            while (stamp->queued == before && Clock::now() < deadline)
                std::this_thread::yield();
            arrived = stamp->queued != before;
            if (!arrived) {
                ++lost;
                continue;
            }
            const Clock::time_point queuedAt{Clock::duration(stamp->lastQueuedAt.load())};
            const double total = std::chrono::duration<double>(queuedAt - start).count();
            state.SetIterationTime(total);
            totalMs.push_back(total * 1000);
            sendMs.push_back(std::chrono::duration<double, std::milli>(sent - start).count());
        }
        if (!arrived) {
            state.SkipWithError("packets do not arrive");
            break;
        }
    }
    state.counters["lost"] = lost;
    state.counters["p50_ms"] = percentile(totalMs, 0.5);
    state.counters["p99_ms"] = percentile(totalMs, 0.99);
    state.counters["send_p50_ms"] = percentile(sendMs, 0.5);
    state.counters["packet_bytes"] = double(buffer.size()) * talking->codecFormat().avgBytesPerSec / pcm.avgBytesPerSec;
    audio::StopVoiceChannel(talking);
    audio::StopVoiceChannel(listening);
}
BENCHMARK(BM_CaptureToPlaybackQueued)->Arg(0)->Arg(2)->Arg(7)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("AULORA_BIN"))
        qputenv("AULORA_BIN", AULORA_DEFAULT_BIN);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Room r;
    g_room = &r;
    benchmark::RunSpecifiedBenchmarks();
    g_room = nullptr;
    benchmark::Shutdown();
    return 0;
}
