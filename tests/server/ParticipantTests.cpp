// Participants and moderation against the real server: joins and leaves, the lists late joiners get,
// microphones against the talker limit, requests and motions, and the moderator commands with their rights.

#include "Classroom.h"

#include "wire/SessionRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

// Asks for the room's status list with an empty code 115 frame and waits for the reply addressed
// to the asker. It reads fixed-size status records until the payload ends, and it keeps the order
// the server sends them in.
std::vector<wire::ParticipantStatusRecord> statusList(TRawClient& c) {
    c.sendFrame(115);
    const auto f = expectFrame(c, 115, c.userId());
    EXPECT_EQ(f.payload.size() % wire::ParticipantStatusRecord::kSize, 0u);
    std::vector<wire::ParticipantStatusRecord> out;
    wire::ByteReader r(f.payload);
    while (!r.atEnd())
        out.emplace_back().read(r);
    return out;
}

// On a miss it adds a non-fatal failure and returns a default-constructed record, so the caller's
// own expectations still run.
wire::ParticipantStatusRecord statusOf(TRawClient& asker, std::int32_t userId) {
    for (const auto& s : statusList(asker))
        if (s.userId() == userId)
            return s;
    ADD_FAILURE() << "no status for " << userId;
    return {};
}

// The reply's first record-sized slot holds only the member count. The records follow it, so three
// members give a payload of (3 + 1) * kSize bytes, with records at kSize, 2 * kSize and 3 * kSize.
std::vector<wire::ParticipantRecord> participantList(TRawClient& c) {
    c.sendFrame(2);
    const auto f = expectFrame(c, 2, c.userId());
    wire::ByteReader r(f.payload);
    const std::int32_t count = r.i32();
    // Skips the rest of the count's slot, so the first read starts at the first participant
    // record.
    r.seek(wire::ParticipantRecord::kSize);
    EXPECT_EQ(f.payload.size(), (count + 1) * wire::ParticipantRecord::kSize);
    std::vector<wire::ParticipantRecord> out(static_cast<std::size_t>(count));
    for (auto& p : out)
        p.read(r);
    return out;
}

// Builds a serialized request with request number 1 and the given sender and kind. Passing an id
// other than the sending client's lets a test check that requests in somebody else's name are
// dropped.
wire::Bytes requestRecord(std::int32_t senderId, std::uint8_t kind) {
    wire::RequestRecord rec;
    rec.setRequestNumber(1);
    rec.setSenderId(senderId);
    rec.setKind(kind);
    wire::ByteWriter w;
    rec.write(w);
    return w.take();
}

} // namespace

TEST(Participants, JoinsCarryTheRecordAndStatusAndLeavesAreAnnounced) {
    auto& demo = TDemoServer::shared();
    const std::int32_t room = TDemoServer::freshRoom();
    auto mod = demo.login(kModerator);
    auto ann = demo.login(kParticipant1);
    // Set before entering, so the join record the others receive already carries it (checked below
    // as a bias of -330).
    ann->sendFrame(114, i32Payload(-330));
    ASSERT_EQ(mod->enterRoom(room).header.status, 0);
    ASSERT_EQ(ann->enterRoom(room).header.status, 0);

    const auto joined = expectFrame(*mod, 153, ann->userId());
    // One participant record followed by one status record, read in that order below.
    ASSERT_EQ(joined.payload.size(), 761u + 15u);
    wire::ParticipantRecord rec;
    wire::ParticipantStatusRecord status;
    wire::ByteReader r(joined.payload);
    rec.read(r);
    status.read(r);
    EXPECT_EQ(joined.header.room, room);
    EXPECT_EQ(rec.userId(), ann->userId());
    EXPECT_EQ(rec.shortName(), "Ann");
    EXPECT_EQ(rec.displayName(), "Demo Participant One");
    EXPECT_EQ(rec.roleValue(), 0);
    EXPECT_EQ(rec.timeZoneBias(), -330);
    EXPECT_GT(rec.loginTime(), 40000.0);
    EXPECT_EQ(rec.awayState(), 0);
    EXPECT_EQ(status.userId(), ann->userId());
    EXPECT_EQ(status.microphoneState(), 3);
    EXPECT_FALSE(status.mayWriteOnBoards());

    // A late joiner's lists: everybody in arrival order, the moderator allowed to speak and draw.
    auto ben = demo.login(kParticipant2);
    ASSERT_EQ(ben->enterRoom(room).header.status, 0);
    expectFrame(*mod, 153, ben->userId());
    expectFrame(*ann, 153, ben->userId());
    // The late joiner's list holds the moderator, Ann and Ben, in the order they entered.
    const auto list = participantList(*ben);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].userId(), mod->userId());
    EXPECT_EQ(list[0].roleValue(), 1000);
    EXPECT_EQ(list[1].userId(), ann->userId());
    EXPECT_EQ(list[2].userId(), ben->userId());
    const auto modStatus = statusOf(*ben, mod->userId());
    EXPECT_EQ(modStatus.microphoneState(), 2);
    EXPECT_TRUE(modStatus.mayWriteOnBoards());

    // Entering another room leaves this one; so does closing the connection.
    ASSERT_EQ(ann->enterRoom(TDemoServer::freshRoom()).header.status, 0);
    for (auto* c : {mod.get(), ben.get()}) {
        const auto left = expectFrame(*c, 13, ann->userId());
        EXPECT_EQ(left.header.room, room);
        EXPECT_EQ(left.header.length, 0);
    }
    // The id is read before the reset, because resetting destroys the client and closes its
    // connection, which is the second way of leaving tested here.
    const std::int32_t benId = ben->userId();
    ben.reset();
    expectFrame(*mod, 13, benId);
    // Only the moderator is left in the list.
    EXPECT_EQ(participantList(*mod).size(), 1u);
}

