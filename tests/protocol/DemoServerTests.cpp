// The demo classroom from the login form: the real aulora-roomd beside the program is set up once in a folder
// of its own, started on a free port, signed into, and ended with its owner.

#include "protocol/DemoServer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using protocol::TDemoServer;

namespace {

// AULORA_DEMO_DIR pointed at a fresh folder for one test.
class DemoFolder {
public:
    // Sets the variable to a "demo" path inside the temporary directory, so each test starts from
    // a folder that does not yet exist. The variable belongs to the whole process, so tests using
    // DemoFolder must not run side by side.
    DemoFolder() { qputenv("AULORA_DEMO_DIR", m_dir.filePath(QStringLiteral("demo")).toLocal8Bit()); }
    // Unsetting it keeps the folder from leaking into later tests. The QTemporaryDir member is
    // destroyed after this body runs, and it removes the folder with it.
    ~DemoFolder() { qunsetenv("AULORA_DEMO_DIR"); }
    QString links() const { return m_dir.filePath(QStringLiteral("demo/room-server/links.txt")); }

private:
    QTemporaryDir m_dir;
};

// Gives an empty string when AULORA_BIN is unset, and the first test then stops at its
// findServerProgram assertion.
QString programFolder() {
    return qEnvironmentVariable("AULORA_BIN");
}

// The spies are attached before start(), so a signal emitted inside start() itself is still
// caught. Returns the first sign-in that ready carried, or nullopt if only failed came or nothing
// came in time.
std::optional<protocol::LoginFormResult> startAndWait(TDemoServer& demo) {
    QSignalSpy ready(&demo, &TDemoServer::ready);
    QSignalSpy failed(&demo, &TDemoServer::failed);
    demo.start();
    // Each wait runs the event loop for up to 100 ms, so 600 rounds give the server about 60
    // seconds. The loop stops as soon as either signal has arrived.
    for (int i = 0; i < 600 && ready.isEmpty() && failed.isEmpty(); ++i)
        ready.wait(100);
    // The failure is non-fatal here, so the caller's ASSERT_TRUE on the nullopt is what ends the
    // test.
    if (!failed.isEmpty())
        ADD_FAILURE() << failed[0][0].toString().toStdString();
    if (ready.isEmpty())
        return std::nullopt;
    return ready[0][0].value<protocol::LoginFormResult>();
}

// Reports whether a TCP connect to the loopback address at port succeeds, which tells whether the
// server is listening there. htons and htonl put the port and address into network byte order.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

TEST(DemoServer, SetsUpOnceStartsOnAFreePortAndEndsWithItsOwner) {
    DemoFolder folder;
    ASSERT_FALSE(TDemoServer::findServerProgram(programFolder()).isEmpty());
    int port = 0;
    QString password;
    {
        // The block bounds the lifetime of demo, so the check after it sees what happens when the
        // TDemoServer is destroyed.
        TDemoServer demo(programFolder());
        const auto signIn = startAndWait(demo);
        ASSERT_TRUE(signIn);
        EXPECT_EQ(signIn->userName, "moderator");
        ASSERT_TRUE(signIn->serverText.startsWith(QStringLiteral("127.0.0.1:")));
        port = signIn->serverText.mid(10).toInt();
        password = signIn->password;
        EXPECT_GT(port, 0);
        EXPECT_TRUE(accepts(port));
        // The passwords in the links are the user's alone.
        EXPECT_EQ(QFile::permissions(folder.links()) & 0x0077, 0);
        // The mask 0x0077 covers Qt's group and other permission bits, so both the links file and
        // the state folder must be open to their owner alone.
        EXPECT_EQ(QFile::permissions(TDemoServer::stateFolder()) & 0x0077, 0);
        // Asked again while it runs: the same server.
        const auto again = startAndWait(demo);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->serverText, signIn->serverText);
    }
    EXPECT_FALSE(accepts(port)) << "the server ends with its owner";

    // The next start reuses the classroom and its accounts.
    TDemoServer demo(programFolder());
    // The same DemoFolder still holds the state of the first run, so a matching moderator password
    // shows that the setup was not redone.
    const auto signIn = startAndWait(demo);
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->password, password);
}

// No server is found, and failed is emitted during start() itself: the spy is read right after the
// call, without any waiting.
TEST(DemoServer, SaysSoWhenNoServerIsInstalled) {
    DemoFolder folder;
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    TDemoServer demo(empty.path());
    // PATH is put back before start(), so the test relies on the program being looked up while
    // PATH points at the empty folder.
    qputenv("PATH", path);
    QSignalSpy failed(&demo, &TDemoServer::failed);
    demo.start();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0][0].toString().contains(QStringLiteral("aulora-roomd")));
}

// demoSignIn takes the line at the given index and reads the user name and password from its
// comma-separated fields. It pairs the host with the port argument, not the port in the line: 9910
// is in the line, and 4321 ends up in the result.
TEST(DemoServer, ReadsTheSignInOfALinksFile) {
    const QByteArray links = "AUR7JOIN://127.0.0.1,9910,moderator,Secret1,1001/\n"
                             "AUR7JOIN://127.0.0.1,9910,participant1,Secret2,1001/\n";
    const auto first = protocol::demoSignIn(links, 0, 4321);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->serverText, "127.0.0.1:4321");
    EXPECT_EQ(first->userName, "moderator");
    EXPECT_EQ(first->password, "Secret1");
    EXPECT_EQ(protocol::demoSignIn(links, 1, 1)->userName, "participant1");
    // An empty input, a line without the scheme, a line with empty name and password fields, and
    // bytes that are not readable text all give nullopt.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("garbage\n"), QByteArray("AUR7JOIN://host,1,,,1/\n"), QByteArray("\xff\xfe\n")})
        EXPECT_FALSE(protocol::demoSignIn(bad, 0, 1)) << bad.toStdString();
    // There are two lines, so index 2 is past the end; index -1 is refused too.
    EXPECT_FALSE(protocol::demoSignIn(links, 2, 1));
    EXPECT_FALSE(protocol::demoSignIn(links, -1, 1));
}
