// Capture over a picture grabber: scaling, the area on its gray, the cursor and the corner marks.

#include "appshare/ScreenCapture.h"
#include "wire/ShareRecords.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace appshare;

namespace {

// Records the marks a capture draws.
class MarkingGrabber : public platform::PictureScreenGrabber {
public:
    using PictureScreenGrabber::PictureScreenGrabber;
    // Logs each call in order: the area when marks are shown, nullopt when they are taken away.
    void showAreaMarks(const std::optional<QRect>& area) override { marks.push_back(area); }
    std::vector<std::optional<QRect>> marks;
};

// Red top left, green top right, blue bottom left, white bottom right, so a pixel's colour tells
// which quarter it came from.
QImage quarters(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(255, 0, 0));
    p.fillRect(w, 0, w, h, QColor(0, 255, 0));
    p.fillRect(0, h, w, h, QColor(0, 0, 255));
    p.fillRect(w, h, w, h, QColor(255, 255, 255));
    return image;
}

// A 4 x 4 opaque black cursor whose hot spot is one pixel in from its top left.
platform::CursorImage squareCursor() {
    platform::CursorImage c;
    c.width = c.height = 4;
    c.hotX = c.hotY = 1;
    c.argb.assign(16, 0xFF000000); // opaque black
    return c;
}

} // namespace

TEST(ScreenCapture, AreaAveragingAndColourOnColour) {
    platform::BgrxImage source;
    source.reset(4, 2);
    // Only byte 0 (blue) of each pixel is set: row 0 holds 0, 100, 200, 40 and row 1 holds 10,
    // 110, 210, 50, so each of the two target pixels averages one 2 x 2 block.
    const std::uint8_t values[8] = {0, 100, 200, 40, 10, 110, 210, 50};
    for (int i = 0; i < 8; ++i)
        source.pixels[std::size_t(i) * 4] = values[i];
    platform::BgrxImage target;
    std::vector<std::uint16_t> scratch;
    scaleBgrx(source, target, 2, 1, scratch);
    EXPECT_EQ(target.pixels[0], 55);  // (0 + 100 + 10 + 110) / 4
    EXPECT_EQ(target.pixels[4], 125); // (200 + 40 + 210 + 50) / 4
    // 5 pixels into 2: the middle pixel shares itself half and half.
    platform::BgrxImage row;
    row.reset(5, 1);
    for (int i = 0; i < 5; ++i)
        row.pixels[std::size_t(i) * 4 + 1] = static_cast<std::uint8_t>(i * 50);
    scaleBgrx(row, target, 2, 1, scratch);
    EXPECT_EQ(target.pixels[1], 40);  // (0 + 50 + 100 / 2) / 2.5
    EXPECT_EQ(target.pixels[5], 160); // (100 / 2 + 150 + 200) / 2.5

    auto grabber = std::make_shared<platform::PictureScreenGrabber>(quarters(QSize(200, 100)));
    TScreenCapture capture(grabber);
    TFrameBitmap b;
    // A frame of the capture's own size keeps pixels one to one; pixel() reads them as 0xRRGGBB.
    capture.captureDesktop(b, QRect(0, 0, 200, 100), QSize(200, 100), wire::kPixels24, false, false);
    EXPECT_EQ(b.pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(b.pixel(199, 99), 0xFFFFFFu);
    // At 80 x 40 the quarter border moves to (40, 20), so (5, 5) stays red and (60, 30) falls in
    // the white quarter.
    capture.captureDesktop(b, QRect(0, 0, 200, 100), QSize(80, 40), wire::kPixels24, false, false);
    EXPECT_EQ(b.width(), 80);
    EXPECT_EQ(b.pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(b.pixel(60, 30), 0xFFFFFFu);
}

TEST(ScreenCapture, AnAreaSitsAtItsPlaceOnGrayWithTheCursor) {
    auto grabber = std::make_shared<MarkingGrabber>(quarters(QSize(200, 100)));
    grabber->setCursor([] {
        auto c = squareCursor();
        c.x = 60;
        c.y = 30;
        return c;
    }());
    TScreenCapture capture(grabber);
    TFrameBitmap b;
    const QRect area(50, 20, 100, 60);
    capture.captureArea(b, area, QSize(200, 100), wire::kPixels24, false, true, true);
    EXPECT_EQ(b.pixel(10, 10), kAreaBackground);
    // Unscaled, the area covers x 50..149 and y 20..79; its last pixel lies in the white quarter
    // and the column after it is background.
    EXPECT_EQ(b.pixel(149, 79), 0xFFFFFFu);
    EXPECT_EQ(b.pixel(150, 79), kAreaBackground);
    EXPECT_EQ(b.pixel(59, 29), 0x000000u); // the cursor's top left: its hot spot (1, 1) is at (60, 30)
    EXPECT_EQ(b.pixel(63, 33), 0xFF0000u);

    // A half-size frame shows the area scaled at its scaled place, the cursor with it.
    capture.captureArea(b, area, QSize(100, 50), wire::kPixels24, false, true, true);
    // Halved, the area sits at (25, 10) with size 50 x 30, so its last pixel is (74, 39). The hot
    // spot halves to (30, 15), which puts the cursor's corner at (29, 14).
    EXPECT_EQ(b.pixel(24, 9), kAreaBackground);
    EXPECT_EQ(b.pixel(26, 12), 0xFF0000u);
    EXPECT_EQ(b.pixel(74, 39), 0xFFFFFFu);
    EXPECT_EQ(b.pixel(75, 40), kAreaBackground);
    EXPECT_EQ(b.pixel(29, 14), 0x000000u);

    // The marks appear on one capture and go on the next; removing them takes them away once.
    ASSERT_EQ(grabber->marks.size(), 2u);
    EXPECT_EQ(grabber->marks[0], area);
    EXPECT_EQ(grabber->marks[1], std::nullopt);
    capture.captureArea(b, area, QSize(200, 100), wire::kPixels24, false, false, true);
    capture.removeAreaMarks();
    capture.removeAreaMarks();
    EXPECT_EQ(grabber->marks.size(), 4u);
    EXPECT_EQ(grabber->marks.back(), std::nullopt);
}

TEST(ScreenCapture, TheDesktopCursorIsPlacedByTheScale) {
    auto grabber = std::make_shared<platform::PictureScreenGrabber>(quarters(QSize(200, 100)));
    auto c = squareCursor();
    c.x = 101; // hot spot at (101, 51): round(101 / 2) = 50 (halves to even), round(51 / 2) = 26
    c.y = 51;
    grabber->setCursor(c);
    TScreenCapture capture(grabber);
    TFrameBitmap b;
    capture.captureDesktop(b, QRect(0, 0, 200, 100), QSize(100, 50), wire::kPixels16, false, true);
    // Hot spot (50, 26) minus (1, 1) puts the corner at (49, 25). (52, 28) lies in the white
    // quarter yet is black, so the cursor keeps its 4 x 4 size in the halved frame, and (53, 29)
    // is just past it.
    EXPECT_EQ(b.pixel(49, 25), 0x000000u);
    EXPECT_EQ(b.pixel(52, 28), 0x000000u);
    EXPECT_NE(b.pixel(53, 29), 0x000000u);
}
