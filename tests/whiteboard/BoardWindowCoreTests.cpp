// What the whiteboard window decides without its widgets: new board requests and their refusals, where clip art
// goes, the library export, the window's stored choices.

#include "protocol/SettingsStore.h"
#include "whiteboard/BoardExport.h"
#include "whiteboard/BoardModel.h"
#include "whiteboard/BoardWindowSettings.h"
#include "whiteboard/ClipArt.h"
#include "whiteboard/NewBoardRequest.h"
#include "whiteboard/Picture.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace whiteboard;

namespace {

// Writes a solid picture whose format follows the file extension. A failed save is only an EXPECT,
// so the calling test goes on and fails later on the missing file.
QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 200));
    const QString file = dir.filePath(name);
    EXPECT_TRUE(picture.save(file));
    return file;
}

} // namespace

TEST(NewBoardRequest, EachKindAndItsRefusals) {
    QTemporaryDir dir;
    const QString picture = writePicture(dir, QStringLiteral("photo.png"), {320, 200});
    const QString noTemplate = QStringLiteral("This template cannot be located. It might have been deleted from the "
                                              "templates folder.");
    const QString noImage = QStringLiteral("No image selected. Please click the \"Select Image\" button and pick an "
                                           "image file from your disk.");
    // An empty refusal marks a case that must succeed; size and quality are then checked against
    // the request.
    struct Case {
        TNewBoardChoice choice;
        QString refusal;
        QSize size;
        int quality;
    };
    // The kind is left at its default, which the checks at the end of the loop treat as Blank. The
    // colour 0x00FFFF lets a blank board be told apart from the white of picture boards.
    const auto blank = [](int sizeIndex, QSize custom, QString title = QStringLiteral("Maths")) {
        TNewBoardChoice c;
        c.title = std::move(title);
        c.sizeIndex = sizeIndex;
        c.customSize = custom;
        c.colour = 0x00FFFF;
        return c;
    };
    // The conditional picks which member receives the file, so one lambda serves templates and
    // images. Quality 35 shows whether a kind keeps the caller's quality.
    const auto picked = [](TNewBoardKind kind, const QString& file) {
        TNewBoardChoice c;
        c.kind = kind;
        (kind == TNewBoardKind::Template ? c.templateFile : c.imageFile) = file;
        c.imageQuality = 35;
        return c;
    };
    // Size indexes 0, 1 and 3 give 800 × 600, 1024 × 768 and 1600 × 1200. A template gets
    // kTemplateQuality whatever the choice says, while an image keeps 35. An empty and a missing
    // image file get the same refusal.
    const Case cases[] = {
        {blank(0, {}), {}, {800, 600}, kDefaultImageQuality},
        {blank(1, {}), {}, {1024, 768}, kDefaultImageQuality},
        {blank(3, {}), {}, {1600, 1200}, kDefaultImageQuality},
        {blank(kCustomBoardSize, {640, 480}), {}, {640, 480}, kDefaultImageQuality},
        {blank(kCustomBoardSize, {16384, 16384}),
         QStringLiteral("Please type a width and a height from 1 to 16384 pixels."),
         {},
         0},
        {blank(1, {}, QStringLiteral("   ")), QStringLiteral("Please type a title for your new whiteboard."), {}, 0},
        {picked(TNewBoardKind::Template, picture), {}, {320, 200}, kTemplateQuality},
        {picked(TNewBoardKind::Template, dir.filePath(QStringLiteral("gone.png"))), noTemplate, {}, 0},
        {picked(TNewBoardKind::Image, picture), {}, {320, 200}, 35},
        {picked(TNewBoardKind::Image, QString()), noImage, {}, 0},
        {picked(TNewBoardKind::Image, dir.filePath(QStringLiteral("gone.png"))), noImage, {}, 0},
    };
    for (const Case& c : cases) {
        const auto result = newBoardRequest(c.choice);
        // The trace names the case by title and kind number. Picture cases have no title, so only
        // the number tells them apart.
        SCOPED_TRACE(c.choice.title.toStdString() + " " + std::to_string(static_cast<int>(c.choice.kind)));
        if (!c.refusal.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<QString>(result));
            EXPECT_EQ(std::get<QString>(result), c.refusal);
            continue;
        }
        // The streamed message is evaluated only when the assertion fails, so std::get<QString>
        // runs only when the result really holds a refusal.
        ASSERT_TRUE(std::holds_alternative<TNewBoardRequest>(result)) << std::get<QString>(result).toStdString();
        const TNewBoardRequest& r = std::get<TNewBoardRequest>(result);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.jpegQuality, c.quality);
        // Only picture boards carry a picture, and they always get a white colour.
        EXPECT_EQ(r.picture.isNull(), c.choice.kind == TNewBoardKind::Blank);
        EXPECT_EQ(r.colour, c.choice.kind == TNewBoardKind::Blank ? 0x00FFFF : kColorWhite);
    }
}

