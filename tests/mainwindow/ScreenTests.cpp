// The main window on a real X server: the first showing asks for the maximised state, full screen is asked for with
// its hint and comes back. With AULORA_SCREENSHOT_DIR set, the populated window is saved there for a look.

#include "WindowFixture.h"

#include "app/Themes.h"
#include "audio/ui/AudioPanel.h"
#include "chat/FakeChatHost.h"
#include "chat/ui/ChatPanel.h"
#include "chat/ui/NotesList.h"
#include "session/ParticipantModel.h"
#include "session/ui/ImageList.h"
#include "session/ui/SessionIcons.h"
#include "session/ui/UserListWindow.h"
#include "support/X11Rerun.h"
#include "ui/LevelSlider.h"
#include "ui/NavigationPane.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>

using namespace mainwindow_testing;
using namespace app;
using namespace audio::ui;
using namespace session::ui;

namespace {

// A room in full swing: participants with motions, a few chat lines, a note, a speaking microphone.
struct Room {
    explicit Room(TfAuloraMain& window) : chat(host, settings) {
        addSessionIcons(images);
        const std::pair<const char*, int> people[] = {
            {"Dr. Helen Ward", 1000}, {"Ana Lima", 0}, {"Tom Becker", 0}, {"Yuki Sato", 0}, {"Omar Haddad", 0}};
        std::int32_t id = 40;
        for (const auto& [name, role] : people) {
            wire::ParticipantRecord r;
            r.setUserId(++id);
            r.setDisplayName(name);
            r.setRoleValue(role);
            model.addParticipant(r);
        }
        model.findParticipant(42)->setMotionMask(int(session::TMotion::Hand));
        model.findParticipant(43)->setMotionMask(int(session::TMotion::Positive));
        model.findParticipant(44)->setMotionMask(int(session::TMotion::Hand));
        window.setParticipantList(new TfrmUserList(model, images), &model);
        window.updateParticipantsHeader();
        window.updateCounters();

        auto* panel = new chat::ui::TChatPanel(chat);
        host.showPage = [panel](int kind, std::int32_t id) { panel->showChatPage(kind, id); };
        window.setChatPanel(panel);
        window.setNotesList(new chat::ui::TNotesList(chat));
        panel->showChatPage(0, 0);
        chat.pages().addChatLine(0, QStringLiteral("System"), true, false, 0x808080,
                                 QStringLiteral("» Ana Lima joined the session"));
        chat.pages().addChatLine(0, QStringLiteral("Dr. Helen Ward"), false, true, 0, QStringLiteral("Welcome! :)"));
        chat.pages().addChatLine(0, QStringLiteral("Ana Lima"), false, true, 0,
                                 QStringLiteral("Good morning, can everybody hear me?"));

        window.setMicButton(kMicActive);
        window.audioPanel()->micSlider()->setEnabled(true);
        window.audioPanel()->micSlider()->setValue(42000);
        window.audioPanel()->micSlider()->setLevel(64);
        window.audioPanel()->speakerSlider()->setEnabled(true);
        window.audioPanel()->speakerSlider()->setValue(52000);
        window.audioPanel()->speakerSlider()->setLevel(23);
        window.action(MainAction::Speak)->setEnabled(true);
        window.action(MainAction::Speak)->setChecked(true);
    }

    chat::testing::FakeChatHost host;
    protocol::Settings settings;
    chat::TChat chat;
    TImageList images;
    session::TParticipantModel model;
};

// The whole screen, window frame and all.
void saveShot(const QString& name) {
    const QString path = screenshotPath(name);
    if (path.isEmpty())
        return;
    QTest::qWait(100);
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}

} // namespace

TEST_F(WindowTest, RealScreenCoverageAndFullScreen) {
    if (QGuiApplication::platformName() != u"xcb") {
        rerunCurrentTestUnderX11();
        return;
    }
    Room room(window);
    window.attach(hub());
    emit hub().serverPanelChanged(QStringLiteral(" Server 127.0.0.1:9910 Connected"));
    emit hub().roomPanelChanged(
        QStringLiteral(" Room 1001: Demo Classroom (You have been in this session for 12 min.)"));
    show();
    // Xvfb has no window manager: the maximised state is asked for, and nothing else places the window.
    ASSERT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
    saveShot(QStringLiteral("mainwindow-standard.png"));
    // The menus of the list and the views, and the notes page with its buttons.
    for (const auto& [which, name] :
         {std::pair{MainMenu::Participants, "menu-participants.png"}, std::pair{MainMenu::View, "menu-view.png"},
          std::pair{MainMenu::Session, "menu-session.png"}}) {
        QMenu* menu = window.menu(which);
        menu->popup(window.mapToGlobal(QPoint(120, 30)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        saveShot(QString::fromLatin1(name));
        menu->hide();
    }
    window.navigationPane()->setCurrentPage(TfAuloraMain::kNotesPage);
    saveShot(QStringLiteral("mainwindow-notes.png"));
    window.navigationPane()->setCurrentPage(TfAuloraMain::kChatPage);
    window.themeAction(kThemeBlue)->trigger();
    saveShot(QStringLiteral("mainwindow-blue.png"));

    window.action(MainAction::FullScreen)->trigger();
    // Without a window manager only the state is asked for; the hint says how to leave.
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.windowState().testFlag(Qt::WindowFullScreen); }));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("fullScreenHint"))->isVisible());
    EXPECT_FALSE(window.leftColumn()->isVisible());
    saveShot(QStringLiteral("mainwindow-fullscreen.png"));
    window.action(MainAction::FullScreen)->trigger();
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.windowState() == Qt::WindowMaximized; }));
    EXPECT_TRUE(window.leftColumn()->isVisible());
}
