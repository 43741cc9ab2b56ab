/*
 * Drives the writer and reader threads over a socket pair instead of a network. The writer sends
 * frames queued under its own lock at a byte-rate limit, and reports a failed write through a
 * callback. The reader assembles frames from any split of the byte stream and hands them on
 * through the event loop, which waitFor pumps. It reports the end of the connection once. Every
 * frame has a 22-byte header, so a frame with payload n is 22 + n bytes long.
 */
#include "protocol/ReaderThread.h"
#include "protocol/WriterThread.h"
#include "support/SocketPairHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>

using namespace protocol;
using testing_support::SocketPair;

namespace {

// A TcpClient "connected" to one end of a socket pair.
struct Connected {
    SocketPair pair;
    net::TcpClient client;
    // The socket-pair handler must be set before connect, since connect goes through it.
    Connected() {
        client.setIOHandler(testing_support::makeSocketPairHandler(pair));
        client.connect(1000);
    }
};

wire::Bytes frame(std::uint16_t command, std::size_t payloadSize, std::uint8_t fill = 0xAB) {
    auto h = wire::buildHeader(command, 1, 2);
    // The length field gets the payload size, so the reader knows where the frame ends.
    h.length = static_cast<std::int32_t>(payloadSize);
    return wire::buildFrame(h, wire::Bytes(payloadSize, fill));
}

void appendFrame(TVCRWriterThread& w, const wire::Bytes& f) {
    // Locking the writer makes each append whole with respect to the writer thread and other
    // senders.
    std::lock_guard<TVCRWriterThread> lock(w);
    w.append(f);
}

// Pumps the event loop until the condition holds or the time runs out.
template <class F>
bool waitFor(F&& condition, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Measures the rate at which the peer receives `total` bytes queued at once.
double measuredRate(int limit, std::size_t total) {
    Connected c;
    TVCRWriterThread writer(c.client, limit, {});
    writer.start();
    appendFrame(writer, frame(144, total - 22));
    QElapsedTimer t;
    t.start();
    c.pair.peerRead(total);
    // Bytes per second over the time the peer took to read everything. For example, 62000 bytes
    // read in 3.1 s gives 20000.
    return total / (t.nsecsElapsed() / 1e9);
}

} // namespace

TEST(RateLimit, FromConnectionSpeed) {
    // A speed of 7168, or none at all, gives 2048.
    EXPECT_EQ(rateLimitForSpeed(262144), 49357);
    EXPECT_EQ(rateLimitForSpeed(7168), 2048);
    EXPECT_EQ(rateLimitForSpeed(0), 2048);
}

TEST(Writer, RateStaysWithinTenPercentOfTheLimit) {
    for (int limit : {20000, 80000}) {
        // Three seconds of data; the first piece goes out at once, so count one piece less of time.
        const std::size_t total = static_cast<std::size_t>(limit) * 3;
        // For a limit of 20000, total is 60000 + 2000 = 62000 bytes, which should take about 3 s
        // once the first piece goes out at once.
        const double rate = measuredRate(limit, total + limit / 10);
        EXPECT_NEAR(rate, limit, limit * 0.10) << "limit " << limit;
    }
}

TEST(Writer, TinyLimitSendsTheBatchInOneWrite) {
    Connected c;
    TVCRWriterThread writer(c.client, 9, {});
    writer.start();
    appendFrame(writer, frame(130, 5000));
    QElapsedTimer t;
    t.start();
    c.pair.peerRead(5022);
    // A limit of 9 bytes per second would need minutes in pieces, so the 5022 bytes must go in a
    // single write.
    EXPECT_LT(t.elapsed(), 1000); // at 9 bytes per second in pieces this would take ten minutes
}

TEST(Writer, FramesFromManyThreadsNeverInterleave) {
    Connected c;
    TVCRWriterThread writer(c.client, 0, {});
    writer.start();
    std::vector<std::thread> senders;
    // Four threads each queue 50 frames of 300 bytes. The command of each frame is 100 plus the
    // thread index, and its payload is filled with that index.
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                appendFrame(writer, frame(static_cast<std::uint16_t>(100 + t), 300, static_cast<std::uint8_t>(t)));
        });
    for (auto& s : senders)
        s.join();
    // 200 frames of 322 bytes each. If every payload byte equals command - 100, no frame was split
    // by another thread's bytes.
    for (int i = 0; i < 200; ++i) {
        const auto bytes = c.pair.peerRead(322);
        const auto h = wire::MessageHeader::parse(bytes);
        ASSERT_EQ(h.length, 300);
        for (std::size_t k = 22; k < bytes.size(); ++k)
            ASSERT_EQ(bytes[k], h.command - 100);
    }
}

