// The version check against a peer that runs another version (the real server always matches ours).

#include "support/RoomServerProcess.h"
#include "support/SessionClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Accepts one connection, reads the version record and answers with `status` and an optional version.
class OtherVersionPeer {
public:
    // Binds to loopback port 0 so the kernel picks a free port, then reads that port back with
    // getsockname. Listening starts before the thread does, so a client that connects as soon as
    // the constructor returns is queued rather than refused.
    OtherVersionPeer(std::uint16_t status, std::string version) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname needs len to hold the size of addr on entry.
        socklen_t len = sizeof addr;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 1);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this, status, version] {
            // Serves exactly one connection. If no client ever connects, the destructor's shutdown
            // is what ends this wait.
            const int c = ::accept(m_fd, nullptr, nullptr);
            // The client's 32-byte version record is read in full (MSG_WAITALL) before the reply
            // goes out, but its contents are never checked.
            std::uint8_t record[32];
            ::recv(c, record, sizeof record, MSG_WAITALL);
            wire::MessageHeader h;
            h.status = status;
            // The header announces a 32-byte body only when a VersionRecord follows. With an empty
            // version it sends length 0 and no body.
            h.length = version.empty() ? 0 : 32;
            wire::ByteWriter w;
            h.write(w);
            if (!version.empty()) {
                wire::VersionRecord v;
                v.setVersion(version);
                v.write(w);
            }
            ::send(c, w.buffer().data(), w.size(), MSG_NOSIGNAL);
            ::close(c);
        });
    }
    // The listener is shut down before join, so a thread still waiting in accept returns and join
    // cannot hang.
    ~OtherVersionPeer() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd;
    int m_port = 0;
    std::thread m_thread;
};

// The port of a listener that was closed again: nothing listens there any more.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The socket was bound but never listened on, and it is closed before the port is returned, so
    // a connect to this port is refused.
    return ntohs(addr.sin_port);
}

} // namespace

// The peer answers with status 21, with or without a version. startSession must fail and show one
// OK/Cancel box naming the server version. Exactly one URL must be opened, carrying that version.
TEST(VersionCheck, AnotherServerVersionOffersTheDownloadPage) {
    struct Case {
        std::string serverVersion;
        QString shown;
    };
    // "8.0" is sent as a record and shown as is. An empty version sends no record at all and is
    // shown as "unknown".
    for (const Case& c : {Case{"8.0", "8.0"}, Case{"", "unknown"}}) {
        OtherVersionPeer peer(21, c.serverVersion);
        // The peer's port is the second field. The two trailing fields are 0 here, as in the next
        // tests, where they hold further ports.
        SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,%1,ann,pw,1001,,0,0/").arg(peer.port()));
        EXPECT_FALSE(client.tdm().startSession());
        ASSERT_EQ(client.prompt().boxes.size(), 1u);
        const auto& box = client.prompt().boxes.front();
        EXPECT_EQ(box.text, QStringLiteral("The server you are trying to connect to runs a different Aulora Live "
                                           "version. \r\nThe server version is %1. Your plug-in version is 7.3\r\n"
                                           "Click the OK button to open a download page and get the correct plug-in "
                                           "version.")
                                .arg(c.shown));
        EXPECT_EQ(box.buttons, protocol::OK | protocol::Cancel);
        ASSERT_EQ(client.prompt().openedUrls.size(), 1);
        EXPECT_TRUE(client.prompt().openedUrls.front().endsWith("?topic=plugindownload&v=" + c.shown));
    }
}

// All three ports refuse. Three "Connecting to" progress lines are expected, but only one
// connect-failure box, followed by the closing box, with settings shown once.
TEST(VersionCheck, AllThreePortsRefusingShowsTheConnectTextOnce) {
    const int ports[3] = {closedPort(), closedPort(), closedPort()};
    SessionClient client(
        QStringLiteral("AUR7JOIN://127.0.0.1,%1,ann,pw,1001,,%2,%3/").arg(ports[0]).arg(ports[1]).arg(ports[2]));
    EXPECT_FALSE(client.tdm().startSession());
    const QStringList texts = client.prompt().boxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("Unable to establish a connection to the remote server."));
    EXPECT_EQ(texts[1], "Aulora Live will now close. The setting will take effect the next time you try to log in.");
    EXPECT_EQ(client.prompt().settingsShown, 1);
    QStringList attempts = client.prompt().progress.filter("Connecting to 127.0.0.1:");
    EXPECT_EQ(attempts.size(), 3);
}

// The first port refuses and the first fallback is 0. Exactly two attempts are expected, the
// second to the server's port, and no box is shown.
TEST(VersionCheck, AZeroFirstFallbackGoesStraightToTheSecond) {
    testing_support::RoomServerProcess server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const int refusing = closedPort();
    const auto& a = server.accounts().at(1);
    SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,%1,%2,%3,1001,,0,%4/")
                             .arg(refusing)
                             .arg(a.user, a.password)
                             .arg(server.port()));
    ASSERT_TRUE(client.enterRoom());
    const QStringList attempts = client.prompt().progress.filter("Connecting to 127.0.0.1:");
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_TRUE(attempts[1].endsWith(QString::number(server.port())));
    EXPECT_TRUE(client.prompt().boxes.empty());
}
