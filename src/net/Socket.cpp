/*
 * Implements the building blocks the handlers share: a monotonic deadline, an owner for a socket
 * descriptor whose send and receive loops wait with poll() on a non-blocking socket, host name
 * resolution and a TCP connect. Every waiting step takes the same Deadline, so the lookup, the
 * connect and any handshake after it share one time budget instead of each getting a fresh one.
 * resolve() hands a name lookup to a detached thread through a shared Lookup, so the caller can
 * stop waiting when the deadline passes. connectTcp() resolves, tries the addresses in order and
 * returns a still non-blocking Socket, which the caller later releases.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace net {

namespace {

std::string errnoText(int err) {
    return std::strerror(err);
}

/// poll() on one descriptor until ready or the deadline; 0 on time-out, > 0 when ready.
int pollUntil(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // remainingMs() is asked again on every pass, so a retry after EINTR waits only for what
        // is left of the deadline; -1 for an unbounded deadline blocks until the descriptor is
        // ready.
        const int r = ::poll(&p, 1, deadline.remainingMs());
        if (r >= 0)
            return r;
        if (errno != EINTR)
            throw NetError("poll failed: " + errnoText(errno));
    }
}

std::vector<Address> toAddresses(const addrinfo* list) {
    std::vector<Address> out;
    for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
        // An entry longer than sockaddr_storage cannot be copied into Address, so it is dropped,
        // which can leave the list empty.
        if (ai->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address a;
        std::memcpy(&a.addr, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        out.push_back(a);
    }
    return out;
}

// The result of a name lookup on a helper thread. Shared with that thread, which may outlive an
// abandoned wait; whoever lets go last frees it.
struct Lookup {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    int rc = 0;
    addrinfo* result = nullptr;
    // Frees the list the helper thread stored, on whichever side drops the last reference.
    ~Lookup() {
        if (result)
            freeaddrinfo(result);
    }
};

// Turns the errno of the last failed attempt into a failure kind; 0, when no attempt got as far as
// an error, lands in Other.
NetFailure connectFailure(int err) {
    switch (err) {
    case ECONNREFUSED:
        return NetFailure::Refused;
    case ENETUNREACH:
    case EHOSTUNREACH:
        return NetFailure::Unreachable;
    case ETIMEDOUT:
        return NetFailure::TimedOut;
    default:
        return NetFailure::Other;
    }
}

void report(const StatusCallback& status, const std::string& text) {
    if (status)
        status(text);
}

} // namespace

// A zero or negative time-out still computes m_at, but m_bounded is false, so remainingMs() and
// resolve() ignore that time.
Deadline::Deadline(int timeoutMs)
    : m_bounded(timeoutMs > 0), m_at(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

int Deadline::remainingMs() const {
    if (!m_bounded)
        return -1;
    // Rounded up so that, say, 0.3 ms left gives 1 instead of 0; poll() with 0 would return at
    // once and report a time-out before the deadline has passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_at - std::chrono::steady_clock::now()).count();
    // Clamped to INT_MAX because poll() takes an int; a deadline that has passed gives 0, which
    // makes pollUntil() report a time-out at once.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

Socket::~Socket() {
    if (m_fd >= 0)
        ::close(m_fd);
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed before this object takes over the other one, and the
        // self-move check keeps a socket from closing its own descriptor.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int Socket::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Socket::setBlocking(bool blocking) {
    // Read-modify-write, so only O_NONBLOCK changes and the other status flags stay as they were.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0)
        throw NetError("fcntl failed: " + errnoText(errno));
}

void Socket::sendAll(const void* data, std::size_t n, const Deadline& deadline) {
    const auto* p = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < n) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const ssize_t r = ::send(m_fd, p + sent, n - sent, MSG_NOSIGNAL);
        if (r > 0) {
            sent += static_cast<std::size_t>(r);
        } else if (r < 0 && errno == EINTR) {
            continue;
        } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full send buffer means waiting for room; a positive poll result only sends the
            // loop back to send().
            if (pollUntil(m_fd, POLLOUT, deadline) == 0)
                throw NetError("Timed out while sending.", NetFailure::TimedOut);
        } else {
            throw NetError("Send failed: " + errnoText(errno));
        }
    }
}

void Socket::recvExact(void* data, std::size_t n, const Deadline& deadline) {
    auto* p = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(m_fd, p + got, n - got, 0);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
        } else if (r == 0) {
            throw NetError("Connection closed by the peer.", NetFailure::Closed);
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (pollUntil(m_fd, POLLIN, deadline) == 0)
                throw NetError("Timed out while receiving.", NetFailure::TimedOut);
        } else {
            // A reset by the peer counts as Closed, the same as an orderly end of stream.
            throw NetError("Receive failed: " + errnoText(errno),
                           errno == ECONNRESET ? NetFailure::Closed : NetFailure::Other);
        }
    }
}

bool Socket::waitReadable(const Deadline& deadline) const {
    // poll() also reports hang-ups and errors as ready, so an end of stream or a failed socket
    // returns true as well.
    return pollUntil(m_fd, POLLIN, deadline) > 0;
}

std::string Address::text() const {
    char buf[INET6_ADDRSTRLEN] = {};
    // Any family other than AF_INET6 is read as IPv4.
    const void* raw = family() == AF_INET6
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(addr).sin_addr);
    return ::inet_ntop(family(), raw, buf, sizeof buf) ? buf : "?";
}

void checkHostName(const std::string& host) {
    if (host.empty() || host.size() > 255)
        throw NetError("Invalid host name.");
    // Bytes from 0x80 upward pass, so a UTF-8 name is accepted; space, control characters and DEL
    // are not.
    for (const unsigned char c : host)
        if (c <= 0x20 || c == 0x7f)
            throw NetError("Invalid host name.");
}

void checkPort(int port) {
    if (port < 1 || port > 65535)
        throw NetError("Invalid port " + std::to_string(port) + ".");
}

std::vector<Address> resolve(const std::string& host, int port, int family, const Deadline& deadline) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    const std::string service = std::to_string(port);

    // Addresses need no lookup and no thread.
    addrinfo* numeric = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &numeric) == 0) {
        auto out = toAddresses(numeric);
        ::freeaddrinfo(numeric);
        return out;
    }

    // getaddrinfo has no time-out of its own: run it on a helper thread and stop waiting at the deadline.
    hints.ai_flags = AI_NUMERICSERV;
    // Shared ownership lets the detached thread finish and store its result after this function
    // has already thrown on a time-out.
    auto lookup = std::make_shared<Lookup>();
    try {
        // host, service and hints are captured by value because the caller's copies may be gone
        // before the thread runs.
        std::thread([lookup, host, service, hints] {
            addrinfo* result = nullptr;
            const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
            std::lock_guard guard(lookup->lock);
            lookup->rc = rc;
            lookup->result = result;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        throw NetError(std::string("Cannot resolve host name: ") + e.what());
    }
    std::unique_lock guard(lookup->lock);
    // The predicate covers spurious wake-ups and a thread that finished before the wait began.
    const auto finished = [&] { return lookup->finished; };
    if (!deadline.bounded())
        lookup->done.wait(guard, finished);
    else if (!lookup->done.wait_until(guard, deadline.at(), finished))
        throw NetError("Timed out resolving host name " + host + ".", NetFailure::TimedOut);
    if (lookup->rc != 0)
        throw NetError("Cannot resolve host name " + host + ": " + ::gai_strerror(lookup->rc),
                       NetFailure::NameNotFound);
    auto out = toAddresses(lookup->result);
    if (out.empty())
        throw NetError("Host name " + host + " has no address.", NetFailure::NameNotFound);
    return out;
}

Socket connectTcp(const std::string& host, int port, const Deadline& deadline, const StatusCallback& status) {
    checkPort(port);
    if (host.empty())
        throw NetError("No host name given.");
    report(status, "Resolving hostname " + host + ".");
    const auto addresses = resolve(host, port, AF_UNSPEC, deadline);
    const std::string where = host + ":" + std::to_string(port);
    int lastErrno = 0;
    for (const Address& a : addresses) {
        report(status, "Connecting to " + a.text() + ".");
        // Non-blocking, so connect() returns at once and the wait goes through poll() under the
        // deadline; the Socket closes the descriptor when a failed attempt moves on.
        Socket s(::socket(a.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
        if (s.fd() < 0) {
            lastErrno = errno;
            continue;
        }
        if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&a.addr), a.length) == 0)
            return s;
        // EINPROGRESS is the normal answer of a non-blocking connect; any other error moves on to
        // the next address.
        if (errno != EINPROGRESS) {
            lastErrno = errno;
            continue;
        }
        // A time-out ends the whole connect instead of trying the next address, since every later
        // attempt would share the same spent deadline.
        if (pollUntil(s.fd(), POLLOUT, deadline) == 0)
            throw NetError("Connect to " + where + " timed out.", NetFailure::TimedOut);
        int err = 0;
        socklen_t len = sizeof err;
        // Writability only says the attempt has ended; SO_ERROR tells whether it succeeded, and an
        // error such as ECONNREFUSED sends the loop on to the next address.
        if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) < 0)
            err = errno;
        if (err == 0)
            return s;
        lastErrno = err;
    }
    throw NetError("Cannot connect to " + where + ": " + (lastErrno ? errnoText(lastErrno) : "no address") + ".",
                   connectFailure(lastErrno));
}

} // namespace net
