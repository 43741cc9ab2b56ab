// The whiteboard window on an offline client: what it shows of the collection, how the board fits its drawing area,
// the tool bars and panels, and the commands that need no server (saving, clip art, snapshots into a board, the
// library export).

#include "BoardTestKit.h"

#include "protocol/MessageCatalogue.h"
#include "support/Screenshot.h"
#include "support/X11Rerun.h"
#include "whiteboard/ClipArt.h"
#include "whiteboard/ui/ActivePaintBox.h"
#include "whiteboard/ui/ClipArtWindow.h"
#include "whiteboard/ui/DesktopScreenSource.h"
#include "whiteboard/ui/NewBoardDialog.h"
#include "whiteboard/ui/ScreenSnapshotDialog.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace boardtest;
using protocol::code;
using protocol::Msg;
using testing_support::waitUntil;
using whiteboard::TCaptureChoice;
using whiteboard::TCaptureType;
using whiteboard::TMode;
using whiteboard::ui::TBoardCommand;
using whiteboard::ui::TBoardScaling;
using whiteboard::ui::TBoardTool;
using whiteboard::ui::TfrmXBoard;

namespace {

// The desktop as a fixed picture, with a topmost window where the test puts it.
class PictureScreen : public whiteboard::TScreenSource {
public:
    // desktop() is the whole picture and grab() copies the asked area out of it; topmostWindow()
    // returns the public window field, which stays empty until a test sets it.
    explicit PictureScreen(QImage picture) : m_picture(std::move(picture)) {}
    QRect desktop() const override { return m_picture.rect(); }
    QImage grab(const QRect& area) override { return m_picture.copy(area); }
    std::optional<QRect> topmostWindow() const override { return window; }
    std::optional<QRect> window;

private:
    QImage m_picture;
};

// Red follows x and green follows y, each modulo 256, so within 256 pixels each way a pixel's
// colour gives its position, and a grabbed area can be compared exactly with a copy of the same
// rectangle.
QImage gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

// A client with board 1 shown in its window, and the board permission.
struct WindowClient {
    WindowClient() {
        // Board 1 arrives as a state with no objects and is then shown; the permission comes last,
        // so the window already has a current board when its tool bars are switched on.
        deliver(c.tdm(), code(Msg::BoardState), boardState({1, QStringLiteral("Whiteboard"), {}}));
        deliver(c.tdm(), code(Msg::ShowBoard), i32(1));
        c.setPermission(true);
    }
    TfrmXBoard& window() { return *c.area(); }
    TActivePaintBox* box() { return c.box(1); }
    whiteboard::TBoardModel& board() { return *c.board(1); }
    // An empty argument makes an offline client; members are built before the constructor body
    // runs, so deliver already has a core to reach.
    BoardClient c{QString(), Shown::InWindow};
};

} // namespace

