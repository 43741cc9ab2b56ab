// The main window offscreen on a real hub: views, the microphone button, the window messages it handles
// itself, full screen, themes, connection speeds and splitters.

#include "WindowFixture.h"

#include "app/Application.h"
#include "app/Themes.h"
#include "audio/ui/AudioPanel.h"
#include "chat/FakeChatHost.h"
#include "chat/ui/ChatPanel.h"
#include "chat/ui/NotesList.h"
#include "session/ParticipantModel.h"
#include "session/ui/ImageList.h"
#include "session/ui/SessionIcons.h"
#include "session/ui/UserListWindow.h"
#include "ui/LevelSlider.h"
#include "ui/NavigationPane.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using namespace mainwindow_testing;
using namespace app;
using namespace audio::ui;
using namespace session::ui;
using protocol::WM;

TEST_F(WindowTest, MainViewsSwitchTheStackAndTheHeader) {
    // changed counts every change of the shown view; chosen counts only the user's choices, which
    // go to the room.
    QSignalSpy changed(&window, &TfAuloraMain::mainViewChanged);
    QSignalSpy chosen(&window, &TfAuloraMain::mainViewChosen);
    auto* browser = new QLabel(QStringLiteral("browser page"));
    window.setViewWidget(kViewBrowser, browser);
    window.setViewWidget(kViewSharing, new QLabel(QStringLiteral("shared desktop")));
    listen();
    show();

    // Each view with the header text it must show.
    const std::pair<int, const char*> views[] = {
        {kViewBrowser, "Guided Web Browser"}, {kViewSharing, "Desktop Sharing"}, {kViewWhiteboard, "Whiteboard"}};
    for (const auto& [view, header] : views) {
        window.setMainView(view);
        EXPECT_EQ(window.mainView(), view);
        EXPECT_EQ(window.viewHeaderText(), header);
        EXPECT_EQ(browser->isVisible(), view == kViewBrowser);
    }
    // 3 and -1 are not views and are ignored, so the count stays at the three changes made by the
    // loop.
    window.setMainView(3);
    window.setMainView(-1);
    EXPECT_EQ(window.mainView(), kViewWhiteboard);
    EXPECT_EQ(changed.count(), 3);

    // A view's own title shows only while that view is on screen, and a switch to another view resets it.
    window.setViewHeader(kViewSharing, QStringLiteral("Ana sharing Slides"));
    // Set while the whiteboard is shown, the sharing title does not appear.
    EXPECT_EQ(window.viewHeaderText(), "Whiteboard");
    window.action(MainAction::SharingView)->trigger();
    // The title is set again after the sharing view is chosen through its action, because the
    // switch reset it.
    window.setViewHeader(kViewSharing, QStringLiteral("Ana sharing Slides"));
    EXPECT_EQ(window.viewHeaderText(), "Ana sharing Slides");
    window.setMainView(kViewSharing);
    EXPECT_EQ(window.viewHeaderText(), "Ana sharing Slides") << "the view shown chosen again keeps its title";
    // Only the action counts as a choice; the setMainView calls above never add to chosen.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), kViewSharing);

    // The shared browser closed by its moderator: back to the boards, without telling the room.
    post(WM::TourClosed, 42);
    EXPECT_EQ(window.mainView(), kViewWhiteboard);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(WindowTest, MicrophoneButtonStates) {
    struct Case {
        int state;
        bool failed;
        const char* hint;
        const char* title;
        const char* header;
    };
    // Only states 2 and 4 without failure add " - title" to the header; state 0 has an empty
    // title, and a failure replaces any state's hint and title.
    const Case cases[] = {
        {0, false, "Your microphone is not boradcasting.", "", "Audio Control "},
        {2, false, "Your microphone is muted. Click the button to activate the microphone.", "Microphone Muted",
         "Audio Control  - Microphone Muted"},
        {3, false,
         "Your microphone is disabled. Only a moderator can give you access: ask for the microphone with Session - "
         "Request a microphone.",
         "Microphone Disabled", "Audio Control "},
        {4, false, "Your microphone is active and broadcasting.", "Microphone Active",
         "Audio Control  - Microphone Active"},
        {4, true, "Your microphone failed to initialize. Run the Audio Setup to configure the microphone.",
         "Microphone Failed", "Audio Control "},
    };
    TAudioPanel& panel = *window.audioPanel();
    for (const Case& c : cases) {
        window.setMicrophoneFailed(c.failed);
        window.setMicButton(c.state);
        EXPECT_EQ(panel.micHint(), c.hint) << c.state << c.failed;
        EXPECT_EQ(panel.micTitle(), c.title) << c.state << c.failed;
        EXPECT_EQ(panel.headerText(), c.header) << c.state << c.failed;
        // With no title (state 0 and no failure) the balloon falls back to "Microphone Status".
        const bool titled = c.failed || c.state != 0;
        EXPECT_TRUE(panel.balloonText().contains(titled ? c.title : "Microphone Status"));
    }
    // Clearing the failure shows the state again; a state the button does not have changes nothing.
    window.setMicrophoneFailed(false);
    EXPECT_EQ(panel.micTitle(), "Microphone Active");
    // State 1 is not a button state, so it changes nothing.
    window.setMicButton(1);
    EXPECT_EQ(panel.micState(), kMicActive);
    EXPECT_EQ(panel.micTitle(), "Microphone Active");
}

TEST_F(WindowTest, MicrophoneButtonRunsSpeakAndFollowsItsEnabledState) {
    QAction* speak = window.action(MainAction::Speak);
    EXPECT_EQ(speak->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(speak->toolTip(), "Toggle Microphone On / Off");
    // The button starts disabled because the action is, and follows it once the action is enabled.
    EXPECT_FALSE(window.audioPanel()->micButton()->isEnabled());
    speak->setEnabled(true);
    QSignalSpy toggled(speak, &QAction::toggled);
    // Clicking the button toggles the Speak action on.
    window.audioPanel()->micButton()->click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled[0][0].toBool());
}

TEST_F(WindowTest, AudioDisconnectedSwapsTheSpeakButtonForReconnect) {
    listen();
    show();
    TAudioPanel& panel = *window.audioPanel();
    QSignalSpy reconnect(window.action(MainAction::ReconnectAudio), &QAction::triggered);
    // A non-zero code swaps in the reconnect button; -1 keeps it, and only 0 brings the speak
    // button back.
    post(WM::AudioDisconnected, 3);
    EXPECT_TRUE(panel.reconnectButton()->isVisible());
    EXPECT_FALSE(panel.speakButton()->isVisible());
    EXPECT_EQ(panel.reconnectButton()->text(), "Audio Disconnected. Click to Reconnect.");
    panel.reconnectButton()->click();
    EXPECT_EQ(reconnect.count(), 1);
    post(WM::AudioDisconnected, -1);
    EXPECT_TRUE(panel.reconnectButton()->isVisible());
    post(WM::AudioDisconnected, 0);
    EXPECT_FALSE(panel.reconnectButton()->isVisible());
    EXPECT_TRUE(panel.speakButton()->isVisible());
}

TEST_F(WindowTest, LevelMetersShowRoundedPercentages) {
    window.attach(hub());
    hub().settings().SilenceSuppressionLevel = 3277; // 10 %
    struct Case {
        WM message;
        qintptr level;
        qintptr transmitting;
        int mic;
        int speaker;
    };
    // The mic level shows only while transmitting and at or above the suppression level: 3277
    // shows 10, 3276 shows 0, and 32767 without transmitting shows 0. Output levels round to whole
    // percent: 327 is about 0.998 % and shows 1, 1000 about 3.05 % shows 3, and -5 shows 0.
    const Case cases[] = {
        {WM::InputLevel, 16384, 1, 50, 0},   {WM::InputLevel, 3277, 1, 10, 0},   {WM::InputLevel, 3276, 1, 0, 0},
        {WM::InputLevel, 32767, 0, 0, 0},    {WM::InputLevel, 32768, 1, 100, 0}, {WM::OutputLevel, 327, 0, 0, 1},
        {WM::OutputLevel, 32767, 0, 0, 100}, {WM::OutputLevel, -5, 0, 0, 0},     {WM::OutputLevel, 1000, 0, 0, 3},
    };
    for (const Case& c : cases) {
        // Both meters are reset to 0 so each case reads only its own message.
        window.audioPanel()->micSlider()->setLevel(0);
        window.audioPanel()->speakerSlider()->setLevel(0);
        post(c.message, c.level, c.transmitting);
        EXPECT_EQ(window.audioPanel()->micSlider()->level(), c.mic) << c.level;
        EXPECT_EQ(window.audioPanel()->speakerSlider()->level(), c.speaker) << c.level;
    }
}

TEST_F(WindowTest, CountersFollowTheParticipantModelOnMessage1060) {
    session::TParticipantModel model;
    TImageList images;
    addSessionIcons(images);
    auto* list = new TfrmUserList(model, images);
    listen();
    // The list is placed in the window's participants holder, checked just below.
    window.setParticipantList(list, &model);
    EXPECT_EQ(list->parentWidget()->objectName(), "participantsHolder");

    wire::ParticipantRecord record;
    for (std::int32_t id : {11, 12, 13}) {
        record.setUserId(id);
        model.addParticipant(record);
    }
    // Two hands and one "positive" motion, so the counters read 2, 1 and 0.
    model.findParticipant(11)->setMotionMask(int(session::TMotion::Hand));
    model.findParticipant(12)->setMotionMask(int(session::TMotion::Hand));
    model.findParticipant(13)->setMotionMask(int(session::TMotion::Positive));
    // The counters are recounted from the model only when this message arrives.
    post(WM::MotionCounters);
    EXPECT_EQ(window.shownCounters().hands, "2");
    EXPECT_EQ(window.shownCounters().yes, "1");
    EXPECT_EQ(window.shownCounters().no, "0");

    // With 12 removed, one hand is left; the header is updated by its own call and counts the two
    // remaining.
    model.removeParticipant(12);
    post(WM::MotionCounters);
    EXPECT_EQ(window.shownCounters().hands, "1");
    window.updateParticipantsHeader();
    EXPECT_EQ(window.participantsHeaderText(), " Participants [2]");
}

namespace {

// The chat and notes pages on a chat core of their own, put into the window.
struct ChatPages {
    // chat is built from host and settings, which are declared above it; panel and notes are built
    // from chat after it, following declaration order.
    explicit ChatPages(TfAuloraMain& window) : chat(host, settings) {
        window.setChatPanel(panel);
        window.setNotesList(notes);
    }
    chat::testing::FakeChatHost host;
    protocol::Settings settings;
    chat::TChat chat;
    chat::ui::TChatPanel* panel = new chat::ui::TChatPanel(chat);
    chat::ui::TNotesList* notes = new chat::ui::TNotesList(chat);
};

} // namespace

TEST_F(WindowTest, ChatAndNotesMessagesReachTheirPages) {
    ChatPages pages(window);
    auto* panel = pages.panel;
    auto* notes = pages.notes;
    listen();
    EXPECT_TRUE(window.chatPageVisible());

    post(WM::ShowChatPage, 0x10001, 42); // kind 1 in the low word
    EXPECT_EQ(panel->header()->text(), "Ana");
    // ShowChatPage with 2 leaves the header as the previous message set it.
    post(WM::ShowChatPage, 2, 0);
    EXPECT_EQ(panel->header()->text(), "Ana");

    // The chat-permission message with 3 sets the public header to its disabled form.
    post(WM::ChatPermission, 3);
    EXPECT_EQ(panel->header()->text(), "Public Messages - Disabled for users");
    // NotesSwitch 1 disables creating notes; 0 enables it again.
    post(WM::NotesSwitch, 1);
    EXPECT_FALSE(notes->acNewNote()->isEnabled());
    post(WM::NotesSwitch, 0);
    EXPECT_TRUE(notes->acNewNote()->isEnabled());

    // The chat in its own window: the page cannot be chosen and the notes take its place.
    emit panel->separateWindowChanged(true);
    EXPECT_FALSE(window.navigationPane()->isPageEnabled(TfAuloraMain::kChatPage));
    EXPECT_EQ(window.navigationPane()->currentPage(), TfAuloraMain::kNotesPage);
    EXPECT_FALSE(window.chatPageVisible());
    emit panel->separateWindowChanged(false);
    EXPECT_EQ(window.navigationPane()->currentPage(), TfAuloraMain::kChatPage);
}

// The chat goes to a window of its own and comes back: each page is where it was, under its own caption.
TEST_F(WindowTest, TheChatComesBackToItsOwnPageFromItsSeparateWindow) {
    ChatPages pages(window);
    auto* panel = pages.panel;
    auto* notes = pages.notes;
    show();
    ::ui::TNavigationPane* pane = window.navigationPane();

    // The panel moves to a window of its own; closing that window has to bring it back into the
    // main window.
    panel->openSeparateWindow();
    ASSERT_TRUE(panel->inSeparateWindow());
    QWidget* chatWindow = panel->window();
    ASSERT_NE(chatWindow, &window);
    chatWindow->close();
    // The panel returns asynchronously, so the test waits up to 2000 ms.
    ASSERT_TRUE(testing_support::waitUntil([&] { return panel->window() == &window; }, 2000));

    EXPECT_EQ(pane->pageWidget(TfAuloraMain::kChatPage), panel);
    EXPECT_EQ(pane->pageWidget(TfAuloraMain::kNotesPage), notes);
    EXPECT_EQ(pane->currentPage(), TfAuloraMain::kChatPage);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(notes->isVisible());
    // Clicking the notes button shows the notes under their caption and hides the chat panel.
    pane->pageButton(TfAuloraMain::kNotesPage)->click();
    EXPECT_EQ(pane->caption()->text(), "Notes and Questions");
    EXPECT_TRUE(notes->isVisible());
    EXPECT_FALSE(panel->isVisible());
}

// The window in front never flashes; behind another window it does, until it comes to the front again.
TEST_F(WindowTest, FlashesOnlyWhenNotInFront) {
    listen();
    show();
    window.activateWindow();
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.isActiveWindow(); }, 5000));
    // Active: a flash request is ignored.
    post(WM::Flash, 1);
    EXPECT_FALSE(window.isFlashing());

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !window.isActiveWindow(); }, 5000));
    post(WM::Flash, 1);
    EXPECT_TRUE(window.isFlashing());
    // Any non-zero value keeps the window flashing; only 0 stops it, and activating the window
    // stops it too.
    post(WM::Flash, 7);
    EXPECT_TRUE(window.isFlashing());
    post(WM::Flash, 0);
    EXPECT_FALSE(window.isFlashing());
    post(WM::Flash, 1);
    EXPECT_TRUE(window.isFlashing());
    window.activateWindow();
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.isActiveWindow(); }, 5000));
    EXPECT_FALSE(window.isFlashing());
}

