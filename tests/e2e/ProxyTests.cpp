// The client reaches a real aulora-roomd through real proxies of every kind and enters the demo room.

#include "support/NetTestSupport.h"
#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The name only labels failure messages; socksVersion and authentication are copied into the
// client's proxy settings.
struct ProxyCase {
    const char* name;
    int socksVersion;
    bool authentication;
};

// A fresh client is built per case, and its proxy settings are changed before enterRoom starts the
// session; the empty defaults for user and password are stored as they are.
void enterThrough(RoomServerProcess& server, int proxyPort, const ProxyCase& c, const std::string& user = {},
                  const std::string& password = {}) {
    SessionClient client(server.joinLink(1));
    auto& s = client.tdm().settings();
    s.UseProxy = true;
    s.SocksVersion = c.socksVersion;
    s.ProxyHost = QStringLiteral("127.0.0.1");
    s.ProxyPort = proxyPort;
    s.ProxyAuthentication = c.authentication;
    s.ProxyUserName = QString::fromStdString(user);
    s.ProxyPassword = QString::fromStdString(password);
    // Entering must reach room 1001, and the progress text must name the server's own address and
    // port, not the proxy's.
    ASSERT_TRUE(client.enterRoom()) << c.name << ": " << client.prompt().boxTexts().join("\n").toStdString();
    EXPECT_EQ(client.tdm().room().room(), 1001) << c.name;
    EXPECT_TRUE(client.prompt().progress.contains(
        QStringLiteral("Connecting to 127.0.0.1:%1 using 127.0.0.1").arg(server.port())))
        << c.name;
}

} // namespace

TEST(ThroughProxies, EveryProxyKindReachesTheRoom) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    nettest::Proxies proxies;

    // Each start returns an empty string on success or a reason; a proxy that cannot start adds a
    // failure, while the remaining kinds still run.
    if (const auto why = proxies.startDante(); why.empty()) {
        // One running proxy serves both the SOCKS 4 and SOCKS 5 cases.
        enterThrough(server, proxies.dante.port(), {"SOCKS 4", 1, false});
        enterThrough(server, proxies.dante.port(), {"SOCKS 5", 3, false});
    } else {
        ADD_FAILURE() << "dante: " << why;
    }
    if (const auto why = proxies.startSocks4a(); why.empty())
        enterThrough(server, proxies.socks4a.port(), {"SOCKS 4A", 2, false});
    else
        ADD_FAILURE() << "SOCKS 4A: " << why;
    if (const auto why = proxies.startMicrosocks("ann", "s3cret"); why.empty())
        enterThrough(server, proxies.microsocks.port(), {"SOCKS 5 with login", 3, true}, "ann", "s3cret");
    else
        ADD_FAILURE() << "microsocks: " << why;
    // The HTTP tunnel proxy is started with the room server's port, unlike the SOCKS proxies.
    if (const auto why = proxies.startTinyproxy(server.port(), "ann", "s3cret"); why.empty())
        enterThrough(server, proxies.tinyproxy.port(), {"HTTP tunnel", 4, true}, "ann", "s3cret");
    else
        ADD_FAILURE() << "tinyproxy: " << why;
}

TEST(ThroughProxies, AnHttpProxyRefusalIsShownWithItsStatusLine) {
    RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    nettest::Proxies proxies;
    ASSERT_EQ(proxies.startTinyproxy(server.port(), "ann", "s3cret"), "");
    // The proxy requires ann and s3cret, but these settings give the tunnel's SocksVersion value 4
    // without authentication, so the proxy refuses, startSession returns false and the first box
    // quotes its status line.
    SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,%1,x,y,1001,,0,0/").arg(server.port()));
    auto& s = client.tdm().settings();
    s.UseProxy = true;
    s.SocksVersion = 4;
    s.ProxyHost = QStringLiteral("127.0.0.1");
    s.ProxyPort = proxies.tinyproxy.port();
    EXPECT_FALSE(client.tdm().startSession());
    ASSERT_FALSE(client.prompt().boxes.empty());
    EXPECT_EQ(client.prompt().boxes.front().text,
              "The proxy server (127.0.0.1) denied the connection with the following response:\r\n\r\nHTTP 407 Proxy "
              "Authentication Required\r\n\r\nPlease check your proxy server settings and try again.");
}