TEST(BoardWindow, FittingTheBoard) {
    struct Case {
        QSize design;
        QSize client;
        TBoardScaling scaling;
        QSize expected;
    };
    // The expected sizes fit the board into the client less 3 pixels each way and keep its
    // proportions: 1600 x 1200 in 1000 x 600 scales by min(0.625, 0.5) = 0.5, giving 800 x 600;
    // 600 x 800 in 200 x 1000 scales by 1/3, giving 200 x 266.7, rounded to 267.
    const Case cases[] = {
        {{1600, 1200}, {1003, 603}, TBoardScaling::FitInView, {800, 600}},
        {{1024, 768}, {2003, 603}, TBoardScaling::FitInView, {800, 600}},   // wide area: the height decides
        {{600, 800}, {1003, 403}, TBoardScaling::FitInView, {300, 400}},    // portrait board
        {{600, 800}, {203, 1003}, TBoardScaling::FitInView, {200, 267}},    // portrait in a narrow area
        {{1024, 768}, {1044, 300}, TBoardScaling::FitToWidth, {1024, 768}}, // 20 pixels left for the scroll bar
        {{1024, 768}, {500, 300}, TBoardScaling::OriginalSize, {1024, 768}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmXBoard::fittedSize(c.design, c.client, c.scaling), c.expected) << c.design.width();
}

// The whole way from the drawing area's size to the view's title.
TEST(BoardWindow, FitInViewTitlesTheViewWithItsScale) {
    BoardClient c(QString(), Shown::InWindow);
    TfrmXBoard& w = *c.area();
    QString title;
    QObject::connect(&w, &TfrmXBoard::viewTitleChanged, [&](const QString& t) { title = t; });
    w.setScaling(TBoardScaling::FitInView);
    // Make the drawing area's client 1003 x 603.
    for (int i = 0; i < 3 && w.scrollBox()->maximumViewportSize() != QSize(1003, 603); ++i) {
        // Each round resizes the window by the gap between the wanted and the actual viewport,
        // then processes events so the layout follows; up to three rounds are allowed because one
        // correction may not land exactly.
        w.resize(w.size() + QSize(1003, 603) - w.scrollBox()->maximumViewportSize());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(w.scrollBox()->maximumViewportSize(), QSize(1003, 603));
    // The new board becomes the shown one: 1600 x 1200 in a 1003 x 603 client scales by 0.5, so
    // the box is 800 x 600 and the title carries 50%.
    deliver(c.tdm(), code(Msg::NewBoard), newBoard(2, QStringLiteral("Big"), {1600, 1200}, 3));
    EXPECT_EQ(c.box(2)->size(), QSize(800, 600));
    EXPECT_EQ(title, "Whiteboard - scaled 50%");
    EXPECT_EQ(c.tdm().settings().WBScaleState, 1);
    // The window's own button switches to original size, which resizes the box to the design size
    // and retitles the view at 100%.
    w.scaleButton(TBoardScaling::OriginalSize)->click();
    EXPECT_EQ(c.box(2)->size(), QSize(1600, 1200));
    EXPECT_EQ(title, "Whiteboard - scaled 100%");
}

TEST(BoardWindow, PropertyPanelsFollowTheTool) {
    using namespace whiteboard::ui;
    // The panel constants are combined with |, so each tool's expected value is the set of panels
    // it shows, and 0 means none.
    constexpr unsigned L = LineColourPanel, P = PenWidthPanel, F = FillColourPanel, H = HighlighterWidthPanel,
                       T = FontPanel;
    const std::pair<TBoardTool, unsigned> expected[] = {
        {TBoardTool::Browse, 0},
        {TBoardTool::Line, L | P},
        {TBoardTool::Rectangle, L | P},
        {TBoardTool::Ellipse, L | P},
        {TBoardTool::Text, T},
        {TBoardTool::Image, 0},
        {TBoardTool::Pencil, L | P},
        {TBoardTool::Highlighter, F | H},
        {TBoardTool::FilledRectangle, L | P | F},
        {TBoardTool::FilledEllipse, L | P | F},
        {TBoardTool::CoordSystem, 0},
        {TBoardTool::Pointer, 0},
        {TBoardTool::Eraser, 0},
    };
    WindowClient wc;
    for (const auto& [tool, panels] : expected) {
        wc.window().toolStrip()->action(tool)->trigger();
        EXPECT_EQ(wc.window().propertyBar()->shownPanels(), panels) << static_cast<int>(tool);
    }
    EXPECT_EQ(propertyPanels(TBoardTool::Pencil, false, false), L) << "no pencil width unless pencil widths are on";
    EXPECT_EQ(propertyPanels(TBoardTool::Browse, true, true), T) << "a selected text shows its font";

    // Selecting a text loads its font into the controls without changing it.
    wc.window().toolStrip()->action(TBoardTool::Browse)->trigger();
    const whiteboard::TDrawGesture g{.kind = whiteboard::TPaintObjectKind::pkText, .up = {40, 40}, .text = "Hello"};
    whiteboard::TDrawDefaults d;
    d.DefaultFont.setSize(22);
    // The text is drawn through the model with defaults of size 22, not with the tool, so the font
    // controls are loaded from the object; the size check afterwards shows that loading left it
    // unchanged.
    whiteboard::TPaintObject* text = wc.board().Draw(g, d);
    wc.box()->SetSelectedObject(text);
    EXPECT_EQ(wc.window().propertyBar()->shownPanels(), T);
    EXPECT_EQ(wc.window().propertyBar()->properties().fontSize, 22);
    EXPECT_EQ(text->Font().Size, 22);
    // Changing the size then changes the selected text.
    wc.window().propertyBar()->findChild<QSpinBox*>("eXFontSize")->setValue(26);
    EXPECT_EQ(text->Font().Size, 26);
}

TEST(BoardWindow, FollowsTheCollectionAndThePermission) {
    BoardClient c(QString(), Shown::InWindow);
    TfrmXBoard* w = c.area();
    auto& tdm = c.tdm();
    deliver(tdm, code(Msg::BoardState), boardState({1, QStringLiteral("Whiteboard"), {}}));
    // Board 4's state is deferred, so it is listed but brings no objects.
    deliver(tdm, code(Msg::BoardState), boardState({4, QStringLiteral("Later"), {}, true}));
    // A board created by the server becomes current, and the list then holds three entries with it
    // selected.
    deliver(tdm, code(Msg::NewBoard), newBoard(2, QStringLiteral("Maths"), {800, 600}, 3));
    ASSERT_EQ(w->boardList()->count(), 3);
    EXPECT_EQ(w->boardList()->currentText(), "Maths (2)") << "a board that has not arrived is never selected";

    // A participant without the permission: no tool bars, a read-only board; the board list and the sync panel
    // still work.
    EXPECT_FALSE(w->toolStrip()->isVisible());
    EXPECT_FALSE(w->propertyBar()->isVisible());
    EXPECT_FALSE(w->markupButton()->isEnabled());
    EXPECT_FALSE(w->toolStrip()->action(TBoardTool::Pencil)->isEnabled());
    EXPECT_FALSE(w->toolStrip()->action(TBoardCommand::NewBoard)->isEnabled());
    EXPECT_TRUE(c.box(2)->Readonly);
    w->boardList()->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for user interaction, so the
    // signal is emitted by hand to reach the window's handler.
    emit w->boardList()->activated(0);
    EXPECT_EQ(c.boards().currentIndex(), 1);
    w->syncPanel()->click();
    EXPECT_EQ(c.boards().currentIndex(), 2) << "back to the board the room shows";
    w->scaleButton(TBoardScaling::FitToWidth)->click();
    EXPECT_EQ(w->scaling(), TBoardScaling::FitToWidth);

    wire::BoardMarkupRecord hide;
    hide.setBoardIndex(2);
    hide.setState(0);
    // State 0 hides the markup of board 2; the record is delivered as its raw fixed bytes.
    deliver(tdm, code(Msg::BoardMarkup), fixed(hide));
    EXPECT_EQ(w->markupPanel()->text(), "Markup Hidden");
    EXPECT_TRUE(w->markupPanel()->styleSheet().contains("red"));

    // With the permission the tools show, and a tool draws with the properties picked.
    c.setPermission(true);
    ASSERT_TRUE(w->toolStrip()->isVisible());
    EXPECT_TRUE(w->markupButton()->isEnabled());
    w->markupButton()->click();
    EXPECT_EQ(w->markupPanel()->text(), "Markup Visible");
    EXPECT_TRUE(c.board(2)->MarkupVisible());
    EXPECT_FALSE(w->toolStrip()->action(TBoardCommand::EraseMarkup)->isEnabled()) << "nothing to erase";
    // The pen width is set before a tool is chosen; the drawn object and the stored default pen
    // width are both expected at 7.
    w->propertyBar()->findChild<QSpinBox*>("eXPenSize")->setValue(7);
    // The tool button is clicked rather than the action triggered, so the button path is covered;
    // afterwards the window is out of browse mode.
    QTest::mouseClick(w->toolStrip()->toolButton(TBoardTool::Rectangle), Qt::LeftButton);
    EXPECT_FALSE(w->markupButton()->isEnabled()) << "markup switches in browse mode only";
    TActivePaintBox* board = c.box(2);
    // Drag points are box pixels; a press at (20, 20), moves and a release at (120, 90) leave
    // exactly one rectangle.
    drag(board, {{20, 20}, {120, 90}});
    ASSERT_EQ(c.board(2)->ObjectsCount(), 1);
    EXPECT_EQ(c.board(2)->Objects().front()->PenWidth(), 7);
    EXPECT_EQ(tdm.settings().DefPenWidth, 7);
    EXPECT_TRUE(w->toolStrip()->action(TBoardCommand::EraseMarkup)->isEnabled());

    // Losing it hides them again and takes the board back to browsing.
    c.setPermission(false);
    EXPECT_FALSE(w->toolStrip()->isVisible());
    EXPECT_TRUE(w->toolStrip()->action(TBoardTool::Browse)->isChecked());
    EXPECT_EQ(board->Mode(), TMode::tmBrowse);
}

// The dialog stays open on a refusal, says why, and on OK hands the window a request the room is sent.
TEST(BoardWindow, NewBoardDialogRefusesThenSends) {
    WindowClient wc;
    QTemporaryDir dir;
    // The dialog gets default window settings, no templates and the client's prompt, whose
    // recorded box texts are how each refusal is read back.
    whiteboard::ui::TfrmNewBoard dialog(whiteboard::TBoardWindowSettings{}, {}, wc.c.client().prompt());
    const auto lastBox = [&] {
        // value() gives an empty string for an out-of-range index, so this returns "" rather than
        // failing when nothing has been shown yet.
        return wc.c.client().prompt().boxTexts().value(-1 + wc.c.client().prompt().boxTexts().size());
    };
    dialog.titleEdit()->clear();
    // accept() is called directly; on a refusal the dialog stays open and its result remains
    // Rejected.
    dialog.accept();
    EXPECT_EQ(lastBox(), "Please type a title for your new whiteboard.");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.titleEdit()->setText(QStringLiteral("Photo"));
    dialog.setKind(whiteboard::TNewBoardKind::Image);
    dialog.accept();
    EXPECT_TRUE(lastBox().startsWith("No image selected."));
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(dir.filePath(QStringLiteral("Harbour.jpg"))));
    // chooseImage replaces the file dialog, so selectImage picks up the saved picture without any
    // user input.
    dialog.chooseImage = [&] { return dir.filePath(QStringLiteral("Harbour.jpg")); };
    dialog.selectImage();
    EXPECT_EQ(dialog.titleEdit()->text(), "Harbour") << "the picture's name becomes the title";
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.request().size, QSize(300, 200));
    EXPECT_EQ(dialog.request().jpegQuality, 60);
}

