// Version check, channel markers, login, duplicate login and the requests of the login phase, against the real
// server.

#include "DemoServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace roomdtest;

namespace {

TDemoServer& demo() {
    return TDemoServer::shared();
}

// The record is read and returned whatever the status, so callers can check that the server sends
// its own record with a refusal too; the header length must be 32.
wire::VersionRecord readVersionReply(TRawClient& c, std::uint16_t expectedStatus) {
    const auto h = c.readHeader();
    EXPECT_EQ(h.status, expectedStatus);
    EXPECT_EQ(h.length, 32);
    wire::VersionRecord v;
    const auto bytes = c.readExact(wire::VersionRecord::kSize);
    wire::ByteReader r(bytes);
    v.read(r);
    return v;
}

} // namespace

TEST(Handshake, VersionCheckAnswersWithTheServersRecordAndClosesOnMismatch) {
    const struct {
        const char* version;
        std::uint16_t status;
    } cases[] = {{"7.3", 0}, {"7.2", 21}, {"7.3.1", 21}, {"", 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TRawClient client(demo().port());
        client.sendVersion(c.version);
        // Both accepted and refused clients receive the server's own version record.
        const auto own = readVersionReply(client, c.status);
        EXPECT_EQ(own.version(), "7.3");
        EXPECT_EQ(own.releaseDate(), "Jun-01-2011");
        if (c.status != 0) {
            // After a refusal the server closes the connection.
            EXPECT_TRUE(client.waitClosed());
        }
    }
}

// Every marker from 250 to 253 has its channel now (the transfer channel's refusals are in the documents tests).
TEST(Handshake, UnknownChannelsAreClosedAfterTheMarker) {
    TRawClient client(demo().port());
    client.sendVersion("7.3");
    readVersionReply(client, 0);
    // Marker 7 lies outside the served markers 250–253, so the server closes the connection after
    // reading it.
    client.sendMarker(7);
    EXPECT_TRUE(client.waitClosed());
}

TEST(Login, DemoAccountsLogInAndThePasswordNeverComesBack) {
    std::vector<std::int32_t> ids;
    for (const std::size_t i : {kModerator, kParticipant1, kParticipant2}) {
        const auto& account = demo().folder.account(i);
        TRawClient client(demo().port());
        const auto reply = client.login(account.userName, account.password);
        ASSERT_EQ(reply.status, 0);
        // Every successful login reply carries a 1119-byte payload.
        EXPECT_EQ(reply.length, 1119);
        const auto& u = client.user();
        EXPECT_GT(u.userId(), 0);
        EXPECT_EQ(reply.userId, u.userId());
        EXPECT_EQ(u.userName(), account.userName);
        EXPECT_FALSE(u.fullName().empty());
        // Only the moderator has account role 1000; both participants have 0.
        EXPECT_EQ(u.accountRole(), i == kModerator ? 1000 : 0);
        // A fresh login is in no room yet, which shows as room 0.
        EXPECT_EQ(u.room(), 0);
        EXPECT_GT(u.loginTime(), 40000.0);
        const auto& raw = u.raw();
        // The test requires this 51-byte span of the raw record (offsets 663 to 713) to be all
        // zero for every account.
        EXPECT_TRUE(std::all_of(raw.begin() + 663, raw.begin() + 714, [](std::uint8_t b) { return b == 0; }));
        ids.push_back(u.userId());
    }
    // After sorting, unique returns end only when no two ids are equal, so the three accounts must
    // have distinct ids.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST(Login, WrongCredentialsGetStatus1AndTheConnectionCloses) {
    const auto& mod = demo().folder.account(kModerator);
    const struct {
        std::string user;
        std::string password;
    } cases[] = {
        {mod.userName, "wrong"},
        {mod.userName, mod.password + " "},
        {mod.userName, ""},
        {"nobody", mod.password},
        {"", ""},
    };
    // Each of the five cases (wrong password, password plus a space, empty password, unknown user,
    // everything empty) must get status 1 with no payload, then a closed connection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + " / " + c.password);
        TRawClient client(demo().port());
        const auto reply = client.login(c.user, c.password);
        EXPECT_EQ(reply.status, 1);
        EXPECT_EQ(reply.length, 0);
        EXPECT_TRUE(client.waitClosed());
    }
}

