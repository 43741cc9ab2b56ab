// Voice end to end through a real aulora-roomd: two client cores in one room, one speaking from a WAV file,
// the other's players writing what they decode; the codecs, the room's audio settings, restoring, and a run
// through a real PulseAudio server.

#include "audio/AudioSession.h"
#include "audio/AudioSignals.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"
#include "session/Participants.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"
#include "voice/PostLog.h"
#include "voice/VoiceMember.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace audio;
using protocol::WM;
using testing_support::RoomServerProcess;
using testing_support::SessionClient;
using voicetest::Member;
using voicetest::Posted;

namespace {

std::shared_ptr<platform::FileAudioBackend> speakingFrom(const std::string& wav, bool loop) {
    return platform::makeFileAudioBackend({.captureFile = wav, .loopCapture = loop, .paceFactor = 0.1});
}

// Plays a thousand times faster than real time, so three slots never fill while packets arrive at the
// talker's pace, even on a loaded machine.
std::shared_ptr<platform::FileAudioBackend> listeningInto(const QString& folder) {
    return platform::makeFileAudioBackend({.outputFolder = folder.toStdString(), .paceFactor = 0.001});
}

audiotest::Samples played(const std::string& path) {
    return audiotest::fromBytes(platform::readWavFile(path).value_or(platform::WavAudio{}).data);
}

// Waits until the stream file at index holds at least samples samples; returns what it holds.
audiotest::Samples waitPlayed(platform::FileAudioBackend& backend, std::size_t index, std::size_t samples,
                              std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    audiotest::Samples s;
    audiotest::waitUntil(
        [&] {
            const auto files = backend.outputFiles();
            s = files.size() > index ? played(files[index]) : audiotest::Samples{};
            return s.size() >= samples;
        },
        limit);
    return s;
}

void writeWav(const QString& path, const audiotest::Samples& s, std::uint32_t rate) {
    ASSERT_TRUE(platform::writeWavFile(path.toStdString(), {{rate, 1, 16}, audiotest::toBytes(s)}));
}

class VoiceRoom : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString(); }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    RoomServerProcess m_server;
    QTemporaryDir m_dir;
};

} // namespace

