// Every place of the program that offers the settings opens them on its page, locked where the user came for one
// setting only: a moderator's session as the program assembles it, in a room of a real aulora-roomd.

#include "SettingsFixture.h"

#include "app/RoomSession.h"
#include "audio/ui/AudioControls.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/AudioTest.h"
#include "platform/audio/FileAudio.h"
#include "protocol/SettingsStore.h"
#include "support/RoomServerProcess.h"
#include "whiteboard/WhiteBoards.h"
#include "whiteboard/ui/XBoardWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <optional>

using namespace settings_testing;
using testing_support::waitUntil;

namespace {

// What an opened dialog showed: its page and whether its editor was locked. The defaulted == lets
// std::optional results be compared directly.
struct Opened {
    SettingsPage page;
    bool locked;
    bool operator==(const Opened&) const = default;
};

// Runs what should open the dialog modally; notes the page and the lock, and closes it with Cancel.
std::optional<Opened> openedBy(const std::function<void()>& trigger) {
    // Stays empty when no modal settings dialog appears within 5 seconds, so a trigger that opens
    // nothing fails the comparison.
    std::optional<Opened> seen;
    QObject guard;
    // Queued before trigger() because a modal dialog runs its own event loop. The timer fires
    // inside that loop, finds the dialog and closes it, and only then does trigger() return.
    // Binding the timer to guard drops the callback once openedBy has returned.
    QTimer::singleShot(0, &guard, [&] {
        TfrmSettings* dialog = nullptr;
        if (!waitUntil([&] { return dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget()); }, 5000))
            return;
        seen = Opened{dialog->currentPage(), dialog->editor().locked()};
        // Ending the dialog ends its modal loop, which lets trigger() return with seen filled.
        dialog->reject();
    });
    trigger();
    return seen;
}

// Returns the first action whose text matches exactly, or nullptr when none does.
QAction* menuItem(app::TfAuloraMain& window, app::MainMenu menu, const QString& text) {
    for (QAction* a : window.menu(menu)->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A moderator's program in a room: the main window with the whole session; devices on WAV files.
struct ModeratorProgram {
    // Installs a file-backed audio backend that plays at a pace of 0.05 and names its playback
    // devices after speakers; the destructor removes it again.
    explicit ModeratorProgram(std::vector<std::string> speakers = {"Speakers"}) {
        platform::setAudioBackend(
            platform::makeFileAudioBackend({.paceFactor = 0.05, .playbackDeviceNames = std::move(speakers)}));
    }
    ~ModeratorProgram() { platform::setAudioBackend(nullptr); }
    // Returns false at once if the server did not start. Otherwise the client joins with link 0,
    // the window is attached to its tdm before the room session is built on both, and the room is
    // entered last.
    bool enter() {
        if (!server.ok())
            return false;
        client = std::make_unique<testing_support::SessionClient>(server.joinLink(0));
        window.attach(client->tdm());
        session = std::make_unique<TRoomSession>(client->tdm(), window);
        return client->enterRoom();
    }

    testing_support::RoomServerProcess server;
    std::unique_ptr<testing_support::SessionClient> client;
    app::TfAuloraMain window;
    std::unique_ptr<TRoomSession> session;
};

} // namespace

TEST(SettingsOpenings, EachPlaceOpensItsPage) {
    ModeratorProgram program;
    ASSERT_TRUE(program.enter()) << program.server.error().toStdString();
    app::TfAuloraMain& window = program.window;
    TRoomSession& session = *program.session;

    // Each entry gives a place, the action a user takes there, and the page and lock the dialog
    // must open with; only the login and failed-connection path opens locked.
    const struct {
        const char* place;
        std::function<void()> trigger;
        Opened expected;
    } places[] = {
        {"File menu",
         [&] { menuItem(window, app::MainMenu::File, QStringLiteral("Settings..."))->trigger(); },
         {SettingsPage::Connection, false}},
        {"sensitivity item",
         [&] { menuItem(window, app::MainMenu::Audio, QStringLiteral("Microphone Sensitivity Control"))->trigger(); },
         {SettingsPage::Silence, false}},
        {"quality item",
         [&] {
             menuItem(window, app::MainMenu::Audio, QStringLiteral("Audio Quality Control (Moderators Only)"))
                 ->trigger();
         },
         {SettingsPage::Voice, false}},
        {"push-to-talk item",
         [&] {
             // The push-to-talk item's text continues after this start, so it is matched by
             // prefix; if nothing matches, nothing is triggered and openedBy returns empty.
             for (QAction* a : window.menu(app::MainMenu::Audio)->actions())
                 if (a->text().startsWith(u"Push to Talk"))
                     return a->trigger();
         },
         {SettingsPage::Audio, false}},
        {"microphone level picture",
         [&] { emit window.audioPanel()->micLevelIconClicked(); },
         {SettingsPage::Silence, false}},
        {"Video Settings",
         [&] { window.action(app::MainAction::VideoSettings)->trigger(); },
         {SettingsPage::Video, false}},
        {"recorder panel",
         [&] { window.findChild<QToolButton*>(QStringLiteral("recorderSettings"))->click(); },
         {SettingsPage::Recorder, false}},
        {"login form and failed connection",
         [&] { session.showSettings(SettingsPage::Connection, true); },
         {SettingsPage::Connection, true}},
    };
    // openedBy closes each dialog before the next entry runs, so the places cannot see one
    // another's dialogs.
    for (const auto& p : places)
        EXPECT_EQ(openedBy(p.trigger), std::optional(p.expected)) << p.place;

    // The audio wizard's link: the silence page, locked; the wizard stays open behind it.
    std::optional<Opened> fromWizard;
    bool linkEnabled = false;
    QObject guard;
    // The wizard is modal itself, so this timer finds it inside the wizard's loop. openedBy then
    // nests a further loop for the settings dialog opened from the wizard's link. accept() ends
    // the wizard only after the settings dialog has closed.
    QTimer::singleShot(0, &guard, [&] {
        audio::ui::TfrmAudioTest* wizard = nullptr;
        if (!waitUntil(
                [&] { return wizard = qobject_cast<audio::ui::TfrmAudioTest*>(QApplication::activeModalWidget()); }))
            return;
        // From the menu the wizard's sensitivity link is enabled; opened from the settings dialog
        // it is not, as the last test checks.
        linkEnabled = wizard->sensitivityLink()->isEnabled();
        fromWizard = openedBy([&] { emit wizard->sensitivityLink()->linkActivated(QStringLiteral("#")); });
        wizard->accept();
    });
    // Blocks until the timer callback above accepts the wizard.
    menuItem(window, app::MainMenu::Audio, QStringLiteral("Audio Setup Wizard"))->trigger();
    EXPECT_TRUE(linkEnabled);
    EXPECT_EQ(fromWizard, std::optional(Opened{SettingsPage::Silence, true}));
}

// OK in the program: smoothing reaches every board at once, and the values are saved for the next start.
TEST(SettingsOpenings, SmoothingReachesTheBoardsAtOnceAndOkSaves) {
    ModeratorProgram program;
    ASSERT_TRUE(program.enter()) << program.server.error().toStdString();
    app::TfAuloraMain& window = program.window;
    protocol::TDM& tdm = program.client->tdm();
    auto* boardWindow = window.findChild<whiteboard::ui::TfrmXBoard*>();
    ASSERT_TRUE(boardWindow);
    whiteboard::TXAuloraWhiteBoards* boards = boardWindow->collection();
    // The boards arrive from the room after entering, so the test waits for at least one before
    // checking smoothing.
    ASSERT_TRUE(waitUntil([&] { return boards->Count() > 0; })) << "the room's boards arrived";

    QObject guard;
    // Works on the dialog that showSettings opens modally below: it unticks smoothing, ticks the
    // beep and presses OK.
    QTimer::singleShot(0, &guard, [&] {
        TfrmSettings* dialog = nullptr;
        if (!waitUntil([&] { return dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget()); }, 5000))
            return;
        control<QCheckBox>(*dialog, "smoothHandwriting")->setChecked(false);
        control<QCheckBox>(*dialog, "beepOnNewMessage")->setChecked(true);
        pressOk(*dialog);
    });
    EXPECT_TRUE(program.session->showSettings(SettingsPage::Whiteboard, false));
    // Checked right after showSettings returns, with no wait, so smoothing must reach every board
    // during OK itself.
    for (const auto& board : boards->Boards())
        EXPECT_FALSE(board->UseSmoothing());
    // A second store over the same locations reads what OK saved, so the value is in the store and
    // not only in memory. Unticked smoothing is stored as SmoothingDisabled true.
    protocol::SettingsStore stored(tdm.store().locations());
    EXPECT_TRUE(
        stored.readSetting(protocol::kSettingsKey, QStringLiteral("SmoothingDisabled"), protocol::SettingKind::Flag)
            .toBool());
    EXPECT_TRUE(tdm.settings().BeepOnNewMessage);
}

