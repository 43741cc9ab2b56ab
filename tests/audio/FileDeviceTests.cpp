/*
 * Exercises the WAV reader and writer and the file-backed audio backend. The riff, chunk and fmt
 * helpers build RIFF images byte by byte so that parseWav can be fed streamed, padded, misordered
 * or truncated layouts. The FileAudio fixture points a backend's playback output at a temporary
 * folder, and played(n) reads the n-th stream's file back as samples. Tests then drive TACMIn and
 * TACMOut against that backend, using paceFactor to shorten wall-clock time, and check buffer
 * sizes, playback slots, voice decoding, error texts and the tone generator.
 */
#include "AudioSignals.h"

#include "audio/ACMIn.h"
#include "audio/ACMOut.h"
#include "platform/audio/FileAudio.h"
#include "platform/audio/ToneGenerator.h"
#include "platform/audio/WavFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace audio;
using namespace audiotest;

namespace {

// Chunks are written in the order given, so a caller can put data before fmt to build an image
// that must be rejected.
std::vector<std::uint8_t> riff(std::initializer_list<std::vector<std::uint8_t>> chunks) {
    wire::ByteWriter w;
    w.bytes("RIFF", 4);
    w.u32(0xFFFFFFFF); // streamed files do not know their length; nothing depends on it
    w.bytes("WAVE", 4);
    for (const auto& c : chunks)
        w.bytes(c);
    return w.take();
}

// A nonzero declared size replaces the length field while only the real body is written, which
// fakes a streamed file whose data runs past the bytes present. The pad byte is added only when
// the size comes from an odd body; a 3-byte LIST chunk, for example, gets one zero so the next
// chunk starts on an even offset.
std::vector<std::uint8_t> chunk(const char* id, std::vector<std::uint8_t> body, std::uint32_t declared = 0) {
    wire::ByteWriter w;
    w.bytes(id, 4);
    w.u32(declared ? declared : std::uint32_t(body.size()));
    w.bytes(body);
    if (!declared && body.size() % 2)
        w.u8(0);
    return w.take();
}

// The derived fields come from the arguments. For 1 channel at 8000 Hz and 16 bits, avgBytesPerSec
// is 8000*1*16/8 = 16000 and blockAlign is 2. The tail is appended as-is, so it must carry
// whatever extension bytes the case needs.
std::vector<std::uint8_t> fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                              std::vector<std::uint8_t> tail = {}) {
    wire::ByteWriter w;
    w.u16(tag);
    w.u16(channels);
    w.u32(rate);
    w.u32(rate * channels * bits / 8);
    w.u16(std::uint16_t(channels * bits / 8));
    w.u16(bits);
    w.bytes(tail);
    return w.take();
}

// dir is declared before backend, so it is destroyed after the backend and the output files
// outlive the backend.
struct FileAudio {
    QTemporaryDir dir;
    std::shared_ptr<platform::FileAudioBackend> backend;

    // The output folder is always replaced with the temporary folder, whatever the caller passed.
    // The caller's own options object stays unchanged because it is taken by value.
    explicit FileAudio(platform::FileAudioOptions options = {}) {
        options.outputFolder = dir.path().toStdString();
        backend = platform::makeFileAudioBackend(options);
    }
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    // The samples of the n-th playback stream's file.
    Samples played(std::size_t n) const {
        const auto files = backend->outputFiles();
        // An out-of-range stream index or an unreadable file yields no samples instead of failing,
        // so a size check fails cleanly.
        if (n >= files.size())
            return {};
        const auto wav = platform::readWavFile(files[n]);
        return wav ? fromBytes(wav->data) : Samples{};
    }
};

} // namespace

