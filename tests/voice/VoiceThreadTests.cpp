// TVoiceThread against a scripted peer: the start's result codes, what a capture buffer turns into, the
// keep-alive, and the reader's routing of talkers to players past frames that are not voice.

#include "audio/AudioSignals.h"
#include "audio/VoicePacket.h"
#include "audio/VoiceThread.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"
#include "support/SessionClient.h"
#include "voice/FakeVoiceServer.h"
#include "voice/PostLog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace audio;
using protocol::WM;
using voicetest::FakeVoiceServer;
using voicetest::Posted;

namespace {

constexpr std::int32_t kUser = 1234;
constexpr std::int16_t kRoom = 1001;

class VoiceChannel : public testing::Test {
protected:
    // The client core whose version check the channels use; one for the suite, as ending a core takes a while.
    static void SetUpTestSuite() { s_core = std::make_unique<testing_support::SessionClient>(QString()); }
    static void TearDownTestSuite() { s_core.reset(); }

    TVoiceDelegate delegate() {
        TVoiceDelegate d;
        d.post = [this](WM m, qintptr w, qintptr l) { m_posts.add(m, w, l); };
        // The client core's own version check, on a session that never starts.
        d.checkVersion = [](net::TcpClient& c, std::uint32_t marker) {
            return s_core->tdm().checkVersion(c, marker, true);
        };
        return d;
    }

    TVoiceChannelConfig config(int port, std::int32_t codecIndex) {
        TVoiceChannelConfig c;
        c.host = "127.0.0.1";
        c.port = port;
        c.userId = kUser;
        c.password = "abc";
        c.room = kRoom;
        c.codecIndex = codecIndex;
        c.talkerLimit = 2;
        c.audioInDeviceId = 5; // no such microphone: the tests hand buffers over themselves
        c.backend = m_backend;
        return c;
    }

    std::vector<audiotest::Samples> playedFiles() const {
        std::vector<audiotest::Samples> out;
        for (const auto& path : m_backend->outputFiles())
            out.push_back(audiotest::fromBytes(platform::readWavFile(path).value_or(platform::WavAudio{}).data));
        return out;
    }

    static inline std::unique_ptr<testing_support::SessionClient> s_core;
    voicetest::PostLog m_posts;
    QTemporaryDir m_dir;
    std::shared_ptr<platform::FileAudioBackend> m_backend =
        platform::makeFileAudioBackend({.outputFolder = m_dir.path().toStdString(), .paceFactor = 0.01});
};

int closedPort() {
    FakeVoiceServer gone;
    return gone.port();
}

wire::Bytes voiceFrame(std::int32_t talker, std::span<const std::uint8_t> audio, std::uint16_t status = 0) {
    wire::MessageHeader h;
    h.command = wire::ForwardedVoiceCode;
    h.userId = talker;
    h.status = status;
    h.length = std::int32_t(audio.size());
    return wire::buildFrame(h, audio);
}

wire::Bytes otherFrame(std::uint16_t command, std::int32_t length) {
    wire::MessageHeader h;
    h.command = command;
    h.length = length;
    wire::Bytes b = h.bytes();
    b.resize(b.size() + std::size_t(std::max(length, 0)), 0x5A);
    return b;
}

} // namespace

