#include "whiteboard/ui/ActivePaintBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace whiteboard;
using whiteboard::ui::TActivePaintBox;

namespace {

using Kind = TPaintObjectKind;

struct Announced {
    TPaintObject* object;
    TMode mode;
    TMouseMode update;
};

TRect rectOf(const TPaintObject* o) {
    return TRect{o->Left(), o->Top(), o->Right(), o->Bottom()};
}

class PaintBox : public ::testing::Test {
protected:
    void SetUp() override {
        box = std::make_unique<TActivePaintBox>(1, false, dir.path(), QStringLiteral("Board"), 300, 400, 5, nullptr);
        box->SetUpdateLock(false);
        box->SetBoardLoaded(true);
        box->ReturnToBrowse = false;
        box->show();
        QApplication::setActiveWindow(box.get());
        QObject::connect(box.get(), &TActivePaintBox::OnPaintObject,
                         [this](int, TPaintObject* o, TMode m, TMouseMode u) {
                             painted.push_back({o, m, u});
                         });
        QObject::connect(box.get(), &TActivePaintBox::OnBeforeDeleteObject,
                         [this](int, TPaintObject* o, TMode m, TMouseMode u) {
                             deleted.push_back({o, m, u});
                         });
    }

    void paintWith(Kind tool) {
        box->SetCurrentTool(tool);
        box->SetMode(TMode::tmPaint);
    }

    // A received rectangle, as the board collection would apply it.
    TPaintObject* received(int objectId, TRect r, Kind kind = Kind::pkRectangle) {
        TPaintObject source(nullptr, objectId, 9);
        source.SetKind(kind);
        source.SetRect(r.Left, r.Top, r.Right, r.Bottom);
        EXPECT_TRUE(box->ApplyObject(source.toStream(true, -1), 9, objectId, true));
        return box->FindObject(9, objectId);
    }

    void move(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), box->mapToGlobal(QPointF(pos)), Qt::NoButton, held, mods);
        QApplication::sendEvent(box.get(), &e);
    }

    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(box.get(), Qt::LeftButton, Qt::NoModifier, from);
        move((from + to) / 2, mods);
        move(to, mods);
        QTest::mouseRelease(box.get(), Qt::LeftButton, mods, to);
    }

    QTemporaryDir dir;
    std::unique_ptr<TActivePaintBox> box;
    std::vector<Announced> painted;
    std::vector<Announced> deleted;
};

} // namespace

TEST_F(PaintBox, ShapeToolsFollowShiftAndCtrl) {
    struct Case {
        Kind tool;
        Qt::KeyboardModifiers mods;
        QPoint end;
        TRect expected;
    };
    const Case cases[] = {
        // up and to the left with Shift: the width follows the signed height, a square after normalising
        {Kind::pkRectangle, Qt::ShiftModifier, {150, 120}, {120, 120, 200, 200}},
        {Kind::pkEllipse, Qt::NoModifier, {150, 120}, {150, 120, 200, 200}},
        {Kind::pkLine, Qt::ShiftModifier, {150, 120}, {200, 200, 150, 200}}, // horizontal, never normalised
        {Kind::pkLine, Qt::ControlModifier, {150, 120}, {200, 200, 200, 120}},
        {Kind::pkFilledRectangle, Qt::NoModifier, {200, 200}, {200, 200, 220, 220}}, // a click grows to 20 x 20
    };
    for (const Case& c : cases) {
        painted.clear();
        paintWith(c.tool);
        drag({200, 200}, c.end, c.mods);
        ASSERT_EQ(painted.size(), 1u) << static_cast<int>(c.tool);
        EXPECT_EQ(painted[0].mode, TMode::tmPaint);
        EXPECT_EQ(painted[0].object->Kind(), c.tool);
        EXPECT_EQ(rectOf(painted[0].object), c.expected) << static_cast<int>(c.tool);
        EXPECT_EQ(painted[0].object->UserId(), 5);
    }
    EXPECT_EQ(box->ObjectsCount(), 5);
    EXPECT_EQ(box->Objects().back()->ObjectId(), 5);
}

