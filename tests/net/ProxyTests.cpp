// The proxy handlers against real proxies (danted, microsocks, tinyproxy, a Perl SOCKS 4A server) on
// loopback, the HTTP tunnel against scripted proxies, and the pure pieces (reply parse, Base64, request).

#include "ProxyAt.h"

#include "net/Base64.h"
#include "net/HttpProxyIOHandler.h"
#include "net/Proxy.h"
#include "net/SocksIOHandler.h"
#include "net/TcpClient.h"
#include "support/NetTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using nettest::LoopbackServer;
using testing::HasSubstr;

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/// A client set up as every connection of the program is: handler from the settings, then connect. Its
/// reads time out, so that a fault fails the test instead of hanging it.
std::unique_ptr<net::TcpClient> connectThrough(const net::ProxySettings& proxy, const std::string& host, int port,
                                               int timeoutMs = 7000) {
    // The handler is attached before host, port and read time-out are set and connect runs, so the
    // proxy handshake happens inside connect and a failure there surfaces as a NetError thrown
    // from this function.
    auto client = std::make_unique<net::TcpClient>();
    net::attachIOHandler(*client, proxy, false);
    client->setHost(host);
    client->setPort(port);
    client->setReadTimeout(5000);
    client->connect(timeoutMs);
    return client;
}

// Writes text and reads back exactly as many bytes; against an echo server the result equals text
// only if the path carries data both ways unchanged.
std::string roundTrip(net::TcpClient& client, const std::string& text) {
    client.writeAll(text.data(), text.size());
    std::string back(text.size(), '\0');
    client.readExact(back.data(), back.size());
    return back;
}

/// Whatever the handler throws, as text; empty when it connected.
std::string connectError(const net::ProxySettings& proxy, const std::string& host, int port, int timeoutMs = 7000) {
    // The client made here is dropped at once; only whether connect threw matters.
    try {
        connectThrough(proxy, host, port, timeoutMs);
    } catch (const net::NetError& e) {
        return e.what();
    }
    return {};
}

} // namespace

// The cases pin the parser's rules: an empty reply reads as 200 OK, a status that is not plain
// digits or overflows gives -1, the reason is whatever follows the space after the status even
// without a line end, and a reply with no status line gives -1 and an empty reason.
TEST(HttpProxyReply, ParsesStatusAndReasonOfAnyReply) {
    struct Case {
        std::string reply;
        int status;
        std::string reason;
    };
    // With two blanks the status field is empty, so the status is -1 and the reason starts at
    // "200"; the explicit length of the last but one case keeps its string past the embedded zero
    // byte, so the parser sees the bytes after it.
    const Case cases[] = {
        {"HTTP/1.0 200 Connection established\r\nProxy-agent: tinyproxy/1.11.1\r\n\r\n", 200, "Connection established"},
        {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"x\"\r\n\r\n<html>", 407,
         "Proxy Authentication Required"},
        {"", 200, "OK"},
        {"garbage\r\n\r\n", -1, ""},
        {"HTTP/1.1 abc Bad Thing\r\n\r\n", -1, "Bad Thing"},
        {"HTTP/1.1 200\r\n\r\n", 200, ""},
        {"HTTP/1.1 99999999999 Too Big\r\n", -1, "Too Big"},
        {"HTTP/1.1 502 Bad Gateway", 502, "Bad Gateway"},
        {"HTTP/1.1  200 Two Blanks\r\n", -1, "200 Two Blanks"},
        {std::string("HTTP/1.1 2\0\x01 x\r\n", 17), -1, "x"},
        {"\r\n\r\n", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto parsed = net::parseHttpProxyReply(c.reply);
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.reason, c.reason);
    }
}

// Covers the padding for one and two leftover bytes, the user:password string the tunnel tests
// send, and high bytes, which come out right only when treated as unsigned.
TEST(Base64, EncodesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"alice:s3cret", "YWxpY2U6czNjcmV0"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(net::base64Encode(in), out) << in;
}

// The request names the target twice, in the CONNECT line and the Host header, and adds
// Proxy-Authorization only when the settings carry a login, holding user:password in Base64 as in
// the Base64 test.
TEST(HttpTunnel, BuildsTheConnectRequest) {
    const net::THttpProxyIOHandler plain(proxyAt(4, 3128));
    EXPECT_EQ(plain.connectRequest("rooms.example.org", 9910),
              "CONNECT rooms.example.org:9910 HTTP/1.1\r\nHost: rooms.example.org:9910\r\n\r\n");
    const net::THttpProxyIOHandler withLogin(proxyAt(4, 3128, "alice", "s3cret"));
    EXPECT_EQ(withLogin.connectRequest("10.1.2.3", 443), "CONNECT 10.1.2.3:443 HTTP/1.1\r\nHost: 10.1.2.3:443\r\n"
                                                         "Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n\r\n");
    // An IPv6 literal is wrapped in brackets so its colons are not read as the port separator.
    EXPECT_EQ(plain.connectRequest("::1", 80), "CONNECT [::1]:80 HTTP/1.1\r\nHost: [::1]:80\r\n\r\n");
}

