/*
 * Pins the byte format of a paint object. Streams from toStream are checked against hand-built
 * expected bytes, then read back through ObjectStream::read or TPaintObject::ReadFrom. Other cases
 * pin how pictures are encoded (the JPEG table at quality 70, the PNG compression level, which
 * format is written) and show that truncated or spoiled input throws wire::WireError. The helpers
 * build one sample object whose fields all differ from their defaults, the bytes expected for it,
 * and finders for markers inside encoded pictures.
 */
#include "whiteboard/JpegCodec.h"
#include "whiteboard/ObjectStream.h"
#include "whiteboard/PngCodec.h"
#include "wire/Bytes.h"

#include <gtest/gtest.h>

#include <array>

using namespace whiteboard;
using wire::Bytes;

namespace {

using Kind = TPaintObjectKind;

// Each int is cut to its low byte, so values above 255 or below 0 wrap.
Bytes hex(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v)
        b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// A line with every field away from its default, so that each one shows in the bytes.
std::unique_ptr<TPaintObject> sampleObject(Kind kind) {
    // The second argument is the object id and the third the user id, the order the fixture's
    // received() also uses.
    auto o = std::make_unique<TPaintObject>(nullptr, 7, 42);
    o->SetKind(kind);
    o->SetRect(10, 20, 110, 220);
    o->InitStyle(3, 0x00FF00, 0xFFFFFF);
    TObjectFont f;
    f.Name = QStringLiteral("Arial");
    f.setSize(12);
    f.Color = 0x0000FF;
    f.Bold = true;
    f.Underline = true;
    o->SetFontData(f);
    o->SetText(QStringLiteral("H\u00e9"));
    return o;
}

// The fields of sampleObject up to and including WordWrap.
Bytes sampleFields(int kind) {
    // The kind is the only parameter, so one table serves every kind. The table stops before the
    // points and the picture flag, which callers append.
    return hex({7,    0,    0, 0,    42,   0,    0,    0,    kind, 0,   0,   0,  10, 0, 0, 0, 20, 0, 0,
                0,    110,  0, 0,    0,    220,  0,    0,    0,    1,   3,   0,  0,  0, 3, 0, 0,  0, 'H',
                0xC3, 0xA9, 5, 0,    0,    0,    'A',  'r',  'i',  'a', 'l', 12, 0,  0, 0, 1, 0,  0, 0,
                0xFF, 0,    0, 0,    0xF0, 0xFF, 0xFF, 0xFF, 0,    0,   0,   0,  1,  0, 1, 0, 15, 0, 0,
                0,    0,    0, 0xFF, 0,    0,    0xFF, 0xFF, 0xFF, 0,   0,   0,  0,  0, 0});
}

QImage gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return image;
}

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Searches from the offset `from` and returns the match's index from the start of b, or kNotFound.
std::size_t find(const Bytes& b, const Bytes& needle, std::size_t from = 0) {
    auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), needle.begin(), needle.end());
    return it == b.end() ? kNotFound : static_cast<std::size_t>(it - b.begin());
}

// The luminance table of a JPEG in natural order.
std::array<int, 64> luminanceTable(const Bytes& jpeg) {
    // A DQT segment lists its entries in zigzag order, so entry i is stored at natural index
    // kZigzag[i].
    static constexpr std::array<int, 64> kZigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::array<int, 64> table{};
    const std::size_t dqt = find(jpeg, hex({0xFF, 0xDB}));
    EXPECT_NE(dqt, kNotFound);
    EXPECT_EQ(jpeg[dqt + 4], 0) << "first table is 8-bit table 0";
    for (int i = 0; i < 64; ++i)
        table[static_cast<std::size_t>(kZigzag[static_cast<std::size_t>(i)])] =
            jpeg[dqt + 5 + static_cast<std::size_t>(i)];
    return table;
}

// Reads from a caller's starting data (empty by default) and expects the whole stream to be
// consumed, so trailing bytes fail the test.
TPaintObjectData readBack(const Bytes& stream, TPaintObjectData into = {}) {
    wire::ByteReader r(stream);
    ObjectStream::read(r, into);
    EXPECT_TRUE(r.atEnd());
    return into;
}

} // namespace

