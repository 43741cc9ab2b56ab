/*
 * Checks the pure audio helpers that need no device. These cover WaveFormat serialisation against
 * fixed bytes, the voice codec table and the registry drivers behind it, PCM pairing, the mapping
 * between quality levels and codec indices, peak and gain routines on raw sample bytes, the
 * decoding of room audio-setting messages, device list naming, and error texts. Each test builds
 * its input inline, and the two helpers only turn formats or integer samples into byte vectors.
 */
#include "audio/AudioDeviceError.h"
#include "audio/CodecRegistry.h"
#include "audio/SoundUtils.h"
#include "platform/audio/FileAudio.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace audio;

namespace {

std::vector<std::uint8_t> formatBytes(const WaveFormat& f) {
    wire::ByteWriter w;
    f.write(w);
    return w.take();
}

// Little-endian with the low byte first. A negative value wraps through uint16, so -5 becomes
// 0xFFFB, written as FB then FF.
std::vector<std::uint8_t> samples16(std::initializer_list<int> values) {
    std::vector<std::uint8_t> b;
    for (int v : values) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    }
    return b;
}

} // namespace

TEST(WaveFormat, GsmFormatGoldenBytesAndRoundTrip) {
    const auto gsm = BuildVoiceFormat(0);
    ASSERT_TRUE(gsm);
    const std::vector<std::uint8_t> golden{0x31, 0x00, 0x01, 0x00, 0x40, 0x1F, 0x00, 0x00, 0x59, 0x06,
                                           0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x02, 0x00, 0x40, 0x01};
    EXPECT_EQ(formatBytes(*gsm), golden);
    wire::ByteReader r(golden);
    EXPECT_EQ(WaveFormat::read(r), *gsm);
    // read must consume exactly the serialised bytes, leaving nothing behind.
    EXPECT_TRUE(r.atEnd());

    auto truncated = golden;
    truncated.pop_back(); // cbSize promises two extra bytes, one is there
    wire::ByteReader shortReader(truncated);
    // A short extension is an error rather than a format with fewer extra bytes.
    EXPECT_THROW(WaveFormat::read(shortReader), wire::WireError);
}

TEST(VoiceFormats, EveryTableRowBuildsWithTheDriversExtraBytes) {
    for (const auto& row : VoiceCodecTable) {
        SCOPED_TRACE(int(row.codecIndex));
        const auto f = BuildVoiceFormat(row.codecIndex);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->formatTag, row.formatTag);
        EXPECT_EQ(f->channels, 1);
        EXPECT_EQ(f->samplesPerSec, row.samplesPerSec);
        EXPECT_EQ(f->avgBytesPerSec, row.avgBytesPerSec);
        EXPECT_EQ(f->blockAlign, row.blockAlign);
        EXPECT_EQ(f->bitsPerSample, row.bitsPerSample);
        EXPECT_EQ(f->cbSize(), row.cbSize);
    }
    // Speex rows differ only in their extra bytes' mode, quality and frames, so no two rows share them.
    EXPECT_NE(BuildVoiceFormat(1)->extra, BuildVoiceFormat(8)->extra);
}

TEST(VoiceFormats, IndicesWithoutARowOrWithoutADriverFail) {
    // These indices have no table row, so no format is built for them.
    for (int index : {9, 12, 19, 23, 255})
        EXPECT_FALSE(BuildVoiceFormat(index)) << index;
    // Only the low byte of the room's i32 counts.
    EXPECT_EQ(BuildVoiceFormat(0x101), BuildVoiceFormat(1));
    // -255 in two's complement is 0xFFFFFF01, whose low byte is 1.
    EXPECT_EQ(BuildVoiceFormat(-255), BuildVoiceFormat(1));

    auto drivers = CodecRegistry::standardDrivers();
    std::erase_if(drivers, [](const auto& d) { return d->name() == "speex"; });
    const CodecRegistry withoutSpeex(drivers);
    // Only the rows whose driver is missing fail; GSM's index 0 still builds.
    EXPECT_FALSE(BuildVoiceFormat(1, withoutSpeex));
    EXPECT_TRUE(BuildVoiceFormat(0, withoutSpeex));

    // With no drivers at all, even plain PCM pairing fails.
    const CodecRegistry none({});
    EXPECT_FALSE(BuildVoiceFormat(20, none));
    EXPECT_FALSE(BuildPcmFormat(16, 8000, none));
}

