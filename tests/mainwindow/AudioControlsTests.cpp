// The audio panel's sliders and the "Audio" menu bound to the audio session: what the devices let them do, the
// menu's steps, the boost, the automatic reduction, and the levels a real sound server reads back.

#include "WindowFixture.h"

#include "audio/AudioSession.h"
#include "audio/ui/AudioControls.h"
#include "audio/ui/AudioPanel.h"
#include "platform/audio/FileAudio.h"
#include "ui/LevelSlider.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QToolButton>

#include <cmath>

using namespace mainwindow_testing;
using namespace audio;
using namespace audio::ui;
using app::MainAction;
using app::MainMenu;

namespace {

// A main window, its hub and the audio session on a backend, with the controls bound.
struct Rig {
    // Members are built in declaration order: dir, prompt, bridge, the hub, the window, the
    // session, then the controls. So the hub gets its options and helpers before the session is
    // added to it, and the window exists before the controls bind its audio panel, its Audio menu
    // and its ReconnectAudio action. Reordering the fields below would hand these constructors
    // objects not yet built.
    explicit Rig(std::shared_ptr<platform::AudioBackend> backend)
        : tdm(optionsIn(dir), prompt, bridge), session(tdm.addSubsystem<TAudioSession>(tdm, std::move(backend))),
          controls(session, *window.audioPanel(), *window.menu(MainMenu::Audio),
                   window.action(MainAction::ReconnectAudio)) {}
    /// What opening the "Audio" menu does.
    void openAudioMenu() { emit window.menu(MainMenu::Audio)->aboutToShow(); }
    // Looks up the menu action the controls made for one of their entries.
    QAction* action(AudioAction which) const { return controls.action(which); }
    ::ui::TLevelSlider* speaker() const { return window.audioPanel()->speakerSlider(); }
    ::ui::TLevelSlider* mic() const { return window.audioPanel()->micSlider(); }
    protocol::Settings& settings() { return tdm.settings(); }

    QTemporaryDir dir;
    testing_support::ScriptedPrompt prompt;
    protocol::EventBridge bridge;
    protocol::TDM tdm;
    app::TfAuloraMain window;
    TAudioSession& session;
    TAudioControls controls;
};

// Builds a file-backed backend whose capture or playback device list is emptied for each missing
// device, so the controls find no microphone or no speaker. The boost flag says whether the
// microphone offers a boost control.
std::shared_ptr<platform::FileAudioBackend> devices(bool microphone, bool speaker, bool boost) {
    platform::FileAudioOptions o;
    if (!microphone)
        o.captureDeviceNames.clear();
    if (!speaker)
        o.playbackDeviceNames.clear();
    o.micBoostControl = boost;
    return platform::makeFileAudioBackend(o);
}

} // namespace

