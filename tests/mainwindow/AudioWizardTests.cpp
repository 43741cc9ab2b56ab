// The "Audio Setup Wizard" on WAV-file devices: device choice, the test sound, the boost questions, the
// microphone test and its page rules; then the whole "Audio Setup Wizard" action in a real room. With
// AULORA_SCREENSHOT_DIR set, both pages are saved there for a look.

#include "WindowFixture.h"

#include "app/RoomSession.h"
#include "audio/AudioLevels.h"
#include "audio/AudioLoopback.h"
#include "audio/AudioSession.h"
#include "audio/WavePlayer.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/AudioTest.h"
#include "platform/audio/FileAudio.h"
#include "support/RoomServerProcess.h"
#include "support/WindowChecks.h"
#include "ui/LevelSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>

using namespace mainwindow_testing;
using namespace audio::ui;
using testing_support::waitUntil;

namespace {

// Owns everything one wizard needs, from the WAV-file devices up to the window. Members are built
// in declaration order and destroyed in reverse, so dir, prompt and bridge must stay above tdm,
// and tdm and backend above levels, which is built from both. window is declared last so it is
// destroyed first, while the tdm and levels it was given still exist.
struct Wizard {
    explicit Wizard(std::shared_ptr<platform::FileAudioBackend> devices)
        : backend(std::move(devices)), tdm(optionsIn(dir), prompt, bridge), levels(tdm, backend) {}
    // Each call builds and shows a new TfrmAudioTest, replacing any earlier one. Settings and
    // backend values have to be set before this call for the wizard to read them when it opens.
    TfrmAudioTest& open() {
        window = std::make_unique<TfrmAudioTest>(tdm, levels);
        window->show();
        return *window;
    }
    // The settings the wizard reads its stored device choices from and writes new choices to.
    protocol::Settings& settings() { return tdm.settings(); }

