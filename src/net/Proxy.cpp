/*
 * Builds a TcpClient's socket handler from the proxy settings and explains an HTTP proxy's
 * refusal. attachIOHandler picks a direct, SOCKS or HTTP tunnel handler through the make
 * functions. After connect, proxyFailureCode reads the tunnel's status and httpProxyFailure
 * classifies it.
 */
#include "net/Proxy.h"

#include "net/HttpProxyIOHandler.h"
#include "net/Socket.h"
#include "net/SocksIOHandler.h"
#include "net/TcpClient.h"

#include <stdexcept>

namespace net {

namespace {

class TDirectIOHandler : public IOHandler {
public:
    int open(const std::string& host, int port, int timeoutMs, const StatusCallback& status) override {
        Socket socket = connectTcp(host, port, Deadline(timeoutMs), status);
        socket.setBlocking(true);
        return socket.release();
    }
};

} // namespace

void attachIOHandler(TcpClient& client, const ProxySettings& proxy, bool useNagle) {
    ProxySettings settings = proxy;
    // Credentials are wiped from the copy unless authentication is on, so no handler can send
    // them.
    if (!settings.authentication) {
        settings.userName.clear();
        settings.password.clear();
    }
    if (!settings.useProxy)
        client.setIOHandler(makeDirectHandler());
    else if (settings.socksVersion >= 4)
        client.setIOHandler(makeHttpTunnelHandler(settings));
    else
        client.setIOHandler(makeSocksHandler(settings));
    client.setNoDelay(!useNagle);
}

void releaseIOHandler(TcpClient& client) {
    if (!client.connected() && client.ioHandler())
        client.takeIOHandler();
}

ProxyFailure proxyFailureCode(const TcpClient& client, const ProxySettings& proxy) {
    const IOHandler* handler = client.ioHandler();
    if (!proxy.useProxy || !handler || !handler->isHttpTunnel())
        return {};
    const int status = handler->proxyStatus();
    // Any 2xx opened the tunnel. A reply that did not parse is returned with code -1.
    if (status >= 200 && status <= 299)
        return {};
    return {status, handler->proxyReason()};
}

NetFailure httpProxyFailure(int status) {
    if (status == 401 || status == 407)
        return NetFailure::ProxyAuthentication;
    // For example, 403 refuses the target, -1 is a protocol failure and 407 asks for credentials.
    return status < 0 ? NetFailure::ProxyProtocol : NetFailure::ProxyRefusedTarget;
}

std::unique_ptr<IOHandler> makeDirectHandler() {
    return std::make_unique<TDirectIOHandler>();
}

std::unique_ptr<IOHandler> makeSocksHandler(const ProxySettings& proxy) {
    if (proxy.socksVersion <= 0)
        return makeDirectHandler();
    if (proxy.socksVersion > 3)
        throw std::invalid_argument("SOCKS version " + std::to_string(proxy.socksVersion));
    return std::make_unique<TSocksIOHandler>(proxy);
}

std::unique_ptr<IOHandler> makeHttpTunnelHandler(const ProxySettings& proxy) {
    return std::make_unique<THttpProxyIOHandler>(proxy);
}

} // namespace net
