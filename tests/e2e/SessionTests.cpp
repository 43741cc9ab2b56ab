// The client core against a real aulora-roomd: signing in, entering a room, refusals and reconnecting.

#include "protocol/MessageCatalogue.h"
#include "support/RecordingRelay.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace testing_support;
using protocol::Msg;

namespace {

// Each test gets its own room server; SetUp fails the test when the server did not start.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.ok()) << m_server.error().toStdString(); }
    RoomServerProcess m_server;
};

// Splits what the client sent into its raw handshake pieces and the framed messages that follow.
struct SentStream {
    // These three arrive raw and in this order before any framed message: version record, a
    // big-endian 32-bit marker, login record.
    wire::VersionRecord version;
    std::uint32_t marker = 0;
    wire::LoginRecord login;
    std::vector<wire::MessageHeader> frames;
};

SentStream parseSent(const std::vector<std::uint8_t>& bytes) {
    SentStream s;
    wire::ByteReader r(bytes);
    s.version.read(r);
    s.marker = r.u32be();
    s.login.read(r);
    // Headers are read only while a whole one remains, so a partly received trailing header ends
    // the loop.
    while (r.remaining() >= wire::MessageHeader::kSize) {
        const auto h = wire::MessageHeader::read(r);
        s.frames.push_back(h);
        // The payload skip is clamped to zero for a negative length and to the bytes left: a
        // length of -5 skips 0, and a length of 100 with 40 bytes left skips 40.
        r.skip(std::min<std::size_t>(static_cast<std::size_t>(std::max(h.length, 0)), r.remaining()));
    }
    return s;
}

} // namespace