// With useProxy off the handler is always direct; with it on, version 0 stays direct, 1 to 3 pick
// the SOCKS handler, and 4 and 7 pick the HTTP tunnel.
TEST(AttachIOHandler, ChoosesTheHandlerFromTheSettings) {
    enum Kind { Direct, Socks, Tunnel };
    struct Case {
        bool useProxy;
        int version;
        Kind kind;
    };
    for (const Case c : {Case{false, 3, Direct}, Case{false, 4, Direct}, Case{true, 0, Direct}, Case{true, 1, Socks},
                         Case{true, 2, Socks}, Case{true, 3, Socks}, Case{true, 4, Tunnel}, Case{true, 7, Tunnel}}) {
        SCOPED_TRACE(testing::Message() << c.useProxy << " " << c.version);
        net::TcpClient client;
        auto proxy = proxyAt(c.version, 1080);
        proxy.useProxy = c.useProxy;
        // The third argument is true for even versions and the expected noDelay is its opposite:
        // version 3 passes false and must leave noDelay on, version 4 passes true and must leave
        // it off.
        net::attachIOHandler(client, proxy, c.version % 2 == 0);
        ASSERT_NE(client.ioHandler(), nullptr);
        const bool socks = dynamic_cast<net::TSocksIOHandler*>(client.ioHandler()) != nullptr;
        EXPECT_EQ(socks, c.kind == Socks);
        EXPECT_EQ(client.ioHandler()->isHttpTunnel(), c.kind == Tunnel);
        EXPECT_EQ(client.noDelay(), c.version % 2 != 0);
    }
}

// releaseIOHandler leaves the handler of a connected client in place, removes it once the client
// is disconnected, and does nothing when called again with none attached.
TEST(AttachIOHandler, ReleaseKeepsTheHandlerOfAConnectedClient) {
    LoopbackServer server(nettest::echoHandler());
    net::TcpClient client;
    net::attachIOHandler(client, {}, false);
    client.setHost("127.0.0.1");
    client.setPort(server.port());
    client.connect(7000);
    net::releaseIOHandler(client);
    EXPECT_NE(client.ioHandler(), nullptr);
    client.disconnect();
    net::releaseIOHandler(client);
    EXPECT_EQ(client.ioHandler(), nullptr);
    net::releaseIOHandler(client); // no handler: nothing to do
}

// Version 1 is SOCKS 4, 2 is SOCKS 4A and 3 is SOCKS 5; version 2 appears only with an address,
// since dante resolves no 4A names.
TEST(SocksProxy, DanteCarriesSocks4And5ToNamesAndAddresses) {
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startDante());
    LoopbackServer echo(nettest::echoHandler());
    struct Case {
        int version;
        const char* host;
    };
    for (const Case c : {Case{1, "127.0.0.1"}, Case{1, "localhost"}, Case{2, "127.0.0.1"}, Case{3, "127.0.0.1"},
                         Case{3, "localhost"}}) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " to " << c.host);
        const auto proxy = proxyAt(c.version, proxies.dante.port());
        auto client = connectThrough(proxy, c.host, echo.port());
        ASSERT_TRUE(client->connected());
        EXPECT_EQ(roundTrip(*client, "through dante"), "through dante");
        // proxyFailureCode reports 0 for a connection the proxy accepted.
        EXPECT_EQ(net::proxyFailureCode(*client, proxy).code, 0);
    }
    // The proxy, not a direct connection, carried them: dante logs each target it connected.
    EXPECT_THAT(proxies.dante.log(), HasSubstr("127.0.0.1." + std::to_string(echo.port())));
}

TEST(SocksProxy, DanteRefusalsBecomeErrors) {
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startDante());
    // A port from freePort, where the tests expect nothing to listen, so dante's own connect fails
    // and it refuses; each SOCKS version must turn that into its own error text.
    const int closedPort = nettest::freePort();
    EXPECT_THAT(connectError(proxyAt(1, proxies.dante.port()), "127.0.0.1", closedPort),
                HasSubstr("SOCKS 4 proxy refused"));
    EXPECT_THAT(connectError(proxyAt(3, proxies.dante.port()), "127.0.0.1", closedPort),
                HasSubstr("SOCKS 5 proxy refused"));
}