// For each device mix, levels are set on device 0 before the rig is built, and opening the menu
// reads them back. Controls for a missing device are disabled and show 0.
TEST(AudioControls, WhatTheDevicesCanDoEnablesTheControls) {
    struct Case {
        bool microphone, speaker, boost;
    };
    // Five mixes, from all present to none. The boost control given without a microphone still
    // leaves the boost entry off.
    for (const Case c : {Case{true, true, true}, Case{true, true, false}, Case{false, true, true},
                         Case{true, false, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "mic " << c.microphone << " speaker " << c.speaker << " boost " << c.boost);
        auto backend = devices(c.microphone, c.speaker, c.boost);
        backend->setSpeakerVolume(0, 40000);
        backend->setMicLevel(0, 20000);
        backend->setMicBoost(0, 1);
        Rig rig(backend);
        // Opening the menu is what reads the devices into the sliders and the stored settings.
        rig.openAudioMenu();

        EXPECT_EQ(rig.mic()->isEnabled(), c.microphone);
        EXPECT_EQ(rig.mic()->value(), c.microphone ? 20000 : 0);
        EXPECT_EQ(rig.controls.microphoneMenu()->menuAction()->isEnabled(), c.microphone);
        EXPECT_EQ(rig.action(AudioAction::MicUp)->isEnabled(), c.microphone);
        EXPECT_EQ(rig.action(AudioAction::MicBoost)->isEnabled(), c.microphone && c.boost);
        // Boost was set to 1 on the backend, so the entry shows checked wherever it can be used.
        EXPECT_EQ(rig.action(AudioAction::MicBoost)->isChecked(), c.microphone && c.boost);
        EXPECT_EQ(rig.speaker()->isEnabled(), c.speaker);
        EXPECT_EQ(rig.speaker()->value(), c.speaker ? 40000 : 0);
        EXPECT_EQ(rig.controls.speakersMenu()->menuAction()->isEnabled(), c.speaker);
        // Unreadable levels are stored as the 0 their disabled sliders show.
        EXPECT_EQ(rig.settings().StoredMicVolume, c.microphone ? 20000 : 0);
        EXPECT_EQ(rig.settings().StoredWavVolume, c.speaker ? 40000 : 0);
    }
}

// Lists the menu's texts, with separators written as "-", and compares them to the expected order.
TEST(AudioControls, TheAudioMenuInItsOrder) {
    Rig rig(devices(true, true, true));
    QStringList items;
    for (QAction* a : rig.window.menu(MainMenu::Audio)->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Speakers", "Microphone", "Microphone Boost", "-", "Reconnect Audio",
                                  "Remote Audio Control", "Audio Setup Wizard", "-", "Push to Talk"}));
    EXPECT_FALSE(rig.action(AudioAction::RemoteAudioControl)->isEnabled()) << "nobody is selected";
    EXPECT_TRUE(rig.action(AudioAction::PushToTalkMode)->isEnabled()) << "it opens the settings' audio page";
    // A look at the menu as a user opens it, with the devices read.
    rig.window.show();
    QMenu* menu = rig.window.menu(MainMenu::Audio);
    // The longer label is set only after the order was checked, so it shows only in the
    // screenshot.
    rig.action(AudioAction::PushToTalkMode)
        ->setText(QStringLiteral("Push to Talk (Ctrl): works in every window (X11 keyboard hook)"));
    // The popup is placed relative to the window, and the image is saved only once the menu is
    // visible.
    menu->popup(rig.window.mapToGlobal(QPoint(140, 30)));
    ASSERT_TRUE(testing_support::waitUntil([&] { return menu->isVisible(); }));
    saveShot(*menu, QStringLiteral("audio-menu.png"));
    menu->hide();
}

TEST(AudioControls, MenuStepsAndSlidersMoveTheMixerAndTheStoredLevels) {
    auto backend = devices(true, true, false);
    backend->setSpeakerVolume(0, 30000);
    backend->setMicLevel(0, 3000);
    Rig rig(backend);
    rig.openAudioMenu();

    rig.action(AudioAction::SpeakerUp)->trigger();
    rig.action(AudioAction::SpeakerUp)->trigger();
    // A step is 6553, a tenth of 65535 rounded down. Two steps from 30000 give 43106, and the
    // slider, mixer and stored level all agree.
    EXPECT_EQ(rig.speaker()->value(), 30000 + 13106);
    EXPECT_EQ(backend->speakerVolume(0), 30000 + 13106);
    EXPECT_EQ(rig.settings().StoredWavVolume, 30000 + 13106);
    // Four more steps would pass the top (43106 + 4 * 6553 = 69318), so the level is clamped at
    // 65535.
    for (int i = 0; i < 4; ++i)
        rig.action(AudioAction::SpeakerUp)->trigger();
    EXPECT_EQ(rig.speaker()->value(), 65535) << "the step stops at the end of the range";

    // From 3000 a step down would go below 0, so it stops at 0, and a step up then gives exactly
    // 6553.
    rig.action(AudioAction::MicDown)->trigger();
    EXPECT_EQ(rig.mic()->value(), 0);
    EXPECT_EQ(backend->micLevel(0), 0);
    rig.action(AudioAction::MicUp)->trigger();
    EXPECT_EQ(backend->micLevel(0), 6553);

    // A user's drag.
    rig.speaker()->slider()->setValue(1234);
    rig.mic()->slider()->setValue(54321);
    EXPECT_EQ(backend->speakerVolume(0), 1234);
    EXPECT_EQ(backend->micLevel(0), 54321);
    EXPECT_EQ(rig.settings().StoredWavVolume, 1234);
    EXPECT_EQ(rig.settings().StoredMicVolume, 54321);
}

