// The frame codec: segment cuts, the difference rules, both compressors, and frames that are cut short, corrupt
// or of another picture.

#include "ShareTestKit.h"

#include "appshare/FrameCodec.h"
#include "wire/ShareRecords.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

using namespace appshare;
using sharetest::samePixels;

namespace {

TFrameBitmap randomBitmap(int format, int w, int h, unsigned seed) {
    TFrameBitmap b;
    b.reset(format, w, h);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * b.bytesPerPixel(); ++x)
            b.row(y)[x] = static_cast<std::uint8_t>(rng());
    return b;
}

wire::Bytes inflated(const wire::Bytes& frame) {
    wire::Bytes out(64 << 20);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, frame.data(), frame.size()), Z_OK);
    out.resize(size);
    return out;
}

// What the sharer sends for a new capture after `previous`: the exclusive-or, difference-encoded.
wire::Bytes differenceFrame(TFrameEncoder& enc, const TFrameBitmap& previous, const TFrameBitmap& current) {
    TFrameBitmap diff;
    diff.copyFrom(current);
    diff.xorWith(previous);
    wire::Bytes out;
    enc.encode(current.format(), diff, true, 5, out);
    return out;
}

class EveryFormat : public ::testing::TestWithParam<std::tuple<int, TDeflater>> {};

} // namespace

TEST(FrameCodec, SegmentsOfA1023PixelRow) {
    std::vector<int> widths;
    for (int s = 0; s < 5; ++s)
        widths.push_back(segmentWidth(1023, 5, s));
    EXPECT_EQ(widths, (std::vector<int>{204, 204, 204, 204, 207}));
    EXPECT_EQ(segmentStart(1023, 5, 4), 816);

    // The encoder cuts rows the same way: a key frame of one row holds exactly these records.
    TFrameBitmap b = randomBitmap(wire::kPixels8, 1023, 1, 1);
    TFrameEncoder enc;
    wire::Bytes out;
    EXPECT_EQ(enc.encode(wire::kPixels8, b, false, 5, out), 5);
    const wire::Bytes raw = inflated(out);
    ASSERT_EQ(raw.size(), kFrameHeadBytes + 5 * kSegmentHeadBytes + 1023);
    wire::ByteReader r(raw);
    EXPECT_EQ(r.u8(), wire::kPixels8);
    EXPECT_EQ(r.i32(), 1023);
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(r.i32(), 5);
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(r.i32(), 0);
        EXPECT_EQ(r.i32(), s);
        EXPECT_EQ(r.i32(), widths[s]);
        r.skip(std::size_t(widths[s]));
    }
}

TEST_P(EveryFormat, KeyAndDifferenceFramesRebuildTheSharersPicture) {
    const auto [format, deflater] = GetParam();
    TFrameEncoder enc(deflater);
    TFrameDecoder dec;
    const TFrameBitmap first = randomBitmap(format, 333, 77, 7);
    wire::Bytes key;
    enc.encode(format, first, false, 5, key);
    // RFC 1950 with the level in the header: 9 ("78 DA") for 16 and 24 bits, the default ("78 9C") for 8 bits.
    ASSERT_GE(key.size(), 2u);
    EXPECT_EQ(key[0], 0x78);
    EXPECT_EQ(key[1], format == wire::kPixels8 ? 0x9C : 0xDA);

    TFrameBitmap picture;
    picture.reset(format, 333, 77);
    EXPECT_EQ(dec.decode(format, picture, key, false), 77 * 5);
    EXPECT_TRUE(samePixels(picture, first));

    // A changed block and a single changed byte in the blue channel of one 24-bit pixel: both travel.
    TFrameBitmap second;
    second.copyFrom(first);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 30 * second.bytesPerPixel(); ++x)
            second.row(y)[x] ^= 0x5A;
    second.row(60)[300 * second.bytesPerPixel()] ^= 1;
    const wire::Bytes diff = differenceFrame(enc, first, second);
    EXPECT_EQ(dec.decode(format, picture, diff, true), 10 + 1);
    EXPECT_TRUE(samePixels(picture, second));
}

INSTANTIATE_TEST_SUITE_P(FrameCodec, EveryFormat,
                         ::testing::Combine(::testing::Values(wire::kPixels8, wire::kPixels16, wire::kPixels24),
                                            ::testing::Values(TDeflater::Zlib, TDeflater::Libdeflate)));

TEST(FrameCodec, UnchangedAndOnePixelChanges) {
    TFrameEncoder enc;
    const TFrameBitmap a = randomBitmap(wire::kPixels24, 640, 48, 3);
    // Identical captures: only the 13 header bytes.
    const wire::Bytes same = differenceFrame(enc, a, a);
    EXPECT_EQ(inflated(same).size(), kFrameHeadBytes);

    // One pixel: exactly the one segment that holds it (pixel 200 of a 640-wide row is in segment 1).
    TFrameBitmap b;
    b.copyFrom(a);
    b.row(30)[200 * 3 + 2] ^= 0x80;
    const wire::Bytes raw = inflated(differenceFrame(enc, a, b));
    ASSERT_EQ(raw.size(), kFrameHeadBytes + kSegmentHeadBytes + 128 * 3);
    wire::ByteReader r(raw, kFrameHeadBytes);
    EXPECT_EQ(r.i32(), 30);
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(r.i32(), 128);

    // A bitmap of another format gives nothing at all.
    wire::Bytes none;
    EXPECT_EQ(enc.encode(wire::kPixels16, a, false, 5, none), 0);
    EXPECT_TRUE(none.empty());
}

