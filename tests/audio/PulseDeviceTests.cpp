// Against the real sound server of scripts/services.sh (a default null sink "ci_speaker" and null source
// "ci_mic"). Other test programs may use that server at the same time, so the tests that change volumes or
// listen to what was played load null devices of their own.

#include "AudioSignals.h"

#include "audio/ACMIn.h"
#include "audio/ACMOut.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

using namespace audio;
using namespace audiotest;

namespace {

std::string run(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

class PulseAudio : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER"))
            GTEST_SKIP() << "PULSE_SERVER is not set: start the sound server with scripts/services.sh";
        backend = platform::makePulseAudioBackend();
    }
    void TearDown() override {
        for (const auto& module : m_modules)
            run("pactl unload-module " + module);
    }

    // Loads a null sink or source named and described `name`; returns its device id in our list.
    int loadDevice(const std::string& module, const std::string& name) {
        const bool sink = module == "module-null-sink";
        const std::string args = sink ? "sink_name=" + name + " sink_properties=device.description=" + name
                                      : "source_name=" + name + " description=" + name;
        std::string index = run("pactl load-module " + module + " " + args);
        index.erase(index.find_last_not_of("\n") + 1);
        if (!index.empty())
            m_modules.push_back(index);
        const QStringList list = sink ? ListPlaybackDevices(*backend) : ListCaptureDevices(*backend);
        return int(list.indexOf(QString::fromStdString(name)));
    }
    std::string unique(const char* what) const { return std::string("aulora_") + what + std::to_string(getpid()); }

    // The raw first-channel volume as the server reports it.
    static long serverVolume(const std::string& kind, const std::string& name) {
        const std::string line = run("pactl get-" + kind + "-volume " + name);
        std::smatch m;
        return std::regex_search(line, m, std::regex(R"(front-left: (\d+) /)")) ? std::stol(m[1]) : -1;
    }
    // What the level scale maps to: PulseAudio volumes are the cube root of the linear amplitude.
    static long expectedVolume(std::uint16_t level) { return std::lround(std::cbrt(level / 65535.0) * 65536); }

    std::shared_ptr<platform::AudioBackend> backend;

private:
    std::vector<std::string> m_modules;
};

} // namespace

TEST_F(PulseAudio, ListsTheDevicesDefaultFirst) {
    const QStringList playback = ListPlaybackDevices(*backend), capture = ListCaptureDevices(*backend);
    ASSERT_FALSE(playback.isEmpty());
    ASSERT_FALSE(capture.isEmpty());
    EXPECT_EQ(playback.first(), "Null Output (Default)");
    EXPECT_EQ(capture.first(), "Null Input (Default)");
    EXPECT_TRUE(capture.contains("Monitor of Null Output")) << capture.join(", ").toStdString();
    EXPECT_EQ(capture.filter("(Default)").size(), 1);
}

TEST_F(PulseAudio, VolumesMapTheLevelScaleBothWays) {
    const std::string sinkName = unique("speaker"), sourceName = unique("mic");
    const int speaker = loadDevice("module-null-sink", sinkName), mic = loadDevice("module-null-source", sourceName);
    ASSERT_GT(speaker, 0);
    ASSERT_GT(mic, 0);
    for (std::uint16_t level : {std::uint16_t(0), std::uint16_t(6553), std::uint16_t(32768), std::uint16_t(65535)}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(SetSpeakerVolume(speaker, level, *backend));
        ASSERT_TRUE(SetMicLevel(mic, level, *backend));
        EXPECT_NEAR(serverVolume("sink", sinkName), expectedVolume(level), 1);
        EXPECT_NEAR(serverVolume("source", sourceName), expectedVolume(level), 1);
        EXPECT_NEAR(*GetSpeakerVolume(speaker, *backend), level, 2);
        EXPECT_NEAR(*GetMicLevel(mic, *backend), level, 2);
    }
    EXPECT_FALSE(GetSpeakerVolume(99, *backend));
    EXPECT_FALSE(SetMicLevel(99, 100, *backend));
    // A null source has no sound card behind it, so no boost switch.
    EXPECT_FALSE(GetMicBoost(mic, *backend));
    EXPECT_FALSE(SetMicBoost(mic, 1, *backend));
}

// Three players and the default microphone at once; the monitor of the players' sink hears the three tones.
TEST_F(PulseAudio, CaptureAndThreePlaybackStreamsAtOnce) {
    const std::string sinkName = unique("players");
    const int sink = loadDevice("module-null-sink", sinkName);
    const int sinkMonitor = int(ListCaptureDevices(*backend).indexOf(QString::fromStdString("Monitor of " + sinkName)));
    ASSERT_GT(sink, 0);
    ASSERT_GT(sinkMonitor, 0);
    const double pitches[] = {400, 900, 1500};

    TACMIn mic(backend), monitor(backend);
    Samples heard;
    int micBuffers = 0;
    mic.SetBufferSize(1600);
    mic.OnBufferFull = [&](TACMIn&, std::span<std::uint8_t>) { ++micBuffers; };
    monitor.SetBufferSize(1600); // 100 ms
    monitor.OnBufferFull = [&](TACMIn&, std::span<std::uint8_t> data) {
        const Samples s = fromBytes(data);
        heard.insert(heard.end(), s.begin(), s.end());
    };
    mic.open(WaveFormat::pcm(16, 8000), 0);
    monitor.open(WaveFormat::pcm(16, 8000), sinkMonitor);

    std::vector<std::unique_ptr<TACMOut>> players;
    std::atomic<int> played{0};
    for (double pitch : pitches) {
        auto out = std::make_unique<TACMOut>(backend);
        out->SetNumBuffers(3);
        out->OnBufferPlayed = [&](TACMOut&) { ++played; };
        out->open(WaveFormat::pcm(16, 8000), sink);
        const auto block = toBytes(sine(8000, pitch, 0.4, 0.2));
        out->play(block);
        out->play(block);
        EXPECT_EQ(out->NumBuffersLeft(), 1);
        players.push_back(std::move(out));
    }
    // A fresh null sink may have buffered up to two seconds of silence before the players joined.
    ASSERT_TRUE(waitUntil([&] { return played == 6; }, std::chrono::seconds(20))) << "every block is reported played";
    for (auto& p : players)
        EXPECT_EQ(p->NumBuffersLeft(), 3);
    // The monitor hands over what the sink played about one buffer later.
    const std::size_t heardWhenPlayed = heard.size();
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= heardWhenPlayed + 2 * 800; }));
    mic.close();
    monitor.close();

    EXPECT_GT(micBuffers, 0);
    // The loudest 400 ms of what the monitor recorded holds all three tones.
    std::size_t best = 0;
    double bestRms = 0;
    for (std::size_t at = 0; at + 3200 <= heard.size(); at += 400) {
        const double r = rms(Samples(heard.begin() + at, heard.begin() + at + 3200));
        if (r > bestRms) {
            bestRms = r;
            best = at;
        }
    }
    const Samples loud(heard.begin() + best, heard.begin() + best + 3200);
    EXPECT_GT(bestRms, 5000);
    for (double pitch : pitches)
        EXPECT_GT(powerShareAt(loud, 8000, pitch), 0.15) << pitch;

    TACMOut missing(backend);
    EXPECT_THROW(missing.open(WaveFormat::pcm(16, 8000), 99), TACMOutError);
}
