#pragma once
// An IOHandler that "connects" to one end of a socket pair, so a TcpClient can be tested against a peer
// that the test drives byte by byte.

#include "net/TcpClient.h"

namespace testing_support {

struct SocketPair {
    int clientFd = -1; ///< handed to the TcpClient on connect
    int peerFd = -1;   ///< the test's end
    SocketPair();
    ~SocketPair();
    void closePeer();
    /// Writes all bytes to the peer end.
    void peerWrite(const void* data, std::size_t n) const;
    /// Reads exactly n bytes from the peer end (blocking).
    std::vector<std::uint8_t> peerRead(std::size_t n) const;
};

/// The handler returns pair.clientFd once; the TcpClient then owns and closes it.
std::unique_ptr<net::IOHandler> makeSocketPairHandler(SocketPair& pair);

} // namespace testing_support