// Saved as the board renders at its design size: PNG and bitmap exactly, JPEG at quality 100 closely.
TEST(BoardWindow, SavingABoardAndReadingTheFileBack) {
    WindowClient wc;
    whiteboard::TBoardModel& board = wc.board();
    board.BoardTitle = QStringLiteral("Week 3. Fractions");
    whiteboard::TDrawDefaults d;
    d.DefaultPenWidth = 4;
    d.DefaultPenColor = 0x0000FF;
    d.DefaultBackColor = 0x00FF00;
    using K = whiteboard::TPaintObjectKind;
    // Each shape's position is computed from its kind's numeric value, so the four shapes land at
    // different x positions.
    for (K kind : {K::pkFilledRectangle, K::pkEllipse, K::pkLine, K::pkCoordSystem})
        board.Draw({.kind = kind,
                    .down = {30 + 100 * static_cast<int>(kind), 40},
                    .up = {160 + 90 * static_cast<int>(kind), 300}},
                   d);
    board.Draw({.kind = K::pkHighlighter, .points = {{50, 500}, {600, 520}, {900, 450}}}, d);
    // The model's own render is the reference that every saved file is compared with, pixel by
    // pixel.
    const QImage rendered = board.Render();

    QTemporaryDir dir;
    QString suggested;
    for (const char* name : {"board.png", "board.bmp", "board.jpg", "board"}) {
        // askSaveFile replaces the save dialog: it records the suggested name and answers with
        // this round's file name.
        wc.window().askSaveFile = [&](const QString& s) {
            suggested = s;
            return dir.filePath(QLatin1String(name));
        };
        wc.window().saveBoard();
        // A name without an extension is expected on disk with .jpg added, which is why that round
        // is also judged as JPEG.
        const QString file = dir.filePath(QLatin1String(name)) + (QLatin1String(name) == "board" ? ".jpg" : "");
        const QImage back = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), QSize(1024, 768)) << name;
        // JPEG's colour subsampling blurs sharp colour edges even at quality 100: it is held to the mean.
        const bool jpeg = QByteArray(name).contains("jpg") || QLatin1String(name) == "board";
        qint64 worst = 0, total = 0;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x) {
                const QRgb a = back.pixel(x, y), b = rendered.pixel(x, y);
                // A pixel's difference is the largest of its three channel gaps; PNG and BMP must
                // show none anywhere, JPEG must average under 1 over all 1024 x 768 pixels.
                const int diff = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                worst = std::max<qint64>(worst, diff);
                total += diff;
            }
        if (jpeg)
            EXPECT_LT(double(total) / (back.width() * back.height()), 1.0) << name;
        else
            EXPECT_EQ(worst, 0) << name;
    }
    // The title's full stop becomes an underscore in the suggested name, followed by .jpg; the
    // last round's suggestion is checked.
    EXPECT_EQ(suggested, "Week 3_ Fractions.jpg");

    // Every board as JPEG into a folder; a folder that is not there is refused.
    wc.window().askFolder = [&] { return dir.filePath(QStringLiteral("missing")); };
    wc.window().saveAllBoards();
    EXPECT_EQ(wc.c.client().prompt().boxTexts().last(), "This folder does not exist or cannot be accessed.");
    wc.window().askFolder = [&] { return dir.path(); };
    wc.window().saveAllBoards();
    // The file for the one board is named with a leading 0, a space and the same sanitised title.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("0 Week 3_ Fractions.jpg"))));
}

