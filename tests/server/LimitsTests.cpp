// The pure pieces that hold a hostile member back: sender rates, sign-in back-off, connection caps, the
// outgoing queue's superseding states, the board's drawing order, the picture endpoint's request reader and
// the per-code bounds.

#include "server/handlers/Dispatcher.h"
#include "server/http/HttpRequest.h"
#include "server/net/Admission.h"
#include "server/net/SendQueue.h"
#include "server/room/IndexedSequence.h"
#include "server/session/SignInBackoff.h"
#include "server/session/Traffic.h"
#include "wire/AudioRecords.h"
#include "wire/DocumentRecords.h"
#include "wire/ShareRecords.h"
#include "wire/TextRecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

TEST(TokenBucket, ABurstPassesThenTheRateHolds) {
    const auto t0 = Clock::now();
    // The waits below fit 10 messages and 1000 bytes a second, with bursts of 3 messages and 2000
    // bytes; the result is the wait before the take may go.
    roomd::TTokenBucket bucket({10, 3, 1000, 2000}, t0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bucket.take(100, t0).count(), 0);
    // Three messages have used the burst, so the fourth has to wait a tenth of a second.
    EXPECT_EQ(bucket.take(100, t0).count(), 100); // one message a tenth of a second
    EXPECT_EQ(bucket.take(100, t0 + 100ms).count(), 0);
    // Bytes run out too: 1800 are there a tenth of a second later, then 100 more in another tenth.
    EXPECT_EQ(bucket.take(1800, t0 + 200ms).count(), 0);
    // Only 100 bytes have refilled, so 900 bytes are missing, which take 900 ms at 1000 a second.
    EXPECT_EQ(bucket.take(1000, t0 + 300ms).count(), 900);
    // A message larger than the byte burst passes once the bucket is full, and empties it.
    EXPECT_EQ(bucket.take(50000, t0 + 3s).count(), 0);
    // The bucket is empty after the oversized take, and one byte takes 1 ms to refill.
    EXPECT_EQ(bucket.take(1, t0 + 3s).count(), 1);
}

TEST(SignInBackoff, FailuresSlowTheirAddressAndAccountOnly) {
    roomd::TSignInBackoff backoff;
    const auto t0 = Clock::now();
    // Failures up to the account's free allowance cost nothing.
    const auto free = roomd::TSignInBackoff::kAccountPolicy.freeFailures;
    for (int i = 0; i < free; ++i)
        backoff.failed("10.0.0.1", "ann", t0);
    EXPECT_LE(backoff.readyAt("10.0.0.1", "ann"), t0);
    backoff.failed("10.0.0.1", "ann", t0);
    // The first failure past the allowance delays by 1 s, the next by 2 s.
    EXPECT_EQ(backoff.readyAt("10.0.0.1", "ann"), t0 + 1s);
    backoff.failed("10.0.0.1", "ann", t0);
    EXPECT_EQ(backoff.readyAt("10.0.0.1", "ann"), t0 + 2s);
    // Other accounts from the same address, and the same account from elsewhere, are not held back yet.
    EXPECT_LE(backoff.readyAt("10.0.0.1", "ben"), t0);
    EXPECT_LE(backoff.readyAt("10.0.0.2", "ann"), t0);
    // Spraying many accounts from one address holds the address back.
    for (int i = 0; i < 20; ++i)
        backoff.failed("10.0.0.1", "user" + std::to_string(i), t0);
    EXPECT_EQ(backoff.readyAt("10.0.0.1", "ben"), t0 + 30s);
    // The right password clears the account's failures, not the address's.
    backoff.succeeded("10.0.0.1", "ann");
    EXPECT_EQ(backoff.readyAt("10.0.0.1", "ann"), t0 + 30s);
    // Sixteen minutes later prune drops every entry, for both addresses and accounts.
    backoff.prune(t0 + 16min);
    EXPECT_EQ(backoff.keys(), 0u);
}

