// The default codec (H264 through libx264) at the broadcaster's settings: 10 frames per second, a key frame every
// second frame, VideoBPS 7168. Encode and decode time per frame of the moving test pattern at the three window
// sizes, and the bytes per second ten seconds of it take against VideoBPS.

#include "video/PatternQuality.h"
#include "video/VideoCoDec.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDataRate = 7168;
constexpr int kKeyRate = 2;
constexpr int kFramesPerSecond = 10;
constexpr int kPatternFrames = 100; // ten seconds

struct TCodecPair {
    wire::BitmapInfoHeader input, output;
    video::TVideoCoDec encoder, decoder;
    std::vector<wire::Bytes> pictures; // the pattern as the compressor reads it

    TCodecPair(int width, int height) : input(wire::BitmapInfoHeader::rgb24(width, height)), output(input) {
        output.setCompression(wire::fourcc("H264"));
        encoder.setForceKeyFrames(true);
        auto picture = input;
        if (!encoder.InitCompressor(input, output, kKeyRate, 1000) ||
            !decoder.InitDecompressor(output, picture, kKeyRate, 1000))
            std::abort();
        encoder.SetFramesInfo(kDataRate, 1'000'000 / kFramesPerSecond, 1);
        decoder.SetFramesInfo(kDataRate, 1'000'000 / kFramesPerSecond, 1);
        if (!encoder.BeginCompress() || !decoder.BeginDecompress())
            std::abort();
        // A camera at 30 frames per second sampled at 10: every third pattern frame.
        for (int n = 0; n < kPatternFrames; ++n)
            video::pictureToDib(video::testPatternImage(std::uint32_t(n * 3), width, height), pictures.emplace_back());
    }
};

void BM_Encode(benchmark::State& state) {
    TCodecPair c(int(state.range(0)), int(state.range(1)));
    std::size_t n = 0, bytes = 0;
    for (auto _ : state) {
        const auto frame = c.encoder.CompressFrame(c.pictures[n++ % c.pictures.size()]);
        bytes += frame.data.size();
        benchmark::DoNotOptimize(frame.data.data());
    }
    state.counters["bytesPerFrame"] = double(bytes) / double(state.iterations());
}

void BM_Decode(benchmark::State& state) {
    TCodecPair c(int(state.range(0)), int(state.range(1)));
    std::vector<std::pair<wire::Bytes, bool>> stream;
    for (const auto& picture : c.pictures) {
        const auto frame = c.encoder.CompressFrame(picture);
        stream.emplace_back(wire::Bytes(frame.data.begin(), frame.data.end()), frame.keyFrame);
    }
    QImage shown;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto& [bytes, key] = stream[n++ % stream.size()];
        if (!c.decoder.DecompressToBitmap(bytes, key, shown))
            state.SkipWithError("a frame did not decode");
    }
}

// Ten seconds of the pattern at each size: the bytes per second and their ratio to VideoBPS (1.0 = on target),
// and the median PSNR of the decoded pictures against their pattern frames.
void BM_DataRate(benchmark::State& state) {
    double perSecond = 0;
    std::vector<double> psnrs;
    for (auto _ : state) {
        TCodecPair c(int(state.range(0)), int(state.range(1)));
        std::size_t bytes = 0;
        QImage shown;
        psnrs.clear();
        for (const auto& picture : c.pictures) {
            const auto frame = c.encoder.CompressFrame(picture);
            bytes += frame.data.size();
            if (c.decoder.DecompressToBitmap(frame.data, frame.keyFrame, shown))
                if (const auto match = video::matchTestPattern(shown))
                    psnrs.push_back(match->psnr);
        }
        perSecond = double(bytes) * kFramesPerSecond / kPatternFrames;
    }
    std::sort(psnrs.begin(), psnrs.end());
    state.counters["bytesPerSecond"] = perSecond;
    state.counters["ofVideoBPS"] = perSecond / kDataRate;
    state.counters["medianPsnrDb"] = psnrs.empty() ? 0 : psnrs[psnrs.size() / 2];
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({160, 120})->Args({320, 240})->Args({640, 480});
}

BENCHMARK(BM_Encode)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataRate)->Apply(sizes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