TEST(WavFile, ReadsWhatStreamsAndOtherWritersProduce) {
    const std::vector<std::uint8_t> pcm{1, 0, 2, 0, 3, 0};
    const std::vector<std::uint8_t> extensibleTail{22, 0, 16,   0, 4,    0, 0, 0,    1, 0,    0,    0,
                                                   0,  0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::optional<std::vector<std::uint8_t>> data;
    };
    // A nullopt expectation means parseWav must refuse the image. In the half-frame case the chunk
    // declares 3 bytes of 16-bit mono, which is trimmed to one whole 2-byte frame, {1, 0}. In the
    // streamed case the declared length far exceeds the 6 bytes present, yet exactly those 6 bytes
    // come back.
    const Case cases[] = {
        {"plain", riff({chunk("fmt ", fmt(1, 1, 8000, 16)), chunk("data", pcm)}), pcm},
        {"streamed: data length unknown", riff({chunk("fmt ", fmt(1, 1, 22050, 16)), chunk("data", pcm, 0x7FFFF000)}),
         pcm},
        {"odd chunk before the data",
         riff({chunk("fmt ", fmt(1, 1, 8000, 16)), chunk("LIST", {1, 2, 3}), chunk("data", pcm)}), pcm},
        {"extensible PCM", riff({chunk("fmt ", fmt(0xFFFE, 1, 8000, 16, extensibleTail)), chunk("data", pcm)}), pcm},
        {"half a frame at the end", riff({chunk("fmt ", fmt(1, 1, 8000, 16)), chunk("data", {1, 0, 2})}),
         std::vector<std::uint8_t>{1, 0}},
        {"compressed", riff({chunk("fmt ", fmt(0x55, 1, 8000, 16)), chunk("data", pcm)}), std::nullopt},
        {"24 bits", riff({chunk("fmt ", fmt(1, 1, 8000, 24)), chunk("data", pcm)}), std::nullopt},
        {"data before fmt", riff({chunk("data", pcm), chunk("fmt ", fmt(1, 1, 8000, 16))}), std::nullopt},
        {"short fmt", riff({chunk("fmt ", {1, 0, 1, 0}), chunk("data", pcm)}), std::nullopt},
        {"no RIFF", {'R', 'I', 'F'}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto wav = platform::parseWav(c.bytes);
        // ASSERT stops the whole test at the first case that parses when it should not, or the
        // reverse, and the streamed message names that case.
        ASSERT_EQ(wav.has_value(), c.data.has_value()) << c.what;
        if (wav) {
            EXPECT_EQ(wav->data, *c.data) << c.what;
        }
    }
}

TEST(WavFile, WriterKeepsTheFileCompleteAfterEveryBlock) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/out.wav").toStdString();
    platform::WavWriter writer;
    ASSERT_TRUE(writer.open(path, {16000, 1, 16}));
    const auto a = toBytes(sine(16000, 440, 0.1)), b = toBytes(sine(16000, 880, 0.05));
    ASSERT_TRUE(writer.append(a));
    // Reading the file while the writer is still open shows that each append leaves the header
    // sizes matching the data written so far.
    EXPECT_EQ(platform::readWavFile(path)->data, a);
    ASSERT_TRUE(writer.append(b));
    const auto wav = platform::readWavFile(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, (platform::PcmFormat{16000, 1, 16}));
    EXPECT_EQ(wav->data.size(), a.size() + b.size());
}