TEST(Admission, CapsCountConnectionsNotSignedInApart) {
    // The outcomes fit caps of 4 connections in all, 3 per address, and 2 not signed in, both in
    // all and per address.
    roomd::TAdmission a({4, 3, 2, 2});
    EXPECT_TRUE(a.admit("x"));
    EXPECT_TRUE(a.admit("x"));
    EXPECT_FALSE(a.admit("x")); // two not signed in from x
    a.authenticated("x");
    EXPECT_TRUE(a.admit("x"));
    EXPECT_FALSE(a.admit("y")); // two not signed in in all
    a.authenticated("x");
    EXPECT_FALSE(a.admit("x")); // three from x
    EXPECT_TRUE(a.admit("y"));
    EXPECT_FALSE(a.admit("z")); // four in all
    // The flag tells whether the released connection was signed in: x's signed-in one and y's
    // unsigned one leave, so 2 connections remain, and z's admission brings the count to 3, with 2
    // not signed in.
    a.released("x", true);
    a.released("y", false);
    EXPECT_TRUE(a.admit("z"));
    EXPECT_EQ(a.connections(), 3u);
    EXPECT_EQ(a.unauthenticated(), 2u);
}

roomd::TSharedBytes bytes(std::size_t n, std::uint8_t fill) {
    return std::make_shared<const wire::Bytes>(n, fill);
}

// Starts a batch with room for everything waiting and returns each buffer's first byte; the fill
// byte identifies each frame. The batch is left open.
std::vector<std::uint8_t> firstBytes(roomd::TSendQueue& q) {
    std::vector<asio::const_buffer> batch;
    q.startBatch(batch, 100, 1 << 20);
    std::vector<std::uint8_t> out;
    for (const auto& b : batch)
        out.push_back(*static_cast<const std::uint8_t*>(b.data()));
    return out;
}

// A superseding state is replaced where it waits, so the newest goes out in the turn of the first, and only
// frames that must arrive count towards the bound.
TEST(SendQueue, SupersedingStatesAreReplacedWhereTheyWait) {
    roomd::TSendQueue q;
    q.push(bytes(10, 1));
    std::vector<asio::const_buffer> batch;
    // Limits of 1 take only the first frame, which is now being written and can no longer be
    // replaced.
    q.startBatch(batch, 1, 1);
    q.pushSuperseding(bytes(4, 2), 7);
    q.push(bytes(10, 3));
    for (std::uint8_t i = 4; i < 100; ++i)
        q.pushSuperseding(bytes(4, i), 7);
    // Key 8 is a different state, so it queues on its own rather than replacing key 7.
    q.pushSuperseding(bytes(4, 200), 8);
    // Backlog 20 = the 10 bytes being written + the 10-byte frame 3; superseding states do not
    // count. Queued 28 adds the two 4-byte states.
    EXPECT_EQ(q.backlogBytes(), 20u);
    EXPECT_EQ(q.queuedBytes(), 28u);
    q.finishBatch();
    // The last key-7 state (99) holds the place of the first, ahead of frame 3.
    EXPECT_EQ(firstBytes(q), (std::vector<std::uint8_t>{99, 3, 200}));
    // Once it is being written, a state is no longer replaced: the next one waits behind it.
    q.pushSuperseding(bytes(4, 100), 7);
    q.finishBatch();
    EXPECT_EQ(firstBytes(q), (std::vector<std::uint8_t>{100}));
}

TEST(SendQueue, LiveMediaDropsTheOldestWaiting) {
    roomd::TSendQueue q;
    for (std::uint8_t i = 1; i <= 5; ++i)
        q.pushLatest(bytes(10, i), 30);
    EXPECT_EQ(firstBytes(q), (std::vector<std::uint8_t>{3, 4, 5}));
    // Live media does not count towards the backlog.
    EXPECT_EQ(q.backlogBytes(), 0u);
}