TEST_F(PaintBox, FreehandStrokes) {
    box->DefaultPenWidth = 3;
    paintWith(Kind::pkPencil);
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    ASSERT_EQ(painted.size(), 1u) << "a one-click stroke is announced";
    const TPaintObject* dot = painted[0].object;
    EXPECT_EQ(dot->Points(), std::vector<QPoint>{QPoint(50, 60)});
    EXPECT_EQ(rectOf(dot), (TRect{50, 60, 50, 60}));
    EXPECT_EQ(dot->PenWidth(), 3);

    box->SetEnablePencilWidth(false);
    drag({10, 10}, {30, 50});
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].object->Points().size(), 3u);
    EXPECT_EQ(rectOf(painted[1].object), (TRect{10, 10, 30, 50}));
    EXPECT_EQ(painted[1].object->PenWidth(), 1) << "pencil widths disabled";

    box->DefaultHighliteSize = 20;
    box->DefaultHighliteColor = 0x00FF00;
    paintWith(Kind::pkHighlighter);
    drag({10, 10}, {90, 10});
    ASSERT_EQ(painted.size(), 3u);
    EXPECT_EQ(painted[2].object->PenWidth(), 20);
    EXPECT_EQ(painted[2].object->PenColor(), 0x00FF00u);
}

TEST_F(PaintBox, BlankTextIsNeverAnnounced) {
    paintWith(Kind::pkText);
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        ASSERT_TRUE(box->TextEditor()->isVisible());
        QTest::keyClicks(box->TextEditor(), QStringLiteral("   "));
        QTest::keyClick(box->TextEditor(), static_cast<Qt::Key>(key));
        QApplication::processEvents();
    }
    box->SetMode(TMode::tmBrowse); // closes the line that Enter started
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(box->ObjectsCount(), 0);
}

TEST_F(PaintBox, EnterCommitsTheLineAndStartsTheNextOneLower) {
    paintWith(Kind::pkText);
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_TRUE(painted.empty()) << "a text is announced only when committed";
    QTest::keyClicks(box->TextEditor(), QStringLiteral("Hello"));
    QTest::keyClick(box->TextEditor(), Qt::Key_Return);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].object->Text(), QStringLiteral("Hello"));
    EXPECT_EQ(painted[0].update, TMouseMode::mmNone);
    EXPECT_EQ(painted[0].object->Left(), 40);
    EXPECT_GT(painted[0].object->Right(), 50) << "measured";

    QApplication::processEvents();
    ASSERT_TRUE(box->TextEditor()->isVisible());
    EXPECT_EQ(box->TextEditor()->x(), 40);
    ASSERT_EQ(box->ObjectsCount(), 2);
    const TPaintObject* next = box->Objects().back().get();
    EXPECT_EQ(next->Left(), 40);
    EXPECT_GT(next->Top(), 52);
    EXPECT_LT(next->Top(), 70);

    QTest::keyClicks(box->TextEditor(), QStringLiteral("World"));
    box->SetMode(TMode::tmBrowse); // leaving paint mode commits
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].object->Text(), QStringLiteral("World"));
}

TEST_F(PaintBox, ReadonlyRefusesInput) {
    TPaintObject* rect = received(1, {100, 100, 200, 150});
    box->Readonly = true;
    drag({150, 125}, {180, 145});
    QTest::keyClick(box.get(), Qt::Key_Delete);
    EXPECT_EQ(box->SelectedObject(), nullptr);
    EXPECT_EQ(rectOf(rect), (TRect{100, 100, 200, 150}));

    int pointers = 0;
    QObject::connect(box.get(), &TActivePaintBox::OnPointer, [&] { ++pointers; });
    box->SetMode(TMode::tmPointer);
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(pointers, 0);
    EXPECT_FALSE(box->PointerShown());

    box->SetMode(TMode::tmMultipleEraser);
    drag({150, 125}, {160, 130});
    paintWith(Kind::pkRectangle);
    drag({10, 10}, {50, 50});
    EXPECT_EQ(box->ObjectsCount(), 1);
    EXPECT_TRUE(painted.empty());
    EXPECT_TRUE(deleted.empty());
}

