// The board's content without any widget: received objects, local drawing, pictures of the board.

#include "BoardFixture.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace boardfixture;

// An empty subclass, so that TEST_F files these cases under the suite name BoardModel while each
// one gets BoardFixture's fresh board, temporary folder and announcement vectors.
class BoardModel : public BoardFixture {};

} // namespace

// Ids 1, 7 and 3 arrive out of order, and the counter must end one above the highest of them: 7
// gives 8. A later local object then cannot reuse a received id.
TEST_F(BoardModel, ApplyObjectCreatesReplacesAndRejects) {
    received(1, {0, 0, 30, 30});
    TPaintObject* middle = received(7, {50, 50, 80, 80});
    received(3, {100, 100, 130, 130});
    EXPECT_EQ(board->ObjectCounter(), 8) << "raised past a received id";

    // An existing id is updated in place and keeps its list position.
    TPaintObject change(nullptr, 7, 9);
    change.SetKind(Kind::pkEllipse);
    change.SetRect(60, 60, 90, 90);
    // The same sender and id as the middle object, so this is an update and not a new object.
    ASSERT_TRUE(board->ApplyObject(change.toStream(false, -1), 9, 7, true));
    // Objects() keeps insertion order (1, 7, 3). Index 1 still holding the very pointer from
    // before shows the update was made in place, not by removing and re-adding.
    EXPECT_EQ(board->Objects()[1].get(), middle);
    EXPECT_EQ(middle->Kind(), Kind::pkEllipse);

    // The message's ids key the object, whatever ids its stream carries.
    ASSERT_TRUE(board->ApplyObject(change.toStream(false, -1), 11, 4, true));
    EXPECT_NE(board->FindObject(11, 4), nullptr);
    EXPECT_EQ(board->FindObject(9, 7), middle);

    const wire::Bytes good = change.toStream(false, -1);
    // Three bad inputs follow: one byte short for an existing id, a 20-byte prefix for an unknown
    // id, and an empty span. Each must return false.
    EXPECT_FALSE(board->ApplyObject(std::span(good.data(), good.size() - 1), 9, 7, true));
    EXPECT_FALSE(board->ApplyObject(std::span(good.data(), 20), 9, 99, true));
    EXPECT_FALSE(board->ApplyObject({}, 9, 98, true));
    // Still the three received objects plus (11, 4). A failed apply for a new id adds nothing.
    EXPECT_EQ(board->ObjectsCount(), 4);
    // The failed apply on id 7 left the last good change in place.
    EXPECT_EQ(rectOf(middle), (TRect{60, 60, 90, 90}));
}

// Formats 0, 1 and 2 are told apart by their bytes: the BMP "BM" signature, a JPEG quantisation
// table and a PNG IDAT chunk. Every file must load back at the design size.
TEST_F(BoardModel, SaveToFileWritesBitmapJpeg100AndPngLevel0) {
    received(1, {10, 10, 300, 200}, Kind::pkFilledEllipse);
    const QImage shown = board->Render();
    ASSERT_EQ(shown.size(), QSize(400, 300));
    for (int format : {0, 1, 2}) {
        const QString file = dir.filePath(QStringLiteral("board%1").arg(format));
        ASSERT_TRUE(board->SaveToFile(file, format)) << format;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QImage back;
        ASSERT_TRUE(back.loadFromData(bytes)) << format;
        EXPECT_EQ(back.size(), board->DesignSize());
        if (format == 0) {
            EXPECT_TRUE(bytes.startsWith("BM"));
        } else if (format == 1) {
            const qsizetype dqt = bytes.indexOf("\xFF\xDB");
            ASSERT_GT(dqt, 0);
            // Offset 5 skips the two marker bytes, the two length bytes and the precision/table
            // byte, which leaves the 64 table entries.
            EXPECT_EQ(bytes.mid(dqt + 5, 64), QByteArray(64, 1)) << "quality 100: every quantiser is 1";
        } else {
            const qsizetype idat = bytes.indexOf("IDAT");
            ASSERT_GT(idat, 0);
            // idat + 4 is the zlib CMF byte and idat + 5 the FLG byte. Its top two bits are the
            // compression level class.
            EXPECT_EQ(static_cast<quint8>(bytes[idat + 5]) >> 6, 0) << "zlib header flag of level 0";
            // Only PNG is lossless enough to compare every pixel with the rendering.
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), shown);
        }
    }
}

