// One member must never be able to take a room down. Each test runs one attack from 127.0.0.2 against a
// server of its own while two honest members in the demo room say a line every 50 ms: they must lose nothing,
// stay connected and hear each other quickly, and the server's memory must come back after the attackers
// leave. The bounds are generous so a loaded machine stays green; bench_server_attacks measures the figures.

#include "kit/Attacks.h"
#include "kit/BoardObjects.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <thread>

using namespace roomdtest;

namespace {

// The honest members' 99th percentile must stay under 100 ms; four times that leaves room for a busy machine.
constexpr double kLatencyBoundMs = 400;
constexpr std::size_t kMemorySlack = 20u << 20;
// AddressSanitizer keeps freed memory in quarantine, so a server built with it never gives memory back.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryComesBack = false;
#else
constexpr bool kMemoryComesBack = true;
#endif

void expectHonestUnharmed(const TAttackResult& r) {
    SCOPED_TRACE(r.honest.summary());
    EXPECT_FALSE(r.honest.disconnected);
    EXPECT_GT(r.honest.sent, 20);
    EXPECT_EQ(r.honest.lost(), 0);
    EXPECT_LT(r.honest.p99Ms, kLatencyBoundMs);
    if (kMemoryComesBack) {
        EXPECT_LE(r.residentAfter, r.residentBefore + kMemorySlack)
            << "before " << (r.residentBefore >> 20) << " MiB, peak " << (r.residentPeak >> 20) << " MiB";
    }
}

TAttackResult attack(const THostileServer& server, const std::function<void()>& run) {
    const auto honest = server.honestPair();
    auto r = runUnderAttack(server, *honest, run);
    if (getenv("AULORA_HOSTILE_LOG"))
        std::fprintf(stderr, "%s\n%s\n", r.honest.summary().c_str(), server.process().log().c_str());
    return r;
}

} // namespace

TEST(Hostile, APaddedChatFrameEndsOnlyItsSender) {
    THostileServer server;
    int closed = 0;
    const auto r = attack(server, [&] { closed = padChatFrames(server); });
    expectHonestUnharmed(r);
    EXPECT_EQ(closed, 2);
    EXPECT_LT(r.residentPeak, r.residentBefore + (9u << 20)) << "the padding must never be buffered";
}

TEST(Hostile, TypingAndPointerFloodsAreCoalesced) {
    THostileServer server;
    int sent = 0;
    const auto r = attack(server, [&] { sent = floodStates(server); });
    expectHonestUnharmed(r);
    EXPECT_GE(sent, 100000);
    // The newest typing state still reaches the others; the pointers of a member without the board right, never.
    EXPECT_GT(r.honest.otherFrames.count(151), 0u);
    EXPECT_EQ(r.honest.otherFrames.count(56), 0u);
}

TEST(Hostile, ASlowMemberInABusyRoomStaysAndGetsEveryLine) {
    THostileServer server;
    TSlowReaderResult slow;
    const auto r = attack(server, [&] { slow = slowReaderInBusyRoom(server); });
    expectHonestUnharmed(r);
    EXPECT_FALSE(slow.disconnected);
    EXPECT_GT(slow.linesRelayed, 3);
    EXPECT_EQ(slow.linesReceived, slow.linesRelayed);
}

TEST(Hostile, APasswordFloodFromOneAddressLeavesOthersSigningIn) {
    THostileServer server({}, false);
    TSignInResult flood;
    const auto r = attack(server, [&] { flood = floodPasswords(server); });
    expectHonestUnharmed(r);
    EXPECT_GE(flood.attempts, 500);
    EXPECT_GE(flood.honestSignIns, 3);
    // Within 10 s as the bound, 2 s as the goal.
    EXPECT_LT(flood.longestHonestMs, 5000);
}

TEST(Hostile, IdleConnectionsBeyondTheCapsAreRefused) {
    THostileServer server;
    TConnectionsResult idle;
    const auto r = attack(server, [&] { idle = openIdleConnections(server); });
    expectHonestUnharmed(r);
    EXPECT_EQ(idle.opened, 3000);
    // At most the cap of connections not signed in from one address is held.
    EXPECT_LE(idle.heldOpen, 64);
    EXPECT_LT(idle.honestSignInMs, 2000);
    EXPECT_LT(r.residentPeak, r.residentBefore + kMemorySlack);
}

TEST(Hostile, HalfSentFramesAndSilentMembersAreClosed) {
    THostileServer server({{"frame_timeout_seconds", "2"}, {"ping_interval_seconds", "1"}});
    int closed = 0;
    bool silentClosed = false;
    const auto r = attack(server, [&] {
        auto silent = server.attacker(5);
        closed = sendHalfFrames(server, std::chrono::seconds(6));
        silent->setTimeoutMs(6000);
        silentClosed = silent->waitClosed();
    });
    expectHonestUnharmed(r);
    EXPECT_EQ(closed, 4);
    EXPECT_TRUE(silentClosed);
}

TEST(Hostile, ReordersOnALargeBoardDoNotStallTheServer) {
    THostileServer server({{"max_queue_bytes", "33554432"}, {"limit_board", "1000000 1000000 1000000000 1000000000"}});
    TReorderStorm storm(server);
    std::chrono::milliseconds took{};
    const auto r = attack(server, [&] { took = storm.reorder(); });
    expectHonestUnharmed(r);
    EXPECT_LT(took.count(), 2000);
}

