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

private:
    std::string socks4Request(const std::string& host, int port, const Deadline& deadline) const;
    void socks4Reply(Socket& socket, const Deadline& deadline) const;
    void socks5(Socket& socket, const std::string& host, int port, const Deadline& deadline) const;
    void socks5Login(Socket& socket, const Deadline& deadline) const;

    ProxySettings m_proxy;
};

} // namespace net