// Room entry opens the channel; the granted microphone is heard by the other member; 125 waits for the next
// opening, 124 reopens both channels with the new codec after giving the microphone back; a refused 124 is
// reported to its sender only.
TEST_F(VoiceRoom, VoiceFollowsTheRoomAndItsAudioSettings) {
    writeWav(path("tone.wav"), audiotest::sine(16000, 700, 1.0), 16000);
    auto listener = listeningInto(m_dir.path());
    Member b(m_server.joinLink(1), listener);
    Member a(m_server.joinLink(0), speakingFrom(path("tone.wav").toStdString(), true));
    ASSERT_TRUE(b.client.enterRoom());
    ASSERT_TRUE(a.client.enterRoom());
    for (Member* m : {&a, &b}) {
        ASSERT_TRUE(m->audio.voiceThread());
        EXPECT_TRUE(m->audio.voiceThread()->connected());
        EXPECT_EQ(m->posts.of(WM::AudioDisconnected), (std::vector<Posted>{{WM::AudioDisconnected, 0, 0}}));
        EXPECT_TRUE(m->client.prompt().boxes.empty());
    }
    ASSERT_EQ(b.audio.voiceThread()->players().size(), 2u) << "the demo room allows two talkers";

    ASSERT_TRUE(a.speak());
    const auto gsm = waitPlayed(*listener, 0, 8000);
    ASSERT_GE(gsm.size(), 8000u);
    EXPECT_GT(audiotest::powerShareAt(gsm, 8000, 700), 0.6);
    EXPECT_EQ(b.audio.voiceThread()->players()[0]->speaker(), a.tdm().ownUserId());

    a.audio.SetTalkerLimit(3);
    ASSERT_TRUE(audiotest::waitUntil([&] { return b.audio.talkerLimit() == 3 && a.audio.talkerLimit() == 3; }));
    EXPECT_EQ(b.audio.voiceThread()->players().size(), 2u) << "a new limit waits for the next opening";

    const QString forced = QStringLiteral("Audio|") + QString::fromLatin1(kCodecChangeChatLine);
    const QString connected = QStringLiteral("System|") + QString::fromLatin1(kAudioConnectedLine);
    const std::size_t filesBefore = listener->outputFiles().size();
    a.audio.SetCodecIndex(7);
    ASSERT_TRUE(audiotest::waitUntil([&] { return a.chat.contains(connected) && b.chat.contains(connected); }));
    for (Member* m : {&a, &b}) {
        EXPECT_EQ(m->chat.filter(forced).size(), 1);
        EXPECT_EQ(m->audio.codecIndex(), 7);
        EXPECT_EQ(m->audio.voiceThread()->codecFormat().samplesPerSec, 32000u);
        EXPECT_EQ(m->audio.voiceThread()->players().size(), 3u);
    }
    EXPECT_FALSE(a.transmitting()) << "restoring gives the microphone back";
    EXPECT_FALSE(a.tdm().ownPermissions().microphoneOn);

    ASSERT_TRUE(a.speak());
    const auto speex = waitPlayed(*listener, filesBefore, 32000);
    ASSERT_GE(speex.size(), 32000u);
    EXPECT_GT(audiotest::powerShareAt(speex, 32000, 700), 0.6);

    a.audio.SetCodecIndex(12);
    ASSERT_TRUE(audiotest::waitUntil([&] { return !a.posts.of(WM::AudioSettingsRefused).empty(); }));
    EXPECT_NE(a.posts.of(WM::AudioSettingsRefused)[0].wParam, 0);
    EXPECT_TRUE(b.posts.of(WM::AudioSettingsRefused).empty());
    EXPECT_EQ(b.audio.codecIndex(), 7);
}

