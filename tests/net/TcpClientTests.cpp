// The TCP client against loopback servers: connect, time-outs, reads and writes ended from another thread.

#include "net/TcpClient.h"
#include "support/NetTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using nettest::LoopbackServer;
using testing::Contains;
using testing::ElementsAre;

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/// Collects status texts from any thread.
class StatusLog {
public:
    // The callback captures this, so the log must outlive the client that calls it; the mutex lets
    // the I/O thread and the test thread share the list.
    net::StatusCallback callback() {
        return [this](const std::string& text) {
            std::lock_guard guard(m_lock);
            m_texts.push_back(text);
        };
    }
    // Returns a copy taken under the lock, so callers can inspect it while callbacks still arrive.
    std::vector<std::string> texts() const {
        std::lock_guard guard(m_lock);
        return m_texts;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_texts;
};

std::string roundTrip(net::TcpClient& client, const std::string& text) {
    client.writeAll(text.data(), text.size());
    std::string back(text.size(), '\0');
    client.readExact(back.data(), back.size());
    return back;
}

/// Waits until the thread tid sits in the given system call, so a test acts on a call that really blocks.
bool waitUntilInSyscall(pid_t tid, long number) {
    // On Linux this file starts with the number of the system call the thread is in; it is polled
    // every millisecond for up to 5 seconds.
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
    const auto until = Clock::now() + 5s;
    while (Clock::now() < until) {
        long current = -1;
        std::ifstream(path) >> current;
        if (current == number)
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

} // namespace

// Three cases: IPv4, IPv6 and a name that resolves to 127.0.0.1. The status texts must show
// resolving first, the address actually tried, and the connect and disconnect sequence last.
TEST(TcpClient, ConnectsOverIPv4IPv6AndNamesAndReportsItsStates) {
    struct Case {
        const char* listenOn;
        const char* host;
        const char* address;
    };
    for (const Case c : {Case{"127.0.0.1", "127.0.0.1", "127.0.0.1"}, Case{"::1", "::1", "::1"},
                         Case{"127.0.0.1", "localhost", "127.0.0.1"}}) {
        SCOPED_TRACE(c.host);
        LoopbackServer server(nettest::echoHandler(), c.listenOn);
        net::TcpClient client;
        StatusLog log;
        client.setStatusCallback(log.callback());
        client.setHost(c.host);
        client.setPort(server.port());
        client.setNoDelay(true);
        client.setReadTimeout(5000); // a fault fails the test instead of hanging it
        client.connect(7000);
        ASSERT_TRUE(client.connected());
        EXPECT_EQ(roundTrip(client, "hello"), "hello");
        client.disconnect();
        EXPECT_FALSE(client.connected());

        const auto texts = log.texts();
        // At least five texts, resolving, connecting and the last three, so that front() and the
        // three-element slice are in range and do not overlap.
        ASSERT_GE(texts.size(), 5u);
        EXPECT_EQ(texts.front(), std::string("Resolving hostname ") + c.host + ".");
        EXPECT_THAT(texts, Contains(std::string("Connecting to ") + c.address + "."));
        EXPECT_THAT(std::vector(texts.end() - 3, texts.end()),
                    ElementsAre("Connected.", "Disconnecting.", "Disconnected."));
    }
}

TEST(TcpClient, RefusedPortFailsFastAndLeavesTheClientDisconnected) {
    // A bound socket that does not listen holds the port, so nothing else answers there.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // Port 0 lets the kernel pick a free port; getsockname then reads which one it chose.
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &length);

    net::TcpClient client;
    client.setHost("127.0.0.1");
    client.setPort(ntohs(a.sin_port));
    const auto start = Clock::now();
    EXPECT_THROW(client.connect(7000), net::NetError);
    // The port refuses at once, so connect must throw within a second, and the failed client must
    // then reject reads and writes with NetError rather than block.
    EXPECT_LT(msSince(start), 1000);
    EXPECT_FALSE(client.connected());
    char byte = 0;
    EXPECT_THROW(client.readExact(&byte, 1), net::NetError);
    EXPECT_THROW(client.writeAll(&byte, 1), net::NetError);
    ::close(holder);
}

TEST(TcpClient, ConnectTimesOutWhenTheServerNeverAnswers) {
    // While a listener's accept queue is full, Linux drops further SYNs: the connect hangs as it would for
    // a host that never answers, without sending anything off this machine.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of 0 fills after very few connections.
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    std::vector<int> fillers;
    bool full = false;
    // Each filler connects without blocking; once one stays unfinished for 200 ms the queue is
    // full and SYNs are being dropped. The cap of 16 keeps the loop finite if that never happens.
    while (!full && fillers.size() < 16) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
        pollfd p{fd, POLLOUT, 0};
        full = ::poll(&p, 1, 200) == 0;
    }
    ASSERT_TRUE(full);

