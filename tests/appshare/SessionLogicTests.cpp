// The arithmetic of the dialog, the viewer and remote control, and the viewer's frame order, without a network.

#include "appshare/RemoteControl.h"
#include "appshare/ShareSettings.h"
#include "appshare/ShareViewer.h"
#include "platform/screen/InputInjector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace appshare;

TEST(ShareSettings, FrameSizesAndCaptureRectangles) {
    const QRect screen(0, 0, 1280, 1024), workArea(0, 0, 1280, 984);
    auto build = [&](TShareChoice c) {
        return std::get<wire::ShareInfo>(buildShareInfo(c, screen, workArea, 7, "Mo"));
    };

    TShareChoice low;
    low.quality = 0; // 1280 / 2.5 = 512, 1024 / 2.5 = 409.6 -> 410
    const auto lowInfo = build(low);
    EXPECT_EQ(lowInfo.frameWidth(), 512);
    EXPECT_EQ(lowInfo.frameHeight(), 410);
    EXPECT_EQ(lowInfo.pixelFormat(), wire::kPixels24);
    EXPECT_EQ(lowInfo.title(), "Desktop");
    EXPECT_EQ(lowInfo.sharerId(), 7);

    TShareChoice noTaskbar;
    noTaskbar.showTaskbar = false;
    noTaskbar.quality = 2;
    const auto work = build(noTaskbar);
    EXPECT_EQ(work.captureHeight(), 984);
    EXPECT_EQ(work.frameHeight(), 984);
    EXPECT_EQ(work.pixelFormat(), wire::kPixels16);

    // An area is dragged on the 320 x 240 preview, either way round, and keeps the full screen's frame size.
    TShareChoice area;
    area.area = true;
    area.areaRect = areaFromPreview(QPoint(200, 150), QPoint(40, 30), screen.size());
    const auto a = build(area);
    EXPECT_EQ(QRect(a.captureLeft(), a.captureTop(), a.captureWidth(), a.captureHeight()), QRect(160, 128, 640, 512));
    EXPECT_EQ(a.frameWidth(), 1280);
    EXPECT_EQ(a.title(), "Part of Desktop");
    EXPECT_EQ(a.shareType(), wire::ShareInfo::Area);

    area.areaRect = areaFromPreview(QPoint(200, 150), QPoint(203, 40), screen.size()); // 12 screen pixels wide
    const auto small = buildShareInfo(area, screen, workArea, 7, "Mo");
    ASSERT_TRUE(std::holds_alternative<QString>(small));
    EXPECT_TRUE(std::get<QString>(small).startsWith(QStringLiteral("Area too small!")));
    EXPECT_EQ(roundEven(2.5), 2);
    EXPECT_EQ(roundEven(3.5), 4);
}

TEST(RemoteControl, FitArithmeticAndMouseRecords) {
    // A 4:3 frame in a wide window: full height at the left, gray to the right; in a tall window, full width.
    EXPECT_EQ(fittedSize(QSize(1024, 768), QSize(1600, 600)), QSize(800, 600));
    EXPECT_EQ(fittedSize(QSize(1024, 768), QSize(400, 900)), QSize(400, 300));
    EXPECT_EQ(fittedSize(QSize(1280, 1024), QSize(1280, 1024)), QSize(1280, 1024));

    const QSize shown(800, 600);
    // A move over the gray margin sends nothing; a release there still travels, beyond the range.
    EXPECT_FALSE(mouseRecord(QPoint(800, 10), shown, wire::InputRecord::kAbsolute | wire::InputRecord::kMouseMove));
    const auto move =
        mouseRecord(QPoint(400, 300), shown, wire::InputRecord::kAbsolute | wire::InputRecord::kMouseMove);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->x(), 32768); // 65535 / 800 * 400 = 32767.5, to the even neighbour
    EXPECT_EQ(move->y(), 32768);
    EXPECT_EQ(move->flags(), 0x8001);
    const auto release = mouseRecord(QPoint(900, 10), shown, buttonFlags(Qt::LeftButton, false));
    ASSERT_TRUE(release);
    EXPECT_GT(release->x(), 65535);
    EXPECT_EQ(release->flags(), 0x8004);
    EXPECT_EQ(buttonFlags(Qt::RightButton, true), 0x8008);
    EXPECT_EQ(buttonFlags(Qt::MiddleButton, false), 0x8040);
}

