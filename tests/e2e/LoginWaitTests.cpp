// Signing in against servers that stall or misbehave: the main thread keeps running while the handshake waits,
// Cancel ends the wait, and a startup file of any size or name leaves the stream in step.

#include "protocol/MessageCatalogue.h"
#include "support/NetTestSupport.h"
#include "support/SessionClient.h"
#include "wire/LoginRecords.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/socket.h>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

bool readAll(int fd, std::size_t n) {
    std::vector<char> buffer(n);
    return n == 0 || ::recv(fd, buffer.data(), n, MSG_WAITALL) == static_cast<ssize_t>(n);
}

bool sendBytes(int fd, const wire::Bytes& bytes) {
    return nettest::sendAllBytes(fd, std::string(bytes.begin(), bytes.end()));
}

wire::Bytes frame(std::uint16_t command, std::int32_t userId, std::uint16_t status,
                  std::span<const std::uint8_t> payload, std::int32_t length) {
    wire::MessageHeader h;
    h.command = command;
    h.userId = userId;
    h.status = status;
    h.length = length;
    wire::ByteWriter w;
    h.write(w);
    w.bytes(payload);
    return w.take();
}

// A room server of its own making: it signs the client in, answers the startup request with a file of the given
// name and size (0xFF bytes, which read as frames would end the connection), then sends a room list with status
// 29, which only a reader that is in step sees as such.
nettest::LoopbackServer::Handler startupFileServer(std::string fileName, std::uint32_t fileSize) {
    return [fileName, fileSize](int fd) {
        constexpr std::int32_t kUser = 7;
        wire::VersionRecord version;
        version.setVersion("7.3");
        wire::UserRecord user;
        user.setUserId(kUser);
        user.setFullName("Ann Example");
        wire::StartupInfo info;
        info.setFile(fileName, fileSize);
        if (!readAll(fd, wire::VersionRecord::kSize) || !sendBytes(fd, frame(0, 0, 0, version.raw(), 32)) ||
            !readAll(fd, 4 + wire::LoginRecord::kSize) ||
            !sendBytes(fd, frame(0, kUser, 0, user.raw(), wire::UserRecord::kSize)) ||
            !readAll(fd, wire::MessageHeader::kSize) ||
            !sendBytes(fd, frame(protocol::code(protocol::Msg::msgStartupInfo), kUser, 0, info.raw(), 519)))
            return;
        const std::string chunk(1 << 20, '\xFF');
        for (std::uint32_t left = fileSize; left > 0;) {
            const std::uint32_t n = std::min<std::uint32_t>(left, chunk.size());
            if (!nettest::sendAllBytes(fd, chunk.substr(0, n)))
                return;
            left -= n;
        }
        sendBytes(fd, frame(protocol::code(protocol::Msg::msgRoomList), kUser, 29, {}, 0));
        nettest::silentHandler()(fd);
    };
}

const QString kNoRoomsText = QStringLiteral(
    "Unable to load the virtual rooms. There are no virtual rooms available at the moment.\r\nPlease contact your "
    "host organization for details on how to sign in.");

} // namespace

TEST(LoginWait, ASilentServerNeitherFreezesTheWindowNorHoldsItAfterCancel) {
    nettest::LoopbackServer silent(nettest::silentHandler());
    SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,%1,ann,pw,1001,,0,0/").arg(silent.port()));
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worstGap = 0;
    int ticks = 0;
    bool cancelOffered = false;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worstGap = std::max(worstGap, clock.elapsed() - last);
        last = clock.elapsed();
        // After a second of waiting on the version answer (its own time-out is 10 s), the user gives up.
        if (++ticks == 20)
            cancelOffered = client.prompt().pressProgressCancel();
    });
    tick.start();
    EXPECT_FALSE(client.tdm().startSession());
    const qint64 waited = clock.elapsed();

    EXPECT_TRUE(cancelOffered);
    EXPECT_GE(ticks, 20);
    // Blocking on the socket would leave one gap of the whole wait; the timer kept its schedule instead.
    EXPECT_LT(worstGap, 2000) << "ticks " << ticks;
    EXPECT_LT(waited, 8000);
    EXPECT_TRUE(client.prompt().boxes.empty()) << client.prompt().boxTexts().join("\n").toStdString();
    EXPECT_FALSE(client.prompt().progressVisible());
    EXPECT_FALSE(client.prompt().progressCancellable());
    EXPECT_FALSE(client.tdm().connected());
}

TEST(LoginWait, CancelFromTheLoginFormBringsTheFormBackWithWhatWasTyped) {
    nettest::LoopbackServer silent(nettest::silentHandler());
    SessionClient client{QString()};
    const protocol::LoginFormResult typed{QStringLiteral("127.0.0.1:%1").arg(silent.port()), QStringLiteral("ann"),
                                          QStringLiteral("secret")};
    client.prompt().loginAnswers = {typed, std::nullopt};
    QTimer::singleShot(300, [&] { client.prompt().pressProgressCancel(); });
    EXPECT_FALSE(client.tdm().startSession());
    ASSERT_EQ(client.prompt().loginFormsShown, 2);
    const auto& again = client.prompt().loginInitials.at(1);
    EXPECT_EQ(again.serverText, typed.serverText);
    EXPECT_EQ(again.userName, typed.userName);
    EXPECT_EQ(again.password, typed.password);
    EXPECT_TRUE(client.prompt().boxes.empty());
    // A fresh client has no server: its form starts with an empty field, not ":9910".
    EXPECT_EQ(client.prompt().loginInitials.at(0).serverText, QString());
}

TEST(LoginWait, AStartupFileOfAnySizeOrNameIsReadToItsEnd) {
    struct Case {
        std::string name;
        std::uint32_t size;
        bool stored;
    };
    const Case cases[] = {
        {"big.bin", 64u * 1024u * 1024u + 4096u, false}, // over the bound: read and thrown away
        {"../up.txt", 10, false},                        // not a plain name
        {"notes.txt", 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::LoopbackServer server(startupFileServer(c.name, c.size));
        SessionClient client(QStringLiteral("AUR7JOIN://127.0.0.1,%1,ann,pw,1001,,0,0/").arg(server.port()));
        ASSERT_TRUE(client.tdm().startSession()) << client.prompt().boxTexts().join("\n").toStdString();
        ASSERT_TRUE(waitUntil([&] { return client.prompt().boxTexts().contains(kNoRoomsText); }, 30000))
            << client.prompt().boxTexts().join("\n").toStdString();
        EXPECT_EQ(client.tdm().lossReason(), 0);
        QFile file(client.tdm().folders().program + QString::fromStdString(c.name));
        EXPECT_EQ(file.exists(), c.stored);
        if (c.stored) {
            EXPECT_EQ(file.size(), c.size);
        }
    }
}
