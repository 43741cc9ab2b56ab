#pragma once
// The HTTP tunnel: a CONNECT request to an HTTP proxy, whose reply decides whether the socket is usable.

#include "net/Proxy.h"
#include "net/TcpClient.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

class Deadline;
class Socket;

/// The proxy's reply is read while a byte arrives within this time.
inline constexpr int kProxyReplySilenceMs = 3000;
/// A reply head longer than this is cut off: a proxy cannot make the client buffer without end.
inline constexpr std::size_t kMaxProxyReplyBytes = 16384;

/// Status and reason phrase of a proxy's reply.
struct HttpProxyReply {
    int status = -1;
    std::string reason;
};

/// Parses the status line: the status is the integer between the first and the second blank (-1 when it
/// is not a number), the reason the text after the second blank up to the line's end. An empty reply
/// counts as "HTTP/1.0 200 OK". Accepts any bytes.
HttpProxyReply parseHttpProxyReply(std::string_view reply);

/// Connects to the proxy and asks it for a tunnel to the target. open() returns the socket whatever the
/// proxy answered; TcpClient::connect() and proxyFailureCode() look at proxyStatus() to tell a refusal.
class THttpProxyIOHandler : public IOHandler {
public:
    explicit THttpProxyIOHandler(ProxySettings proxy);

    int open(const std::string& host, int port, int timeoutMs, const StatusCallback& status) override;
    int proxyStatus() const override { return m_status; }
    std::string proxyReason() const override { return m_reason; }
    bool isHttpTunnel() const override { return true; }

    /// The reply head as received by the last open().
    const std::string& proxyReply() const { return m_reply; }
    /// The CONNECT request for a target, credentials included when authentication is on.
    std::string connectRequest(const std::string& host, int port) const;

private:
    void readReply(const Socket& socket, const Deadline& deadline);

    ProxySettings m_proxy;
    std::string m_reply;
    int m_status = -1; ///< -1 until a reply was parsed
    std::string m_reason;
};

} // namespace net