    std::shared_ptr<platform::FileAudioBackend> backend;
    QTemporaryDir dir;
    testing_support::ScriptedPrompt prompt;
    protocol::EventBridge bridge;
    protocol::TDM tdm;
    audio::TAudioLevels levels;
    std::unique_ptr<TfrmAudioTest> window;
};

// Builds WAV-file devices from plain names: a list may be empty, boost says whether the
// microphones have a boost control, and output is the folder the played sound goes to. The tests
// read that folder back through outputFiles(), and one test points it at a folder that does not
// exist to make playing fail.
std::shared_ptr<platform::FileAudioBackend> devices(std::vector<std::string> speakers,
                                                    std::vector<std::string> microphones, bool boost = false,
                                                    const std::string& output = {}) {
    return platform::makeFileAudioBackend({.outputFolder = output,
                                           .paceFactor = 0.05,
                                           .captureDeviceNames = std::move(microphones),
                                           .playbackDeviceNames = std::move(speakers),
                                           .micBoostControl = boost});
}

// A text as the message box shows it.
QString shown(const char* text) {
    // Message boxes are compared after line endings are made uniform, so "a\r\nb" is expected as
    // "a\nb".
    return QString::fromLatin1(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// deviceToSelect keeps a stored index only while it is below the device count: 1 of 2 stays 1; 1
// of 1, -1 of 3 and 0 of 0 all give 0.
TEST(AudioWizard, StoredDevicesAreKeptWhileTheyExist) {
    EXPECT_EQ(deviceToSelect(1, 2), 1);
    EXPECT_EQ(deviceToSelect(1, 1), 0);
    EXPECT_EQ(deviceToSelect(-1, 3), 0);
    EXPECT_EQ(deviceToSelect(0, 0), 0);

    // With two speakers the stored 1 is kept; with one speaker it falls back to 0, and the
    // fallback is written back to the settings.
    for (const auto& [speakers, expected] : {std::pair{std::vector<std::string>{"Speakers", "Headset"}, 1},
                                             std::pair{std::vector<std::string>{"Speakers"}, 0}}) {
        Wizard w(devices(speakers, {"Microphone", "Headset microphone"}));
        w.settings().AudioOutDeviceID = 1;
        // The stored microphone 7 is past the two microphones, so the microphone page selects 0
        // and stores 0.
        w.settings().AudioInDeviceID = 7;
        TfrmAudioTest& wizard = w.open();
        EXPECT_EQ(wizard.page(), TfrmAudioTest::PlaybackPage);
        EXPECT_EQ(wizard.windowTitle(), "Audio Setup Wizard");
        EXPECT_EQ(wizard.pageButton()->text(), "Microphone Test");
        EXPECT_EQ(wizard.playbackDevices()->currentIndex(), expected);
        EXPECT_EQ(w.settings().AudioOutDeviceID, expected);
        // The page button leads to the other page, and its text names where it leads.
        wizard.pageButton()->click();
        EXPECT_EQ(wizard.page(), TfrmAudioTest::MicrophonePage);
        EXPECT_EQ(wizard.pageButton()->text(), "<< Back");
        EXPECT_EQ(wizard.captureDevices()->currentIndex(), 0);
        EXPECT_EQ(w.settings().AudioInDeviceID, 0);
        wizard.captureDevices()->setCurrentIndex(1);
        EXPECT_EQ(w.settings().AudioInDeviceID, 1) << "choosing a microphone stores it";
    }
}

TEST(AudioWizard, PlaybackPagePlaysTheTestSound) {
    QTemporaryDir out;
    Wizard w(devices({"Speakers"}, {"Microphone"}, false, out.path().toStdString()));
    // The volume is set on the backend before opening, so the slider's start value shows that it
    // is read from device 0.
    w.backend->setSpeakerVolume(0, 30000);
    TfrmAudioTest& wizard = w.open();
    EXPECT_TRUE(wizard.speakerSlider()->isEnabled());
    EXPECT_EQ(wizard.speakerSlider()->value(), 30000);
    // Moving the slider writes straight through to the backend.
    wizard.speakerSlider()->setValue(45000);
    EXPECT_EQ(w.backend->speakerVolume(0), 45000);

    ASSERT_TRUE(wizard.playButton()->isEnabled());
    EXPECT_FALSE(wizard.stopPlayButton()->isEnabled());
    // While the sound plays, the label shows and the play button and device list are locked, so
    // the device cannot change mid-sound.
    wizard.playButton()->click();
    EXPECT_TRUE(wizard.playingLabel()->isVisible());
    EXPECT_EQ(wizard.playingLabel()->text(), kPlayingText);
    EXPECT_FALSE(wizard.playButton()->isEnabled());
    EXPECT_FALSE(wizard.playbackDevices()->isEnabled());
    EXPECT_TRUE(wizard.stopPlayButton()->isEnabled());
    saveShot(wizard, QStringLiteral("audio-wizard-playback.png"));
    // The end of the sound gives the buttons back.
    ASSERT_TRUE(waitUntil([&] { return !wizard.playingLabel()->isVisible(); }));
    EXPECT_TRUE(wizard.playButton()->isEnabled());
    EXPECT_FALSE(wizard.stopPlayButton()->isEnabled());
    // One file, with exactly as much data as the sample sound, shows the whole test sound reached
    // the device.
    ASSERT_EQ(w.backend->outputFiles().size(), 1u);
    EXPECT_EQ(platform::readWavFile(w.backend->outputFiles()[0])->data.size(), audio::sampleSound().data.size());
    // Stop does too.
    wizard.playButton()->click();
    wizard.stopPlayButton()->click();
    EXPECT_TRUE(wizard.playButton()->isEnabled());
    EXPECT_FALSE(wizard.playingLabel()->isVisible());
}

TEST(AudioWizard, MissingDevicesAndUnreadableLevelsAreExplained) {
    // No speakers and no microphones: each page shows its "no device" panel instead of its
    // controls.
    Wizard w(devices({}, {}));
    TfrmAudioTest& wizard = w.open();
    EXPECT_TRUE(wizard.noPlaybackPanel()->isVisible());
    EXPECT_FALSE(wizard.playbackDevices()->isVisible());
    EXPECT_FALSE(wizard.playButton()->isEnabled());
    EXPECT_FALSE(wizard.stopPlayButton()->isEnabled());
    EXPECT_FALSE(wizard.speakerSlider()->isEnabled());
    EXPECT_TRUE(wizard.speakerNote()->isVisible());
    EXPECT_EQ(wizard.speakerNote()->text(), kSpeakerUnavailableText);
    EXPECT_EQ(wizard.micNote()->text(), kMicUnavailableText);
    wizard.pageButton()->click();
    EXPECT_TRUE(wizard.noCapturePanel()->isVisible());
    EXPECT_FALSE(wizard.startButton()->isEnabled());
    EXPECT_FALSE(wizard.stopTestButton()->isEnabled());
    EXPECT_FALSE(wizard.boostBox()->isVisible());
    saveShot(wizard, QStringLiteral("audio-wizard-no-devices.png"));

    // A device that takes no sound: the error box, and the buttons as they were.
    Wizard broken(devices({"Speakers"}, {"Microphone"}, false, "/nonexistent/folder"));
    TfrmAudioTest& other = broken.open();
    // Records the text of each message box shown while it lives, answering it as told.
    BoxAnswerer answers;
    other.playButton()->click();
    // After the failure only the error box appears, and the play controls are as they were before
    // the click.
    EXPECT_EQ(answers.texts, QStringList{shown(kPlayFailedText)});
    EXPECT_TRUE(other.playButton()->isEnabled());
    EXPECT_FALSE(other.playingLabel()->isVisible());
}

TEST(AudioWizard, BoostQuestionsAndTheMicrophoneTest) {
    QTemporaryDir out;
    Wizard w(devices({"Speakers"}, {"Microphone"}, true, out.path().toStdString()));
    // The boost is on and the level set before opening, so the microphone page finds them already
    // there.
    w.backend->setMicBoost(0, 1);
    w.backend->setMicLevel(0, 20000);
    TfrmAudioTest& wizard = w.open();
    {
        // Entering the page with the boost on asks to turn it off.
        BoxAnswerer answers({protocol::Yes});
        wizard.pageButton()->click();
        EXPECT_EQ(answers.texts, QStringList{shown(kBoostOffQuestion)});
    }
    EXPECT_EQ(w.backend->micBoost(0), 0);
    EXPECT_TRUE(wizard.boostBox()->isVisible());
    EXPECT_FALSE(wizard.boostBox()->isChecked());
    EXPECT_EQ(wizard.micSlider()->value(), 20000);
    {
        // Answers are used in order: the first click gets No and the boost stays off; the second
        // gets Yes. Both clicks ask the same question.
        BoxAnswerer answers({protocol::No, protocol::Yes});
        wizard.boostBox()->click();
        EXPECT_FALSE(wizard.boostBox()->isChecked()) << "No leaves it off";
        EXPECT_EQ(w.backend->micBoost(0), 0);
        wizard.boostBox()->click();
        EXPECT_EQ(answers.texts, (QStringList{shown(kBoostOnQuestion), shown(kBoostOnQuestion)}));
    }
    EXPECT_TRUE(wizard.boostBox()->isChecked());
    EXPECT_EQ(wizard.boostBox()->text(), kBoostOnText);
    EXPECT_EQ(w.backend->micBoost(0), 1);
    // Turning the boost off writes 0 to the backend and drops the "on" text from the box.
    wizard.boostBox()->click();
    EXPECT_EQ(w.backend->micBoost(0), 0);
    EXPECT_EQ(wizard.boostBox()->text(), "Microphone Boost");

    // The microphone test runs on its page only.
    wizard.startButton()->click();
    // Start runs the loopback and locks the microphone choice until Stop.
    ASSERT_TRUE(wizard.loopback().running());
    EXPECT_FALSE(wizard.startButton()->isEnabled());
    EXPECT_FALSE(wizard.captureDevices()->isEnabled());
    EXPECT_TRUE(wizard.stopTestButton()->isEnabled());
    // The level bar shows what the room would hear: nothing below the threshold, else a tenth of the per mille.
    emit wizard.loopback().level(95);
    EXPECT_EQ(wizard.micSlider()->level(), 0);
    // 640 per mille gives 640 / 10 = 64 on the bar.
    emit wizard.loopback().level(640);
    EXPECT_EQ(wizard.micSlider()->level(), 64);
    saveShot(wizard, QStringLiteral("audio-wizard-microphone.png"));
    wizard.stopTestButton()->click();
    EXPECT_FALSE(wizard.loopback().running());
    EXPECT_TRUE(wizard.startButton()->isEnabled());
    EXPECT_TRUE(wizard.captureDevices()->isEnabled());
    // The test is started again each time to show that leaving the page stops it, and then that
    // accept() stops it.
    wizard.startButton()->click();
    wizard.pageButton()->click();
    EXPECT_FALSE(wizard.loopback().running()) << "changing the page stops the test";
    wizard.pageButton()->click();
    wizard.startButton()->click();
    wizard.accept();
    EXPECT_FALSE(wizard.loopback().running()) << "closing stops the test";
}

// The "Audio Setup Wizard" action in a real room: away (2) while it is open, the voice channel stopped, then
// restored and present again (0).
TEST(AudioWizard, TheWizardActionStopsAndRestoresTheVoiceChannel) {
    // A real room server process; the test cannot go on if it failed to start.
    testing_support::RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // The backend is global for the whole process; the guard puts it back to nullptr when the test
    // ends, on success or failure.
    platform::setAudioBackend(devices({"Speakers"}, {"Microphone"}));
    auto restoreBackend = qScopeGuard([] { platform::setAudioBackend(nullptr); });
    testing_support::SessionClient client(server.joinLink(0));
    app::TfAuloraMain window;
    window.attach(client.tdm());
    TRoomSession session(client.tdm(), window);
    std::vector<qintptr> away, voice;
    // Records the away state the room reports for this client's own user, and each voice-channel
    // code in the order it arrives.
    QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &window,
                     [&](protocol::WM m, qintptr w, qintptr l) {
                         if (m == protocol::WM::AwayState && w == client.tdm().ownUserId())
                             away.push_back(l);
                         if (m == protocol::WM::AudioDisconnected)
                             voice.push_back(w);
                     });
    ASSERT_TRUE(client.enterRoom());
    // The first channel code, 0, means the voice channel is up before the wizard is opened.
    ASSERT_TRUE(waitUntil([&] { return voice == std::vector<qintptr>{0}; })) << "the channel is up";
    QAction* wizardAction = nullptr;
    for (QAction* a : window.menu(app::MainMenu::Audio)->actions())
        if (a->text() == u"Audio Setup Wizard")
            wizardAction = a;
    ASSERT_TRUE(wizardAction);
    ASSERT_TRUE(wizardAction->isEnabled());

    bool sawWizard = false;
    // trigger() does not return while the wizard is open as a modal window, so the checks inside
    // it run from this timer. An ASSERT here only leaves the lambda; sawWizard tells the outer
    // test it got that far.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<TfrmAudioTest*>(QApplication::activeModalWidget()); }));
        auto* wizard = qobject_cast<TfrmAudioTest*>(QApplication::activeModalWidget());
        sawWizard = true;
        EXPECT_TRUE(waitUntil([&] { return away.size() == 1; }));
        // The reader of the stopped channel ended while the wizard has the devices.
        EXPECT_TRUE(waitUntil([&] { return voice.size() == 2; }));
        wizard->accept();
    });
    wizardAction->trigger();
    EXPECT_TRUE(sawWizard);
    ASSERT_TRUE(waitUntil([&] { return away.size() == 2; }));
    EXPECT_EQ(away, (std::vector<qintptr>{2, 0}));
    // The full sequence is 0 on entry, 3 while the wizard holds the devices, then 0 once the
    // channel is back.
    ASSERT_TRUE(waitUntil([&] { return voice.size() == 3; }));
    EXPECT_EQ(voice, (std::vector<qintptr>{0, 3, 0})) << "stopped, then restored";
    EXPECT_EQ(window.audioPanel()->micState(), audio::ui::kMicMuted) << "the moderator may speak";
}

// Under the build's pseudo-translation both pages of the wizard show translated texts with room for them, and
// every control has a name a screen reader reads out.
TEST(AudioWizard, ReadyForTranslationAndScreenReaders) {
    testing_support::PseudoTranslation pseudo;
    ASSERT_TRUE(pseudo.loaded());
    // Only speakers, so the microphone page shows its no-device panel.
    Wizard w(devices({"Speakers"}, {}));
    TfrmAudioTest& wizard = w.open();
    // The widgets that show the device name are collected once and passed to both page checks.
    const auto devicesShown = testing_support::widgetsShowing(wizard, {"Speakers"});
    testing_support::expectReadyForTranslation(wizard, QStringLiteral("audio-wizard-playback-pseudo.png"),
                                               devicesShown);
    // The page is switched directly, without the page button.
    wizard.showPage(TfrmAudioTest::MicrophonePage);
    testing_support::expectReadyForTranslation(wizard, QStringLiteral("audio-wizard-microphone-pseudo.png"),
                                               devicesShown);
}
