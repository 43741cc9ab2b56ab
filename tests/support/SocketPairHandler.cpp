/*
 * A connected Unix socket pair stands in for a server: open hands the client end to the caller
 * once, and the test reads and writes the peer end directly. peerWrite and peerRead loop over
 * partial transfers until every byte is moved, throwing on any failure or end of stream. The
 * destructor closes only the peer end, since the client end belongs to whoever took it.
 */
#include "support/SocketPairHandler.h"

#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

SocketPair::SocketPair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        throw std::runtime_error("socketpair failed");
    clientFd = fds[0];
    peerFd = fds[1];
}

SocketPair::~SocketPair() {
    closePeer();
}

void SocketPair::closePeer() {
    if (peerFd >= 0)
        ::close(peerFd);
    peerFd = -1;
}

void SocketPair::peerWrite(const void* data, std::size_t n) const {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        // MSG_NOSIGNAL makes a write to a closed client end fail with an error instead of raising
        // SIGPIPE in the test process.
        const ssize_t w = ::send(peerFd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            throw std::runtime_error("peer write failed");
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

std::vector<std::uint8_t> SocketPair::peerRead(std::size_t n) const {
    std::vector<std::uint8_t> out(n);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(peerFd, out.data() + got, n - got, 0);
        // A zero return means the client end closed before n bytes arrived, which is thrown like
        // an error.
        if (r <= 0)
            throw std::runtime_error("peer read failed");
        got += static_cast<std::size_t>(r);
    }
    return out;
}

namespace {

class SocketPairHandler : public net::IOHandler {
public:
    explicit SocketPairHandler(SocketPair& pair) : m_pair(pair) {}
    int open(const std::string&, int, int, const net::StatusCallback&) override {
        const int fd = m_pair.clientFd;
        // After the first open the field holds -1, so a second open throws.
        if (fd < 0)
            throw net::NetError("socket pair already used");
        // Clearing the field hands the descriptor over; the destructor will not close it.
        m_pair.clientFd = -1;
        return fd;
    }

private:
    SocketPair& m_pair;
};

} // namespace

std::unique_ptr<net::IOHandler> makeSocketPairHandler(SocketPair& pair) {
    return std::make_unique<SocketPairHandler>(pair);
}

} // namespace testing_support
