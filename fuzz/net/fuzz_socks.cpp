// A SOCKS proxy's replies over arbitrary bytes, through a real socket: the first byte picks the version (4, 4A
// or 5), whether a login is offered and whether the target is an address or a name; the rest is all the proxy
// ever says before it closes. Every reply but a grant must end in NetError, never a crash or an endless wait.

#include "net/Socket.h"
#include "net/SocksIOHandler.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    net::ProxySettings proxy;
    proxy.useProxy = true;
    proxy.socksVersion = 1 + control % 3;
    proxy.authentication = (control & 4) != 0;
    proxy.userName = "teacher";
    proxy.password = "secret";
    const net::TSocksIOHandler handler(proxy);
    // SOCKS 4 resolves names itself, so it always gets an address: nothing here may touch the resolver.
    const bool name = (control & 8) != 0 && proxy.socksVersion != 1;
    const std::string host = name ? "room.example" : (control & 16 ? "::1" : "10.1.2.3");

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds) != 0)
        return 0;
    // The proxy's side: everything it will say is queued at once, then it closes, so every read ends.
    const ssize_t written = ::write(fds[1], data + 1, size - 1);
    (void)written;
    ::shutdown(fds[1], SHUT_WR);
    net::Socket socket(fds[0]);
    try {
        const net::Deadline deadline(2000);
        const std::string request =
            proxy.socksVersion == 3 ? std::string() : handler.socks4Request(host, 9910, deadline);
        handler.negotiate(socket, host, 9910, request, deadline);
    } catch (const net::NetError&) {
    }
    ::close(fds[1]);
    return 0;
}
