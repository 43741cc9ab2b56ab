/*
 * Opens a TCP connection to the proxy and runs the SOCKS 4, 4A or 5 handshake for the target over
 * it, all under one Deadline built from the time-out. open() checks host and port, builds the
 * SOCKS 4 or 4A request before contacting the proxy, connects with connectTcp(), calls negotiate()
 * and hands back a blocking descriptor released from the Socket. negotiate() either sends the
 * prepared SOCKS 4 request and checks the 8-byte reply, or runs the SOCKS 5 method choice, the
 * optional user name and password exchange and the connect request. A refusal or a malformed reply
 * throws NetError with a matching NetFailure.
 */
#include "net/SocksIOHandler.h"

#include "net/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace net {

namespace {

constexpr std::uint8_t kSocks4Granted = 90;
constexpr std::uint8_t kMethodNone = 0x00;
constexpr std::uint8_t kMethodLogin = 0x02;
constexpr std::uint8_t kMethodRefused = 0xFF;
constexpr std::uint8_t kAtypIPv4 = 1;
constexpr std::uint8_t kAtypName = 3;
constexpr std::uint8_t kAtypIPv6 = 4;

// Two bytes, high byte first: port 8080 (0x1F90) appends 0x1F, then 0x90.
void appendPort(std::string& out, int port) {
    out += static_cast<char>(port >> 8 & 0xFF);
    out += static_cast<char>(port & 0xFF);
}

/// A length-prefixed field of the SOCKS 5 exchanges: at most 255 bytes.
void appendCounted(std::string& out, const std::string& field, const char* what) {
    if (field.size() > 255)
        throw NetError(std::string("The SOCKS 5 ") + what + " is longer than 255 bytes.");
    // One length byte, then the field unchanged.
    out += static_cast<char>(field.size());
    out += field;
}

std::string socks4ReplyText(std::uint8_t code) {
    switch (code) {
    case 91:
        return "request rejected or failed";
    case 92:
        return "the proxy could not reach the identd service of this computer";
    case 93:
        return "the identd service reported another user id";
    default:
        return "unknown reply " + std::to_string(code);
    }
}

// 91 is a plain refusal; 92 and 93 are the identd check of the user id, the SOCKS 4 form of a login.
NetFailure socks4Failure(std::uint8_t code) {
    if (code == 91)
        return NetFailure::ProxyRefusedTarget;
    return code == 92 || code == 93 ? NetFailure::ProxyAuthentication : NetFailure::ProxyProtocol;
}

std::string socks5ReplyText(std::uint8_t code) {
    static const char* const kTexts[] = {"succeeded",
                                         "general SOCKS server failure",
                                         "connection not allowed by ruleset",
                                         "network unreachable",
                                         "host unreachable",
                                         "connection refused",
                                         "TTL expired",
                                         "command not supported",
                                         "address type not supported"};
    // Reply codes 0 to 8 index the table; any higher code is shown by its number.
    return code < std::size(kTexts) ? kTexts[code] : "unknown reply " + std::to_string(code);
}

} // namespace

TSocksIOHandler::TSocksIOHandler(ProxySettings proxy) : m_proxy(std::move(proxy)) {}

int TSocksIOHandler::open(const std::string& host, int port, int timeoutMs, const StatusCallback& status) {
    checkHostName(host);
    checkPort(port);
    const Deadline deadline(timeoutMs);
    // Version 3 selects SOCKS 5; 1 and 2 both go through the SOCKS 4 request.
    const bool socks5Proxy = m_proxy.socksVersion == 3;
    // SOCKS 4 resolves before the proxy is contacted, so a bad name costs no proxy connection.
    const std::string request = socks5Proxy ? std::string() : socks4Request(host, port, deadline);
    // This connects to the proxy, not the target, so status reports the proxy's name and address.
    Socket socket = connectTcp(m_proxy.host, m_proxy.port, deadline, status);
    negotiate(socket, host, port, request, deadline);
    // The handshake ran on a non-blocking socket, but open() must return a blocking descriptor;
    // release() keeps the Socket from closing it.
    socket.setBlocking(true);
    return socket.release();
}

void TSocksIOHandler::negotiate(Socket& socket, const std::string& host, int port, const std::string& socks4,
                                const Deadline& deadline) const {
    if (m_proxy.socksVersion == 3) {
        socks5(socket, host, port, deadline);
    } else {
        socket.sendAll(socks4.data(), socks4.size(), deadline);
        socks4Reply(socket, deadline);
    }
}

std::string TSocksIOHandler::socks4Request(const std::string& host, int port, const Deadline& deadline) const {
    in_addr ip{};
    // An IPv4 literal is sent as it is under both SOCKS 4 and 4A.
    const bool literal = ::inet_pton(AF_INET, host.c_str(), &ip) == 1;
    const bool sendName = m_proxy.socksVersion == 2 && !literal;
    if (!literal && !sendName) {
        // Plain SOCKS 4 can carry only an IPv4 address, so a name is resolved for AF_INET here and
        // its first address is used.
        const Address a = resolve(host, port, AF_INET, deadline).front();
        ip = reinterpret_cast<const sockaddr_in&>(a.addr).sin_addr;
    }
    if (sendName)
        ip.s_addr = htonl(1); // 0.0.0.1: "the name follows"
    // Version byte 4 and command 1 (connect), followed by the port, the address and the user id.
    std::string out{4, 1};
    appendPort(out, port);
    out.append(reinterpret_cast<const char*>(&ip.s_addr), 4);
    // The user id is sent only when authentication is on; the zero byte that ends it is always
    // sent.
    if (m_proxy.authentication)
        out += m_proxy.userName;
    out += '\0';
    if (sendName)
        out += host + '\0';
    return out;
}

