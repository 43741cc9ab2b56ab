/*
 * Relays each client accepted on an ephemeral loopback port to the target port on loopback and
 * records the bytes passing each way. One accept thread pairs every client with a fresh server
 * connection and starts two pump threads, one per direction. All client bytes go into one shared
 * record and all server bytes into another, appended chunk by chunk under m_lock. Destruction
 * stops accepting, shuts every connection down so the pumps end, joins all threads and only then
 * closes the descriptors.
 */
#include "support/RecordingRelay.h"

#include "support/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

RecordingRelay::RecordingRelay(int targetPort, const char* onlyFrom) : m_targetPort(targetPort) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays zero, so the kernel picks one; getsockname then reads back which one was
    // bound.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 16) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("relay cannot listen");
    if (onlyFrom && !nettest::admitOnlyFrom(m_listenFd, onlyFrom))
        throw std::runtime_error("relay cannot filter its connections");
    m_port = ntohs(addr.sin_port);
    // The accept thread starts last, once m_port and the filter are in place.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

RecordingRelay::~RecordingRelay() {
    // Set first so acceptLoop leaves within one 100 ms poll time-out.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    // Shutting the connections makes every blocked recv return, so the pump threads end and can be
    // joined.
    dropConnections();
    // The acceptor is joined before m_threads is walked because it is the only code that adds
    // threads.
    m_acceptor.join();
    for (auto& t : m_threads)
        t.join();
    ::close(m_listenFd);
    // Descriptors are closed only after every pump has been joined, so no thread touches a closed
    // or reused descriptor.
    for (int fd : m_fds)
        ::close(fd);
}

std::vector<std::uint8_t> RecordingRelay::clientBytes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_fromClients;
}

std::vector<std::uint8_t> RecordingRelay::serverBytes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_fromServer;
}

void RecordingRelay::dropConnections() {
    std::lock_guard<std::mutex> g(m_lock);
    for (int fd : m_fds)
        ::shutdown(fd, SHUT_RDWR);
}

void RecordingRelay::acceptLoop() {
    while (!m_stopping) {
        // The 100 ms time-out makes the loop recheck m_stopping even when nobody connects.
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(m_targetPort));
        // When the target refuses, the client is closed at once and sees its connection end.
        if (::connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(client);
            ::close(server);
            continue;
        }
        // The lock keeps m_fds and m_threads consistent with dropConnections and with the pumps'
        // recording.
        std::lock_guard<std::mutex> g(m_lock);
        m_fds.push_back(client);
        m_fds.push_back(server);
        m_threads.emplace_back([this, client, server] { pump(client, server, m_fromClients); });
        m_threads.emplace_back([this, client, server] { pump(server, client, m_fromServer); });
    }
}

void RecordingRelay::pump(int from, int to, std::vector<std::uint8_t>& record) {
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::recv(from, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        {
            std::lock_guard<std::mutex> g(m_lock);
            // Bytes are recorded before they are forwarded, so a chunk whose send fails still
            // appears in the record.
            record.insert(record.end(), buf, buf + n);
        }
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of SIGPIPE; a short send
        // also ends the pump.
        if (::send(to, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n)
            break;
    }
    ::shutdown(to, SHUT_WR);
}

} // namespace testing_support
