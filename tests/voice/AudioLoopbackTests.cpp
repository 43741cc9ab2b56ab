// The audio wizard's microphone test: the one-slot mailbox, the loopback thread, which buffers are looped back,
// and the own voice coming back through the room's codec; the test sound player.

#include "audio/AudioLoopback.h"
#include "audio/AudioSignals.h"
#include "audio/WavePlayer.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/WavFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace audio;
using namespace std::chrono_literals;

namespace {

// Tests the microphone test's pieces: the one-slot mailbox between the capture side and the
// loopback thread, the rule that decides which capture buffers are looped back, a full loop
// through a room codec on devices backed by WAV files, and the test sound player. block turns a
// byte list into a buffer. pcmAtPerMille builds silence with a single peak sample, so a chosen
// level can be handed straight to OnCaptureBuffer. The file-backed devices write what is played
// into files in a temporary folder, and the tests read those files back.
wire::Bytes block(std::initializer_list<std::uint8_t> b) {
    return wire::Bytes(b);
}

// 16-bit samples whose peak is the given per mille of full scale.
wire::Bytes pcmAtPerMille(int perMille, std::size_t samples = 1600) {
    audiotest::Samples s(samples, 0);
    // The +1 keeps the peak from landing under its level after integer division: for 95, 95 ×
    // 32767 / 1000 gives 3112, plus 1 is 3113, which is 95.006 per mille of 32767, while 3112
    // alone would be 94.97.
    s[samples / 2] = std::int16_t(perMille * 32767 / 1000 + 1);
    return audiotest::toBytes(s);
}

} // namespace

TEST(LoopbackMailbox, KeepsOnlyTheNewestBlockAndASignalGivenWhileBusy) {
    TLoopbackMailbox mailbox;
    // A take with a zero wait returns nothing when nothing was put.
    EXPECT_FALSE(mailbox.take(0ms)) << "nothing yet";
    // Two buffers before the loopback thread wakes: only the second is played.
    mailbox.put(block({1, 1}));
    mailbox.put(block({2, 2, 2}));
    EXPECT_EQ(mailbox.take(0ms), block({2, 2, 2}));
    EXPECT_FALSE(mailbox.take(0ms)) << "a block is taken once";

    // Put while the taker is busy elsewhere: the signal waits for it.
    mailbox.put(block({3}));
    std::optional<wire::Bytes> taken;
    // The block put before the thread started is taken at once, well within the 2 s wait.
    std::thread taker([&] { taken = mailbox.take(2000ms); });
    taker.join();
    EXPECT_EQ(taken, block({3}));

    // A waiting taker is woken by a put, and for good by close().
    std::thread waiter([&] { taken = mailbox.take(10s); });
    // The put may come before or after the waiter starts waiting; either way it receives block 4.
    mailbox.put(block({4}));
    waiter.join();
    EXPECT_EQ(taken, block({4}));
    const auto before = std::chrono::steady_clock::now();
    std::thread closing([&] { taken = mailbox.take(10s); });
    // close ends the waiting take with nothing, far sooner than its 10 s.
    mailbox.close();
    closing.join();
    EXPECT_FALSE(taken);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    mailbox.put(block({5}));
    EXPECT_FALSE(mailbox.take(0ms)) << "closed until reset";
    // reset reopens the mailbox, and the next put can be taken again.
    mailbox.reset();
    mailbox.put(block({6}));
    EXPECT_EQ(mailbox.take(0ms), block({6}));
}

