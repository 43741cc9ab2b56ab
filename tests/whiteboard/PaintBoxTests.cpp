/*
 * Tests the interactive paint widget TActivePaintBox on a board from BoardFixture. Each test
 * drives it with synthetic Qt mouse and key events and checks what the board announces through the
 * fixture's painted and deleted records. SetUp builds a fresh, shown box for every test, so mode,
 * selection, scale and tool defaults start over each time. The helpers pick a tool and enter paint
 * mode, then replay a press, two moves and a release, so a drag always yields three points. Later
 * tests check that the widget matches RenderTo, that background and image files behave, and that a
 * second board's Draw of the same gesture produces the same object.
 */
#include "BoardFixture.h"

#include "whiteboard/ui/ActivePaintBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using whiteboard::ui::TActivePaintBox;

namespace {

using namespace boardfixture;

// Shared fixture: the board comes from BoardFixture, and the box is a unique_ptr so a test can
// destroy it before the board.
class PaintBox : public BoardFixture {
protected:
    // The base SetUp must run first, because the box is built on the board it creates.
    void SetUp() override {
        BoardFixture::SetUp();
        box = std::make_unique<TActivePaintBox>(board);
        box->SetUpdateLock(false);
        box->ReturnToBrowse = false;
        // Showing and activating the box lets key clicks reach it, and lets
        // TextEditor()->isVisible() become true once the editor is opened.
        box->show();
        QApplication::setActiveWindow(box.get());
    }

    // Tool first, then paint mode; tests call this again to switch tools between gestures.
    void paintWith(Kind tool) {
        box->SetCurrentTool(tool);
        box->SetMode(TMode::tmPaint);
    }

    // QTest::mouseMove takes no modifiers or held buttons, so the move event is built by hand with
    // the buttons still held and sent synchronously.
    void move(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), box->mapToGlobal(QPointF(pos)), Qt::NoButton, held, mods);
        QApplication::sendEvent(box.get(), &e);
    }

    // The press carries no modifiers, but both moves and the release carry mods. The midpoint uses
    // integer division: a drag from (200,200) to (150,120) passes (175,160).
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(box.get(), Qt::LeftButton, Qt::NoModifier, from);
        move((from + to) / 2, mods);
        move(to, mods);
        QTest::mouseRelease(box.get(), Qt::LeftButton, mods, to);
    }

    std::unique_ptr<TActivePaintBox> box;
};

} // namespace

// Each case draws from (200,200) and checks the single announced object's kind, rectangle and user
// id.
TEST_F(PaintBox, ShapeToolsFollowShiftAndCtrl) {
    struct Case {
        Kind tool;
        Qt::KeyboardModifiers mods;
        QPoint end;
        TRect expected;
    };
    // Ellipse without Shift: the drag to (150,120) is only normalised, giving {150,120,200,200}.
    // Line with Ctrl: x stays 200, so the line is vertical.
    const Case cases[] = {
        // up and to the left with Shift: the width follows the signed height, a square after normalising
        {Kind::pkRectangle, Qt::ShiftModifier, {150, 120}, {120, 120, 200, 200}},
        {Kind::pkEllipse, Qt::NoModifier, {150, 120}, {150, 120, 200, 200}},
        {Kind::pkLine, Qt::ShiftModifier, {150, 120}, {200, 200, 150, 200}}, // horizontal, never normalised
        {Kind::pkLine, Qt::ControlModifier, {150, 120}, {200, 200, 200, 120}},
        {Kind::pkFilledRectangle, Qt::NoModifier, {200, 200}, {200, 200, 220, 220}}, // a click grows to 20 x 20
    };
    // painted is cleared per case, but the board keeps every object, so after five cases it holds
    // five and the last one has id 5.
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
    EXPECT_EQ(board->ObjectsCount(), 5);
    EXPECT_EQ(board->Objects().back()->ObjectId(), 5);
}

