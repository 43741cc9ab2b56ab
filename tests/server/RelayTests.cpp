// Relaying through the real server: chat lines, what is never relayed, broken frames and slow readers.

#include "Classroom.h"

#include <gtest/gtest.h>

#include <climits>

using namespace roomdtest;

namespace {

TDemoServer& demo() {
    return TDemoServer::shared();
}

wire::Bytes line(const TRawClient& from, std::int32_t toId, const std::u16string& text, std::uint16_t kind = 0) {
    return chatPayload(from.userId(), toId, from.room(), text, kind);
}

void expectRelayed(TRawClient& to, std::uint16_t code, const TRawClient& from, const wire::Bytes& payload) {
    const auto f = expectFrame(to, code, from.userId());
    EXPECT_EQ(f.header.room, from.room());
    EXPECT_EQ(f.payload, payload);
}

} // namespace

TEST(Relay, PublicLineReachesEveryoneInTheRoomIncludingTheSender) {
    TClassroom c;
    const auto payload = line(*c.ann, 0, u"Hello room \u00e9");
    c.ann->sendFrame(130, payload);
    for (auto* x : c.all())
        expectRelayed(*x, 130, *c.ann, payload);
}

TEST(Relay, PrivateLineGoesToTheAddresseeAndBackToTheSenderOnly) {
    TClassroom c;
    const auto secret = line(*c.ann, c.ben->userId(), u"just for Ben", 1);
    c.ann->sendFrame(131, secret);
    expectRelayed(*c.ben, 131, *c.ann, secret);
    expectRelayed(*c.ann, 131, *c.ann, secret);
    expectNothingPending(*c.mod);
}

TEST(Relay, UnknownCodesForgedAuthorsAndBrokenLinesAreNotRelayed) {
    TClassroom c;
    const auto forged = chatPayload(c.ben->userId(), 0, static_cast<std::int16_t>(c.room), {u"in Ben's name"}, 0);
    auto truncated = line(*c.ann, 0, u"cut short");
    truncated.resize(truncated.size() - 3);
    const wire::Bytes something{1, 2, 3, 4};
    for (const std::uint16_t code : {0, 3, 164, 200, 65535})
        c.ann->sendFrame(code, something);
    c.ann->sendFrame(130, forged);
    c.ann->sendFrame(130, truncated);
    // Kinds other than public lines and notes have no route on code 130.
    c.ann->sendFrame(130, line(*c.ann, c.ben->userId(), u"private on the public code", 1));

    const auto good = line(*c.ann, 0, u"the only line");
    c.ann->sendFrame(130, good);
    expectRelayed(*c.ben, 130, *c.ann, good);
    expectRelayed(*c.ann, 130, *c.ann, good);
}

TEST(Relay, AFrameLengthOutOfBoundsClosesTheConnection) {
    for (const std::int32_t length : {wire::kMaxFrameLength + 1, -1, INT_MIN}) {
        SCOPED_TRACE(length);
        auto client = demo().login(kParticipant1);
        auto h = wire::buildHeader(130, client->userId(), 0);
        h.length = length;
        client->sendBytes(h.bytes());
        EXPECT_TRUE(client->waitClosed());
    }
    // The server itself goes on.
    auto other = demo().login(kParticipant2);
    other->sendFrame(74);
    EXPECT_EQ(other->readFrame().header.command, 74);
}

// A client that stops reading is dropped once its queue passes the bound, while the sender is still served.
TEST(Relay, AClientThatStopsReadingIsDisconnectedAndTheRoomGoesOn) {
    TDemoFolder folder;
    folder.setConfig("max_queue_bytes", "262144");
    // The sender here stands for a whole busy room, so its own rate must not be what holds it back.
    folder.setConfig("limit_chat", "10000 10000 1000000000 1000000000");
    useFastPasswordHashes(folder);
    TRoomdProcess server(folder.dir());
    auto loginIn = [&](TRawClient& c, std::size_t account) {
        ASSERT_EQ(c.login(folder.account(account).userName, folder.account(account).password).status, 0);
        ASSERT_EQ(c.enterRoom(1001).header.status, 0);
    };
    TRawClient sender(server.port());
    TRawClient sleeper(server.port(), 4096);
    loginIn(sender, kParticipant1);
    loginIn(sleeper, kParticipant2);
    expectFrame(sender, 153, sleeper.userId());

    // About 9 MB: more than the sleeper's queue bound and what the kernel buffers hold for it.
    const auto big = line(sender, 0, std::u16string(30000, u'x'));
    // The sleeper's leave reaches the sender whenever the server drops it, between two of its own lines.
    bool sleeperLeft = false;
    for (int i = 0; i < 150; ++i) {
        sender.sendFrame(130, big);
        auto f = sender.readFrame();
        if (f.header.command == 13) {
            sleeperLeft = true;
            f = sender.readFrame();
        }
        ASSERT_EQ(f.payload.size(), big.size());
    }
    EXPECT_TRUE(sleeper.waitClosed());
    if (!sleeperLeft)
        expectFrame(sender, 13, sleeper.userId());
    const auto after = line(sender, 0, u"still here");
    sender.sendFrame(130, after);
    expectRelayed(sender, 130, sender, after);
}
