#pragma once
// Datagrams on the loopback: the document loader reports its pages to the client this way. Plain C++, no Qt.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

/// A bound UDP socket that datagrams are read from without blocking. Used by one thread at a time.
class UdpReceiver {
public:
    UdpReceiver() = default;
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    /// Binds to an IPv4 address and port (0: any free port); false when the port is taken or the address is
    /// not one of this machine's. Closes a socket bound before.
    bool bind(const std::string& address, std::uint16_t port);
    void close();
    bool bound() const { return m_fd >= 0; }
    /// The descriptor, for a notifier that watches it; -1 when not bound.
    int fd() const { return m_fd; }
    std::uint16_t port() const { return m_port; }
    /// The next datagram, cut to maxBytes; nothing when none is waiting.
    std::optional<std::vector<std::uint8_t>> receive(std::size_t maxBytes);

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

/// Sends one datagram to an IPv4 address and port; false when it could not be sent.
bool sendDatagram(const std::string& address, std::uint16_t port, std::span<const std::uint8_t> bytes);

} // namespace net