TEST(ObjectStream, GoldenBytesWithoutPicture) {
    auto o = sampleObject(Kind::pkLine);
    Bytes expected = sampleFields(0);
    // The trailing 0 marks a stream without a picture.
    append(expected, hex({0}));
    EXPECT_EQ(o->toStream(true, -1), expected);

    const TPaintObjectData back = readBack(expected);
    EXPECT_EQ(back.Text, QStringLiteral("H\u00e9"));
    EXPECT_EQ(back.Font, o->Font());
    EXPECT_EQ(back.PenColor, 0x00FF00u);
    EXPECT_EQ(back.Right, 110);
}

TEST(ObjectStream, OnlyFreehandKindsCarryPoints) {
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13}) {
        SCOPED_TRACE(kind);
        auto o = sampleObject(static_cast<Kind>(kind));
        o->SetPoints({QPoint(1, 2), QPoint(-3, 400)});
        // Set again after the points, so the rectangle matches sampleFields whatever SetPoints did
        // to it.
        o->SetRect(10, 20, 110, 220);
        Bytes expected = sampleFields(kind);
        if (kind == 7 || kind == 8)
            append(expected, hex({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0x90, 1, 0, 0}));
        append(expected, hex({0}));
        EXPECT_EQ(o->toStream(false, -1), expected);
        const TPaintObjectData back = readBack(expected);
        EXPECT_EQ(back.Kind, static_cast<Kind>(kind));
        EXPECT_EQ(back.Points.size(), kind == 7 || kind == 8 ? 2u : 0u);
    }
}

TEST(ObjectStream, JpegPictureAtQuality70) {
    auto o = sampleObject(Kind::pkImage);
    o->SetPicture(TPicture{gradient(64, 48), std::nullopt}, kImageBmp);
    const Bytes stream = o->toStream(true, -1);
    Bytes head = sampleFields(5);
    ASSERT_GT(stream.size(), head.size() + 9);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), stream.begin()));
    // After the fields come a picture flag byte, a 32-bit format and a 32-bit size. The size must
    // equal what remains, so the picture runs to the end of the stream.
    wire::ByteReader r(stream, head.size());
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.i32(), 1) << "a BMP picture travels as JPEG";
    const auto size = static_cast<std::size_t>(r.i32());
    ASSERT_EQ(size, r.remaining());
    const Bytes jpeg(stream.end() - static_cast<std::ptrdiff_t>(size), stream.end());
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    // Quality 70 scales the standard luminance table by 60 %.
    static constexpr std::array<int, 64> kStandard = {
        16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
        69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
    const auto table = luminanceTable(jpeg);
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(table[i], std::clamp((kStandard[i] * 60 + 50) / 100, 1, 255)) << i;

    const TPaintObjectData back = readBack(stream);
    ASSERT_FALSE(back.Image.isNull());
    EXPECT_EQ(back.Image.image.size(), QSize(64, 48));
    // JPEG is lossy, so red at x = 40 may be up to 8 away from 159.
    EXPECT_NEAR(qRed(back.Image.image.pixel(40, 10)), 40 * 255 / 64, 8);
}

TEST(ObjectStream, PngPictureAtLevel9KeepsPixelsAndTransparentColour) {
    auto o = sampleObject(Kind::pkImage);
    o->SetPicture(TPicture{gradient(32, 16), qRgb(255, 255, 255)}, kImagePng);
    const Bytes stream = o->toStream(true, -1);
    wire::ByteReader r(stream, sampleFields(5).size());
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.i32(), 2);
    const auto size = static_cast<std::size_t>(r.i32());
    const Bytes png(stream.end() - static_cast<std::ptrdiff_t>(size), stream.end());
    const std::size_t idat = find(png, hex({'I', 'D', 'A', 'T'}));
    ASSERT_NE(idat, kNotFound);
    EXPECT_EQ(png[idat + 4] & 0x0F, 8) << "deflate";
    EXPECT_EQ(png[idat + 5] >> 6, 3) << "zlib header flag of the highest compression levels";
    // A tRNS chunk is present because the picture was given a transparent colour.
    EXPECT_NE(find(png, hex({'t', 'R', 'N', 'S'})), kNotFound);

    const TPaintObjectData back = readBack(stream);
    EXPECT_EQ(back.Image.image, gradient(32, 16));
    EXPECT_EQ(back.Image.transparent, qRgb(255, 255, 255));
}

