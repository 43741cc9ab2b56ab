// OK in a room of a real aulora-roomd: a moderator's talker limit (125) and quality (124) reach the room, a new
// device brings the notice and a new voice channel, the silence settings reach the running capture at once, and a
// refused codec change (window message 1073) is explained. Voice devices are WAV files.

#include "SettingsFixture.h"

#include "audio/AudioSession.h"
#include "audio/SoundUtils.h"
#include "platform/audio/FileAudio.h"
#include "support/RoomServerProcess.h"
#include "wire/MessageCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>

using namespace settings_testing;
using testing_support::waitUntil;

namespace {

// Installs a file-backed audio backend with one capture and two playback devices for the room's
// lifetime, and removes it on destruction.
struct Room {
    Room() {
        platform::setAudioBackend(platform::makeFileAudioBackend(
            {.paceFactor = 0.05, .captureDeviceNames = {"Mic"}, .playbackDeviceNames = {"Speakers", "Headset"}}));
    }
    ~Room() { platform::setAudioBackend(nullptr); }
    testing_support::RoomServerProcess server;
};

// A client with its audio session, and the settings wiring that reaches it.
struct Voiced {
    // The audio session is added to tdm as a subsystem and handed to the wiring through parts, so
    // OK in the dialog can reach the running voice channel.
    explicit Voiced(const QString& link) : client(link) {
        audio = &client.tdm().addSubsystem<audio::TAudioSession>(client.tdm());
        window.attach(client.tdm());
        app::TSettingsWiring::Session parts;
        parts.audio = audio;
        wiring = std::make_unique<app::TSettingsWiring>(client.tdm(), window, std::move(parts));
        // Records each AudioDisconnected message's first parameter, so tests can wait for a
        // sequence of channel states, starting with {0} once the room is entered.
        QObject::connect(&client.bridge(), &protocol::EventBridge::windowMessage, &window,
                         [this](protocol::WM m, qintptr w, qintptr) {
                             if (m == protocol::WM::AudioDisconnected)
                                 voice.push_back(w);
                         });
    }
    // Builds the dialog as the fixture's Member::open does, but never locked.
    std::unique_ptr<TfrmSettings> open(SettingsPage page) {
        auto dialog = std::make_unique<TfrmSettings>(client.tdm(), *wiring, platform::audioBackend(),
                                                     platform::makeTestPatternCameraBackend(), &window);
        dialog->prepare(page, false);
        dialog->show();
        return dialog;
    }
    const wire::RoomRecord& room() { return client.tdm().room(); }

    testing_support::SessionClient client;
    audio::TAudioSession* audio;
    app::TfAuloraMain window;
    std::unique_ptr<app::TSettingsWiring> wiring;
    std::vector<qintptr> voice; ///< AudioDisconnected reasons, 0 = connected
};

} // namespace

TEST(SettingsSession, AModeratorsOkReachesTheRoomAndTheVoiceChannel) {
    Room room;
    ASSERT_TRUE(room.server.ok()) << room.server.error().toStdString();
    Voiced moderator(room.server.joinLink(0));
    Voiced participant(room.server.joinLink(1));
    ASSERT_TRUE(moderator.client.enterRoom());
    ASSERT_TRUE(participant.client.enterRoom());
    ASSERT_TRUE(waitUntil([&] { return moderator.voice == std::vector<qintptr>{0}; })) << "the channel is up";
    const std::int32_t limit = participant.room().talkerLimit();
    const std::int32_t codec = participant.room().codecIndex();
    // The values chosen below must differ from the room's current ones; otherwise the waits would
    // pass without OK doing anything.
    ASSERT_NE(limit, 3);
    ASSERT_NE(audio::CodecIndexToQualityLevel(codec), 2);

    auto dialog = moderator.open(SettingsPage::Voice);
    // Box position 2 gives a limit of 3 talkers and quality level 2; playback index 1 is the
    // headset; slider position 5 gives a threshold of 5 × kSensitivityStep.
    control<QComboBox>(*dialog, "talkers")->setCurrentIndex(2);
    control<QComboBox>(*dialog, "audioQuality")->setCurrentIndex(2);
    control<QComboBox>(*dialog, "playbackDevice")->setCurrentIndex(1);
    control<QSlider>(*dialog, "sensitivity")->setValue(5);
    control<QCheckBox>(*dialog, "automaticMicAdjustment")->setChecked(true);
    pressOk(*dialog);

    // The playback device change brings the notice during OK itself, before any wait.
    EXPECT_TRUE(moderator.client.prompt().boxTexts().contains(QString::fromLatin1(session::kDevicesChangedNotice)));
    EXPECT_EQ(moderator.client.tdm().settings().AudioOutDeviceID, 1);
    ASSERT_TRUE(waitUntil([&] { return participant.room().talkerLimit() == 3; })) << "125 reached the room";
    ASSERT_TRUE(waitUntil([&] { return participant.room().codecIndex() == audio::QualityLevelToCodecIndex(2); }))
        << "124 reached the room";
    // The device change restored the channel; the codec change restores it once more.
    ASSERT_TRUE(waitUntil([&] { return moderator.voice.size() >= 3 && moderator.voice.back() == 0; }, 15000));
    ASSERT_TRUE(moderator.audio->voiceThread());
    // Whatever channel runs now carries the new silence settings.
    EXPECT_EQ(moderator.audio->voiceThread()->silenceThreshold(), 5 * session::kSensitivityStep);
    EXPECT_TRUE(moderator.audio->voiceThread()->autoAdjust());
}

TEST(SettingsSession, ReconnectAudioAsksAndARefusedCodecChangeIsExplained) {
    Room room;
    ASSERT_TRUE(room.server.ok()) << room.server.error().toStdString();
    Voiced moderator(room.server.joinLink(0));
    ASSERT_TRUE(moderator.client.enterRoom());
    ASSERT_TRUE(waitUntil([&] { return moderator.voice == std::vector<qintptr>{0}; }));

    auto dialog = moderator.open(SettingsPage::Audio);
    auto* reconnect = control<QPushButton>(*dialog, "reconnectAudio");
    ASSERT_TRUE(reconnect->isEnabled());
    // Scripted answers for the next prompt: No first, so the first click must leave the channel
    // alone.
    moderator.client.prompt().answers = {protocol::No};
    reconnect->click();
    EXPECT_EQ(moderator.client.prompt().boxTexts().back(), QString::fromLatin1(session::kReconnectAudioQuestion));
    moderator.client.prompt().answers = {protocol::Yes};
    reconnect->click();
    ASSERT_TRUE(waitUntil([&] { return moderator.voice.size() >= 3 && moderator.voice.back() == 0; }))
        << "only Yes restored the channel";
    // Exactly three entries: the initial 0, then one drop and one reconnect from the Yes; the No
    // added none.
    EXPECT_EQ(moderator.voice.size(), 3u);
    dialog->reject();

    // Collects the texts of boxes shown from here on.
    mainwindow_testing::BoxAnswerer boxes;
    // Delivers a msgAudioSettings124 frame to the moderator's own user id, as if from the server;
    // the box it causes must explain that the compressor can't be updated.
    testing_support::deliverFrame(moderator.client.tdm(), code(wire::Msg::msgAudioSettings124),
                                  moderator.client.tdm().ownUserId(), audio::audioSettingPayload(7), 42);
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }));
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Aulora can't update the audio compressor")));
}
