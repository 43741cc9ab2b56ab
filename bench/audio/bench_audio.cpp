// Encode and decode time per second of audio for every voice codec row, converted as the voice channel does:
// 500 ms capture buffers, each an independent conversion. And the audio wizard's microphone test: its work on the
// main thread for each 200 ms capture buffer.

#include "audio/AcmLiveConverter.h"
#include "audio/AudioLoopback.h"
#include "platform/audio/FileAudio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

// A voiced sound: a 140 Hz pitch with harmonics falling off, its loudness swinging four times a second.
std::vector<std::uint8_t> voiceLike(std::uint32_t rate, double seconds) {
    std::vector<std::uint8_t> pcm;
    for (std::size_t i = 0; i < std::size_t(rate * seconds); ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (int h = 1; h * 140 < int(rate / 2) && h <= 20; ++h)
            v += std::sin(2 * std::numbers::pi * 140 * h * t) / h;
        v *= 6000 * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 4 * t));
        const auto s = std::int16_t(std::lround(v));
        pcm.push_back(std::uint8_t(s));
        pcm.push_back(std::uint8_t(std::uint16_t(s) >> 8));
    }
    return pcm;
}

struct Row {
    audio::WaveFormat voice;
    audio::WaveFormat pcm;
    std::vector<std::uint8_t> second;
    explicit Row(std::int32_t index)
        : voice(*audio::BuildVoiceFormat(index)), pcm(audio::WaveFormat::pcm(16, voice.samplesPerSec)),
          second(voiceLike(voice.samplesPerSec, 1.0)) {}
};

// Converts one second in two halves.
void convertSecond(benchmark::State& state, audio::TAcmLiveConverter& c, std::span<const std::uint8_t> second) {
    wire::Bytes out;
    const std::size_t half = second.size() / 2;
    for (auto _ : state) {
        c.convert(second.first(half), out);
        c.convert(second.subspan(half), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("per second of audio");
}

void BM_Encode(benchmark::State& state) {
    Row row(std::int32_t(state.range(0)));
    audio::TAcmLiveConverter encoder;
    encoder.open(row.pcm, row.voice);
    convertSecond(state, encoder, row.second);
}

void BM_Decode(benchmark::State& state) {
    Row row(std::int32_t(state.range(0)));
    audio::TAcmLiveConverter encoder, decoder;
    encoder.open(row.pcm, row.voice);
    decoder.open(row.voice, row.pcm);
    wire::Bytes packed, half2;
    const std::size_t half = row.second.size() / 2;
    encoder.convert(std::span(row.second).first(half), packed);
    encoder.convert(std::span(row.second).subspan(half), half2);
    packed.insert(packed.end(), half2.begin(), half2.end());
    convertSecond(state, decoder, packed);
}

// Measure, compress and post one buffer; the loopback thread meanwhile decodes and plays what it takes.
void BM_LoopbackBuffer(benchmark::State& state) {
    const auto index = std::int32_t(state.range(0));
    // Its own capture would deliver a buffer only after minutes: the benchmark feeds every one.
    std::shared_ptr<platform::AudioBackend> devices = platform::makeFileAudioBackend({.paceFactor = 1000});
    audio::TAudioLoopback loopback;
    if (!loopback.start({.codecIndex = index, .doNotSuppressSilence = true, .backend = devices})) {
        state.SkipWithError("the loopback test did not start");
        return;
    }
    const auto buffer = voiceLike(loopback.pcmFormat().samplesPerSec, 0.2);
    for (auto _ : state)
        loopback.OnCaptureBuffer(buffer);
    state.SetLabel("per 200 ms capture buffer");
}

void rows(benchmark::internal::Benchmark* b) {
    for (const auto& row : audio::VoiceCodecTable)
        b->Arg(row.codecIndex);
}

} // namespace

BENCHMARK(BM_Encode)->Apply(rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Apply(rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopbackBuffer)->Arg(0)->Arg(3)->Arg(7)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
