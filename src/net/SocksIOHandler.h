#pragma once
// SOCKS 4, 4A and 5 (with RFC 1929 user name and password) in front of a plain TCP connection.

#include "net/Proxy.h"
#include "net/TcpClient.h"

#include <string>

namespace net {

class Deadline;
class Socket;

/// Connects through the SOCKS proxy of the settings (versions 1 = SOCKS 4, 2 = 4A, 3 = 5). SOCKS 4 resolves
/// the target here and sends its IPv4 address; 4A and 5 send the name and let the proxy resolve it.
class TSocksIOHandler : public IOHandler {
public:
    explicit TSocksIOHandler(ProxySettings proxy);

    int open(const std::string& host, int port, int timeoutMs, const StatusCallback& status) override;

    /// The SOCKS 4 or 4A request for the target; SOCKS 4 resolves a name here. Throws NetError.
    std::string socks4Request(const std::string& host, int port, const Deadline& deadline) const;
    /// The exchange over a socket connected to the proxy: SOCKS 4 and 4A send `socks4` (from socks4Request) and
    /// read the reply, SOCKS 5 negotiates in full. Throws NetError for any reply but a grant; a fuzz target
    /// feeds it arbitrary replies.
    void negotiate(Socket& socket, const std::string& host, int port, const std::string& socks4,
                   const Deadline& deadline) const;

private:
    void socks4Reply(Socket& socket, const Deadline& deadline) const;
    void socks5(Socket& socket, const std::string& host, int port, const Deadline& deadline) const;
    void socks5Login(Socket& socket, const Deadline& deadline) const;

    ProxySettings m_proxy;
};

} // namespace net