TEST_F(WindowTest, FirstShowingCoversTheWorkAreaAndSelectsTheBoards) {
    QSignalSpy posted(&bridge, &protocol::EventBridge::windowMessage);
    // 100000 bytes/s is not a menu speed; the next offered speed, 131072, is checked.
    hub().settings().ConnectionSpeedBytesPerSec = 100000;
    window.attach(hub());
    // Sharing is set before the first showing, which selects the whiteboard anyway.
    window.setMainView(kViewSharing);
    show();
    // Maximised by the window manager (its title bar stays on screen), not placed over the work area by hand.
    EXPECT_TRUE(window.isMaximized());
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return window.frameGeometry() == window.screen()->availableGeometry(); }, 5000));
    EXPECT_EQ(window.mainView(), kViewWhiteboard);
    EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("recorderTool"))->isVisible());
    // A speed the menu does not offer checks the 1 mbps item.
    EXPECT_TRUE(window.speedAction(131072)->isChecked());
    // The first message the window posts on showing is ShowChatPage.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !posted.isEmpty(); }, 2000));
    EXPECT_EQ(posted[0][0].value<WM>(), WM::ShowChatPage);
}

TEST_F(WindowTest, FullScreenHidesTheFrameworkAndRestoresTheLayout) {
    show();
    // Sizes and geometry are taken before full screen to compare after leaving it.
    const QList<int> columns = window.mainSplitter()->sizes();
    const QRect normal = window.geometry();
    const QList<int> column = window.leftSplitter()->sizes();
    QAction* fullScreen = window.action(MainAction::FullScreen);
    // Two shortcuts enter and leave full screen; the hint names these and Esc.
    EXPECT_EQ(fullScreen->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F1), Qt::Key_F11}));

    fullScreen->trigger();
    EXPECT_TRUE(window.isFullScreenMode());
    EXPECT_EQ(fullScreen->text(), "Normal View");
    EXPECT_TRUE(window.fullScreenHint()->isVisible());
    EXPECT_EQ(window.fullScreenHint()->text(), "Full screen: press Esc, F11 or Ctrl+F1 to leave");
    EXPECT_FALSE(window.leftColumn()->isVisible());
    EXPECT_FALSE(window.menuBar()->isVisible());
    EXPECT_FALSE(window.statusBar()->isVisible());
    // Full screen covers the whole screen, not only the work area, and hides the chat page.
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.geometry() == window.screen()->geometry(); }, 5000));
    EXPECT_FALSE(window.chatPageVisible());

    QTest::keyClick(&window, Qt::Key_Escape); // Esc leaves as well
    EXPECT_FALSE(window.isFullScreenMode());
    EXPECT_FALSE(window.fullScreenHint()->isVisible());
    EXPECT_EQ(fullScreen->text(), "Full Screen");
    EXPECT_TRUE(window.leftColumn()->isVisible());
    EXPECT_TRUE(window.menuBar()->isVisible());
    EXPECT_TRUE(window.statusBar()->isVisible());
    // The platform gives the frame back a little later; wait for the whole layout to settle.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            return window.geometry() == normal && window.frameGeometry() == window.screen()->availableGeometry() &&
                   window.mainSplitter()->sizes() == columns;
        },
        5000));
    EXPECT_EQ(window.mainSplitter()->sizes(), columns);
    EXPECT_EQ(window.leftSplitter()->sizes(), column);
}

