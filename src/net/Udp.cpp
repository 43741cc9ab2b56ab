/*
 * Wraps IPv4 UDP sockets in two parts: a receiver that binds a non-blocking socket and reads
 * datagrams one at a time, and a one-shot sender. Both turn the address into a sockaddr_in through
 * the same local helper. The receiver keeps its descriptor and the port actually bound. Because
 * bind calls close first, a failed bind leaves the receiver unbound.
 */
#include "net/Udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

bool ipv4(const std::string& address, std::uint16_t port, sockaddr_in& out) {
    out = {};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    // Only a dotted IPv4 literal makes inet_pton return 1; a host name such as "localhost" fails.
    return ::inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

} // namespace

UdpReceiver::~UdpReceiver() {
    close();
}

bool UdpReceiver::bind(const std::string& address, std::uint16_t port) {
    close();
    sockaddr_in addr;
    if (!ipv4(address, port, addr))
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    socklen_t length = sizeof addr;
    // getsockname reads back the port the kernel picked, so binding port 0 stores that port in
    // m_port.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_port = ntohs(addr.sin_port);
    return true;
}

void UdpReceiver::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

std::optional<std::vector<std::uint8_t>> UdpReceiver::receive(std::size_t maxBytes) {
    if (m_fd < 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(maxBytes);
    // On the non-blocking socket an empty queue makes recv fail, so the caller gets nullopt.
    const ssize_t n = ::recv(m_fd, bytes.data(), bytes.size(), 0);
    if (n < 0)
        return std::nullopt;
    // A zero-length datagram yields an empty vector, not nullopt.
    bytes.resize(std::size_t(n));
    return bytes;
}

bool sendDatagram(const std::string& address, std::uint16_t port, std::span<const std::uint8_t> bytes) {
    sockaddr_in addr;
    if (!ipv4(address, port, addr))
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const ssize_t n =
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::close(fd);
    // A partial send counts as failure.
    return n == ssize_t(bytes.size());
}

} // namespace net