// A WAV file as the microphone: buffers of whole frames arrive on the main thread, and what is played back
// lands in the stream's WAV file unchanged.
TEST(FileBackend, WavInBuffersWavOut) {
    platform::FileAudioOptions options;
    // Wall time is the audio duration times paceFactor, so this 1 s file is read in about 200 ms.
    options.paceFactor = 0.2;
    // The backend built here has no capture file; it only provides the temporary folder that
    // mic.wav is written into before the backend is replaced.
    FileAudio audio(options);
    const Samples source = toneSequence(16000, 1.0);
    ASSERT_TRUE(platform::writeWavFile(audio.path("mic.wav"), {{16000, 1, 16}, toBytes(source)}));
    options.captureFile = audio.path("mic.wav");
    // Needed because the fixture changed only its own copy of the options; without this line the
    // new backend would write somewhere else.
    options.outputFolder = audio.dir.path().toStdString();
    audio.backend = platform::makeFileAudioBackend(options);

    TACMOut out(audio.backend);
    out.SetNumBuffers(8);
    out.open(WaveFormat::pcm(16, 16000), 0);
    TACMIn in(audio.backend);
    // 3201 becomes 3200 bytes, which is 1600 samples or 100 ms at 16 kHz, as checked below.
    in.SetBufferSize(3201); // rounded down to whole samples
    in.SetNumBuffers(8);
    std::vector<std::size_t> sizes;
    bool onMainThread = true;
    in.OnBufferFull = [&](TACMIn&, std::span<std::uint8_t> data) {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        sizes.push_back(data.size());
        // Each captured buffer is passed straight to playback, so the output file should repeat
        // the microphone file sample for sample.
        out.play(data);
    };
    in.open(WaveFormat::pcm(16, 16000), 0);
    // Twelve buffers of 3200 bytes make 1.2 s at 32000 bytes per second. That is more than the 1 s
    // source, so capture has run past the end of the file, and that tail is what the silence check
    // examines.
    ASSERT_TRUE(waitUntil([&] { return sizes.size() >= 12; }));
    in.close();
    const std::size_t handled = sizes.size();
    // The predicate never holds, so this is only a 100 ms pause in which any late buffer would
    // show up.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(sizes.size(), handled) << "no buffer after close";

    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(sizes.front(), 3200u);
    const Samples played = audio.played(0);
    ASSERT_GE(played.size(), source.size());
    EXPECT_EQ(Samples(played.begin(), played.begin() + source.size()), source);
    EXPECT_EQ(rms(Samples(played.begin() + source.size(), played.end())), 0) << "silence after the file";
}

TEST(FileBackend, ConvertsTheMicrophoneFileToTheStreamFormat) {
    FileAudio audio;
    const Samples mono = sine(44100, 1000, 0.5, 0.4);
    Samples stereo;
    // Both channels carry the same sample, so any downmix to mono should give back the original
    // sine.
    for (std::int16_t v : mono)
        stereo.insert(stereo.end(), {v, v});
    ASSERT_TRUE(platform::writeWavFile(audio.path("mic.wav"), {{44100, 2, 16}, toBytes(stereo)}));
    platform::FileAudioOptions options;
    options.captureFile = audio.path("mic.wav");
    options.paceFactor = 0.1;
    auto backend = platform::makeFileAudioBackend(options);

    TACMIn in(std::move(backend));
    in.SetBufferSize(8000); // 250 ms at 16 kHz
    Samples got;
    in.OnBufferFull = [&](TACMIn&, std::span<std::uint8_t> data) {
        const Samples s = fromBytes(data);
        got.insert(got.end(), s.begin(), s.end());
    };
    in.open(WaveFormat::pcm(16, 16000), 0);
    // 8000 samples are half a second at 16 kHz, which is two 250 ms buffers and the whole length
    // of the source.
    ASSERT_TRUE(waitUntil([&] { return got.size() >= 8000; }));
    const Samples firstHalfSecond(got.begin(), got.begin() + 8000);
    EXPECT_GT(powerShareAt(firstHalfSecond, 16000, 1000), 0.95);
    // The sine was made at 0.4 of full scale, and a sine's RMS is its peak over the square root of
    // 2: 0.4*32767/1.414 is about 9268, allowed within 300.
    EXPECT_NEAR(rms(firstHalfSecond), 0.4 * 32767 / std::sqrt(2.0), 300);
}