TEST(AudioLoopback, CapturesTwoHundredMillisecondBuffersAndLoopsBackTheAudibleOnes) {
    // Buffers last 200 ms. 16-bit mono at 8000 Hz is 16 000 bytes per second, and a fifth of that
    // is 3200; at 32 000 Hz a fifth is 12 800.
    EXPECT_EQ(TAudioLoopback::captureBufferBytes(WaveFormat::pcm(16, 8000)), 3200) << "16 000 bytes per second";
    EXPECT_EQ(TAudioLoopback::captureBufferBytes(WaveFormat::pcm(16, 32000)), 12800);

    struct Case {
        bool doNotSuppress;
        int threshold, level;
        bool looped;
    };
    // A buffer is looped back when its level reaches the threshold (96 loops, 95 does not). It is
    // always looped when silence is not to be suppressed, and at any level when the threshold is
    // 0.
    for (const Case c : {Case{false, 96, 95, false}, Case{false, 96, 96, true}, Case{false, 96, 0, false},
                         Case{true, 96, 0, true}, Case{false, 0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.doNotSuppress << " " << c.threshold << " " << c.level);
        EXPECT_EQ(TAudioLoopback::audible(c.level,
                                          {.doNotSuppressSilence = c.doNotSuppress, .silenceThreshold = c.threshold}),
                  c.looped);
    }

    // Through a running test on WAV-file devices (whose own capture buffers come only after 2 s).
    std::shared_ptr<platform::FileAudioBackend> devices = platform::makeFileAudioBackend({.paceFactor = 10});
    TAudioLoopback loopback;
    QSignalSpy levels(&loopback, &TAudioLoopback::level);
    ASSERT_TRUE(loopback.start({.codecIndex = 0, .silenceThreshold = 96, .backend = devices}));
    ASSERT_TRUE(loopback.running());
    // Codec 0 runs at 16 000 bytes per second, the same rate as 16-bit PCM at 8000 Hz above.
    EXPECT_EQ(loopback.pcmFormat().avgBytesPerSec, 16000u);
    loopback.OnCaptureBuffer(pcmAtPerMille(95));
    EXPECT_EQ(loopback.loopedBlocks(), 0) << "level 95 is below the threshold";
    loopback.OnCaptureBuffer(pcmAtPerMille(96));
    EXPECT_EQ(loopback.loopedBlocks(), 1);
    // A level is sent for every buffer, looped or not, so two buffers give two signals.
    ASSERT_EQ(levels.count(), 2);
    EXPECT_EQ(levels[0][0].toInt(), 95);
    EXPECT_EQ(levels[1][0].toInt(), 96);
    loopback.stop();
}

TEST(AudioLoopback, TheOwnVoiceComesBackThroughTheRoomsCodec) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("voice.wav"));
    // The capture file holds one channel of 16-bit samples at 16 000 Hz carrying a 600 Hz tone,
    // the frequency checked at the end.
    ASSERT_TRUE(platform::writeWavFile(wav.toStdString(),
                                       {{16000, 1, 16}, audiotest::toBytes(audiotest::sine(16000, 600, 3.0, 0.5))}));
    std::shared_ptr<platform::FileAudioBackend> devices = platform::makeFileAudioBackend(
        {.captureFile = wav.toStdString(), .outputFolder = dir.path().toStdString(), .paceFactor = 0.05});
    TAudioLoopback loopback;
    ASSERT_TRUE(loopback.start({.codecIndex = 3, .silenceThreshold = 96, .backend = devices})); // Speex 16 kHz
    // Starting opens one output device, whose WAV file collects what is played back.
    ASSERT_EQ(devices->outputFiles().size(), 1u);
    audiotest::Samples heard;
    // The loop waits for one second of sound, which is 16 000 samples at 16 000 per second.
    ASSERT_TRUE(audiotest::waitUntil([&] {
        heard =
            audiotest::fromBytes(platform::readWavFile(devices->outputFiles()[0]).value_or(platform::WavAudio{}).data);
        return heard.size() >= 16000;
    }));
    loopback.stop();
    EXPECT_FALSE(loopback.running());
    // More than half of the returned power lies at 600 Hz, so the tone came back through the
    // codec.
    EXPECT_GT(audiotest::powerShareAt(heard, 16000, 600), 0.5);

    // A device that cannot be opened leaves nothing running.
    std::shared_ptr<platform::AudioBackend> none = platform::makeFileAudioBackend({.captureDeviceNames = {}});
    EXPECT_FALSE(loopback.start({.codecIndex = 0, .backend = none}));
    EXPECT_FALSE(loopback.running());
    EXPECT_FALSE(loopback.start({.codecIndex = 12, .backend = devices})) << "no codec of that index";
}

TEST(WavePlayer, PlaysTheTestSoundAndSaysWhenItEnded) {
    const platform::WavAudio& sample = sampleSound();
    ASSERT_FALSE(sample.data.empty()) << "the test sound ships with the program";
    EXPECT_EQ(sample.format, (platform::PcmFormat{16000, 1, 16}));
    // 1.16 s at 32 000 bytes per second is about 37 120 bytes.
    EXPECT_NEAR(double(sample.data.size()) / sample.format.bytesPerSecond(), 1.16, 0.05);

    QTemporaryDir dir;
    std::shared_ptr<platform::FileAudioBackend> devices =
        platform::makeFileAudioBackend({.outputFolder = dir.path().toStdString(), .paceFactor = 0.05});
    TWavePlayer player(devices);
    QSignalSpy finished(&player, &TWavePlayer::finished);
    // Device 0 is the file-backed output.
    ASSERT_TRUE(player.play(sample, 0));
    EXPECT_TRUE(player.playing());
    // finished arrives once playback ends, within 10 s at this pace.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(player.playing());
    // The file written by the device holds exactly the sample's bytes.
    EXPECT_EQ(platform::readWavFile(devices->outputFiles()[0])->data, sample.data);

    // Stopped halfway: no end is reported.
    ASSERT_TRUE(player.play(sample, 0));
    player.stop();
    // After stop, no finished arrives within 300 ms, and the count stays at the 1 from the first
    // play.
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(player.play(sample, 5)) << "no such device";
}