TEST(VoiceFormats, PcmPairing) {
    const auto pcm = BuildPcmFormat(0, 8000); // GSM's 0 bits pair with 16-bit PCM
    ASSERT_TRUE(pcm);
    EXPECT_EQ(*pcm, WaveFormat::pcm(16, 8000));
    EXPECT_EQ(pcm->formatTag, kTagPcm);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->bitsPerSample, 16);
    EXPECT_EQ(pcm->blockAlign, 2);
    EXPECT_EQ(pcm->avgBytesPerSec, 16000u);
    EXPECT_EQ(pcm->cbSize(), 0);
    // 8-bit mono has a 1-byte block, so the byte rate equals the sample rate.
    EXPECT_EQ(BuildPcmFormat(8, 32000)->avgBytesPerSec, 32000u);
}

TEST(VoiceFormats, QualityLevelMappings) {
    // Levels outside 0 to 2 fall back to index 2, the same as level 1.
    const std::pair<int, std::int32_t> toIndex[] = {{0, 1}, {1, 2}, {2, 7}, {3, 2}, {-1, 2}};
    for (auto [level, index] : toIndex)
        EXPECT_EQ(QualityLevelToCodecIndex(level), index) << level;
    // The mapping is not a plain inverse: level 2 sends index 7, yet 6 also reads as level 2, and
    // indices 1 and 8 both read as level 0.
    const std::pair<std::int32_t, std::optional<int>> toLevel[] = {
        {1, 0}, {8, 0}, {2, 1}, {6, 2}, {7, 2}, {0, std::nullopt}, {3, std::nullopt}, {20, std::nullopt}};
    for (auto [index, level] : toLevel)
        EXPECT_EQ(CodecIndexToQualityLevel(index), level) << index;
}

TEST(SampleRoutines, PeakLevelAndPerMille) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int bits;
        std::int32_t peak, perMille;
    };
    // 16-bit per mille is peak*1000/32767, so 16384 gives 500. 8-bit samples are unsigned around
    // 128, so 191 gives (191-128)*1000/127 = 496, and anything at or below 128 gives 0. An empty
    // 16-bit buffer reports -32768, an empty 8-bit buffer reports 0, and 24 bits gives -1 for
    // both.
    const Case cases[] = {
        {samples16({-5, -300, -32768}), 16, -5, 0}, // only negative samples: the least negative, 0 per mille
        {samples16({100, 32767, -32768}), 16, 32767, 1000},
        {samples16({16384}), 16, 16384, 500},
        {{}, 16, -32768, 0},
        {{0x10, 0x00, 0x7F}, 16, 16, 0}, // a trailing odd byte is ignored
        {{10, 255, 128}, 8, 255, 1000},
        {{10, 127, 0}, 8, 127, 0},
        {{191}, 8, 191, 496},
        {{}, 8, 0, 0},
        {{1, 2}, 24, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PeakLevel(c.bytes, c.bits), c.peak) << c.bits << " bits, " << c.bytes.size() << " bytes";
        EXPECT_EQ(PeakPerMille(c.bytes, c.bits), c.perMille) << c.bits << " bits, " << c.bytes.size() << " bytes";
    }
}