// With version 2 the name localhost goes to the proxy unresolved; with version 1 the client
// resolves it first and sends 127.0.0.1. The server logs each CONNECT it receives, so both forms
// must appear.
TEST(SocksProxy, Socks4aSendsTheNameAndSocks4TheResolvedAddress) {
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startSocks4a());
    LoopbackServer echo(nettest::echoHandler());
    for (const int version : {2, 1}) {
        auto client = connectThrough(proxyAt(version, proxies.socks4a.port()), "localhost", echo.port());
        EXPECT_EQ(roundTrip(*client, "v" + std::to_string(version)), "v" + std::to_string(version));
    }
    const std::string log = proxies.socks4a.log();
    EXPECT_THAT(log, HasSubstr("CONNECT localhost:" + std::to_string(echo.port())));
    EXPECT_THAT(log, HasSubstr("CONNECT 127.0.0.1:" + std::to_string(echo.port())));
}

TEST(SocksProxy, MicrosocksChecksTheUserNameAndPassword) {
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startMicrosocks("alice", "s3cret"));
    LoopbackServer echo(nettest::echoHandler());
    const int port = proxies.microsocks.port();

    auto client = connectThrough(proxyAt(3, port, "alice", "s3cret"), "localhost", echo.port());
    EXPECT_EQ(roundTrip(*client, "logged in"), "logged in");

    EXPECT_THAT(connectError(proxyAt(3, port, "alice", "wrong"), "127.0.0.1", echo.port()),
                HasSubstr("refused the user name or password"));
    // Without a user name the settings offer no login, and the error must say the proxy requires
    // one.
    EXPECT_THAT(connectError(proxyAt(3, port), "127.0.0.1", echo.port()), HasSubstr("requires authentication"));
}

// The server accepts but never answers, so the SOCKS handshake hangs; the 300 ms given to connect
// must bound it, neither ending early (290 ms allows timer slack) nor waiting for the 5000 ms read
// time-out.
TEST(SocksProxy, SilentProxyRunsIntoTheTimeout) {
    LoopbackServer silent(nettest::silentHandler());
    for (const int version : {1, 3}) {
        SCOPED_TRACE(version);
        const auto start = Clock::now();
        // Port 9910 is never reached; only the proxy's silence is under test.
        EXPECT_THAT(connectError(proxyAt(version, silent.port()), "127.0.0.1", 9910, 300), HasSubstr("Timed out"));
        EXPECT_GE(msSince(start), 290);
        EXPECT_LT(msSince(start), 3000);
    }
}

TEST(HttpTunnel, TinyproxyTunnelsWithoutAuthentication) {
    LoopbackServer echo(nettest::echoHandler());
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startTinyproxy(echo.port()));
    const auto proxy = proxyAt(4, proxies.tinyproxy.port());
    auto client = connectThrough(proxy, "127.0.0.1", echo.port());
    ASSERT_TRUE(client->connected());
    // proxyStatus holds the HTTP status of the proxy's reply to CONNECT.
    EXPECT_EQ(client->ioHandler()->proxyStatus(), 200);
    EXPECT_EQ(net::proxyFailureCode(*client, proxy).code, 0);
    EXPECT_EQ(roundTrip(*client, "through tinyproxy"), "through tinyproxy");
}

// tinyproxy here requires alice/s3cret and lets CONNECT through only to the port it was started
// with; each refusal must bring its HTTP code and reason out through proxyFailureCode.
TEST(HttpTunnel, TinyproxyRefusalsReachProxyFailureCode) {
    LoopbackServer echo(nettest::echoHandler());
    nettest::Proxies proxies;
    START_OR_SKIP(proxies.startTinyproxy(echo.port(), "alice", "s3cret"));
    const int port = proxies.tinyproxy.port();
    struct Case {
        net::ProxySettings proxy;
        int targetPort;
        int code;
        std::string reason;
    };
    // Version 5 also goes through the HTTP tunnel. The 403 case aims at port 1 or 2, whichever is
    // not the echo port, so tinyproxy's port rule refuses it.
    const Case cases[] = {
        {proxyAt(4, port), echo.port(), 407, "Proxy Authentication Required"},
        {proxyAt(5, port, "alice", "wrong"), echo.port(), 401, "Unauthorized"}, // tinyproxy's word for it
        {proxyAt(4, port, "alice", "s3cret"), echo.port() == 1 ? 2 : 1, 403, "Access violation"},
        {proxyAt(4, port, "alice", "s3cret"), echo.port(), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto client = connectThrough(c.proxy, "127.0.0.1", c.targetPort);
        const auto failure = net::proxyFailureCode(*client, c.proxy);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.reason, c.reason);
        // A refused tunnel leaves the client disconnected, so a write throws instead of reaching
        // the proxy.
        EXPECT_EQ(client->connected(), c.code == 0);
        if (c.code == 0)
            EXPECT_EQ(roundTrip(*client, "authorised"), "authorised");
        else
            EXPECT_THROW(client->writeAll("x", 1), net::NetError);
    }
}

