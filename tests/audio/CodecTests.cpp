#include "AudioSignals.h"

#include "audio/AcmLiveConverter.h"
#include "audio/CodecRegistry.h"

#include <gtest/gtest.h>

#include <random>

using namespace audio;
using namespace audiotest;

namespace {

struct Codec {
    WaveFormat voice;
    WaveFormat pcm;
    TAcmLiveConverter encoder;
    TAcmLiveConverter decoder;

    explicit Codec(std::uint8_t index)
        : voice(*BuildVoiceFormat(index)), pcm(*BuildPcmFormat(voice.bitsPerSample, voice.samplesPerSec)) {
        EXPECT_TRUE(encoder.open(pcm, voice));
        EXPECT_TRUE(decoder.open(voice, pcm));
    }
    // PCM bytes per codec block, from the table's figures.
    std::size_t pcmBlock() const {
        return std::size_t(pcm.blockAlign) * voice.blockAlign * voice.samplesPerSec / voice.avgBytesPerSec;
    }
    Samples roundTrip(const Samples& in) {
        wire::Bytes packed, out;
        EXPECT_TRUE(encoder.convert(toBytes(in), packed));
        EXPECT_TRUE(decoder.convert(packed, out));
        return fromBytes(out);
    }
};

class EveryRow : public testing::TestWithParam<std::uint8_t> {};

std::string rowName(const testing::TestParamInfo<std::uint8_t>& info) {
    return "index" + std::to_string(info.param);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(VoiceCodecs, EveryRow, testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22), rowName);

// One second of PCM becomes exactly the table's bytes per second, in whole blocks of the table's size.
TEST_P(EveryRow, BlockAlignAndBytesPerSecondMatchTheCodec) {
    Codec c(GetParam());
    wire::Bytes packed;
    ASSERT_TRUE(c.encoder.convert(toBytes(sine(c.pcm.samplesPerSec, 440, 1.0)), packed));
    EXPECT_EQ(packed.size(), c.voice.avgBytesPerSec);
    EXPECT_EQ(packed.size() % c.voice.blockAlign, 0u);
}

// The decoded signal follows the original's loudness over time and keeps its level; for speech too.
TEST_P(EveryRow, RoundTripKeepsTheSignal) {
    Codec c(GetParam());
    const std::uint32_t rate = c.pcm.samplesPerSec;
    std::vector<std::pair<const char*, Samples>> inputs{{"tones", toneSequence(rate, 2.0)}};
    if (auto s = speech(rate))
        inputs.emplace_back("speech", *s);
    for (const auto& [name, in] : inputs) {
        const Samples out = c.roundTrip(in);
        ASSERT_GE(out.size(), in.size() - in.size() / 10) << name;
        EXPECT_GT(envelopeCorrelation(envelope(in, rate), envelope(out, rate)), 0.9) << name;
        const double ratio = rms(out) / rms(in);
        EXPECT_GT(ratio, 0.5) << name;
        EXPECT_LT(ratio, 1.5) << name;
    }
    // A steady tone comes back at its own pitch.
    const Samples tone = c.roundTrip(sine(rate, 700, 0.5));
    EXPECT_GT(powerShareAt(Samples(tone.begin() + tone.size() / 4, tone.end()), rate, 700), 0.7);
}

// Only whole blocks are converted; the rest of the buffer is dropped, and less than a block converts nothing.
TEST_P(EveryRow, PartialBlocksAreDropped) {
    Codec c(GetParam());
    const std::size_t pcmBlock = c.pcmBlock();
    const auto pcm = toBytes(sine(c.pcm.samplesPerSec, 300, 0.2));
    wire::Bytes packed, out;
    ASSERT_TRUE(c.encoder.convert(std::span(pcm).first(4 * pcmBlock - 1), packed));
    EXPECT_EQ(packed.size(), 3u * c.voice.blockAlign);
    ASSERT_TRUE(c.decoder.convert(packed, out));
    EXPECT_EQ(out.size(), 3 * pcmBlock);
    packed.push_back(0xAB);
    ASSERT_TRUE(c.decoder.convert(packed, out));
    EXPECT_EQ(out.size(), 3 * pcmBlock);

    EXPECT_FALSE(c.encoder.convert(std::span(pcm).first(pcmBlock - 1), packed));
    EXPECT_TRUE(packed.empty());
    EXPECT_FALSE(c.decoder.convert({}, out));
}

// No state carries over from one buffer to the next: a buffer converts the same whatever came before.
TEST_P(EveryRow, BuffersConvertIndependently) {
    Codec c(GetParam());
    const std::uint32_t rate = c.pcm.samplesPerSec;
    const auto a = toBytes(toneSequence(rate, 0.3)), b = toBytes(sine(rate, 950, 0.3));
    wire::Bytes alone, afterA, packedB, decodedAlone, decodedAfter;
    ASSERT_TRUE(c.encoder.convert(b, alone));
    ASSERT_TRUE(c.encoder.convert(a, afterA));
    ASSERT_TRUE(c.encoder.convert(b, packedB));
    EXPECT_EQ(packedB, alone);
    ASSERT_TRUE(c.decoder.convert(packedB, decodedAlone));
    ASSERT_TRUE(c.decoder.convert(afterA, decodedAfter));
    ASSERT_TRUE(c.decoder.convert(packedB, decodedAfter));
    EXPECT_EQ(decodedAfter, decodedAlone);
}

// Bytes that are no voice at all decode to something of the right size, without crashing.
TEST_P(EveryRow, DecodersSurviveGarbage) {
    Codec c(GetParam());
    std::mt19937 rng(GetParam());
    for (int run = 0; run < 50; ++run) {
        wire::Bytes garbage(rng() % (c.voice.blockAlign * 6 + 1)), out;
        for (auto& b : garbage)
            b = std::uint8_t(run % 5 == 0 ? 0xFF : rng());
        const std::size_t blocks = garbage.size() / c.voice.blockAlign;
        EXPECT_EQ(c.decoder.convert(garbage, out), blocks > 0);
        EXPECT_EQ(out.size(), blocks * c.pcmBlock());
    }
}

TEST(Converter, RefusesPairsNoDriverConverts) {
    const WaveFormat speex8k = *BuildVoiceFormat(1), speex16k = *BuildVoiceFormat(2), gsm = *BuildVoiceFormat(0);
    WaveFormat handMade = speex8k;
    handMade.extra.assign(14, 0); // the right fields without the driver's extra bytes
    const std::pair<WaveFormat, WaveFormat> refused[] = {
        {WaveFormat::pcm(16, 8000), speex16k}, // PCM at another rate
        {WaveFormat::pcm(8, 8000), gsm},       // 8-bit PCM
        {speex8k, gsm},                        // codec to codec
        {WaveFormat::pcm(16, 8000), handMade},
        {WaveFormat::pcm(16, 8000), WaveFormat::pcm(16, 16000)},
    };
    for (const auto& [from, to] : refused) {
        TAcmLiveConverter converter;
        EXPECT_FALSE(converter.open(from, to));
        wire::Bytes out;
        EXPECT_FALSE(converter.convert(std::vector<std::uint8_t>(4096), out));
    }
}