TEST(RemoteControl, FramePointsLandOnTheSharedPixelOfTheScreen) {
    const QRect screen(0, 0, 1280, 1024);
    struct Case {
        QRect capture;
        QPoint framePixel; // in the captured rectangle
        QPoint screenPixel;
    };
    const Case cases[] = {{screen, {640, 512}, {640, 512}},                    // a full-screen share maps onto itself
                          {QRect(100, 100, 640, 480), {320, 240}, {420, 340}}, // an area share: the area's own pixel
                          {QRect(100, 100, 640, 480), {0, 0}, {100, 100}},     // its top left corner
                          {QRect(0, 0, 1280, 984), {1279, 983}, {1279, 983}},  // the work area, taskbar left out
                          {QRect(1000, 900, 280, 124), {279, 123}, {1279, 1023}}}; // an area at the screen's far corner
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::pair(c.capture.x(), c.framePixel.x())));
        const auto record = mouseRecord(c.framePixel, c.capture.size(), 0x8001);
        ASSERT_TRUE(record);
        const QPoint at = frameToScreenAbsolute({record->x(), record->y()}, c.capture, screen);
        EXPECT_EQ(QPoint(platform::absoluteToPixel(at.x(), screen.width()),
                         platform::absoluteToPixel(at.y(), screen.height())),
                  c.screenPixel);
    }
    // A release far beyond the frame stays a bounded number.
    EXPECT_EQ(frameToScreenAbsolute({INT32_MAX, 0}, QRect(0, 0, 10, 10), screen).x(), 2 * 65535);
}

TEST(RemoteControl, KeysBecomeWindowsVirtualKeysAndScanCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint8_t vk, scan;
    };
    for (const Case& c : std::initializer_list<Case>{{Qt::Key_A, {}, 0x41, 0x1E},
                                                     {Qt::Key_Exclam, Qt::ShiftModifier, 0x31, 0x02},
                                                     {Qt::Key_Return, {}, 0x0D, 0x1C},
                                                     {Qt::Key_Shift, Qt::ShiftModifier, 0x10, 0x2A},
                                                     {Qt::Key_7, Qt::KeypadModifier, 0x67, 0x47},
                                                     {Qt::Key_F12, {}, 0x7B, 0x58},
                                                     {Qt::Key_Question, Qt::ShiftModifier, 0xBF, 0x35},
                                                     {Qt::Key_Left, {}, 0x25, 0x4B}}) {
        EXPECT_EQ(virtualKeyFor(c.key, c.modifiers), c.vk) << c.key;
        EXPECT_EQ(scanCodeFor(c.vk), c.scan) << c.key;
    }
    EXPECT_EQ(virtualKeyFor(Qt::Key_unknown, {}), 0);
}

namespace {

wire::ShareInfo smallShare() {
    wire::ShareInfo info = wire::ShareInfo::withDefaults();
    info.setPixelFormat(wire::kPixels8);
    info.setFrameSize(40, 10);
    return info;
}

struct Frame {
    wire::FrameHeader header;
    wire::Bytes body;
};

// Frames of a sharer whose picture gets one more changed row each frame.
std::vector<Frame> frames(int count) {
    TFrameEncoder enc;
    TFrameBitmap previous, current, diff;
    current.reset(wire::kPixels8, 40, 10);
    std::vector<Frame> out;
    for (int i = 0; i < count; ++i) {
        current.row(i % 10)[i % 40] = static_cast<std::uint8_t>(i + 1);
        diff.copyFrom(current);
        if (i > 0)
            diff.xorWith(previous);
        previous.copyFrom(current);
        Frame f;
        enc.encode(wire::kPixels8, diff, i > 0, 5, f.body);
        f.header.setFrameNumber(i);
        f.header.setKeyFrame(i == 0);
        f.header.setDifferenceFrame(i > 0);
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace

TEST(ShareViewer, DifferenceFramesOnlyInSequenceAfterAKeyFrame) {
    const auto f = frames(6);
    using R = TShareViewer::TResult;
    TShareViewer late(smallShare());
    // Joined after frame 0: nothing applies until a key frame, not even frame 1.
    EXPECT_EQ(late.apply(f[1].header, f[1].body), R::OutOfOrder);
    EXPECT_EQ(late.lastApplied(), -1);

    TShareViewer v(smallShare());
    for (int i : {0, 1, 2, 3})
        EXPECT_EQ(v.apply(f[i].header, f[i].body), R::Applied) << i;
    EXPECT_EQ(v.apply(f[5].header, f[5].body), R::OutOfOrder); // frame 4 went missing
    EXPECT_EQ(v.apply(f[4].header, f[4].body), R::Applied);
    EXPECT_EQ(v.lastApplied(), 4);
    EXPECT_EQ(v.lastKeyFrame(), 0);

    // A frame that cannot be decoded leaves the picture unfit for the next difference frame.
    wire::Bytes broken = f[5].body;
    broken.resize(broken.size() - 6);
    EXPECT_EQ(v.apply(f[5].header, broken), R::Failed);
    EXPECT_EQ(v.apply(f[5].header, f[5].body), R::OutOfOrder);
    EXPECT_EQ(v.apply(f[0].header, f[0].body), R::Applied);

    // The largest frame number: the next one (wrapped by the sender) does not follow it, a key frame starts again.
    TShareViewer top(smallShare());
    Frame key = f[0], next = f[1];
    key.header.setFrameNumber(std::numeric_limits<std::int32_t>::max());
    next.header.setFrameNumber(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(top.apply(key.header, key.body), R::Applied);
    EXPECT_EQ(top.apply(next.header, next.body), R::OutOfOrder);
}