TEST(BoardWindow, ClipArtGoesBesideTheSelectionThenBelowIt) {
    WindowClient wc;
    QTemporaryDir dir;
    QImage star(400, 200, QImage::Format_RGB32);
    star.fill(Qt::blue);
    const QString file = dir.filePath(QStringLiteral("star.png"));
    ASSERT_TRUE(star.save(file));
    // The window is set to original size before the pictures go in.
    wc.window().setScaling(TBoardScaling::OriginalSize);
    wc.window().insertClipArt(file);
    wc.window().insertClipArt(file);
    wc.window().insertClipArt(file);
    wc.window().insertClipArt(file);
    const auto& objects = wc.board().Objects();
    // Each insert selects the new picture, so the next is placed 5 pixels to its right: 0, 405,
    // 810. From 810 the next would start at 1215, past 1024 - 30 = 994, so it goes to x 0, 5
    // pixels below the row: y 205.
    ASSERT_EQ(objects.size(), 4u);
    const auto at = [&](int i) {
        return QRect(QPoint(objects[i]->Left(), objects[i]->Top()), QPoint(objects[i]->Right(), objects[i]->Bottom()));
    };
    EXPECT_EQ(at(0).topLeft(), QPoint(0, 0)) << "nothing selected";
    // A QRect built from two corners counts both, so width() is Right - Left + 1; subtracting one
    // checks that Right - Left equals the picture's 400 pixels.
    EXPECT_EQ(at(0).width() - 1, 400) << "natural size";
    EXPECT_EQ(at(1).topLeft(), QPoint(405, 0));
    EXPECT_EQ(at(2).topLeft(), QPoint(810, 0)) << "810 does not pass 1024 - 30, though the picture does";
    EXPECT_EQ(at(3).topLeft(), QPoint(0, 205)) << "past the right edge: below, at the left";
    EXPECT_EQ(wc.box()->SelectedObject(), objects[3].get());
}

