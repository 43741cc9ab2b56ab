// The client against a room server gone bad: a real aulora-roomd behind a rogue relay that mangles what the
// server says to one member (the victim) on one channel, while another member (the witness) talks to the server
// directly. Whatever arrives, the victim must not crash, must report a connection it cannot use any more, and
// must come back to the same room once the server is sane again; frames it can cut apart must not cost it
// the session.

#include "hostile/Member.h"
#include "hostile/RogueRoom.h"

#include "support/RoomServerProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hostile;
using protocol::WM;
using testing_support::RoomServerProcess;
using testing_support::waitUntil;

namespace {

const char* nameOf(Attack a) {
    static const char* const kNames[] = {"none", "truncate", "oversize", "reorder", "random", "garbage", "stall"};
    return kNames[static_cast<int>(a)];
}

class HostileRoom : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        auto tone = speakingTone(m_dir);
        ASSERT_TRUE(tone);
        m_rogue = std::make_unique<TRogueRoom>(m_server.port());
        m_witness = std::make_unique<Member>(m_server.joinLink(0), tone);
        m_victim = std::make_unique<Member>(m_server.joinLink(1, 1001, m_rogue->port()));
        ASSERT_TRUE(m_witness->client.enterRoom());
        ASSERT_TRUE(m_victim->client.enterRoom());
        ASSERT_TRUE(bothPresent());
    }
    bool bothPresent() {
        return waitUntil([&] {
            return m_witness->participants.model().participantCount() == 2 &&
                   m_victim->participants.model().participantCount() == 2;
        });
    }
    /// A public line from one member that the other then shows.
    bool lineGetsThrough(Member& from, Member& to, const QString& text) {
        return from.chat.chat().sendChatText(text) && waitUntil([&] { return to.publicPage().contains(text); });
    }
    bool victimBackInTheRoom() {
        return waitUntil([&] { return m_victim->tdm().roomEntered() && m_victim->tdm().lossReason() == 0; }) &&
               bothPresent();
    }

    QTemporaryDir m_dir;
    RoomServerProcess m_server;
    std::unique_ptr<TRogueRoom> m_rogue;
    std::unique_ptr<Member> m_witness;
    std::unique_ptr<Member> m_victim;
};

} // namespace

// A frame cut short, a length beyond any frame, random bytes, or a frame that stops halfway on an open
// connection: each is a lost connection, reported as one, and "Reset Connection" brings the victim back into the
// room with its voice once the server behaves.
TEST_F(HostileRoom, AMainChannelThatCannotBeReadIsReportedLostAndReconnects) {
    int round = 0;
    for (Attack attack : {Attack::Truncate, Attack::Oversize, Attack::Garbage, Attack::Stall}) {
        SCOPED_TRACE(nameOf(attack));
        ++round;
        m_rogue->arm(Channel::Main, attack);
        const int before = m_rogue->attacked();
        ASSERT_TRUE(m_witness->chat.chat().sendChatText(QStringLiteral("line %1 into the attack").arg(round)));
        ASSERT_TRUE(waitUntil([&] { return m_victim->tdm().lossReason() != 0; }, 20000));
        EXPECT_GT(m_rogue->attacked(), before);
        EXPECT_TRUE(m_victim->publicPage().contains(QStringLiteral("Your connection to the server was lost")));
        EXPECT_FALSE(m_victim->voiceConnected()) << "a lost session stops its voice";

        m_rogue->disarm();
        m_victim->tdm().reconnect();
        ASSERT_TRUE(victimBackInTheRoom());
        EXPECT_EQ(m_victim->tdm().ownUser().room(), 1001);
        EXPECT_TRUE(lineGetsThrough(*m_witness, *m_victim, QStringLiteral("welcome back %1").arg(round)));
        EXPECT_TRUE(lineGetsThrough(*m_victim, *m_witness, QStringLiteral("thanks %1").arg(round)));
        EXPECT_TRUE(waitUntil([&] { return m_victim->voiceConnected(); })) << "voice comes back with the room";
    }
    EXPECT_EQ(m_victim->client.closeRequests(), 0);
}

