// The outgoing queue's bound on a real socket: a frame larger than the bound (the member list of a very full
// room) reaches a client that reads, and a client that does not read is still closed. And the helpers that start
// a large fan-out's writes.

#include "server/net/Connection.h"
#include "server/net/ParallelWrites.h"
#include "wire/SessionRecords.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;

// One server-side connection and the client socket at its other end, in this process.
struct TSocketPair {
    asio::io_context io;
    asio::ip::tcp::socket client{io};
    std::shared_ptr<roomd::TConnection> connection;
    bool closed = false;

    explicit TSocketPair(std::size_t maxQueueBytes) {
        asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
        client.connect(acceptor.local_endpoint());
        connection = std::make_shared<roomd::TConnection>(acceptor.accept(), 1,
                                                          roomd::TConnectionLimits{maxQueueBytes, 30s, 30s});
        connection->setClosedHandler([this](roomd::TConnection&) { closed = true; });
    }

    // Reads n bytes at the client, running the server side meanwhile.
    std::size_t readAtClient(std::size_t n) {
        std::vector<std::uint8_t> buf(64 * 1024);
        std::size_t got = 0;
        client.non_blocking(true);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (got < n && std::chrono::steady_clock::now() < deadline) {
            io.run_for(5ms);
            asio::error_code ec;
            got += client.read_some(asio::buffer(buf.data(), std::min(buf.size(), n - got)), ec);
        }
        return got;
    }
};

std::shared_ptr<const wire::Bytes> frameOf(std::size_t bytes) {
    return std::make_shared<const wire::Bytes>(bytes, std::uint8_t{7});
}

} // namespace

TEST(Connection, TheMemberListOfFifteenThousandReachesAClientThatReads) {
    constexpr std::size_t kMembers = 15000;
    constexpr std::size_t kBound = 8 * 1024 * 1024;
    // Code 2's answer: the header, the count block and one record per member (about 11.4 MB).
    const std::size_t listBytes = wire::MessageHeader::kSize + (kMembers + 1) * wire::ParticipantRecord::kSize;
    ASSERT_GT(listBytes, kBound);
    TSocketPair pair(kBound);
    const std::size_t notices = 20 * 800;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(pair.connection->send(frameOf(800)));
    EXPECT_TRUE(pair.connection->send(frameOf(listBytes)));
    EXPECT_EQ(pair.readAtClient(notices + listBytes), notices + listBytes);
    EXPECT_FALSE(pair.closed);
}

TEST(Connection, AClientThatDoesNotReadIsHeldToTheBound) {
    constexpr std::size_t kBound = 1024 * 1024;
    TSocketPair pair(kBound);
    int accepted = 0;
    // Frames below the bound: the backlog may reach the bound, no further.
    while (pair.connection->send(frameOf(64 * 1024)) && accepted < 1000)
        ++accepted;
    // What the kernel takes at once (socket buffers) leaves the queue; the rest counts.
    EXPECT_LT(accepted, 1000);
    pair.io.run_for(50ms);
    EXPECT_TRUE(pair.closed);

    // A frame larger than the bound goes, and so does one with no more than its own size waiting before it;
    // a third does not.
    TSocketPair large(kBound);
    EXPECT_TRUE(large.connection->send(frameOf(8 * kBound)));
    EXPECT_TRUE(large.connection->send(frameOf(8 * kBound)));
    EXPECT_FALSE(large.connection->send(frameOf(8 * kBound)));
    large.io.run_for(50ms);
    EXPECT_TRUE(large.closed);
}

// Every item runs exactly once, whether the helpers wake in time or not, and forEach returns only after all.
TEST(WriteHelpers, EachItemRunsOnceOnSomeThread) {
    for (const std::size_t helpers : {0u, 1u, 3u}) {
        roomd::TWriteHelpers pool(helpers);
        for (const std::size_t n : {0u, 1u, 5000u}) {
            std::vector<std::atomic<int>> runs(n);
            pool.forEach(n, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(runs[i].load(), 1) << helpers << " helpers, item " << i << " of " << n;
        }
    }
}