// 5 is outside the four themes; the left splitter value shows that the whole settings record is
// stored, not just the theme.
TEST_F(WindowTest, ThemeChoiceIsStoredWithAllSettings) {
    hub().settings().ColorTheme = 5;
    hub().settings().Room_LeftSplitter = 301;
    attachAndShow();
    // Values outside the four themes look standard.
    EXPECT_EQ(window.theme(), kThemeStandard);
    EXPECT_TRUE(window.themeAction(kThemeStandard)->isChecked());

    // Choosing a theme sets it, writes it to the settings and stores them.
    window.themeAction(kThemeOlive)->trigger();
    EXPECT_EQ(window.theme(), kThemeOlive);
    EXPECT_EQ(hub().settings().ColorTheme, kThemeOlive);
    EXPECT_EQ(storedSetting(QStringLiteral("ColorTheme")), kThemeOlive);
    // All settings at once, not only the theme.
    EXPECT_EQ(storedSetting(QStringLiteral("Room_LeftSplitter")), 301);
    // The pane fonts come back after the change.
    const QLabel* header = window.findChild<QLabel*>(QStringLiteral("participantsHeader"));
    // The theme change must not leave the header with another font.
    EXPECT_EQ(header->font().pointSize(), 7);
    EXPECT_TRUE(header->font().families().contains(QStringLiteral("Tahoma")));
}

