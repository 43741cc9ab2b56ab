/*
 * Exercises the participant list window through its model of participants. A fixture builds the
 * icon list, the model and the window, adds participants from minimal wire records, and finds each
 * entry's icon areas through partRect, so hovering, clicking and pixel checks need no fixed
 * coordinates. The tests cover the hint and hit part of each icon state, wheel scrolling,
 * selection, expansion and icon clicks, the entry menu's captions and commands, pictures loaded or
 * requested on expansion, and the icon images at two pixel ratios.
 */
#include "session/ui/SessionIcons.h"
#include "session/ui/UserListWindow.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace session;
using namespace session::ui;

namespace {

class UserListTest : public ::testing::Test {
protected:
    // Members are declared images, model, window, so both exist when window is built from them;
    // icons are added to images only afterwards, in the body.
    UserListTest() : window(model, images) {
        addSessionIcons(images);
        model.setTimeFormat(QStringLiteral("HH:mm"));
        window.resize(240, 200);
        window.show();
    }

    // Builds a participant from a wire record with only id, display name and role set; role 1000
    // reads back as a moderator, 0 as a participant.
    TUserNode* add(std::int32_t id, std::string_view name, std::int32_t role = 0) {
        wire::ParticipantRecord r;
        r.setUserId(id);
        r.setDisplayName(name);
        r.setRoleValue(role);
        return model.addParticipant(r);
    }

    TAuloraUserList* list() const { return window.lvUsers(); }
    QWidget* viewport() const { return list()->viewport(); }
    // Centre of one icon area as the list itself lays it out, so clicks follow the entry when rows
    // above it change height.
    QPoint centre(TUserNode* entry, TEntryPart part) const { return list()->partRect(entry, part).center(); }

    // Counts non-white pixels of a fresh viewport grab inside rect; the tests take more than 10 of
    // them to mean an icon was painted.
    int inkIn(const QRect& rect) const {
        const QImage shot = viewport()->grab().toImage();
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ink += shot.pixelColor(x, y) != QColor(Qt::white);
        return ink;
    }

    TImageList images;
    TParticipantModel model;
    TfrmUserList window;
};

} // namespace

TEST_F(UserListTest, IconsShowTheirStatesWithTheirHints) {
    struct Case {
        const char* label;
        std::function<void(TUserNode*)> set;
        TEntryPart part;
        QString hint;
        bool drawn;
    };
    // Each case sets one state and names the icon area to probe, the hint expected there (empty
    // for none) and whether the icon should show ink.
    const Case cases[] = {
        // The window leaves the granted-webcam image at -1: a blank icon that still explains itself.
        {"webcam granted", [](TUserNode* e) { e->setCameraStatus(TCameraStatus::csGranted); }, TEntryPart::Camera,
         "The user is given a webcam access", false},
        {"webcam broadcasting", [](TUserNode* e) { e->setCameraStatus(TCameraStatus::csBroadcast); },
         TEntryPart::Camera, "The user is broadcasting video", true},
        {"microphone forbidden", [](TUserNode*) {}, TEntryPart::Microphone, "The user's microphone is forbidden.",
         true},
        {"microphone requested", [](TUserNode* e) { e->setMicrophoneStatus(TMicrophoneStatus::msRequesting); },
         TEntryPart::Microphone, "The user is requesting a microphone", true},
        {"microphone speaking", [](TUserNode* e) { e->setMicrophoneStatus(TMicrophoneStatus::msSpeaking); },
         TEntryPart::Microphone, "The user is currently speaking", true},
        {"microphone none", [](TUserNode* e) { e->setMicrophoneStatus(TMicrophoneStatus::msNone); },
         TEntryPart::Microphone, "", false},
        {"microphone out of range", [](TUserNode* e) { e->setMicrophoneStatus(static_cast<TMicrophoneStatus>(9)); },
         TEntryPart::Microphone, "", false},
        {"sharing", [](TUserNode* e) { e->setAppShareStatus(1); }, TEntryPart::Sharing,
         "The user is sharing his desktop (or an application)", true},
        {"remote control", [](TUserNode* e) { e->setAppShareStatus(2); }, TEntryPart::Sharing,
         "The user has been given a remote control. ", true},
        {"second typing mark", [](TUserNode* e) { e->setTypingStatus(2); }, TEntryPart::Typing,
         "The user is typing a message", true},
        {"content received", [](TUserNode* e) { e->setActivityImageIndex(images::kContentReceived); },
         TEntryPart::Activity, "Indicates that the content is already on the user's screen", true},
    };
    // Each case starts from a single fresh entry, so no state from the previous case carries over.
    for (const Case& c : cases) {
        model.clearParticipants();
        // A freshly added entry with no microphone state set shows as forbidden, which the case
        // with the empty setter relies on.
        TUserNode* entry = add(1, "Ann");
        c.set(entry);
        const QRect icon = list()->partRect(entry, c.part);
        EXPECT_EQ(list()->hintAt(icon.center()), c.hint) << c.label;
        // An icon without a hint is reported by hitTest as the panel, not as its own part.
        EXPECT_EQ(list()->hitTest(icon.center()).second, c.hint.isEmpty() ? TEntryPart::Panel : c.part) << c.label;
        EXPECT_EQ(inkIn(icon) > 10, c.drawn) << c.label;
    }
}

