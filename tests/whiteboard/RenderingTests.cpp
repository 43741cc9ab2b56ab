/*
 * Checks how the whiteboard paints its objects into an image at integer and fractional scales.
 * Most tests build objects with make, wrap one in a list with listOf, paint them through
 * TBoardScene::paintBoard via render, then probe single pixels for exact colours. The scene tests
 * instead drive a TBoardScene incrementally. Their objects are created with a SceneOwner, so the
 * objects' invalidation notices reach the scene, and removals are reported to the scene by hand
 * before the list entry is erased. Each result is compared with a fresh full paint using
 * maxChannelDifference, allowing at most kClipRounding.
 */
#include "whiteboard/BoardScene.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>

using namespace whiteboard;

namespace {

using Kind = TPaintObjectKind;

// Routes the objects' change notices to a scene, as the paint box does.
class SceneOwner : public TPaintObjectOwner {
public:
    // Holds the scene by reference only, so the scene must outlive the owner; the tests declare
    // the scene first so it is destroyed last.
    explicit SceneOwner(TBoardScene& scene) : m_scene(scene) {}
    int ownerIndex() const override { return 1; }
    TMode ownerMode() const override { return TMode::tmPaint; }
    TMouseMode ownerDragState() const override { return TMouseMode::mmNone; }
    bool ownerUseSmoothing() const override { return true; }
    bool ownerEnablePencilWidth() const override { return true; }
    double ownerScaleX() const override { return 1.0; }
    double ownerScaleY() const override { return 1.0; }
    TObjectFont ownerCanvasFont() const override { return {}; }
    // Only invalidation is forwarded; edit notices and requests to draw at once are ignored.
    void objectInvalidated(TPaintObject& o) override { m_scene.objectInvalidated(o); }
    void objectEdited(TPaintObject&, bool) override {}
    void drawObjectNow(TPaintObject&) override {}

private:
    TBoardScene& m_scene;
};

// Pass an owner only when a scene must hear about the object's changes; plain renders use none.
// The fill colour is always 0x00FF00. The tests show TColor keeps red in its low byte, so a pen of
// 0xFF0000 paints kBlue and 0x00FFFF paints yellow.
std::unique_ptr<TPaintObject> make(Kind kind, TRect r, int penWidth, TColor pen, TPaintObjectOwner* owner = nullptr) {
    auto o = std::make_unique<TPaintObject>(owner, 1, 1);
    o->SetKind(kind);
    o->SetRect(r.Left, r.Top, r.Right, r.Bottom);
    o->InitStyle(penWidth, pen, 0x00FF00);
    return o;
}

// The image is not cleared here, so the kWhite checks in empty areas rely on paintBoard covering
// the whole image with back. No background picture is passed, and both axes use the same scale.
QImage render(const TPaintObjectList& objects, QSize size, double s, TColor back = kColorWhite) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    TBoardScene::paintBoard(p, size, QImage(), back, &objects, s, s);
    return image;
}

TPaintObjectList listOf(std::unique_ptr<TPaintObject> o) {
    TPaintObjectList list;
    list.push_back(std::move(o));
    return list;
}

// Opaque ARGB values, as QImage::pixel returns them for Format_RGB32.
constexpr QRgb kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// The largest difference of any colour channel between two images of the same size.
int maxChannelDifference(const QImage& a, const QImage& b) {
    // The size check is non-fatal and the loops stay within the common area, so a size mismatch
    // still yields a number.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha is ignored. For example, (255, 0, 0) against (250, 3, 0) gives 5.
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Thin strokes take a rasteriser path whose antialiasing moves by a few levels with the clip; a missing, stale
// or misordered object differs by far more.
constexpr int kClipRounding = 8;

} // namespace

