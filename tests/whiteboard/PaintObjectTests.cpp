/*
 * Tests TPaintObject on its own, without any widget: hit testing for lines and shapes, resize
 * handles by kind and which handle a point falls in. It also covers normalising dragged
 * rectangles, blank and link text, and loading PNG, BMP, GIF, missing and broken image files. The
 * helpers build an object with a given kind and an unnormalised rectangle, and write raw bytes or
 * a small two-frame GIF to temporary files through giflib.
 */
#include "whiteboard/PaintObject.h"
#include "whiteboard/PngCodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>

using namespace whiteboard;

namespace {

using Kind = TPaintObjectKind;

// Sets the kind before the rectangle. The corners go in exactly as given: the line case in
// Normalise shows SetRect does not reorder them.
std::unique_ptr<TPaintObject> object(Kind kind, int l, int t, int r, int b) {
    auto o = std::make_unique<TPaintObject>(nullptr, 1, 1);
    o->SetKind(kind);
    o->SetRect(l, t, r, b);
    return o;
}

// Succeeds only if the file opens and every byte is written.
bool writeBytes(const QString& path, const wire::Bytes& b) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size())) == qint64(b.size());
}

// Two frames on a 4 x 2 screen; the first makes index 3 transparent.
bool writeGif(const QString& path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        return false;
    // Palette index 1 is red, 2 green and 3 blue; the tests read indexes 1 and 2 back as colours.
    const GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
    // The control block makes palette index 3 transparent for the frame that follows.
    GraphicsControlBlock gcb{0, false, 0, 3};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    // Not interlaced and without a local map, so the frame uses the global palette.
    EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
    // In the first frame, (0,0) is red, (2,1) is green and column 3 is transparent; the second
    // frame is all green.
    GifPixelType row1[4] = {1, 1, 2, 3}, row2[4] = {0, 1, 2, 3}, other[4] = {2, 2, 2, 2};
    EGifPutLine(gif, row1, 4);
    EGifPutLine(gif, row2, 4);
    EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
    EGifPutLine(gif, other, 4);
    EGifPutLine(gif, other, 4);
    // The result reflects whether the whole file was written out on close.
    const bool ok = EGifCloseFile(gif, &error) == GIF_OK;
    GifFreeMapObject(map);
    return ok;
}

} // namespace

TEST(PaintObject, LineHitTestUsesDistancesRoundedToTens) {
    // Line (0,0)-(100,0): A = (-4,-4), B = (104,4), d(A,B) rounds to 110.
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {0, 0, true},    // 10 + 100 = 110
        {55, 0, true},   // 60 + 50
        {104, 4, true},  // B itself
        {50, 0, false},  // 50 + 50: the rounding leaves a gap on the line itself
        {50, 30, false}, // off the line
        {150, 0, false}, // on the extension beyond the end
        {-40, 0, false}, // on the extension before the start
    };
    // The line runs from (0,0) to (100,0); the points are tested against it case by case.
    auto line = object(Kind::pkLine, 0, 0, 100, 0);
    for (const Case& c : cases)
        EXPECT_EQ(line->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // d(A,P) = 25 exactly rounds to 20 (half to even): 40 = 20 + 20 hits; halves up would miss.
    EXPECT_TRUE(object(Kind::pkLine, 4, 4, 31, 16)->HitTest(15, 20));
}

// The hit area runs from 90 to 209 across and 90 to 159 down, so the grown right and bottom edges
// (210, 160) are excluded.
TEST(PaintObject, ShapesHitInsideTheRectangleGrownBy10) {
    auto rect = object(Kind::pkRectangle, 100, 100, 200, 150);
    EXPECT_TRUE(rect->HitTest(90, 90));
    EXPECT_TRUE(rect->HitTest(209, 159));
    EXPECT_FALSE(rect->HitTest(210, 120));
    EXPECT_FALSE(rect->HitTest(150, 160));
    EXPECT_FALSE(rect->HitTest(89, 120));
}