// Each case starts its own proxy; a login is configured every time so that the exact request,
// including Proxy-Authorization, can be compared at the end.
TEST(HttpTunnel, ScriptedProxyReplies) {
    // A proxy that reads the request, answers with the given bytes and then echoes.
    struct Case {
        std::string reply;
        int timeoutMs;
        int status;
        std::string firstBytes; ///< what the tunnel yields first when usable
    };
    // With an empty reply it is the 300 ms connect time-out that ends the wait, and the tunnel
    // then counts as open; bytes after a reply head belong to the tunnelled stream; a head with no
    // blank line must be stored no longer than kMaxProxyReplyBytes.
    const Case cases[] = {
        {"", 300, 200, ""},                                                           // silence counts as established
        {"HTTP/1.1 200 Connection established\r\n\r\nWELCOME", 7000, 200, "WELCOME"}, // server speaks first
        {"garbage\r\n\r\n", 7000, -1, ""},
        {std::string(20000, 'A'), 7000, -1, ""}, // never ends its head: cut at the bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 40));
        std::mutex lock;
        std::string request;
        // Runs on the server's thread; request is shared with the test thread, hence the mutex
        // around both this write and the final read.
        LoopbackServer proxy([&](int fd) {
            const std::string head = nettest::readHttpHead(fd);
            {
                std::lock_guard guard(lock);
                request = head;
            }
            nettest::sendAllBytes(fd, c.reply);
            nettest::echoHandler()(fd);
        });
        const auto settings = proxyAt(4, proxy.port(), "alice", "s3cret");
        const auto start = Clock::now();
        auto client = connectThrough(settings, "rooms.example.org", 9910, c.timeoutMs);
        // Every case must finish well under 2500 ms: only the silent case waits, and only for its
        // 300 ms.
        EXPECT_LT(msSince(start), 2500);
        EXPECT_EQ(client->ioHandler()->proxyStatus(), c.status);
        EXPECT_EQ(client->connected(), c.status == 200);
        // A failed tunnel reports its proxy status as the failure code, so the garbage and
        // overlong cases give -1.
        EXPECT_EQ(net::proxyFailureCode(*client, settings).code, c.status == 200 ? 0 : c.status);
        EXPECT_LE(static_cast<net::THttpProxyIOHandler*>(client->ioHandler())->proxyReply().size(),
                  net::kMaxProxyReplyBytes);
        // The first read must return what the proxy sent after its head, before any echo, which
        // shows the handler did not consume those bytes.
        if (c.status == 200) {
            std::string first(c.firstBytes.size(), '\0');
            client->readExact(first.data(), first.size());
            EXPECT_EQ(first, c.firstBytes);
            EXPECT_EQ(roundTrip(*client, "ping"), "ping");
        }
        std::lock_guard guard(lock);
        EXPECT_EQ(request, "CONNECT rooms.example.org:9910 HTTP/1.1\r\nHost: rooms.example.org:9910\r\n"
                           "Proxy-Authorization: Basic YWxpY2U6czNjcmV0\r\n\r\n");
    }
}

// Hosts with CR LF that would add headers to a CONNECT line, a 256-character name and port 0
// through each proxy kind, and port 70000 without a proxy, must all be refused before any
// connection is made.
TEST(ProxyHandlers, RejectTargetsThatWouldRewriteTheRequest) {
    std::atomic<int> contacts{0};
    LoopbackServer proxy([&](int) { ++contacts; });
    for (const int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        const auto settings = proxyAt(version, proxy.port());
        EXPECT_THAT(connectError(settings, "evil.example:80 HTTP/1.1\r\nX-Injected: 1", 80), HasSubstr("Invalid host"));
        EXPECT_THAT(connectError(settings, std::string(256, 'a'), 80), HasSubstr("Invalid host"));
        EXPECT_THAT(connectError(settings, "rooms.example.org", 0), HasSubstr("Invalid port"));
    }
    EXPECT_THAT(connectError({}, "127.0.0.1", 70000), HasSubstr("Invalid port"));
    // The proxy counts every accepted connection; zero shows each check ran before connecting.
    EXPECT_EQ(contacts, 0);
}