TEST(FileBackend, OpenErrorsNameTheStepAndTheReason) {
    FileAudio audio;
    TACMIn in(audio.backend);
    TACMOut out(audio.backend);
    // Only TAudioDeviceError is caught and turned into its text; any other exception escapes and
    // fails the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const TAudioDeviceError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // Device 5 is not on this backend's capture list. The text is the one audioErrorText gives for
    // code 2.
    EXPECT_EQ(message([&] { in.open(WaveFormat::pcm(16, 8000), 5); }),
              "WaveIn-Open The specified resource does not exist.");
    // The voice format is refused by the capture side with the code 32 text, not converted.
    EXPECT_EQ(message([&] { in.open(*BuildVoiceFormat(1), 0); }), "WaveIn-Open Unsupported audio format.");
    EXPECT_EQ(message([&] { out.open(WaveFormat::pcm(16, 8000), 1); }),
              "WaveOutOpen The specified resource does not exist.");
    EXPECT_THROW(out.open(WaveFormat::pcm(24, 8000), 0), TACMOutError);
    // After the failed opens above, neither device is left active.
    EXPECT_FALSE(in.active());
    EXPECT_FALSE(out.active());

    platform::FileAudioOptions unwritable;
    // This folder is never created, and the resulting open failure comes back as the generic code
    // 1 text.
    unwritable.outputFolder = audio.path("missing/folder");
    TACMOut nowhere(platform::makeFileAudioBackend(unwritable));
    EXPECT_EQ(message([&] { nowhere.open(WaveFormat::pcm(16, 8000), 0); }),
              "WaveOutOpen raised an unknown error (code #1)");
}

// Each block holds a slot until the device has played it; a block that finds none is dropped, and a slot
// comes back when a block finishes.
TEST(PlaybackSlots, AFullQueueDropsAndAFinishedBlockFreesASlot) {
    platform::FileAudioOptions options;
    options.paceFactor = 0.5;
    FileAudio audio(options);
    TACMOut out(audio.backend);
    std::atomic<int> played{0};
    out.OnBufferPlayed = [&](TACMOut&) { ++played; };
    out.SetNumBuffers(3);
    out.open(WaveFormat::pcm(16, 8000), 0);
    EXPECT_EQ(out.NumBuffersLeft(), 3);
    // 0.2 s at 8 kHz is 1600 samples, or 3200 bytes, per block.
    const auto block = toBytes(sine(8000, 500, 0.2)); // 100 ms of wall time each
    for (int i = 0; i < 4; ++i)
        out.play(block);
    EXPECT_EQ(out.NumBuffersLeft(), 0);
    // played(0) counts 16-bit samples, so three accepted blocks are 3*3200/2 = 4800 samples. The
    // count also shows that a block reaches the file as soon as play takes it, before it finishes.
    EXPECT_EQ(audio.played(0).size(), 3 * block.size() / 2) << "the fourth block was dropped";

    ASSERT_TRUE(waitUntil([&] { return played >= 1; }));
    EXPECT_GE(out.NumBuffersLeft(), 1);
    out.play(block);
    EXPECT_EQ(audio.played(0).size(), 4 * block.size() / 2);
    // OnBufferPlayed fires once for each accepted block: the first three plus the one played after
    // a slot came back.
    ASSERT_TRUE(waitUntil([&] { return played == 4; }));
    EXPECT_EQ(out.NumBuffersLeft(), 3);

    out.close();
    out.play(block);
    EXPECT_EQ(audio.played(0).size(), 4 * block.size() / 2) << "nothing is played while closed";
}

TEST(PlaybackSlots, ChangingTheSlotCountWhileBlocksPlay) {
    platform::FileAudioOptions options;
    options.paceFactor = 0.5;
    FileAudio audio(options);
    TACMOut out(audio.backend);
    out.SetNumBuffers(3);
    out.open(WaveFormat::pcm(16, 8000), 0);
    // 1 s at 8 kHz is 16000 bytes per block, which keeps both blocks in flight while the slot
    // count changes.
    const auto block = toBytes(sine(8000, 500, 1.0)); // 500 ms of wall time each
    out.play(block);
    out.play(block);
    out.SetNumBuffers(5);
    // With two blocks in flight, five slots leave 5 - 2 = 3.
    EXPECT_EQ(out.NumBuffersLeft(), 3);
    out.SetNumBuffers(3);
    out.SetNumBuffers(1);
    // One slot with two blocks in flight would be -1; the count stops at 0.
    EXPECT_EQ(out.NumBuffersLeft(), 0);
    // Finished blocks give slots back, but never more than there are.
    ASSERT_TRUE(waitUntil([&] { return out.NumBuffersLeft() == 1; }));
    // Two blocks of 16000 bytes are 16000 samples in the file.
    ASSERT_TRUE(waitUntil([&] { return audio.played(0).size() == 2 * block.size() / 2; }));
    out.close();
    EXPECT_EQ(out.NumBuffersLeft(), 1);
}

