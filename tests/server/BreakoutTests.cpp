// Breakout rooms through the real server: creating, listing, moving and the movement notices, the rights they
// need, and removal once nobody uses them.

#include "Classroom.h"

#include "wire/PollRecords.h"

#include <gtest/gtest.h>

#include <thread>

using namespace roomdtest;

namespace {

wire::Bytes nameField(const std::string& name = {}) {
    wire::ByteWriter w;
    wire::FixedText::write(w, name, wire::kBreakoutNameCapacity);
    return w.take();
}

wire::Bytes move(std::int32_t userId, std::int32_t room) {
    wire::ByteWriter w;
    wire::writePair(w, wire::RoomMove{userId, room});
    return w.take();
}

std::vector<wire::RoomRecord> breakoutList(TRawClient& c) {
    c.sendFrame(134);
    auto f = expectFrame(c, 134, c.userId());
    wire::ByteReader r(f.payload);
    EXPECT_EQ(f.payload.size() % wire::RoomRecord::kSize, 0u);
    return wire::readRoomRecords(r);
}

// Creates one and returns its number (the newest of the list).
std::int32_t create(TRawClient& mod, const std::string& name = {}) {
    mod.sendFrame(133, nameField(name));
    expectFrame(mod, 133, mod.userId());
    const auto rooms = breakoutList(mod);
    EXPECT_FALSE(rooms.empty());
    return rooms.empty() ? 0 : rooms.back().room();
}

wire::RoomMembers members(TRawClient& mod, std::int32_t room) {
    mod.sendFrame(135, i32Payload(room));
    const auto f = expectFrame(mod, 135, mod.userId());
    wire::ByteReader r(f.payload);
    return wire::RoomMembers::read(r);
}

wire::RoomChange change(const TFrameIn& f) {
    wire::ByteReader r(f.payload);
    return wire::readPair<wire::RoomChange>(r);
}

} // namespace

TEST(Breakout, OnlyModeratorsCreateListAndMove) {
    TClassroom c;
    const std::pair<std::uint16_t, wire::Bytes> requests[] = {
        {133, nameField()}, {134, {}}, {135, i32Payload(c.room)}, {137, move(c.ben->userId(), c.room)}};
    for (const auto& [code, payload] : requests) {
        c.ann->sendFrame(code, payload);
        expectFrame(*c.ann, code, c.ann->userId(), 31);
    }
    expectNothingPending(*c.ben);
}

TEST(Breakout, ABreakoutRoomIsNumberedBelow1000WithTheMainRoomsSettingsInForce) {
    TClassroom c;
    c.mod->sendFrame(125, i32Payload(4)); // talker limit, changed in the room while it runs
    for (auto* x : c.all())
        expectFrame(*x, 125, c.mod->userId());
    const std::int32_t first = create(*c.mod);
    const std::int32_t named = create(*c.mod, "Group B");
    const auto rooms = breakoutList(*c.mod);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_GT(first, 0);
    EXPECT_LT(named, 1000);
    EXPECT_NE(first, named);
    EXPECT_EQ(rooms[0].name(), "Breakout Room 1");
    EXPECT_EQ(rooms[1].name(), "Group B");
    EXPECT_EQ(rooms[0].talkerLimit(), 4);

    // Entering it answers with the same record; the room list of code 74 never shows it.
    const auto entry = c.ann->enterRoom(first);
    ASSERT_EQ(entry.header.status, 0);
    wire::ByteReader r(entry.payload, wire::kRoomEntryPrefixSize);
    wire::RoomRecord entered;
    entered.read(r);
    EXPECT_EQ(entered.room(), first);
    EXPECT_EQ(entered.talkerLimit(), 4);
    c.ann->sendFrame(74);
    const auto list = c.ann->readFrame();
    for (std::size_t off = 0; off + 404 <= list.payload.size(); off += 404)
        EXPECT_GE(i32At(list.payload, off), 1000);
}

