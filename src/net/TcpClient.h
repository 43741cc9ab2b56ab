#pragma once
// A blocking TCP client for the main, voice, video and transfer connections. Plain C++, no Qt.
//
// Threads: one thread reads and one thread writes at a time (the reader and the writer of a connection);
// disconnect() may be called from any thread and makes a blocked read or write fail at once.
// connect(), setIOHandler() and the setters are called while no other thread uses the client.

#include "net/Proxy.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace net {

/// Which step of a connection failed, for callers that explain a failure in their own words (the
/// connection check). Other covers everything without a word of its own.
enum class NetFailure {
    Other = 0,
    NameNotFound,        ///< the host name has no address
    Refused,             ///< nothing listens on that port (or a firewall answers for it)
    Unreachable,         ///< no route to the host or its network
    TimedOut,            ///< no answer within the time allowed
    Closed,              ///< the peer closed the connection
    ProxyAuthentication, ///< the proxy wants other (or any) credentials
    ProxyRefusedTarget,  ///< the proxy will not or cannot connect to the target
    ProxyProtocol,       ///< the proxy does not speak the protocol it was configured for
};

/// Any failure of a connection: refused, timed out, closed by the peer, closed by disconnect().
class NetError : public std::runtime_error {
public:
    explicit NetError(const std::string& what, NetFailure failure = NetFailure::Other)
        : std::runtime_error(what), m_failure(failure) {}
    NetFailure failure() const { return m_failure; }

private:
    NetFailure m_failure;
};

/// A read that waited longer than the read time-out. The connection stays open, but the bytes of a partly
/// read message are lost: a caller that needs framing disconnects.
class NetTimeoutError : public NetError {
public:
    explicit NetTimeoutError(const std::string& what) : NetError(what, NetFailure::TimedOut) {}
};

/// Receives socket state texts for the status line. Runs on whichever thread changed the state.
using StatusCallback = std::function<void(const std::string& statusText)>;

/// Reaches a target host and port, directly or through a proxy, and returns the connected socket.
class IOHandler {
public:
    virtual ~IOHandler() = default;
    /// Returns a connected, blocking socket descriptor; throws NetError. timeoutMs bounds the whole set-up
    /// (0 or less: no bound). status receives "Resolving hostname ..." and "Connecting to ..." for the socket
    /// it opens (the proxy's when there is one).
    virtual int open(const std::string& host, int port, int timeoutMs, const StatusCallback& status) = 0;
    /// The proxy's reply status for an HTTP tunnel (200 when established, -1 unparseable); 0 for the others.
    virtual int proxyStatus() const { return 0; }
    /// The proxy's reason phrase for an HTTP tunnel ("Proxy Authentication Required").
    virtual std::string proxyReason() const { return {}; }
    virtual bool isHttpTunnel() const { return false; }
};

class TcpClient {
public:
    /// Socket state texts for the status line: "Resolving hostname <h>.", "Connecting to <ip>.",
    /// "Connected.", "Disconnecting.", "Disconnected.".
    using StatusCallback = net::StatusCallback;

    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    void setHost(std::string host) { m_host = std::move(host); }
    void setPort(int port) { m_port = port; }
    const std::string& host() const { return m_host; }
    int port() const { return m_port; }
    /// Nagle's algorithm on (false) or off (true); applied at connect.
    void setNoDelay(bool noDelay) { m_noDelay = noDelay; }
    bool noDelay() const { return m_noDelay; }
    void setStatusCallback(StatusCallback cb) { m_status = std::move(cb); }

    /// The handler used by connect(); a plain direct handler when none was attached.
    void setIOHandler(std::unique_ptr<IOHandler> handler);
    IOHandler* ioHandler() const { return m_handler.get(); }
    std::unique_ptr<IOHandler> takeIOHandler();

    /// Takes over other's connection, handler, host and port, leaving other disconnected and without a handler;
    /// this client's own connection is closed first, and its status callback stays. Called while no thread uses
    /// either client (a connection opened on a worker becomes the session's).
    void adopt(TcpClient& other);

    /// Connects to host:port through the handler within timeoutMs; throws NetError.
    /// An HTTP proxy that answers with a status outside 200..299 is no failure of the connect: connect()
    /// returns normally but leaves the client disconnected, and proxyFailureCode() tells the status and
    /// reason. So after connect() a caller checks connected() (or proxyFailureCode()) before using it.
    void connect(int timeoutMs);
    bool connected() const;
    /// Thread-safe; ends blocked reads and writes, which then throw NetError.
    void disconnect();

    /// Reads exactly n bytes; throws NetError on close or failure (the client is then disconnected) and
    /// NetTimeoutError when no byte came within the read time-out.
    void readExact(void* buf, std::size_t n);
    /// Writes all n bytes; throws NetError (the client is then disconnected).
    void writeAll(const void* buf, std::size_t n);
    /// Milliseconds a read may wait for the next bytes; 0 waits forever.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int readTimeout() const { return m_readTimeoutMs; }
    /// True when a byte can be read within ms milliseconds (or the connection has closed); ms < 0 waits
    /// forever.
    bool waitReadable(int ms);

private:
    class FdUse;
    struct Connection;

    void reportStatus(const std::string& text) const;
    std::shared_ptr<Connection> current() const;
    /// Shuts the socket down; closes it now or, when a read or write is still inside it, when the last one
    /// leaves, so that its number cannot be reused under a blocked call. True when this call shut it.
    bool shutDown(Connection* connection);
    /// Ends the connection a failed read or write used, and throws.
    [[noreturn]] void fail(const FdUse& use, const std::string& why, NetFailure failure = NetFailure::Other);

    std::string m_host;
    int m_port = 0;
    bool m_noDelay = false;
    int m_readTimeoutMs = 0;
    StatusCallback m_status;
    std::unique_ptr<IOHandler> m_handler;

    /// Guards m_connection and every Connection's fields; never held across a blocking call.
    mutable std::mutex m_lock;
    /// The current socket; a new connect() makes a new one, so a late user of the old one closes its own.
    std::shared_ptr<Connection> m_connection;
};

} // namespace net