TEST_F(PaintBox, BrowseClicksAndDragsAnnounceOnceAtMouseUp) {
    TPaintObject* rect = received(1, {100, 100, 200, 150});
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 125));
    ASSERT_EQ(painted.size(), 1u) << "a plain click counts as a change";
    EXPECT_EQ(painted[0].mode, TMode::tmBrowse);
    EXPECT_EQ(painted[0].update, TMouseMode::mmPosit);
    EXPECT_EQ(box->SelectedObject(), rect);

    drag({150, 125}, {180, 145});
    EXPECT_EQ(rectOf(rect), (TRect{130, 120, 230, 170}));
    drag({150, 125}, {180, 145}, Qt::ShiftModifier);
    EXPECT_EQ(rectOf(rect), (TRect{160, 120, 260, 170})) << "Shift moves horizontally only";
    ASSERT_EQ(painted.size(), 3u);

    // Handle 4 sits just beyond the bottom-right corner; Shift keeps the shape square.
    drag({263, 173}, {300, 250});
    EXPECT_EQ(rectOf(rect), (TRect{160, 120, 300, 250}));
    EXPECT_EQ(painted.back().update, TMouseMode::mmSize);
    drag({303, 253}, {340, 260}, Qt::ShiftModifier);
    EXPECT_EQ(rectOf(rect), (TRect{160, 120, 300, 260}));
}

TEST_F(PaintBox, KeyboardAndEraser) {
    TPaintObject* rect = received(1, {100, 100, 200, 150});
    received(2, {10, 10, 40, 40});
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 125));
    painted.clear();
    QTest::keyClick(box.get(), Qt::Key_Right);
    QTest::keyClick(box.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rectOf(rect), (TRect{110, 99, 210, 149}));
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].update, TMouseMode::mmPosit);

    QTest::keyClick(box.get(), Qt::Key_Delete);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].object, rect);
    EXPECT_EQ(box->ObjectsCount(), 1);
    EXPECT_EQ(box->SelectedObject(), nullptr);

    box->SetMode(TMode::tmMultipleEraser);
    drag({100, 100}, {20, 20});
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_EQ(box->ObjectsCount(), 0);
}

TEST_F(PaintBox, ApplyObjectCreatesReplacesAndRejects) {
    received(1, {0, 0, 30, 30});
    TPaintObject* middle = received(7, {50, 50, 80, 80});
    received(3, {100, 100, 130, 130});
    EXPECT_EQ(box->ObjectCounter(), 8) << "raised past a received id";

    // An existing id is updated in place and keeps its list position.
    TPaintObject change(nullptr, 7, 9);
    change.SetKind(Kind::pkEllipse);
    change.SetRect(60, 60, 90, 90);
    ASSERT_TRUE(box->ApplyObject(change.toStream(false, -1), 9, 7, true));
    EXPECT_EQ(box->Objects()[1].get(), middle);
    EXPECT_EQ(middle->Kind(), Kind::pkEllipse);

    // The message's ids key the object, whatever ids its stream carries.
    ASSERT_TRUE(box->ApplyObject(change.toStream(false, -1), 11, 4, true));
    EXPECT_NE(box->FindObject(11, 4), nullptr);
    EXPECT_EQ(box->FindObject(9, 7), middle);

    const wire::Bytes good = change.toStream(false, -1);
    EXPECT_FALSE(box->ApplyObject(std::span(good.data(), good.size() - 1), 9, 7, true));
    EXPECT_FALSE(box->ApplyObject(std::span(good.data(), 20), 9, 99, true));
    EXPECT_FALSE(box->ApplyObject({}, 9, 98, true));
    EXPECT_EQ(box->ObjectsCount(), 4);
    EXPECT_EQ(rectOf(middle), (TRect{60, 60, 90, 90}));
}

