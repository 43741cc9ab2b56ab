// Whiteboards against the real server: creating and removing boards, objects relayed and kept for late
// joiners, markup, the shown board, pointers, the board permission and the room's limits.

#include "Classroom.h"

#include "kit/BoardObjects.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

// Sends code 79 with a one-byte payload and reads board states back to back until the answer is
// used up, so an answer with no boards gives an empty list rather than a failure.
std::vector<wire::BoardState> boardList(TRawClient& c) {
    c.sendFrame(79, wire::Bytes{1});
    const auto f = expectFrame(c, 79, c.userId());
    std::vector<wire::BoardState> out;
    wire::ByteReader r(f.payload);
    while (!r.atEnd())
        out.push_back(wire::BoardState::read(r));
    return out;
}

// Asks for the single board with this index. The answer must hold exactly one board state:
// leftover bytes fail the test through EXPECT_TRUE, but the parsed state is still returned.
wire::BoardState boardState(TRawClient& c, std::int32_t index) {
    c.sendFrame(159, i32Payload(index));
    const auto f = expectFrame(c, 159, c.userId());
    wire::ByteReader r(f.payload);
    auto state = wire::BoardState::read(r);
    EXPECT_TRUE(r.atEnd());
    return state;
}

// Code 81 has no payload, and its answer carries the shown board's index as the first 32-bit
// integer.
std::int32_t activeBoard(TRawClient& c) {
    c.sendFrame(81);
    return i32At(expectFrame(c, 81, c.userId()).payload);
}

// Reads only the first record of a code 156 payload; any bytes after it are ignored.
wire::NewBoardRecord readNewBoard(const wire::Bytes& payload) {
    wire::ByteReader r(payload);
    return wire::NewBoardRecord::read(r);
}

// The tests use toRemove -1 to remove every board but board 1, which is why toShow must then be 1.
wire::Bytes removeBoards(std::int32_t toRemove, std::int32_t toShow) {
    wire::RemoveBoardsRecord rec;
    rec.setBoardToRemove(toRemove);
    rec.setBoardToShow(toShow);
    return recordPayload(rec);
}

// Keeps each board's index in list order, so list comparisons ignore titles, sizes and objects.
std::vector<std::int32_t> indices(const std::vector<wire::BoardState>& boards) {
    std::vector<std::int32_t> out;
    for (const auto& b : boards)
        out.push_back(b.head.index);
    return out;
}

// Sends a paint object and checks that the two others get it unchanged.
void draw(TRawClient& from, std::initializer_list<TRawClient*> others, const wire::Bytes& payload) {
    from.sendFrame(158, payload);
    for (auto* x : others)
        EXPECT_EQ(expectFrame(*x, 158, from.userId()).payload, payload);
}

} // namespace

// A fresh room holds one empty, non-deferred board 1, 1024 wide, and it is the shown board.
TEST(Boards, ARoomStartsWithBoardOneShown) {
    TClassroom c;
    const auto boards = boardList(*c.ben);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].head.index, 1);
    EXPECT_FALSE(boards[0].head.deferred);
    EXPECT_EQ(boards[0].head.title, "Whiteboard");
    EXPECT_EQ(boards[0].head.width, 1024);
    EXPECT_TRUE(boards[0].objects.empty());
    EXPECT_EQ(activeBoard(*c.ben), 1);
}

