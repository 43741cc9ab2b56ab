// The codec wrapper: its own rules (key-frame countdown, size allowance, the unlimited first frame, result
// texts) and real streams of the test pattern through every codec it can encode, decoded again by a second
// instance that gets only the description, as a viewer does.

#include "CodecStream.h"

#include "video/VideoTexts.h"

#include <gtest/gtest.h>

using namespace video;
using videotest::TPatternStream;

TEST(Codec, AllowanceIsTargetPlusAQuarterOfTheBalanceButNeverBelowHalfTheTarget) {
    const struct {
        int target, balance, allowance;
    } cases[] = {
        {716, 0, 716}, {716, -400, 616}, {716, 400, 816}, {716, -2000, 358}, {716, -1432, 358}, {716, 3, 716},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameAllowance(c.target, c.balance), c.allowance) << c.target << " " << c.balance;
}

TEST(Codec, KeyFrameClockAsksEveryKeyRateFramesAndRestartsOnTheCodecsOwnKeyFrames) {
    auto requested = [](TKeyFrameClock clock, int frames, std::vector<int> codecKeys = {}) {
        std::vector<int> keys;
        for (int n = 0; n < frames; ++n) {
            const bool key = clock.request(std::uint32_t(n));
            if (key)
                keys.push_back(n);
            clock.produced(key || std::find(codecKeys.begin(), codecKeys.end(), n) != codecKeys.end());
        }
        return keys;
    };
    EXPECT_EQ(requested({true, 2}, 7), (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(requested({true, 0}, 5), (std::vector<int>{0}));
    EXPECT_EQ(requested({false, 2}, 5), (std::vector<int>{}));
    // The codec's own key frame at 4 moves the next request from 6 to 7.
    EXPECT_EQ(requested({true, 3}, 9, {4}), (std::vector<int>{0, 3, 7}));
}

TEST(Codec, ResultTextsAndInstalledCodecs) {
    EXPECT_EQ(TVideoCoDec::CodecErrorText(-8), "You don't have this video codec installed on your system.");
    EXPECT_EQ(TVideoCoDec::CodecErrorText(5), "A system compressor error occured.");
    EXPECT_EQ(TVideoCoDec::CodecErrorText(0), "No error.");
    EXPECT_EQ(TVideoCoDec::CodecErrorText(-201), "Invalid image size.");

    EXPECT_TRUE(TVideoCoDec::CodecInstalled(wire::fourcc("H264")));
    EXPECT_TRUE(TVideoCoDec::CodecInstalled(wire::fourcc("h264")));
    EXPECT_TRUE(TVideoCoDec::CodecInstalled(wire::fourcc("VP80")));
    EXPECT_TRUE(TVideoCoDec::CodecInstalled(wire::fourcc("MJPG")));
    EXPECT_FALSE(TVideoCoDec::CodecInstalled(wire::fourcc("ZZZZ")));
    EXPECT_FALSE(TVideoCoDec::CodecInstalled(0));
    // Windows Media Video 9 decodes here but cannot be made.
    EXPECT_TRUE(TVideoCoDec::CodecInstalled(wire::fourcc("WMV3")));
    EXPECT_FALSE(TVideoCoDec::CanCompress(wire::fourcc("WMV3")));
}

TEST(Codec, MissingCodecTextNamesWindowsMediaVideoOnlyForWmv3) {
    const QString settings = "\r\nPlease open File -> Settings -> Video Settings for details.";
    EXPECT_EQ(texts::missingCodecText(wire::fourcc("WMV3")),
              "The Windows Media Video 9 \r\ncodec is not installed." + settings);
    EXPECT_EQ(texts::missingCodecText(wire::fourcc("wmv3")),
              "The Windows Media Video 9 \r\ncodec is not installed." + settings);
    EXPECT_EQ(texts::missingCodecText(wire::fourcc("XVID")), "The XVID\r\ncodec is not installed." + settings);
    EXPECT_EQ(texts::missingCodecText(0x0A0D0041), "The A\?\?\?\r\ncodec is not installed." + settings);
}

TEST(Codec, FormatsItCannotTakeAreRefusedWithTheirResult) {
    TVideoCoDec codec;
    auto input = wire::BitmapInfoHeader::rgb24(161, 120);
    auto output = input;
    output.setCompression(wire::fourcc("H264"));
    EXPECT_FALSE(codec.InitCompressor(input, output, 2, 1000));
    EXPECT_EQ(codec.lastResult(), kCodecBadImageSize);

    input = wire::BitmapInfoHeader::rgb24(160, 120);
    input.setBitCount(32);
    EXPECT_FALSE(codec.InitCompressor(input, output, 2, 1000));
    EXPECT_EQ(codec.lastResult(), kCodecBadBitDepth);

    input = wire::BitmapInfoHeader::rgb24(160, 120);
    output.setCompression(wire::fourcc("WMV3"));
    EXPECT_FALSE(codec.InitCompressor(input, output, 2, 1000));
    EXPECT_EQ(codec.lastResult(), kCodecNotInstalled);

    // A description from the network claiming an absurd size.
    auto huge = wire::BitmapInfoHeader::rgb24(100000, 120);
    huge.setCompression(wire::fourcc("H264"));
    auto picture = wire::BitmapInfoHeader::rgb24(100000, 120);
    EXPECT_FALSE(codec.InitDecompressor(huge, picture, 2, 1000));
    EXPECT_EQ(codec.lastResult(), kCodecBadImageSize);
}

TEST(Codec, TheStreamHeaderIsTheCodecsAndTheFirstFrameHasNoLimit) {
    TPatternStream s(wire::fourcc("H264"), 160, 120, 2, 7168);
    EXPECT_EQ(s.output.compression(), wire::fourcc("H264"));
    EXPECT_EQ(s.output.width(), 160);
    EXPECT_EQ(s.output.height(), 120);
    EXPECT_EQ(s.input.imageSize(), 160u * 3 * 120);
    EXPECT_EQ(s.encoder.target(), 717); // 7168 bytes/s at 100 000 us per frame, rounded

    std::vector<bool> keys;
    std::vector<int> allowances;
    for (int n = 0; n < 6; ++n) {
        const auto frame = s.encode(std::uint32_t(n));
        keys.push_back(frame.keyFrame);
        allowances.push_back(s.encoder.lastAllowance());
    }
    EXPECT_EQ(keys, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(allowances[0], TVideoCoDec::kUnlimitedAllowance);
    // Every later frame is paced by the balance the earlier ones left.
    for (int n = 1; n < 6; ++n)
        EXPECT_GE(allowances[std::size_t(n)], s.encoder.target() / 2) << n;
    EXPECT_EQ(s.encoder.frameNumber(), 6u);
}

// Ten seconds of the test pattern at the default settings, as the bytes the broadcaster would send: within
// 15 % of VideoBPS. The pattern moves all the time, so the encoder has no still picture to coast on.
TEST(Codec, TenSecondsOfTheTestPatternStayNearTheDataRate) {
    TPatternStream s(wire::fourcc("H264"), 160, 120, 2, 7168);
    std::size_t bytes = 0;
    for (std::uint32_t n = 0; n < 100; ++n)
        bytes += s.encode(n * 3).data.size();
    const double perSecond = double(bytes) / 10.0;
    EXPECT_NEAR(perSecond, 7168.0, 7168.0 * 0.15);
}

// Each codec's stream decodes in a second instance, and every picture matches its pattern frame. 25 dB is well
// clear of what a picture of the wrong frame scores (about 15 dB) and of the first frames' recovery from the
// unlimited first key frame, which the check leaves out.
TEST(Codec, StreamsDecodeToThePicturesTheyWereMadeFrom) {
    const struct {
        const char* fourcc;
        int width, height, keyRate, dataRate;
    } cases[] = {
        {"H264", 160, 120, 2, 7168},
        {"H264", 320, 240, 10, 30000},
        {"VP80", 160, 120, 2, 7168},
        {"MJPG", 320, 240, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fourcc) + " " + std::to_string(c.width));
        TPatternStream s(wire::fourcc({c.fourcc[0], c.fourcc[1], c.fourcc[2], c.fourcc[3], 0}), c.width, c.height,
                         c.keyRate, c.dataRate);
        for (std::uint32_t n = 0; n < 40; ++n) {
            const auto match = s.roundTrip(n * 3);
            if (n < 15 && !match)
                continue;
            ASSERT_TRUE(match.has_value()) << "frame " << n;
            EXPECT_EQ(match->frame, n * 3);
            if (n >= 15) {
                EXPECT_GT(match->psnr, 25.0) << "frame " << n;
            }
        }
    }
}

TEST(Codec, ADecoderThatStartsOnAPlainFrameShowsNothingUntilTheNextKeyFrame) {
    TPatternStream s(wire::fourcc("H264"), 160, 120, 4, 7168);
    for (std::uint32_t n = 0; n < 5; ++n)
        s.encode(n);
    const auto plain = s.encode(5); // frames 4 (key), 5, 6, 7 form the group
    ASSERT_FALSE(plain.keyFrame);
    const wire::Bytes plainBytes(plain.data.begin(), plain.data.end());

    TVideoCoDec viewer;
    auto picture = wire::BitmapInfoHeader::rgb24(160, 120);
    ASSERT_TRUE(viewer.InitDecompressor(s.output, picture, 4, 1000));
    ASSERT_TRUE(viewer.BeginDecompress());
    QImage shown;
    EXPECT_FALSE(viewer.DecompressToBitmap(plainBytes, false, shown));
    s.encode(6);
    s.encode(7);
    const auto key = s.encode(8);
    ASSERT_TRUE(key.keyFrame);
    EXPECT_TRUE(viewer.DecompressToBitmap(key.data, true, shown));
    EXPECT_EQ(shown.size(), QSize(160, 120));

    // Garbage is a failed frame, not a crash, and the next real frame decodes.
    const wire::Bytes junk(500, 0xA5);
    EXPECT_FALSE(viewer.DecompressToBitmap(junk, false, shown));
    EXPECT_TRUE(viewer.DecompressToBitmap(s.encode(9).data, false, shown));
}