TEST(Participants, MicrophonesAreGrantedUpToTheTalkerLimit) {
    TClassroom c;
    // A participant may not speak until a moderator allows it; the refusal goes to the requester only.
    c.ann->sendFrame(6);
    // Status 26 comes back on Ann's own connection; the others get nothing, which the later
    // expectations rely on.
    expectFrame(*c.ann, 6, c.ann->userId(), 26);

    c.mod->sendFrame(6);
    for (auto* x : c.all())
        expectFrame(*x, 6, c.mod->userId());
    // Code 41 allows each target in turn, and every member sees the target's id in the payload.
    for (auto* target : {c.ann.get(), c.ben.get()}) {
        c.mod->sendFrame(41, i32Payload(target->userId()));
        for (auto* x : c.all())
            EXPECT_EQ(i32At(expectFrame(*x, 41, c.mod->userId()).payload), target->userId());
    }
    c.ann->sendFrame(6);
    for (auto* x : c.all())
        expectFrame(*x, 6, c.ann->userId());
    // The demo room's limit is two talkers.
    c.ben->sendFrame(6);
    // With the moderator and Ann both talking, Ben's start is refused with 54, sent to Ben only.
    expectFrame(*c.ben, 6, c.ben->userId(), 54);
    expectNothingPending(*c.mod);

    // Ann stopping (code 7) frees a slot, so Ben's next start goes through.
    c.ann->sendFrame(7);
    for (auto* x : c.all())
        expectFrame(*x, 7, c.ann->userId());
    c.ben->sendFrame(6);
    for (auto* x : c.all())
        expectFrame(*x, 6, c.ben->userId());
    // In arrival order: the moderator and Ben, both talking, have state 4. Ann, allowed but
    // stopped, is back at 2, the state the moderator showed before speaking.
    const auto states = statusList(*c.mod);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].microphoneState(), 4);
    EXPECT_EQ(states[1].microphoneState(), 2);
    EXPECT_EQ(states[2].microphoneState(), 4);

    // A talker who leaves frees the microphone.
    const std::int32_t benId = c.ben->userId();
    // With Ben gone, Ann can start again next to the talking moderator, which makes two talkers.
    c.ben.reset();
    expectFrame(*c.mod, 13, benId);
    expectFrame(*c.ann, 13, benId);
    c.ann->sendFrame(6);
    expectFrame(*c.ann, 6, c.ann->userId());
}

