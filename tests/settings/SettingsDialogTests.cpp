// The "Settings" dialog driven like a user: which pages the tree lets one choose before and after entering a room
// of a real aulora-roomd and by role, what OK stores (and what it always empties), the favourite polls and the
// video page's panels. With AULORA_SCREENSHOT_DIR set, every page is saved there for a look.

#include "SettingsFixture.h"

#include "polls/FavouritePolls.h"
#include "protocol/SettingsStore.h"
#include "support/RoomServerProcess.h"
#include "support/WindowChecks.h"
#include "wire/VideoRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace settings_testing;
using testing_support::saveShot;
using testing_support::waitUntil;

namespace {

// Tries to move the dialog to page and reports whether it got there. On success it clicks back to
// the starting page, so every check in a loop begins from the same place. Either way, the tree's
// current row must match the page in use, which catches a tree that moved while the dialog
// refused.
bool mayChoose(TfrmSettings& dialog, SettingsPage page) {
    const SettingsPage before = dialog.currentPage();
    clickPage(dialog, page);
    const bool moved = dialog.currentPage() == page;
    EXPECT_EQ(dialog.pageTree()->currentRow(), int(dialog.currentPage())) << "the tree shows the page in use";
    if (moved)
        clickPage(dialog, before);
    return moved;
}

} // namespace

TEST(SettingsDialog, PagesFollowRoomEntryTheRolesAndTheLock) {
    testing_support::RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    Member participant(server.joinLink(1));
    {
        auto dialog = participant.open(SettingsPage::Connection);
        // Before room entry, every page from index 1 on must refuse; the loop leaves page 0 out.
        for (int page = 1; page < session::kSettingsPageCount; ++page)
            EXPECT_FALSE(mayChoose(*dialog, SettingsPage(page))) << "before room entry: page " << page;
    }
    ASSERT_TRUE(participant.client.enterRoom());
    Member moderator(server.joinLink(0));
    ASSERT_TRUE(moderator.client.enterRoom());

    struct Case {
        SettingsPage page;
        bool participant, moderator;
    };
    // Voice and Recorder are the only pages here a participant is refused in the room, while the
    // moderator may choose all seven.
    const Case cases[] = {{SettingsPage::Audio, true, true},     {SettingsPage::Voice, false, true},
                          {SettingsPage::Silence, true, true},   {SettingsPage::Alerts, true, true},
                          {SettingsPage::Recorder, false, true}, {SettingsPage::Video, true, true},
                          {SettingsPage::Polls, true, true}};
    auto forParticipant = participant.open(SettingsPage::Connection);
    auto forModerator = moderator.open(SettingsPage::Connection);
    for (const Case& c : cases) {
        EXPECT_EQ(mayChoose(*forParticipant, c.page), c.participant) << "participant, page " << int(c.page);
        EXPECT_EQ(mayChoose(*forModerator, c.page), c.moderator) << "moderator, page " << int(c.page);
    }
    // Opened locked (the login form, the audio wizard's link), the page stays.
    auto locked = moderator.open(SettingsPage::Silence, true);
    EXPECT_EQ(locked->currentPage(), SettingsPage::Silence);
    // Connection is refused as well while locked, even though a participant outside the room may
    // stay on it.
    EXPECT_FALSE(mayChoose(*locked, SettingsPage::Audio));
    EXPECT_FALSE(mayChoose(*locked, SettingsPage::Connection));
}

TEST(SettingsDialog, HttpsAloneStoresTheProxyOnWithVersion4) {
    Member m({});
    auto dialog = m.open(SettingsPage::Connection);
    auto* host = control<QLineEdit>(*dialog, "proxyHost");
    auto* user = control<QLineEdit>(*dialog, "proxyUserName");
    EXPECT_FALSE(host->isEnabled());
    // Choosing index 4 enables the host but not yet the user name; OK then stores the proxy as in
    // use with version 4.
    control<QComboBox>(*dialog, "proxyType")->setCurrentIndex(4);
    EXPECT_TRUE(host->isEnabled());
    EXPECT_FALSE(user->isEnabled()) << "no authentication yet";
    pressOk(*dialog);

    // Read back through a fresh SettingsStore on the same locations, so the check sees what was
    // written and not the dialog's own copy.
    protocol::SettingsStore stored(m.tdm().store().locations());
    const protocol::Settings back = protocol::loadConnectionSettings(stored);
    EXPECT_TRUE(back.UseProxy);
    EXPECT_EQ(back.SocksVersion, 4);
    EXPECT_TRUE(m.tdm().settings().UseProxy) << "and in use from now on";
}