// DefaultPenWidth 3 applies to the first stroke, before pencil widths are disabled.
TEST_F(PaintBox, FreehandStrokes) {
    box->DefaultPenWidth = 3;
    paintWith(Kind::pkPencil);
    // A click gives one point, so the bounding rectangle collapses to {50,60,50,60}.
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
    ASSERT_EQ(painted.size(), 1u) << "a one-click stroke is announced";
    const TPaintObject* dot = painted[0].object;
    EXPECT_EQ(dot->Points(), std::vector<QPoint>{QPoint(50, 60)});
    EXPECT_EQ(rectOf(dot), (TRect{50, 60, 50, 60}));
    EXPECT_EQ(dot->PenWidth(), 3);

    // Disabling pencil widths on the board forces width 1 even though DefaultPenWidth is still 3.
    board->SetEnablePencilWidth(false);
    drag({10, 10}, {30, 50});
    ASSERT_EQ(painted.size(), 2u);
    // Press (10,10), midpoint (20,30) and release (30,50): three points, whose bounds give
    // {10,10,30,50}.
    EXPECT_EQ(painted[1].object->Points().size(), 3u);
    EXPECT_EQ(rectOf(painted[1].object), (TRect{10, 10, 30, 50}));
    EXPECT_EQ(painted[1].object->PenWidth(), 1) << "pencil widths disabled";

    // The highlighter takes its width and colour from the DefaultHighlite settings, not from the
    // pen defaults.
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
    // Escape and Return are each tried on a fresh click and on a line holding only spaces.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        ASSERT_TRUE(box->TextEditor()->isVisible());
        QTest::keyClicks(box->TextEditor(), QStringLiteral("   "));
        QTest::keyClick(box->TextEditor(), static_cast<Qt::Key>(key));
        // Lets the editor finish handling the key before the next click or the final check.
        QApplication::processEvents();
    }
    box->SetMode(TMode::tmBrowse); // closes the line that Enter started
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(board->ObjectsCount(), 0);
}

// The first Return announces "Hello" with update mmNone and then opens a new line below it.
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
    // Right is measured from the text, not kept at the click position.
    EXPECT_GT(painted[0].object->Right(), 50) << "measured";

    // The follow-up line's editor is checked only after pending events have run.
    QApplication::processEvents();
    ASSERT_TRUE(box->TextEditor()->isVisible());
    EXPECT_EQ(box->TextEditor()->x(), 40);
    // Two objects: the announced "Hello" and the new line, which is not announced while empty.
    ASSERT_EQ(board->ObjectsCount(), 2);
    const TPaintObject* next = board->Objects().back().get();
    EXPECT_EQ(next->Left(), 40);
    // The new line starts below the first line's top (40), inside the 52 to 70 band.
    EXPECT_GT(next->Top(), 52);
    EXPECT_LT(next->Top(), 70);

    QTest::keyClicks(box->TextEditor(), QStringLiteral("World"));
    box->SetMode(TMode::tmBrowse); // leaving paint mode commits
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].object->Text(), QStringLiteral("World"));
}

// In read-only mode, a drag that would move the rectangle and a Delete that would remove it both
// leave it as it was.
TEST_F(PaintBox, ReadonlyRefusesInput) {
    TPaintObject* rect = received(1, {100, 100, 200, 150});
    box->Readonly = true;
    drag({150, 125}, {180, 145});
    QTest::keyClick(box.get(), Qt::Key_Delete);
    EXPECT_EQ(box->SelectedObject(), nullptr);
    EXPECT_EQ(rectOf(rect), (TRect{100, 100, 200, 150}));

    // Pointer mode is also refused: a click emits no OnPointer and shows no pointer.
    int pointers = 0;
    QObject::connect(box.get(), &TActivePaintBox::OnPointer, [&] { ++pointers; });
    box->SetMode(TMode::tmPointer);
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_EQ(pointers, 0);
    EXPECT_FALSE(box->PointerShown());

    // The eraser drag crosses the rectangle and the rectangle tool draws, yet nothing is erased,
    // drawn or announced.
    box->SetMode(TMode::tmMultipleEraser);
    drag({150, 125}, {160, 130});
    paintWith(Kind::pkRectangle);
    drag({10, 10}, {50, 50});
    EXPECT_EQ(board->ObjectsCount(), 1);
    EXPECT_TRUE(painted.empty());
    EXPECT_TRUE(deleted.empty());
}