// "Run the Audio Test" from the dialog: the wizard offers no second settings dialog, and the speakers it chose are
// in the dialog afterwards without another reconnection on OK.
TEST(SettingsOpenings, TheAudioTestFromTheDialogHandsBackItsDevices) {
    // Two playback devices let the wizard pick index 1, the headset.
    ModeratorProgram program({"Speakers", "Headset"});
    ASSERT_TRUE(program.enter()) << program.server.error().toStdString();
    bool linkEnabled = true;
    int shownAfterTest = -1;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        TfrmSettings* dialog = nullptr;
        if (!waitUntil([&] { return dialog = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget()); }, 5000))
            return;
        // Queued before the button click, so it fires inside the wizard's modal loop; click()
        // returns only after this callback accepts the wizard.
        QTimer::singleShot(0, &guard, [&] {
            audio::ui::TfrmAudioTest* wizard = nullptr;
            if (!waitUntil([&] {
                    return wizard = qobject_cast<audio::ui::TfrmAudioTest*>(QApplication::activeModalWidget());
                }))
                return;
            // linkEnabled starts true, so only a wizard that disables its sensitivity link when
            // opened from the dialog passes the check below.
            linkEnabled = wizard->sensitivityLink()->isEnabled();
            wizard->playbackDevices()->setCurrentIndex(1);
            wizard->accept();
        });
        control<QPushButton>(*dialog, "runAudioTest")->click();
        // Read before OK, so the dialog must already show the wizard's choice.
        shownAfterTest = control<QComboBox>(*dialog, "playbackDevice")->currentIndex();
        pressOk(*dialog);
    });
    EXPECT_TRUE(program.session->showSettings(SettingsPage::Audio, false));
    EXPECT_FALSE(linkEnabled);
    EXPECT_EQ(shownAfterTest, 1);
    EXPECT_EQ(program.client->tdm().settings().AudioOutDeviceID, 1);
    // The devices-changed notice, which a device change made in the dialog itself brings, must not
    // appear here.
    EXPECT_FALSE(program.client->prompt().boxTexts().contains(QString::fromLatin1(session::kDevicesChangedNotice)));
}