TEST(Boards, NewBoardsReachEverybodyAndRemovingAllKeepsBoardOne) {
    TClassroom c;
    const wire::Bytes picture{0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    // Ann has no board permission here, so only she hears of her board, as a refusal with status
    // 27; the loop below would fail if the others had got it.
    c.ann->sendFrame(156, newBoardPayload("Mine", 800, 600));
    expectFrame(*c.ann, 156, c.ann->userId(), 27);

    c.mod->sendFrame(156, newBoardPayload("Maths", 800, 600, picture));
    // Every member, the creator included, gets the same record with the next index, 2, and the
    // picture unchanged; the query after the loop shows that creating a board also makes it the
    // shown one.
    for (auto* x : c.all()) {
        const auto b = readNewBoard(expectFrame(*x, 156, c.mod->userId()).payload);
        EXPECT_EQ(b.index, 2);
        EXPECT_EQ(b.creatorId, c.mod->userId());
        EXPECT_EQ(b.titleUtf8(), "Maths");
        EXPECT_EQ(b.width, 800);
        EXPECT_EQ(b.picture, picture);
    }
    EXPECT_EQ(activeBoard(*c.ben), 2);
    // An empty title is still accepted and takes the next index, 3.
    c.mod->sendFrame(156, newBoardPayload("", 640, 480));
    for (auto* x : c.all())
        EXPECT_EQ(readNewBoard(expectFrame(*x, 156, c.mod->userId()).payload).index, 3);
    // A zero width is refused with status 46 to the sender only, and no board is made.
    c.mod->sendFrame(156, newBoardPayload("No size", 0, 480));
    expectFrame(*c.mod, 156, c.mod->userId(), 46);

    // Board 1 stays whatever is asked; a removal that would take it, or names nothing, is refused.
    for (const auto& [toRemove, toShow] : {std::pair{1, 2}, {-1, 2}, {7, 1}, {2, 7}, {2, 2}}) {
        // Boards 1, 2 and 3 exist here. {1,2} would take board 1, {-1,2} would show board 2 while
        // removing it, {7,1} names no board, {2,7} shows no board, and {2,2} shows the board it
        // removes; each is refused with 46.
        c.mod->sendFrame(157, removeBoards(toRemove, toShow));
        expectFrame(*c.mod, 157, c.mod->userId(), 46);
    }
    // The valid removal reaches everybody. Indices are not renumbered, so 1 and 3 remain, and 3
    // becomes shown.
    c.mod->sendFrame(157, removeBoards(2, 3));
    for (auto* x : c.all())
        expectFrame(*x, 157, c.mod->userId());
    EXPECT_EQ(indices(boardList(*c.ben)), (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(activeBoard(*c.ben), 3);

    // The relayed payload is the request byte for byte; afterwards only board 1 is left, and it is
    // shown.
    c.mod->sendFrame(157, removeBoards(-1, 1));
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, 157, c.mod->userId()).payload, removeBoards(-1, 1));
    EXPECT_EQ(indices(boardList(*c.ben)), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(activeBoard(*c.ben), 1);
    // Even a removal that would be valid gets 27 from a member without the board permission.
    c.ann->sendFrame(157, removeBoards(-1, 1));
    expectFrame(*c.ann, 157, c.ann->userId(), 27);
}

TEST(Boards, ObjectsAreRelayedKeptAndGivenToLateJoiners) {
    TClassroom c;
    // A 300-byte picture, so that a kept copy can be told apart from a move record that carries
    // none.
    const wire::Bytes picture(300, 0x5A);
    TTestObject photo{.objectId = 1, .userId = c.mod->userId(), .kind = 5, .picture = picture};
    // Both objects use id 1 but have different owners, and the board keeps both, so an object is
    // told apart by user id and object id together.
    TTestObject stroke{.objectId = 1, .userId = c.ann->userId(), .kind = 7, .points = {{1, 2}, {3, 4}, {5, 6}}};

    // The moderator's code 42 naming Ann reaches everybody and lets Ann's paint objects through
    // below, while Ben's are still refused.
    c.mod->sendFrame(42, i32Payload(c.ann->userId()));
    for (auto* x : c.all())
        expectFrame(*x, 42, c.mod->userId());
    draw(*c.mod, {c.ann.get(), c.ben.get()}, paintObject(wire::ObjectRecord::New, 1, photo));
    draw(*c.ann, {c.mod.get(), c.ben.get()}, paintObject(wire::ObjectRecord::New, 1, stroke));
    // The moderator already read Ann's stroke in draw; this shows he got no echo of his own photo.
    expectNothingPending(*c.mod);

    // Without the board permission, or creating an object in somebody else's name (new, or a change of an object
    // the board does not hold), nothing is drawn and the sender gets status 27.
    c.ben->sendFrame(158, paintObject(wire::ObjectRecord::New, 1, {.objectId = 9, .userId = c.ben->userId()}));
    expectFrame(*c.ben, 158, c.ben->userId(), 27);
    // Object 9 does not exist, so a Changed record for it counts as a creation, and Ann naming the
    // moderator as owner is refused just like New.
    for (const auto type : {wire::ObjectRecord::New, wire::ObjectRecord::Changed}) {
        c.ann->sendFrame(158, paintObject(type, 1, {.objectId = 9, .userId = c.mod->userId()}));
        expectFrame(*c.ann, 158, c.ann->userId(), 27);
    }
    // Code 151 from Ann reaches the other two. Reading it now also shows that no refused paint
    // object was relayed to them before it.
    c.ann->sendFrame(151, i32Payload(0));
    expectFrame(*c.mod, 151, c.ann->userId());
    expectFrame(*c.ben, 151, c.ann->userId());

    // A move of the picture object travels without its picture; what is kept still has it.
    TTestObject moved = photo;
    moved.left = 200;
    moved.picture.clear();
    // Only the position changes, and the Changed record goes out without picture bytes; the
    // receivers get exactly those bytes.
    draw(*c.mod, {c.ann.get(), c.ben.get()}, paintObject(wire::ObjectRecord::Changed, 1, moved));
    // The moderator moves Ann's stroke to position 0, and the record identifies the object by its
    // owner, Ann; it is relayed byte for byte.
    wire::ReorderObjectRecord toBack;
    toBack.setBoardIndex(1);
    toBack.setObjectId(1);
    toBack.setMoveTo(0);
    toBack.setUserId(c.ann->userId());
    c.mod->sendFrame(161, recordPayload(toBack));
    EXPECT_EQ(expectFrame(*c.ann, 161, c.mod->userId()).payload, recordPayload(toBack));
    EXPECT_EQ(expectFrame(*c.ben, 161, c.mod->userId()).payload, recordPayload(toBack));

    // What is kept is the photo at its moved position, still typed New and still holding its
    // picture; the stroke now comes first because of the reorder.
    moved.picture = picture;
    // The single-board query and the full list must agree on what the board keeps.
    for (const auto& board : {boardState(*c.ben, 1), boardList(*c.ben).at(0)}) {
        ASSERT_EQ(board.objects.size(), 2u);
        EXPECT_EQ(board.objects[0].record.userId(), c.ann->userId());
        EXPECT_EQ(board.objects[0].stream, objectStream(stroke));
        EXPECT_EQ(board.objects[1].record.userId(), c.mod->userId());
        EXPECT_EQ(board.objects[1].record.updateType(), wire::ObjectRecord::New);
        EXPECT_TRUE(board.objects[1].record.isPicture());
        EXPECT_EQ(board.objects[1].stream, objectStream(moved));
    }

    // A Deleted record matching Ann's stroke removes it even though the moderator sends it,
    // leaving only the photo.
    draw(*c.mod, {c.ann.get(), c.ben.get()}, paintObject(wire::ObjectRecord::Deleted, 1, stroke));
    EXPECT_EQ(boardState(*c.ben, 1).objects.size(), 1u);

    // Erasing the markup empties the board; hiding it is kept for late joiners.
    wire::BoardMarkupRecord markup;
    markup.setBoardIndex(1);
    // Erased clears the board's objects and Hidden clears markupVisible. Both are relayed: Ben's
    // copy is compared byte for byte, and for the moderator only the code and sender are checked.
    for (const auto state : {wire::BoardMarkupRecord::Erased, wire::BoardMarkupRecord::Hidden}) {
        markup.setState(state);
        c.ann->sendFrame(80, recordPayload(markup));
        EXPECT_EQ(expectFrame(*c.ben, 80, c.ann->userId()).payload, recordPayload(markup));
        expectFrame(*c.mod, 80, c.ann->userId());
    }
    const auto board = boardState(*c.ben, 1);
    EXPECT_TRUE(board.objects.empty());
    EXPECT_FALSE(board.head.markupVisible);
    // No board 42 exists, so the query is refused with 46.
    c.ben->sendFrame(159, i32Payload(42));
    expectFrame(*c.ben, 159, c.ben->userId(), 46);
}

TEST(Boards, TheShownBoardAndPointersGoToTheOthers) {
    TClassroom c;
    // A second board exists, so asking to show board 1 is a real change.
    c.mod->sendFrame(156, newBoardPayload("Second", 800, 600));
    for (auto* x : c.all())
        expectFrame(*x, 156, c.mod->userId());
    // Board 99 does not exist, so that request is dropped without any answer: the others' next
    // frame is the valid one, and Ben has nothing waiting.
    c.ben->sendFrame(82, i32Payload(99));
    c.ben->sendFrame(82, i32Payload(1));
    EXPECT_EQ(i32At(expectFrame(*c.mod, 82, c.ben->userId()).payload), 1);
    EXPECT_EQ(i32At(expectFrame(*c.ann, 82, c.ben->userId()).payload), 1);
    expectNothingPending(*c.ben);
    // Board 2 became shown when it was created; Ben's request moved it back to 1.
    EXPECT_EQ(activeBoard(*c.ann), 1);

    wire::BoardPointerRecord pointer;
    pointer.setBoardIndex(1);
    pointer.setX(100);
    pointer.setY(200);
    pointer.setShow(true);
    pointer.setPointerIndex(2);
    // The pointer record reaches the others unchanged, and the sender gets no echo.
    c.mod->sendFrame(56, recordPayload(pointer));
    EXPECT_EQ(expectFrame(*c.ann, 56, c.mod->userId()).payload, recordPayload(pointer));
    EXPECT_EQ(expectFrame(*c.ben, 56, c.mod->userId()).payload, recordPayload(pointer));
    expectNothingPending(*c.mod);
    // From a member without the board permission a pointer goes nowhere, and nothing is said about it.
    c.ann->sendFrame(56, recordPayload(pointer));
    expectNothingPending(*c.ann);
    expectNothingPending(*c.mod);
}

// A server of its own: two boards at most, and a queue bound that makes boards over 32 KiB refused and a board
// list over 16 KiB defer its other boards.
TEST(Boards, LimitsRefuseBoardsAndObjectsAndLargeListsDeferBoards) {
    // The settings are written before the process starts, so the limits hold from the first
    // request.
    TDemoFolder folder;
    folder.setConfig("max_boards", "2");
    folder.setConfig("max_queue_bytes", "65536");
    useFastPasswordHashes(folder);
    TRoomdProcess server(folder.dir());
    TRawClient mod(server.port());
    ASSERT_EQ(loginAs(mod, folder, kModerator), 0);
    ASSERT_EQ(mod.enterRoom(1001).header.status, 0);

    // A 20000-byte picture is under the 32 KiB bound. With board 1 and this one the room is at
    // max_boards, 2, so the next board is refused with 33.
    mod.sendFrame(156, newBoardPayload("Big", 800, 600, wire::Bytes(20000, 7)));
    expectFrame(mod, 156, mod.userId());
    mod.sendFrame(156, newBoardPayload("One too many", 800, 600));
    expectFrame(mod, 156, mod.userId(), 33);

    TTestObject large{.userId = mod.userId(), .text = std::string(12000, 'a')};
    // Each object carries 12000 bytes of text: two make 24000, which fits, while a third would
    // make 36000, over 32768. Accepted objects draw no echo, so the refusal with 33 is the
    // sender's only frame.
    for (std::int32_t id = 1; id <= 3; ++id) {
        large.objectId = id;
        mod.sendFrame(158, paintObject(wire::ObjectRecord::New, 1, large));
    }
    expectFrame(mod, 158, mod.userId(), 33);

    // The objects on board 1 and the picture on board 2 push the list past 16 KiB. Board 1 comes
    // deferred, with a head that counts its two objects but carries none, while board 2 comes
    // whole.
    const auto boards = boardList(mod);
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_TRUE(boards[0].head.deferred);
    EXPECT_EQ(boards[0].head.objectCount, 2);
    EXPECT_TRUE(boards[0].objects.empty());
    EXPECT_FALSE(boards[1].head.deferred);
    EXPECT_EQ(boards[1].head.picture.size(), 20000u);
    // A deferred board's objects can still be fetched by asking for that board alone.
    EXPECT_EQ(boardState(mod, 1).objects.size(), 2u);
}