TEST(SettingsDialog, OkAlwaysEmptiesTheRecorderPasswordAndCancelKeepsEverything) {
    Member m({});
    protocol::Settings& s = m.tdm().settings();
    s.RecorderPassword = QStringLiteral("robot-secret");
    protocol::saveSettings(m.tdm().store(), s);

    auto dialog = m.open(SettingsPage::Connection);
    // A proxy change followed by Cancel must leave the live settings and the password as they
    // were.
    control<QComboBox>(*dialog, "proxyType")->setCurrentIndex(3);
    dialog->reject();
    EXPECT_EQ(s.RecorderPassword, u"robot-secret");
    EXPECT_FALSE(s.UseProxy);

    dialog = m.open(SettingsPage::Connection);
    // OK with nothing changed still empties the recorder password and the recordings folder, in
    // memory and in the store's secret.
    pressOk(*dialog);
    EXPECT_TRUE(s.RecorderPassword.isEmpty());
    EXPECT_TRUE(s.RecSessionsFolder.isEmpty());
    EXPECT_TRUE(m.tdm().store().readSecret(QStringLiteral("RecorderPassword")).isEmpty()) << "also at rest";
    EXPECT_FALSE(s.UseProxy) << "nothing else changed";
}

TEST(SettingsDialog, FavouritePollsAreDeletedOneByOneOrAll) {
    Member m({});
    for (const char* q : {"Ready?", "Shall we start?", "Pizza or pasta?"})
        polls::storeFavourite(m.tdm().store(), {QString::fromLatin1(q), 0x3, false, false});
    auto dialog = m.open(SettingsPage::Polls);
    auto* list = control<QListWidget>(*dialog, "favouritePolls");
    auto* remove = control<QPushButton>(*dialog, "deletePoll");
    auto* removeAll = control<QPushButton>(*dialog, "deleteAllPolls");
    ASSERT_EQ(list->count(), 3);
    EXPECT_FALSE(remove->isEnabled()) << "nothing selected";
    EXPECT_TRUE(removeAll->isEnabled());
    saveShot(*dialog, QStringLiteral("settings-favourite-polls.png"));

    // The middle item's text is kept to check that exactly that question left the store.
    const QString gone = list->item(1)->text();
    list->item(1)->setSelected(true);
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    QStringList left = polls::favouriteQuestions(m.tdm().store());
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(left.contains(gone));
    EXPECT_EQ(list->count(), 2);

    // Deleting all empties both the store and the list, and with nothing left both buttons are
    // disabled.
    removeAll->click();
    EXPECT_TRUE(polls::favouriteQuestions(m.tdm().store()).isEmpty());
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(removeAll->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
}

TEST(SettingsDialog, TheVideoPageTakesTheFirstCameraAndOffersTheMissingCodec) {
    bool sending = true;
    QStringList tested;
    app::TSettingsWiring::Session parts;
    // The session parts are lambdas over locals, so the test can later switch broadcasting off
    // through sending and collect each camera passed to testWebcam.
    parts.webcamSending = [&] { return sending; };
    parts.testWebcam = [&](const QString& camera) { tested << camera; };
    Member m({}, parts);
    protocol::Settings& s = m.tdm().settings();
    // A camera name that no device has; opening the video page replaces it with the test-pattern
    // camera.
    s.DefaultVideoCamera = QStringLiteral("Gone Camera");
    // WMV3 brings up the missing-codec panel with its download link, while H264 below does not.
    s.DefaultVideoCompressor = wire::fourcc("WMV3");
    // A frame width of 176 is shown as frame size index 1.
    s.VideoFrame_Width = 176;

    auto dialog = m.open(SettingsPage::Video);
    session::ui::TVideoPage* page = dialog->videoPage();
    EXPECT_EQ(s.DefaultVideoCamera, platform::kTestPatternCamera) << "the absent camera gave way";
    EXPECT_TRUE(page->broadcastNoteShown());
    EXPECT_FALSE(control<QPushButton>(*dialog, "testWebCam")->isEnabled()) << "not while broadcasting";
    EXPECT_EQ(control<QComboBox>(*dialog, "frameSize")->currentIndex(), 1);
    ASSERT_TRUE(page->missingCodecShown());
    saveShot(*dialog, QStringLiteral("settings-video-missing-codec.png"));
    control<QPushButton>(*dialog, "codecDownload")->click();
    EXPECT_EQ(m.prompt().openedUrls.size(), 1);
    EXPECT_TRUE(page->recheckRunning()) << "checked again every 10 s until it is installed";

    sending = false;
    // The settings change before the page opens again, so the new dialog shows neither the codec
    // panel nor the broadcast note, and Test Web Cam is enabled.
    s.DefaultVideoCompressor = wire::fourcc("H264");
    dialog = m.open(SettingsPage::Video);
    EXPECT_FALSE(dialog->videoPage()->missingCodecShown());
    EXPECT_FALSE(dialog->videoPage()->broadcastNoteShown());
    control<QPushButton>(*dialog, "testWebCam")->click();
    EXPECT_EQ(tested, QStringList{platform::kTestPatternCamera});
    // Index 2 stores 320 by 240 on OK.
    control<QComboBox>(*dialog, "frameSize")->setCurrentIndex(2);
    pressOk(*dialog);
    EXPECT_EQ(s.VideoFrame_Width, 320);
    EXPECT_EQ(s.VideoFrame_Height, 240);
}

// Every page as a moderator in a room sees it.
TEST(SettingsDialog, EveryPageForALook) {
    testing_support::RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    Member moderator(server.joinLink(0));
    ASSERT_TRUE(moderator.client.enterRoom());
    // A stored favourite gives the polls page an entry for its screenshot.
    polls::storeFavourite(moderator.tdm().store(), {QStringLiteral("Did you finish exercise 3?"), 0x3, false, false});
    auto dialog = moderator.open(SettingsPage::Connection);
    for (int page = 0; page < session::kSettingsPageCount; ++page) {
        clickPage(*dialog, SettingsPage(page));
        ASSERT_EQ(dialog->currentPage(), SettingsPage(page));
        // Lets pending layout and paint events run before the page is grabbed.
        QCoreApplication::processEvents();
        saveShot(*dialog, QStringLiteral("settings-page-%1.png").arg(page));
    }
}

// Under the build's pseudo-translation every page shows translated texts with room for them, names every control
// for a screen reader and lets Tab reach each of them, the page tree and the codec's download link included. The
// video page shows all its panels: a broadcast in progress and a missing codec.
TEST(SettingsDialog, EveryPageReadyForTranslationAndTheKeyboard) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    testing_support::RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    app::TSettingsWiring::Session parts;
    // Broadcasting and the WMV3 codec make the video page show both its optional panels during the
    // per-page checks.
    parts.webcamSending = [] { return true; };
    Member moderator(server.joinLink(0), parts);
    ASSERT_TRUE(moderator.client.enterRoom());
    moderator.tdm().settings().DefaultVideoCompressor = wire::fourcc("WMV3");
    polls::storeFavourite(moderator.tdm().store(), {QStringLiteral("Did you finish exercise 3?"), 0x3, false, false});
    auto dialog = moderator.open(SettingsPage::Connection);
    for (int page = 0; page < session::kSettingsPageCount; ++page) {
        // Tags every failure in this iteration with the page index.
        SCOPED_TRACE(page);
        clickPage(*dialog, SettingsPage(page));
        ASSERT_EQ(dialog->currentPage(), SettingsPage(page));
        testing_support::expectReadyForTranslation(*dialog, QStringLiteral("settings-page-%1-pseudo.png").arg(page));
        testing_support::expectTabReachesAll(*dialog);
    }
    ASSERT_TRUE(dialog->videoPage()->missingCodecShown());
    clickPage(*dialog, SettingsPage::Video);
    auto* link = control<QPushButton>(*dialog, "codecDownload");
    // Presses Tab from wherever focus is until the download link has it, at most 20 times, so a
    // link outside the tab chain fails the ASSERT below instead of looping.
    for (int i = 0; i < 20 && QApplication::focusWidget() != link; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    // Return on the focused link must open the download address exactly once.
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(moderator.prompt().openedUrls.size(), 1) << "Enter follows the download link";
}