// Against a plain vector, through moves, removals and additions in random order.
TEST(IndexedSequence, MovesAndRemovalsKeepTheOrderAndPositions) {
    roomd::TIndexedSequence<int> seq;
    std::vector<roomd::TIndexedSequence<int>::Node*> nodes;
    std::vector<int> model;
    // A fixed seed makes the 20000 steps repeat on every run: 40% additions, 40% moves, 20%
    // removals.
    std::mt19937 random(1);
    for (int step = 0; step < 20000; ++step) {
        const auto choice = random() % 10;
        if (model.empty() || choice < 4) {
            nodes.push_back(seq.emplaceBack(step));
            model.push_back(step);
        } else if (choice < 8) {
            const std::size_t from = random() % model.size();
            // The target may be up to two past the last position; the model clamps it to the end
            // after removing the node, and the sequence must agree.
            const std::size_t to = random() % (model.size() + 3);
            auto* node = nodes[from];
            const int value = model[from];
            // The position is checked before every move, which tests the index through thousands
            // of earlier changes.
            EXPECT_EQ(seq.position(node), from);
            seq.move(node, to);
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(from));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
            const std::size_t at = std::min(to, model.size());
            nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), node);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), value);
        } else {
            const std::size_t at = random() % model.size();
            seq.erase(nodes[at]);
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(at));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    std::vector<int> order;
    seq.forEach([&](int v) { order.push_back(v); });
    EXPECT_EQ(order, model);
    EXPECT_EQ(seq.size(), model.size());
}

TEST(HttpRequest, HeadsAreCutOrRefused) {
    using roomd::THeadCut;
    // A head without its blank line needs more, unless it already exceeds kMaxRequestHead, which
    // makes it too large; HTTP/1.0, or Connection: close, disables keep-alive; a request target
    // without a leading slash, a double space, a lowercase method, a body, chunked encoding, a
    // header without a colon, or HTTP/2 is bad.
    const struct {
        std::string head;
        THeadCut cut;
        bool keepAlive;
    } cases[] = {
        {"GET /userimages/7.jpg HTTP/1.1\r\nHost: a\r\n\r\n", THeadCut::Request, true},
        {"GET /userimages/7.jpg?x=1 HTTP/1.0\r\n\r\n", THeadCut::Request, false},
        {"HEAD /x HTTP/1.1\r\nConnection: close\r\n\r\n", THeadCut::Request, false},
        {"GET /x HTTP/1.1\r\nHost: a\r\n", THeadCut::NeedMore, false},
        {"GET /x HTTP/2\r\n\r\n", THeadCut::Bad, false},
        {"GET x HTTP/1.1\r\n\r\n", THeadCut::Bad, false},
        {"GET /x  HTTP/1.1\r\n\r\n", THeadCut::Bad, false},
        {"get /x HTTP/1.1\r\n\r\n", THeadCut::Bad, false},
        {"POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", THeadCut::Bad, false},
        {"GET /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", THeadCut::Bad, false},
        {"GET /x HTTP/1.1\r\nno colon\r\n\r\n", THeadCut::Bad, false},
        {"GET /x HTTP/1.1\r\nA: " + std::string(roomd::kMaxRequestHead, 'a'), THeadCut::TooLarge, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.substr(0, 60));
        roomd::THttpRequest request;
        std::size_t headBytes = 0;
        EXPECT_EQ(roomd::cutRequestHead(c.head, request, headBytes), c.cut);
        if (c.cut == THeadCut::Request) {
            EXPECT_EQ(request.keepAlive, c.keepAlive);
            // The query string is cut off the path.
            EXPECT_EQ(request.path.find('?'), std::string::npos);
        }
    }
}