// A click that only selects is still announced once, as a position change in browse mode.
TEST_F(PaintBox, BrowseClicksAndDragsAnnounceOnceAtMouseUp) {
    TPaintObject* rect = received(1, {100, 100, 200, 150});
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 125));
    ASSERT_EQ(painted.size(), 1u) << "a plain click counts as a change";
    EXPECT_EQ(painted[0].mode, TMode::tmBrowse);
    EXPECT_EQ(painted[0].update, TMouseMode::mmPosit);
    EXPECT_EQ(box->SelectedObject(), rect);

    // The drag offset (30,20) moves the whole rectangle: 100+30=130 and 100+20=120.
    drag({150, 125}, {180, 145});
    EXPECT_EQ(rectOf(rect), (TRect{130, 120, 230, 170}));
    // With Shift only x follows: 130+30=160, while top stays at 120.
    drag({150, 125}, {180, 145}, Qt::ShiftModifier);
    EXPECT_EQ(rectOf(rect), (TRect{160, 120, 260, 170})) << "Shift moves horizontally only";
    // Three announcements, one per gesture: the click and each drag, even though every drag sends
    // two moves.
    ASSERT_EQ(painted.size(), 3u);

    // Handle 4 sits just beyond the bottom-right corner; Shift keeps the shape square.
    drag({263, 173}, {300, 250});
    // Without Shift, the bottom-right corner simply goes to the release point (300,250).
    EXPECT_EQ(rectOf(rect), (TRect{160, 120, 300, 250}));
    EXPECT_EQ(painted.back().update, TMouseMode::mmSize);
    // With Shift, bottom goes to 260 and right stays at 300, so width 300-160 and height 260-120
    // are both 140, a square.
    drag({303, 253}, {340, 260}, Qt::ShiftModifier);
    EXPECT_EQ(rectOf(rect), (TRect{160, 120, 300, 260}));
}

// Clicking selects the rectangle; painted is cleared so only the key moves are counted.
TEST_F(PaintBox, KeyboardAndEraser) {
    TPaintObject* rect = received(1, {100, 100, 200, 150});
    received(2, {10, 10, 40, 40});
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 125));
    painted.clear();
    QTest::keyClick(box.get(), Qt::Key_Right);
    QTest::keyClick(box.get(), Qt::Key_Up, Qt::ControlModifier);
    // Right moves by 10 and Ctrl+Up by 1: 100 becomes 110 and 100 becomes 99. Each key announces
    // an mmPosit change.
    EXPECT_EQ(rectOf(rect), (TRect{110, 99, 210, 149}));
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[1].update, TMouseMode::mmPosit);

    // Delete removes the selected object, reports it in deleted and clears the selection.
    QTest::keyClick(box.get(), Qt::Key_Delete);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].object, rect);
    EXPECT_EQ(board->ObjectsCount(), 1);
    EXPECT_EQ(box->SelectedObject(), nullptr);

    box->SetMode(TMode::tmMultipleEraser);
    // The drag's last point (20,20) lies inside the second object {10,10,40,40}, so the eraser
    // removes it too.
    drag({100, 100}, {20, 20});
    EXPECT_EQ(deleted.size(), 2u);
    EXPECT_EQ(board->ObjectsCount(), 0);
}

