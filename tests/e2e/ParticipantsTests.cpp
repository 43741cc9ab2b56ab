// Three real clients in the demo room of a real aulora-roomd: joins, leaves, motions and moderation.

#include "RoomOfThree.h"

using namespace testing_support;
using session::TMicrophoneStatus;

namespace {

// A session client with the participant subsystem, as the program assembles it.
struct Member {
    SessionClient client;
    session::TParticipants& participants;
    explicit Member(const QString& link)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())) {}
    session::TParticipantModel& model() { return participants.model(); }
    session::TUserNode* entry(std::int32_t id) { return model().findParticipant(id); }
    std::int32_t id() { return client.tdm().ownUserId(); }
};

class ParticipantsTest : public RoomOfThree<Member> {
protected:
    Member& moderator() { return *m_members[0]; }
    Member& ann() { return *m_members[1]; }
    Member& bob() { return *m_members[2]; }
};

} // namespace

TEST_F(ParticipantsTest, JoinsAndLeavesAreSeenByAll) {
    const auto bobId = bob().id();
    EXPECT_EQ(moderator().model().entryAt(0)->uid(), moderator().id()); // the moderator is on top
    EXPECT_EQ(moderator().entry(moderator().id())->userType(), session::TUserType::utModerator);
    m_members.pop_back(); // bob leaves
    ASSERT_TRUE(waitUntil([&] { return !moderator().entry(bobId) && !ann().entry(bobId); }));
    EXPECT_EQ(ann().model().participantsHeader(), " Participants [2]");
}

TEST_F(ParticipantsTest, HandsAreRaisedNumberedAndCleared) {
    ann().participants.toggleMotion(session::TMotion::Hand);
    ASSERT_TRUE(waitUntil([&] { return moderator().model().handsCount() == 1; }));
    bob().participants.toggleMotion(session::TMotion::Hand);
    ASSERT_TRUE(waitUntil([&] { return moderator().model().handsCount() == 2; }));
    EXPECT_EQ(moderator().entry(ann().id())->motionIndex(), 1);
    EXPECT_EQ(moderator().entry(bob().id())->motionIndex(), 2);
    ann().participants.toggleMotion(session::TMotion::Hand); // a second press takes it back
    ASSERT_TRUE(waitUntil([&] { return moderator().model().handsCount() == 1; }));
    EXPECT_EQ(moderator().entry(bob().id())->motionIndex(), 1);
    moderator().participants.clearMotions();
    ASSERT_TRUE(waitUntil([&] { return bob().model().handsCount() == 0 && moderator().model().handsCount() == 0; }));
}

TEST_F(ParticipantsTest, MicrophonesFollowGrantsAndTheTalkerLimit) {
    // The demo room allows two talkers.
    moderator().participants.setMicrophone(ann().id(), true);
    moderator().participants.setMicrophone(bob().id(), true);
    ASSERT_TRUE(waitUntil([&] { return ann().participants.own().maySpeak && bob().participants.own().maySpeak; }));
    moderator().participants.toggleSpeak();
    ASSERT_TRUE(
        waitUntil([&] { return ann().entry(moderator().id())->microphoneStatus() == TMicrophoneStatus::msSpeaking; }));
    ann().participants.toggleSpeak();
    ASSERT_TRUE(
        waitUntil([&] { return bob().entry(ann().id())->microphoneStatus() == TMicrophoneStatus::msSpeaking; }));
    bob().participants.toggleSpeak(); // the third talker finds no free microphone
    ASSERT_TRUE(waitUntil([&] { return !bob().client.prompt().boxes.empty(); }));
    EXPECT_EQ(bob().client.prompt().boxes.back().text,
              "No more free microphones. Please wait for a microphone and try later.");
    EXPECT_FALSE(bob().participants.own().microphoneOn);

    moderator().participants.setMicrophone(ann().id(), false); // taken away while speaking
    ASSERT_TRUE(
        waitUntil([&] { return bob().entry(ann().id())->microphoneStatus() == TMicrophoneStatus::msForbidden; }));
    // Ann's own client may hear of it after Bob's does.
    EXPECT_TRUE(
        waitUntil([&] { return !ann().participants.own().microphoneOn && !ann().participants.own().maySpeak; }));
}

TEST_F(ParticipantsTest, PromoteAndDemote) {
    moderator().participants.setRole(ann().id(), 1000);
    ASSERT_TRUE(waitUntil([&] {
        return ann().client.tdm().moderator() && bob().entry(ann().id())->userType() == session::TUserType::utModerator;
    }));
    EXPECT_TRUE(ann().participants.own().maySpeak);
    moderator().participants.setRole(ann().id(), 0);
    // The demotion reaches Ann and Bob by separate messages.
    ASSERT_TRUE(waitUntil([&] {
        return !ann().client.tdm().moderator() &&
               bob().entry(ann().id())->microphoneStatus() == TMicrophoneStatus::msForbidden;
    }));
}

TEST_F(ParticipantsTest, AParticipantsModeratorCommandIsRefused) {
    ann().participants.setMicrophone(bob().id(), true);
    ASSERT_TRUE(waitUntil([&] { return !ann().client.prompt().boxes.empty(); }));
    EXPECT_EQ(ann().client.prompt().boxes.back().text, "You do not have permission to do this.");
    EXPECT_FALSE(bob().participants.own().maySpeak);
}

TEST_F(ParticipantsTest, KickReachesOnlyItsTargetWithTheCutReason) {
    const QString reason = QString(70, u'r');
    moderator().participants.kick(bob().id(), reason);
    ASSERT_TRUE(waitUntil([&] { return bob().client.closeRequests() > 0; }));
    ASSERT_EQ(bob().client.prompt().boxes.size(), 1u);
    EXPECT_TRUE(bob().client.prompt().boxes[0].text.endsWith("\r\nReason: " + QString(49, u'r')));
    EXPECT_TRUE(bob().client.prompt().boxes[0].text.contains("removed from the session by"));
    ASSERT_TRUE(waitUntil([&] { return !ann().entry(bob().id()); }));
    EXPECT_TRUE(ann().client.prompt().boxes.empty());
    EXPECT_EQ(ann().client.closeRequests(), 0);
}