TEST(BoardWindow, ClipArtLibraryShowsGroupsAndInserts) {
    WindowClient wc;
    QTemporaryDir root;
    for (const char* group : {"Maths", "Shapes"})
        QDir(root.path()).mkpath(QLatin1String(group));
    for (const char* name : {"Maths/Pi.png", "Maths/Sum.png", "Shapes/Star.png"}) {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(root.filePath(QLatin1String(name))));
    }
    // The library opens on Shapes, the group named as last used, so it shows that group's one
    // picture.
    whiteboard::ui::TfrmClipArt library(root.path(), QString(), QStringLiteral("Shapes"));
    EXPECT_EQ(library.groupBox()->count(), 2);
    EXPECT_EQ(library.group(), "Shapes") << "the group last used";
    EXPECT_EQ(library.pictures()->count(), 1);
    QString stored;
    QObject::connect(&library, &whiteboard::ui::TfrmClipArt::placeChanged,
                     [&](const QString&, const QString& group) { stored = group; });
    // Changing the combo's index switches groups, and the library reports the new group through
    // placeChanged.
    library.groupBox()->setCurrentIndex(0);
    EXPECT_EQ(stored, "Maths");
    ASSERT_EQ(library.pictures()->count(), 2);
    library.pictures()->setCurrentRow(1);
    // insertRequested is connected to the window here, so the click inserts the picture at row 1
    // into board 1 as an image object.
    QObject::connect(&library, &whiteboard::ui::TfrmClipArt::insertRequested, &wc.window(), &TfrmXBoard::insertClipArt);
    library.insertButton()->click();
    ASSERT_EQ(wc.board().ObjectsCount(), 1);
    EXPECT_EQ(wc.board().Objects().front()->Kind(), whiteboard::TPaintObjectKind::pkImage);
}

// The installation's pictures: every clip-art group and template loads as a board picture.
TEST(BoardWindow, ShippedClipArtAndTemplatesLoad) {
    // The installation folder comes from the environment; without it the test skips instead of
    // failing.
    const QString bin = qEnvironmentVariable("AULORA_BIN");
    if (bin.isEmpty())
        GTEST_SKIP() << "AULORA_BIN names the installation";
    const QString root = whiteboard::clipArtRoot(QString(), bin);
    const QStringList groups = whiteboard::clipArtGroups(root);
    EXPECT_TRUE(groups.contains("Mathematics")) << groups.join(", ").toStdString();
    int pictures = 0;
    for (const QString& g : groups)
        for (const QString& f : whiteboard::clipArtPictures(root, g)) {
            const auto p = whiteboard::loadPictureFile(f);
            ASSERT_TRUE(p) << f.toStdString();
            EXPECT_EQ(p->transparent, std::optional<QRgb>(qRgb(255, 255, 255))) << "white shows the board through";
            ++pictures;
        }
    EXPECT_GE(pictures, 40);
    // Templates are read from the installation's WbTemplates folder; each must become a
    // TNewBoardRequest rather than the variant's other alternative.
    const QStringList templates = whiteboard::boardTemplates({QDir(bin).filePath(QStringLiteral("WbTemplates"))});
    EXPECT_GE(templates.size(), 3);
    for (const QString& t : templates)
        EXPECT_TRUE(std::holds_alternative<whiteboard::TNewBoardRequest>(
            whiteboard::newBoardRequest({.kind = whiteboard::TNewBoardKind::Template, .templateFile = t})));
}

// Into the current board at (10, 10) at its natural size; an area cut by the user; nothing when the topmost window
// is unknown.
TEST(BoardWindow, SnapshotsGoIntoTheCurrentBoard) {
    WindowClient wc;
    wc.window().setScaling(TBoardScaling::OriginalSize);
    const QImage desktop = gradient({640, 480});
    // The window takes ownership of the screen source, so a raw pointer is kept to set its topmost
    // window later.
    auto screen = std::make_unique<PictureScreen>(desktop);
    PictureScreen* source = screen.get();
    wc.window().setScreenSource(std::move(screen));
    TCaptureChoice choice;
    // The program is not hidden and no new board is made, so every capture goes into board 1.
    choice.hideProgram = false;
    choice.newBoard = false;
    // askArea answers as if the user cut a 64 x 32 area at (100, 50) out of the shown desktop.
    wc.window().askArea = [](const QImage&) { return std::optional(QRect(100, 50, 64, 32)); };
    for (TCaptureType type : {TCaptureType::Desktop, TCaptureType::Area, TCaptureType::TopmostWindow}) {
        choice.type = type;
        wc.window().askSnapshot = [&] { return std::optional(choice); };
        const int before = wc.board().ObjectsCount();
        wc.window().captureScreen();
        EXPECT_FALSE(wc.window().toolStrip()->action(TBoardCommand::Capture)->isEnabled()) << "one at a time";
        // The Capture action is disabled while a capture is pending and enabled again when it
        // ends, which is what the wait polls for.
        ASSERT_TRUE(waitUntil([&] { return wc.window().toolStrip()->action(TBoardCommand::Capture)->isEnabled(); }));
        if (type == TCaptureType::TopmostWindow) {
            EXPECT_EQ(wc.board().ObjectsCount(), before) << "no topmost window known: abandoned";
            continue;
        }
        ASSERT_EQ(wc.board().ObjectsCount(), before + 1);
        const whiteboard::TPaintObject& o = *wc.board().Objects().back();
        // Because the gradient ties each colour to its position, an exact match shows that the
        // right area was cut, not only that its size is right.
        const QImage expected = type == TCaptureType::Area ? desktop.copy(100, 50, 64, 32) : desktop;
        EXPECT_EQ(QPoint(o.Left(), o.Top()), QPoint(10, 10));
        EXPECT_EQ(o.Right() - o.Left(), expected.width());
        EXPECT_EQ(o.Image().image.convertToFormat(QImage::Format_RGB32), expected);
    }
    // choice still holds TopmostWindow and askSnapshot reads it by reference, so this capture uses
    // the window set here; the board reaches three objects, after the desktop and the area.
    source->window = QRect(200, 100, 120, 90);
    wc.window().captureScreen();
    ASSERT_TRUE(waitUntil([&] { return wc.board().ObjectsCount() == 3; }));
    EXPECT_EQ(wc.board().Objects().back()->Image().image.size(), QSize(120, 90));
    // No temporary screenshot file may remain in the client's temp folder once the capture is
    // done.
    EXPECT_FALSE(QFile::exists(QDir(wc.c.tdm().folders().temp).filePath(QStringLiteral("tmp_screenshot.bmp"))));
}