// Opened with a voice format, the output decodes each block itself (the wizard's loopback).
TEST(PlaybackSlots, VoiceFormatIsDecodedBeforePlaying) {
    platform::FileAudioOptions options;
    options.paceFactor = 0.05;
    FileAudio audio(options);
    const WaveFormat gsm = *BuildVoiceFormat(0);
    TAcmLiveConverter encoder;
    ASSERT_TRUE(encoder.open(WaveFormat::pcm(16, 8000), gsm));
    wire::Bytes packed;
    // 0.4 s at 8 kHz is 3200 samples. The encoder keeps whole blocks only, so ten blocks are
    // packed.
    ASSERT_TRUE(encoder.convert(toBytes(sine(8000, 600, 0.4)), packed));
    TACMOut out(audio.backend);
    out.open(gsm, 0);
    out.play(packed);
    const Samples pcm = audio.played(0);
    // The expression assumes each 65-byte block decodes to 320 samples, so ten blocks, 650 bytes,
    // give back 3200 samples.
    EXPECT_EQ(pcm.size(), packed.size() / 65 * 320);
    // The first 800 samples, 100 ms at 8 kHz, are left out so that only the steady part of the
    // tone is measured.
    EXPECT_GT(powerShareAt(Samples(pcm.begin() + 800, pcm.end()), 8000, 600), 0.9);
    EXPECT_EQ(out.NumBuffersLeft(), 3) << "one slot taken";
    out.play(std::vector<std::uint8_t>(10)); // less than a block: nothing decodes, the slot comes back
    EXPECT_EQ(out.NumBuffersLeft(), 3);
}

TEST(ToneGenerator, BeepPlaysASineOnTheDeviceAndNeverFailsWithoutOne) {
    platform::FileAudioOptions options;
    options.paceFactor = 0.1;
    FileAudio audio(options);
    {
        auto beeper = platform::makeDeviceToneGenerator(audio.backend);
        // 200 ms plus 100 ms at the 48 kHz the checks below assume is 14400 samples in the
        // stream's file.
        beeper->beep(1000, 200);
        beeper->beep(3000, 100);
        ASSERT_TRUE(waitUntil([&] { return audio.played(0).size() >= 48000 * 300 / 1000; }));
    }
    const Samples tones = audio.played(0);
    EXPECT_EQ(tones.size(), 48000u * 300 / 1000);
    // 9600 samples are the first 200 ms, which hold the 1000 Hz beep; the last 4800 samples are
    // the 100 ms of the 3000 Hz beep.
    EXPECT_GT(powerShareAt(Samples(tones.begin(), tones.begin() + 9600), 48000, 1000), 0.9);
    EXPECT_GT(powerShareAt(Samples(tones.end() - 4800, tones.end()), 48000, 3000), 0.9);

    platform::FileAudioOptions noSpeakers;
    // With no playback device, and even with a negative frequency, beep must return quietly. The
    // same holds for a PulseAudio backend whose socket does not exist.
    noSpeakers.playbackDeviceNames = {};
    auto silent = platform::makeDeviceToneGenerator(platform::makeFileAudioBackend(noSpeakers));
    silent->beep(700, 30);
    silent->beep(-1, 30);
    auto noServer = platform::makeDeviceToneGenerator(platform::makePulseAudioBackend("unix:/nonexistent/socket"));
    noServer->beep(400, 10);
}