void TSocksIOHandler::socks4Reply(Socket& socket, const Deadline& deadline) const {
    // The reply is 8 bytes; only the second one, the code, is checked.
    std::uint8_t reply[8];
    socket.recvExact(reply, sizeof reply, deadline);
    if (reply[1] != kSocks4Granted)
        throw NetError("The SOCKS 4 proxy refused the connection: " + socks4ReplyText(reply[1]) + ".",
                       socks4Failure(reply[1]));
}

void TSocksIOHandler::socks5(Socket& socket, const std::string& host, int port, const Deadline& deadline) const {
    std::string hello{5};
    // Offers login only when credentials are configured: the greeting is 5, 2, 0x00, 0x02 with
    // them and 5, 1, 0x00 without.
    if (m_proxy.authentication)
        hello += {2, static_cast<char>(kMethodNone), static_cast<char>(kMethodLogin)};
    else
        hello += {1, static_cast<char>(kMethodNone)};
    socket.sendAll(hello.data(), hello.size(), deadline);
    std::uint8_t choice[2];
    socket.recvExact(choice, sizeof choice, deadline);
    if (choice[0] != 5)
        throw NetError("The proxy does not speak SOCKS 5.", NetFailure::ProxyProtocol);
    // A proxy that picks login while no credentials are configured, or accepts none of the offered
    // methods (0xFF), fails as an authentication problem.
    if (choice[1] == kMethodLogin && m_proxy.authentication)
        socks5Login(socket, deadline);
    else if (choice[1] != kMethodNone)
        throw choice[1] == kMethodRefused || choice[1] == kMethodLogin
            ? NetError("The SOCKS 5 proxy requires authentication.", NetFailure::ProxyAuthentication)
            : NetError("The SOCKS 5 proxy chose an unknown authentication method.", NetFailure::ProxyProtocol);

    // Version 5, command 1 (connect) and a reserved 0, then the address type, the address and the
    // port.
    std::string request{5, 1, 0};
    // Sixteen bytes hold either an IPv4 or an IPv6 address from inet_pton().
    std::uint8_t raw[16];
    if (::inet_pton(AF_INET, host.c_str(), raw) == 1) {
        request += static_cast<char>(kAtypIPv4);
        request.append(reinterpret_cast<const char*>(raw), 4);
    } else if (::inet_pton(AF_INET6, host.c_str(), raw) == 1) {
        request += static_cast<char>(kAtypIPv6);
        request.append(reinterpret_cast<const char*>(raw), 16);
    } else {
        request += static_cast<char>(kAtypName);
        appendCounted(request, host, "host name");
    }
    appendPort(request, port);
    socket.sendAll(request.data(), request.size(), deadline);

    std::uint8_t head[4];
    socket.recvExact(head, sizeof head, deadline);
    if (head[0] != 5)
        throw NetError("The proxy does not speak SOCKS 5.", NetFailure::ProxyProtocol);
    if (head[1] != 0)
        throw NetError("The SOCKS 5 proxy refused the connection: " + socks5ReplyText(head[1]) + ".",
                       NetFailure::ProxyRefusedTarget);
    // The bound address that follows is of no use here, but must be taken off the stream.
    std::size_t rest = 2;
    // Besides the port's 2 bytes, the bound address takes 4 or 16 bytes or a counted name; a
    // 10-byte name, for example, gives rest = 12.
    if (head[3] == kAtypIPv4) {
        rest += 4;
    } else if (head[3] == kAtypIPv6) {
        rest += 16;
    } else if (head[3] == kAtypName) {
        std::uint8_t length = 0;
        socket.recvExact(&length, 1, deadline);
        rest += length;
    } else {
        throw NetError("The SOCKS 5 proxy answered with an unknown address type.", NetFailure::ProxyProtocol);
    }
    // The largest possible remainder is a 255-byte name plus the 2-byte port, 257 bytes in all.
    std::uint8_t skip[255 + 2];
    socket.recvExact(skip, rest, deadline);
}

void TSocksIOHandler::socks5Login(Socket& socket, const Deadline& deadline) const {
    // Sub-negotiation version 1, then the counted user name and the counted password.
    std::string login{1};
    appendCounted(login, m_proxy.userName, "user name");
    appendCounted(login, m_proxy.password, "password");
    socket.sendAll(login.data(), login.size(), deadline);
    std::uint8_t reply[2];
    socket.recvExact(reply, sizeof reply, deadline);
    // A non-zero status byte is a rejection.
    if (reply[1] != 0)
        throw NetError("The SOCKS 5 proxy refused the user name or password.", NetFailure::ProxyAuthentication);
}

} // namespace net