TEST(BoardWindow, StoringTheBoardInTheLibrary) {
    WindowClient wc;
    QAction* store = wc.window().toolStrip()->action(TBoardCommand::StoreToLibrary);
    EXPECT_FALSE(store->isEnabled()) << "no presentation library to store in";
    std::optional<protocol::PresentationUpload> handed;
    std::function<void(bool)> finish;
    // The upload hook is replaced: it keeps the request and the completion callback, so the test
    // decides when the upload ends and whether it succeeded.
    wc.c.tdm().hooks().uploadPresentation = [&](const protocol::PresentationUpload& u, std::function<void(bool)> done) {
        handed = u;
        finish = std::move(done);
    };
    // With the upload hook set and a second board delivered, the store action is expected enabled.
    deliver(wc.c.tdm(), code(Msg::NewBoard), newBoard(2, QStringLiteral("Second"), {640, 480}, 3));
    EXPECT_TRUE(store->isEnabled());
    wc.window().askLibraryName = [] { return std::optional(QStringLiteral("Lesson one")); };
    store->trigger();
    ASSERT_TRUE(handed);
    // The upload key starts with a prefix built from the client's own user id.
    EXPECT_TRUE(handed->key.startsWith(QStringLiteral("wbrd%1_r").arg(wc.c.id())));
    EXPECT_EQ(handed->group, "Stored Whiteboard Images");
    ASSERT_TRUE(QFile::exists(handed->indexFile));
    ASSERT_EQ(QImage(handed->pages.value(0)).size(), QSize(640, 480));
    // A successful finish removes the index file and the page image and shows the success text.
    finish(true);
    EXPECT_FALSE(QFile::exists(handed->indexFile));
    EXPECT_FALSE(QFile::exists(handed->pages.value(0)));
    EXPECT_EQ(wc.c.client().prompt().boxTexts().last(),
              "Your whiteboard was succesfully uploaded.\r\nYou can find it in the presentation library.");
    // A second store ended by a failed finish shows the error text instead.
    store->trigger();
    finish(false);
    EXPECT_EQ(wc.c.client().prompt().boxTexts().last(),
              "Errors occured while uploading the whiteboard. Please try again later.");
}

TEST(BoardWindow, TheWheelScrollsTheDrawingArea) {
    WindowClient wc;
    wc.window().setScaling(TBoardScaling::OriginalSize);
    wc.window().resize(700, 500);
    QCoreApplication::processEvents();
    QScrollBar* bar = wc.window().scrollBox()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // One wheel notch is 120 units; the expected scroll is the system's wheel lines times two
    // single steps, and a negative delta scrolls down.
    const int step = QApplication::wheelScrollLines() * 2 * bar->singleStep();
    QWidget* viewport = wc.window().scrollBox()->viewport();
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    };
    wheel(-120);
    // The scroll is capped at the bar's maximum when the board is shorter than one wheel step past
    // the view.
    EXPECT_EQ(bar->value(), std::min(step, bar->maximum()));
    wheel(120);
    EXPECT_EQ(bar->value(), 0);
}

