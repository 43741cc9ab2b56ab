#pragma once
// Proxy settings and the socket handlers that connect through them: SOCKS 4, 4A, 5 and the HTTP tunnel.

#include <memory>
#include <string>

namespace net {

class IOHandler;
class TcpClient;
enum class NetFailure;

/// SocksVersion values of the settings: 0 none, 1 SOCKS 4, 2 SOCKS 4A, 3 SOCKS 5, 4 or more the HTTP tunnel.
struct ProxySettings {
    bool useProxy = false;
    int socksVersion = 0;
    std::string host;
    int port = 1080;
    bool authentication = false;
    std::string userName;
    std::string password;
};

/// Gives a client a fresh handler from the settings: direct when the proxy is off; the HTTP tunnel for
/// version 4 or more; otherwise a SOCKS handler of that version (0 connects directly). Credentials travel
/// only when authentication is on. Sets Nagle on or off.
void attachIOHandler(TcpClient& client, const ProxySettings& proxy, bool useNagle);
/// Frees the handler when the client is not connected; does nothing while connected or without a handler.
void releaseIOHandler(TcpClient& client);

/// 0 unless the proxy is on and the handler is an HTTP tunnel whose status is outside 200..299; then that
/// status (or -1) and the proxy's reason phrase. Asked after TcpClient::connect() returned: a refusing HTTP
/// proxy makes connect() return without a connection, and this tells why.
struct ProxyFailure {
    int code = 0;
    std::string reason;
};
ProxyFailure proxyFailureCode(const TcpClient& client, const ProxySettings& proxy);
/// What an HTTP proxy's refusal status means: 401 and 407 ask for credentials, -1 is no HTTP answer at all,
/// anything else refuses the target.
NetFailure httpProxyFailure(int status);

/// The handlers themselves, for tests and for the HTTP client. They use the settings as given (credentials
/// when authentication is on); makeSocksHandler takes versions 0 (direct) to 3 and throws
/// std::invalid_argument for others.
std::unique_ptr<IOHandler> makeDirectHandler();
std::unique_ptr<IOHandler> makeSocksHandler(const ProxySettings& proxy);
std::unique_ptr<IOHandler> makeHttpTunnelHandler(const ProxySettings& proxy);

} // namespace net