TEST(Breakout, AMoveIsAnInstructionToTheParticipantAndModeratorsSeeWhoWentWhere) {
    TClassroom c;
    const std::int32_t room = create(*c.mod);
    c.mod->sendFrame(137, move(c.ann->userId(), room));
    const auto instruction = expectFrame(*c.ann, 137, c.mod->userId());
    EXPECT_EQ(instruction.payload, move(c.ann->userId(), room));
    expectNothingPending(*c.ben); // never to anybody else

    ASSERT_EQ(c.ann->enterRoom(room).header.status, 0);
    // The moderator in the main room hears it as a leave (13) and as a move (136); Ben only as a leave.
    expectFrame(*c.mod, 13, c.ann->userId());
    const auto notice = expectFrame(*c.mod, 136, c.ann->userId());
    EXPECT_EQ(change(notice).roomLeft, c.room);
    EXPECT_EQ(change(notice).roomEntered, room);
    expectFrame(*c.ben, 13, c.ann->userId());
    expectNothingPending(*c.ben);
    expectNothingPending(*c.ann);

    const auto inside = members(*c.mod, room);
    EXPECT_EQ(inside.room, room);
    ASSERT_EQ(inside.members.size(), 1u);
    EXPECT_EQ(inside.members[0].userId(), c.ann->userId());

    // A moderator inside a breakout room still sees the family and moves people back to the main room.
    ASSERT_EQ(c.mod->enterRoom(room).header.status, 0);
    expectFrame(*c.ann, 153, c.mod->userId());
    expectFrame(*c.ben, 13, c.mod->userId());
    expectFrame(*c.mod, 136, c.mod->userId());
    EXPECT_EQ(breakoutList(*c.mod).size(), 1u);
    c.mod->sendFrame(137, move(c.ben->userId(), c.room));
    EXPECT_EQ(expectFrame(*c.ben, 137, c.mod->userId()).payload, move(c.ben->userId(), c.room));
}

TEST(Breakout, MovesAndMemberListsOutsideTheFamilyAreRefused) {
    TClassroom c;
    const std::int32_t room = create(*c.mod);
    const std::int32_t otherMain = TDemoServer::freshRoom();
    c.mod->sendFrame(137, move(c.ann->userId(), otherMain));
    expectFrame(*c.mod, 137, c.mod->userId(), 46);
    c.mod->sendFrame(137, move(999999, room));
    expectFrame(*c.mod, 137, c.mod->userId(), 46);
    c.mod->sendFrame(135, i32Payload(otherMain));
    expectFrame(*c.mod, 135, c.mod->userId(), 46);
    expectNothingPending(*c.ann);
}

TEST(Breakout, AvailabilityFollowsTheRoomsSetting) {
    auto& demo = TDemoServer::shared();
    auto mod = demo.login(kModerator);
    for (const auto& [room, available] : {std::pair{1001, 1}, {TDemoServer::freshRoom(), 1}, {kPrivateRoom, 0}}) {
        ASSERT_EQ(mod->enterRoom(room).header.status, 0);
        mod->sendFrame(140);
        const auto f = expectFrame(*mod, 140, mod->userId());
        ASSERT_EQ(f.payload.size(), 1u);
        EXPECT_EQ(f.payload[0], available) << "room " << room;
    }
    mod->sendFrame(133, nameField()); // in the private room, where breakout rooms are off
    expectFrame(*mod, 133, mod->userId(), 31);
}

// A server of its own whose breakout rooms go after one idle second.
TEST(Breakout, AnEmptyBreakoutRoomIsRemovedAfterTheIdleTime) {
    TDemoFolder folder;
    folder.setConfig("breakout_idle_seconds", "1");
    useFastPasswordHashes(folder);
    TRoomdProcess server(folder.dir());
    TRawClient mod(server.port());
    ASSERT_EQ(loginAs(mod, folder, kModerator), 0);
    ASSERT_EQ(mod.enterRoom(1001).header.status, 0);
    const std::int32_t room = create(mod);
    EXPECT_EQ(room, 1); // the lowest free number
    ASSERT_EQ(mod.enterRoom(room).header.status, 0);
    expectFrame(mod, 136, mod.userId());
    // Occupied rooms stay.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(breakoutList(mod).size(), 1u);
    ASSERT_EQ(mod.enterRoom(1001).header.status, 0);
    expectFrame(mod, 136, mod.userId());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!breakoutList(mod).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(breakoutList(mod).empty());
    EXPECT_EQ(mod.enterRoom(room).header.status, 18);
}