// At 1:1 the scroll box holds exactly the shown board and every board shown starts at its top-left corner, even
// after the user scrolled the one before to its far end; Fit and Width leave only the scroll bars they need.
TEST(BoardWindow, TheScrollBoxHoldsTheShownBoardFromItsTopLeft) {
    WindowClient wc;
    TfrmXBoard& w = wc.window();
    QScrollArea* scroll = w.scrollBox();
    QScrollBar* h = scroll->horizontalScrollBar();
    QScrollBar* v = scroll->verticalScrollBar();
    // Events are processed after each resize so the scroll area and its bars follow the new size
    // before they are read.
    const auto layOut = [&](QSize windowSize) {
        w.resize(windowSize);
        QCoreApplication::processEvents();
    };
    const auto expectBoardAtTopLeft = [&](QSize board, const char* step) {
        EXPECT_EQ(w.drawer()->size(), board) << step;
        EXPECT_EQ(h->maximum(), board.width() - scroll->viewport()->width()) << step;
        EXPECT_EQ(v->maximum(), board.height() - scroll->viewport()->height()) << step;
        EXPECT_EQ(h->value(), 0) << step;
        EXPECT_EQ(v->value(), 0) << step;
    };
    layOut({1024, 720});
    w.setScaling(TBoardScaling::OriginalSize);
    expectBoardAtTopLeft({1024, 768}, "on entry");

    // Scrolling to the far corner before each board switch shows that the next board is still
    // shown from 0, 0.
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    deliver(wc.c.tdm(), code(Msg::NewBoard), newBoard(2, QStringLiteral("Big"), {1600, 1200}, 3));
    ASSERT_EQ(wc.c.boards().currentIndex(), 2);
    expectBoardAtTopLeft({1600, 1200}, "a new board");
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    deliver(wc.c.tdm(), code(Msg::ShowBoard), i32(1));
    expectBoardAtTopLeft({1024, 768}, "back to the first board");

    struct Case {
        QSize window;
        TBoardScaling scaling;
        bool vertical;
    };
    const Case cases[] = {
        {{1024, 720}, TBoardScaling::FitInView, false},
        {{700, 900}, TBoardScaling::FitInView, false},
        {{1024, 720}, TBoardScaling::FitToWidth, true}, // the board is taller than the area
        {{700, 900}, TBoardScaling::FitToWidth, false},
    };
    for (const Case& c : cases) {
        // Each case starts again at 1:1 scrolled to the far corner, so switching to the fitting
        // scaling must both reset the position and drop the horizontal bar.
        w.setScaling(TBoardScaling::OriginalSize);
        layOut(c.window);
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        w.setScaling(c.scaling);
        QCoreApplication::processEvents();
        const QString at = QStringLiteral("%1 x %2, scaling %3")
                               .arg(c.window.width())
                               .arg(c.window.height())
                               .arg(static_cast<int>(c.scaling));
        EXPECT_FALSE(h->isVisible()) << at.toStdString();
        EXPECT_EQ(v->isVisible(), c.vertical) << at.toStdString();
        EXPECT_EQ(h->value(), 0) << at.toStdString();
        // Under a fitting scaling the box is never wider than the viewport.
        EXPECT_LE(wc.box()->width(), scroll->viewport()->width()) << at.toStdString();
    }
}

