// The board and voice records byte for byte, and the room state behind the boards and the chat history, without
// a server.

#include "Classroom.h"

#include "kit/BoardObjects.h"
#include "server/room/Boards.h"
#include "server/room/ChatHistory.h"
#include "server/room/ObjectImage.h"
#include "wire/VoiceRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

// Serializes any record through its write(), so the result can be compared byte for byte.
wire::Bytes bytesOf(const auto& record) {
    wire::ByteWriter w;
    record.write(w);
    return w.take();
}

// Object ids of a board in drawing order, read back through its state.
std::vector<std::int32_t> order(const roomd::TBoard& board) {
    // Writes the board's state and reads it back, so the order seen is the one the board would
    // send.
    wire::ByteWriter w;
    board.writeState(w, false);
    wire::ByteReader r(w.buffer());
    std::vector<std::int32_t> ids;
    for (const auto& o : wire::BoardState::read(r).objects)
        ids.push_back(o.record.objectId());
    return ids;
}

// A board on its own: the room's quota leaves it all it may hold.
roomd::TObjectResult apply(roomd::TBoard& board, const wire::PaintObjectUpdate& u, const roomd::TBoardLimits& limits) {
    // Both room quotas are SIZE_MAX, so only the board's own limits can refuse an object.
    return board.apply(u.record, u.stream, limits, SIZE_MAX, SIZE_MAX);
}

void add(roomd::TBoard& board, std::int32_t objectId, const roomd::TBoardLimits& limits = {}) {
    // Each object is new on board 1 and drawn by user 5, the user the reorder cases act as.
    const auto payload = paintObject(wire::ObjectRecord::New, 1, {.objectId = objectId, .userId = 5});
    wire::ByteReader r(payload);
    const auto u = wire::PaintObjectUpdate::read(r);
    ASSERT_EQ(apply(board, u, limits), roomd::TObjectResult::Applied);
}

} // namespace

TEST(BoardRecords, GoldenBytes) {
    wire::VoiceJoinRecord join;
    join.setUserId(1234);
    join.setPassword("abc");
    // 1234 is 0x04D2, written low byte first, followed by the length 3 and "abc". The record is
    // zero-padded to 106 bytes.
    wire::Bytes expected{0xD2, 0x04, 0, 0, 3, 'a', 'b', 'c'};
    expected.resize(106, 0);
    EXPECT_EQ(bytesOf(join), expected);

    wire::ObjectRecord rec;
    rec.setUserId(7);
    rec.setUpdateType(wire::ObjectRecord::Changed);
    rec.setBoardIndex(2);
    rec.setObjectId(0x01020304);
    rec.setPicture(true);
    rec.setStreamBytes(300);
    // The expected 21 bytes are: user 7 (4 bytes), Changed as 1 (4 bytes), board 2 (4 bytes), id
    // low byte first (4 bytes), picture flag 1 (1 byte), and 300 = 0x012C as 2C 01 00 00 (4
    // bytes).
    EXPECT_EQ(bytesOf(rec), (wire::Bytes{7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 4, 3, 2, 1, 1, 0x2C, 1, 0, 0}));

    // A new board titled "Ab" without a picture: 34 + n bytes, the title UTF-16 with its terminator.
    const auto board = newBoardPayload("Ab", 800, 600);
    // "Ab" and its terminator are 3 UTF-16 units, which makes 6 bytes.
    ASSERT_EQ(board.size(), 34u + 6u);
    EXPECT_EQ(i32At(board, 12), 800);
    // At offset 25 comes the title's byte count, 6, followed by the UTF-16 title.
    EXPECT_EQ(wire::Bytes(board.begin() + 25, board.begin() + 35), (wire::Bytes{6, 0, 0, 0, 'A', 0, 'b', 0, 0, 0}));
    EXPECT_EQ(board.back(), 0);
}

TEST(BoardRecords, ReadersRefuseCountsBeyondThePayload) {
    wire::BoardStateHead head;
    // A million objects are claimed, but only 100 zero bytes follow.
    head.objectCount = 1000000;
    wire::ByteWriter w;
    head.write(w);
    w.zeros(100);
    wire::ByteReader r(w.buffer());
    EXPECT_THROW(wire::BoardState::read(r), wire::WireError);

    auto object = paintObject(wire::ObjectRecord::New, 1, {});
    // Following the golden layout, offset 17 is the low byte of the 4-byte stream size, which
    // starts after the 1-byte picture flag at offset 16.
    object[17] = 0xFF; // stream size far beyond the payload
    wire::ByteReader o(object);
    EXPECT_THROW(wire::PaintObjectUpdate::read(o), wire::WireError);

    auto board = newBoardPayload("Title", 1, 1);
    board[25] = 0x80; // title count negative
    wire::ByteReader b(board);
    EXPECT_THROW(wire::NewBoardRecord::read(b), wire::WireError);
}