TEST_F(WindowTest, ConnectionSpeedChoiceAppliesAndStoresIt) {
    attachAndShow();
    EXPECT_TRUE(window.speedAction(262144)->isChecked());
    EXPECT_EQ(window.speedAction(7168)->text(), "Dial up (56 kbps)");
    // Choosing dial-up stores 7168 and sets the hub's outgoing limit to 2048.
    window.speedAction(7168)->trigger();
    EXPECT_EQ(hub().settings().ConnectionSpeedBytesPerSec, 7168);
    EXPECT_EQ(hub().outgoingLimit(), 2048);
    EXPECT_EQ(storedSetting(QStringLiteral("ConnectionSpeedBytesPerSec")), 7168);
}

TEST_F(WindowTest, SplittersStartFromTheSettingsAndStoreWhereTheUserDragsThem) {
    hub().settings().Room_LeftSplitter = 333;
    hub().settings().Room_MidSplitter = 222;
    attachAndShow();
    // The first pane of each splitter starts at its stored size.
    EXPECT_EQ(window.mainSplitter()->sizes().value(0), 333);
    EXPECT_EQ(window.leftSplitter()->sizes().value(0), 222);

    // A narrower window narrows the room area, not the column.
    window.resize(window.width() - 100, window.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.mainSplitter()->sizes().value(0), 333);

    // Sends press, move and release straight to the handle, as a drag by the given offset.
    auto drag = [](QSplitterHandle* handle, QPoint by) {
        const QPoint from(handle->width() / 2, handle->height() / 2);
        const QPoint to = from + by;
        QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          {});
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, {}, {});
        QApplication::sendEvent(handle, &press);
        QApplication::sendEvent(handle, &move);
        QApplication::sendEvent(handle, &release);
    };
    // The main handle is dragged 40 right (333 + 40 = 373) and the left one 30 up (222 - 30 =
    // 192).
    drag(window.mainSplitter()->handle(1), QPoint(40, 0));
    drag(window.leftSplitter()->handle(1), QPoint(0, -30));
    EXPECT_EQ(hub().settings().Room_LeftSplitter, 373);
    EXPECT_EQ(hub().settings().Room_MidSplitter, 192);
}

