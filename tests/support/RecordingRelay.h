#pragma once
// A loopback TCP relay between a client and a server that records what the client sent, so a test can check
// the exact bytes and their order; optionally a firewall in front of the server that only proxies get through.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

class RecordingRelay {
public:
    /// onlyFrom: admit connections from this loopback address alone (nettest::admitOnlyFrom); the others
    /// time out as behind a firewall.
    explicit RecordingRelay(int targetPort, const char* onlyFrom = nullptr);
    ~RecordingRelay();

    int port() const { return m_port; }
    /// Everything every client sent so far, connections in the order they were accepted.
    std::vector<std::uint8_t> clientBytes() const;
    /// Everything the server sent so far.
    std::vector<std::uint8_t> serverBytes() const;
    /// Closes every relayed connection at once (as a server that drops its clients would).
    void dropConnections();

private:
    void acceptLoop();
    void pump(int from, int to, std::vector<std::uint8_t>& record);

    int m_targetPort;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    std::vector<std::uint8_t> m_fromClients;
    std::vector<std::uint8_t> m_fromServer;
    std::vector<int> m_fds;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace testing_support
