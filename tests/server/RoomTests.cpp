// Room list, room entry, the service record and the picture endpoint, against the real server.

#include "DemoServer.h"

#include <httplib.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace roomdtest;

namespace {

// All tests in this file except the empty-room one share one server and its folder, so state they
// create, such as the picture file, stays for later tests.
TDemoServer& demo() {
    return TDemoServer::shared();
}

// Reads list records back to back until the payload is used up; the size check in the room list
// test makes sure only whole records are read.
std::vector<wire::RoomListEntry> entries(const wire::Bytes& payload) {
    std::vector<wire::RoomListEntry> out;
    wire::ByteReader r(payload);
    while (!r.atEnd())
        out.emplace_back().read(r);
    return out;
}

} // namespace

TEST(Rooms, RoomListHasEveryRoomWithItsAccessState) {
    auto client = demo().login(kParticipant1);
    client->sendFrame(74);
    const auto reply = client->readFrame();
    EXPECT_EQ(reply.header.command, 74);
    EXPECT_EQ(reply.header.status, 0);
    // Each room entry takes 404 bytes, so any other length means the reply is broken.
    ASSERT_EQ(reply.payload.size() % 404, 0u);
    const auto list = entries(reply.payload);
    // Seven fixed demo rooms come first, in the order checked below, and the fresh rooms follow
    // them, starting with kFirstFreshRoom at index 7.
    ASSERT_EQ(list.size(), 7u + kFreshRooms);
    EXPECT_EQ(list[0].room(), 1001);
    EXPECT_EQ(list[0].name(), "Demo Classroom");
    EXPECT_FALSE(list[0].isPrivate());
    EXPECT_EQ(list[0].access(), wire::RoomListEntry::Open);
    EXPECT_EQ(list[1].room(), kPrivateRoom);
    EXPECT_TRUE(list[1].isPrivate());
    EXPECT_EQ(list[2].access(), wire::RoomListEntry::Disabled);
    EXPECT_EQ(list[3].access(), wire::RoomListEntry::Expired);
    EXPECT_EQ(list[4].access(), wire::RoomListEntry::Unavailable);
    EXPECT_EQ(list[5].room(), kNoSharingRoom);
    EXPECT_EQ(list[6].room(), kNoWebcamRoom);
    EXPECT_EQ(list[7].room(), kFirstFreshRoom);
}

// Runs its own server on a private folder so that emptying the rooms does not touch the shared
// server.
TEST(Rooms, RoomListWithoutRoomsAnswers29) {
    TDemoFolder folder;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder.dir() / "rooms.sqlite").c_str(), &db), SQLITE_OK);
    // Both tables are cleared before the server starts, so it reads no rooms at all; the answer is
    // status 29 with no payload.
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM room_roles; DELETE FROM rooms;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    TRoomdProcess server(folder.dir());
    TRawClient client(server.port());
    ASSERT_EQ(client.login(folder.account(kModerator).userName, folder.account(kModerator).password).status, 0);
    client.sendFrame(74);
    const auto reply = client.readFrame();
    EXPECT_EQ(reply.header.status, 29);
    EXPECT_EQ(reply.header.length, 0);
}

// The status cases are 18 for a room that does not exist (4242) and 3 for a room that exists but
// refuses this account, including the private room for a participant without access.
TEST(Rooms, RoomEntryChecksTheRoomAndTheUsersAccess) {
    const struct {
        std::size_t account;
        std::int32_t room;
        std::uint16_t status;
    } cases[] = {
        {kParticipant1, 1001, 0},          {kParticipant1, 4242, 18},         {kParticipant1, kPrivateRoom, 3},
        {kParticipant2, kPrivateRoom, 0},  {kParticipant1, kDisabledRoom, 3}, {kParticipant1, kExpiredRoom, 3},
        {kModerator, kUnavailableRoom, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "account " << c.account << " room " << c.room);
        auto client = demo().login(c.account);
        const auto reply = client->enterRoom(c.room);
        EXPECT_EQ(reply.header.command, 75);
        ASSERT_EQ(reply.header.status, c.status);
        // A refused entry carries no payload, so the record checks apply only to status 0.
        if (c.status != 0) {
            EXPECT_EQ(reply.header.length, 0);
            continue;
        }
        // The reply is 54 zero bytes, then the room record and the user record; reading starts at
        // offset 54 to skip the zero block.
        ASSERT_EQ(reply.payload.size(), 54u + 1430u + 1119u);
        EXPECT_EQ(reply.header.room, static_cast<std::int16_t>(c.room));
        EXPECT_TRUE(std::all_of(reply.payload.begin(), reply.payload.begin() + 54, [](auto b) { return b == 0; }));
        wire::RoomRecord room;
        wire::UserRecord user;
        wire::ByteReader r(reply.payload, 54);
        room.read(r);
        user.read(r);
        EXPECT_EQ(room.room(), c.room);
        EXPECT_EQ(user.room(), c.room);
        EXPECT_EQ(user.userId(), client->userId());
        // The user record comes back with an empty password.
        EXPECT_EQ(user.password(), "");
        if (c.room == 1001) {
            EXPECT_EQ(room.name(), "Demo Classroom");
            EXPECT_EQ(room.codecIndex(), 0);
            EXPECT_EQ(room.talkerLimit(), 2);
        }
    }
}

// Two bytes are too few for the room number, so no 75 reply comes; the next frame read must be the
// answer to 74, which shows the session still works.
TEST(Rooms, AShortRequestIsDroppedAndTheSessionGoesOn) {
    auto client = demo().login(kParticipant1);
    const wire::Bytes twoBytes{0xE9, 0x03};
    client->sendFrame(75, twoBytes);
    client->sendFrame(74);
    EXPECT_EQ(client->readFrame().header.command, 74);
}

TEST(Rooms, ServiceRecordPointsAtThePictureEndpoint) {
    auto client = demo().login(kModerator);
    ASSERT_EQ(client->enterRoom(TDemoServer::freshRoom()).header.status, 0);
    client->sendFrame(152);
    const auto reply = client->readFrame();
    EXPECT_EQ(reply.header.command, 152);
    ASSERT_EQ(reply.payload.size(), 604u);
    wire::ServiceRecord rec;
    wire::ByteReader r(reply.payload);
    rec.read(r);
    // The picture endpoint listens on its own port, which the record must name.
    const std::uint16_t httpPort = demo().process->httpPort();
    EXPECT_EQ(rec.pictureBaseAddress(), "http://127.0.0.1:" + std::to_string(httpPort));

    const std::string picture = "\xFF\xD8 not really a jpeg";
    // Writes straight into the server's picture folder, so the HTTP read returns exactly these
    // bytes.
    std::ofstream(demo().folder.dir() / "userimages" / "7.jpg", std::ios::binary) << picture;
    httplib::Client http("127.0.0.1", httpPort);
    const auto found = http.Get("/userimages/7.jpg");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, 200);
    EXPECT_EQ(found->body, picture);
    // Other ids, names that are not numbers, encoded parent paths, files outside the picture
    // folder and an extra suffix all answer 404.
    for (const char* path : {"/userimages/8.jpg", "/userimages/abc.jpg", "/userimages/..%2Froomd.conf",
                             "/userimages/%2E%2E/roomd.conf", "/roomd.conf", "/userimages/7.jpg.bak"}) {
        SCOPED_TRACE(path);
        const auto missing = http.Get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404);
    }
}