// Frames out of order, and frames of random codes and bytes between the real ones, can still be cut apart: the
// victim drops what it cannot use and keeps the session and every real line.
TEST_F(HostileRoom, ReorderedAndRandomFramesLeaveTheSessionRunning) {
    for (Attack attack : {Attack::Reorder, Attack::Random}) {
        SCOPED_TRACE(nameOf(attack));
        m_rogue->arm(Channel::Main, attack);
        QStringList lines;
        for (int i = 0; i < 12; ++i) {
            lines << QStringLiteral("%1 line %2").arg(QString::fromLatin1(nameOf(attack))).arg(i);
            ASSERT_TRUE(m_witness->chat.chat().sendChatText(lines.back()));
        }
        // Reorder keeps the last of an odd count back until the next frame: one more line lets it out.
        ASSERT_TRUE(m_witness->chat.chat().sendChatText(QStringLiteral("flush")));
        EXPECT_TRUE(waitUntil([&] {
            const QString page = m_victim->publicPage();
            return std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return page.contains(l); });
        })) << m_victim->publicPage().toStdString();
        m_rogue->disarm();
        EXPECT_EQ(m_victim->tdm().lossReason(), 0) << m_victim->publicPage().toStdString();
        EXPECT_TRUE(lineGetsThrough(*m_victim, *m_witness, QStringLiteral("still here after %1").arg(nameOf(attack))));
    }
    EXPECT_GT(m_rogue->attacked(), 0);
    EXPECT_EQ(m_victim->client.closeRequests(), 0);
}

// The voice channel broken while the witness talks: the victim says its audio is disconnected, the room goes on
// on the main connection, and restoring the audio opens a working channel again.
TEST_F(HostileRoom, ABrokenVoiceChannelIsReportedAndRestoredWhileTheRoomGoesOn) {
    m_witness->participants.toggleSpeak();
    ASSERT_TRUE(waitUntil(
        [&] { return m_witness->audio.voiceThread() && m_witness->audio.voiceThread()->transmitting() == 1; }));
    int round = 0;
    for (Attack attack : {Attack::Truncate, Attack::Oversize, Attack::Garbage, Attack::Random}) {
        SCOPED_TRACE(nameOf(attack));
        ++round;
        const std::size_t since = m_victim->posts.size();
        m_rogue->arm(Channel::Voice, attack);
        const int reason = static_cast<int>(audio::VoiceStatus::ReaderEnded);
        if (attack == Attack::Random) {
            // Random frames are framed: the channel may drop them and live on.
            ASSERT_TRUE(waitUntil([&] { return m_rogue->attacked() > 50; }, 20000));
        } else {
            ASSERT_TRUE(waitUntil([&] { return m_victim->posted(WM::AudioDisconnected, reason, since); }, 20000));
        }
        m_rogue->disarm();
        EXPECT_EQ(m_victim->tdm().lossReason(), 0) << m_victim->publicPage().toStdString();
        EXPECT_TRUE(lineGetsThrough(*m_witness, *m_victim, QStringLiteral("can you hear me %1").arg(round)));
        EXPECT_EQ(m_victim->audio.RestoreVoiceChannel(), 0);
        EXPECT_TRUE(m_victim->voiceConnected());
    }
    EXPECT_GE(m_rogue->connections(Channel::Voice), 5);
}

// While the server refuses every connection, a reconnect fails with a message and leaves the session lost;
// once it accepts again, the next reconnect enters the room.
TEST_F(HostileRoom, AServerThatRefusesConnectionsFailsTheReconnectUntilItAcceptsAgain) {
    m_rogue->arm(Channel::Main, Attack::Truncate);
    ASSERT_TRUE(m_witness->chat.chat().sendChatText(QStringLiteral("cut")));
    ASSERT_TRUE(waitUntil([&] { return m_victim->tdm().lossReason() != 0; }));
    m_rogue->disarm();
    m_rogue->refuse(true);
    const auto boxes = m_victim->client.prompt().boxes.size();
    m_victim->tdm().reconnect();
    EXPECT_TRUE(waitUntil([&] { return m_victim->client.prompt().boxes.size() > boxes; }));
    EXPECT_FALSE(m_victim->tdm().roomEntered() && m_victim->tdm().lossReason() == 0);
    m_rogue->refuse(false);
    m_victim->tdm().reconnect();
    ASSERT_TRUE(victimBackInTheRoom());
    EXPECT_TRUE(lineGetsThrough(*m_witness, *m_victim, QStringLiteral("accepted again")));
}