// What the drawing tools make, made by a caller without any widget (aulora-bot, playback, tests).
TEST_F(BoardModel, ToolsDrawWithoutAWidget) {
    TDrawDefaults defaults;
    defaults.DefaultPenWidth = 4;
    defaults.DefaultHighliteColor = 0x00FF00;
    // down is the first point and up the last, so a one-point list gives a gesture that starts and
    // ends at the same place.
    const auto draw = [&](Kind kind, std::vector<QPoint> points, bool shift = false, QString text = {}) {
        TDrawGesture g{.kind = kind, .down = points.front(), .up = points.back(), .points = points, .shift = shift};
        g.text = std::move(text);
        return board->Draw(g, defaults);
    };
    const TPaintObject* stroke = draw(Kind::pkPencil, {{10, 10}, {40, 60}, {80, 20}});
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->Points(), (std::vector<QPoint>{{10, 10}, {40, 60}, {80, 20}}));
    // The rectangle is the bounding box of the three points: x from 10 to 80, y from 10 to 60.
    EXPECT_EQ(rectOf(stroke), (TRect{10, 10, 80, 60}));
    EXPECT_EQ(stroke->PenWidth(), 4);
    EXPECT_EQ(stroke->UserId(), 5) << "the board's creator until the collection announces it";
    const TPaintObject* highlight = draw(Kind::pkHighlighter, {{0, 0}, {5, 5}});
    // The highlighter comes out at width 10 with DefaultPenWidth 4, so it does not take the
    // default pen width as it stands.
    EXPECT_EQ(highlight->PenWidth(), 10);
    EXPECT_EQ(highlight->PenColor(), 0x00FF00u);
    // With shift, down (200, 200) and up (150, 120) give a square. Its side is the larger of 50
    // and 80, measured back from the down point: 200 - 80 = 120 for both left and top.
    EXPECT_EQ(rectOf(draw(Kind::pkRectangle, {{200, 200}, {150, 120}}, true)), (TRect{120, 120, 200, 200}));
    const TPaintObject* text = draw(Kind::pkText, {{30, 40}}, false, QStringLiteral("Hello"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), QStringLiteral("Hello"));
    EXPECT_EQ(text->Left(), 30);
    EXPECT_GT(text->Right(), 50) << "measured";

    // Nothing is made without a tool, from a stroke without points, from a blank text or a missing picture.
    std::vector<QString> errors;
    // Connected only now, so the error list holds only what the refused gestures report.
    QObject::connect(board.get(), &TBoardModel::ErrorMessage, [&](const QString& e) { errors.push_back(e); });
    EXPECT_EQ(draw(Kind::pkNone, {{1, 1}}), nullptr);
    // A gesture naming only a kind has no points, so nothing is drawn.
    EXPECT_EQ(board->Draw({.kind = Kind::pkPencil}, defaults), nullptr);
    EXPECT_EQ(draw(Kind::pkText, {{1, 1}}, false, QStringLiteral("  ")), nullptr);
    TDrawGesture image{.kind = Kind::pkImage, .up = {50, 50}, .pictureFile = dir.filePath(QStringLiteral("none.png"))};
    EXPECT_EQ(board->Draw(image, defaults), nullptr);
    // Exactly one message, for the picture. The other refusals are silent.
    EXPECT_EQ(errors, std::vector<QString>{TPaintObject::loadImageError(image.pictureFile)});

    // Only the four successful draws were announced, each in paint mode.
    ASSERT_EQ(painted.size(), 4u);
    for (const Announced& a : painted)
        EXPECT_EQ(a.mode, TMode::tmPaint);
    std::vector<int> ids;
    for (const auto& o : board->Objects())
        ids.push_back(o->ObjectId());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4})) << "numbered as made here";
}

TEST_F(BoardModel, RendersWithoutAWidget) {
    board->SetBackColor(0x00FFFF);
    received(1, {100, 100, 200, 150}, Kind::pkFilledRectangle);
    QImage shown = board->Render();
    ASSERT_EQ(shown.size(), QSize(400, 300));
    // SetBackColor(0x00FFFF) reads back as red 255, green 255, blue 0. The low byte of the stored
    // colour is red.
    EXPECT_EQ(shown.pixel(5, 5), qRgb(255, 255, 0)) << "the board colour";
    EXPECT_EQ(shown.pixel(150, 125), qRgb(255, 255, 255)) << "the rectangle's fill";

    board->SetMarkupVisible(false);
    EXPECT_EQ(board->Render().pixel(150, 125), qRgb(255, 255, 0)) << "hidden markup hides the objects";
    QImage half(200, 150, QImage::Format_RGB32);
    // At scale 0.5, pixel (75, 62) maps to about (150, 124) on the board, inside the rectangle.
    // With the last argument true, the objects are drawn although markup is hidden.
    board->RenderTo(half, 0.5, 0.5, true);
    EXPECT_EQ(half.pixel(75, 62), qRgb(255, 255, 255)) << "at a scale, objects whatever the markup";
}