    net::TcpClient client;
    client.setHost("127.0.0.1");
    client.setPort(ntohs(a.sin_port));
    // The 300 ms passed to connect must end the wait, and the message must say it timed out.
    const auto start = Clock::now();
    try {
        client.connect(300);
        ADD_FAILURE() << "connected";
    } catch (const net::NetError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("timed out"));
    }
    const auto elapsed = msSince(start);
    EXPECT_GE(elapsed, 290);
    EXPECT_LT(elapsed, 3000);
    EXPECT_FALSE(client.connected());
    for (const int fd : fillers)
        ::close(fd);
    ::close(listener);
}

// Runs once blocked in a read and once blocked in a write; disconnect from the test thread must
// end the call within a second with the text "Disconnected.".
TEST(TcpClient, DisconnectFromAnotherThreadEndsABlockedReadOrWriteAtOnce) {
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "write" : "read");
        // Never reads, so a large write blocks too.
        auto server = std::make_unique<LoopbackServer>(nettest::silentHandler());
        net::TcpClient client;
        StatusLog log;
        client.setHost("127.0.0.1");
        client.setPort(server->port());
        client.connect(7000);
        // The callback is set only after connect, so the log holds just the texts of the
        // disconnect.
        client.setStatusCallback(log.callback());

        std::atomic<pid_t> tid{0};
        std::promise<std::string> error;
        std::thread io([&] {
            tid = static_cast<pid_t>(::syscall(SYS_gettid));
            try {
                if (writing) {
                    // 64 MiB is meant to exceed what the socket buffers take from a peer that
                    // never reads, so writeAll blocks.
                    const std::vector<char> big(64 << 20);
                    client.writeAll(big.data(), big.size());
                } else {
                    char byte = 0;
                    client.readExact(&byte, 1);
                }
                error.set_value("no error");
            } catch (const net::NetError& e) {
                error.set_value(e.what());
            }
        });
        while (tid == 0)
            std::this_thread::yield();
        // On Linux a blocking send or recv shows up as sendto or recvfrom in the syscall file.
        EXPECT_TRUE(waitUntilInSyscall(tid, writing ? SYS_sendto : SYS_recvfrom));
        const auto start = Clock::now();
        client.disconnect();
        auto ended = error.get_future();
        const bool endedAtOnce = ended.wait_for(1s) == std::future_status::ready;
        EXPECT_TRUE(endedAtOnce);
        EXPECT_LT(msSince(start), 1000);
        server.reset(); // if the call still hangs, closing the server's side ends it
        io.join();
        if (endedAtOnce) {
            EXPECT_EQ(ended.get(), "Disconnected.");
        }
        EXPECT_FALSE(client.connected());
        EXPECT_THAT(log.texts(), ElementsAre("Disconnecting.", "Disconnected."));
    }
}

// After a read time-out the client stays connected and usable; nothing was received, so
// waitReadable(0) reports no data.
TEST(TcpClient, ReadTimeoutFiresAndTheConnectionStaysUsable) {
    LoopbackServer server(nettest::echoHandler());
    net::TcpClient client;
    client.setHost("127.0.0.1");
    client.setPort(server.port());
    client.connect(7000);
    client.setReadTimeout(150);

    char byte = 0;
    const auto start = Clock::now();
    EXPECT_THROW(client.readExact(&byte, 1), net::NetTimeoutError);
    const auto elapsed = msSince(start);
    EXPECT_GE(elapsed, 140);
    EXPECT_LT(elapsed, 3000);
    EXPECT_TRUE(client.connected());
    EXPECT_FALSE(client.waitReadable(0));
    EXPECT_EQ(roundTrip(client, "still here"), "still here");

    // With the read time-out set to 0, waitReadable(3000) must still see the echoed byte.
    client.setReadTimeout(0);
    client.writeAll("x", 1);
    EXPECT_TRUE(client.waitReadable(3000));
}

// The server sends three bytes and closes its writing side; the client reads them, then end of
// stream fails the next read, disconnects the client and logs "Disconnected.".
TEST(TcpClient, PeerCloseFailsTheReadAndDisconnects) {
    LoopbackServer server([](int fd) {
        nettest::sendAllBytes(fd, "abc");
        ::shutdown(fd, SHUT_WR);
    });
    net::TcpClient client;
    StatusLog log;
    client.setStatusCallback(log.callback());
    client.setHost("127.0.0.1");
    client.setPort(server.port());
    client.connect(7000);

    std::string got(3, '\0');
    client.readExact(got.data(), got.size());
    EXPECT_EQ(got, "abc");
    EXPECT_TRUE(client.waitReadable(3000)); // the end of the stream counts as readable
    char byte = 0;
    EXPECT_THROW(client.readExact(&byte, 1), net::NetError);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(log.texts().back(), "Disconnected.");
    EXPECT_TRUE(client.waitReadable(0)); // a read now fails at once instead of hanging
}
