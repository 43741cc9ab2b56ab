#include "net/TcpClient.h"

#include "net/Socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace net {

namespace {

/// Waits up to ms (< 0: forever) for a byte or the end of the stream; false only on silence.
bool pollReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r != 0;
}

} // namespace

struct TcpClient::Connection {
    int fd = -1;
    int users = 0;     ///< reads and writes currently inside the socket
    bool shut = false; ///< shut down: no new read or write may start; closed when users drops to 0
};

// Keeps the socket open for the span of one read or write. A disconnect() meanwhile shuts the socket down,
// which wakes the blocked call, and leaves the close to the last user, so the descriptor's number cannot be
// handed to another file while a call still uses it.
class TcpClient::FdUse {
public:
    explicit FdUse(TcpClient& client) : m_lock(client.m_lock) {
        std::lock_guard guard(m_lock);
        if (!client.m_connection || client.m_connection->shut)
            return;
        m_connection = client.m_connection;
        ++m_connection->users;
    }
    ~FdUse() {
        if (!m_connection)
            return;
        std::lock_guard guard(m_lock);
        if (--m_connection->users == 0 && m_connection->shut && m_connection->fd >= 0) {
            ::close(m_connection->fd);
            m_connection->fd = -1;
        }
    }
    FdUse(const FdUse&) = delete;
    FdUse& operator=(const FdUse&) = delete;

    int fd() const { return m_connection ? m_connection->fd : -1; }
    Connection* connection() const { return m_connection.get(); }
    int require() const {
        if (!m_connection)
            throw NetError("Not connected.");
        return m_connection->fd;
    }

private:
    std::mutex& m_lock;
    std::shared_ptr<Connection> m_connection;
};

TcpClient::TcpClient() = default;

TcpClient::~TcpClient() {
    // No status report here: the callback's owner may already be half destroyed.
    shutDown(m_connection.get());
}

void TcpClient::setIOHandler(std::unique_ptr<IOHandler> handler) {
    m_handler = std::move(handler);
}

std::unique_ptr<IOHandler> TcpClient::takeIOHandler() {
    return std::move(m_handler);
}

void TcpClient::reportStatus(const std::string& text) const {
    if (m_status)
        m_status(text);
}

void TcpClient::connect(int timeoutMs) {
    disconnect();
    if (!m_handler)
        m_handler = makeDirectHandler();
    Socket socket(m_handler->open(m_host, m_port, timeoutMs, m_status));
    if (m_handler->isHttpTunnel()) {
        // A refusing proxy's socket carries its error page, not the server: never hand it out.
        const int status = m_handler->proxyStatus();
        if (status < 200 || status > 299) {
            reportStatus("Disconnected.");
            return;
        }
    }
    const int noDelay = m_noDelay ? 1 : 0;
    ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    auto connection = std::make_shared<Connection>();
    connection->fd = socket.release();
    {
        std::lock_guard guard(m_lock);
        m_connection = std::move(connection);
    }
    reportStatus("Connected.");
}

void TcpClient::adopt(TcpClient& other) {
    if (&other == this)
        return;
    shutDown(current().get());
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard guard(other.m_lock);
        connection = std::move(other.m_connection);
    }
    {
        std::lock_guard guard(m_lock);
        m_connection = std::move(connection);
    }
    m_handler = std::move(other.m_handler);
    m_host = other.m_host;
    m_port = other.m_port;
    m_noDelay = other.m_noDelay;
}

bool TcpClient::connected() const {
    std::lock_guard guard(m_lock);
    return m_connection && !m_connection->shut;
}

std::shared_ptr<TcpClient::Connection> TcpClient::current() const {
    std::lock_guard guard(m_lock);
    return m_connection;
}

bool TcpClient::shutDown(Connection* connection) {
    std::lock_guard guard(m_lock);
    if (!connection || connection->shut)
        return false;
    connection->shut = true;
    ::shutdown(connection->fd, SHUT_RDWR);
    if (connection->users == 0) {
        ::close(connection->fd);
        connection->fd = -1;
    }
    return true;
}

void TcpClient::disconnect() {
    const auto connection = current();
    if (!connected())
        return;
    reportStatus("Disconnecting.");
    if (shutDown(connection.get()))
        reportStatus("Disconnected.");
}

void TcpClient::fail(const FdUse& use, const std::string& why, NetFailure failure) {
    // Only the connection the call used: a connect() since then has a new one that must stay.
    if (!shutDown(use.connection()))
        throw NetError("Disconnected."); // another thread's disconnect() ended the call
    reportStatus("Disconnected.");
    throw NetError(why, failure);
}

void TcpClient::readExact(void* buf, std::size_t n) {
    FdUse use(*this);
    const int fd = use.require();
    auto* p = static_cast<char*>(buf);
    std::size_t got = 0;
    while (got < n) {
        if (m_readTimeoutMs > 0 && !pollReadable(fd, m_readTimeoutMs))
            throw NetTimeoutError("Read timed out.");
        const ssize_t r = ::recv(fd, p + got, n - got, 0);
        if (r > 0)
            got += static_cast<std::size_t>(r);
        else if (r == 0)
            fail(use, "Connection closed gracefully.", NetFailure::Closed);
        else if (errno != EINTR)
            fail(use, std::string("Receive failed: ") + std::strerror(errno));
    }
}

void TcpClient::writeAll(const void* buf, std::size_t n) {
    FdUse use(*this);
    const int fd = use.require();
    const auto* p = static_cast<const char*>(buf);
    std::size_t sent = 0;
    while (sent < n) {
        const ssize_t r = ::send(fd, p + sent, n - sent, MSG_NOSIGNAL);
        if (r > 0)
            sent += static_cast<std::size_t>(r);
        else if (r == 0 || errno != EINTR)
            fail(use, std::string("Send failed: ") + std::strerror(errno));
    }
}

bool TcpClient::waitReadable(int ms) {
    FdUse use(*this);
    return use.fd() < 0 || pollReadable(use.fd(), ms < 0 ? -1 : ms);
}

} // namespace net