// A 3-unit pen must lie wholly inside the 10..30 frame, scaled. At s = 2 the frame runs from x =
// 20 to 60 with w = 6: red at 20..25 and 54..59, white at 19, 26..53 and 60.
TEST(Rendering, RectangleOutlineLiesInsideItsFrameAtEveryScale) {
    for (int s : {1, 2}) {
        const QImage image = render(listOf(make(Kind::pkRectangle, {10, 10, 30, 20}, 3, kColorRed)), {80, 60}, s);
        const int x1 = 10 * s, x2 = 30 * s, w = 3 * s, y = 15 * s;
        // The scan starts one pixel left of the frame and ends on x2 itself, so both must come out
        // white.
        for (int x = x1 - 1; x <= x2; ++x) {
            const bool band = (x >= x1 && x < x1 + w) || (x >= x2 - w && x < x2);
            EXPECT_EQ(image.pixel(x, y), band ? kRed : kWhite) << "scale " << s << " x " << x;
        }
        // The top band covers rows 10s to 10s + w - 1. The bottom band ends on row 20s - 1,
        // because the frame's bottom edge is exclusive.
        EXPECT_EQ(image.pixel(20 * s, 10 * s + w - 1), kRed);
        EXPECT_EQ(image.pixel(20 * s, 10 * s + w), kWhite);
        EXPECT_EQ(image.pixel(20 * s, 20 * s - 1), kRed);
        EXPECT_EQ(image.pixel(20 * s, 20 * s), kWhite);
    }
}

TEST(Rendering, FilledShapesAndLines) {
    TPaintObjectList list;
    list.push_back(make(Kind::pkFilledEllipse, {0, 0, 40, 40}, 1, kColorBlack));
    list.push_back(make(Kind::pkLine, {50, 10, 60, 10}, 1, 0xFF0000));
    const QImage image = render(list, {80, 60}, 1);
    EXPECT_EQ(image.pixel(20, 20), 0xFF00FF00) << "fill colour";
    EXPECT_EQ(image.pixel(1, 1), kWhite) << "outside the ellipse";
    EXPECT_EQ(image.pixel(50, 10), kBlue);
    EXPECT_EQ(image.pixel(59, 10), kBlue);
    EXPECT_EQ(image.pixel(60, 10), kWhite) << "a line leaves out its end pixel";
}

TEST(Rendering, CoordinateSystemDrawsWholeCellsOnly) {
    // 60 x 40 units: 2 x 1 cells of 25 at scale 1, of 50 at scale 2; the rest stays empty.
    const QRgb maroon = 0xFF800000, grey = 0xFFE8E8E8;
    for (int s : {1, 2}) {
        // The frame is 60 x 40 units. At c = 25s it holds two cells across, spanning 50 units and
        // leaving 10, and one cell down, leaving 15. That remainder is why (2c + 1, c/2), (c/2, c
        // + 1) and (55s, 35s) stay white.
        const QImage image = render(listOf(make(Kind::pkCoordSystem, {0, 0, 60, 40}, 1, kColorBlack)), {130, 90}, s);
        const int c = 25 * s;
        EXPECT_EQ(image.pixel(0, 0), maroon);
        EXPECT_EQ(image.pixel(c, 0), maroon) << "top edge";
        // The corner pixel (2c, 0) belongs to the blue right edge, not to the maroon top edge.
        EXPECT_EQ(image.pixel(2 * c, 0), kBlue) << "right edge starts at the corner";
        EXPECT_EQ(image.pixel(2 * c, c / 2), kBlue);
        EXPECT_EQ(image.pixel(c / 2, c), maroon) << "bottom edge";
        EXPECT_EQ(image.pixel(0, c / 2), kBlue) << "left edge";
        EXPECT_EQ(image.pixel(c, c / 2), grey) << "inner line";
        EXPECT_EQ(image.pixel(2 * c + 1, c / 2), kWhite);
        EXPECT_EQ(image.pixel(c / 2, c + 1), kWhite) << "remainder left empty";
        EXPECT_EQ(image.pixel(55 * s, 35 * s), kWhite);
    }
}