TEST(Participants, TalkerLimitAndCodecAreSetByModeratorsForEverybody) {
    TClassroom c;
    // Asking for 9 talkers makes every member receive 5, not 9.
    c.mod->sendFrame(125, i32Payload(9));
    for (auto* x : c.all())
        EXPECT_EQ(i32At(expectFrame(*x, 125, c.mod->userId()).payload), 5);
    c.mod->sendFrame(124, i32Payload(7));
    for (auto* x : c.all())
        EXPECT_EQ(i32At(expectFrame(*x, 124, c.mod->userId()).payload), 7);
    // 256 + 7 has a valid 7 in its low byte, so it catches a check made on one byte only. Each bad
    // index is answered with status 46 to the moderator alone.
    for (const std::int32_t badIndex : {12, -1, 256 + 7}) {
        c.mod->sendFrame(124, i32Payload(badIndex));
        expectFrame(*c.mod, 124, c.mod->userId(), 46);
    }
    // Later room entries carry the new values.
    auto again = TDemoServer::shared().login(kParticipant1);
    const auto entry = again->enterRoom(c.room);
    wire::RoomRecord rec;
    // The room record starts after the entry reply's fixed prefix.
    wire::ByteReader r(entry.payload, wire::kRoomEntryPrefixSize);
    rec.read(r);
    EXPECT_EQ(rec.codecIndex(), 7);
    EXPECT_EQ(rec.talkerLimit(), 5);
}

TEST(Participants, ModeratorCommandsFromAParticipantAreRefusedWith31) {
    TClassroom c;
    const std::int32_t ben = c.ben->userId();
    // The kick payload is the target id plus 50 bytes, 54 in all, which is the size of the notice
    // checked in the kick test.
    wire::ByteWriter role, kick;
    role.i32(c.ann->userId());
    role.i32(1000);
    kick.i32(ben);
    kick.zeros(50);
    const struct {
        std::uint16_t code;
        wire::Bytes payload;
    } cases[] = {
        {41, i32Payload(ben)},
        {42, i32Payload(ben)},
        {43, i32Payload(ben)},
        {44, i32Payload(ben)},
        {36, {}},
        {99, role.buffer()},
        {60, kick.buffer()},
        {118, i32Payload(1)},
        {124, i32Payload(2)},
        {125, i32Payload(3)},
        {129, i32Payload(3)},
        {138, i32Payload(1)},
        {163, {}},
        {37, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        c.ann->sendFrame(k.code, k.payload);
        // Each refusal carries status 31, an empty payload, and goes to Ann only, as the two
        // checks after the loop confirm.
        const auto refused = expectFrame(*c.ann, k.code, c.ann->userId(), 31);
        EXPECT_EQ(refused.header.length, 0);
    }
    expectNothingPending(*c.mod);
    expectNothingPending(*c.ben);
    // Nothing changed for ben.
    EXPECT_EQ(statusOf(*c.mod, ben).microphoneState(), 3);
}

TEST(Participants, RoleChangesGiveAndTakeModeratorRights) {
    TClassroom c;
    wire::ByteWriter promote;
    promote.i32(c.ann->userId());
    promote.i32(1000);
    // The payload is the target id and then the role value 1000, the moderator's role in the
    // participant list.
    c.mod->sendFrame(99, promote.buffer());
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, 99, c.mod->userId()).payload, promote.buffer());
    // Promoted, Ann has the state 2 that the moderator had in the join test.
    EXPECT_EQ(statusOf(*c.ben, c.ann->userId()).microphoneState(), 2);

    // Now ann moderates: her view switch reaches the others, and a query answers it.
    c.ann->sendFrame(118, i32Payload(2));
    for (auto* x : c.all())
        EXPECT_EQ(i32At(expectFrame(*x, 118, c.ann->userId()).payload), 2);
    c.ben->sendFrame(119, i32Payload(0));
    // Ben's code 119 query is answered with the view Ann just set.
    EXPECT_EQ(i32At(expectFrame(*c.ben, 119, c.ben->userId()).payload), 2);

    wire::ByteWriter demote;
    demote.i32(c.ann->userId());
    demote.i32(0);
    c.mod->sendFrame(99, demote.buffer());
    for (auto* x : c.all())
        expectFrame(*x, 99, c.mod->userId());
    c.ann->sendFrame(36);
    // Demoted, Ann is refused again with status 31.
    expectFrame(*c.ann, 36, c.ann->userId(), 31);
    // A command naming somebody not in the room is refused.
    c.mod->sendFrame(41, i32Payload(987654));
    // Status 46 for a target that is not in the room.
    expectFrame(*c.mod, 41, c.mod->userId(), 46);
}