TEST(Writer, PurgeRemovesOnlyMatchingFrames) {
    Connected c;
    TVCRWriterThread writer(c.client, 1000, {}); // not started: the queue stays put
    appendFrame(writer, frame(144, 10));
    appendFrame(writer, frame(130, 3));
    appendFrame(writer, frame(144, 0));
    // 32 + 25 + 22 = 79 bytes are queued. Removing both frames of command 144 leaves only the
    // 25-byte frame of command 130.
    EXPECT_EQ(writer.queuedBytes(), 32 + 25 + 22);
    writer.purgeCommand(144);
    EXPECT_EQ(writer.queuedBytes(), 25);
    writer.purgeCommand(130);
    EXPECT_EQ(writer.queuedBytes(), 0);
}

TEST(Writer, FailedWriteReportsTheLoss) {
    Connected c;
    std::atomic<int> failures{0};
    TVCRWriterThread writer(c.client, 100000, [&] { ++failures; });
    writer.start();
    c.pair.closePeer();
    // Frames of 100000 bytes keep coming every 50 ms, for at most 20 rounds, until a write into
    // the closed peer fails and the callback counts it.
    for (int i = 0; i < 20 && failures == 0; ++i) {
        appendFrame(writer, frame(130, 100000));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(failures.load(), 0);
}

TEST(Reader, FramesSplitAtEveryBoundaryAreDispatchedOnceInOrder) {
    wire::Bytes stream;
    // Empty payloads sit at both ends and in the middle, so a cut can fall right after a header
    // with nothing following it.
    const std::vector<std::size_t> sizes = {0, 5, 1, 300, 0};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto f = frame(static_cast<std::uint16_t>(130 + i), sizes[i], static_cast<std::uint8_t>(i));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Every cut point from 1 to the stream length minus 1 is tried, each time on a new connection
    // and reader.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        Connected c;
        std::vector<std::pair<int, std::size_t>> seen;
        TReaderThread reader(c.client,
                             [&](const wire::MessageHeader& h, std::shared_ptr<const wire::Bytes> f) {
                                 seen.emplace_back(h.command, f->size());
                             },
                             {});
        reader.start();
        c.pair.peerWrite(stream.data(), cut);
        // The pause lets the reader see the first part alone before the rest arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        c.pair.peerWrite(stream.data() + cut, stream.size() - cut);
        ASSERT_TRUE(waitFor([&] { return seen.size() == sizes.size(); })) << "cut " << cut;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(seen[i].first, static_cast<int>(130 + i));
            // The dispatched buffer holds the whole frame, header included, so its size is 22 plus
            // the payload.
            EXPECT_EQ(seen[i].second, 22 + sizes[i]);
        }
        reader.stop();
    }
}

TEST(Reader, ClosingTheSocketFromAnotherThreadEndsTheLoopOnce) {
    Connected c;
    std::atomic<int> ended{0};
    TReaderThread reader(
        c.client, [](const wire::MessageHeader&, std::shared_ptr<const wire::Bytes>) {}, [&] { ++ended; });
    reader.start();
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c.client.disconnect();
    });
    closer.join();
    // The end callback fires once when the socket is closed from another thread. The later stop
    // must not fire it again.
    ASSERT_TRUE(waitFor([&] { return ended.load() == 1; }, 2000));
    reader.stop();
    EXPECT_EQ(ended.load(), 1);
}

TEST(Reader, OversizeLengthEndsTheConnection) {
    Connected c;
    std::atomic<int> ended{0};
    int dispatched = 0;
    TReaderThread reader(
        c.client, [&](const wire::MessageHeader&, std::shared_ptr<const wire::Bytes>) { ++dispatched; },
        [&] { ++ended; });
    reader.start();
    auto h = wire::buildHeader(130, 1, 1);
    // One byte over the limit: the reader must drop the connection before it reads or dispatches
    // any payload.
    h.length = wire::kMaxFrameLength + 1;
    const auto bytes = h.bytes();
    c.pair.peerWrite(bytes.data(), bytes.size());
    ASSERT_TRUE(waitFor([&] { return ended.load() == 1; }, 2000));
    EXPECT_EQ(dispatched, 0);
    EXPECT_FALSE(c.client.connected());
}

TEST(Reader, StopDuringAPendingHandOverDoesNotDeadlock) {
    Connected c;
    TReaderThread reader(c.client, [](const wire::MessageHeader&, std::shared_ptr<const wire::Bytes>) {}, {});
    reader.start();
    const auto f = frame(130, 10);
    c.pair.peerWrite(f.data(), f.size());
    // Nothing pumps the event loop, so the reader is left holding a frame it cannot hand over.
    // Stop must still return.
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the reader now waits for the main thread
    reader.stop();                                              // main thread never pumped: must not hang
    SUCCEED();
}