TEST_F(PaintBox, ReorderingAndDeletingByIds) {
    std::vector<std::array<int, 4>> reordered;
    QObject::connect(box.get(), &TActivePaintBox::ItemReordered, [&](quint32 u, int b, int id, int to) {
        reordered.push_back({int(u), b, id, to});
    });
    TPaintObject* a = received(1, {0, 0, 30, 30});
    TPaintObject* b = received(2, {0, 0, 30, 30});
    box->MoveObject(2, 0, false, 9);
    EXPECT_EQ(box->Objects()[0].get(), b);
    box->SetSelectedObject(b);
    box->BringToFront(true);
    EXPECT_EQ(box->Objects()[1].get(), b);
    box->SendToBack(true);
    EXPECT_EQ(box->Objects()[0].get(), b);
    EXPECT_EQ(reordered, (std::vector<std::array<int, 4>>{{9, 1, 2, -1}, {9, 1, 2, 0}}));
    box->MoveObject(1, 57, true, 9);
    EXPECT_EQ(box->Objects()[1].get(), a) << "beyond the end means last";

    box->DeleteObject(9, 2);
    EXPECT_EQ(box->SelectedObject(), nullptr);
    box->DeleteObject(9, 42);
    EXPECT_EQ(box->ObjectsCount(), 1);
    box->ClearMarkup(false);
    EXPECT_EQ(box->ObjectsCount(), 0);
}

TEST_F(PaintBox, PasteMakesAWrappedTextOutsidePaintMode) {
    QGuiApplication::clipboard()->setText(QStringLiteral("Hello clipboard world"));
    box->Paste(100, 50);
    ASSERT_EQ(painted.size(), 1u);
    const TPaintObject* text = painted[0].object;
    EXPECT_EQ(painted[0].mode, TMode::tmPaint);
    EXPECT_TRUE(text->WordWrap());
    EXPECT_EQ(text->Text(), QStringLiteral("Hello clipboard world"));
    EXPECT_EQ(text->Left(), 100);
    EXPECT_LE(text->Right(), 100 + 240);
    EXPECT_EQ(box->SelectedObject(), text);

    paintWith(Kind::pkLine);
    box->Paste(0, 0);
    box->SetMode(TMode::tmBrowse);
    QGuiApplication::clipboard()->setText(QStringLiteral("  "));
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(painted.size(), 1u);
}

TEST_F(PaintBox, ScaledBoardConvertsPointerAndObjects) {
    QList<QImage> pointers;
    pointers << QImage(24, 24, QImage::Format_RGB32);
    box->SetPointerImages(pointers);
    box->SetScale(true);
    box->resize(200, 200);
    EXPECT_DOUBLE_EQ(box->ScaleX(), 0.5);
    EXPECT_DOUBLE_EQ(box->ScaleY(), 0.5) << "aspect ratio kept";
    std::vector<QPoint> pointed;
    QObject::connect(box.get(), &TActivePaintBox::OnPointer, [&](TActivePaintBox*, int, int x, int y, bool show) {
        if (show)
            pointed.emplace_back(x, y);
    });
    box->SetMode(TMode::tmPointer);
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(101, 60));
    ASSERT_EQ(pointed.size(), 2u) << "down and up";
    EXPECT_EQ(pointed[0], QPoint(202, 120));
    EXPECT_EQ(box->PointerPosition(), QPoint(89, 48));
    box->SetMode(TMode::tmBrowse);
    EXPECT_FALSE(box->PointerShown());

    paintWith(Kind::pkRectangle);
    drag({20, 20}, {61, 40});
    EXPECT_EQ(rectOf(painted.back().object), (TRect{40, 40, 122, 80})) << "screen pixels / 0.5";
}

TEST_F(PaintBox, WidgetShowsWhatRenderToDraws) {
    received(1, {10, 10, 120, 80}, Kind::pkFilledEllipse);
    TPaintObject source(nullptr, 2, 9);
    source.SetKind(Kind::pkHighlighter);
    source.InitStyle(12, 0x00FFFF, 0);
    source.SetPoints({QPoint(5, 100), QPoint(200, 140), QPoint(390, 90)});
    ASSERT_TRUE(box->ApplyObject(source.toStream(false, -1), 9, 2, true));
    received(3, {100, 100, 250, 200}, Kind::pkCoordSystem);

    QImage direct(box->size(), QImage::Format_RGB32);
    box->RenderTo(direct);
    EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), direct);

    // Hidden markup hides the objects while browsing, never while painting.
    QImage blank(box->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    box->SetMarkupVisible(false);
    EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), blank);
    paintWith(Kind::pkLine);
    EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), direct);
    box->SetMode(TMode::tmBrowse);

    box->SetBoardLoaded(false);
    const QImage loading = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(loading.copy(0, 0, 80, 8), direct.copy(0, 0, 80, 8)) << "\"Loading Board...\" at the top-left";
}