TEST_F(UserListTest, WheelScrollsByATwelfthOfTheDelta) {
    // Forty entries give the list enough height to scroll above and below the start value of 50.
    for (int i = 0; i < 40; ++i)
        add(i + 1, "Participant");
    // The bar moves against the wheel by delta / 12 with integer division: 120 gives 50 - 10 = 40,
    // -50 gives 50 + 4 = 54, and 11 divides to 0, so it stays at 50.
    const std::pair<int, int> cases[] = {{120, 40}, {-120, 60}, {50, 46}, {-50, 54}, {11, 50}};
    for (const auto& [delta, expected] : cases) {
        list()->verticalScrollBar()->setValue(50);
        // A purely angular vertical delta with no pixel delta, sent straight to the viewport.
        QWheelEvent wheel(QPointF(20, 20), viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &wheel);
        EXPECT_EQ(list()->verticalScrollBar()->value(), expected) << delta;
    }
}

TEST_F(UserListTest, MouseSelectsExpandsAndReportsIconClicks) {
    TUserNode* ann = add(1, "Ann");
    TUserNode* bob = add(2, "Bob");
    bob->setCameraStatus(TCameraStatus::csBroadcast);
    QSignalSpy expanded(&model, &TParticipantModel::itemExpanded);
    QSignalSpy mike(list(), &TAuloraUserList::mikeImageClicked);
    QSignalSpy cam(list(), &TAuloraUserList::camImageClicked);

    // y = 30 falls in the second row, Bob's.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ(model.selected(), bob);
    EXPECT_TRUE(bob->isSelected());

    // y = 10 is in Ann's row: a double-click there both selects and expands her, and itemExpanded
    // carries true as its second argument.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(ann->isExpanded());
    EXPECT_EQ(model.selected(), ann);
    EXPECT_TRUE(ann->isSelected());
    EXPECT_FALSE(bob->isSelected());
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_TRUE(expanded.at(0).at(1).toBool());
    // Ann's expanded card is kCardHeight tall, so Bob's row now starts right below it.
    EXPECT_EQ(list()->entryRect(bob).top(), TAuloraUserList::kCardHeight);

    // Icon positions are taken after the expansion, so they follow Bob's shifted row.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(bob, TEntryPart::Microphone));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(bob, TEntryPart::Camera));
    ASSERT_EQ(mike.count(), 1);
    EXPECT_EQ(mike.at(0).at(0).value<TUserNode*>(), bob);
    ASSERT_EQ(cam.count(), 1);

    // Pressed on the icon, released elsewhere: not a click.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, centre(bob, TEntryPart::Microphone));
    // Released at x = 20 in the same row, away from the icon, so mikeImageClicked must not fire a
    // second time.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(20, list()->entryRect(bob).center().y()));
    EXPECT_EQ(mike.count(), 1);
}

