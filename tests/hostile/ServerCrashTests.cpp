// The real aulora-roomd killed mid-session and started again on the same port and data folder: its members
// reconnect into the same room, keep every line the server had echoed to them (once each), and get their voice
// back.

#include "hostile/Member.h"

#include "support/RoomServerProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hostile;
using testing_support::RoomServerProcess;
using testing_support::waitUntil;

namespace {

class ServerFault : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString();
        auto tone = speakingTone(m_dir);
        ASSERT_TRUE(tone);
        m_members.push_back(std::make_unique<Member>(m_server.joinLink(0), tone));
        m_members.push_back(std::make_unique<Member>(m_server.joinLink(1)));
        for (auto& m : m_members)
            ASSERT_TRUE(m->client.enterRoom());
        ASSERT_TRUE(allPresent());
    }
    bool allPresent() {
        return waitUntil([&] {
            return std::all_of(m_members.begin(), m_members.end(), [](auto& m) {
                return m->tdm().roomEntered() && m->tdm().lossReason() == 0 &&
                       m->participants.model().participantCount() == 2;
            });
        });
    }
    /// Says a line and waits until every member shows it: the server has acknowledged it to its sender.
    void sayAcknowledged(Member& from, const QString& text) {
        ASSERT_TRUE(from.chat.chat().sendChatText(text));
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(m_members.begin(), m_members.end(),
                               [&](auto& m) { return m->publicPage().contains(text); });
        })) << text.toStdString();
    }
    void expectEachLineOnce(const QStringList& lines) {
        for (auto& m : m_members)
            for (const QString& line : lines)
                EXPECT_EQ(m->publicPage().count(line), 1) << line.toStdString() << " in\n"
                                                          << m->publicPage().toStdString();
    }

    QTemporaryDir m_dir;
    RoomServerProcess m_server;
    std::vector<std::unique_ptr<Member>> m_members;
};

} // namespace

TEST_F(ServerFault, MembersComeBackToTheRoomWithEveryAcknowledgedLineAndTheirVoice) {
    Member& speaker = *m_members[0];
    const QStringList lines{QStringLiteral("first line before the crash"), QStringLiteral("second line before it"),
                            QStringLiteral("a reply before it")};
    sayAcknowledged(speaker, lines[0]);
    sayAcknowledged(speaker, lines[1]);
    sayAcknowledged(*m_members[1], lines[2]);
    speaker.participants.toggleSpeak();
    ASSERT_TRUE(waitUntil([&] { return speaker.audio.voiceThread() && speaker.audio.voiceThread()->transmitting(); }));

    ASSERT_TRUE(m_server.crashAndRestart()) << m_server.error().toStdString();
    for (auto& m : m_members)
        ASSERT_TRUE(waitUntil([&] { return m->tdm().lossReason() != 0; }, 20000));
    for (auto& m : m_members)
        m->tdm().reconnect();
    ASSERT_TRUE(allPresent());
    for (auto& m : m_members) {
        EXPECT_EQ(m->tdm().ownUser().room(), 1001);
        EXPECT_TRUE(waitUntil([&] { return m->voiceConnected(); })) << "the voice channel opens with the room";
    }
    expectEachLineOnce(lines);
    sayAcknowledged(*m_members[1], QStringLiteral("after the restart"));
    // The restarted server holds no microphone for anybody: once the client agrees, "Speak" takes it again.
    ASSERT_TRUE(waitUntil([&] { return !speaker.tdm().ownPermissions().microphoneOn; }));
    speaker.participants.toggleSpeak();
    EXPECT_TRUE(waitUntil([&] { return speaker.audio.voiceThread() && speaker.audio.voiceThread()->transmitting(); }))
        << "the microphone can be taken again";
}

// A reconnect to a server that kept running gets the room's history again: lines already shown are not shown
// twice, and lines said while the member was away are added.
TEST_F(ServerFault, AReconnectToARunningServerShowsEveryLineOnce) {
    Member& away = *m_members[1];
    const QStringList lines{QStringLiteral("said while both were here"), QStringLiteral("said while one was away")};
    sayAcknowledged(*m_members[0], lines[0]);
    away.tdm().vcrClient().disconnect();
    ASSERT_TRUE(waitUntil([&] { return away.tdm().lossReason() != 0; }));
    ASSERT_TRUE(m_members[0]->chat.chat().sendChatText(lines[1]));
    ASSERT_TRUE(waitUntil([&] { return m_members[0]->publicPage().contains(lines[1]); }));
    away.tdm().reconnect();
    ASSERT_TRUE(allPresent());
    EXPECT_TRUE(waitUntil([&] { return away.publicPage().contains(lines[1]); }));
    expectEachLineOnce(lines);
}
