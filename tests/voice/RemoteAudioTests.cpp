// Remote audio control between two real clients through a real aulora-roomd: a moderator reads a participant's
// levels, changes them, switches the boost and restores the participant's audio; what a participant answers
// when its devices cannot tell; records that are not for this client.

#include "platform/audio/FileAudio.h"
#include "protocol/MessageCatalogue.h"
#include "support/RoomServerProcess.h"
#include "voice/VoiceMember.h"

#include <gtest/gtest.h>

using namespace audio;
using testing_support::RoomServerProcess;
using voicetest::Member;
using wire::RemoteAudioRecord;

namespace {

std::shared_ptr<platform::FileAudioBackend> devices(bool boost, bool microphone = true) {
    platform::FileAudioOptions o;
    o.micBoostControl = boost;
    o.paceFactor = 0.1;
    if (!microphone)
        o.captureDeviceNames.clear();
    return platform::makeFileAudioBackend(o);
}

// A moderator and a participant in the room, the moderator collecting the replies it receives.
class RemoteAudioRoom : public testing::Test {
protected:
    void enter(std::shared_ptr<platform::FileAudioBackend> participantDevices) {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        participantBackend = participantDevices;
        participant = std::make_unique<Member>(m_server.joinLink(1), participantDevices);
        moderator = std::make_unique<Member>(m_server.joinLink(0), devices(false));
        QObject::connect(&moderator->audio.remote(), &TRemoteAudio::replyReceived, &moderator->tdm(),
                         [this](const RemoteAudioRecord& r) { replies.push_back(r); });
        ASSERT_TRUE(participant->client.enterRoom());
        ASSERT_TRUE(moderator->client.enterRoom());
        // The participant's list must know the moderator for the boost line's title.
        ASSERT_TRUE(audiotest::waitUntil([&] { return participant->participants.displayName(moderatorId()) != ""; }));
    }
    std::int32_t moderatorId() { return moderator->tdm().ownUserId(); }
    std::int32_t participantId() { return participant->tdm().ownUserId(); }
    /// Waits for the next reply.
    RemoteAudioRecord nextReply() {
        const std::size_t seen = replies.size();
        EXPECT_TRUE(audiotest::waitUntil([&] { return replies.size() > seen; }));
        return replies.size() > seen ? replies[seen] : RemoteAudioRecord{};
    }

    RoomServerProcess m_server;
    std::unique_ptr<Member> participant, moderator;
    std::shared_ptr<platform::FileAudioBackend> participantBackend;
    std::vector<RemoteAudioRecord> replies;
};

} // namespace

TEST_F(RemoteAudioRoom, ModeratorReadsChangesAndRestoresAParticipantsAudio) {
    enter(devices(true));
    participantBackend->setSpeakerVolume(0, 40000);
    participantBackend->setMicLevel(0, 20000);

    // Command 0 changes nothing and reports the current values.
    moderator->audio.remote().requestReport(participantId());
    RemoteAudioRecord reply = nextReply();
    EXPECT_EQ(reply.requester(), moderatorId());
    EXPECT_EQ(reply.target(), participantId());
    EXPECT_EQ(reply.command(), RemoteAudioRecord::Report);
    EXPECT_EQ(reply.audioState(), 1);
    EXPECT_EQ(reply.playbackDevice(), 0);
    EXPECT_EQ(reply.speakerVolume(), 40000);
    EXPECT_EQ(reply.captureDevice(), 0);
    EXPECT_EQ(reply.micLevel(), 20000);
    EXPECT_EQ(reply.boost(), 0);
    EXPECT_EQ(reply.playbackBuffers(), participant->audio.playbackBufferCount());
    EXPECT_EQ(participantBackend->speakerVolume(0), 40000);
    EXPECT_EQ(participantBackend->micLevel(0), 20000);

    // Command 1 applies both levels; the participant's stored levels follow, so a reopened channel keeps them.
    moderator->audio.remote().requestApply(participantId(), 12345, 54321);
    reply = nextReply();
    EXPECT_EQ(reply.speakerVolume(), 12345);
    EXPECT_EQ(reply.micLevel(), 54321);
    EXPECT_EQ(participantBackend->speakerVolume(0), 12345);
    EXPECT_EQ(participantBackend->micLevel(0), 54321);
    EXPECT_EQ(participant->tdm().settings().StoredWavVolume, 12345);
    EXPECT_EQ(participant->tdm().settings().StoredMicVolume, 54321);
    EXPECT_EQ(participantBackend->micBoost(0), 0) << "boost -1 keeps the boost";
    EXPECT_TRUE(participant->chat.filter(kRemoteBoostChatLine).isEmpty());

    // The boost, with a line in the participant's chat under the moderator's name.
    moderator->audio.remote().requestApply(participantId(), 12345, 54321, 1);
    EXPECT_EQ(nextReply().boost(), 1);
    EXPECT_EQ(participantBackend->micBoost(0), 1);
    const QString moderatorName = participant->participants.displayName(moderatorId());
    EXPECT_EQ(participant->chat.filter(kRemoteBoostChatLine),
              QStringList{moderatorName + u'|' + QString::fromLatin1(kRemoteBoostChatLine)});

    // Command 2 restores the participant's voice channel before it reports.
    participant->posts.clear();
    participant->chat.clear();
    moderator->audio.remote().requestRestore(participantId());
    reply = nextReply();
    EXPECT_EQ(reply.command(), RemoteAudioRecord::Restore);
    EXPECT_EQ(reply.audioState(), 1);
    // Stopped (its reader ended) and started again (the new channel announced itself).
    const auto status = participant->posts.of(protocol::WM::AudioDisconnected);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), (voicetest::Posted{protocol::WM::AudioDisconnected, 0, 0}));
    EXPECT_EQ(status.size(), 2u);
    EXPECT_TRUE(participant->chat.contains(QStringLiteral("System|") + QString::fromLatin1(kAudioConnectedLine)));
    EXPECT_TRUE(participant->client.prompt().boxes.empty());
}