TEST_F(PaintBox, BackgroundPictureLivesInATemporaryFile) {
    std::vector<QString> errors;
    QObject::connect(box.get(), &TActivePaintBox::ErrorMessage, [&](const QString& e) { errors.push_back(e); });
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    box->SetBackgroundImage(picture);
    const QString file = dir.filePath(QStringLiteral("awbI5b1.tmp"));
    EXPECT_EQ(box->BackgroundFileName(), file);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(box->BackgroundImage().isNull()) << "not current: stays on disk";

    box->SetCurrent(true);
    ASSERT_FALSE(box->BackgroundImage().isNull());
    EXPECT_EQ(box->grab().toImage().pixel(200, 150), qRgb(1, 2, 3));
    box->SetCurrent(false);
    EXPECT_TRUE(box->BackgroundImage().isNull());

    QFile::remove(file);
    box->SetCurrent(true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QStringLiteral("Unable to load the slide:\r\n") + file);

    box->SetBackgroundImage(picture);
    box.reset();
    EXPECT_FALSE(QFile::exists(file)) << "removed with the box";
}

TEST_F(PaintBox, PicturesFromFilesAndTheImageTool) {
    const QString file = dir.filePath(QStringLiteral("p.bmp"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file, "BMP"));
    std::vector<QString> errors;
    QObject::connect(box.get(), &TActivePaintBox::ErrorMessage, [&](const QString& e) { errors.push_back(e); });

    EXPECT_TRUE(box->InsertImage(file, 10, 10, 5, 5, true));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(rectOf(painted[0].object), (TRect{10, 10, 40, 30}));
    EXPECT_EQ(painted[0].object->PenWidth(), 0);
    EXPECT_EQ(box->SelectedObject(), painted[0].object);
    EXPECT_FALSE(box->InsertImage(dir.filePath(QStringLiteral("none.png")), 0, 0, 5, 5, true));
    EXPECT_EQ(box->ObjectsCount(), 1);
    EXPECT_EQ(errors.size(), 1u);

    QString chosen;
    box->SetImageFileChooser([&] { return chosen; });
    paintWith(Kind::pkImage);
    drag({100, 100}, {150, 160});
    EXPECT_EQ(box->ObjectsCount(), 1) << "a cancelled dialog leaves nothing";
    EXPECT_EQ(box->Mode(), TMode::tmBrowse);
    chosen = file;
    paintWith(Kind::pkImage);
    drag({100, 100}, {150, 160});
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(rectOf(painted[1].object), (TRect{100, 100, 150, 160}));
    EXPECT_EQ(box->Mode(), TMode::tmBrowse);
}

TEST_F(PaintBox, SaveToFileWritesBitmapJpeg100AndPngLevel0) {
    received(1, {10, 10, 300, 200}, Kind::pkFilledEllipse);
    QImage shown(box->size(), QImage::Format_RGB32);
    box->RenderTo(shown);
    for (int format : {0, 1, 2}) {
        const QString file = dir.filePath(QStringLiteral("board%1").arg(format));
        ASSERT_TRUE(box->SaveToFile(file, format)) << format;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QImage back;
        ASSERT_TRUE(back.loadFromData(bytes)) << format;
        EXPECT_EQ(back.size(), box->size());
        if (format == 0) {
            EXPECT_TRUE(bytes.startsWith("BM"));
        } else if (format == 1) {
            const qsizetype dqt = bytes.indexOf("\xFF\xDB");
            ASSERT_GT(dqt, 0);
            EXPECT_EQ(bytes.mid(dqt + 5, 64), QByteArray(64, 1)) << "quality 100: every quantiser is 1";
        } else {
            const qsizetype idat = bytes.indexOf("IDAT");
            ASSERT_GT(idat, 0);
            EXPECT_EQ(static_cast<quint8>(bytes[idat + 5]) >> 6, 0) << "zlib header flag of level 0";
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), shown);
        }
    }
}
