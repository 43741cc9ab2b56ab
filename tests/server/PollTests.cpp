// Polls, answers and acknowledgements through the real server: who gets them, and what is dropped.

#include "Classroom.h"

#include "wire/PollRecords.h"

#include <gtest/gtest.h>

using namespace roomdtest;

namespace {

// The poll has id 12345. A toId of 0 reaches the whole room except the sender, while a member's id
// limits it to that member (see the tests below).
wire::Bytes pollPayload(std::int32_t fromId, std::int32_t toId = 0) {
    wire::PollRecord poll;
    poll.setId(12345);
    poll.setFromId(fromId);
    poll.setToId(toId);
    poll.setPingType(wire::PollRecord::Poll);
    poll.setAnswerMask(0x3000000);
    poll.setQuestion("Ready?");
    return wire::Bytes(poll.raw().begin(), poll.raw().end());
}

// Builds an answer payload: the poller's id, then the chosen answer.
wire::Bytes pair(std::int32_t a, std::int32_t b) {
    wire::ByteWriter w;
    w.i32(a);
    w.i32(b);
    return w.take();
}

} // namespace

TEST(Polls, AModeratorsPollReachesEverybodyElse) {
    TClassroom c;
    const auto payload = pollPayload(c.mod->userId());
    c.mod->sendFrame(63, payload);
    for (auto* x : {c.ann.get(), c.ben.get()})
        EXPECT_EQ(expectFrame(*x, 63, c.mod->userId()).payload, payload);
    // The poller gets no copy of its own poll.
    expectNothingPending(*c.mod);
}

TEST(Polls, PollsFromParticipantsOrInAnotherNameAreDropped) {
    TClassroom c;
    c.ann->sendFrame(63, pollPayload(c.ann->userId()));
    // Both sends come from the moderator, so the participant and wrong-name cases are not mixed up
    // with rights.
    c.mod->sendFrame(63, pollPayload(c.ben->userId())); // answers would go to Ben
    c.mod->sendFrame(63, wire::Bytes(100, 0));          // too short
    for (auto* x : c.all())
        expectNothingPending(*x);
}

TEST(Polls, APollToOneMemberReachesOnlyThatMember) {
    TClassroom c;
    c.mod->sendFrame(63, pollPayload(c.mod->userId(), c.ben->userId()));
    expectFrame(*c.ben, 63, c.mod->userId());
    expectNothingPending(*c.ann);
}

TEST(Polls, AnAnswerGoesToThePollerOnlyAndOnlyToAModerator) {
    TClassroom c;
    // The answer reaches the moderator whose id it names, unchanged.
    c.ann->sendFrame(66, pair(c.mod->userId(), 2));
    const auto answer = expectFrame(*c.mod, 66, c.ann->userId());
    EXPECT_EQ(answer.payload, pair(c.mod->userId(), 2));
    // Ben is not a moderator, so an answer naming him reaches nobody, not even as an error to Ann.
    c.ann->sendFrame(66, pair(c.ben->userId(), 1)); // Ben polled nobody: no moderator rights
    expectNothingPending(*c.ben);
    expectNothingPending(*c.ann);
}

TEST(Polls, AnAcknowledgementGoesToTheMemberItNames) {
    TClassroom c;
    // Only the member named in the payload receives it; Ann sees nothing.
    c.ben->sendFrame(55, i32Payload(c.mod->userId()));
    EXPECT_EQ(i32At(expectFrame(*c.mod, 55, c.ben->userId()).payload), c.mod->userId());
    expectNothingPending(*c.ann);
}
