// Chat history, chat permission, session notes, the notes switch and typing marks against the real server.

#include "Classroom.h"

#include "server/store/Store.h"
#include "wire/Text.h"
#include "wire/TextRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace roomdtest;

namespace {

// The payload takes the sender's user id and current room from the client; toId 0 is used below
// for lines to the whole room.
wire::Bytes line(const TRawClient& from, std::int32_t toId, const std::u16string& text, std::uint16_t kind = 0) {
    return chatPayload(from.userId(), toId, from.room(), text, kind);
}

// One history entry as the answer lays it out: the sender's name, a message header, and a record
// whose length the header gives.
struct THistoryEntry {
    std::string name;
    wire::MessageHeader header;
    wire::Bytes record;
};

// maxBytes caps the answer. The reply is read as back-to-back entries, each a counted name, a
// header and header.length record bytes, until the payload ends.
std::vector<THistoryEntry> history(TRawClient& c, std::int32_t maxBytes) {
    c.sendFrame(162, i32Payload(maxBytes));
    const auto f = expectFrame(c, 162, c.userId());
    std::vector<THistoryEntry> out;
    wire::ByteReader r(f.payload);
    while (!r.atEnd()) {
        THistoryEntry e;
        e.name = wire::CountedText::read(r);
        e.header = wire::MessageHeader::read(r);
        const auto record = r.bytes(static_cast<std::size_t>(e.header.length));
        e.record.assign(record.begin(), record.end());
        out.push_back(std::move(e));
    }
    return out;
}

// Sends a public line and waits until it is back at everybody, so the server has handled it.
void say(const std::vector<TRawClient*>& room, TRawClient& from, const wire::Bytes& payload) {
    from.sendFrame(130, payload);
    // The sender is normally in the list as well, so its own echo is consumed here too.
    for (auto* x : room)
        expectFrame(*x, 130, from.userId());
}

// A client of a server of its own in the demo room, as a demo account.
std::unique_ptr<TRawClient> inDemoRoom(const TRoomdProcess& server, const TDemoFolder& folder, std::size_t account) {
    // Failures are EXPECTs, not ASSERTs, so a failed login or entry still returns the client and
    // the test goes on.
    auto c = std::make_unique<TRawClient>(server.port());
    EXPECT_EQ(loginAs(*c, folder, account), 0);
    EXPECT_EQ(c->enterRoom(1001).header.status, 0);
    return c;
}

} // namespace

TEST(Chat, ALateJoinerGetsThePublicLinesInOrder) {
    auto& demo = TDemoServer::shared();
    const std::int32_t room = TDemoServer::freshRoom();
    auto mod = demo.login(kModerator);
    auto ann = demo.login(kParticipant1);
    ASSERT_EQ(mod->enterRoom(room).header.status, 0);
    ASSERT_EQ(ann->enterRoom(room).header.status, 0);
    // The moderator entered first and so hears Ann's join; reading that notice leaves his next
    // frame to the lines below.
    expectFrame(*mod, 153, ann->userId());
    const std::vector<TRawClient*> early{mod.get(), ann.get()};
    const auto first = line(*mod, 0, u"Welcome");
    const auto second = line(*ann, 0, u"Hello \u00e9");
    const auto third = line(*mod, 0, u"Let us start");
    say(early, *mod, first);
    say(early, *ann, second);
    // Code 131 goes to the addressee and back to Ann, and the history below shows it is not kept.
    ann->sendFrame(131, line(*ann, mod->userId(), u"private", 1));
    expectFrame(*mod, 131, ann->userId());
    expectFrame(*ann, 131, ann->userId());
    say(early, *mod, third);

    auto late = demo.login(kParticipant2);
    ASSERT_EQ(late->enterRoom(room).header.status, 0);
    expectFrame(*mod, 153, late->userId());
    expectFrame(*ann, 153, late->userId());
    // 20480 bytes is enough for all three public lines. They come in sending order with each
    // sender's display name, and the private line is absent.
    const auto all = history(*late, 20480);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Demo Moderator (Moderator)");
    EXPECT_EQ(all[1].name, "Demo Participant One");
    EXPECT_EQ(all[0].record, first);
    EXPECT_EQ(all[1].record, second);
    EXPECT_EQ(all[2].record, third);
    EXPECT_EQ(all[1].header.command, 130);
    EXPECT_EQ(all[1].header.userId, ann->userId());
    EXPECT_EQ(all[1].header.room, room);

    // A smaller amount gets the newest lines that fit; nothing for 0.
    const std::size_t lastEntry = 4 + all[2].name.size() + 22 + third.size();
    const auto newest = history(*late, static_cast<std::int32_t>(lastEntry + 10));
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0].record, third);
    EXPECT_TRUE(history(*late, 0).empty());

    // Clearing empties it for everybody.
    mod->sendFrame(163);
    for (auto* x : {mod.get(), ann.get(), late.get()})
        expectFrame(*x, 163, mod->userId());
    EXPECT_TRUE(history(*late, 20480).empty());
}

