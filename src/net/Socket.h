#pragma once
// Building blocks of the handlers: a deadline, an owned socket with deadline-bounded I/O, name resolution
// and a TCP connect that both stay within the deadline.

#include "net/TcpClient.h"

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace net {

/// A point in time that a whole set-up (resolve, connect, proxy handshake) must finish by.
class Deadline {
public:
    /// timeoutMs <= 0: no deadline.
    explicit Deadline(int timeoutMs);
    /// Milliseconds left for poll(): -1 without a deadline, 0 once it has passed.
    int remainingMs() const;
    bool bounded() const { return m_bounded; }
    std::chrono::steady_clock::time_point at() const { return m_at; }

private:
    bool m_bounded;
    std::chrono::steady_clock::time_point m_at;
};

/// An owned socket descriptor, closed when the object goes unless released.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket();
    Socket(Socket&& other) noexcept : m_fd(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return m_fd; }
    int release();
    void setBlocking(bool blocking);

    /// Sends all bytes of a non-blocking socket before the deadline; throws NetError.
    void sendAll(const void* data, std::size_t n, const Deadline& deadline);
    /// Receives exactly n bytes of a non-blocking socket before the deadline; throws NetError.
    void recvExact(void* data, std::size_t n, const Deadline& deadline);
    /// True when a read would not block before the deadline (data, end of stream or an error); false on
    /// silence.
    bool waitReadable(const Deadline& deadline) const;

private:
    int m_fd = -1;
};

/// One resolved address.
struct Address {
    sockaddr_storage addr{};
    socklen_t length = 0;
    int family() const { return addr.ss_family; }
    /// "127.0.0.1" or "::1".
    std::string text() const;
};

/// Throws NetError unless host is a name or address that can travel in a proxy request unchanged:
/// 1..255 bytes, none of them blank or a control character.
void checkHostName(const std::string& host);
/// Throws NetError unless port is 1..65535.
void checkPort(int port);

/// Addresses of host (AF_UNSPEC, AF_INET or AF_INET6) in the resolver's order. A name lookup that would
/// outlast the deadline is abandoned; throws NetError.
std::vector<Address> resolve(const std::string& host, int port, int family, const Deadline& deadline);

/// Resolves host and connects to the first address that answers, within the deadline. Returns the socket
/// non-blocking. Throws NetError.
Socket connectTcp(const std::string& host, int port, const Deadline& deadline, const StatusCallback& status);

} // namespace net