TEST_F(VoiceChannel, StartGivesTheCodeOfTheFirstFailingStep) {
    struct Case {
        const char* what;
        std::int32_t codecIndex;
        std::uint16_t versionStatus;
        std::uint16_t joinStatus;
        bool listening;
        int code;
    };
    const Case cases[] = {
        {"codec without an entry", 12, 0, 0, true, 35},
        {"version mismatch", 0, 21, 0, true, 21},
        {"join refused", 0, 0, 41, true, 13},
        {"nobody listening", 0, 0, 0, false, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeVoiceServer server(c.versionStatus, c.joinStatus);
        std::unique_ptr<TVoiceThread> slot;
        EXPECT_EQ(StartVoiceChannel(slot, config(c.listening ? server.port() : closedPort(), c.codecIndex), delegate()),
                  c.code);
        EXPECT_FALSE(slot);
        // A failed audio set-up never reaches the network.
        EXPECT_EQ(server.accepted(), c.listening && c.code != 35);
    }
    EXPECT_TRUE(m_posts.all().empty());
    EXPECT_TRUE(s_core->prompt().boxes.empty()) << "the voice version check shows no dialog";
}

// Without a microphone the channel still joins and listens; stopping it ends the reader.
TEST_F(VoiceChannel, JoinsWithMarkerAndRecordThenStops) {
    FakeVoiceServer server;
    std::unique_ptr<TVoiceThread> slot;
    ASSERT_EQ(StartVoiceChannel(slot, config(server.port(), 0), delegate()), 0);
    ASSERT_TRUE(slot);
    EXPECT_EQ(server.marker(), 251u);
    EXPECT_EQ(server.join(), voiceJoinBytes(kUser, "abc", kRoom));
    EXPECT_FALSE(slot->captureReady());
    EXPECT_TRUE(slot->connected());
    EXPECT_EQ(slot->players().size(), 2u);
    EXPECT_EQ(m_posts.all(), (std::vector<Posted>{{WM::AudioDisconnected, 0, 0}}));

    StopVoiceChannel(slot);
    EXPECT_FALSE(slot);
    EXPECT_EQ(m_posts.all().back(), (Posted{WM::AudioDisconnected, 3, 0}));
}

// PCM (index 20) keeps samples as they are, so the packet shows exactly what was done to the buffer.
TEST_F(VoiceChannel, CaptureBuffersAreMeasuredReducedSuppressedAndSent) {
    FakeVoiceServer server;
    std::unique_ptr<TVoiceThread> slot;
    ASSERT_EQ(StartVoiceChannel(slot, config(server.port(), 20), delegate()), 0);
    TVoiceThread& voice = *slot;

    // Keep-alives go out only while not transmitting; each case below ends with one as a fence.
    voice.SetTransmitting(1);
    voice.keepAlive();
    voice.SetTransmitting(0);
    voice.keepAlive();
    auto frames = server.waitFrames(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].header.command, 100);
    EXPECT_EQ(frames[0].header.userId, kUser);
    EXPECT_EQ(frames[0].header.room, kRoom);
    EXPECT_EQ(frames[0].header.length, 0);

    struct Case {
        const char* what;
        std::uint8_t transmitting;
        bool suppress;
        bool autoAdjust;
        std::int16_t peak;
        bool reduced;
        int sent; ///< the peak sample of the packet; -1: no packet
    };
    const Case cases[] = {
        {"not transmitting", 0, true, true, 20000, false, -1},
        {"at the threshold", 1, true, false, 96, false, -1},
        {"just above it", 1, true, false, 97, false, 97},
        {"silence with suppression off", 1, false, false, 0, false, 0},
        {"loud: turned down by a tenth", 1, true, true, 29491, true, 26542},
        {"loud, at the limit", 1, true, true, 29490, false, 29490},
        {"loud, adjust off", 1, true, false, 32000, false, 32000},
    };
    voice.SetSilenceThreshold(96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_posts.clear();
        const std::size_t before = server.frames().size();
        audiotest::Samples pcm(800, 0);
        pcm[100] = c.peak;
        pcm[101] = -5;
        auto buffer = audiotest::toBytes(pcm);
        voice.SetSuppressSilence(c.suppress);
        voice.SetAutoAdjust(c.autoAdjust);
        voice.SetTransmitting(c.transmitting);
        voice.OnCaptureBuffer(buffer);
        voice.SetTransmitting(0);
        voice.keepAlive();

        std::vector<Posted> expected;
        if (c.transmitting)
            expected.push_back({WM::InputLevel, c.peak, 1});
        if (c.reduced)
            expected.push_back({WM::MicGainStep, c.peak, -10});
        EXPECT_EQ(m_posts.all(), expected);

        frames = server.waitFrames(before + (c.sent >= 0 ? 2 : 1));
        ASSERT_EQ(frames.size(), before + (c.sent >= 0 ? 2 : 1));
        EXPECT_EQ(frames.back().header.command, 100);
        if (c.sent < 0)
            continue;
        const auto& packet = frames[before];
        EXPECT_EQ(packet.header.command, 9);
        EXPECT_EQ(packet.header.userId, kUser);
        EXPECT_EQ(packet.header.room, kRoom);
        EXPECT_EQ(packet.header.status, 0);
        EXPECT_EQ(wire::Bytes(packet.headerBytes.begin() + 8, packet.headerBytes.begin() + 16), wire::Bytes(8, 0));
        const auto sent = audiotest::fromBytes(packet.payload);
        ASSERT_EQ(sent.size(), pcm.size());
        EXPECT_EQ(sent[100], c.sent);
    }
}