TEST(ObjectStream, PictureFormatFollowsTheCompressionSetting) {
    // {object's own format, ImageObjectCompression argument, format written}
    const std::array<std::array<int, 3>, 7> cases = {{
        {kImageBmp, -1, 1},
        {kImageBmp, 2, 2},
        {kImagePng, -1, 2}, // e.g. a GIF file, whose format is 2
        {kImagePng, 1, 1},
        {kImageJpeg, -1, 1},
        {kImagePng, 0, 1},
        {kImagePng, 7, 1},
    }};
    for (const auto& [own, argument, written] : cases) {
        SCOPED_TRACE(testing::Message() << own << " " << argument);
        auto o = sampleObject(Kind::pkImage);
        o->SetPicture(TPicture{gradient(8, 8), std::nullopt}, own);
        const Bytes stream = o->toStream(true, argument);
        wire::ByteReader r(stream, sampleFields(5).size());
        ASSERT_EQ(r.u8(), 1);
        EXPECT_EQ(r.i32(), written);
    }
}

// A change stream (first argument false) without a picture must leave the receiver's decoded
// picture in place, while the other fields follow: Left 10 + 5 = 15.
TEST(ObjectStream, ChangeWithoutPictureKeepsTheDecodedPicture) {
    auto sender = sampleObject(Kind::pkImage);
    sender->SetPicture(TPicture{gradient(16, 16), std::nullopt}, kImagePng);
    TPaintObject receiver(nullptr, 0, 0);
    const Bytes announcement = sender->toStream(true, 2);
    wire::ByteReader first(announcement);
    receiver.ReadFrom(first, false);
    ASSERT_FALSE(receiver.Image().isNull());

    sender->MoveBy(5, 5);
    const Bytes change = sender->toStream(false, 2);
    wire::ByteReader second(change);
    receiver.ReadFrom(second, false);
    EXPECT_EQ(receiver.Left(), 15);
    EXPECT_EQ(receiver.Image().image, gradient(16, 16));
}

TEST(ObjectStream, HeightReadAfterSizeDecides) {
    Bytes stream = sampleFields(0);
    append(stream, hex({0}));
    stream[61] = 0xEC; // height -20 px instead of -16
    // The stored size was 12, but the size read back comes from the later height field.
    EXPECT_EQ(readBack(stream).Font.Size, 15);
    EXPECT_EQ(readBack(stream).Font.Height, -20);
}

TEST(ObjectStream, EveryTruncationIsRejectedAndLeavesTheObjectAlone) {
    auto source = sampleObject(Kind::pkPencil);
    source->SetPoints({QPoint(1, 1), QPoint(5, 9), QPoint(7, 2)});
    source->SetPicture(TPicture{gradient(8, 8), std::nullopt}, kImagePng);
    const Bytes full = source->toStream(true, 2);

    TPaintObject target(nullptr, 1, 2);
    target.SetKind(Kind::pkRectangle);
    target.SetRect(1, 2, 3, 4);
    const Bytes before = target.toStream(true, 2);
    // Every prefix from 1 byte up to one byte short must throw. The comparison after the loop
    // shows a failed ReadFrom leaves the target exactly as it was.
    for (std::size_t n = 1; n < full.size(); ++n) {
        wire::ByteReader r(std::span(full.data(), n));
        EXPECT_THROW(target.ReadFrom(r, false), wire::WireError) << n;
    }
    EXPECT_EQ(target.toStream(true, 2), before);
}

TEST(ObjectStream, MalformedFieldsAreRejected) {
    auto pencil = sampleObject(Kind::pkPencil);
    pencil->SetPoints({QPoint(1, 1)});
    // The fields end where the point count begins, so pointCount + 3 is the count's most
    // significant byte: 0x10 makes the count huge and 0x80 makes it negative.
    const std::size_t pointCount = sampleFields(7).size();
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    const std::vector<Case> cases = {
        {"kind beyond a byte", [](Bytes& b) { b[8] = 0x00, b[9] = 0x01; }},
        {"negative kind", [](Bytes& b) { b[11] = 0xFF; }},
        {"point count beyond the stream", [&](Bytes& b) { b[pointCount + 3] = 0x10; }},
        {"negative point count", [&](Bytes& b) { b[pointCount + 3] = 0x80; }},
        {"text count beyond the stream", [](Bytes& b) { b[35] = 0x7F; }},
        {"picture that does not decode",
         [](Bytes& b) {
             // The last byte is the picture flag. It is turned on, then followed by format 2, size
             // 4 and four bytes that do not decode as a picture.
             b.back() = 1;
             append(b, hex({2, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stream for each case, so the spoilings never add up.
        Bytes stream = pencil->toStream(false, -1);
        c.spoil(stream);
        TPaintObjectData into;
        wire::ByteReader r(stream);
        EXPECT_THROW(ObjectStream::read(r, into), wire::WireError);
    }
}