TEST_F(PaintBox, ReorderingAndDeletingByIds) {
    std::vector<std::array<int, 4>> reordered;
    // Records the user, board, object id and target index of each reorder the board emits.
    QObject::connect(board.get(), &TBoardModel::ItemReordered, [&](quint32 u, int b, int id, int to) {
        reordered.push_back({int(u), b, id, to});
    });
    TPaintObject* a = received(1, {0, 0, 30, 30});
    TPaintObject* b = received(2, {0, 0, 30, 30});
    // Moving by the board's own call emits nothing: only the two box reorders appear in reordered.
    board->MoveObject(2, 0, false, 9);
    EXPECT_EQ(board->Objects()[0].get(), b);
    box->SetSelectedObject(b);
    box->BringToFront(true);
    EXPECT_EQ(board->Objects()[1].get(), b);
    box->SendToBack(true);
    EXPECT_EQ(board->Objects()[0].get(), b);
    // BringToFront reports target -1 and SendToBack reports target 0.
    EXPECT_EQ(reordered, (std::vector<std::array<int, 4>>{{9, 1, 2, -1}, {9, 1, 2, 0}}));
    board->MoveObject(1, 57, true, 9);
    EXPECT_EQ(board->Objects()[1].get(), a) << "beyond the end means last";

    // Deleting the selected object's id clears the selection; an unknown id (42) leaves the count
    // unchanged.
    board->DeleteObject(9, 2);
    EXPECT_EQ(box->SelectedObject(), nullptr);
    board->DeleteObject(9, 42);
    EXPECT_EQ(board->ObjectsCount(), 1);
    board->ClearMarkup(false);
    EXPECT_EQ(board->ObjectsCount(), 0);
}

// Paste in browse mode makes a word-wrapped text at (100,50), announced as a paint and selected,
// no wider than 240.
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

    // Pasting while painting with the line tool, or pasting a blank clipboard, adds no
    // announcement.
    paintWith(Kind::pkLine);
    box->Paste(0, 0);
    box->SetMode(TMode::tmBrowse);
    QGuiApplication::clipboard()->setText(QStringLiteral("  "));
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(painted.size(), 1u);
}

// A 24 x 24 pointer image is set so its offset shows in PointerPosition.
TEST_F(PaintBox, ScaledBoardConvertsPointerAndObjects) {
    QList<QImage> pointers;
    pointers << QImage(24, 24, QImage::Format_RGB32);
    box->SetPointerImages(pointers);
    box->SetScale(true);
    box->resize(200, 200);
    // With scaling on, resizing to 200 x 200 gives 0.5 on both axes.
    EXPECT_DOUBLE_EQ(box->ScaleX(), 0.5);
    EXPECT_DOUBLE_EQ(box->ScaleY(), 0.5) << "aspect ratio kept";
    std::vector<QPoint> pointed;
    QObject::connect(box.get(), &TActivePaintBox::OnPointer, [&](TActivePaintBox*, int, int x, int y, bool show) {
        if (show)
            pointed.emplace_back(x, y);
    });
    box->SetMode(TMode::tmPointer);
    // The click at (101,60) is reported in board units, (202,120), for both press and release.
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, QPoint(101, 60));
    ASSERT_EQ(pointed.size(), 2u) << "down and up";
    EXPECT_EQ(pointed[0], QPoint(202, 120));
    // The position is the click minus half the 24-pixel image: 101-12=89 and 60-12=48.
    EXPECT_EQ(box->PointerPosition(), QPoint(89, 48));
    box->SetMode(TMode::tmBrowse);
    // Leaving pointer mode hides the pointer.
    EXPECT_FALSE(box->PointerShown());

    paintWith(Kind::pkRectangle);
    // The screen drag (20,20)-(61,40) is divided by 0.5 into board units {40,40,122,80}.
    drag({20, 20}, {61, 40});
    EXPECT_EQ(rectOf(painted.back().object), (TRect{40, 40, 122, 80})) << "screen pixels / 0.5";
}