TEST_F(UserListTest, EntryMenuOrderCaptionsAndCommands) {
    QStringList captions;
    // Separators are captured as "-", so the expected list checks the grouping as well as the
    // order.
    for (const QAction* a : window.pmUsers()->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    const QStringList expected = {"Show the participant's profile",
                                  "Send a private note to this participant",
                                  "View Participant's Web Cam",
                                  "-",
                                  "Promote the user to Moderator",
                                  "-",
                                  "Give application sharing remote control",
                                  "Deprive application sharing remote control",
                                  "-",
                                  "Give this participant a microphone",
                                  "Deprive the microphone",
                                  "Remote Audio Control",
                                  "-",
                                  "Allow the user to write on the boards",
                                  "Deprive the boards",
                                  "-",
                                  "Remove the participant from the session"};
    EXPECT_EQ(captions, expected);

    TUserNode* moderator = add(1, "Mo", 1000);
    TUserNode* ann = add(2, "Ann");
    QAction* promote = window.action(TUserCommand::Promote);
    // A right-click on a moderator's row opens the entry menu with the promote action recaptioned
    // to demote.
    QTest::mouseClick(viewport(), Qt::RightButton, {}, list()->entryRect(moderator).center());
    EXPECT_TRUE(window.pmUsers()->isVisible());
    EXPECT_EQ(promote->text(), "Demote the user to Participant");
    window.pmUsers()->hide();

    ann->setExpanded(true);
    // The More Options link is clicked on Ann's expanded card; it selects the entry and opens the
    // same menu, captioned again for a participant.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(ann, TEntryPart::MoreOptions));
    EXPECT_EQ(model.selected(), ann);
    EXPECT_TRUE(window.pmUsers()->isVisible());
    EXPECT_EQ(promote->text(), "Promote the user to Moderator");
    window.pmUsers()->hide();

    QSignalSpy commands(&window, &TfrmUserList::userCommand);
    // Commands carry the selected entry, which is Ann after the More Options click.
    window.action(TUserCommand::Kick)->trigger();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).value<TUserCommand>(), TUserCommand::Kick);
    EXPECT_EQ(commands.at(0).at(1).value<TUserNode*>(), ann);
}

TEST_F(UserListTest, ExpandingLoadsThePictureOrAsksForIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Pictures are looked up as the user id plus .jpg in the pictures folder. 2.jpg is a readable
    // 8 by 6 image for Bob, 3.jpg holds junk for Cy, and Ann's 1.jpg does not exist.
    ASSERT_TRUE(red.save(folder.filePath("2.jpg")));
    QFile junk(folder.filePath("3.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    window.setPicturesFolder(folder.path());
    QSignalSpy wanted(&window, &TfrmUserList::pictureWanted);

    TUserNode* missing = add(1, "Ann");
    TUserNode* stored = add(2, "Bob");
    TUserNode* broken = add(3, "Cy");
    missing->setExpanded(true);
    stored->setExpanded(true);
    broken->setExpanded(true);
    EXPECT_TRUE(missing->picture().isNull());
    EXPECT_EQ(stored->picture().size(), QSize(8, 6));
    EXPECT_TRUE(broken->picture().isNull());
    // Only the absent file triggers a request, carrying user id 1; the unreadable file leaves the
    // picture null without asking.
    ASSERT_EQ(wanted.count(), 1);
    EXPECT_EQ(wanted.at(0).at(0).toInt(), 1);

    // In playback, expanding again does not ask once more for the still-missing picture.
    model.setPlayback(true);
    missing->setExpanded(false);
    missing->setExpanded(true);
    EXPECT_EQ(wanted.count(), 1);
}

TEST(SessionIcons, EveryIndexTheListUsesIsDrawnSharpAtAnyPixelRatio) {
    TImageList list;
    addSessionIcons(list);
    const int indexes[] = {
        images::kHand,        images::kClap,      images::kSmile,       icons::kMikeRequest,   images::kContentReceived,
        icons::kMikeSpeak,    icons::kCamRequest, icons::kCamBroadcast, icons::kMikeForbidden, images::kTyping,
        icons::kMikeGranted,  images::kPositive,  images::kNegative,    images::kSharing,      images::kRemoteControl,
        images::kTypingSecond};
    // Each index must come out 16 by 16 logical pixels with more than 25 mostly opaque pixels per
    // logical area. At ratio 2 that means a 32 by 32 image with over 100 such pixels, so a blank
    // or blurred-up image fails.
    for (const int index : indexes) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage icon = list.pixmap(index, ratio).toImage();
            ASSERT_EQ(icon.size(), QSize(16, 16) * ratio) << index;
            int opaque = 0;
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    opaque += qAlpha(icon.pixel(x, y)) > 128;
            EXPECT_GT(opaque, 25 * ratio * ratio) << index << " at " << ratio;
        }
    }
    // Index -1, which the list uses for a blank icon, and index 5 both come back as null pixmaps.
    EXPECT_TRUE(list.pixmap(-1, 1).isNull());
    EXPECT_TRUE(list.pixmap(5, 1).isNull());
}
