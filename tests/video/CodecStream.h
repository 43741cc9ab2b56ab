#pragma once
// A compressor fed with test-pattern frames and a decompressor that knows only the stream's header, as a
// broadcaster and a viewer are. Asserts its set-up.

#include "video/PatternQuality.h"
#include "video/VideoCoDec.h"

#include <gtest/gtest.h>

namespace videotest {

struct TPatternStream {
    TPatternStream(std::uint32_t fourcc, int width, int height, int keyRate, int dataRate, int framesPerSecond = 10)
        : input(wire::BitmapInfoHeader::rgb24(width, height)), output(input), picture(input) {
        output.setCompression(fourcc);
        encoder.setForceKeyFrames(true);
        EXPECT_TRUE(encoder.InitCompressor(input, output, keyRate, 1000)) << encoder.lastResult();
        encoder.SetFramesInfo(dataRate, 1'000'000 / framesPerSecond, 1);
        EXPECT_TRUE(encoder.BeginCompress()) << encoder.lastResult();
        EXPECT_TRUE(decoder.InitDecompressor(output, picture, keyRate, 1000)) << decoder.lastResult();
        decoder.SetFramesInfo(dataRate, 1'000'000 / framesPerSecond, 1);
        EXPECT_TRUE(decoder.BeginDecompress()) << decoder.lastResult();
    }

    video::TCompressedFrame encode(std::uint32_t frame) {
        video::pictureToDib(video::testPatternImage(frame, input.width(), input.height()), dib);
        return encoder.CompressFrame(dib);
    }

    /// Encodes the pattern frame, decodes it, and matches the picture against the pattern.
    std::optional<video::TPatternMatch> roundTrip(std::uint32_t frame) {
        const auto compressed = encode(frame);
        if (compressed.data.empty() || !decoder.DecompressToBitmap(compressed.data, compressed.keyFrame, shown))
            return std::nullopt;
        return video::matchTestPattern(shown);
    }

    wire::BitmapInfoHeader input;
    wire::BitmapInfoHeader output;
    wire::BitmapInfoHeader picture;
    video::TVideoCoDec encoder;
    video::TVideoCoDec decoder;
    wire::Bytes dib;
    QImage shown;
};

} // namespace videotest