TEST_F(WindowTest, FloatWindowDetachesAFeatureWindowOnTop) {
    QWidget holder;
    auto* links = new QWidget(&holder);
    // The widget leaves its parent and becomes a shown tool window on top.
    window.floatWindow(links);
    EXPECT_EQ(links->parentWidget(), nullptr);
    EXPECT_TRUE(links->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(links->windowType(), Qt::Tool);
    EXPECT_TRUE(links->isVisible());

    QWidget breakouts;
    // With true it becomes a normal top-level window, still on top.
    window.floatWindow(&breakouts, true);
    EXPECT_EQ(breakouts.windowType(), Qt::Window);
    EXPECT_TRUE(breakouts.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // links has no parent after floating, so the test deletes it itself.
    delete links;
}

TEST(MainWindowTexts, SessionTimeCountsWholeMinutes) {
    // Minutes are whole and truncated: 59000 ms gives 0, 3599999 gives 59, and a negative time
    // gives 0.
    const std::pair<qint64, const char*> cases[] = {{0, "0"},          {59'000, "0"},     {61'000, "1"},
                                                    {3'599'999, "59"}, {3'600'000, "60"}, {-5'000, "0"}};
    // The name keeps a "%1" of its own.
    for (const auto& [elapsed, minutes] : cases)
        EXPECT_EQ(sessionTimeText(12, QStringLiteral("Maths %1"), elapsed),
                  QStringLiteral(" Room 12: Maths %1 (You have been in this session for ") +
                      QString::fromLatin1(minutes) + QStringLiteral(" min.)"))
            << elapsed;
}

TEST_F(WindowTest, BoardLoadingTextBesideTheViewHeader) {
    listen();
    // A non-zero item count shows loading; 0 or -1 shows loaded.
    post(WM::BoardLoading, 2, 40);
    EXPECT_EQ(window.boardLoadingLabel(), "Loading WhiteBoard # 2 Items 40");
    post(WM::BoardLoading, 2, 0);
    EXPECT_EQ(window.boardLoadingLabel(), "WhiteBoard # 2 Loaded. Displaying content.");
    EXPECT_EQ(boardLoadingText(3, -1), "WhiteBoard # 3 Loaded. Displaying content.");
}

// An exception that escapes an event handler is reported once (log and message box) and the loop goes on.
TEST_F(WindowTest, AnExceptionEscapingAHandlerIsReportedAndTheSessionGoesOn) {
    auto* application = qobject_cast<TAuloraApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    show();
    const int before = application->escapedExceptions();
    BoxAnswerer answers;
    int handled = 0;
    // Two handlers throw different kinds of exception; a third, run later, shows the event loop
    // still runs.
    QTimer::singleShot(0, &window, [] { throw std::runtime_error("a handler broke"); });
    QTimer::singleShot(0, &window, [] { throw 42; });
    QTimer::singleShot(10, &window, [&] { ++handled; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return handled == 1 && !answers.texts.isEmpty(); }, 5000));
    // Both exceptions are counted, though only one box appears.
    EXPECT_EQ(application->escapedExceptions(), before + 2);
    ASSERT_EQ(answers.texts.size(), 1); // the second failure came while the first box was pending
    EXPECT_TRUE(answers.texts.front().contains("a handler broke"));
    EXPECT_TRUE(window.isVisible());
}