// Two folders hold a same-named picture differing only in case, plus a text file. Only the
// installed "Lined.png" survives, so the earlier folder wins a clash and non-pictures are skipped.
// The result is sorted by file name.
TEST(NewBoardRequest, TemplatesArePicturesOfTheFoldersByName) {
    QTemporaryDir installed, own;
    writePicture(installed, QStringLiteral("Lined.png"), {8, 8});
    writePicture(installed, QStringLiteral("Graph.jpg"), {8, 8});
    writePicture(own, QStringLiteral("lined.png"), {8, 8});
    writePicture(own, QStringLiteral("Agenda.bmp"), {8, 8});
    QFile(own.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    QStringList names;
    for (const QString& f : boardTemplates({installed.path(), own.path()}))
        names << QFileInfo(f).fileName() + u'@' + (f.startsWith(installed.path()) ? u'i' : u'o');
    EXPECT_EQ(names, (QStringList{"Agenda.bmp@o", "Graph.jpg@i", "Lined.png@i"}));
    // Only the directory and the last extension are removed, so inner dots stay in the title.
    EXPECT_EQ(titleOfPictureFile(QStringLiteral("/x/Solar System.v2.png")), "Solar System.v2");
}

// Right of the selected object, or below it at the left edge once that passes the board's width less 30 units.
TEST(ClipArt, PlacementRule) {
    struct Case {
        TRect selected;
        double sx;
        QPoint expected;
    };
    // The object's Right plus a gap of 5, and its Bottom plus 5, are scaled by sx. The limit 1024
    // - 30 = 994 is tested before scaling. In the last case, 992 + 5 = 997 passes 994 although 997
    // × 0.75 would not, so it goes below: (91 + 5) × 0.75 = 72.
    const Case cases[] = {
        {{100, 40, 200, 90}, 1.0, {205, 40}},
        {{100, 40, 200, 90}, 0.5, {102, 20}}, // round(102.5) goes to the even neighbour
        {{800, 40, 989, 90}, 1.0, {994, 40}}, // 994 is exactly the limit: still to the right
        {{800, 40, 990, 90}, 1.0, {0, 95}},   // near the right edge: below, at the left edge
        {{800, 40, 992, 91}, 0.75, {0, 72}},
    };
    for (const Case& c : cases) {
        TPaintObject o(nullptr, 1, 1);
        o.SetKind(TPaintObjectKind::pkRectangle);
        o.SetRect(c.selected.Left, c.selected.Top, c.selected.Right, c.selected.Bottom);
        EXPECT_EQ(clipArtPlacement(&o, 1024, c.sx), c.expected) << c.selected.Right << " at " << c.sx;
    }
    // Without a selected object, clip art goes to the origin.
    EXPECT_EQ(clipArtPlacement(nullptr, 1024, 1.0), QPoint(0, 0));
}

TEST(ClipArt, GroupsAreTheRootsFolders) {
    QTemporaryDir program, own;
    QDir(program.path()).mkpath(QStringLiteral("ClipArt/Shapes"));
    QDir(own.path()).mkpath(QStringLiteral("Maths"));
    QDir(own.path()).mkpath(QStringLiteral("Animals"));
    writePicture(own, QStringLiteral("Maths/b.png"), {4, 4});
    writePicture(own, QStringLiteral("Maths/a.jpg"), {4, 4});
    writePicture(own, QStringLiteral("outside.png"), {4, 4});

    // An empty or missing own folder falls back to the program's ClipArt folder.
    EXPECT_EQ(clipArtRoot(QString(), program.path()), QDir(program.path()).filePath(QStringLiteral("ClipArt")));
    EXPECT_EQ(clipArtRoot(own.filePath(QStringLiteral("missing")), program.path()),
              QDir(program.path()).filePath(QStringLiteral("ClipArt")));
    const QString root = clipArtRoot(own.path(), program.path());
    // The groups are the root's subfolders in name order, the empty Animals included. The loose
    // outside.png forms no group.
    EXPECT_EQ(clipArtGroups(root), (QStringList{"Animals", "Maths"}));
    QStringList names;
    for (const QString& f : clipArtPictures(root, QStringLiteral("Maths")))
        names << QFileInfo(f).fileName();
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.png"}));
    // Rooted at Maths, ".." would reach outside.png and "../Maths" the Maths pictures. Each must
    // still give nothing, as must an empty group name.
    for (const char* group : {"..", "../Maths", "Maths/..", ""})
        EXPECT_TRUE(clipArtPictures(root + QStringLiteral("/Maths"), QLatin1String(group)).isEmpty()) << group;
}

TEST(BoardExport, NamesFormatsAndTheLibraryExport) {
    // Dots, slashes and backslashes each become an underscore while spaces stay: "Week 3" + "_" +
    // " " + "__" + "_" + "etc" + "_" + "x".
    EXPECT_EQ(boardFileBaseName(QStringLiteral("Week 3. ../etc\\x")), "Week 3_ ___etc_x");
    // The extension is matched without regard to case; "jpeg" counts as JPEG, and unsupported
    // extensions such as gif give no format.
    EXPECT_EQ(boardFileFormat(QStringLiteral("a.BMP")), 0);
    EXPECT_EQ(boardFileFormat(QStringLiteral("a.jpeg")), 1);
    EXPECT_EQ(boardFileFormat(QStringLiteral("a.png")), 2);
    EXPECT_EQ(boardFileFormat(QStringLiteral("a.gif")), std::nullopt);

    QTemporaryDir dir;
    TBoardModel board(4, dir.path(), QStringLiteral("Plan"), 300, 400, 7);
    TDrawGesture g{.kind = TPaintObjectKind::pkFilledRectangle, .down = {20, 20}, .up = {200, 150}};
    TDrawDefaults d;
    // The filled rectangle takes DefaultBackColor. 0x0000FF is red in the board's byte order,
    // which is what the slide check below relies on.
    d.DefaultBackColor = 0x0000FF;
    board.Draw(g, d);
    // An old export in the way is replaced.
    QFile old(dir.filePath(QStringLiteral("Slide_1.jpg")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a picture");
    old.close();
    // The key joins the three numbers in argument order: wbrd7_r1001_tc123456.
    const auto upload = exportForLibrary(board, dir.path(), QStringLiteral("Lesson 1"), 7, 1001, 123456);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->key, "wbrd7_r1001_tc123456");
    EXPECT_EQ(upload->group, "Stored Whiteboard Images");
    ASSERT_EQ(upload->pages, QStringList{dir.filePath(QStringLiteral("Slide_1.jpg"))});
    // The index file has the title as its name and a .jpg extension, but it is read as an INI
    // file.
    EXPECT_EQ(upload->indexFile, dir.filePath(QStringLiteral("Lesson 1.jpg")));
    const QImage slide(upload->pages.front());
    ASSERT_EQ(slide.size(), QSize(400, 300));
    EXPECT_LT(qGreen(slide.pixel(100, 100)), 20) << "red, at JPEG quality 100";
    QSettings index(upload->indexFile, QSettings::IniFormat);
    EXPECT_EQ(index.value(QStringLiteral("Presentation/Name")).toString(), "Lesson 1");
    EXPECT_EQ(index.value(QStringLiteral("Presentation/FileName")).toString(), "Lesson 1");
    EXPECT_EQ(index.value(QStringLiteral("Slides/1")).toString(), "Slide_1.jpg");
}

TEST(BoardWindowSettings, StoredAsTheSettingsKeepThem) {
    QTemporaryDir dir;
    // The store lives under the temporary folder, so loading starts from nothing and shows the
    // built-in defaults.
    protocol::SettingsStore store(protocol::SettingsStore::privateLocations(dir.path()));
    const TBoardWindowSettings defaults = TBoardWindowSettings::load(store);
    EXPECT_EQ(defaults.XBoardColor, kColorWhite);
    EXPECT_EQ(defaults.XBoardSizeIndex, 1);
    EXPECT_EQ(defaults.StoredCaptureQuality, 60);
    EXPECT_FALSE(defaults.StoredCaptureDoNotHideAulora);

    TBoardWindowSettings s = defaults;
    s.LatestWbType = TNewBoardKind::Image;
    s.XBoardColor = 0x123456;
    s.XBoardSizeIndex = kCustomBoardSize;
    s.XBoardSizeW = 500;
    s.StoredCaptureType = TCaptureType::TopmostWindow;
    s.StoredCaptureUseSameBoard = true;
    s.LatestClipartGroup = QStringLiteral("Maths");
    // Each save covers its own group of fields; the single load afterwards must bring all three
    // groups back.
    s.saveNewBoard(store);
    s.saveCapture(store);
    s.saveClipArt(store);
    const TBoardWindowSettings back = TBoardWindowSettings::load(store);
    EXPECT_EQ(back.LatestWbType, TNewBoardKind::Image);
    EXPECT_EQ(back.XBoardColor, 0x123456u);
    EXPECT_EQ(back.XBoardSizeW, 500);
    EXPECT_EQ(back.StoredCaptureType, TCaptureType::TopmostWindow);
    EXPECT_TRUE(back.StoredCaptureUseSameBoard);
    EXPECT_EQ(back.LatestClipartGroup, "Maths");
    // A colour is stored as text: "$" followed by eight hex digits.
    EXPECT_EQ(store.readSetting(protocol::kSettingsKey, QStringLiteral("XBoardColor"), protocol::SettingKind::Text),
              "$00123456");

    // What another program version may have written: names, system colours, nonsense.
    EXPECT_EQ(colourFromText(QStringLiteral("clWhite")), kColorWhite);
    // A system colour name maps to a value with the high byte FF.
    EXPECT_EQ(colourFromText(QStringLiteral("clBtnFace")), 0xFF00000Fu);
    EXPECT_EQ(colourFromText(QStringLiteral("$000000FF")), 0x0000FFu);
    EXPECT_EQ(colourFromText(QStringLiteral("16777215")), kColorWhite);
    // "$12345678" is well-formed hex yet refused, while "$000000FF" and the decimal "16777215" are
    // accepted.
    EXPECT_EQ(colourFromText(QStringLiteral("$12345678")), std::nullopt);
    EXPECT_EQ(colourFromText(QStringLiteral("purple-ish")), std::nullopt);
    EXPECT_EQ(colourToText(0x008000), "clGreen");
}