TEST(Rendering, HighlighterIsTranslucentAndPencilOpaque) {
    // 0x00FFFF sets red and green, so the highlighter appears yellow.
    auto highlighter = make(Kind::pkHighlighter, {}, 10, 0x00FFFF);
    highlighter->SetPoints({QPoint(10, 20), QPoint(90, 20)});
    auto pencil = make(Kind::pkPencil, {}, 4, 0xFF0000);
    pencil->SetPoints({QPoint(10, 40), QPoint(50, 40), QPoint(90, 41)});
    TPaintObjectList list;
    list.push_back(std::move(highlighter));
    list.push_back(std::move(pencil));
    for (TColor back : {kColorWhite, kColorBlack}) {
        const QImage image = render(list, {100, 60}, 1, back);
        const QRgb hl = image.pixel(50, 20);
        const int base = back == kColorWhite ? 255 : 0;
        // yellow at alpha 100 of 255 over the board
        EXPECT_NEAR(qRed(hl), (255 * 100 + base * 155) / 255, 1);
        EXPECT_NEAR(qBlue(hl), base * 155 / 255, 1);
        // The pencil stays pure kBlue on both boards, so it is drawn without translucency.
        EXPECT_EQ(image.pixel(30, 40), kBlue);
    }
}

// A stroke is one shape: where it crosses itself a translucent stroke is no darker than elsewhere, at any scale.
TEST(Rendering, StrokeCrossingItselfIsNotDarker) {
    // 0.66 checks a scale at which coordinates do not map to whole pixels.
    for (double s : {1.0, 0.66, 2.0}) {
        auto hl = make(Kind::pkHighlighter, {}, 12, 0xFF0000);
        // The path runs right, up, left, then down through (50, 50), crossing its first segment
        // there. The crossing is compared with (70, 50), which the stroke covers only once.
        hl->SetPoints({QPoint(10, 50), QPoint(90, 50), QPoint(90, 10), QPoint(50, 10), QPoint(50, 90)});
        const QImage image = render(listOf(std::move(hl)), {roundEven(100 * s), roundEven(100 * s)}, s);
        EXPECT_EQ(image.pixel(roundEven(50 * s), roundEven(50 * s)), image.pixel(roundEven(70 * s), roundEven(50 * s)))
            << s;
        // Without this check, two white pixels would also pass the equality above.
        EXPECT_NE(image.pixel(roundEven(70 * s), roundEven(50 * s)), kWhite);
    }
}

TEST(Rendering, TransparentColourOfAPictureShowsTheBoard) {
    // A white 4 x 4 picture with a red 2 x 2 centre. Drawn into an 8 x 8 frame it doubles, so red
    // covers x and y from 2 to 5.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    for (bool keyed : {true, false}) {
        auto image = make(Kind::pkImage, {0, 0, 8, 8}, 0, kColorBlack);
        // When keyed, white is the picture's transparent colour; otherwise the picture has none.
        image->SetPicture(TPicture{picture, keyed ? std::optional(qRgb(255, 255, 255)) : std::nullopt}, kImagePng);
        const QImage out = render(listOf(std::move(image)), {10, 10}, 1, 0x00FF00);
        // Keyed, the green board shows through at the corner; unkeyed, the picture's own white
        // covers it. Pixel (3, 4) is red either way.
        EXPECT_EQ(out.pixel(0, 0), keyed ? 0xFF00FF00 : kWhite);
        EXPECT_EQ(out.pixel(3, 4), kRed);
    }
}

TEST(Rendering, SingleLineLinkIsBlue) {
    auto text = make(Kind::pkText, {5, 5, 200, 30}, 1, kColorBlack);
    text->SetText(QStringLiteral("www.example.org"));
    const QImage image = render(listOf(std::move(text)), {220, 40}, 1);
    // Every non-white pixel is counted as either strong blue or other. Antialiased glyph edges
    // land in other, so the test asks only for a blue majority.
    int blue = 0, other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == kWhite)
                continue;
            (qBlue(p) > 200 && qRed(p) < 100 ? blue : other)++;
        }
    EXPECT_GT(blue, 50);
    EXPECT_LT(other, blue);
}