TEST_F(SessionTest, JoinLinkEntersTheRoomWithTheExactOpeningSequence) {
    // The client talks to the relay's port, and the relay records both directions on their way to
    // the real server.
    RecordingRelay relay(m_server.port());
    const auto& account = m_server.accounts().at(1);
    // A password with a leading blank travels untrimmed; the demo password is plain, so quote a link to it.
    SessionClient client(
        QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,%3,1001/").arg(relay.port()).arg(account.user, account.password));
    ASSERT_TRUE(client.enterRoom()) << client.prompt().boxTexts().join("\n").toStdString();

    EXPECT_EQ(client.tdm().room().room(), 1001);
    EXPECT_EQ(client.tdm().room().name(), "Demo Classroom");
    EXPECT_GT(client.tdm().ownUserId(), 0);
    EXPECT_FALSE(client.tdm().serviceRecord().pictureBaseAddress().empty());

    // The wait is for 18 frames because the expected list below holds 18 codes; the relay may
    // still be taking in bytes.
    ASSERT_TRUE(waitUntil([&] { return parseSent(relay.clientBytes()).frames.size() >= 18; }));
    const SentStream sent = parseSent(relay.clientBytes());
    EXPECT_EQ(sent.version.version(), "7.3");
    EXPECT_EQ(sent.version.releaseDate(), "Jun-01-2011");
    EXPECT_EQ(sent.marker, 250u);
    EXPECT_EQ(sent.login.userName(), account.user.toStdString());
    EXPECT_EQ(sent.login.password(), account.password.toStdString());

    const std::vector<int> expected = {92,  154, 114, 113, 75,  2,   79,  81,  121,
                                       119, 148, 115, 128, 139, 140, 150, 162, 152};
    std::vector<int> codes;
    for (std::size_t i = 0; i < expected.size(); ++i)
        codes.push_back(sent.frames[i].command);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(sent.frames[0].room, 0);    // startup information asks with room 0
    EXPECT_EQ(sent.frames[4].room, 1001); // the room entry carries the requested room
    EXPECT_EQ(sent.frames[5].room, 1001); // and everything after it the own room
    EXPECT_GT(sent.frames[5].userId, 0);
    // The room entry waited about a second after the greeting.
    const double waitedMs = (sent.frames[4].sentAt - sent.frames[3].sentAt) * 86400000.0;
    EXPECT_GE(waitedMs, 900);
    EXPECT_LT(waitedMs, 5000);
}

TEST_F(SessionTest, WrongPasswordIsRefusedWithItsStatusText) {
    const auto& account = m_server.accounts().at(1);
    SessionClient client(
        QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,wrong,1001/").arg(m_server.port()).arg(account.user));
    EXPECT_FALSE(client.tdm().startSession());
    ASSERT_FALSE(client.prompt().boxes.empty());
    // The last box joins the server's response code and its description text.
    EXPECT_EQ(client.prompt().boxes.back().text.toStdString(),
              "Access Denied ! [with response code: 1]\r\nError description is: \r\nInvalid Username or Password.");
}

TEST_F(SessionTest, UnknownRoomClosesAJoinLinkStart) {
    // The link asks for room 4242, which the server refuses; startSession still returns true, and
    // the refusal then ends in a close request instead of an entered room.
    SessionClient client(m_server.joinLink(1, 4242));
    ASSERT_TRUE(client.tdm().startSession());
    ASSERT_TRUE(waitUntil([&] { return client.closeRequests() > 0; }));
    EXPECT_FALSE(client.tdm().roomEntered());
    EXPECT_TRUE(client.prompt().boxTexts().join("|").contains("Invalid Virtual Room Number."));
}

TEST_F(SessionTest, LoginFormListsRoomsAgainAfterARefusedRoom) {
    const auto& account = m_server.accounts().at(1);
    SessionClient client{QString()};
    // One login answer is given, and room choices are taken in order: 4242 first, then 1001 once
    // the room list is shown a second time.
    client.prompt().loginAnswers.push_back(
        protocol::LoginFormResult{QStringLiteral("127.0.0.1:%1").arg(m_server.port()), account.user, account.password});
    client.prompt().roomChoices = {4242, 1001};
    ASSERT_TRUE(client.tdm().startSession());
    ASSERT_TRUE(waitUntil([&] { return client.tdm().roomEntered() && !client.prompt().progressVisible(); }));
    EXPECT_EQ(client.prompt().roomLists.size(), 2u);
    const auto& list = client.prompt().roomLists.front();
    ASSERT_FALSE(list.rooms.empty());
    EXPECT_EQ(list.rooms.front().room(), 1001);
    EXPECT_EQ(protocol::roomAccessWord(list.rooms.front()), "Public");
    // Unlike the join-link start, a refused room in the login-form start asks for no close.
    EXPECT_EQ(client.closeRequests(), 0);
}

TEST_F(SessionTest, ReconnectAfterTheServerDropsReentersTheSameRoom) {
    RecordingRelay relay(m_server.port());
    const auto& account = m_server.accounts().at(2);
    SessionClient client(
        QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,%3,1001/").arg(relay.port()).arg(account.user, account.password));
    ASSERT_TRUE(client.enterRoom());
    // Only the relay's connections are cut while the server keeps running, so reconnect can reach
    // the same room again; the loss is shown as reason 1 and opens no box.
    relay.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return client.tdm().lossReason() == 1; }));
    EXPECT_TRUE(client.prompt().boxTexts().isEmpty());

    client.tdm().reconnect();
    ASSERT_TRUE(waitUntil([&] { return client.tdm().lossReason() == 0 && !client.prompt().progressVisible(); }));
    EXPECT_EQ(client.tdm().room().room(), 1001);
    EXPECT_TRUE(client.tdm().connected());
}