TEST(BoardState, ReorderMovesToTheFrontOrToAPosition) {
    const struct {
        std::int32_t objectId;
        std::int32_t moveTo;
        std::vector<std::int32_t> order;
    } cases[] = {
        {1, -1, {2, 3, 4, 1}}, {4, 0, {4, 1, 2, 3}},  {1, 2, {2, 3, 1, 4}},
        {3, 1, {1, 3, 2, 4}},  {2, 99, {1, 3, 4, 2}}, {4, 3, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectId << " to " << c.moveTo);
        roomd::TBoard board({});
        for (std::int32_t id = 1; id <= 4; ++id)
            add(board, id);
        // User 5 drew every object, so each reorder is accepted.
        EXPECT_TRUE(board.reorder(5, c.objectId, c.moveTo));
        EXPECT_EQ(order(board), c.order);
    }
    roomd::TBoard board({});
    add(board, 1);
    // Reorder is refused for an unknown object, for a user who did not draw the object, and for
    // any negative position other than -1.
    EXPECT_FALSE(board.reorder(5, 2, 0));
    EXPECT_FALSE(board.reorder(6, 1, 0));
    EXPECT_FALSE(board.reorder(5, 1, -2));
}

TEST(BoardState, AChangeWithoutPictureKeepsTheStoredPicture) {
    const wire::Bytes picture{1, 2, 3, 4, 5};
    TTestObject stroke{.kind = 7, .points = {{1, 1}, {2, 2}}, .picture = picture};
    TTestObject moved = stroke;
    moved.left = 99;
    moved.picture.clear();
    TTestObject expected = moved;
    expected.picture = picture;
    // The change keeps left = 99 but takes the stored stroke's picture.
    EXPECT_EQ(roomd::keepPicture(objectStream(moved), objectStream(stroke)), objectStream(expected));

    // A new picture wins; a stored object without one, or a stream cut short, leaves the change as it came.
    TTestObject repainted = moved;
    repainted.picture = {9, 9};
    EXPECT_EQ(roomd::keepPicture(objectStream(repainted), objectStream(stroke)), objectStream(repainted));
    EXPECT_EQ(roomd::keepPicture(objectStream(moved), objectStream(moved)), objectStream(moved));
    auto cut = objectStream(stroke);
    cut.resize(40);
    // A stored stream cut to 40 bytes has no picture flag to find, so the change passes through
    // unchanged.
    EXPECT_EQ(roomd::keepPicture(objectStream(moved), cut), objectStream(moved));
    EXPECT_FALSE(roomd::pictureFlagOffset(cut));
}

TEST(BoardState, ABoardRefusesObjectsBeyondItsLimits) {
    roomd::TBoardLimits limits;
    limits.maxObjects = 2;
    roomd::TBoard board({});
    add(board, 1, limits);
    add(board, 2, limits);
    const auto third = paintObject(wire::ObjectRecord::New, 1, {.objectId = 3, .userId = 5});
    wire::ByteReader r(third);
    const auto u = wire::PaintObjectUpdate::read(r);
    // With maxObjects 2, the third object is refused as TooLarge.
    EXPECT_EQ(apply(board, u, limits), roomd::TObjectResult::TooLarge);
    // Removing one object, as its author, frees the slot, and the count settles back at 2.
    EXPECT_TRUE(board.remove(5, 1));
    EXPECT_EQ(apply(board, u, limits), roomd::TObjectResult::Applied);
    EXPECT_EQ(board.objectCount(), 2u);
}

TEST(ChatHistory, KeepsTheNewestLinesWithinItsBound) {
    roomd::TChatHistory history(200);
    wire::MessageHeader h;
    h.command = 130;
    for (std::uint8_t i = 0; i < 10; ++i)
        history.add("A", h, wire::Bytes(40, i));
    // Each entry: 4 + 1 name byte + 22 + 40 = 67 bytes, so two fit in 200.
    EXPECT_EQ(history.size(), 2u);
    EXPECT_LE(history.bytes(), 200u);
    // newest(100) returns the newest entries that fit in 100 bytes. Here that is one 67-byte
    // entry, the line whose bytes are all 9.
    const auto newest = history.newest(100);
    ASSERT_EQ(newest.size(), 67u);
    EXPECT_EQ(newest.back(), 9);
    // A negative budget returns nothing.
    EXPECT_TRUE(history.newest(-5).empty());
}