// A board with every kind of object, with the permission and the pencil chosen, as a user sees it. Every object
// shows on the board; with AULORA_SCREENSHOT_DIR set, the window is saved there for a look.
TEST(BoardWindow, ABoardOfEveryKindOnScreen) {
    WindowClient wc;
    using K = whiteboard::TPaintObjectKind;
    whiteboard::TBoardModel& board = wc.board();
    whiteboard::TDrawDefaults d;
    d.DefaultPenWidth = 3;
    // Pen colours go through the shared defaults, which later objects keep unless changed;
    // freehand kinds get 21 points from down.x to up.x, rising 2 pixels per point and jumping 30
    // for every other pair.
    const auto draw = [&](K kind, QPoint down, QPoint up, std::uint32_t colour) {
        d.DefaultPenColor = colour;
        whiteboard::TDrawGesture g{.kind = kind, .down = down, .up = up};
        if (whiteboard::isFreehand(kind))
            for (int i = 0; i <= 20; ++i)
                g.points.push_back(down + QPoint((up.x() - down.x()) * i / 20, (i % 4 < 2 ? 0 : 30) + i * 2));
        return board.Draw(g, d);
    };
    std::vector<whiteboard::TPaintObject*> drawn;
    drawn.push_back(draw(K::pkLine, {40, 40}, {300, 120}, 0x0000C0));
    drawn.push_back(draw(K::pkRectangle, {340, 40}, {520, 160}, 0xC00000));
    drawn.push_back(draw(K::pkEllipse, {560, 40}, {760, 170}, 0x008000));
    drawn.push_back(draw(K::pkRoundRect, {800, 40}, {980, 160}, 0x800080));
    d.DefaultBackColor = 0x40C0FF;
    drawn.push_back(draw(K::pkFilledRectangle, {40, 220}, {240, 340}, 0x000000));
    d.DefaultBackColor = 0xFFC040;
    drawn.push_back(draw(K::pkFilledEllipse, {280, 210}, {460, 350}, 0x804000));
    drawn.push_back(draw(K::pkCoordSystem, {520, 200}, {800, 420}, 0x000000));
    drawn.push_back(draw(K::pkPencil, {40, 420}, {420, 470}, 0x0000FF));
    d.DefaultHighliteColor = 0x00FFFF;
    drawn.push_back(draw(K::pkHighlighter, {40, 520}, {460, 540}, 0));
    d.DefaultFont.setSize(20);
    d.DefaultFont.Color = 0x0000C0;
    drawn.push_back(
        board.Draw({.kind = K::pkText, .up = {520, 470}, .text = QStringLiteral("Fractions: 3/4 = 0.75")}, d));
    QTemporaryDir dir;
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(qRgb(250, 230, 160));
    QPainter(&picture).drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("picture"));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("picture.png"))));
    drawn.push_back(board.InsertImage(dir.filePath(QStringLiteral("picture.png")), {820, 440, 0, 0}, true, d));
    // Symbols come from the installation's Mathematics clip art; up to six are placed 75 pixels
    // apart along y 560.
    const QString clipArt = QDir(qEnvironmentVariable("AULORA_BIN")).filePath(QStringLiteral("ClipArt/Mathematics"));
    const QStringList symbols = whiteboard::clipArtPictures(QFileInfo(clipArt).path(), QStringLiteral("Mathematics"));
    for (int i = 0; i < std::min<int>(symbols.size(), 6); ++i)
        drawn.push_back(board.InsertImage(symbols[i], {520 + 75 * i, 560, 0, 0}, true, d));

    // Each object leaves its mark inside its frame on the rendered board.
    const QImage rendered = board.Render();
    // Each object must leave a pixel that is not white inside its normalised frame; frame pixels
    // outside the render are skipped.
    for (const whiteboard::TPaintObject* o : drawn) {
        ASSERT_NE(o, nullptr);
        const QRect frame = QRect(QPoint(o->Left(), o->Top()), QPoint(o->Right(), o->Bottom())).normalized();
        bool marked = false;
        for (int y = frame.top(); y <= frame.bottom() && !marked; ++y)
            for (int x = frame.left(); x <= frame.right() && !marked; ++x)
                marked = rendered.rect().contains(x, y) && rendered.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(marked) << static_cast<int>(o->Kind());
    }

    wc.window().setScaling(TBoardScaling::FitInView);
    wc.window().toolStrip()->action(TBoardTool::Pencil)->trigger();
    // Without the screenshot folder variable the test ends after the checks, since everything
    // below only saves pictures.
    if (qEnvironmentVariableIsEmpty("AULORA_SCREENSHOT_DIR"))
        return;
    QTest::qWait(300);
    testing_support::saveShot(wc.window(), QStringLiteral("whiteboard-window.png"));
    // The window's own dialogs as they first open.
    const QString bin = qEnvironmentVariable("AULORA_BIN");
    whiteboard::ui::TfrmNewBoard newBoard(
        whiteboard::TBoardWindowSettings{},
        whiteboard::boardTemplates({QDir(bin).filePath(QStringLiteral("WbTemplates"))}), wc.c.client().prompt());
    whiteboard::ui::TfrmScreenSnapshot snapshot(whiteboard::TCaptureChoice{});
    whiteboard::ui::TfrmClipArt library(QString(), bin, QStringLiteral("Mathematics"));
    const std::pair<QWidget*, const char*> dialogs[] = {{&newBoard, "whiteboard-new.png"},
                                                        {&snapshot, "whiteboard-snapshot.png"},
                                                        {&library, "whiteboard-clipart.png"}};
    for (const auto& [dialog, name] : dialogs) {
        dialog->show();
        QTest::qWait(200);
        testing_support::saveShot(*dialog, QLatin1String(name));
    }
    newBoard.setKind(whiteboard::TNewBoardKind::Template);
    QTest::qWait(100);
    testing_support::saveShot(newBoard, QStringLiteral("whiteboard-new-template.png"));
}

// The desktop's pixels through the program's screen grabber, in their own colours, where a window shows them.
TEST(BoardWindow, DesktopSnapshotsTakeTheScreensPixels) {
    // Real screen pixels are read only on X11; on another platform the test reruns itself under
    // X11 and returns here.
    if (QGuiApplication::platformName() != u"xcb") {
        rerunCurrentTestUnderX11();
        return;
    }
    QWidget patch;
    // A frameless patch kept on top with a known colour, so the grabbed pixels can only come from
    // it.
    patch.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    patch.setStyleSheet(QStringLiteral("background: #E01020"));
    patch.setGeometry(40, 50, 120, 90);
    patch.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&patch));
    whiteboard::ui::TDesktopScreenSource screen;
    EXPECT_EQ(screen.desktop().size(), QGuiApplication::primaryScreen()->size());
    const QRect area(patch.mapToGlobal(QPoint(20, 20)), QSize(40, 30));
    // The area starts at the patch's (20, 20), so its pixel (20, 15) is the patch's (40, 35),
    // inside 120 x 90; the check is polled, and the last grabbed value is reported in hex on
    // failure.
    ASSERT_TRUE(waitUntil([&] { return screen.grab(area).pixel(20, 15) == qRgb(0xE0, 0x10, 0x20); }))
        << std::hex << screen.grab(area).pixel(20, 15);
    EXPECT_EQ(screen.grab(area).size(), QSize(40, 30));
}