TEST_F(PaintBox, WidgetShowsWhatRenderToDraws) {
    // A filled ellipse, a highlighter applied from a stream and a coordinate system give the
    // render check several kinds to compare.
    received(1, {10, 10, 120, 80}, Kind::pkFilledEllipse);
    TPaintObject source(nullptr, 2, 9);
    source.SetKind(Kind::pkHighlighter);
    source.InitStyle(12, 0x00FFFF, 0);
    source.SetPoints({QPoint(5, 100), QPoint(200, 140), QPoint(390, 90)});
    ASSERT_TRUE(board->ApplyObject(source.toStream(false, -1), 9, 2, true));
    received(3, {100, 100, 250, 200}, Kind::pkCoordSystem);

    QImage direct(box->size(), QImage::Format_RGB32);
    box->RenderTo(direct);
    // The widget's own painting must match RenderTo pixel for pixel.
    EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), direct);

    // Hidden markup hides the objects while browsing, never while painting.
    QImage blank(box->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    board->SetMarkupVisible(false);
    EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), blank);
    paintWith(Kind::pkLine);
    // In paint mode the hidden markup is drawn again, matching the direct render.
    EXPECT_EQ(box->grab().toImage().convertToFormat(QImage::Format_RGB32), direct);
    box->SetMode(TMode::tmBrowse);

    board->SetBoardLoaded(false);
    const QImage loading = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(loading.copy(0, 0, 80, 8), direct.copy(0, 0, 80, 8)) << "\"Loading Board...\" at the top-left";
}

// Collects every ErrorMessage the board emits, so the failed load can be checked.
TEST_F(PaintBox, BackgroundPictureLivesInATemporaryFile) {
    std::vector<QString> errors;
    QObject::connect(board.get(), &TBoardModel::ErrorMessage, [&](const QString& e) { errors.push_back(e); });
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    board->SetBackgroundImage(picture);
    const QString file = dir.filePath(QStringLiteral("awbI5b1.tmp"));
    EXPECT_EQ(board->BackgroundFileName(), file);
    EXPECT_TRUE(QFile::exists(file));
    // A board that is not current keeps its background only in the file, not in memory.
    EXPECT_TRUE(board->BackgroundImage().isNull()) << "not current: stays on disk";

    board->SetCurrent(true);
    ASSERT_FALSE(board->BackgroundImage().isNull());
    // The 40 x 30 picture is drawn large enough to cover the point (200,150).
    EXPECT_EQ(box->grab().toImage().pixel(200, 150), qRgb(1, 2, 3));
    board->SetCurrent(false);
    EXPECT_TRUE(board->BackgroundImage().isNull());

    // With the file gone, becoming current emits exactly one error naming the file.
    QFile::remove(file);
    board->SetCurrent(true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QStringLiteral("Unable to load the slide:\r\n") + file);

    board->SetBackgroundImage(picture);
    // Destroying the box leaves the file; only destroying the board removes it.
    box.reset();
    EXPECT_TRUE(QFile::exists(file)) << "the board's, not the box's";
    board.reset();
    EXPECT_FALSE(QFile::exists(file)) << "removed with the board";
}

TEST_F(PaintBox, PicturesFromFilesAndTheImageTool) {
    const QString file = dir.filePath(QStringLiteral("p.bmp"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file, "BMP"));
    std::vector<QString> errors;
    QObject::connect(board.get(), &TBoardModel::ErrorMessage, [&](const QString& e) { errors.push_back(e); });

    // The image keeps its 30 x 20 size at (10,10), giving {10,10,40,30}, with pen width 0, and it
    // becomes the selection.
    EXPECT_TRUE(box->InsertImage(file, 10, 10, 5, 5, true));
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(rectOf(painted[0].object), (TRect{10, 10, 40, 30}));
    EXPECT_EQ(painted[0].object->PenWidth(), 0);
    EXPECT_EQ(box->SelectedObject(), painted[0].object);
    // A missing file returns false, adds nothing and emits one error.
    EXPECT_FALSE(box->InsertImage(dir.filePath(QStringLiteral("none.png")), 0, 0, 5, 5, true));
    EXPECT_EQ(board->ObjectsCount(), 1);
    EXPECT_EQ(errors.size(), 1u);

    QString chosen;
    // The chooser captures chosen by reference, so later assignments change what the image tool
    // receives.
    box->SetImageFileChooser([&] { return chosen; });
    paintWith(Kind::pkImage);
    drag({100, 100}, {150, 160});
    // With an empty chosen name, the image tool creates nothing but still returns to browse.
    EXPECT_EQ(board->ObjectsCount(), 1) << "a cancelled dialog leaves nothing";
    EXPECT_EQ(box->Mode(), TMode::tmBrowse);
    chosen = file;
    paintWith(Kind::pkImage);
    drag({100, 100}, {150, 160});
    ASSERT_EQ(painted.size(), 2u);
    // A chosen picture is stretched to the dragged rectangle rather than kept at its own size.
    EXPECT_EQ(rectOf(painted[1].object), (TRect{100, 100, 150, 160}));
    EXPECT_EQ(box->Mode(), TMode::tmBrowse);
}