TEST(SampleRoutines, ApplyGainPercent) {
    struct Case {
        std::vector<std::uint8_t> in;
        int bits;
        std::int32_t percent;
        std::vector<std::uint8_t> out;
    };
    // The gain adds value*percent/100, truncated, then clamps. For example, 32000 at -10 becomes
    // 32000-3200 = 28800, 1000 at -300 becomes -2000, and in 8 bits 138 at -50 moves 10-5 = 5
    // above 128, giving 133. Unsupported bit depths leave the bytes unchanged.
    const Case cases[] = {
        {samples16({32000}), 16, -10, samples16({28800})},
        {samples16({30000}), 16, 50, samples16({32767})},
        {samples16({-32768}), 16, 0, samples16({-32767})}, // -32768 is never produced
        {samples16({-30000}), 16, 50, samples16({-32767})},
        {samples16({-15}), 16, 10, samples16({-16})}, // -1.5 truncates toward zero, to -1
        {samples16({1000}), 16, -300, samples16({-2000})},
        {samples16({20000}), 16, 1000000, samples16({32767})}, // no overflow on large percentages
        {{0x10, 0x00, 0x7F}, 16, 100, {0x20, 0x00, 0x7F}},     // trailing odd byte untouched
        {{128, 228, 28, 250}, 8, 50, {128, 255, 0, 255}},      // 8 bits scale around the midpoint
        {{138}, 8, -50, {133}},
        {{1, 2, 3}, 24, 50, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        auto bytes = c.in;
        ApplyGainPercent(bytes, c.bits, c.percent);
        EXPECT_EQ(bytes, c.out) << c.bits << " bits, " << c.percent << " %";
    }
}

TEST(RoomAudioSettings, CodecIndexReceipt) {
    using Kind = CodecIndexChange::Kind;
    const std::int32_t own = 77;
    wire::MessageHeader h;
    h.command = 124;
    h.userId = own;
    h.status = 12;
    // A nonzero status is a refusal only when the message is for our own user; the same status for
    // another user changes nothing.
    auto change = receiveCodecIndex(h, {}, own);
    EXPECT_EQ(change.kind, Kind::Refused);
    EXPECT_EQ(change.status, 12);
    h.userId = 78;
    EXPECT_EQ(receiveCodecIndex(h, {}, own).kind, Kind::None);

    h.status = 0;
    change = receiveCodecIndex(h, audioSettingPayload(7), own);
    EXPECT_EQ(change.kind, Kind::Changed);
    EXPECT_EQ(change.codecIndex, 7);
    const std::vector<std::uint8_t> tooShort{7, 0, 0};
    // The index payload is four bytes, as audioSettingPayload writes it, so three bytes cannot be
    // read.
    EXPECT_THROW(receiveCodecIndex(h, tooShort, own), wire::WireError);
}

TEST(RoomAudioSettings, TalkerLimitAndWhatTheDialogSends) {
    EXPECT_EQ(audioSettingPayload(4), (wire::Bytes{4, 0, 0, 0}));
    EXPECT_EQ(receiveTalkerLimit(audioSettingPayload(4)), 4);
    // The limit sizes the voice channel's player list, so a hostile value is bounded.
    EXPECT_EQ(receiveTalkerLimit(audioSettingPayload(0x7FFFFFFF)), kMaxTalkerLimit);
    EXPECT_EQ(receiveTalkerLimit(audioSettingPayload(-3)), 1);

    // Unchanged choices send nothing. Here 9 is sent as 5 and 0 as 1.
    EXPECT_EQ(talkerLimitToSend(2, 2), std::nullopt);
    EXPECT_EQ(talkerLimitToSend(2, 9), 5);
    EXPECT_EQ(talkerLimitToSend(2, 0), 1);
    EXPECT_EQ(codecIndexToSend(8, 0), std::nullopt); // index 8 already reads as level 0
    // Level 2 maps to codec index 7.
    EXPECT_EQ(codecIndexToSend(8, 2), 7);
    EXPECT_EQ(codecIndexToSend(3, 1), 2); // index 3 has no level, so any choice is a change
}

TEST(Devices, ListsMarkTheDefaultDeviceAndCutLongNames) {
    platform::FileAudioOptions options;
    options.captureDeviceNames = {"Built-in microphone", "A USB headset with a rather long product name"};
    options.playbackDeviceNames = {};
    auto backend = platform::makeFileAudioBackend(options);
    // Only the first device gets the default mark, and the long name is cut to its first 32
    // characters.
    EXPECT_EQ(ListCaptureDevices(*backend),
              QStringList({"Built-in microphone (Default)", "A USB headset with a rather long"}));
    EXPECT_TRUE(ListPlaybackDevices(*backend).isEmpty());
}

TEST(AudioErrors, TextNamesTheStepAndTheReason) {
    // Codes 2, 32 and 514 have fixed texts; a code without one, such as 1, gets the generic text
    // with its number.
    EXPECT_EQ(audioErrorText("WaveIn-Open", 2), "WaveIn-Open The specified resource does not exist.");
    EXPECT_EQ(audioErrorText("WaveOutOpen", 32), "WaveOutOpen Unsupported audio format.");
    EXPECT_EQ(audioErrorText("WaveIn-Start", 514),
              "WaveIn-Start Cannot perform this action on a header that has not been prepared.");
    EXPECT_EQ(audioErrorText("WaveIn-Open", 1), "WaveIn-Open raised an unknown error (code #1)");
}