// Talkers A and B take the two players; C shares the first. Frames that are not voice are consumed whole.
TEST_F(VoiceChannel, ReaderRoutesTalkersToPlayersPastOtherFrames) {
    FakeVoiceServer server;
    std::unique_ptr<TVoiceThread> slot;
    ASSERT_EQ(StartVoiceChannel(slot, config(server.port(), 20), delegate()), 0);
    const auto a = audiotest::sine(8000, 400, 0.1), b = audiotest::sine(8000, 900, 0.1),
               c = audiotest::sine(8000, 1500, 0.1);
    const std::int32_t kA = 11, kB = 22, kC = 33;

    for (const wire::Bytes& f :
         {voiceFrame(kA, audiotest::toBytes(b), 5), otherFrame(55, 3000), voiceFrame(kA, audiotest::toBytes(a)),
          otherFrame(27, 0), voiceFrame(kB, audiotest::toBytes(b)), voiceFrame(kC, audiotest::toBytes(c)),
          otherFrame(27, kMaxVoicePacketBytes + 2), voiceFrame(kA, audiotest::toBytes(a))})
        server.send(f);
    ASSERT_TRUE(audiotest::waitUntil([&] { return m_posts.of(WM::OutputLevel).size() == 4; }));

    for (const Posted& p : m_posts.of(WM::OutputLevel))
        EXPECT_NEAR(double(p.wParam), 0.5 * 32767, 200);
    EXPECT_EQ(slot->players()[0]->speaker(), kA);
    EXPECT_EQ(slot->players()[1]->speaker(), kB);
    const auto played = playedFiles();
    ASSERT_EQ(played.size(), 2u);
    audiotest::Samples first = a;
    first.insert(first.end(), c.begin(), c.end());
    first.insert(first.end(), a.begin(), a.end());
    EXPECT_EQ(played[0], first);
    EXPECT_EQ(played[1], b);

    // A length no frame can have: the stream is lost, the reader ends and says so.
    wire::MessageHeader broken;
    broken.command = wire::ForwardedVoiceCode;
    broken.length = wire::kMaxFrameLength + 1;
    server.send(broken.bytes());
    EXPECT_TRUE(audiotest::waitUntil([&] {
        return !m_posts.of(WM::AudioDisconnected).empty() &&
               m_posts.all().back() == Posted{WM::AudioDisconnected, 3, 0};
    }));
    EXPECT_FALSE(slot->connected());
}

// Less than one GSM block decodes to nothing: the speaker level still hears about it, as 0.
TEST_F(VoiceChannel, PacketThatDoesNotDecodeReportsLevelZero) {
    FakeVoiceServer server;
    std::unique_ptr<TVoiceThread> slot;
    ASSERT_EQ(StartVoiceChannel(slot, config(server.port(), 0), delegate()), 0);
    server.send(voiceFrame(7, wire::Bytes(10, 0x33)));
    ASSERT_TRUE(audiotest::waitUntil([&] { return !m_posts.of(WM::OutputLevel).empty(); }));
    EXPECT_EQ(m_posts.of(WM::OutputLevel), (std::vector<Posted>{{WM::OutputLevel, 0, 0}}));
    EXPECT_EQ(slot->players()[0]->output().NumBuffersLeft(), 3) << "nothing was queued";
}