TEST(Hostile, BoardStateRequestsFromAMemberThatNeverReads) {
    THostileServer server;
    bool closed = false;
    const auto r = attack(server, [&] { closed = requestBoardStates(server); });
    expectHonestUnharmed(r);
    EXPECT_TRUE(closed);
}

// With the moderator's rate raised, every change is handled, and the writes batched off the io thread.
TEST(Hostile, TalkerLimitChangesAreWrittenOffTheIoThread) {
    THostileServer server(TConfigLines{{"limit_control", "100000 100000 1000000000 1000000000"}});
    const auto r = attack(server, [&] { changeTalkerLimit(server); });
    expectHonestUnharmed(r);
    EXPECT_GE(r.honest.otherFrames.at(125), 2 * 2000);
}

TEST(Hostile, ForgedChangesAreRefusedAndReachNobody) {
    THostileServer server;
    const std::int32_t honestId = server.userId(server.folder().account(1).userName);
    const auto r = attack(server, [&] {
        auto boss = server.boss(0);
        wire::Bytes all;
        for (int id = 1; id <= 1000; ++id) {
            const auto one = paintObject(wire::ObjectRecord::Changed, 1, {.objectId = id, .userId = honestId});
            const auto frames = repeatedFrame(*boss, 158, one, 1);
            all.insert(all.end(), frames.begin(), frames.end());
        }
        boss->sendBytes(all);
        for (int refused = 0; refused < 1000;) {
            const auto f = boss->readFrame();
            if (f.header.command == 158) {
                ASSERT_EQ(f.header.status, 27);
                ++refused;
            }
        }
    });
    expectHonestUnharmed(r);
    EXPECT_EQ(r.honest.otherFrames.count(158), 0u);
}

TEST(Hostile, VoiceJoinsAreThrottledAndBoundToTheMembersAddress) {
    THostileServer server;
    TVoiceGuessResult guesses;
    const auto r = attack(server, [&] { guesses = guessVoicePasswords(server); });
    expectHonestUnharmed(r);
    EXPECT_TRUE(guesses.rightPasswordFromElsewhereRefused);
    EXPECT_TRUE(guesses.honestJoined);
    // Ten free failures for the address, three for the account, then one, two, four seconds...
    EXPECT_LE(guesses.answered, 8);
}

TEST(Hostile, ThePictureEndpointAnswersWhileConnectionsIdleAndTrickle) {
    THostileServer server(TConfigLines{{"http_max_connections_per_address", "400"}});
    TPictureProbes probes;
    const auto r = attack(server, [&] { probes = trickleHttp(server); });
    expectHonestUnharmed(r);
    EXPECT_GE(probes.probes, 5);
    EXPECT_LT(probes.longestMs, 1000);
}

// Out of descriptors, the server rests between accepts and says so at most once a second; once the connections
// are gone it serves again.
TEST(Hostile, RunningOutOfDescriptorsNeitherSpinsNorFloodsTheLog) {
    THostileServer server;
    const auto honest = server.honestPair();
    // Only the soft limit: raising a hard limit again needs a privilege the test may not have.
    rlimit before{};
    ASSERT_EQ(prlimit(server.process().pid(), RLIMIT_NOFILE, nullptr, &before), 0);
    const rlimit few{64, before.rlim_max};
    ASSERT_EQ(prlimit(server.process().pid(), RLIMIT_NOFILE, &few, nullptr), 0);
    std::vector<std::unique_ptr<TRawClient>> held;
    for (int i = 0; i < 200; ++i)
        held.push_back(std::make_unique<TRawClient>(server.port(), 0, kAttackerAddress));
    const auto cpuBefore = server.process().cpuTime();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto cpu = server.process().cpuTime() - cpuBefore;
    EXPECT_LT(cpu.count(), 500) << "ms of processor time in 2 s";
    const std::string log = server.process().log();
    std::size_t lines = 0;
    for (auto at = log.find("accept failed"); at != std::string::npos; at = log.find("accept failed", at + 1))
        ++lines;
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 4u);
    held.clear();
    ASSERT_EQ(prlimit(server.process().pid(), RLIMIT_NOFILE, &before, nullptr), 0);
    const auto r = runUnderAttack(server, *honest, [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    expectHonestUnharmed(r);
}

TEST(Hostile, RoomBoardsHaveAQuotaAndAnEmptyRoomIsFreed) {
    THostileServer server({{"room_max_objects", "1000"},
                           {"empty_room_seconds", "1"},
                           {"limit_board", "1000000 1000000 1000000000 1000000000"}});
    const auto r = attack(server, [&] {
        auto boss = server.boss(0, kOtherRoom);
        wire::Bytes all;
        for (int id = 1; id <= 1001; ++id) {
            const auto one = paintObject(wire::ObjectRecord::New, 1, {.objectId = id, .userId = boss->userId()});
            const auto frames = repeatedFrame(*boss, 158, one, 1);
            all.insert(all.end(), frames.begin(), frames.end());
        }
        boss->sendBytes(all);
        const auto answer = boss->readFrame();
        EXPECT_EQ(answer.header.command, 158);
        EXPECT_EQ(answer.header.status, 33);
    });
    expectHonestUnharmed(r);
    // Freed after standing empty: whoever comes in next finds a fresh board.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    auto next = server.boss(1, kOtherRoom);
    next->sendFrame(159, wire::Bytes{1, 0, 0, 0});
    const auto state = next->readFrame();
    wire::ByteReader in(state.payload);
    EXPECT_EQ(wire::BoardState::read(in).objects.size(), 0u);
}