// Without a boost control the answer says -1 (the moderator's check box stays disabled); without a microphone
// the capture device reads -1 and the participant's own button shows the failed microphone.
TEST_F(RemoteAudioRoom, DevicesThatCannotTellAnswerMinusOne) {
    enter(devices(false, false));
    EXPECT_TRUE(participant->audio.microphoneFailed());
    moderator->audio.remote().requestApply(participantId(), 30000, 30000, 1);
    const RemoteAudioRecord reply = nextReply();
    EXPECT_EQ(reply.boost(), RemoteAudioRecord::kNoBoost);
    EXPECT_EQ(reply.captureDevice(), RemoteAudioRecord::kNoDevice);
    EXPECT_EQ(reply.playbackDevice(), 0);
    EXPECT_EQ(reply.speakerVolume(), 30000);
    EXPECT_TRUE(participant->chat.filter(kRemoteBoostChatLine).isEmpty());
    EXPECT_FALSE(moderator->audio.microphoneFailed());
}

// Records naming this client on neither side, or a request in the name of somebody other than its sender, are
// not carried out; nor is anything during a recording's playback.
TEST_F(RemoteAudioRoom, RecordsNotForThisClientAreIgnored) {
    enter(devices(true));
    participantBackend->setSpeakerVolume(0, 40000);
    auto deliver = [&](std::int32_t sender, std::int32_t requester, std::int32_t target) {
        RemoteAudioRecord r = RemoteAudioRecord::request(requester, target, RemoteAudioRecord::Apply);
        r.setSpeakerVolume(1);
        r.setBoost(1);
        wire::MessageHeader h;
        h.command = 122;
        h.userId = sender;
        h.length = RemoteAudioRecord::kSize;
        wire::Bytes frame = h.bytes();
        frame.insert(frame.end(), r.raw().begin(), r.raw().end());
        participant->tdm().dispatcher().dispatch(h, std::make_shared<const wire::Bytes>(std::move(frame)));
    };
    deliver(moderatorId(), moderatorId(), moderatorId() + 1000);
    deliver(moderatorId() + 1000, moderatorId() + 1000, moderatorId());
    deliver(moderatorId() + 1000, moderatorId(), participantId());
    EXPECT_EQ(participantBackend->speakerVolume(0), 40000);
    EXPECT_EQ(participantBackend->micBoost(0), 0);
    EXPECT_EQ(participant->tdm().dispatcher().droppedFrames(), 0u);

    // A frame too short for the record is dropped by the dispatcher; the session goes on.
    wire::MessageHeader h;
    h.command = 122;
    h.userId = moderatorId();
    h.length = 3;
    wire::Bytes shortFrame = h.bytes();
    shortFrame.insert(shortFrame.end(), {1, 2, 3});
    participant->tdm().dispatcher().dispatch(h, std::make_shared<const wire::Bytes>(std::move(shortFrame)));
    EXPECT_EQ(participant->tdm().dispatcher().droppedFrames(), 1u);
    moderator->audio.remote().requestReport(participantId());
    EXPECT_EQ(nextReply().speakerVolume(), 40000);
}
