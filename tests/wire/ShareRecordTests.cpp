// The records of screen sharing, byte for byte.

#include "wire/ShareRecords.h"

#include <gtest/gtest.h>

using namespace wire;

namespace {

// Works for any record with write(ByteWriter&) and returns the bytes written.
template <class R>
Bytes bytesOf(const R& r) {
    ByteWriter w;
    r.write(w);
    return w.take();
}

std::int32_t i32at(const Bytes& b, std::size_t off) {
    // Unlike the other files, this helper reads through the ByteReader under test, starting at
    // off.
    ByteReader r(b, off);
    return r.i32();
}

} // namespace

TEST(ShareRecords, ShareInfoFieldsAtTheirOffsets) {
    // Checked at compile time, so a size change breaks the build before any test runs.
    static_assert(ShareInfo::kSize == 519 && FrameHeader::kSize == 14 && InputRecord::kSize == 23 &&
                  ControlGrantRecord::kSize == 8);
    // withDefaults supplies the fields the test leaves unset, including those read from offset 33
    // on.
    ShareInfo info = ShareInfo::withDefaults();
    info.setShareType(ShareInfo::Area);
    info.setSharerId(42);
    info.setPixelFormat(kPixels16);
    info.setCapture(10, 20, 300, 400);
    info.setFrameSize(1280, 1024);
    info.setShowCursor(true);
    info.setSharerName("Zoë");
    info.setTitle("Part of Desktop");
    const Bytes b = bytesOf(info);
    ASSERT_EQ(b.size(), 519u);
    // Area is written as 1 and kPixels16 as 5 at byte 8. The capture rectangle fills 9..24, so its
    // fourth value, 400, sits at 21.
    EXPECT_EQ(i32at(b, 0), 1);
    EXPECT_EQ(i32at(b, 4), 42);
    EXPECT_EQ(b[8], 5);
    EXPECT_EQ(i32at(b, 9), 10);
    EXPECT_EQ(i32at(b, 21), 400);
    EXPECT_EQ(i32at(b, 25), 1280);
    EXPECT_EQ(i32at(b, 29), 1024);
    // From 33: two doubles, two int32, one byte and one int32, ending at 62, where the sharer-name
    // slot begins.
    ByteReader r(b, 33);
    EXPECT_EQ(r.f64(), 1.0);
    EXPECT_EQ(r.f64(), 1.0);
    EXPECT_EQ(r.i32(), 9);
    EXPECT_EQ(r.i32(), 5);
    EXPECT_EQ(r.u8(), 1);
    EXPECT_EQ(r.i32(), 250);
    EXPECT_EQ(b[62], 4); // "Zoë" is four UTF-8 bytes
    // The title slot starts at 263, so the name slot holds a length byte plus 200.
    EXPECT_EQ(b[263], 15);
    EXPECT_EQ(std::string(b.begin() + 264, b.begin() + 279), "Part of Desktop");

    ShareInfo back;
    ByteReader rb(b);
    back.read(rb);
    EXPECT_EQ(back.sharerName(), "Zoë");
    EXPECT_EQ(back.title(), "Part of Desktop");
    EXPECT_TRUE(back.usable());
}

TEST(ShareRecords, UsableRefusesWhatNoPeerShouldAllocate) {
    struct Case {
        std::uint8_t format;
        std::int32_t w, h, segments, interval;
        bool usable;
    };
    // Unknown format 4, widths over 8192, 8192 x 8192, tiny or zero frames, and zero segments or
    // interval are all refused. A 5120 x 3200 frame at kPixels8 is accepted.
    for (const Case& c : std::initializer_list<Case>{{kPixels24, 1920, 1080, 5, 250, true},
                                                     {kPixels8, 5120, 3200, 5, 250, true},
                                                     {4, 1920, 1080, 5, 250, false},
                                                     {kPixels24, 8193, 10, 5, 250, false},
                                                     {kPixels24, 8192, 8192, 5, 250, false},
                                                     {kPixels24, 0, 1080, 5, 250, false},
                                                     {kPixels24, 4, 4, 5, 250, false},
                                                     {kPixels24, 1920, 1080, 0, 250, false},
                                                     {kPixels24, 1920, 1080, 5, 0, false}}) {
        ShareInfo info = ShareInfo::withDefaults();
        info.setPixelFormat(c.format);
        info.setFrameSize(c.w, c.h);
        info.setSegmentsPerRow(c.segments);
        info.setFrameIntervalMs(c.interval);
        EXPECT_EQ(info.usable(), c.usable) << int(c.format) << " " << c.w << "x" << c.h;
    }
}

TEST(ShareRecords, FrameHeaderAndInputRecordGoldenBytes) {
    FrameHeader h;
    h.setFrameNumber(3);
    h.setKeyFrame(false);
    h.setDifferenceFrame(true);
    h.setBodyBytes(0x0102);
    h.setTimingMs(7);
    // Frame number as int32, then one byte each for the key and difference flags, then the body
    // size and timing as int32.
    EXPECT_EQ(bytesOf(h), (Bytes{3, 0, 0, 0, 0, 1, 0x02, 0x01, 0, 0, 7, 0, 0, 0}));

    const InputRecord click = InputRecord::mouse(InputRecord::kAbsolute | InputRecord::kLeftDown, 32768, 65535);
    EXPECT_EQ(bytesOf(click),
              (Bytes{1, 0x02, 0x80, 0, 0, 0x00, 0x80, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const InputRecord keyUp = InputRecord::key(InputRecord::kKeyUp, 0x41, 0x1E);
    // Kind 0, flags kKeyUp as 2 at 1..4, the virtual key at 21 and the scan code at 22; the mouse
    // fields stay zero.
    EXPECT_EQ(bytesOf(keyUp), (Bytes{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x1E}));
    EXPECT_EQ(keyUp.virtualKey(), 0x41);
    EXPECT_EQ(click.kind(), InputRecord::Mouse);

    ControlGrantRecord g;
    g.setUserId(9);
    g.setState(ControlGrantRecord::Give);
    // The user id as int32, then Give as 1.
    EXPECT_EQ(bytesOf(g), (Bytes{9, 0, 0, 0, 1, 0, 0, 0}));
}