TEST(HttpRequest, OnlyPicturesByDigitsAreServed) {
    // Only 12.jpg exists; the cases show that a name of ten or more digits, letters, dots or an
    // empty name, another folder, and any method other than GET or HEAD are refused.
    const auto folder = std::filesystem::temp_directory_path() / "roomd-http-test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "12.jpg") << "jpeg";
    const struct {
        const char* method;
        const char* path;
        int status;
    } cases[] = {{"GET", "/userimages/12.jpg", 200},
                 {"HEAD", "/userimages/12.jpg", 200},
                 {"POST", "/userimages/12.jpg", 405},
                 {"GET", "/userimages/13.jpg", 404},
                 {"GET", "/userimages/../12.jpg", 404},
                 {"GET", "/userimages/1a.jpg", 404},
                 {"GET", "/userimages/12345678901.jpg", 404},
                 {"GET", "/userimages/.jpg", 404},
                 {"GET", "/other/12.jpg", 404}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto response = roomd::answer({c.method, c.path, true}, folder);
        EXPECT_EQ(response.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(response.body, "jpeg");
        }
    }
    // With these flags the bytes hold the head alone: Content-Length still says 4, the body is
    // left out, and the connection is marked close.
    const auto head = roomd::responseBytes({200, "image/jpeg", "jpeg"}, true, false);
    EXPECT_EQ(head, "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
    std::filesystem::remove_all(folder);
}

// The bounds come from the records' sizes: exactly what a client sends, and no code without a handler is kept.
TEST(CodeRules, BoundsFollowTheRecords) {
    roomd::TBoardLimits limits;
    // The dispatcher takes the board limits, so code 158's bound follows maxBoardBytes: 21 +
    // maxBoardBytes.
    const roomd::TDispatcher d(limits);
    const struct {
        std::uint16_t code;
        std::size_t maxPayload;
        roomd::TTraffic traffic;
    } cases[] = {{130, wire::TextRecord::kMaxWireSize, roomd::TTraffic::Chat},
                 {15, 221, roomd::TTraffic::Control},
                 {56, 17, roomd::TTraffic::Superseding},
                 {151, 4, roomd::TTraffic::Superseding},
                 {158, 21 + limits.maxBoardBytes, roomd::TTraffic::Board},
                 {159, 4, roomd::TTraffic::Query},
                 {57, 0, roomd::TTraffic::Control},
                 {63, 221, roomd::TTraffic::Control},
                 {66, 8, roomd::TTraffic::Control},
                 {122, wire::RemoteAudioRecord::kSize, roomd::TTraffic::Control},
                 {133, 200, roomd::TTraffic::Control},
                 {134, 0, roomd::TTraffic::Query},
                 {141, wire::ShareInfo::kSize, roomd::TTraffic::Control},
                 {144, wire::FrameHeader::kSize + wire::kMaxEncodedFrameBytes, roomd::TTraffic::Screen},
                 {147, wire::InputRecord::kSize, roomd::TTraffic::Screen},
                 {148, 0, roomd::TTraffic::Query},
                 {18, 0, roomd::TTraffic::Query},
                 {49, 8 + std::size_t(wire::SlideRequest::kMaxTextBytes), roomd::TTraffic::Query},
                 {30, wire::ResourceRecord::kSize, roomd::TTraffic::Control},
                 {38, wire::ResourceRecord::kSize, roomd::TTraffic::Control},
                 {58, wire::ResourceRecord::kSize, roomd::TTraffic::Control},
                 {160, 20 + 2 * std::size_t(wire::SlideRequest::kMaxTextBytes), roomd::TTraffic::Board},
                 {96, 106, roomd::TTraffic::Control},
                 {97, 0, roomd::TTraffic::Control},
                 {24, 0, roomd::TTraffic::Query},
                 {121, 0, roomd::TTraffic::Query},
                 {25, wire::ResourceRecord::kSize, roomd::TTraffic::Control},
                 {40, wire::ResourceRecord::kSize, roomd::TTraffic::Control},
                 {32, wire::ResourceRecord::kSize, roomd::TTraffic::Control},
                 {65, 0, roomd::TTraffic::Control}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // ASSERT stops the case before the null rule would be dereferenced.
        ASSERT_NE(d.rule(c.code), nullptr);
        EXPECT_EQ(d.rule(c.code)->maxPayload, c.maxPayload);
        EXPECT_EQ(d.rule(c.code)->traffic, c.traffic);
    }
    // Code 158's rule has refuseLonger set; code 130's does not.
    EXPECT_TRUE(d.rule(158)->refuseLonger);
    EXPECT_FALSE(d.rule(130)->refuseLonger);
    // Codes without a handler, the lowest and highest code among them, have no rule at all.
    for (const std::uint16_t unserved : {0, 3, 143, 164, 65535})
        EXPECT_EQ(d.rule(unserved), nullptr);
}

} // namespace