// The mouse only describes the gesture; the board makes the object. Drawn both ways, every tool gives the same
// object, at the box's own scale and at half of it.
TEST_F(PaintBox, TheMouseMakesWhatTheBoardMakesFromTheSameGesture) {
    const QString file = dir.filePath(QStringLiteral("p.png"));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(file, "PNG"));
    box->SetImageFileChooser([&] { return file; });
    box->DefaultPenWidth = 3;
    box->DefaultPenColor = 0x123456;
    box->DefaultBackColor = 0x00FF00;
    box->DefaultHighliteSize = 14;
    box->DefaultFont.setSize(16);
    // A separate board turns each gesture into an object through Draw, without mouse events.
    TBoardModel twin(1, dir.path(), QStringLiteral("Twin"), 300, 400, 5);
    const std::pair<Kind, Qt::KeyboardModifiers> cases[] = {
        {Kind::pkPencil, Qt::NoModifier},        {Kind::pkHighlighter, Qt::NoModifier},
        {Kind::pkLine, Qt::ShiftModifier},       {Kind::pkLine, Qt::ControlModifier},
        {Kind::pkRectangle, Qt::ShiftModifier},  {Kind::pkEllipse, Qt::NoModifier},
        {Kind::pkRoundRect, Qt::ShiftModifier},  {Kind::pkFilledRectangle, Qt::NoModifier},
        {Kind::pkFilledEllipse, Qt::NoModifier}, {Kind::pkCoordSystem, Qt::ShiftModifier},
        {Kind::pkImage, Qt::ControlModifier},    {Kind::pkText, Qt::NoModifier},
    };
    const QPoint from(150, 120), to(60, 40); // up and to the left
    // Scale 1.0 runs unscaled at 400 x 300; 0.5 turns scaling on and halves the size.
    for (const double scale : {1.0, 0.5}) {
        box->SetScale(scale != 1.0);
        box->resize(roundEven(400 * scale), roundEven(300 * scale));
        ASSERT_EQ(box->ScaleX(), scale);
        for (const auto& [kind, mods] : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " at " << scale);
            painted.clear();
            paintWith(kind);
            drag(from, to, mods);
            // A text gesture is complete only after it is typed and committed by leaving paint
            // mode.
            if (kind == Kind::pkText) {
                QTest::keyClicks(box->TextEditor(), QStringLiteral("Hi"));
                box->SetMode(TMode::tmBrowse);
            }
            ASSERT_EQ(painted.size(), 1u);
            // The gesture mirrors drag(): press, integer midpoint and release, plus the modifiers,
            // scale, picture file and typed text.
            const TDrawGesture gesture{.kind = kind,
                                       .down = from,
                                       .up = to,
                                       .points = {from, (from + to) / 2, to},
                                       .shift = mods.testFlag(Qt::ShiftModifier),
                                       .ctrl = mods.testFlag(Qt::ControlModifier),
                                       .sx = scale,
                                       .sy = scale,
                                       .pictureFile = file,
                                       .text = QStringLiteral("Hi")};
            const TPaintObject* made = twin.Draw(gesture, *box);
            ASSERT_NE(made, nullptr);
            // Serialised forms are compared, so every stored field must match, not just the
            // rectangle.
            EXPECT_EQ(made->toStream(true, -1), painted[0].object->toStream(true, -1));
        }
    }
}