TEST(Participants, TakingTheMicrophoneRightEndsARunningMicrophone) {
    TClassroom c;
    c.mod->sendFrame(41, i32Payload(c.ann->userId()));
    for (auto* x : c.all())
        expectFrame(*x, 41, c.mod->userId());
    c.ann->sendFrame(6);
    for (auto* x : c.all())
        expectFrame(*x, 6, c.ann->userId());
    c.mod->sendFrame(43, i32Payload(c.ann->userId()));
    // Every member gets the code 43 frame and then Ann's stop (code 7), in that order.
    for (auto* x : c.all()) {
        expectFrame(*x, 43, c.mod->userId());
        expectFrame(*x, 7, c.ann->userId());
    }
    EXPECT_EQ(statusOf(*c.ben, c.ann->userId()).microphoneState(), 3);
    c.ann->sendFrame(6);
    // Without the right, Ann's start is refused with 26 again.
    expectFrame(*c.ann, 6, c.ann->userId(), 26);
}

TEST(Participants, KickReachesOnlyItsTargetAndClosesIt) {
    TClassroom c;
    wire::ByteWriter kick;
    kick.i32(c.ben->userId());
    // The text goes in a 49-byte fixed field after the target id.
    wire::FixedText::write(kick, "Please behave", 49);
    c.mod->sendFrame(60, kick.buffer());

    const auto notice = expectFrame(*c.ben, 60, c.mod->userId());
    ASSERT_EQ(notice.payload.size(), 54u);
    // The text starts after the 4-byte id.
    wire::ByteReader r(notice.payload, 4);
    EXPECT_EQ(wire::FixedText::read(r, 49), "Please behave");
    // Only Ben gets the notice, and then his connection is closed; the others see only the leave.
    EXPECT_TRUE(c.ben->waitClosed());
    expectFrame(*c.ann, 13, c.ben->userId());
    expectFrame(*c.mod, 13, c.ben->userId());
    EXPECT_EQ(participantList(*c.ann).size(), 2u);
}

TEST(Participants, RequestsMotionsAndAwayReachEverybodyAndLateJoinersSeeThem) {
    TClassroom c;
    const std::int32_t ann = c.ann->userId();
    const auto request = requestRecord(ann, wire::RequestRecord::MicrophoneRequest);
    c.ann->sendFrame(15, request);
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, 15, ann).payload, request);
    c.ann->sendFrame(117, i32Payload(1));
    for (auto* x : c.all())
        EXPECT_EQ(i32At(expectFrame(*x, 117, ann).payload), 1);
    const wire::Bytes away{1};
    c.ann->sendFrame(64, away);
    for (auto* x : c.all())
        EXPECT_EQ(expectFrame(*x, 64, ann).payload, away);
    // A request in somebody else's name goes nowhere.
    c.ann->sendFrame(15, requestRecord(c.ben->userId(), wire::RequestRecord::MicrophoneRequest));
    // Only the sender's own connection is checked here.
    expectNothingPending(*c.ann);

    auto s = statusOf(*c.ben, ann);
    // The request set Ann's microphone state to 1, and code 117 set her motion to 1.
    EXPECT_EQ(s.microphoneState(), 1);
    EXPECT_EQ(s.motion(), 1);
    // Index 1 is Ann, because the list keeps arrival order (moderator, Ann, Ben).
    EXPECT_EQ(participantList(*c.ben)[1].awayState(), 1);

    // The moderator's code 36 clears both the request and the motion.
    c.mod->sendFrame(36);
    for (auto* x : c.all())
        expectFrame(*x, 36, c.mod->userId());
    s = statusOf(*c.ben, ann);
    EXPECT_EQ(s.microphoneState(), 0);
    EXPECT_EQ(s.motion(), 0);
}

TEST(Participants, BoardRightsGoToEverybody) {
    TClassroom c;
    for (const std::uint16_t code : {42, 44}) {
        c.mod->sendFrame(code, i32Payload(c.ben->userId()));
        for (auto* x : c.all())
            EXPECT_EQ(i32At(expectFrame(*x, code, c.mod->userId()).payload), c.ben->userId());
        // Code 42 gives board rights and 44 takes them back, so the flag is true only after 42.
        EXPECT_EQ(statusOf(*c.ann, c.ben->userId()).mayWriteOnBoards(), code == 42);
    }
}
