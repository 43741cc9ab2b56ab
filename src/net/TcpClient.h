#pragma once
// A blocking TCP client for the main, voice, video and transfer connections. Plain C++, no Qt.
//
// Threads: one thread reads and one thread writes at a time (the reader and the writer of a connection);
// disconnect() may be called from any thread and makes a blocked read or write fail at once.
// connect(), setIOHandler() and the setters are called while no other thread uses the client.

#include "net/Proxy.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace net {

/// Any failure of a connection: refused, timed out, closed by the peer, closed by disconnect().
class NetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reaches a target host and port, directly or through a proxy, and returns the connected socket.
class IOHandler {
public:
    virtual ~IOHandler() = default;
    /// Returns a connected, blocking socket descriptor; throws NetError. timeoutMs bounds the whole set-up.
    virtual int open(const std::string& host, int port, int timeoutMs) = 0;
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
    using StatusCallback = std::function<void(const std::string& statusText)>;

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
    void setStatusCallback(StatusCallback cb) { m_status = std::move(cb); }

    /// The handler used by connect(); a plain direct handler when none was attached.
    void setIOHandler(std::unique_ptr<IOHandler> handler);
    IOHandler* ioHandler() const { return m_handler.get(); }
    std::unique_ptr<IOHandler> takeIOHandler();

    /// Connects to host:port through the handler within timeoutMs; throws NetError.
    void connect(int timeoutMs);
    bool connected() const;
    /// Thread-safe; ends blocked reads and writes, which then throw NetError.
    void disconnect();

    /// Reads exactly n bytes; throws NetError on close, failure or read time-out.
    void readExact(void* buf, std::size_t n);
    /// Writes all n bytes; throws NetError.
    void writeAll(const void* buf, std::size_t n);
    /// Milliseconds a read may wait for data; 0 waits forever.
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    /// True when a byte can be read within ms milliseconds (or the connection has closed).
    bool waitReadable(int ms);

private:
    void reportStatus(const std::string& text) const;
    int fd() const { return m_fd.load(); }

    std::string m_host;
    int m_port = 0;
    bool m_noDelay = false;
    int m_readTimeoutMs = 0;
    StatusCallback m_status;
    std::unique_ptr<IOHandler> m_handler;
    std::atomic<int> m_fd{-1};
    std::mutex m_closeLock; ///< serialises disconnect() against itself and connect()
};

} // namespace net