// The history outlives the server: a line the room saw before a kill -9 reaches a member who joins after the
// restart, and a clear before the kill stays cleared.
TEST(Chat, TheHistoryOutlivesAKilledServer) {
    TDemoFolder folder;
    useFastPasswordHashes(folder);
    // Reads room 1001's stored lines straight from the SQLite file up to 500 times at 20 ms
    // intervals, about ten seconds, until there are n of them; the echo coming back does not by
    // itself show the store has been written.
    const auto linesStored = [&](std::size_t n) {
        for (int i = 0; i < 500; ++i) {
            if (roomd::TStore(folder.dir() / "rooms.sqlite").chatLines(1001).size() == n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    std::vector<wire::Bytes> said;
    {
        TRoomdProcess server(folder.dir());
        auto mod = inDemoRoom(server, folder, kModerator);
        for (const auto* text : {u"before the crash", u"and a second line"}) {
            said.push_back(line(*mod, 0, text));
            say({mod.get()}, *mod, said.back());
        }
        ASSERT_TRUE(linesStored(2));
        // stop reports a death by signal as 128 plus the signal number, so this shows the server
        // died of SIGKILL rather than exiting on its own.
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    }
    {
        TRoomdProcess server(folder.dir());
        // This participant was never in the room before the restart, so both lines can only come
        // from the stored history.
        auto late = inDemoRoom(server, folder, kParticipant2);
        const auto kept = history(*late, 20480);
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].name, "Demo Moderator (Moderator)");
        EXPECT_EQ(kept[0].record, said[0]);
        EXPECT_EQ(kept[1].record, said[1]);

        auto mod = inDemoRoom(server, folder, kModerator);
        // The moderator's join notice to the late member has to be read first, so it does not
        // block later reads.
        expectFrame(*late, 153, mod->userId());
        mod->sendFrame(163);
        expectFrame(*mod, 163, mod->userId());
        // Waiting for zero stored lines makes sure the clear has reached the file before the next
        // kill.
        ASSERT_TRUE(linesStored(0));
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    }
    TRoomdProcess server(folder.dir());
    EXPECT_TRUE(history(*inDemoRoom(server, folder, kParticipant2), 20480).empty());
}

// The stored history keeps the newest lines within the bound, per room, and a clear empties only its room.
TEST(Chat, TheStoredHistoryKeepsItsBound) {
    TDemoFolder folder;
    roomd::TStore store(folder.dir() / "rooms.sqlite");
    using Lines = std::vector<std::vector<std::uint8_t>>;
    const auto entry = [](std::uint8_t tag) { return std::vector<std::uint8_t>(100, tag); };
    // The bound is 250 bytes per room: two 100-byte entries, 200 bytes, fit.
    store.appendChatLines(1001, false, {entry(1), entry(2)}, 250);
    store.appendChatLines(1002, false, {entry(9)}, 250);
    // A third entry would make 300 bytes, over 250, so the oldest, entry 1, is dropped; room 1002
    // is counted apart and still holds entry 9.
    store.appendChatLines(1001, false, {entry(3)}, 250);
    EXPECT_EQ(store.chatLines(1001), (Lines{entry(2), entry(3)}));
    // With true, the earlier lines are dropped before appending. Eviction alone would have kept
    // entries 3 and 4, but only entry 4 is left.
    store.appendChatLines(1001, true, {entry(4)}, 250);
    EXPECT_EQ(store.chatLines(1001), (Lines{entry(4)}));
    EXPECT_EQ(store.chatLines(1002), (Lines{entry(9)}));
    // The newest line, 300 bytes, does not fit on its own, so nothing older is kept either and
    // entry 4 goes too.
    store.appendChatLines(1001, false, {std::vector<std::uint8_t>(300, 5)}, 250);
    EXPECT_TRUE(store.chatLines(1001).empty()) << "a line beyond the bound is not kept, as in memory";
}

TEST(Chat, PermissionModesAreEnforced) {
    TClassroom c;
    // Code 128 reads back the chat mode, which is 0 in a fresh room.
    c.ann->sendFrame(128);
    EXPECT_EQ(i32At(expectFrame(*c.ann, 128, c.ann->userId()).payload), 0);

    // Mode 1: public lines only.
    c.mod->sendFrame(129, i32Payload(1));
    for (auto* x : c.all())
        EXPECT_EQ(i32At(expectFrame(*x, 129, c.mod->userId()).payload), 1);
    // In mode 1 a private line is dropped without answer: Ann gets no refusal, and the check on
    // Ben after the public line shows he got nothing else.
    c.ann->sendFrame(131, line(*c.ann, c.ben->userId(), u"blocked", 1));
    expectNothingPending(*c.ann);
    say(c.all(), *c.ann, line(*c.ann, 0, u"public is fine"));
    expectNothingPending(*c.ben);

    // Mode 3: only moderators chat.
    c.mod->sendFrame(129, i32Payload(3));
    for (auto* x : c.all())
        expectFrame(*x, 129, c.mod->userId());
    // In mode 3 a participant's public line is dropped without answer as well.
    c.ann->sendFrame(130, line(*c.ann, 0, u"silenced"));
    expectNothingPending(*c.ann);
    say(c.all(), *c.mod, line(*c.mod, 0, u"moderators still talk"));
    c.ben->sendFrame(128);
    EXPECT_EQ(i32At(expectFrame(*c.ben, 128, c.ben->userId()).payload), 3);

    c.mod->sendFrame(129, i32Payload(4));
    // Mode 4 is refused with 46, to the moderator only.
    expectFrame(*c.mod, 129, c.mod->userId(), 46);
}

TEST(Chat, NotesGoToTheAddresseeAndTheSender) {
    TClassroom c;
    // With a named addressee, a note goes to that member and back to the sender, and the moderator
    // gets nothing.
    const auto toBen = line(*c.ann, c.ben->userId(), u"a question", 5);
    c.ann->sendFrame(130, toBen);
    EXPECT_EQ(expectFrame(*c.ben, 130, c.ann->userId()).payload, toBen);
    EXPECT_EQ(expectFrame(*c.ann, 130, c.ann->userId()).payload, toBen);
    expectNothingPending(*c.mod);

    const auto toAll = line(*c.ann, 0, u"for everybody", 5);
    c.ann->sendFrame(130, toAll);
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, 130, c.ann->userId()).payload, toAll);
    // Notes are not chat: the history keeps none.
    EXPECT_TRUE(history(*c.ben, 20480).empty());
}