TEST(AudioControls, BoostWarnsBeforeSwitchingOnAndTheAutomaticReductionStopsAtItsFloor) {
    auto backend = devices(true, true, true);
    backend->setMicLevel(0, 10000);
    Rig rig(backend);
    rig.openAudioMenu();
    ASSERT_FALSE(rig.action(AudioAction::MicBoost)->isChecked());

    // The scripted prompt records one warning box, and boost is still switched on.
    rig.action(AudioAction::MicBoost)->trigger();
    EXPECT_EQ(backend->micBoost(0), 1);
    EXPECT_TRUE(rig.action(AudioAction::MicBoost)->isChecked());
    EXPECT_EQ(rig.prompt.boxTexts(), QStringList{kBoostWarningText});
    rig.action(AudioAction::MicBoost)->trigger();
    EXPECT_EQ(backend->micBoost(0), 0);
    EXPECT_FALSE(rig.action(AudioAction::MicBoost)->isChecked());
    EXPECT_EQ(rig.prompt.boxes.size(), 1u) << "switching off needs no warning";

    // Window message 1084 from a voice channel that found the microphone too loud: -10 % of the range each
    // time, never below 5 % of it.
    const int expected[] = {10000 - 6553, 3276, 3276};
    for (int level : expected) {
        // The new level shows only after a wait, so the slider is polled before the mixer and the
        // stored value are read.
        rig.tdm.post(protocol::WM::MicGainStep, 30000, -10);
        ASSERT_TRUE(testing_support::waitUntil([&] { return rig.mic()->value() == level; }));
        EXPECT_EQ(backend->micLevel(0), level);
        EXPECT_EQ(rig.settings().StoredMicVolume, level);
    }
}

// Against the real sound server: the sliders set the volumes of null devices of this test's own, and the
// server reports them back.
TEST(AudioControls, SliderVolumesReadBackFromTheSoundServer) {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: start the sound server with scripts/services.sh";
    // The process id makes the sink and source names differ between runs going on at the same
    // time.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    const QString sink = QStringLiteral("aulora_sliders_out") + tag, source = QStringLiteral("aulora_sliders_in") + tag;
    // Runs pactl with a 10-second limit and returns its trimmed output. For load-module that
    // output is the new module's index, which the guard below unloads.
    auto pactl = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString sinkModule =
        pactl({"load-module", "module-null-sink", "sink_name=" + sink, "sink_properties=device.description=" + sink});
    const QString sourceModule =
        pactl({"load-module", "module-null-source", "source_name=" + source, "description=" + source});
    // The guard unloads both modules however the test ends, even through a failed ASSERT.
    auto unload = qScopeGuard([&] {
        pactl({"unload-module", sinkModule});
        pactl({"unload-module", sourceModule});
    });
    auto backend = std::shared_ptr<platform::AudioBackend>(platform::makePulseAudioBackend());
    Rig rig(backend);
    // Device ids are positions in the backend's lists, and indexOf gives -1 for a name not found.
    // The asserts need more than 0, so the null devices must not be first.
    rig.settings().AudioOutDeviceID = int(ListPlaybackDevices(*backend).indexOf(sink));
    rig.settings().AudioInDeviceID = int(ListCaptureDevices(*backend).indexOf(source));
    ASSERT_GT(rig.settings().AudioOutDeviceID, 0);
    ASSERT_GT(rig.settings().AudioInDeviceID, 0);
    rig.openAudioMenu();
    ASSERT_TRUE(rig.speaker()->isEnabled());
    ASSERT_TRUE(rig.mic()->isEnabled());

    // Reads the front-left raw volume from pactl's output, or -1 when the pattern is absent.
    auto serverVolume = [&](const char* kind, const QString& name) {
        const auto m = QRegularExpression(QStringLiteral("front-left: (\\d+) /"))
                           .match(pactl({QStringLiteral("get-%1-volume").arg(kind), name}));
        return m.hasMatch() ? m.captured(1).toLong() : -1;
    };
    // The level scale is linear amplitude; the server's volumes are its cube root.
    auto expected = [](int level) { return std::lround(std::cbrt(level / 65535.0) * 65536); };
    for (int level : {6553, 32768, 65535}) {
        SCOPED_TRACE(level);
        rig.speaker()->slider()->setValue(level);
        // The microphone gets half the speaker's level, so the two sides are checked at different
        // values.
        rig.mic()->slider()->setValue(level / 2);
        EXPECT_NEAR(serverVolume("sink", sink), expected(level), 1);
        EXPECT_NEAR(serverVolume("source", source), expected(level / 2), 1);
    }
    // From 65535, one step down leaves 58982 on the sink.
    rig.action(AudioAction::SpeakerDown)->trigger();
    EXPECT_NEAR(serverVolume("sink", sink), expected(65535 - 6553), 1);
    // Set behind the program's back, read when the menu opens.
    pactl({"set-sink-volume", sink, "50%"});
    rig.openAudioMenu();
    EXPECT_NEAR(rig.speaker()->value(), std::lround(std::pow(0.5, 3) * 65535), 2);
}
