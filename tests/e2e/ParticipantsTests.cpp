// Three real clients in the demo room of a real aulora-roomd: joins, leaves, motions and moderation.

#include "RoomOfThree.h"

using namespace testing_support;
using session::TMicrophoneStatus;

namespace {

// A session client with the participant subsystem, as the program assembles it.
struct Member {
    SessionClient client;
    session::TParticipants& participants;
    QStringList systemLines;          ///< what went to the chat as system lines
    std::vector<bool> ownRoles;       ///< the hub's own-role notices, in order
    std::vector<int> micButtonStates; ///< the microphone button's states, in order
    explicit Member(const QString& link)
        : client(link), participants(client.tdm().addSubsystem<session::TParticipants>(client.tdm())) {
        client.tdm().hooks().addSystemChatLine = [this](const QString&, const QString& text, std::uint32_t) {
            systemLines << text;
        };
        QObject::connect(&client.tdm(), &protocol::TDM::ownRoleChanged, &client.tdm(),
                         [this](bool moderator) { ownRoles.push_back(moderator); });
        QObject::connect(&participants, &session::TParticipants::micButtonStateChanged, &participants,
                         [this](session::MicButtonState state) { micButtonStates.push_back(int(state)); });
    }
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

// A hand raised first stays first when its owner also asks for the microphone and another hand goes up later.
TEST_F(ParticipantsTest, AMicrophoneRequestKeepsTheRaisedHandsPlace) {
    ann().participants.toggleMotion(session::TMotion::Hand);
    ASSERT_TRUE(waitUntil([&] { return moderator().model().handsCount() == 1; }));
    ann().participants.sendRequest(0, session::MicrophoneRequest);
    ASSERT_TRUE(waitUntil(
        [&] { return moderator().entry(ann().id())->microphoneStatus() == TMicrophoneStatus::msRequesting; }));
    EXPECT_EQ(moderator().entry(ann().id())->motionIndex(), 1);
    bob().participants.toggleMotion(session::TMotion::Hand);
    // Each member hears of Bob's hand by its own message.
    ASSERT_TRUE(waitUntil([&] {
        return moderator().model().handsCount() == 2 && ann().model().handsCount() == 2 &&
               bob().model().handsCount() == 2;
    }));
    for (Member* m : {&moderator(), &ann(), &bob()}) {
        EXPECT_EQ(m->entry(ann().id())->motionIndex(), 1);
        EXPECT_EQ(m->entry(bob().id())->motionIndex(), 2);
    }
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
    // Ann is told each time, her hub tells its subscribers; Bob hears nothing of it.
    EXPECT_EQ(ann().systemLines.filter("has made you"),
              (QStringList{"A moderator has made you a moderator of this session.",
                           "A moderator has made you a participant of this session."}));
    EXPECT_EQ(ann().ownRoles, (std::vector<bool>{true, false}));
    EXPECT_TRUE(bob().systemLines.filter("moderator of").isEmpty());

    moderator().participants.setBoards(bob().id(), true);
    ASSERT_TRUE(waitUntil([&] { return bob().participants.own().mayWriteBoards; }));
    moderator().participants.setBoards(bob().id(), false);
    ASSERT_TRUE(waitUntil([&] { return !bob().participants.own().mayWriteBoards; }));
    EXPECT_TRUE(bob().systemLines.contains("A moderator has allowed you to write on the whiteboards."));
    EXPECT_TRUE(bob().systemLines.contains("A moderator has taken away your permission to write on the whiteboards."));
}

// A microphone taken away while speaking: the button ends disabled (ask for it), never "click to activate".
TEST_F(ParticipantsTest, AMicrophoneTakenAwayLeavesTheButtonDisabled) {
    moderator().participants.setMicrophone(ann().id(), true);
    ASSERT_TRUE(waitUntil([&] { return ann().participants.own().maySpeak; }));
    ann().participants.toggleSpeak();
    ASSERT_TRUE(waitUntil([&] { return !ann().micButtonStates.empty() && ann().micButtonStates.back() == 4; }));
    const std::size_t before = ann().micButtonStates.size();
    moderator().participants.setMicrophone(ann().id(), false);
    // Two changes: the taking away (43), then the server's echo of the release Ann's client sent (7).
    ASSERT_TRUE(waitUntil([&] { return ann().micButtonStates.size() >= before + 2; }));
    EXPECT_FALSE(ann().participants.own().microphoneOn);
    EXPECT_EQ(ann().micButtonStates.back(), int(session::MicButtonState::Disabled));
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