TEST(Rendering, SelectionHandlesAreDrawnOnlyRightOfTheLeftEdge) {
    // The image is pre-filled white because DrawWithSelection paints only the object and its
    // handles.
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    auto rect = make(Kind::pkRectangle, {5, 20, 60, 50}, 1, kColorBlack);
    rect->DrawWithSelection(p, rect.get(), 1, 1);
    // Painting is ended before the pixels are read.
    p.end();
    EXPECT_EQ(image.pixel(0, 14), kWhite) << "handle 0 starts at x = -2 and is left out";
    // The handle at the right end of the top edge has a red frame from x = 61 to x = 66 and a
    // white inside, so x = 67 lies outside it.
    EXPECT_EQ(image.pixel(61, 13), kRed) << "handle 2 frame";
    EXPECT_EQ(image.pixel(63, 15), kWhite) << "handle 2 inside";
    EXPECT_EQ(image.pixel(66, 15), kRed);
    EXPECT_EQ(image.pixel(67, 15), kWhite);
}

// The scene repaints only what changed; after any mix of changes it must equal a board painted from scratch.
TEST(Rendering, IncrementalSceneMatchesAFreshPaintAtTwoScales) {
    for (double s : {1.0, 0.66}) {
        SCOPED_TRACE(s);
        TBoardScene scene;
        SceneOwner owner(scene);
        // A background picture smaller than the board, painted by both the scene and freshPaint,
        // so the two must agree on it too.
        QImage background(64, 48, QImage::Format_RGB32);
        background.fill(qRgb(200, 220, 240));
        const QSize size(roundEven(400 * s), roundEven(300 * s));
        // The size, scale and background are set before the first updateAll.
        scene.setSize(size);
        scene.setScale(s, s);
        scene.setBackground(background);

        // A fixed seed keeps the 120 objects, and any failure, the same on every run.
        std::mt19937 rng(7);
        // rnd(n) yields 0..n-1 by taking the remainder.
        auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const Kind kinds[] = {Kind::pkLine,      Kind::pkRectangle,      Kind::pkEllipse,       Kind::pkText,
                              Kind::pkPencil,    Kind::pkHighlighter,    Kind::pkFilledEllipse, Kind::pkCoordSystem,
                              Kind::pkRoundRect, Kind::pkFilledRectangle};
        auto randomObject = [&] {
            // 10 matches the number of entries in kinds.
            const Kind kind = kinds[rnd(10)];
            const int x = rnd(360), y = rnd(260);
            // Width and height lie in 10..69, the pen width in 1..8, and the corner stays inside
            // 360 x 260 so most objects land on the 400 x 300 board at scale 1.
            auto o = make(kind, {x, y, x + 10 + rnd(60), y + 10 + rnd(60)}, 1 + rnd(8),
                          fromRgb(rnd(256), rnd(256), rnd(256)), &owner);
            // Freehand kinds draw from their points, so each one gets 12 points within 80 units of
            // the corner.
            if (isFreehand(kind)) {
                std::vector<QPoint> points;
                for (int i = 0; i < 12; ++i)
                    points.emplace_back(x + rnd(80), y + rnd(80));
                o->SetPoints(points);
            }
            if (kind == Kind::pkText)
                o->SetText(QStringLiteral("Text %1").arg(rnd(1000)));
            return o;
        };
        auto freshPaint = [&](const TPaintObjectList& objects) {
            QImage fresh(size, QImage::Format_RGB32);
            QPainter p(&fresh);
            TBoardScene::paintBoard(p, size, background, kColorWhite, &objects, s, s);
            return fresh;
        };
        TPaintObjectList objects;
        for (int i = 0; i < 120; ++i)
            objects.push_back(randomObject());
        scene.updateAll(objects);
        // The first full paint is compared too, since the scene draws it in tiles.
        EXPECT_LE(maxChannelDifference(scene.image(), freshPaint(objects)), kClipRounding) << "first paint, in tiles";

        // A move and a restyle change the objects in place.
        objects[40]->MoveBy(30, -20);
        objects[70]->InitStyle(6, 0xFF00FF, 0x0000FF);
        // The scene is told before erase, while the object still exists; erase then destroys it.
        scene.objectRemoved(*objects[10]);
        objects.erase(objects.begin() + 10);
        // rotate moves the former objects[20] to the end, raising it to the top of the stacking
        // order. That entry is then invalidated so its new place is repainted.
        std::rotate(objects.begin() + 20, objects.begin() + 21, objects.end());
        scene.objectInvalidated(*objects.back());
        for (int i = 0; i < 3; ++i)
            objects.push_back(randomObject());
        scene.update(objects);
        QImage fresh = freshPaint(objects);
        EXPECT_LE(maxChannelDifference(scene.image(), fresh), kClipRounding) << "after changes";

        // Appending alone draws on top without repainting anything else.
        objects.push_back(randomObject());
        scene.update(objects);
        QPainter again(&fresh);
        objects.back()->Draw(again, QPoint(), s, s);
        again.end();
        EXPECT_LE(maxChannelDifference(scene.image(), fresh), kClipRounding);
    }
}