TEST(Chat, NotesSwitchClearingAndTypingMarks) {
    TClassroom c;
    // Code 138 with 1 reaches everybody, and a participant's code 139 then reads back 1.
    c.mod->sendFrame(138, i32Payload(1));
    for (auto* x : c.all())
        EXPECT_EQ(i32At(expectFrame(*x, 138, c.mod->userId()).payload), 1);
    c.ben->sendFrame(139);
    EXPECT_EQ(i32At(expectFrame(*c.ben, 139, c.ben->userId()).payload), 1);
    // While notes are disabled a participant's notes go nowhere, whatever its client does; a moderator's still
    // reach everybody, and chat mode 3, which governs chat lines, does not stop them.
    c.ann->sendFrame(130, line(*c.ann, 0, u"note while disabled", 5));
    expectNothingPending(*c.ann);
    expectNothingPending(*c.ben);
    // Chat mode 3 is set while notes are off, so the moderator's note below gets through both.
    c.mod->sendFrame(129, i32Payload(3));
    for (auto* x : c.all())
        expectFrame(*x, 129, c.mod->userId());
    const auto fromModerator = line(*c.mod, 0, u"moderator note", 5);
    c.mod->sendFrame(130, fromModerator);
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, 130, c.mod->userId()).payload, fromModerator);
    // With notes back on and chat still in mode 3, Ann's note reaches everybody.
    c.mod->sendFrame(138, i32Payload(0));
    for (auto* x : c.all())
        expectFrame(*x, 138, c.mod->userId());
    const auto fromAnn = line(*c.ann, 0, u"note in mode 3", 5);
    c.ann->sendFrame(130, fromAnn);
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, 130, c.ann->userId()).payload, fromAnn);
    c.mod->sendFrame(129, i32Payload(0));
    for (auto* x : c.all())
        expectFrame(*x, 129, c.mod->userId());

    // Code 37 from the moderator has no payload and reaches all three, sender included.
    c.mod->sendFrame(37);
    for (auto* x : c.all())
        expectFrame(*x, 37, c.mod->userId());

    // Code 151 with 1 reaches the other two, and Ann herself gets nothing back.
    c.ann->sendFrame(151, i32Payload(1));
    EXPECT_EQ(i32At(expectFrame(*c.mod, 151, c.ann->userId()).payload), 1);
    EXPECT_EQ(i32At(expectFrame(*c.ben, 151, c.ann->userId()).payload), 1);
    expectNothingPending(*c.ann);
}
