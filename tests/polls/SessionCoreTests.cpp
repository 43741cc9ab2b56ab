// The poll session and the breakout-room core fed the server's frames: what they keep, post and do.

#include "PollTestKit.h"

#include "polls/AnswerTable.h"

#include <gtest/gtest.h>

using namespace pollstest;
using protocol::WM;

namespace {

wire::Bytes request(std::uint16_t type, std::int32_t fromId, const QString& question = {}) {
    const auto r = polls::makePollRecord(type, {question, polls::answerMask({1, 2})}, 77, fromId);
    return wire::Bytes(r.raw().begin(), r.raw().end());
}

} // namespace

TEST(PollSession, PingsAndBeepsAreAnsweredAndPollsOpenOneReplyEach) {
    PollClient c;
    int beeps = 0;
    c.tdm().hooks().beep = [&](int hz, int ms) {
        EXPECT_EQ(hz, 1000);
        EXPECT_EQ(ms, 500);
        ++beeps;
    };
    std::vector<QString> polled;
    QObject::connect(&c.polls(), &polls::TPollSession::pollReceived,
                     [&](const wire::PollRecord& p) { polled.push_back(polls::questionOf(p)); });
    // Two polls handled before the queue runs both reach the windows, each with its own question.
    testing_support::deliverFrame(c.tdm(), 63, 1, request(2, 1, QStringLiteral("First?")));
    testing_support::deliverFrame(c.tdm(), 63, 1, request(2, 1, QStringLiteral("Second?")));
    c.deliver(63, 1, request(0, 1));
    EXPECT_EQ(beeps, 0);
    c.deliver(63, 1, request(1, 1));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(polled, (std::vector<QString>{QStringLiteral("First?"), QStringLiteral("Second?")}));
    EXPECT_EQ(c.count(WM::Poll), 4);
    // A record cut short is dropped and posts nothing.
    c.deliver(63, 1, wire::Bytes(50, 0));
    EXPECT_EQ(c.count(WM::Poll), 4);
}

TEST(PollSession, AnswersFillTheResultsWithTheRepliersRow) {
    PollClient c;
    c.polls().results().reset(QStringLiteral("Ready?"));
    std::vector<std::int32_t> repliers;
    QObject::connect(&c.polls(), &polls::TPollSession::answerReceived,
                     [&](std::int32_t id) { repliers.push_back(id); });
    c.deliver(66, 8, pair(kOwnId, 2));
    ASSERT_EQ(repliers, std::vector<std::int32_t>{8});
    ASSERT_EQ(c.polls().results().rows().size(), 1u);
    EXPECT_EQ(c.polls().results().rows()[0].answer, "No");
}

TEST(BreakoutCore, AListAsksForEveryRoomsMembersAndMembersFillTheirRoom) {
    PollClient c;
    c.enter(kMainRoom, true);
    int changes = 0;
    QObject::connect(&c.breakout(), &polls::TBreakoutRooms::roomsChanged, [&] { ++changes; });
    c.deliver(134, kOwnId, roomList({roomRecord(4, "A"), roomRecord(5, "B"), roomRecord(6, "C")}));
    EXPECT_EQ(c.count(WM::BreakoutRoomAdded), 3);
    ASSERT_EQ(c.breakout().rooms().size(), 3u);
    EXPECT_EQ(c.breakout().rooms()[0].caption(), "#4: A");
    for (std::int32_t room : {4, 5, 6})
        c.deliver(135, kOwnId, roomMembers(room, {userRecord(room * 10, "x"), userRecord(room * 10 + 1, "y")}));
    // A participant whose id is a room number is never taken for that room; lists of unknown rooms are dropped.
    c.deliver(135, kOwnId, roomMembers(40, {userRecord(1, "z")}));
    c.deliver(135, kOwnId, roomMembers(0, {userRecord(1, "z")}));
    EXPECT_EQ(c.breakout().findRoom(4)->members.size(), 2u);
    EXPECT_EQ(c.breakout().findRoom(6)->members[1].userId(), 61);
    EXPECT_EQ(changes, 4);
    // Three rooms of two: one move per participant node.
    EXPECT_EQ(c.breakout().returnAllUsers(), 6);

    // A move notice takes the participant out of the room it left.
    c.deliver(136, 50, pair(5, kMainRoom));
    EXPECT_EQ(c.count(WM::BreakoutUserLeft), 1);
    EXPECT_EQ(c.breakout().findRoom(5)->members.size(), 1u);
    // A fresh list replaces the tree.
    c.deliver(134, kOwnId, roomList({roomRecord(7, "D")}));
    ASSERT_EQ(c.breakout().rooms().size(), 1u);
    EXPECT_EQ(c.breakout().returnAllUsers(), 0);
}

TEST(BreakoutCore, MoveNoticesAreForModeratorsOnly) {
    PollClient c;
    c.enter(kMainRoom, false);
    c.deliver(134, kOwnId, roomList({roomRecord(4, "A")}));
    c.deliver(135, kOwnId, roomMembers(4, {userRecord(40, "x")}));
    c.deliver(136, 40, pair(4, kMainRoom));
    EXPECT_EQ(c.count(WM::BreakoutUserLeft), 0);
    EXPECT_EQ(c.breakout().findRoom(4)->members.size(), 1u);
}

TEST(BreakoutCore, OnlyAnInstructionForTheOwnUserToAnotherRoomMovesIt) {
    PollClient c;
    c.enter(kMainRoom, false);
    int released = 0;
    c.tdm().hooks().releaseMicrophone = [&] { ++released; };
    const auto validating = [&] { return c.client().prompt().progress.count(QStringLiteral("Validating")); };
    const qsizetype before = validating();
    c.deliver(137, 1, pair(kOwnId + 1, 5));     // somebody else
    c.deliver(137, 1, pair(kOwnId, kMainRoom)); // the room it is in
    EXPECT_EQ(validating(), before);
    EXPECT_EQ(released, 0);
    c.deliver(137, 1, pair(kOwnId, 5));
    EXPECT_EQ(validating(), before + 1); // the normal room entry
    EXPECT_EQ(released, 1);
    EXPECT_EQ(c.breakout().mainRoom(), kMainRoom);
}

TEST(BreakoutCore, AvailabilityIsTheLastAnswer) {
    PollClient c;
    std::vector<bool> seen;
    QObject::connect(&c.breakout(), &polls::TBreakoutRooms::availabilityChanged, [&](bool on) { seen.push_back(on); });
    c.deliver(140, kOwnId, {1});
    EXPECT_TRUE(c.breakout().available());
    c.deliver(140, kOwnId, {0});
    EXPECT_FALSE(c.breakout().available());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}