TEST(PaintObject, HandlesByKind) {
    // Width 101 makes the integer halving visible. Corner handles are 6 x 6, one to seven pixels
    // outside: 100-7=93 to 99, and 201+1=202 to 208.
    auto rect = object(Kind::pkRectangle, 100, 100, 201, 150);
    const auto h = rect->Handles();
    // cx = 100 + 101 div 2 - 3 = 147, cy = 100 + 25 - 3 = 122
    const TRect expected[8] = {{93, 93, 99, 99},     {147, 93, 153, 99},   {202, 93, 208, 99}, {202, 122, 208, 128},
                               {202, 151, 208, 157}, {147, 151, 153, 157}, {93, 151, 99, 157}, {93, 122, 99, 128}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(h[i], expected[i]) << i;

    // A line has handles only at its ends: 0 sits up-left of the start (50,60) and 4 down-right of
    // the end (10,20), even though the line runs up-left.
    auto line = object(Kind::pkLine, 50, 60, 10, 20);
    const auto lh = line->Handles();
    EXPECT_EQ(lh[0], (TRect{43, 53, 49, 59}));
    EXPECT_EQ(lh[4], (TRect{11, 21, 17, 27}));
    for (int i : {1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(lh[i].isZero());

    // Text gets handle 2 only when word wrap is on.
    auto text = object(Kind::pkText, 0, 0, 50, 20);
    EXPECT_TRUE(text->Handles()[2].isZero()) << "single-line text has none";
    text->SetWordWrap(true);
    EXPECT_FALSE(text->Handles()[2].isZero());

    // For each of these kind values, all eight handles are zero rectangles.
    for (int kind : {7, 8, 9, 12}) {
        auto none = object(static_cast<Kind>(kind), 0, 0, 50, 50);
        for (const TRect& r : none->Handles())
            EXPECT_TRUE(r.isZero()) << kind;
    }
}

// Handle 0 is {93,93,99,99}; 93 and 98 hit, and 99 does not, because the right and bottom edges
// are excluded.
TEST(PaintObject, HandleAtTakesLeftAndTopEdgesOnly) {
    auto rect = object(Kind::pkRectangle, 100, 100, 200, 150);
    EXPECT_EQ(rect->HandleAt(93, 93), 0);
    EXPECT_EQ(rect->HandleAt(98, 98), 0);
    EXPECT_EQ(rect->HandleAt(99, 98), -1);
    // Handle 4 of this rectangle starts at 201, so (201,151) hits it.
    EXPECT_EQ(rect->HandleAt(201, 151), 4);
    EXPECT_EQ(rect->HandleAt(150, 125), -1);
    // A line's absent handles contain nothing, not even the origin.
    auto line = object(Kind::pkLine, 3, 3, 3, 3);
    EXPECT_EQ(line->HandleAt(0, 0), 0);
    // Far away, the zero-sized absent handles do not catch the origin.
    EXPECT_EQ(object(Kind::pkLine, 200, 200, 300, 300)->HandleAt(0, 0), -1);
}

TEST(PaintObject, Normalise) {
    struct Case {
        Kind kind;
        TRect in, out;
    };
    // Zero-width ellipses and images grow to 20, text with zero height grows 20 downward with its
    // x values sorted, and lines and pencil strokes keep their order.
    const Case cases[] = {
        {Kind::pkRectangle, {200, 150, 100, 100}, {100, 100, 200, 150}},
        {Kind::pkEllipse, {100, 100, 100, 130}, {100, 100, 120, 130}}, // dragged to zero width
        {Kind::pkImage, {100, 100, 100, 100}, {100, 100, 120, 120}},
        {Kind::pkText, {50, 80, 10, 80}, {10, 80, 50, 100}},
        {Kind::pkLine, {200, 150, 100, 100}, {200, 150, 100, 100}}, // lines keep their direction
        {Kind::pkPencil, {9, 9, 1, 1}, {9, 9, 1, 1}},
    };
    for (const Case& c : cases) {
        auto o = object(c.kind, c.in.Left, c.in.Top, c.in.Right, c.in.Bottom);
        o->Normalise();
        EXPECT_EQ((TRect{o->Left(), o->Top(), o->Right(), o->Bottom()}), c.out) << static_cast<int>(c.kind);
    }
    // A zero width at INT_MAX cannot grow by 20 without overflowing; the right edge is expected to
    // stay at INT_MAX.
    auto extreme = object(Kind::pkRectangle, INT_MAX, 0, INT_MAX, 0);
    extreme->Normalise();
    EXPECT_EQ(extreme->Right(), INT_MAX);
}

TEST(PaintObject, BlankTextIsStoredEmptyAndKeepsItsRectangle) {
    auto text = object(Kind::pkText, 10, 10, 80, 30);
    // Text holding only spaces and a tab is stored empty and the rectangle is not re-measured.
    text->SetText(QStringLiteral("  \t "));
    EXPECT_TRUE(text->Text().isEmpty());
    EXPECT_EQ((TRect{text->Left(), text->Top(), text->Right(), text->Bottom()}), (TRect{10, 10, 80, 30}));

    text->SetText(QStringLiteral("Hello"));
    EXPECT_EQ(text->Text(), QStringLiteral("Hello"));
    EXPECT_GT(text->Right() - text->Left(), 20) << "re-measured";
    EXPECT_LT(text->Right() - text->Left(), 80);
}

TEST(PaintObject, LinkDetection) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org", true}, {"  HTTPS://x", true}, {"www.example.org", true}, {"ftp:x", true},
        {"mailto:a@b", true},         {"see www.x", false},  {"httpx", false},
    };
    auto text = object(Kind::pkText, 0, 0, 10, 10);
    for (const auto& [t, link] : cases) {
        text->SetText(QString::fromUtf8(t));
        EXPECT_EQ(text->IsLink(), link) << t;
    }
}

TEST(PaintObject, LoadImageFormatsAndTransparentColours) {
    QTemporaryDir dir;
    const QString plainPng = dir.filePath("plain.png"), keyedPng = dir.filePath("keyed.png"),
                  alphaPng = dir.filePath("alpha.png"), bmp = dir.filePath("pic.BMP"), gif = dir.filePath("anim.gif");
    QImage pic(3, 2, QImage::Format_RGB32);
    pic.fill(qRgb(10, 20, 30));
    // One PNG without a colour key and one keyed to the fill colour.
    ASSERT_TRUE(writeBytes(plainPng, encodePng(pic, 6)));
    ASSERT_TRUE(writeBytes(keyedPng, encodePng(pic, 6, qRgb(10, 20, 30))));
    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
    alpha.setPixel(1, 0, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(alpha.save(alphaPng, "PNG"));
    ASSERT_TRUE(pic.save(bmp, "BMP"));
    ASSERT_TRUE(writeGif(gif));

    // A zero-size rectangle at (5,6); loading with true sets it to the picture's 3 x 2 size,
    // giving {5,6,8,8}.
    auto o = object(Kind::pkImage, 5, 6, 0, 0);
    ASSERT_TRUE(o->LoadImage(plainPng, true));
    EXPECT_EQ(o->ImageFormat(), kImagePng);
    EXPECT_EQ(o->Image().transparent, qRgb(255, 255, 255)) << "white when the PNG has none";
    EXPECT_EQ((TRect{o->Left(), o->Top(), o->Right(), o->Bottom()}), (TRect{5, 6, 8, 8}));

    ASSERT_TRUE(o->LoadImage(keyedPng, false));
    EXPECT_EQ(o->Image().transparent, qRgb(10, 20, 30));
    // A fully transparent pixel becomes white, and an opaque pixel keeps its colour.
    ASSERT_TRUE(o->LoadImage(alphaPng, false));
    EXPECT_EQ(o->Image().image.pixel(0, 0), qRgb(255, 255, 255)) << "fully transparent becomes the key colour";
    EXPECT_EQ(o->Image().image.pixel(1, 0), qRgb(255, 0, 0));

    // A BMP is reported as BMP and has no transparent colour.
    ASSERT_TRUE(o->LoadImage(bmp, false));
    EXPECT_EQ(o->ImageFormat(), kImageBmp);
    EXPECT_FALSE(o->Image().transparent);

    // The GIF is reported as PNG and only its first 4 x 2 frame is checked.
    ASSERT_TRUE(o->LoadImage(gif, false));
    EXPECT_EQ(o->ImageFormat(), kImagePng);
    const QImage& first = o->Image().image;
    ASSERT_EQ(first.size(), QSize(4, 2));
    EXPECT_EQ(first.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(first.pixel(2, 1), qRgb(0, 255, 0));
    EXPECT_EQ(first.pixel(3, 0), qRgb(255, 255, 255)) << "transparent index stays white";

    // A failed load leaves the object with no image, whether the file is missing or truncated.
    EXPECT_FALSE(o->LoadImage(dir.filePath("missing.png"), false));
    EXPECT_TRUE(o->Image().isNull());
    // A truncated file with a .jpg name fails to load.
    ASSERT_TRUE(writeBytes(dir.filePath("broken.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}));
    EXPECT_FALSE(o->LoadImage(dir.filePath("broken.jpg"), false));
    EXPECT_TRUE(o->Image().isNull());
    EXPECT_EQ(TPaintObject::loadImageError("x.png"), QStringLiteral("Error loading the file x.png."));
}