TEST(FrameCodec, AMissedFrameCorruptsThePicture) {
    TFrameEncoder enc;
    TFrameDecoder dec;
    const TFrameBitmap f0 = randomBitmap(wire::kPixels16, 100, 40, 1);
    TFrameBitmap f1 = randomBitmap(wire::kPixels16, 100, 40, 2), f2;
    f2.copyFrom(f1);
    f2.row(5)[0] ^= 0xFF;
    wire::Bytes key;
    enc.encode(wire::kPixels16, f0, false, 5, key);
    TFrameBitmap picture;
    picture.reset(wire::kPixels16, 100, 40);
    dec.decode(wire::kPixels16, picture, key, false);
    // Frame 2 applied on top of frame 0, frame 1 never seen: the result is neither picture.
    dec.decode(wire::kPixels16, picture, differenceFrame(enc, f1, f2), true);
    EXPECT_FALSE(samePixels(picture, f2));
    EXPECT_FALSE(samePixels(picture, f0));
}

TEST(FrameCodec, ACutOrCorruptFrameKeepsWhatCameBeforeAndThrows) {
    TFrameEncoder enc(TDeflater::Zlib);
    TFrameDecoder dec;
    const TFrameBitmap full = randomBitmap(wire::kPixels24, 200, 100, 9);
    wire::Bytes key;
    enc.encode(wire::kPixels24, full, false, 5, key);

    TFrameBitmap picture;
    picture.reset(wire::kPixels24, 200, 100);
    const wire::Bytes cut(key.begin(), key.begin() + long(key.size() / 2));
    EXPECT_THROW(dec.decode(wire::kPixels24, picture, cut, false), TFrameError);
    // Random pixels do not compress: half the stream holds about the first half of the rows.
    EXPECT_EQ(std::memcmp(picture.row(10), full.row(10), 600), 0);
    EXPECT_NE(std::memcmp(picture.row(99), full.row(99), 600), 0);

    wire::Bytes corrupt = key;
    for (std::size_t i = key.size() / 3; i < key.size() / 3 + 64; ++i)
        corrupt[i] ^= 0xA5;
    EXPECT_THROW(dec.decode(wire::kPixels24, picture, corrupt, false), TFrameError);
    EXPECT_THROW(dec.decode(wire::kPixels24, picture, wire::Bytes{1, 2, 3}, false), TFrameError);

    // The same decoder goes on decoding good frames afterwards.
    EXPECT_EQ(dec.decode(wire::kPixels24, picture, key, false), 500);
    EXPECT_TRUE(samePixels(picture, full));
}

TEST(FrameCodec, AFrameNeverResizesThePicture) {
    TFrameEncoder enc;
    TFrameDecoder dec;
    wire::Bytes other;
    enc.encode(wire::kPixels8, randomBitmap(wire::kPixels8, 64, 64, 4), false, 5, other);
    TFrameBitmap picture;
    for (auto [format, w, h] :
         {std::tuple{wire::kPixels8, 64, 63}, {wire::kPixels8, 65, 64}, {wire::kPixels16, 64, 64}}) {
        picture.reset(format, w, h);
        EXPECT_THROW(dec.decode(format, picture, other, false), TFrameError);
        EXPECT_EQ(picture.width(), w);
        EXPECT_EQ(picture.height(), h);
    }
}

TEST(FrameBitmap, PaletteAndPixelLayouts) {
    const auto& palette = sharePalette();
    EXPECT_EQ(palette[0], 0x000000u);
    EXPECT_EQ(palette[215], 0xFFFFFFu);
    EXPECT_EQ(palette[36 * 5 + 0 + 0], 0xFF0000u); // the cube: index = 36 r + 6 g + b
    EXPECT_EQ(palette[216], 0x060606u);            // the first of the forty greys
    for (int i = 0; i < 256; ++i) {
        const TRgb c = palette[i];
        EXPECT_EQ(sharePalette()[paletteIndex(c >> 16, (c >> 8) & 0xFF, c & 0xFF)], c) << i;
    }

    const std::uint8_t orange[4] = {0x20, 0x80, 0xFF, 0}; // blue, green, red, unused
    TFrameBitmap b16, b24, b8;
    b16.reset(wire::kPixels16, 3, 1);
    b24.reset(wire::kPixels24, 3, 1);
    b8.reset(wire::kPixels8, 3, 1);
    for (TFrameBitmap* b : {&b16, &b24, &b8})
        b->putBgrx(1, 0, orange, 4, 1, 1);
    // 5:6:5 little-endian: red 31, green 32, blue 4 = 0xFC04.
    EXPECT_EQ(b16.row(0)[2], 0x04);
    EXPECT_EQ(b16.row(0)[3], 0xFC);
    EXPECT_EQ(b24.row(0)[3], 0x20);
    EXPECT_EQ(b24.row(0)[5], 0xFF);
    EXPECT_EQ(b24.pixel(1, 0), 0xFF8020u);
    EXPECT_EQ(b8.pixel(1, 0), 0xFF9933u); // the nearest cube colour
    EXPECT_EQ(b8.stride(), 4u);
    EXPECT_EQ(b24.stride(), 12u);
}