// Reset Connection while the server is still away: the session stays open, says so, and keeps the way to try again.
TEST_F(SessionTest, AFailedReconnectKeepsTheSessionOpenAndSaysWhatHappens) {
    SessionClient client(m_server.joinLink(1));
    ASSERT_TRUE(client.enterRoom());
    // Stopping the server makes the later reconnect fail, leaving a pending session kill to check.
    m_server.stop();
    ASSERT_TRUE(waitUntil([&] { return client.tdm().lossReason() != 0; }));
    ASSERT_TRUE(client.tdm().killSessionPending());
    // Close requests are counted here so the failed reconnect can be shown to have asked for none.
    const int closesBefore = client.closeRequests();

    client.tdm().reconnect();
    // The boxes are read straight after reconnect returns, so the failed attempt has already shown
    // its message.
    const QStringList texts = client.prompt().boxTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_FALSE(texts.join("\n").contains("will now close")) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts.last().startsWith("The connection to the server could not be restored. Aulora Live stays open"));
    EXPECT_EQ(client.closeRequests(), closesBefore);
    EXPECT_NE(client.tdm().lossReason(), 0);
    EXPECT_TRUE(client.tdm().killSessionPending());
    EXPECT_FALSE(client.prompt().progressVisible());
}

TEST(SessionPing, EachPingIsAnsweredWithOneKeepAlive) {
    // The configuration line makes the server ping every second, so at least three pings can come
    // within the 10 s wait.
    RoomServerProcess server({QStringLiteral("ping_interval_seconds = 1")});
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    RecordingRelay relay(server.port());
    const auto& account = server.accounts().at(1);
    SessionClient client(
        QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,%3,1001/").arg(relay.port()).arg(account.user, account.password));
    ASSERT_TRUE(client.enterRoom());
    // count skips skipRaw raw bytes, clamped to the stream's size, then walks framed messages with
    // the same length clamping as parseSent and counts headers carrying the given command.
    auto count = [](const std::vector<std::uint8_t>& bytes, std::uint16_t command, std::size_t skipRaw) {
        wire::ByteReader r(bytes);
        r.skip(std::min(skipRaw, bytes.size()));
        int n = 0;
        while (r.remaining() >= wire::MessageHeader::kSize) {
            const auto h = wire::MessageHeader::read(r);
            n += h.command == command;
            r.skip(std::min<std::size_t>(static_cast<std::size_t>(std::max(h.length, 0)), r.remaining()));
        }
        return n;
    };
    // The client's stream starts with 142 raw bytes (version record, marker, login record).
    ASSERT_TRUE(waitUntil([&] { return count(relay.serverBytes(), 100, 0) >= 3; }, 10000));
    // Every ping read so far has its answer (the answer to one still in flight may be missing).
    ASSERT_TRUE(
        waitUntil([&] { return count(relay.clientBytes(), 57, 142) >= count(relay.serverBytes(), 100, 0) - 1; }));
    // Answers may trail pings by the one still in flight, but may never outnumber them.
    const int pings = count(relay.serverBytes(), 100, 0);
    const int answers = count(relay.clientBytes(), 57, 142);
    EXPECT_GE(answers, pings - 1);
    EXPECT_LE(answers, pings);
}

TEST(SessionStartup, TheServersStartupFileIsStoredUnderItsPlainName) {
    // The server is given a startup_file setting and a file of that name with its content; the
    // client must store it under the same plain name in its program folder.
    RoomServerProcess server({QStringLiteral("startup_file = welcome.txt")},
                             {{QStringLiteral("welcome.txt"), QByteArrayLiteral("hello from the server")}});
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    SessionClient client(server.joinLink(1));
    ASSERT_TRUE(client.enterRoom());
    QFile stored(client.tdm().folders().program + QStringLiteral("welcome.txt"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "hello from the server");
}

// The temporary folder of a client is gone once the client is: emptied and not made anew.
TEST(SessionFolders, TheTemporaryFolderIsRemovedAtExit) {
    // The client is only built, not started, and lives just inside the inner block; the file
    // written into its temporary folder keeps that folder from being empty when the client is
    // destroyed.
    QString temp;
    {
        SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,1,ann,pw,1001/"));
        temp = client.tdm().folders().temp;
        ASSERT_TRUE(QDir(temp).exists());
        QFile leftOver(temp + QStringLiteral("page.html"));
        ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QDir(temp).exists());
}