TEST(Login, ASecondLoginOfTheSameUserSends33ToTheOlderConnectionAndClosesIt) {
    // A fresh room keeps other tests' members out of this room's traffic.
    const std::int32_t room = TDemoServer::freshRoom();
    auto older = demo().login(kParticipant1);
    // The older connection is inside a room when the second login arrives.
    ASSERT_EQ(older->enterRoom(room).header.status, 0);
    auto newer = demo().login(kParticipant1);

    // The first frame the older connection receives afterwards is the 33 notice, with no payload.
    const auto notice = older->readFrame();
    EXPECT_EQ(notice.header.command, 33);
    EXPECT_EQ(notice.header.length, 0);
    EXPECT_TRUE(older->waitClosed());

    // The newer connection can enter the same room, so the older one's place there has been
    // released.
    EXPECT_EQ(newer->enterRoom(room).header.status, 0);
}

TEST(Login, SessionRequestsAfterLogin) {
    auto client = demo().login(kParticipant1);

    // With no startup file configured, the 92 answer is the 519-byte record with no file and a
    // size of 0.
    client->sendFrame(92);
    const auto startup = client->readFrame();
    EXPECT_EQ(startup.header.command, 92);
    EXPECT_EQ(startup.header.status, 0);
    ASSERT_EQ(startup.header.length, 519);
    wire::StartupInfo info;
    wire::ByteReader r(startup.payload);
    info.read(r);
    EXPECT_FALSE(info.hasFile());
    EXPECT_EQ(info.fileSize(), 0u);

    // 57, 114 and 154 are taken without an answer: the next frame is the answer to 113.
    wire::ByteWriter bias, speed;
    bias.i32(-60);
    speed.i32(262144);
    speed.i32(49357);
    client->sendFrame(57);
    client->sendFrame(114, bias.buffer());
    client->sendFrame(154, speed.buffer());
    client->sendFrame(113);
    const auto hello = client->readFrame();
    EXPECT_EQ(hello.header.command, 113);
    // The 113 answer is eight zero bytes.
    EXPECT_EQ(hello.payload, wire::Bytes(8, 0));
}

// Servers of their own for the configurations these cases need.
TEST(Login, ConfiguredStartupFileFollowsTheRecord) {
    // Its own folder and process, so the configuration change cannot reach the shared server.
    TDemoFolder folder;
    const std::string content = "welcome\n";
    std::ofstream(folder.dir() / "welcome.txt") << content;
    folder.setConfig("startup_file", "welcome.txt");
    TRoomdProcess server(folder.dir());
    TRawClient client(server.port());
    ASSERT_EQ(client.login(folder.account(kParticipant1).userName, folder.account(kParticipant1).password).status, 0);

    // Both requests go out before anything is read, so the reads below check the order of the
    // answers: record, file, then 113.
    client.sendFrame(92);
    client.sendFrame(113);
    // The header length covers only the 519-byte record; the file's bytes follow the frame
    // unframed, so they are read separately, by the size the record gives.
    const auto h = client.readHeader();
    ASSERT_EQ(h.length, 519);
    const auto record = client.readExact(519);
    wire::StartupInfo info;
    wire::ByteReader r(record);
    info.read(r);
    EXPECT_TRUE(info.hasFile());
    EXPECT_EQ(info.fileName(), "welcome.txt");
    ASSERT_EQ(info.fileSize(), content.size());
    const auto file = client.readExact(content.size());
    EXPECT_EQ(std::string(file.begin(), file.end()), content);
    EXPECT_EQ(client.readFrame().header.command, 113);
}

TEST(Timers, PingReachesLoggedInClientsAndSilentConnectionsAreClosed) {
    TDemoFolder folder;
    // One-second ping and handshake intervals keep the test to a few seconds.
    folder.setConfig("ping_interval_seconds", "1");
    folder.setConfig("handshake_timeout_seconds", "1");
    TRoomdProcess server(folder.dir());
    // This connection never sends a version, so the one-second handshake deadline closes it.
    TRawClient silent(server.port());
    TRawClient client(server.port());
    ASSERT_EQ(client.login(folder.account(kModerator).userName, folder.account(kModerator).password).status, 0);

    // The first frame after login is a ping, code 100 with no payload.
    const auto ping = client.readFrame();
    EXPECT_EQ(ping.header.command, 100);
    EXPECT_EQ(ping.header.length, 0);
    // Answered as the client answers, the connection outlives the handshake deadline.
    client.sendFrame(57);
    EXPECT_TRUE(silent.waitClosed());
    EXPECT_EQ(client.readFrame().header.command, 100);
    client.sendFrame(57);
    EXPECT_EQ(client.readFrame().header.command, 100);
    // A member that stops answering is gone after two pings.
    EXPECT_TRUE(client.waitClosed());
}
