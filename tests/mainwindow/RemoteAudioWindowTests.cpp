// The moderator's "Remote Volume Control" window against a participant's client through a real aulora-roomd:
// what it shows while waiting, after a reply and after the time-out, and that its controls change the
// participant's devices. With AULORA_SCREENSHOT_DIR set, the window is saved there for a look.

#include "WindowFixture.h"

#include "audio/AudioSession.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/RemoteAudioControl.h"
#include "platform/audio/FileAudio.h"
#include "session/Participants.h"
#include "support/RoomServerProcess.h"
#include "support/WindowChecks.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

using namespace mainwindow_testing;
using namespace audio::ui;
using testing_support::RoomServerProcess;
using testing_support::SessionClient;
using testing_support::waitUntil;

namespace {

// A client in the room with the subsystems remote audio control needs.
struct Client {
    Client(const QString& link, std::shared_ptr<platform::AudioBackend> backend)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())),
          audio(client.tdm().addSubsystem<audio::TAudioSession>(client.tdm(), std::move(backend))) {}
    SessionClient client;
    session::TParticipants& participants;
    audio::TAudioSession& audio;
};

} // namespace

TEST(RemoteAudioWindow, ShowsTheParticipantsAudioAndChangesIt) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    std::shared_ptr<platform::FileAudioBackend> devices =
        platform::makeFileAudioBackend({.paceFactor = 0.1, .micBoostControl = true});
    devices->setSpeakerVolume(0, 40000);
    devices->setMicLevel(0, 20000);
    Client participant(server.joinLink(1), devices);
    Client moderator(server.joinLink(0), platform::makeFileAudioBackend({.paceFactor = 0.1}));
    ASSERT_TRUE(participant.client.enterRoom());
    ASSERT_TRUE(moderator.client.enterRoom());
    const std::int32_t target = participant.client.tdm().ownUserId();

    TfrmRemoteAudioControl window(moderator.audio.remote());
    window.open(target, QStringLiteral("Demo Participant One"));
    EXPECT_EQ(window.windowTitle(), "Remote Volume Control");
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.statusText(), kRemoteRetrievingText);
    EXPECT_EQ(window.statusColour(), 0x00808080u);
    EXPECT_FALSE(window.speakerSlider()->isEnabled()) << "nothing to move before the reply";
    EXPECT_FALSE(window.note()->isVisible());

    ASSERT_TRUE(waitUntil([&] { return !window.waiting(); }));
    EXPECT_EQ(window.statusText(), kRemoteOperationalText);
    EXPECT_EQ(window.statusColour(), 0x00008000u);
    EXPECT_EQ(window.speakerSlider()->value(), 40000);
    EXPECT_EQ(window.micSlider()->value(), 20000);
    EXPECT_TRUE(window.speakerSlider()->isEnabled());
    EXPECT_TRUE(window.micSlider()->isEnabled());
    EXPECT_TRUE(window.boostBox()->isEnabled());
    EXPECT_FALSE(window.boostBox()->isChecked());
    EXPECT_FALSE(window.note()->isVisible());
    saveShot(window, QStringLiteral("remote-volume-control.png"));

    window.speakerSlider()->setValue(30000);
    ASSERT_TRUE(waitUntil([&] { return devices->speakerVolume(0) == 30000; }));
    EXPECT_EQ(devices->micLevel(0), 20000) << "the other slider's position goes along unchanged";
    window.boostBox()->click();
    ASSERT_TRUE(waitUntil([&] { return devices->micBoost(0) == 1; }));
    EXPECT_EQ(devices->speakerVolume(0), 30000);

    // A reply about somebody else does not belong in this window.
    wire::RemoteAudioRecord other = wire::RemoteAudioRecord::request(1, target + 1, 0);
    other.setAudioState(0);
    window.showReply(other);
    EXPECT_EQ(window.statusText(), kRemoteOperationalText);

    // Devices that cannot be read disable their controls, and the note says why.
    wire::RemoteAudioRecord partial = wire::RemoteAudioRecord::request(1, target, 0);
    partial.setPlaybackDevice(0);
    partial.setSpeakerVolume(100);
    window.showReply(partial);
    EXPECT_EQ(window.statusText(), kRemoteNonFunctionalText);
    EXPECT_EQ(window.statusColour(), 0x000000FFu);
    EXPECT_TRUE(window.speakerSlider()->isEnabled());
    EXPECT_FALSE(window.micSlider()->isEnabled());
    EXPECT_FALSE(window.boostBox()->isEnabled());
    EXPECT_TRUE(window.note()->isVisible());
    EXPECT_EQ(window.note()->text(), kRemoteNoteText);
    saveShot(window, QStringLiteral("remote-volume-control-partial.png"));

    // Nobody answers (a request to a user who is not in the room goes nowhere).
    window.setReplyTimeoutMs(200);
    window.open(999999, QStringLiteral("Nobody"));
    ASSERT_TRUE(waitUntil([&] { return !window.waiting(); }));
    EXPECT_EQ(window.statusText(), kRemoteTimeoutText);
    EXPECT_EQ(window.statusColour(), 0x00000080u);
    EXPECT_FALSE(window.speakerSlider()->isEnabled());
    saveShot(window, QStringLiteral("remote-volume-control-timeout.png"));

    window.findChild<QToolButton*>(QStringLiteral("panelClose"))->click();
    EXPECT_FALSE(window.isVisible());
}

// Under the build's pseudo-translation the audio panel and the remote control show translated texts with room for
// them, and every control has a name a screen reader reads out.
TEST(RemoteAudioWindow, ReadyForTranslationAndScreenReaders) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    Client moderator(QString(), platform::makeFileAudioBackend({.paceFactor = 0.1}));
    TfrmRemoteAudioControl window(moderator.audio.remote());
    window.open(7, QStringLiteral("Ann"));
    testing_support::expectReadyForTranslation(window, QStringLiteral("remote-audio-pseudo.png"),
                                               testing_support::widgetsShowing(window, {"Ann"}));

    // The main window's actions, translated there.
    QAction speak(QStringLiteral("[Spéák ~]"));
    QAction reconnect(QStringLiteral("[Réçöññéçt Áüdîö ~~~]"));
    audio::ui::TAudioPanel panel(&speak, &reconnect);
    panel.setMicState(audio::ui::kMicMuted);
    testing_support::expectReadyForTranslation(panel, QStringLiteral("audio-panel-pseudo.png"));
}