// Each failed restore tells the main window at once and asks the question that fits the failure.
TEST_F(VoiceRoom, FailedRestoreAsksTheUser) {
    Member a(m_server.joinLink(0), platform::makeFileAudioBackend({.paceFactor = 0.1}));
    ASSERT_TRUE(a.client.enterRoom());
    auto& prompt = a.client.prompt();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int code;
        const char* text;
        unsigned buttons;
    };
    const Case cases[] = {
        {"a codec without an entry", [&] { a.tdm().room().setCodecIndex(12); }, 35, kRestoreOrReconnectText,
         protocol::Yes | protocol::No},
        {"a voice connection that cannot be made",
         [&] {
             a.tdm().room().setCodecIndex(0);
             auto& s = a.tdm().settings();
             s.UseProxy = true;
             s.SocksVersion = 3;
             s.ProxyHost = QStringLiteral("127.0.0.1");
             s.ProxyPort = 9; // nothing listens there
         },
         13, kRestoreTryAgainText, protocol::OK},
        {"the main connection lost too",
         [&] {
             a.tdm().settings().UseProxy = false;
             m_server.stop();
             ASSERT_TRUE(audiotest::waitUntil([&] { return a.tdm().lossReason() != 0; }));
         },
         13, kRestoreConnectionLostText, protocol::Yes | protocol::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        a.posts.clear();
        prompt.boxes.clear();
        prompt.answers = {protocol::No};
        EXPECT_EQ(a.audio.RestoreVoiceChannel(), c.code);
        EXPECT_FALSE(a.audio.voiceThread());
        ASSERT_EQ(prompt.boxes.size(), 1u);
        EXPECT_EQ(prompt.boxes[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(prompt.boxes[0].kind, protocol::BoxKind::Error);
        EXPECT_EQ(prompt.boxes[0].buttons, c.buttons);
        EXPECT_EQ(a.posts.all().front(), (Posted{WM::AudioDisconnected, 4, 0})) << "sent before the question";
    }
}

// Speech from one member reaches the other through the server for GSM and every Speex setting: the decoded
// sound follows the spoken one's loudness over time and keeps its level. Every capture buffer is sent whole,
// so the two stay aligned to the end.
TEST_F(VoiceRoom, EveryVoiceCodecCarriesSpeech) {
    constexpr std::uint32_t kFileRate = 16000;
    const auto spoken = audiotest::speech(kFileRate).value_or(audiotest::toneSequence(kFileRate, 3.0));
    writeWav(path("speech.wav"), spoken, kFileRate);

    // Only the participant subsystem: the channels below are opened by the test with explicit codecs.
    SessionClient a(m_server.joinLink(0)), b(m_server.joinLink(1));
    session::TParticipants& speaker = a.tdm().addSubsystem<session::TParticipants>(a.tdm());
    b.tdm().addSubsystem<session::TParticipants>(b.tdm());
    bool granted = false;
    a.tdm().hooks().setTransmitting = [&](bool on) { granted = on; };
    ASSERT_TRUE(b.enterRoom());
    ASSERT_TRUE(a.enterRoom());
    speaker.toggleSpeak();
    ASSERT_TRUE(audiotest::waitUntil([&] { return granted; }));

    auto channel = [](SessionClient& c, std::int32_t codecIndex, std::shared_ptr<platform::AudioBackend> backend) {
        TVoiceChannelConfig cfg = sessionChannelConfig(c.tdm(), codecIndex);
        cfg.talkerLimit = 2;
        cfg.silenceThreshold = 96;
        cfg.backend = std::move(backend);
        return cfg;
    };
    TVoiceDelegate delegate;
    for (std::int32_t codecIndex : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(codecIndex);
        const std::uint32_t rate = findVoiceCodec(codecIndex)->samplesPerSec;
        const auto input =
            audiotest::fromBytes(platform::convertPcm(audiotest::toBytes(spoken), {kFileRate, 1, 16}, {rate, 1, 16}));
        QTemporaryDir out;
        auto listener = listeningInto(out.path());
        std::unique_ptr<TVoiceThread> listening, talking;
        delegate.checkVersion = [&](net::TcpClient& c, std::uint32_t m) { return b.tdm().checkVersion(c, m, true); };
        ASSERT_EQ(StartVoiceChannel(listening, channel(b, codecIndex, listener), delegate), 0);
        delegate.checkVersion = [&](net::TcpClient& c, std::uint32_t m) { return a.tdm().checkVersion(c, m, true); };
        ASSERT_EQ(StartVoiceChannel(
                      talking, channel(a, codecIndex, speakingFrom(path("speech.wav").toStdString(), false)), delegate),
                  0);
        talking->SetTransmitting(1);

        // The last capture buffer may end in silence and stay unsent.
        const auto heard = waitPlayed(*listener, 0, input.size() - rate / 2);
        ASSERT_GE(heard.size(), input.size() - rate / 2);
        const audiotest::Samples compared(heard.begin(), heard.begin() + std::min(heard.size(), input.size()));
        EXPECT_GT(audiotest::envelopeCorrelation(audiotest::envelope(input, rate), audiotest::envelope(compared, rate)),
                  0.85);
        const double level = audiotest::rms(compared) / audiotest::rms(input);
        EXPECT_GT(level, 0.5);
        EXPECT_LT(level, 1.5);
        StopVoiceChannel(talking);
        StopVoiceChannel(listening);
    }
}

// The real sound server: a tone played into one null sink is captured from its monitor by the speaker's
// channel, and the listener's player plays it into another null sink, whose monitor the test records.
TEST_F(VoiceRoom, ToneThroughPulseAudio) {
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: start the sound server with scripts/services.sh";
    std::shared_ptr<platform::AudioBackend> pulse = platform::makePulseAudioBackend();
    const std::string suffix = std::to_string(getpid());
    // Device lines are cut to 32 characters, monitors' included.
    const std::string room = "vroom" + suffix, ears = "vears" + suffix;
    std::vector<QString> modules;
    auto loadSink = [&](const std::string& name) {
        QProcess p;
        p.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                          QString::fromStdString("sink_name=" + name),
                                          QString::fromStdString("sink_properties=device.description=" + name)});
        p.waitForFinished(10000);
        modules.push_back(QString::fromUtf8(p.readAllStandardOutput()).trimmed());
    };
    loadSink(room);
    loadSink(ears);
    auto unload = qScopeGuard([&] {
        for (const QString& m : modules)
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m});
    });
    const int roomMonitor = int(ListCaptureDevices(*pulse).indexOf(QString::fromStdString("Monitor of " + room)));
    const int earsSink = int(ListPlaybackDevices(*pulse).indexOf(QString::fromStdString(ears)));
    const int earsMonitor = int(ListCaptureDevices(*pulse).indexOf(QString::fromStdString("Monitor of " + ears)));
    ASSERT_GT(roomMonitor, 0);
    ASSERT_GT(earsSink, 0);
    ASSERT_GT(earsMonitor, 0);

    writeWav(path("tone.wav"), audiotest::sine(16000, 1000, 20.0, 0.4), 16000);
    QProcess player;
    player.start(QStringLiteral("paplay"),
                 {QStringLiteral("--device=") + QString::fromStdString(room), path("tone.wav")});
    ASSERT_TRUE(player.waitForStarted());
    auto stopPlayer = qScopeGuard([&] {
        player.kill();
        player.waitForFinished();
    });

    Member b(m_server.joinLink(1), pulse);
    b.tdm().settings().AudioOutDeviceID = earsSink;
    Member a(m_server.joinLink(0), pulse);
    a.tdm().settings().AudioInDeviceID = roomMonitor;
    ASSERT_TRUE(b.client.enterRoom());
    ASSERT_TRUE(a.client.enterRoom());
    ASSERT_TRUE(a.audio.voiceThread());
    ASSERT_TRUE(a.audio.voiceThread()->captureReady());

    TACMIn monitor(pulse);
    audiotest::Samples heard;
    monitor.SetBufferSize(1600); // 100 ms at 8 kHz
    monitor.OnBufferFull = [&](TACMIn&, std::span<std::uint8_t> data) {
        const auto s = audiotest::fromBytes(data);
        heard.insert(heard.end(), s.begin(), s.end());
    };
    monitor.open(WaveFormat::pcm(16, 8000), earsMonitor);
    ASSERT_TRUE(a.speak());

    // A half second that the tone fills (its RMS is about 9300) holds it alone.
    auto loudest = [&] {
        double best = 0;
        audiotest::Samples window;
        for (std::size_t at = 0; at + 4000 <= heard.size(); at += 400) {
            audiotest::Samples w(heard.begin() + at, heard.begin() + at + 4000);
            if (const double r = audiotest::rms(w); r > best) {
                best = r;
                window = std::move(w);
            }
        }
        return window;
    };
    ASSERT_TRUE(audiotest::waitUntil([&] { return audiotest::rms(loudest()) > 7000; }, std::chrono::seconds(20)));
    // The cleanest loud half second: a window across a packet boundary carries the joint's click as well. A
    // loaded machine can glitch any one stretch, so the tone keeps coming until a clean one was heard.
    auto cleanestShare = [&] {
        double best = 0;
        for (std::size_t at = 0; at + 4000 <= heard.size(); at += 400) {
            audiotest::Samples w(heard.begin() + at, heard.begin() + at + 4000);
            if (audiotest::rms(w) > 5000)
                best = std::max(best, audiotest::powerShareAt(w, 8000, 1000));
        }
        return best;
    };
    EXPECT_TRUE(audiotest::waitUntil([&] { return cleanestShare() > 0.6; }, std::chrono::seconds(15)))
        << cleanestShare();
    EXPECT_TRUE(b.audio.voiceThread()->players()[0]->error().empty()) << b.audio.voiceThread()->players()[0]->error();
}
