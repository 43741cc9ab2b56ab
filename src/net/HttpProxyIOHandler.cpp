#include "net/HttpProxyIOHandler.h"

#include "net/Base64.h"
#include "net/Socket.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace net {

HttpProxyReply parseHttpProxyReply(std::string_view reply) {
    if (reply.empty())
        reply = "HTTP/1.0 200 OK";
    std::string_view line = reply.substr(0, reply.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    HttpProxyReply out;
    const auto first = line.find(' ');
    if (first == std::string_view::npos)
        return out;
    const auto second = line.find(' ', first + 1);
    const std::string_view number =
        line.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (!number.empty() && ec == std::errc() && end == number.data() + number.size())
        out.status = value;
    if (second != std::string_view::npos)
        out.reason = line.substr(second + 1);
    return out;
}

THttpProxyIOHandler::THttpProxyIOHandler(ProxySettings proxy) : m_proxy(std::move(proxy)) {}

std::string THttpProxyIOHandler::connectRequest(const std::string& host, int port) const {
    // An IPv6 address needs brackets to stay apart from the port.
    const bool ipv6 = host.find(':') != std::string::npos;
    const std::string target = (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (m_proxy.authentication)
        request += "Proxy-Authorization: Basic " + base64Encode(m_proxy.userName + ":" + m_proxy.password) + "\r\n";
    return request + "\r\n";
}

int THttpProxyIOHandler::open(const std::string& host, int port, int timeoutMs, const StatusCallback& status) {
    // The target travels inside the request line: a blank or line break in it would rewrite the request.
    checkHostName(host);
    checkPort(port);
    m_reply.clear();
    m_status = -1;
    m_reason.clear();
    const Deadline deadline(timeoutMs);
    Socket socket = connectTcp(m_proxy.host, m_proxy.port, deadline, status);
    const std::string request = connectRequest(host, port);
    try {
        socket.sendAll(request.data(), request.size(), deadline);
    } catch (const NetError&) {
        throw NetError("HTTP proxy send error");
    }
    readReply(socket, deadline);
    HttpProxyReply parsed = parseHttpProxyReply(m_reply);
    m_status = parsed.status;
    m_reason = std::move(parsed.reason);
    socket.setBlocking(true);
    return socket.release();
}

// One byte at a time, so that nothing past the reply is taken from the socket. Ends at the first silence of
// kProxyReplySilenceMs, a failed read, the blank line that closes the reply head (a tunnel's first bytes from
// the server may follow at once and belong to the caller), the size bound, or the set-up's deadline.
void THttpProxyIOHandler::readReply(const Socket& socket, const Deadline& deadline) {
    while (m_reply.size() < kMaxProxyReplyBytes && !m_reply.ends_with("\r\n\r\n") && !m_reply.ends_with("\n\n")) {
        const int left = deadline.remainingMs();
        if (left == 0)
            break;
        if (!socket.waitReadable(Deadline(left < 0 ? kProxyReplySilenceMs : std::min(left, kProxyReplySilenceMs))))
            break;
        char c = 0;
        ssize_t r = 0;
        do {
            r = ::recv(socket.fd(), &c, 1, 0);
        } while (r < 0 && errno == EINTR);
        if (r != 1)
            break;
        m_reply += c;
    }
}

} // namespace net