// A full redraw larger than one portion draws the tiles on screen first and shows the old pixels, scaled, in the
// others; changes made between portions are not lost.
TEST(Rendering, FullRedrawGoesOnScreenFirstInPortions) {
    TBoardScene scene;
    SceneOwner owner(scene);
    std::mt19937 rng(3);
    TPaintObjectList objects;
    // 2000 highlighters, each a 50-point random walk with steps of -4..4 from a start in 16..495.
    // This gives a full redraw more work than one portion.
    for (int i = 0; i < 2000; ++i) {
        auto o = make(Kind::pkHighlighter, {}, 15, fromRgb(rng() % 256, rng() % 256, rng() % 256), &owner);
        std::vector<QPoint> points;
        QPoint p(static_cast<int>(rng() % 480) + 16, static_cast<int>(rng() % 480) + 16);
        for (int k = 0; k < 50; ++k)
            points.push_back(p += QPoint(static_cast<int>(rng() % 9) - 4, static_cast<int>(rng() % 9) - 4));
        o->SetPoints(points);
        objects.push_back(std::move(o));
    }
    scene.setSize({512, 512});
    scene.updateAll(objects);
    // At 512 x 512 the first paint finishes with nothing left pending, so the later pending state
    // comes from the rescale alone.
    ASSERT_FALSE(scene.pending());

    // Halving both the size and the scale forces a full redraw of every tile.
    scene.setSize({256, 256});
    scene.setScale(0.5, 0.5);
    // A 100 x 100 view starting one tile in from the corner, so it lies off the first tile.
    const QRect onScreen(TBoardScene::kTileSize, TBoardScene::kTileSize, 100, 100);
    scene.setVisibleRect(onScreen);
    scene.update(objects);
    ASSERT_TRUE(scene.pending()) << "more than one portion of work";
    // A lambda, so each call paints the list as it stands at that moment, including the later move
    // and removal.
    const auto fresh = [&] { return render(objects, {256, 256}, 0.5); };
    EXPECT_LE(maxChannelDifference(scene.image().copy(onScreen), fresh().copy(onScreen)), kClipRounding);
    // The whole image must still differ beyond the tolerance; otherwise the work would not really
    // have been split.
    EXPECT_GT(maxChannelDifference(scene.image(), fresh()), kClipRounding) << "other tiles still show old pixels";

    objects[5]->MoveBy(40, 40);
    scene.objectRemoved(*objects[7]);
    objects.erase(objects.begin() + 7);
    // updateAll completes the pending redraw along with the changes, and the result must match a
    // fresh paint of the current list.
    scene.updateAll(objects);
    EXPECT_LE(maxChannelDifference(scene.image(), fresh()), kClipRounding);
}
